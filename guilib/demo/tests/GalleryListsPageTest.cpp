// The gallery's "Lists" page: the big tree holds 100,000 rows under its
// folders, and a click on a header sorts them, the next frame showing the
// rows in order with the sort arrow over that column.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EventInjector.h"
#include "GalleryPages.h"
#include "QVColumnBar.h"
#include "QVEntryItem.h"
#include "QVFontItem.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVStringItem.h"
#include "WindowFixture.h"

namespace {

class GalleryListsPageTest : public WindowFixture {
protected:
  GalleryListsPageTest() : WindowFixture("gallery-lists", "gallery lists catcher") {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    fPage = MakeListsPage();
    ASSERT_NE(nullptr, fPage);
    Collect(fPage);
    OpenWindow(QVRect<int32>(100, 100, 799, 599), "lists page", fPage);
  }

  void Collect(QVControl* gadget)
  {
    if (auto* list = dynamic_cast<QVListView*>(gadget)) fLists.push_back(list);
    for (int32 i = 0; i < gadget->CountChilds(); i++) Collect(gadget->ChildAt(i));
  }

  QVControl* fPage = nullptr;
  std::vector<QVListView*> fLists;
};

// Whether the names of a chain descend.
bool Descending(QVListItem* first)
{
  for (QVListItem* item = first; item != nullptr && item->NextItem() != nullptr; item = item->NextItem())
    if (strcmp(static_cast<QVStringItem*>(item)->String(),
               static_cast<QVStringItem*>(item->NextItem())->String()) < 0)
      return false;
  return true;
}

TEST_F(GalleryListsPageTest, HeaderClickSortsTheHundredThousandRows)
{
  ASSERT_EQ(4u, fLists.size());
  QVListView* tree = fLists[0];
  BPoint header;
  InWindow([&] {
    EXPECT_EQ(100000, tree->FullCountItems());
    EXPECT_EQ(3, tree->CountColumns());
    EXPECT_TRUE(tree->HasDepth());
    EXPECT_EQ(0, tree->SelectedColumn());
    EXPECT_FALSE(Descending(tree->FirstItem()));
    QVRect<int32> bar = tree->ColumnBar()->Frame();
    header = BPoint(tree->CutFrame(tree->Frame()).left + 40, (bar.top + bar.bottom) / 2);
  });
  // The name column is the sort column: a click reverses it and sorts.
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.Click(header));
  ASSERT_TRUE(injector.Sync());
  InWindow([&] {
    EXPECT_FALSE(tree->ColumnAt(0)->SortOrder());
    EXPECT_TRUE(Descending(tree->FirstItem()));
    EXPECT_TRUE(Descending(tree->FirstItem()->ChildItem()));
    EXPECT_EQ(100000, tree->FullCountItems());
  });
  EXPECT_NE(nullptr, dynamic_cast<QVFontItem*>(fLists[3]->FirstItem()));
}

// Rows dragged from the tree and dropped on the second list go in there as
// copies at the insertion mark; a drop whose source is no list of this
// program, or whose rows the source no longer shows, adds nothing.
TEST_F(GalleryListsPageTest, DroppedTreeRowsGoIntoTheSecondList)
{
  ASSERT_EQ(4u, fLists.size());
  QVListView* tree = fLists[0];
  QVListView* drop = fLists[1];
  BMessage dragged;
  BPoint where;
  std::vector<std::string> names;
  InWindow([&] {
    EXPECT_EQ(0, drop->CountItems());
    tree->ItemAt(5)->SetSelect(true);
    tree->Select(3, false);
    tree->DraggingRequested(QVPoint<int32>(4, 4), &dragged);
    for (int32 i : {3, 5}) names.push_back(static_cast<QVStringItem*>(tree->ItemAt(i))->String());
    QVRect<int32> area = drop->ItemsArea();
    where = BPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  });
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.Drop(dragged, where));
  ASSERT_TRUE(injector.Sync());
  InWindow([&] {
    ASSERT_EQ(2, drop->CountItems());
    for (int32 i = 0; i < 2; i++)
      EXPECT_EQ(names[size_t(i)], static_cast<QVStringItem*>(drop->ItemAt(i))->String());
    EXPECT_NE(tree->ItemAt(3), drop->ItemAt(0));
  });

  BMessage foreign(dragged);
  foreign.RemoveName("Source");
  int stranger = 0;
  foreign.AddPointer("Source", &stranger);
  BMessage moved(dragged);
  InWindow([&] { tree->Collapse(tree->ItemAt(0), true, true); });  // the rows moved away
  ASSERT_EQ(B_OK, injector.Drop(foreign, where));
  ASSERT_EQ(B_OK, injector.Drop(moved, where));
  ASSERT_TRUE(injector.Sync());
  InWindow([&] { EXPECT_EQ(2, drop->CountItems()); });
}

}  // namespace
