// The text row: measures its text for its height and draws it after the
// tree part of the row, indented past the sign when the list has depth.
#include "QVStringItem.h"

#include <cstdlib>
#include <cstring>

#include "QVControl.h"
#include "QVListView.h"

QVStringItem::QVStringItem(const char* text) { SetString(text); }

QVStringItem::~QVStringItem() { free(fString); }

void QVStringItem::SetString(const char* text)
{
  free(fString);
  fString = text != nullptr ? strdup(text) : nullptr;
}

qv_pen QVStringItem::TextPen(int32 flags)
{
  if ((flags & 1) != 0) return QV_PEN_TEXT_FG_CURSOR;
  if ((flags & 2) != 0) return QV_PEN_TEXT_FG_MARKED;
  return QV_PEN_TEXT;
}

void QVStringItem::RenderSetup(QVControl* target)
{
  int32 baseline = 0;
  QVPoint<int32> size =
      target->StringSize(fString != nullptr ? fString : "", &baseline, nullptr, -1, 0, true);
  fBaseline = baseline;
  SetHeight(size.y + 4);
}

void QVStringItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                            QVListColumn* column, int32 flags)
{
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(TextPen(flags));
  bool depth = ListView() != nullptr && ListView()->HasDepth();
  int32 x = GetLeftOffset() + (depth ? 8 : 0);
  target->DrawString(fString != nullptr ? fString : "",
                     QVPoint<int32>(cell.left + x, cell.top + fBaseline + 2), nullptr, -1, 0,
                     true);
}
