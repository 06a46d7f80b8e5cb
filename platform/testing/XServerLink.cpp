// A journey's connection to the X server, over Xlib and the test extension.
#include "XServerLink.h"

// The platform's names first: Xlib's macros come after them.
#include "InterfaceDefs.h"
#include "OS.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>

namespace journey_private {

struct XServerLink::Connection {
  ::Display* display = nullptr;
  Window root = 0;
  Atom active = 0;
};

std::unique_ptr<XServerLink> XServerLink::Open(std::string* why) {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    *why = "no X server to connect to";
    return nullptr;
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // Checked first because pointer, button and key input all go through this extension.
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    *why = "the X server has no test extension";
    return nullptr;
  }
  // The server is the test's own: it repeats no key the journey holds,
  // however long a loaded machine takes between a press and its release.
  XAutoRepeatOff(display);
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<XServerLink> link(new XServerLink());
  link->fConnection = std::make_unique<Connection>();
  link->fConnection->display = display;
  link->fConnection->root = DefaultRootWindow(display);
  link->fConnection->active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  // Changes of root properties, the active window among them, and top-level windows being created,
  // mapped, moved or restacked will wake WaitForChange.
  XSelectInput(display, link->fConnection->root, PropertyChangeMask | SubstructureNotifyMask);
  return link;
}

XServerLink::~XServerLink() {
  if (fConnection && fConnection->display != nullptr) XCloseDisplay(fConnection->display);
}

void XServerLink::MovePointer(int x, int y) {
  // Screen -1 stands for the one the pointer is on, and the last argument is a delay of none. The
  // flush sends the request without waiting for the server to handle it; Sync does that.
  XTestFakeMotionEvent(fConnection->display, -1, x, y, 0);
  XFlush(fConnection->display);
}

void XServerLink::Button(unsigned int button, bool down) {
  XTestFakeButtonEvent(fConnection->display, button, down ? True : False, 0);
  XFlush(fConnection->display);
}

bool XServerLink::Key(unsigned long symbol, bool down) {
  // The code names a physical key and carries no modifiers: "a" and "A" usually give the same one,
  // so a caller wanting the capital has to hold Shift itself.
  const KeyCode code = symbol != 0 ? XKeysymToKeycode(fConnection->display, symbol) : 0;
  if (code == 0) return false;
  XTestFakeKeyEvent(fConnection->display, code, down ? True : False, 0);
  XFlush(fConnection->display);
  return true;
}

bool XServerLink::KeyToFocus(unsigned long symbol, bool down, unsigned long* focus) {
  // The focus query and the key are two requests; the grab keeps other clients' requests from
  // being handled between them. `focus` is filled in even when the symbol has no key and false is
  // returned.
  XGrabServer(fConnection->display);
  *focus = KeyboardFocus();
  const bool sent = Key(symbol, down);
  // Delivered before the grab ends.
  XSync(fConnection->display, False);
  XUngrabServer(fConnection->display);
  XFlush(fConnection->display);
  return sent;
}

// False keeps the events that arrive meanwhile in the queue for WaitForChange.
void XServerLink::Sync() { XSync(fConnection->display, False); }

unsigned long XServerLink::WindowUnderPointer() {
  Window deepest = 0;
  Window at = fConnection->root;
  for (;;) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // Each query names the child of `at` that holds the pointer, so the loop goes down one level
    // at a time until there is none. Over the bare root the first query already ends it and 0 is
    // returned.
    if (!XQueryPointer(fConnection->display, at, &root, &child, &rootX, &rootY, &x, &y, &mask) ||
        child == 0)
      break;
    deepest = at = child;
  }
  return deepest;
}

unsigned long XServerLink::KeyboardFocus() {
  Window focus = 0;
  int revert = 0;
  // X may also answer with None (0) or PointerRoot (1), which are not window ids.
  XGetInputFocus(fConnection->display, &focus, &revert);
  return focus;
}

unsigned long XServerLink::ActiveWindow() {
  Window active = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // One 4-byte unit is enough for one window id. Xlib stores it as a long, which is why the data
  // is read as a Window. An unset property gives a count of 0, and the result stays 0.
  if (XGetWindowProperty(fConnection->display, fConnection->root, fConnection->active, 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      count == 1 && data != nullptr)
    active = *reinterpret_cast<Window*>(data);
  if (data != nullptr) XFree(data);
  return active;
}

std::vector<unsigned long> XServerLink::TopLevels() {
  std::vector<unsigned long> windows;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(fConnection->display, fConnection->root, &root, &parent, &children, &count) !=
      0) {
    windows.assign(children, children + count);
    if (children != nullptr) XFree(children);
  }
  return windows;
}

// Climbs from parent to parent until the next one up is the root. Where the window manager puts a
// program's window inside a frame, the result is that frame, not the program's window.
unsigned long XServerLink::TopLevelOf(unsigned long window) {
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(fConnection->display, window, &root, &parent, &children, &count) == 0)
      return window;
    if (children != nullptr) XFree(children);
    // The root has no parent, so asking for the root gives the root back.
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

bool XServerLink::Frame(unsigned long window, int* x, int* y, int* width, int* height) {
  Window child = 0;
  Window root = 0;
  int ignored = 0;
  unsigned int w = 0;
  unsigned int h = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  // Translates the window's inner corner (0,0) to root coordinates, so the position is right
  // however deeply the window is nested. XGetGeometry's own x and y are relative to the parent and
  // are ignored.
  if (!XTranslateCoordinates(fConnection->display, window, fConnection->root, 0, 0, x, y,
                             &child) ||
      !XGetGeometry(fConnection->display, window, &root, &ignored, &ignored, &w, &h, &border,
                    &depth))
    return false;
  *width = int(w);
  *height = int(h);
  return true;
}

bool XServerLink::Viewable(unsigned long window) {
  XWindowAttributes attributes;
  // Viewable asks for more than mapped: a mapped window inside an unmapped parent does not count.
  return XGetWindowAttributes(fConnection->display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool XServerLink::Pixels(unsigned long window, int width, int height,
                         std::vector<uint32>* pixels) {
  // The server refuses this with an error unless the window is viewable and the rectangle lies
  // within it and on the screen.
  XImage* image =
      XGetImage(fConnection->display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  pixels->resize(size_t(width) * height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // The shifts expect 8-bit channels with red at bit 16, green at 8 and blue at 0: 0x123456
      // splits into 0x12, 0x34 and 0x56 and is stored as 0xff123456.
      const uint32 red = uint32((pixel & image->red_mask) >> 16) & 0xff;
      const uint32 green = uint32((pixel & image->green_mask) >> 8) & 0xff;
      const uint32 blue = uint32(pixel & image->blue_mask) & 0xff;
      (*pixels)[size_t(y) * width + x] = 0xff000000u | (red << 16) | (green << 8) | blue;
    }
  XDestroyImage(image);
  return true;
}

void XServerLink::Follow(unsigned long window) {
  // This replaces the mask this connection had on the window, so following the root would lose the
  // events chosen in Open.
  XSelectInput(fConnection->display, window, StructureNotifyMask);
}

void XServerLink::WaitForChange(bigtime_t timeout) {
  ::Display* display = fConnection->display;
  // Events already read into Xlib's queue would not wake poll, so with some waiting the call
  // returns without sleeping.
  if (XPending(display) == 0) {
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    // The timeout is in microseconds and poll takes milliseconds; the lower bound turns 500 into 1
    // ms instead of a poll that does not wait.
    poll(&ready, 1, int(std::max<bigtime_t>(timeout / 1000, 1)));
  }
  // The whole queue is discarded, so many changes can end in one wake-up, and a timeout looks the
  // same to the caller, who has to look at the windows again afterwards.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

// The first argument that is set decides: `special`, then `plain`, then `key`. The character is
// widened as unsigned, so 0xE9 stays 0xE9 where a signed char would turn into a huge number.
unsigned long KeySymbolFor(char special, char plain, int32 key) {
  static const struct {
    char byte;
    KeySym symbol;
  } kSpecial[] = {
      {B_ESCAPE, XK_Escape},   {B_BACKSPACE, XK_BackSpace}, {B_INSERT, XK_Insert},
      {B_HOME, XK_Home},       {B_PAGE_UP, XK_Page_Up},     {B_TAB, XK_Tab},
      {B_DELETE, XK_Delete},   {B_END, XK_End},             {B_PAGE_DOWN, XK_Page_Down},
      {B_ENTER, XK_Return},    {B_UP_ARROW, XK_Up},         {B_LEFT_ARROW, XK_Left},
      {B_DOWN_ARROW, XK_Down}, {B_RIGHT_ARROW, XK_Right},
  };
  // The modifier keys by the platform's numbers for them.
  static const struct {
    int32 key;
    KeySym symbol;
  } kModifiers[] = {{0x4b, XK_Shift_L}, {0x5c, XK_Control_L}, {0x5d, XK_Alt_L}};
  if (special != 0) {
    for (const auto& entry : kSpecial)
      if (entry.byte == special) return entry.symbol;
    // An unlisted special byte gives 0 without trying the other two arguments.
    return 0;
  }
  // Latin-1 characters are their own key symbols.
  if (plain != 0) return static_cast<unsigned long>(static_cast<unsigned char>(plain));
  for (const auto& entry : kModifiers)
    if (entry.key == key) return entry.symbol;
  return 0;
}

}  // namespace journey_private
