// The red, green and blue picker: rows kept in step, ramps renewed from the
// other channels after every change.
#include "QVRGBPicker.h"

#include "Message.h"
#include "QVColorSlider.h"
#include "QVLabel.h"
#include "QVValueString.h"
#include "private/QVColorBytes.h"
#include "private/QVPickerRows.h"

using namespace tessaline_detail;

namespace {
// Edits a colour through three rows, each with a slider and a number field for one channel. The
// row number serves as the index into the captions, the message codes and the colour's bytes, so
// all must keep the order red, green, blue. A change in one control goes into fColor, then to the
// row's other control, and DoFadings renews the ramps before the change is reported.
const char* const kCaptions[3] = {"Red", "Green", "Blue"};
const uint32 kSliderCodes[3] = {'RSLD', 'GSLD', 'BSLD'};
const uint32 kFieldCodes[3] = {'RNUM', 'GNUM', 'BNUM'};
}  // namespace

QVRGBPicker::QVRGBPicker(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetUpPickerGrid(this);
  for (int32 row = 0; row < 3; row++) {
    fSliders[row] = new QVColorSlider(nullptr, 0);
    qv_color pure(0, 0, 0, 0);
    ColorBytes(pure)[row] = 255;
    fSliders[row]->SetFadingColors(pure, qv_color(0, 0, 0, 0));
    fFields[row] = new QVValueString(nullptr, 0);
    fLabels[row] = AddPickerRow(this, kCaptions[row], fSliders[row], kSliderCodes[row],
                                fFields[row], kFieldCodes[row]);
  }
  // Must follow the loop, because SetColor writes to the sliders and fields of all three rows.
  SetColor(qv_color(0, 0, 0, 0));
}

QVRGBPicker::~QVRGBPicker() = default;

// Sets the controls without calling Invoke itself, unlike a change made through a row.
void QVRGBPicker::SetColor(qv_color color)
{
  fColor.SetRGBA(color.R(), color.G(), color.B(), color.A());
  for (int32 row = 0; row < 3; row++) {
    const uint8 byte = ColorBytes(fColor)[row];
    fSliders[row]->SetValue(byte / 255.0f);
    fFields[row]->SetIntegerValue(byte);
  }
  DoFadings();
}

// Each ramp shows what its slider would do to the current colour: for (10, 20, 30) the red one
// runs between (255, 20, 30) and (0, 20, 30).
void QVRGBPicker::DoFadings()
{
  for (int32 row = 0; row < 3; row++) {
    qv_color max(fColor.R(), fColor.G(), fColor.B(), 0);
    qv_color min = max;
    ColorBytes(max)[row] = 255;
    ColorBytes(min)[row] = 0;
    fSliders[row]->SetFadingColors(max, min);
  }
}

void QVRGBPicker::MessageReceived(BMessage* message)
{
  for (int32 row = 0; row < 3; row++) {
    if (message->what == kSliderCodes[row]) {
      // The fraction is cut, not rounded: 0.5 gives 127.5 and so 127. Only this channel's byte
      // changes; alpha stays.
      const uint8 byte = uint8(int32(fSliders[row]->Value() * 255.0f));
      ColorBytes(fColor)[row] = byte;
      fFields[row]->SetIntegerValue(byte);
    } else if (message->what == kFieldCodes[row]) {
      const uint8 byte = uint8(ClampedField(fFields[row], 255));
      ColorBytes(fColor)[row] = byte;
      fSliders[row]->SetValue(byte / 255.0f);
    } else {
      continue;
    }
    DoFadings();
    Invoke(nullptr);
    return;
  }
  QVControl::MessageReceived(message);
}

void QVRGBPicker::FillDataMessage(BMessage* message)
{
  if (message == nullptr) return;
  // AddPointer appends to a name already present, so a message used again would otherwise gather
  // several sources.
  message->RemoveName("Source");
  message->AddPointer("Source", this);
}
