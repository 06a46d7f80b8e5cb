// The X pointer events' screen points and the presses' times, read from the
// window-system events SDL hands on when asked.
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
                 event.xbutton.x_root, event.xbutton.y_root, event.xbutton.button,
                 event.type == ButtonPress, event.xbutton.time};
      break;
    case EnterNotify:
    case LeaveNotify:
      *report = {true, event.xcrossing.window, event.xcrossing.x, event.xcrossing.y,
                 event.xcrossing.x_root, event.xcrossing.y_root};
      break;
    default: break;
  }
}

bigtime_t XServerClock::Unwrapped(unsigned long serverTime) {
  const uint32 stamp = static_cast<uint32>(serverTime);
  if (!fStarted) {
    fStarted = true;
    fServer = bigtime_t(stamp) * 1000;
  } else {
    // The difference in 32 bits carries the count over a wrap.
    fServer += bigtime_t(static_cast<int32>(stamp - fLast)) * 1000;
  }
  fLast = stamp;
  return fServer;
}

bigtime_t XServerClock::Local(bigtime_t server, bigtime_t readAt) {
  const bigtime_t seen = readAt - server;
  // Two clocks drift apart by well under a ten-thousandth.
  const bigtime_t drift = std::max<bigtime_t>(readAt - fOffsetAt, 0) / 10000;
  if (!fMeasured || seen <= fOffset + drift) {
    fMeasured = true;
    fOffset = seen;
    fOffsetAt = readAt;
  }
  return std::min(server + fOffset, readAt);
}

bool TakeButtonTime(bool down, int sdlButton, XPointerReport* report, unsigned long* serverTime) {
  // SDL numbers X's buttons 8 and 9 (back and forward) 4 and 5.
  const unsigned int button = sdlButton >= 4 ? static_cast<unsigned int>(sdlButton) + 4
                                             : static_cast<unsigned int>(sdlButton);
  if (!report->valid || report->button == 0 || report->button != button || report->down != down)
    return false;
  *serverTime = report->time;
  report->button = 0;
  return true;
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
