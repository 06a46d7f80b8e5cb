// Sorting: the order of the chain quicksort, equal items included, checked
// against a direct transcription of that quicksort on random lists, and
// what sorting does to the tree, the current row and the notifications.
#include <gtest/gtest.h>

#include <random>

#include "ListTestItems.h"

namespace {

// The chain quicksort as the toolkit describes it, kept as the reference:
// pivot the earlier of the first item and the first one that differs, split
// into reversed "before" and "after" lists, sort both, join.
QVListItem* OracleSort(QVListItem* first, qv_list_compare compare, bool flag)
{
  // The caller must pass a non-null first, as it is dereferenced at once. If pivot stays null,
  // every item compared equal to first and the chain is returned as it stands.
  QVListItem* pivot = nullptr;
  for (QVListItem* x = first->NextItem(); x != nullptr; x = x->NextItem()) {
    int32 order = compare(first, x, flag);
    if (order == 0) continue;
    // The pivot is the earlier of two items that differ, so first and x land in different lists.
    // Neither list can then be empty: each recursion gets a shorter chain, and the join below
    // needs no null checks.
    pivot = order < 0 ? first : x;
    break;
  }
  if (pivot == nullptr) return first;
  QVListItem* before = nullptr;
  QVListItem* after = nullptr;
  for (QVListItem* item = first; item != nullptr;) {
    // Read before the item is relinked, because SetNextItem below overwrites the way to the rest
    // of the chain.
    QVListItem* next = item->NextItem();
    // Ties with the pivot go to before. Each item is pushed on the front of its list, which
    // reverses the order: a1, a2, b with pivot a1 gives before = a2, a1 and after = b.
    QVListItem*& list = compare(pivot, item, flag) < 0 ? after : before;
    item->SetPreviousItem(nullptr);
    item->SetNextItem(list);
    if (list != nullptr) list->SetPreviousItem(item);
    list = item;
    item = next;
  }
  before = OracleSort(before, compare, flag);
  after = OracleSort(after, compare, flag);
  QVListItem* last = before;
  while (last->NextItem() != nullptr) last = last->NextItem();
  last->SetNextItem(after);
  after->SetPreviousItem(last);
  return before;
}

// Sorts the chain itself, then the children of each item in it. The returned head goes back into
// the parent, since the former first child may now stand anywhere in its chain.
QVListItem* OracleSortTree(QVListItem* first, qv_list_compare compare, bool flag)
{
  QVListItem* head = OracleSort(first, compare, flag);
  for (QVListItem* item = head; item != nullptr; item = item->NextItem())
    if (item->ChildItemPresent()) item->SetChildItem(OracleSortTree(item->ChildItem(), compare, flag));
  return head;
}

// The whole tree as "name(children)" text.
std::string TreeText(const QVListItem* first)
{
  std::string text;
  for (const QVListItem* item = first; item != nullptr; item = item->NextItem()) {
    text += NameOf(item);
    if (item->ChildItemPresent()) {
      text += "(" + TreeText(const_cast<QVListItem*>(item)->ChildItem()) + ")";
    }
    // The space follows the last name of a chain too, so b with children z and y reads "b(z y ) ".
    text += " ";
  }
  return text;
}

// Checks the links of every chain: heads without previous, parents kept.
void CheckLinks(QVListItem* first, QVListItem* parent, int32 level)
{
  // The chain must have at least one item. The walk then compares each next link with the previous
  // link that should mirror it.
  ASSERT_EQ(nullptr, first->PreviousItem());
  for (QVListItem* item = first; item != nullptr; item = item->NextItem()) {
    if (item->NextItem() != nullptr) {
      ASSERT_EQ(item, item->NextItem()->PreviousItem());
    }
    ASSERT_EQ(parent, item->SuperItem());
    ASSERT_EQ(level, item->Level());
    if (item->ChildItemPresent()) {
      // A failed ASSERT returns only from the function it stands in, so the wrapper is what stops
      // this level after a failure deeper down.
      ASSERT_NO_FATAL_FAILURE(CheckLinks(item->ChildItem(), item, level + 1));
    }
  }
}

// Each row is a name and a sort key. Rows that share a key but not a name show where ties end up.
std::vector<std::string> SortedNames(std::initializer_list<std::pair<const char*, const char*>> rows,
                                     bool flag = true)
{
  QVListView view(nullptr, 0);
  for (auto& row : rows) view.AddItem(new NamedItem(row.first, row.second), -1, false);
  view.SortItems(CompareByKey, flag, false, false);
  return RowNames(view);
}

TEST(QVListViewSort, OrderOfEqualItems)
{
  EXPECT_EQ(Names({"a", "b", "c"}), SortedNames({{"c", ""}, {"a", ""}, {"b", ""}}));
  // A false flag turns the order round.
  EXPECT_EQ(Names({"c", "b", "a"}), SortedNames({{"c", ""}, {"a", ""}, {"b", ""}}, false));
  // a1 differs from b and is the earlier, so it is the pivot; a1 and then a2 are pushed on the
  // front of the before list, which leaves a2 ahead of a1.
  EXPECT_EQ(Names({"a2", "a1", "b"}), SortedNames({{"a1", "a"}, {"b", ""}, {"a2", "a"}}));
  EXPECT_EQ(Names({"a2", "a1", "b"}), SortedNames({{"a1", "a"}, {"a2", "a"}, {"b", ""}}));
  EXPECT_EQ(Names({"a3", "a2", "a1", "b"}),
            SortedNames({{"a1", "a"}, {"a2", "a"}, {"a3", "a"}, {"b", ""}}));
  // All equal: nothing moves.
  EXPECT_EQ(Names({"x1", "x2", "x3"}), SortedNames({{"x1", "x"}, {"x2", "x"}, {"x3", "x"}}));
}

TEST(QVListViewSort, EqualsTheChainQuicksortOnRandomListsByCompareAndByKey)
{
  // The fixed seed gives the same lists on each run, so a reported round can be repeated.
  std::mt19937 random(21);
  for (int32 round = 0; round < 1000; round++) {
    // One item at least, because the reference sort cannot take an empty chain.
    const int32 n = 1 + int32(random() % 40);
    // At most six keys for up to 40 rows, which makes ties frequent.
    const int32 keys = 1 + int32(random() % 6);
    const bool flag = (round & 1) == 0;
    // The generator is taken by value: each call starts from the same state, so the three views
    // get equal trees made of separate items.
    auto build = [&](QVListView& view, std::mt19937 r) {
      for (int32 i = 0; i < n; i++) {
        std::string key(1, char('a' + r() % keys));
        // The index in the name tells rows with equal keys apart, so the text comparison also
        // covers the order of ties.
        NamedItem* item = new NamedItem(key + std::to_string(i), key);
        view.AddItem(item, -1, false);
        int32 children = int32(r() % 4);
        for (int32 c = 0; c < children; c++) {
          std::string childKey(1, char('a' + r() % keys));
          view.AddItemUnder(item, new NamedItem(childKey + std::to_string(i) + "." + std::to_string(c), childKey), -1, false);
        }
      }
    };
    QVListView fast(nullptr, 0), reference(nullptr, 0), keyed(nullptr, 0);
    std::mt19937 seed(random());
    build(fast, seed);
    build(reference, seed);
    build(keyed, seed);
    fast.SortItems(CompareByKey, flag, true, false);
    // The reference chain is sorted outside the view and hung back under the root item, which
    // holds the top level as its children.
    reference.RootItem()->SetChildItem(OracleSortTree(reference.FirstItem(), CompareByKey, flag));
    // The keys are single letters: their codes order them as the compare does.
    keyed.SortItemsByKey([](const QVListItem* item) { return int64(static_cast<const NamedItem*>(item)->Key()[0]); },
                         flag, true, false);
    ASSERT_EQ(TreeText(reference.FirstItem()), TreeText(fast.FirstItem())) << "round " << round;
    ASSERT_EQ(TreeText(reference.FirstItem()), TreeText(keyed.FirstItem())) << "round " << round;
    // TreeText follows only next and child links; previous links, parents and levels are checked
    // here.
    ASSERT_NO_FATAL_FAILURE(CheckLinks(fast.FirstItem(), nullptr, 0));
    ASSERT_NO_FATAL_FAILURE(CheckLinks(keyed.FirstItem(), nullptr, 0));
  }
}

TEST(QVListViewSort, LongSortedAndReversedChainsDoNotRecurse)
{
  // A chain in order would make the quicksort recurse once per item.
  for (bool reversed : {false, true}) {
    QVListView view(nullptr, 0);
    QVList<QVListItem*> list(nullptr, 1024);
    for (int32 i = 0; i < 100000; i++) {
      char key[16];
      // Zero padding to six digits makes text order equal number order: 000009 comes before
      // 000010. The largest key, 100000, still fits.
      snprintf(key, sizeof(key), "%06d", reversed ? 100000 - i : i);
      list.AddItem(new NamedItem(key, key));
    }
    view.AddListFast(&list, false);
    view.SortItems(CompareByKey, true, false, false);
    const QVListItem* previous = nullptr;
    for (const QVListItem* item = view.FirstItem(); item != nullptr; item = item->NextItem()) {
      if (previous != nullptr) {
        // Strictly less, since the keys are all different.
        ASSERT_LT(static_cast<const NamedItem*>(previous)->Key(), static_cast<const NamedItem*>(item)->Key());
      }
      previous = item;
    }
  }
}

TEST(QVListViewSort, RecursiveSortKeepsShapeAndUnbuiltChildren)
{
  QVListView view(nullptr, 0);
  NamedItem* b = new NamedItem("b");
  NamedItem* a = new NamedItem("a");
  view.AddItem(b, -1, false);
  view.AddItem(a, -1, false);
  view.AddItemUnder(b, new NamedItem("z"), -1, false);
  view.AddItemUnder(b, new NamedItem("y"), -1, false);
  view.AddItemUnder(a, new NamedItem("q"), -1, false);
  view.AddItemUnder(a, new NamedItem("p"), -1, false);
  // With the third argument false only the top level is sorted; the children travel with their
  // parents in their old order.
  view.SortItems(CompareByKey, true, false, false);
  EXPECT_EQ("a(q p ) b(z y ) ", TreeText(view.FirstItem()));
  view.SortItems(CompareByKey, true, true, false);
  EXPECT_EQ("a(p q ) b(y z ) ", TreeText(view.FirstItem()));
  ASSERT_NO_FATAL_FAILURE(CheckLinks(view.FirstItem(), nullptr, 0));
  // Only the chain under b is sorted, here in reverse; the children of a keep their order.
  view.SortChildItems(b, CompareByKey, false, false, false);
  EXPECT_EQ("a(p q ) b(z y ) ", TreeText(view.FirstItem()));
  EXPECT_TRUE(b->Collapsed());
}

// Counts notifications.
class CountingList : public QVListView {
public:
  CountingList() : QVListView(nullptr, 0) {}
  void SelectionChanged() override { fNotified++; }
  int32 fNotified = 0;
};

TEST(QVListViewSort, CurrentRowStaysOnItsItemAndIsToldOnce)
{
  CountingList view;
  for (const char* name : {"c", "a", "b"}) view.AddItem(new NamedItem(name), -1, false);
  view.Select(0, false);
  view.SortItems(CompareByKey, true, false, false);
  // Sorting gives a, b, c, so the current row follows c from index 0 to 2.
  EXPECT_EQ(2, view.CurrentSelection());
  EXPECT_EQ("c", NameOf(view.ItemAt(2)));
  EXPECT_EQ(1, view.fNotified);
  view.SortItems(CompareByKey, true, false, false);  // index unchanged, still told
  EXPECT_EQ(2, view.fNotified);
}

}  // namespace
