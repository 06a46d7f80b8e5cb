// What the SDL display does with the X server's error reports. Xlib's own
// handler ends the program on any of them, also on one about a window that
// another client (or the server, or the window manager) destroyed while the
// program still asked about it. The display logs such errors and goes on.
#ifndef PLATFORM_SDL_X_ERRORS_H
#define PLATFORM_SDL_X_ERRORS_H

namespace display_private {

// Puts the logging handler in place before SDL starts, when the program
// runs in an X session. SDL's own handlers hand errors on to the handler they
// found, and SDL puts that one back when it quits, so that the errors of the
// last requests, sent while SDL closes the display, are logged too instead
// of ending the program. Display thread, before SDL starts.
void IgnoreXErrorsFromTheStart();

// Puts the logging handler in place of SDL's or Xlib's when SDL runs on X11
// (SDL's own short-lived handlers return to it). Display thread, after SDL
// started.
void IgnoreXErrors();

// The X errors the handler took so far; for tests.
int XErrorsIgnored();

// Whether an error has shown that an X window of the program is gone.
// Display thread.
bool XWindowsGone();

// To be called before SDL hides or destroys the window (an SDL_Window*).
// SDL waits there for the server to say the window was unmapped, which a
// window that is gone never does: when an error has shown that its X window
// is gone, the notice SDL waits for is put in front of its queue. Display
// thread.
void BeforeHiding(void* sdlWindow);

// The modifier keys held on the X server's keyboard, as SDL modifier bits
// (left keys for either side: the server does not tell them apart), read
// from the server itself. SDL learns them only from key events sent to the
// program's windows, so keys held before any window of the program had the
// focus (Shift held while the program starts) are seen only here. False
// outside an X session. Any thread.
bool XModifiersHeld(unsigned int* sdlModifiers);

}  // namespace display_private

#endif
