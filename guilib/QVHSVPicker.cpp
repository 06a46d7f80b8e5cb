// The hue, saturation and brightness picker: each slider's ramp follows the
// other two components, the fields follow the sliders and move them.
#include "QVHSVPicker.h"

#include "Message.h"
#include "QVColorSlider.h"
#include "QVHSVColor.h"
#include "QVLabel.h"
#include "QVString.h"
#include "private/QVColorBytes.h"
#include "private/QVPickerRows.h"

using namespace tessaline_detail;

namespace {
// Edits one colour through three sliders and three number fields, each reporting to the picker
// under its own code. The sliders' values are the colour itself, from which Color() converts back
// to RGB; only the alpha is stored apart. Each slider also holds fixed copies of the other two
// components for painting its ramp, so SetColor() and MessageReceived() must update those copies
// before they refresh the bitmaps.
enum : uint32 {
  kHueSlider = 'HSLD',
  kSatSlider = 'SSLD',
  kValSlider = 'VSLD',
  kHueField = 'HNUM',
  kSatField = 'SNUM',
  kValField = 'VNUM'
};

// A float field brought within [0, 1]; its value.
float ClampedLevel(QVString* field)
{
  // The field is rewritten only when out of range: 1.7 becomes 1 and -0.2 becomes 0, while 0.25
  // stays as typed.
  const float x = field->FloatValue();
  if (x > 1)
    field->SetFloatValue(1.0f);
  else if (x < 0)
    field->SetFloatValue(0.0f);
  return field->FloatValue();
}
}  // namespace

QVHSVPicker::QVHSVPicker(const char* attribute, uint32 mode) : QVControl(attribute, mode)
{
  SetUpPickerGrid(this);
  fHueSlider = new QVHueColorSlider();
  fSatSlider = new QVSatColorSlider();
  fValSlider = new QVValColorSlider();
  fHueField = new QVString(nullptr, 0);
  fSatField = new QVString(nullptr, 0);
  fValField = new QVString(nullptr, 0);
  fHueField->SetIntegerValue(0);
  fSatField->SetFloatValue(0);
  fValField->SetFloatValue(0);
  fHueSlider->SetValue(0);
  // Saturation and brightness start at 1 so that the black set at the end of the constructor
  // differs from them. With all three at 0, SetColor() would return early and leave the ramps and
  // their fixed components unset.
  fSatSlider->SetValue(1);
  fValSlider->SetValue(1);
  fHueLabel = AddPickerRow(this, "Hue", fHueSlider, kHueSlider, fHueField, kHueField);
  fSatLabel = AddPickerRow(this, "Saturation", fSatSlider, kSatSlider, fSatField, kSatField);
  fValLabel = AddPickerRow(this, "Brightness", fValSlider, kValSlider, fValField, kValField);
  SetColor(qv_color(0, 0, 0, 0));
}

QVHSVPicker::~QVHSVPicker() = default;

void QVHSVPicker::Refresh(QVColorSlider* slider)
{
  // The ramp is painted into the bitmap first, since the redraw is what shows it.
  slider->UpdateBitmap();
  slider->RedrawSelf();
}

void QVHSVPicker::SetColor(qv_color color)
{
  // The alpha is kept before the early return below, so a colour that differs only in alpha still
  // takes effect in Color().
  fAlpha = color.A();
  float h, s, v;
  RGBToHSV(color.R() / 255.0f, color.G() / 255.0f, color.B() / 255.0f, &h, &s, &v);
  if (h == fHueSlider->Value() && s == fSatSlider->Value() && v == fValSlider->Value()) return;
  fHueSlider->SetValue(h);
  fHueSlider->fixedSaturation = s;
  fHueSlider->fixedValue = v;
  fSatSlider->fixedHue = h;
  fSatSlider->SetValue(s);
  fSatSlider->fixedValue = v;
  fValSlider->fixedHue = h;
  fValSlider->fixedSaturation = s;
  fValSlider->SetValue(v);
  Refresh(fHueSlider);
  Refresh(fSatSlider);
  Refresh(fValSlider);
  // The hue field shows whole degrees, cut rather than rounded: RGB 255, 128, 0 has a hue of about
  // 0.0837, or 30.1 degrees, and shows 30.
  fHueField->SetIntegerValue(int32(h * 360.0));
  fSatField->SetFloatValue(s);
  fValField->SetFloatValue(v);
}

qv_color QVHSVPicker::Color()
{
  float r, g, b;
  HSVToRGB(fHueSlider->Value(), fSatSlider->Value(), fValSlider->Value(), &r, &g, &b);
  return qv_color(LevelByte(r), LevelByte(g), LevelByte(b), fAlpha);
}

void QVHSVPicker::MessageReceived(BMessage* message)
{
  const float h = fHueSlider->Value();
  const float s = fSatSlider->Value();
  const float v = fValSlider->Value();
  switch (message->what) {
    case kHueSlider:
      Refresh(fHueSlider);
      // The moved slider's component is a fixed one for the other two, so both take the new hue
      // before their ramps are repainted.
      fSatSlider->fixedHue = h;
      fValSlider->fixedHue = h;
      Refresh(fSatSlider);
      Refresh(fValSlider);
      fHueField->SetIntegerValue(int32(h * 360.0));
      break;
    case kSatSlider:
      fHueSlider->fixedSaturation = s;
      fValSlider->fixedSaturation = s;
      Refresh(fHueSlider);
      Refresh(fSatSlider);
      Refresh(fValSlider);
      fSatField->SetFloatValue(s);
      break;
    case kValSlider:
      fHueSlider->fixedValue = v;
      fSatSlider->fixedValue = v;
      Refresh(fHueSlider);
      Refresh(fSatSlider);
      Refresh(fValSlider);
      fValField->SetFloatValue(v);
      break;
    case kHueField:
      // Degrees go back to the slider's range of 0 to 1: 180 becomes 0.5.
      fHueSlider->SetValue(ClampedField(fHueField, 360) / 360.0f);
      break;
    case kSatField:
      fSatSlider->SetValue(ClampedLevel(fSatField));
      break;
    case kValField:
      fValSlider->SetValue(ClampedLevel(fValField));
      break;
    default:
      QVControl::MessageReceived(message);
      return;
  }
  // Reached by the six codes above; a message passed to the base class returns before it.
  Invoke(nullptr);
}

void QVHSVPicker::FillDataMessage(BMessage*) {}
