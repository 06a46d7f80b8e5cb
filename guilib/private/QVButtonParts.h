// Small rules shared by the toolkit's pressable gadgets (push, switch,
// symbol, check and radio buttons): the press field of the frame state,
// frame insets, which keys press a button, and the label box test.
#ifndef QV_BUTTON_PARTS_H
#define QV_BUTTON_PARTS_H

#include "QVFrame.h"

namespace qv_detail {

// Sets the press field (the low four bits of the frame state) to `level`,
// keeping the bits 0x010 to 0x800 and clearing everything else.
void SetPressField(QVFrame* gadget, int32 level);
inline int32 PressField(QVFrame* gadget)
{
  return int32(gadget->FrameState() & QV_STATE_LEVEL_MASK);
}
// Sets or clears the focus bit of the frame state.
void SetFocusBit(QVFrame* gadget, bool focused);
// The frame insets of the gadget's frame type in its present state, both
// sides together: (left + right, top + bottom).
QVPoint<int32> FrameInsets(QVFrame* gadget);
// Whether the label box meets the update rectangle.
bool BoxMeets(const QVRect<int32>& box, const QVRect<int32>& update);
// Whether any of Shift, Command and Control is held.
bool HasKeyModifiers(uint32 modifiers);
// Whether the key's first byte is Enter or Space.
bool IsEnterOrSpace(const char* bytes);
// Whether the key is a plain Space: no Shift, Command or Control.
bool IsPlainSpace(const char* bytes, uint32 modifiers);
// The two focus triangles of a button, pointing inward from the inner
// edges, in the mark pen.
void DrawFocusMarks(QVToolKit* gadget, const QVRect<int32>& inner);
// Fills `area` with the background of the gadget's parent: its pen, or its
// explicit colour when it has none; the low background without a parent.
void FillParentBackground(QVToolKit* gadget, const QVRect<int32>& area);

}  // namespace qv_detail

#endif
