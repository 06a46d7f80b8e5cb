// The toolkit's push button: measuring, drawing, and the press by mouse or
// by Enter/Space that ends in an invocation.
#include "QVButton.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "private/QVButtonParts.h"

using namespace qv_detail;

// Measures a label, draws it centred in a frame, and turns a press into an Invoke. RenderSetup
// caches the label's size and ascent; MinSize, MaxSize and Draw rely on these, so it has to run
// first. Mouse and keys share fTracking and the pressed level of the frame state: a down event
// sets both, and the matching up event invokes and clears them. An event from a bound peer goes
// straight to Invoke and leaves that state alone.
QVButton::QVButton(const char* name, uint32 flags) : QVControl(name, flags)
{
  SetNavigable(true);
  SetFrameType(QV_FRAME_BUTTON);
  SetBackgroundPen(QV_PEN_BG_BUTTON);
}

QVButton::~QVButton() = default;

void QVButton::RenderSetup(bool refresh)
{
  QVControl::RenderSetup(refresh);
  QVPoint<int32> size = StringSize(Label(), &fLabelAscent, nullptr, -1, 0, true);
  fLabelWidth = size.x;
  fLabelHeight = size.y;
}

QVPoint<int32> QVButton::MinSize()
{
  QVPoint<int32> insets = FrameInsets(this);
  return QVPoint<int32>(insets.x + fLabelWidth + 10, insets.y + fLabelHeight + 6);
}

QVPoint<int32> QVButton::MaxSize()
{
  QVPoint<int32> insets = FrameInsets(this);
  // The height equals that of MinSize, so layout can stretch the button sideways but not upwards.
  return QVPoint<int32>(65536, insets.y + fLabelHeight + 6);
}

void QVButton::SetLabel(const char* text, bool relayout)
{
  QVControl::SetLabel(text, true);
  if (relayout) ResetLayout(true, false);
}

const char* QVButton::GadgetType()
{
  return "Button";
}

void QVButton::SetPressed(bool pressed)
{
  SetPressField(this, pressed ? 1 : 0);
}

void QVButton::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  QVRect<int32> inner = CutFrame(Frame());
  // Frame edges are inclusive, hence the + 1: with inner from 0 to 99 and a label 40 wide, x is
  // (99 - 40 + 1) / 2 = 30.
  int32 x = ((inner.right - inner.left) - fLabelWidth + 1) / 2 + inner.left;
  int32 y = ((inner.bottom - inner.top) - fLabelHeight + 1) / 2 + inner.top;
  if (IsFocus()) DrawFocusMarks(this, inner);
  SetHighPen(IsEnabled() ? QV_PEN_TEXT : QV_PEN_DISABLEDTEXT);
  // One pixel larger than the label, so that it also covers the label shifted by a press.
  QVRect<int32> box(x, y, x + fLabelWidth + 1, y + fLabelHeight + 1);
  if (!BoxMeets(box, update)) return;
  int32 shift = IsPressed() ? 1 : 0;
  DrawString(Label(), QVPoint<int32>(x + shift, y + fLabelAscent + shift), nullptr, -1, 0, true);
}

void QVButton::FocusChanged(bool focused)
{
  SetFocusBit(this, focused);
  RedrawSelf();
}

bool QVButton::MouseDown(QVPoint<int32>, uint32, int32)
{
  if (!IsEnabled()) return false;
  SetPressed(true);
  fTracking = true;
  RedrawSelf();
  return true;
}

bool QVButton::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (!IsEnabled()) return false;
  // fTracking outlives the pointer leaving, so coming back in presses the button again.
  if (fTracking && (transit == B_ENTERED_VIEW || transit == B_EXITED_VIEW)) {
    SetPressed(transit == B_ENTERED_VIEW);
    RedrawSelf();
  }
  return true;
}

void QVButton::MouseUp(QVPoint<int32>)
{
  // Dragging out has cleared the pressed level, so a release outside does not invoke.
  if (IsPressed()) Invoke(nullptr);
  SetPressed(false);
  fTracking = false;
  RedrawSelf();
}

bool QVButton::IsPressKey(const char* bytes, uint32 modifiers)
{
  if (!IsEnterOrSpace(bytes)) return false;
  // The default button takes the key even with Shift, Command or Control held.
  if (HasKeyModifiers(modifiers) && !IsDefault()) return false;
  return IsEnabled();
}

bool QVButton::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (!IsPressKey(bytes, modifiers)) return QVControl::KeyDown(bytes, modifiers, key);
  // Held keys repeat their key-downs; the press begins at the first.
  if (!fTracking) {
    SetPressed(true);
    fTracking = true;
    RedrawSelf();
  }
  return true;
}

bool QVButton::KeyUp(const char* bytes, uint32 modifiers, uint32 key)
{
  if (!IsPressKey(bytes, modifiers)) return QVBase::KeyUp(bytes, modifiers, key);
  // A key-up without a tracked press is consumed but invokes nothing.
  if (fTracking) {
    Invoke(nullptr);
    SetPressed(false);
    fTracking = false;
    RedrawSelf();
  }
  return true;
}

void QVButton::FillDataMessage(BMessage*)
{
  // Peers bound to the same attribute hear of the press once, as event 0.
  DS_SendEvent(0);
}

void QVButton::DS_EventReceived(uint32 events)
{
  if (events == 0) Invoke(nullptr);
}
