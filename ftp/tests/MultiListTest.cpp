// The multi-column list: separators, sorting in both directions compared
// with the exchange sort the order is defined by, column exchanges, text
// drawing by width, and the title bar's clicks, border drags and column
// exchanges driven by the mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MultiList.h"
#include "ViewHelpers.h"
#include "MultiListTitles.h"
#include "PopUpMenu.h"
#include "ScrollBar.h"
#include "ShownWindowTest.h"
#include "StringCompare.h"

namespace {

// Tests a list with several columns, both as a bare MultiList and inside a MultiListDriver that
// adds titles, scroll bars and a status field. The rule tests call the list directly and compare
// its sorting with a plain exchange sort. The window tests send mouse events to the title bar,
// whose tracking runs in a thread of its own, so they wait for that thread to end before checking
// the final state. Rows are allocated by the helpers here and removed with DeleteAllRows() before
// the list goes.
std::vector<std::string> Column(MultiList* list, int32 column)
{
	std::vector<std::string> texts;
	for (int32 row = 0; row < list->CountItems(); row++) {
		const char* text = list->Text(row, column);
		// Makes a cell without text distinct from one with an empty text, and avoids building a
		// string from a null pointer.
		texts.emplace_back(text != nullptr ? text : "<null>");
	}
	return texts;
}

// Allocates one item per row, sized by the list's current column count, so columns must be set up
// before. A null cell is passed on as it is. The caller has to clear the rows with
// DeleteAllRows().
void Fill(MultiList* list, const std::vector<std::vector<const char*>>& rows)
{
	for (const auto& cells : rows) {
		MultiListItem* item = new MultiListItem(list->GetColumnNumber());
		for (size_t k = 0; k < cells.size(); k++)
			item->SetText(cells[k], static_cast<int32>(k));
		list->AddItem(item);
	}
}

// The exchange sort the order is defined by, on plain texts.
std::vector<std::string> ExchangeSort(std::vector<std::string> rows, bool up)
{
	size_t n = rows.size();
	for (size_t i = 0; i < n; i++) {
		// The second condition keeps j + 1 inside the array on the first pass, where the first one
		// alone would allow j + 1 = n. With 3 rows the passes make 2, 2 and 1 comparisons.
		for (size_t j = 0; j + 1 < n - i + 1 && j + 1 < n; j++) {
			// Both directions swap on a strict difference only, so equal neighbours are never
			// exchanged and keep their order. Upwards compares bytes, downwards ignores case.
			bool swap = up ? strcmp(rows[j].c_str(), rows[j + 1].c_str()) > 0
						   : cistrcmp(rows[j].c_str(), rows[j + 1].c_str()) < 0;
			if (swap)
				std::swap(rows[j], rows[j + 1]);
		}
	}
	return rows;
}

TEST(MultiListRules, SeparatorsAndExchanges)
{
	MultiList list(BRect(0, 0, 399, 99), 4, 0, true, false, true);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(list.GetSeparatorPlace(i), 99 + 100 * i);
	EXPECT_EQ(list.GetSeparatorPlace(-1), 0);
	EXPECT_EQ(list.GetRealWidth(), 399);
	// Moving the third border by 10 takes it from 299 to 309 and pushes the last one along, so the
	// total width grows to 409 while the border before it stays.
	list.MoveSeparator(2, 10);
	EXPECT_EQ(list.GetSeparatorPlace(1), 199);
	EXPECT_EQ(list.GetSeparatorPlace(2), 309);
	EXPECT_EQ(list.GetRealWidth(), 409);

	MultiList single(BRect(0, 0, 249, 99), 1, 0, true, false, true);
	// With a single column the border stays at the right edge, whatever place is asked for.
	single.SetSeparatorPlace(0, 30);
	EXPECT_EQ(single.GetSeparatorPlace(0), 249);

	Fill(&list, {{"a0", "a1", "a2", "a3"}, {"b0", nullptr, "b2", "b3"}});
	list.SetTruncMode(0, B_TRUNCATE_END);
	list.SetAlignment(2, B_ALIGN_RIGHT);
	list.Exchange(2, 2);
	EXPECT_EQ(Column(&list, 2), (std::vector<std::string>{"a2", "b2"}));
	// An exchange carries the texts, null cells included, and the alignment and truncation mode of
	// the column. Exchanging a column with itself, as above, changes nothing.
	list.Exchange(1, 2);
	EXPECT_EQ(Column(&list, 1), (std::vector<std::string>{"a2", "b2"}));
	EXPECT_EQ(Column(&list, 2), (std::vector<std::string>{"a1", "<null>"}));
	EXPECT_EQ(list.GetAlignment(1), static_cast<uint32>(B_ALIGN_RIGHT));
	list.Exchange(0, 3);
	EXPECT_EQ(list.GetTruncMode(3), static_cast<uint32>(B_TRUNCATE_END));
	EXPECT_EQ(list.GetTruncMode(0), static_cast<uint32>(B_TRUNCATE_MIDDLE));
	list.AddColumn();
	EXPECT_EQ(list.GetColumnNumber(), 5);
	// The last border is back at the view's width of 399; the 409 from the earlier move is gone.
	EXPECT_EQ(list.GetSeparatorPlace(4), 399);
	list.SetText("new", 1, 4);
	EXPECT_STREQ(list.Text(1, 4), "new");
	DeleteAllRows(&list);
}

TEST(MultiListRules, SortsLikeTheExchangeSort)
{
	MultiList list(BRect(0, 0, 399, 99), 2, 0, true, false, true);
	// Ascending is case-sensitive, descending is not and keeps equal rows
	// in their order (told apart by the second column).
	Fill(&list, {{"a", "1"}, {"B", "2"}, {"A", "3"}, {"b", "4"}, {nullptr, "5"}, {"a", "6"}});
	list.ActivateSort(true);
	// The missing text sorts before all others, and capitals come before small letters by their
	// byte values.
	EXPECT_EQ(Column(&list, 0), (std::vector<std::string>{"<null>", "A", "B", "a", "a", "b"}));
	EXPECT_EQ(Column(&list, 1), (std::vector<std::string>{"5", "3", "2", "1", "6", "4"}));
	list.InverseSort();
	// The reverse sort starts from the ascending result, not from the order of insertion: "A" (3)
	// stood before "a" (1) and "a" (6), and as case no longer counts they stay in that order.
	EXPECT_EQ(Column(&list, 1), (std::vector<std::string>{"2", "4", "3", "1", "6", "5"}));
	list.SortOn(1);
	// Changing the column keeps the direction, here still descending.
	EXPECT_EQ(Column(&list, 1), (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
	DeleteAllRows(&list);

	// The fixed seed gives the same rows on each run. Short texts from six characters make many
	// duplicates, which the check for stable order needs.
	std::mt19937 random(7);
	std::vector<std::string> texts;
	const char* letters = "aAbB_c";
	for (int i = 0; i < 300; i++) {
		std::string text;
		// The limit is drawn anew at each step, but it lies between 1 and 3, so a text has one to
		// three letters and is never empty.
		for (int k = 0; k < 1 + static_cast<int>(random() % 3); k++)
			text += letters[random() % 6];
		texts.push_back(text);
	}
	for (bool up : {true, false}) {
		MultiList sorted(BRect(0, 0, 399, 99), 2, 0, up, false, true);
		for (size_t i = 0; i < texts.size(); i++) {
			MultiListItem* item = new MultiListItem(2);
			item->SetText(texts[i].c_str(), 0);
			// The row's number at insertion tells equal texts apart later.
			item->SetText(std::to_string(i).c_str(), 1);
			sorted.AddItem(item);
		}
		sorted.ActivateSort(true);
		// Compare both columns: equal texts must keep their order too.
		std::vector<std::string> keyed;
		for (size_t i = 0; i < texts.size(); i++)
			keyed.push_back(texts[i]);
		std::vector<std::string> expected = ExchangeSort(keyed, up);
		EXPECT_EQ(Column(&sorted, 0), expected) << (up ? "ascending" : "descending");
		std::vector<std::string> order = Column(&sorted, 1);
		std::vector<std::string> names = Column(&sorted, 0);
		for (size_t i = 1; i < order.size(); i++) {
			// Equal means equal for the direction sorted in: going down, "aB" and "Ab" count as
			// the same and must keep their order too.
			bool equal = up ? names[i] == names[i - 1]
							: cistrcmp(names[i].c_str(), names[i - 1].c_str()) == 0;
			if (equal) {
				// Compared as numbers, since "10" would come before "9" as text.
				EXPECT_LT(std::stoi(order[i - 1]), std::stoi(order[i]));
			}
		}
		DeleteAllRows(&sorted);
	}
}

class MultiListWindowTest : public ShownWindowTest {
protected:
	void Open()
	{
		fWindow = new BWindow(BRect(0, 0, 414, 214), "Transfers", B_TITLED_WINDOW, 0);
		fDriver = new MultiListDriver(fWindow->Bounds(), "list", 4, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fWindow->AddChild(fDriver);
		const char* titles[] = {"Name", "Size", "Host", "State"};
		for (int i = 0; i < 4; i++)
			fDriver->SetTitle(titles[i], i);
		MultiList* list = fDriver->List();
		Fill(list, {{"b", "2", "x", "s"}, {"a", "3", "y", "t"}, {"c", "1", "z", "u"}});
		ASSERT_TRUE(ShowWindow());
	}

	// The list does not own its items, so they are removed while the list still exists; the base
	// class then takes down the window and its views. The lock keeps the window's thread out
	// meanwhile.
	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock()) {
			DeleteAllRows(fDriver->List());
			fWindow->Unlock();
		}
		ShownWindowTest::TearDown();
	}

	// Finds the column by its title, so the result stays right after columns have traded places.
	std::vector<std::string> Names()
	{
		fWindow->Lock();
		std::vector<std::string> names = Column(fDriver->List(), fDriver->ColumnOf("Name"));
		fWindow->Unlock();
		return names;
	}

	// Waits until the press has been handled (its thread started) and the
	// thread has ended.
	void WaitIdle()
	{
		ASSERT_TRUE(fInput->Sync());
		ASSERT_TRUE(WaitForCondition([this] { return !fDriver->Titles()->IsTracking(); }));
		ASSERT_TRUE(fInput->Sync());
	}

	// Takes the lock itself, so it can be polled from WaitForCondition() while the tracking thread
	// moves the border. Calling it with the lock already held also works, as a window's lock
	// nests.
	int32 Separator(int i)
	{
		fWindow->Lock();
		int32 x = fDriver->GetSeparatorPlace(i);
		fWindow->Unlock();
		return x;
	}

	MultiListDriver* fDriver = nullptr;
};

TEST_F(MultiListWindowTest, LayoutOfTheDriver)
{
	Open();
	fWindow->Lock();
	// The titles' view spans the whole list area, and the list starts 16 pixels down to leave the
	// title row free. The status field takes x 0 to 59 of the bottom row and the horizontal scroll
	// bar goes on from 60.
	EXPECT_EQ(fDriver->Titles()->Frame(), BRect(0, 0, 400, 200));
	EXPECT_EQ(fDriver->List()->Frame().top, 16);
	EXPECT_EQ(fDriver->ScrollBar(B_VERTICAL)->Frame(), BRect(401, -1, 415, 201));
	EXPECT_EQ(fDriver->ScrollBar(B_HORIZONTAL)->Frame(), BRect(60, 201, 401, 215));
	EXPECT_EQ(fDriver->StatusBar()->Frame(), BRect(0, 201, 59, 214));
	EXPECT_EQ(fDriver->GetSeparatorPlace(3), 400);
	EXPECT_STREQ(fDriver->Text("Host", 1), "y");
	// An unknown title gives null, not the text of some other column.
	EXPECT_EQ(fDriver->Text("Missing", 1), nullptr);
	fWindow->Unlock();
}

TEST_F(MultiListWindowTest, ClickingTitlesSortsAndReverses)
{
	Open();
	fWindow->Lock();
	fDriver->SortIt();
	fWindow->Unlock();
	EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
	// Each column is 100 pixels wide, so x = 30 hits the first title and x = 130 the second; y = 8
	// is the middle of the title row.
	fInput->Click(BPoint(30, 8));  // the sorted column: reverse
	WaitIdle();
	EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b", "a"}));
	fInput->Click(BPoint(130, 8));  // another column, in the current direction
	WaitIdle();
	fWindow->Lock();
	EXPECT_EQ(Column(fDriver->List(), 1), (std::vector<std::string>{"3", "2", "1"}));
	EXPECT_EQ(fDriver->Titles()->SortColumn(), 1);
	fWindow->Unlock();
	// Two more clicks on the same title reverse twice, which brings back the descending order.
	fInput->Click(BPoint(130, 8));
	WaitIdle();
	fInput->Click(BPoint(130, 8));
	WaitIdle();
	fWindow->Lock();
	EXPECT_EQ(Column(fDriver->List(), 1), (std::vector<std::string>{"3", "2", "1"}));
	fWindow->Unlock();
}

TEST_F(MultiListWindowTest, BordersDragWithinTheirLimit)
{
	Open();
	int32 border = Separator(0);  // 100
	struct Case {
		// The border can be grabbed up to 2 pixels to either side; at 3 pixels the press counts
		// for the title instead.
		int offset;
		bool grabs;
	} cases[] = {{-2, true}, {2, true}, {-3, false}, {3, false}};
	for (const Case& c : cases) {
		int32 before = Separator(0);
		fInput->MouseDown(BPoint(before + c.offset, 8));
		ASSERT_TRUE(fInput->Sync());
		fInput->MouseMoved(BPoint(before + c.offset + 30, 8), B_PRIMARY_MOUSE_BUTTON);
		ASSERT_TRUE(fInput->Sync());
		if (c.grabs) {
			// The border jumps to the pointer and does not keep the distance of the grab: pressed
			// at 98 and moved to 128, it ends at 128, not at 130.
			EXPECT_TRUE(WaitForCondition([&] { return Separator(0) == before + c.offset + 30; }));
		}
		fInput->MouseUp(BPoint(before + c.offset + 30, 8));
		WaitIdle();
		if (!c.grabs) {
			EXPECT_EQ(Separator(0), before) << c.offset;
		}
		// Back to the start for the next case.
		fWindow->Lock();
		// The move is relative, so a border at 128 gets -28 to return to 100.
		fDriver->MoveSeparator(0, border - Separator(0), true);
		fWindow->Unlock();
	}
	// Never left of the previous border + 20 + the title's width (a press
	// 3 pixels left of the first border dragged the first title over the
	// second, so the columns may have traded places).
	fWindow->Lock();
	const char* title = fDriver->Titles()->Title(1);
	int32 minimum = 20 + static_cast<int32>(fDriver->Titles()->StringWidth(title)) + Separator(0);
	fWindow->Unlock();
	int32 second = Separator(1);
	fInput->MouseDown(BPoint(second, 8));
	ASSERT_TRUE(fInput->Sync());
	// The pointer goes far left of the limit to show that the border stops at the minimum during
	// the drag, and the last check shows that the release does not change that.
	fInput->MouseMoved(BPoint(5, 8), B_PRIMARY_MOUSE_BUTTON);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(WaitForCondition([&] { return Separator(1) == minimum; }));
	fInput->MouseUp(BPoint(5, 8));
	WaitIdle();
	EXPECT_EQ(Separator(1), minimum);
}

TEST_F(MultiListWindowTest, ExchangingKeepsTheWidthsBetween)
{
	Open();
	fWindow->Lock();
	fDriver->MoveSeparator(0, 40, false);   // widths 140, 100, 100, 100
	fDriver->MoveSeparator(1, -20, false);  // widths 140, 80, 100, 100
	// The widths become 100, 80, 140, 100, and the borders are their running sums: 100, 180, 320.
	fDriver->Exchange(0, 2);
	EXPECT_EQ(fDriver->GetSeparatorPlace(0), 100);
	EXPECT_EQ(fDriver->GetSeparatorPlace(1), 180);  // the second keeps 80
	EXPECT_EQ(fDriver->GetSeparatorPlace(2), 320);
	EXPECT_EQ(fDriver->ColumnOf("Host"), 0);
	EXPECT_EQ(fDriver->ColumnOf("Name"), 2);
	EXPECT_STREQ(fDriver->Text(0, 0), "x");
	EXPECT_EQ(fDriver->Titles()->SortColumn(), 2);  // the sorted column moved
	fWindow->Unlock();
}

TEST_F(MultiListWindowTest, DraggingATitleMovesItsColumn)
{
	Open();
	fInput->MouseDown(BPoint(30, 8));
	ASSERT_TRUE(fInput->Sync());
	// The first move stays over the column's own title; the second passes the border at 100 into
	// the next one.
	fInput->MouseMoved(BPoint(60, 8), B_PRIMARY_MOUSE_BUTTON);
	fInput->MouseMoved(BPoint(160, 8), B_PRIMARY_MOUSE_BUTTON);
	ASSERT_TRUE(fInput->Sync());
	// The exchange must show before the button is released. It comes from the tracking thread, so
	// it is polled for, with the lock held for each look.
	EXPECT_TRUE(WaitForCondition([this] {
		fWindow->Lock();
		int32 column = fDriver->ColumnOf("Name");
		fWindow->Unlock();
		return column == 1;
	}));
	fInput->MouseUp(BPoint(160, 8));
	WaitIdle();
	fWindow->Lock();
	EXPECT_EQ(fDriver->ColumnOf("Size"), 0);
	EXPECT_EQ(fDriver->ColumnOf("Name"), 1);
	fWindow->Unlock();
}

TEST(MultiListStatusRules, TextAndMenu)
{
	MultiListStatus status(BRect(0, 0, 59, 13), nullptr, true);
	EXPECT_EQ(status.Text(), nullptr);
	status.SetText("3 files");
	EXPECT_STREQ(status.Text(), "3 files");
	status.AddEntryInMenu(strdup("All"), 5, nullptr);
	status.AddEntryInMenu(strdup("All"), 5, nullptr);
	status.AddEntryInMenu(strdup("Done"), 6, nullptr);
	ASSERT_NE(status.Menu(), nullptr);
	// The second entry with the same label and code is not added again, so three calls leave two
	// items.
	EXPECT_EQ(status.Menu()->CountItems(), 2);
}

}  // namespace
