// The focus of the inner text field of a compound gadget (spin box, combo
// string): the field selects its text or shows its cursor, commits when it
// loses the focus, and the focus shows on the compound's frame.
#ifndef QVCOMPOUNDFIELD_H
#define QVCOMPOUNDFIELD_H

class QVControl;
class QVString;

namespace qv_detail {

// Sets or clears the focused state of `owner`'s frame and redraws it.
void ShowFocusOn(QVControl* owner, bool focused);

// Focus of `field` inside `owner`. Gaining it selects the whole text unless
// a press in the field is being followed (then the cursor shows). Losing it
// commits the text: invokes the field when its text changed, or always when
// `alwaysInvoke`; then the selection is put away.
void InnerFieldFocus(QVString* field, QVControl* owner, bool focused, bool alwaysInvoke);

}  // namespace qv_detail

#endif
