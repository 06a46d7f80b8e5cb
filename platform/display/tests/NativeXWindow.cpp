// Xlib calls of the display tests (see NativeXWindow.h).
#include "NativeXWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace native_x {

namespace {

::Display* ConnectionOf(uint32_t sdlWindowId) {
  SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

}  // namespace

unsigned long WindowOf(uint32_t sdlWindowId) {
  SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

bool DestroyFromOutside(unsigned long window) {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XDestroyWindow(other, window);
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

void AskCoordinates(uint32_t sdlWindowId, unsigned long window) {
  ::Display* display = ConnectionOf(sdlWindowId);
  if (display == nullptr) return;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XSync(display, False);
}

}  // namespace native_x
