// Reaches under the SDL display to the X server, for the display tests: the
// X window behind an SDL window, destroying it from another client, and
// asking the server about it on the display's own connection. Kept apart
// from the tests because Xlib's names meet the platform's.
#ifndef PLATFORM_DISPLAY_TESTS_NATIVE_X_WINDOW_H
#define PLATFORM_DISPLAY_TESTS_NATIVE_X_WINDOW_H

#include <cstdint>
#include <string>

namespace native_x {

// The X window of the SDL window with that id; 0 when it is not an X11
// window. Display thread.
unsigned long WindowOf(uint32_t sdlWindowId);

// Destroys the X window through a connection of its own, as another client
// or the window manager would; false when the server cannot be reached.
bool DestroyFromOutside(unsigned long window);

// Asks the server for the window's position on the SDL window's own
// connection, as SDL does when a window moved. Display thread.
void AskCoordinates(uint32_t sdlWindowId, unsigned long window);

// The window's title properties as a window manager reads them, asked
// through a connection of their own: _NET_WM_NAME (UTF-8) and WM_NAME
// converted to UTF-8 as Xlib converts text properties; "" when missing.
bool TitleProperties(unsigned long window, std::string* net_wm_name, std::string* wm_name);

// The functions field of the window's Motif hints, asked through a
// connection of its own; false when the window has no such hints or they
// leave the functions unsaid.
bool MotifFunctions(unsigned long window, long* functions);

// The window that has the X server's keyboard focus, asked through a
// connection of its own: 0 for none (or the pointer's window), or when the
// server cannot be reached.
unsigned long FocusedWindow();

// Whether the X server repeats a key held down, asked through a connection
// of its own; false when the server cannot be reached.
bool KeysRepeat();

// Hands the SDL display an X press or release (`down`) of X's button
// `button` at (x, y) in `window`, stamped `serverTime` by the server, as a
// window-system event, which SDL hands on just before its own event made of
// it. Works on any SDL video driver; the event stays readable until the
// process ends.
bool PushButtonEvent(unsigned long window, unsigned int button, bool down,
                     unsigned long serverTime, int x, int y);

// Takes the window manager's part on a server without one: the first
// request to map each window is dropped, as by a window manager that lost
// it, and each later one is granted. The requests are handled on a thread
// of its own, through a connection of its own, until it is destroyed.
class MapRequestDropper {
public:
  MapRequestDropper();
  ~MapRequestDropper();

  // False when the redirection could not be had (another manager runs).
  bool Ready() const;

  // Waits until a request to map `window` was granted, at most
  // `limitMs`; true when one was.
  bool WaitForGranted(unsigned long window, int limitMs);

  // Maps `window` at once, as a manager would at its request: a show
  // waiting for ever for the map is then let go.
  void Map(unsigned long window);

  MapRequestDropper(const MapRequestDropper&) = delete;
  MapRequestDropper& operator=(const MapRequestDropper&) = delete;

private:
  struct State;
  State* fState;
};

}  // namespace native_x

#endif
