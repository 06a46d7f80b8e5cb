// Building the caption, slider and field rows shared by the colour pickers.
#include "private/QVPickerRows.h"

#include "QVColorSlider.h"
#include "QVLabel.h"
#include "QVString.h"

namespace tessaline_detail {

void SetUpPickerGrid(QVControl* picker)
{
  picker->SetOrientation(1);
  picker->SetColumns(3);
  picker->SetSpace(1);
}

QVLabel* AddPickerRow(QVControl* picker, const char* caption, QVColorSlider* slider,
                      uint32 sliderCode, QVString* field, uint32 fieldCode)
{
  auto* label = new QVLabel(nullptr, 0);
  label->SetLabel(caption, true);
  label->SetAlignment(2);
  slider->SetMessage(sliderCode);
  slider->SetTarget(picker, nullptr);
  // The field is as wide as three digits need, and no wider.
  field->SetFixString("255");
  field->SetMessage(fieldCode);
  field->SetTarget(picker, nullptr);
  picker->AddChild(label, nullptr);
  picker->AddChild(slider, nullptr);
  picker->AddChild(field, nullptr);
  return label;
}

int32 ClampedField(QVString* field, int32 high)
{
  const int32 n = field->IntegerValue();
  if (n > high)
    field->SetIntegerValue(high);
  else if (n < 0)
    field->SetIntegerValue(0);
  return field->IntegerValue();
}

}  // namespace tessaline_detail
