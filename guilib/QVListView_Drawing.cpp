// The list view's visible side: minimum size, the division of its frame
// into column bar, items area and scroll bars, drawing of rows and fillers,
// scrolling by copying the pixels that stay, and the partial repaints after
// a frame change, an insertion or a removal.
#include <algorithm>

#include "QVColumnBar.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListView.h"
#include "QVListViewPrivate.h"
#include "QVSlider.h"

namespace {
constexpr qv_frame_type kHeaderFrame = QV_FRAME_HEADER;
}

// Folding is how UpdateScrollBars puts away a bar that is not needed; hiding is a separate state,
// and either one takes the bar out of the layout.
bool QVListView::BarShown(QVArrowSlider* bar) { return !bar->IsHidden() && !bar->IsFolded(); }

int32 QVListView::ColumnBarHeight() const
{
  // This is the distance between the edges, not a count of lines, so the items area begins on the
  // bottom line of the bar's frame.
  QVRect<int32> frame = fColumnBar->Frame();
  int32 height = frame.bottom - frame.top;
  return height > 0 ? height : 0;
}

QVPoint<int32> QVListView::ColumnBarMinSize()
{
  if (fColumnBarHidden) return QVPoint<int32>(0, 0);
  QVPoint<int32> size(0, 0);
  for (int32 i = 0; i < fColumns.CountItems(); i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    // The tallest label plus 8 sets the height: labels 14 and 17 high give 25. The widths add up
    // instead.
    int32 height = StringSize(column->Label(), nullptr, nullptr, -1, 0, true).y + 8;
    size.y = std::max(size.y, height);
    size.x += column->MinWidth() + 8;
  }
  return size;
}

QVRect<int32> QVListView::ItemsAreaFor(QVRect<int32> frame)
{
  QVRect<int32> r = CutFrame(frame);
  if (BarShown(&fRightScrollBar)) {
    QVRect<int32> bar = fRightScrollBar.Frame();
    // Edges are inclusive. With the inside ending at 299 and a bar from 285 to 299, the area ends
    // at 284, just left of the bar.
    r.right = r.right - 1 - (bar.right - bar.left);
  }
  if (BarShown(&fBottomScrollBar)) {
    QVRect<int32> bar = fBottomScrollBar.Frame();
    r.bottom = r.bottom - 1 - (bar.bottom - bar.top);
  }
  r.top += ColumnBarHeight();
  return r;
}

QVRect<int32> QVListView::ItemsArea() { return ItemsAreaFor(Frame()); }

QVRect<int32> QVListView::VirtualClip() { return ItemsArea(); }

QVPoint<int32> QVListView::MaxSize() { return QVPoint<int32>(65536, 65536); }

QVPoint<int32> QVListView::MinSize()
{
  fColumnBar->SetMinSize(ColumnBarMinSize());
  // Both bars are measured unfolded and left folded; UpdateScrollBars decides later which of them
  // shows.
  for (QVArrowSlider* bar : {&fRightScrollBar, &fBottomScrollBar}) {
    bar->Fold(false);
    bar->CalcMinSizes(false);
    bar->Fold(true);
  }
  QVPoint<int32> r = fRightScrollBar.CurrentMinSize();
  QVPoint<int32> b = fBottomScrollBar.CurrentMinSize();
  QVPoint<int32> size;
  QVListColumn* only = fColumns.CountItems() == 1 ? fColumns.ItemAt(0) : nullptr;
  // A lone column without width, such as the default one, asks for no room beside the vertical
  // bar, and the column bar counts with its present height instead of its minimum.
  if (only != nullptr && only->Width() == 0) {
    size.x = r.x + 1;
    size.y = ColumnBarHeight() + r.y + b.y + 2;
  } else {
    size.x = b.x + r.x + 2;
    size.y = r.y + fColumnBar->MinSize().y + b.y + 2;
  }
  QVRect<int32> insets = FrameRect();
  // The floor of 32 holds for the inside, and the frame comes on top: 20 with insets of 2 and 2
  // gives 36.
  size.x = std::max<int32>(size.x, 32) + insets.left + insets.right;
  size.y = std::max<int32>(size.y, 32) + insets.top + insets.bottom;
  return size;
}

// The remaining children live in list coordinates: their offset moves them with the rows, and the
// clip bound keeps them off the bars.
void QVListView::PlaceOtherChildren(QVRect<int32> area)
{
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (child == &fRightScrollBar || child == &fBottomScrollBar) continue;
    child->SetClipBound(area);
    child->SetOffset(QVPoint<int32>(area.left - fScrollPosition.x, area.top - fScrollPosition.y));
  }
}

void QVListView::UpdateScrollBars(bool redraw)
{
  ItemsGuard items(this);
  if (!items) return;
  // Extents here are differences between inclusive edges, so 100 lines of rows count as 99.
  const int32 H = fCache.CountHeight() - 1;
  // A lone column is stretched to fit, so it never asks for the horizontal bar.
  const int32 W = fColumns.CountItems() > 1 ? ContentsWidth() : 0;
  const QVRect<int32> R = CutFrame(Frame());
  const QVPoint<int32> barMin = ColumnBarMinSize();
  fColumnBar->SetMinSize(barMin);
  // The column bar is placed first, because its height is taken off the room for the rows below.
  fColumnBar->SetFrame(QVRect<int32>(R.left, R.top, R.right, R.top + barMin.y));
  const int32 barHeight = ColumnBarHeight();
  // The former state has to be saved before both bars are unfolded for measuring; the end of this
  // method compares against it.
  const bool rightWasFolded = fRightScrollBar.IsFolded();
  const bool bottomWasFolded = fBottomScrollBar.IsFolded();
  const QVRect<int32> rightWas = fRightScrollBar.Frame();
  const QVRect<int32> bottomWas = fBottomScrollBar.Frame();
  fRightScrollBar.Fold(false);
  fBottomScrollBar.Fold(false);
  fRightScrollBar.CalcMinSizes(false);
  fBottomScrollBar.CalcMinSizes(false);
  const int32 rw = fRightScrollBar.CurrentMinSize().x;
  const int32 bh = fBottomScrollBar.CurrentMinSize().y;
  const int32 availW = R.right - R.left;
  const int32 availH = (R.bottom - R.top) - barHeight;
  bool right, bottom;
  if (availW < W) {
    bottom = true;
    // The horizontal bar takes height from the rows and may thereby call for the vertical one.
    // With 100 available, rows of 95 fit, but not in the 85 that a bar of 15 leaves.
    right = availH < H || availH - bh < H;
  } else if (availH >= H) {
    right = bottom = false;
  } else {
    right = true;
    // The same happens the other way round: columns of 190 fit into 200, but not beside a vertical
    // bar 15 wide.
    bottom = availW - rw < W;
  }
  fRightScrollBar.Fold(!right);
  fBottomScrollBar.Fold(!bottom);

  QVSlider* vertical = fRightScrollBar.Slider();
  int32 m = bottom ? std::max(fBottomScrollBar.CurrentMinSize().y, fBottomScrollBar.CurrentMaxSize().y) : 0;
  // The view value is the visible share of the contents, at most 1: 100 available, 15 of it under
  // the bottom bar, and rows of 340 give 0.25. The range below is then 340 - 100 + 15 = 255. The
  // test for zero guards the division.
  if (H != 0) vertical->SetViewValue(std::min(1.0f, float(availH - m) / float(H)), false);
  float most = std::max(0.0f, float(H - availH + m));
  vertical->SetMaxValue(most, false);
  // After rows have gone, the old position may lie past the new end; slider and scroll position
  // are pulled back together.
  if (most < vertical->CurrentValue()) {
    vertical->SetCurrentValue(most, false);
    fScrollPosition.y = int32(most);
  }
  QVSlider* horizontal = fBottomScrollBar.Slider();
  m = right ? std::max(fRightScrollBar.CurrentMinSize().x, fRightScrollBar.CurrentMaxSize().x) : 0;
  const int32 CW = ContentsWidth();
  // Here too a zero width must not reach the division.
  if (fRootItem->ChildItemPresent() && CW != 0)
    horizontal->SetViewValue(std::min(1.0f, float(availW - m) / float(CW)), false);
  most = std::max(0.0f, float(CW - availW + m));
  horizontal->SetMaxValue(most, false);
  if (most < horizontal->CurrentValue()) {
    horizontal->SetCurrentValue(most, false);
    fScrollPosition.x = int32(most);
  }

  const int32 rwUsed = right ? rw : 0, bhUsed = bottom ? bh : 0;
  // When both bars show, each stops short of the other, which leaves the corner that Draw paints
  // itself.
  if (right)
    fRightScrollBar.CalcFullLayout(
        QVRect<int32>(R.right - rw, R.top + barHeight, R.right, R.bottom - bhUsed), false);
  if (bottom)
    fBottomScrollBar.CalcFullLayout(QVRect<int32>(R.left, R.bottom - bh, R.right - rwUsed, R.bottom),
                                    false);
  QVRect<int32> rightFrame = fRightScrollBar.Frame(), bottomFrame = fBottomScrollBar.Frame();
  // A page is the visible extent less 8 pixels, so neighbouring pages overlap a little. The
  // vertical step also leaves out the column bar.
  fBottomScrollBar.SetLargeStep(float((R.right - R.left) -
                                      (right ? rightFrame.right - rightFrame.left : 0) - 8));
  fRightScrollBar.SetLargeStep(float((R.bottom - R.top) -
                                     (bottom ? bottomFrame.bottom - bottomFrame.top : 0) -
                                     barHeight - 8));
  // Equality means a change here: a bar that was folded and is now shown, or was shown and is now
  // folded. The area of its former frame is then drawn again.
  if (redraw && !DrawingBlocked() && (rightWasFolded == right || bottomWasFolded == bottom)) {
    if (Lock()) {
      if (rightWasFolded == right) Draw(rightWas);
      if (bottomWasFolded == bottom) Draw(bottomWas);
      Unlock();
    }
  }
  // Comes last, since the items area depends on the bars as laid out above.
  PlaceOtherChildren(ItemsArea());
}

void QVListView::FrameModified(QVRect<int32> frame, bool refresh)
{
  QVControl::FrameModified(frame, refresh);
  // The new size needs its rows drawn, so a pending skip is dropped.
  fSkipNextItemsDraw = false;
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  if (!Lock()) return;
  if (LockItems()) {
    // The bars are laid out without drawing. This may also change the scroll position, which is
    // why it comes before the comparison below.
    UpdateScrollBars(false);
    const QVRect<int32> N = ItemsArea();
    if (fScrollPosition == fLastScrollPosition && fLastItemsArea.IsValid()) {
      // The rows still shown stay where they are; only the strips the new
      // size uncovers are drawn.
      const QVRect<int32> O = fLastItemsArea;
      const int32 kw = std::min(O.right - O.left, N.right - N.left);
      const int32 kh = std::min(O.bottom - O.top, N.bottom - N.top);
      // An area growing from 200 to 260 gives d = 60, and the last 60 columns are drawn. If it
      // shrinks, d is 0 and nothing is drawn for that axis.
      int32 d = (N.right - N.left) - kw;
      if (d > 0) Draw(QVRect<int32>(N.right - d + 1, N.top, N.right, N.bottom));
      d = (N.bottom - N.top) - kh;
      if (d > 0) Draw(QVRect<int32>(N.left, N.bottom - d + 1, N.right, N.bottom));
    }
    fLastItemsArea = N;
    fLastScrollPosition = fScrollPosition;
    UnlockItems();
  }
  Unlock();
}

int32 QVListView::RowFlags(QVListItem* item, int32 index) const
{
  // Bit 1 marks the current row and bit 2 a selected one, the latter in list mode 1 alone; a row
  // that is both gets 3.
  int32 flags = index == fSelectionIndex ? 1 : 0;
  if (fListMode == 1 && item->IsSelected()) flags |= 2;
  return flags;
}

// Returns the right edge of the last cell, from which the callers fill the rest of the row. It
// reads the left, top and bottom of row but not its right edge.
int32 QVListView::DrawRowCells(QVListItem* item, int32 index, QVRect<int32> row,
                               QVRect<int32> limit)
{
  const QVRect<int32> I = ItemsArea();
  const int32 count = fColumns.CountItems();
  const bool drawn = fListMode == 0 || fListMode == 1;
  const int32 flags = RowFlags(item, index);
  // Starting one pixel to the left puts the first cell at row.left. From 10, widths of 50 and 30
  // give cells 10 to 59 and 60 to 89, and 89 is returned.
  int32 right = row.left - 1;
  for (int32 i = 0; i < count; i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    if (column->IsHidden()) continue;
    QVRect<int32> cell(right + 1, row.top, right + column->Width(), row.bottom);
    // A lone column reaches at least the right edge of the items area, so no filler is needed
    // beside it.
    if (count == 1) cell.right = std::max(I.right, row.left - 1 + column->Width());
    if (drawn && cell.Intersects(limit)) item->DrawItem(this, cell, fScrollPosition, column, flags);
    right = cell.right;
  }
  return right;
}

// Belongs between ClipPush and ClipUpdate: rows and fillers then leave the children's pixels
// alone, and DrawOtherChildren paints them after ClipPop.
void QVListView::ExcludeOtherChildren(QVRect<int32> area)
{
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (child == &fRightScrollBar || child == &fBottomScrollBar) continue;
    if (!child->IsHidden() && child->Frame().Intersects(area)) ClipExclude(child->Frame());
  }
}

void QVListView::DrawOtherChildren(QVRect<int32> area)
{
  bool any = false;
  // A first pass looks for a child inside the area, so that the clip is not set up for nothing.
  for (int32 i = 0; i < CountChilds() && !any; i++) {
    QVControl* child = ChildAt(i);
    any = child != &fRightScrollBar && child != &fBottomScrollBar && !child->IsHidden() &&
          child->Frame().Intersects(area);
  }
  if (!any) return;
  ClipPush(false);
  ClipInclude(area);
  ClipUpdate();
  for (int32 i = 0; i < CountChilds(); i++) {
    QVControl* child = ChildAt(i);
    if (child == &fRightScrollBar || child == &fBottomScrollBar || child->IsHidden()) continue;
    if (child->Frame().Intersects(area)) child->Draw(child->Frame() & area);
  }
  ClipPop();
}

void QVListView::Draw(QVRect<int32> update)
{
  ItemsGuard items(this);
  if (!items) return;
  const QVRect<int32> bar = fColumnBar->Frame();
  if (bar.bottom - bar.top > 0 &&
      update.Intersects(QVRect<int32>(bar.left, bar.top, bar.right, bar.bottom - 1)))
    fColumnBar->Draw(update);
  if (BarShown(&fRightScrollBar) && BarShown(&fBottomScrollBar)) {
    QVRect<int32> corner(fBottomScrollBar.Frame().right, fRightScrollBar.Frame().bottom,
                         fRightScrollBar.Frame().right, fBottomScrollBar.Frame().bottom);
    if (corner.Intersects(update)) {
      DrawFrame(corner, kHeaderFrame, 0);
      SetHighPen(QV_PEN_BG_BUTTON);
      FillRect(CutFrame(corner, kHeaderFrame), fScrollPosition, QVRect<int32>(0, 0, 0, 0), 0);
    }
  }
  const QVRect<int32> I = ItemsArea();
  const QVRect<int32> U = I & ClipRect() & update;
  // The skip holds for one call: the flag is cleared at the end, while column bar, frame and
  // scroll bars are drawn all the same.
  if (!fSkipNextItemsDraw) {
    ClipPush(false);
    ClipInclude(U);
    ExcludeOtherChildren(U);
    ClipUpdate();
    SetHighPen(QV_PEN_TEXT);
    int32 y = I.top;
    if (fRootItem->ChildItemPresent()) {
      const int32 first = IndexOfItem(fScrollPosition.y, false);
      int32 last = IndexOfItem(fScrollPosition.y + (I.bottom - I.top), false);
      // -1 means that the rows end above the lower edge. The count then serves as a bound that is
      // not reached, as the walk ends at null.
      if (last < 0) last = CountItems();
      QVListItem* item = first >= 0 ? ItemAt(first) : nullptr;
      // The first row may begin above the area: top 40, scrolled by 50, area at 24 gives y = 14,
      // and the clip cuts off what sticks out.
      if (item != nullptr) y = ItemRect(first).top - fScrollPosition.y + I.top;
      const int32 x0 = I.left - fScrollPosition.x;
      const QVRect<int32> limit = I & update;
      for (int32 index = first; item != nullptr && index <= last; index++) {
        // The right edge is a filler value, since DrawRowCells works out the extent from the
        // columns.
        QVRect<int32> row(x0, y, x0, y + item->Height() - 1);
        int32 right = DrawRowCells(item, index, row, limit);
        if (fColumns.CountItems() > 1 && right + 1 <= I.right) {
          SetHighPen(QV_PEN_BG_LIST);
          FillRect(QVRect<int32>(right + 1, row.top, I.right, row.bottom) & update, fScrollPosition,
                   QVRect<int32>(0, 0, 0, 0), 0);
        }
        y = row.bottom + 1;
        item = item->CollapsedTraverse(false);
      }
    }
    // Whatever lies below the last row, or the whole area of an empty list, gets the list
    // background.
    if (y <= I.bottom) {
      SetHighPen(QV_PEN_BG_LIST);
      FillRect(QVRect<int32>(I.left, y, I.right, I.bottom) & update, fScrollPosition,
               QVRect<int32>(0, 0, 0, 0), 0);
    }
    ClipPop();
    DrawOtherChildren(U);
    // The insertion mark comes after the rows and children, or they would cover it.
    DrawMark(U);
  }
  // An update that stays inside the frame does not need the border.
  if (!CutFrame(Frame()).Contains(update)) DrawFrame(Frame());
  for (QVArrowSlider* scrollBar : {&fRightScrollBar, &fBottomScrollBar})
    if (BarShown(scrollBar) && scrollBar->Frame().Intersects(update)) scrollBar->Draw(update);
  fSkipNextItemsDraw = false;
}

void QVListView::DrawItem(int32 index)
{
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  if (!AttachedToContainer()) return;
  ItemsGuard items(this);
  if (!items || index < 0 || !fRootItem->ChildItemPresent()) return;
  QVListItem* item = ItemAt(index);
  if (item == nullptr) return;
  const QVRect<int32> I = ItemsArea();
  QVRect<int32> r = ItemRect(index);
  const int32 x0 = I.left - fScrollPosition.x;
  // List coordinates become view coordinates by taking off the scroll position and adding the
  // corner of the items area.
  QVRect<int32> row(x0, r.top - fScrollPosition.y + I.top, x0 + r.right, r.bottom - fScrollPosition.y + I.top);
  const QVRect<int32> U = I & row & ClipRect();
  // A row scrolled out of sight ends here, before any clip is pushed.
  if (!U.IsValid()) return;
  ClipPush(false);
  ClipInclude(U);
  ExcludeOtherChildren(U);
  ClipUpdate();
  int32 right = DrawRowCells(item, index, row, U);
  if (right + 1 <= U.right) {
    SetHighPen(QV_PEN_BG_LIST);
    FillRect(QVRect<int32>(right + 1, row.top, U.right, row.bottom), fScrollPosition,
             QVRect<int32>(0, 0, 0, 0), 0);
  }
  ClipPop();
  DrawOtherChildren(U);
  DrawMark(U);
}

// Earlier drawing must have reached the screen before its pixels are copied, and the copy must be
// done before the uncovered strip is drawn over it.
void QVListView::MoveArea(QVRect<int32> from, QVRect<int32> to)
{
  Sync();
  CopyBits(from, to);
  Sync();
}

void QVListView::ScrollAxis(bool vertical, int32 to)
{
  const QVRect<int32> I = ItemsArea();
  // A reference, so that one assignment below updates the right half of fScrollPosition.
  int32& at = vertical ? fScrollPosition.y : fScrollPosition.x;
  const int32 d = to - at;
  if (d == 0) return;
  const int32 E = vertical ? I.bottom - I.top : I.right - I.left;
  if (d > 0 && d < E) {
    if (vertical) {
      MoveArea(QVRect<int32>(I.left, I.top + d, I.right, I.bottom),
               QVRect<int32>(I.left, I.top, I.right, I.bottom - d));
      // The position changes between the copy and the drawing, because Draw picks its rows by
      // fScrollPosition.
      at = to;
      Draw(QVRect<int32>(I.left, I.bottom - d - 1, I.right, I.bottom));
    } else {
      MoveArea(QVRect<int32>(I.left + d, I.top, I.right, I.bottom),
               QVRect<int32>(I.left, I.top, I.right - d, I.bottom));
      at = to;
      Draw(QVRect<int32>(I.right - d - 1, I.top, I.right, I.bottom));
    }
  } else if (d < 0 && -d < E) {
    if (vertical) {
      MoveArea(QVRect<int32>(I.left, I.top, I.right, I.bottom + d),
               QVRect<int32>(I.left, I.top - d, I.right, I.bottom));
      at = to;
      Draw(QVRect<int32>(I.left, I.top, I.right, I.top - d + 1));
    } else {
      MoveArea(QVRect<int32>(I.left, I.top, I.right + d, I.bottom),
               QVRect<int32>(I.left - d, I.top, I.right, I.bottom));
      at = to;
      Draw(QVRect<int32>(I.left, I.top, I.left - d + 1, I.bottom));
    }
  } else {
    // A move by the full extent or more leaves no pixels worth copying.
    at = to;
    Draw(I);
  }
  if (!vertical) Draw(fColumnBar->Frame());
}

void QVListView::ScrollTo(QVPoint<int32> position)
{
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  if (!Lock()) return;
  {
    ItemsGuard items(this);
    if (items && fRootItem->ChildItemPresent()) {
      const QVRect<int32> I = ItemsArea();
      // The children get their new offsets before the axes scroll, since the drawing in ScrollAxis
      // paints them as well.
      for (int32 i = 0; i < CountChilds(); i++) {
        QVControl* child = ChildAt(i);
        if (child == &fRightScrollBar || child == &fBottomScrollBar) continue;
        child->SetOffset(QVPoint<int32>(I.left - position.x, I.top - position.y));
      }
      // The axes move one after the other, and one that does not change returns at once.
      ScrollAxis(true, position.y);
      ScrollAxis(false, position.x);
      // The bars follow a scroll a program asked for; a scroll that came
      // from a bar finds it already there.
      if (BarShown(&fRightScrollBar) &&
          fRightScrollBar.Slider()->CurrentValue() != float(fScrollPosition.y)) {
        fRightScrollBar.Slider()->SetCurrentValue(float(fScrollPosition.y), true);
        fRightScrollBar.RedrawSelf();
      }
      if (BarShown(&fBottomScrollBar) &&
          fBottomScrollBar.Slider()->CurrentValue() != float(fScrollPosition.x)) {
        fBottomScrollBar.Slider()->SetCurrentValue(float(fScrollPosition.x), true);
        fBottomScrollBar.RedrawSelf();
      }
    }
  }
  Unlock();
}

void QVListView::JumpToSelected()
{
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  if (!Lock()) return;
  {
    ItemsGuard items(this);
    const int32 s = items ? CurrentSelection() : -1;
    if (s >= 0) {
      const QVRect<int32> I = ItemsArea();
      const int32 h = I.bottom - I.top;
      const int32 first = IndexOfItem(fScrollPosition.y, false);
      int32 last = IndexOfItem(fScrollPosition.y + h, false);
      // -1 means that the rows end inside the view, so the last row stands in.
      if (last < 0) last = CountItems() - 1;
      if (first >= 0) {
        // The first and last rows shown may be cut off, so they count as out of view. At or below
        // the last one, the row's bottom is aligned with the lower edge: bottom 219 and h 99 give
        // y 120. A negative y means that the row fits without scrolling.
        if (s >= last) {
          int32 y = ItemRect(s).bottom - h;
          if (y >= 0) ScrollTo(QVPoint<int32>(fScrollPosition.x, y));
        } else if (s <= first) {
          ScrollTo(QVPoint<int32>(fScrollPosition.x, ItemRect(s).top));
        }
      }
    }
  }
  Unlock();
}

void QVListView::RenderSetup(bool force)
{
  QVControl::RenderSetup(force);
  // An invalid area tells FrameModified that no earlier rows can be kept.
  fLastItemsArea = QVRect<int32>(1, 1, -1, -1);
  {
    ItemsGuard items(this);
    if (!items) return;
    fCache.FlushCache();
    int32 depth = 0;
    for (QVListItem* item = fRootItem->ChildItem(); item != nullptr;) {
      // A row already prepared for this list is skipped unless force is set; one that came from
      // another list is set up again.
      if (item->ListView() != this || !item->Prepared() || force) {
        item->SetListView(this);
        item->RenderSetup(this);
        item->SetPrepared(true);
      }
      if (depth == 0 && item->Collapsable()) fHasDepth = true;
      item = item->CollapsedTraverseSet(this, depth, false);
    }
    // Setting up the rows may have changed their heights, so anything cached during the walk goes
    // before UpdateScrollBars asks for the total.
    fCache.FlushCache();
  }
  UpdateScrollBars(true);
}

void QVListView::FocusChanged(bool focused)
{
  // The state changes even when nothing can be drawn now, so a later frame drawing shows it.
  SetFrameState(focused ? (FrameState() | QV_STATE_FOCUSED) : (FrameState() & ~uint32(QV_STATE_FOCUSED)));
  if (DrawingBlocked() || !Lock()) return;
  DrawFrame(Frame());
  // Shown at once, as the other gadgets show their focus: given the focus
  // by another thread after the window's last update, the frame would
  // otherwise wait for the next one.
  Sync();
  Unlock();
}

// For a removal, rect is where the row used to be in list coordinates, as the list no longer knows
// it. An inserted row is already in the list and is looked up by index, a negative one meaning the
// last row.
void QVListView::InsertRemoveRedraw(QVRect<int32> rect, int32 index, bool removed)
{
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  if (!Lock()) return;
  UpdateScrollBars(true);
  const QVRect<int32> I = ItemsArea();
  ClipPush(false);
  ClipInclude(I & ClipRect());
  ClipUpdate();
  if (!removed) {
    if (index < 0) index = CountItems() - 1;
    QVRect<int32> r = ItemRect(index);
    if (r.top < (I.bottom - I.top) + fScrollPosition.y) {
      // A row that begins above the view is handled from the upper edge. The rows from y0 down are
      // copied h lines lower, and the gap is drawn.
      int32 y0 = std::max(I.top, I.top + r.top - fScrollPosition.y);
      int32 h = r.bottom - r.top + 1;
      MoveArea(QVRect<int32>(I.left, y0, I.right, I.bottom - h),
               QVRect<int32>(I.left, y0 + h, I.right, I.bottom));
      Draw(QVRect<int32>(I.left, y0, I.right, y0 + h - 1));
    }
  } else {
    // UpdateScrollBars may have pulled the position back after the removal. The pixels on the
    // screen then belong to other offsets and cannot be moved into place, so the whole area is
    // drawn.
    if (!(fScrollPosition == fLastScrollPosition)) {
      Draw(I);
    } else if (rect.top < (I.bottom - I.top) + fScrollPosition.y) {
      int32 y0 = std::max(I.top, I.top + rect.top - fScrollPosition.y);
      int32 h = rect.bottom - rect.top + 1;
      MoveArea(QVRect<int32>(I.left, y0 + h, I.right, I.bottom),
               QVRect<int32>(I.left, y0, I.right, I.bottom - h));
      // The rows below have closed the gap, which uncovers h lines at the lower edge.
      Draw(QVRect<int32>(I.left, I.bottom - h + 1, I.right, I.bottom));
    }
    fLastScrollPosition = fScrollPosition;
  }
  // The clip to the items area has to go first, since the bars lie outside it. The qualified call
  // then runs the QVFrame drawing alone, not an override.
  ClipPop();
  for (QVArrowSlider* bar : {&fRightScrollBar, &fBottomScrollBar})
    if (BarShown(bar)) bar->QVFrame::Draw(bar->Frame());
  Unlock();
}
