// The alpha picker: one row whose ramp fades the colour in over a
// checkerboard.
#include "QVAlphaPicker.h"

#include "Message.h"
#include "QVColorSlider.h"
#include "QVLabel.h"
#include "QVValueString.h"
#include "private/QVColorBytes.h"
#include "private/QVPickerRows.h"

using namespace tessaline_detail;

namespace {
constexpr uint32 kSliderCode = 'ASLD';
constexpr uint32 kFieldCode = 'ANUM';
}  // namespace

QVAlphaPicker::QVAlphaPicker(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetUpPickerGrid(this);
  fSlider = new QVAlphaColorSlider();
  fSlider->SetFadingColors(qv_color(255, 255, 255, 255), qv_color(255, 255, 255, 0));
  fSlider->UpdateBitmap();
  fField = new QVValueString(nullptr, 0);
  fLabel = AddPickerRow(this, "Alpha", fSlider, kSliderCode, fField, kFieldCode);
  // Must follow the creation of the slider and the field, since SetColor writes to both.
  SetColor(qv_color(0, 0, 0, 255));
}

QVAlphaPicker::~QVAlphaPicker() = default;

void QVAlphaPicker::SetColor(qv_color color)
{
  fColor = color;
  fSlider->SetFadingColors(qv_color(color.R(), color.G(), color.B(), 255),
                           qv_color(color.R(), color.G(), color.B(), 0));
  fSlider->SetValue(color.A() / 255.0f);
  fField->SetIntegerValue(color.A());
}

void QVAlphaPicker::MessageReceived(BMessage* message)
{
  uint8 alpha;
  if (message->what == kSliderCode) {
    // The fraction is cut, not rounded: a slider at 0.5 gives 127.5 and so alpha 127. Only the
    // other control is updated in each branch, so the one being used is not overwritten.
    alpha = uint8(int32(fSlider->Value() * 255.0f));
    fField->SetIntegerValue(alpha);
  } else if (message->what == kFieldCode) {
    alpha = uint8(ClampedField(fField, 255));
    fSlider->SetValue(alpha / 255.0f);
  } else {
    QVControl::MessageReceived(message);
    return;
  }
  // Replaces the alpha byte alone. The ramp depends only on red, green and blue, so it needs no
  // new colours here.
  ColorBytes(fColor)[kAlpha] = alpha;
  Invoke(nullptr);
}

void QVAlphaPicker::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // AddPointer appends to a name that exists, so a message filled twice would otherwise carry
    // two sources.
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  // Outside the test on purpose: the integer value is set even without a message.
  DS_SetIntegerData(fColor.A(), true);
}
