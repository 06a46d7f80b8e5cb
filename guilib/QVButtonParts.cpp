// Rules shared by the toolkit's pressable gadgets.
#include "private/QVButtonParts.h"

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "QVControl.h"

namespace qv_detail {

// Holds small helpers on frame state, key bytes, boxes and painting that pressable gadgets call.
// The two setters read the whole frame state, change their part and write it back, while the
// remaining helpers keep no state and work from their arguments alone.
void SetPressField(QVFrame* gadget, int32 level)
{
  // Bits 4 to 11 of the old state survive and the rest is replaced by the masked level: 0x021 with
  // level 0 becomes 0x020.
  qv_frame_state kept = gadget->FrameState() & 0xFF0;
  gadget->SetFrameState(kept | (uint32(level) & QV_STATE_LEVEL_MASK));
}

void SetFocusBit(QVFrame* gadget, bool focused)
{
  qv_frame_state state = gadget->FrameState();
  gadget->SetFrameState(focused ? (state | QV_STATE_FOCUSED)
                                : (state & ~uint32(QV_STATE_FOCUSED)));
}

QVPoint<int32> FrameInsets(QVFrame* gadget)
{
  QVRect<int32> insets = gadget->FrameRect();
  return QVPoint<int32>(insets.left + insets.right, insets.top + insets.bottom);
}

bool BoxMeets(const QVRect<int32>& box, const QVRect<int32>& update)
{
  // Two intervals meet when one holds the start of the other.
  bool across = (box.left <= update.left && update.left <= box.right) ||
                (update.left <= box.left && box.left <= update.right);
  // Edges count as inside, so a box ending at 20 meets an update starting at 20.
  bool down = (box.top <= update.top && update.top <= box.bottom) ||
              (update.top <= box.top && box.top <= update.bottom);
  return across && down;
}

bool HasKeyModifiers(uint32 modifiers)
{
  return (modifiers & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY)) != 0;
}

bool IsEnterOrSpace(const char* bytes)
{
  // Just the first byte decides, and an empty string matches neither key.
  return bytes != nullptr && (bytes[0] == B_ENTER || bytes[0] == B_SPACE);
}

bool IsPlainSpace(const char* bytes, uint32 modifiers)
{
  return bytes != nullptr && bytes[0] == B_SPACE && !HasKeyModifiers(modifiers);
}

void DrawFocusMarks(QVToolKit* gadget, const QVRect<int32>& inner)
{
  gadget->SetHighPen(QV_PEN_MARK);
  // With top 0 and bottom 20, m is 10: each triangle spans rows 8 to 12 with its tip at 10,
  // pointing inwards.
  int32 m = (inner.bottom - inner.top + 1) / 2;
  gadget->FillTriangle(QVPoint<int32>(inner.left + 1, inner.top + m - 2),
                       QVPoint<int32>(inner.left + 1, inner.top + m + 2),
                       QVPoint<int32>(inner.left + 3, inner.top + m), 0);
  gadget->FillTriangle(QVPoint<int32>(inner.right - 1, inner.top + m - 2),
                       QVPoint<int32>(inner.right - 1, inner.top + m + 2),
                       QVPoint<int32>(inner.right - 3, inner.top + m), 0);
}

void FillParentBackground(QVToolKit* gadget, const QVRect<int32>& area)
{
  // The cast gives null both without a parent and for a parent of another class; a negative pen
  // means the parent's background is a plain colour.
  auto* parent = dynamic_cast<QVToolKit*>(gadget->Parent());
  if (parent == nullptr)
    gadget->SetHighPen(QV_PEN_BG_LOW);
  else if (parent->BackgroundPen() < 0)
    gadget->SetHighColor(parent->BackgroundColor());
  else
    gadget->SetHighPen(parent->BackgroundPen());
  gadget->FillRect(area);
}

}  // namespace qv_detail
