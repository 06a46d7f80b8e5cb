// The settle reports' round trip through the window manager (see
// SdlXManager.h).
#include "SdlXManager.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>

#include "OS.h"
#include "SdlXLib.h"

namespace display_private {

namespace {

// How long the window manager may take to answer.
const int kManagerLimitMs = 10000;

}  // namespace

// Holds a connection with an event queue of its own, so Run() can drop the events it does not want
// without taking them from SDL. fX is set only once the display is open, and so tells whether the
// rest can be used.
struct WindowManagerRoundTrip::Connection {
  Connection() {
    const XLibCalls* x = XLib();
    if (x == nullptr || x->createWindow == nullptr || x->selectInput == nullptr ||
        x->sendEvent == nullptr || x->pending == nullptr || x->nextEvent == nullptr ||
        x->connectionNumber == nullptr)
      return;
    const char* server = std::getenv("DISPLAY");
    if (server == nullptr || server[0] == '\0') return;
    fDisplay = x->openDisplay(nullptr);
    if (fDisplay == nullptr) return;
    fX = x;
    fRoot = x->defaultRootWindow(fDisplay);
    // Never mapped: the window exists only for the manager to set the property on.
    fWindow = x->createWindow(fDisplay, fRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOutput,
                              nullptr, 0, nullptr);
    // Must come before any request, since the server reports property changes only to clients that
    // have already selected them.
    x->selectInput(fDisplay, fWindow, PropertyChangeMask);
    fRequest = x->internAtom(fDisplay, "_NET_REQUEST_FRAME_EXTENTS", False);
    fExtents = x->internAtom(fDisplay, "_NET_FRAME_EXTENTS", False);
    fManagerCheck = x->internAtom(fDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    x->sync(fDisplay, False);
  }

  bool Run() {
    if (fX == nullptr || !ManagerRuns()) return true;
    XEvent request;
    std::memset(&request, 0, sizeof request);
    request.xclient.type = ClientMessage;
    request.xclient.window = fWindow;
    request.xclient.message_type = fRequest;
    request.xclient.format = 32;
    // The message goes to the root window with the masks a window manager selects there, which is
    // how it reaches the manager and not fWindow.
    fX->sendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask,
                  &request);
    fX->flush(fDisplay);
    // system_time() counts microseconds, so the limit of 10000 ms becomes 10,000,000.
    const bigtime_t end = system_time() + bigtime_t(kManagerLimitMs) * 1000;
    for (;;) {
      // Empties the queue before waiting: events Xlib has already read from the socket would not
      // wake poll().
      while (fX->pending(fDisplay) > 0) {
        XEvent event;
        fX->nextEvent(fDisplay, &event);
        if (event.type == PropertyNotify && event.xproperty.window == fWindow &&
            event.xproperty.atom == fExtents)
          return true;
      }
      const bigtime_t left = end - system_time();
      if (left <= 0) return false;
      pollfd connection{fX->connectionNumber(fDisplay), POLLIN, 0};
      // The added millisecond keeps the wait from being zero: with 400 microseconds left, the
      // division gives 0 and poll() waits 1 ms instead of spinning. Its result is not needed, as
      // the loop looks at the queue and the clock again.
      poll(&connection, 1, static_cast<int>(left / 1000) + 1);
    }
  }

  // Asked at each Run(), so a manager that starts or ends in between is noticed. An absent
  // property still reads as Success, but with type None.
  bool ManagerRuns() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = fX->getWindowProperty(fDisplay, fRoot, fManagerCheck, 0, 1, False,
                                             AnyPropertyType, &type, &format, &count, &after,
                                             &data) == Success &&
                       type != None && count > 0;
    if (data != nullptr) fX->free(data);
    return found;
  }

  const XLibCalls* fX = nullptr;
  ::Display* fDisplay = nullptr;
  Window fRoot = 0;
  Window fWindow = 0;
  Atom fRequest = None;
  Atom fExtents = None;
  Atom fManagerCheck = None;
};

WindowManagerRoundTrip::WindowManagerRoundTrip() : fConnection(new Connection) {}

// Defined here, where Connection is complete, because unique_ptr needs the whole type to delete
// it.
WindowManagerRoundTrip::~WindowManagerRoundTrip() = default;

bool WindowManagerRoundTrip::Run() { return fConnection->Run(); }

}  // namespace display_private
