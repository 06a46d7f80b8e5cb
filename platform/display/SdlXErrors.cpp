// The X error handler of the SDL display: each kind of error (its code and
// the request that caused it) is logged once, every error is counted, and
// the program goes on. libX11 is the copy SDL's X11 driver loaded; nothing
// links it directly.
#include "SdlXErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace display_private {

namespace {

std::atomic<int> gIgnored{0};
std::mutex gSeenLock;
std::set<std::pair<int, int>> gSeen;
int (*gErrorText)(::Display*, int, char*, int) = nullptr;
int (*gPutBackEvent)(::Display*, XEvent*) = nullptr;
// The X windows that errors showed to be gone (display thread only: Xlib
// calls the handler on the thread that made the request).
std::set<unsigned long> gGoneWindows;
XErrorHandler (*gSetHandler)(XErrorHandler) = nullptr;

int LogXError(::Display* display, XErrorEvent* error) {
  gIgnored++;
  if (error->error_code == BadWindow) gGoneWindows.insert(error->resourceid);
  std::pair<int, int> kind(error->error_code, error->request_code);
  {
    std::lock_guard<std::mutex> guard(gSeenLock);
    if (!gSeen.insert(kind).second) return 0;
  }
  char text[128] = "";
  if (gErrorText != nullptr) gErrorText(display, error->error_code, text, sizeof text);
  fprintf(stderr,
          "display: X error \"%s\" (code %d) on request %d.%d about resource 0x%lx; "
          "ignored, as are later ones of this kind\n",
          text, error->error_code, error->request_code, error->minor_code, error->resourceid);
  return 0;
}

// Finds libX11's calls. The library is loaded here and kept for the
// process, so that SDL unloading its own reference when it quits leaves
// the handler in place and these pointers valid.
bool FindX11() {
  if (gSetHandler != nullptr) return true;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return false;
  gErrorText = reinterpret_cast<int (*)(::Display*, int, char*, int)>(dlsym(x11, "XGetErrorText"));
  gPutBackEvent = reinterpret_cast<int (*)(::Display*, XEvent*)>(dlsym(x11, "XPutBackEvent"));
  gSetHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
  return gSetHandler != nullptr;
}

}  // namespace

void IgnoreXErrorsFromTheStart() {
  const char* x11 = getenv("DISPLAY");
  if (x11 == nullptr || x11[0] == '\0') return;
  if (FindX11()) gSetHandler(LogXError);
}

void IgnoreXErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || strcmp(driver, "x11") != 0) return;
  if (FindX11()) gSetHandler(LogXError);
}

bool XModifiersHeld(unsigned int* sdlModifiers) {
  static std::mutex lock;
  static ::Display* connection = nullptr;
  static bool tried = false;
  static Bool (*queryPointer)(::Display*, Window, Window*, Window*, int*, int*, int*, int*,
                              unsigned int*) = nullptr;
  static Window (*rootWindow)(::Display*) = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (!tried) {
    // A connection of its own, kept for the process: SDL's is used by its
    // thread only.
    tried = true;
    const char* x11 = getenv("DISPLAY");
    void* library = x11 != nullptr && x11[0] != '\0' ? dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)
                                                      : nullptr;
    if (library == nullptr) return false;
    auto open = reinterpret_cast<::Display* (*)(const char*)>(dlsym(library, "XOpenDisplay"));
    queryPointer = reinterpret_cast<decltype(queryPointer)>(dlsym(library, "XQueryPointer"));
    rootWindow = reinterpret_cast<decltype(rootWindow)>(dlsym(library, "XDefaultRootWindow"));
    if (open == nullptr || queryPointer == nullptr || rootWindow == nullptr) return false;
    connection = open(nullptr);
  }
  if (connection == nullptr) return false;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!queryPointer(connection, rootWindow(connection), &root, &child, &rootX, &rootY, &x, &y,
                    &mask))
    return false;
  unsigned int held = 0;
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
  if (gGoneWindows.empty() || gPutBackEvent == nullptr || sdlWindow == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11 || gGoneWindows.count(info.info.x11.window) == 0)
    return;
  XEvent unmapped = {};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = info.info.x11.display;
  unmapped.xunmap.event = info.info.x11.window;
  unmapped.xunmap.window = info.info.x11.window;
  gPutBackEvent(info.info.x11.display, &unmapped);
}

int XErrorsIgnored() { return gIgnored.load(); }

bool XWindowsGone() { return !gGoneWindows.empty(); }

}  // namespace display_private
