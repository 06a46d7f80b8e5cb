// Focus handling shared by the inner text fields of compound gadgets.
#include "private/QVCompoundField.h"

#include "QVContainer.h"
#include "QVControl.h"
#include "QVString.h"

namespace qv_detail {

void ShowFocusOn(QVControl* owner, bool focused)
{
  uint32 state = owner->FrameState();
  if (focused)
    state |= QV_STATE_FOCUSED;
  else
    state &= ~uint32(QV_STATE_FOCUSED);
  owner->SetFrameState(state);
  owner->RedrawSelf();
}

void InnerFieldFocus(QVString* field, QVControl* owner, bool focused, bool alwaysInvoke)
{
  if (focused) {
    if (!field->MousePressed())
      field->SetSelection(2, 0, field->Contents()->CountChars());
    else
      field->SetSelection(1, field->SelectionStart(), field->SelectionEnd());
  } else {
    // A composition in progress ends with the focus.
    if (field->Container() != nullptr) field->Container()->StopInputMethod();
    if (alwaysInvoke)
      field->InvokeString(true);
    else
      field->InvokeString(false);
    field->SetSelection(0, field->SelectionStart(), field->SelectionEnd());
  }
  field->RedrawSelf();
  if (owner != nullptr) ShowFocusOn(owner, focused);
}

}  // namespace qv_detail
