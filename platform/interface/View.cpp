// BView: the view tree, geometry, drawing state and drawing operations. Each
// operation turns view coordinates into target coordinates (frames of the
// view and its ancestors, scrolling, then the state's origin), works out
// the part of the target the view may draw into, and hands the rest to the
// drawing engine.
#include "View.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "AppDefs.h"
#include "Bitmap.h"
#include "ControlLook.h"
#include "Display.h"
#include "DrawingTarget.h"
#include "DrawnText.h"
#include "FontEngine.h"
#include "ListMenuLook.h"
#include "Message.h"
#include "MessageQueue.h"
#include "Painter.h"
#include "Polygon.h"
#include "VectorPainter.h"
#include "WheelScroll.h"
#include "Window.h"

using interface_private::DrawingTarget;
using interface_private::Painter;
using interface_private::PaintState;

namespace {

// Held for both writing and reading the three values below, so that a place is read together with
// the buttons and time told with it.
std::mutex sMouseLock;
BPoint sMouseWhere;
uint32 sMouseButtons = 0;
// The latest event time told so far. SetMouseState moves it forward and not back, and measures
// late moves against it.
bigtime_t sMouseWhen = 0;

// A bitmap as a drawing target: the pixels are read afresh each time, so
// the target follows the bitmap. On a high-density screen the views draw
// the bitmap's larger copy too.
class BitmapTarget : public DrawingTarget {
public:
  // The bitmap is borrowed, not owned: it has to outlive this target, which asks it again for its
  // size and pixels at each call.
  explicit BitmapTarget(BBitmap* bitmap) : fBitmap(bitmap) {}
  uint8* Bits() override {
    // Painting works on 32-bit pixels. A bitmap in another colour space answers null here, and
    // BView::Paint then returns without drawing anything.
    color_space space = fBitmap->ColorSpace();
    if (space != B_RGB32 && space != B_RGBA32) return nullptr;
    return interface_private::BitmapAccess::OwnBits(fBitmap);
  }
  uint8* ScaledBits(int32* bytesPerRow, int32* scale) override {
    return interface_private::BitmapAccess::ScaledBitsForDrawing(fBitmap, bytesPerRow, scale);
  }
  int32 BytesPerRow() const override { return fBitmap->BytesPerRow(); }
  // Bounds include their last pixel, so a bitmap with bounds from 0 to 99 is 100 pixels wide; the
  // height below is counted the same way.
  int32 Width() const override { return fBitmap->Bounds().IntegerWidth() + 1; }
  int32 Height() const override { return fBitmap->Bounds().IntegerHeight() + 1; }

private:
  BBitmap* fBitmap;
};

// Guards the watcher and stays held while the watcher runs. As the mutex is not recursive, a
// watcher must not call WatchDrawnText or draw reported text itself: it would wait for its own
// thread.
std::mutex sDrawnTextLock;
std::function<void(const interface_private::DrawnText&)> sDrawnTextWatcher;
// Lets DrawString skip the lock and the measuring while nobody watches. A relaxed read is enough,
// since ReportDrawnText looks at the watcher itself under the lock.
std::atomic<bool> sWatchingDrawnText{false};

// Rounds down rather than towards zero, so -0.5 gives pixel -1 where a plain cast would give 0 and
// make pixel 0 twice as wide. The limits of about two to the 30th keep the cast defined and leave
// room in an int32 for the margins drawing calls add afterwards.
int32 Floor(float v) {
  double f = std::floor(static_cast<double>(v));
  if (!(f > -1073741824.0)) return -1073741824;  // also catches NaN
  if (f > 1073741823.0) return 1073741823;
  return static_cast<int32>(f);
}

// The offset is added before rounding: an edge at 10.6 with an offset of 0.5 lands on pixel 11,
// while rounding the two apart would give 10. The right and bottom edges are pixels that belong to
// the rectangle.
clipping_rect ToTarget(BRect rect, BPoint offset) {
  return clipping_rect{Floor(rect.left + offset.x), Floor(rect.top + offset.y),
                       Floor(rect.right + offset.x), Floor(rect.bottom + offset.y)};
}

// How one edge of a child follows its parent's resizing, from a rule nibble.
float EdgeDelta(uint32 rule, float delta) {
  // The answer is how far the edge moves in the parent's coordinates. When the parent grows by 10,
  // an edge tied to the right or bottom moves 10, a centred one 5, and one tied to the left or top
  // stays.
  switch (rule) {
    case 3:  // bottom
    case 4:  // right
      return delta;
    case 5:  // centre
      return delta / 2.0f;
    default: return 0.0f;
  }
}

}  // namespace

namespace interface_private {

// Answers false without changing anything for a null argument, for a view inside another and for
// one already attached. The test is made here because _AttachToBitmap itself gives no answer when
// it refuses.
bool AttachViewToBitmap(BView* view, BBitmap* bitmap) {
  if (view == nullptr || bitmap == nullptr || view->Parent() != nullptr ||
      view->_Target() != nullptr)
    return false;
  view->_AttachToBitmap(bitmap);
  // Drawn at the screen's scale as well, to be shown crisp there.
  if (Display* display = Display::Existing()) BitmapAccess::KeepScaledCopy(bitmap, display->Scale());
  return true;
}

void DetachViewFromBitmap(BView* view) {
  if (view != nullptr) view->_DetachFromTarget();
}

void SetMouseState(BPoint screenWhere, uint32 buttons, bigtime_t when, bool button) {
  std::lock_guard<std::mutex> guard(sMouseLock);
  // A time of 0 marks news without a time: it is taken at once and leaves the recorded time as it
  // was.
  if (when != 0) {
    // The window that the pointer has just left may handle that news after
    // the window it entered has handled a press: the press stands. And a
    // window slow to handle its press may find later moves of another
    // window already told: its press is taken all the same.
    if (when < sMouseWhen && !button) return;
    // The larger time is kept because a late press is let through. With moves told up to 200, a
    // press of time 150 is taken but the record stays at 200, so a move of time 180 is still
    // dropped.
    sMouseWhen = std::max(sMouseWhen, when);
  }
  sMouseWhere = screenWhere;
  sMouseButtons = buttons;
}

// Atomic because GetMouse reads it without taking a lock, possibly on another thread than the one
// that sets it.
std::atomic<MouseScriptHook> sMouseScript{nullptr};

void SetMouseScript(MouseScriptHook hook) { sMouseScript = hook; }

// Copies the place and buttons under one lock, so the two belong together. Either pointer may be
// null when that part is not wanted.
void GetMouseState(BPoint* screenWhere, uint32* buttons) {
  std::lock_guard<std::mutex> guard(sMouseLock);
  if (screenWhere != nullptr) *screenWhere = sMouseWhere;
  if (buttons != nullptr) *buttons = sMouseButtons;
}

}  // namespace interface_private

// One level of the drawing state stack; the last entry of fStates is the current one. Most values
// count from that entry alone, but origins add up and clipping limits intersect over the whole
// stack.
struct BView::State {
  rgb_color high = {0, 0, 0, 255};
  rgb_color low = {255, 255, 255, 255};
  drawing_mode mode = B_OP_COPY;
  source_alpha sourceAlpha = B_PIXEL_ALPHA;
  alpha_function alphaFunction = B_ALPHA_OVERLAY;
  float penSize = 1.0f;
  // Relative to the drawing origin, like the points given to drawing calls. It is part of the
  // state, so PopState brings back the pen place from before the push.
  BPoint pen;
  BFont font;
  // Relative to the origin of the level below, not to the view; TotalOrigin gives the sum.
  BPoint origin;
  // This state's clipping limit in view coordinates, if any.
  std::shared_ptr<BRegion> clip;
};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name),
      fFrame(frame),
      fResizingMode(resizingMode),
      fFlags(flags),
      fHidden(0),
      fFocus(false),
      fViewColor({255, 255, 255, 255}),
      fParent(nullptr),
      fTarget(nullptr),
      fBitmap(nullptr),
      fUpdating(false) {
  // There is at least one state from here on, since PopState refuses to take the last. The rest of
  // the class uses fStates.back() without checking because of that. The plain font must exist
  // before a view is made.
  fStates.emplace_back();
  fStates.back().font = *be_plain_font;
}

// Leaves the parent, bitmap or window first, so that none of them keeps a pointer to a dead view.
// The derived part is already gone by now, so the detach hooks that run for this view are BView's
// own empty ones; a class that needs them must remove the view before deleting it.
BView::~BView() {
  RemoveSelf();
  // The view owns its children. Each is unlinked before it is deleted, so its own destructor finds
  // no parent to leave and does not alter this list a second time.
  while (!fChildren.empty()) {
    BView* child = fChildren.back();
    RemoveChild(child);
    delete child;
  }
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
// Tab and Shift+Tab, which a view leaves to its base class, move the keys
// on to the next or previous view that takes them.
void BView::KeyDown(const char* bytes, int32 numBytes) {
  // Tab is taken only as a single byte and only by the view with the focus; other keys end here
  // without effect.
  if (bytes == nullptr || numBytes != 1 || bytes[0] != B_TAB || !IsFocus()) return;
  const uint32 held = interface_private::EventModifiers(this);
  if ((held & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0) return;
  interface_private::NavigateFocus(Window(), this, (held & B_SHIFT_KEY) != 0);
}
void BView::KeyUp(const char*, int32) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
// The window keeps its own record of the focus: taking the focus tells it
// (and it tells the previous focus to let go); letting go tells it only
// while this view is the focus it knows, so a view that never had the focus
// cannot clear another's.
void BView::MakeFocus(bool focus) {
  BWindow* window = Window();
  // A view without a window just remembers the flag, as there is no other focus to settle with.
  if (window == nullptr) {
    fFocus = focus;
    return;
  }
  if (focus) {
    // Set before the window is told, so code the window runs during the change already sees this
    // view as focused.
    fFocus = true;
    window->_SetFocus(this);
  } else {
    bool current = window->CurrentFocus() == this;
    fFocus = false;
    if (current) window->_SetFocus(nullptr);
  }
}
void BView::WindowActivated(bool) {}
void BView::MessageReceived(BMessage* message) {
  // The wheel scrolls the view under the pointer by its scroll bars, else
  // the nearest view around it that scrolls.
  if (message != nullptr && message->what == B_MOUSE_WHEEL_CHANGED) {
    if (interface_private::ScrollByWheel(this, message)) return;
    // The message climbs through MessageReceived, so an ancestor's override gets its turn as well.
    // A wheel message that nobody scrolls by reaches BHandler from the topmost view alone.
    if (Parent() != nullptr) {
      Parent()->MessageReceived(message);
      return;
    }
  }
  BHandler::MessageReceived(message);
}

// ---- the tree ----

void BView::AddChild(BView* child, BView* sibling) {
  // The target is tested besides the parent because the top view of a window or bitmap has no
  // parent and is in use all the same. A refused child stays with the caller.
  if (child == nullptr || child == this || child->fParent != nullptr || child->fTarget != nullptr)
    return;
  // A sibling that is not a child of this view is not found, which gives the end of the list: the
  // new child is then appended, as it is for a null sibling.
  auto at = std::find(fChildren.begin(), fChildren.end(), sibling);
  fChildren.insert(sibling != nullptr ? at : fChildren.end(), child);
  // The parent is set before attaching, so that the child's hooks can already walk up the tree and
  // convert coordinates.
  child->fParent = this;
  if (fTarget != nullptr) {
    if (BWindow* window = Window()) window->_AdoptViews(child);
    child->Attach(fTarget, fBitmap);
  }
}

// Unlinks without deleting: the child belongs to the caller afterwards. Answers false for null or
// a view that is not a direct child.
bool BView::RemoveChild(BView* child) {
  auto it = std::find(fChildren.begin(), fChildren.end(), child);
  if (child == nullptr || it == fChildren.end()) return false;
  // Done while the child is still linked, so its detach hooks can still reach the parent and the
  // window.
  if (fTarget != nullptr) child->Detach();
  // Searched for again because the hooks just run may have added or removed children, which would
  // leave the earlier iterator invalid.
  fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
  child->fParent = nullptr;
  return true;
}

// The order of the questions matters: Attach gives the bitmap to the whole tree, so a nested view
// has fBitmap set too and must leave its parent, not the bitmap.
bool BView::RemoveSelf() {
  if (fParent != nullptr) return fParent->RemoveChild(this);
  if (fBitmap != nullptr) return fBitmap->RemoveChild(this);
  // A window's top-level view: the window keeps the list of those.
  if (BWindow* window = Window()) return window->RemoveChild(this);
  return false;
}

int32 BView::CountChildren() const { return static_cast<int32>(fChildren.size()); }

BView* BView::ChildAt(int32 index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return fChildren[index];
}

// Siblings are known through the parent's list, so a top-level view answers null even when its
// window holds others.
BView* BView::NextSibling() const {
  if (fParent == nullptr) return nullptr;
  const auto& list = fParent->fChildren;
  auto it = std::find(list.begin(), list.end(), this);
  return it != list.end() && it + 1 != list.end() ? *(it + 1) : nullptr;
}

BView* BView::PreviousSibling() const {
  if (fParent == nullptr) return nullptr;
  const auto& list = fParent->fChildren;
  auto it = std::find(list.begin(), list.end(), this);
  return it != list.end() && it != list.begin() ? *(it - 1) : nullptr;
}

BView* BView::Parent() const { return fParent; }

// Searches depth first, a child's whole subtree before the next child: a match below the first
// child wins over a second child of the same name. The view itself is not tested.
BView* BView::FindView(const char* name) const {
  if (name == nullptr) return nullptr;
  for (BView* child : fChildren) {
    if (child->Name() != nullptr && strcmp(child->Name(), name) == 0) return child;
    if (BView* found = child->FindView(name)) return found;
  }
  return nullptr;
}

// Found through the target, so there is a window only between Attach and the end of Detach, and
// none for a target that has no window.
BWindow* BView::Window() const { return fTarget != nullptr ? fTarget->Window() : nullptr; }
bool BView::IsFocus() const { return fFocus; }

// The fields are set before the hook, so Window() works inside it. AttachedToWindow runs from the
// parent down, AllAttached from the deepest views up, when the tree below is attached.
void BView::Attach(DrawingTarget* target, BBitmap* bitmap) {
  fTarget = target;
  fBitmap = bitmap;
  AttachedToWindow();
  for (BView* child : fChildren) child->Attach(target, bitmap);
  AllAttached();
}

// Mirrors Attach, but clears the fields last: both hooks can still use the window, and a parent's
// AllDetached runs after its children are detached.
void BView::Detach() {
  DetachedFromWindow();
  for (BView* child : fChildren) child->Detach();
  AllDetached();
  fTarget = nullptr;
  fBitmap = nullptr;
}

// Attaches the top view of a tree to a target somebody else owns. The null bitmap makes RemoveSelf
// turn to the window instead of a bitmap.
void BView::_AttachToTarget(DrawingTarget* target) {
  if (target == nullptr || fParent != nullptr || fTarget != nullptr) return;
  Attach(target, nullptr);
}

void BView::_AttachToBitmap(BBitmap* bitmap) {
  if (bitmap == nullptr || fParent != nullptr || fTarget != nullptr) return;
  // The top view owns the target; the views below keep plain pointers to it, so it has to live
  // until the whole tree is detached.
  fOwnedTarget = std::make_unique<BitmapTarget>(bitmap);
  Attach(fOwnedTarget.get(), bitmap);
}

// Works on the top view alone, since detaching a nested view here would leave it in its parent's
// list without the target its parent has.
void BView::_DetachFromTarget() {
  if (fTarget == nullptr || fParent != nullptr) return;
  Detach();
  // Released after Detach, because until then the views of the tree point to it and their hooks
  // may use it. For a target owned elsewhere there is nothing to release.
  fOwnedTarget.reset();
}

// ---- geometry ----

BRect BView::Frame() const { return fFrame; }

// The frame's size placed at the scroll position: a view 100 wide and 80 high scrolled to (0, 50)
// has bounds from (0, 50) to (100, 130).
BRect BView::Bounds() const {
  return BRect(fScroll.x, fScroll.y, fScroll.x + fFrame.Width(), fScroll.y + fFrame.Height());
}

// The frame is in the parent's coordinates, so the parent's offset is the one to add; the view's
// own would count its position twice.
void BView::InvalidateFrame() {
  if (fTarget == nullptr || IsHidden()) return;
  BPoint o = fParent != nullptr ? fParent->TargetOffset() : BPoint(0, 0);
  fTarget->Invalidate(fFrame.OffsetByCopy(o.x, o.y));
}

// A view that moves or changes size is drawn again where it was, which
// uncovers its parent, and where it now is.
void BView::MoveBy(float dx, float dy) {
  // No movement means no redraw and no FrameMoved. MoveTo comes through here too, so placing a
  // view where it already is costs nothing.
  if (dx == 0.0f && dy == 0.0f) return;
  InvalidateFrame();
  fFrame.OffsetBy(dx, dy);
  InvalidateFrame();
  if (fFlags & B_FRAME_EVENTS) FrameMoved(fFrame.LeftTop());
}

void BView::MoveTo(BPoint where) { MoveBy(where.x - fFrame.left, where.y - fFrame.top); }
void BView::MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }

void BView::ResizeBy(float dx, float dy) {
  if (dx == 0.0f && dy == 0.0f) return;
  InvalidateFrame();
  fFrame.right += dx;
  fFrame.bottom += dy;
  InvalidateFrame();
  // The children are laid out before FrameResized is called, so that hook sees them in their new
  // places and may still adjust them.
  ResizeChildren(dx, dy);
  if (fFlags & B_FRAME_EVENTS) FrameResized(fFrame.Width(), fFrame.Height());
}

// Width and height are distances between edges, as BRect counts them: a width of 99 covers 100
// pixels.
void BView::ResizeTo(float width, float height) {
  ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}

// The resizing mode holds four rules of four bits: from the highest, top, left, bottom and right.
// Children with children of their own pass the change on through ResizeBy.
void BView::ResizeChildren(float dx, float dy) {
  for (BView* child : fChildren) {
    uint32 mode = child->fResizingMode;
    // A copy, because MoveTo below changes the child's frame and may call its FrameMoved.
    BRect f = child->fFrame;
    float left = EdgeDelta((mode >> 8) & 0xf, dx), right = EdgeDelta(mode & 0xf, dx);
    float top = EdgeDelta((mode >> 12) & 0xf, dy), bottom = EdgeDelta((mode >> 4) & 0xf, dy);
    child->MoveTo(f.left + left, f.top + top);
    // MoveTo has already carried the right and bottom edges along, so only the difference is left.
    // With the parent 10 wider, a child whose edges both follow the right moves 10 and grows 0;
    // one with just its right edge following moves 0 and grows 10.
    child->ResizeBy(right - left, bottom - top);
  }
}

void BView::ScrollBy(float dx, float dy) { ScrollTo(fScroll.x + dx, fScroll.y + dy); }

void BView::ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }

void BView::ScrollTo(BPoint where) {
  // Scrolling to the present place ends here, so it neither redraws the view nor tells the scroll
  // bars again.
  if (where.x == fScroll.x && where.y == fScroll.y) return;
  // Changed before Invalidate, which works from Bounds and TargetOffset and needs the new position
  // in both.
  fScroll = where;
  Invalidate();
  interface_private::ScrollBarsFollow(this);
}
uint32 BView::ResizingMode() const { return fResizingMode; }
void BView::SetResizingMode(uint32 mode) { fResizingMode = mode; }
uint32 BView::Flags() const { return fFlags; }
void BView::SetFlags(uint32 flags) { fFlags = flags; }

// Calls are counted: a view hidden twice needs two calls of Show. A redraw is asked for just when
// the count leaves or reaches 0.
void BView::Hide() {
  if (fHidden++ == 0) Invalidate();
}

void BView::Show() {
  // A Show without a Hide before it is ignored, so the count does not go below 0 and a later Hide
  // still works.
  if (fHidden > 0 && --fHidden == 0) Invalidate();
}

// A view is hidden as well when one of its ancestors is, although its own count is 0.
bool BView::IsHidden() const {
  for (const BView* v = this; v != nullptr; v = v->fParent)
    if (v->fHidden > 0) return true;
  return false;
}

// Takes the scrolling off and adds the frame's corner: with the view scrolled to (0, 50) and its
// frame at (10, 20), the point (5, 60) becomes (15, 30). ConvertFromParent undoes the same steps.
BPoint BView::ConvertToParent(BPoint p) const { return p - fScroll + fFrame.LeftTop(); }
void BView::ConvertToParent(BPoint* p) const { *p = ConvertToParent(*p); }
BPoint BView::ConvertFromParent(BPoint p) const { return p - fFrame.LeftTop() + fScroll; }
void BView::ConvertFromParent(BPoint* p) const { *p = ConvertFromParent(*p); }
BRect BView::ConvertToParent(BRect r) const {
  return BRect(ConvertToParent(r.LeftTop()), ConvertToParent(r.RightBottom()));
}
void BView::ConvertToParent(BRect* r) const { *r = ConvertToParent(*r); }
BRect BView::ConvertFromParent(BRect r) const {
  return BRect(ConvertFromParent(r.LeftTop()), ConvertFromParent(r.RightBottom()));
}
void BView::ConvertFromParent(BRect* r) const { *r = ConvertFromParent(*r); }

// What to add to view coordinates to get target coordinates, summed up to the top view. A frame at
// (10, 20) scrolled to (0, 50) gives (10, -30), and inside an unscrolled parent at (5, 5) it gives
// (15, -25). The state's origin is left out; DrawingOffset adds it.
BPoint BView::TargetOffset() const {
  BPoint offset = fFrame.LeftTop() - fScroll;
  if (fParent != nullptr) offset += fParent->TargetOffset();
  return offset;
}

BPoint BView::ConvertToScreen(BPoint p) const {
  // Without a target the screen origin counts as (0, 0), so the result is then relative to the top
  // view's surroundings.
  BPoint screen = fTarget != nullptr ? fTarget->ScreenOrigin() : BPoint();
  return p + TargetOffset() + screen;
}
void BView::ConvertToScreen(BPoint* p) const { *p = ConvertToScreen(*p); }
BPoint BView::ConvertFromScreen(BPoint p) const {
  BPoint screen = fTarget != nullptr ? fTarget->ScreenOrigin() : BPoint();
  return p - TargetOffset() - screen;
}
void BView::ConvertFromScreen(BPoint* p) const { *p = ConvertFromScreen(*p); }
BRect BView::ConvertToScreen(BRect r) const {
  return BRect(ConvertToScreen(r.LeftTop()), ConvertToScreen(r.RightBottom()));
}
void BView::ConvertToScreen(BRect* r) const { *r = ConvertToScreen(*r); }
BRect BView::ConvertFromScreen(BRect r) const {
  return BRect(ConvertFromScreen(r.LeftTop()), ConvertFromScreen(r.RightBottom()));
}
void BView::ConvertFromScreen(BRect* r) const { *r = ConvertFromScreen(*r); }

namespace {

// The release of the held buttons waiting in the window's queue, if any:
// where it happened and what stays held. Moves waiting before it are not
// read, so that a press handled now still sees its own point.
void QueuedRelease(BWindow* window, BPoint* screenWhere, uint32* buttons) {
  BMessageQueue* queue = window->MessageQueue();
  // Without a queue, or when it cannot be locked, the caller's place and buttons stay as they
  // were.
  if (queue == nullptr || !queue->Lock()) return;
  // The queue stays locked during the walk, because the messages looked at still belong to it and
  // must not be taken out meanwhile.
  for (int32 i = 0; BMessage* message = queue->FindMessage(i); i++) {
    if (message->what != B_MOUSE_UP) continue;
    // A release passed on by the window pressed carries the screen point
    // (in the field the window gives it); the others a point in this window.
    BPoint where;
    if (message->FindPoint("_held_screen_where", &where) != B_OK) {
      if (message->FindPoint("where", &where) != B_OK) continue;
      where = window->ConvertToScreen(where);
    }
    int32 held = 0;
    message->FindInt32("buttons", &held);
    *screenWhere = where;
    *buttons = static_cast<uint32>(held);
    // The first release in the queue is the one that ends the present press; later ones belong to
    // later presses.
    break;
  }
  queue->Unlock();
}

// Whether this thread already asked for the pointer while handling that
// message (known by its address and time, as addresses are reused).
bool LookedBefore(const BMessage* message) {
  // Kept per thread, so that windows running their loops on different threads do not disturb each
  // other's record.
  thread_local const BMessage* tMessage = nullptr;
  thread_local int64 tWhen = -1;
  // Outside a message there is nothing to compare with: the answer is false and the record stays.
  if (message == nullptr) return false;
  int64 when = -1;
  message->FindInt64("when", &when);
  bool again = message == tMessage && when == tWhen;
  tMessage = message;
  tWhen = when;
  return again;
}

}  // namespace

// Asks in turn the script, the pointer state told by the events, a release waiting in the queue
// and, when no button is held, the display. The last argument has no effect.
void BView::GetMouse(BPoint* location, uint32* buttons, bool) {
  if (interface_private::MouseScriptHook script = interface_private::sMouseScript.load()) {
    BPoint scripted;
    uint32 held = 0;
    // A script that answers false leaves the question to the real pointer. Its point is handed out
    // unconverted, so it has to be in this view's coordinates.
    if (script(this, &scripted, &held)) {
      if (location != nullptr) *location = scripted;
      if (buttons != nullptr) *buttons = held;
      return;
    }
  }
  BPoint where;
  uint32 held;
  interface_private::GetMouseState(&where, &held);
  // While the window's thread is busy with a press (a loop in MouseDown
  // waiting for the release), the release waits in its queue: from the
  // second look during the same message on, it tells that the button is up.
  // The first look gives the buttons of the press itself, which handlers
  // read to tell one button from another. The release stays queued and is
  // handled as usual afterwards.
  if (held != 0 && Window() != nullptr && LookedBefore(Window()->CurrentMessage()))
    QueuedRelease(Window(), &where, &held);
  // A button held anywhere on the screen counts, outside the program's
  // windows too, when the display can see it; while the program's own
  // events say a button is held (a press in one of its windows, whose
  // moves and release come to it), they give the place and the release,
  // in their order: the display's own idea of the pointer may lag behind
  // them.
  BPoint screenWhere;
  uint32 screenHeld = 0;
  Display* display = Display::Existing();
  if (held == 0 && display != nullptr && display->ScreenPointer(&screenWhere, &screenHeld) &&
      screenHeld != 0) {
    where = screenWhere;
    held = screenHeld;
  }
  // The sources after the script all give screen coordinates, so this one conversion serves them.
  if (location != nullptr) *location = ConvertFromScreen(where);
  if (buttons != nullptr) *buttons = held;
}

// ---- rectangle tracking ----

void BView::BeginRectTracking(BRect startRect, uint32 style) {
  // Only recorded here; no drawing is done. IsTrackingRect tells others whether tracking is on and
  // with which rectangle it began.
  fTrackedRect = startRect;
  fTrackingStyle = style;
  fTrackingRect = true;
}

void BView::EndRectTracking() { fTrackingRect = false; }

bool BView::IsTrackingRect(BRect* rect) const {
  // The caller's rectangle is written only while tracking is on, and otherwise keeps its value.
  if (fTrackingRect && rect != nullptr) *rect = fTrackedRect;
  return fTrackingRect;
}

// ---- state ----

void BView::SetViewColor(rgb_color color) { fViewColor = color; }
// The view colour lies outside the state stack, so PopState does not bring an earlier one back.
// Setting it does not redraw the view either: the colour shows at the next update.
void BView::SetViewColor(uchar r, uchar g, uchar b, uchar a) { SetViewColor(rgb_color{r, g, b, a}); }
rgb_color BView::ViewColor() const { return fViewColor; }
void BView::SetHighColor(rgb_color color) { fStates.back().high = color; }
void BView::SetHighColor(uchar r, uchar g, uchar b, uchar a) { SetHighColor(rgb_color{r, g, b, a}); }
rgb_color BView::HighColor() const { return fStates.back().high; }
void BView::SetLowColor(rgb_color color) { fStates.back().low = color; }
void BView::SetLowColor(uchar r, uchar g, uchar b, uchar a) { SetLowColor(rgb_color{r, g, b, a}); }
rgb_color BView::LowColor() const { return fStates.back().low; }
void BView::SetPenSize(float size) {
  // Infinite sizes and NaN are ignored and negative ones become 0, so the margins worked out from
  // the pen size stay meaningful. Sizes up to 1 select the thin, one pixel outlines for lines,
  // rectangles and polygons.
  if (std::isfinite(size)) fStates.back().penSize = std::max(0.0f, size);
}
float BView::PenSize() const { return fStates.back().penSize; }
void BView::SetDrawingMode(drawing_mode mode) {
  // Values outside the range of known modes are ignored and the current mode stays.
  if (mode >= B_OP_COPY && mode <= B_OP_ALPHA) fStates.back().mode = mode;
}
drawing_mode BView::DrawingMode() const { return fStates.back().mode; }
void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc) {
  fStates.back().sourceAlpha = srcAlpha;
  fStates.back().alphaFunction = alphaFunc;
}
void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const {
  if (srcAlpha != nullptr) *srcAlpha = fStates.back().sourceAlpha;
  if (alphaFunc != nullptr) *alphaFunc = fStates.back().alphaFunction;
}

void BView::SetFont(const BFont* font, uint32 mask) {
  if (font == nullptr) return;
  // The current state's own font, changed in place: attributes the mask leaves out keep their
  // values, and PopState restores the font as a whole.
  BFont& f = fStates.back().font;
  if (mask == B_FONT_ALL) {
    f = *font;
    return;
  }
  if (mask & B_FONT_FAMILY_AND_STYLE) {
    font_family family;
    font_style style;
    font->GetFamilyAndStyle(&family, &style);
    f.SetFamilyAndStyle(family, style);
  }
  if (mask & B_FONT_SIZE) f.SetSize(font->Size());
  if (mask & B_FONT_SHEAR) f.SetShear(font->Shear());
  if (mask & B_FONT_ROTATION) f.SetRotation(font->Rotation());
  if (mask & B_FONT_SPACING) f.SetSpacing(font->Spacing());
  if (mask & B_FONT_ENCODING) f.SetEncoding(font->Encoding());
  if (mask & B_FONT_FACE) f.SetFace(font->Face());
  if (mask & B_FONT_FLAGS) f.SetFlags(font->Flags());
}

void BView::GetFont(BFont* font) const {
  if (font != nullptr) *font = fStates.back().font;
}
void BView::SetFontSize(float size) { fStates.back().font.SetSize(size); }
float BView::StringWidth(const char* string) const { return fStates.back().font.StringWidth(string); }
float BView::StringWidth(const char* string, int32 length) const {
  return fStates.back().font.StringWidth(string, length);
}
void BView::GetFontHeight(font_height* height) const { fStates.back().font.GetHeight(height); }

void BView::SetOrigin(BPoint origin) {
  // An origin that is not finite is ignored, as it would spoil the coordinates of the drawing
  // calls that follow.
  if (std::isfinite(origin.x) && std::isfinite(origin.y)) fStates.back().origin = origin;
}
void BView::SetOrigin(float x, float y) { SetOrigin(BPoint(x, y)); }
BPoint BView::Origin() const { return fStates.back().origin; }

// Origins nest: (10, 10) in one state and (5, 0) in the state pushed on it put the drawing origin
// at (15, 10).
BPoint BView::TotalOrigin() const {
  BPoint total;
  for (const State& s : fStates) total += s.origin;
  return total;
}

// The offset for drawing calls. Bounds, conversions and Invalidate use TargetOffset instead, so
// the state's origin does not move them.
BPoint BView::DrawingOffset() const { return TargetOffset() + TotalOrigin(); }

void BView::PushState() {
  State next = fStates.back();
  // Cleared because origins are summed over the stack: a copied origin of (10, 0) would count
  // twice and shift the drawing to 20. The clipping limit needs no copy, as the one below still
  // applies.
  next.origin = BPoint();
  next.clip.reset();
  fStates.push_back(next);
}

void BView::PopState() {
  if (fStates.size() > 1) fStates.pop_back();
}

void BView::ConstrainClippingRegion(BRegion* region) {
  // Lifts the limit of the current state alone; those of the states below go on cutting the
  // drawing.
  if (region == nullptr) {
    fStates.back().clip.reset();
    return;
  }
  // Kept in view coordinates, so that a later origin does not move it.
  auto clip = std::make_shared<BRegion>(*region);
  // The region comes relative to the drawing origin. With a total origin of (10, 0), a region from
  // 0 to 5 is kept as 10 to 15 in view coordinates.
  BPoint origin = TotalOrigin();
  clip->OffsetBy(Floor(origin.x), Floor(origin.y));
  fStates.back().clip = clip;
}

void BView::GetClippingRegion(BRegion* region) const {
  if (region == nullptr) return;
  // Emptied first, because TargetClip returns without touching the region for a detached or hidden
  // view.
  region->MakeEmpty();
  if (!TargetClip(region)) return;
  BPoint offset = DrawingOffset();
  // Back to the coordinates the drawing calls take, so the state's origin is taken off along with
  // the view's place.
  region->OffsetBy(-Floor(offset.x), -Floor(offset.y));
}

// Starts from the whole target, or the printed part, and narrows it by the frames, the update in
// progress and the states' limits. The result is in target coordinates; false means there is
// nothing to draw into.
bool BView::TargetClip(BRegion* clip) const {
  if (fTarget == nullptr || IsHidden()) return false;
  // A print job draws the part it prints whole, beyond the view's bounds
  // and its target: only the views inside the printed one clip to their
  // frames.
  const interface_private::PrintSession* session = interface_private::PrintSessionFor(this);
  // The walk up stops before this view, so the root of a print job is not cut to its own frame.
  // Without a job it is null and the walk takes in the topmost view.
  const BView* top = session != nullptr ? session->root : nullptr;
  if (session != nullptr)
    clip->Set(session->area);
  else
    clip->Set(clipping_rect{0, 0, fTarget->Width() - 1, fTarget->Height() - 1});
  for (const BView* v = this; v != top; v = v->fParent)
  {
    // The frame of `v` is in its parent's coordinates; adding the parent's offset brings it to the
    // target's, where the regions are intersected.
    BPoint above = v->fParent != nullptr ? v->fParent->TargetOffset() : BPoint();
    clip->IntersectWith(v->ConvertToParent(v->Bounds()).OffsetByCopy(above.x, above.y));
  }
  // Set by _DrawTree around Draw alone, so drawing done at other times is not held to an update
  // rectangle.
  if (fUpdating && session == nullptr) clip->IntersectWith(fUpdateRect);
  BPoint offset = TargetOffset();
  for (const State& s : fStates) {
    if (!s.clip) continue;
    // A copy is moved, so the kept limit stays in view coordinates for the next call. TargetOffset
    // is right here, as ConstrainClippingRegion already added the origin.
    BRegion limit(*s.clip);
    limit.OffsetBy(Floor(offset.x), Floor(offset.y));
    clip->IntersectWith(&limit);
  }
  return clip->CountRects() > 0;
}

void BView::MovePenTo(BPoint point) { fStates.back().pen = point; }
void BView::MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
void BView::MovePenBy(float dx, float dy) { fStates.back().pen += BPoint(dx, dy); }
BPoint BView::PenLocation() const { return fStates.back().pen; }

// ---- drawing ----

// The drawing calls reach the pixel painter, or while a print job draws
// the view, the job's vector painter, which takes the same calls.
template <typename F>
void BView::Paint(const ::pattern& p, F function) {
  // Sets up a painter with the state, pattern and clipping and hands it to `function` with the
  // offset for its coordinates. The function runs not at all when nothing can be drawn, and twice
  // when the target has a larger copy: it must give the same drawing each time and leave lasting
  // changes to its caller.
  if (fTarget == nullptr) return;
  interface_private::PrintSession* session = interface_private::PrintSessionFor(this);
  // A print job needs no pixels, so a missing buffer stops only drawing on the screen or a bitmap.
  uint8* bits = session != nullptr ? nullptr : fTarget->Bits();
  if (bits == nullptr && session == nullptr) return;
  BRegion clip;
  if (!TargetClip(&clip)) return;
  // Asked before the target's own pixels change (see ScaledBits).
  int32 scaledBytesPerRow = 0, scale = 1;
  uint8* scaled = session != nullptr ? nullptr : fTarget->ScaledBits(&scaledBytesPerRow, &scale);
  const State& s = fStates.back();
  PaintState state;
  state.high = s.high;
  state.low = s.low;
  state.mode = s.mode;
  state.sourceAlpha = s.sourceAlpha;
  state.alphaFunction = s.alphaFunction;
  state.stipple = p;
  BPoint offset = DrawingOffset();
  // Patterns start at the view's drawing origin.
  state.patternX = Floor(offset.x);
  state.patternY = Floor(offset.y);
  if (session != nullptr) {
    session->painter->SetState(state, clip);
    function(*session->painter, offset);
    return;
  }
  Painter painter(bits, fTarget->Width(), fTarget->Height(), fTarget->BytesPerRow(), &clip,
                  fTarget->Scale());
  painter.SetState(state);
  function(painter, offset);
  // The same calls again for the larger copy, with unscaled coordinates, size and clipping; the
  // painter is given the scale and its own row length.
  if (scaled != nullptr) {
    Painter larger(scaled, fTarget->Width(), fTarget->Height(), scaledBytesPerRow, &clip, scale);
    larger.SetState(state);
    function(larger, offset);
  }
}

void BView::StrokeLine(BPoint toPoint, ::pattern p) { StrokeLine(PenLocation(), toPoint, p); }

void BView::StrokeLine(BPoint start, BPoint end, ::pattern p) {
  // Read before painting and used for both the choice of method and the margin, so they agree.
  float pen = PenSize();
  Paint(p, [&](auto& painter, BPoint o) {
    if (pen <= 1.0f) {
      int32 points[4] = {Floor(start.x + o.x), Floor(start.y + o.y), Floor(end.x + o.x),
                         Floor(end.y + o.y)};
      painter.StrokeThinLines(points, 2, false);
      return;
    }
    // Cairo's whole coordinates lie between pixels, so 0.5 is added to run through pixel centres:
    // a start at 3.2 falls in pixel 3 and the line begins at 3.5.
    double x0 = std::floor(start.x + o.x) + 0.5, y0 = std::floor(start.y + o.y) + 0.5;
    double x1 = std::floor(end.x + o.x) + 0.5, y1 = std::floor(end.y + o.y) + 0.5;
    // The box has to hold the whole stroke, which reaches half the pen to either side. A pen of 3
    // gives a margin of 4.
    int32 grow = static_cast<int32>(std::ceil(pen)) + 1;
    clipping_rect box{Floor(std::min(x0, x1)) - grow, Floor(std::min(y0, y1)) - grow,
                      Floor(std::max(x0, x1)) + grow, Floor(std::max(y0, y1)) + grow};
    painter.FillPath(
        [&](void* c) {
          cairo_t* cr = static_cast<cairo_t*>(c);
          cairo_move_to(cr, x0, y0);
          cairo_line_to(cr, x1, y1);
        },
        box, false, pen);
  });
  // Outside the painting, so the pen moves also when the line was clipped away or there is no
  // target.
  MovePenTo(end);
}

void BView::StrokeRect(BRect rect, ::pattern p) {
  if (!rect.IsValid()) return;
  float pen = PenSize();
  Paint(p, [&](auto& painter, BPoint o) {
    clipping_rect r = ToTarget(rect, o);
    if (pen <= 1.0f) {
      // Each pixel once, so that inverting twice restores the outline.
      painter.FillRect(clipping_rect{r.left, r.top, r.right, r.top});
      // A rectangle one pixel high has its top and bottom on the same row, which must not be
      // painted twice.
      if (r.bottom > r.top) painter.FillRect(clipping_rect{r.left, r.bottom, r.right, r.bottom});
      // The sides leave out the rows already painted. A rectangle of 4 x 4 pixels gets 4 above, 4
      // below and 2 at each side: 12 pixels, the corners once.
      if (r.bottom - r.top > 1) {
        painter.FillRect(clipping_rect{r.left, r.top + 1, r.left, r.bottom - 1});
        if (r.right > r.left)
          painter.FillRect(clipping_rect{r.right, r.top + 1, r.right, r.bottom - 1});
      }
      return;
    }
    int32 grow = static_cast<int32>(std::ceil(pen)) + 1;
    painter.FillPath(
        [&](void* c) {
          // Runs from the centre of the first pixel to the centre of the last, hence the plain
          // difference without the extra pixel a filled rectangle would need.
          cairo_rectangle(static_cast<cairo_t*>(c), r.left + 0.5, r.top + 0.5, r.right - r.left,
                          r.bottom - r.top);
        },
        clipping_rect{r.left - grow, r.top - grow, r.right + grow, r.bottom + grow}, false, pen);
  });
}

void BView::FillRect(BRect rect, ::pattern p) {
  if (!rect.IsValid()) return;
  Paint(p, [&](auto& painter, BPoint o) { painter.FillRect(ToTarget(rect, o)); });
}

void BView::InvertRect(BRect rect) {
  // The caller's mode is kept and put back, as the inversion must not show in later drawing.
  // Inverting the same rectangle again restores the pixels.
  drawing_mode mode = DrawingMode();
  SetDrawingMode(B_OP_INVERT);
  FillRect(rect, B_SOLID_HIGH);
  SetDrawingMode(mode);
}

// Ellipses (kind 0), arcs (1) and round rectangles (2) inscribed in `box`.
// Filled shapes cover the pixels whose centres lie inside the box's outer
// edges; outlines run through the centres of the edge pixels.
void BView::StrokeShape(const BRect& box, bool fill, bool outline, int kind, float start,
                        float span, float rx, float ry, const ::pattern& p) {
  if (!box.IsValid()) return;
  float pen = PenSize();
  Paint(p, [&](auto& painter, BPoint o) {
    clipping_rect r = ToTarget(box, o);
    double l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
    // For a box over pixels 0 to 9, a filled shape spans 0 to 10, the outer edges of those pixels,
    // and an outline runs from 0.5 to 9.5, through their centres.
    if (fill) {
      w += 1.0;
      h += 1.0;
    } else {
      l += 0.5;
      t += 0.5;
    }
    int32 grow = static_cast<int32>(std::ceil(pen)) + 2;
    clipping_rect bounds{r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
    painter.FillPath(
        [&](void* c) {
          cairo_t* cr = static_cast<cairo_t*>(c);
          double cx = l + w / 2.0, cy = t + h / 2.0;
          // Kept above 0 for boxes without width or height: scaling by 0 gives a matrix that
          // cannot be inverted, which puts the Cairo context into an error state.
          double ex = std::max(w / 2.0, 0.001), ey = std::max(h / 2.0, 0.001);
          if (kind == 2) {
            // A radius is held to half the side, so opposite corners meet at most: a radius of 20
            // in a shape 30 wide becomes 15.
            double ax = std::min<double>(std::max(rx, 0.0f), w / 2.0);
            double ay = std::min<double>(std::max(ry, 0.0f), h / 2.0);
            // Without a radius the corners are square. Leaving here also avoids scaling by 0
            // below.
            if (ax <= 0.0 || ay <= 0.0) {
              cairo_rectangle(cr, l, t, w, h);
              return;
            }
            // The centre and start angle of each corner, clockwise from the top right. Cairo joins
            // an arc to the current point with a straight line, which draws the sides, so the
            // order matters.
            const double corners[4][3] = {{l + w - ax, t + ay, -M_PI / 2},
                                          {l + w - ax, t + h - ay, 0},
                                          {l + ax, t + h - ay, M_PI / 2},
                                          {l + ax, t + ay, M_PI}};
            cairo_new_path(cr);
            for (const auto& corner : corners) {
              // The scaling turns the unit circle into an ellipse and is undone right after. The
              // path keeps its points, while the pen used later is not stretched with it.
              cairo_save(cr);
              cairo_translate(cr, corner[0], corner[1]);
              cairo_scale(cr, ax, ay);
              cairo_arc(cr, 0, 0, 1, corner[2], corner[2] + M_PI / 2);
              cairo_restore(cr);
            }
            cairo_close_path(cr);
            return;
          }
          cairo_new_path(cr);
          if (kind == 0) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, ex, ey);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_close_path(cr);
            return;
          }
          // Angles run counter-clockwise on the screen, where y grows down.
          double a0 = -start * M_PI / 180.0;
          double a1 = -(start + span) * M_PI / 180.0;
          // A filled arc is a slice: the path starts at the centre, the arc adds the line to its
          // start, and closing the path adds the line back.
          if (fill) cairo_move_to(cr, cx, cy);
          cairo_save(cr);
          cairo_translate(cr, cx, cy);
          cairo_scale(cr, ex, ey);
          // The direction must follow the sign: cairo_arc raises an end angle that lies below the
          // start by full turns and would draw the rest of the ellipse. Start 0 and span 90 run
          // from 0 to -90 degrees, from the right up to the top.
          if (span >= 0)
            cairo_arc_negative(cr, 0, 0, 1, a0, a1);
          else
            cairo_arc(cr, 0, 0, 1, a0, a1);
          cairo_restore(cr);
          if (fill) cairo_close_path(cr);
        },
        bounds, fill, pen, outline);
  });
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p) {
  StrokeShape(rect, false, false, 2, 0, 0, xRadius, yRadius, p);
}
void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p) {
  StrokeShape(rect, true, false, 2, 0, 0, xRadius, yRadius, p);
}
// The radii reach out from the centre pixel: a centre of 10 and a radius of 5 give a box from 5 to
// 15, which is 11 pixels across.
void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p) {
  StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}
void BView::StrokeEllipse(BRect rect, ::pattern p) { StrokeShape(rect, false, false, 0, 0, 0, 0, 0, p); }
void BView::FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p) {
  FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}
void BView::FillEllipse(BRect rect, ::pattern p) { StrokeShape(rect, true, false, 0, 0, 0, 0, 0, p); }
void BView::StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle,
                      float arcAngle, ::pattern p) {
  StrokeArc(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
            startAngle, arcAngle, p);
}
void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p) {
  StrokeShape(rect, false, false, 1, startAngle, arcAngle, 0, 0, p);
}
void BView::FillArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
                    ::pattern p) {
  FillArc(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
          startAngle, arcAngle, p);
}
void BView::FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p) {
  StrokeShape(rect, true, false, 1, startAngle, arcAngle, 0, 0, p);
}

void BView::PolygonShape(const BPoint* points, int32 count, bool closed, bool fill,
                         const ::pattern& p) {
  if (points == nullptr || count < 1) return;
  float pen = PenSize();
  Paint(p, [&](auto& painter, BPoint o) {
    // The points are rounded to pixels once, and the thin lines, the path and the box are made
    // from the same numbers.
    std::vector<int32> xy(static_cast<size_t>(count) * 2);
    // The box starts as the first point rather than as zeros, which would stretch it to the
    // target's corner.
    clipping_rect box{Floor(points[0].x + o.x), Floor(points[0].y + o.y), 0, 0};
    box.right = box.left;
    box.bottom = box.top;
    for (int32 i = 0; i < count; i++) {
      xy[2 * i] = Floor(points[i].x + o.x);
      xy[2 * i + 1] = Floor(points[i].y + o.y);
      box.left = std::min(box.left, xy[2 * i]);
      box.right = std::max(box.right, xy[2 * i]);
      box.top = std::min(box.top, xy[2 * i + 1]);
      box.bottom = std::max(box.bottom, xy[2 * i + 1]);
    }
    if (!fill && pen <= 1.0f) {
      painter.StrokeThinLines(xy.data(), count, closed);
      return;
    }
    int32 grow = static_cast<int32>(std::ceil(pen)) + 2;
    // A filled polygon asks for its outline too: the path runs through the centres of the edge
    // pixels, so filling alone would cover those only in part.
    painter.FillPath(
        [&](void* c) {
          cairo_t* cr = static_cast<cairo_t*>(c);
          cairo_new_path(cr);
          // The first cairo_line_to after a new path has no current point and acts as a move, so
          // the first point needs no case of its own.
          for (int32 i = 0; i < count; i++)
            cairo_line_to(cr, xy[2 * i] + 0.5, xy[2 * i + 1] + 0.5);
          if (closed || fill) cairo_close_path(cr);
        },
        clipping_rect{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow}, fill,
        pen, fill);
  });
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p) {
  const BPoint points[3] = {p1, p2, p3};
  PolygonShape(points, 3, true, false, p);
}
// The rectangle is not used: the bounds are worked out from the points in PolygonShape.
void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, BRect, ::pattern p) {
  StrokeTriangle(p1, p2, p3, p);
}
void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p) {
  const BPoint points[3] = {p1, p2, p3};
  PolygonShape(points, 3, true, true, p);
}
void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect, ::pattern p) {
  FillTriangle(p1, p2, p3, p);
}
void BView::StrokePolygon(const BPolygon* polygon, bool closed, ::pattern p) {
  if (polygon != nullptr) PolygonShape(polygon->fPoints.data(), polygon->CountPoints(), closed, false, p);
}
void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, ::pattern p) {
  PolygonShape(points, count, closed, false, p);
}
void BView::FillPolygon(const BPolygon* polygon, ::pattern p) {
  if (polygon != nullptr) PolygonShape(polygon->fPoints.data(), polygon->CountPoints(), true, true, p);
}
void BView::FillPolygon(const BPoint* points, int32 count, ::pattern p) {
  PolygonShape(points, count, true, true, p);
}

void BView::FillRegion(BRegion* region, ::pattern p) {
  if (region == nullptr) return;
  Paint(p, [&](auto& painter, BPoint o) {
    // Moved as a copy, since the region belongs to the caller and has to keep its own coordinates.
    BRegion moved(*region);
    moved.OffsetBy(Floor(o.x), Floor(o.y));
    painter.FillRegion(moved);
  });
}

void BView::DrawString(const char* string, escapement_delta* delta) {
  DrawString(string, PenLocation(), delta);
}
void BView::DrawString(const char* string, BPoint where, escapement_delta* delta) {
  if (string != nullptr) DrawString(string, static_cast<int32>(strlen(string)), where, delta);
}
void BView::DrawString(const char* string, int32 length, escapement_delta* delta) {
  DrawString(string, length, PenLocation(), delta);
}

void BView::DrawString(const char* string, int32 length, BPoint where, escapement_delta* delta) {
  if (string == nullptr || length <= 0) return;
  const BFont& font = fStates.back().font;
  // A negative advance marks that no painter ran, which is why the text is measured below. If the
  // text is painted twice, the value of the larger copy stands.
  float advance = -1.0f;
  Paint(B_SOLID_HIGH, [&](auto& painter, BPoint o) {
    advance = painter.DrawString(font, string, length, where.x + o.x, where.y + o.y, delta);
  });
  // Nothing drawn (no target, all clipped): the pen moves all the same.
  if (advance < 0.0f) advance = BFontAccess::Layout(font, string, length, nullptr, delta);
  if (sWatchingDrawnText.load(std::memory_order_relaxed)) ReportDrawnText(string, length, where, advance);
  // A turned font moves the pen along its baseline.
  if (font.Rotation() == 0.0f) {
    MovePenTo(where.x + advance, where.y);
  } else {
    // Angles turn counter-clockwise while y grows downwards, hence the minus for y: with a
    // rotation of 90 degrees and an advance of 20 the pen moves up by 20.
    const double angle = font.Rotation() * M_PI / 180.0;
    MovePenTo(where.x + static_cast<float>(advance * std::cos(angle)),
              where.y - static_cast<float>(advance * std::sin(angle)));
  }
}

void interface_private::WatchDrawnText(std::function<void(const DrawnText&)> watcher) {
  std::lock_guard<std::mutex> guard(sDrawnTextLock);
  // The flag is worked out before the function is moved from. An empty function switches the
  // reports off.
  sWatchingDrawnText = static_cast<bool>(watcher);
  sDrawnTextWatcher = std::move(watcher);
}

// The view's own frame within its ancestors and the target, without the
// update in progress and the clipping a view sets for a partial redraw: a
// text cut by those frames is cut whenever it is drawn.
void BView::ReportDrawnText(const char* string, int32 length, BPoint where, float advance) const {
  // Printed text is not reported, and neither is turned text below, which an upright rectangle
  // would not describe.
  if (fTarget == nullptr || interface_private::PrintSessionFor(this) != nullptr) return;
  const BFont& font = fStates.back().font;
  if (font.Rotation() != 0.0f) return;
  BRegion clip;
  clip.Set(clipping_rect{0, 0, fTarget->Width() - 1, fTarget->Height() - 1});
  for (const BView* v = this; v != nullptr; v = v->fParent) {
    BPoint above = v->fParent != nullptr ? v->fParent->TargetOffset() : BPoint();
    clip.IntersectWith(v->ConvertToParent(v->Bounds()).OffsetByCopy(above.x, above.y));
  }
  font_height height;
  font.GetHeight(&height);
  BPoint o = DrawingOffset();
  // The rectangle is measured from the baseline in target coordinates: with the baseline at 50, an
  // ascent of 10 and a descent of 3 it goes from 40 to 53. The second rectangle is the frame of
  // the part the text may show in.
  interface_private::DrawnText drawn{const_cast<BView*>(this), std::string(string, length),
                                     BRect(where.x + o.x, where.y + o.y - height.ascent,
                                           where.x + o.x + advance, where.y + o.y + height.descent),
                                     clip.Frame()};
  std::lock_guard<std::mutex> guard(sDrawnTextLock);
  // Tested again under the lock, as the watcher may have been taken away since DrawString looked
  // at the flag.
  if (sDrawnTextWatcher) sDrawnTextWatcher(drawn);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination) {
  if (bitmap == nullptr || !source.IsValid() || !destination.IsValid()) return;
  Paint(B_SOLID_HIGH, [&](auto& painter, BPoint o) {
    // The source is given in the bitmap's own pixels, so the view's offset is added to the
    // destination alone.
    painter.DrawBitmap(bitmap, ToTarget(source, BPoint()), ToTarget(destination, o));
  });
}
void BView::DrawBitmap(const BBitmap* bitmap, BRect destination) {
  if (bitmap != nullptr) DrawBitmap(bitmap, bitmap->Bounds(), destination);
}
void BView::DrawBitmap(const BBitmap* bitmap, BPoint where) {
  // The destination has the size of the bitmap's bounds, so the bitmap is placed without scaling.
  if (bitmap != nullptr) DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where.x, where.y));
}
void BView::DrawBitmap(const BBitmap* bitmap) { DrawBitmap(bitmap, PenLocation()); }
// The Async calls go straight to the plain ones: the drawing call has been made when they return.
void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination) {
  DrawBitmap(bitmap, source, destination);
}
void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destination) { DrawBitmap(bitmap, destination); }
void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where) { DrawBitmap(bitmap, where); }
void BView::DrawBitmapAsync(const BBitmap* bitmap) { DrawBitmap(bitmap); }

void BView::CopyBits(BRect source, BRect destination) {
  if (!source.IsValid() || !destination.IsValid()) return;
  Paint(B_SOLID_HIGH, [&](auto& painter, BPoint o) {
    // Both rectangles lie in this view, so both take the offset, unlike the source of a bitmap.
    painter.CopyBits(ToTarget(source, o), ToTarget(destination, o));
  });
}

void BView::Invalidate() { Invalidate(Bounds()); }

void BView::Invalidate(BRect rect) {
  if (fTarget == nullptr || !rect.IsValid()) return;
  // The rectangle is in view coordinates like Bounds, so the state's origin is not added.
  BPoint o = TargetOffset();
  fTarget->Invalidate(rect.OffsetByCopy(o.x, o.y));
}

void BView::Flush() const {
  if (fTarget != nullptr) fTarget->Flush();
}

void BView::Sync() const {
  if (fTarget != nullptr) fTarget->Sync();
}

void BView::_DrawTree(BRect targetRect) {
  // Testing this view's own count is enough during the walk, since a hidden view returns here
  // before it reaches its children.
  if (fTarget == nullptr || fHidden > 0 || !targetRect.IsValid()) return;
  BPoint o = TargetOffset();
  BRect visible = Bounds().OffsetByCopy(o.x, o.y) & targetRect;
  if (!visible.IsValid()) return;
  // A view with this colour gets no background, so what its parent drew stays visible beneath it.
  const rgb_color& t = B_TRANSPARENT_32_BIT;
  bool transparent = fViewColor.red == t.red && fViewColor.green == t.green &&
                     fViewColor.blue == t.blue && fViewColor.alpha == t.alpha;
  if (!transparent) {
    ::pattern solid = B_SOLID_HIGH;
    if (uint8* bits = fTarget->Bits()) {
      BRegion clip;
      // Asked before fUpdating is set, so the update is not in this clipping; filling `visible`
      // alone keeps the background within it.
      if (TargetClip(&clip)) {
        int32 scaledBytesPerRow = 0, scale = 1;
        uint8* scaled = fTarget->ScaledBits(&scaledBytesPerRow, &scale);
        // A fresh state rather than the view's own: the colours and mode set for drawing do not
        // affect the background.
        PaintState state;
        state.high = fViewColor;
        state.stipple = solid;
        Painter painter(bits, fTarget->Width(), fTarget->Height(), fTarget->BytesPerRow(), &clip,
                        fTarget->Scale());
        painter.SetState(state);
        painter.FillRect(ToTarget(visible, BPoint()));
        if (scaled != nullptr) {
          Painter larger(scaled, fTarget->Width(), fTarget->Height(), scaledBytesPerRow, &clip,
                         scale);
          larger.SetState(state);
          larger.FillRect(ToTarget(visible, BPoint()));
        }
      }
    }
  }
  // From here until Draw returns, TargetClip also cuts to `visible`, so Draw may paint beyond the
  // part asked for without touching pixels outside it.
  fUpdating = true;
  fUpdateRect = visible;
  // Draw gets the rectangle in view coordinates, scrolling included, so the target offset is taken
  // off again.
  Draw(visible.OffsetByCopy(-o.x, -o.y));
  fUpdating = false;
  // Children are drawn after their parent and in list order, so later ones lie on top. They get
  // the full rectangle; TargetClip cuts them to their ancestors' frames.
  for (BView* child : fChildren) child->_DrawTree(targetRect);
}
