// The session window's status line: placement along the window's bottom,
// the history menu's entries without duplicates, and the chosen entry
// posted back as code 38 with its text.
#include <gtest/gtest.h>

#include <cstring>

#include "MenuItem.h"
#include "PopUpMenu.h"
#include "PopUpScript.h"
#include "RecordingWindow.h"
#include "ShownWindowTest.h"
#include "StatusBar.h"

namespace {

// Drives a status bar with clicks and checks the menu entries shown and the messages that reach
// its window. SetUp builds the bar under the window's lock, then shows the window. Each test fills
// a PopUpScript before clicking, since the click opens the menu it answers.
class StatusBarTest : public ShownWindowTest {
protected:
	void SetUp() override
	{
		ShownWindowTest::SetUp();
		fSession = new RecordingWindow(BRect(0, 0, 399, 199));
		fWindow = fSession;
		fWindow->Lock();
		fBar = new StatusBar(fWindow, nullptr);
		fWindow->Unlock();
		ASSERT_TRUE(ShowWindow());
	}

	std::vector<BMessage> Codes38() { return fSession->Messages(StatusBar::kHistoryCode); }

	RecordingWindow* fSession = nullptr;
	StatusBar* fBar = nullptr;
};

TEST_F(StatusBarTest, SitsAlongTheBottomAndFollowsTheWidth)
{
	fWindow->Lock();
	// The window's right edge is 399, so the bar stops 14 short of it, at 385; its frame is 13
	// high and ends on the bottom, 199. At 499 by 249 the same distances give 485 and 236.
	EXPECT_EQ(fBar->Frame(), BRect(0, 186, 385, 199));
	EXPECT_EQ(fBar->Text(), nullptr);
	fWindow->ResizeTo(499, 249);
	EXPECT_EQ(fBar->Frame(), BRect(0, 236, 485, 249));
	fWindow->Unlock();
}

TEST_F(StatusBarTest, HistoryKeepsOneEntryPerTextAndPostsTheChoice)
{
	fWindow->Lock();
	fBar->AddEntryInMenu(strdup("/pub"));
	fBar->AddEntryInMenu(strdup("/pub/linux"));
	fBar->AddEntryInMenu(strdup("/pub"));
	EXPECT_EQ(fBar->History()->CountItems(), 2);
	fBar->SetText("/pub/linux");
	EXPECT_STREQ(fBar->Text(), "/pub/linux");
	fWindow->Unlock();

	PopUpScript script;
	// The answers serve the clicks in order: the first menu gets the choice, the second is
	// dismissed.
	script.Choose("/pub/linux");
	script.Dismiss();
	fInput->Click(BPoint(40, 192));
	ASSERT_TRUE(fInput->Sync());
	ASSERT_TRUE(WaitForCondition([this] { return Codes38().size() == 1; }));
	for (const BMessage& message : Codes38()) {
		const char* text = nullptr;
		ASSERT_EQ(message.FindString("prompt", &text), B_OK);
		EXPECT_STREQ(text, "/pub/linux");
	}
	fInput->Click(BPoint(40, 192));
	ASSERT_TRUE(fInput->Sync());
	ASSERT_TRUE(fInput->Sync());
	// Both menus were shown, yet the count stays at one because the dismissed one posts nothing.
	EXPECT_EQ(Codes38().size(), 1u);
	EXPECT_EQ(script.Shown().size(), 2u);
	EXPECT_EQ(script.Shown()[0], "/pub|/pub/linux");
}

TEST_F(StatusBarTest, AnEmptyHistoryPostsNothing)
{
	PopUpScript script;
	script.Dismiss();
	fInput->Click(BPoint(40, 192));
	ASSERT_TRUE(fInput->Sync());
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(Codes38().empty());
}

}  // namespace
