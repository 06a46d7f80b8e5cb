// The system beep, rung through the program's display.
#include "Beep.h"

#include <atomic>

#include "Display.h"

namespace {
std::atomic<int64> sBeeps{0};
}

status_t beep()
{
  sBeeps++;
  // A program that shows nothing has no bell to ring.
  if (Display* display = Display::Existing()) display->Beep();
  return B_OK;
}

namespace beep_private {
int64 BeepCount()
{
  return sBeeps.load();
}
}  // namespace beep_private
