// Sounds on the headless display: a request for an existing file is
// recorded and returns at once; a missing file is refused.
#include <gtest/gtest.h>

#include <fstream>

#include "Entry.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "PlaySound.h"

class PlaySoundTest : public PlatformTest {};

TEST_F(PlaySoundTest, RecordsWithoutPlayingOnTheHeadlessDisplay)
{
  sound_private::ClearPlayedSounds();
  char pattern[] = "/tmp/playsound-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string file = std::string(pattern) + "/ding.wav";
  std::ofstream(file) << "RIFF";
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path(file.c_str(), &ref));
  sound_handle handle = play_sound(&ref, true, true, true);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(B_OK, wait_for_sound(handle));
  EXPECT_EQ(std::vector<std::string>{file}, sound_private::PlayedSounds());

  std::remove(file.c_str());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, play_sound(&ref, true, true, true));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, play_sound(nullptr, true, true, true));
  EXPECT_EQ(1u, sound_private::PlayedSounds().size());
  rmdir(pattern);
}
