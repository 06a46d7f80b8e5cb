// The wheel in Drovi, turned as a person turns it: it scrolls the list under
// the pointer (the session's host and local panes, the FTP log) and no
// other.
#include <gtest/gtest.h>

#include <string>

#include "DroviJourney.h"
#include "LogWindow.h"
#include "ScrollBar.h"

namespace {

class WheelJourneyTest : public DroviJourney {
protected:
	// More files than either pane shows, on the server and in the folder
	// the local pane starts in.
	void SetUp() override
	{
		DroviJourney::SetUp();
		if (HasFatalFailure())
			return;
		const std::string local = PathMapping::ToReal("/boot/home");
		for (int i = 0; i < 60; i++) {
			const std::string name = "file" + std::to_string(100 + i) + ".txt";
			ASSERT_TRUE(WriteFile(fServer.Root() + "/" + name, "x\n"));
			ASSERT_TRUE(WriteFile(local + "/" + name, "x\n"));
		}
	}

	float Top(BView* view)
	{
		return fJourney->Read(view->Window(), [&] { return view->Bounds().top; });
	}

	// The wheel turned over the middle of a view.
	::testing::AssertionResult WheelOver(BView* view, float down)
	{
		BRect bounds = fJourney->Read(view->Window(), [&] { return view->Bounds(); });
		return fJourney->Wheel(view, BPoint((bounds.left + bounds.right) / 2,
			(bounds.top + bounds.bottom) / 2), down);
	}
};

} // namespace

TEST_F(WheelJourneyTest, TheWheelScrollsThePaneUnderThePointer)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	LPBListView* host = session->HostFileList();
	LPBListView* local = session->LocalFileList();
	ASSERT_TRUE(user.WaitFor([&] { return Lists(session, local, "file159.txt"); },
		"the local files listed"));

	ASSERT_TRUE(WheelOver(host, 3));
	const float hostDown = Top(host);
	EXPECT_GT(hostDown, 0) << "the wheel did not scroll the host pane";
	EXPECT_EQ(0, Top(local));
	ASSERT_TRUE(WheelOver(host, -1));
	EXPECT_LT(Top(host), hostDown);

	ASSERT_TRUE(WheelOver(local, 3));
	EXPECT_GT(Top(local), 0) << "the wheel did not scroll the local pane";
	ASSERT_TRUE(WheelOver(local, -50));
	EXPECT_EQ(0, Top(local));
}

// The FTP log, shown from the Windows menu after enough listings to fill
// it.
TEST_F(WheelJourneyTest, TheWheelScrollsTheLog)
{
	Journey& user = *fJourney;
	FTPWindow* session = Connect();
	ASSERT_NE(nullptr, session);
	LogWindow* log = session->GetLogWindow();
	ASSERT_NE(nullptr, log);
	BListView* lines = log->LineList();
	// Each listing of the server's folder logs its commands and answers.
	for (int i = 0; i < 4; i++) {
		ASSERT_TRUE(user.ChooseMenu(session, {"Session", "Reload host"}));
		ASSERT_TRUE(user.WaitFor([&] { return !session->IsBusy(); }, "the listing's end"));
	}
	ASSERT_TRUE(user.ChooseMenu(session, {"Windows", "FTP Log"}));
	ASSERT_EQ(log, user.Window(user.Read(log, [&] { return std::string(log->Title()); })));
	ASSERT_TRUE(user.WaitFor([&] {
		return user.Read(log, [&] {
			return lines->CountItems() > 0
				&& lines->ItemFrame(lines->CountItems() - 1).bottom > 2 * lines->Bounds().Height();
		});
	}, "the log longer than its window"));
	ASSERT_TRUE(WheelOver(lines, -50));
	EXPECT_EQ(0, Top(lines)) << "the wheel did not scroll the log up";
	ASSERT_TRUE(WheelOver(lines, 3));
	EXPECT_GT(Top(lines), 0) << "the wheel did not scroll the log down";
}
