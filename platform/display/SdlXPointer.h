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

// The last X pointer event the display read: a move (the pointer entering
// or leaving a window included), a press or release.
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
  // A move; and for a move, press or release, whether any of buttons 1 to
  // 5 was held just before it (X's state of the event).
  bool motion = false;
  bool buttonsHeld = false;
  // The move is the pointer entering or leaving a window.
  bool crossing = false;
};

// The window a press went down in: from the press until the last button is
// up, every pointer event belongs to it, at its point in that window,
// whichever window the server reported it to.
struct PointerHold {
  uint32 windowId = 0;        // SDL's id of the window; 0 while no press is held
  unsigned long xWindow = 0;  // its X window
  int originX = 0;            // the corner of its inside on the screen
  int originY = 0;
  // The screen point of the last event sent the window: a crossing and the
  // move that follows it report the same point, sent once.
  bool sent = false;
  int sentX = 0;
  int sentY = 0;
};

// Whether the window-system event (an SDL_SysWMmsg*) is an X event, and
// whether it is a key's press or release. Display thread.
bool IsXEvent(const void* sysWMmsg);
bool IsXKeyEvent(const void* sysWMmsg);

// Whether SDL, handling the X event of the window-system event (an
// SDL_SysWMmsg*), may have let go of a pointer grab: it does on the
// pointer entering a window and on a change of focus.
bool MayLetGoOfPointer(const void* sysWMmsg);

// Starts `hold` for the window `sdlWindow` (an SDL_Window*, SDL's id
// `windowId`) pressed by the X press `report`; false when the press was
// not reported to that window.
bool StartHold(void* sdlWindow, uint32 windowId, const XPointerReport& report, PointerHold* hold);

// The point of the X pointer event `report` in the held window: the
// event's own point when it was reported to that window (whose corner it
// then tells afresh), else its screen point less the window's corner.
void HeldPoint(PointerHold* hold, const XPointerReport& report, int* x, int* y);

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
// `report` and answers true; other events leave it and answer false.
// Display thread.
bool NoteXPointerEvent(const void* sysWMmsg, XPointerReport* report);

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
