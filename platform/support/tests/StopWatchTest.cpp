// BStopWatch: elapsed time, pauses, laps, and what it prints when destroyed.
#include <gtest/gtest.h>

#include "OS.h"
#include "StopWatch.h"

TEST(StopWatchTest, MeasuresAndPauses)
{
  BStopWatch watch("w", true);
  snooze(20000);
  bigtime_t first = watch.ElapsedTime();
  // Times are in microseconds, so the sleep of 20000 is 20 ms.
  EXPECT_GE(first, 20000);
  watch.Suspend();
  bigtime_t paused = watch.ElapsedTime();
  snooze(20000);
  EXPECT_EQ(watch.ElapsedTime(), paused);
  watch.Resume();
  snooze(5000);
  EXPECT_GE(watch.ElapsedTime(), paused + 5000);
  // The extra second allows for a slow scheduler.
  EXPECT_LT(watch.ElapsedTime(), paused + 20000 + 5000 + 1000000);
  watch.Reset();
  // The first reading was at least 20000, which a watch just restarted should not have reached
  // yet.
  EXPECT_LT(watch.ElapsedTime(), first);
  EXPECT_GE(watch.Lap(), 0);
  EXPECT_STREQ(watch.Name(), "w");
}

TEST(StopWatchTest, PrintsUnlessSilentOrQuiet)
{
  // A watch prints when destroyed, so each one has its own block and ends before the output is
  // collected.
  testing::internal::CaptureStdout();
  { BStopWatch loud("loud"); }
  { BStopWatch silent("silent", true); }
  set_stop_watches_quiet(true);
  { BStopWatch quiet("quiet"); }
  // The setting belongs to no single watch, so it is put back for those made later.
  set_stop_watches_quiet(false);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("StopWatch \"loud\": "), std::string::npos);
  EXPECT_EQ(out.find("silent"), std::string::npos);
  EXPECT_EQ(out.find("quiet"), std::string::npos);
}
