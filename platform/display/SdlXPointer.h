// Where the X server put the pointer for each of its pointer events, which
// SDL's own events leave out: the event's point on the screen (its root
// coordinates). SDL's point in the window is kept inside the window, and a
// window's idea of where it stands may lag behind the window manager's
// frame around it; the server's point is neither. Private to the SDL
// display.
#ifndef PLATFORM_SDL_X_POINTER_H
#define PLATFORM_SDL_X_POINTER_H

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
};

// Asks SDL to hand the display the window system's own events as well, from
// which the X pointer events are read. Display thread, after SDL started.
void ReadWindowSystemEvents();

// Keeps the X pointer event of a window-system event (an SDL_SysWMmsg*) in
// `report`; other events leave it. Display thread.
void NoteXPointerEvent(const void* sysWMmsg, XPointerReport* report);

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
