// Sleeps taken over in tests: while a script lives, every snooze() of the
// given length returns at once and is counted, so a loop that polls the
// mouse and sleeps between reads runs through a MouseScript at full speed.
// Sleeps of any other length are left alone.
#ifndef PLATFORM_TESTING_SNOOZE_SCRIPT_H
#define PLATFORM_TESTING_SNOOZE_SCRIPT_H

#include "SupportDefs.h"

class SnoozeScript {
public:
  explicit SnoozeScript(bigtime_t length);
  ~SnoozeScript();

  SnoozeScript(const SnoozeScript&) = delete;
  SnoozeScript& operator=(const SnoozeScript&) = delete;

  // How many sleeps of the length were taken.
  int32 Count() const;
};

#endif
