// Finds the chooser of an address or newsgroup field that waits for the
// user's answer, for the tests that answer it from a thread of their own.
#ifndef PARLEC_WINDOWS_TESTS_WAITING_CHOOSER_H
#define PARLEC_WINDOWS_TESTS_WAITING_CHOOSER_H

#include <vector>

#include "Application.h"
#include "ParlecDestWindow.h"
#include "PlatformTest.h"

// The first chooser of the kind W that waits for an answer, locked (the
// caller unlocks it); NULL when none does yet. `held` is the field's window,
// whose lock the test holds while the field waits for the chooser: it is
// passed over, since a look at it under its lock would wait out the look's
// time-out at every try.
template <typename W>
W* LockWaitingChooser(BWindow* held)
{
  std::vector<BWindow*> windows;
  for (int32 i = 0; BWindow* window = be_app->WindowAt(i); i++)
    if (window != held)
      windows.push_back(window);
  for (BWindow* window : windows) {
    if (!LockWindow(window))
      continue;
    W* chooser = dynamic_cast<W*>(window);
    if (chooser != nullptr && chooser->wait_sem >= 0)
      return chooser;
    window->Unlock();
  }
  return nullptr;
}

#endif
