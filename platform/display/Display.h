// The display windows appear on. The headless display keeps windows as
// backing stores that tests read and inject events into; the SDL2 display
// shows them as real windows on X11 or Wayland. One display serves the whole
// program; it is chosen at first use from VANDORAL_DISPLAY ("headless" or
// "sdl"), else SDL when DISPLAY or WAYLAND_DISPLAY is set, else headless.
#ifndef PLATFORM_DISPLAY_H
#define PLATFORM_DISPLAY_H

#include <string>
#include <utility>
#include <vector>

#include "GraphicsDefs.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BBitmap;
class BWindow;
class DisplayWindow;

// The sign the common keyboard layout types with Shift on the key whose own
// sign is `key` ("+" for "=", "?" for "/"), or 0 when it types none there.
// Displays that report a shortcut by the key's own sign, and the menus that
// match it, agree on it through this one table.
char ShiftedKeySign(char key);
// Whether `sign` is one that needs Shift on the common layout.
bool NeedsShiftKey(char sign);

// The image that follows the pointer during a drag: a pop-up of the display
// above every window that never takes the focus nor the pointer's events.
// Deleting it takes it off the screen. Used from the dragging window's
// thread.
class DisplayDragImage {
public:
  virtual ~DisplayDragImage() = default;
  // Places the image's top-left corner at `topLeft`, screen coordinates.
  virtual void MoveTo(BPoint topLeft) = 0;
  // Where the image is, screen coordinates (inclusive edges).
  virtual BRect Frame() const = 0;
  // What the screen shows of it: the headless display keeps a copy of the
  // image for tests; a real display answers NULL.
  virtual const BBitmap* ShownPixels() const { return nullptr; }
};

// The window kinds a display distinguishes (a window's look and feel reduced
// to what a native window can be).
struct DisplayWindowSpec {
  BRect frame;          // content area, screen coordinates
  const char* title;
  int32 look;
  int32 feel;
  uint32 flags;
};

class Display {
public:
  virtual ~Display() = default;

  // The program's display, chosen at first use.
  static Display* Current();
  // Makes the headless display the program's display. Tests call it before
  // any window exists; false when another display is already in use.
  static bool UseHeadless();
  // The program's display when one is in use already, else NULL; unlike
  // Current it never chooses one.
  static Display* Existing();

  virtual bool IsHeadless() const = 0;
  // The screen's frame, inclusive edges, origin at (0, 0), in logical
  // pixels: a 3200 x 2000 screen drawn at scale 2 is 1600 x 1000.
  virtual BRect ScreenFrame() const = 0;
  // How many screen pixels one logical pixel takes in each direction (see
  // DisplayScale.h). Windows keep their pixels at this scale; everything
  // the display reports (frames, pointer positions) is in logical pixels.
  virtual int32 Scale() const { return 1; }
  virtual color_space ScreenColorSpace() const { return B_RGB32; }

  // A native side for `window`; events for it are posted to it as messages.
  // The window owns the result.
  virtual DisplayWindow* CreateWindow(BWindow* window, const DisplayWindowSpec& spec) = 0;

  // Shows `image` with its top-left corner at `topLeft` (screen
  // coordinates) as a drag image. Pixels of a B_RGBA32 image whose alpha
  // is 0 leave what lies below visible; other images are opaque. NULL when
  // the display cannot show one.
  virtual DisplayDragImage* ShowDragImage(const BBitmap& image, BPoint topLeft) = 0;

  // Shows `cursor` (a 68-byte cursor block) over every window.
  virtual void SetCursor(const uint8* cursor) = 0;

  // The desktop's clipboard, on displays that share it with other programs
  // (the SDL2 display): its text, false when it holds none or there is no
  // such clipboard; and text put on it. Any thread.
  virtual bool DesktopClipboardText(std::string* text) {
    (void)text;
    return false;
  }
  virtual void SetDesktopClipboardText(const std::string& text) { (void)text; }
  // Data beyond plain text on the desktop's clipboard (pictures, a
  // program's own data), as MIME types with their bytes in the order of
  // preference ("text/plain;charset=utf-8" for text among them): the
  // display serves them to other programs until one of them takes the
  // clipboard or the next offer; false when it cannot (no such clipboard).
  // Withdraw gives up what this program serves. Any thread.
  virtual bool OfferDesktopClipboardData(
      const std::vector<std::pair<std::string, std::string>>& offer) {
    (void)offer;
    return false;
  }
  virtual void WithdrawDesktopClipboardData() {}
  // When another program holds the desktop's clipboard and offers one of
  // `types`: the first of them it offers, with its bytes; while what this
  // program offered is still there, true with an empty type. Any thread.
  virtual bool DesktopClipboardData(const std::vector<std::string>& types, std::string* type,
                                    std::string* bytes) {
    (void)types;
    (void)type;
    (void)bytes;
    return false;
  }

  // Rings the display's bell; displays without one do nothing. Any thread.
  virtual void Beep() {}

  // Where the pointer is on the screen and which buttons are held there, as
  // the display itself sees them, so that a press outside every window of
  // the program counts too; false when the display cannot tell (headless,
  // the program's own mouse events are all there is). Any thread.
  virtual bool ScreenPointer(BPoint* where, uint32* buttons) {
    (void)where;
    (void)buttons;
    return false;
  }
};

#endif
