// Requests to the X server SDL has no call for (window manager hints, the
// bell), made through the libX11 that SDL's X11 driver loaded. Private to
// the SDL display.
#ifndef PLATFORM_SDL_X_HINTS_H
#define PLATFORM_SDL_X_HINTS_H

namespace display_private {

// Marks the window (an SDL_Window*) as a dialog for the window manager
// (_NET_WM_WINDOW_TYPE_DIALOG), before it is first shown: window managers
// keep dialogs above the window they are transient for, give them no task
// bar entry of their own and centre them over it. Does nothing off X11.
// Display thread.
void MarkAsDialog(void* sdlWindow);

// Writes the window's (an SDL_Window*) ICCCM title, WM_NAME, from its UTF-8
// title as that convention encodes it: Latin-1 text (STRING) when every
// character is Latin-1, compound text otherwise. SDL writes it in the
// locale's encoding, which in a UTF-8 locale is a type that tools and
// window managers reading WM_NAME do not understand; _NET_WM_NAME keeps
// the UTF-8 title SDL wrote. Does nothing off X11. Display thread.
void WriteIcccmTitle(void* sdlWindow, const char* utf8Title);

// Rings the X server's bell; nothing outside an X session. Any thread.
void RingXBell();

// A round trip to the X server on the connection of the window (an
// SDL_Window*): what the server sent before waits in the connection's
// queue afterwards. False off X11. Display thread.
bool SyncWithX(void* sdlWindow);

// The X window of the window (an SDL_Window*); 0 off X11. Display thread.
unsigned long XWindowOf(void* sdlWindow);

}  // namespace display_private

#endif
