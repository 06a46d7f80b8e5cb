// Window manager hints and the bell, through the display's own calls of
// libX11.
#include "SdlXHints.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "OS.h"
#include "SdlXLib.h"

namespace display_private {

namespace {

// The X connection and window of an SDL window shown through X11; false for
// another video driver or when the display's libX11 calls are missing.
bool X11Of(void* sdlWindow, const XLibCalls** x, ::Display** display, Window* window) {
  if (sdlWindow == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  *x = XLib();
  if (*x == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}

}  // namespace

void MarkAsDialog(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window)) return;
  Atom type = x->internAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = x->internAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  x->changeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
  x->flush(display);
}

void OfferNoClose(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window)) return;
  // Flags, functions, decorations, input mode, status. The functions field
  // counts (flag 1); "all" (1) with "close" (32) means all but close.
  const long hints[5] = {1, 1 | 32, 0, 0, 0};
  const Atom motif = x->internAtom(display, "_MOTIF_WM_HINTS", False);
  x->changeProperty(display, window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
  x->flush(display);
}

void WriteTitle(void* sdlWindow, const char* utf8Title) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window)) return;
  const Atom netName = x->internAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = x->internAtom(display, "UTF8_STRING", False);
  x->changeProperty(display, window, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Title),
                    static_cast<int>(strlen(utf8Title)));
  // Latin-1 text where every character is Latin-1 (a UTF-8 lead byte from
  // 0xC4 on starts a character beyond it); otherwise UTF-8 as it is, which
  // window managers reading only WM_NAME today expect.
  bool latin1 = true;
  for (const char* c = utf8Title; *c != '\0' && latin1; c++)
    latin1 = static_cast<unsigned char>(*c) < 0xC4;
  if (!latin1) {
    x->changeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8Title),
                      static_cast<int>(strlen(utf8Title)));
  } else {
    char* list[] = {const_cast<char*>(utf8Title)};
    XTextProperty text = {};
    if (x->utf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success)
      x->setTextProperty(display, window, &text, XA_WM_NAME);
    if (text.value != nullptr) x->free(text.value);
  }
  x->flush(display);
}

bool SyncWithX(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window)) return false;
  x->sync(display, False);
  return true;
}

unsigned long XWindowOf(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

bool WindowOrigin(void* sdlWindow, int* x, int* y) {
  const XLibCalls* calls;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &calls, &display, &window) || calls->translateCoordinates == nullptr)
    return false;
  Window child = 0;
  return calls->translateCoordinates(display, window, calls->defaultRootWindow(display), 0, 0, x,
                                     y, &child) != False;
}

bool HoldPointerFor(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window) || x->grabPointer == nullptr) return false;
  const unsigned int events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                              EnterWindowMask | LeaveWindowMask;
  const bool held = x->grabPointer(display, window, False, events, GrabModeAsync, GrabModeAsync,
                                   None, None, CurrentTime) == GrabSuccess;
  x->flush(display);
  return held;
}

void LetGoOfPointer(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window) || x->ungrabPointer == nullptr) return;
  x->ungrabPointer(display, CurrentTime);
  x->flush(display);
}

void RaiseWithoutFocus(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window)) return;
  x->raiseWindow(display, window);
  x->flush(display);
}

void ShowWithoutFocus(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window)) return;
  // SDL writes the time of the user's last input in the window here; 0
  // tells the window manager that the window comes up on its own.
  const Atom userTime = x->internAtom(display, "_NET_WM_USER_TIME", False);
  const long never = 0;
  x->changeProperty(display, window, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&never), 1);
  x->flush(display);
}

namespace {

// How long a window may stay unmapped after a request to map it before the
// request is made again, and how long in all before the show is given up.
const bigtime_t kMapAgainAfter = 500000;
const bigtime_t kMapLimit = 20000000;

bool IsMapped(const XLibCalls& x, ::Display* display, Window window) {
  XWindowAttributes attributes;
  return x.getWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state != IsUnmapped;
}

}  // namespace

bool MapForShow(void* sdlWindow) {
  const XLibCalls* x;
  ::Display* display;
  Window window;
  if (!X11Of(sdlWindow, &x, &display, &window) || IsMapped(*x, display, window)) return true;
  // The map state is asked of the server (a round trip, which queues the
  // events it reads for SDL and takes none of them), so neither a notice
  // already read nor one never sent can make the wait last.
  const bigtime_t start = system_time();
  for (bigtime_t asked = 0;;) {
    const bigtime_t now = system_time();
    if (now - start >= kMapLimit) break;
    if (asked == 0 || now - asked >= kMapAgainAfter) {
      x->mapRaised(display, window);
      x->flush(display);
      asked = now;
    }
    // Woken by what the server sends (the map notice among it), or after a
    // short while for a notice Xlib already read into its queue.
    pollfd connection{x->connectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 20);
    if (IsMapped(*x, display, window)) return true;
  }
  std::fprintf(stderr, "display: the X server did not map window 0x%lx within %d s; not shown\n",
               static_cast<unsigned long>(window), static_cast<int>(kMapLimit / 1000000));
  std::fflush(stderr);
  return false;
}

void RingXBell() {
  WithOwnXConnection([](::Display* connection, const XLibCalls& x) {
    x.bell(connection, 0);
    x.flush(connection);
  });
}

namespace {

// Reads the root window's property `name` of type `type` on the display's
// own connection, at most `length` 32-bit units of it: false when it is
// missing or of another type (or outside an X session). Gives its format
// and how many items were read, and for 8-bit items their bytes.
bool ReadRootProperty(const char* name, Atom type, long length, int* format,
                      unsigned long* count, std::string* bytes) {
  bool found = false;
  WithOwnXConnection([&](::Display* display, const XLibCalls& x) {
    const Atom property = x.internAtom(display, name, True);
    if (property == None) return;
    Atom read = None;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (x.getWindowProperty(display, x.defaultRootWindow(display), property, 0, length, False,
                            type, &read, format, count, &after, &data) == Success &&
        data != nullptr && read == type) {
      if (bytes != nullptr && *format == 8) bytes->assign(reinterpret_cast<const char*>(data), *count);
      found = true;
    }
    if (data != nullptr) x.free(data);
  });
  return found;
}

}  // namespace

bool XWindowManagerRuns() {
  int format = 0;
  unsigned long count = 0;
  return ReadRootProperty("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1, &format, &count, nullptr) &&
         count > 0;
}

bool XResources(std::string* text) {
  int format = 0;
  unsigned long count = 0;
  // At most 1 MB (the length counts 32-bit units); the resources are a few
  // kilobytes.
  return ReadRootProperty("RESOURCE_MANAGER", XA_STRING, 1 << 18, &format, &count, text) &&
         format == 8;
}

}  // namespace display_private
