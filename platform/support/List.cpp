// BList: pointers in one block that grows and shrinks in whole blocks.
#include "List.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Keeps untyped pointers in order in one heap block. Everything added goes through InsertItems,
// which has Reserve make room before it moves anything; removals by index or by value end in
// RemoveItems, which closes the gap and lets Shrink give memory back. The list owns the block but
// not what the pointers refer to, so removing an item never frees it. Adding or removing may move
// the block, which makes an earlier result of Items() stale.
BList::BList(int32 blockSize)
    : fItems(nullptr), fCount(0), fCapacity(0), fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

BList::BList(const BList& other) : BList(other.fBlockSize)
{
  AddList(&other);
}

BList::~BList()
{
  std::free(fItems);
}

BList& BList::operator=(const BList& other)
{
  // Without this test, assigning a list to itself would empty it before the copy.
  if (this != &other) {
    MakeEmpty();
    fBlockSize = other.fBlockSize;
    AddList(&other);
  }
  return *this;
}

// Makes room for the given number of items, in whole blocks. The list
// grows by at least half of what it holds, so that adding items one at a
// time copies each only a few times however long the list gets.
bool BList::Reserve(int32 count)
{
  if (count <= fCapacity)
    return true;
  // With blocks of 20 and a capacity of 100, asking for 101 wants 150 and gets 8 blocks, or 160.
  // The 64-bit sums cannot overflow on the way.
  const int64 wanted = std::max<int64>(count, static_cast<int64>(fCapacity) + fCapacity / 2);
  int64 blocks = (wanted + fBlockSize - 1) / fBlockSize;
  int64 capacity = blocks * fBlockSize;
  // When growing by half passes the int32 range, settle for just the blocks the count needs.
  if (capacity > INT32_MAX)
    capacity = ((static_cast<int64>(count) + fBlockSize - 1) / fBlockSize) * fBlockSize;
  if (capacity > INT32_MAX)
    return false;
  void* grown = std::realloc(fItems, static_cast<size_t>(capacity) * sizeof(void*));
  if (grown == nullptr)
    return false;
  fItems = static_cast<void**>(grown);
  fCapacity = static_cast<int32>(capacity);
  return true;
}

// Gives memory back once two whole blocks and more than half the room are
// unused: a list that shrinks by a few items after growing keeps its room.
void BList::Shrink()
{
  if (fCount == 0) {
    MakeEmpty();
    return;
  }
  // With blocks of 20 and a capacity of 100, 51 items keep their room, while 50 shrink it to 60.
  if (fCapacity - fCount < 2 * fBlockSize || fCount > fCapacity / 2)
    return;
  int32 capacity = ((fCount + fBlockSize - 1) / fBlockSize) * fBlockSize;
  void* shrunk = std::realloc(fItems, static_cast<size_t>(capacity) * sizeof(void*));
  // A failed shrink does no harm: the larger block is still valid and stays in use.
  if (shrunk != nullptr) {
    fItems = static_cast<void**>(shrunk);
    fCapacity = capacity;
  }
}

bool BList::InsertItems(void* const* items, int32 count, int32 index)
{
  if (index < 0 || index > fCount || count < 0)
    return false;
  if (count == 0)
    return true;
  // The first test keeps the sum from overflowing. Both come before any move, so a failure leaves
  // the list as it was.
  if (count > INT32_MAX - fCount || !Reserve(fCount + count))
    return false;
  // The ranges may overlap, hence memmove; when appending it moves nothing.
  std::memmove(fItems + index + count, fItems + index, static_cast<size_t>(fCount - index) * sizeof(void*));
  std::memcpy(fItems + index, items, static_cast<size_t>(count) * sizeof(void*));
  fCount += count;
  return true;
}

bool BList::AddItem(void* item)
{
  return InsertItems(&item, 1, fCount);
}

bool BList::AddItem(void* item, int32 index)
{
  return InsertItems(&item, 1, index);
}

bool BList::AddList(const BList* list)
{
  return list != nullptr && AddList(list, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
  if (list == nullptr)
    return false;
  // Copy first: the list may be this one.
  std::vector<void*> items(list->fItems, list->fItems + list->fCount);
  // The items must not point into this list's own block, which Reserve may have moved by the time
  // they are copied.
  return InsertItems(items.data(), static_cast<int32>(items.size()), index);
}

bool BList::RemoveItem(void* item)
{
  int32 index = IndexOf(item);
  if (index < 0)
    return false;
  RemoveItem(index);
  return true;
}

void* BList::RemoveItem(int32 index)
{
  if (index < 0 || index >= fCount)
    return nullptr;
  // Read before the removal, which overwrites the slot or frees the block.
  void* item = fItems[index];
  RemoveItems(index, 1);
  return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
  if (index < 0 || index >= fCount || count < 0)
    return false;
  // A count past the end is cut, not refused: removing 5 at index 8 of 10 items removes 2.
  count = std::min(count, fCount - index);
  std::memmove(fItems + index, fItems + index + count,
               static_cast<size_t>(fCount - index - count) * sizeof(void*));
  fCount -= count;
  Shrink();
  return true;
}

bool BList::ReplaceItem(int32 index, void* newItem)
{
  if (index < 0 || index >= fCount)
    return false;
  fItems[index] = newItem;
  return true;
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
  if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
    return false;
  std::swap(fItems[indexA], fItems[indexB]);
  return true;
}

bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
  if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
    return false;
  // The item ends up at toIndex itself and those between shift by one: in A B C D, moving 0 to 2
  // gives B C A D, and 3 to 1 gives A D B C.
  if (fromIndex < toIndex)
    std::rotate(fItems + fromIndex, fItems + fromIndex + 1, fItems + toIndex + 1);
  else
    std::rotate(fItems + toIndex, fItems + fromIndex, fItems + fromIndex + 1);
  return true;
}

void BList::MakeEmpty()
{
  std::free(fItems);
  fItems = nullptr;
  fCount = 0;
  fCapacity = 0;
}

void BList::SortItems(int (*compare)(const void*, const void*))
{
  if (compare == nullptr || fCount < 2)
    return;
  // Stable, so items that compare equal keep their order. The comparison gets the addresses of the
  // item pointers and must dereference once to reach an item.
  std::stable_sort(fItems, fItems + fCount,
                   [compare](void* a, void* b) { return compare(&a, &b) < 0; });
}

void* BList::ItemAt(int32 index) const
{
  return (index < 0 || index >= fCount) ? nullptr : fItems[index];
}

void* BList::FirstItem() const
{
  return fCount > 0 ? fItems[0] : nullptr;
}

void* BList::LastItem() const
{
  return fCount > 0 ? fItems[fCount - 1] : nullptr;
}

bool BList::HasItem(void* item) const
{
  return IndexOf(item) >= 0;
}

int32 BList::IndexOf(void* item) const
{
  for (int32 i = 0; i < fCount; i++) {
    // Compares the pointers, not what they point to, and a null item can be found as well.
    if (fItems[i] == item)
      return i;
  }
  return -1;
}

void BList::DoForEach(bool (*func)(void* item))
{
  if (func == nullptr)
    return;
  // The count is read afresh on each pass. If the function removes the current item, the next one
  // slides into its place and is skipped.
  for (int32 i = 0; i < fCount; i++) {
    if (func(fItems[i]))
      break;
  }
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
  if (func == nullptr)
    return;
  for (int32 i = 0; i < fCount; i++) {
    if (func(fItems[i], arg))
      break;
  }
}
