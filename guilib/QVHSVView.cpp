// The wheel page: a colour wheel and its brightness slider kept in step.
#include "QVHSVView.h"

#include "Message.h"
#include "QVColorSlider.h"
#include "QVHSVColor.h"
#include "QVHSVWheel.h"
#include "private/QVColorBytes.h"

using tessaline_detail::LevelByte;

namespace {
// Pairs a wheel, which picks hue and saturation, with a slider for brightness, and keeps its own
// copy of all three for Color(). Setters push values down to both children, while the children's
// messages bring the user's changes back up and are passed on through Invoke(). Whenever hue or
// saturation changes, the slider's ramp must be rebuilt, as its bright end shows that colour.
enum : uint32 { kWheelPicked = 'WHEE', kSliderMoved = 'SLID' };
}

QVHSVView::QVHSVView(const char* attribute, uint32 mode) : QVControl(attribute, mode)
{
  fWheel = new QVHSVWheel(nullptr, 0);
  fWheel->SetMessage(kWheelPicked);
  fWheel->SetTarget(this, nullptr);
  AddChild(fWheel, nullptr);
  fSlider = new QVColorSlider(nullptr, 0);
  fSlider->SetOrientation(1);
  fSlider->SetMessage(kSliderMoved);
  fSlider->SetTarget(this, nullptr);
  AddChild(fSlider, nullptr);
  RefreshRamp();
}

QVHSVView::~QVHSVView() = default;

const char* QVHSVView::GadgetType() { return "HSVView"; }

void QVHSVView::RefreshRamp()
{
  float r, g, b;
  // Brightness is taken as 1 here, so the ramp runs from black to the colour at its fullest,
  // whatever the current brightness.
  HSVToRGB(fWheel->Hue(), fWheel->Saturation(), 1, &r, &g, &b);
  fSlider->SetFadingColors(qv_color(0, 0, 0, 255),
                           qv_color(LevelByte(r), LevelByte(g), LevelByte(b), 255));
}

void QVHSVView::SetValue(float value)
{
  fValue = value;
  fWheel->SetValue(value);
  // The slider runs the other way from brightness: 0.75 puts it at 0.25, and MessageReceived()
  // turns it back.
  fSlider->SetValue(1 - value);
}

void QVHSVView::SetHue(float hue)
{
  fHue = hue;
  fWheel->SetHue(hue);
  RefreshRamp();
}

void QVHSVView::SetSaturation(float saturation)
{
  fSaturation = saturation;
  fWheel->SetSaturation(saturation);
  RefreshRamp();
}

void QVHSVView::SetColor(qv_color color)
{
  fAlpha = color.A();
  float h, s, v;
  RGBToHSV(color.R() / 255.0f, color.G() / 255.0f, color.B() / 255.0f, &h, &s, &v);
  SetValue(v);
  SetSaturation(s);
  SetHue(h);
}

qv_color QVHSVView::Color() const
{
  float r, g, b;
  HSVToRGB(fHue, fSaturation, fValue, &r, &g, &b);
  return qv_color(LevelByte(r), LevelByte(g), LevelByte(b), fAlpha);
}

void QVHSVView::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kWheelPicked:
      RefreshRamp();
      fHue = fWheel->Hue();
      fSaturation = fWheel->Saturation();
      Invoke(nullptr);
      break;
    case kSliderMoved: {
      const float brightness = 1 - fSlider->Value();
      // A slider message that brings no new brightness, such as one for a position the wheel
      // already matches, ends here without notifying the target.
      if (fWheel->Value() == brightness) break;
      fWheel->SetValue(brightness);
      fValue = brightness;
      Invoke(nullptr);
      break;
    }
    default:
      QVControl::MessageReceived(message);
  }
}

void QVHSVView::FillDataMessage(BMessage* message)
{
  if (message == nullptr) return;
  message->RemoveName("Source");
  message->AddPointer("Source", this);
  DS_SetMessageData(message, true);
}
