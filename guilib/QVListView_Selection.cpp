// The list view's selection: the current row, the selected flags of the
// multiple mode, saving and restoring the selection around tree changes, the
// selection message and the link with the data registry.
#include <typeinfo>
#include <vector>

#include "QVListItem.h"
#include "QVListView.h"
#include "QVListViewPrivate.h"

// Holds the selection in two forms: fSelectionIndex, the number of the current shown row or -1,
// and in list mode 1 also a selected flag on the items. The selecting and deselecting methods
// change these, draw what is affected and, when asked, report through SelectionChanged, which
// sends the message. Row numbers shift when the tree changes, so PushSelection must run before
// such a change and PopSelection after it, to find the same item again. The methods beginning with
// Full also reach rows inside collapsed items.
void QVListView::Select(int32 index, bool notify)
{
  WindowTry window(this);
  SelectReal(index, notify);
}

void QVListView::SelectReal(int32 index, bool notify)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return;
  if (fListMode != 0 && fListMode != 1) return;
  bool changed = false;
  if (index == -1) {
    int32 former = fSelectionIndex;
    fSelectionIndex = -1;
    if (AttachedToContainer()) {
      DrawItem(former);
      // Rows drawn outside an update reach the screen when flushed.
      Sync();
    }
    changed = true;
  } else {
    QVListItem* item = ItemAt(index);
    // A row that's missing or not selectable leaves the old selection alone. Selecting the current
    // row again does count as a change, so the message is sent once more.
    if (item != nullptr && item->Selectable()) {
      int32 former = fSelectionIndex;
      fSelectionIndex = index;
      if (AttachedToContainer()) {
        DrawItem(former);
        DrawItem(index);
        Sync();
      }
      changed = true;
    }
  }
  if (changed && notify) SelectionChanged();
}

void QVListView::Select(int32 from, int32 to, bool notify)
{
  WindowTry window(this);
  SelectReal(from, to, notify);
}

void QVListView::SelectReal(int32 from, int32 to, bool notify)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return;
  if (fListMode == 0) {
    Select(from, false);
  } else if (fListMode == 1) {
    int32 former = fSelectionIndex;
    fSelectionIndex = to;
    DrawItem(former);
    QVListItem* item = ItemAt(from);
    // Row number and item advance together, which spares a look-up per row. From 2 to 4 flags rows
    // 2, 3 and 4 as far as they're selectable; flags set earlier on other rows stay.
    for (int32 i = from; i <= to && item != nullptr; i++, item = item->CollapsedTraverse(false)) {
      if (!item->Selectable()) continue;
      item->SetSelect(true);
      DrawItem(i);
    }
  } else {
    return;
  }
  if (notify) SelectionChanged();
}

void QVListView::SelectAll(bool notify)
{
  WindowTry window(this);
  SelectAllReal(notify);
}

void QVListView::SelectAllReal(bool notify)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent() || fListMode != 1) return;
  // The walk passes over rows inside collapsed items, so these aren't flagged. The current row
  // stays where it is.
  for (QVListItem* item = fRootItem->ChildItem(); item != nullptr; item = item->CollapsedTraverse(false))
    if (item->Selectable()) item->SetSelect(true);
  RedrawSelf();
  if (notify) SelectionChanged();
}

bool QVListView::IsItemSelected(int32 index)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return false;
  if (index == fSelectionIndex) return true;
  if (fListMode != 1) return false;
  QVListItem* item = ItemAt(index);
  return item != nullptr && item->IsSelected();
}

// Rows can vanish while fSelectionIndex keeps its number: 5 in a list of four rows is reported as
// -1.
int32 QVListView::CurrentSelection()
{
  if (fSelectionIndex < 0) return -1;
  return fSelectionIndex < CountItems() ? fSelectionIndex : -1;
}

QVListView::AskSelected QVListView::sOwnIsItemSelected = nullptr;

bool QVListView::SelectionOverridden()
{
#if defined(__GNUC__) && !defined(__clang__)
  // The function a call of IsItemSelected on this list reaches, against the
  // list view's own (taken while a list view was being made, when calls
  // reach the list view's own).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  return AskSelected(this->*(&QVListView::IsItemSelected)) != sOwnIsItemSelected;
#pragma GCC diagnostic pop
#else
  // This also counts a subclass that doesn't override IsItemSelected. Such a class only takes the
  // slower row-by-row count, with the same result.
  return typeid(*this) != typeid(QVListView);
#endif
}

int32 QVListView::CountSelectedItems()
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return 0;
  int32 count = 0;
  if (SelectionOverridden()) {
    // The subclass decides for every row; each look-up starts one step from
    // the one before, in the cache.
    const int32 rows = CountItems();
    for (int32 i = 0; i < rows; i++)
      if (IsItemSelected(i)) count++;
    return count;
  }
  // One walk, with IsItemSelected's own rule; none when no shown row can
  // be flagged.
  if (fListMode != 1 || !fFlagsMaybeSet.load(std::memory_order_relaxed))
    return CurrentSelection() >= 0 ? 1 : 0;
  int32 index = 0, flagged = 0;
  for (QVListItem* item = fRootItem->ChildItem(); item != nullptr;
       item = item->CollapsedTraverse(false), index++) {
    if (item->IsSelected()) flagged++;
    // A row that's both current and flagged counts once: current row 2 with flags on 2 and 4 makes
    // two.
    if (index == fSelectionIndex || item->IsSelected()) count++;
  }
  // False promises that no shown row is flagged, so it's stored only after a full walk found none.
  // A needless true costs just a walk.
  if (flagged == 0) fFlagsMaybeSet.store(false, std::memory_order_relaxed);
  return count;
}

int32 QVListView::FirstShownRow() { return IndexOfItem(fScrollPosition.y, false); }

int32 QVListView::LastShownRow()
{
  const QVRect<int32> I = ItemsArea();
  const int32 last = IndexOfItem(fScrollPosition.y + (I.bottom - I.top), false);
  // No row at the lower edge means the list ends above it, so the last row of all is the last one
  // shown.
  return last < 0 ? CountItems() - 1 : last;
}

void QVListView::RedrawRows(int32 former, const std::vector<int32>& rows)
{
  if (DrawingBlocked()) {
    RequestFullRedraw();
    return;
  }
  if (!AttachedToContainer() || !Lock()) return;
  if (former >= 0) DrawItem(former);
  for (int32 row : rows) DrawItem(row);
  Unlock();
}

void QVListView::DeselectAll(bool notify)
{
  WindowTry window(this);
  DeselectAllReal(notify);
}

void QVListView::DeselectAllReal(bool notify)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return;
  if (fListMode == 0) {
    int32 former = fSelectionIndex;
    fSelectionIndex = -1;
    if (former >= 0) DrawItem(former);
  } else if (fListMode == 1) {
    // Only the rows whose look changes are drawn again: the former current
    // row and the shown rows whose flag is cleared.
    const int32 first = FirstShownRow(), last = LastShownRow();
    std::vector<int32> shown;
    bool cleared = false;
    int32 index = 0;
    // Without flags there's nothing to clear and the walk is left out. Flags on rows inside
    // collapsed items aren't reached here; FullDeselectAll clears those too.
    QVListItem* item = fFlagsMaybeSet.load(std::memory_order_relaxed) ? fRootItem->ChildItem() : nullptr;
    for (; item != nullptr; item = item->CollapsedTraverse(false), index++) {
      if (item->IsSelected()) {
        item->SetSelect(false);
        cleared = true;
        if (index >= first && index <= last) shown.push_back(index);
      }
    }
    fFlagsMaybeSet.store(false, std::memory_order_relaxed);
    int32 former = fSelectionIndex;
    fSelectionIndex = -1;
    if (former >= 0 || cleared) RedrawRows(former, shown);
  }
  if (notify) SelectionChanged();
}

void QVListView::DeselectExcept(int32 from, int32 to, bool notify)
{
  WindowTry window(this);
  DeselectExceptReal(from, to, notify);
}

void QVListView::DeselectExceptReal(int32 from, int32 to, bool notify)
{
  ItemsGuard items(this);
  if (!items) return;
  if (fRootItem->ChildItemPresent()) {
    if (fListMode == 0) {
      fSelectionIndex = -1;
      RedrawSelf();
    } else if (fListMode == 1) {
      int32 i = 0;
      for (QVListItem* item = fRootItem->ChildItem(); item != nullptr;
           item = item->CollapsedTraverse(false), i++) {
        // Rows in the range keep their flags, and the current row survives if it's one of them:
        // with 2 to 4, a current row 3 stays and a current row 5 is dropped.
        if (i >= from && i <= to) continue;
        item->SetSelect(false);
        if (i == fSelectionIndex) fSelectionIndex = -1;
      }
      RedrawSelf();
    }
  }
  if (notify) SelectionChanged();
}

void QVListView::Deselect(int32 index, bool notify)
{
  WindowTry window(this);
  DeselectReal(index, notify);
}

void QVListView::DeselectReal(int32 index, bool notify)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return;
  bool changed = false;
  if (fListMode == 0) {
    if (index == fSelectionIndex) {
      fSelectionIndex = -1;
      DrawItem(index);
      changed = true;
    }
  } else if (fListMode == 1) {
    QVListItem* item = ItemAt(index);
    if (item != nullptr && item->IsSelected()) {
      item->SetSelect(false);
      DrawItem(index);
      changed = true;
    }
  }
  if (changed && notify) SelectionChanged();
}

void QVListView::SelectionChanged()
{
  if (fEventsEnabled) Invoke(&fSelectionMessage);
}

void QVListView::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // AddPointer adds a further value under a name that's already there, so the old one is removed
    // first in case the message is used again.
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  DS_SetIntegerData(CurrentSelection(), true);
}

void QVListView::DS_EventReceived(uint32 what)
{
  // The notification may come from another window's thread: the public
  // Select takes this list's window lock before it changes anything.
  if ((what & 1) != 0) Select(int32(DS_IntegerData()), true);
}

// There's one saved pair, so a nested push overwrites the outer one. The item is saved because its
// row number may be about to change, and the number to tell later whether it did.
void QVListView::PushSelection()
{
  int32 current = CurrentSelection();
  fPushedItem = current >= 0 ? ItemAt(current) : nullptr;
  fPushedIndex = current;
}

// Does nothing when no row was current at the push. An item pushed at row 3 and found at row 4,
// after an insert above it, becomes current there. An item that's gone or now hidden in a
// collapsed parent isn't found, and the selection is cleared.
void QVListView::PopSelection(bool redraw)
{
  if (fPushedItem == nullptr || fPushedIndex < 0) return;
  int32 i = 0;
  for (QVListItem* item = FirstItem(); item != nullptr; item = item->CollapsedTraverse(false), i++) {
    if (item != fPushedItem) continue;
    Select(i, true);
    if (i == fPushedIndex) return;
    if (redraw) DrawItem(i);
    SelectionChanged();
    return;
  }
  Select(-1, true);
  if (redraw) RedrawSelf();
  SelectionChanged();
}

void QVListView::FullSelect(int32 index, bool notify)
{
  WindowTry window(this);
  FullSelectReal(index, notify);
}

void QVListView::FullSelectReal(int32 index, bool notify)
{
  bool expanded = false;
  {
    ItemsGuard items(this);
    if (!items || !fRootItem->ChildItemPresent() || (fListMode != 0 && fListMode != 1)) return;
    QVListItem* item = FullItemAt(index);
    if (item == nullptr || !item->Selectable()) return;
    // Kept as an item, because the expansions below can change its row number.
    QVListItem* former = fSelectionIndex >= 0 ? ItemAt(fSelectionIndex) : nullptr;
    // index also counts rows inside collapsed items, so the item may have no shown row yet. Its
    // closed ancestors have to be opened before IndexOfItem can give one.
    for (QVListItem* up = item->SuperItem(); up != nullptr; up = up->SuperItem()) {
      if (up->Collapsable() && up->Collapsed()) {
        Collapse(up, false, false);
        expanded = true;
      }
    }
    fSelectionIndex = IndexOfItem(item);
    if (AttachedToContainer()) {
      if (former != nullptr) DrawItem(IndexOfItem(former));
      DrawItem(fSelectionIndex);
    }
    if (!notify) return;
  }
  SelectionChanged();
  if (expanded) RedrawSelf();
}

void QVListView::FullDeselectAll(bool redraw)
{
  WindowTry window(this);
  FullDeselectAllReal(redraw);
}

void QVListView::FullDeselectAllReal(bool redraw)
{
  int32 former;
  {
    ItemsGuard items(this);
    if (!items) return;
    former = fSelectionIndex;
    if (fRootItem->ChildItemPresent()) {
      // Passing true takes the walk into collapsed items as well. No selection message is sent for
      // this.
      for (QVListItem* item = fRootItem->ChildItem(); item != nullptr; item = item->CollapsedTraverse(true))
        item->SetSelect(false);
      fSelectionIndex = -1;
    } else {
      former = -1;
    }
  }
  if (former >= 0 || redraw) RedrawSelf();
}

// Turns the shown row number into the full one: with a closed A holding two children and B after
// it, B is shown row 1 but full row 3.
int32 QVListView::FullCurrentSelection()
{
  if (fSelectionIndex < 0) return -1;
  QVListItem* item = ItemAt(fSelectionIndex);
  return item != nullptr ? FullIndexOf(item) : -1;
}

bool QVListView::FullIsItemSelected(int32 index)
{
  ItemsGuard items(this);
  if (!items || !fRootItem->ChildItemPresent()) return false;
  if (index == FullCurrentSelection()) return true;
  if (fListMode != 1) return false;
  QVListItem* item = FullItemAt(index);
  return item != nullptr && item->IsSelected();
}

int32 QVListView::FullCountSelectedItems()
{
  ItemsGuard items(this);
  if (!items) return 0;
  // Row numbers of the full walk don't match fSelectionIndex, so the current row is compared as an
  // item.
  QVListItem* current = fSelectionIndex >= 0 ? ItemAt(fSelectionIndex) : nullptr;
  int32 count = 0;
  for (QVListItem* item = fRootItem->ChildItem(); item != nullptr; item = item->CollapsedTraverse(true))
    if (item == current || (fListMode == 1 && item->IsSelected())) count++;
  return count;
}

// Flags and current row are kept. The redraw is needed because flags count as selected in mode 1
// only.
void QVListView::SetListMode(int32 mode)
{
  fListMode = mode;
  RedrawSelf();
}

// The message is copied, so the caller keeps its own. Null leaves the former message in place.
void QVListView::SetSelectionMessage(BMessage* message)
{
  if (message != nullptr) fSelectionMessage = *message;
}

void QVListView::SetSelectionMessage(uint32 what)
{
  fSelectionMessage.MakeEmpty();
  fSelectionMessage.what = what;
}
