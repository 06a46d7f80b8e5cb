// The splitter: argument rules, ratio and tab position limits, pane
// geometry per tab mode and lock mode on resizes, and a drag by the mouse
// that follows the pointer and posts the moved code once released.
#include <gtest/gtest.h>

#include "Framer.h"
#include "RecordingWindow.h"
#include "ShownWindowTest.h"

namespace {

TEST(FramerRules, ArgumentsAndSetters)
{
	Framer zero(BRect(0, 0, 300, 201), "split", B_FOLLOW_ALL_SIDES, 0, 3);
	EXPECT_EQ(zero.GetTabMode(), 4);
	EXPECT_EQ(zero.GetLockMode(), 1);
	Framer five(BRect(0, 0, 300, 201), "split", B_FOLLOW_ALL_SIDES, 3, 5);
	EXPECT_EQ(five.GetLockMode(), 5);
	five.SetLockMode(5);
	EXPECT_EQ(five.GetLockMode(), 5);
	five.SetLockMode(2);
	EXPECT_EQ(five.GetLockMode(), 2);
	five.SetLockMode(5);
	EXPECT_EQ(five.GetLockMode(), 2);
	five.SendMessageIfMoved(0);
	EXPECT_EQ(five.GetMessW(), 0u);
	five.SendMessageIfMoved(77);
	EXPECT_EQ(five.GetMessW(), 77u);
	five.SetTabSize(0);
	EXPECT_EQ(five.GetTabSize(), 7);
	// Ratio 1 asks for the whole height; the split stops where the second
	// pane would vanish (64 + 131 + 7 - 2).
	five.SetRatio(1.5f);
	EXPECT_EQ(five.GetTabPosition().y, 200);
	five.SetRatio(-0.2f);
	EXPECT_EQ(five.GetTabPosition().y, 0);
	// A split pushed past the top or left stops at 1, not 0.
	five.SetTabPosition(BPoint(-5, -5));
	EXPECT_EQ(five.GetTabPosition().y, 1);
}

TEST(FramerRules, PanesFollowTheSplit)
{
	struct Case {
		int tabMode;
		BRect view1, view2;
	} cases[] = {
		// The split starts at a third, 3 pixels to each side of it.
		{4, BRect(0, 0, 97, 201), BRect(103, 0, 300, 201)},
		{3, BRect(0, 0, 300, 64), BRect(0, 70, 300, 201)},
	};
	for (const Case& c : cases) {
		Framer split(BRect(0, 0, 300, 201), "split", B_FOLLOW_ALL_SIDES, c.tabMode, 1);
		EXPECT_EQ(split.GetView1()->Frame(), c.view1) << c.tabMode;
		EXPECT_EQ(split.GetView2()->Frame(), c.view2) << c.tabMode;
		EXPECT_EQ(split.GetRect2(), c.view2) << c.tabMode;
		split.SetTabPosition(BPoint(150, 100));
		if (c.tabMode == 3) {
			EXPECT_EQ(split.GetView1()->Frame().bottom, 97);
			EXPECT_EQ(split.GetView2()->Frame(), BRect(0, 103, 300, 201));
		} else {
			EXPECT_EQ(split.GetView1()->Frame().right, 147);
			EXPECT_EQ(split.GetView2()->Frame(), BRect(153, 0, 300, 201));
		}
		BView* pane = new BView(BRect(0, 0, 5, 5), "pane", B_FOLLOW_NONE, B_WILL_DRAW);
		split.SetView2(pane);
		EXPECT_EQ(split.GetView2(), pane);
		EXPECT_EQ(pane->Frame(), split.GetRect2());
		split.SetView1(nullptr);
		EXPECT_NE(split.GetView1(), nullptr);
	}
}

class FramerWindowTest : public ShownWindowTest {
protected:
	void Open(int tabMode, int lockMode)
	{
		fSession = new RecordingWindow(BRect(0, 0, 300, 201), "Split");
		fWindow = fSession;
		fSplit = new Framer(fWindow->Bounds(), "split", B_FOLLOW_ALL_SIDES, tabMode, lockMode);
		fWindow->AddChild(fSplit);
		ASSERT_TRUE(ShowWindow());
	}

	BRect Frame1()
	{
		fWindow->Lock();
		BRect frame = fSplit->GetView1()->Frame();
		fWindow->Unlock();
		return frame;
	}

	BRect Frame2()
	{
		fWindow->Lock();
		BRect frame = fSplit->GetView2()->Frame();
		fWindow->Unlock();
		return frame;
	}

	RecordingWindow* fSession = nullptr;
	Framer* fSplit = nullptr;
};

TEST_F(FramerWindowTest, ResizesPerLockMode)
{
	// Attached, the split follows the stored ratio 0.5.
	Open(3, 1);
	EXPECT_EQ(Frame1().bottom, 97);
	EXPECT_EQ(Frame2(), BRect(0, 103, 300, 201));
	fWindow->Lock();
	fWindow->ResizeTo(300, 301);
	fWindow->Unlock();
	ASSERT_TRUE(fInput->Sync());
	// Lock mode 1: the first pane keeps its height, the second takes the
	// whole change.
	EXPECT_EQ(Frame1().Height(), 97);
	EXPECT_EQ(Frame2().top, 103);
	EXPECT_EQ(Frame2().Height(), 301 - 97 - 7);

	fWindow->Lock();
	fSplit->SetLockMode(2);
	float second = fSplit->GetView2()->Frame().Height();
	fWindow->ResizeTo(300, 251);
	fWindow->Unlock();
	ASSERT_TRUE(fInput->Sync());
	EXPECT_EQ(Frame2().Height(), second);
	EXPECT_EQ(Frame2().bottom, 251);
}

TEST_F(FramerWindowTest, RatioModeKeepsTheShare)
{
	Open(4, 5);
	fWindow->Lock();
	fSplit->SetRatio(0.25f);
	// The ratio kept is the one of the split as drawn: the first pane's
	// width over the whole, (75 - 3) / 300.
	float ratio = fSplit->GetRatio();
	EXPECT_FLOAT_EQ(ratio, 72.0f / 300);
	fWindow->ResizeTo(600, 201);
	fWindow->Unlock();
	ASSERT_TRUE(fInput->Sync());
	fWindow->Lock();
	EXPECT_FLOAT_EQ(fSplit->GetTabPosition().x, ratio * 600);
	fWindow->Unlock();
	EXPECT_EQ(Frame2().left, 144 + 3);
}

TEST_F(FramerWindowTest, DragFollowsTheMouseAndPostsTheMovedCode)
{
	Open(3, 1);
	fSplit->SendMessageIfMoved(1234);
	BRect first = Frame1();
	BPoint grab(150, first.bottom + 3);
	fInput->MouseDown(grab);
	ASSERT_TRUE(fInput->Sync());
	fInput->MouseMoved(BPoint(150, 140), B_PRIMARY_MOUSE_BUTTON);
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(WaitForCondition([this] { return Frame1().bottom == 137; }));
	fInput->MouseUp(BPoint(150, 140));
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(WaitForCondition([this] { return fSession->Messages(1234).size() == 1; }));
	EXPECT_TRUE(WaitForCondition([this] { return !fSplit->IsDragging(); }));
	EXPECT_EQ(Frame2().top, 143);
}

TEST_F(FramerWindowTest, ClosingDuringADragStopsTheThread)
{
	Open(4, 1);
	BRect first = Frame1();
	fInput->MouseDown(BPoint(first.right + 3, 100));
	ASSERT_TRUE(fInput->Sync());
	EXPECT_TRUE(WaitForCondition([this] { return fSplit->IsDragging(); }));
	// TearDown quits the window with the button still held: the splitter
	// stops and joins its thread.
}

}  // namespace
