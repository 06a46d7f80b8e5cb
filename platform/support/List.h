// BList: an ordered list of untyped pointers in one growing block.
#ifndef PLATFORM_LIST_H
#define PLATFORM_LIST_H

#include "SupportDefs.h"

class BList {
public:
  explicit BList(int32 blockSize = 20);
  BList(const BList& other);
  virtual ~BList();

  BList& operator=(const BList& other);

  // Appends; at an index from 0 to CountItems() inserts before that place.
  // False for an index out of range or when memory runs out.
  bool AddItem(void* item);
  bool AddItem(void* item, int32 index);
  bool AddList(const BList* list);
  bool AddList(const BList* list, int32 index);

  // Removes the first occurrence; false when the item is not in the list.
  bool RemoveItem(void* item);
  // Removes the item at the index and returns it; null for a bad index.
  void* RemoveItem(int32 index);
  bool RemoveItems(int32 index, int32 count);
  bool ReplaceItem(int32 index, void* newItem);
  bool SwapItems(int32 indexA, int32 indexB);
  bool MoveItem(int32 fromIndex, int32 toIndex);
  void MakeEmpty();

  // Sorts with a qsort-style comparison that receives pointers to two items.
  void SortItems(int (*compare)(const void*, const void*));

  void* ItemAt(int32 index) const;
  void* ItemAtFast(int32 index) const { return fItems[index]; }
  void* FirstItem() const;
  void* LastItem() const;
  void* Items() const { return fItems; }

  bool HasItem(void* item) const;
  int32 IndexOf(void* item) const;
  int32 CountItems() const { return fCount; }
  bool IsEmpty() const { return fCount == 0; }

  // Calls the function for each item in order until it returns true.
  void DoForEach(bool (*func)(void* item));
  void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
  bool Reserve(int32 count);
  void Shrink();
  bool InsertItems(void* const* items, int32 count, int32 index);

  void** fItems;
  int32 fCount;
  int32 fCapacity;
  int32 fBlockSize;
};

#endif
