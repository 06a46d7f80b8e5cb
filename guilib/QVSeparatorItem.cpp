// The separator row: a dark line over a light one, four pixels high.
#include "QVSeparatorItem.h"

#include "QVControl.h"

QVSeparatorItem::QVSeparatorItem() { SetSelectable(false); }

QVSeparatorItem::~QVSeparatorItem() {}

// A held mouse over the row does nothing.
void QVSeparatorItem::MouseHold(QVPoint<int32>, uint32) {}

void QVSeparatorItem::RenderSetup(QVControl* /*target*/)
{
  // Of the four pixel rows, DrawItem uses the second and third, so one stays clear above and one
  // below the line pair.
  SetHeight(4);
  SetEnabled(false);
}

void QVSeparatorItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                               QVListColumn* /*column*/, int32 flags)
{
  // The background goes first, because the two strokes cover only part of the cell.
  DrawBackground(target, cell, origin, flags);
  target->SetHighPen(QV_PEN_DARK);
  target->StrokeLine(QVPoint<int32>(cell.left, cell.top + 1), QVPoint<int32>(cell.right, cell.top + 1), 0);
  target->SetHighPen(QV_PEN_SHINE);
  target->StrokeLine(QVPoint<int32>(cell.left, cell.top + 2), QVPoint<int32>(cell.right, cell.top + 2), 0);
}
