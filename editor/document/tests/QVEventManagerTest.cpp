// The event manager's pointer gestures: drawing with the real tool set,
// selecting by click, Command-click and rubber band, local editing by
// double click, dragging, and the marquee and lasso selections.
#include <gtest/gtest.h>

#include <cmath>

#include "Clipboard.h"
#include "EventFixture.h"
#include "QVBitmap.h"

using namespace document_test;

namespace {

// A mode counts as selected when a bit from 3 to 15 is set. Mode 8 (selected) and mode 32 (local
// editing) both pass, while the idle mode 1 gives 1 & 0xFFF8 = 0.
bool
Selected(QVObjectLayer* object)
{
	return (uint32(object->ObjectMode(0)) & 0xFFF8) != 0;
}


TEST_F(EventTest, DrawingARectangleMakesOneSelectedObjectWithOneStep)
{
	// Object numbers handed out before count, whatever they were for.
	fDocument->GetObjectID();
	fDocument->GetObjectID();
	const int32 before = Undo()->UndoStackSize();

	Gesture(QV_TOOL_RECTANGLE, Pt(10, 10), {Pt(20, 15), Pt(40, 30)},
		Pt(40, 30));

	ASSERT_EQ(fLayer->CountChildren(), 1);
	QVObjectLayer* object = static_cast<QVObjectLayer*>(fLayer->ChildAt(0));
	// Two numbers are taken above, so the rectangle gets 3. The ellipse further down gets 4,
	// because both kinds of object draw from the same counter.
	EXPECT_STREQ(object->Name(), "Rectangle_3");
	EXPECT_EQ(object->ObjectMode(0), 8);
	EXPECT_EQ(fEvents->ObjectUnderConstruction(), nullptr);
	EXPECT_EQ(Undo()->UndoStackSize(), before + 1);
	// The terminator mark on the newest step closes the group, so the single UndoLast at the end
	// takes away one whole drawing and leaves the other.
	EXPECT_TRUE(Undo()->UndoIsTerminatorAt(Undo()->UndoStackSize() - 1));
	EXPECT_EQ(fDispatcher.objects.record.Count('oADD'), 1);
	EXPECT_GE(fWindow->Posted('qvsn'), 1);
	EXPECT_EQ(fWindow->SelectedCount(), 1);
	EXPECT_TRUE(fDocument->IsModified());
	EXPECT_TRUE(fTools.IsSwapAuthorized());

	// The next drawing deselects the first and numbers on.
	Gesture(QV_TOOL_ELLIPSE, Pt(60, 10), {Pt(80, 40)}, Pt(80, 40));
	ASSERT_EQ(fLayer->CountChildren(), 2);
	EXPECT_STREQ(static_cast<QVObjectLayer*>(fLayer->ChildAt(1))->Name(),
		"Ellipse_4");
	// Mode 1 is the idle state: the rectangle stays in the layer but has lost its selection to the
	// ellipse.
	EXPECT_EQ(object->ObjectMode(0), 1);

	Undo()->UndoLast();
	EXPECT_EQ(fLayer->CountChildren(), 1);
}


TEST_F(EventTest, AnObjectThatIsNotValidLeavesNoTrace)
{
	const int32 steps = Undo()->UndoStackSize();
	// A text with nothing typed is not kept when the drawing is finished.
	Gesture(QV_TOOL_TEXT, Pt(10, 10), {}, Pt(10, 10));
	// Releasing the mouse does not end a text as it ends a rectangle. The object stays under
	// construction, and tool swapping stays blocked, until FinishObject is called.
	ASSERT_NE(fEvents->ObjectUnderConstruction(), nullptr);
	EXPECT_FALSE(fTools.IsSwapAuthorized());
	fEvents->FinishObject();

	EXPECT_EQ(fLayer->CountChildren(), 0);
	EXPECT_EQ(fEvents->ObjectUnderConstruction(), nullptr);
	EXPECT_EQ(Undo()->UndoStackSize(), steps);
	EXPECT_EQ(fDispatcher.objects.record.Count('oADD'), 0);
	EXPECT_TRUE(fTools.IsSwapAuthorized());
}


TEST_F(EventTest, KeysGoToTheTextBeingTyped)
{
	Gesture(QV_TOOL_TEXT, Pt(10, 10), {}, Pt(10, 10));
	fEvents->KeyDown("Hi", 0, 0);
	fEvents->KeyUp("Hi", 0, 0);
	EXPECT_NE(fEvents->ObjectUnderConstruction(), nullptr);
	// The newline finishes the text, whereas the release of the typed keys before it left the
	// object open. Because something was typed, the object is kept this time.
	fEvents->KeyDown("\n", 0, 0);
	EXPECT_EQ(fEvents->ObjectUnderConstruction(), nullptr);
	ASSERT_EQ(fLayer->CountChildren(), 1);
	EXPECT_STREQ(static_cast<QVObjectLayer*>(fLayer->ChildAt(0))->Name(),
		"Text_1");
}


TEST_F(EventTest, ClickSelectsAndShiftClickAdds)
{
	BoxObject* a = AddBox(QVRect<double>(10, 10, 30, 30));
	BoxObject* b = AddBox(QVRect<double>(50, 10, 70, 30));
	Gesture(QV_TOOL_VECTOR_SELECTION, Pt(20, 20), {}, Pt(20, 20));
	EXPECT_TRUE(Selected(a));
	EXPECT_FALSE(Selected(b));

	platform_set_modifiers(B_SHIFT_KEY);
	Gesture(QV_TOOL_VECTOR_SELECTION, Pt(60, 20), {}, Pt(60, 20));
	EXPECT_TRUE(Selected(a));
	EXPECT_TRUE(Selected(b));
	EXPECT_EQ(fEvents->CountSelectedObjects(), 2);
	// Box a was both added first and selected first, so this check holds for either order and does
	// not tell which of the two decides.
	EXPECT_EQ(fEvents->FirstSelectedObject(), a);
}


TEST_F(EventTest, ShiftRubberBandStillReplacesTheSelection)
{
	BoxObject* a = AddBox(QVRect<double>(10, 10, 30, 30));
	BoxObject* b = AddBox(QVRect<double>(50, 10, 70, 30));
	fEvents->Select(a, true);

	platform_set_modifiers(B_SHIFT_KEY);
	fTools.SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
	EXPECT_TRUE(fEvents->MouseDown(Pt(120.7, 80.2), 1, 1));
	// Shift keeps the selection while the band is drawn.
	EXPECT_TRUE(Selected(a));
	ASSERT_EQ(fWindow->tracking.size(), 1u);
	// The anchor handed to the window is cut to whole pixels: (120.7, 80.2) becomes (120, 80).
	EXPECT_EQ(fWindow->tracking[0], QVPoint<int32>(120, 80));
	fEvents->MouseUp(Pt(40, 5));
	// The test reports the end of the tracking itself, after the release. The rectangle runs from
	// the anchor to the release point and so has left > right and top > bottom. Put in order it
	// spans x 40 to 120 and y 5 to 80, which takes in b (50 to 70) and misses a, which ends at 30.
	fEvents->EndRectTracking(QVRect<double>(120, 80, 40, 5));
	EXPECT_FALSE(Selected(a));
	EXPECT_TRUE(Selected(b));
}


TEST_F(EventTest, AnEmptyRubberBandDeselectsAndPostsNothing)
{
	BoxObject* a = AddBox(QVRect<double>(10, 10, 30, 30));
	fEvents->Select(a, true);
	const size_t posts = fWindow->posted.size();
	// The band starts at x 100, well to the right of the box, so it hits nothing. The old
	// selection is still dropped, but the number of posted messages must stay as it was.
	fEvents->EndRectTracking(QVRect<double>(100, 50, 150, 90));
	EXPECT_FALSE(Selected(a));
	EXPECT_EQ(fWindow->posted.size(), posts);
}


TEST_F(EventTest, DoubleClickOnASelectedObjectEntersLocalEditing)
{
	BoxObject* local = AddBox(QVRect<double>(10, 10, 30, 30), true);
	BoxObject* other = AddBox(QVRect<double>(50, 10, 70, 30), true);
	// A press inside a selected object hits every selected object, so the
	// other one stays idle here.
	fEvents->Select(local, false);

	fTools.SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
	// The press returns false when it opens local editing, in contrast to the triple click below,
	// which returns true and starts a drag.
	EXPECT_FALSE(fEvents->MouseDown(Pt(20, 20), 1, 2));
	EXPECT_EQ(local->ObjectMode(0), 32);
	EXPECT_EQ(other->ObjectMode(0), 1);
	// Taken after the press, so that only the release which follows can change the count.
	const int32 releases = local->releases;
	fEvents->MouseUp(Pt(20, 20));
	// The release of the double click is ignored.
	EXPECT_EQ(local->releases, releases);

	// Keys now belong to the object in local editing.
	fEvents->KeyDown("\x1d", 0, 0);
	EXPECT_EQ(local->keys, "\x1d");
	// The left edge is still at 10, so the key reached the object without also shifting its box.
	EXPECT_EQ(local->BoundingBox().left, 10);

	// A triple click on a selected object drags it instead.
	fEvents->Select(other, true);
	EXPECT_TRUE(fEvents->MouseDown(Pt(60, 20), 1, 3));
	EXPECT_EQ(other->ObjectMode(0), 8);
	fEvents->MouseUp(Pt(60, 20));
}


TEST_F(EventTest, CommandClicksCycleThroughStackedObjects)
{
	BoxObject* bottom = AddBox(QVRect<double>(10, 10, 60, 60));
	BoxObject* middle = AddBox(QVRect<double>(20, 20, 70, 70));
	BoxObject* top = AddBox(QVRect<double>(30, 30, 80, 80));
	platform_set_modifiers(B_COMMAND_KEY);
	// The point (40, 40) lies inside all three boxes. Each Command-click goes one object further
	// down the stack, starting from the one added last, and the fourth click wraps round to the
	// top again.
	BoxObject* expected[] = {top, middle, bottom, top};
	for (BoxObject* object : expected) {
		Gesture(QV_TOOL_VECTOR_SELECTION, Pt(40, 40), {}, Pt(40, 40));
		EXPECT_TRUE(Selected(object));
		EXPECT_EQ(fEvents->CountSelectedObjects(), 1);
	}
}


TEST_F(EventTest, DraggingThreeObjectsRecordsOneMoveGroup)
{
	BoxObject* boxes[] = {AddBox(QVRect<double>(10, 10, 20, 20)),
		AddBox(QVRect<double>(30, 10, 40, 20)),
		AddBox(QVRect<double>(50, 10, 60, 20))};
	// With false the earlier boxes stay selected, which the drag below depends on: it presses on
	// the first box and expects all three to move.
	for (BoxObject* box : boxes)
		fEvents->Select(box, false);
	const int32 steps = Undo()->UndoStackSize();

	Gesture(QV_TOOL_VECTOR_SELECTION, Pt(15, 15),
		{Pt(20, 20), Pt(25, 30)}, Pt(25, 30));
	for (int32 i = 0; i < 3; i++) {
		// The pointer goes from (15, 15) to (25, 30), a shift of 10 and 15. The left edges 10, 30,
		// 50 become 20, 40, 60 and the tops go from 10 to 25.
		EXPECT_DOUBLE_EQ(boxes[i]->BoundingBox().left, 20 + 20 * i);
		EXPECT_DOUBLE_EQ(boxes[i]->BoundingBox().top, 25);
	}
	const int32 added = Undo()->UndoStackSize() - steps;
	// At least one step for each box; the exact number is left open. What matters is that each
	// added step is named Move and that only the last is a terminator, so one UndoLast reverts
	// them together.
	ASSERT_GE(added, 3);
	for (int32 i = steps; i < Undo()->UndoStackSize(); i++) {
		EXPECT_STREQ(Undo()->UndoNameAt(i), "Move");
		EXPECT_EQ(Undo()->UndoIsTerminatorAt(i),
			i == Undo()->UndoStackSize() - 1);
	}

	Undo()->UndoLast();
	EXPECT_EQ(Undo()->UndoStackSize(), steps);
	for (int32 i = 0; i < 3; i++) {
		EXPECT_DOUBLE_EQ(boxes[i]->BoundingBox().left, 10 + 20 * i);
		EXPECT_DOUBLE_EQ(boxes[i]->BoundingBox().top, 10);
	}
}


TEST_F(EventTest, MarqueeRectanglesAreNormalisedAndRepaintedOnePixelWider)
{
	struct Case {
		const char* what;
		uint32 modifiers;
		Pt from;
		Pt to;
		// The corners are cut to whole pixels and put in order, so (50.5, 40.9) to (10.2, 10.7)
		// gives 10, 10, 50, 40. With Control the distances 10 and 5 from the anchor (50, 50) are
		// applied to both sides, giving 40, 45, 60, 55. With Shift the longer distance, 20 against
		// 6, sets both sides and each keeps its direction, giving 30, 50, 50, 70.
		QVRect<int32> expected;
	} cases[] = {
		{"right to left, bottom to top", 0, Pt(50.5, 40.9), Pt(10.2, 10.7),
			QVRect<int32>(10, 10, 50, 40)},
		{"left to right", 0, Pt(10, 10), Pt(50, 40),
			QVRect<int32>(10, 10, 50, 40)},
		{"Control centres on the anchor", B_CONTROL_KEY, Pt(50, 50),
			Pt(60, 45), QVRect<int32>(40, 45, 60, 55)},
		{"Shift makes a square", B_SHIFT_KEY, Pt(50, 50), Pt(30, 56),
			QVRect<int32>(30, 50, 50, 70)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		fTools.SetSelectedTool(QV_TOOL_RECT_SELECTION, false);
		fEvents->MouseDown(c.from, 1, 1);
		EXPECT_EQ(fRoot->TemporarySelectionType(), 0);
		// A first hold without modifiers arms the constraints.
		fEvents->MouseHold(c.from, 1);
		platform_set_modifiers(c.modifiers);
		// Cleared so that the last entry read below comes from this hold and not from an earlier
		// step.
		fWindow->refreshed.clear();
		fEvents->MouseHold(c.to, 1);
		EXPECT_EQ(fRoot->SelectionRectangle(), c.expected);
		ASSERT_FALSE(fWindow->refreshed.empty());
		QVRect<int32> wider(c.expected.left - 1, c.expected.top - 1,
			c.expected.right + 1, c.expected.bottom + 1);
		// During the drag the repainted area has to cover the widened rectangle but may be larger.
		// After the release it must match exactly.
		EXPECT_EQ(fWindow->refreshed.back() & wider, wider);

		fWindow->refreshed.clear();
		fEvents->MouseUp(c.to);
		// Reset after the release, so that the release still sees the modifier, and before the
		// next case, whose first hold has to come without one.
		platform_set_modifiers(0);
		// A right edge below the left one marks that no rectangle is being drawn, just as the type
		// -1 does.
		EXPECT_EQ(fRoot->SelectionRectangle(), QVRect<int32>(1, 1, -1, -1));
		EXPECT_EQ(fRoot->TemporarySelectionType(), -1);
		ASSERT_FALSE(fWindow->refreshed.empty());
		EXPECT_EQ(fWindow->refreshed.back(), wider);
		QVBitmap* mask = fRoot->GetSelection();
		ASSERT_NE(mask, nullptr);
		EXPECT_TRUE(mask->ContainsAlpha(QVPoint<int32>(c.expected.left,
			c.expected.top)));
		// Without this the mask would remain for the next case. The second case presses at (10,
		// 10), inside the first one's mask, and would move that mask instead of drawing a new
		// marquee.
		fRoot->EraseSelection();
	}
}


TEST_F(EventTest, APressInsideTheMaskMovesItByWholePixels)
{
	Gesture(QV_TOOL_RECT_SELECTION, Pt(10, 10), {Pt(10, 10), Pt(30, 20)},
		Pt(30, 20));
	QVBitmap* mask = fRoot->GetSelection();
	ASSERT_NE(mask, nullptr);
	const QVRect<int32> before = mask->Frame();
	ASSERT_TRUE(before.IsValid());

	Gesture(QV_TOOL_RECT_SELECTION, Pt(15.2, 15.9), {Pt(20.9, 18.1)},
		Pt(20.9, 18.1));
	QVRect<int32> moved = before;
	// Both points are cut to whole pixels before they are subtracted: (20, 18) minus (15, 15) is
	// (5, 3). Cutting the raw difference (5.7, 2.2) would give (5, 2) instead.
	moved.OffsetBy(QVPoint<int32>(5, 3));
	EXPECT_EQ(mask->Frame(), moved);
	// The corner (30, 20) has moved to (35, 23), outside the old area, while (12, 12) was inside
	// it and now lies left of the new edge at 15.
	EXPECT_TRUE(mask->ContainsAlpha(QVPoint<int32>(35, 23)));
	EXPECT_FALSE(mask->ContainsAlpha(QVPoint<int32>(12, 12)));
	EXPECT_EQ(fRoot->SelectionRectangle(), QVRect<int32>(1, 1, -1, -1));
}


TEST_F(EventTest, ALassoSelectsTheAreaItEncloses)
{
	fTools.SetSelectedTool(QV_TOOL_LASSO_SELECTION, false);
	fEvents->MouseDown(Pt(60, 10), 1, 1);
	EXPECT_EQ(fRoot->TemporarySelectionType(), 3);
	// Drawn leftwards first.
	for (const Pt& p : {Pt(10, 10), Pt(10, 60), Pt(60, 60)})
		fEvents->MouseHold(p, 1);
	// The press adds the first point and each of the three holds one more. The release closes the
	// outline into a mask and empties the list.
	EXPECT_EQ(fRoot->FreeHandSelectionPointCount(), 4);
	fEvents->MouseUp(Pt(60, 60));
	EXPECT_EQ(fRoot->FreeHandSelectionPointCount(), 0);
	EXPECT_EQ(fRoot->TemporarySelectionType(), -1);
	QVBitmap* mask = fRoot->GetSelection();
	ASSERT_NE(mask, nullptr);
	EXPECT_TRUE(mask->ContainsAlpha(QVPoint<int32>(35, 35)));
	EXPECT_FALSE(mask->ContainsAlpha(QVPoint<int32>(100, 80)));
}


TEST_F(EventTest, ChangingTheCurrentLayerDeselectsTheOtherLayers)
{
	BoxObject* a = AddBox(QVRect<double>(10, 10, 30, 30));
	fEvents->Select(a, true);
	fRoot->NewLayer(fLayer, 0);
	QVUserLayer* second = static_cast<QVUserLayer*>(fRoot->ChildAt(1));
	// A new layer becomes current at once, both in the view's manager and in the tree, and the
	// selection in the old layer goes with the change.
	EXPECT_EQ(fEvents->CurrentLayer(), second);
	EXPECT_EQ(fRoot->CurrentUserLayer(), second);
	EXPECT_FALSE(Selected(a));

	// Drawing goes to the current layer; deleting it moves the view on.
	Gesture(QV_TOOL_RECTANGLE, Pt(10, 10), {Pt(40, 30)}, Pt(40, 30));
	EXPECT_EQ(second->CountChildren(), 1);
	fRoot->DeleteLayer(second, 0);
	EXPECT_EQ(fEvents->CurrentLayer(), fLayer);
}


TEST_F(EventTest, UndoingANewLayerMovesTheViewBackToALayerOfTheTree)
{
	fRoot->NewLayer(fLayer, 0);
	QVUserLayer* second = static_cast<QVUserLayer*>(fRoot->ChildAt(1));
	ASSERT_EQ(fEvents->CurrentLayer(), second);
	Undo()->UndoLast();
	ASSERT_EQ(fRoot->CountChildren(), 1);

	// The next gesture draws into the layer that is left, not into the one
	// the undo step keeps.
	Gesture(QV_TOOL_RECTANGLE, Pt(10, 10), {Pt(40, 30)}, Pt(40, 30));
	// The layer behind second may be gone by now, so the checks compare with fLayer and must not
	// read through that pointer.
	EXPECT_EQ(fEvents->CurrentLayer(), fLayer);
	EXPECT_EQ(fRoot->CurrentUserLayer(), fLayer);
	// (The new step dropped the redo history and the layer with it.)
	EXPECT_EQ(fLayer->CountChildren(), 1);
}


TEST_F(EventTest, PastingRecountsTheViewsSelection)
{
	BClipboard clipboard("vellumix-event-test");
	Gesture(QV_TOOL_RECTANGLE, Pt(10, 10), {Pt(40, 30)}, Pt(40, 30));
	Gesture(QV_TOOL_RECTANGLE, Pt(60, 10), {Pt(90, 30)}, Pt(90, 30));
	// Drawing the second rectangle deselected the first, so just one object is copied. Pasting
	// then brings the layer from two objects to three.
	fRoot->Copy(0, &clipboard);
	fRoot->SelectAll(0, nullptr);
	EXPECT_EQ(fWindow->SelectedCount(), 2);
	fRoot->Paste(0, Pt(5, 5), &clipboard);
	EXPECT_EQ(fLayer->CountChildren(), 3);
	// The pasted object replaces the two selected before it. A count that was not renewed would
	// still say 2.
	EXPECT_EQ(fWindow->SelectedCount(), 1);
}


TEST_F(EventTest, SelectAllAndDeselectAllGoThroughTheViewsManager)
{
	BoxObject* a = AddBox(QVRect<double>(10, 10, 30, 30));
	BoxObject* b = AddBox(QVRect<double>(50, 10, 70, 30));
	fWindow->posted.clear();
	fRoot->SelectAll(0, nullptr);
	EXPECT_TRUE(Selected(a));
	EXPECT_TRUE(Selected(b));
	// One notice covers the whole command, not one for each of the two objects.
	EXPECT_EQ(fWindow->Posted('qvsn'), 1);
	EXPECT_EQ(fWindow->SelectedCount(), 2);
	fRoot->DeselectAll(0);
	EXPECT_EQ(fEvents->CountSelectedObjects(), 0);

	// Nothing is selected at this point, so inverting has to select both boxes.
	fEvents->InvertSelection();
	EXPECT_TRUE(Selected(a));
	EXPECT_TRUE(Selected(b));
}

} // namespace
