// The window's views: the tree's top level, the drawing target over the
// backing store, the invalidate/expose loop, and the routing of the
// display's events to the views' hooks.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "AppKitPrivate.h"
#include "Application.h"
#include "Bitmap.h"
#include "Button.h"
#include "ControlLook.h"
#include "Display.h"
#include "DisplayWindow.h"
#include "DrawingTarget.h"
#include "HeldButton.h"
#include "MenuPrivate.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "Painter.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"

namespace {

// The window's shown, enabled button labelled "Cancel", NULL for none.
BButton* CancelButton(BWindow* window) {
  std::vector<BView*> views;
  for (int32 i = 0; i < window->CountChildren(); i++) views.push_back(window->ChildAt(i));
  while (!views.empty()) {
    BView* view = views.back();
    views.pop_back();
    auto* button = dynamic_cast<BButton*>(view);
    if (button != nullptr && button->Label() != nullptr &&
        std::strcmp(button->Label(), "Cancel") == 0 && button->IsEnabled() &&
        !button->IsHidden())
      return button;
    for (int32 i = 0; i < view->CountChildren(); i++) views.push_back(view->ChildAt(i));
  }
  return nullptr;
}

// Whether a key message is Ctrl+W alone (Shift, Option and the control
// key not held).
bool IsCloseKey(BMessage* message) {
  int32 modifiers = 0;
  const char* bytes = nullptr;
  if (message->FindInt32("modifiers", &modifiers) != B_OK || (modifiers & B_COMMAND_KEY) == 0 ||
      (modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY)) != 0)
    return false;
  if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == 0 ||
      bytes[1] != 0)
    return false;
  return bytes[0] == 'w' || bytes[0] == 'W';
}

// Posted to the window when an area becomes dirty while the window's thread
// is not handling a message, so that the redraw happens soon.
const uint32 kUpdateCode = platform_detail::FourCharCode("_WUP");
// The field of a pointer move that a dragging window passes on to another
// window under the pointer: the dragged message.
const char* const kDragField = "_drag_message";
// The field of a pointer move or release that the window pressed passes on
// to the window that took the held button: the pointer on the screen.
const char* const kHeldField = "_held_screen_where";

// The window the buttons last went down in (compared, never followed) and
// the window that took the held button from it.
std::mutex sHeldLock;
const BWindow* sPressWindow = nullptr;
const BWindow* sHeldTakerWindow = nullptr;
BMessenger sHeldTaker;

// A move or release in the window pressed goes on to the window that took
// the held button; a release ends the hand-over.
void PassHeldButton(const BWindow* window, const BMessage* message, BPoint screen) {
  BMessenger taker;
  {
    std::lock_guard<std::mutex> guard(sHeldLock);
    if (sPressWindow != window || sHeldTakerWindow == nullptr || sHeldTakerWindow == window) return;
    taker = sHeldTaker;
    if (message->what == B_MOUSE_UP) {
      sHeldTaker = BMessenger();
      sHeldTakerWindow = nullptr;
      sPressWindow = nullptr;
    }
  }
  BMessage passed(*message);
  passed.RemoveName(kHeldField);
  passed.AddPoint(kHeldField, screen);
  taker.SendMessage(&passed);
}

// The backing store as the views see it.
class WindowTarget : public interface_private::DrawingTarget {
public:
  explicit WindowTarget(BWindow* window) : fWindow(window) {}

  uint8* Bits() override {
    BBitmap* store = fWindow->_BackingStore();
    return store != nullptr ? static_cast<uint8*>(store->Bits()) : nullptr;
  }
  int32 BytesPerRow() const override {
    BBitmap* store = fWindow->_BackingStore();
    return store != nullptr ? store->BytesPerRow() : 0;
  }
  int32 Width() const override { return fWindow->Bounds().IntegerWidth() + 1; }
  int32 Height() const override { return fWindow->Bounds().IntegerHeight() + 1; }
  int32 Scale() const override { return fWindow->_BackingScale(); }
  BWindow* Window() const override { return fWindow; }
  BPoint ScreenOrigin() const override { return fWindow->Frame().LeftTop(); }
  void Invalidate(BRect rect) override { fWindow->Invalidate(rect); }
  void Flush() override { fWindow->Flush(); }
  void Sync() override { fWindow->Sync(); }

private:
  BWindow* fWindow;
};

// Whether `view` is `ancestor` or lies below it.
bool IsWithin(const BView* view, const BView* ancestor) {
  for (const BView* v = view; v != nullptr; v = v->Parent())
    if (v == ancestor) return true;
  return false;
}

template <typename F>
void ForEachView(BView* view, const F& function) {
  function(view);
  for (int32 i = 0; i < view->CountChildren(); i++) ForEachView(view->ChildAt(i), function);
}

// How far an edge moves when its parent grows by `delta`, by the edge's
// rule in the resizing mode: follow the near side, the far side, or the
// centre.
float EdgeShift(uint32 rule, float delta) {
  switch (rule) {
    case 3:  // bottom
    case 4:  // right
      return delta;
    case 5:  // centre
      return delta / 2;
    default:  // top, left or none
      return 0;
  }
}

// The shown window of this application whose frame holds the screen point
// and that lies in front of the others there (the display's stacking);
// among windows the display does not order, `self` first. NULL outside
// every window.
BWindow* WindowAtScreen(BWindow* self, BPoint screen) {
  BWindow* front = nullptr;
  int64 frontOrder = 0;
  auto consider = [&](BWindow* window) {
    if (window == nullptr || window->IsHidden() || !window->Frame().Contains(screen)) return;
    DisplayWindow* shown = window->_DisplayWindow();
    const int64 order = shown != nullptr ? shown->StackOrder() : 0;
    if (front == nullptr || order > frontOrder) {
      front = window;
      frontOrder = order;
    }
  };
  consider(self);
  for (int32 i = 0; be_app != nullptr && i < be_app->CountWindows(); i++) {
    BWindow* window = be_app->WindowAt(i);
    if (window != self) consider(window);
  }
  return front;
}

// A pointer move at `screen` for a window other than the dragging one,
// carrying the dragged message.
void PostDragMove(BWindow* window, BPoint screen, int32 buttons, const BMessage& drag) {
  BMessage move(B_MOUSE_MOVED);
  move.AddPoint("where", window->ConvertFromScreen(screen));
  move.AddInt32("buttons", buttons);
  move.AddInt64("when", system_time());
  move.AddMessage(kDragField, &drag);
  window->PostMessage(&move);
}

// The display's mouse, wheel, key and input-method messages.
bool IsUserInput(uint32 what) {
  switch (what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED:
    case B_MOUSE_WHEEL_CHANGED:
    case B_KEY_DOWN:
    case B_KEY_UP:
    case B_UNMAPPED_KEY_DOWN:
    case B_UNMAPPED_KEY_UP:
    case B_INPUT_METHOD_EVENT: return true;
    default: return false;
  }
}

}  // namespace

void BWindow::CreateTarget() { fTarget = std::make_unique<WindowTarget>(this); }

// --- The view tree ----------------------------------------------------------

void BWindow::AddChild(BView* child, BView* before) {
  if (child == nullptr || child->Parent() != nullptr || child->_Target() != nullptr) return;
  auto at = fChildren.end();
  if (before != nullptr) {
    at = std::find(fChildren.begin(), fChildren.end(), before);
  }
  fChildren.insert(at, child);
  AttachView(child);
  Invalidate(child->Frame());
}

void BWindow::AttachView(BView* view) {
  AddHandlers(view);
  view->_AttachToTarget(fTarget.get());
}

void BWindow::AddHandlers(BView* view) {
  ForEachView(view, [this](BView* v) {
    if (v->Looper() == nullptr) AddHandler(v);
  });
}

void BWindow::RemoveHandlers(BView* view) {
  ForEachView(view, [this](BView* v) {
    if (v->Looper() == this) RemoveHandler(v);
  });
}

bool BWindow::RemoveChild(BView* child) {
  auto it = std::find(fChildren.begin(), fChildren.end(), child);
  if (it == fChildren.end()) return false;
  BRect frame = child->Frame();
  fChildren.erase(it);
  _ViewRemoved(child);
  child->_DetachFromTarget();
  RemoveHandlers(child);
  Invalidate(frame);
  return true;
}

void BWindow::DeleteChildren() {
  while (!fChildren.empty()) {
    BView* child = fChildren.back();
    RemoveChild(child);
    delete child;
  }
}

int32 BWindow::CountChildren() const {
  SyncViews();
  return static_cast<int32>(fChildren.size());
}

BView* BWindow::ChildAt(int32 index) const {
  SyncViews();
  if (index < 0 || static_cast<size_t>(index) >= fChildren.size()) return nullptr;
  return fChildren[index];
}

BView* BWindow::FindView(const char* name) const {
  if (name == nullptr) return nullptr;
  for (BView* child : fChildren) {
    if (child->Name() != nullptr && std::strcmp(child->Name(), name) == 0) return child;
    if (BView* found = child->FindView(name)) return found;
  }
  return nullptr;
}

BView* BWindow::ViewAt(BView* view, BPoint point) const {
  // `point` is in the coordinates of the view's parent.
  if (view->IsHidden() || !view->Frame().Contains(point)) return nullptr;
  BPoint local = view->ConvertFromParent(point);
  for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
    if (BView* hit = ViewAt(view->ChildAt(i), local)) return hit;
  }
  return view;
}

BView* BWindow::FindView(BPoint point) const {
  // Later children lie above earlier ones.
  for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
    if (BView* hit = ViewAt(*it, point)) return hit;
  }
  return nullptr;
}

void BWindow::ResizeChildren(float dx, float dy) {
  for (BView* child : fChildren) {
    uint32 mode = child->ResizingMode();
    BRect frame = child->Frame();
    float left = frame.left + EdgeShift((mode >> 8) & 0xf, dx);
    float right = frame.right + EdgeShift(mode & 0xf, dx);
    float top = frame.top + EdgeShift((mode >> 12) & 0xf, dy);
    float bottom = frame.bottom + EdgeShift((mode >> 4) & 0xf, dy);
    if (left != frame.left || top != frame.top) child->MoveTo(left, top);
    if (right - left != frame.Width() || bottom - top != frame.Height())
      child->ResizeTo(right - left, bottom - top);
  }
}

bool BWindow::InTree(const BView* view) const {
  // Only pointers the looper still knows are followed: a deleted view has
  // left the looper's handlers.
  if (view == nullptr || IndexOf(const_cast<BView*>(view)) < 0) return false;
  return view->Window() == this;
}

void BWindow::SyncViews() const {
  BWindow* self = const_cast<BWindow*>(this);
  fChildren.erase(std::remove_if(fChildren.begin(), fChildren.end(),
                                 [this](BView* child) { return !InTree(child); }),
                  fChildren.end());
  BView* claimed = nullptr;
  for (BView* child : fChildren) {
    ForEachView(child, [self, &claimed](BView* v) {
      if (v->Looper() == nullptr) self->AddHandler(v);
      if (v->IsFocus() && v != self->fFocus && claimed == nullptr) claimed = v;
    });
  }
  if (fFocus != nullptr && !(InTree(fFocus) && fFocus->IsFocus())) fFocus = nullptr;
  if (self->fMouseView != nullptr && !InTree(self->fMouseView)) self->fMouseView = nullptr;
  if (self->fLastMouseMovedView != nullptr && !InTree(self->fLastMouseMovedView))
    self->fLastMouseMovedView = nullptr;
  if (claimed != nullptr && !fChangingFocus) self->_SetFocus(claimed);
}

// --- Focus ----------------------------------------------------------------------

BView* BWindow::CurrentFocus() const {
  SyncViews();
  return fFocus;
}

BView* BWindow::LastMouseDownView() const {
  SyncViews();
  return fMouseView;
}

void BWindow::_SetFocus(BView* view) {
  if (view != nullptr && view->Window() != this) return;
  if (view == fFocus) return;
  BView* previous = fFocus;
  fFocus = view;
  // The previous focus hears of its loss through its own hook; by then the
  // window no longer names it, so its answer cannot take the focus back,
  // and while it still holds its flag it is not taken for a new claimer.
  if (previous != nullptr && InTree(previous) && previous->IsFocus()) {
    fChangingFocus = true;
    previous->MakeFocus(false);
    fChangingFocus = false;
  }
}

void BWindow::_ViewRemoved(BView* view) {
  if (fFocus != nullptr && IsWithin(fFocus, view)) fFocus = nullptr;
  if (fMouseView != nullptr && IsWithin(fMouseView, view)) fMouseView = nullptr;
  if (fLastMouseMovedView != nullptr && IsWithin(fLastMouseMovedView, view))
    fLastMouseMovedView = nullptr;
  if (fDefaultButton != nullptr && IsWithin(fDefaultButton, view)) fDefaultButton = nullptr;
}

// --- Default button ---------------------------------------------------------------

void BWindow::SetDefaultButton(BButton* button) {
  if (button == fDefaultButton) return;
  BButton* previous = fDefaultButton;
  fDefaultButton = button;
  if (previous != nullptr && InTree(previous)) previous->_SetDefaultLook(false);
  if (button != nullptr) button->_SetDefaultLook(true);
}

BButton* BWindow::DefaultButton() const {
  if (fDefaultButton != nullptr && !InTree(fDefaultButton)) return nullptr;
  return fDefaultButton;
}

// --- Drawing ----------------------------------------------------------------------

void BWindow::Invalidate(BRect rect) {
  BRect area = rect & Bounds();
  if (!area.IsValid()) return;
  bool wasClean = fDirty.CountRects() == 0;
  fDirty.Include(area);
  // On the window's own thread the redraw follows the current message;
  // from elsewhere a message makes the window's thread do it.
  if (wasClean && find_thread(NULL) != Thread()) PostMessage(kUpdateCode);
}

void BWindow::UpdateIfNeeded() { Update(); }

void BWindow::Update() {
  if (fUpdating || fDirty.CountRects() == 0 || IsHidden()) return;
  SyncViews();
  fUpdating = true;
  BRegion dirty(fDirty);
  fDirty.MakeEmpty();
  dirty.IntersectWith(Bounds());
  // What no view covers shows the window's white background. The pixels
  // are handled in the backing store's device pixels.
  uint8* bits = static_cast<uint8*>(fBackingStore->Bits());
  int32 bpr = fBackingStore->BytesPerRow();
  const BRegion dirtyPixels = interface_private::ScaleRegion(dirty, fBackingScale);
  for (int32 i = 0; i < dirtyPixels.CountRects(); i++) {
    clipping_rect r = dirtyPixels.RectAtInt(i);
    for (int32 y = r.top; y <= r.bottom; y++)
      std::memset(bits + static_cast<size_t>(y) * bpr + static_cast<size_t>(r.left) * 4, 0xff,
                  static_cast<size_t>(r.right - r.left + 1) * 4);
  }
  // Each view draws in tree order over each dirty rectangle. Views clip
  // to their own visible area only, so what they draw outside the dirty
  // area is put back from a copy taken before: the pixels there stay as
  // they were. Only that clean area is copied (nothing when the whole
  // window is redrawn, as at its first show), into a buffer the window's
  // thread keeps from one update to the next.
  BRegion clean(Bounds());
  clean.Exclude(&dirty);
  clean = interface_private::ScaleRegion(clean, fBackingScale);
  static thread_local std::vector<uint8> before;
  size_t kept = 0;
  for (int32 i = 0; i < clean.CountRects(); i++) {
    clipping_rect r = clean.RectAtInt(i);
    kept += static_cast<size_t>(r.bottom - r.top + 1) * (r.right - r.left + 1) * 4;
  }
  if (before.size() < kept) before.resize(kept);
  auto copyClean = [&](bool save) {
    size_t at = 0;
    for (int32 i = 0; i < clean.CountRects(); i++) {
      clipping_rect r = clean.RectAtInt(i);
      const size_t bytes = static_cast<size_t>(r.right - r.left + 1) * 4;
      for (int32 y = r.top; y <= r.bottom; y++, at += bytes) {
        uint8* row = bits + static_cast<size_t>(y) * bpr + static_cast<size_t>(r.left) * 4;
        if (save)
          std::memcpy(before.data() + at, row, bytes);
        else
          std::memcpy(row, before.data() + at, bytes);
      }
    }
  };
  copyClean(true);
  for (int32 i = 0; i < dirty.CountRects(); i++) {
    BRect rect = dirty.RectAt(i);
    for (size_t c = 0; c < fChildren.size(); c++) fChildren[c]->_DrawTree(rect);
  }
  copyClean(false);
  fUpdating = false;
  if (fDisplayWindow && dirty.CountRects() > 0)
    fDisplayWindow->Flush(*fBackingStore, dirty.Frame());
  if (dirty.CountRects() > 0) app_private::WindowDrawn();
  // Areas invalidated while drawing are drawn on the next turn of the loop.
  if (fDirty.CountRects() > 0) PostMessage(kUpdateCode);
}

// --- Events -----------------------------------------------------------------------

void BWindow::DispatchMessage(BMessage* message, BHandler* handler) {
  SyncViews();
  // While a menu is open for the user, input goes to the menus.
  if (interface_private::MenuFilter(this, message)) {
    Update();
    return;
  }
  if (handler != this && handler != nullptr) {
    BLooper::DispatchMessage(message, handler);
    Update();
    return;
  }
  // A menu's window is never blocked: its session only opens over a window
  // the user can use (a modal window's own menus, a modal file panel's
  // path menu), and hands it the input meant for its menus. Nor is a pop-up
  // that never takes the keys (a gadget's list, a help bubble): it opens
  // for the gadget under the pointer, a modal window's own among them.
  if (IsUserInput(message->what) && IsBlockedByModal() &&
      !interface_private::IsMenuWindow(this) && (fFlags & B_AVOID_FOCUS) == 0) {
    // A modal window covers this one: its mouse and keys go nowhere, but
    // a press that began before the modal window came still ends.
    if (message->what == B_MOUSE_UP && fMouseView != nullptr) DispatchMouse(message);
    Update();
    return;
  }
  switch (message->what) {
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED: DispatchMouse(message); break;
    case B_KEY_DOWN:
    case B_KEY_UP:
    case B_UNMAPPED_KEY_DOWN:
    case B_UNMAPPED_KEY_UP: DispatchKey(message); break;
    case B_MOUSE_WHEEL_CHANGED: {
      BPoint where;
      uint32 buttons;
      interface_private::GetMouseState(&where, &buttons);
      BView* view = FindView(ConvertFromScreen(where));
      if (view == nullptr) view = fFocus;
      if (view != nullptr)
        view->MessageReceived(message);
      else
        MessageReceived(message);
      break;
    }
    case B_INPUT_METHOD_EVENT:
      if (fFocus != nullptr)
        fFocus->MessageReceived(message);
      else
        MessageReceived(message);
      break;
    case interface_private::kRaiseFloating:
      if (!IsHidden() && fDisplayWindow) fDisplayWindow->Raise();
      break;
    case B_WINDOW_ACTIVATED: {
      bool active = false;
      if (message->FindBool("active", &active) == B_OK && active != fActive &&
          (!active || (fFlags & B_AVOID_FOCUS) == 0)) {
        DispatchActivation(active);
        if (active) RaiseFloaters();
      }
      break;
    }
    case B_WINDOW_RESIZED: {
      int32 width = 0;
      int32 height = 0;
      if (message->FindInt32("width", &width) == B_OK &&
          message->FindInt32("height", &height) == B_OK)
        DoResize(static_cast<float>(width), static_cast<float>(height), true);
      break;
    }
    case B_WINDOW_MOVED: {
      BPoint where;
      if (message->FindPoint("where", &where) == B_OK) DoMove(where, true);
      break;
    }
    case B_MINIMIZE: {
      bool minimize = false;
      if (message->FindBool("minimize", &minimize) == B_OK) {
        fMinimizeFromDisplay = true;
        Minimize(minimize);
        fMinimizeFromDisplay = false;
      }
      break;
    }
    case B_ZOOM: Zoom(); break;
    case B_PULSE: DispatchPulse(); break;
    case B_SCREEN_CHANGED: {
      BRect frame;
      int32 mode = 0;
      if (message->FindRect("frame", &frame) == B_OK) {
        message->FindInt32("mode", &mode);
        ScreenChanged(frame, static_cast<color_space>(mode));
      }
      break;
    }
    case kUpdateCode: break;
    case B_CUT:
    case B_COPY:
    case B_PASTE:
    case B_SELECT_ALL:
    case B_UNDO:
      // Editing commands (from an Edit menu, say) are the focus view's.
      if (fFocus != nullptr)
        fFocus->MessageReceived(message);
      else
        BLooper::DispatchMessage(message, this);
      break;
    default:
      if (message->WasDropped())
        DispatchDrop(message);
      else
        BLooper::DispatchMessage(message, this);
      break;
  }
  Update();
}

void BWindow::MessageReceived(BMessage* message) { BLooper::MessageReceived(message); }

void platform_take_held_button(BWindow* window) {
  uint32 buttons = 0;
  interface_private::GetMouseState(nullptr, &buttons);
  std::lock_guard<std::mutex> guard(sHeldLock);
  if (window == nullptr || buttons == 0 || sPressWindow == nullptr || sPressWindow == window)
    return;
  sHeldTaker = BMessenger(nullptr, window);
  sHeldTakerWindow = window;
}

void BWindow::DispatchMouse(BMessage* message) {
  BPoint where;
  BPoint screen;
  // A move or release passed on by the window pressed carries the pointer
  // on the screen.
  const bool passedOn = message->FindPoint(kHeldField, &screen) == B_OK;
  if (passedOn) {
    where = ConvertFromScreen(screen);
  } else {
    if (message->FindPoint("where", &where) != B_OK) return;
    screen = ConvertToScreen(where);
  }
  int32 buttons = 0;
  message->FindInt32("buttons", &buttons);
  bigtime_t when = 0;
  message->FindInt64("when", &when);
  interface_private::SetMouseState(screen, static_cast<uint32>(buttons), when,
                                   message->what == B_MOUSE_DOWN || message->what == B_MOUSE_UP);
  if (message->what == B_MOUSE_DOWN && !passedOn) {
    std::lock_guard<std::mutex> guard(sHeldLock);
    sPressWindow = this;
    sHeldTaker = BMessenger();
    sHeldTakerWindow = nullptr;
  } else if (!passedOn && (message->what == B_MOUSE_MOVED || message->what == B_MOUSE_UP)) {
    PassHeldButton(this, message, screen);
  }

  switch (message->what) {
    case B_MOUSE_DOWN: {
      if (!fActive && (fFlags & B_AVOID_FOCUS) == 0) Activate(true);
      BView* view = FindView(where);
      fMouseView = view;
      if (view != nullptr) view->MouseDown(view->ConvertFromScreen(screen));
      break;
    }
    case B_MOUSE_UP: {
      BView* view = fMouseView != nullptr ? fMouseView : FindView(where);
      fMouseView = nullptr;
      FinishDrag(screen);
      if (view != nullptr) view->MouseUp(view->ConvertFromScreen(screen));
      break;
    }
    case B_MOUSE_MOVED: {
      // The drag in progress here, or the one another window passes on.
      // Read anew for each hook, as a hook may start another drag.
      BMessage carried;
      bool passedOn = message->FindMessage(kDragField, &carried) == B_OK;
      auto drag = [this, &carried, passedOn]() -> const BMessage* {
        if (fDragMessage) return fDragMessage.get();
        return passedOn ? &carried : nullptr;
      };
      if (fDragMessage) TrackDrag(screen, buttons);
      BView* view = FindView(where);
      BView* previous = fLastMouseMovedView;
      fLastMouseMovedView = view;
      if (previous != nullptr && previous != view && InTree(previous))
        previous->MouseMoved(previous->ConvertFromScreen(screen), B_EXITED_VIEW, drag());
      // The hook above may have removed or deleted views; look again.
      SyncViews();
      view = fLastMouseMovedView;
      if (view != nullptr)
        view->MouseMoved(view->ConvertFromScreen(screen),
                         view == previous ? B_INSIDE_VIEW : B_ENTERED_VIEW, drag());
      // The view the buttons went down in follows the pointer outside too.
      SyncViews();
      if (fMouseView != nullptr && fMouseView != fLastMouseMovedView && fMouseView != previous)
        fMouseView->MouseMoved(fMouseView->ConvertFromScreen(screen), B_OUTSIDE_VIEW, drag());
      break;
    }
    default: break;
  }
}

void BWindow::DispatchKey(BMessage* message) {
  if (message->what == B_KEY_DOWN && interface_private::MenuShortcut(this, message)) return;
  if (message->what == B_KEY_DOWN && RunShortcut(message)) return;
  // Ctrl+W that no menu item and no shortcut took closes an ordinary
  // window as its close box does, with whatever question it asks first.
  if (message->what == B_KEY_DOWN && IsCloseKey(message) && fFeel == B_NORMAL_WINDOW_FEEL &&
      (fFlags & B_NOT_CLOSABLE) == 0) {
    PostMessage(B_QUIT_REQUESTED);
    return;
  }
  const char* bytes = nullptr;
  if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr) bytes = "";
  int32 length = static_cast<int32>(std::strlen(bytes));
  if (message->what == B_KEY_DOWN && length == 1) {
    int32 modifierBits = 0;
    message->FindInt32("modifiers", &modifierBits);
    // Enter goes to the default button, after a one-line text field has
    // taken it, unless the focus uses Enter itself.
    BButton* button = DefaultButton();
    if (bytes[0] == B_ENTER && button != nullptr && button->IsEnabled() && !button->IsHidden()) {
      // A text view only one line high is a field (a program's own
      // password field, say), though it is no one-line text view: Enter
      // presses the default button there too instead of breaking a line
      // nobody could see.
      auto* text = dynamic_cast<BTextView*>(fFocus);
      bool multiLine = text != nullptr && text->IsEditable() && !text->_IsOneLine() &&
                       text->TextRect().Height() + 1 >= 2 * text->LineHeight(0);
      bool focusTakesEnter = dynamic_cast<BButton*>(fFocus) != nullptr || multiLine;
      if (!focusTakesEnter) {
        if (text != nullptr && text->_IsOneLine()) text->KeyDown(bytes, length);
        button->KeyDown(bytes, length);
        return;
      }
    }
    // Escape closes a dialog as its Cancel button does.
    if (bytes[0] == B_ESCAPE && (modifierBits & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0 &&
        (fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_SUBSET_WINDOW_FEEL ||
         fFeel == B_MODAL_ALL_WINDOW_FEEL)) {
      if (BButton* cancel = CancelButton(this)) {
        cancel->Invoke();
        return;
      }
    }
    // Tab with nothing focused starts keyboard navigation.
    if (bytes[0] == B_TAB && fFocus == nullptr &&
        (modifierBits & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0) {
      interface_private::NavigateFocus(this, nullptr, (modifierBits & B_SHIFT_KEY) != 0);
      return;
    }
  }
  if (fFocus == nullptr) return;
  if (message->what == B_KEY_DOWN && length == 1 && bytes[0] == B_TAB) {
    // A view may take Tab itself and give up the focus without handing it
    // on (to a sibling it does not have, say): the window then hands it to
    // the next view that takes the keys, so that Tab walks every control.
    BView* from = fFocus;
    from->KeyDown(bytes, length);
    SyncViews();
    int32 modifierBits = 0;
    message->FindInt32("modifiers", &modifierBits);
    if (fFocus == nullptr && InTree(from) &&
        (modifierBits & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
      interface_private::NavigateFocus(this, from, (modifierBits & B_SHIFT_KEY) != 0);
    return;
  }
  if (message->what == B_KEY_DOWN)
    fFocus->KeyDown(bytes, length);
  else if (message->what == B_KEY_UP)
    fFocus->KeyUp(bytes, length);
  else
    fFocus->MessageReceived(message);
}

void BWindow::DispatchPulse() {
  if (fPulser) PulseHandled();
  std::vector<BView*> views;
  for (BView* child : fChildren)
    ForEachView(child, [&views](BView* v) {
      if ((v->Flags() & B_PULSE_NEEDED) != 0) views.push_back(v);
    });
  for (BView* view : views) {
    // A pulse hook may remove or delete views that come later.
    if (InTree(view) && !view->IsHidden()) view->Pulse();
  }
}

void BWindow::DispatchDrop(BMessage* message) {
  BPoint where = ConvertFromScreen(message->DropPoint());
  BView* view = FindView(where);
  if (view != nullptr)
    view->MessageReceived(message);
  else
    MessageReceived(message);
}

// --- Drags ------------------------------------------------------------------------

bool BWindow::_StartDrag(const BMessage& message, BBitmap* image, BPoint offset,
                         BHandler* replyTo) {
  std::unique_ptr<BBitmap> owned(image);
  SyncViews();
  // A drag lives only while the buttons that went down in this window stay
  // down; the window forgets the press when they go up.
  if (fMouseView == nullptr) return false;
  fDragMessage = std::make_unique<BMessage>(message);
  fDragImage = std::move(owned);
  fDragOffset = offset;
  fDragReplyHandler = -1;
  fDragReplyLooper = -1;
  fDragOverWindow = -1;
  if (replyTo != nullptr) {
    fDragReplyHandler = replyTo->_Token();
    fDragReplyLooper = app_private::LooperTokenOfHandler(fDragReplyHandler);
  }
  // The image follows the pointer, held at its grab point.
  fDragShown.reset();
  Display* display = Display::Existing();
  if (fDragImage && display != nullptr) {
    BPoint screen;
    interface_private::GetMouseState(&screen, nullptr);
    fDragShown.reset(display->ShowDragImage(*fDragImage, screen - fDragOffset));
  }
  return true;
}

void BWindow::FinishDrag(BPoint screen) {
  if (!fDragMessage) return;
  std::unique_ptr<BMessage> drop = std::move(fDragMessage);
  fDragShown.reset();
  fDragImage.reset();
  fDragOverWindow = -1;
  // The pointer holds on to the pressed window while the buttons are down,
  // so the release arrives here wherever it happened: find the window of
  // this application under it, this one first. Outside every window the
  // drag ends with nothing dropped.
  BWindow* target = WindowAtScreen(this, screen);
  if (target == nullptr) return;
  // Posted through the window's port, which outlives the window, with the
  // reply path set here (a posted copy would not keep it). The receiving
  // window routes the dropped message to the view under the drop point.
  std::shared_ptr<app_private::LooperPort> port = app_private::PortForLooper(target);
  if (!port) return;
  app_private::MessageAccess::SetDropped(*drop, screen, fDragOffset);
  app_private::MessageAccess::SetTarget(*drop, port->token, false);
  if (fDragReplyHandler >= 0)
    app_private::MessageAccess::SetReplyTo(*drop, fDragReplyHandler, fDragReplyLooper);
  app_private::PostToPort(*port, drop.release());
}

void BWindow::TrackDrag(BPoint screen, int32 buttons) {
  // Moves during a drag arrive here like the release does; the views of
  // another window under the pointer see them through that window's own
  // routing, and the window the pointer left gets one last move outside
  // itself so that its view hears it exit.
  if (fDragShown) fDragShown->MoveTo(screen - fDragOffset);
  BWindow* over = WindowAtScreen(this, screen);
  int32 overToken = over != nullptr && over != this ? over->_Token() : -1;
  if (fDragOverWindow >= 0 && fDragOverWindow != overToken) {
    for (int32 i = 0; be_app != nullptr && i < be_app->CountWindows(); i++) {
      BWindow* window = be_app->WindowAt(i);
      if (window != nullptr && window->_Token() == fDragOverWindow)
        PostDragMove(window, screen, buttons, *fDragMessage);
    }
  }
  fDragOverWindow = overToken;
  if (over != nullptr && over != this) PostDragMove(over, screen, buttons, *fDragMessage);
}

void BWindow::DispatchActivation(bool active) {
  fActive = active;
  WindowActivated(active);
  std::vector<BView*> views;
  for (BView* child : fChildren) ForEachView(child, [&views](BView* v) { views.push_back(v); });
  for (BView* view : views)
    if (InTree(view)) view->WindowActivated(active);
}
