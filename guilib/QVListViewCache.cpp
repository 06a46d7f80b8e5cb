// The list view's position cache: nearest-slot walks over the visible order.
#include "QVListViewCache.h"

#include "QVListItem.h"
#include "QVListView.h"

QVListViewCache::QVListViewCache(QVListView* view) : fListView(view) {}

// The slots hold plain item pointers and offsets that are not checked later, so a change to the
// rows or their heights needs a flush before the next query.
void QVListViewCache::FlushCache()
{
  for (int32 i = 0; i < kSlots; i++) {
    fSlotItem[i] = nullptr;
    fSlotIndex[i] = 0;
    fSlotOffset[i] = 0;
  }
  fDirty = true;
  fFullItem = nullptr;
  fFullIndex = 0;
  fFullCount = -1;
}

// After a flush an empty slot has index 0 and so competes as if it were the first row, which is
// where Walk starts for it. The distance is 64 bits wide because the difference of two int32
// values can overflow.
int32 QVListViewCache::CalcNearest(int32 index) const
{
  int32 best = 0;
  int64 bestDistance = -1;
  for (int32 i = 0; i < kSlots; i++) {
    int64 distance = int64(index) - fSlotIndex[i];
    if (distance < 0) distance = -distance;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The offset stays the top of the current row. Going forward adds the height of the row being
// left; going back subtracts that of the row reached. From slot 5 at offset 100 with rows 20 high,
// index 3 passes 80 and ends at 60.
QVListItem* QVListViewCache::Walk(int32 index, int32* offsetOut)
{
  int32 slot = CalcNearest(index);
  QVListItem* item;
  int32 offset, steps;
  bool forward = true;
  if (fSlotItem[slot] == nullptr) {
    item = fRoot->ChildItem();
    offset = 0;
    steps = index;
  } else if (index >= fSlotIndex[slot]) {
    item = fSlotItem[slot];
    offset = fSlotOffset[slot];
    steps = index - fSlotIndex[slot];
  } else {
    item = fSlotItem[slot];
    offset = fSlotOffset[slot];
    steps = fSlotIndex[slot] - index;
    forward = false;
  }
  for (; item != nullptr && steps > 0; steps--) {
    if (forward) {
      offset += item->Height();
      item = item->CollapsedTraverse(false);
    } else {
      // With two flags the first means backwards and the second the whole tree; with a single flag
      // it is the whole tree.
      item = item->CollapsedTraverse(true, false);
      if (item != nullptr) offset -= item->Height();
    }
  }
  SetCache(item, index, offset);
  *offsetOut = offset;
  return item;
}

QVListItem* QVListViewCache::ItemAt(int32 index)
{
  if (index < 0 || fRoot == nullptr || !fRoot->ChildItemPresent()) return nullptr;
  int32 offset;
  return Walk(index, &offset);
}

// An index past the end gives the summed height of the rows: 60 for three rows of 20.
int32 QVListViewCache::OffsetOf(int32 index)
{
  if (fRoot == nullptr || !fRoot->ChildItemPresent() || index < 0) return 0;
  int32 offset;
  Walk(index, &offset);
  return offset;
}

int32 QVListViewCache::IndexOfOffset(int32 y)
{
  if (fRoot == nullptr || !fRoot->ChildItemPresent() || y < 0) return -1;
  // The remembered rows nearest above and below y.
  int32 below = -1, above = -1;
  for (int32 i = 0; i < kSlots; i++) {
    if (fSlotItem[i] == nullptr) continue;
    if (fSlotOffset[i] <= y) {
      if (below < 0 || fSlotOffset[i] > fSlotOffset[below]) below = i;
    } else if (above < 0 || fSlotOffset[i] < fSlotOffset[above]) {
      above = i;
    }
  }
  QVListItem* item = nullptr;
  int32 index = 0, offset = 0;
  // The nearer remembered row wins. With rows known at 100 and 400, y 350 is 50 from the lower one
  // and 250 from the upper, so the walk goes back from 400.
  if (above >= 0 && (below < 0 || fSlotOffset[above] - y < y - fSlotOffset[below])) {
    item = fSlotItem[above];
    index = fSlotIndex[above];
    offset = fSlotOffset[above];
    while (item != nullptr && offset > y) {
      item = item->CollapsedTraverse(true, false);
      if (item != nullptr) offset -= item->Height();
      index--;
    }
  }
  // Starts from the row above y, or from the first row, when no backward walk was chosen or it ran
  // off the top.
  if (item == nullptr) {
    if (below >= 0) {
      item = fSlotItem[below];
      index = fSlotIndex[below];
      offset = fSlotOffset[below];
    } else {
      item = fRoot->ChildItem();
      index = 0;
      offset = 0;
    }
  }
  // With rows 20 high and y 45 the loop passes rows 0 and 1 and stops at row 2, which covers 40 to
  // 59. A y below the last row leaves item null and gives -1.
  while (item != nullptr && offset + item->Height() <= y) {
    offset += item->Height();
    item = item->CollapsedTraverse(false);
    index++;
  }
  if (item == nullptr) return -1;
  SetCache(item, index, offset);
  return index;
}

void QVListViewCache::SetCache(QVListItem* item, int32 index, int32 offset)
{
  if (item == nullptr || index < 0) return;
  // An index that is already remembered keeps its slot; otherwise the slots are overwritten in
  // turn.
  for (int32 i = 0; i < kSlots; i++)
    if (fSlotItem[i] != nullptr && fSlotIndex[i] == index) return;
  fSlotItem[fNextSlot] = item;
  fSlotIndex[fNextSlot] = index;
  fSlotOffset[fNextSlot] = offset;
  fNextSlot = (fNextSlot + 1) % kSlots;
}

void QVListViewCache::Count()
{
  // Count, height and last item are computed together, once after each flush.
  if (!fDirty) return;
  fItemCount = 0;
  fTotalHeight = 0;
  QVListItem* first = fRoot != nullptr ? fRoot->ChildItem() : nullptr;
  for (QVListItem* item = first; item != nullptr; item = item->CollapsedTraverse(false)) {
    fItemCount++;
    fTotalHeight += item->Height();
    fLastItem = item;
  }
  // In this mode the total is one first-row height more than the rows need: three rows of 20 give
  // 80. Offsets of rows are not affected.
  if (first != nullptr && fListView != nullptr && fListView->PersonalMode() == 0)
    fTotalHeight += first->Height();
  fDirty = false;
}

int32 QVListViewCache::CountItems()
{
  Count();
  return fItemCount;
}

int32 QVListViewCache::CountHeight()
{
  Count();
  return fTotalHeight;
}

QVListItem* QVListViewCache::LastItem()
{
  Count();
  return fLastItem;
}

QVListItem* QVListViewCache::FullItemAt(int32 index)
{
  if (index < 0 || fRoot == nullptr) return nullptr;
  QVListItem* item = fRoot->ChildItem();
  int32 at = 0;
  // Walking back from the last row found is shorter once index lies past
  // half of its position.
  if (fFullItem != nullptr && index >= fFullIndex / 2) {
    item = fFullItem;
    at = fFullIndex;
  }
  // At most one of the two loops takes steps. With row 10 remembered, index 6 goes four steps
  // back, while index 4 starts from the top.
  for (; item != nullptr && at < index; at++) item = item->CollapsedTraverse(true);
  for (; item != nullptr && at > index; at--) item = item->CollapsedTraverse(true, true);
  // A walk off the end keeps the row remembered before.
  if (item != nullptr) {
    fFullItem = item;
    fFullIndex = at;
  }
  return item;
}

int32 QVListViewCache::FullCountItems()
{
  // -1 stands for not yet counted, so an empty tree is counted once as well.
  if (fFullCount < 0) {
    fFullCount = 0;
    QVListItem* first = fRoot != nullptr ? fRoot->ChildItem() : nullptr;
    for (QVListItem* item = first; item != nullptr; item = item->CollapsedTraverse(true)) fFullCount++;
  }
  return fFullCount;
}
