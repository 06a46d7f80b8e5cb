// The X pointer events' screen points and the presses' times, read from the
// window-system events SDL hands on when asked.
#include "SdlXPointer.h"

#include "SdlXHints.h"
#include "SdlXLib.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <atomic>

namespace display_private {

namespace {

const unsigned int kButtonMasks = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// The X input extension's major opcode, which marks its events; -1 until
// known, 0 without the extension.
std::atomic<int> sXInputOpcode{-1};

// SDL reads the pointer's moves through the X input extension, whose event
// data it frees before the program reads the window-system event that
// carries it. SDL hands the event to its watchers before it queues its copy
// of the message: the watcher writes the move there as the core move it
// stands for, in its order among the others. Display thread (SDL queues
// window-system events only where it reads the server); a watcher is called
// for the events pushed on any thread, which it leaves.
int SDLCALL NoteXInputMove(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr) return 1;
  SDL_SysWMmsg* message = event->syswm.msg;
  if (message->subsystem != SDL_SYSWM_X11) return 1;
  XEvent& x = message->msg.x11.event;
  const int opcode = sXInputOpcode.load();
  if (x.type != GenericEvent || opcode <= 0 || x.xcookie.extension != opcode ||
      x.xcookie.evtype != XI_Motion || x.xcookie.data == nullptr)
    return 1;
  const auto* moved = static_cast<const XIDeviceEvent*>(x.xcookie.data);
  unsigned int state = static_cast<unsigned int>(moved->mods.effective);
  const unsigned int masks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
  for (int button = 1; button <= 5; button++)
    if (button < moved->buttons.mask_len * 8 && XIMaskIsSet(moved->buttons.mask, button))
      state |= masks[button - 1];
  XMotionEvent core{};
  core.type = MotionNotify;
  core.serial = moved->serial;
  core.send_event = moved->send_event;
  core.display = moved->display;
  core.window = moved->event;
  core.root = moved->root;
  core.subwindow = moved->child;
  core.time = moved->time;
  core.x = static_cast<int>(moved->event_x);
  core.y = static_cast<int>(moved->event_y);
  core.x_root = static_cast<int>(moved->root_x);
  core.y_root = static_cast<int>(moved->root_y);
  core.state = state;
  core.same_screen = True;
  x.xmotion = core;
  return 1;
}

}  // namespace

void ReadWindowSystemEvents() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  if (sXInputOpcode.load() < 0) {
    int opcode = 0;
    WithOwnXConnection([&](::Display* display, const XLibCalls& calls) {
      int event = 0;
      int error = 0;
      if (calls.queryExtension == nullptr ||
          !calls.queryExtension(display, "XInputExtension", &opcode, &event, &error))
        opcode = 0;
    });
    sXInputOpcode.store(opcode);
  }
  SDL_DelEventWatch(NoteXInputMove, nullptr);
  SDL_AddEventWatch(NoteXInputMove, nullptr);
}

bool NoteXPointerEvent(const void* sysWMmsg, XPointerReport* report) {
  const auto* message = static_cast<const SDL_SysWMmsg*>(sysWMmsg);
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  switch (event.type) {
    case MotionNotify:
      *report = {true, event.xmotion.window, event.xmotion.x, event.xmotion.y,
                 event.xmotion.x_root, event.xmotion.y_root, 0, false, 0, true,
                 (event.xmotion.state & kButtonMasks) != 0};
      break;
    case ButtonPress:
    case ButtonRelease:
      *report = {true, event.xbutton.window, event.xbutton.x, event.xbutton.y,
                 event.xbutton.x_root, event.xbutton.y_root, event.xbutton.button,
                 event.type == ButtonPress, event.xbutton.time, false,
                 (event.xbutton.state & kButtonMasks) != 0};
      break;
    case EnterNotify:
    case LeaveNotify:
      // The pointer crossing into or out of a window is where it went: the
      // only report of the pointer passing over no window of the program's.
      *report = {true, event.xcrossing.window, event.xcrossing.x, event.xcrossing.y,
                 event.xcrossing.x_root, event.xcrossing.y_root, 0, false, 0, true,
                 (event.xcrossing.state & kButtonMasks) != 0};
      report->crossing = true;
      break;
    default: return false;
  }
  return true;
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

bool IsXEvent(const void* sysWMmsg) {
  const auto* message = static_cast<const SDL_SysWMmsg*>(sysWMmsg);
  return message != nullptr && message->subsystem == SDL_SYSWM_X11;
}

bool IsXKeyEvent(const void* sysWMmsg) {
  if (!IsXEvent(sysWMmsg)) return false;
  const int type = static_cast<const SDL_SysWMmsg*>(sysWMmsg)->msg.x11.event.type;
  return type == KeyPress || type == KeyRelease;
}

bool MayLetGoOfPointer(const void* sysWMmsg) {
  if (!IsXEvent(sysWMmsg)) return false;
  const int type = static_cast<const SDL_SysWMmsg*>(sysWMmsg)->msg.x11.event.type;
  return type == EnterNotify || type == LeaveNotify || type == FocusIn || type == FocusOut ||
         type == MapNotify;
}

bool StartHold(void* sdlWindow, uint32 windowId, const XPointerReport& report, PointerHold* hold) {
  if (!report.valid || report.motion || sdlWindow == nullptr || report.window == 0 ||
      XWindowOf(sdlWindow) != report.window)
    return false;
  *hold = {windowId, report.window, report.rootX - report.x, report.rootY - report.y,
           true, report.rootX, report.rootY};
  return true;
}

void HeldPoint(PointerHold* hold, const XPointerReport& report, int* x, int* y) {
  if (report.window == hold->xWindow) {
    hold->originX = report.rootX - report.x;
    hold->originY = report.rootY - report.y;
  }
  *x = report.rootX - hold->originX;
  *y = report.rootY - hold->originY;
}

}  // namespace display_private
