// The check box: a check-mark symbol and a flexible label laid out side by
// side inside a focus frame; the box handles presses on either itself.
#include "QVCheckBox.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "QVFlexLabel.h"
#include "QVSymbol.h"
#include "private/QVButtonParts.h"

using namespace qv_detail;

// Joins a mark and a label into one switch whose value is the press level in fMark's frame state,
// not a field of its own. Clicks reported by the two parts arrive in MessageReceived, while
// presses on the box and the space key are handled directly. User changes end in an Invoke;
// SetValue changes and publishes the value without one.
QVCheckBox::QVCheckBox(const char* name, uint32 flags) : QVControl(name, flags)
{
  fLabelGadget = new QVFlexLabel(nullptr, 0);
  fMark = new QVSymbol(nullptr, 0);
  fMark->SetSymbol(QV_SYMBOL_CHECKMARK);
  AddChild(fMark, nullptr);
  AddChild(fLabelGadget, nullptr);
  // Both parts report to the box, and the two message codes set below tell MessageReceived which
  // one was clicked.
  fLabelGadget->SetTarget(this, nullptr);
  fMark->SetTarget(this, nullptr);
  fLabelGadget->SetMessage(uint32(QV_LABEL_CLICKED));
  fMark->SetMessage(uint32(QV_CHECK_MARK_CLICKED));
  SetNavigable(true);
  SetFrameType(QV_FRAME_FOCUS);
}

QVCheckBox::~QVCheckBox() = default;

const char* QVCheckBox::GadgetType()
{
  return "CheckBox";
}

void QVCheckBox::SetLabel(const char* text, bool relayout)
{
  QVControl::SetLabel(text, true);
  fLabelGadget->SetLabel(text, relayout);
}

bool QVCheckBox::Value()
{
  return PressField(fMark) != 0;
}

void QVCheckBox::SetValue(bool on)
{
  SetPressField(fMark, on ? 1 : 0);
  // Published from Value(), so peers get what the mark now holds.
  DS_SetIntegerData(Value(), true);
  RedrawSelf();
}

void QVCheckBox::FlipMark()
{
  // Kept so that a drag out of the box and back can switch between the old and new state.
  fNewValue = !Value();
  SetPressField(fMark, fNewValue ? 1 : 0);
}

void QVCheckBox::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  DS_SetIntegerData(Value(), true);
}

void QVCheckBox::DS_EventReceived(uint32 events)
{
  // Any nonzero integer checks the box.
  if ((events & DS_INTEGER_DATA) != 0) SetValue(DS_IntegerData() != 0);
}

void QVCheckBox::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case QV_CHECK_MARK_CLICKED:
      // The mark has flipped itself.
      RedrawSelf();
      Invoke(nullptr);
      break;
    case QV_LABEL_CLICKED:
      // The label does not change the mark, so the box flips it here, before Invoke, and Value()
      // already gives the new state.
      FlipMark();
      Invoke(nullptr);
      RedrawSelf();
      break;
    default:
      QVControl::MessageReceived(message);
  }
}

void QVCheckBox::FocusChanged(bool focused)
{
  SetFocusBit(this, focused);
  RedrawSelf();
}

void QVCheckBox::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  SetBackgroundFromParent();
  // The children lie inside the focus frame.
  SetBorder(FrameRect());
  // A null or empty label hides the label gadget, leaving just the mark.
  const char* text = Label();
  if (text != nullptr && text[0] != '\0') {
    fLabelGadget->Hide(false);
    fLabelGadget->SetLabel(text, true);
  } else {
    fLabelGadget->Hide(true);
  }
}

bool QVCheckBox::MouseDown(QVPoint<int32>, uint32, int32)
{
  // A disabled check box takes the press so that its parts do not.
  if (!IsEnabled()) return true;
  FlipMark();
  // The mark changes at once, but the invocation waits for MouseUp.
  fPress.Begin();
  RedrawSelf();
  return true;
}

bool QVCheckBox::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  if (!fPress.tracking || !IsEnabled()) return QVControl::MouseMoved(point, transit, drag);
  if (fPress.Crossed(transit)) {
    // Pressing an unchecked box makes fNewValue true: dragging out shows it unchecked, and coming
    // back shows it checked again.
    bool shown = fPress.inside ? fNewValue : !fNewValue;
    SetPressField(fMark, shown ? 1 : 0);
    RedrawSelf();
  }
  return true;
}

void QVCheckBox::MouseUp(QVPoint<int32>)
{
  if (fPress.End()) Invoke(nullptr);
}

bool QVCheckBox::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (!IsPlainSpace(bytes, modifiers) || !IsEnabled())
    return QVControl::KeyDown(bytes, modifiers, key);
  // The key has no tracking: flip and invocation both happen on the key-down.
  FlipMark();
  Invoke(nullptr);
  RedrawSelf();
  return true;
}
