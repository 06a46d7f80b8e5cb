// Type-ahead in the session lists: jumps, repeated keys cycling through the
// matches, keys that match nothing, several selected rows, and the
// selection message the session window listens to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LPBListView.h"
#include "ListItem.h"
#include "ShownWindowTest.h"

namespace {

const uint32 kSelected = 'lsel';

class LPBListViewTest : public ShownWindowTest {
protected:
	void Open(list_view_type type, const std::vector<std::string>& rows)
	{
		fWindow = new BWindow(BRect(0, 0, 199, 199), "Files", B_TITLED_WINDOW, 0);
		fList = new LPBListView(BRect(0, 0, 199, 199), "files", type, B_FOLLOW_ALL_SIDES);
		for (const std::string& row : rows) {
			fItems.push_back(std::make_unique<BStringItem>(row.c_str()));
			fList->AddItem(fItems.back().get());
		}
		fWindow->AddChild(fList);
		fWindow->AddHandler(&fCatcher);
		fList->SetSelectionMessage(new BMessage(kSelected));
		fList->SetTarget(&fCatcher);
		fList->MakeFocus(true);
		ASSERT_TRUE(ShowWindow());
	}

	std::vector<int32> Selection()
	{
		std::vector<int32> rows;
		fWindow->Lock();
		for (int32 i = 0; i < fList->CountItems(); i++) {
			if (fList->ItemAt(i)->IsSelected())
				rows.push_back(i);
		}
		fWindow->Unlock();
		return rows;
	}

	std::vector<int32> Press(const std::string& key)
	{
		fInput->PressKey(key);
		EXPECT_TRUE(fInput->Sync());
		return Selection();
	}

	void TearDown() override
	{
		ShownWindowTest::TearDown();
		fItems.clear();
	}

	LPBListView* fList = nullptr;
	std::vector<std::unique_ptr<BStringItem>> fItems;
};

TEST_F(LPBListViewTest, KeysJumpAndRepeatedKeysCycleThroughMatches)
{
	Open(B_SINGLE_SELECTION_LIST, {"apple", "Avocado", "banana", "apricot", "Cherry", "\xC3\x89mile",
		"\xC3\xA9t\xC3\xA9"});
	struct Step {
		const char* key;
		std::vector<int32> selected;
	} steps[] = {
		{"a", {0}},
		{"a", {1}},   // the same key moves on, ignoring case
		{"a", {3}},
		{"a", {}},    // past the last match: nothing
		{"a", {0}},   // and again from the top
		{"c", {4}},
		{"A", {0}},   // another byte: a new search from the first row
		{"z", {}},    // no row starts with it
		{"b", {2}},
		{"\n", {}},   // Enter is a key like the others: nothing starts with it
		// A multi-byte character matches by its first byte only: both rows
		// starting with 0xC3 are matches.
		{"\xC3\x89", {5}},
		{"\xC3\xA9", {6}},
	};
	for (const Step& step : steps)
		EXPECT_EQ(Press(step.key), step.selected) << "key " << step.key;
	EXPECT_EQ(fList->LastKey(), '\xC3');
}

TEST_F(LPBListViewTest, ArrowsKeepTheListsOwnMovesAndTheLastKey)
{
	Open(B_SINGLE_SELECTION_LIST, {"alpha", "beta", "gamma"});
	EXPECT_EQ(Press("b"), std::vector<int32>{1});
	EXPECT_EQ(Press(std::string(1, B_DOWN_ARROW)), std::vector<int32>{2});
	EXPECT_EQ(fList->LastKey(), 'b');
	// The same key again starts from the selected row, which is no match
	// and stays selected; no match follows it.
	EXPECT_EQ(Press("b"), std::vector<int32>{2});
}

TEST_F(LPBListViewTest, BackquoteFirstCountsAsTheSameKey)
{
	Open(B_SINGLE_SELECTION_LIST, {"`one", "two", "`three"});
	EXPECT_EQ(fList->LastKey(), '`');
	EXPECT_EQ(Press("`"), std::vector<int32>{0});
	EXPECT_EQ(Press("`"), std::vector<int32>{2});
}

TEST_F(LPBListViewTest, SeveralSelectedRowsEndAsOneAndNotify)
{
	Open(B_MULTIPLE_SELECTION_LIST, {"a1", "a2", "b1", "a3", "b2"});
	EXPECT_EQ(Press("a"), std::vector<int32>{0});
	// The selection message is posted while the key is handled, so it may
	// arrive after the window answered the sync.
	ASSERT_TRUE(WaitForCondition([&] { return !fCatcher.Messages().empty(); }));
	size_t before = fCatcher.Messages().size();
	// The user adds rows to the selection; the same key then starts at the
	// first selected row, steps past it to the next match, and the last of
	// the rows still selected becomes the only selection.
	fWindow->Lock();
	fList->Select(2, true);
	fList->Select(4, true);
	fWindow->Unlock();
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 2, 4}));
	EXPECT_EQ(Press("a"), std::vector<int32>{4});
	// A new key clears them all first.
	fWindow->Lock();
	fList->Select(0, 4, false);
	fWindow->Unlock();
	EXPECT_EQ(Press("b"), std::vector<int32>{2});
	EXPECT_TRUE(WaitForCondition([&] { return fCatcher.Messages().size() > before; }));
}

TEST(LPBListViewHelpers, SelectAllMarksRowsAndUnSelectAllClearsThem)
{
	BListView list(BRect(0, 0, 99, 99), "list", B_MULTIPLE_SELECTION_LIST);
	BStringItem a("a"), b("b");
	list.AddItem(&a);
	list.AddItem(&b);
	SelectAll(&list);
	EXPECT_TRUE(a.IsSelected() && b.IsSelected());
	UnSelectAll(&list);
	EXPECT_FALSE(a.IsSelected() || b.IsSelected());
	SelectAll(nullptr);
	UnSelectAll(nullptr);
	list.MakeEmpty();
}

}  // namespace
