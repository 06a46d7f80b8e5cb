// The display without a screen: windows exist only as their backing stores,
// which tests read back. Input reaches them by injection: straight into a
// window (EventInjector), or at screen level through the display itself,
// which then routes it as a window system does once a test has taken its
// seat: the pointer goes to the front-most shown window under it, a held
// button keeps the pointer with the window pressed, a press in a window
// gives it the focus, keys go to the window with the focus, and shown,
// activated and hidden windows move the focus as a window manager would.
// The messages are made as the SDL2 display makes them from real input.
#ifndef PLATFORM_HEADLESS_DISPLAY_H
#define PLATFORM_HEADLESS_DISPLAY_H

#include <atomic>
#include <memory>

#include "Display.h"
#include "DisplayInput.h"

namespace display_private {
class HeadlessSeat;
}

class HeadlessDisplay : public Display {
public:
  HeadlessDisplay();
  ~HeadlessDisplay() override;

  bool IsHeadless() const override { return true; }
  BRect ScreenFrame() const override;
  int32 Scale() const override { return fScale.load(); }
  // Makes the display draw at `scale` (1 to kMaxDisplayScale) as a
  // high-density screen would, for tests: windows made afterwards keep
  // their pixels at that scale, and the input given at screen level is in
  // device pixels. The headless display draws at scale 1 until then.
  void SetScale(int32 scale);
  // The screen's size in pixels, 1024 x 768 until a test sets another (any
  // thread; windows already open keep their frames).
  void SetScreenSize(int32 width, int32 height);
  DisplayWindow* CreateWindow(BWindow* window, const DisplayWindowSpec& spec) override;
  DisplayDragImage* ShowDragImage(const BBitmap& image, BPoint topLeft) override;
  void SetCursor(const uint8* cursor) override;
  // Once a test has taken the seat: where the pointer is and which buttons
  // are held.
  bool ScreenPointer(BPoint* where, uint32* buttons) override;

  // Input at screen level, for tests (any thread, one at a time). Taking
  // the seat starts the window system's rules (focus and its messages
  // included); leaving it ends them.
  void TakeSeat();
  void LeaveSeat();
  bool SeatTaken() const;

  // The pointer moves to `screen` (device pixels); `time` counts clicks
  // (see Button).
  void MovePointer(BPoint screen);
  // A button (B_PRIMARY_MOUSE_BUTTON ...) goes down or up where the pointer
  // is; `time` is when it happened, which counts clicks with the
  // platform's click speed.
  void Button(bool down, uint32 button, bigtime_t time);
  // The wheel turns under the pointer; `up` counts away from the user.
  void TurnWheel(float right, float up);
  // A key goes down or up in the window with the focus; the keys it holds
  // count for the pointer's messages too.
  void Key(const display_private::KeyPress& press);
  // Text typed in the window with the focus (what a key or an input method
  // types).
  void Text(const char* text);

private:
  std::unique_ptr<display_private::HeadlessSeat> fSeat;
  std::atomic<int32> fScale{1};
  std::atomic<int32> fScreenWidth{1024};
  std::atomic<int32> fScreenHeight{768};
};

#endif
