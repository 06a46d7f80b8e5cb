// The headless display: a 1024 x 768 screen in logical pixels (tests may
// choose another size) and windows that keep a
// copy of what was flushed to them, which is what a screen would show; and
// the seat, which routes input given at screen level to those windows as a
// window system would.
#include "HeadlessDisplay.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Bitmap.h"
#include "DisplayScale.h"
#include "DisplayWindow.h"
#include "Messenger.h"
#include "Window.h"

namespace display_private {

class HeadlessWindow;

// The windows of the display with what routing needs of them, the pointer,
// the focus and the messages input makes. One lock guards it all; messages
// are posted with it held, so that each window gets its input in the order
// it was given.
class HeadlessSeat {
public:
  void Add(HeadlessWindow* window);
  void Remove(HeadlessWindow* window);
  // The window's own changes that concern the window system.
  void Shown(HeadlessWindow* window);
  void Hidden(HeadlessWindow* window);
  void Activated(HeadlessWindow* window);
  void Moved(HeadlessWindow* window, BRect frame);

  void Take(bool taken);
  bool Taken();
  bool Pointer(BPoint* where, uint32* buttons);
  void MovePointer(BPoint screen);
  void Button(bool down, uint32 button, bigtime_t time);
  void Wheel(float right, float up);
  void Key(const KeyPress& press);
  void Text(const char* text);

private:
  HeadlessWindow* WindowAt(BPoint screen) const;
  void FocusTo(HeadlessWindow* window);
  void Send(HeadlessWindow* window, BMessage& message);

  std::mutex fLock;
  std::vector<HeadlessWindow*> fWindows;
  bool fTaken = false;
  InputMessages fInput;
  BPoint fPointer;
  uint32 fHeld = 0;  // the modifier keys held (kHeld...)
  // The window that took the press the held buttons began with, and the
  // window the pointer was last over.
  HeadlessWindow* fCapture = nullptr;
  HeadlessWindow* fHover = nullptr;
  // The window with the focus, and those that had it, the latest last.
  HeadlessWindow* fFocus = nullptr;
  std::vector<HeadlessWindow*> fFocusOrder;
};

namespace {

// The stacking of every headless window: each show, activation or raise
// puts a window in front of all others.
std::atomic<int64> gStackCount{0};
std::atomic<uint32> gWindowCount{0};

bool IsFloatingFeel(int32 feel) {
  return feel == B_FLOATING_APP_WINDOW_FEEL || feel == B_FLOATING_SUBSET_WINDOW_FEEL ||
         feel == B_FLOATING_ALL_WINDOW_FEEL;
}

}  // namespace

class HeadlessWindow : public DisplayWindow {
public:
  HeadlessWindow(HeadlessSeat* seat, BWindow* window, const DisplayWindowSpec& spec,
                 int32 scale)
      : fSeat(seat),
        fScale(scale),
        fTarget(window),
        fId(++gWindowCount),
        fFrame(spec.frame),
        fAvoidFocus((spec.flags & B_AVOID_FOCUS) != 0),
        fAvoidFront((spec.flags & B_AVOID_FRONT) != 0),
        fLook(spec.look),
        fFeel(spec.feel) {
    fSeat->Add(this);
  }
  ~HeadlessWindow() override { fSeat->Remove(this); }

  void SetTitle(const char*) override {}
  void SetFrame(BRect frame) override { fSeat->Moved(this, frame); }
  void SetSizeLimits(float, float, float, float) override {}
  void Show() override {
    fStack = ++gStackCount;
    fSeat->Shown(this);
  }
  void Hide() override { fSeat->Hidden(this); }
  void Activate() override {
    fStack = ++gStackCount;
    fSeat->Activated(this);
  }
  void Raise() override { fStack = ++gStackCount; }
  int64 StackOrder() const override { return fStack.load(); }
  void Minimize(bool minimize) override { fMinimized = minimize; }
  bool Minimized() const override { return fMinimized.load(); }
  void SetFeel(int32 feel) override { fFeel = feel; }
  int32 Feel() const override { return fFeel.load(); }
  void SetLook(int32 look) override { fLook = look; }
  int32 Look() const override { return fLook.load(); }
  void Flush(const BBitmap& backing, BRect dirty) override {
    fFlushes++;
    BRect bounds = backing.Bounds();
    if (!fShown || fShown->Bounds() != bounds) {
      fShown = std::make_unique<BBitmap>(&backing);
      return;
    }
    if (fScale != 1) {
      dirty.Set(dirty.left * fScale, dirty.top * fScale, (dirty.right + 1) * fScale - 1,
                (dirty.bottom + 1) * fScale - 1);
    }
    BRect area = dirty & bounds;
    if (!area.IsValid()) return;
    const int32 left = static_cast<int32>(area.left);
    const size_t bytes = static_cast<size_t>(area.IntegerWidth() + 1) * 4;
    for (int32 y = static_cast<int32>(area.top); y <= static_cast<int32>(area.bottom); y++) {
      const size_t offset = static_cast<size_t>(y) * backing.BytesPerRow() + left * 4;
      std::memcpy(static_cast<uint8*>(fShown->Bits()) + offset,
                  static_cast<const uint8*>(backing.Bits()) + offset, bytes);
    }
  }
  int64 FlushCount() const override { return fFlushes.load(); }
  const BBitmap* ShownPixels() const override { return fShown.get(); }

private:
  friend class HeadlessSeat;

  HeadlessSeat* fSeat;
  const int32 fScale;  // device pixels of the backing store per logical pixel
  // Under the seat's lock.
  BMessenger fTarget;
  const uint32 fId;
  BRect fFrame;
  bool fVisible = false;
  const bool fAvoidFocus;
  const bool fAvoidFront;  // comes up behind the focused window, without the focus

  std::atomic<int64> fFlushes{0};
  std::atomic<int64> fStack{0};
  std::atomic<int32> fLook;
  std::atomic<int32> fFeel;
  std::atomic<bool> fMinimized{false};
  std::unique_ptr<BBitmap> fShown;
};

void HeadlessSeat::Add(HeadlessWindow* window) {
  std::lock_guard<std::mutex> guard(fLock);
  fWindows.push_back(window);
}

void HeadlessSeat::Remove(HeadlessWindow* window) {
  std::lock_guard<std::mutex> guard(fLock);
  fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), window), fWindows.end());
  if (fCapture == window) fCapture = nullptr;
  if (fHover == window) fHover = nullptr;
  fFocusOrder.erase(std::remove(fFocusOrder.begin(), fFocusOrder.end(), window),
                    fFocusOrder.end());
  if (fFocus == window) {
    fFocus = nullptr;
    // The window that had the focus before takes it back.
    for (auto it = fFocusOrder.rbegin(); it != fFocusOrder.rend(); ++it) {
      if (!(*it)->fVisible) continue;
      FocusTo(*it);
      break;
    }
  }
}

void HeadlessSeat::Shown(HeadlessWindow* window) {
  std::lock_guard<std::mutex> guard(fLock);
  window->fVisible = true;
  // A window that avoids the front comes up behind the window in use,
  // which keeps the focus (floating windows and pop-ups keep their layer
  // above).
  if (window->fAvoidFront && window->fFeel.load() == B_NORMAL_WINDOW_FEEL && fFocus != nullptr && fFocus != window && fFocus->fVisible) {
    fFocus->fStack = ++gStackCount;
    return;
  }
  // A window manager gives the focus to the windows it maps, floating
  // panels and pop-ups aside.
  if (fTaken && !window->fAvoidFocus && !IsFloatingFeel(window->fFeel.load())) FocusTo(window);
}

void HeadlessSeat::Hidden(HeadlessWindow* window) {
  std::lock_guard<std::mutex> guard(fLock);
  window->fVisible = false;
  if (fCapture == window) fCapture = nullptr;
  if (fHover == window) fHover = nullptr;
  if (fFocus != window) return;
  fFocus = nullptr;
  // The shown window that had the focus last takes it.
  for (auto it = fFocusOrder.rbegin(); it != fFocusOrder.rend(); ++it) {
    if (*it == window || !(*it)->fVisible) continue;
    FocusTo(*it);
    break;
  }
}

void HeadlessSeat::Activated(HeadlessWindow* window) {
  std::lock_guard<std::mutex> guard(fLock);
  if (fTaken && !window->fAvoidFocus && window->fVisible) FocusTo(window);
}

void HeadlessSeat::Moved(HeadlessWindow* window, BRect frame) {
  std::lock_guard<std::mutex> guard(fLock);
  window->fFrame = frame;
}

void HeadlessSeat::Take(bool taken) {
  std::lock_guard<std::mutex> guard(fLock);
  fTaken = taken;
  fCapture = nullptr;
  fHover = nullptr;
  fFocus = nullptr;
  fFocusOrder.clear();
  fHeld = 0;
  fInput = InputMessages();
}

bool HeadlessSeat::Taken() {
  std::lock_guard<std::mutex> guard(fLock);
  return fTaken;
}

bool HeadlessSeat::Pointer(BPoint* where, uint32* buttons) {
  std::lock_guard<std::mutex> guard(fLock);
  if (!fTaken) return false;
  if (where != nullptr) *where = fPointer;
  if (buttons != nullptr) *buttons = fInput.HeldButtons();
  return true;
}

HeadlessWindow* HeadlessSeat::WindowAt(BPoint screen) const {
  HeadlessWindow* front = nullptr;
  for (HeadlessWindow* window : fWindows) {
    if (!window->fVisible || window->fMinimized.load() || !window->fFrame.Contains(screen))
      continue;
    if (front == nullptr || window->fStack.load() > front->fStack.load()) front = window;
  }
  return front;
}

void HeadlessSeat::Send(HeadlessWindow* window, BMessage& message) {
  if (window != nullptr) window->fTarget.SendMessage(&message);
}

void HeadlessSeat::FocusTo(HeadlessWindow* window) {
  // The window manager raises the window it gives the focus to.
  window->fStack = ++gStackCount;
  fFocusOrder.erase(std::remove(fFocusOrder.begin(), fFocusOrder.end(), window),
                    fFocusOrder.end());
  fFocusOrder.push_back(window);
  if (fFocus == window) return;
  HeadlessWindow* previous = fFocus;
  fFocus = window;
  if (previous != nullptr) {
    BMessage lost = fInput.Activated(false);
    Send(previous, lost);
  }
  BMessage gained = fInput.Activated(true);
  Send(window, gained);
}

void HeadlessSeat::MovePointer(BPoint screen) {
  std::lock_guard<std::mutex> guard(fLock);
  fPointer = screen;
  HeadlessWindow* under = WindowAt(screen);
  // While buttons are held the pointer stays with the window pressed.
  HeadlessWindow* target = fCapture != nullptr ? fCapture : under;
  if (fCapture == nullptr) {
    // The window the pointer left hears it, pop-ups aside (their own
    // tracking follows the pointer).
    if (fHover != nullptr && fHover != under && !fHover->fAvoidFocus) {
      BMessage left = fInput.Left(fHeld);
      Send(fHover, left);
    }
    fHover = under;
  }
  if (target == nullptr) return;
  BMessage moved = fInput.Motion(screen - target->fFrame.LeftTop(), fInput.HeldButtons(), fHeld);
  Send(target, moved);
}

void HeadlessSeat::Button(bool down, uint32 button, bigtime_t time) {
  std::lock_guard<std::mutex> guard(fLock);
  HeadlessWindow* target = fCapture != nullptr ? fCapture : WindowAt(fPointer);
  if (down && fInput.HeldButtons() == 0) fCapture = target;
  // A press gives the window the focus, as a window manager's click does.
  if (down && target != nullptr && !target->fAvoidFocus) FocusTo(target);
  const BPoint where = target != nullptr ? fPointer - target->fFrame.LeftTop() : fPointer;
  BMessage message = fInput.Button(down, button, where, time, fHeld, system_time());
  Send(target, message);
  if (fInput.HeldButtons() == 0) fCapture = nullptr;
}

void HeadlessSeat::Wheel(float right, float up) {
  std::lock_guard<std::mutex> guard(fLock);
  HeadlessWindow* target = fCapture != nullptr ? fCapture : WindowAt(fPointer);
  BMessage message = fInput.Wheel(right, up);
  Send(target, message);
}

void HeadlessSeat::Key(const KeyPress& press) {
  std::lock_guard<std::mutex> guard(fLock);
  fHeld = press.held;
  std::unique_ptr<BMessage> message =
      fInput.Key(press, fFocus != nullptr ? fFocus->fId : 0);
  if (message) Send(fFocus, *message);
}

void HeadlessSeat::Text(const char* text) {
  std::lock_guard<std::mutex> guard(fLock);
  for (BMessage& message : fInput.Text(text, fFocus != nullptr ? fFocus->fId : 0))
    Send(fFocus, message);
}

namespace {

// A drag image without a screen: where it is and a copy of its pixels.
class HeadlessDragImage : public DisplayDragImage {
public:
  HeadlessDragImage(const BBitmap& image, BPoint topLeft)
      : fPixels(std::make_unique<BBitmap>(&image)),
        fFrame(image.Bounds().OffsetToCopy(topLeft.x, topLeft.y)) {}
  void MoveTo(BPoint topLeft) override { fFrame.OffsetTo(topLeft); }
  BRect Frame() const override { return fFrame; }
  const BBitmap* ShownPixels() const override { return fPixels.get(); }

private:
  std::unique_ptr<BBitmap> fPixels;
  BRect fFrame;
};

}  // namespace

}  // namespace display_private

using display_private::HeadlessSeat;

HeadlessDisplay::HeadlessDisplay() : fSeat(std::make_unique<HeadlessSeat>()) {}

// The display lives as long as the program.
HeadlessDisplay::~HeadlessDisplay() = default;

DisplayDragImage* HeadlessDisplay::ShowDragImage(const BBitmap& image, BPoint topLeft) {
  return new display_private::HeadlessDragImage(image, topLeft);
}

BRect HeadlessDisplay::ScreenFrame() const {
  return BRect(0, 0, fScreenWidth.load() - 1, fScreenHeight.load() - 1);
}

void HeadlessDisplay::SetScreenSize(int32 width, int32 height) {
  fScreenWidth = std::max<int32>(width, 1);
  fScreenHeight = std::max<int32>(height, 1);
}

DisplayWindow* HeadlessDisplay::CreateWindow(BWindow* window, const DisplayWindowSpec& spec) {
  return new display_private::HeadlessWindow(fSeat.get(), window, spec, fScale.load());
}

void HeadlessDisplay::SetScale(int32 scale) {
  fScale = std::max<int32>(1, std::min(kMaxDisplayScale, scale));
}

void HeadlessDisplay::SetCursor(const uint8*) {}

bool HeadlessDisplay::ScreenPointer(BPoint* where, uint32* buttons) {
  return fSeat->Pointer(where, buttons);
}

void HeadlessDisplay::TakeSeat() { fSeat->Take(true); }

void HeadlessDisplay::LeaveSeat() { fSeat->Take(false); }

bool HeadlessDisplay::SeatTaken() const { return fSeat->Taken(); }

void HeadlessDisplay::MovePointer(BPoint screen) {
  // The seat, like the windows, works in logical pixels.
  const float scale = static_cast<float>(fScale.load());
  fSeat->MovePointer(BPoint(screen.x / scale, screen.y / scale));
}

void HeadlessDisplay::Button(bool down, uint32 button, bigtime_t time) {
  fSeat->Button(down, button, time);
}

void HeadlessDisplay::TurnWheel(float right, float up) { fSeat->Wheel(right, up); }

void HeadlessDisplay::Key(const display_private::KeyPress& press) { fSeat->Key(press); }

void HeadlessDisplay::Text(const char* text) { fSeat->Text(text); }
