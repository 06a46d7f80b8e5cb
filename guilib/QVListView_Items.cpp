// The list view's item operations: preparing, adding at the top level and
// under parents, removing in both delete modes, exchanging, emptying,
// collapsing and expanding. Each keeps the current row on the same item.
#include "QVListItem.h"
#include "QVListView.h"
#include "QVListViewPrivate.h"

// Edits the item tree that hangs from fRootItem, whose child pointer is the head of a doubly
// linked top-level chain. A public method tries for the window lock and calls its Real twin, which
// gives up when it can't get the items guard. The usual course is then to push the selection,
// flush the row cache, prepare and relink items, flush again, pop the selection and redraw. The
// push must see the old rows and the pop the new ones, so this order has to be kept.
void QVListView::PrepareItem(QVListItem* item)
{
  NoteFlagged();
  item->SetListView(this);
  if (!AttachedToContainer()) return;
  item->RenderSetup(this);
  item->SetPrepared(true);
  if (!item->Collapsable()) return;
  if (!item->ChildItemPresent() && item->Collapsed()) return;
  // The item's shown descendants; the walk stops when it climbs back to the
  // item's own level.
  int32 depth = item->Level() + 1;
  // CollapsedTraverseSet keeps depth in step with the item it returns. For an item at level 2
  // depth starts at 3; when the walk comes to a neighbour at level 2, the test 2 > 2 fails and the
  // neighbour isn't prepared.
  for (QVListItem* child = item->ChildItem(); child != nullptr && depth > item->Level();) {
    child->SetListView(this);
    child->RenderSetup(this);
    child->SetPrepared(true);
    child = child->CollapsedTraverseSet(this, depth, false);
  }
}

// fTopTail is a hint that spares appends the walk down the top level. It's believed only while it
// has no next item; otherwise the chain is walked again. An unlinked item has no next item either,
// so code that takes items out of the chain must reset the hint to null. An empty list gives null.
QVListItem* QVListView::TopTail()
{
  if (fTopTail != nullptr && fTopTail->NextItem() == nullptr) return fTopTail;
  QVListItem* last = fRootItem->ChildItem();
  while (last != nullptr && last->NextItem() != nullptr) last = last->NextItem();
  fTopTail = last;
  return last;
}

// Splices the item in behind after, or at the head when after is null. Top-level items carry level
// 0 and a null super item, not fRootItem; AddItemAfterReal tests for exactly that.
void QVListView::LinkTopLevel(QVListItem* item, QVListItem* after)
{
  item->SetSuperItem(nullptr);
  item->SetLevel(0);
  if (after == nullptr) {
    QVListItem* first = fRootItem->ChildItem();
    item->SetPreviousItem(nullptr);
    item->SetNextItem(first);
    if (first != nullptr) first->SetPreviousItem(item);
    fRootItem->SetChildItem(item);
  } else {
    QVListItem* next = after->NextItem();
    item->SetPreviousItem(after);
    item->SetNextItem(next);
    if (next != nullptr) next->SetPreviousItem(item);
    after->SetNextItem(item);
  }
  if (item->NextItem() == nullptr) fTopTail = item;
}

bool QVListView::IsTopLevel(QVListItem* item, int32* position)
{
  int32 p = 0;
  for (QVListItem* at = fRootItem->ChildItem(); at != nullptr; at = at->NextItem(), p++) {
    if (at == item) {
      *position = p;
      return true;
    }
  }
  return false;
}

bool QVListView::AddItem(QVListItem* item, int32 index, bool redraw)
{
  WindowTry window(this);
  return AddItemReal(item, index, redraw);
}

// A negative index appends, 0 puts the item first and a larger one counts top-level items. In an
// empty list a positive index links nothing and the result is false, as it is for a null item.
bool QVListView::AddItemReal(QVListItem* item, int32 index, bool redraw)
{
  ItemsGuard items(this);
  if (!items) return false;
  PushSelection();
  fCache.FlushCache();
  bool linked = false;
  if (item != nullptr) {
    item->SetNextItem(nullptr);
    item->SetPreviousItem(nullptr);
    item->SetSuperItem(nullptr);
    if (item->Collapsable()) fHasDepth = true;
    PrepareItem(item);
    QVListItem* first = fRootItem->ChildItem();
    if (first == nullptr) {
      if (index <= 0) {
        LinkTopLevel(item, nullptr);
        linked = true;
      }
    } else if (index > 0) {
      QVListItem* at = first;
      // With A, B, C and index 2 the loop moves once, to B, and the item goes in behind it as
      // position 2. Index 9 stops at C, so too large an index appends.
      for (int32 i = 1; i < index && at->NextItem() != nullptr; i++) at = at->NextItem();
      LinkTopLevel(item, at);
      linked = true;
    } else if (index == 0) {
      LinkTopLevel(item, nullptr);
      linked = true;
    } else {
      LinkTopLevel(item, TopTail());
      linked = true;
    }
  }
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw && linked) InsertRemoveRedraw(QVRect<int32>(), IndexOfItem(item), false);
  return linked;
}

bool QVListView::AddItemSorted(QVListItem* item, qv_list_compare compare, bool flag, bool redraw)
{
  WindowTry window(this);
  return AddItemSortedReal(item, compare, flag, redraw);
}

// Expects a top level that's already sorted, since the search stops at the first item that doesn't
// sort before the new one. The first item is tested with >= and later ones with >: adding 3 to 3,
// 3 lands between them, and adding 3 to 1, 3, 3 lands right after 1.
bool QVListView::AddItemSortedReal(QVListItem* item, qv_list_compare compare, bool flag,
                                   bool redraw)
{
  ItemsGuard items(this);
  if (!items || item == nullptr || compare == nullptr) return false;
  // Before the first item when it sorts before it, else after the last of
  // the items that follow the first and that it sorts after.
  QVListItem* after = nullptr;
  QVListItem* first = fRootItem->ChildItem();
  if (first != nullptr && compare(item, first, flag) >= 0) {
    after = first;
    while (after->NextItem() != nullptr && compare(item, after->NextItem(), flag) > 0)
      after = after->NextItem();
  }
  return AddItemAfterReal(item, after, redraw);
}

bool QVListView::AddItemAfter(QVListItem* item, QVListItem* after, bool redraw)
{
  WindowTry window(this);
  return AddItemAfterReal(item, after, redraw);
}

bool QVListView::AddItemAfterReal(QVListItem* item, QVListItem* after, bool redraw)
{
  ItemsGuard items(this);
  if (!items || item == nullptr || item == after) return false;
  if (after != nullptr && (after->SuperItem() != nullptr || after->Level() != 0)) return false;
  PushSelection();
  fCache.FlushCache();
  item->SetNextItem(nullptr);
  item->SetPreviousItem(nullptr);
  item->SetSuperItem(nullptr);
  if (item->Collapsable()) fHasDepth = true;
  PrepareItem(item);
  LinkTopLevel(item, after);
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw) InsertRemoveRedraw(QVRect<int32>(), IndexOfItem(item), false);
  return true;
}

bool QVListView::AddList(QVList<QVListItem*>* list, int32 index, bool redraw)
{
  WindowTry window(this);
  return AddListReal(list, index, redraw);
}

// Stops at the first item that can't be added, such as a null entry, and returns false; the items
// before it stay in the list. Each way out calls SetHandCursor to undo SetWaitCursor, so a new
// return needs that call too.
bool QVListView::AddListReal(QVList<QVListItem*>* list, int32 index, bool redraw)
{
  SetWaitCursor();
  ItemsGuard items(this);
  if (!items || list == nullptr) {
    SetHandCursor();
    return false;
  }
  PushSelection();
  fCache.FlushCache();
  for (int32 i = 0; i < list->CountItems(); i++) {
    // The window lock is held here already: each row is linked directly.
    if (!AddItemReal(list->ItemAt(i), index == -1 ? -1 : index + i, false)) {
      SetHandCursor();
      return false;
    }
  }
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  SetHandCursor();
  return true;
}

bool QVListView::AddListFast(QVList<QVListItem*>* list, bool redraw)
{
  WindowTry window(this);
  return AddListFastReal(list, redraw);
}

// Replaces the whole top level instead of adding to it, linking the chain in one pass without a
// search per item. Null entries are skipped, where AddListReal would stop. The former items are
// let go of but not deleted, so a caller that still needs them must hold them already.
bool QVListView::AddListFastReal(QVList<QVListItem*>* list, bool redraw)
{
  SetWaitCursor();
  ItemsGuard items(this);
  if (!items || list == nullptr) {
    SetHandCursor();
    return false;
  }
  PushSelection();
  fCache.FlushCache();
  QVListItem* before = nullptr;
  fRootItem->SetChildItem(nullptr);
  for (int32 i = 0; i < list->CountItems(); i++) {
    QVListItem* item = list->ItemAt(i);
    if (item == nullptr) continue;
    PrepareItem(item);
    if (before == nullptr) fRootItem->SetChildItem(item);
    item->SetLevel(0);
    item->SetSuperItem(nullptr);
    item->SetNextItem(nullptr);
    item->SetPreviousItem(before);
    if (before != nullptr) before->SetNextItem(item);
    before = item;
  }
  fTopTail = before;
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  SetHandCursor();
  return true;
}

bool QVListView::AddItemUnder(QVListItem* parent, QVListItem* item, int32 index, bool redraw)
{
  WindowTry window(this);
  return AddItemUnderReal(parent, item, index, redraw);
}

bool QVListView::AddItemUnderReal(QVListItem* parent, QVListItem* item, int32 index, bool redraw)
{
  if (parent == nullptr || item == nullptr) return false;
  ItemsGuard items(this);
  if (!items) return false;
  PushSelection();
  fCache.FlushCache();
  // The level has to be right before PrepareItem, which measures its walk through the item's
  // descendants against it.
  item->SetLevel(parent->Level() + 1);
  PrepareItem(item);
  bool added = parent->AddChildItem(item, index);
  fHasDepth = true;
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  return added;
}

bool QVListView::AddListUnder(QVListItem* parent, QVList<QVListItem*>* list, int32 index,
                              bool redraw)
{
  WindowTry window(this);
  return AddListUnderReal(parent, list, index, redraw);
}

bool QVListView::AddListUnderReal(QVListItem* parent, QVList<QVListItem*>* list, int32 index,
                                  bool redraw)
{
  if (parent == nullptr || list == nullptr) return false;
  ItemsGuard items(this);
  if (!items) return false;
  PushSelection();
  fCache.FlushCache();
  bool added = false;
  for (int32 i = 0; i < list->CountItems(); i++) {
    QVListItem* item = list->ItemAt(i);
    if (item == nullptr) continue;
    item->SetLevel(parent->Level() + 1);
    PrepareItem(item);
    added = parent->AddChildItem(item, index < 0 ? index : index + i);
  }
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  return added;
}

bool QVListView::AddItemUnderSorted(QVListItem* parent, QVListItem* item, qv_list_compare compare,
                                    bool flag, bool redraw)
{
  WindowTry window(this);
  return AddItemUnderSortedReal(parent, item, compare, flag, redraw);
}

// Puts the item before the first child it doesn't sort after, so among equals it comes first: 3
// added to 1, 3, 3 gets position 1. When it sorts after all the children, position stays -1.
bool QVListView::AddItemUnderSortedReal(QVListItem* parent, QVListItem* item,
                                        qv_list_compare compare, bool flag, bool redraw)
{
  if (parent == nullptr || item == nullptr || compare == nullptr) return false;
  ItemsGuard items(this);
  if (!items) return false;
  PushSelection();
  fCache.FlushCache();
  item->SetLevel(parent->Level() + 1);
  PrepareItem(item);
  int32 position = -1, p = 0;
  for (QVListItem* child = parent->ChildItem(); child != nullptr; child = child->NextItem(), p++) {
    if (compare(item, child, flag) <= 0) {
      position = p;
      break;
    }
  }
  bool added = parent->AddChildItem(item, position);
  fHasDepth = true;
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  return added;
}

bool QVListView::InsertItemUnder(QVListItem* parent, QVListItem* item, bool redraw)
{
  WindowTry window(this);
  return InsertItemUnderReal(parent, item, redraw);
}

bool QVListView::InsertItemUnderReal(QVListItem* parent, QVListItem* item, bool redraw)
{
  if (parent == nullptr || item == nullptr) return false;
  bool inserted;
  {
    // The inner block ends this method's hold on the items before PopSelection, which can send the
    // selection message and draw.
    ItemsGuard items(this);
    if (!items) return false;
    PushSelection();
    fCache.FlushCache();
    item->SetLevel(parent->Level() + 1);
    PrepareItem(item);
    inserted = parent->InsertChildItem(item);
    fCache.FlushCache();
  }
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  return inserted;
}

bool QVListView::RemoveItem(QVListItem* item, bool redraw)
{
  WindowTry window(this);
  return RemoveItemReal(item, redraw);
}

// Takes only top-level items; for a child the result is false, and RemoveItemFrom is the way. In
// delete mode 1 the children move up into the gap, so P, X, N with A and B under X becomes P, A,
// B, N. In any other mode the children stay attached to X and leave with it.
bool QVListView::RemoveItemReal(QVListItem* item, bool redraw)
{
  ItemsGuard items(this);
  if (!items) return false;
  PushSelection();
  // The redraw needs the rectangle, which has to be read while the item still has a row.
  QVRect<int32> rect = ItemRect(item);
  fPressItem = nullptr;
  fCache.FlushCache();
  // Once unlinked, the item has no next item and would pass TopTail's test, so a hint pointing at
  // it must go.
  fTopTail = nullptr;
  int32 p = 0;
  if (item == nullptr || !fRootItem->ChildItemPresent() || !IsTopLevel(item, &p)) {
    PopSelection(redraw);
    return false;
  }
  QVListItem* previous = item->PreviousItem();
  QVListItem* next = item->NextItem();
  QVListItem* children = fDeleteMode == 1 ? item->ChildItem() : nullptr;
  if (children != nullptr) {
    // The children take the item's place at the top level.
    if (previous != nullptr)
      previous->SetNextItem(children);
    else
      fRootItem->SetChildItem(children);
    children->SetPreviousItem(previous);
    QVListItem::RelevelChain(children, 0);
    QVListItem* last = children;
    for (QVListItem* child = children; child != nullptr; child = child->NextItem()) {
      child->SetSuperItem(nullptr);
      last = child;
    }
    last->SetNextItem(next);
    if (next != nullptr) next->SetPreviousItem(last);
    item->SetChildItem(nullptr);
  } else {
    if (previous != nullptr)
      previous->SetNextItem(next);
    else
      fRootItem->SetChildItem(next);
    if (next != nullptr) {
      next->SetPreviousItem(previous);
      if (previous == nullptr) {
        next->SetSuperItem(nullptr);
        next->SetLevel(0);
      }
    }
  }
  item->SetPreviousItem(nullptr);
  item->SetNextItem(nullptr);
  item->SetSuperItem(nullptr);
  fCache.FlushCache();
  if (fSelectionIndex == p)
    fSelectionIndex = -1;
  else if (fSelectionIndex > p)
    fSelectionIndex--;
  PopSelection(redraw);
  if (redraw) InsertRemoveRedraw(rect, p, true);
  return true;
}

QVListItem* QVListView::RemoveItem(int32 index, bool redraw)
{
  WindowTry window(this);
  return RemoveItemReal(index, redraw);
}

QVListItem* QVListView::RemoveItemReal(int32 index, bool redraw)
{
  ItemsGuard items(this);
  if (!items) return nullptr;
  QVListItem* item = fRootItem->ChildItem();
  int32 p = 0;
  if (item == nullptr) return nullptr;
  if (index < 0) {
    while (item->NextItem() != nullptr) {
      item = item->NextItem();
      p++;
    }
    // The last item always leaves alone.
    int32 mode = fDeleteMode;
    // Under mode 1 the children would take the last item's place, so the mode is 0 for this one
    // call and is put back whether or not it succeeds.
    fDeleteMode = 0;
    bool removed = RemoveItemReal(item, redraw);
    fDeleteMode = mode;
    return removed ? item : nullptr;
  }
  for (; p < index && item != nullptr; p++) item = item->NextItem();
  if (item == nullptr) return nullptr;
  return RemoveItemReal(item, redraw) ? item : nullptr;
}

bool QVListView::RemoveItems(int32, int32, bool) { return false; }

bool QVListView::RemoveItemFrom(QVListItem* parent, QVListItem* item, bool redraw)
{
  WindowTry window(this);
  return RemoveItemFromReal(parent, item, redraw);
}

bool QVListView::RemoveItemFromReal(QVListItem* parent, QVListItem* item, bool redraw)
{
  if (parent == nullptr || item == nullptr) return false;
  bool removed;
  {
    ItemsGuard items(this);
    if (!items) return false;
    PushSelection();
    fPressItem = nullptr;
    fCache.FlushCache();
    removed = parent->RemoveChildItem(item);
    // A parent left without children stops being collapsable. The form that takes an index does
    // this in RemoveItemFrom, not in its Real method, so a direct call of that Real method leaves
    // the parent as it is.
    if (parent->ChildItem() == nullptr && parent->Collapsable()) parent->SetCollapsable(false);
    fCache.FlushCache();
  }
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  return removed;
}

QVListItem* QVListView::RemoveItemFrom(QVListItem* parent, int32 index, bool redraw)
{
  WindowTry window(this);
  QVListItem* removed = RemoveItemFromReal(parent, index, redraw);
  if (window.Locked() && parent != nullptr && !parent->ChildItemPresent() && parent->Collapsable())
    parent->SetCollapsable(false);
  return removed;
}

QVListItem* QVListView::RemoveItemFromReal(QVListItem* parent, int32 index, bool redraw)
{
  if (parent == nullptr) return nullptr;
  ItemsGuard items(this);
  if (!items) return nullptr;
  PushSelection();
  fPressItem = nullptr;
  fCache.FlushCache();
  QVListItem* removed = parent->RemoveChildItem(index);
  fCache.FlushCache();
  PopSelection(redraw);
  if (redraw) RedrawSelf();
  return removed;
}

void QVListView::ExchangeItems(QVListItem* a, QVListItem* b, bool redraw)
{
  WindowTry window(this);
  ExchangeItemsReal(a, b, redraw);
}

void QVListView::ExchangeItemsReal(QVListItem* a, QVListItem* b, bool redraw)
{
  {
    ItemsGuard items(this);
    if (!items) return;
    fCache.FlushCache();
    fTopTail = nullptr;
    if (a == nullptr || b == nullptr || a == b) {
      if (redraw) RedrawSelf();
      return;
    }
    if (b->NextItem() == a) {
      QVListItem* t = a;
      a = b;
      b = t;
    }
    QVListItem* pa = a->PreviousItem();
    QVListItem* na = a->NextItem();
    QVListItem* sa = a->SuperItem();
    QVListItem* pb = b->PreviousItem();
    QVListItem* nb = b->NextItem();
    QVListItem* sb = b->SuperItem();
    // The first item of a chain is reached through its owner's child pointer. Top-level items have
    // no super item, so fRootItem stands in as their owner.
    QVListItem* ownerA = sa != nullptr ? sa : fRootItem;
    QVListItem* ownerB = sb != nullptr ? sb : fRootItem;
    // Neighbours need their own branch: na is b here, and the general one would set b's next item
    // to b itself.
    if (na == b) {
      // Neighbours: a, b becomes b, a.
      b->SetPreviousItem(pa);
      b->SetNextItem(a);
      a->SetPreviousItem(b);
      a->SetNextItem(nb);
      if (pa != nullptr)
        pa->SetNextItem(b);
      else
        ownerA->SetChildItem(b);
      if (nb != nullptr) nb->SetPreviousItem(a);
    } else {
      a->SetPreviousItem(pb);
      a->SetNextItem(nb);
      b->SetPreviousItem(pa);
      b->SetNextItem(na);
      if (pa != nullptr)
        pa->SetNextItem(b);
      else
        ownerA->SetChildItem(b);
      if (na != nullptr) na->SetPreviousItem(b);
      if (pb != nullptr)
        pb->SetNextItem(a);
      else
        ownerB->SetChildItem(a);
      if (nb != nullptr) nb->SetPreviousItem(a);
    }
    a->SetSuperItem(sb);
    b->SetSuperItem(sa);
    fCache.FlushCache();
  }
  if (redraw) RedrawSelf();
}

QVListItem* QVListView::MakeEmpty(bool redraw)
{
  WindowTry window(this);
  return MakeEmptyReal(redraw);
}

// Detaches the whole chain at once and returns its head, through which the caller can still reach
// the items. Null means an empty list or that the items guard wasn't got.
QVListItem* QVListView::MakeEmptyReal(bool redraw)
{
  QVListItem* head;
  {
    ItemsGuard items(this);
    if (!items) return nullptr;
    fPressItem = nullptr;
    fCache.FlushCache();
    fTopTail = nullptr;
    head = fRootItem->ChildItemPresent() ? fRootItem->ChildItem() : nullptr;
    fRootItem->SetChildItem(nullptr);
    fHasDepth = false;
    fRootItem->SetLevel(0);
  }
  if (redraw) RedrawSelf();
  return head;
}

void QVListView::ExpandLevels(QVListItem* item)
{
  // Renews the list view and levels of the item's newly shown subtree.
  int32 depth = item->Level();
  QVListItem* at = item;
  do {
    at->RenderSetup(this);
    at->SetPrepared(true);
    at = at->CollapsedTraverseSet(this, depth, false);
  } while (at != nullptr && depth > item->Level());
}

void QVListView::Collapse(QVListItem* item, bool collapse, bool redraw)
{
  WindowTry window(this);
  // Read before the collapsed state changes, because afterwards the same row number may belong to
  // another item.
  QVListItem* selected = ItemAt(CurrentSelection());
  CollapseReal(item, collapse, redraw, selected);
}

// s is the item that was current before the change. When s lies under an item being closed, the
// selection moves up to that item; otherwise it follows s to its new row number. Select is told
// not to notify, so at most one message goes out, at the end.
void QVListView::CollapseReal(QVListItem* item, bool collapse, bool redraw, QVListItem* s)
{
  bool changed = false;
  {
    ItemsGuard items(this);
    if (!items) return;
    fCache.FlushCache();
    if (item == nullptr || !item->Collapsable()) return;
    item->SetCollapsed(collapse);
    if (!collapse) {
      NoteFlagged();
      if (AttachedToContainer()) ExpandLevels(item);
      for (QVListItem* top = fRootItem->ChildItem(); top != nullptr && !fHasDepth; top = top->NextItem())
        if (top->Collapsable()) fHasDepth = true;
      // Expanding an item at row 2 that then shows three children moves an s at row 5 to row 8.
      // It's the same item, but changed is set because its row number differs.
      if (s != nullptr) {
        int32 i = IndexOfItem(s);
        if (i >= 0 && i != CurrentSelection()) {
          Select(i, false);
          changed = true;
        }
      }
    } else if (s != nullptr) {
      bool ancestor = false;
      // The climb starts at s itself, so closing the current item counts as well and leaves the
      // selection on it.
      for (QVListItem* up = s; up != nullptr; up = up->SuperItem())
        if (up == item) ancestor = true;
      if (ancestor) {
        Select(IndexOfItem(item), false);
      } else {
        int32 i = IndexOfItem(s);
        if (i >= 0 && i != CurrentSelection()) Select(i, false);
      }
      changed = IndexOfItem(s) != CurrentSelection();
    }
  }
  if (redraw) RedrawSelf();
  if (changed) SelectionChanged();
}
