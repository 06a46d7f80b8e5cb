// The number entry with a pop-up slider: the entry shows the slider's
// snapped value, and a number entered moves the slider.
#include "QVPopSliderString.h"

#include "Message.h"
#include "QVPopSlider.h"
#include "QVValueString.h"
#include "private/QVBoundValues.h"

using tessaline_detail::ReceivedValue;
using tessaline_detail::SendValue;

namespace {
// These codes tell the two children's messages apart in MessageReceived().
constexpr uint32 kSliderCode = 'SLID';
constexpr uint32 kStringCode = 'STRG';
}  // namespace

QVPopSliderString::QVPopSliderString(const char* name, uint32 mode) : QVControl(name, mode)
{
  fString = new QVValueString(nullptr, 0);
  // The entry has no frame of its own, because the frame set below encloses entry and button
  // together.
  fString->SetFrameType(QV_FRAME_NONE);
  fString->SetTarget(this, nullptr);
  fString->SetMessage(kStringCode);
  fPopSlider = new QVPopSlider(nullptr, 0);
  fPopSlider->SetFrameType(QV_FRAME_FIELD_BUTTON);
  fPopSlider->QVGroup::SetOrientation(1);
  fPopSlider->SetTarget(this, nullptr);
  fPopSlider->SetMessage(kSliderCode);
  SetFrameType(QV_FRAME_FIELD);
  // Follows SetFrameType(), since the border is taken from the frame chosen there.
  SetBorder(FrameRect());
  SetOrientation(0);
  SetSpace(0);
  AddChild(fString, nullptr);
  AddChild(fPopSlider, nullptr);
}

QVPopSliderString::~QVPopSliderString() = default;

const char* QVPopSliderString::GadgetType()
{
  return "QVPopSliderString";
}

// Goes to the pop slider alone; the row of entry and button is not turned.
void QVPopSliderString::SetOrientation(int32 orientation)
{
  fPopSlider->SetOrientation(orientation);
}

void QVPopSliderString::SetMinValue(float value)
{
  fPopSlider->SetMinValue(value);
  // A new limit leaves the slider's value alone; the entry is simply filled again from it.
  fString->SetFloatValue(Value());
}

void QVPopSliderString::SetMaxValue(float value)
{
  fPopSlider->SetMaxValue(value);
  fString->SetFloatValue(Value());
}

void QVPopSliderString::SetValue(float value)
{
  fPopSlider->SetValue(value);
  // Read back from the slider instead of using the argument, so the entry shows the snapped
  // number.
  fString->SetFloatValue(Value());
}

float QVPopSliderString::MinValue() const { return fPopSlider->MinValue(); }
float QVPopSliderString::MaxValue() const { return fPopSlider->MaxValue(); }
float QVPopSliderString::Value() const { return fPopSlider->Value(); }
void QVPopSliderString::SetModulaValue(float modula) { fPopSlider->SetModulaValue(modula); }

void QVPopSliderString::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  const float value = Value();
  SendValue(this, value);
}

void QVPopSliderString::DS_EventReceived(uint32 events)
{
  if (events & DS_MESSAGE_DATA) {
    BMessage range;
    if (DS_MessageData(&range) == 0) {
      float value;
      // Either limit may be missing and then stays as it is. Limits are handled before the value,
      // so an event that carries both shows the value against the new range.
      if (range.FindFloat("MinValue", &value) == B_OK) SetMinValue(value);
      if (range.FindFloat("MaxValue", &value) == B_OK) SetMaxValue(value);
    }
  }
  float value;
  if (ReceivedValue(this, events, &value)) {
    SetValue(value);
    RedrawSelf();
  }
}

void QVPopSliderString::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kSliderCode:
      // The slider already holds the new value, so just the entry has to catch up before the owner
      // is told.
      fString->SetFloatValue(Value());
      Invoke(nullptr);
      break;
    case kStringCode:
      // The typed number goes through the slider and back, so the entry ends up showing the
      // snapped value that the owner will read.
      SetValue(fString->Value());
      Invoke(nullptr);
      break;
    default:
      break;
  }
}
