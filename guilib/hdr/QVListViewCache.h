// QVListViewCache: the positions a list view found last (item, visible index,
// pixel offset of its top) in eight slots, so that a new look-up walks from
// the nearest one instead of from the top; and the count, total height and
// last item of the visible rows until the tree changes; and, over every row
// (collapsed children included), the last row found by index and the count,
// so that look-ups in order walk one step each. The list view calls it only
// under its item lock.
#ifndef QVLISTVIEWCACHE_H
#define QVLISTVIEWCACHE_H

#include "SupportDefs.h"

class QVListItem;
class QVListView;

class QVListViewCache {
public:
  static constexpr int32 kSlots = 8;

  explicit QVListViewCache(QVListView* view);

  void SetRoot(QVListItem* root) { fRoot = root; }
  void FlushCache();
  QVListItem* ItemAt(int32 index);
  int32 OffsetOf(int32 index);
  int32 CountItems();
  int32 CountHeight();
  QVListItem* LastItem();
  // The visible index of the item whose rows hold the list offset y, or -1
  // below the last item; walks from the remembered position nearest to y.
  int32 IndexOfOffset(int32 y);
  // The row at `index` counting collapsed children too, walked from the
  // last one found or from the top, whichever is nearer; null past the end.
  QVListItem* FullItemAt(int32 index);
  // The rows, collapsed children included, counted once until the tree
  // changes.
  int32 FullCountItems();

  // For tests: a slot's contents and the slot written next.
  QVListItem* SlotItem(int32 slot) const { return fSlotItem[slot]; }
  int32 SlotIndex(int32 slot) const { return fSlotIndex[slot]; }
  int32 SlotOffset(int32 slot) const { return fSlotOffset[slot]; }
  int32 NextSlot() const { return fNextSlot; }

private:
  int32 CalcNearest(int32 index) const;
  // Walks to `index`; answers the item reached and its offset.
  QVListItem* Walk(int32 index, int32* offset);
  void SetCache(QVListItem* item, int32 index, int32 offset);
  void Count();

  QVListItem* fRoot = nullptr;
  QVListItem* fLastItem = nullptr;
  QVListItem* fSlotItem[kSlots] = {};
  int32 fSlotOffset[kSlots] = {};
  int32 fSlotIndex[kSlots] = {};
  int32 fNextSlot = 0;
  int32 fTotalHeight = 0;
  int32 fItemCount = 0;
  bool fDirty = true;
  QVListItem* fFullItem = nullptr;
  int32 fFullIndex = 0;
  int32 fFullCount = -1;
  QVListView* fListView;
};

#endif
