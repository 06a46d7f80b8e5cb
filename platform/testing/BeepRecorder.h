// Counts the beeps given while it lives: a test makes one, acts, and asks
// how many beeps came.
#ifndef PLATFORM_TESTING_BEEP_RECORDER_H
#define PLATFORM_TESTING_BEEP_RECORDER_H

#include "Beep.h"

class BeepRecorder {
public:
  BeepRecorder() : fStart(beep_private::BeepCount()) {}
  int64 Count() const { return beep_private::BeepCount() - fStart; }

private:
  int64 fStart;
};

#endif
