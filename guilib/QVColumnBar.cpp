// The column bar: header cells of the shown columns and the hide-columns
// button, drawn into the owning list view.
#include "QVColumnBar.h"

#include "QVListColumn.h"
#include "QVListView.h"

// Lays out and paints the header row of a list view. CellArea takes the hide button's width off
// the view's inner frame, and ColumnStrip cuts the result down to the header's height. Draw walks
// the columns from the scrolled left edge, fills what is left over on the right and paints the
// button last.
QVColumnBar::QVColumnBar(QVListView* view) : fListView(view) {}

QVRect<int32> QVColumnBar::CellArea() const
{
  QVRect<int32> area = fListView->CutFrame(fListView->Frame());
  if (!fHideButtonHidden) {
    QVRect<int32> bar = fListView->ArrowSliderRight()->Frame();
    // Right minus left: a slider from 285 to 300 takes 15, and one narrower than 1 also reserves
    // 15.
    int32 width = bar.right - bar.left;
    area.right -= width >= 1 ? width : 15;
  }
  return area;
}

QVRect<int32> QVColumnBar::ColumnStrip() const
{
  QVRect<int32> strip = CellArea();
  strip.bottom = strip.top + fMinSize.y - 1;
  return strip;
}

void QVColumnBar::Draw(QVRect<int32> update)
{
  QVListView* view = fListView;
  const QVRect<int32> full = view->CutFrame(view->Frame());
  const QVRect<int32> area = CellArea();
  auto header = [view](QVRect<int32> cell) {
    view->DrawFrame(cell, QV_FRAME_HEADER, 0);
    view->SetHighPen(QV_PEN_BG_BUTTON);
    view->FillRect(view->CutFrame(cell, QV_FRAME_HEADER), QVPoint<int32>(-1, -1),
                   QVRect<int32>(0, 0, 0, 0), 0);
  };
  view->ClipPush(false);
  view->ClipInclude(area & update);
  view->ClipUpdate();
  const int32 top = area.top, bottom = area.top + fMinSize.y - 1;
  // With area.left 0, a scroll of 30 and widths 100 and 50, the cells span -30 to 69 and 70 to
  // 119.
  int32 edge = area.left - view->ScrollPosition().x;
  for (int32 i = 0; i < view->CountColumns(); i++) {
    QVListColumn* column = view->ColumnAt(i);
    if (column == nullptr || column->IsHidden()) continue;
    QVRect<int32> cell;
    if (column->Width() >= 1) {
      cell.Set(edge, top, edge + column->Width() - 1, bottom);
      edge = cell.right + 1;
    } else {
      // A column without a width takes the whole area and puts edge past area.right, so no filler
      // cell follows.
      cell.Set(area.left, top, area.right, bottom);
      edge = area.right + 1;
    }
    header(cell);
    view->SetHighPen(QV_PEN_TEXT);
    QVRect<int32> wider = cell;
    wider.right++;
    column->DrawColumn(view, wider);
  }
  QVListColumn* first = view->ColumnAt(0);
  if (first != nullptr && first->Width() >= 1 && edge < area.right)
    header(QVRect<int32>(edge, top, area.right, bottom));
  // The button reaches beyond the cell area, so this clip has to go before it is drawn.
  view->ClipPop();
  if (!fHideButtonHidden) {
    QVRect<int32> button(area.right, top, full.right, bottom);
    if (button.IsValid()) {
      header(button);
      QVPoint<int32> size = view->HiderIconSize();
      if (view->HiderIcon() != nullptr)
        view->DrawRaster(view->HiderIcon(),
                         QVPoint<int32>(button.left + ((button.right - button.left) - size.x) / 2,
                                        button.top + ((button.bottom - button.top) - size.y) / 2));
    }
  }
}
