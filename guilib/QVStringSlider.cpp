// The string slider and its parts: the crystal slider's knob position from
// the snapped value, its drag, the tick scale, and the number entry kept in
// step with the knob.
#include "QVStringSlider.h"

#include <cmath>
#include <cstdio>

#include "Message.h"
#include "QVIconManager.h"
#include "QVNumeric.h"
#include "QVValueString.h"
#include "private/QVBoundValues.h"

using tessaline_detail::ReceivedValue;
using tessaline_detail::SendValue;
using tessaline_detail::PublishValue;

namespace {
// These codes tell the parent which of its two children sent a message.
constexpr uint32 kSliderCode = 'SLID';
constexpr uint32 kStringCode = 'STRG';
}  // namespace

// --- crystal slider -----------------------------------------------------------------------

QVCrystalSlider::QVCrystalSlider(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  fKnob = QVIconManager::GetIcon("Crystal", fKnobSize, QV_ICON_NORMAL);
}

QVCrystalSlider::~QVCrystalSlider() = default;

void QVCrystalSlider::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

float QVCrystalSlider::CurrentValue() const
{
  // The raw value is stored and snapping happens on reading, so changing the step later does not
  // lose precision. A step of zero, a negative one or NaN turns snapping off.
  if (!(fModula > 0)) return fValue;
  return QV_FloatModula(fValue, fModula);
}

void QVCrystalSlider::SetCurrentValue(float value, bool redraw)
{
  // Clamped to the range: with 0 to 10, 12 becomes 10 and -3 becomes 0. NaN ends up at the
  // minimum, because fmax returns its other argument.
  fValue = std::fmin(fMaximum, std::fmax(fMinimum, value));
  if (redraw) DrawSlider();
}

void QVCrystalSlider::SetMaxValue(float value, bool redraw)
{
  // Only the limit moves here; the stored value is clamped at the next SetCurrentValue.
  fMaximum = value;
  if (redraw) DrawSlider();
}

void QVCrystalSlider::SetMinValue(float value, bool redraw)
{
  fMinimum = value;
  if (redraw) DrawSlider();
}

void QVCrystalSlider::SetModulaValue(float modula)
{
  fModula = modula;
}

void QVCrystalSlider::SetSmallStep(float step)
{
  fSmallStep = step;
}

float QVCrystalSlider::RealOffset()
{
  const QVRect<int32> inner = CutFrame(Frame());
  const float range = std::fabs(fMinimum - fMaximum);
  // An empty range has no scale: the knob sits at the track's start.
  if (!(range > 0)) return 0;
  // Distance of the knob from the track's left end in pixels: in a range of 0 to 255 on a track of
  // 100 pixels, 51 gives 51 * 100 / 255 = 20.
  return std::fabs(CurrentValue() - fMinimum) * float(inner.right - inner.left) / range;
}

float QVCrystalSlider::VirtualOffset(float x)
{
  const QVRect<int32> inner = CutFrame(Frame());
  const int32 width = inner.right - inner.left;
  // No track to measure along: the value stays at the start of the range.
  if (width <= 0) return fMinimum;
  // The inverse of RealOffset, taking a pointer position instead of a distance: with the track
  // starting at 10 and 100 pixels wide, x = 30 in a range of 0 to 255 gives 51. Beyond the track
  // the result leaves the range, and SetCurrentValue clamps it.
  return (x - float(inner.left)) * std::fabs(fMinimum - fMaximum) / float(width) + fMinimum;
}

void QVCrystalSlider::FillDataMessage(BMessage*)
{
  const float value = CurrentValue();
  SendValue(this, value);
}

void QVCrystalSlider::DS_EventReceived(uint32 events)
{
  float value;
  // The local stays unset unless ReceivedValue succeeds, so it is read only in this branch.
  // Nothing is invoked, which keeps a received value from being reported as a user's change.
  if (ReceivedValue(this, events, &value)) {
    fValue = value;
    if (Window() != nullptr) RedrawSelf();
  }
}

QVPoint<int32> QVCrystalSlider::MinSize()
{
  const QVRect<int32> insets = FrameRect();
  // The frame's insets are added to the knob's height, so the knob fits inside. MaxSize allows 2
  // pixels more in height and any width.
  return QVPoint<int32>(100, insets.top + insets.bottom + fKnobSize.y);
}

QVPoint<int32> QVCrystalSlider::MaxSize()
{
  const QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(kMaxExtent, insets.top + insets.bottom + fKnobSize.y + 2);
}

void QVCrystalSlider::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  DrawSlider();
}

void QVCrystalSlider::DrawSlider()
{
  // The setters call this directly, so it takes the window lock itself and gives up when there is
  // none to take.
  if (!Lock()) return;
  const QVRect<int32> inner = CutFrame(Frame());
  ClipPush(false);
  ClipInclude(inner);
  ClipUpdate();
  const float k = RealOffset();
  SetHighPen(QV_PEN_HALFDARK);
  // The first fill ends at the knob's centre and the second starts one pixel further, which paints
  // the whole track without a background fill. The knob goes on last, centred over the seam;
  // without an icon just the two colours show.
  FillRect(QVRect<int32>(inner.left, inner.top, int32(inner.left + k), inner.bottom));
  SetHighPen(QV_PEN_HALFSHINE);
  FillRect(QVRect<int32>(int32(inner.left + k + 1), inner.top, inner.right, inner.bottom));
  if (fKnob != nullptr)
    DrawRaster(fKnob, QVPoint<int32>(int32(inner.left + k - fKnobSize.x / 2),
                                     inner.top + ((inner.bottom - inner.top) - fKnobSize.y + 1) / 2));
  ClipPop();
  Sync();
  Unlock();
}

bool QVCrystalSlider::MouseDown(QVPoint<int32> point, uint32, int32)
{
  const QVRect<int32> inner = CutFrame(Frame());
  const float x = float(point.x - inner.left);
  const float k = RealOffset();
  const float h = float(fKnobSize.x / 2 + 1);
  // A press on the knob remembers how far from its centre it was, so the knob does not jump. With
  // a knob 10 wide at 40 the reach is 6: a press at 43 keeps 3, while one at 60 keeps 0 and brings
  // the centre to the pointer.
  fGrabOffset = (k - h <= x && x <= k + h) ? x - k : 0;
  // A new press starts a new drag: a value set by the program since the
  // last drag must be reported even when the pointer comes back to where
  // that drag ended.
  fLastHold = QVPoint<int32>(INT32_MIN, INT32_MIN);
  return true;
}

void QVCrystalSlider::MouseHold(QVPoint<int32> point, uint32)
{
  // A pointer at rest is ignored, so holding the button still reports nothing.
  if (point == fLastHold) return;
  const float old = CurrentValue();
  const float v = VirtualOffset(float(point.x) - fGrabOffset - fModula * 0.5f);
  SetCurrentValue(v, true);
  // Snapped values are compared, so moving within one step does not invoke.
  if (CurrentValue() != old) {
    Invoke(nullptr);
    DrawSlider();
  }
  fLastHold = point;
}

// --- scale --------------------------------------------------------------------------------

QVScale::QVScale() : QVControl(nullptr, 0)
{
  SetFrameType(QV_FRAME_NONE);
}

QVPoint<int32> QVScale::MinSize()
{
  return QVPoint<int32>(4, 3);
}

QVPoint<int32> QVScale::MaxSize()
{
  return QVPoint<int32>(kMaxExtent, 3);
}

void QVScale::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  SetHighPen(QV_PEN_DARK);
  StrokeLine(QVPoint<int32>(inner.left + 2, inner.bottom), QVPoint<int32>(inner.right - 2, inner.bottom));
  for (int32 i = 0; i <= 4; i++) {
    // Five ticks at the quarters of the line, which is inset by 2 pixels at both ends. With inner
    // edges at 0 and 104 they fall at 2, 27, 52, 77 and 102.
    const int32 x = int32(float(inner.left + 2) + float(i) * float(inner.right - inner.left - 4) * 0.25f);
    StrokeLine(QVPoint<int32>(x, inner.top), QVPoint<int32>(x, inner.bottom));
  }
}

// --- string slider ------------------------------------------------------------------------

QVStringSlider::QVStringSlider(const char* name, uint32 mode) : QVControl(name, mode)
{
  // The knob's track and the tick scale share a column without spacing, so the ticks sit right
  // below the track. The number entry is a second child beside that column.
  auto* column = new QVControl(nullptr, 0);
  column->SetOrientation(1);
  column->SetSpace(0);
  fSlider = new QVCrystalSlider(nullptr, 0);
  column->AddChild(fSlider, nullptr);
  column->AddChild(new QVScale(), nullptr);
  fString = new QVValueString(name, mode);
  AddChild(column, nullptr);
  AddChild(fString, nullptr);
  // Both children send their messages here, and MessageReceived keeps the one in step with the
  // other.
  fSlider->SetMessage(kSliderCode);
  fSlider->SetTarget(this, nullptr);
  fString->SetMessage(kStringCode);
  fString->SetTarget(this, nullptr);
  char sample[64];
  // The maximum with two decimals and a space serves as the sample for the number entry: 255 gives
  // "255.00 ".
  std::snprintf(sample, sizeof sample, "%.2f ", double(fSlider->MaxValue()));
  fString->SetFixString(sample);
  fString->SetFloatValue(fSlider->CurrentValue());
  SetSpace(0);
}

QVStringSlider::~QVStringSlider() = default;

void QVStringSlider::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
}

const char* QVStringSlider::GadgetType()
{
  return "Slider";
}

float QVStringSlider::CurrentValue() { return fSlider->CurrentValue(); }
float QVStringSlider::MinValue() { return fSlider->MinValue(); }
float QVStringSlider::MaxValue() { return fSlider->MaxValue(); }
float QVStringSlider::SmallStep() { return fSlider->SmallStep(); }

void QVStringSlider::SetValue(float value, bool redraw)
{
  SetCurrentValue(value, redraw);
}

void QVStringSlider::SetCurrentValue(float value, bool)
{
  // The slider goes first because it clamps and snaps; the entry then shows what the slider
  // accepted. With a range of 0 to 255 and no step, setting 300 puts both at 255.
  fSlider->SetCurrentValue(value, true);
  fString->SetFloatValue(fSlider->CurrentValue());
}

void QVStringSlider::SetMinValue(float value, bool)
{
  // The limits live in the slider alone; typed numbers are checked against them in
  // MessageReceived.
  fSlider->SetMinValue(value, true);
}

void QVStringSlider::SetMaxValue(float value, bool)
{
  fSlider->SetMaxValue(value, true);
}

void QVStringSlider::SetSmallStep(float step)
{
  fSlider->SetSmallStep(step);
}

void QVStringSlider::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // A message used again may still hold an earlier "Source", and adding without removing would
    // append a second one.
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  const float value = fSlider->CurrentValue();
  PublishValue(this, value);
  if (message != nullptr) DS_SetMessageData(message, true);
}

void QVStringSlider::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kSliderCode:
      // The knob moved: the number follows, and the slider is not set again. Invoke then reports
      // the change as this gadget's own.
      fString->SetFloatValue(CurrentValue());
      fString->RedrawSelf();
      Invoke(nullptr);
      break;
    case kStringCode: {
      // A typed number outside the range is first corrected in the entry: with a maximum of 255,
      // 300 becomes 255. SetCurrentValue then moves the knob and writes the snapped value back, so
      // the text shows what the slider holds.
      const float typed = fString->FloatValue();
      if (typed > MaxValue())
        fString->SetFloatValue(MaxValue());
      else if (typed < MinValue())
        fString->SetFloatValue(MinValue());
      SetCurrentValue(fString->FloatValue(), true);
      fString->RedrawSelf();
      Invoke(nullptr);
      break;
    }
    default:
      QVControl::MessageReceived(message);
      break;
  }
}
