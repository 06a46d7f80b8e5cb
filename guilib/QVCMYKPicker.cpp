// The ink picker: rows of cyan, magenta, yellow and black; red, green and
// blue are derived from the inks after every edit.
#include "QVCMYKPicker.h"

#include "Message.h"
#include "QVColorSlider.h"
#include "QVLabel.h"
#include "QVValueString.h"
#include "private/QVColorBytes.h"
#include "private/QVPickerRows.h"

using namespace tessaline_detail;

namespace {
// Ties four sliders and four number fields to the one colour in fColor. An edit arrives as a
// message whose code selects the row; the row's other control is brought into step, the ink is
// stored, and the picker is invoked. SetColor works the other way, from a colour to the controls,
// and does not invoke. The row index also serves as an offset from kCyan into the colour's bytes,
// so the tables must keep the order of those bytes.
const char* const kCaptions[4] = {"Cyan", "Magenta", "Yellow", "Black"};
const uint32 kSliderCodes[4] = {'CSLD', 'MSLD', 'YSLD', 'KSLD'};
const uint32 kFieldCodes[4] = {'CNUM', 'MNUM', 'YNUM', 'KNUM'};

// A colour of the given inks with red, green and blue derived.
qv_color FromInks(const uint8 inks[4], uint8 alpha)
{
  return qv_color(inks[0], inks[1], inks[2], inks[3], alpha);
}
}  // namespace

QVCMYKPicker::QVCMYKPicker(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetUpPickerGrid(this);
  for (int32 row = 0; row < 4; row++) {
    fSliders[row] = new QVCMYKColorSlider();
    uint8 inks[4] = {0, 0, 0, 0};
    const qv_color none = FromInks(inks, 0);
    inks[row] = 255;
    fSliders[row]->SetFadingColors(FromInks(inks, 0), none);
    fFields[row] = new QVValueString(nullptr, 0);
    fLabels[row] = AddPickerRow(this, kCaptions[row], fSliders[row], kSliderCodes[row],
                                fFields[row], kFieldCodes[row]);
  }
  // Comes last because it writes to the sliders and fields of all four rows.
  SetColor(qv_color(0, 0, 0, 0));
}

QVCMYKPicker::~QVCMYKPicker() = default;

void QVCMYKPicker::SetColor(qv_color color)
{
  fColor = color;
  for (int32 row = 0; row < 4; row++) {
    const uint8 ink = ColorBytes(fColor)[kCyan + row];
    fSliders[row]->SetValue(ink / 255.0f);
    fFields[row]->SetIntegerValue(ink);
  }
  DoFadings();
}

void QVCMYKPicker::DoFadings()
{
  for (int32 row = 0; row < 4; row++) {
    // A slider fades between the current colour with its own ink at 0 and at 255, so an edit to
    // one ink changes the ends of the other three sliders too.
    uint8 inks[4];
    for (int32 i = 0; i < 4; i++) inks[i] = ColorBytes(fColor)[kCyan + i];
    inks[row] = 255;
    const qv_color max = FromInks(inks, 0);
    inks[row] = 0;
    fSliders[row]->SetFadingColors(max, FromInks(inks, 0));
  }
}

void QVCMYKPicker::MessageReceived(BMessage* message)
{
  for (int32 row = 0; row < 4; row++) {
    uint8 ink;
    if (message->what == kSliderCodes[row]) {
      // The product is cut, not rounded: a slider at 0.5 gives 127.
      ink = uint8(int32(fSliders[row]->Value() * 255.0f));
      fFields[row]->SetIntegerValue(ink);
    } else if (message->what == kFieldCodes[row]) {
      ink = uint8(ClampedField(fFields[row], 255));
      fSliders[row]->SetValue(ink / 255.0f);
    } else {
      continue;
    }
    ColorBytes(fColor)[kCyan + row] = ink;
    // FillDataMessage publishes the whole of fColor, so red, green and blue must match the new ink
    // before Invoke.
    fColor.CMYK2RGB();
    DoFadings();
    Invoke(nullptr);
    return;
  }
  QVControl::MessageReceived(message);
}

void QVCMYKPicker::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // AddPointer would append to an existing entry of that name, so the old one goes first.
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  DS_SetRAWData(&fColor, sizeof(fColor), true);
  if (message != nullptr) DS_SetMessageData(message, true);
}
