// Requests to the X server SDL has no call for (window manager hints, the
// bell), made through the libX11 that SDL's X11 driver loaded. Private to
// the SDL display.
#ifndef PLATFORM_SDL_X_HINTS_H
#define PLATFORM_SDL_X_HINTS_H

#include <string>

namespace display_private {

// Marks the window (an SDL_Window*) as a dialog for the window manager
// (_NET_WM_WINDOW_TYPE_DIALOG), before it is first shown: window managers
// keep dialogs above the window they are transient for, give them no task
// bar entry of their own and centre them over it. Does nothing off X11.
// Display thread.
void MarkAsDialog(void* sdlWindow);

// Tells the window manager that the window (an SDL_Window*) cannot be
// closed, before it is first shown: the Motif hints allow every function
// but close, so the frame shows no close box that would do nothing (the
// display ignores a close asked for such a window). Does nothing off X11.
// Display thread.
void OfferNoClose(void* sdlWindow);

// Writes the window's (an SDL_Window*) title for the window manager from
// its UTF-8 text: _NET_WM_NAME as UTF-8, and WM_NAME as the older
// convention encodes it (Latin-1 text, or UTF-8 beyond Latin-1). SDL
// writes them through the C library's character type, which the programs
// leave at "C" (SDL's key input misbehaves under another), so it refuses any
// title outside ASCII and the window manager kept the old one. Does nothing
// off X11. Display thread.
void WriteTitle(void* sdlWindow, const char* utf8Title);

// Asks the window manager to put the window (an SDL_Window*) in front of
// the others of its layer without giving it the focus (SDL raises a window
// by activating it). Does nothing off X11. Display thread.
void RaiseWithoutFocus(void* sdlWindow);

// Asks the window manager to map the window (an SDL_Window*), when it is
// next shown, without giving it the focus (a user time of 0): window
// managers then leave it under the focused window. Does nothing off X11.
// Display thread.
void ShowWithoutFocus(void* sdlWindow);

// Maps the window (an SDL_Window*) before SDL shows it, and waits until the
// X server has it mapped: true then, and at once for a window already
// mapped or off X11. SDL's own show maps an unmapped window and then waits
// for the server's map notice with no limit, so a map request the window
// manager drops (or a notice taken from the queue before SDL looks) would
// hold the display thread for ever; shown here first, SDL finds the window
// mapped and does not wait. The request is made again while the window
// stays unmapped, and false, said on stderr, when it never is: SDL must not
// be asked to show it then. Display thread.
bool MapForShow(void* sdlWindow);

// Rings the X server's bell; nothing outside an X session. Any thread.
void RingXBell();

// A round trip to the X server on the connection of the window (an
// SDL_Window*): what the server sent before waits in the connection's
// queue afterwards. False off X11. Display thread.
bool SyncWithX(void* sdlWindow);

// The X window of the window (an SDL_Window*); 0 off X11. Display thread.
unsigned long XWindowOf(void* sdlWindow);

// Whether a window manager runs on the X server of the session (the root
// window names its check window); false outside an X session. Any thread.
bool XWindowManagerRuns();

// Where the X server has the window's (an SDL_Window*) top left corner on
// the screen now, in screen pixels; a round trip. False off X11 or when
// the server cannot tell. Display thread.
bool WindowOrigin(void* sdlWindow, int* x, int* y);

// Has the X server report every pointer event to the window (an
// SDL_Window*), in its coordinates, until LetGoOfPointer: the window
// pressed keeps the pointer while it is outside it. False off X11 or when
// the server refused. Display thread.
bool HoldPointerFor(void* sdlWindow);
void LetGoOfPointer(void* sdlWindow);

// The X resources of the session (the root window's RESOURCE_MANAGER
// text, which holds Xft.dpi); false outside an X session or without them.
// Any thread.
bool XResources(std::string* text);

}  // namespace display_private

#endif
