// The list view as a container of items: defaults, queries over the two
// orders, the item operations, the selection and its notifications, and the
// columns and display switches. These lists have no window.
#include <gtest/gtest.h>

#include <memory>

#include "ListTestItems.h"
#include "QVListColumn.h"
#include "QVSeparatorItem.h"

namespace {

// Counts the selection notifications instead of sending them.
class CountingListView : public QVListView {
public:
  CountingListView() : QVListView(nullptr, 0) {}
  void SelectionChanged() override
  {
    // The override replaces the base class's sending, so it has to look at the event switch itself
    // for DisableEvents to show in the count.
    if (EventsEnabled()) fNotified++;
  }
  int32 fNotified = 0;
};

// Fills a list with top-level rows of the given names.
void Fill(QVListView& view, std::initializer_list<const char*> names)
{
  // Position -1 appends, so a name's place in the braces is its row index.
  for (const char* name : names) view.AddItem(new NamedItem(name), -1, false);
}

TEST(QVListViewModel, NewListDefaults)
{
  QVListView view(nullptr, 0);
  // A new list already has one column of its own, zero pixels wide, before a caller adds any.
  ASSERT_EQ(1, view.CountColumns());
  EXPECT_EQ(uint32('DEFc'), view.ColumnAt(0)->ID());
  EXPECT_STREQ("List", view.ColumnAt(0)->Label());
  EXPECT_EQ(0, view.ColumnAt(0)->Width());
  EXPECT_EQ(1, view.ListMode());
  EXPECT_EQ(0, view.ListDeleteMode());
  EXPECT_EQ(0, view.CountItems());
  EXPECT_EQ(-1, view.CurrentSelection());
  EXPECT_EQ(0, view.CountSelectedItems());
  EXPECT_FALSE(view.HasDepth());
  EXPECT_TRUE(view.IsEmpty());
  EXPECT_TRUE(view.EventsEnabled());
  EXPECT_FALSE(view.ColumnSortingHidden());
  EXPECT_FALSE(view.ColumnBarHidden());
  EXPECT_STREQ("ListView", view.GadgetType());
  // The message exists from the start, so it can be read without a null check; its code is 0 until
  // set.
  EXPECT_EQ(uint32(0), view.SelectionMessage()->what);
}

TEST(QVListViewModel, IndexOfRowsByY)
{
  QVListView view(nullptr, 0);
  Fill(view, {"a", "b", "c"});
  struct Case {
    int32 y;
    bool halfway;
    int32 index;
  } cases[] = {{0, false, 0}, {17, false, 0}, {18, false, 1}, {53, false, 2}, {54, false, -1},
               {0, true, 0},  {8, true, 0},   {9, true, 1},   {26, true, 1},  {27, true, 2},
               {45, true, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.index, view.IndexOfItem(c.y, c.halfway)) << c.y << " " << c.halfway;
  // An empty list answers 0 for this y, not the -1 that a filled list gives below its last row.
  EXPECT_EQ(0, QVListView(nullptr, 0).IndexOfItem(40, false));
}

TEST(QVListViewModel, ContentsWidthFollowsTheColumns)
{
  QVListView view(nullptr, 0);
  view.SetFrame(QVRect<int32>(0, 0, 203, 99));
  EXPECT_EQ(0, view.ContentsWidth());  // empty
  Fill(view, {"a"});
  // Right less left is 203, and an inset of 2 on both sides leaves 199. The built-in column's own
  // width of 0 plays no part.
  EXPECT_EQ(199, view.ContentsWidth());  // frame less the insets of 2
  QVListColumn a, b;
  a.SetWidth(100);
  b.SetWidth(60);
  view.AddColumn(&a, -1);
  view.AddColumn(&b, -1);
  // The added columns take the place of the built-in one, so the width is 100 + 60 and no longer
  // depends on the frame.
  EXPECT_EQ(160, view.ContentsWidth());
  b.Hide(true);
  EXPECT_EQ(100, view.ContentsWidth());
  // The columns were declared after the view and are destroyed before it; removing them here means
  // the view holds neither by then.
  view.RemoveColumn(&a);
  view.RemoveColumn(&b);
}

TEST(QVListViewModel, CoordinatesRoundTrip)
{
  QVListView view(nullptr, 0);
  // The frame starts away from the origin, so a conversion that mixed up the two coordinate
  // systems would be more likely to show.
  view.SetFrame(QVRect<int32>(10, 20, 200, 300));
  Fill(view, {"a", "b"});
  // Points outside the frame are included: the conversions shift a point and do not clamp it.
  for (QVPoint<int32> p : {QVPoint<int32>(0, 0), QVPoint<int32>(57, 91), QVPoint<int32>(-4, 400)}) {
    EXPECT_EQ(p, view.ConvertToListView(view.ConvertToList(p)));
  }
  // In list coordinates y 20 falls in row 1, which starts at 18, so the point lies 2 pixels below
  // the top of its item.
  QVPoint<int32> inRow = view.ConvertToItem(1, view.ConvertToListView(QVPoint<int32>(5, 20)));
  EXPECT_EQ(QVPoint<int32>(5, 2), inRow);
}

TEST(QVListViewItems, AddItemByPosition)
{
  QVListView view(nullptr, 0);
  // The view does not take a refused item, so the test keeps ownership and frees it.
  std::unique_ptr<NamedItem> refused(new NamedItem("x"));
  EXPECT_FALSE(view.AddItem(refused.get(), 3, false));
  EXPECT_TRUE(view.IsEmpty());
  EXPECT_TRUE(view.AddItem(new NamedItem("a"), 0, false));
  // Once the list has a row, a position past the end appends; on the empty list above, position 3
  // was refused.
  EXPECT_TRUE(view.AddItem(new NamedItem("b"), 7, false));
  EXPECT_TRUE(view.AddItem(new NamedItem("c"), 0, false));
  // Position 2 counts in the order so far, c, a, b, so d goes in front of b.
  EXPECT_TRUE(view.AddItem(new NamedItem("d"), 2, false));
  EXPECT_FALSE(view.AddItem(nullptr, 0, false));
  EXPECT_EQ(Names({"c", "a", "d", "b"}), RowNames(view));
  EXPECT_EQ("c", NameOf(view.FirstItem()));
  EXPECT_EQ("b", NameOf(view.LastItem()));
  // Appending after positional adds still finds the real end.
  view.AddItem(new NamedItem("e"), -1, false);
  EXPECT_EQ("e", NameOf(view.LastItem()));
  // RemoveItem hands the item back and the caller deletes it. The next append must hang on b, the
  // new end, and not on the item just freed.
  delete view.RemoveItem(-1, false);
  view.AddItem(new NamedItem("f"), -1, false);
  EXPECT_EQ(Names({"c", "a", "d", "b", "f"}), RowNames(view));
}

TEST(QVListViewItems, AddItemSortedGoesAfterEqualFirstAndBeforeEqualLater)
{
  QVListView view(nullptr, 0);
  view.AddItemSorted(new NamedItem("a"), CompareByKey, true, false);
  view.AddItemSorted(new NamedItem("c"), CompareByKey, true, false);
  view.AddItemSorted(new NamedItem("b"), CompareByKey, true, false);
  // The key decides, not the name. a2 ties with the first row and goes behind it; c2 below ties
  // with a later row and goes in front of it.
  view.AddItemSorted(new NamedItem("a2", "a"), CompareByKey, true, false);
  view.AddItemSorted(new NamedItem("c2", "c"), CompareByKey, true, false);
  EXPECT_EQ(Names({"a", "a2", "b", "c2", "c"}), RowNames(view));
}

TEST(QVListViewItems, AddItemAfterLinksWithoutSearching)
{
  QVListView view(nullptr, 0);
  NamedItem* b = new NamedItem("b");
  // A null predecessor means the front of the top level, also when the list is empty.
  EXPECT_TRUE(view.AddItemAfter(b, nullptr, false));
  EXPECT_TRUE(view.AddItemAfter(new NamedItem("a"), nullptr, false));
  NamedItem* d = new NamedItem("d");
  EXPECT_TRUE(view.AddItemAfter(d, b, false));
  // b already has d behind it, so c goes between them and d has to remain the last item.
  EXPECT_TRUE(view.AddItemAfter(new NamedItem("c"), b, false));
  EXPECT_EQ(Names({"a", "b", "c", "d"}), RowNames(view));
  EXPECT_EQ(4, view.CountItems());
  EXPECT_EQ(d, view.LastItem());
  view.AddItem(new NamedItem("e"), -1, false);  // the tail follows
  EXPECT_EQ(Names({"a", "b", "c", "d", "e"}), RowNames(view));
  // Not after a reply, nor after itself.
  NamedItem* reply = new NamedItem("r");
  ASSERT_TRUE(view.AddItemUnder(b, reply, -1, false));
  std::unique_ptr<NamedItem> refused(new NamedItem("x"));
  // The predecessor must be a top-level item; reply is a child of b.
  EXPECT_FALSE(view.AddItemAfter(refused.get(), reply, false));
  EXPECT_FALSE(view.AddItemAfter(refused.get(), refused.get(), false));
  EXPECT_FALSE(view.AddItemAfter(nullptr, b, false));
  // Five top-level rows and the reply under b; the refused calls added nothing.
  EXPECT_EQ(6, view.FullCountItems());
}

TEST(QVListViewItems, AddUnderAndCollapse)
{
  CountingListView view;
  NamedItem* parent = new NamedItem("p");
  Fill(view, {"x"});
  view.AddItem(parent, -1, false);
  NamedItem* child = new NamedItem("c");
  // A null parent is refused and the child stays free, so the next call can still place it.
  EXPECT_FALSE(view.AddItemUnder(nullptr, child, -1, false));
  EXPECT_TRUE(view.AddItemUnder(parent, child, -1, false));
  EXPECT_TRUE(parent->Collapsable());
  EXPECT_TRUE(view.HasDepth());
  EXPECT_EQ(1, child->Level());
  // A parent starts out collapsed: its child is missing from the shown rows but counted in the
  // full tree.
  EXPECT_EQ(2, view.CountItems());
  EXPECT_EQ(3, view.FullCountItems());
  // IndexOfItem and HasItem look at the shown rows only, while the Full calls number the whole
  // tree: x is 0, p is 1, c is 2.
  EXPECT_EQ(-1, view.IndexOfItem(child));
  EXPECT_FALSE(view.HasItem(child));
  EXPECT_EQ(2, view.FullIndexOf(child));
  EXPECT_EQ(child, view.FullItemAt(2));
  EXPECT_EQ(1, view.MaxDepth());

  // Expanding keeps the current item although its index may change.
  view.Select(1, false);
  // A false second argument opens the parent. The child becomes row 2, below the current row,
  // whose index therefore stays 1.
  view.Collapse(parent, false, false);
  EXPECT_EQ(3, view.CountItems());
  EXPECT_EQ(1, view.CurrentSelection());
  EXPECT_EQ(1, view.LevelOf(2));
  // Collapsing the parent of the current row selects the parent, telling once.
  view.Select(2, false);
  // Reset so that only the notification from the collapse is counted.
  view.fNotified = 0;
  view.Collapse(parent, true, false);
  EXPECT_EQ(1, view.CurrentSelection());
  EXPECT_EQ(1, view.fNotified);
}

TEST(QVListViewItems, AddItemUnderSortedAndLists)
{
  QVListView view(nullptr, 0);
  NamedItem* parent = new NamedItem("p");
  view.AddItem(parent, -1, false);
  for (const char* name : {"b", "d", "a", "c"})
    view.AddItemUnderSorted(parent, new NamedItem(name), CompareByKey, true, false);
  // The parent is collapsed, so its children are read from the chain rather than from the shown
  // rows.
  EXPECT_EQ(Names({"a", "b", "c", "d"}), ChainNames(parent->ChildItem()));
  QVList<QVListItem*> list(nullptr);
  list.AddItem(new NamedItem("y"));
  list.AddItem(new NamedItem("z"));
  // The position counts among the parent's children. At 1 the whole list goes in behind a and
  // keeps its own order.
  EXPECT_TRUE(view.AddListUnder(parent, &list, 1, false));
  EXPECT_EQ(Names({"a", "y", "z", "b", "c", "d"}), ChainNames(parent->ChildItem()));
  QVList<QVListItem*> top(nullptr);
  top.AddItem(new NamedItem("t1"));
  top.AddItem(new NamedItem("t2"));
  EXPECT_TRUE(view.AddList(&top, 0, false));
  EXPECT_EQ(Names({"t1", "t2", "p"}), ChainNames(view.FirstItem()));
}

TEST(QVListViewItems, AddListFastReplacesTheTopLevel)
{
  QVListView view(nullptr, 0);
  Fill(view, {"old"});
  // The replacement unlinks the old row without deleting it, so this pointer is what the test has
  // left to free it with.
  QVListItem* old = view.FirstItem();
  QVList<QVListItem*> list(nullptr);
  for (const char* name : {"a", "b", "c"}) list.AddItem(new NamedItem(name));
  EXPECT_TRUE(view.AddListFast(&list, false));
  EXPECT_EQ(Names({"a", "b", "c"}), RowNames(view));
  EXPECT_EQ(nullptr, view.FirstItem()->PreviousItem());
  // The append has to find c, the end of the new chain, and not the row that was dropped.
  view.AddItem(new NamedItem("d"), -1, false);
  EXPECT_EQ(Names({"a", "b", "c", "d"}), RowNames(view));
  // The dropped item belongs to whoever held it.
  old->SetListView(nullptr);
  delete old;
}

TEST(QVListViewItems, RemoveInBothDeleteModes)
{
  // Mode 0 takes the children out together with their parent; mode 1 puts them in the parent's
  // place, in order, one level up.
  for (int32 mode : {0, 1}) {
    QVListView view(nullptr, 0);
    view.SetListDeleteMode(mode);
    Fill(view, {"a"});
    NamedItem* parent = new NamedItem("p");
    view.AddItem(parent, -1, false);
    Fill(view, {"z"});
    view.AddItemUnder(parent, new NamedItem("c1"), -1, false);
    view.AddItemUnder(parent, new NamedItem("c2"), -1, false);
    NamedItem stranger("s");
    // An item that is not in this list is refused and the list stays as it was.
    EXPECT_FALSE(view.RemoveItem(&stranger, false));
    ASSERT_TRUE(view.RemoveItem(parent, false));
    if (mode == 1) {
      EXPECT_EQ(Names({"a", "c1", "c2", "z"}), ChainNames(view.FirstItem()));
      for (QVListItem* item = view.FirstItem(); item != nullptr; item = item->NextItem()) {
        // The lifted children must lose both their old level and their old parent, or they would
        // still count as nested.
        EXPECT_EQ(0, item->Level());
        EXPECT_EQ(nullptr, item->SuperItem());
      }
      EXPECT_FALSE(parent->ChildItemPresent());
    } else {
      EXPECT_EQ(Names({"a", "z"}), ChainNames(view.FirstItem()));
      // The children stay attached to the removed parent and are freed with it below, whereas in
      // mode 1 they belong to the view.
      EXPECT_EQ(Names({"c1", "c2"}), ChainNames(parent->ChildItem()));
    }
    parent->SetListView(nullptr);  // free: destroys what it still holds
    delete parent;
  }
}

TEST(QVListViewItems, RemoveByPositionAndUnderParent)
{
  QVListView view(nullptr, 0);
  Fill(view, {"a", "b", "c"});
  std::unique_ptr<QVListItem> last(view.RemoveItem(-1, false));
  EXPECT_EQ("c", NameOf(last.get()));
  // A position past the end removes nothing and gives null.
  EXPECT_EQ(nullptr, view.RemoveItem(5, false));
  std::unique_ptr<QVListItem> first(view.RemoveItem(0, false));
  EXPECT_EQ("a", NameOf(first.get()));
  EXPECT_EQ(Names({"b"}), RowNames(view));
  EXPECT_FALSE(view.RemoveItems(0, 1, false));

  QVListItem* b = view.FirstItem();
  NamedItem* child = new NamedItem("child");
  view.AddItemUnder(b, child, -1, false);
  EXPECT_TRUE(view.RemoveItemFrom(b, child, false));
  // With its only child gone, b stops being a parent that can be opened or closed.
  EXPECT_FALSE(b->Collapsable());
  std::unique_ptr<QVListItem> owned(child);
  view.AddItemUnder(b, new NamedItem("k"), -1, false);
  // By position, -1 means the last child; the call returns the item, which then belongs to the
  // caller.
  std::unique_ptr<QVListItem> k(view.RemoveItemFrom(b, -1, false));
  EXPECT_EQ("k", NameOf(k.get()));
}

TEST(QVListViewItems, ExchangeItems)
{
  QVListView view(nullptr, 0);
  Fill(view, {"a", "b", "c"});
  QVListItem* a = view.ItemAt(0);
  QVListItem* b = view.ItemAt(1);
  QVListItem* c = view.ItemAt(2);
  // The two rows are not neighbours: b stays in the middle and only its links change.
  view.ExchangeItems(a, c, false);
  EXPECT_EQ(Names({"c", "b", "a"}), RowNames(view));
  // Neighbours are a case of their own, as each item is in the other's links.
  view.ExchangeItems(c, b, false);
  EXPECT_EQ(Names({"b", "c", "a"}), RowNames(view));
  view.ExchangeItems(a, c, false);  // neighbours, given in reverse
  EXPECT_EQ(Names({"b", "a", "c"}), RowNames(view));
  // Across chains: a child and a top-level row trade places and parents.
  NamedItem* child = new NamedItem("k");
  view.AddItemUnder(b, child, -1, false);
  // k goes to c's place at the end of the top level, and c becomes the child of b.
  view.ExchangeItems(child, c, false);
  EXPECT_EQ(Names({"b", "a", "k"}), ChainNames(view.FirstItem()));
  EXPECT_EQ(Names({"c"}), ChainNames(b->ChildItem()));
  EXPECT_EQ(b, c->SuperItem());
  EXPECT_EQ(nullptr, child->SuperItem());
}

TEST(QVListViewItems, MakeEmptyHandsOverTheChainWhichDestroysCleanly)
{
  QVListView view(nullptr, 0);
  Fill(view, {"a", "b"});
  NamedItem* parent = new NamedItem("p");
  view.AddItem(parent, -1, false);
  view.AddItemUnder(parent, new NamedItem("c"), -1, false);
  QVListItem* head = view.MakeEmpty(false);
  EXPECT_EQ("a", NameOf(head));
  EXPECT_TRUE(view.IsEmpty());
  // The depth is gone from the view although the chain handed over still contains a child.
  EXPECT_FALSE(view.HasDepth());
  // With nothing left to hand over the call returns null, so a caller must allow for that.
  EXPECT_EQ(nullptr, view.MakeEmpty(false));
  delete head;  // every former item, children included
}

TEST(QVListViewSelection, SingleRowsAndRanges)
{
  CountingListView view;
  Fill(view, {"r0", "r1", "r2", "r3", "r4"});
  view.Select(2, true);
  EXPECT_EQ(2, view.CurrentSelection());
  EXPECT_TRUE(view.IsItemSelected(2));
  // Selecting one row makes it current without setting the flag on its item; IsItemSelected counts
  // the current row as well as flagged ones.
  EXPECT_FALSE(view.ItemAt(2)->IsSelected());
  EXPECT_EQ(1, view.fNotified);
  view.Select(4, true);
  EXPECT_FALSE(view.IsItemSelected(2));
  // An index past the end changes nothing and sends nothing, so the count stays at 2. By contrast,
  // -1 clears the current row and is told.
  view.Select(9, true);
  EXPECT_EQ(2, view.fNotified);
  view.Select(-1, true);
  EXPECT_EQ(-1, view.CurrentSelection());
  EXPECT_EQ(3, view.fNotified);

  // The range form flags rows 1 to 3, both ends included, and makes the last one current. Row 3 is
  // both flagged and current but counts once, hence 3.
  view.Select(1, 3, true);
  EXPECT_EQ(3, view.CurrentSelection());
  EXPECT_EQ(3, view.CountSelectedItems());
  EXPECT_EQ(3, view.FullCountSelectedItems());
  view.Deselect(3, true);
  EXPECT_TRUE(view.IsItemSelected(3));  // the cursor stays selected
  // Only row 1 is left, so the call also gives up the current row 3, which Deselect had kept
  // selected.
  view.DeselectExcept(1, 1, false);
  EXPECT_EQ(1, view.CountSelectedItems());
  view.fNotified = 0;
  view.DeselectAll(true);
  EXPECT_EQ(0, view.CountSelectedItems());
  EXPECT_EQ(1, view.fNotified);
  view.DisableEvents();
  view.Select(0, true);
  EXPECT_EQ(1, view.fNotified);
  view.EnableEvents();
  // The same row was asked for just before with events off; asking again with events on still
  // raises the count.
  view.Select(0, true);
  EXPECT_EQ(2, view.fNotified);
}

TEST(QVListViewSelection, UnselectableRowsAndModes)
{
  CountingListView view;
  Fill(view, {"r0", "r1"});
  view.AddItem(new QVSeparatorItem(), -1, false);
  Fill(view, {"r3"});
  // Row 2 is a separator and cannot be selected, so neither the current row nor the count changes.
  view.Select(2, true);
  EXPECT_EQ(-1, view.CurrentSelection());
  EXPECT_EQ(0, view.fNotified);
  // The range skips the separator and goes on to row 3.
  view.Select(1, 3, false);
  EXPECT_TRUE(view.ItemAt(1)->IsSelected());
  EXPECT_FALSE(view.ItemAt(2)->IsSelected());
  EXPECT_TRUE(view.ItemAt(3)->IsSelected());
  view.FullDeselectAll(false);
  // In mode 0 a range only makes its first row current and sets no flags, and SelectAll leaves
  // that one row selected.
  view.SetListMode(0);
  view.Select(1, 3, true);
  EXPECT_EQ(1, view.CurrentSelection());
  EXPECT_FALSE(view.ItemAt(1)->IsSelected());
  view.SelectAll(true);
  EXPECT_EQ(1, view.CountSelectedItems());
  view.SetListMode(1);
  view.SelectAll(false);
  // Four rows less the separator.
  EXPECT_EQ(3, view.CountSelectedItems());
}

TEST(QVListViewSelection, SelectionFollowsItsItemAcrossChanges)
{
  CountingListView view;
  Fill(view, {"a", "b", "c", "d"});
  view.Select(3, false);
  view.fNotified = 0;
  view.AddItem(new NamedItem("top"), 0, false);
  // The new row at the top pushes d from index 3 to 4, and the current index moves with it.
  EXPECT_EQ(4, view.CurrentSelection());
  EXPECT_EQ(2, view.fNotified);
  QVListItem* current = view.ItemAt(4);
  // Removing the current item leaves no current row; the selection does not pass to a neighbour.
  view.RemoveItem(current, false);
  EXPECT_EQ(-1, view.CurrentSelection());
  delete current;
}

TEST(QVListViewSelection, FullSelectOpensTheAncestors)
{
  CountingListView view;
  NamedItem* grand = new NamedItem("g");
  NamedItem* parent = new NamedItem("p");
  NamedItem* child = new NamedItem("c");
  view.AddItem(grand, -1, false);
  view.AddItemUnder(grand, parent, -1, false);
  view.AddItemUnder(parent, child, -1, false);
  view.SetListMode(1);
  // The flag is set on the item itself while both ancestors are closed, so the full count sees it
  // and the count of shown rows does not.
  child->SetSelect(true);
  EXPECT_EQ(1, view.FullCountSelectedItems());
  EXPECT_EQ(0, view.CountSelectedItems());
  // The index is in full order: g is 0, p is 1, c is 2. Once both ancestors are open the shown
  // rows have the same order, so both kinds of index give 2.
  view.FullSelect(2, true);
  EXPECT_FALSE(grand->Collapsed());
  EXPECT_FALSE(parent->Collapsed());
  EXPECT_EQ(2, view.CurrentSelection());
  EXPECT_EQ(2, view.FullCurrentSelection());
  EXPECT_TRUE(view.FullIsItemSelected(2));
  EXPECT_EQ(1, view.fNotified);
}

TEST(QVListViewColumns, AddMoveExchangeFindResize)
{
  QVListView view(nullptr, 0);
  QVListColumn a, b, c;
  a.SetID('A');
  b.SetID('B');
  c.SetID('C');
  view.AddColumn(&a, -1);
  // The first added column replaces the built-in one, so the count is still 1.
  EXPECT_EQ(1, view.CountColumns());
  EXPECT_EQ(&a, view.ColumnAt(0));
  view.AddColumn(&b, -1);
  QVListColumn extra;
  // With two columns, position 5 is refused, unlike AddItem, which appends in such a case.
  view.AddColumn(&extra, 5);
  EXPECT_EQ(2, view.CountColumns());
  view.AddColumn(&c, -1);
  // The move trades places with the column at the target: a, b, c becomes c, b, a and not c, a, b.
  view.MoveColumnByID(0, 'C');
  EXPECT_EQ(&c, view.ColumnAt(0));
  EXPECT_EQ(&b, view.ColumnAt(1));
  EXPECT_EQ(&a, view.ColumnAt(2));
  view.ExchangeColumns(0, 1);
  EXPECT_EQ(&b, view.ColumnAt(0));
  EXPECT_EQ(&c, view.ColumnAt(1));
  EXPECT_FALSE(view.RemoveColumn(&extra));
  EXPECT_EQ(&c, view.FindColumnByID('C'));
  EXPECT_EQ(nullptr, view.FindColumnByID('X'));
  // 120 lies within the column's default limits of 32 and 256. An unknown ID, as below, is
  // ignored.
  view.ResizeColumnByID(120, 'C');
  EXPECT_EQ(120, c.Width());
  view.ResizeColumnByID(99, 'X');
  EXPECT_EQ(nullptr, view.ColumnAt(3));
}

// A column that counts its sort calls.
class SortCounter : public QVListColumn {
public:
  // Only the sorting is replaced; ColumnClicked remains the base class's, so the mark and the
  // order flag are the real ones.
  void Sort() override { fSorts++; }
  int32 fSorts = 0;
};

TEST(QVListViewColumns, HeaderClicksMoveTheSortMarkAndSort)
{
  QVListView view(nullptr, 0);
  SortCounter a, b;
  view.AddColumn(&a, -1);
  view.AddColumn(&b, -1);
  EXPECT_EQ(-1, view.SelectedColumn());
  // The first click marks the column and sorts it with the order flag still false; a second click
  // on the marked column flips the flag and sorts again.
  a.ColumnClicked(true);
  EXPECT_EQ(0, view.SelectedColumn());
  EXPECT_EQ(1, a.fSorts);
  EXPECT_FALSE(a.SortOrder());
  a.ColumnClicked(true);
  EXPECT_TRUE(a.SortOrder());
  EXPECT_EQ(2, a.fSorts);
  // A click with false moves the mark and records the previous column but does not sort. Repeating
  // it below does not flip the order either.
  b.ColumnClicked(false);
  EXPECT_EQ(1, view.SelectedColumn());
  EXPECT_EQ(0, view.PreviousSelectedColumn());
  EXPECT_EQ(0, b.fSorts);
  b.ColumnClicked(false);
  EXPECT_FALSE(b.SortOrder());
  // -1 stands for the marked column, here b; other values are column positions.
  view.Sort(-1);
  EXPECT_EQ(1, b.fSorts);
  view.Sort(0);
  EXPECT_EQ(3, a.fSorts);
  // A position without a column does nothing, and neither does -1 below once no column is marked.
  view.Sort(7);
  view.DeselectAllColumns();
  EXPECT_EQ(-1, view.SelectedColumn());
  view.Sort(-1);
  EXPECT_EQ(1, b.fSorts);
  // A column that cannot sort takes no clicks.
  a.Sortable(false);
  a.ColumnClicked(true);
  EXPECT_EQ(3, a.fSorts);
}

TEST(QVListColumnLabels, DefaultsAndCutOnACharacterBoundary)
{
  QVListColumn column;
  EXPECT_EQ(64, column.Width());
  EXPECT_EQ(32, column.MinWidth());
  EXPECT_EQ(256, column.MaxWidth());
  EXPECT_STREQ("nameMe", column.Label());
  EXPECT_STREQ("nameMe", column.PopUpLabel());
  EXPECT_TRUE(column.IsHideable());
  EXPECT_TRUE(column.IsMoveable());
  EXPECT_FALSE(column.IsHidden());
  EXPECT_FALSE(column.Selected());
  EXPECT_FALSE(column.IsThreaded());
  EXPECT_FALSE(column.SortOrder());
  // 254 ASCII bytes and a two-byte character: the character does not fit.
  std::string label(254, 'x');
  // The two escaped bytes are one UTF-8 character. It would bring the label to 256 bytes, one over
  // the limit of 255, so the cut falls before it and 254 remain.
  label += "\xC3\xA9tail";
  column.SetLabel(label.c_str());
  EXPECT_EQ(254u, strlen(column.Label()));
  std::string fits(253, 'x');
  // 253 bytes and the two-byte character make exactly 255, so the character is kept whole and only
  // the rest is dropped.
  fits += "\xC3\xA9";
  column.SetPopUpLabel((fits + "more").c_str());
  EXPECT_EQ(fits, column.PopUpLabel());
  column.SetLabel(std::string(300, 'y').c_str());
  // Single-byte characters can fill the limit completely.
  EXPECT_EQ(255u, strlen(column.Label()));
}

}  // namespace
