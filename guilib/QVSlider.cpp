// The slider: knob geometry from the value and the view share, dragging and
// paging with the container's mouse-hold calls, arrow keys, and the value
// published to the bound attribute.
#include "QVSlider.h"

#include <cmath>
#include <string>

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVNumeric.h"
#include "private/QVBoundValues.h"

using tessaline_detail::PublishBound;
using tessaline_detail::PublishValue;
using tessaline_detail::ReceivedValue;
using tessaline_detail::SendValue;

namespace {
constexpr int32 kKnobThickness = 15;
constexpr char kLeftArrow = 0x1C;
constexpr char kRightArrow = 0x1D;
constexpr uint32 kModifierMask = 0x7;

// std::fmax drops a NaN operand, so a NaN value comes out as low, not as NaN.
template <typename T>
T Clamp(T value, T low, T high)
{
  // With low above high the result is high, as the range setters allow.
  return std::fmin(std::fmax(value, low), high);
}
}  // namespace

QVSlider::QVSlider(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetNavigable(true);
  SetFrameType(QV_FRAME_THIN_SUNKEN);
  // DrawSlider paints the whole inside itself, trough and knob, so no background is needed beneath
  // it.
  SetBackgroundPen(QV_PEN_NONE);
}

QVSlider::~QVSlider() = default;

void QVSlider::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

// Values.

float QVSlider::CurrentValue()
{
  // Snapping happens only on reading. fRaw keeps the unsnapped value, so steps finer than fModula
  // still add up. A zero, negative or NaN fModula turns snapping off.
  if (!(fModula > 0)) return fRaw;
  return QV_FloatModula(fRaw, fModula);
}

float QVSlider::ViewValue() { return fView; }
float QVSlider::MinValue() { return fMinimum; }
float QVSlider::MaxValue() { return fMaximum; }
float QVSlider::SmallStep() { return fSmallStep; }
float QVSlider::LargeStep() { return fLargeStep; }
bool QVSlider::Continous() { return fContinuous; }
float QVSlider::ModulaValue() { return fModula; }

void QVSlider::SetCurrentValue(float value, bool redraw)
{
  float clamped = Clamp(value, fMinimum, fMaximum);
  // The comparison comes after clamping, so a request beyond a limit the slider already sits at
  // neither publishes nor redraws.
  if (clamped == fRaw) return;
  fRaw = clamped;
  PublishValue(this, fRaw);
  if (redraw) RedrawSelf();
}

void QVSlider::PublishBound(const char* field, float value)
{
  // The qualified name is required: inside the class the plain name finds this two-argument
  // method, which hides the three-argument function.
  tessaline_detail::PublishBound(this, field, value);
}

void QVSlider::SetViewValue(float value, bool redraw)
{
  if (value == fView) return;
  fView = value;
  PublishBound("ViewValue", ViewValue());
  if (redraw) RedrawSelf();
}

void QVSlider::SetMinValue(float value, bool redraw)
{
  // An unchanged limit stops here, so a value arriving through DS_EventReceived that is already
  // set is not published again. fRaw is not moved into the new range; KnobRect bounds the drawn
  // position instead.
  if (value == fMinimum) return;
  fMinimum = value;
  PublishBound("MinValue", MinValue());
  if (redraw) RedrawSelf();
}

void QVSlider::SetMaxValue(float value, bool redraw)
{
  if (value == fMaximum) return;
  fMaximum = value;
  PublishBound("MaxValue", MaxValue());
  if (redraw) RedrawSelf();
}

void QVSlider::SetSmallStep(float step) { fSmallStep = step; }
void QVSlider::SetLargeStep(float step) { fLargeStep = step; }

// Draws trough and knob at once under the lock, without the frame, and resets the knob state. It
// does nothing when the gadget is hidden or folded or when the lock fails.
void QVSlider::RedrawKnob()
{
  if (IsHidden() || IsFolded()) return;
  if (!Lock()) return;
  fKnobState = 0;
  DrawSlider(0);
  Sync();
  Unlock();
}

void QVSlider::IncValue(bool large, bool redraw)
{
  // Only the upper limit is tested: 9.5 plus a step of 1 with a maximum of 10 gives 10. Invoke
  // follows even when the limit left the value unchanged.
  fRaw = std::fmin(fRaw + (large ? fLargeStep : fSmallStep), fMaximum);
  Invoke(nullptr);
  if (redraw) RedrawKnob();
}

void QVSlider::DecValue(bool large, bool redraw)
{
  fRaw = std::fmax(fRaw - (large ? fLargeStep : fSmallStep), fMinimum);
  Invoke(nullptr);
  if (redraw) RedrawKnob();
}

void QVSlider::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // Removing the old entry first leaves a reused message with a single Source pointer. The value
    // below is sent even when there is no message.
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  const float value = CurrentValue();
  SendValue(this, value);
}

void QVSlider::DS_EventReceived(uint32 touched)
{
  if (touched & DS_MESSAGE_DATA) {
    BMessage message;
    if (DS_MessageData(&message) == 0) {
      float value;
      // Each field is optional, and one that is absent leaves its setting alone. The setters
      // redraw only on a real change.
      if (message.FindFloat("MinValue", &value) == B_OK) SetMinValue(value, true);
      if (message.FindFloat("MaxValue", &value) == B_OK) SetMaxValue(value, true);
      if (message.FindFloat("ViewValue", &value) == B_OK) SetViewValue(value, true);
    }
  }
  float value;
  if (ReceivedValue(this, touched, &value)) {
    // Assigned directly rather than through SetCurrentValue, so a received value is not published
    // back. It is not clamped here either.
    fRaw = value;
    RedrawSelf();
  }
}

// Geometry.

QVRect<int32> QVSlider::Inner()
{
  return CutFrame(Frame());
}

QVPoint<int32> QVSlider::MinKnobSize()
{
  scroll_bar_info info;
  // n is the knob's length along the travel, 15 unless the system's scroll bar settings can be
  // read. The thickness across the travel stays 15.
  int32 n = kKnobThickness;
  if (get_scroll_bar_info(&info) == B_OK) n = info.min_knob_size;
  return Orientation() == 1 ? QVPoint<int32>(kKnobThickness, n)
                            : QVPoint<int32>(n, kKnobThickness);
}

// Maps value and view share to pixels. With an inside from 0 to 100, a view of 0.2, a range of 0
// to 10, fRaw at 5 and a minimum length of 15, the knob is 20 long, its centre is 10 + 80 * 0.5 =
// 50, and it spans 40 to 60. MouseHold does the inverse, so the two must change together.
QVRect<int32> QVSlider::KnobRect()
{
  const QVRect<int32> inner = Inner();
  const bool vertical = Orientation() == 1;
  const float range = std::fabs(fMinimum - fMaximum);
  const float position = std::fmax(0.0f, std::fmin(range, fRaw - fMinimum));
  const QVPoint<int32> minimum = MinKnobSize();
  const float start = vertical ? float(inner.top) : float(inner.left);
  const float track = vertical ? float(inner.bottom - inner.top) : float(inner.right - inner.left);
  // The cap at the track comes last, so in a very short slider the knob shrinks below its minimum
  // size instead of sticking out.
  const float length =
      std::fmin(std::fmax(track * fView, float(vertical ? minimum.y : minimum.x)), track);
  // An empty range has no ratio: the knob sits at the start.
  const float ratio = range > 0 ? position / range : 0;
  float centre = length * 0.5f;
  if (ratio > 0) centre += (track - length) * ratio;
  const int32 low = int32(start + centre - length * 0.5f + 0.5f);
  const int32 high = int32(start + centre + length * 0.5f + 0.5f);
  if (vertical) return QVRect<int32>(inner.left, low, inner.right, high);
  return QVRect<int32>(low, inner.top, high, inner.bottom);
}

QVPoint<int32> QVSlider::MinSize()
{
  const QVPoint<int32> k = MinKnobSize();
  const QVRect<int32> insets = FrameRect();
  // Along the travel there is room for two smallest knobs, so the smallest knob can still move at
  // the minimum size.
  if (Orientation() == 1) return QVPoint<int32>(k.x, 2 * k.y + insets.top + insets.bottom);
  return QVPoint<int32>(2 * k.x + insets.left + insets.right, k.y);
}

QVPoint<int32> QVSlider::MaxSize()
{
  const QVPoint<int32> k = MinKnobSize();
  const QVRect<int32> insets = FrameRect();
  const QVPoint<int32> unbounded(insets.left + insets.right + kMaxExtent,
                                 insets.top + insets.bottom + kMaxExtent);
  QVBase* parent = Parent();
  // A slider without a parent, or inside a parent of type "Slider", may grow both ways. Elsewhere
  // it grows only along its travel. The std::string makes this a comparison of text, not of
  // pointers.
  if (parent == nullptr || std::string(parent->GadgetType()) == "Slider") return unbounded;
  if (Orientation() == 1) return QVPoint<int32>(k.x, unbounded.y);
  return QVPoint<int32>(unbounded.x, k.y);
}

const char* QVSlider::GadgetType()
{
  return "Slider";
}

// Drawing.

void QVSlider::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  DrawSlider(fKnobState);
}

// Fills the trough on either side of the knob, skipping a side with no length, and then draws the
// knob last so that it covers any edge they share.
void QVSlider::DrawSlider(qv_frame_state state)
{
  if (IsHidden() || IsFolded()) return;
  const QVRect<int32> inner = Inner();
  const QVRect<int32> knob = KnobRect();
  if (Orientation() == 1) {
    if (knob.top > inner.top) DrawContainer(QVRect<int32>(inner.left, inner.top, inner.right, knob.top));
    if (inner.bottom > knob.bottom)
      DrawContainer(QVRect<int32>(knob.left, knob.bottom, inner.right, inner.bottom));
  } else {
    if (knob.left > inner.left) DrawContainer(QVRect<int32>(inner.left, inner.top, knob.left, knob.bottom));
    if (inner.right > knob.right)
      DrawContainer(QVRect<int32>(knob.right, knob.top, inner.right, inner.bottom));
  }
  // The low four bits come from the caller and the next eight from the frame: state 0x1 with frame
  // state 0x123 gives 0x121.
  DrawKnob(knob, (state & 0x0f) | (FrameState() & 0xff0));
}

void QVSlider::DrawContainer(QVRect<int32> r)
{
  SetHighPen(QV_PEN_BG_SLIDER);
  FillRect(r);
}

QVRect<int32> QVSlider::DrawKnobBody(QVRect<int32> r, qv_frame_state state)
{
  // A disabled slider replaces the whole state, so neither press nor focus shows on its knob.
  DrawFrame(r, QV_FRAME_OUTLINED, IsEnabled() ? state : qv_frame_state(QV_STATE_DISABLED));
  const QVRect<int32> inside = CutFrame(r, QV_FRAME_OUTLINED);
  SetHighPen(QV_PEN_BG_BUTTON);
  if (inside.IsValid()) FillRect(inside);
  return inside;
}

void QVSlider::DrawKnob(QVRect<int32> r, qv_frame_state state)
{
  const QVRect<int32> inside = DrawKnobBody(r, state);
  if (!IsEnabled()) return;
  const int32 cx = (inside.right - inside.left) / 2;
  const int32 cy = (inside.bottom - inside.top) / 2;
  // The grip reaches one pixel either side of the centre: an inside from 10 to 22 gives cx = 6 and
  // a grip from 15 to 17.
  QVRect<int32> grip(inside.left + cx - 1, inside.top + cy - 1, inside.left + cx + 1,
                     inside.top + cy + 1);
  if (state == QV_STATE_DOWN) grip = QVRect<int32>(grip.left + 1, grip.top + 1, grip.right + 1, grip.bottom + 1);
  DrawGrip(grip);
}

void QVSlider::DrawGrip(QVRect<int32> grip)
{
  // Two grooves across the direction of travel with a lit ridge between
  // them, as grip marks are cut into a knob: a symmetric mark. A sunken
  // dimple this small (dark above and left only) read as a stray "r".
  const bool vertical = Orientation() == 1;
  SetHighPen(QV_PEN_DARK);
  if (vertical) {
    HLine(grip.left, grip.top, grip.right);
    HLine(grip.left, grip.bottom, grip.right);
  } else {
    VLine(grip.left, grip.top, grip.bottom);
    VLine(grip.right, grip.top, grip.bottom);
  }
  SetHighPen(QV_PEN_SHINE);
  if (vertical)
    HLine(grip.left, grip.top + 1, grip.right);
  else
    VLine(grip.left + 1, grip.top, grip.bottom);
}

void QVSlider::FocusChanged(bool focused)
{
  // Only the focus bit changes; the other frame state bits are kept.
  SetFrameState(focused ? FrameState() | QV_STATE_FOCUSED : FrameState() & ~QV_STATE_FOCUSED);
  RedrawSelf();
}

// Mouse and keys.

void QVSlider::Page()
{
  // The direction was fixed by MouseDown, so repeated paging keeps going the same way even after
  // the knob has passed the pointer.
  if (fPagingDown)
    fRaw = std::fmax(fRaw - fLargeStep, fMinimum);
  else
    fRaw = std::fmin(fRaw + fLargeStep, fMaximum);
}

bool QVSlider::MouseDown(QVPoint<int32> point, uint32, int32)
{
  if (!IsEnabled()) return false;
  if (Lock()) {
    // With a view of exactly 1 everything is in view, and a press neither drags nor pages.
    if (fView != 1.0f) {
      const QVRect<int32> inner = Inner();
      QVRect<int32> knob = KnobRect();
      const bool vertical = Orientation() == 1;
      if (knob.Contains(point)) {
        fKnobState = 0;
        DrawSlider(0);
        fDragging = true;
        knob = KnobRect();
        // The distance from the pointer to the knob's far edge is kept through the drag, so the
        // knob does not jump under the pointer. A knob from 40 to 60 pressed at 45 gives 15.
        if (vertical)
          fGrabY = float(knob.bottom - point.y);
        else
          fGrabX = float(knob.right - point.x);
        SetHoldType(0);
      } else {
        fDragging = false;
        if (inner.Contains(point) && (Orientation() == 0 || vertical)) {
          fPagingDown = vertical ? point.y < knob.top : point.x < knob.left;
          Page();
          Invoke(nullptr);
          fKnobState = 0;
          DrawSlider(0);
        }
        SetHoldType(1);
      }
    }
    Sync();
    Unlock();
  }
  // The baseline for MouseHold, which redraws and reports a drag only once fRaw differs from it.
  fReported = fRaw;
  return true;
}

void QVSlider::MouseHold(QVPoint<int32> point, uint32)
{
  const QVRect<int32> inner = Inner();
  const bool vertical = Orientation() == 1;
  if (!vertical && Orientation() != 0) return;
  if (!fDragging) {
    // Paging pauses while the pointer is outside the slider and resumes when it returns.
    if (!inner.Contains(point)) return;
    Page();
    Invoke(nullptr);
    RedrawKnob();
    return;
  }
  // Where the knob's far edge should now be. Past either end of the track the value goes straight
  // to that limit.
  const float edge = vertical ? point.y + fGrabY : point.x + fGrabX;
  const float start = vertical ? float(inner.top) : float(inner.left);
  const float end = vertical ? float(inner.bottom) : float(inner.right);
  if (edge < start) {
    fRaw = fMinimum;
  } else if (edge > end) {
    fRaw = fMaximum;
  } else {
    const QVRect<int32> knob = KnobRect();
    const float track = end - start;
    const float knobLength = float(vertical ? knob.bottom - knob.top : knob.right - knob.left);
    const float travel = track - knobLength;
    // A knob that fills the track has no travel: the value cannot move.
    if (travel > 0) {
      // Measured back from the maximum, since edge is the far end of the knob. With the track 100
      // long, a knob of 20, a range of 0 to 10 and edge at 70, the value is 10 - (30 / 80) * 10 =
      // 6.25.
      const float value =
          fMaximum - ((track - (edge - start)) / travel) * std::fabs(fMinimum - fMaximum);
      fRaw = Clamp(value, fMinimum, fMaximum);
    }
  }
  if (fRaw != fReported) {
    RedrawKnob();
    // Without fContinuous the drag only moves the knob, and the invocation waits for MouseUp.
    if (fContinuous) Invoke(nullptr);
    fReported = fRaw;
  }
}

void QVSlider::MouseUp(QVPoint<int32>)
{
  fDragging = false;
  RedrawKnob();
  // Runs after every release, whether or not the value changed, so a drag that is not continuous
  // still reports its final value.
  Invoke(nullptr);
}

bool QVSlider::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // Arrows count only with none of the three masked modifier bits set. They lower and raise the
  // value whatever the orientation, and any other key goes to the base class.
  if ((modifiers & kModifierMask) == 0 && IsEnabled() && bytes != nullptr) {
    if (bytes[0] == kLeftArrow) {
      DecValue(false, true);
      return true;
    }
    if (bytes[0] == kRightArrow) {
      IncValue(false, true);
      return true;
    }
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}
