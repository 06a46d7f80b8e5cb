// BStopWatch: measures the time since it was made or reset, with laps and
// pauses, and prints what it measured when it is destroyed unless it was made
// silent. Tests make every stop watch quiet with set_stop_watches_quiet.
#ifndef PLATFORM_STOP_WATCH_H
#define PLATFORM_STOP_WATCH_H

#include <string>

#include "SupportDefs.h"

class BStopWatch {
public:
  explicit BStopWatch(const char* name, bool silent = false);
  virtual ~BStopWatch();

  // Pauses and resumes the measure; a paused watch does not advance.
  void Suspend();
  void Resume();
  // Ends a lap and answers the elapsed time then; at most ten laps are kept.
  bigtime_t Lap();
  // The time measured so far, pauses left out (microseconds).
  bigtime_t ElapsedTime() const;
  // Starts again from now, forgetting laps; keeps a pause.
  void Reset();
  const char* Name() const { return fName.c_str(); }

private:
  BStopWatch(const BStopWatch&) = delete;
  BStopWatch& operator=(const BStopWatch&) = delete;

  std::string fName;
  bigtime_t fStart;
  bigtime_t fSuspendTime = 0;
  bigtime_t fLaps[10] = {};
  int32 fLap = 0;
  bool fSilent;
};

// With true, no stop watch prints anything (tests keep their output clean).
void set_stop_watches_quiet(bool quiet);

#endif
