// The editor used as a person uses it: a new document from the New Document
// dialog, the rectangle tool from the tool bar, a rectangle dragged on the
// canvas, then Ctrl+Z and the Edit menu's Undo and Redo, each checked on the
// document.
#include "EditorJourney.h"


class DrawJourneyTest : public EditorJourney {};


TEST_F(DrawJourneyTest, CtrlZRemovesTheRectangleJustDrawn)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_EQ(0, Objects());
	ASSERT_TRUE(Draw(canvas, 0.25, 0.75));
	ASSERT_EQ(1, Objects());
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	EXPECT_EQ(0, Objects());
	// What was undone can be done again.
	EXPECT_TRUE(Enabled(window, "Redo"));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(1, Objects());
}


TEST_F(DrawJourneyTest, TheEditMenuUndoesAndRedoesRectangles)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.1, 0.4));
	ASSERT_TRUE(Draw(canvas, 0.6, 0.9));
	ASSERT_EQ(2, Objects());
	EXPECT_FALSE(Enabled(window, "Redo"));

	const std::string undo = NewestStep(window, "Undo");
	ASSERT_FALSE(undo.empty());
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Undo", undo}));
	EXPECT_EQ(1, Objects());
	ASSERT_TRUE(Enabled(window, "Redo"));
	const std::string redo = NewestStep(window, "Redo");
	ASSERT_FALSE(redo.empty());
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Redo", redo}));
	EXPECT_EQ(2, Objects());
	EXPECT_FALSE(Enabled(window, "Redo"));
}


// With nothing to undo the Edit menu still owns Ctrl+Z and Ctrl+Shift+Z:
// the canvas, whose Z key turns the selected object, never sees them.
TEST_F(DrawJourneyTest, CtrlZWithNothingToUndoLeavesTheSelectedObjectAlone)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.25, 0.75));
	ASSERT_EQ(1, Objects());
	const double rotation = SelectedRotation(window);
	ASSERT_FALSE(std::isnan(rotation));
	ASSERT_TRUE(user.ChooseMenu(window, {"Edit", "Purge Undo"}));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl));
	ASSERT_TRUE(user.Press('z', Journey::kCtrl | Journey::kShift));
	EXPECT_EQ(1, Objects());
	EXPECT_EQ(rotation, SelectedRotation(window));
	EXPECT_FALSE(Enabled(window, "Undo"));
}
