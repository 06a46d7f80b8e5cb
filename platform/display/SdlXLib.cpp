// The one place libX11 is loaded for the SDL display.
#include "SdlXLib.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace display_private {

namespace {

// Fills one entry of the table, with the pointer type deduced from the member passed in. The cast
// means nothing checks the member's signature against the library, and a name the library lacks
// leaves the member null instead of failing here.
template <typename Call>
void Find(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
}

}  // namespace

const XLibCalls* XLib() {
  static XLibCalls calls;
  static bool found = false;
  static std::once_flag once;
  // Threads that arrive together wait here until the table is filled. Returning early also counts
  // as done, so a library that failed to load is not tried again.
  std::call_once(once, [] {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) return;
    Find(x11, "XOpenDisplay", &calls.openDisplay);
    Find(x11, "XSetErrorHandler", &calls.setErrorHandler);
    Find(x11, "XGetErrorText", &calls.getErrorText);
    Find(x11, "XPutBackEvent", &calls.putBackEvent);
    Find(x11, "XInternAtom", &calls.internAtom);
    Find(x11, "XChangeProperty", &calls.changeProperty);
    Find(x11, "XFlush", &calls.flush);
    Find(x11, "XBell", &calls.bell);
    Find(x11, "XQueryPointer", &calls.queryPointer);
    Find(x11, "XDefaultRootWindow", &calls.defaultRootWindow);
    Find(x11, "XSync", &calls.sync);
    Find(x11, "Xutf8TextListToTextProperty", &calls.utf8TextListToTextProperty);
    Find(x11, "XSetTextProperty", &calls.setTextProperty);
    Find(x11, "XFree", &calls.free);
    Find(x11, "XRaiseWindow", &calls.raiseWindow);
    Find(x11, "XMapRaised", &calls.mapRaised);
    Find(x11, "XGetWindowAttributes", &calls.getWindowAttributes);
    Find(x11, "XGetWindowProperty", &calls.getWindowProperty);
    Find(x11, "XQueryExtension", &calls.queryExtension);
    Find(x11, "XGrabPointer", &calls.grabPointer);
    Find(x11, "XUngrabPointer", &calls.ungrabPointer);
    Find(x11, "XTranslateCoordinates", &calls.translateCoordinates);
    Find(x11, "XCreateWindow", &calls.createWindow);
    Find(x11, "XSelectInput", &calls.selectInput);
    Find(x11, "XSendEvent", &calls.sendEvent);
    Find(x11, "XPending", &calls.pending);
    Find(x11, "XNextEvent", &calls.nextEvent);
    Find(x11, "XConnectionNumber", &calls.connectionNumber);
    // A call left out of this test can be null in a table that is handed out: without XGrabPointer
    // the callers still get the table, while without XBell they get null for the whole of it.
    found = calls.openDisplay != nullptr && calls.setErrorHandler != nullptr &&
            calls.getErrorText != nullptr && calls.putBackEvent != nullptr &&
            calls.internAtom != nullptr && calls.changeProperty != nullptr &&
            calls.flush != nullptr && calls.bell != nullptr && calls.queryPointer != nullptr &&
            calls.defaultRootWindow != nullptr && calls.sync != nullptr &&
            calls.utf8TextListToTextProperty != nullptr && calls.setTextProperty != nullptr &&
            calls.free != nullptr && calls.raiseWindow != nullptr &&
            calls.mapRaised != nullptr && calls.getWindowAttributes != nullptr &&
            calls.connectionNumber != nullptr &&
            calls.getWindowProperty != nullptr;
  });
  return found ? &calls : nullptr;
}

bool WithOwnXConnection(const std::function<void(::Display*, const XLibCalls&)>& use) {
  static std::mutex lock;
  static ::Display* connection = nullptr;
  static bool tried = false;
  // Held while `use` runs, which keeps the shared connection to one thread at a time. `use` must
  // not call this function again, as the mutex is not recursive.
  std::lock_guard<std::mutex> guard(lock);
  const XLibCalls* x = nullptr;
  if (!tried) {
    // Set before the attempt, so a failure is final: if DISPLAY is unset at the first call,
    // setting it later changes nothing.
    tried = true;
    const char* server = getenv("DISPLAY");
    x = server != nullptr && server[0] != '\0' ? XLib() : nullptr;
    if (x != nullptr) connection = x->openDisplay(nullptr);
  }
  if (connection == nullptr) return false;
  // `x` is set only by the call that opened the connection, so the table is asked for again; it
  // cannot be null once a connection exists.
  use(connection, *XLib());
  return true;
}

}  // namespace display_private
