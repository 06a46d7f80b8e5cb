// The switch button: a push button that keeps its value in its press field.
#include "QVSwitchButton.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "private/QVButtonParts.h"

using namespace qv_detail;

QVSwitchButton::QVSwitchButton(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetNavigable(true);
  SetFrameType(QV_FRAME_BUTTON);
}

QVSwitchButton::~QVSwitchButton() = default;

const char* QVSwitchButton::GadgetType()
{
  return "SwitchButton";
}

// The label is measured here and kept in fLabelWidth, fLabelHeight and fLabelAscent, which
// MinSize, MaxSize and Draw read without measuring again.
void QVSwitchButton::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  QVPoint<int32> size = StringSize(Label(), &fLabelAscent, nullptr, -1, 0, true);
  fLabelWidth = size.x;
  fLabelHeight = size.y;
  SetBackgroundPen(QV_PEN_BG_BUTTON);
}

QVPoint<int32> QVSwitchButton::MinSize()
{
  QVPoint<int32> insets = FrameInsets(this);
  // The label gets 8 extra pixels across and 6 down: a 40 by 12 label with insets of 4 by 4 gives
  // 52 by 22.
  return QVPoint<int32>(insets.x + fLabelWidth + 8, insets.y + fLabelHeight + 6);
}

QVPoint<int32> QVSwitchButton::MaxSize()
{
  QVPoint<int32> insets = FrameInsets(this);
  // The height is the same as in MinSize, so the button stretches sideways but not downwards.
  return QVPoint<int32>(65536, insets.y + fLabelHeight + 6);
}

bool QVSwitchButton::Value()
{
  return PressField(this) != 0;
}

void QVSwitchButton::ShowOn(bool on)
{
  SetPressField(this, on ? 1 : 0);
}

// Stores, publishes and redraws. The mouse and key methods use ShowOn instead, which changes the
// press field alone, so a press that may still be taken back is not published from there.
void QVSwitchButton::SetValue(bool on)
{
  ShowOn(on);
  DS_SetIntegerData(on, true);
  RedrawSelf();
}

void QVSwitchButton::FillDataMessage(BMessage* message)
{
  QVControl::FillDataMessage(message);
  DS_SetIntegerData(Value(), true);
}

void QVSwitchButton::DS_EventReceived(uint32 events)
{
  if ((events & DS_INTEGER_DATA) != 0) SetValue(DS_IntegerData() != 0);
}

void QVSwitchButton::FocusChanged(bool focused)
{
  SetFocusBit(this, focused);
  RedrawSelf();
}

bool QVSwitchButton::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  // The target is fixed at the press. From off it is true, so leaving the view shows off again and
  // coming back shows on.
  fNewValue = !Value();
  ShowOn(fNewValue);
  fInside = true;
  fTracking = true;
  RedrawSelf();
  return true;
}

bool QVSwitchButton::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (!fTracking || !IsEnabled()) return false;
  if (transit == B_EXITED_VIEW) {
    ShowOn(!fNewValue);
    fInside = false;
    RedrawSelf();
  } else if (transit == B_ENTERED_VIEW) {
    ShowOn(fNewValue);
    fInside = true;
    RedrawSelf();
  }
  return true;
}

void QVSwitchButton::MouseUp(QVPoint<int32>)
{
  // Leaving the view cleared fInside and put the old value back, so a release outside invokes
  // nothing and has nothing to undo.
  if (fInside) Invoke(nullptr);
  fInside = false;
  fTracking = false;
}

bool QVSwitchButton::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (!IsPlainSpace(bytes, modifiers) || !IsEnabled())
    return QVControl::KeyDown(bytes, modifiers, key);
  fNewValue = !Value();
  ShowOn(fNewValue);
  Invoke(nullptr);
  RedrawSelf();
  return true;
}

bool QVSwitchButton::KeyUp(const char* bytes, uint32 modifiers, uint32 key)
{
  return QVBase::KeyUp(bytes, modifiers, key);
}

void QVSwitchButton::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  QVRect<int32> f = Frame();
  int32 x = f.left + ((f.right - f.left) - fLabelWidth) / 2;
  int32 y = f.top + ((f.bottom - f.top) - fLabelHeight) / 2;
  if (IsFocus()) DrawFocusMarks(this, CutFrame(Frame()));
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  // The box reaches one pixel further right and down than the label, to cover the shifted label of
  // a button that is on.
  if (!BoxMeets(QVRect<int32>(x, y, x + fLabelWidth + 1, y + fLabelHeight + 1), update)) return;
  int32 shift = Value() ? 1 : 0;
  DrawString(Label(), QVPoint<int32>(x + shift, y + fLabelAscent + shift), nullptr, -1, 0, true);
}
