// The system beep: the display's bell (the X bell on the SDL2 display,
// nothing on the headless one). Every beep is counted, so tests can tell
// that one was given.
#ifndef PLATFORM_BEEP_H
#define PLATFORM_BEEP_H

#include "SupportDefs.h"

status_t beep();

namespace beep_private {
// How many beeps the program has given so far.
int64 BeepCount();
}  // namespace beep_private

#endif
