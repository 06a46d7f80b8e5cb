// The calls of libX11 the SDL display makes itself, found in the copy SDL's
// X11 driver loaded; nothing links it directly. Private to the SDL display's
// X files (it brings in Xlib's names).
#ifndef PLATFORM_SDL_X_LIB_H
#define PLATFORM_SDL_X_LIB_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace display_private {

struct XLibCalls {
  ::Display* (*openDisplay)(const char*) = nullptr;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
  int (*getErrorText)(::Display*, int, char*, int) = nullptr;
  int (*putBackEvent)(::Display*, XEvent*) = nullptr;
  Atom (*internAtom)(::Display*, const char*, Bool) = nullptr;
  int (*changeProperty)(::Display*, Window, Atom, Atom, int, int, const unsigned char*,
                        int) = nullptr;
  int (*flush)(::Display*) = nullptr;
  int (*bell)(::Display*, int) = nullptr;
  Bool (*queryPointer)(::Display*, Window, Window*, Window*, int*, int*, int*, int*,
                       unsigned int*) = nullptr;
  Window (*defaultRootWindow)(::Display*) = nullptr;
  int (*sync)(::Display*, Bool) = nullptr;
  int (*utf8TextListToTextProperty)(::Display*, char**, int, XICCEncodingStyle,
                                    XTextProperty*) = nullptr;
  void (*setTextProperty)(::Display*, Window, XTextProperty*, Atom) = nullptr;
  int (*free)(void*) = nullptr;
  int (*raiseWindow)(::Display*, Window) = nullptr;
  int (*mapRaised)(::Display*, Window) = nullptr;
  Status (*getWindowAttributes)(::Display*, Window, XWindowAttributes*) = nullptr;
  int (*getWindowProperty)(::Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                           unsigned long*, unsigned long*, unsigned char**) = nullptr;
  // Checked where used (WindowOrigin): not part of what XLib() requires.
  Bool (*translateCoordinates)(::Display*, Window, Window, int, int, int*, int*,
                               Window*) = nullptr;
  // Checked where used (ReadWindowSystemEvents): not part of what XLib()
  // requires.
  Bool (*queryExtension)(::Display*, const char*, int*, int*, int*) = nullptr;
  // Checked where used (HoldPointerFor, LetGoOfPointer).
  int (*grabPointer)(::Display*, Window, Bool, unsigned int, int, int, Window, Cursor,
                     Time) = nullptr;
  int (*ungrabPointer)(::Display*, Time) = nullptr;
  // Used by the settle reports alone (SdlSettleReports.cpp), which check
  // them themselves: not part of what XLib() requires.
  Window (*createWindow)(::Display*, Window, int, int, unsigned int, unsigned int, unsigned int,
                         int, unsigned int, Visual*, unsigned long,
                         XSetWindowAttributes*) = nullptr;
  int (*selectInput)(::Display*, Window, long) = nullptr;
  Status (*sendEvent)(::Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*pending)(::Display*) = nullptr;
  int (*nextEvent)(::Display*, XEvent*) = nullptr;
  int (*connectionNumber)(::Display*) = nullptr;
};

// libX11's calls, loaded once and kept for the process (so that SDL
// unloading its own reference when it quits leaves them valid); null when
// the library or one of the calls is missing. Any thread.
const XLibCalls* XLib();

// Runs `use` with a connection of the display's own to the X server,
// opened at first use and kept for the process (SDL's connection is used
// by its thread only); calls are one at a time. False, without running it,
// outside an X session. Any thread.
bool WithOwnXConnection(const std::function<void(::Display*, const XLibCalls&)>& use);

}  // namespace display_private

#endif
