// The rotary knob: the ball picture with its dimple drawn off screen, and
// turning by the pointer's angle around the centre.
#include "QVRoundLevel.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Bitmap.h"
#include "Message.h"
#include "QVView.h"
#include "private/QVBoundValues.h"
#include "private/QVScreenPictures.h"

using tessaline_detail::PublishBound;
using tessaline_detail::PublishValue;
using tessaline_detail::TruncatedValue;

namespace {
constexpr int32 kSide = 32;
constexpr float kPi = 3.14159265358979323846f;
// 0.16 π: the minimum sits at 118.8 degrees, the maximum 300 degrees on.
constexpr double kStartAngle = 0.5026548245743669;

// The knob picture at a scale: rows top to bottom of kSide times the scale
// pixels, three bytes a pixel (red, green, blue). Pure blue is transparent;
// every other pixel is a grey. A ball lit from the upper left. At a larger
// scale each screen pixel takes the place of its centre, so that the ball's
// outline and shading are computed there rather than enlarged.
using LevelImage = std::vector<uint8>;

LevelImage MakeLevelImage(int32 scale)
{
  const int32 side = kSide * scale;
  LevelImage image(size_t(side) * size_t(side) * 3, 0);
  const double centre = (kSide - 1) / 2.0;
  const double radius = kSide / 2.0;
  // Light from the upper left and a little in front.
  const double lx = -0.5, ly = -0.6, lz = 0.62;
  for (int32 y = 0; y < side; y++) {
    for (int32 x = 0; x < side; x++) {
      uint8* pixel = &image[size_t(y * side + x) * 3];
      const double dx = ((x + 0.5) / scale - 0.5 - centre) / radius;
      const double dy = ((y + 0.5) / scale - 0.5 - centre) / radius;
      const double rr = dx * dx + dy * dy;
      if (rr > 1.0) {
        pixel[0] = 0;
        pixel[1] = 0;
        pixel[2] = 255;
        continue;
      }
      const double dz = std::sqrt(1.0 - rr);
      const double light = std::fmax(0.0, dx * lx + dy * ly + dz * lz);
      // The rim is darker, so the edge reads against any background.
      const double rim = rr > 0.82 ? 0.7 : 1.0;
      const uint8 level = uint8(std::fmin(250.0, (70 + 170 * light) * rim));
      pixel[0] = pixel[1] = pixel[2] = level;
    }
  }
  return image;
}

// The pictures are made once for each scale a screen has.
const LevelImage& level_image(int32 scale)
{
  static const LevelImage images[] = {MakeLevelImage(1), MakeLevelImage(2), MakeLevelImage(3)};
  if (scale >= 1 && scale <= 3) return images[scale - 1];
  static std::mutex lock;
  static std::map<int32, LevelImage> others;
  std::lock_guard<std::mutex> guard(lock);
  auto found = others.find(scale);
  if (found == others.end()) found = others.emplace(scale, MakeLevelImage(scale)).first;
  return found->second;
}

// Writes the ball's pixels of the picture at `scale` into 32-bit rows,
// leaving its transparent ones.
void PaintBall(uint8* bits, int32 bytesPerRow, int32 scale)
{
  const LevelImage& image = level_image(scale);
  const int32 side = kSide * scale;
  for (int32 y = 0; y < side; y++) {
    uint8* row = bits + size_t(y) * size_t(bytesPerRow);
    for (int32 x = 0; x < side; x++) {
      const uint8* pixel = &image[size_t(y * side + x) * 3];
      if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255) continue;
      // B_RGB32: blue, green, red, alpha.
      row[x * 4 + 0] = pixel[2];
      row[x * 4 + 1] = pixel[2];
      row[x * 4 + 2] = pixel[2];
      row[x * 4 + 3] = 255;
    }
  }
}
}  // namespace

QVRoundLevel::QVRoundLevel(const char* name, uint32 mode)
    : QVControl(name, mode),
      fBitmap(new BBitmap(BRect(0, 0, kSide - 1, kSide - 1), B_RGB32, true)),
      fView(new QVView(QVRect<int32>(0, 0, kSide - 1, kSide - 1), "RoundLevel", 0))
{
  fBitmap->AddChild(fView);
  SetFrameType(QV_FRAME_NONE);
}

QVRoundLevel::~QVRoundLevel()
{
  delete fBitmap;
}

const char* QVRoundLevel::GadgetType()
{
  return "Slider";
}

QVPoint<int32> QVRoundLevel::MinSize()
{
  return QVPoint<int32>(kSide, kSide);
}

QVPoint<int32> QVRoundLevel::MaxSize()
{
  return QVPoint<int32>(kSide, kSide);
}

void QVRoundLevel::IncValue(bool) {}
void QVRoundLevel::DecValue(bool) {}

void QVRoundLevel::RedrawIfShown()
{
  if (Window() != nullptr) RedrawSelf();
}

void QVRoundLevel::SetCurrentValue(float value)
{
  fValue = value;
  RedrawIfShown();
  PublishValue(this, value);
}

void QVRoundLevel::PublishRange(const char* field, float value)
{
  RedrawIfShown();
  PublishBound(this, field, value);
}

void QVRoundLevel::SetMinValue(float value)
{
  fMinimum = value;
  PublishRange("MinValue", value);
}

void QVRoundLevel::SetMaxValue(float value)
{
  fMaximum = value;
  PublishRange("MaxValue", value);
}

void QVRoundLevel::SetSmallStep(float step)
{
  fSmallStep = step;
  RedrawIfShown();
}

void QVRoundLevel::SetLargeStep(float step)
{
  fLargeStep = step;
  RedrawIfShown();
}

void QVRoundLevel::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  PublishValue(this, fValue);
}

void QVRoundLevel::DS_EventReceived(uint32 events)
{
  if (events & DS_MESSAGE_DATA) {
    BMessage range;
    if (DS_MessageData(&range) == 0) {
      float value;
      if (range.FindFloat("MinValue", &value) == B_OK) SetMinValue(value);
      if (range.FindFloat("MaxValue", &value) == B_OK) SetMaxValue(value);
    }
  }
  if (events & DS_FLOAT_DATA) {
    fValue = float(DS_FloatData());
    RedrawIfShown();
  }
  if (events & DS_INTEGER_DATA) {
    fValue = float(DS_IntegerData());
    RedrawIfShown();
  }
}

bool QVRoundLevel::MouseDown(QVPoint<int32>, uint32, int32)
{
  return IsEnabled();
}

void QVRoundLevel::MouseUp(QVPoint<int32>) {}

void QVRoundLevel::MouseHold(QVPoint<int32> point, uint32)
{
  const QVRect<int32> f = Frame();
  const QVPoint<int32> p(point.x - f.left - (f.right - f.left) / 2,
                         point.y - f.top - (f.bottom - f.top) / 2);
  if (p == fLastHold) return;
  const float range = fMaximum - fMinimum;
  const float span = (fMaximum + 0.1f * range) - (fMinimum - 0.1f * range);
  float a = float(std::atan2(float(p.y), float(p.x))) + kPi + kPi / 2;
  if (a > 2 * kPi) a -= 2 * kPi;
  float value = a * span / (2 * kPi) + fMinimum - 0.1f * range;
  fValue = std::fmin(fMaximum, std::fmax(fMinimum, value));
  RedrawSelf();
  Invoke(nullptr);
  fLastHold = p;
}

void QVRoundLevel::Draw(QVRect<int32>)
{
  UpdateBitmap();
  const QVRect<int32> f = Frame();
  DrawBitmap(fBitmap, QVPoint<int32>(f.left, f.top));
  Sync();
}

void QVRoundLevel::UpdateBitmap()
{
  if (IsHidden() || IsFolded()) return;
  if (!fBitmap->Lock()) return;
  QVControl painter(this, fView, nullptr, 0);
  const QVRect<int32> f = Frame();

  auto* parent = dynamic_cast<QVToolKit*>(Parent());
  if (parent == nullptr)
    painter.SetHighPen(QV_PEN_BG_LOW);
  else if (parent->BackgroundPen() < 0)
    painter.SetHighColor(parent->BackgroundColor());
  else
    painter.SetHighPen(parent->BackgroundPen());
  painter.FillRect(QVRect<int32>(0, 0, kSide - 1, kSide - 1), QVPoint<int32>(f.left, f.top),
                   QVRect<int32>(0, 0, 0, 0), 0);
  painter.Sync();

  // The background as a high-density screen shows it takes the ball
  // computed at its pixels; the dimple is drawn over both.
  const int32 scale = tessaline_detail::ScreenScale();
  std::unique_ptr<BBitmap> larger(scale > 1 ? tessaline_detail::ShownAtScale(fBitmap, scale)
                                            : nullptr);
  PaintBall(static_cast<uint8*>(fBitmap->Bits()), fBitmap->BytesPerRow(), 1);
  if (larger != nullptr) {
    PaintBall(static_cast<uint8*>(larger->Bits()), larger->BytesPerRow(), scale);
    fBitmap->SetLargerPicture(larger.get());
  }

  const float range = fMaximum - fMinimum;
  const float span = (fMaximum + 0.1f * range) - (fMinimum - 0.1f * range);
  // An empty range has no angle scale: the dimple stays at the start.
  const double share = span != 0 ? double(fValue - fMinimum) / span : 0.0;
  const double angle = 2 * M_PI * share + M_PI / 2 + kStartAngle;
  const int32 rx = ((f.right - f.left) - 14) / 2;
  const int32 ry = ((f.bottom - f.top) - 14) / 2;
  const double cx = (f.right - f.left) / 2;
  const double cy = (f.bottom - f.top) / 2;
  const double x = std::cos(angle) * rx + cx;
  const double y = std::sin(angle) * ry + cy;
  const QVRect<int32> dimple(int32(x - 3), int32(y - 3), int32(x + 3), int32(y + 3));
  painter.SetHighPen(QV_PEN_HALFDARK);
  painter.StrokeArc(dimple, 45, 180, 0);
  painter.SetHighPen(QV_PEN_SHINE);
  painter.StrokeArc(dimple, 225, 180, 0);
  painter.SetHighPen(QV_PEN_MARK);
  painter.FillEllipse(QVRect<int32>(dimple.left + 1, dimple.top + 1, dimple.right - 1,
                                    dimple.bottom - 1),
                      0);
  painter.Sync();
  fBitmap->Unlock();
}
