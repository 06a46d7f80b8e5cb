// List columns: settings, the header cell and the header click.
#include "QVListColumn.h"

#include <cstring>

#include "Bitmap.h"
#include "QVListView.h"

// Keeps one column's settings and passes changes on to the list view. Setters that call Changed()
// reach the view through fListView and do nothing more when the column has none; the others only
// store their value and leave any redraw to the caller. A click moves the selected mark across the
// view's columns before Sort() runs, and DrawColumn reads that mark and the sort order to choose
// the text style and the triangle.
QVListColumn::QVListColumn()
{
  CopyLabel(fLabel, "nameMe");
  CopyLabel(fPopUpLabel, "nameMe");
}

QVListColumn::~QVListColumn() {}

// The buffer must hold kLabelSize bytes, and the copy ends in a zero within them. Null text gives
// an empty label.
void QVListColumn::CopyLabel(char* label, const char* text)
{
  if (text == nullptr) text = "";
  // Reads at most kLabelSize bytes, so a result of kLabelSize means the text and its final zero do
  // not both fit.
  size_t length = strnlen(text, kLabelSize);
  if (length > kLabelSize - 1) {
    length = kLabelSize - 1;
    // Step back over continuation bytes, then over the lead byte of the
    // sequence they belong to when that sequence does not fit whole.
    size_t start = length;
    while (start > 0 && (uint8(text[start]) & 0xC0) == 0x80) start--;
    // text[start] is the first byte dropped. For a three-byte character starting at kLabelSize -
    // 2, the loop steps back once from kLabelSize - 1, and the whole character is left out.
    length = start;
  }
  memcpy(label, text, length);
  label[length] = '\0';
}

void QVListColumn::Changed()
{
  if (fListView != nullptr) fListView->ColumnChanged(this);
}

void QVListColumn::Sort() {}

// The click that selects a column keeps its sort order; only a click on the column already
// selected flips it, and only when sort is set.
void QVListColumn::ColumnClicked(bool sort)
{
  if (!fSortable) return;
  QVListView* view = fListView;
  if (!fSelected) {
    if (view != nullptr) {
      bool anyPrevious = false;
      for (int32 i = 0; i < view->CountColumns(); i++)
        if (view->ColumnAt(i) != nullptr && view->ColumnAt(i)->PreviousSelected()) anyPrevious = true;
      if (anyPrevious)
        for (int32 i = 0; i < view->CountColumns(); i++)
          if (QVListColumn* column = view->ColumnAt(i)) column->SetPreviousSelected(false);
      // Read before the loop below moves the mark, or the column being left could not be
      // remembered as the previous one.
      int32 sorted = view->SelectedColumn();
      if (sorted >= 0) view->ColumnAt(sorted)->SetPreviousSelected(true);
      for (int32 i = 0; i < view->CountColumns(); i++)
        if (QVListColumn* column = view->ColumnAt(i)) column->SetSelected(column == this);
    }
    // This is what selects a column that has no view.
    SetSelected(true);
  } else if (sort) {
    fSortOrder = !fSortOrder;
  }
  if (sort && fSelected) Sort();
}

void QVListColumn::SetID(uint32 id)
{
  fID = id;
  Changed();
}

void QVListColumn::SetLabel(const char* label)
{
  CopyLabel(fLabel, label);
  Changed();
}

void QVListColumn::SetPopUpLabel(const char* label)
{
  CopyLabel(fPopUpLabel, label);
  Changed();
}

void QVListColumn::Hide(bool hidden)
{
  fHidden = hidden;
  Changed();
}

void QVListColumn::Threaded(bool threaded) { fThreaded = threaded; }

void QVListColumn::Sortable(bool sortable) { fSortable = sortable; }

void QVListColumn::Hideable(bool hideable)
{
  fHideable = hideable;
  Changed();
}

void QVListColumn::Moveable(bool moveable)
{
  fMoveable = moveable;
  Changed();
}

void QVListColumn::SetWidth(int32 width)
{
  fWidth = width;
  Changed();
}

void QVListColumn::SetMinWidth(int32 width)
{
  fMinWidth = width;
  Changed();
}

void QVListColumn::SetMaxWidth(int32 width)
{
  fMaxWidth = width;
  Changed();
}

void QVListColumn::SetSelected(bool selected) { fSelected = selected; }

void QVListColumn::SetPreviousSelected(bool selected) { fPreviousSelected = selected; }

void QVListColumn::SetBitmapPosition(int32 position) { fBitmapPosition = position; }

void QVListColumn::DrawColumn(QVListView* view, QVRect<int32> cell)
{
  qv_text_style style = {QV_FONT_NORMAL, fSelected ? QV_FACE_UNDERLINE : 0,
                         fSelected ? QV_PEN_MARK : QV_PEN_TEXT, qv_color(), nullptr};
  view->ClipPush(false);
  // A selected sortable column gives up 11 pixels on the right, so a long label cannot run under
  // the triangle, which spans R - 9 to R - 5.
  view->ClipInclude(QVRect<int32>(cell.left + 2, cell.top + 2,
                                  cell.right - (fSelected && fSortable ? 11 : 2), cell.bottom - 2));
  view->ClipUpdate();
  int32 baseline = 0;
  QVPoint<int32> size = view->StringSize(fLabel, &baseline, &style, -1, 0, true);
  // Centres the text height, then drops to the baseline: with a cell height of 19, text height 12
  // and baseline 10, y is top + 4 + 10.
  QVPoint<int32> at(cell.left + 8, cell.top + ((cell.bottom - cell.top) - size.y + 1) / 2 + baseline);
  if (fBitmap != nullptr) {
    BRect bounds = fBitmap->Bounds();
    int32 pw = int32(bounds.right - bounds.left), ph = int32(bounds.bottom - bounds.top);
    int32 py = cell.top + int32(((cell.bottom - cell.top) - ph) * 0.5);
    if (fLabel[0] == '\0') {
      view->SetHighPen(style.pen);
      view->DrawBitmap(fBitmap,
                       QVPoint<int32>(cell.left + int32(((cell.right - cell.left) - pw) * 0.5), py));
    } else if (fBitmapPosition == 1) {
      // The picture follows the label.
      view->DrawBitmap(fBitmap, QVPoint<int32>(at.x + size.x + 6, py));
    } else {
      view->DrawBitmap(fBitmap, QVPoint<int32>(cell.left + 4, py));
      // Bounds of 0 to 15 give pw = 15, so the label moves from left + 8 to left + 30.
      at.x += pw + 1 + 6;
    }
  }
  if (fLabel[0] != '\0') view->DrawString(fLabel, at, &style, -1, 0, true);
  // The triangle lies outside the label's clip, so the clip has to go first.
  view->ClipPop();
  if (!view->ColumnSortingHidden() && fSelected && fSortable) {
    const int32 R = cell.right, y0 = cell.top + (cell.bottom - cell.top - 3) / 2;
    view->SetHighPen(style.pen);
    if (fSortOrder)
      view->FillTriangle(QVPoint<int32>(R - 7, y0), QVPoint<int32>(R - 5, y0 + 2),
                         QVPoint<int32>(R - 9, y0 + 2), 0);
    else
      view->FillTriangle(QVPoint<int32>(R - 9, y0), QVPoint<int32>(R - 5, y0),
                         QVPoint<int32>(R - 7, y0 + 2), 0);
  }
}
