// The pop-up slider: the slider in its own borderless window, opened under
// the pointer by a press on the small button and driven by the held button
// until the release closes it again.
#include "QVPopSlider.h"

#include <algorithm>
#include <cmath>

#include "Message.h"
#include "OS.h"
#include "QVContainer.h"
#include "QVIconManager.h"
#include "QVNumeric.h"
#include "QVWindow.h"
#include "Screen.h"
#include "private/QVBoundValues.h"

using tessaline_detail::ReceivedValue;
using tessaline_detail::SendValue;

namespace {
// The two codes run between the slider and its button. The owner gets the button's own message
// instead, see QVPopSlider::MessageReceived().
constexpr uint32 kHeldCode = 'MSHD';
constexpr uint32 kReleasedCode = 'MSUP';
// The slider's length along its travel, and also the greatest height of the button.
constexpr int32 kTrackLength = 128;
constexpr int32 kButtonWidth = 13;
// The pause after each change while held, so a fast drag does not flood
// the owner's window with changes.
constexpr bigtime_t kChangePause = 8000;
constexpr qv_window_look kPopUpLook = qv_window_look(19);
constexpr qv_window_feel kPopUpFeel = qv_window_feel(4);

float Snapped(float value, float modula)
{
  // Written as a negated test so that a NaN step ends up here with zero and negative ones: all of
  // them mean no snapping.
  if (!(modula > 0)) return value;
  return QV_FloatModula(value, modula);
}
}  // namespace

// --- the slider in the pop-up -------------------------------------------------------------

QVPopSliderSlider::QVPopSliderSlider() : QVControl(nullptr, 0)
{
  SetFrameType(QV_FRAME_THIN_RAISED);
  SetBackgroundPen(QV_PEN_BG_BUTTON);
  // Size, track and drawing all work from fKnobSize. A missing icon is passed over in Draw(), and
  // the groove still appears.
  fKnob = QVIconManager::GetIcon("Crystal", fKnobSize, QV_ICON_NORMAL);
}

QVPopSliderSlider::~QVPopSliderSlider() = default;

const char* QVPopSliderSlider::GadgetType()
{
  return "PopSlider";
}

QVPoint<int32> QVPopSliderSlider::MinSize()
{
  // The knob's size is rounded down to even and gets two pixels of margin on both sides: a knob 15
  // wide gives 14 + 4 = 18.
  if (Orientation() == 1) return QVPoint<int32>((fKnobSize.x & ~1) + 4, kTrackLength);
  return QVPoint<int32>(kTrackLength, (fKnobSize.y & ~1) + 4);
}

QVPoint<int32> QVPopSliderSlider::MaxSize()
{
  return MinSize();
}

// Gives the first and last position of the knob's centre, so that the whole knob stays inside the
// two-pixel margin. A horizontal frame from 0 to 127 with a knob 14 wide gives 2 + 7 = 9 and 127 -
// 2 - 7 = 118.
void QVPopSliderSlider::Track(int32* a, int32* b)
{
  const QVRect<int32> f = Frame();
  if (Orientation() == 1) {
    *a = f.top + 2 + fKnobSize.y / 2;
    *b = f.bottom - 2 - fKnobSize.y / 2;
  } else {
    *a = f.left + 2 + fKnobSize.x / 2;
    *b = f.right - 2 - fKnobSize.x / 2;
  }
}

int32 QVPopSliderSlider::KnobCentre()
{
  int32 a, b;
  Track(&a, &b);
  const int32 travel = b - a - 1;
  const float range = fMaximum - fMinimum;
  // An empty range has no ratio: the knob sits at the track's start.
  if (range == 0 || !std::isfinite(range)) return a;
  // A vertical slider has its maximum at the top, so its share counts down from the maximum. On a
  // horizontal track from 9 to 118 the travel is 108, and the value 25 in a range of 0 to 100
  // lands at 9 + 27 = 36. MouseHold() does the reverse sum, so the two must change together.
  const float share = Orientation() == 1 ? (fMaximum - fValue) / range : (fValue - fMinimum) / range;
  return a + int32(share * float(travel));
}

void QVPopSliderSlider::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const int32 orientation = Orientation();
  if (orientation != 0 && orientation != 1) return;
  const QVRect<int32> f = Frame();
  const int32 w2 = fKnobSize.x / 2;
  const int32 h2 = fKnobSize.y / 2;
  int32 a, b;
  Track(&a, &b);
  const int32 knob = KnobCentre();
  if (orientation == 0) {
    // The groove is three pixels thick around row f.top + 2 + h2, the middle of a knob drawn at
    // f.top + 2. The line filled below is its one-pixel inside.
    DrawFrame(QVRect<int32>(a, f.top + h2 + 1, b, f.top + h2 + 3), QV_FRAME_THIN_RAISED, 1);
    SetHighPen(QV_PEN_BG_LOW);
    FillRect(QVRect<int32>(a + 1, f.top + h2 + 2, b - 1, f.top + h2 + 2));
    if (fKnob != nullptr) DrawRaster(fKnob, QVPoint<int32>(knob - w2, f.top + 2));
  } else {
    DrawFrame(QVRect<int32>(f.left + w2 + 1, a, f.left + w2 + 3, b), QV_FRAME_THIN_RAISED, 1);
    SetHighPen(QV_PEN_BG_LOW);
    FillRect(QVRect<int32>(f.left + w2 + 2, a + 1, f.left + w2 + 2, b - 1));
    if (fKnob != nullptr) DrawRaster(fKnob, QVPoint<int32>(f.left + 2, knob - h2));
  }
}

// Along the slider a press counts between the ends of the track; across it the whole frame counts.
bool QVPopSliderSlider::MouseDown(QVPoint<int32> point, uint32, int32)
{
  const QVRect<int32> f = Frame();
  int32 a, b;
  Track(&a, &b);
  if (Orientation() == 1) return f.left <= point.x && point.x <= f.right && a <= point.y && point.y <= b;
  return a <= point.x && point.x <= b && f.top <= point.y && point.y <= f.bottom;
}

// Starts a drag whose press happened on the button and not on the slider. The pointer and the edge
// are given in the pop-up's coordinates. Range, value, orientation and frame must be settled by
// now, because the offset is measured from KnobCentre().
void QVPopSliderSlider::Grab(int32 pointer, int32 edge)
{
  fGrabbed = true;
  fMoved = false;
  fPress = pointer;
  fOffset = pointer - KnobCentre();
  fEdge = edge;
}

void QVPopSliderSlider::MouseHold(QVPoint<int32> point, uint32)
{
  int32 a, b;
  Track(&a, &b);
  const int32 travel = b - a - 1;
  // A frame too small for the knob leaves no travel to divide by.
  if (travel <= 0) return;
  const int32 along = Orientation() == 1 ? point.y : point.x;
  int32 knob = along;
  if (fGrabbed) {
    // A press without movement must not change the value. Once the pointer has moved, fMoved stays
    // set, so coming back to the press point counts as a position like any other.
    if (!fMoved && along == fPress) return;
    fMoved = true;
    // The knob keeps its distance from the pointer, which shrinks to
    // nothing as the pointer goes on to the edge it is ahead on.
    float offset = float(fOffset);
    // With the knob at 100, the press at 150 and the edge at 200, offset and room are both 50. At
    // 175 half the room is used, the offset falls to 25 and the knob stands at 150; at 200 both
    // meet. Going back to 120 is away from the edge, so the offset stays 50 and the knob goes to
    // 70. Without the shrinking, a pointer stopped by the screen's edge could not bring the knob
    // to the end of its track.
    const int32 room = fEdge - fPress;
    const int32 moved = along - fPress;
    if (fOffset != 0 && room != 0 && moved != 0 && (moved > 0) == (room > 0))
      offset *= std::fmax(0.0f, 1.0f - float(moved) / float(room));
    knob = along - int32(std::lround(offset));
  }
  float v;
  // Beyond the ends of the track r leaves the range 0 to 1, and the clamp below brings the value
  // back to the limits.
  const float r = float(knob - a) / float(travel);
  if (Orientation() == 1) {
    v = fMaximum - (fMaximum - fMinimum) * r;
  } else {
    v = fMinimum + (fMaximum - fMinimum) * r;
  }
  v = std::fmax(fMinimum, std::fmin(fMaximum, v));
  if (v == fValue) return;
  // Stored before the message goes out, because the button's Value() reads this field when the
  // owner asks for it.
  fValue = v;
  BMessage held(kHeldCode);
  Invoke(&held);
  RedrawSelf();
  // The pause is 8000 microseconds, so at most about 125 changes a second leave the slider.
  snooze(kChangePause);
}

// Reports the release and leaves the closing to the button, since this slider sits in the very
// window that has to go.
void QVPopSliderSlider::MouseUp(QVPoint<int32>)
{
  fGrabbed = false;
  BMessage released(kReleasedCode);
  Invoke(&released);
}

// --- the pop slider button ----------------------------------------------------------------

QVPopSlider::QVPopSlider(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetFrameType(QV_FRAME_THIN_RAISED);
  SetBackgroundPen(QV_PEN_BG_BUTTON);
  fSlider = new QVPopSliderSlider();
  fSlider->SetTarget(this, nullptr);
  // The group with the slider outlives the single pop-up. It moves into a new window at each press
  // and is taken out again at the release, so range and value last while nothing is open.
  fGroup = new QVControl(nullptr, 0);
  fGroup->AddChild(fSlider, nullptr);
}

QVPopSlider::~QVPopSlider()
{
  if (fWindow != nullptr) {
    // The group stays in the closing window, which takes it and the
    // slider with it.
    if (fWindow->Lock()) {
      // Quit() is called with the lock held, as a looper requires, and gives it up itself. After a
      // refusal the lock has to be returned here.
      if (fWindow->QuitRequested()) {
        fWindow->Quit();
      } else {
        fWindow->Unlock();
      }
    }
    return;
  }
  // Closed: nothing else owns the group.
  delete fGroup;
}

const char* QVPopSlider::GadgetType()
{
  return "PopSlider";
}

QVPoint<int32> QVPopSlider::MinSize()
{
  return QVPoint<int32>(kButtonWidth, kButtonWidth);
}

QVPoint<int32> QVPopSlider::MaxSize()
{
  return QVPoint<int32>(kButtonWidth, kTrackLength);
}

void QVPopSlider::SetMinValue(float value)
{
  fSlider->fMinimum = value;
  fSlider->RedrawSelf();
}

void QVPopSlider::SetMaxValue(float value)
{
  fSlider->fMaximum = value;
  fSlider->RedrawSelf();
}

// Limits and value are stored as given and in any order; nothing here fits one to the other. A
// drag does clamp to the limits.
void QVPopSlider::SetValue(float value)
{
  fSlider->fValue = value;
  fSlider->RedrawSelf();
}

float QVPopSlider::MinValue() const { return fSlider->fMinimum; }
float QVPopSlider::MaxValue() const { return fSlider->fMaximum; }
// Snapping happens on reading. The slider keeps the exact value, so the knob follows the pointer
// smoothly while the owner sees steps.
float QVPopSlider::Value() const { return Snapped(fSlider->fValue, fSlider->fModula); }
void QVPopSlider::SetModulaValue(float modula) { fSlider->fModula = modula; }

void QVPopSlider::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  const float value = Value();
  SendValue(this, value);
}

void QVPopSlider::DS_EventReceived(uint32 events)
{
  float value;
  // The value is filled in when the call returns true and must not be used otherwise. Setting it
  // sends no message to the owner, so a bound change does not pass for one made by the user.
  if (ReceivedValue(this, events, &value)) SetValue(value);
}

void QVPopSlider::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const int32 orientation = Orientation();
  if (orientation != 0 && orientation != 1) return;
  const QVRect<int32> inner = CutFrame(Frame());
  // Half the inner size, to which the triangle's corners are relative. With an inner frame from 0
  // to 10, cx and cy are 5, and the arrow points right from column 3 to column 6 over rows 2 to 8.
  const int32 cx = (inner.right - inner.left + 1) / 2;
  const int32 cy = (inner.bottom - inner.top + 1) / 2;
  SetHighPen(QV_PEN_DARK);
  FillTriangle(QVPoint<int32>(inner.left + cx - 2, inner.top + cy - 3),
               QVPoint<int32>(inner.left + cx + 1, inner.top + cy),
               QVPoint<int32>(inner.left + cx - 2, inner.top + cy + 3), 0);
}

bool QVPopSlider::MouseDown(QVPoint<int32> point, uint32, int32)
{
  if (!IsEnabled()) return true;
  // A pop-up left open (its window could not be locked at the release)
  // still holds the group: it closes before another opens.
  if (fWindow != nullptr) ClosePopUp();
  // The old window is still there and still holds the group, so the press is taken without opening
  // a second one.
  if (fWindow != nullptr) return true;
  const int32 orientation = Orientation();
  // Turned before KnobCentre() is asked below, which measures along the slider's orientation.
  fSlider->SetOrientation(orientation);

  fContainer = new QVContainer(QVRect<int32>(0, 0, 200, 200), "");
  fContainer->SetContent(fGroup);
  fWindow = new QVWindow(QVRect<int32>(0, 0, 200, 200), "", kPopUpLook, kPopUpFeel, 0, 0);
  fWindow->AddChild(fContainer);

  // Asked for once the group is in the window, since it is worked out from the slider's frame.
  const int32 k = fSlider->KnobCentre();
  const QVPoint<int32> pointer = ConvertToScreen(point);
  const QVRect<int32> frame = Frame();
  if (orientation == 0) {
    const QVPoint<int32> bottom = ConvertToScreen(QVPoint<int32>(frame.left, frame.bottom));
    // Puts the knob under the pointer, one pixel below the button: a pointer at 500 with the knob
    // at 36 places the window's left edge at 464. The vertical case does the same to the right of
    // the button.
    fWindow->MoveTo(float(pointer.x - k), float(bottom.y + 1));
  } else if (orientation == 1) {
    const QVPoint<int32> right = ConvertToScreen(QVPoint<int32>(frame.right, frame.top));
    fWindow->MoveTo(float(right.x + 1), float(pointer.y - k));
  }

  // Kept on the screen, left and top edges first.
  const BRect screen = BScreen().Frame();
  BRect place = fWindow->Frame();
  if (place.left < screen.left) place.OffsetBy(screen.left - place.left, 0);
  if (place.top < screen.top) place.OffsetBy(0, screen.top - place.top);
  if (place.right > screen.right) place.OffsetBy(screen.right - place.right, 0);
  if (place.bottom > screen.bottom) place.OffsetBy(0, screen.bottom - place.bottom);
  fWindow->MoveTo(place.left, place.top);
  // Where the pop-up was pushed, the knob is no longer under the pointer
  // (which is on the screen, whatever the press's window says).
  const int32 x = std::max(int32(screen.left), std::min(int32(screen.right), pointer.x));
  const int32 y = std::max(int32(screen.top), std::min(int32(screen.bottom), pointer.y));
  const QVPoint<int32> inside(x - int32(place.left), y - int32(place.top));
  if (orientation == 0) {
    // On a screen from 0 to 1023, a pointer at 1016 and a knob at 36 ask for a window at 980. If
    // it is 128 wide it is pushed back to 896. The pointer is then at 120 inside it, 84 ahead of
    // the knob, and the edge on that side is at 1023 - 896 = 127. Grab() gets the 120 and the 127.
    const bool ahead = inside.x > k;
    fSlider->Grab(inside.x, int32(ahead ? screen.right - place.left : screen.left - place.left));
  } else if (orientation == 1) {
    const bool ahead = inside.y > k;
    fSlider->Grab(inside.y, int32(ahead ? screen.bottom - place.top : screen.top - place.top));
  }

  fWindow->Show();
  // After Show() the window has its own thread, so the hold is started under its lock. The press
  // went to the button, so the slider has to be told to follow the held mouse.
  if (fWindow->Lock()) {
    fSlider->LaunchMouseHold();
    fWindow->Unlock();
  }
  return true;
}

// If the window cannot be locked everything stays as it is, and the next press tries again.
void QVPopSlider::ClosePopUp()
{
  if (fWindow == nullptr || !fWindow->Lock()) return;
  // Takes the group out before the window goes, which would otherwise take the slider with it and
  // leave nothing for the next press.
  fContainer->SetContent(nullptr);
  if (fWindow->QuitRequested()) {
    fWindow->Quit();
  } else {
    fWindow->Unlock();
  }
  // A null fWindow is the sign for "closed" that MouseDown() and the destructor go by.
  fWindow = nullptr;
  fContainer = nullptr;
}

void QVPopSlider::MessageReceived(BMessage* message)
{
  switch (message->what) {
    // Sent on for every change during a drag, so the owner follows it live. The release just
    // closes the pop-up and tells the owner nothing more.
    case kHeldCode:
      Invoke(nullptr);
      break;
    case kReleasedCode:
      ClosePopUp();
      break;
    default:
      break;
  }
}
