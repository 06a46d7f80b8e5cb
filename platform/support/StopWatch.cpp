/*
 * Measures time from a start that Resume moves forward by the length of each pause, so pauses drop
 * out of a plain subtraction. During a pause, the moment it began stands in for now. Laps are kept
 * for the destructor to print.
 */
#include "StopWatch.h"

#include <atomic>
#include <cstdio>

#include "OS.h"

namespace {
std::atomic<bool> gQuiet{false};
}

void set_stop_watches_quiet(bool quiet)
{
  gQuiet = quiet;
}

BStopWatch::BStopWatch(const char* name, bool silent)
    : fName(name != nullptr ? name : ""), fStart(system_time()), fSilent(silent)
{
  fLaps[0] = fStart;
}

BStopWatch::~BStopWatch()
{
  if (fSilent || gQuiet)
    return;
  printf("StopWatch \"%s\": %lld usecs.\n", fName.c_str(), (long long)ElapsedTime());
  if (fLap > 0) {
    printf("    ");
    for (int32 i = 1; i <= fLap; i++)
      printf("[%d: %lld#%lld] ", (int)i, (long long)(fLaps[i] - fStart),
             (long long)(fLaps[i] - fLaps[i - 1]));
    printf("\n");
  }
  fflush(stdout);
}

void BStopWatch::Suspend()
{
  if (fSuspendTime == 0)
    fSuspendTime = system_time();
}

void BStopWatch::Resume()
{
  if (fSuspendTime != 0) {
    // Start 100, paused from 150 to 170: the start becomes 120, so at 200 the elapsed time is 80.
    fStart += system_time() - fSuspendTime;
    fSuspendTime = 0;
  }
}

bigtime_t BStopWatch::Lap()
{
  bigtime_t now = fSuspendTime != 0 ? fSuspendTime : system_time();
  // Slot 0 holds the start, which leaves nine for laps; later ones are answered but not stored.
  if (fLap < 9) {
    fLap++;
    fLaps[fLap] = now;
  }
  return now - fStart;
}

bigtime_t BStopWatch::ElapsedTime() const
{
  bigtime_t now = fSuspendTime != 0 ? fSuspendTime : system_time();
  return now - fStart;
}

void BStopWatch::Reset()
{
  fStart = fSuspendTime != 0 ? fSuspendTime : system_time();
  fLap = 0;
  fLaps[0] = fStart;
}
