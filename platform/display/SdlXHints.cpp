// Window manager hints and the bell, through the display's own calls of
// libX11.
#include "SdlXHints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "SdlXLib.h"

namespace display_private {

void MarkAsDialog(void* sdlWindow) {
  if (sdlWindow == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  const XLibCalls* x = XLib();
  if (x == nullptr) return;
  ::Display* display = info.info.x11.display;
  Atom type = x->internAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = x->internAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  x->changeProperty(display, info.info.x11.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
  x->flush(display);
}

void WriteIcccmTitle(void* sdlWindow, const char* utf8Title) {
  if (sdlWindow == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const XLibCalls* x = XLib();
  if (x == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  char* list[] = {const_cast<char*>(utf8Title)};
  XTextProperty text = {};
  if (x->utf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &text) <
      Success)
    return;
  x->setTextProperty(info.info.x11.display, info.info.x11.window, &text, XA_WM_NAME);
  if (text.value != nullptr) x->free(text.value);
  x->flush(info.info.x11.display);
}

bool SyncWithX(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const XLibCalls* x = XLib();
  if (x == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  x->sync(info.info.x11.display, False);
  return true;
}

unsigned long XWindowOf(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

void RingXBell() {
  WithOwnXConnection([](::Display* connection, const XLibCalls& x) {
    x.bell(connection, 0);
    x.flush(connection);
  });
}

}  // namespace display_private
