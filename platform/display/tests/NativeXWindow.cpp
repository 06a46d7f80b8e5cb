// Xlib calls of the display tests (see NativeXWindow.h).
#include "NativeXWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace native_x {

namespace {

::Display* ConnectionOf(uint32_t sdlWindowId) {
  SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
  SDL_SysWMinfo info;
  // SDL reads the version to learn which struct layout the caller was built with, so it must be
  // set before the query.
  SDL_VERSION(&info.version);
  // The subsystem is tested before the X11 member is read, because under another driver, such as
  // the dummy one, the union holds something else.
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

}  // namespace

unsigned long WindowOf(uint32_t sdlWindowId) {
  SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return 0;
  return info.info.x11.window;
}

bool DestroyFromOutside(unsigned long window) {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XDestroyWindow(other, window);
  // Xlib buffers requests; the round trip makes sure the server has handled the destroy before
  // this returns.
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

bool TitleProperties(unsigned long window, std::string* net_wm_name, std::string* wm_name) {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  net_wm_name->clear();
  wm_name->clear();
  Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 16384 bytes of title are read.
  if (XGetWindowProperty(other, window, XInternAtom(other, "_NET_WM_NAME", False), 0, 4096, False, utf8,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == utf8) net_wm_name->assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  XTextProperty text;
  if (XGetWMName(other, window, &text) != 0 && text.value != nullptr) {
    char** list = nullptr;
    int pieces = 0;
    // A positive result counts characters that could not be converted, so a partly converted name
    // is still accepted; negative results are errors.
    if (Xutf8TextPropertyToTextList(other, &text, &list, &pieces) >= Success && list != nullptr) {
      if (pieces > 0) wm_name->assign(list[0]);
      XFreeStringList(list);
    }
    XFree(text.value);
  }
  XCloseDisplay(other);
  return true;
}

bool MotifFunctions(unsigned long window, long* functions) {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  Atom motif = XInternAtom(other, "_MOTIF_WM_HINTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(other, window, motif, 0, 5, False, motif, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    // Xlib hands over format 32 data as an array of long, even where a long has 64 bits.
    const long* hints = reinterpret_cast<const long*>(data);
    // The first item holds flags, and bit 0 says that the functions item is meant. With flags of 2
    // the bit is clear, so the answer is false and *functions stays untouched.
    if (type == motif && format == 32 && count >= 2 && (hints[0] & 1) != 0) {
      *functions = hints[1];
      found = true;
    }
    XFree(data);
  }
  XCloseDisplay(other);
  return found;
}

unsigned long FocusedWindow() {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return 0;
  Window focused = None;
  int revert = 0;
  XGetInputFocus(other, &focused, &revert);
  XCloseDisplay(other);
  return focused == PointerRoot ? 0 : focused;
}

bool KeysRepeat() {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XKeyboardState state;
  XGetKeyboardControl(other, &state);
  XCloseDisplay(other);
  return state.global_auto_repeat != AutoRepeatModeOff;
}

void AskCoordinates(uint32_t sdlWindowId, unsigned long window) {
  ::Display* display = ConnectionOf(sdlWindowId);
  if (display == nullptr) return;
  int x = 0, y = 0;
  Window child = 0;
  // The results are dropped; what counts is the request itself. For a window already destroyed,
  // the server's error reaches the process's Xlib error handler during this call.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XSync(display, False);
}

bool PushButtonEvent(unsigned long window, unsigned int button, bool down,
                     unsigned long serverTime, int x, int y) {
  // SDL hands on a pointer to the message: it must outlive the event.
  static std::deque<SDL_SysWMmsg> kept;
  SDL_SysWMmsg message;
  std::memset(&message, 0, sizeof message);
  SDL_VERSION(&message.version);
  message.subsystem = SDL_SYSWM_X11;
  XButtonEvent& event = message.msg.x11.event.xbutton;
  event.type = down ? ButtonPress : ButtonRelease;
  event.window = window;
  event.time = serverTime;
  event.x = x;
  event.y = y;
  event.button = button;
  // A deque's push_back leaves earlier elements where they are, so pointers in events still queued
  // stay valid; a vector could move them.
  kept.push_back(message);
  SDL_Event sdl;
  std::memset(&sdl, 0, sizeof sdl);
  sdl.type = SDL_SYSWMEVENT;
  sdl.syswm.msg = &kept.back();
  // SDL answers 1 when the event was queued, 0 when a filter dropped it and a negative number on
  // failure.
  return SDL_PushEvent(&sdl) == 1;
}

namespace {

bool gRedirectRefused = false;

// Stands in for Xlib's default handler, which would end the process. Handlers get no user data,
// hence the global flag.
int NoteRefusal(::Display*, XErrorEvent*) {
  gRedirectRefused = true;
  return 0;
}

}  // namespace

// Shared by the test's thread and the one in Run. While that thread runs, the lock covers the two
// sets, the stop flag and the requests made on the connection.
struct MapRequestDropper::State {
  ::Display* connection = nullptr;
  bool ready = false;
  bool stop = false;
  std::mutex lock;
  std::condition_variable changed;
  std::set<unsigned long> asked;
  std::set<unsigned long> granted;
  std::thread thread;

  void Run() {
    while (true) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (stop) return;
        // XPending also finds events that an XSync has already read into Xlib's queue, which poll
        // cannot see, and it keeps XNextEvent from blocking with the lock held.
        while (XPending(connection) > 0) {
          XEvent event;
          XNextEvent(connection, &event);
          if (event.type != MapRequest) continue;
          const Window window = event.xmaprequest.window;
          // insert reports true only for a new window: the first request is skipped, the second
          // and later ones fall through to the map.
          if (asked.insert(window).second) continue;  // the first is dropped
          // The server does not redirect requests of the client that holds the redirection, so
          // this one really maps the window.
          XMapWindow(connection, window);
          XSync(connection, False);
          granted.insert(window);
          changed.notify_all();
        }
      }
      // Woken by the server, or now and then to see whether to stop.
      pollfd ready{ConnectionNumber(connection), POLLIN, 0};
      // The lock is free during this wait, so Map, WaitForGranted and the destructor get their
      // turn; a stop is noticed after about 50 ms at most.
      poll(&ready, 1, 50);
    }
  }
};

MapRequestDropper::MapRequestDropper() : fState(new State) {
  fState->connection = XOpenDisplay(nullptr);
  if (fState->connection == nullptr) return;
  XSync(fState->connection, False);
  gRedirectRefused = false;
  XErrorHandler old = XSetErrorHandler(NoteRefusal);
  XSelectInput(fState->connection, DefaultRootWindow(fState->connection),
               SubstructureRedirectMask);
  // Only one client may hold this redirection. The round trip brings a refusal in while
  // NoteRefusal is still installed.
  XSync(fState->connection, False);
  XSetErrorHandler(old);
  fState->ready = !gRedirectRefused;
  if (fState->ready) fState->thread = std::thread([this] { fState->Run(); });
}

MapRequestDropper::~MapRequestDropper() {
  {
    // The guard ends before the join, since Run needs the lock to see the stop flag.
    std::lock_guard<std::mutex> guard(fState->lock);
    fState->stop = true;
  }
  if (fState->thread.joinable()) fState->thread.join();
  if (fState->connection != nullptr) XCloseDisplay(fState->connection);
  delete fState;
}

bool MapRequestDropper::Ready() const { return fState->ready; }

bool MapRequestDropper::WaitForGranted(unsigned long window, int limitMs) {
  std::unique_lock<std::mutex> guard(fState->lock);
  // The condition is tested before waiting, so a grant made earlier counts at once; the wait
  // releases the lock for Run.
  return fState->changed.wait_for(guard, std::chrono::milliseconds(limitMs),
                                  [&] { return fState->granted.count(window) > 0; });
}

// A window mapped here is not entered in the granted set, so WaitForGranted does not report it.
void MapRequestDropper::Map(unsigned long window) {
  std::lock_guard<std::mutex> guard(fState->lock);
  XMapWindow(fState->connection, window);
  XSync(fState->connection, False);
}

}  // namespace native_x
