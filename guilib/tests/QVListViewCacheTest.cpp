// The list view's position cache: offsets, counts with and without the
// spare row, nearest-slot walks in both directions and slot reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListTestItems.h"
#include "QVListViewCache.h"

namespace {

// A list view without a window holding rows of the given heights.
struct Rows {
  // Names the rows r0, r1 and so on in list order, so a test can tell by name which row a look-up
  // returned. The heights are set by hand, which fixes the expected offsets in advance.
  explicit Rows(std::initializer_list<int32> heights)
  {
    int i = 0;
    for (int32 h : heights) {
      NamedItem* item = new NamedItem("r" + std::to_string(i++));
      item->SetHeight(h);
      view.AddItem(item, -1, false);
    }
    cache.SetRoot(view.RootItem());
  }
  // Keep view declared before cache: members are built in declaration order, and cache is given
  // the address of view.
  QVListView view{nullptr, 0};
  QVListViewCache cache{&view};
};

TEST(QVListViewCache, OffsetsSumTheHeightsBefore)
{
  Rows rows{18, 20, 22};
  // The tops are 0, 18 and 18 + 20 = 38, and all three rows together are 60 high.
  EXPECT_EQ(0, rows.cache.OffsetOf(0));
  EXPECT_EQ(18, rows.cache.OffsetOf(1));
  EXPECT_EQ(38, rows.cache.OffsetOf(2));
  EXPECT_EQ(60, rows.cache.OffsetOf(3));
  // An index past the end yields the total height and a negative one yields 0, whereas ItemAt
  // answers null for both.
  EXPECT_EQ(60, rows.cache.OffsetOf(7));
  EXPECT_EQ(0, rows.cache.OffsetOf(-1));
  EXPECT_EQ(nullptr, rows.cache.ItemAt(3));
  EXPECT_EQ(nullptr, rows.cache.ItemAt(-1));
}

TEST(QVListViewCache, CountHeightHasASpareRowOutsidePersonalMode)
{
  Rows rows{18, 18, 18};
  EXPECT_EQ(3, rows.cache.CountItems());
  // Three rows of 18 make 54, and the spare row adds another 18.
  EXPECT_EQ(72, rows.cache.CountHeight());
  EXPECT_EQ("r2", NameOf(rows.cache.LastItem()));
  rows.view.SetPersonalMode(1);
  EXPECT_EQ(72, rows.cache.CountHeight());  // counted before the mode changed
  // The counted height is kept until a flush, so only from here does it lose the spare row.
  rows.cache.FlushCache();
  EXPECT_EQ(54, rows.cache.CountHeight());
  // Without rows there is no spare row either, so the height is 0 and not that of one row.
  QVListView empty(nullptr, 0);
  QVListViewCache none(&empty);
  none.SetRoot(empty.RootItem());
  EXPECT_EQ(0, none.CountItems());
  EXPECT_EQ(0, none.CountHeight());
  EXPECT_EQ(nullptr, none.ItemAt(0));
}

TEST(QVListViewCache, WalksFromTheNearestSlot)
{
  // Row i is 10 + i high. As no two heights are equal, a walk that adds a wrong row ends at a
  // wrong offset.
  Rows rows{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  QVListViewCache& cache = rows.cache;
  EXPECT_EQ("r0", NameOf(cache.ItemAt(0)));
  EXPECT_EQ("r0", NameOf(cache.SlotItem(0)));
  EXPECT_EQ("r10", NameOf(cache.ItemAt(10)));
  EXPECT_EQ(10, cache.SlotIndex(1));
  // Rows 0 to 9 lie above row 10: 10 + 11 + ... + 19 = 145.
  EXPECT_EQ(145, cache.SlotOffset(1));
  // Backward from 10 to 5: the offset of the top of row 5.
  EXPECT_EQ("r5", NameOf(cache.ItemAt(5)));
  EXPECT_EQ(5, cache.SlotIndex(2));
  // Going back takes off rows 9 to 5: 145 - (19 + 18 + 17 + 16 + 15) = 60.
  EXPECT_EQ(60, cache.SlotOffset(2));
  // The same index again adds no slot.
  EXPECT_EQ("r5", NameOf(cache.ItemAt(5)));
  EXPECT_EQ(3, cache.NextSlot());
}

TEST(QVListViewCache, NinthLookupReusesTheFirstSlotAndFlushKeepsTheCursor)
{
  Rows rows{18, 18, 18, 18, 18, 18, 18, 18, 18, 18};
  // Indexes 0 to 7 fill the eight slots; index 8 wraps round and overwrites slot 0, which leaves
  // slot 1 as the next one.
  for (int32 i = 0; i < 9; i++) rows.cache.ItemAt(i);
  EXPECT_EQ(8, rows.cache.SlotIndex(0));
  EXPECT_EQ(1, rows.cache.NextSlot());
  rows.cache.FlushCache();
  EXPECT_EQ(nullptr, rows.cache.SlotItem(0));
  // The flush empties the slots but leaves the cursor at 1, so this row lands in slot 1 and not in
  // slot 0.
  rows.cache.ItemAt(3);
  EXPECT_EQ(3, rows.cache.SlotIndex(1));
}

TEST(QVListViewCache, CollapsingHidesChildrenAfterAFlush)
{
  QVListView view(nullptr, 0);
  NamedItem* parent = new NamedItem("p");
  view.AddItem(parent, -1, false);
  view.AddItemUnder(parent, new NamedItem("c1"), -1, false);
  view.AddItemUnder(parent, new NamedItem("c2"), -1, false);
  view.AddItem(new NamedItem("after"), -1, false);
  view.Collapse(parent, false, false);
  // This look-up comes before the collapse on purpose: an answer remembered from it would still
  // name c1 below.
  EXPECT_EQ("c1", NameOf(view.ItemAt(1)));
  view.Collapse(parent, true, false);
  EXPECT_EQ("after", NameOf(view.ItemAt(1)));
  EXPECT_EQ(2, view.CountItems());
  // The full count includes the two hidden children; the plain count has only p and after.
  EXPECT_EQ(4, view.FullCountItems());
}

TEST(QVListViewCache, IndexOfOffsetFromNearbySlotsEqualsAWalkFromTheTop)
{
  Rows rows{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  // The reference answer, found without the cache. A row owns the offsets from its top up to, but
  // not including, the next top, so 9 is row 0 and 10 is row 1.
  auto walk = [&](int32 y) {
    int32 top = 0;
    for (int32 i = 0; i < 15; i++) {
      int32 h = 10 + i;
      if (y >= top && y < top + h) return i;
      top += h;
    }
    // The cast gives both returns the same type, which a lambda without a declared return type
    // needs.
    return int32(-1);
  };
  // Jumps up and down, so that walks start above and below the offset.
  for (int32 y : {0, 200, 9, 10, 150, 149, 260, 259, 0, 75, 400, 76, -3, 238, 237})
    EXPECT_EQ(walk(y), rows.cache.IndexOfOffset(y)) << y;
}

// Look-ups over every row (collapsed children included) in any order
// answer what a walk from the top answers, before and after the tree
// changes.
TEST(QVListViewCache, FullLookupsInAnyOrderEqualAWalkFromTheTop)
{
  QVListView view(nullptr, 0);
  std::vector<NamedItem*> tops;
  // The tree built here has 11 rows: six at the top, three under t1, d under t4 and dd under d.
  for (int32 i = 0; i < 6; i++) {
    tops.push_back(new NamedItem("t" + std::to_string(i)));
    view.AddItem(tops.back(), -1, false);
  }
  for (int32 i = 0; i < 3; i++) view.AddItemUnder(tops[1], new NamedItem("c" + std::to_string(i)), -1, false);
  auto* deep = new NamedItem("d");
  view.AddItemUnder(tops[4], deep, -1, false);
  view.AddItemUnder(deep, new NamedItem("dd"), -1, false);
  view.Collapse(tops[1], true, false);
  auto walk = [&]() {
    std::vector<std::string> names;
    for (QVListItem* at = view.RootItem()->ChildItem(); at != nullptr; at = at->CollapsedTraverse(true))
      names.push_back(NameOf(at));
    return names;
  };
  // The expected names are walked afresh on each call, so the same check holds after any change. A
  // failed ASSERT leaves only this lambda, not the test.
  auto check = [&](const char* when) {
    std::vector<std::string> expected = walk();
    ASSERT_EQ(int32(expected.size()), view.FullCountItems()) << when;
    for (int32 i : {0, 5, 6, 2, 11, 3, 3, 9, 1, 12, 20, 7, 0, 10, 4, 8, -1}) {
      if (i < 0 || i >= int32(expected.size()))
        EXPECT_EQ(nullptr, view.FullItemAt(i)) << when << " " << i;
      else
        EXPECT_EQ(expected[i], NameOf(view.FullItemAt(i))) << when << " " << i;
    }
  };
  check("first");
  EXPECT_EQ(nullptr, view.FullItemAt(12));
  // A look-up just before each of the next three changes leaves a remembered position that the
  // change makes out of date.
  view.FullItemAt(9);
  view.AddItemUnder(tops[0], new NamedItem("n"), -1, false);
  check("added");
  view.FullItemAt(10);
  ASSERT_TRUE(view.RemoveItem(tops[2], false));
  // A removed row is no longer deleted by the list, so the test does it.
  delete tops[2];
  check("removed");
  view.FullItemAt(8);
  // The direction does not matter to the check, which compares with the order the tree has after
  // the sort.
  view.SortItems([](const QVListItem* a, const QVListItem* b, bool up) {
    int32 c = NameOf(a).compare(NameOf(b));
    return up ? -c : c;
  }, true, true, false);
  check("sorted");
  view.Collapse(tops[1], false, false);
  check("expanded");
}

}  // namespace
