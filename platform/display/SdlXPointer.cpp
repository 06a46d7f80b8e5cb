// The X pointer events' screen points, read from the window-system events
// SDL hands on when asked.
#include "SdlXPointer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace display_private {

void ReadWindowSystemEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void NoteXPointerEvent(const void* sysWMmsg, XPointerReport* report) {
  const auto* message = static_cast<const SDL_SysWMmsg*>(sysWMmsg);
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message->msg.x11.event;
  switch (event.type) {
    case MotionNotify:
      *report = {true, event.xmotion.window, event.xmotion.x, event.xmotion.y,
                 event.xmotion.x_root, event.xmotion.y_root};
      break;
    case ButtonPress:
    case ButtonRelease:
      *report = {true, event.xbutton.window, event.xbutton.x, event.xbutton.y,
                 event.xbutton.x_root, event.xbutton.y_root};
      break;
    case EnterNotify:
    case LeaveNotify:
      *report = {true, event.xcrossing.window, event.xcrossing.x, event.xcrossing.y,
                 event.xcrossing.x_root, event.xcrossing.y_root};
      break;
    default: break;
  }
}

bool ScreenPointOf(void* sdlWindow, int x, int y, const XPointerReport& report, int* rootX,
                   int* rootY) {
  if (!report.valid || sdlWindow == nullptr) return false;
  // SDL keeps the point of an event inside the window: the pointer leaving
  // it is reported at the window's edge, where the X event has it outside.
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(sdlWindow), &width, &height);
  if (std::clamp(report.x, 0, std::max(0, width - 1)) != x ||
      std::clamp(report.y, 0, std::max(0, height - 1)) != y)
    return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.window != report.window)
    return false;
  *rootX = report.rootX;
  *rootY = report.rootY;
  return true;
}

}  // namespace display_private
