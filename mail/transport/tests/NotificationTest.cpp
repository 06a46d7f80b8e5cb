// The new-mail notification: each way of telling as the preferences ask,
// the missing-file alert that holds the later steps, and the keyboard
// lights that run until a key other than a lock key is pressed.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "AppDefs.h"
#include "KeyInfo.h"
#include "ParlecConnectionsLooper.h"
#include "PlaySound.h"
#include "Preferences.h"
#include "TransportTest.h"

namespace {

class NotificationTest : public TransportTest {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    sound_private::ClearPlayedSounds();
    keyboard_private::ClearLockHistory();
  }

  void TearDown() override
  {
    for (uint32 key : {0x3bu, 0x4cu})
      keyboard_private::SetKeyDown(key, false);
    TransportTest::TearDown();
  }

  static bool Running()
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    return thread_mail_notification_en_cours;
  }

  thread_id Start()
  {
    thread_id thread = spawn_thread(&ParlecConnectionsLooper::thread_mail_notification,
                                    "thread_mail_notification", 10, nullptr);
    resume_thread(thread);
    return thread;
  }

  static void Join(thread_id thread)
  {
    status_t result;
    wait_for_thread(thread, &result);
  }
};

}  // namespace

TEST_F(NotificationTest, WithEveryWayOffOnlyTheFlagMoves)
{
  AlertScript alerts;
  preferences->notify_sound_file = "/boot/home/missing.wav";
  preferences->notify_text_string = "text";
  Join(Start());
  EXPECT_FALSE(Running());
  EXPECT_TRUE(alerts.Shown().empty());
  EXPECT_TRUE(sound_private::PlayedSounds().empty());
  EXPECT_TRUE(keyboard_private::LockHistory().empty());
  EXPECT_EQ("", LogText());

  // On, but without a file: no sound and no alert either.
  preferences->notify_sound = 1;
  preferences->notify_sound_file = "";
  Join(Start());
  EXPECT_TRUE(alerts.Shown().empty());
  EXPECT_TRUE(sound_private::PlayedSounds().empty());
}

TEST_F(NotificationTest, TellsBySoundLogLineAndAlertAfterAMissingPicture)
{
  std::ofstream(Real("/boot/home/ding.wav")) << "RIFF";
  preferences->notify_sound = 1;
  preferences->notify_sound_file = "/boot/home/ding.wav";
  preferences->notify_picture = 1;
  preferences->notify_picture_file = "/boot/home/gone.png";
  preferences->notify_text_log = 1;
  preferences->notify_text_log_string = "You have new mail";
  preferences->notify_text = 1;
  preferences->notify_text_string = "Mail is here";
  AlertScript alerts;
  // The missing file is named where it would be on the disk.
  alerts.Expect("Impossible to find : ~/gone.png");
  alerts.Expect("Mail is here");
  thread_id thread = Start();
  // The alert text is shown by a thread of its own, with its own copy.
  ASSERT_TRUE(WaitForCondition([&] { return alerts.Shown().size() == 2; }));
  preferences->notify_text_string = "changed meanwhile";
  Join(thread);
  EXPECT_EQ(std::vector<std::string>{"/boot/home/ding.wav"}, sound_private::PlayedSounds());
  EXPECT_EQ("notification : You have new mail\n", LogText());
  EXPECT_FALSE(Running());
}

TEST_F(NotificationTest, LightsRunNumCapsScrollCapsUntilAKeyAndComeBack)
{
  preferences->notify_keyboard = 1;
  platform_set_modifiers(B_SHIFT_KEY | B_CAPS_LOCK);
  thread_id thread = Start();
  ASSERT_TRUE(WaitForCondition([] { return keyboard_private::LockHistory().size() >= 3; }));
  // Caps Lock's own key does not end the lights.
  keyboard_private::SetKeyDown(0x3b, true);
  ASSERT_TRUE(WaitForCondition([] { return keyboard_private::LockHistory().size() >= 6; }));
  EXPECT_TRUE(Running());
  // A letter does.
  keyboard_private::SetKeyDown(0x4c, true);
  Join(thread);
  std::vector<uint32> lights = keyboard_private::LockHistory();
  ASSERT_GE(lights.size(), 7u);
  const uint32 cycle[] = {B_NUM_LOCK, B_CAPS_LOCK, B_SCROLL_LOCK, B_CAPS_LOCK};
  for (size_t i = 0; i + 1 < lights.size(); i++)
    EXPECT_EQ(cycle[i % 4], lights[i]) << i;
  EXPECT_EQ(static_cast<uint32>(B_CAPS_LOCK), lights.back());
  EXPECT_EQ(static_cast<uint32>(B_SHIFT_KEY | B_CAPS_LOCK), modifiers());
  EXPECT_FALSE(Running());
}
