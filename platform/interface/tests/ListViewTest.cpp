// Rows, order and selection of the list view and its string items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "List.h"
#include "ListItem.h"
#include "ListView.h"

namespace {

int CompareText(const void* a, const void* b)
{
	const BStringItem* x = *static_cast<BStringItem* const*>(a);
	const BStringItem* y = *static_cast<BStringItem* const*>(b);
	return strcmp(x->Text(), y->Text());
}

}  // namespace

TEST(ListViewTest, HoldsItemsWithoutOwningThem)
{
	BStringItem a("a"), b("b"), c("c"), d("d");
	BListView view;
	EXPECT_TRUE(view.IsEmpty());
	EXPECT_TRUE(view.AddItem(&b));
	EXPECT_TRUE(view.AddItem(&a, 0));
	EXPECT_FALSE(view.AddItem(&c, 5));
	EXPECT_FALSE(view.AddItem(nullptr));
	BList more;
	more.AddItem(&c);
	more.AddItem(&d);
	EXPECT_TRUE(view.AddList(&more));
	ASSERT_EQ(view.CountItems(), 4);
	EXPECT_EQ(view.ItemAt(0), &a);
	EXPECT_EQ(view.LastItem(), &d);
	EXPECT_EQ(view.IndexOf(&c), 2);
	EXPECT_EQ(view.ItemAt(4), nullptr);
	EXPECT_EQ(view.ItemAt(-1), nullptr);

	EXPECT_EQ(view.RemoveItem(1), &b);
	EXPECT_TRUE(view.RemoveItem(&d));
	EXPECT_FALSE(view.RemoveItem(&d));
	EXPECT_EQ(view.CountItems(), 2);
	view.MakeEmpty();
	EXPECT_EQ(view.CountItems(), 0);
	EXPECT_STREQ(c.Text(), "c");  // detached, not deleted
}

TEST(ListViewTest, SortsWithAQsortStyleComparison)
{
	BStringItem z("zeta"), a("alpha"), m("mu");
	BListView view;
	view.AddItem(&z);
	view.AddItem(&a);
	view.AddItem(&m);
	view.SortItems(CompareText);
	EXPECT_EQ(view.ItemAt(0), &a);
	EXPECT_EQ(view.ItemAt(1), &m);
	EXPECT_EQ(view.ItemAt(2), &z);
}

// Equal items keep their order in a long list, and sorting a list that is
// in order already leaves it as it is.
TEST(ListViewTest, LongListsSortStablyInOneOrder)
{
	constexpr int32 kCount = 50001;
	std::vector<std::unique_ptr<BStringItem>> items;
	char text[16];
	for (int32 i = 0; i < kCount; i++) {
		// Few distinct keys: long runs of equal items spread over the list.
		snprintf(text, sizeof text, "key %03d", static_cast<int>((i * 7919) % 97));
		items.push_back(std::make_unique<BStringItem>(text));
	}
	BListView view;
	std::vector<BListItem*> expected;
	for (auto& item : items) {
		view.AddItem(item.get());
		expected.push_back(item.get());
	}
	std::stable_sort(expected.begin(), expected.end(), [](BListItem* a, BListItem* b) {
		return CompareText(&a, &b) < 0;
	});
	view.SortItems(CompareText);
	ASSERT_EQ(view.CountItems(), kCount);
	for (int32 i = 0; i < kCount; i++)
		ASSERT_EQ(view.ItemAt(i), expected[i]) << "at " << i;

	view.SortItems(CompareText);
	for (int32 i = 0; i < kCount; i++)
		ASSERT_EQ(view.ItemAt(i), expected[i]) << "at " << i;
	view.MakeEmpty();
}

// Lists of every length around the sort's run and merge boundaries, with
// equal keys and runs already in order, come out as a stable sort.
TEST(ListViewTest, ShortAndOddLengthsSortStably)
{
	for (int32 count : {0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 47, 64, 65, 100, 257}) {
		SCOPED_TRACE(count);
		std::vector<std::unique_ptr<BStringItem>> items;
		char text[16];
		for (int32 i = 0; i < count; i++) {
			// Sorted stretches alternate with scrambled ones.
			int key = (i / 20) % 2 == 0 ? i % 11 : (i * 37) % 7;
			snprintf(text, sizeof text, "%02d", key);
			items.push_back(std::make_unique<BStringItem>(text));
		}
		BListView view;
		std::vector<BListItem*> expected;
		for (auto& item : items) {
			view.AddItem(item.get());
			expected.push_back(item.get());
		}
		std::stable_sort(expected.begin(), expected.end(), [](BListItem* a, BListItem* b) {
			return CompareText(&a, &b) < 0;
		});
		view.SortItems(CompareText);
		ASSERT_EQ(view.CountItems(), count);
		for (int32 i = 0; i < count; i++)
			ASSERT_EQ(view.ItemAt(i), expected[i]) << "at " << i;
		view.MakeEmpty();
	}
}

TEST(ListViewTest, SelectionFollowsTheListType)
{
	BStringItem items[3] = {BStringItem("0"), BStringItem("1"), BStringItem("2")};
	BListView single;
	BListView multiple(nullptr, B_MULTIPLE_SELECTION_LIST);
	for (BStringItem& item : items) {
		single.AddItem(&item);
		multiple.AddItem(&item);
	}
	EXPECT_EQ(single.CurrentSelection(), -1);
	single.Select(0);
	single.Select(2, true);  // a single-selection list keeps one row
	EXPECT_EQ(single.CurrentSelection(), 2);
	EXPECT_EQ(single.CurrentSelection(1), -1);
	single.DeselectAll();

	multiple.Select(0);
	multiple.Select(2, true);
	EXPECT_EQ(multiple.CurrentSelection(0), 0);
	EXPECT_EQ(multiple.CurrentSelection(1), 2);
	multiple.Deselect(0);
	EXPECT_EQ(multiple.CurrentSelection(), 2);
	multiple.RemoveItem(2);
	EXPECT_FALSE(items[2].IsSelected());
}

TEST(ListViewTest, StringItemsKeepTheirText)
{
	BStringItem item(nullptr, 2, false);
	EXPECT_STREQ(item.Text(), "");
	EXPECT_EQ(item.OutlineLevel(), 2u);
	EXPECT_FALSE(item.IsExpanded());
	item.SetText("name");
	EXPECT_STREQ(item.Text(), "name");
	EXPECT_TRUE(item.IsEnabled());
}

// Rows of several heights (so that a top kept wrong shows) removed from the end one at a time, in ranges and
// from the middle, with rows appended between: every row's frame and the
// list's height are those of a list that holds the same rows from the start.
TEST(ListViewTest, RemovedRowsLeaveTheFramesOfAFreshList)
{
	// A row of its own height whatever the font.
	class SizedItem : public BStringItem {
	public:
		explicit SizedItem(float height) : BStringItem("row"), fRowHeight(height) {}
		void Update(BView* owner, const BFont* font) override
		{
			BStringItem::Update(owner, font);
			SetHeight(fRowHeight);
		}

	private:
		float fRowHeight;
	};
	std::vector<std::unique_ptr<SizedItem>> items;
	BListView view(BRect(0, 0, 99, 49), "rows");
	for (int i = 0; i < 40; i++) {
		items.push_back(std::make_unique<SizedItem>(i % 3 == 0 ? 7 + i : 12));
		view.AddItem(items.back().get());
	}
	auto expectFramesOfAFreshList = [&](const char* step) {
		SCOPED_TRACE(step);
		BListView fresh(BRect(0, 0, 99, 49), "fresh");
		for (int32 i = 0; i < view.CountItems(); i++)
			fresh.AddItem(view.ItemAt(i));
		ASSERT_EQ(fresh.CountItems(), view.CountItems());
		for (int32 i = 0; i < view.CountItems(); i++)
			EXPECT_EQ(fresh.ItemFrame(i), view.ItemFrame(i)) << "row " << i;
		EXPECT_EQ(fresh.IndexOf(BPoint(5, 1000)), view.IndexOf(BPoint(5, 1000)));
		if (view.CountItems() > 0) {
			BRect last = view.ItemFrame(view.CountItems() - 1);
			EXPECT_EQ(view.CountItems() - 1, view.IndexOf(BPoint(5, last.bottom)));
			EXPECT_EQ(-1, view.IndexOf(BPoint(5, last.bottom + 1)));
		}
		fresh.MakeEmpty();
	};
	expectFramesOfAFreshList("filled");
	for (int i = 0; i < 10; i++)
		view.RemoveItem(view.CountItems() - 1);
	expectFramesOfAFreshList("ten removed from the end");
	view.RemoveItems(view.CountItems() - 5, 5);
	expectFramesOfAFreshList("a range removed from the end");
	view.RemoveItem(3);
	view.RemoveItems(5, 4);
	expectFramesOfAFreshList("rows removed from the middle");
	view.AddItem(items[30].get());
	view.AddItem(items[33].get());
	view.RemoveItem(view.CountItems() - 1);
	expectFramesOfAFreshList("appended, then the last removed");
	while (!view.IsEmpty())
		view.RemoveItem(view.CountItems() - 1);
	expectFramesOfAFreshList("emptied from the end");
	view.AddItem(items[0].get());
	expectFramesOfAFreshList("one row again");
	view.MakeEmpty();
}
