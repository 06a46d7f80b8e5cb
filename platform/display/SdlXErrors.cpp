// The X error handler of the SDL display: each kind of error (its code and
// the request that caused it) is logged once, every error is counted, and
// the program goes on.
#include "SdlXErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "SdlXLib.h"

namespace display_private {

namespace {

// The handler fills these records and the functions further down act on them. The count and the
// set of gone windows are updated on every call, while the set of seen kinds only decides whether
// a line is logged.
std::atomic<int> gIgnored{0};
std::mutex gSeenLock;
std::set<std::pair<int, int>> gSeen;
// The X windows that errors showed to be gone (display thread only: Xlib
// calls the handler on the thread that made the request).
std::set<unsigned long> gGoneWindows;

int LogXError(::Display* display, XErrorEvent* error) {
  gIgnored++;
  // Done before the check for a repeated kind, which returns early: a second window lost to the
  // same kind of error must still be recorded, or BeforeHiding would not recognise it.
  if (error->error_code == BadWindow) gGoneWindows.insert(error->resourceid);
  std::pair<int, int> kind(error->error_code, error->request_code);
  {
    std::lock_guard<std::mutex> guard(gSeenLock);
    // The pair is new once per error code and request code: BadWindow on two different requests
    // logs two lines, a repeat of either none.
    if (!gSeen.insert(kind).second) return 0;
  }
  char text[128] = "";
  if (const XLibCalls* x = XLib()) x->getErrorText(display, error->error_code, text, sizeof text);
  fprintf(stderr,
          "display: X error \"%s\" (code %d) on request %d.%d about resource 0x%lx; "
          "ignored, as are later ones of this kind\n",
          text, error->error_code, error->request_code, error->minor_code, error->resourceid);
  return 0;
}

}  // namespace

void IgnoreXErrorsFromTheStart() {
  const char* x11 = getenv("DISPLAY");
  // SDL has no video driver to ask about yet, so the environment decides.
  if (x11 == nullptr || x11[0] == '\0') return;
  if (const XLibCalls* x = XLib()) x->setErrorHandler(LogXError);
}

void IgnoreXErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || strcmp(driver, "x11") != 0) return;
  if (const XLibCalls* x = XLib()) x->setErrorHandler(LogXError);
}

bool XModifiersHeld(unsigned int* sdlModifiers) {
  unsigned int mask = 0;
  bool read = false;
  WithOwnXConnection([&](::Display* connection, const XLibCalls& x) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, at = 0, y = 0;
    // Also false when the pointer is on another screen than this root window; the caller then gets
    // no modifiers, and *sdlModifiers stays untouched.
    read = x.queryPointer(connection, x.defaultRootWindow(connection), &root, &child, &rootX,
                          &rootY, &at, &y, &mask);
  });
  if (!read) return false;
  unsigned int held = 0;
  // The bits add up: Shift with Control reads as mask 1 | 4 and gives KMOD_LSHIFT | KMOD_LCTRL.
  // Mod1, Mod2 and Mod4 are taken as Alt, Num Lock and GUI by the usual keyboard mapping.
  if (mask & ShiftMask) held |= KMOD_LSHIFT;
  if (mask & LockMask) held |= KMOD_CAPS;
  if (mask & ControlMask) held |= KMOD_LCTRL;
  if (mask & Mod1Mask) held |= KMOD_LALT;
  if (mask & Mod2Mask) held |= KMOD_NUM;
  if (mask & Mod4Mask) held |= KMOD_LGUI;
  *sdlModifiers = held;
  return true;
}

void BeforeHiding(void* sdlWindow) {
  const XLibCalls* x = XLib();
  if (gGoneWindows.empty() || x == nullptr || sdlWindow == nullptr) return;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version and fails if it is not filled in.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11 || gGoneWindows.count(info.info.x11.window) == 0)
    return;
  XEvent unmapped = {};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = info.info.x11.display;
  unmapped.xunmap.event = info.info.x11.window;
  unmapped.xunmap.window = info.info.x11.window;
  // Goes to the head of Xlib's local queue without asking the server.
  x->putBackEvent(info.info.x11.display, &unmapped);
}

int XErrorsIgnored() { return gIgnored.load(); }

bool XWindowsGone() { return !gGoneWindows.empty(); }

}  // namespace display_private
