// The transfers window on its own: rows come and go with their counts, the
// window shows and hides with them, a refresh pass fills the text cells and
// leaves unknown figures as "...", and "Stop selected session" stops the
// selected rows only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AlertScript.h"
#include "FTPcommand.h"
#include "MultiList.h"
#include "PlatformTest.h"
#include "XFerWin.h"

namespace {

class XFerWinTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		fWindow = new XFerWin(BRect(40, 40, 640, 140), "Transfer status");
	}

	void TearDown() override
	{
		// Quitting joins the refresh thread.
		if (fWindow->Lock())
			fWindow->Quit();
		PlatformTest::TearDown();
	}

	bool Hidden()
	{
		fWindow->Lock();
		bool hidden = fWindow->IsHidden();
		fWindow->Unlock();
		return hidden;
	}

	std::string Cell(int32 row, int32 column)
	{
		fWindow->Lock();
		const char* text = fWindow->TransferList()->Text(row, column);
		std::string copy = text != nullptr ? text : "<none>";
		fWindow->Unlock();
		return copy;
	}

	XFerWin* fWindow = nullptr;
};

}  // namespace

TEST_F(XFerWinTest, RowsComeAndGoWithTheirCountsAndTheWindow)
{
	AlertScript alerts;
	FTPcommand first, second;
	EXPECT_TRUE(Hidden());
	fWindow->AddEntry(nullptr, true);
	EXPECT_EQ(fWindow->CountEntries(), 0);

	fWindow->AddEntry(&first, true);
	EXPECT_EQ(fWindow->StatusText(), "1 Item");
	EXPECT_FALSE(Hidden());
	fWindow->AddEntry(&second, false);
	EXPECT_EQ(fWindow->StatusText(), "2 Items");

	// A pass: the texts of an engine that has done nothing yet, no size
	// and no bytes ("..." stays), and a speed of nothing.
	fWindow->Refresh();
	EXPECT_EQ(Cell(0, 0), "");
	EXPECT_EQ(Cell(0, 3), "...");
	EXPECT_EQ(Cell(0, 4), "...");
	EXPECT_EQ(Cell(0, 5), "...");
	EXPECT_EQ(Cell(0, 6), "0.0 B/s");

	// Nothing selected: the alert. The second row may not be stopped.
	alerts.Expect("Nothing to stop, please select a list entry.");
	fWindow->PostMessage(XFerWin::kStopSelected);
	ASSERT_TRUE(SyncLooper(fWindow));
	alerts.Expect("Nothing to stop, please select a list entry.");
	fWindow->Lock();
	fWindow->TransferList()->Select(1);
	fWindow->Unlock();
	fWindow->PostMessage(XFerWin::kStopSelected);
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_EQ(fWindow->CountEntries(), 2);

	// Both selected: the stoppable one goes.
	fWindow->Lock();
	fWindow->TransferList()->Select(0);
	fWindow->TransferList()->Select(1, true);
	fWindow->Unlock();
	fWindow->PostMessage(XFerWin::kStopSelected);
	ASSERT_TRUE(SyncLooper(fWindow));
	EXPECT_EQ(fWindow->CountEntries(), 1);
	EXPECT_TRUE(first.StopRequested());

	fWindow->RemoveEntry(&first);  // no longer listed: nothing changes
	EXPECT_EQ(fWindow->CountEntries(), 1);
	fWindow->RemoveEntry(&second);
	EXPECT_EQ(fWindow->StatusText(), "0 Items");
	EXPECT_TRUE(Hidden());
	// The refresh thread keeps running while the window is empty.
	int64 passes = fWindow->Passes();
	EXPECT_TRUE(WaitForCondition([&] { return fWindow->Passes() > passes; }));
}

TEST_F(XFerWinTest, OperationColumnHoldsEveryOperationAtTheListFont)
{
	// The words the engine writes in the Operation column; a cell draws its
	// text whole only when it has 10 pixels to spare on each side.
	const char* const operations[] = {"CONNECTING...", "CONNECT OK", "LOGIN...",
		"PASSWORD...", "LOGIN COMPLETE", "Get ASCII", "Get BINARY", "ReGet BINARY",
		"Put ASCII", "Put BINARY"};
	ASSERT_TRUE(fWindow->Lock());
	MultiListDriver* list = fWindow->TransferList();
	ASSERT_EQ(list->ColumnOf("Operation"), 1);
	int32 room = list->GetSeparatorPlace(1) - list->GetSeparatorPlace(0) - 20;
	for (const char* operation : operations)
		EXPECT_LE(list->List()->StringWidth(operation), room) << operation;
	// The other columns keep their even share of the window, give or take
	// the pixel of rounding.
	int32 server = list->GetSeparatorPlace(0);
	for (int32 column = 2; column < XFerWin::kColumns; column++)
		EXPECT_NEAR(list->GetSeparatorPlace(column) - list->GetSeparatorPlace(column - 1), server, 1)
			<< column;
	// The window grew by the Operation column's extra width: the last
	// column ends inside the list, not past the window's edge.
	EXPECT_LE(list->GetSeparatorPlace(XFerWin::kColumns - 1), list->List()->Parent()->Bounds().right);
	fWindow->Unlock();
}
