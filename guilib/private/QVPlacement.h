// Where the toolkit's own windows open on the screen: pickers beside the
// gadget that opened them, torn-off pages where they fit; and the key that
// closes a picker.
#ifndef QV_PLACEMENT_H
#define QV_PLACEMENT_H

#include "QVRect.h"

class BMessage;
class BWindow;

// Moves `window` (locked by the caller) beside `anchor`, a gadget's frame
// in screen coordinates: below it with their left edges lined up, above it
// when the screen has no room below, and kept within the screen together
// with the window manager's frame around it.
void qv_place_beside(BWindow* window, const QVRect<int32>& anchor);

// Moves `window` (locked by the caller) the least distance that brings it,
// with the window manager's frame around it, within the screen.
void qv_keep_on_screen(BWindow* window);

// Whether `message` is a press of Escape without modifiers, which closes
// a picker.
bool qv_closes_picker(const BMessage* message);

#endif
