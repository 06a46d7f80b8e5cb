// The keyboard state: lock lights set among the other modifiers, keys held
// down in the bitmap, and the record of the lights set.
#include <gtest/gtest.h>

#include "AppDefs.h"
#include "KeyInfo.h"

TEST(KeyInfoTest, LocksChangeOnlyTheLockBitsAndKeysShowInTheBitmap)
{
  keyboard_private::ClearLockHistory();
  platform_set_modifiers(B_SHIFT_KEY | B_CAPS_LOCK);
  set_keyboard_locks(B_NUM_LOCK | B_SHIFT_KEY);
  key_info info;
  ASSERT_EQ(B_OK, get_key_info(&info));
  EXPECT_EQ(static_cast<uint32>(B_SHIFT_KEY | B_NUM_LOCK), info.modifiers);
  EXPECT_EQ(std::vector<uint32>{B_NUM_LOCK}, keyboard_private::LockHistory());

  keyboard_private::SetKeyDown(0x3c, true);
  ASSERT_EQ(B_OK, get_key_info(&info));
  EXPECT_EQ(0x08, info.key_states[7]);
  keyboard_private::SetKeyDown(0x3c, false);
  keyboard_private::SetKeyDown(200, true);
  ASSERT_EQ(B_OK, get_key_info(&info));
  for (uint8 byte : info.key_states)
    EXPECT_EQ(0, byte);
  EXPECT_EQ(B_BAD_VALUE, get_key_info(nullptr));
  platform_set_modifiers(0);
}
