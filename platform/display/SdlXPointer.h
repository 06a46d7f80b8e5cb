// Where and when the X server put the pointer for each of its pointer
// events, which SDL's own events leave out: the event's point on the screen
// (its root coordinates), and for a press or release the server's time of
// it. SDL's point in the window is kept inside the window, and a window's
// idea of where it stands may lag behind the window manager's frame around
// it; the server's point is neither. SDL stamps its events when it reads
// them, which on a busy machine may be long after the user pressed; the
// server stamps them as the user presses. Private to the SDL display.
#ifndef PLATFORM_SDL_X_POINTER_H
#define PLATFORM_SDL_X_POINTER_H

#include "SupportDefs.h"

namespace display_private {

// The last X pointer event the display read: a move, a press or release,
// the pointer entering or leaving a window.
struct XPointerReport {
  bool valid = false;
  unsigned long window = 0;  // the X window the event was reported to
  int x = 0;                 // in that window
  int y = 0;
  int rootX = 0;  // on the screen
  int rootY = 0;
  // A press or release: X's number of its button (0 for other events),
  // whether it went down, and the server's time of it, in milliseconds.
  unsigned int button = 0;
  bool down = false;
  unsigned long time = 0;
};

// The X server's times on the program's clock (system_time()). The server
// counts milliseconds from a start of its own in 32 bits, which wrap after
// 49 days. No event is read before it happened, so the smallest gap seen
// between an event's time and the moment the display read it is the
// clocks' offset; it may grow again by as much as two machines' clocks
// drift apart, for a server on another machine.
class XServerClock {
public:
  // The server's time `serverTime` of an event, in microseconds counted on
  // from the first event's, over any wrap: the times clicks are counted on.
  // Events are given in the order the server sent them.
  bigtime_t Unwrapped(unsigned long serverTime);
  // The program's time of the event whose unwrapped server time is
  // `server`, read at `readAt`; never later than `readAt`.
  bigtime_t Local(bigtime_t server, bigtime_t readAt);

private:
  bool fStarted = false;
  uint32 fLast = 0;          // the last server time, as the server gave it
  bigtime_t fServer = 0;     // the same, unwrapped
  bool fMeasured = false;
  bigtime_t fOffset = 0;     // the program's clock less the server's
  bigtime_t fOffsetAt = 0;   // when the offset was last set
};

// Asks SDL to hand the display the window system's own events as well, from
// which the X pointer events are read. Display thread, after SDL started.
void ReadWindowSystemEvents();

// Keeps the X pointer event of a window-system event (an SDL_SysWMmsg*) in
// `report`; other events leave it. Display thread.
void NoteXPointerEvent(const void* sysWMmsg, XPointerReport* report);

// The X server's time of SDL's press or release (`down`) of SDL's button
// `sdlButton`, from the X event it was made of, which SDL hands on just
// before its own: false when the last X pointer event is not that press or
// release, or was taken already (`report` keeps that it was). Display
// thread.
bool TakeButtonTime(bool down, int sdlButton, XPointerReport* report, unsigned long* serverTime);

// The screen point of SDL's pointer event at (x, y) in the window (an
// SDL_Window*), from the X event it was made of: false when the last X
// pointer event is not that one (another window, another point) or the
// window is not shown through X11. SDL makes a move at the window's edge of
// the pointer leaving it: the screen point is then where the pointer went.
// Display thread.
bool ScreenPointOf(void* sdlWindow, int x, int y, const XPointerReport& report, int* rootX,
                   int* rootY);

}  // namespace display_private

#endif
