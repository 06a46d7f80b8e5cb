// Closes every composer a test left open and returns once each one has gone
// together with its thread.
//
// A composer that closes itself (a reply that could not be filled, a message
// sent) leaves the list of composers as its destructor begins, while its
// thread still deletes the window's views. An empty list alone therefore
// does not mean that nothing of it still runs: a fixture that then deleted
// the preferences or the application, or a test program that exited, would
// pull them from under that thread. The application's quit waits for those
// threads in the same way.
#ifndef MAIL_WINDOWS_TESTS_CLOSE_COMPOSERS_H
#define MAIL_WINDOWS_TESTS_CLOSE_COMPOSERS_H

#include "Application.h"
#include "ParlecApp.h"
#include "ParlecGlobals.h"
#include "PlatformTest.h"
#include "WaitFor.h"
#include "Window.h"

// False when a composer was still listed after the wait.
inline bool CloseComposers()
{
  for (int32 i = be_app->CountWindows() - 1; i >= 0; i--) {
    BWindow* window = be_app->WindowAt(i);
    // Compared by address only, never cast, and locked through the address:
    // a composer that closed itself may be going away on its own thread
    // meanwhile.
    if (window != nullptr && liste_fenetres_writer.HasItem(window))
      QuitWindow(window);
  }
  const bool closed = ::WaitFor([] { return liste_fenetres_writer.CountItems() == 0; });
  parlec_wait_ended_composers();
  return closed;
}

#endif
