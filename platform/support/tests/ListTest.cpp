// BList: adding, inserting, removing, searching, sorting and iterating.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "List.h"

namespace {

// Turns a small number into an item, so the tests need no real objects; the result must not be
// dereferenced. P(0) is a null pointer, which the list accepts as an item.
void* P(intptr_t value)
{
  return reinterpret_cast<void*>(value);
}

// Reads the list through its count and index access, so a comparison checks both the order and the
// number of items.
std::vector<intptr_t> Contents(const BList& list)
{
  std::vector<intptr_t> values;
  for (int32 i = 0; i < list.CountItems(); i++)
    values.push_back(reinterpret_cast<intptr_t>(list.ItemAt(i)));
  return values;
}

using V = std::vector<intptr_t>;

TEST(ListTest, AddAndInsert)
{
  BList list(2);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(nullptr, list.FirstItem());
  EXPECT_EQ(nullptr, list.LastItem());
  EXPECT_TRUE(list.AddItem(P(1)));
  EXPECT_TRUE(list.AddItem(P(3)));
  // An insertion moves the items from that index on up by one: 1, 3 becomes 1, 2, 3, and the next
  // line makes it 0, 1, 2, 3.
  EXPECT_TRUE(list.AddItem(P(2), 1));
  EXPECT_TRUE(list.AddItem(P(0), 0));
  EXPECT_TRUE(list.AddItem(P(4), 4));   // at the count: appends
  EXPECT_FALSE(list.AddItem(P(9), 6));  // past the end
  EXPECT_FALSE(list.AddItem(P(9), -1));
  EXPECT_EQ((V{0, 1, 2, 3, 4}), Contents(list));
  // This first item is itself null, the same answer an empty list gives, so only IsEmpty or the
  // count tells the two apart.
  EXPECT_EQ(P(0), list.FirstItem());
  EXPECT_EQ(P(4), list.LastItem());
  EXPECT_EQ(nullptr, list.ItemAt(5));
  EXPECT_EQ(nullptr, list.ItemAt(-1));
  EXPECT_EQ(P(2), static_cast<void**>(list.Items())[2]);
}

TEST(ListTest, RemoveByIndexAndPointer)
{
  BList list;
  for (intptr_t i = 0; i < 50; i++)
    list.AddItem(P(i));
  // The int32 cast selects removal by index, which returns the item; a pointer selects removal by
  // value, which returns whether it was found.
  EXPECT_EQ(P(10), list.RemoveItem(int32(10)));
  EXPECT_EQ(nullptr, list.RemoveItem(int32(60)));
  EXPECT_EQ(nullptr, list.RemoveItem(int32(-1)));
  EXPECT_TRUE(list.RemoveItem(P(20)));
  EXPECT_FALSE(list.RemoveItem(P(20)));
  EXPECT_EQ(48, list.CountItems());
  // With 10 and 20 gone, the first 40 items are the other values from 0 to 41, so 42 comes first
  // afterwards.
  EXPECT_TRUE(list.RemoveItems(0, 40));  // shrinks the block on the way
  EXPECT_EQ((V{42, 43, 44, 45, 46, 47, 48, 49}), Contents(list));
  EXPECT_TRUE(list.RemoveItems(6, 100));  // cut at the end
  EXPECT_EQ(6, list.CountItems());
  list.MakeEmpty();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(list.AddItem(P(7)));
  EXPECT_EQ(P(7), list.ItemAt(0));
}

TEST(ListTest, SearchReplaceSwapMove)
{
  BList list;
  for (intptr_t i : {5, 6, 7, 6})
    list.AddItem(P(i));
  // The value 6 is at indexes 1 and 3; the lower one is returned.
  EXPECT_EQ(1, list.IndexOf(P(6)));
  EXPECT_EQ(-1, list.IndexOf(P(8)));
  EXPECT_TRUE(list.HasItem(P(7)));
  EXPECT_FALSE(list.HasItem(nullptr));
  EXPECT_TRUE(list.ReplaceItem(3, P(8)));
  EXPECT_FALSE(list.ReplaceItem(4, P(8)));
  EXPECT_TRUE(list.SwapItems(0, 3));
  EXPECT_EQ((V{8, 6, 7, 5}), Contents(list));
  // The target is the index the item has after the move: 8 leaves index 0, 6 and 7 close up, and 8
  // lands at 2.
  EXPECT_TRUE(list.MoveItem(0, 2));
  EXPECT_EQ((V{6, 7, 8, 5}), Contents(list));
  EXPECT_TRUE(list.MoveItem(3, 0));
  EXPECT_EQ((V{5, 6, 7, 8}), Contents(list));
  // Index 4 equals the count, which AddItem accepts but a move does not.
  EXPECT_FALSE(list.MoveItem(0, 4));
}

TEST(ListTest, AddListCopyAndAssign)
{
  BList a;
  BList b;
  a.AddItem(P(1));
  a.AddItem(P(2));
  b.AddItem(P(9));
  EXPECT_TRUE(b.AddList(&a, 0));
  EXPECT_EQ((V{1, 2, 9}), Contents(b));
  // The three items present at the call are appended once; the growing end is not followed.
  EXPECT_TRUE(b.AddList(&b));  // a list added to itself
  EXPECT_EQ((V{1, 2, 9, 1, 2, 9}), Contents(b));
  EXPECT_FALSE(b.AddList(nullptr));
  EXPECT_FALSE(b.AddList(&a, 99));

  BList copy(b);
  EXPECT_EQ(Contents(b), Contents(copy));
  // Removing from the copy leaves b at six items, so the two do not share storage.
  copy.RemoveItem(int32(0));
  EXPECT_EQ(6, b.CountItems());
  copy = a;
  EXPECT_EQ((V{1, 2}), Contents(copy));
}

// The sort passes the addresses of the list's slots, not the items, hence the extra dereference.
// It compares instead of subtracting because a difference of two intptr_t values may not fit in an
// int.
int CompareValues(const void* a, const void* b)
{
  intptr_t x = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a));
  intptr_t y = reinterpret_cast<intptr_t>(*static_cast<void* const*>(b));
  return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(ListTest, SortAndDoForEach)
{
  BList list;
  for (intptr_t i : {4, 1, 3, 5, 2})
    list.AddItem(P(i));
  list.SortItems(CompareValues);
  EXPECT_EQ((V{1, 2, 3, 4, 5}), Contents(list));

  std::vector<intptr_t> seen;
  list.DoForEach(
      [](void* item, void* arg) {
        auto* out = static_cast<std::vector<intptr_t>*>(arg);
        out->push_back(reinterpret_cast<intptr_t>(item));
        // True ends the iteration; the item was stored before the test, so 3 is still seen.
        return reinterpret_cast<intptr_t>(item) == 3;  // stop at 3
      },
      &seen);
  EXPECT_EQ((V{1, 2, 3}), seen);

  // A lambda without captures can still use a static variable. It keeps its value between runs of
  // the test, so it is set to zero first.
  static int calls;
  calls = 0;
  list.DoForEach([](void*) {
    calls++;
    return false;
  });
  EXPECT_EQ(5, calls);
}

}  // namespace
