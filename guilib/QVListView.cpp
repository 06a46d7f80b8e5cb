// The list view's model: construction and destruction, the locking of its
// public operations, the queries over the visible and whole-tree orders,
// coordinates, the scroll bars' messages, and its columns and display
// switches.
#include "QVListView.h"

#include "Looper.h"
#include "QVColumnBar.h"
#include "QVIconManager.h"
#include "QVListColumn.h"
#include "QVListItem.h"
#include "QVListViewPrivate.h"
#include "QVSlider.h"

namespace {
// Per thread: how many public list operations this thread runs without the
// window lock.
thread_local int32 tBlindDepth = 0;
}  // namespace

// A thread that already runs blind does not try the window lock again but goes one level deeper.
// The count nests, 1, then 2, then back to 1, so an inner operation that ends does not let the
// outer one draw.
QVListView::WindowTry::WindowTry(QVListView* view)
    : fView(view), fLocked(!DrawingBlocked() && view->LockWithTimeout(view->fWindowLockTimeout))
{
  if (!fLocked) tBlindDepth++;
}

QVListView::WindowTry::~WindowTry()
{
  if (fLocked)
    fView->Unlock();
  else
    tBlindDepth--;
}

// Speaks for the calling thread alone; another thread that holds the window lock may be drawing
// meanwhile.
bool QVListView::DrawingBlocked() { return tBlindDepth > 0; }

void QVListView::RequestFullRedraw()
{
  // The flag merges requests: while one kDeferredRedraw message is under way, further calls return
  // here. If no message could be posted the flag is cleared again, or it would swallow the
  // requests that follow.
  if (fRedrawPending.exchange(true)) return;
  BLooper* looper = Looper();
  if (looper == nullptr || looper->PostMessage(kDeferredRedraw, this) != B_OK)
    fRedrawPending = false;
}

QVListView::QVListView(const char* name, uint32 flags)
    : QVControl(name, flags),
      fRightScrollBar(nullptr, 0),
      fBottomScrollBar(nullptr, 0),
      fItemLock("QVListView items"),
      fColumns(nullptr, 1),
      fLastItemsArea(1, 1, -1, -1),
      fCache(this)
{
  QVListColumn* column = new QVListColumn();
  // Width zero leaves the column to be stretched: ContentsWidth answers with the inner frame
  // width, and DrawRowCells extends a lone column to the right edge.
  column->SetWidth(0);
  column->SetLabel("List");
  // AddColumnReal knows the default column by this ID and takes it out when another column is
  // added.
  column->SetID('DEFc');
  AddColumn(column, -1);
  fDefaultColumn = column;
  fHiderIcon = QVIconManager::GetIcon("ColumnHider", fHiderIconSize, QV_ICON_NORMAL);
  fColumnBar = new QVColumnBar(this);
  // The root is not a row itself. Its first child is row 0, and the cache and the walks in this
  // class start there.
  fRootItem = new QVListItem();
  fCache.SetRoot(fRootItem);
  AddChild(&fRightScrollBar, nullptr);
  AddChild(&fBottomScrollBar, nullptr);
  fRightScrollBar.SetOrientation(1);
  fBottomScrollBar.SetOrientation(0);
  fRightScrollBar.SetNavigable(false);
  fBottomScrollBar.SetNavigable(false);
  // The two codes tell MessageReceived which axis moved.
  fRightScrollBar.SetMessage(kRightBar);
  fBottomScrollBar.SetMessage(kBottomBar);
  fRightScrollBar.SetTarget(this, nullptr);
  fBottomScrollBar.SetTarget(this, nullptr);
  SetAutomaticLayout(false);
  SetNavigable(true);
  SetFrameType(QV_FRAME_LIST);
  SetBackgroundPen(QV_PEN_NONE);
  RegisterLive(true);
#if defined(__GNUC__) && !defined(__clang__)
  // While a list view is being made, IsItemSelected reaches the list
  // view's own: remembered to tell overrides from it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  if (sOwnIsItemSelected == nullptr) sOwnIsItemSelected = AskSelected(this->*(&QVListView::IsItemSelected));
#pragma GCC diagnostic pop
#endif
}

QVListView::~QVListView()
{
  // From here on DropSource no longer finds this list as the source of a drag.
  RegisterLive(false);
  // The auto-scroll pulser calls back into this list: it ends first.
  StopPulser();
  // Every item goes with the list, whatever the delete mode says about
  // detached chains.
  fDeleteMode = 0;
  delete MakeEmpty(false);
  fRootItem->SetListView(this);
  delete fRootItem;
  fRootItem = nullptr;
  // Both bars are members and are destroyed before the QVControl base, which must not be left with
  // children that are gone.
  RemoveChild(&fRightScrollBar);
  RemoveChild(&fBottomScrollBar);
  delete fColumnBar;
  // The default column is the list's own; application columns are not.
  delete fDefaultColumn;
}

const char* QVListView::GadgetType() { return "ListView"; }

void QVListView::ColumnChanged(QVListColumn*) {}

void QVListView::SetListDeleteMode(int32 mode)
{
  fDeleteMode = mode;
  RedrawSelf();
}

// #pragma mark - queries

QVListItem* QVListView::ItemAt(int32 index)
{
  ItemsGuard items(this);
  // The cache checks the lower bound itself; testing the stored count here saves a walk off the
  // end.
  if (!items || index < 0 || index >= fCache.CountItems()) return nullptr;
  return fCache.ItemAt(index);
}

// The index also counts rows inside collapsed branches. There is no test for the upper bound: the
// walk past the last row ends in null.
QVListItem* QVListView::FullItemAt(int32 index)
{
  ItemsGuard items(this);
  if (!items || index < 0) return nullptr;
  return fCache.FullItemAt(index);
}

// Walks the visible order from the top, so the cost grows with the position. The pointer is
// compared but not dereferenced, and a row inside a collapsed branch gives -1.
int32 QVListView::IndexOfItem(QVListItem* item)
{
  ItemsGuard items(this);
  if (!items || item == nullptr) return -1;
  int32 index = 0;
  for (QVListItem* at = fRootItem->ChildItem(); at != nullptr; at = at->CollapsedTraverse(false), index++)
    if (at == item) return index;
  return -1;
}

int32 QVListView::FullIndexOf(QVListItem* item)
{
  ItemsGuard items(this);
  if (!items || item == nullptr) return -1;
  int32 index = 0;
  for (QVListItem* at = fRootItem->ChildItem(); at != nullptr; at = at->CollapsedTraverse(true), index++)
    if (at == item) return index;
  return -1;
}

QVListItem* QVListView::FirstItem()
{
  ItemsGuard items(this);
  if (!items) return nullptr;
  return fRootItem->ChildItem();
}

// The test for children must come first: the cache's Count leaves its last item untouched when the
// tree is empty.
QVListItem* QVListView::LastItem()
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return nullptr;
  return fCache.LastItem();
}

bool QVListView::HasItem(QVListItem* item) { return IndexOfItem(item) >= 0; }

int32 QVListView::CountItems()
{
  ItemsGuard items(this);
  if (!items) return 0;
  return fCache.CountItems();
}

int32 QVListView::FullCountItems()
{
  ItemsGuard items(this);
  if (!items) return 0;
  return fCache.FullCountItems();
}

// A failed item lock also reads as empty.
bool QVListView::IsEmpty()
{
  ItemsGuard items(this);
  if (!items) return true;
  return !fRootItem->ChildItemPresent();
}

int32 QVListView::MaxDepth()
{
  ItemsGuard items(this);
  if (!items) return 0;
  int32 depth = 0, most = 0;
  bool collapsable = false;
  for (QVListItem* at = fRootItem->ChildItem(); at != nullptr;) {
    if (at->Collapsable()) collapsable = true;
    // The traversal updates depth to the level of the row it returns.
    at = at->CollapsedTraverse(depth, false);
    if (depth > most) most = depth;
  }
  // A collapsed row shows no children, so the walk alone would give 0; a list with one collapsed
  // branch at the top still answers 1.
  if (collapsable && most < 1) most = 1;
  return most;
}

// An index past the end gives 0, the same answer as for a top-level row.
int32 QVListView::LevelOf(int32 index)
{
  ItemsGuard items(this);
  if (!items || index < 0) return 0;
  int32 depth = 0, i = 0;
  for (QVListItem* at = fRootItem->ChildItem(); at != nullptr; i++) {
    if (i == index) return depth;
    at = at->CollapsedTraverse(depth, false);
  }
  return 0;
}

int32 QVListView::ContentsWidth()
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return 0;
  int32 sum = 0;
  for (int32 i = 0; i < fColumns.CountItems(); i++) {
    QVListColumn* column = fColumns.ItemAt(i);
    if (!column->IsHidden()) sum += column->Width();
  }
  // A lone column, or columns without any width, fill the inside of the frame. Otherwise the
  // visible widths add up: 100 and 80 with a hidden 50 between them give 180.
  if (sum == 0 || fColumns.CountItems() == 1) {
    QVRect<int32> inside = CutFrame(Frame());
    return inside.right - inside.left;
  }
  return sum;
}

// The rectangle is in list coordinates with an inclusive bottom: a row 20 high at offset 40 runs
// from 40 to 59. An unknown index gives top 0 and bottom -1, which callers see as no height.
QVRect<int32> QVListView::ItemRect(int32 index)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return QVRect<int32>(0, 0, 0, 0);
  QVRect<int32> r(0, 0, ContentsWidth(), -1);
  QVListItem* item = index >= 0 && index < fCache.CountItems() ? fCache.ItemAt(index) : nullptr;
  if (item != nullptr) {
    r.top = fCache.OffsetOf(index);
    r.bottom = r.top + item->Height() - 1;
  }
  return r;
}

// Holding the item lock over both calls keeps the index true until its rectangle is computed; the
// lock nests within a thread.
QVRect<int32> QVListView::ItemRect(QVListItem* item)
{
  ItemsGuard items(this);
  if (item == nullptr) return QVRect<int32>(0, 0, ContentsWidth(), -1);
  return ItemRect(IndexOfItem(item));
}

int32 QVListView::IndexOfItem(int32 y, bool halfway)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return 0;
  if (!halfway) return fCache.IndexOfOffset(y);
  // With halfway set, the borders lie in the middle of the rows, so the answer is the row whose
  // top is nearest. With rows 20 high, y from 10 to 29 gives row 1. Below the middle of the last
  // row the answer is -1.
  int32 top = 0, index = 0;
  QVListItem* before = fRootItem->ChildItem();
  for (QVListItem* at = before; at != nullptr; at = at->CollapsedTraverse(false), index++) {
    int32 bottom = top + at->Height();
    if (!halfway) {
      if (y >= top && y < bottom) return index;
    } else if (top <= y + before->Height() / 2 && bottom > y + at->Height() / 2) {
      return index;
    }
    before = at;
    top = bottom;
  }
  return -1;
}

// #pragma mark - coordinates

QVPoint<int32> QVListView::ConvertToList(QVPoint<int32> p)
{
  // With the items area starting at 24 and the list scrolled by 100, a point at y 30 in the view
  // is at 106 in the list. ConvertToListView is the exact inverse.
  QVRect<int32> area = ItemsArea();
  return QVPoint<int32>(p.x + fScrollPosition.x - area.left, p.y + fScrollPosition.y - area.top);
}

QVPoint<int32> QVListView::ConvertToListView(QVPoint<int32> p)
{
  QVRect<int32> area = ItemsArea();
  return QVPoint<int32>(p.x - fScrollPosition.x + area.left, p.y - fScrollPosition.y + area.top);
}

QVPoint<int32> QVListView::ConvertToItem(int32 index, QVPoint<int32> p)
{
  QVPoint<int32> list = ConvertToList(p);
  QVRect<int32> r = ItemRect(index);
  return QVPoint<int32>(list.x - r.left, list.y - r.top);
}

// #pragma mark - messages and redraws

void QVListView::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kBottomBar:
    case kRightBar: {
      // The bar that moved supplies its axis, and the other axis keeps its present position.
      if (!Lock()) return;
      if (message->what == kBottomBar)
        ScrollTo(QVPoint<int32>(int32(fBottomScrollBar.Slider()->CurrentValue()), fScrollPosition.y));
      else
        ScrollTo(QVPoint<int32>(fScrollPosition.x, int32(fRightScrollBar.Slider()->CurrentValue())));
      Sync();
      Unlock();
      return;
    }
    case kDeferredRedraw:
      // The flag is cleared before drawing, so that a request made during the redraw posts a new
      // message instead of being lost.
      if (fRedrawPending.exchange(false)) RedrawSelf();
      return;
    case kStopAutoScroll:
      StopPulser();
      return;
    default:
      QVControl::MessageReceived(message);
  }
}

void QVListView::RedrawSelf()
{
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  // The window lock comes before the item lock. Scroll bars are laid out first, because drawing
  // takes the items area from them.
  if (!Lock()) return;
  if (LockItems()) {
    UpdateScrollBars(true);
    QVControl::RedrawSelf();
    UnlockItems();
  }
  Unlock();
}

void QVListView::ClearFrame()
{
  {
    ItemsGuard items(this);
    // This makes the comparison in FrameModified fail, so it does not count on rows that are no
    // longer on the screen.
    fLastScrollPosition = QVPoint<int32>(-1, -1);
    fLastItemsArea = QVRect<int32>(-1, -1, -1, -1);
  }
  QVControl::ClearFrame();
}

// #pragma mark - columns

int32 QVListView::CountColumns() { return fColumns.CountItems(); }

QVListColumn* QVListView::ColumnAt(int32 index)
{
  ItemsGuard items(this);
  if (!items) return nullptr;
  return fColumns.ItemAt(index);
}

int32 QVListView::SelectedColumn()
{
  for (int32 i = 0; i < CountColumns(); i++)
    if (ColumnAt(i) != nullptr && ColumnAt(i)->Selected()) return i;
  return -1;
}

int32 QVListView::PreviousSelectedColumn()
{
  for (int32 i = 0; i < CountColumns(); i++)
    if (ColumnAt(i) != nullptr && ColumnAt(i)->PreviousSelected()) return i;
  return -1;
}

// The public column operations share this shape: WindowTry covers the whole call, so the
// RedrawSelf at the end of the Real method either draws or posts a deferred redraw.
void QVListView::AddColumn(QVListColumn* column, int32 index)
{
  WindowTry window(this);
  AddColumnReal(column, index);
}

void QVListView::AddColumnReal(QVListColumn* column, int32 index)
{
  {
    ItemsGuard items(this);
    if (!items || column == nullptr) return;
    QVListColumn* first = fColumns.ItemAt(0);
    // The default column is taken out but not deleted; fDefaultColumn keeps it for the destructor.
    if (first != nullptr && first->ID() == 'DEFc') RemoveColumn(first);
    column->SetListView(this);
    // -1 appends, and so does an index equal to the count.
    if (index == -1)
      fColumns.AddItem(column);
    else if (index >= 0 && index <= fColumns.CountItems())
      fColumns.AddItem(column, index);
  }
  // The item lock taken above is released by now, so RedrawSelf can take the window first.
  RedrawSelf();
}

bool QVListView::RemoveColumn(QVListColumn* column)
{
  WindowTry window(this);
  return RemoveColumnReal(column);
}

// The column is not deleted here. A column that is not in the list gives false, though the list is
// still redrawn.
bool QVListView::RemoveColumnReal(QVListColumn* column)
{
  bool removed = false;
  {
    ItemsGuard items(this);
    if (!items) return false;
    int32 index = fColumns.IndexOf(column);
    if (column != nullptr && index >= 0) {
      fColumns.RemoveItem(index);
      removed = true;
    }
  }
  RedrawSelf();
  return removed;
}

void QVListView::ExchangeColumns(int32 a, int32 b)
{
  WindowTry window(this);
  ExchangeColumnsReal(a, b);
}

void QVListView::ExchangeColumnsReal(int32 a, int32 b)
{
  {
    ItemsGuard items(this);
    if (!items) return;
    int32 count = fColumns.CountItems();
    if (a < 0 || b < 0 || a >= count || b >= count) return;
    if (a != b) {
      QVListColumn* first = fColumns.ItemAt(a < b ? a : b);
      QVListColumn* second = fColumns.ItemAt(a < b ? b : a);
      int32 low = a < b ? a : b, high = a < b ? b : a;
      // Removing the higher index first keeps the lower one valid, and inserting the lower first
      // makes the higher one right again. Exchanging 1 and 3 in A B C D goes through A B C, A C
      // and A D C to A D C B.
      fColumns.RemoveItem(high);
      fColumns.RemoveItem(low);
      fColumns.AddItem(second, low);
      fColumns.AddItem(first, high);
    }
    ColumnChanged(fColumns.ItemAt(a));
  }
  RedrawSelf();
}

// The column trades places with the one at position; nothing shifts. Moving C to 0 in A B C gives
// C B A.
void QVListView::MoveColumnByID(int32 position, uint32 id)
{
  WindowTry window(this);
  MoveColumnByIDReal(position, id);
}

void QVListView::MoveColumnByIDReal(int32 position, uint32 id)
{
  ItemsGuard items(this);
  if (!items) return;
  for (int32 p = 0; p < fColumns.CountItems(); p++) {
    if (fColumns.ItemAt(p)->ID() != id) continue;
    if (p != position) ExchangeColumns(p, position);
    return;
  }
}

void QVListView::ResizeColumnByID(int32 width, uint32 id)
{
  WindowTry window(this);
  // The guard needs no test, since FindColumnByID takes the lock again and answers null without
  // it. Held here, it keeps the column in the list while its width changes.
  ItemsGuard items(this);
  if (QVListColumn* column = FindColumnByID(id)) column->SetWidth(width);
}

QVListColumn* QVListView::FindColumnByID(uint32 id)
{
  ItemsGuard items(this);
  if (!items) return nullptr;
  for (int32 i = 0; i < fColumns.CountItems(); i++)
    if (fColumns.ItemAt(i)->ID() == id) return fColumns.ItemAt(i);
  return nullptr;
}

void QVListView::DeselectAllColumns()
{
  for (int32 i = 0; i < CountColumns(); i++)
    if (QVListColumn* column = ColumnAt(i)) column->SetSelected(false);
}

void QVListView::HideColumnSorting(bool hide, bool redraw)
{
  fColumnSortingHidden = hide;
  if (redraw) RedrawSelf();
}

// ColumnBarMinSize answers zero while this is set, so the bar loses its height at the next
// UpdateScrollBars, not at once when redraw is false.
void QVListView::HideColumnBar(bool hide, bool redraw)
{
  fColumnBarHidden = hide;
  if (redraw) RedrawSelf();
}

void QVListView::HideHideButton(bool hide, bool redraw)
{
  fColumnBar->SetHideButtonHidden(hide);
  // Lock comes last in the test, so that every path that returns here does so without holding it.
  if (!redraw || DrawingBlocked() || !Lock()) return;
  fColumnBar->Draw(fColumnBar->Frame());
  Unlock();
}
