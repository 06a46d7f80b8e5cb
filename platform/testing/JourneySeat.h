// Where a journey's input goes: the display's seat, headless or through an
// X server. Private to the journey driver.
#ifndef PLATFORM_TESTING_JOURNEY_SEAT_H
#define PLATFORM_TESTING_JOURNEY_SEAT_H

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DisplayInput.h"
#include "PlatformTest.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"
#include "Window.h"

namespace journey_private {

// How long a journey's read of a window (through ReadWindow) waits for the
// window's lock: not at all. The journey reads windows it has settled, and
// a settled window whose lock is held waits in a message for the user and
// changes nothing meanwhile, so it is read as it stands. A window that has
// gone, or is on its way out, is not read at all (its pointer came from the
// list of windows).
const bigtime_t kSettledRead = 0;

// The seat reads each window it is given through ReadWindow itself, as the
// windows come from the list of windows and may be closing: call it outside
// a read of the window, and take a window that has gone meanwhile as left
// out (no frame, no X window).
class Seat {
public:
  virtual ~Seat() = default;

  virtual bool OnXServer() const = 0;
  // Input at screen level; `time` counts clicks where the seat sets the
  // times itself.
  virtual void MovePointer(BPoint screen) = 0;
  virtual void Button(bool down, uint32 button, bigtime_t time) = 0;
  virtual void Wheel(float right, float up) = 0;
  virtual void Key(const display_private::KeyPress& press) = 0;
  // Text typed: by the key just pressed (`byKey`), or as an input method
  // sends it. False when the seat has no way of typing it.
  virtual bool Text(const std::string& text, bool byKey) = 0;
  // Waits until the display has taken every input given so far and every
  // looper of the program is idle; false with the reason when that did not
  // happen within `limit`.
  virtual bool Settle(bigtime_t limit, std::string* why) = 0;
  // Waits until the window is where the program put it on the screen, as
  // the window system shows it; false with the reason otherwise.
  virtual bool Ready(BWindow* window, bigtime_t limit, std::string* why) = 0;

  // Whether the window system shows nothing of the window, hidden by the
  // program: a window manager takes its frame away in its own time, and
  // until then the frame takes the clicks on its place.
  virtual bool OffScreen(BWindow* window) = 0;

  // What the window system shows of the program's shown windows.
  virtual std::vector<BWindow*> Stacking(const std::vector<BWindow*>& shown) = 0;
  virtual BWindow* Focused(const std::vector<BWindow*>& shown) = 0;
  virtual BRect ScreenFrame(BWindow* window) = 0;
  virtual std::unique_ptr<BBitmap> Shown(BWindow* window) = 0;
};

// The physical key that types `typed` (a character of the common layout or
// a key byte such as B_ENTER), and whether Shift goes with it; false when no
// key types it.
bool KeyFor(char typed, display_private::KeyPress* press, bool* shift);

// The seat of a journey on the SDL display under an X server; NULL (and
// why) when there is none.
std::unique_ptr<Seat> NewXSeat(std::string* why);

}  // namespace journey_private

#endif
