// The window itself: construction, registration with the application, the
// native side, geometry, visibility, activation, the pulse timer and the
// quit protocol. Views, event routing and drawing are in Window_Views.cpp.
#include "Window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Bitmap.h"
#include "Display.h"
#include "DisplayWindow.h"
#include "DrawingTarget.h"
#include "MenuPrivate.h"
#include "Message.h"
#include "View.h"

namespace {

// Limits that mean "no limit".
const float kNoLimit = 32768.0f;

void LookAndFeelOf(window_type type, window_look* look, window_feel* feel) {
  *feel = B_NORMAL_WINDOW_FEEL;
  switch (type) {
    case B_TITLED_WINDOW: *look = B_TITLED_WINDOW_LOOK; break;
    case B_MODAL_WINDOW:
      *look = B_MODAL_WINDOW_LOOK;
      *feel = B_MODAL_APP_WINDOW_FEEL;
      break;
    case B_DOCUMENT_WINDOW: *look = B_DOCUMENT_WINDOW_LOOK; break;
    case B_BORDERED_WINDOW: *look = B_BORDERED_WINDOW_LOOK; break;
    case B_FLOATING_WINDOW:
      *look = B_FLOATING_WINDOW_LOOK;
      *feel = B_FLOATING_APP_WINDOW_FEEL;
      break;
    case B_UNTYPED_WINDOW:
    default: *look = B_TITLED_WINDOW_LOOK; break;
  }
}

}  // namespace

// Posts B_PULSE to its window at the window's pulse rate. At most one pulse
// waits in the queue at a time, so a busy window does not pile them up.
struct BWindow::Pulser {
  Pulser(BWindow* window, bigtime_t rate) : fWindow(window), fRate(rate) {
    fThread = std::thread([this] { Loop(); });
  }
  ~Pulser() {
    {
      std::lock_guard<std::mutex> guard(fLock);
      fStop = true;
    }
    fWake.notify_all();
    fThread.join();
  }
  void Loop() {
    std::unique_lock<std::mutex> lock(fLock);
    while (!fStop) {
      if (fWake.wait_for(lock, std::chrono::microseconds(fRate), [this] { return fStop; })) break;
      if (fPending.exchange(true)) continue;
      lock.unlock();
      if (fWindow->PostMessage(B_PULSE) != B_OK) fPending = false;
      lock.lock();
    }
  }

  BWindow* fWindow;
  bigtime_t fRate;
  std::thread fThread;
  std::mutex fLock;
  std::condition_variable fWake;
  bool fStop = false;
  std::atomic<bool> fPending{false};
};

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
                 uint32 workspace)
    : BLooper(title) {
  window_look look;
  window_feel feel;
  LookAndFeelOf(type, &look, &feel);
  Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
                 uint32 flags, uint32 workspace)
    : BLooper(title) {
  Init(frame, title, look, feel, flags, workspace);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel,
                   uint32 flags, uint32 workspace) {
  fTitle = title != nullptr ? title : "";
  fLook = look;
  fFeel = feel;
  fFlags = flags;
  fWorkspaces = workspace;
  // Whole pixels, at least one of them.
  fFrame = BRect(static_cast<float>(static_cast<int32>(frame.left)),
                 static_cast<float>(static_cast<int32>(frame.top)),
                 static_cast<float>(static_cast<int32>(frame.right)),
                 static_cast<float>(static_cast<int32>(frame.bottom)));
  if (fFrame.right < fFrame.left) fFrame.right = fFrame.left;
  if (fFrame.bottom < fFrame.top) fFrame.bottom = fFrame.top;
  fMinWidth = 0;
  fMaxWidth = kNoLimit;
  fMinHeight = 0;
  fMaxHeight = kNoLimit;
  fShowLevel = 1;
  fActive = false;
  fRegistered = false;
  fUpdating = false;
  fChangingFocus = false;
  fFocus = nullptr;
  fMouseView = nullptr;
  fLastMouseMovedView = nullptr;
  fPulseRate = 500000;

  fBackingScale = std::max<int32>(1, Display::Current()->Scale());
  ResizeBackingStore();
  CreateTarget();
  DisplayWindowSpec spec{fFrame, fTitle.c_str(), static_cast<int32>(look),
                         static_cast<int32>(feel), flags};
  fDisplayWindow.reset(Display::Current()->CreateWindow(this, spec));

  if (be_app != nullptr) {
    be_app->_AddWindow(this);
    fRegistered = true;
  }
}

// A window shortcut: its key (lower case for letters), the modifiers that
// go with Command, its message and where it goes.
struct BWindow::Shortcut {
  uint32 key;
  uint32 modifiers;
  std::unique_ptr<BMessage> message;
  BHandler* target;
};

namespace {
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

uint32 ShortcutKey(uint32 key) {
  return key < 128 ? static_cast<uint32>(std::tolower(static_cast<int>(key))) : key;
}
}  // namespace

BWindow::~BWindow() {
  ModalShown(false, true);
  StopPulse();
  if (fDisplayWindow) fDisplayWindow->Hide();
  DeleteChildren();
  if (fRegistered && be_app != nullptr) be_app->_RemoveWindow(this);
  fDisplayWindow.reset();
}

// --- Life -------------------------------------------------------------------

thread_id BWindow::Run() {
  thread_id thread = Thread();
  if (thread >= 0) return thread;
  return BLooper::Run();
}

void BWindow::Quit() {
  ModalShown(false);
  StopPulse();
  if (fDisplayWindow) fDisplayWindow->Hide();
  fShowLevel = 1;
  BLooper::Quit();
}

bool BWindow::QuitRequested() { return true; }

// --- Visibility and activation -----------------------------------------------

void BWindow::Show() {
  // Showing is work of the program until the display shows the window and
  // the loop counts what the showing posted: a window shown by a thread of
  // the program's own before it runs reads as shown at once, and the
  // program must not look idle to a user's next click while the display
  // has not put the window up yet (the click would land behind it).
  app_private::WorkInHand showing;
  bool wasHidden = IsHidden();
  fShowLevel--;
  if (wasHidden && !IsHidden()) {
    Invalidate(Bounds());
    ModalShown(true);
    if (fDisplayWindow) fDisplayWindow->Show();
    RaiseFloaters();
    if (fPulseRate > 0) StartPulse();
  }
  if (Thread() < 0) Run();
}

void BWindow::Hide() {
  bool wasHidden = IsHidden();
  fShowLevel++;
  if (!wasHidden) {
    interface_private::MenuOwnerHidden(this);
    ModalShown(false);
    if (fDisplayWindow) fDisplayWindow->Hide();
    StopPulse();
    if (fActive) DispatchActivation(false);
    // The pointer rests on no hidden window: the view it was last over
    // hears that it left, as when the pointer leaves a shown window, so
    // that a hover highlight or a help bubble waiting on it ends. Pop-ups,
    // whose own tracking follows the pointer, are left to it.
    BView* last = fLastMouseMovedView;
    if (last != nullptr && (fFlags & B_AVOID_FOCUS) == 0 && InTree(last)) {
      fLastMouseMovedView = nullptr;
      last->MouseMoved(last->ConvertFromScreen(ConvertToScreen(BPoint(-1, -1))), B_EXITED_VIEW,
                       nullptr);
    }
  }
}

bool BWindow::IsHidden() const { return fShowLevel > 0; }

void BWindow::Activate(bool active) {
  // Pop-ups that avoid the focus (help bubbles, menus) never take it.
  if (active && (IsHidden() || (fFlags & B_AVOID_FOCUS) != 0)) return;
  if (active && fDisplayWindow) fDisplayWindow->Activate();
  if (active) RaiseFloaters();
  // The display reports its own activation changes as messages; the state
  // changes here at once so that a headless window behaves the same.
  if (active != fActive) DispatchActivation(active);
}

bool BWindow::IsActive() const { return fActive; }

void BWindow::Minimize(bool minimize) {
  if (minimize == fMinimized) return;
  fMinimized = minimize;
  // What the display reported needs no order back.
  if (!fMinimizeFromDisplay && fDisplayWindow) fDisplayWindow->Minimize(minimize);
}

bool BWindow::IsMinimized() const { return fMinimized; }

void BWindow::Zoom() {
  if ((fFlags & B_NOT_ZOOMABLE) != 0) return;
  // The content area of a framed window leaves room for the window
  // manager's border and tab; borderless looks take the whole screen.
  const bool bare = fLook == B_NO_BORDER_WINDOW_LOOK || fLook == B_BORDERED_WINDOW_LOOK;
  BRect screen = Display::Current()->ScreenFrame();
  if (!bare) {
    screen.left += 5;
    screen.right -= 5;
    screen.top += 24;
    screen.bottom -= 5;
  }
  const float width = std::max(fMinWidth, std::min(fMaxWidth, screen.Width()));
  const float height = std::max(fMinHeight, std::min(fMaxHeight, screen.Height()));
  BRect zoomed(screen.left, screen.top, screen.left + width, screen.top + height);
  if (fFrame == zoomed && fUnzoomedFrame.IsValid()) {
    const BRect back = fUnzoomedFrame;
    fUnzoomedFrame = BRect();
    Zoom(back.LeftTop(), back.Width(), back.Height());
    return;
  }
  if (fFrame == zoomed) return;
  fUnzoomedFrame = fFrame;
  Zoom(zoomed.LeftTop(), width, height);
}

void BWindow::Zoom(BPoint origin, float width, float height) {
  if ((fFlags & B_NOT_ZOOMABLE) != 0) return;
  MoveTo(origin);
  ResizeTo(width, height);
}

// --- Geometry -----------------------------------------------------------------

BRect BWindow::Frame() const { return fFrame; }

BRect BWindow::Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }

void BWindow::MoveTo(BPoint point) { DoMove(point, false); }

void BWindow::MoveTo(float x, float y) { DoMove(BPoint(x, y), false); }

void BWindow::MoveBy(float dx, float dy) {
  DoMove(BPoint(fFrame.left + dx, fFrame.top + dy), false);
}

void BWindow::DoMove(BPoint where, bool fromDisplay) {
  where.x = static_cast<float>(static_cast<int32>(where.x));
  where.y = static_cast<float>(static_cast<int32>(where.y));
  if (where == fFrame.LeftTop()) return;
  fFrame.OffsetTo(where);
  if (!fromDisplay && fDisplayWindow) fDisplayWindow->SetFrame(fFrame);
  FrameMoved(where);
}

void BWindow::ResizeTo(float width, float height) { DoResize(width, height, false); }

void BWindow::ResizeBy(float dx, float dy) {
  DoResize(fFrame.Width() + dx, fFrame.Height() + dy, false);
}

void BWindow::DoResize(float width, float height, bool fromDisplay) {
  width = std::max(fMinWidth, std::min(fMaxWidth, static_cast<float>(static_cast<int32>(width))));
  height =
      std::max(fMinHeight, std::min(fMaxHeight, static_cast<float>(static_cast<int32>(height))));
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == fFrame.Width() && height == fFrame.Height()) {
    // The display may have asked for a size outside the limits: tell it
    // the size the window kept.
    if (fromDisplay && fDisplayWindow) fDisplayWindow->SetFrame(fFrame);
    return;
  }
  float dx = width - fFrame.Width();
  float dy = height - fFrame.Height();
  fFrame.right = fFrame.left + width;
  fFrame.bottom = fFrame.top + height;
  ResizeBackingStore();
  if (fDisplayWindow) fDisplayWindow->SetFrame(fFrame);
  ResizeChildren(dx, dy);
  Invalidate(Bounds());
  FrameResized(width, height);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) {
  if (maxWidth < minWidth) maxWidth = minWidth;
  if (maxHeight < minHeight) maxHeight = minHeight;
  fMinWidth = minWidth;
  fMaxWidth = maxWidth;
  fMinHeight = minHeight;
  fMaxHeight = maxHeight;
  if (fDisplayWindow) fDisplayWindow->SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
  float width = std::max(minWidth, std::min(maxWidth, fFrame.Width()));
  float height = std::max(minHeight, std::min(maxHeight, fFrame.Height()));
  if (width != fFrame.Width() || height != fFrame.Height()) DoResize(width, height, false);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const {
  if (minWidth != nullptr) *minWidth = fMinWidth;
  if (maxWidth != nullptr) *maxWidth = fMaxWidth;
  if (minHeight != nullptr) *minHeight = fMinHeight;
  if (maxHeight != nullptr) *maxHeight = fMaxHeight;
}

BPoint BWindow::ConvertToScreen(BPoint point) const { return point + fFrame.LeftTop(); }

BRect BWindow::ConvertToScreen(BRect rect) const {
  return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const { return point - fFrame.LeftTop(); }

BRect BWindow::ConvertFromScreen(BRect rect) const {
  return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

void BWindow::ResizeBackingStore() {
  const BRect bounds = Bounds();
  const float scale = static_cast<float>(fBackingScale);
  const BRect pixels(0, 0, (bounds.IntegerWidth() + 1) * scale - 1,
                     (bounds.IntegerHeight() + 1) * scale - 1);
  fBackingStore = std::make_unique<BBitmap>(pixels, B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
}

// --- Title --------------------------------------------------------------------

void BWindow::SetTitle(const char* title) {
  fTitle = title != nullptr ? title : "";
  SetName(fTitle.c_str());
  if (fDisplayWindow) fDisplayWindow->SetTitle(fTitle.c_str());
}

const char* BWindow::Title() const { return fTitle.c_str(); }

// --- Pulse ----------------------------------------------------------------------

void BWindow::SetPulseRate(bigtime_t rate) {
  if (rate < 0) rate = 0;
  fPulseRate = rate;
  StopPulse();
  if (rate > 0 && !IsHidden()) StartPulse();
}

bigtime_t BWindow::PulseRate() const { return fPulseRate; }

void BWindow::StartPulse() {
  if (fPulser || fPulseRate <= 0) return;
  fPulser = std::make_unique<Pulser>(this, fPulseRate);
}

void BWindow::StopPulse() { fPulser.reset(); }

void BWindow::PulseHandled() {
  if (fPulser) fPulser->fPending = false;
}

// --- Hooks ----------------------------------------------------------------------

void BWindow::WindowActivated(bool) {}

void BWindow::MenusBeginning() {}

void BWindow::MenusEnded() {}

void BWindow::ScreenChanged(BRect, color_space) {}

void BWindow::SetWorkspaces(uint32 workspaces) { fWorkspaces = workspaces; }

// --- Shortcuts ----------------------------------------------------------------

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message) {
  AddShortcut(key, modifiers, message, this);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target) {
  if (message == nullptr) return;
  RemoveShortcut(key, modifiers);
  auto shortcut = std::make_unique<Shortcut>();
  shortcut->key = ShortcutKey(key);
  shortcut->modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
  shortcut->message.reset(message);
  shortcut->target = target != nullptr ? target : this;
  fShortcuts.push_back(std::move(shortcut));
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers) {
  uint32 wanted = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
  key = ShortcutKey(key);
  fShortcuts.erase(std::remove_if(fShortcuts.begin(), fShortcuts.end(),
                                  [&](const std::unique_ptr<Shortcut>& s) {
                                    return s->key == key && s->modifiers == wanted;
                                  }),
                   fShortcuts.end());
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const {
  uint32 wanted = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
  key = ShortcutKey(key);
  for (const auto& s : fShortcuts)
    if (s->key == key && s->modifiers == wanted) return true;
  return false;
}

bool BWindow::RunShortcut(BMessage* message) {
  int32 pressed = 0;
  message->FindInt32("modifiers", &pressed);
  if ((pressed & B_COMMAND_KEY) == 0) return false;
  const char* bytes = nullptr;
  if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == 0 ||
      bytes[1] != 0)
    return false;
  const uint32 key = static_cast<unsigned char>(bytes[0]);
  for (const auto& s : fShortcuts) {
    // Matched as menu shortcuts are, so that Command-+ answers also when
    // the display reports "=" with Shift.
    const bool matches =
        s->key < 128 ? interface_private::ShortcutMatches(static_cast<char>(s->key), s->modifiers,
                                                          static_cast<char>(key),
                                                          static_cast<uint32>(pressed))
                     : s->key == key && s->modifiers == (static_cast<uint32>(pressed) &
                                                         kShortcutModifiers);
    if (!matches) continue;
    BMessage copy(*s->message);
    PostMessage(&copy, s->target);
    return true;
  }
  return false;
}

void BWindow::FrameMoved(BPoint) {}

void BWindow::FrameResized(float, float) {}

// Drawing done outside an update (a view drawing at once, in the window's
// thread or in another thread holding the window's lock) reaches the screen
// here. Inside an update the update shows it when it ends; a caller that
// does not hold the lock could race with a resize of the backing store, so
// it shows nothing.
void BWindow::Flush() const {
  if (fUpdating || !fDisplayWindow || !fBackingStore || IsHidden()) return;
  if (LockingThread() != find_thread(NULL)) return;
  fDisplayWindow->Flush(*fBackingStore, Bounds());
}

void BWindow::Sync() const { Flush(); }
