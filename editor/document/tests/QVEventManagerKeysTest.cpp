// The event manager's key commands on the selected objects of the current
// layer, and the group of "Move" steps a key release records.
#include <gtest/gtest.h>

#include <cmath>

#include "EventFixture.h"

using namespace document_test;

namespace {

// Sends key strings to the event manager and checks what they do to boxes on the current layer:
// move, resize, scale, turn, switch handles, step the selection and delete. A test adds boxes with
// AddBox, puts them into an object mode, and types. Type sends a press followed by its release,
// and both matter: presses move the objects at once, while the undo steps for the movement are
// recorded on the release. Tests that look at the undo stack therefore take its size beforehand
// and compare.
const char kRight[] = "\x1d";
const char kUp[] = "\x1e";
// Pi / 180: Rotation is compared in radians, while the cases are written in degrees.
const double kDegree = 0.017453292519943295;

class KeysTest : public EventTest {
protected:
	// Without the KeyUp, a movement would stay unrecorded and run into that of the next key.
	void Type(const char* keys, uint32 modifiers = 0)
	{
		fEvents->KeyDown(keys, modifiers, 0);
		fEvents->KeyUp(keys, modifiers, 0);
	}
};


TEST_F(KeysTest, ArrowsMoveSelectedObjectsAndControlResizes)
{
	BoxObject* selected = AddBox(QVRect<double>(10, 10, 30, 30));
	BoxObject* distorted = AddBox(QVRect<double>(50, 10, 70, 30));
	BoxObject* idle = AddBox(QVRect<double>(90, 10, 110, 30));
	selected->SetObjectMode(8, false);
	// In mode 16 a box does not follow the arrows, though it does react to the scaling keys and to
	// Delete.
	distorted->SetObjectMode(16, false);

	Type(kRight);
	EXPECT_DOUBLE_EQ(selected->BoundingBox().left, 11);
	EXPECT_DOUBLE_EQ(distorted->BoundingBox().left, 50);
	EXPECT_DOUBLE_EQ(idle->BoundingBox().left, 90);
	Type(kRight, B_SHIFT_KEY);
	// Shift makes the step 8 instead of 1: 11 + 8 = 19.
	EXPECT_DOUBLE_EQ(selected->BoundingBox().left, 19);

	const QVRect<double> before = selected->BoundingBox();
	Type(kUp, B_CONTROL_KEY);
	const QVRect<double> after = selected->BoundingBox();
	// Control with Up takes 1 off the height and leaves the width alone.
	EXPECT_DOUBLE_EQ(after.bottom - after.top, before.bottom - before.top - 1);
	EXPECT_DOUBLE_EQ(after.right - after.left, before.right - before.left);
}


TEST_F(KeysTest, FivePressesAndAReleaseAreOneUndoGroup)
{
	BoxObject* box = AddBox(QVRect<double>(10, 10, 30, 30));
	box->SetObjectMode(8, false);
	const int32 steps = Undo()->UndoStackSize();
	for (int32 i = 0; i < 5; i++)
		fEvents->KeyDown(kRight, 0, 0);
	// Merged repeats in one key string count each.
	fEvents->KeyDown("\x1d\x1d", 0, 0);
	// The box has already moved, but nothing is on the stack until the key is released.
	EXPECT_EQ(Undo()->UndoStackSize(), steps);
	fEvents->KeyUp(kRight, 0, 0);
	// Five single presses and two in one string: 10 + 5 + 2 = 17.
	EXPECT_DOUBLE_EQ(box->BoundingBox().left, 17);
	ASSERT_GT(Undo()->UndoStackSize(), steps);
	// The group may hold more than one entry; each has to carry the same name.
	for (int32 i = steps; i < Undo()->UndoStackSize(); i++)
		EXPECT_STREQ(Undo()->UndoNameAt(i), "Move");
	EXPECT_GE(fDispatcher.objects.record.Count('oPOS'), 1);

	Undo()->UndoLast();
	// One undo takes back the whole group, all seven steps, and not just the last of them.
	EXPECT_EQ(Undo()->UndoStackSize(), steps);
	EXPECT_DOUBLE_EQ(box->BoundingBox().left, 10);
}


TEST_F(KeysTest, HHalvesAndShiftHDoublesAboutTheCentre)
{
	BoxObject* box = AddBox(QVRect<double>(0, 0, 100, 50));
	box->SetObjectMode(8, false);
	Type("h");
	QVRect<double> half = box->BoundingBox();
	// The centre (50, 25) stays put: the width goes from 100 to 50 and spans 25 to 75, the height
	// from 50 to 25 and spans 12.5 to 37.5.
	EXPECT_DOUBLE_EQ(half.left, 25);
	EXPECT_DOUBLE_EQ(half.top, 12.5);
	EXPECT_DOUBLE_EQ(half.right, 75);
	EXPECT_DOUBLE_EQ(half.bottom, 37.5);
	// Brings back the 100 x 50 box, so that doubling starts from the same size.
	Undo()->UndoLast();

	// Mode 16 scales too.
	box->SetObjectMode(16, false);
	Type("H", B_SHIFT_KEY);
	QVRect<double> twice = box->BoundingBox();
	// 200 x 100 about the same centre (50, 25) gives -50 to 150 and -25 to 75.
	EXPECT_DOUBLE_EQ(twice.left, -50);
	EXPECT_DOUBLE_EQ(twice.top, -25);
	EXPECT_DOUBLE_EQ(twice.right, 150);
	EXPECT_DOUBLE_EQ(twice.bottom, 75);
}


TEST_F(KeysTest, ZAndXTurnByOneOrEightDegrees)
{
	BoxObject* box = AddBox(QVRect<double>(0, 0, 100, 50));
	box->SetObjectMode(8, false);
	struct Case {
		const char* key;
		uint32 modifiers;
		double degrees;
	} cases[] = {
		{"z", 0, 1}, {"Z", B_SHIFT_KEY, 8}, {"x", 0, -1}, {"X", B_SHIFT_KEY, -8},
	};
	for (const Case& c : cases) {
		// The turns add up on one box, so each case is measured from the angle just before it.
		const double before = box->Rotation();
		Type(c.key, c.modifiers);
		EXPECT_NEAR(box->Rotation() - before, c.degrees * kDegree, 1e-9)
			<< c.key;
	}
}


TEST_F(KeysTest, TSwitchesTheHandleSet)
{
	BoxObject* box = AddBox(QVRect<double>(0, 0, 100, 50));
	box->SetObjectMode(8, false);
	const int32 steps = Undo()->UndoStackSize();
	Type("t");
	EXPECT_EQ(box->ObjectMode(0), 16);
	Type("T", B_SHIFT_KEY);
	EXPECT_EQ(box->ObjectMode(0), 8);
	// Switching handles changes only the mode and is not a step of the history.
	EXPECT_EQ(Undo()->UndoStackSize(), steps);
}


TEST_F(KeysTest, TabWrapsAndSelectsTheFirstWhenNoneIs)
{
	BoxObject* boxes[] = {AddBox(QVRect<double>(0, 0, 10, 10)),
		AddBox(QVRect<double>(20, 0, 30, 10)),
		AddBox(QVRect<double>(40, 0, 50, 10))};
	const int32 clears = fWindow->clears;
	// No box is selected yet, so the first Tab picks the first one added.
	Type("\t");
	EXPECT_EQ(boxes[0]->ObjectMode(0), 8);
	EXPECT_GT(fWindow->clears, clears);
	// From box 0, Tab goes to 1, then 2, then wraps to 0. Each time the box left behind falls back
	// to mode 1, so just one stays selected.
	for (int32 next : {1, 2, 0}) {
		Type("\t");
		for (int32 i = 0; i < 3; i++)
			EXPECT_EQ(boxes[i]->ObjectMode(0), i == next ? 8 : 1);
	}
	// The bracket is closed on the Tab way out too.
	EXPECT_EQ(fRoot->InvalidateLevel(), 0);
}


TEST_F(KeysTest, DeleteRemovesEverySelectedObjectInOneGroup)
{
	BoxObject* a = AddBox(QVRect<double>(0, 0, 10, 10));
	BoxObject* b = AddBox(QVRect<double>(20, 0, 30, 10));
	AddBox(QVRect<double>(40, 0, 50, 10));
	a->SetObjectMode(8, false);
	b->SetObjectMode(16, false);
	// Drops the messages posted during the preparation, so that the count below comes from the
	// deletion.
	fWindow->posted.clear();
	const int32 steps = Undo()->UndoStackSize();
	Type("\x7f");
	EXPECT_EQ(fLayer->CountChildren(), 1);
	EXPECT_GE(fWindow->Posted('qvsn'), 1);
	// The window must let go of the removed objects as well, or its selection would still list
	// boxes that have left the layer.
	EXPECT_EQ(fWindow->SelectedCount(), 0);
	// Boxes in mode 8 and mode 16 were both removed; one undo has to bring both back.
	Undo()->UndoLast();
	EXPECT_EQ(Undo()->UndoStackSize(), steps);
	EXPECT_EQ(fLayer->CountChildren(), 3);
}


TEST_F(KeysTest, ObjectsInLocalEditingTakeTheKeys)
{
	BoxObject* editing = AddBox(QVRect<double>(0, 0, 10, 10), true);
	BoxObject* selected = AddBox(QVRect<double>(20, 0, 30, 10));
	editing->SetObjectMode(32, false);
	selected->SetObjectMode(8, false);
	// With a box in mode 32, KeyEvent declines the arrow, leaving it to the object being edited.
	EXPECT_FALSE(fEvents->KeyEvent(kRight, 0, 0));
	Type(kRight);
	EXPECT_EQ(editing->keys, kRight);
	// The other box is in mode 8 and would normally move to 21.
	EXPECT_DOUBLE_EQ(selected->BoundingBox().left, 20);
}


TEST_F(KeysTest, MalformedKeyStringsEndAtTheBadByte)
{
	BoxObject* box = AddBox(QVRect<double>(10, 10, 30, 30));
	box->SetObjectMode(8, false);
	// A stray continuation byte ends the string; a cut character too.
	Type("\x1d\x80\x1d");
	// Only the arrow before the bad byte counts: 10 + 1 = 11.
	EXPECT_DOUBLE_EQ(box->BoundingBox().left, 11);
	// 0xE2 opens a three-byte UTF-8 character, but only two bytes are there. The arrow ahead of it
	// still works.
	Type("\x1d\xe2\x82");
	EXPECT_DOUBLE_EQ(box->BoundingBox().left, 12);
	// A complete two-byte character that is no command is stepped over, and the arrow after it
	// moves the box to 13.
	Type("\xc3\xa9\x1d");
	EXPECT_DOUBLE_EQ(box->BoundingBox().left, 13);
}

} // namespace
