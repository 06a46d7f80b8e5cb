// List items: defaults, the sibling-chain operations, promotion in delete
// mode 1, traversal in both orders, the sign band and the drag threshold,
// destruction, and the string, file entry, font and separator kinds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "Entry.h"
#include "Font.h"
#include "ListTestItems.h"
#include "QVEntryItem.h"
#include "QVFontItem.h"
#include "QVIconManager.h"
#include "QVListColumn.h"
#include "QVRaster.h"
#include "QVSeparatorItem.h"
#include "ToolkitTestRoot.h"

namespace {

// An item with children a, b, c (owned by the parent).
struct Family {
  // Index -1 appends, so the chain reads a, b, c. The children are allocated with new because the
  // parent destroys them with itself.
  Family()
  {
    for (const char* name : {"a", "b", "c"}) parent.AddChildItem(new NamedItem(name), -1);
  }
  NamedItem parent{"p"};
};

TEST(QVListItem, NewItemDefaults)
{
  QVListItem item;
  EXPECT_EQ(18, item.Height());
  EXPECT_EQ(15, item.IndentWidth());
  EXPECT_EQ(0, item.Level());
  EXPECT_TRUE(item.IsEnabled());
  EXPECT_TRUE(item.Selectable());
  // An item starts out collapsed but not collapsable. The second flag decides whether there is a
  // sign, so the sign is null even though the item counts as collapsed.
  EXPECT_TRUE(item.Collapsed());
  EXPECT_FALSE(item.Collapsable());
  EXPECT_EQ(nullptr, item.ExpandedSign());
  EXPECT_EQ(QVPoint<int32>(9, 9), item.SignSize());
  EXPECT_STREQ("ListItem", item.GadgetType());
}

TEST(QVListItem, AddChildItemPlacesByIndexAndMakesTheParentCollapsable)
{
  // `index` is the place that x takes among the three children. Past the end, as with 5, it is
  // appended just as with -1.
  struct Case {
    int32 index;
    std::vector<std::string> expected;
  } cases[] = {
      {0, Names({"x", "a", "b", "c"})},
      {1, Names({"a", "x", "b", "c"})},
      {2, Names({"a", "b", "x", "c"})},
      {5, Names({"a", "b", "c", "x"})},
      {-1, Names({"a", "b", "c", "x"})},
  };
  for (const Case& c : cases) {
    // A new family for each case, so an earlier insertion cannot shift the positions.
    Family f;
    NamedItem* x = new NamedItem("x");
    EXPECT_TRUE(f.parent.AddChildItem(x, c.index));
    EXPECT_EQ(c.expected, ChainNames(f.parent.ChildItem())) << c.index;
    EXPECT_EQ(&f.parent, x->SuperItem());
    EXPECT_TRUE(f.parent.Collapsable());
    // Nothing here called SetCollapsable: adding a child is enough to give the parent its flag and
    // its sign.
    EXPECT_NE(nullptr, f.parent.CollapsedSign());
    // The links hold both ways.
    for (QVListItem* item = f.parent.ChildItem(); item->NextItem() != nullptr; item = item->NextItem())
      EXPECT_EQ(item, item->NextItem()->PreviousItem());
  }
}

TEST(QVListItem, SignFollowsTheFlags)
{
  QVListItem item;
  item.SetCollapsable(true);
  // A collapsed item shows the normal state of the "Collapse" icon and an open one its selected
  // state. The manager answers repeated lookups with the same raster, so pointers can be compared.
  QVRaster* normal = QVIconManager::GetIcon("Collapse", QV_ICON_NORMAL);
  QVRaster* open = QVIconManager::GetIcon("Collapse", QV_ICON_SELECTED);
  ASSERT_NE(nullptr, normal);
  EXPECT_EQ(normal, item.CollapsedSign());
  item.SetCollapsed(false);
  EXPECT_EQ(open, item.ExpandedSign());
  // The item is still open at this point. Losing the flag alone removes the sign.
  item.SetCollapsable(false);
  EXPECT_EQ(nullptr, item.ExpandedSign());

  // The signs read apart by their shape, not only their colour: a plus on
  // a collapsed row (dark above and below the centre), a minus on an open
  // one (the column above and below the bar plain).
  auto dark = [](const QVRaster* raster, int32 x, int32 y) {
    // Assumes four bytes per pixel. The first three bytes must each be below 100; the fourth,
    // alpha, is not looked at.
    const uint8* p = static_cast<const uint8*>(raster->Bits()) + y * raster->BytesPerRow() + x * 4;
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
  };
  // Column 4 is the middle of the 9 x 9 sign. Row 4 is left out because the horizontal bar crosses
  // there in both signs.
  for (int32 y : {2, 3, 5, 6}) {
    EXPECT_TRUE(dark(normal, 4, y)) << "collapsed sign at 4," << y;
    EXPECT_FALSE(dark(open, 4, y)) << "expanded sign at 4," << y;
  }
  // 2,4 lies on the horizontal arm of the plus, while 2,2 lies between the arms and must stay
  // light.
  EXPECT_TRUE(dark(normal, 2, 4));
  EXPECT_FALSE(dark(normal, 2, 2));
}

TEST(QVListItem, RemoveChildByPosition)
{
  {
    Family f;
    // A removed child belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QVListItem> first(f.parent.RemoveChildItem(0));
    EXPECT_EQ("a", NameOf(first.get()));
    EXPECT_EQ(Names({"b", "c"}), ChainNames(f.parent.ChildItem()));
    // b is now the head of the chain, so its backward link must not lead to the removed item.
    EXPECT_EQ(nullptr, f.parent.ChildItem()->PreviousItem());
    EXPECT_EQ(nullptr, first->NextItem());
  }
  {
    Family f;
    std::unique_ptr<QVListItem> last(f.parent.RemoveChildItem(-1));
    EXPECT_EQ("c", NameOf(last.get()));
    EXPECT_EQ(Names({"a", "b"}), ChainNames(f.parent.ChildItem()));
    // Two children are left at this point, so position 3 is out of range and nothing is removed.
    EXPECT_EQ(nullptr, f.parent.RemoveChildItem(3));
    EXPECT_EQ(nullptr, QVListItem().RemoveChildItem(0));
  }
}

TEST(QVListItem, RemoveChildByPointerKeepsTheSubtreeInModeZero)
{
  Family f;
  QVListItem* b = f.parent.ChildItem()->NextItem();
  b->AddChildItem(new NamedItem("b1"), -1);
  NamedItem stranger("s");
  // An item that is not a child of this parent is refused.
  EXPECT_FALSE(f.parent.RemoveChildItem(&stranger));
  ASSERT_TRUE(f.parent.RemoveChildItem(b));
  // Frees b together with b1, which stayed below it.
  std::unique_ptr<QVListItem> owned(b);
  EXPECT_EQ(Names({"a", "c"}), ChainNames(f.parent.ChildItem()));
  EXPECT_EQ(Names({"b1"}), ChainNames(b->ChildItem()));
  EXPECT_EQ(nullptr, b->NextItem());
}

TEST(QVListItem, DeleteModeOnePromotesTheGrandchildrenOneLevelUp)
{
  QVListView view(nullptr, 0);
  // The mode belongs to the list view, so the items have to be in one for the removal to follow
  // it.
  view.SetListDeleteMode(1);
  NamedItem* top = new NamedItem("top");
  view.AddItem(top, -1, false);
  NamedItem* child = new NamedItem("child");
  NamedItem* after = new NamedItem("after");
  view.AddItemUnder(top, child, -1, false);
  view.AddItemUnder(top, after, -1, false);
  NamedItem* g1 = new NamedItem("g1");
  NamedItem* g2 = new NamedItem("g2");
  view.AddItemUnder(child, g1, -1, false);
  view.AddItemUnder(child, g2, -1, false);
  NamedItem* deep = new NamedItem("deep");
  view.AddItemUnder(g2, deep, -1, false);
  // Levels before the removal: top 0, child 1, g1 and g2 2, deep 3.
  ASSERT_EQ(3, deep->Level());

  ASSERT_TRUE(top->RemoveChildItem(child));
  std::unique_ptr<QVListItem> owned(child);
  // The grandchildren take the place of `child` in their old order, so they stand before "after"
  // and not at the end.
  EXPECT_EQ(Names({"g1", "g2", "after"}), ChainNames(top->ChildItem()));
  EXPECT_EQ(1, g1->Level());
  EXPECT_EQ(1, g2->Level());
  // The whole subtree moves up, not just the promoted items: deep goes from 3 to 2 and stays below
  // g2.
  EXPECT_EQ(2, deep->Level());
  EXPECT_EQ(top, g1->SuperItem());
  EXPECT_EQ(top, g2->SuperItem());
  EXPECT_EQ(g2, after->PreviousItem());
  EXPECT_EQ(g2, deep->SuperItem());
  // The removed item must let go of its former children. `owned` destroys it at the end of the
  // test, and a destroyed item takes its children with it.
  EXPECT_FALSE(child->ChildItemPresent());
  EXPECT_EQ(nullptr, child->SuperItem());
  EXPECT_EQ(nullptr, child->NextItem());
}

TEST(QVListItem, InsertChildItemTakesOverTheChildren)
{
  Family f;
  NamedItem empty("e");
  NamedItem* free = new NamedItem("x");
  // An item without children has nothing to hand over, so the call fails and x remains the
  // caller's, free to be used again below.
  EXPECT_FALSE(empty.InsertChildItem(free));
  EXPECT_FALSE(f.parent.InsertChildItem(nullptr));
  ASSERT_TRUE(f.parent.InsertChildItem(free));
  EXPECT_EQ(Names({"x"}), ChainNames(f.parent.ChildItem()));
  EXPECT_EQ(Names({"a", "b", "c"}), ChainNames(free->ChildItem()));
  for (QVListItem* item = free->ChildItem(); item != nullptr; item = item->NextItem())
    EXPECT_EQ(free, item->SuperItem());
}

TEST(QVListItem, TraversalInVisibleAndWholeTreeOrder)
{
  // r1 (collapsed: c1, c2 (open: g)), r2
  NamedItem r1("r1"), r2("r2");
  // Top-level siblings are linked by hand as there is no list view, and both directions have to be
  // set.
  r1.SetNextItem(&r2);
  r2.SetPreviousItem(&r1);
  NamedItem* c1 = new NamedItem("c1");
  NamedItem* c2 = new NamedItem("c2");
  NamedItem* g = new NamedItem("g");
  r1.AddChildItem(c1, -1);
  r1.AddChildItem(c2, -1);
  c2->AddChildItem(g, -1);
  // c2 is open but lies below the collapsed r1, so g is still not visible.
  c2->SetCollapsed(false);
  auto walk = [&](bool full) {
    std::vector<std::string> names;
    for (QVListItem* at = &r1; at != nullptr; at = at->CollapsedTraverse(full)) names.push_back(NameOf(at));
    return names;
  };
  // r1 is collapsed, so the visible order goes straight from it to r2.
  EXPECT_EQ(Names({"r1", "r2"}), walk(false));
  EXPECT_EQ(Names({"r1", "c1", "c2", "g", "r2"}), walk(true));
  // Backward from r2 over the whole tree reaches the deepest last child.
  EXPECT_EQ(g, r2.CollapsedTraverse(true, true));
  EXPECT_EQ(&r1, r2.CollapsedTraverse(true, false));
  // c1 has no earlier sibling, so the step back leads to its parent.
  EXPECT_EQ(&r1, c1->CollapsedTraverse(true, true));
  // Depth counting climbs one level per step up.
  int32 depth = 2;
  // g is two levels down and the last of its branch. Reaching r2 climbs past c2 and r1, which
  // takes depth from 2 to 0.
  EXPECT_EQ(&r2, g->CollapsedTraverse(depth, true));
  EXPECT_EQ(0, depth);
  // The links are undone while both items still exist. r2 was declared later and is destroyed
  // first, which would leave r1 pointing to a destroyed item.
  r2.SetPreviousItem(nullptr);
  r1.SetNextItem(nullptr);
}

TEST(QVListItem, FreeItemDestroysItsChildren)
{
  // Run under the leak checker: nothing of the subtree may stay behind.
  NamedItem* root = new NamedItem("root");
  NamedItem* child = new NamedItem("child");
  root->AddChildItem(child, -1);
  root->AddChildItem(new NamedItem("second"), -1);
  child->AddChildItem(new NamedItem("grandchild"), -1);
  delete root;
}

TEST(QVListItem, LeftOffsetDependsOnDepth)
{
  QVListView view(nullptr, 0);
  NamedItem* top = new NamedItem("top");
  NamedItem* mid = new NamedItem("mid");
  NamedItem* low = new NamedItem("low");
  view.AddItem(top, -1, false);
  view.AddItemUnder(top, mid, -1, false);
  view.AddItemUnder(mid, low, -1, false);
  ASSERT_TRUE(view.HasDepth());
  EXPECT_EQ(2, low->Level());
  EXPECT_EQ(47, low->GetLeftOffset());
  QVListView flat(nullptr, 0);
  NamedItem* alone = new NamedItem("alone");
  flat.AddItem(alone, -1, false);
  // The same level as low has above, but in a view without depth. The offset stays at 2, so the
  // level alone does not indent an item, nor does an item without a view get an indent.
  alone->SetLevel(2);
  EXPECT_EQ(2, alone->GetLeftOffset());
  EXPECT_EQ(2, NamedItem("free").GetLeftOffset());
}

TEST(QVListItem, PressOnTheSignToggles)
{
  // On level 0 the band that toggles runs from x 3 to 16, both included. On level 1 it runs from
  // 18 to 31, moved right by the indent width of 15. The cases test both edges and the pixels just
  // outside them.
  struct Case {
    int32 level;
    int32 x;
    bool toggles;
  } cases[] = {{0, 10, true}, {0, 2, false}, {0, 17, false}, {0, 3, true}, {0, 16, true},
               {1, 18, true}, {1, 31, true}, {1, 17, false}, {1, 32, false}};
  for (const Case& c : cases) {
    QVListView view(nullptr, 0);
    NamedItem* top = new NamedItem("top");
    view.AddItem(top, -1, false);
    NamedItem* item = top;
    if (c.level == 1) {
      item = new NamedItem("mid");
      view.AddItemUnder(top, item, -1, false);
      view.Collapse(top, false, false);
    }
    // Without a child the item would not be collapsable and a press would have nothing to toggle.
    item->AddChildItem(new NamedItem("child"), -1);
    bool before = item->Collapsed();
    bool goesOn = item->MouseDown(QVPoint<int32>(c.x, 5), 1, 1);
    EXPECT_EQ(c.toggles, item->Collapsed() != before) << c.level << " x " << c.x;
    // A press that toggles is used up and answers false; any other press in the view answers true.
    EXPECT_EQ(!c.toggles, goesOn) << c.level << " x " << c.x;
  }
  NamedItem plain("plain");
  EXPECT_FALSE(plain.MouseDown(QVPoint<int32>(10, 5), 1, 1));  // no list view
}

// Collects drag requests instead of starting drags.
class DragCatcher : public QVListView {
public:
  DragCatcher() : QVListView(nullptr, 0) {}
  // The message stays the item's: it goes when the call returns.
  void DraggingRequested(QVPoint<int32>, BMessage* message) override
  {
    // Counts the calls, so a test can tell no request from one request. The message is only
    // checked and not deleted here.
    fRequests++;
    EXPECT_NE(nullptr, message);
  }
  int32 fRequests = 0;
};

TEST(QVListItem, DragStartsOnlyAfterTwoPixels)
{
  DragCatcher view;
  NamedItem* item = new NamedItem("row");
  view.AddItem(item, -1, false);
  item->MouseDown(QVPoint<int32>(40, 5), 1, 1);
  // One pixel off in both directions is still below the threshold.
  item->MouseHold(QVPoint<int32>(41, 4), 1);
  EXPECT_EQ(0, view.fRequests);
  // Two pixels to the right of the press at 40 are enough, with no vertical movement.
  item->MouseHold(QVPoint<int32>(42, 5), 1);
  EXPECT_EQ(1, view.fRequests);
}

TEST(QVListItem, SeparatorAndStringKinds)
{
  QVSeparatorItem separator;
  EXPECT_FALSE(separator.Selectable());
  QVStringItem text;
  EXPECT_EQ(nullptr, text.String());
  text.SetString("hello");
  EXPECT_STREQ("hello", text.String());
  // Setting null clears the text, and String answers null again rather than an empty string.
  text.SetString(nullptr);
  EXPECT_EQ(nullptr, text.String());
}

TEST(QVListItem, FontFamilyHasOneChildPerStyle)
{
  font_family family;
  // The test needs at least one font family on the system.
  ASSERT_EQ(B_OK, get_font_family(0, &family));
  int32 styles = count_font_styles(family);
  ASSERT_GT(styles, 0);
  QVFontItem item(family, false);
  EXPECT_TRUE(item.Collapsable());
  EXPECT_STREQ(family, item.DisplayName());
  int32 children = 0;
  // `children` also serves as the style index, so the child items must come in the same order as
  // the family's styles.
  for (QVListItem* child = item.ChildItem(); child != nullptr; child = child->NextItem(), children++) {
    font_style style;
    ASSERT_EQ(B_OK, get_font_style(family, children, &style));
    EXPECT_STREQ(style, static_cast<QVFontItem*>(child)->DisplayName());
  }
  // The loop ends with the chain, so this comparison is what catches missing styles.
  EXPECT_EQ(styles, children);
}

TEST(QVEntryItemFormat, SizesAndDatesAreBounded)
{
  // 1022976 is 999 * 1024, the last size shown in K; one byte more changes to MB. The number is
  // padded to four characters, hence the space before "1.0" but none before "10.0". The two
  // largest cases check that long results come out whole in a 32-byte buffer.
  struct Case {
    int64 size;
    const char* text;
  } cases[] = {{0, "0 bytes"},        {1023, "1023 bytes"}, {1024, "1K"},
               {1022976, "999K"},     {1022977, " 1.0 MB"},   {10485760, "10.0 MB"},
               {10000000000000000LL, "9536743164.1 MB"},
               {INT64_MAX, "8796093022208.0 MB"}};
  for (const Case& c : cases) {
    char text[32];
    QVEntryItem::FormatSize(c.size, text, sizeof(text));
    EXPECT_STREQ(c.text, text) << c.size;
  }
  // A short buffer gets a cut text, never an overrun.
  char small[6];
  // Six bytes hold five characters and the terminating zero.
  QVEntryItem::FormatSize(10000000000000000LL, small, sizeof(small));
  EXPECT_STREQ("95367", small);

  // The expected text is in UTC, so the result must not depend on the machine's time zone. tzset
  // makes the C library take up the changed variable.
  setenv("TZ", "UTC", 1);
  tzset();
  char date[64];
  QVEntryItem::FormatDate(1700000000, date, sizeof(date));
  EXPECT_STREQ("2023-11-14 22:13", date);
}

class QVEntryItemFiles : public ToolkitTestRoot {};

TEST_F(QVEntryItemFiles, ReadsNameSizeDateIconAndChildren)
{
  struct Case {
    const char* name;
    size_t size;
    const char* text;
  } cases[] = {{"small", 1023, "1023 bytes"}, {"kilo", 1024, "1K"},
               {"large", 1022976, "999K"},     {"mega", 1022977, " 1.0 MB"}};
  // The files repeat the limits of the format test, this time with sizes read from real files.
  MakeFolders("/boot/home/sizes");
  for (const Case& c : cases) WriteFile(std::string("/boot/home/sizes/") + c.name, std::string(c.size, 'x'));
  for (const Case& c : cases) {
    BEntry entry((std::string("/boot/home/sizes/") + c.name).c_str());
    entry_ref ref;
    ASSERT_EQ(B_OK, entry.GetRef(&ref));
    QVEntryItem item(ref);
    EXPECT_STREQ(c.name, item.Name());
    EXPECT_STREQ(c.text, item.SizeText()) << c.name;
    EXPECT_FALSE(item.Collapsable());
    EXPECT_NE(nullptr, item.Icon());
    EXPECT_EQ(16u, strlen(item.DateText()));  // "YYYY-MM-DD HH:MM"
  }
  BEntry folder("/boot/home/sizes");
  entry_ref ref;
  ASSERT_EQ(B_OK, folder.GetRef(&ref));
  QVEntryItem item(ref);
  // A folder shows a dash instead of a size and is collapsable, unlike the files above.
  EXPECT_STREQ("-", item.SizeText());
  EXPECT_TRUE(item.Collapsable());
  EXPECT_TRUE(item.Collapsed());
  int32 children = 0;
  // One child is expected for each of the four files written above.
  for (QVListItem* child = item.ChildItem(); child != nullptr; child = child->NextItem()) children++;
  EXPECT_EQ(4, children);
  // The folder is read once.
  QVListItem* first = item.ChildItem();
  // Walks the chain a second time. Had asking for the children read the folder again and added its
  // entries, the count would have grown beyond 4.
  int32 again = 0;
  for (QVListItem* child = first; child != nullptr; child = child->NextItem()) again++;
  EXPECT_EQ(4, again);
}

}  // namespace
