// The floating panel base: its buttons by state and edge, the state
// transitions, folding, snapping and docking, and the places kept in the
// preferences.
#include <gtest/gtest.h>

#include "Deskbar.h"
#include "PanelFixture.h"
#include "QVMessage.h"

namespace {

// Short names for the tables below. The values are joined with |, so a panel's shown buttons
// compare as one number.
const int32 FL = QV_PANEL_BUTTON_FLFT;
const int32 HL = QV_PANEL_BUTTON_HLFT;
const int32 FR = QV_PANEL_BUTTON_FRGH;
const int32 HR = QV_PANEL_BUTTON_HRGH;

} // namespace


TEST(PanelButtons, TableByStateEdgeAndMode)
{
	// An open panel has one button on the side away from its edge, and mode adds a second. The
	// narrow rows give both H buttons with mode on or off, a collapsed panel has one, and an
	// unknown state gets none.
	const struct {
		qv_panel_state state;
		qv_panel_position edge;
		bool mode;
		int32 buttons;
	} rows[] = {
		{QV_PANEL_OPEN, QV_PANEL_LEFT, false, FR},
		{QV_PANEL_OPEN, QV_PANEL_RIGHT, false, FL},
		{QV_PANEL_OPEN, QV_PANEL_LEFT, true, FR | HR},
		{QV_PANEL_OPEN, QV_PANEL_RIGHT, true, FL | HL},
		{QV_PANEL_NARROW, QV_PANEL_LEFT, true, HL | HR},
		{QV_PANEL_NARROW, QV_PANEL_RIGHT, false, HL | HR},
		{QV_PANEL_COLLAPSED, QV_PANEL_LEFT, false, FL},
		{QV_PANEL_COLLAPSED, QV_PANEL_RIGHT, true, FR},
		{qv_panel_state(7), QV_PANEL_LEFT, false, 0},
	};
	for (const auto& row : rows) {
		EXPECT_EQ(row.buttons, qv_panel_buttons(row.state, row.edge, row.mode))
			<< row.state << " " << row.edge << " " << row.mode;
	}
}


TEST(PanelSnap, NineSnapsTenDoesNot)
{
	// Both ends of a rectangle belong to it, so 100 to 199 is 100 pixels wide and the first free
	// column to its right is 200.
	const QVRect<int32> other(100, 100, 199, 199);
	const struct {
		QVRect<int32> candidate;
		QVRect<int32> result;
		bool x, y;
	} rows[] = {
		// Nine pixels right of the right edge: one pixel outside it, and
		// the tops, 5 apart, line up.
		{{208, 105, 257, 154}, {200, 100, 249, 149}, true, true},
		// Ten pixels: nothing.
		{{209, 120, 258, 169}, {209, 120, 258, 169}, false, false},
		// Nine left of the left edge, bottoms 4 apart.
		{{42, 145, 91, 194}, {50, 150, 99, 199}, true, true},
		// Below, within 9: one pixel under, lefts lined up.
		{{106, 208, 155, 257}, {100, 200, 149, 249}, true, true},
		// No overlap on the other axis: no snap at all.
		{{205, 300, 254, 349}, {205, 300, 254, 349}, false, false},
	};
	for (const auto& row : rows) {
		QVRect<int32> n = row.candidate;
		bool x = false, y = false;
		// The rectangle is moved in place and the two flags tell which axes were snapped. They are
		// also read on entry, which is why each row starts with both false.
		qv_panel_snap(n, other, x, y);
		EXPECT_EQ(row.result.left, n.left) << row.candidate.left;
		EXPECT_EQ(row.result.top, n.top) << row.candidate.left;
		// Snapping moves the rectangle and must not resize it, so the width is compared instead of
		// the right edge.
		EXPECT_EQ(row.result.right - row.result.left, n.right - n.left);
		EXPECT_EQ(row.x, x) << row.candidate.left;
		EXPECT_EQ(row.y, y) << row.candidate.left;
	}
	// An axis already taken is left alone.
	QVRect<int32> n(208, 105, 257, 154);
	// This is the first row's candidate, whose left would go to 200. With x marked as taken it
	// stays at 208.
	bool x = true, y = false;
	qv_panel_snap(n, other, x, y);
	EXPECT_EQ(208, n.left);
}


TEST(PanelSnap, ScreenEdges)
{
	const QVRect<int32> screen(0, 0, 1023, 767);
	QVRect<int32> n(9, 758, 108, 758 + 0);
	// The bottom is set to 760, 7 pixels above the last screen row, and the left is 9 in, so both
	// axes snap: left to 0 and bottom to 767.
	n.bottom = 760;
	qv_panel_snap_screen(n, screen, false, false);
	EXPECT_EQ(0, n.left);
	EXPECT_EQ(767, n.bottom);
	// One pixel decides: a left of 10 is out of reach and stays, while a top of 9 still goes to 0.
	QVRect<int32> far(10, 9, 109, 108);
	qv_panel_snap_screen(far, screen, false, false);
	EXPECT_EQ(10, far.left);
	EXPECT_EQ(0, far.top);
	QVRect<int32> taken(5, 5, 104, 104);
	// At 5 both axes would snap, but the flags say they are already taken. This lets a snap to
	// another panel win over the screen edge.
	qv_panel_snap_screen(taken, screen, true, true);
	EXPECT_EQ(5, taken.left);
	EXPECT_EQ(5, taken.top);
}


class PanelBaseTest : public PanelTest {};


TEST_F(PanelBaseTest, ButtonMaskLimitsTheButtons)
{
	TestPanel* none = Keep(new TestPanel(QV_PANEL_LEFT, true, 0));
	TestPanel* all = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 300));
	// From open, the panel docked left collapses and opens in turn, so its button goes FL, FR, FL,
	// FR. The panel with mask 0 gets the same codes and must never show a button.
	for (uint32 code : {'Frgh', 'Flft', 'Frgh', 'Flft'}) {
		Send(none, code);
		Send(all, code);
		// A panel handles messages in its own window thread, so its state is read with the window
		// locked.
		Locked(none, [&] { EXPECT_EQ(0, none->ShownButtons()); });
		Locked(all, [&] {
			const int32 shown = all->ShownButtons();
			EXPECT_TRUE(shown == FL || shown == FR) << shown;
		});
	}
}


TEST_F(PanelBaseTest, TransitionsModeOff)
{
	TestPanel* panel = Keep(new TestPanel(QV_PANEL_LEFT));
	const QVRect<int32> open = FrameOf(panel);
	Locked(panel, [&] {
		EXPECT_EQ(QV_PANEL_LEFT, panel->Position());
		EXPECT_EQ(FR, panel->ShownButtons());
		EXPECT_TRUE(panel->TitleShown());
	});
	Send(panel, 'Frgh');
	Locked(panel, [&] {
		EXPECT_EQ(QV_PANEL_COLLAPSED, panel->CurrentState());
		EXPECT_EQ(FL, panel->ShownButtons());
		EXPECT_FALSE(panel->TitleShown());
		EXPECT_TRUE(panel->SideBarShown());
		// The last frame keeps the width from before the collapse; opening again takes the size
		// from it.
		EXPECT_EQ(open.right - open.left, panel->LastFrame().right
			- panel->LastFrame().left);
	});
	Send(panel, 'Flft');
	Locked(panel, [&] {
		EXPECT_EQ(QV_PANEL_OPEN, panel->CurrentState());
		EXPECT_EQ(FR, panel->ShownButtons());
		EXPECT_TRUE(panel->TitleShown());
		EXPECT_FALSE(panel->SideBarShown());
		// With mode off, collapsing and reopening is not passed on to the subclass as a state
		// change.
		EXPECT_EQ(0, panel->changes);
	});
	const QVRect<int32> back = FrameOf(panel);
	EXPECT_EQ(open.right - open.left, back.right - back.left);
	EXPECT_EQ(open.bottom - open.top, back.bottom - back.top);
}


TEST_F(PanelBaseTest, TransitionsModeOn)
{
	// Each row starts from the state the row before it left on the same panel, so the order
	// matters. The code 'Flft' after a collapse goes back to narrow, not open, because narrow was
	// the last state.
	const struct {
		// Only picks which of the two panels gets the code. It is not the edge expected
		// afterwards: the last row for the left panel ends with FL and HL, the set the button
		// table gives for a right edge.
		qv_panel_position edge;
		uint32 code;
		qv_panel_state state;
		int32 buttons;
		bool title;
	} steps[] = {
		// Docked left: narrow, collapse from narrow, back to narrow, open.
		{QV_PANEL_LEFT, 'Hrgh', QV_PANEL_NARROW, HL | HR, true},
		{QV_PANEL_LEFT, 'Hrgh', QV_PANEL_COLLAPSED, FL, false},
		{QV_PANEL_LEFT, 'Flft', QV_PANEL_NARROW, HL | HR, true},
		{QV_PANEL_LEFT, 'Hlft', QV_PANEL_OPEN, FR | HR, true},
		// Open collapses with the outer button and comes back open.
		{QV_PANEL_LEFT, 'Frgh', QV_PANEL_COLLAPSED, FL, false},
		{QV_PANEL_LEFT, 'Frgh', QV_PANEL_OPEN, FL | HL, true},
		// Docked right.
		{QV_PANEL_RIGHT, 'Hlft', QV_PANEL_NARROW, HL | HR, true},
		{QV_PANEL_RIGHT, 'Hlft', QV_PANEL_COLLAPSED, FR, false},
		{QV_PANEL_RIGHT, 'Frgh', QV_PANEL_NARROW, HL | HR, true},
		{QV_PANEL_RIGHT, 'Hrgh', QV_PANEL_OPEN, FL | HL, true},
	};
	TestPanel* left = Keep(new TestPanel(QV_PANEL_LEFT, true));
	TestPanel* right = Keep(new TestPanel(QV_PANEL_RIGHT, true));
	Locked(left, [&] { EXPECT_EQ(FR | HR, left->ShownButtons()); });
	Locked(right, [&] {
		EXPECT_EQ(QV_PANEL_RIGHT, right->Position());
		EXPECT_EQ(FL | HL, right->ShownButtons());
	});
	for (const auto& step : steps) {
		TestPanel* panel = step.edge == QV_PANEL_LEFT ? left : right;
		// The panels are carried over from row to row, so changes are counted from here and not
		// from zero.
		const int32 before = panel->changes;
		Send(panel, step.code);
		Locked(panel, [&] {
			EXPECT_EQ(step.state, panel->CurrentState()) << step.code;
			EXPECT_EQ(step.buttons, panel->ShownButtons()) << step.code;
			EXPECT_EQ(step.title, panel->TitleShown()) << step.code;
			// The subclass hears of every open state, not of collapses.
			if (step.state != QV_PANEL_COLLAPSED) {
				EXPECT_EQ(before + 1, panel->changes);
				EXPECT_EQ(step.state, panel->lastChange);
			}
		});
	}
}


TEST_F(PanelBaseTest, DoubleClicksFoldSingleClicksDrag)
{
	TestPanel* panel = Keep(new TestPanel(QV_PANEL_LEFT));
	const QVRect<int32> open = FrameOf(panel);
	// Odd click counts start a drag, and MouseDown returns true for them. Each needs its MouseUp,
	// or the drag would still be going on in the next round.
	for (int32 clicks : {1, 3}) {
		Locked(panel, [&] {
			EXPECT_TRUE(panel->TitleGadget()->MouseDown(QVPoint<int32>(5, 5), 1,
				clicks));
			panel->TitleGadget()->MouseUp(QVPoint<int32>(5, 5));
		});
		// Lets the panel work through its queue first. A fold asked for by message would otherwise
		// be missed by the check that follows.
		ASSERT_TRUE(SyncLooper(panel));
		Locked(panel, [&] { EXPECT_FALSE(panel->IsFolded()) << clicks; });
	}
	// Even counts toggle the fold and start no drag, so no MouseUp is needed: 2 folds the panel
	// and 4, a second double click, unfolds it.
	for (int32 clicks : {2, 4}) {
		Locked(panel, [&] {
			EXPECT_FALSE(panel->TitleGadget()->MouseDown(QVPoint<int32>(5, 5),
				1, clicks));
		});
		ASSERT_TRUE(SyncLooper(panel));
		const QVRect<int32> frame = FrameOf(panel);
		Locked(panel, [&] {
			if (clicks == 2) {
				EXPECT_TRUE(panel->IsFolded());
				EXPECT_LT(frame.bottom - frame.top, open.bottom - open.top);
				// Being folded is kept apart from the state: the window gets shorter while the
				// panel still counts as open.
				EXPECT_EQ(QV_PANEL_OPEN, panel->CurrentState());
			} else {
				EXPECT_FALSE(panel->IsFolded());
				EXPECT_EQ(open.bottom - open.top, frame.bottom - frame.top);
			}
		});
	}
}


TEST_F(PanelBaseTest, SetStateAndContent)
{
	bool gone = false;
	TestPanel* off = Keep(new TestPanel(QV_PANEL_LEFT));
	TestPanel* on = Keep(new TestPanel(QV_PANEL_LEFT, true, 255, false, 300));
	Locked(off, [&] {
		// Without mode there is no narrow state to set, so the request is dropped and the panel
		// stays open with its one button.
		off->SetState(QV_PANEL_NARROW);
		EXPECT_EQ(QV_PANEL_OPEN, off->CurrentState());
		EXPECT_EQ(FR, off->ShownButtons());
	});
	Locked(on, [&] {
		on->SetState(QV_PANEL_NARROW);
		EXPECT_EQ(QV_PANEL_NARROW, on->CurrentState());
		EXPECT_EQ(HL | HR, on->ShownButtons());
		// Parts are shown by ApplyState only.
		EXPECT_EQ(0, on->changes);
		EXPECT_FALSE(on->SideBarShown());
	});
	Locked(off, [&] {
		off->SetContentControl(new SizedContent(60, 40, &gone));
		EXPECT_FALSE(gone);
		off->SetContentControl(new SizedContent(60, 40));
		// The flag turns true on the replacement, not before: the panel owns its content and frees
		// the old one when a new one is set.
		EXPECT_TRUE(gone);
	});
}


TEST_F(PanelBaseTest, TitlesShowWholeAtTheFont)
{
	// Titles the Tool Inspector takes from its tools, each longer than the
	// content is wide; the title draws them 2 pixels in from its edge.
	const char* const titles[] = {"Vector Selection Inspector",
		"Rectangle Bitmap Selection Inspector", "Text on Bezier Tool Inspector",
		"Bitmap brush tool Inspector"};
	TestPanel* panel = Keep(new TestPanel(QV_PANEL_LEFT));
	for (const char* title : titles) {
		Locked(panel, [&] {
			panel->SetTitle(title);
			QVControl* gadget = panel->TitleGadget();
			const QVRect<int32> frame = gadget->Frame();
			const int32 width = gadget->StringSize(title, nullptr, nullptr).x;
			// The text starts 2 pixels inside the frame and must end within it. A title 150 pixels
			// wide, for example, needs a right edge at least 152 beyond the left.
			EXPECT_LE(frame.left + 2 + width, frame.right) << title;
		});
	}
}


class PanelDockingTest : public PanelTest {};


TEST_F(PanelDockingTest, SnapsToListedVisiblePanelsBeforeTheScreen)
{
	QVList<BWindow*> list(nullptr, 16, 0, true);
	TestPanel* fixed = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 200));
	TestPanel* moving = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 500));
	// The moving panel is in the list it searches, so it has to pass over itself when it looks for
	// something to snap to.
	list.AddItem(fixed);
	list.AddItem(moving);
	Locked(fixed, [&] { fixed->SetWindowList(&list); });
	Locked(moving, [&] { moving->SetWindowList(&list); });
	DragTo(fixed, QVPoint<int32>(300, 200));
	const QVRect<int32> other = FrameOf(fixed);

	// Nine pixels right of the other panel: one pixel outside, tops lined
	// up; ten pixels: free.
	DragTo(moving, QVPoint<int32>(other.right + 9, other.top + 6));
	QVRect<int32> frame = FrameOf(moving);
	EXPECT_EQ(other.right + 1, frame.left);
	EXPECT_EQ(other.top, frame.top);
	DragTo(moving, QVPoint<int32>(other.right + 10, other.top + 40));
	frame = FrameOf(moving);
	EXPECT_EQ(other.right + 10, frame.left);
	EXPECT_EQ(other.top + 40, frame.top);

	// A panel near both the other panel and the screen edge goes to the
	// panel.
	DragTo(fixed, QVPoint<int32>(-(other.right - other.left) + 5, 200));
	const QVRect<int32> edge = FrameOf(fixed);
	ASSERT_EQ(5, edge.right);
	// An x of 8 is within reach of both the screen edge at 0 and the panel ending at 5. The panel
	// wins, which puts the left at 6.
	DragTo(moving, QVPoint<int32>(8, edge.top + 20));
	EXPECT_EQ(6, FrameOf(moving).left);

	// A hidden panel is not snapped to.
	Locked(fixed, [&] { fixed->Hide(); });
	// The same drag as before, so the changed result, 0 instead of 6, comes from the hidden panel
	// alone.
	DragTo(moving, QVPoint<int32>(8, edge.top + 20));
	EXPECT_EQ(0, FrameOf(moving).left);
	// The list is local to the test, so both panels have to let go of it before it is destroyed.
	Locked(fixed, [&] { fixed->SetWindowList(nullptr); });
	Locked(moving, [&] { moving->SetWindowList(nullptr); });
}


TEST_F(PanelDockingTest, TheTaskBarCountsLikeAPanel)
{
	QVList<BWindow*> list(nullptr, 16, 0, true);
	TestPanel* moving = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 300));
	list.AddItem(moving);
	Locked(moving, [&] { moving->SetWindowList(&list); });
	// The bar ends at row 24, so a panel dropped at 30 is 6 pixels below it and moves up to 25.
	// The screen's top is too far away to matter, as the second drag shows.
	const BRect bar(400, 0, 600, 24);
	platform_set_deskbar_frame(&bar);
	DragTo(moving, QVPoint<int32>(420, 30));
	EXPECT_EQ(25, FrameOf(moving).top);
	// The bar's frame is kept outside the panel, so it is cleared here, both for the second drag
	// and for later tests.
	platform_set_deskbar_frame(nullptr);
	DragTo(moving, QVPoint<int32>(420, 30));
	EXPECT_EQ(30, FrameOf(moving).top);
	Locked(moving, [&] { moving->SetWindowList(nullptr); });
}


TEST_F(PanelDockingTest, DocksAtTouchedEdgesOnly)
{
	TestPanel* panel = Keep(new TestPanel(QV_PANEL_RIGHT, false, 255, true));
	Locked(panel, [&] {
		EXPECT_EQ(QV_PANEL_RIGHT, panel->Position());
		// Of the two resize bars only the one away from the docked edge is shown. They change
		// places below, when the panel docks at the left.
		EXPECT_FALSE(panel->ResizeBar(0)->IsHidden());
		EXPECT_TRUE(panel->ResizeBar(1)->IsHidden());
	});
	// Released at x = 12: no edge touched, position and buttons kept.
	DragTo(panel, QVPoint<int32>(12, 300));
	EXPECT_EQ(12, FrameOf(panel).left);
	Locked(panel, [&] {
		EXPECT_EQ(QV_PANEL_RIGHT, panel->Position());
		EXPECT_EQ(FL, panel->ShownButtons());
	});
	// At x = 3 it snaps to 0 and docks left.
	DragTo(panel, QVPoint<int32>(3, 300));
	EXPECT_EQ(0, FrameOf(panel).left);
	Locked(panel, [&] {
		EXPECT_EQ(QV_PANEL_LEFT, panel->Position());
		EXPECT_EQ(FR, panel->ShownButtons());
		EXPECT_TRUE(panel->ResizeBar(0)->IsHidden());
		EXPECT_FALSE(panel->ResizeBar(1)->IsHidden());
	});
	// Wholly left of the screen: brought back and docked left.
	Locked(panel, [&] {
		// The base class is named so that the window is moved by QVWindow's own code. The panel is
		// then off the screen until CheckPosition puts it right.
		panel->QVWindow::MoveTo(-500, 300);
		panel->CheckPosition();
	});
	EXPECT_EQ(0, FrameOf(panel).left);
}


TEST_F(PanelDockingTest, RightDockedPanelGrowsToTheLeft)
{
	TestPanel* right = Keep(new TestPanel(QV_PANEL_RIGHT));
	TestPanel* left = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 400));
	for (TestPanel* panel : {right, left}) {
		const QVRect<int32> before = FrameOf(panel);
		Locked(panel, [&] {
			QVControl* content = panel->ContentControl();
			// Equal smallest and largest sizes fix the content at 160 by 80, which makes the panel
			// 40 pixels wider once the layout is redone.
			content->SetUserMinSize(QVPoint<int32>(160, 80));
			content->SetUserMaxSize(QVPoint<int32>(160, 80));
			panel->RootGroup()->ResetLayout(true, false);
		});
		const QVRect<int32> after = FrameOf(panel);
		if (panel == right) {
			// The docked edge stays put and the other one takes the whole change, so a panel at
			// the right of the screen does not grow out of it.
			EXPECT_EQ(before.right, after.right);
			EXPECT_EQ(before.left - 40, after.left);
		} else {
			EXPECT_EQ(before.left, after.left);
			EXPECT_EQ(before.right + 40, after.right);
		}
	}
}


TEST_F(PanelDockingTest, MoveRequest)
{
	TestPanel* panel = Keep(new TestPanel(QV_PANEL_LEFT));
	BMessage move('QVPm');
	move.AddInt32("x", 250);
	move.AddInt32("y", 260);
	Send(panel, move);
	EXPECT_EQ(250, FrameOf(panel).left);
	EXPECT_EQ(260, FrameOf(panel).top);

	// Without "y" nothing moves, but the loading flag is cleared.
	Locked(panel, [&] { panel->PanelLoadSettings("Nothing"); });
	BMessage half('QVPm');
	half.AddInt32("x", 100);
	panel->PostMessage(&half);
	ASSERT_TRUE(SyncLooper(panel));
	EXPECT_EQ(250, FrameOf(panel).left);
	Locked(panel, [&] { EXPECT_FALSE(panel->IsLoading()); });
}


class PanelPlacesTest : public PanelTest {};


TEST_F(PanelPlacesTest, CollapsedAtTheRightComesBack)
{
	TestPanel* first = Keep(new TestPanel(QV_PANEL_RIGHT));
	const QVRect<int32> open = FrameOf(first);
	Send(first, 'Flft');
	const QVRect<int32> collapsed = FrameOf(first);
	Locked(first, [&] {
		first->PanelSaveSettings("Test");
		// Saving under the same name again must replace the record and not add a second, and
		// saving "Other" must leave it alone. That is why the count is 1.
		first->PanelSaveSettings("Test");
		first->PanelSaveSettings("Other");
	});
	QVMessage* settings = qv_pref_settings->PrefPanelSettings();
	int32 count = 0;
	uint32 type = 0;
	settings->GetInfo("Test", &type, &count);
	EXPECT_EQ(1, count);

	// Built at the other edge, at another height and open, so what matches afterwards can only
	// come from the record. It is left unshown to let the loading be looked at halfway.
	TestPanel* second = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 50),
		false);
	Locked(second, [&] {
		second->PanelLoadSettings("Test");
		EXPECT_TRUE(second->IsLoading());
		EXPECT_EQ(QV_PANEL_COLLAPSED, second->CurrentState());
		EXPECT_EQ(QV_PANEL_RIGHT, second->Position());
		EXPECT_FALSE(second->TitleShown());
		EXPECT_EQ(FR, second->ShownButtons());
		EXPECT_TRUE(second->SideBarShown());
	});
	const QVRect<int32> frame = FrameOf(second);
	EXPECT_EQ(collapsed.left, frame.left);
	EXPECT_EQ(collapsed.top, frame.top);
	EXPECT_EQ(collapsed.right, frame.right);
	// The panel stays marked as loading until it is shown and has handled its messages, so the
	// flag is checked only after the sync.
	second->Show();
	ASSERT_TRUE(SyncLooper(second));
	Locked(second, [&] { EXPECT_FALSE(second->IsLoading()); });
	// Reopened, it takes its open size back.
	Send(second, 'Frgh');
	const QVRect<int32> reopened = FrameOf(second);
	// The collapsed frame was restored first, so the record must hold the open size as well for
	// the width to come back.
	EXPECT_EQ(open.right - open.left, reopened.right - reopened.left);
}


TEST_F(PanelPlacesTest, FoldedNarrowAndShift)
{
	TestPanel* first = Keep(new TestPanel(QV_PANEL_LEFT));
	const QVRect<int32> open = FrameOf(first);
	Send(first, 'cloz');
	Locked(first, [&] { first->PanelSaveSettings("Folded"); });

	TestPanel* folded = Keep(new TestPanel(QV_PANEL_LEFT, false, 255, false, 300),
		false);
	Locked(folded, [&] {
		folded->PanelLoadSettings("Folded");
		EXPECT_TRUE(folded->IsFolded());
		EXPECT_FALSE(folded->TitleGadget()->Parent()->ChildAt(0)->IsEnabled());
	});
	folded->Show();
	// The code 'cloz' toggles: it folded the first panel above and unfolds this one. The full
	// height shows that the record did not store the folded height as the panel's size.
	Send(folded, 'cloz');
	const QVRect<int32> unfolded = FrameOf(folded);
	EXPECT_EQ(open.bottom - open.top, unfolded.bottom - unfolded.top);

	// A narrow record on a panel without mode is applied all the same.
	QVMessage record('panl');
	record.AddInt32("QVGP:state", QV_PANEL_NARROW);
	record.AddInt32("QVGP:last_state", QV_PANEL_OPEN);
	record.AddBool("QVGP:minimize", false);
	record.AddInt32("QVGP:position", QV_PANEL_LEFT);
	// Works on a copy of all settings and sets it back whole, so the "Folded" record survives and
	// can be asked for again at the end.
	QVMessage settings(*qv_pref_settings->PrefPanelSettings());
	settings.AddMessage("Narrow", &record);
	qv_pref_settings->SetPrefPanelSettings(settings);
	TestPanel* narrow = Keep(new TestPanel(QV_PANEL_LEFT), false);
	const QVRect<int32> built = FrameOf(narrow);
	Locked(narrow, [&] {
		narrow->PanelLoadSettings("Narrow");
		EXPECT_EQ(QV_PANEL_NARROW, narrow->CurrentState());
		// These are the buttons the table gives for narrow without looking at mode, so the panel
		// can leave a state that SetState would have refused it.
		EXPECT_EQ(HL | HR, narrow->ShownButtons());
		EXPECT_FALSE(narrow->SideBarShown());
		// Restoring a state is not reported to the subclass, unlike a change made with the
		// buttons.
		EXPECT_EQ(0, narrow->changes);
	});
	// Without frames the place is not applied.
	EXPECT_EQ(built.left, FrameOf(narrow).left);
	EXPECT_EQ(built.top, FrameOf(narrow).top);

	// Shift held: nothing is read and nothing is posted.
	platform_set_modifiers(B_SHIFT_KEY | B_LEFT_SHIFT_KEY);
	TestPanel* reset = Keep(new TestPanel(QV_PANEL_LEFT), false);
	Locked(reset, [&] {
		// The "Folded" record is still there and would fold the panel, as it did above. Finding it
		// unfolded shows that the held key made the load skip it.
		reset->PanelLoadSettings("Folded");
		EXPECT_FALSE(reset->IsFolded());
		EXPECT_FALSE(reset->IsLoading());
	});
}
