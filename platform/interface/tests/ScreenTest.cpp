// Tests of BScreen and the cursors on the headless display.
#include <gtest/gtest.h>

#include <cstring>

#include "Cursor.h"
#include "EventInjector.h"
#include "Screen.h"
#include "SystemPalette.h"

namespace {

// Checks how the headless display describes itself as a screen and which cursor blocks it accepts.
// The fixture selects that display before each test, and a failure there keeps the test body from
// running. The cursor test works on one current cursor throughout, so each comparison depends on
// the calls before it.
class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(EventInjector::UseHeadlessDisplay()); }
};

TEST_F(ScreenTest, MainScreenDescribesTheDisplay) {
  BScreen screen;
  ASSERT_TRUE(screen.IsValid());
  // Frame edges are inclusive: a right edge of 1023 means 1024 columns.
  EXPECT_EQ(screen.Frame(), BRect(0, 0, 1023, 767));
  EXPECT_EQ(screen.ColorSpace(), B_RGB32);
  EXPECT_EQ(screen.ColorMap(), system_colors());
  rgb_color white = {255, 255, 255, 255};
  EXPECT_EQ(screen.IndexForColor(white), 63);
  rgb_color black = screen.ColorForIndex(0);
  EXPECT_EQ(black.red + black.green + black.blue, 0);

  BScreen other(screen_id{3});
  EXPECT_FALSE(other.IsValid());
  EXPECT_FALSE(other.Frame().IsValid());
  EXPECT_EQ(other.ColorSpace(), B_NO_COLOR_SPACE);
}

TEST_F(ScreenTest, CursorBlocksAreCheckedAndBecomeTheApplicationCursor) {
  for (const uint8* block : {B_HAND_CURSOR, B_I_BEAM_CURSOR}) {
    // Sixteen rows of 16 bits take 32 bytes, so colour fills bytes 4 to 35 and the mask starts at
    // 36.
    EXPECT_EQ(block[0], 16);
    EXPECT_EQ(block[1], 1);
    EXPECT_LT(block[2], 16);
    EXPECT_LT(block[3], 16);
    // Every black pixel is drawn: colour bits lie within the mask.
    for (int i = 0; i < 32; i++) EXPECT_EQ(block[4 + i] & ~block[36 + i], 0) << i;
    EXPECT_TRUE(BCursor(block).IsValid());
  }
  platform_set_cursor(B_I_BEAM_CURSOR);
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_I_BEAM_CURSOR, B_CURSOR_DATA_SIZE), 0);

  uint8 wrong[B_CURSOR_DATA_SIZE] = {32, 1};
  EXPECT_FALSE(BCursor(wrong).IsValid());
  EXPECT_FALSE(BCursor(nullptr).IsValid());
  platform_set_cursor(wrong);  // ignored
  platform_set_cursor(nullptr);
  // Both rejected calls must leave the I-beam in place.
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_I_BEAM_CURSOR, B_CURSOR_DATA_SIZE), 0);
  platform_set_cursor(B_HAND_CURSOR);
  EXPECT_EQ(std::memcmp(platform_current_cursor(), B_HAND_CURSOR, B_CURSOR_DATA_SIZE), 0);
}

}  // namespace
