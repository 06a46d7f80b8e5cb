// The colour slider family: the ramp raster and its fills, the knob geometry
// along the ramp, dragging with the container's mouse-hold calls, and the
// value published to the bound attribute.
#include "QVColorSlider.h"

#include <algorithm>

#include "Message.h"
#include "QVHSVColor.h"
#include "QVIconManager.h"
#include "QVRaster.h"
#include "private/QVColorBytes.h"

using tessaline_detail::LevelByte;
using tessaline_detail::OpaqueWord;

namespace {
// The ramp's frame type and its border width.
constexpr qv_frame_type kRampFrame = QV_FRAME_FIELD;
constexpr int32 kRampBorder = 2;
// Ramp pixels along the track, less one: the divisor of positions.
constexpr float kSteps = 127.0f;

float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }
}  // namespace

QVColorSlider::QVColorSlider(const char* name, uint32 flags)
    : QVControl(name, flags),
      fMaxColor(0, 0, 0, 0),
      fMinColor(255, 255, 255, 255)
{
  // Both knobs are fetched because the orientation is asked for at each use. They are not deleted
  // with the slider, which frees only its own raster.
  fVerticalKnob = QVIconManager::GetIcon("ColorSliderVertical", fVerticalKnobSize, QV_ICON_NORMAL);
  fHorizontalKnob =
      QVIconManager::GetIcon("ColorSliderHorizontal", fHorizontalKnobSize, QV_ICON_NORMAL);
  SetFrameType(QV_FRAME_NONE);
  SetBackgroundPen(QV_PEN_NONE);
}

QVColorSlider::~QVColorSlider() { delete fRaster; }

const char* QVColorSlider::GadgetType() { return "ColorSlider"; }

void QVColorSlider::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  UpdateBitmap();
}

QVRaster* QVColorSlider::Knob() const { return IsVertical() ? fVerticalKnob : fHorizontalKnob; }

QVPoint<int32> QVColorSlider::KnobSize() const
{
  return IsVertical() ? fVerticalKnobSize : fHorizontalKnobSize;
}

int32 QVColorSlider::HalfKnob() const
{
  // Half the knob's length along the ramp, rounded down. This much stays free before the ramp, so
  // the knob's centre can stand on its first pixel.
  const QVPoint<int32> size = KnobSize();
  return (IsVertical() ? size.y : size.x) / 2;
}

QVPoint<int32> QVColorSlider::MinSize()
{
  const QVPoint<int32> knob = KnobSize();
  // The track is 128 pixels long, and a whole knob is added for the two half knobs that stick out
  // at its ends. MaxSize returns the same, so the slider has a fixed size.
  if (IsVertical()) return QVPoint<int32>(knob.x + 7, knob.y + 128);
  return QVPoint<int32>(knob.x + 128, knob.y + 7);
}

QVPoint<int32> QVColorSlider::MaxSize() { return MinSize(); }

QVRect<int32> QVColorSlider::RampFrame()
{
  const QVRect<int32> r = CutFrame(Frame());
  const int32 half = HalfKnob();
  QVRect<int32> f;
  if (IsVertical()) {
    f.left = r.left;
    // The border is subtracted so that the first ramp pixel, not the frame, lands at half a knob,
    // exactly where RampOrigin puts value 0. The far edge at +131 makes 132 pixels: 128 of ramp
    // and two borders of 2.
    f.top = r.top - kRampBorder + half;
    f.right = r.left + 9;
    f.bottom = f.top + 131;
  } else {
    f.left = r.left - kRampBorder + half;
    f.top = r.top;
    f.right = f.left + 131;
    f.bottom = r.top + 9;
  }
  return f;
}

int32 QVColorSlider::RampOrigin()
{
  // The coordinate of value 0 along the ramp. Both mouse methods subtract it, so it must agree
  // with RampFrame.
  const QVRect<int32> r = CutFrame(Frame());
  return (IsVertical() ? r.top : r.left) + HalfKnob();
}

void QVColorSlider::SetValue(float value)
{
  // An unchanged value costs no redraw. Setting a value from the program does not Invoke; only
  // dragging does.
  if (value == fValue) return;
  fValue = value;
  RedrawSelf();
}

void QVColorSlider::SetFadingColors(qv_color max, qv_color min)
{
  if (max.R() == fMaxColor.R() && max.G() == fMaxColor.G() && max.B() == fMaxColor.B() &&
      min.R() == fMinColor.R() && min.G() == fMinColor.G() && min.B() == fMinColor.B())
    return;
  fMaxColor = max;
  fMinColor = min;
  UpdateBitmap();
  RedrawSelf();
}

void QVColorSlider::CalcFading(qv_color* color, float t)
{
  // t 1 gives the max colour and t 0 the min colour, with fractions cut off: halfway between 255
  // and 0 is 127. The other kinds override this method to get their own ramps.
  auto mix = [t](uint8 high, uint8 low) { return uint8(int32(t * high + (1 - t) * low)); };
  color->SetRGBA(mix(fMaxColor.R(), fMinColor.R()), mix(fMaxColor.G(), fMinColor.G()),
                 mix(fMaxColor.B(), fMinColor.B()), mix(fMaxColor.A(), fMinColor.A()));
}

void QVColorSlider::FrameModified(QVRect<int32> frame, bool)
{
  const QVRect<int32> now = Frame();
  if (now.Width() == fLastFrame.Width() && now.Height() == fLastFrame.Height()) return;
  fLastFrame = frame;
  const QVRect<int32> r = CutFrame(now);
  const QVPoint<int32> knob = KnobSize();
  // The new raster starts without the old picture, so it has to be filled again by UpdateBitmap
  // below.
  delete fRaster;
  // The raster is shorter than the slider by one knob, since half a knob stays free at each end.
  const QVRect<int32> bounds = IsVertical() ? QVRect<int32>(0, 0, 5, r.Height() - knob.y)
                                            : QVRect<int32>(0, 0, r.Width() - knob.x, 5);
  fRaster = new QVRaster(bounds, "", QV_RGBA_COLOR_SPACE, true);
  UpdateBitmap();
}

// Calls CalcFading once per step along the ramp and lets paint turn the colour into a pixel. The
// body is in this file, so only code here can use it with a new paint function. fRaster must not
// be null; both UpdateBitmap methods check that first.
template <class Paint>
void QVColorSlider::PaintRamp(Paint paint)
{
  const QVRect<int32> bounds = fRaster->Bounds();
  const int32 width = bounds.PixelWidth();
  const int32 height = bounds.PixelHeight();
  if (width <= 0 || height <= 0 || fRaster->Bits() == nullptr) return;
  const int32 n = IsVertical() ? height : width;
  uint32* bits = static_cast<uint32*>(fRaster->Bits());
  // Row length in 32-bit pixels, because bits is indexed by pixel and not by byte.
  const int32 stride = fRaster->BytesPerRow() / 4;
  for (int32 i = 0; i < n; i++) {
    // A one-pixel ramp shows its value-0 colour.
    const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
    qv_color c;
    CalcFading(&c, t);
    const int32 across = IsVertical() ? width : height;
    for (int32 j = 0; j < across; j++) {
      const int32 x = IsVertical() ? j : i;
      const int32 y = IsVertical() ? i : j;
      bits[y * stride + x] = paint(c, x, y);
    }
  }
}

void QVColorSlider::UpdateBitmap()
{
  // A hidden or folded slider skips the work, and there is no raster before the first
  // FrameModified. RenderSetup calls this again, which fills a raster that was skipped.
  if (fRaster == nullptr || IsHidden() || IsFolded()) return;
  PaintRamp([](const qv_color& c, int32, int32) { return OpaqueWord(c.R(), c.G(), c.B()); });
}

void QVColorSlider::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> frame = Frame();
  const QVRect<int32> r = CutFrame(frame);
  const QVRect<int32> f = RampFrame();
  DrawFrame(f, kRampFrame, 0);
  if (fRaster != nullptr)
    DrawRaster(fRaster, QVPoint<int32>(f.left + kRampBorder, f.top + kRampBorder));

  // The knob's track and everything outside the ramp take the parent's
  // background, so a moved knob leaves nothing behind.
  QVBase* parent = Parent();
  // The cast also gives null when there is no parent, and the standard background pen is used
  // then. A negative pen means the parent's background is a colour instead.
  auto* toolkit = dynamic_cast<QVToolKit*>(parent);
  if (toolkit == nullptr)
    SetHighPen(QV_PEN_BG_LOW);
  else if (toolkit->BackgroundPen() >= 0)
    SetHighPen(toolkit->BackgroundPen());
  else
    SetHighColor(toolkit->BackgroundColor());
  // The rectangles go around the ramp, which is already drawn, and not across it. They also wipe
  // the old knob, so they must come before the new one.
  if (IsVertical()) {
    FillRect(QVRect<int32>(r.left, f.bottom + 1, frame.right, frame.bottom));
    FillRect(QVRect<int32>(frame.left, frame.top, f.right, f.top - 1));
    FillRect(QVRect<int32>(f.right + 1, frame.top, frame.right, frame.bottom));
  } else {
    FillRect(QVRect<int32>(frame.left, frame.top, f.left - 1, f.bottom));
    FillRect(QVRect<int32>(f.right + 1, r.top, frame.right, frame.bottom));
    FillRect(QVRect<int32>(frame.left, f.bottom + 1, frame.right, frame.bottom));
  }

  // A slider without its knob picture still shows its ramp.
  QVRaster* knob = Knob();
  if (knob == nullptr) return;
  // The knob is drawn last because it overlaps the edge of the ramp's frame.
  const int32 pos = KnobPosition();
  if (IsVertical())
    DrawRaster(knob, QVPoint<int32>(f.right - kRampBorder, frame.top + pos));
  else
    DrawRaster(knob, QVPoint<int32>(frame.left + pos, f.bottom - kRampBorder));
}

bool QVColorSlider::MouseDown(QVPoint<int32> point, uint32, int32)
{
  if (!IsEnabled()) return false;
  const QVRect<int32> r = CutFrame(Frame());
  const QVRect<int32> f = RampFrame();
  const int32 along = IsVertical() ? point.y : point.x;
  const int32 start = IsVertical() ? r.top : r.left;
  const int32 pos = KnobPosition();
  const int32 half = HalfKnob();
  const int32 origin = RampOrigin();
  // Only the position along the ramp decides whether the knob was hit. The offset from pointer to
  // knob centre is kept so the knob does not jump: with origin 7 and pos 40, a press at 44 stores
  // 3, and moving to 54 gives 54 - 7 + 3 = 50, ten steps further.
  if (along >= start + pos && along <= start + pos + 2 * half) {
    fGrabOffset = (origin + pos) - along;
    fValue = float(pos) / kSteps;
  } else {
    QVRect<int32> track = f;
    if (IsVertical())
      track.bottom = r.bottom + 1 - half;
    else
      track.right = r.right + 1 - half;
    // Away from the knob, a press counts only on the track and brings the knob's centre to the
    // pointer. A refused press leaves fValue and fTracking alone.
    if (!track.Contains(point)) return false;
    fGrabOffset = 0;
    fValue = float(along - origin) / kSteps;
  }
  // The track includes the ramp's border, so a press there can give -2 / 127, which becomes 0.
  fValue = Clamp01(fValue);
  // Each press reports its first value, even one the last drag ended on:
  // the program may have set another value since.
  fLastValue = -1;
  RedrawSelf();
  // MouseDown itself does not Invoke. The first MouseHold does, because the -1 above can never
  // equal a clamped value.
  fTracking = true;
  return true;
}

void QVColorSlider::MouseHold(QVPoint<int32> point, uint32)
{
  // Hold calls may also follow a press that MouseDown refused, and those must not move the knob.
  if (!fTracking) return;
  const int32 along = IsVertical() ? point.y : point.x;
  fValue = Clamp01(float(along - RampOrigin() + fGrabOffset) / kSteps);
  // Holding still repeats the same value, so the target hears only of changes.
  if (fValue == fLastValue) return;
  Invoke(nullptr);
  RedrawSelf();
  fLastValue = fValue;
}

void QVColorSlider::MouseUp(QVPoint<int32>) { fTracking = false; }

void QVColorSlider::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // The same message may be filled more than once; removing the old entry keeps a single
    // "Source".
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  DS_SetFloatData(fValue, true);
  DS_SetIntegerData(int64(fValue), true);
  // The message goes last, when its "Source" is in place. Without a message only the two numbers
  // are published.
  if (message != nullptr) DS_SetMessageData(message, true);
}

// --- the kinds ---------------------------------------------------------------

QVAlphaColorSlider::QVAlphaColorSlider() : QVColorSlider(nullptr, 0) {}

void QVAlphaColorSlider::UpdateBitmap()
{
  // This replaces the base method, so it has to repeat the same tests before PaintRamp uses the
  // raster.
  if (Raster() == nullptr || IsHidden() || IsFolded()) return;
  PaintRamp([](const qv_color& c, int32 x, int32 y) {
    // The ground is a checkerboard of 3-pixel squares, white where the column and row of squares
    // are both even or both odd. At x 4, y 1 they are 1 and 0, so the pixel is black.
    const uint32 bg = ((x / 3) % 2 == (y / 3) % 2) ? 255 : 0;
    const uint32 a = c.A();
    // With alpha 128, channel 200 over white gives 100 + 126 = 226. The two weights add up to 255,
    // so the sum stays within a byte and cannot spill into the next channel.
    auto over = [a, bg](uint32 channel) { return ((channel * a) >> 8) + (((255 - a) * bg) >> 8); };
    return a << 24 | over(c.R()) << 16 | over(c.G()) << 8 | over(c.B());
  });
}

namespace {
// The alpha already in color is kept. It does not show in these ramps, since the base UpdateBitmap
// uses only red, green and blue.
void SetFromHSV(qv_color* color, float h, float s, float v)
{
  float r, g, b;
  HSVToRGB(h, s, v, &r, &g, &b);
  color->SetRGBA(LevelByte(r), LevelByte(g), LevelByte(b), color->A());
}
}  // namespace

QVHueColorSlider::QVHueColorSlider() : QVColorSlider(nullptr, 0) {}

// Only the hue moves along the ramp. A change to the fixed saturation or value shows after
// UpdateBitmap has painted the raster again; the same goes for the fixed parts of the next two
// kinds.
void QVHueColorSlider::CalcFading(qv_color* color, float t)
{
  SetFromHSV(color, t, fixedSaturation, fixedValue);
}

QVSatColorSlider::QVSatColorSlider() : QVColorSlider(nullptr, 0) {}

void QVSatColorSlider::CalcFading(qv_color* color, float t)
{
  SetFromHSV(color, fixedHue, t, fixedValue);
}

QVValColorSlider::QVValColorSlider() : QVColorSlider(nullptr, 0) {}

// Value 0 is black for any hue and saturation, so this ramp starts black and brightens to the full
// colour.
void QVValColorSlider::CalcFading(qv_color* color, float t)
{
  SetFromHSV(color, fixedHue, fixedSaturation, t);
}

QVCMYKColorSlider::QVCMYKColorSlider() : QVColorSlider(nullptr, 0) {}

// The ends are mixed as ink amounts and only the result is set as a colour, so the steps between
// differ from the base class's red, green and blue mix. Fractions are cut off in the same way.
void QVCMYKColorSlider::CalcFading(qv_color* color, float t)
{
  auto mix = [t](uint8 high, uint8 low) { return uint8(int32(t * high + (1 - t) * low)); };
  color->SetCMYKA(mix(fMaxColor.C(), fMinColor.C()), mix(fMaxColor.M(), fMinColor.M()),
                  mix(fMaxColor.Y(), fMinColor.Y()), mix(fMaxColor.K(), fMinColor.K()),
                  mix(fMaxColor.A(), fMinColor.A()));
}
