// Window manager hints through libX11, found in the copy SDL's X11 driver
// loaded; nothing links it directly.
#include "SdlXHints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <mutex>

namespace display_private {

namespace {

struct X11Calls {
  Atom (*internAtom)(::Display*, const char*, Bool) = nullptr;
  int (*changeProperty)(::Display*, Window, Atom, Atom, int, int, const unsigned char*,
                        int) = nullptr;
  int (*flush)(::Display*) = nullptr;
};

const X11Calls* FindCalls() {
  static X11Calls calls;
  static std::once_flag once;
  std::call_once(once, [] {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) return;
    calls.internAtom =
        reinterpret_cast<Atom (*)(::Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    calls.changeProperty = reinterpret_cast<int (*)(::Display*, Window, Atom, Atom, int, int,
                                                    const unsigned char*, int)>(
        dlsym(x11, "XChangeProperty"));
    calls.flush = reinterpret_cast<int (*)(::Display*)>(dlsym(x11, "XFlush"));
  });
  if (calls.internAtom == nullptr || calls.changeProperty == nullptr || calls.flush == nullptr)
    return nullptr;
  return &calls;
}

}  // namespace

void MarkAsDialog(void* sdlWindow) {
  if (sdlWindow == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  const X11Calls* x = FindCalls();
  if (x == nullptr) return;
  ::Display* display = info.info.x11.display;
  Atom type = x->internAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = x->internAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  x->changeProperty(display, info.info.x11.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
  x->flush(display);
}

}  // namespace display_private
