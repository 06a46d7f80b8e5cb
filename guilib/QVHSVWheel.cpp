// The colour wheel: the mapping between disc points and hue and saturation
// (slow near the primary and secondary hues, and near the centre), the
// tables it is cached in, painting the disc and picking with mouse and keys.
#include "QVHSVWheel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Bitmap.h"
#include "Message.h"
#include "QVHSVColor.h"
#include "QVView.h"
#include "private/QVColorBytes.h"
#include "private/QVScreenPictures.h"

using tessaline_detail::LevelByte;

namespace {
constexpr int32 kDisc = 128;
constexpr int32 kTableSide = kDisc + 1;
constexpr float kOutside = 2.0f;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32 kModifierMask = 0x7;
enum : char { kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31 };

float SafeAsin(double x) { return float(std::asin(std::min(1.0, std::max(-1.0, x)))); }
}  // namespace

QVHSVWheel::QVHSVWheel(const char* attribute, uint32 mode)
    : QVControl(attribute, mode),
      fBitmap(new BBitmap(BRect(0, 0, kDisc, kDisc), B_RGB32, true)),
      fView(new QVView(QVRect<int32>(0, 0, kDisc, kDisc), "HSVView", 0)),
      fHueTable(kTableSide * kTableSide, 0.0f),
      fSaturationTable(kTableSide * kTableSide, kOutside)
{
  fBitmap->AddChild(fView);
  SetFrameType(QV_FRAME_NONE);
  SetBackgroundPen(QV_PEN_NONE);
  SetNavigable(true);
}

QVHSVWheel::~QVHSVWheel() { delete fBitmap; }

const char* QVHSVWheel::GadgetType() { return "HSVWheel"; }

QVPoint<int32> QVHSVWheel::MinSize() { return QVPoint<int32>(kDisc, kDisc); }
QVPoint<int32> QVHSVWheel::MaxSize() { return QVPoint<int32>(kDisc, kDisc); }

void QVHSVWheel::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  UpdateBitmap();
}

void QVHSVWheel::FrameModified(QVRect<int32> frame, bool)
{
  const QVRect<int32> now = Frame();
  if (now.Width() != fTableFrame.Width() || now.Height() != fTableFrame.Height()) {
    UpdateBitmap();
    fTableFrame = frame;
  }
}

float QVHSVWheel::DiscWidth() { return float(std::min(Frame().Width(), kDisc)); }
float QVHSVWheel::DiscHeight() { return float(std::min(Frame().Height(), kDisc)); }

float QVHSVWheel::CalcSaturation(float dx, float dy, float fw, float fh)
{
  const float radius = std::min(fw / 2, fh / 2);
  if (!(radius > 0)) return kOutside;
  const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
  return float(1 - std::sin((1 - d / radius) * kPi / 2));
}

float QVHSVWheel::CalcHue(float dx, float dy)
{
  const float t = float(std::atan2(double(dy), double(dx)) + kPi);
  float base;
  float u;
  if (t > 4 * kPi / 3) {
    base = 0;
    u = float(3 * (t - 4 * kPi / 3));
  } else if (t > 2 * kPi / 3) {
    base = 2.0f / 3;
    u = float(3 * (t - 2 * kPi / 3));
  } else {
    base = 1.0f / 3;
    u = float(3 * double(t));
  }
  const double f = u <= kPi ? 0.25 + 0.25 * std::cos(u + kPi) : 0.75 + 0.25 * std::cos(double(u));
  return float(base + f / 3);
}

void QVHSVWheel::CalcPos(float& x, float& y, float fw, float fh) const
{
  const float h = fHue;
  int k = 0;
  if (h > 5.0f / 6)
    k = 5;
  else if (h > 4.0f / 6)
    k = 4;
  else if (h > 3.0f / 6)
    k = 3;
  else if (h > 2.0f / 6)
    k = 2;
  else if (h > 1.0f / 6)
    k = 1;
  const double phi = SafeAsin(4 * (3 * (double(h) - k / 6.0) - 0.25));
  const double a = (kPi - phi) / 3 - (k + 1) * kPi / 3;
  const double alpha = SafeAsin(1 - double(fSaturation));
  const double radius = std::min(fw / 2, fh / 2);
  const double d = radius * (1 - alpha / (kPi / 2));
  x = float(fw / 2 + d * std::sin(a));
  y = float(fh / 2 - d * std::cos(a));
}

void QVHSVWheel::CalcColor(float x, float y, float fw, float fh)
{
  const QVRect<int32> frame = Frame();
  x = std::min(std::max(x, 0.0f), float(frame.Width()));
  y = std::min(std::max(y, 0.0f), float(frame.Height()));
  const float radius = std::min(fw / 2, fh / 2);
  const float dx = x - radius + 0.0001f;
  const float dy = radius - y;
  // A point outside the disc picks the rim colour in its direction.
  fSaturation = std::min(1.0f, CalcSaturation(dx, dy, fw, fh));
  fHue = CalcHue(dx, dy);
  RedrawSelf();
  Invoke(nullptr);
}

void QVHSVWheel::SetValue(float value)
{
  if (value == fValue) return;
  fValue = value;
  UpdateBitmap();
  RedrawSelf();
}

void QVHSVWheel::SetHue(float hue)
{
  if (hue == fHue) return;
  fHue = hue;
  RedrawSelf();
}

void QVHSVWheel::SetSaturation(float saturation)
{
  if (saturation == fSaturation) return;
  fSaturation = saturation;
  RedrawSelf();
}

void QVHSVWheel::SetColor(qv_color color)
{
  fAlpha = color.A();
  float h, s, v;
  RGBToHSV(color.R() / 255.0f, color.G() / 255.0f, color.B() / 255.0f, &h, &s, &v);
  SetValue(v);
  SetSaturation(s);
  SetHue(h);
}

qv_color QVHSVWheel::Color() const
{
  float r, g, b;
  HSVToRGB(fHue, fSaturation, fValue, &r, &g, &b);
  return qv_color(LevelByte(r), LevelByte(g), LevelByte(b), fAlpha);
}

namespace {

// Fills the hue and saturation of every pixel of a disc of w by h picture
// pixels drawn at `scale`, rows top to bottom; kOutside marks the pixels
// off the disc. At a larger scale each screen pixel takes the place of its
// centre, so that the disc is computed there rather than enlarged.
void FillDiscTables(int32 w, int32 h, int32 scale, float* hue, float* saturation)
{
  const float edge = float(std::min(w / 2, h / 2)) - 0.5f;
  for (int32 y = 0; y < h * scale; y++) {
    const float atY = scale == 1 ? float(y) : float((y + 0.5) / scale - 0.5);
    for (int32 x = 0; x < w * scale; x++) {
      const float atX = scale == 1 ? float(x) : float((x + 0.5) / scale - 0.5);
      const int32 index = w * scale * y + x;
      const float dx = atX - float(w / 2) + 0.00001f;
      const float dy = float(h / 2) - atY;
      const float level = QVHSVWheel::CalcSaturation(dy, dx, float(w), float(h));
      // At a larger scale the disc ends half a pixel within its radius,
      // under the rims: the outline drawn there leaves no screen pixel of
      // the disc outside it.
      if (level < 1 && (scale == 1 || std::sqrt(dx * dx + dy * dy) < edge)) {
        saturation[index] = level;
        hue[index] = QVHSVWheel::CalcHue(dx, dy);
      } else {
        saturation[index] = kOutside;
      }
    }
  }
}

// Paints the disc's pixels of the tables (w by h of them) at `value` into
// 32-bit rows, leaving the pixels off the disc.
void PaintDisc(uint8* bits, int32 bytesPerRow, int32 w, int32 h, const float* hue,
               const float* saturation, float value)
{
  for (int32 y = 0; y < h; y++) {
    uint32* row = reinterpret_cast<uint32*>(bits + y * bytesPerRow);
    for (int32 x = 0; x < w; x++) {
      const int32 index = w * y + x;
      if (saturation[index] == kOutside) continue;
      float r, g, b;
      HSVToRGB(hue[index], saturation[index], value, &r, &g, &b);
      row[x] = tessaline_detail::OpaqueWord(uint8(int32(r * 255)), uint8(int32(g * 255)),
                                            uint8(int32(b * 255)));
    }
  }
}

}  // namespace

void QVHSVWheel::UpdateBitmap()
{
  if (IsHidden() || IsFolded()) return;
  const QVRect<int32> frame = Frame();
  const int32 w = std::max(0, std::min(frame.Width(), kDisc));
  const int32 h = std::max(0, std::min(frame.Height(), kDisc));
  const int32 radius = std::min(w / 2, h / 2);

  if (frame != fTableFrame) {
    FillDiscTables(w, h, 1, fHueTable.data(), fSaturationTable.data());
    fTableFrame = frame;
  }
  // On a high-density screen the disc is computed at the screen's pixels
  // too, and shown from there.
  const int32 scale = tessaline_detail::ScreenScale();
  if (scale > 1 && (fLargerScale != scale || fLargerDisc != QVPoint<int32>(w, h))) {
    const size_t pixels = size_t(w) * size_t(h) * size_t(scale) * size_t(scale);
    fLargerHueTable.assign(pixels, 0.0f);
    fLargerSaturationTable.assign(pixels, kOutside);
    FillDiscTables(w, h, scale, fLargerHueTable.data(), fLargerSaturationTable.data());
    fLargerScale = scale;
    fLargerDisc = QVPoint<int32>(w, h);
  }

  if (!fBitmap->Lock()) return;
  const bool windowLocked = Lock();
  QVControl painter(this, fView, nullptr, 0);
  if (windowLocked) Unlock();

  // The background is the parent's, tiled from the wheel's corner so that a
  // patterned pen lines up with the parent's.
  auto* parent = dynamic_cast<QVToolKit*>(Parent());
  if (parent == nullptr)
    painter.SetHighPen(QV_PEN_BG_LOW);
  else if (parent->BackgroundPen() >= 0)
    painter.SetHighPen(parent->BackgroundPen());
  else
    painter.SetHighColor(parent->BackgroundColor());
  const BRect bounds = fBitmap->Bounds();
  painter.FillRect(QVRect<int32>(int32(bounds.left), int32(bounds.top), int32(bounds.right),
                                 int32(bounds.bottom)),
                   QVPoint<int32>(frame.left, frame.top), QVRect<int32>(0, 0, 0, 0), 0);
  painter.Sync();

  // The background as the screen shows it, before the disc goes on it.
  std::unique_ptr<BBitmap> larger(scale > 1 ? tessaline_detail::ShownAtScale(fBitmap, scale)
                                            : nullptr);
  PaintDisc(static_cast<uint8*>(fBitmap->Bits()), fBitmap->BytesPerRow(), w, h,
            fHueTable.data(), fSaturationTable.data(), fValue);
  if (larger != nullptr) {
    PaintDisc(static_cast<uint8*>(larger->Bits()), larger->BytesPerRow(), w * scale, h * scale,
              fLargerHueTable.data(), fLargerSaturationTable.data(), fValue);
    // The rims below are drawn over it at the screen's pixels.
    fBitmap->SetLargerPicture(larger.get());
  }

  const QVPoint<int32> centre(w / 2, h / 2);
  painter.SetHighPen(QV_PEN_HALFDARK);
  painter.StrokeArc(centre, radius, radius, 45, 180, 0);
  painter.SetHighPen(QV_PEN_SHINE);
  painter.StrokeArc(centre, radius, radius, 225, 180, 0);
  painter.SetHighPen(QV_PEN_DARK);
  painter.StrokeEllipse(centre, radius - 1, radius - 1, 0);
  painter.Sync();
  fBitmap->Unlock();
}

void QVHSVWheel::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> frame = Frame();
  ClipPush(false);
  ClipInclude(CutFrame(frame) & ClipRect());
  ClipUpdate();
  const int32 w = std::min(frame.Width(), kDisc);
  const int32 h = std::min(frame.Height(), kDisc);
  DrawBitmap(fBitmap, QVRect<int32>(0, 0, w, h),
             QVRect<int32>(frame.left, frame.top, frame.left + w, frame.top + h));
  Sync();

  float x, y;
  CalcPos(x, y, DiscWidth(), DiscHeight());
  x += frame.left;
  y += frame.top;
  const QVRect<int32> outer(int32(x - 5), int32(y - 5), int32(x + 5), int32(y + 5));
  SetHighPen(QV_PEN_DARK);
  FillEllipse(outer);
  SetHighPen(QV_PEN_SHINE);
  FillEllipse(QVRect<int32>(int32(x - 2), int32(y - 2), int32(x + 2), int32(y + 2)));
  if (IsFocus()) {
    SetHighPen(QV_PEN_MARK);
    StrokeEllipse(outer);
  }
  Sync();
  ClipPop();
}

void QVHSVWheel::FocusChanged(bool) { RedrawSelf(); }

bool QVHSVWheel::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  if (!IsFocus()) MakeFocus(true);
  // Each press picks at its first hold, even where the last drag ended: the
  // program may have set another colour since.
  fPicked = false;
  return true;
}

void QVHSVWheel::MouseHold(QVPoint<int32> point, uint32)
{
  const QVRect<int32> frame = Frame();
  const float fw = DiscWidth();
  const float fh = DiscHeight();
  const float radius = std::min(fw / 2, fh / 2);
  QVPoint<int32> p(point.x - frame.left - int32(fw / 2 - radius),
                   point.y - frame.top - int32(fh / 2 - radius));
  if (fPicked && p == fLastPick) return;
  CalcColor(float(p.x), float(p.y), fw, fh);
  fLastPick = p;
  fPicked = true;
}

void QVHSVWheel::MouseUp(QVPoint<int32>) {}

bool QVHSVWheel::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if ((modifiers & kModifierMask) == 0 && IsEnabled() && bytes != nullptr) {
    const float fw = DiscWidth();
    const float fh = DiscHeight();
    float x, y;
    CalcPos(x, y, fw, fh);
    bool arrow = true;
    switch (bytes[0]) {
      case kLeftArrow: x -= 1; break;
      case kRightArrow: x += 1; break;
      case kUpArrow: y -= 1; break;
      case kDownArrow: y += 1; break;
      default: arrow = false;
    }
    if (arrow) {
      CalcColor(x, y, fw, fh);
      return true;
    }
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

void QVHSVWheel::FillDataMessage(BMessage* message)
{
  if (message == nullptr) return;
  message->RemoveName("Hue");
  message->RemoveName("Saturation");
  message->AddFloat("Hue", fHue);
  message->AddFloat("Saturation", fSaturation);
  DS_SetMessageData(message, true);
}
