// Scroll bars: value arithmetic, drawing, mouse tracking with hold repeat,
// and the user's scroll bar settings.
#include "ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "ListMenuLook.h"
#include "Message.h"
#include "Messenger.h"
#include "WheelScroll.h"
#include "Window.h"

using namespace interface_private;

namespace {

// Keeps a value within a range and ties it to the scroll position of a target view. Arrow clicks,
// page clicks, knob drags and wheel turns all end in SetValue, which clamps, redraws and calls
// ValueChanged to scroll the target; _FollowTarget goes the other way and takes the target's
// position without scrolling it. TrackGeometry is the common base for drawing, hit testing and
// dragging, so the three agree on where the knob is. While an arrow or the track is held, a helper
// thread posts kRepeatCode messages and the stepping itself happens in MessageReceived; StopRepeat
// must join that thread before the bar goes away.
const uint32 kRepeatCode = 'sbrp';
// The first repeat waits longer than the next ones, as a keyboard does.
const std::chrono::milliseconds kFirstRepeat(300);
const std::chrono::milliseconds kRepeat(50);

// Guards sInfo. Both accessors copy the whole structure under the lock, so a reader does not see a
// half-written setting.
std::mutex sInfoLock;
scroll_bar_info sInfo = {true, false, 1, 15};

}  // namespace

status_t get_scroll_bar_info(scroll_bar_info* info) {
  if (info == nullptr) return B_BAD_VALUE;
  std::lock_guard<std::mutex> lock(sInfoLock);
  *info = sInfo;
  return B_OK;
}

status_t set_scroll_bar_info(scroll_bar_info* info) {
  if (info == nullptr) return B_BAD_VALUE;
  std::lock_guard<std::mutex> lock(sInfoLock);
  sInfo = *info;
  // Only the stored copy is limited to 9 to 50; the caller's structure keeps its own number.
  sInfo.min_knob_size = std::clamp<int32>(sInfo.min_knob_size, 9, 50);
  return B_OK;
}

namespace interface_private {

// Updates whichever bars name this view as their target; an orientation without a bar is skipped.
void ScrollBarsFollow(BView* target) {
  for (orientation o : {B_HORIZONTAL, B_VERTICAL})
    if (BScrollBar* bar = target->ScrollBar(o)) bar->_FollowTarget();
}

}  // namespace interface_private

// Bars are found among the siblings of the view, not its children, so a view without a parent has
// none. The first bar matching both target and direction wins.
BScrollBar* BView::ScrollBar(orientation direction) const {
  BView* parent = Parent();
  if (parent == nullptr) return nullptr;
  for (int32 i = 0; i < parent->CountChildren(); i++) {
    auto* bar = dynamic_cast<BScrollBar*>(parent->ChildAt(i));
    if (bar != nullptr && bar->Target() == this && bar->Orientation() == direction) return bar;
  }
  return nullptr;
}

platform_wheel_turn platform_read_wheel(const BMessage* message) {
  platform_wheel_turn turn;
  message->FindFloat("be:wheel_delta_x", &turn.right);
  message->FindFloat("be:wheel_delta_y", &turn.down);
  int32 held = 0;
  // Modifiers stored in the message are preferred, as they belong to the turn itself; the current
  // keyboard state is the fallback.
  turn.modifiers = message->FindInt32("modifiers", &held) == B_OK ? static_cast<uint32>(held)
                                                                   : modifiers();
  return turn;
}

// A purely vertical turn becomes a sideways one when Shift is held or there is no way to scroll
// down. With both directions available, down 1 with Shift gives right 1 and down 0; without Shift
// it stays down 1.
platform_wheel_turn platform_scrolling_turn(platform_wheel_turn turn, bool scrolls_sideways,
                                            bool scrolls_down) {
  if (turn.right == 0 && scrolls_sideways &&
      ((turn.modifiers & B_SHIFT_KEY) != 0 || !scrolls_down)) {
    turn.right = turn.down;
    turn.down = 0;
  }
  return turn;
}

// Returns false only when the view has no bars, which tells the caller that the turn was not
// handled. With a bar present it returns true even if nothing moved.
bool interface_private::ScrollByWheel(BView* view, BMessage* message) {
  BScrollBar* vertical = view->ScrollBar(B_VERTICAL);
  BScrollBar* horizontal = view->ScrollBar(B_HORIZONTAL);
  if (vertical == nullptr && horizontal == nullptr) return false;
  const platform_wheel_turn turn = platform_scrolling_turn(
      platform_read_wheel(message), horizontal != nullptr, vertical != nullptr);
  for (BScrollBar* bar : {vertical, horizontal}) {
    float delta = bar == vertical ? turn.down : turn.right;
    if (bar == nullptr || delta == 0) continue;
    // Each bar gets a fresh message with only its own axis filled in, so a turn redirected
    // sideways reaches the horizontal bar through its normal handling.
    BMessage turned(B_MOUSE_WHEEL_CHANGED);
    turned.AddFloat("be:wheel_delta_x", bar == horizontal ? delta : 0.0f);
    turned.AddFloat("be:wheel_delta_y", bar == vertical ? delta : 0.0f);
    bar->MessageReceived(&turned);
  }
  return true;
}

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
                                    : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target),
      fOrientation(direction),
      fValue(0),
      fMin(std::min(min, max)),
      fMax(std::max(min, max)),
      fProportion(0),
      fSmallStep(1),
      fLargeStep(10),
      fPressed(Part::kNone),
      fGrabOffset(0),
      fRepeatStop(false) {
  SetViewColor(kPanelColor);
  // Zero may lie outside the range: with 5 to 20 the bar starts at 5. The target is not scrolled
  // by this.
  fValue = std::clamp(0.0f, fMin, fMax);
}

BScrollBar::~BScrollBar() { StopRepeat(); }

// Rounds first and clamps second, so a fractional limit still holds: with a maximum of 10.5,
// asking for 10.7 gives 10.5.
void BScrollBar::SetValue(float value) {
  value = std::clamp(std::round(value), fMin, fMax);
  // Stops here when nothing changes. As fValue is stored before ValueChanged runs, a nested call
  // with the same value also ends here.
  if (value == fValue) return;
  fValue = value;
  Invalidate();
  ValueChanged(value);
}

float BScrollBar::Value() const { return fValue; }

void BScrollBar::ValueChanged(float newValue) {
  if (fTarget == nullptr) return;
  // Starts from the current corner so that the other axis keeps its position.
  BPoint where = fTarget->Bounds().LeftTop();
  if (fOrientation == B_VERTICAL)
    where.y = newValue;
  else
    where.x = newValue;
  fTarget->ScrollTo(where);
}

// Sets fValue directly instead of through SetValue, so the target is not scrolled in reply and its
// position is not rounded.
void BScrollBar::_FollowTarget() {
  if (fTarget == nullptr) return;
  BPoint where = fTarget->Bounds().LeftTop();
  float value = std::clamp(fOrientation == B_VERTICAL ? where.y : where.x, fMin, fMax);
  if (value == fValue) return;
  fValue = value;
  Invalidate();
}

void BScrollBar::SetRange(float min, float max) {
  // fMin must not exceed fMax, because std::clamp requires ordered limits.
  if (min > max) std::swap(min, max);
  fMin = min;
  fMax = max;
  Invalidate();
  // SetValue does the clamping and also scrolls the target to the new limit. A value still inside
  // the range causes no scrolling.
  if (fValue < min || fValue > max) SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const {
  if (min != nullptr) *min = fMin;
  if (max != nullptr) *max = fMax;
}

void BScrollBar::SetProportion(float proportion) {
  fProportion = std::clamp(proportion, 0.0f, 1.0f);
  Invalidate();
}

float BScrollBar::Proportion() const { return fProportion; }

void BScrollBar::SetSteps(float smallStep, float largeStep) {
  fSmallStep = std::max(0.0f, smallStep);
  fLargeStep = std::max(0.0f, largeStep);
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const {
  if (smallStep != nullptr) *smallStep = fSmallStep;
  if (largeStep != nullptr) *largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target) { fTarget = target; }

// Searches below the bar's parent first and then the whole window, so a nearby view wins over one
// of the same name elsewhere. A null name, or one not found, leaves the bar without a target.
void BScrollBar::SetTarget(const char* targetName) {
  BView* root = Parent();
  fTarget = root != nullptr && targetName != nullptr ? root->FindView(targetName) : nullptr;
  if (fTarget == nullptr && Window() != nullptr && targetName != nullptr)
    fTarget = Window()->FindView(targetName);
}

BView* BScrollBar::Target() const { return fTarget; }
orientation BScrollBar::Orientation() const { return fOrientation; }

// ---- geometry ----

float BScrollBar::Along(BPoint point) const { return fOrientation == B_VERTICAL ? point.y : point.x; }

BRect BScrollBar::_ArrowFrame(int which) const {
  BRect b = Bounds();
  if (fOrientation == B_VERTICAL) {
    // With inclusive edges a size of Width() makes the arrow square: a bar 15 pixels wide has a
    // Width() of 14 and an arrow covering rows 0 to 14.
    float size = b.Width();
    return which == 0 ? BRect(b.left, b.top, b.right, b.top + size)
                      : BRect(b.left, b.bottom - size, b.right, b.bottom);
  }
  float size = b.Height();
  return which == 0 ? BRect(b.left, b.top, b.left + size, b.bottom)
                    : BRect(b.right - size, b.top, b.right, b.bottom);
}

// For a vertical bar with bounds (0, 0, 14, 199) the thickness is 15 and the total 200, so the
// track starts at 15 and is 170 long. A proportion of 0.5 then gives a knob of 85, if proportional
// knobs are on.
void BScrollBar::TrackGeometry(float* start, float* length, float* knob) const {
  BRect b = Bounds();
  float thickness = fOrientation == B_VERTICAL ? b.Width() + 1 : b.Height() + 1;
  float total = fOrientation == B_VERTICAL ? b.Height() + 1 : b.Width() + 1;
  *start = (fOrientation == B_VERTICAL ? b.top : b.left) + thickness;
  *length = std::max(0.0f, total - 2 * thickness);
  scroll_bar_info info;
  get_scroll_bar_info(&info);
  // The minimum gives way to a short track, so the knob cannot be longer than the space between
  // the arrows.
  float minimum = std::min<float>(static_cast<float>(info.min_knob_size), *length);
  float size = minimum;
  if (info.proportional && fProportion > 0) size = std::max(minimum, *length * fProportion);
  *knob = std::min(size, *length);
}

BRect BScrollBar::_KnobFrame() const {
  float start, length, knob;
  TrackGeometry(&start, &length, &knob);
  float span = fMax - fMin;
  // The knob travels only length - knob pixels. In a track of 170 from 15 with a knob of 85, value
  // 50 of 0 to 100 gives an offset of 42.5, so the knob covers 57 to 141. An empty range keeps it
  // at the start.
  float offset = span > 0 ? (fValue - fMin) / span * (length - knob) : 0;
  BRect b = Bounds();
  float from = std::floor(start + offset);
  float to = from + knob - 1;
  return fOrientation == B_VERTICAL ? BRect(b.left, from, b.right, to)
                                    : BRect(from, b.top, to, b.bottom);
}

// The arrows are tested first and answer even when the range is empty; the track then answers
// kNone. Otherwise any place beside the knob is a page click towards the pointer.
BScrollBar::Part BScrollBar::PartAt(BPoint where) const {
  if (_ArrowFrame(0).Contains(where)) return Part::kDecrease;
  if (_ArrowFrame(1).Contains(where)) return Part::kIncrease;
  BRect knob = _KnobFrame();
  if (fMax <= fMin) return Part::kNone;
  if (knob.Contains(where)) return Part::kKnob;
  return Along(where) < Along(knob.LeftTop()) ? Part::kPageDecrease : Part::kPageIncrease;
}

// Steps may overshoot freely because SetValue clamps. kKnob and kNone do nothing, so a repeat
// message that arrives after release has no effect.
void BScrollBar::DoPart(Part part) {
  switch (part) {
    case Part::kDecrease: SetValue(fValue - fSmallStep); break;
    case Part::kIncrease: SetValue(fValue + fSmallStep); break;
    case Part::kPageDecrease: SetValue(fValue - fLargeStep); break;
    case Part::kPageIncrease: SetValue(fValue + fLargeStep); break;
    default: break;
  }
}

// ---- drawing ----

void BScrollBar::Draw(BRect) {
  BRect b = Bounds();
  bool enabled = fMax > fMin;
  SetHighColor(kBevelShadow);
  StrokeRect(b);
  for (int which = 0; which < 2; which++) {
    BRect arrow = _ArrowFrame(which).InsetByCopy(1, 1);
    SetHighColor(kPanelColor);
    FillRect(arrow);
    DrawBevel(this, arrow, !(fPressed == (which == 0 ? Part::kDecrease : Part::kIncrease)));
    int direction = fOrientation == B_VERTICAL ? (which == 0 ? 2 : 3) : (which == 0 ? 0 : 1);
    DrawArrow(this, arrow, direction, enabled ? kTextColor : kDisabledTextColor);
  }
  if (!enabled) return;
  BRect knob = _KnobFrame();
  if (fOrientation == B_VERTICAL)
    knob.InsetBy(1, 0);
  else
    knob.InsetBy(0, 1);
  SetHighColor(kKnobColor);
  FillRect(knob);
  DrawBevel(this, knob, true);
  SetHighColor(kBevelDark);
  // The dark rim lies one pixel outside the knob and is cut to the bounds so that it stays within
  // the bar.
  StrokeRect(knob.InsetByCopy(-1, -1) & b);
}

// ---- the mouse ----

void BScrollBar::MouseDown(BPoint where) {
  fPressed = PartAt(where);
  if (fPressed == Part::kNone) return;
  if (fPressed == Part::kKnob) {
    // Remembers where in the knob it was grabbed, so that it does not jump to the pointer on the
    // first move.
    fGrabOffset = Along(where) - Along(_KnobFrame().LeftTop());
    return;
  }
  // The first step happens at once; the thread started below adds further ones only after its
  // initial wait.
  DoPart(fPressed);
  Invalidate();
  StartRepeat();
}

void BScrollBar::MouseUp(BPoint) {
  StopRepeat();
  if (fPressed != Part::kNone) Invalidate();
  fPressed = Part::kNone;
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*) {
  if (fPressed != Part::kKnob) return;
  float start, length, knob;
  TrackGeometry(&start, &length, &knob);
  // A knob that fills the track has nowhere to go, and the division below would be by zero.
  if (length <= knob) return;
  float offset = Along(where) - fGrabOffset - start;
  // The inverse of _KnobFrame. With a start of 15, a length of 170 and a knob of 85, a pointer at
  // 100 grabbed 10 into the knob gives 75 / 85 of the range, so 0 to 100 yields 88 after rounding.
  SetValue(fMin + offset / (length - knob) * (fMax - fMin));
}

// The press is dropped too, since the MouseUp that would end it may not reach a detached bar.
void BScrollBar::DetachedFromWindow() {
  StopRepeat();
  fPressed = Part::kNone;
  BView::DetachedFromWindow();
}

void BScrollBar::MessageReceived(BMessage* message) {
  switch (message->what) {
    case kRepeatCode:
      // A page click stops once the knob has come under the pointer.
      if (fPressed == Part::kPageDecrease || fPressed == Part::kPageIncrease) {
        BPoint where;
        uint32 buttons = 0;
        GetMouse(&where, &buttons, false);
        // Skips this step only; the thread goes on, so paging resumes if the pointer moves further
        // along the track in the same direction.
        if (PartAt(where) != fPressed) break;
      }
      DoPart(fPressed);
      break;
    case B_MOUSE_WHEEL_CHANGED: {
      float delta = 0;
      message->FindFloat(fOrientation == B_VERTICAL ? "be:wheel_delta_y" : "be:wheel_delta_x",
                         &delta);
      // The wheel moves in small steps, so a small step of 0 makes it do nothing.
      SetValue(fValue + delta * fSmallStep * kPlatformWheelStepsPerNotch);
      break;
    }
    default: BView::MessageReceived(message); break;
  }
}

void BScrollBar::StartRepeat() {
  // An earlier thread must be joined first, because assigning to a joinable std::thread ends the
  // program.
  StopRepeat();
  // Without a window there is no message loop to receive the repeats.
  if (Window() == nullptr) return;
  BMessenger target(this);
  {
    std::lock_guard<std::mutex> lock(fRepeatLock);
    fRepeatStop = false;
  }
  fRepeater = std::thread([this, target] {
    std::unique_lock<std::mutex> lock(fRepeatLock);
    auto wait = kFirstRepeat;
    // The lock is released while waiting, which lets StopRepeat set the flag. Testing the flag in
    // the predicate means that a wake-up sent before the wait begins is not lost.
    while (!fRepeatWake.wait_for(lock, wait, [this] { return fRepeatStop; })) {
      target.SendMessage(kRepeatCode);
      wait = kRepeat;
    }
  });
}

// Does nothing when no thread runs, so it can be called repeatedly. Once it returns the thread has
// ended and posts no more messages, though one already queued may still arrive.
void BScrollBar::StopRepeat() {
  if (!fRepeater.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(fRepeatLock);
    fRepeatStop = true;
  }
  fRepeatWake.notify_all();
  fRepeater.join();
}
