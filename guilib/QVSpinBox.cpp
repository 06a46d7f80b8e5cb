// The spin box: a number field and two arrow buttons that talk to it by
// messages, the clamping, stepping and snapping of its value, and its
// publication to the data registry.
#include "QVSpinBox.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "QVNumeric.h"
#include "QVSymbol.h"
#include "private/QVCompoundField.h"

namespace {

// A shared value to apply in the window's thread.
const uint32 kSharedValue = 'SPsv';

// `value` truncated toward zero, kept within a 64-bit integer.
int64 Truncated(double value)
{
  double whole = std::trunc(value);
  if (!std::isfinite(whole) || whole >= 9.2e18 || whole <= -9.2e18) return 0;
  return int64(whole);
}

}  // namespace

// ---------------------------------------------------------------- number field

QVSpinBoxString::QVSpinBoxString(const char* name, uint32 mode) : QVValueString(name, mode) {}

QVSpinBoxString::~QVSpinBoxString() = default;

void QVSpinBoxString::FocusChanged(bool focused)
{
  // A typed value reaches the spin box when the field is left.
  qv_detail::InnerFieldFocus(this, fSpinBox, focused, false);
}

bool QVSpinBoxString::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (fSpinBox != nullptr && bytes != nullptr && IsEnabled()) {
    switch (bytes[0]) {
      case B_UP_ARROW:
      case B_PAGE_UP:
        fSpinBox->IncValue();
        InvokeString(false);
        return true;
      case B_DOWN_ARROW:
      case B_PAGE_DOWN:
        fSpinBox->DecValue();
        InvokeString(false);
        return true;
      default:
        break;
    }
  }
  return QVValueString::KeyDown(bytes, modifiers, key);
}

// ---------------------------------------------------------------- spin box

QVSpinBox::QVSpinBox(const char* name, uint32 mode) : QVControl(name, mode)
{
  SetSpace(0);
  SetFrameType(QV_FRAME_FIELD);
  SetOrientation(0);
  auto* column = new QVControl(nullptr, 0);

  fString = new QVSpinBoxString(nullptr, 0);
  fString->SetSpinBox(this);
  fString->SetFrameType(QV_FRAME_NONE);
  fString->SetMessage(kString);
  fString->SetTarget(this, nullptr);

  fUpButton = new QVSymbol(nullptr, 0);
  fUpButton->SetMessage(kUp);
  fUpButton->SetTarget(this, nullptr);
  fUpButton->SetSymbol(QV_SYMBOL_SPIN_UP);

  fDownButton = new QVSymbol(nullptr, 0);
  fDownButton->SetMessage(kDown);
  fDownButton->SetTarget(this, nullptr);
  fDownButton->SetSymbol(QV_SYMBOL_SPIN_DOWN);

  AddChild(fString, nullptr);
  column->SetSpace(0);
  column->SetOrientation(1);
  column->AddChild(fUpButton, nullptr);
  column->AddChild(fDownButton, nullptr);
  AddChild(column, nullptr);
}

// The inner gadgets go with the gadget tree.
QVSpinBox::~QVSpinBox() = default;

const char* QVSpinBox::GadgetType()
{
  return "SpinBox";
}

float QVSpinBox::Step() { return fStep; }
void QVSpinBox::SetStep(float step) { fStep = step; }
float QVSpinBox::ModulaValue() { return fModula; }
void QVSpinBox::SetModulaValue(float modula) { fModula = modula; }
float QVSpinBox::MinValue() { return fMin; }
void QVSpinBox::SetMinValue(float minimum) { fMin = minimum; }
float QVSpinBox::MaxValue() { return fMax; }
void QVSpinBox::SetMaxValue(float maximum) { fMax = maximum; }
QVSpinBoxString* QVSpinBox::String() { return fString; }

float QVSpinBox::Value()
{
  return fString->QVValueString::Value();
}

void QVSpinBox::SetValue(float value)
{
  fDownButton->SetEnabled(true, true);
  fUpButton->SetEnabled(true, true);
  fValue = value;
  if (value <= fMin) {
    fValue = fMin;
    fDownButton->SetEnabled(false, true);
  }
  if (value >= fMax) {
    fValue = fMax;
    fUpButton->SetEnabled(false, true);
  }
  fString->QVValueString::SetValue(fValue);
  if (fApplyingShared) return;
  DS_SetFloatData(fValue, true);
  DS_SetIntegerData(Truncated(fValue), true);
}

void QVSpinBox::IncValue()
{
  Step(Step());
}

void QVSpinBox::DecValue()
{
  Step(-Step());
}

void QVSpinBox::Step(float delta)
{
  fString->SetSelection(0, fString->SelectionStart(), fString->SelectionEnd());
  fString->RedrawSelf();
  SetValue(QV_FloatModula(Value() + delta, fModula));
}

void QVSpinBox::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kUp:
      IncValue();
      Invoke(nullptr);
      break;
    case kDown:
      DecValue();
      Invoke(nullptr);
      break;
    case kString:
      SetValue(QV_FloatModula(fString->QVValueString::Value(), fModula));
      Invoke(nullptr);
      break;
    case kSharedValue: {
      int32 what = 0;
      message->FindInt32("what", &what);
      ApplySharedValue(uint32(what));
      break;
    }
    default:
      BHandler::MessageReceived(message);
      break;
  }
}

void QVSpinBox::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  float value = Value();
  DS_SetFloatData(value, true);
  DS_SetIntegerData(Truncated(value), true);
}

void QVSpinBox::DS_EventReceived(uint32 what)
{
  // The registry calls in the thread of the gadget that published, which
  // may be another window's. The spin box changes only under its own
  // window's lock: at once when this thread holds it, else in the window's
  // own thread.
  BLooper* looper = Looper();
  if (looper != nullptr && !looper->IsLocked()) {
    BMessage message(kSharedValue);
    message.AddInt32("what", int32(what));
    BMessenger(this, looper).SendMessage(&message);
    return;
  }
  ApplySharedValue(what);
}

void QVSpinBox::ApplySharedValue(uint32 what)
{
  bool applying = fApplyingShared;
  fApplyingShared = true;
  if (what & DS_FLOAT_DATA) SetValue(float(DS_FloatData()));
  if (what & DS_INTEGER_DATA) SetValue(float(DS_IntegerData()));
  fApplyingShared = applying;
}

void QVSpinBox::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetBorder(FrameRect());
  if (fString->BackgroundPen() >= 0)
    SetBackgroundPen(fString->BackgroundPen());
  else
    SetBackgroundColor(fString->BackgroundColor());
}
