// Objects on the canvas: the knob and outline tables, the knob and hit tests,
// the cursor blocks, and dragging (moving, turning, resizing, distorting).
#include <gtest/gtest.h>

#include <cmath>

#include "AppDefs.h"
#include "LayerTestSupport.h"
#include "QVObjectLayer.h"
#include "QVUserLayer.h"

using layer_test::TestRoot;

namespace {

typedef QVPoint<double> Pt;

// A root whose knobs have the half-size the test asks for.
class KnobRoot : public TestRoot {
public:
	double KnobSize() override { return knob; }
	double knob = 3.0;
};

// An object whose natural box is given by the test and that answers the
// editing questions as told.
class FrameObject : public QVObjectLayer {
public:
	FrameObject(int32 id, bool resize, bool rotation)
		: QVObjectLayer(id, "Frame", 0), fResize(resize), fRotation(rotation) {}

	bool SupportsResize() override { return fResize; }
	bool SupportsRotation() override { return fRotation; }

	void AskBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
		Pt& rightBottom, Pt& leftBottom, Pt&, double&) override
	{
		position = fCentre;
		leftTop = fLeftTop;
		rightTop = Pt(fRightBottom.x, fLeftTop.y);
		rightBottom = fRightBottom;
		leftBottom = Pt(fLeftTop.x, fRightBottom.y);
	}

	void SetNatural(Pt centre, Pt leftTop, Pt rightBottom)
	{
		fCentre = centre;
		fLeftTop = leftTop;
		fRightBottom = rightBottom;
	}

	Pt Shown(Pt q)
	{
		const Pt r = Center() + RotationVector();
		const double a = Rotation();
		const double dx = q.x - r.x;
		const double dy = q.y - r.y;
		return Pt(r.x + dx * std::cos(a) + dy * std::sin(a),
			r.y - dx * std::sin(a) + dy * std::cos(a));
	}

	Pt ShownCorner(int32 i)
	{
		const Pt corners[] = {LeftTopVector(), RightTopVector(),
			RightBottomVector(), LeftBottomVector()};
		return Shown(Center() + corners[i]);
	}

	bool AllFinite()
	{
		const Pt points[] = {Center(), LeftTopVector(), RightTopVector(),
			RightBottomVector(), LeftBottomVector(), RotationVector()};
		for (const Pt& p : points) {
			if (!std::isfinite(p.x) || !std::isfinite(p.y))
				return false;
		}
		return std::isfinite(Rotation());
	}

private:
	bool fResize;
	bool fRotation;
	Pt fCentre = Pt(100, 100);
	Pt fLeftTop = Pt(-50, -50);
	Pt fRightBottom = Pt(50, 50);
};

class ObjectEditingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		platform_set_modifiers(0);
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
		object = Add(3, true, true);
	}

	void TearDown() override { platform_set_modifiers(0); }

	FrameObject* Add(int32 id, bool resize, bool rotation,
		Pt centre = Pt(100, 100), Pt leftTop = Pt(-50, -50),
		Pt rightBottom = Pt(50, 50))
	{
		FrameObject* added = new FrameObject(id, resize, rotation);
		added->SetNatural(centre, leftTop, rightBottom);
		user->AddChild(added, false);
		added->SetObjectMode(QV_OBJECT_IDLE, true);
		return added;
	}

	void Select(QVObjectLayer* which, qv_object_mode mode = QV_OBJECT_SELECTED)
	{
		which->SetObjectMode(mode, true);
	}

	// One drag: press, the holds in order, release.
	void Drag(QVObjectLayer* which, Pt from, std::initializer_list<Pt> holds)
	{
		which->MouseDown(from, 1, 1, 0);
		for (const Pt& hold : holds)
			which->MouseHold(hold, 1, 0);
		which->MouseUp(*(holds.end() - 1), 0);
	}

	KnobRoot root;
	QVUserLayer* user;
	FrameObject* object;
};


void
ExpectPoint(Pt expected, Pt actual, double tolerance = 1e-9)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance);
	EXPECT_NEAR(expected.y, actual.y, tolerance);
}


TEST_F(ObjectEditingTest, KnobTableAndOutlineOfTheWorkedExample)
{
	Select(object);
	QVList<Pt> knobs = object->GetKnobTab();
	const Pt expected[] = {Pt(47, 47), Pt(153, 47), Pt(153, 153),
		Pt(47, 153), Pt(100, 47), Pt(153, 100), Pt(100, 153), Pt(47, 100)};
	ASSERT_EQ(8, knobs.CountItems());
	for (int32 i = 0; i < 8; i++)
		ExpectPoint(expected[i], knobs.ItemAt(i));

	QVList<QVRect<double> > outline = object->GetOutline();
	ASSERT_EQ(6, outline.CountItems());
	const QVRect<double> segments[] = {QVRect<double>(50, 50, 150, 50),
		QVRect<double>(150, 50, 150, 150), QVRect<double>(150, 150, 50, 150),
		QVRect<double>(50, 150, 50, 50), QVRect<double>(97, 97, 103, 103),
		QVRect<double>(97, 103, 103, 97)};
	for (int32 i = 0; i < 6; i++) {
		QVRect<double> s = outline.ItemAt(i);
		ExpectPoint(Pt(segments[i].left, segments[i].top), Pt(s.left, s.top));
		ExpectPoint(Pt(segments[i].right, segments[i].bottom),
			Pt(s.right, s.bottom));
	}
	EXPECT_EQ(QVRect<double>(1, 1, -1, -1), outline.ItemAt(6));
	EXPECT_EQ(0, object->GetHandleTab().CountItems());

	object->ModifyRotation(M_PI / 2);
	ExpectPoint(Pt(47, 153), object->GetKnobTab().ItemAt(0));
}


TEST_F(ObjectEditingTest, KnobsOnlyForTheOneSelectedVisibleResizableObject)
{
	FrameObject* other = Add(4, true, true, Pt(300, 300));
	Select(object);
	Select(other);
	EXPECT_EQ(0, object->GetKnobTab().CountItems());
	EXPECT_EQ(0, other->GetKnobTab().CountItems());
	EXPECT_EQ(4, object->GetOutline().CountItems());

	other->SetObjectMode(QV_OBJECT_IDLE, true);
	object->Hide(true);
	EXPECT_EQ(0, object->GetKnobTab().CountItems());
	EXPECT_EQ(0, object->GetOutline().CountItems());
	object->Hide(false);

	FrameObject* rigid = Add(5, false, false, Pt(500, 500));
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	Select(rigid);
	EXPECT_EQ(0, rigid->GetKnobTab().CountItems());
	EXPECT_EQ(4, rigid->GetOutline().CountItems());
}


TEST_F(ObjectEditingTest, KnobCodesInPriorityOrder)
{
	Select(object);
	struct Case {
		Pt point;
		qv_knob_type code;
	} cases[] = {
		{Pt(47, 47), QV_KNOB_LEFT_TOP}, {Pt(44, 44), QV_KNOB_LEFT_TOP},
		{Pt(50, 50), QV_KNOB_LEFT_TOP}, {Pt(153, 47), QV_KNOB_RIGHT_TOP},
		{Pt(153, 153), QV_KNOB_RIGHT_BOTTOM},
		{Pt(47, 153), QV_KNOB_LEFT_BOTTOM}, {Pt(100, 47), QV_KNOB_TOP},
		{Pt(153, 100), QV_KNOB_RIGHT}, {Pt(100, 153), QV_KNOB_BOTTOM},
		{Pt(47, 100), QV_KNOB_LEFT}, {Pt(100, 100), QV_KNOB_ROTATION_CENTER},
		{Pt(60, 60), QV_KNOB_INSIDE},
		// The inside is shifted by k / 3 towards the lower right.
		{Pt(50.5, 70), QV_KNOB_ROTATE}, {Pt(150.5, 70), QV_KNOB_INSIDE},
		// The band reaches 2 + k beyond the box.
		{Pt(70, 45.5), QV_KNOB_ROTATE}, {Pt(70, 44.9), QV_KNOB_NONE},
		{Pt(300, 300), QV_KNOB_NONE},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(test.code, object->GetKnob(test.point))
			<< test.point.x << ", " << test.point.y;
	}
	// Offsets: a knob's anchor minus the point; the inside the point minus
	// the centre.
	object->GetKnob(Pt(44, 44));
	ExpectPoint(Pt(6, 6), object->KnobOffset());
	object->GetKnob(Pt(60, 70));
	ExpectPoint(Pt(-40, -30), object->MoveOffset());

	// A turned object is tested in its unturned frame.
	object->ModifyRotation(M_PI / 2);
	EXPECT_EQ(QV_KNOB_LEFT_TOP, object->GetKnob(Pt(47, 153)));
}


TEST_F(ObjectEditingTest, KnobCodesOfRotationOnlyAndRigidObjects)
{
	FrameObject* turnOnly = Add(4, false, true, Pt(300, 100));
	Select(turnOnly);
	EXPECT_EQ(QV_KNOB_ROTATE, turnOnly->GetKnob(Pt(247, 247 - 200)));
	EXPECT_EQ(QV_KNOB_ROTATION_CENTER, turnOnly->GetKnob(Pt(300, 100)));
	EXPECT_EQ(QV_KNOB_INSIDE, turnOnly->GetKnob(Pt(260, 100)));

	turnOnly->SetObjectMode(QV_OBJECT_IDLE, true);
	FrameObject* rigid = Add(5, false, false, Pt(500, 100));
	Select(rigid);
	EXPECT_EQ(QV_KNOB_NONE, rigid->GetKnob(Pt(447, 47)));
	EXPECT_EQ(QV_KNOB_INSIDE, rigid->GetKnob(Pt(500, 100)));
	EXPECT_EQ(QV_KNOB_NONE, rigid->GetKnob(Pt(449, 60)));
}


TEST_F(ObjectEditingTest, SeveralSelectedAnswerInsideWithOwnMoveOffset)
{
	FrameObject* other = Add(4, true, true, Pt(300, 100));
	Select(object);
	Select(other);
	// Inside the other object: this object answers 1 and measures the move
	// offset from its own centre.
	EXPECT_EQ(QV_KNOB_INSIDE, object->GetKnob(Pt(310, 90)));
	ExpectPoint(Pt(210, -10), object->MoveOffset());
	// No knob code while two are selected; a point just inside the left edge
	// (within the k / 3 shift) is still inside this object's own box.
	EXPECT_EQ(QV_KNOB_NONE, object->GetKnob(Pt(47, 47)));
	EXPECT_EQ(QV_KNOB_INSIDE, object->GetKnob(Pt(50.5, 70)));

	// Without the object being selected, but one other selected: its own
	// knobs are tested.
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	EXPECT_EQ(QV_KNOB_LEFT_TOP, object->GetKnob(Pt(47, 47)));
}


TEST(QVObjectCursorTest, BlocksAndTypesOutsideTheTable)
{
	for (qv_cursor_type type = 1; type <= 7; type++) {
		const uint8* block = qv_object_cursor(type);
		ASSERT_NE(nullptr, block);
		EXPECT_EQ(16, block[0]);
		EXPECT_EQ(1, block[1]);
		EXPECT_EQ(7, block[2]);
		EXPECT_EQ(7, block[3]);
		// Every colour bit lies under the mask; some pixels are transparent.
		bool transparent = false;
		for (int32 i = 0; i < 32; i++) {
			EXPECT_EQ(0, block[4 + i] & ~block[36 + i]);
			transparent = transparent || block[36 + i] != 0xff;
		}
		EXPECT_TRUE(transparent);
	}
	EXPECT_EQ(nullptr, qv_object_cursor(0));
	EXPECT_EQ(nullptr, qv_object_cursor(8));
	EXPECT_EQ(nullptr, qv_object_cursor(-1));
	// Without an application a cursor change has nowhere to go.
	QVObjectLayer object(1, "Cursor", 0);
	object.SetCursor(qv_cursor_type(8));
	object.SetCursor(qv_cursor_type(-1));
	object.SetCursor(QV_CURSOR_MOVING);
	object.SetCursor(QV_CURSOR_TOOL);
}


TEST(QVObjectHitTest, PointInPolygon)
{
	QVList<Pt> square(Pt(0, 0), 16);
	square.AddItem(Pt(0, 0));
	square.AddItem(Pt(10, 0));
	square.AddItem(Pt(10, 10));
	square.AddItem(Pt(0, 10));
	struct Case {
		Pt point;
		bool inside;
	} cases[] = {
		{Pt(5, 5), true}, {Pt(10, 5), true}, {Pt(5, 10), true},
		{Pt(10, 10), true}, {Pt(0, 5), false}, {Pt(5, 0), false},
		{Pt(0, 0), false}, {Pt(10, 0), false}, {Pt(0, 10), false},
		{Pt(11, 5), false}, {Pt(-1, 5), false},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(test.inside, QVObjectLayer::PointInPoly(test.point, square))
			<< test.point.x << ", " << test.point.y;
	}
	EXPECT_EQ(4, square.CountItems());
	EXPECT_FALSE(QVObjectLayer::PointInPoly(Pt(0, 0),
		QVList<Pt>(Pt(0, 0), 16)));

	// A bow-tie: both triangles are inside, the crossing region between the
	// wings outside.
	QVList<Pt> bowTie(Pt(0, 0), 16);
	bowTie.AddItem(Pt(0, 0));
	bowTie.AddItem(Pt(10, 10));
	bowTie.AddItem(Pt(10, 0));
	bowTie.AddItem(Pt(0, 10));
	EXPECT_TRUE(QVObjectLayer::PointInPoly(Pt(2, 5), bowTie));
	EXPECT_TRUE(QVObjectLayer::PointInPoly(Pt(8, 5), bowTie));
	EXPECT_FALSE(QVObjectLayer::PointInPoly(Pt(5, 2), bowTie));
	EXPECT_FALSE(QVObjectLayer::PointInPoly(Pt(5, 8), bowTie));
}


TEST(QVObjectHitTest, IsAround)
{
	EXPECT_TRUE(QVObjectLayer::IsAround(Pt(3, 4), Pt(3, 4), 0));
	EXPECT_FALSE(QVObjectLayer::IsAround(Pt(3, 4.0001), Pt(3, 4), 0));
	EXPECT_TRUE(QVObjectLayer::IsAround(Pt(5, 6), Pt(3, 4), 2));
	EXPECT_TRUE(QVObjectLayer::IsAround(Pt(1, 2), Pt(3, 4), 2));
	EXPECT_FALSE(QVObjectLayer::IsAround(Pt(5.01, 6), Pt(3, 4), 2));
	EXPECT_FALSE(QVObjectLayer::IsAround(Pt(3, 4), Pt(3, 4), -1));
	EXPECT_FALSE(QVObjectLayer::IsAround(Pt(NAN, 4), Pt(3, 4), 2));
}


TEST_F(ObjectEditingTest, PointAndRectangleSelection)
{
	QVList<QVLayer*> hits(nullptr, 16);
	object->MousePoint(Pt(100, 110), &hits);
	ASSERT_EQ(1, hits.CountItems());
	EXPECT_EQ(object, hits.ItemAt(0));
	hits.MakeEmpty();

	object->Hide(true);
	object->MousePoint(Pt(100, 110), &hits);
	object->Hide(false);
	object->SetObjectMode(QV_OBJECT_CREATING, true);
	object->MousePoint(Pt(100, 110), &hits);
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	EXPECT_EQ(0, hits.CountItems());

	// Turned by 30 degrees: a rectangle around three of its shown corners
	// does not take it; one through its shown corners does.
	object->ModifyRotation(M_PI / 6);
	double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
	for (int32 i = 0; i < 4; i++) {
		Pt corner = object->ShownCorner(i);
		left = std::min(left, corner.x);
		top = std::min(top, corner.y);
		right = std::max(right, corner.x);
		bottom = std::max(bottom, corner.y);
	}
	object->MouseRectangle(QVRect<double>(left, top, right, bottom), &hits);
	EXPECT_EQ(1, hits.CountItems());
	hits.MakeEmpty();
	object->MouseRectangle(QVRect<double>(left, top, right - 1, bottom),
		&hits);
	EXPECT_EQ(0, hits.CountItems());
	object->MouseRectangle(QVRect<double>(right, top, left, bottom), &hits);
	EXPECT_EQ(0, hits.CountItems());
}


TEST_F(ObjectEditingTest, OneSidedResizeStopsOneUnitBeforeTheOppositeEdge)
{
	Select(object);
	Drag(object, Pt(47, 47), {Pt(120, 47), Pt(300, 47)});
	EXPECT_DOUBLE_EQ(149, object->Center().x + object->LeftTopVector().x);
	ExpectPoint(Pt(150, 150), object->Center() + object->RightBottomVector());
	ExpectPoint(Pt(150, 50), object->Center() + object->RightTopVector());
	// Outward there is no limit.
	Drag(object, Pt(146, 47), {Pt(-500, 47)});
	EXPECT_DOUBLE_EQ(-497, object->Center().x + object->LeftTopVector().x);
	ExpectPoint(Pt(150, 150), object->Center() + object->RightBottomVector());
}


TEST_F(ObjectEditingTest, ControlShrinksSymmetricallyToWidthOne)
{
	Select(object);
	platform_set_modifiers(0x4);
	Drag(object, Pt(47, 47), {Pt(80, 47), Pt(400, 47)});
	EXPECT_DOUBLE_EQ(1, object->RightTopVector().x - object->LeftTopVector().x);
	ExpectPoint(Pt(100, 100), object->Center());
	EXPECT_DOUBLE_EQ(-0.5, object->LeftTopVector().x);
	EXPECT_DOUBLE_EQ(0.5, object->RightBottomVector().x);
}


TEST_F(ObjectEditingTest, TurnedOneSidedResizeKeepsTheOppositeCorner)
{
	FrameObject* turned = Add(4, true, true, Pt(300, 300), Pt(-60, -40),
		Pt(60, 40));
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	Select(turned);
	turned->ModifyRotation(M_PI / 6);
	// Move the rotation centre off the middle first: the resize keeps its
	// fractions of the box.
	turned->MouseDown(turned->Shown(Pt(300, 300)), 1, 1, 0);
	ASSERT_EQ(QV_KNOB_ROTATION_CENTER, turned->DragKnob());
	const Pt centre = turned->Shown(Pt(310, 290));
	const Pt cornerBefore = turned->ShownCorner(0);
	turned->MouseHold(centre, 1, 0);
	turned->MouseUp(Pt(0, 0), 0);
	// The centre jumps to the pointer; the box stays where it is shown.
	ExpectPoint(centre, turned->Center() + turned->RotationVector());
	ExpectPoint(cornerBefore, turned->ShownCorner(0));
	auto fractions = [turned]() {
		const Pt lt = turned->LeftTopVector();
		const Pt rb = turned->RightBottomVector();
		const Pt v = turned->RotationVector();
		return Pt((rb.x - v.x) / (rb.x - lt.x), (rb.y - v.y) / (rb.y - lt.y));
	};
	const Pt before = fractions();

	const Pt fixed = turned->ShownCorner(2);
	const Pt knob = turned->Shown(turned->Center() + turned->LeftTopVector()
		+ Pt(-3, -3));
	turned->MouseDown(knob, 1, 1, 0);
	ASSERT_EQ(QV_KNOB_LEFT_TOP, turned->DragKnob());
	const Pt steps[] = {Pt(-10, 5), Pt(-25, -8), Pt(40, 30), Pt(200, 150),
		Pt(-3, 2)};
	Pt pointer = knob;
	for (const Pt& step : steps) {
		pointer += step;
		turned->MouseHold(pointer, 1, 0);
		ExpectPoint(fixed, turned->ShownCorner(2));
		EXPECT_TRUE(turned->AllFinite());
	}
	turned->MouseUp(pointer, 0);
	// The rotation centre keeps its fractions of the box.
	ExpectPoint(before, fractions());
}


TEST_F(ObjectEditingTest, ShiftKeepsTheRecordedProportions)
{
	FrameObject* wide = Add(4, true, true, Pt(300, 300), Pt(-100, -50),
		Pt(100, 50));
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	Select(wide);
	platform_set_modifiers(0x1);
	// The right-bottom knob at (403, 353), dragged to make the box taller
	// than its proportions allow: the larger extent wins.
	Drag(wide, Pt(403, 353), {Pt(420, 400)});
	const double width = wide->RightTopVector().x - wide->LeftTopVector().x;
	const double height = wide->LeftBottomVector().y - wide->LeftTopVector().y;
	EXPECT_NEAR(2.0, width / height, 1e-9);
	EXPECT_GT(height, 100);
	ExpectPoint(Pt(200, 250), wide->Center() + wide->LeftTopVector());
}


TEST_F(ObjectEditingTest, DistortionPutsTheCornerUnderThePointer)
{
	Select(object, QV_OBJECT_DISTORT);
	Drag(object, Pt(47, 47), {Pt(30, 20), Pt(35, 22)});
	ExpectPoint(Pt(35, 22), object->Center() + object->LeftTopVector());
	ExpectPoint(Pt(150, 50), object->Center() + object->RightTopVector());
	ExpectPoint(Pt(150, 150), object->Center() + object->RightBottomVector());
	// The top edge shifts both top corners by the pointer's movement.
	Drag(object, Pt(92.5, 33), {Pt(97.5, 30)});
	ExpectPoint(Pt(40, 19), object->Center() + object->LeftTopVector());
	ExpectPoint(Pt(155, 47), object->Center() + object->RightTopVector());
	// A move in this mode snaps the position down to whole units.
	object->MouseDown(Pt(120.3, 120.8), 1, 1, 0);
	object->MouseHold(Pt(130.0, 120.0), 1, 0);
	ExpectPoint(Pt(109, 99), object->Center());
}


TEST_F(ObjectEditingTest, HoldAtTheSamePointAndLockedObjects)
{
	Select(object);
	object->MouseDown(Pt(60, 60), 1, 1, 0);
	ASSERT_EQ(QV_KNOB_INSIDE, object->DragKnob());
	object->MouseHold(Pt(60, 60), 1, 0);
	ExpectPoint(Pt(100, 100), object->Center());
	object->MouseHold(Pt(70, 65), 1, 0);
	ExpectPoint(Pt(110, 105), object->Center());
	EXPECT_TRUE(object->MouseUp(Pt(70, 65), 0));
	EXPECT_EQ(1, root.CountNotices('oPOS'));

	object->Lock(true);
	EXPECT_FALSE(object->MouseDown(Pt(80, 80), 1, 1, 0));
	EXPECT_TRUE(object->MouseHold(Pt(90, 90), 1, 0));
	EXPECT_TRUE(object->MouseUp(Pt(90, 90), 0));
	ExpectPoint(Pt(110, 105), object->Center());
	EXPECT_EQ(1, root.CountNotices('oPOS'));
}


TEST_F(ObjectEditingTest, TurningFollowsThePointer)
{
	Select(object);
	object->MouseDown(Pt(70, 46), 1, 1, 0);
	ASSERT_EQ(QV_KNOB_ROTATE, object->DragKnob());
	// A quarter turn counter-clockwise on the canvas about the centre.
	object->MouseHold(Pt(46, 130), 1, 0);
	EXPECT_NEAR(M_PI / 2, object->Rotation(), 1e-9);
	ExpectPoint(Pt(100, 100), object->Center());
}


TEST_F(ObjectEditingTest, DegenerateBoxesKeepFiniteValues)
{
	// A box without width: its ratios cannot be recorded from x / y of a
	// flat corner, and one-sided fractions across it divide by zero.
	FrameObject* flat = Add(4, true, true, Pt(300, 300), Pt(0, -50),
		Pt(0, 50));
	object->SetObjectMode(QV_OBJECT_IDLE, true);
	Select(flat);
	for (uint32 mods : {0u, 0x1u, 0x4u, 0x5u}) {
		platform_set_modifiers(mods);
		const Pt knobs[] = {Pt(300, 247), Pt(303, 300), Pt(300, 353),
			Pt(297, 300), Pt(297, 247), Pt(303, 353)};
		for (const Pt& knob : knobs) {
			flat->MouseDown(knob, 1, 1, 0);
			flat->MouseHold(knob + Pt(7, 9), 1, 0);
			flat->MouseHold(knob + Pt(-4, 13), 1, 0);
			flat->MouseUp(knob + Pt(-4, 13), 0);
			EXPECT_TRUE(flat->AllFinite()) << mods;
		}
	}
}

}	// namespace
#include <cstring>

#include "Application.h"
#include "Cursor.h"
#include "PlatformTest.h"

namespace {

// The cursors reach the running application.
class ObjectCursorTest : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		platform_set_modifiers(0);
		the_app = App();
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
		object = new FrameObject(3, true, true);
		user->AddChild(object, false);
		object->SetObjectMode(QV_OBJECT_SELECTED, true);
	}

	void TearDown() override
	{
		the_app = nullptr;
		PlatformTest::TearDown();
	}

	bool Shows(qv_cursor_type type)
	{
		return memcmp(platform_current_cursor(), qv_object_cursor(type), 68)
			== 0;
	}

	KnobRoot root;
	QVUserLayer* user;
	FrameObject* object;
};


TEST_F(ObjectCursorTest, CursorOfTheKnobUnderThePointer)
{
	const struct {
		Pt point;
		qv_cursor_type cursor;
	} cases[] = {
		{Pt(100, 110), QV_CURSOR_MOVING}, {Pt(47, 47), QV_CURSOR_TOPRIGHT},
		{Pt(153, 153), QV_CURSOR_TOPRIGHT}, {Pt(153, 47), QV_CURSOR_LEFTTOP},
		{Pt(100, 47), QV_CURSOR_TOPBOTTOM}, {Pt(47, 100), QV_CURSOR_LEFTRIGHT},
		{Pt(100, 100), QV_CURSOR_ROTATE}, {Pt(70, 46), QV_CURSOR_ROTATE},
	};
	for (const auto& test : cases) {
		object->MouseMoved(test.point, 0, 0);
		EXPECT_TRUE(Shows(test.cursor)) << test.point.x << ", " << test.point.y;
	}
	// A turned object shows the same cursor for the same knob.
	object->ModifyRotation(M_PI / 2);
	object->MouseMoved(Pt(47, 153), 0, 0);
	EXPECT_TRUE(Shows(QV_CURSOR_TOPRIGHT));
	// Types outside the table, and the tool's cursor without a tool set,
	// change nothing.
	object->SetCursor(qv_cursor_type(8));
	object->SetCursor(qv_cursor_type(-1));
	object->SetCursor(QV_CURSOR_TOOL);
	object->MouseMoved(Pt(400, 400), 0, 0);
	EXPECT_TRUE(Shows(QV_CURSOR_TOPRIGHT));
	// Local editing: the crosshair over the object.
	object->SetObjectMode(QV_OBJECT_LOCAL, true);
	object->MouseMoved(Pt(90, 120), 0, 0);
	EXPECT_TRUE(Shows(QV_CURSOR_CROSSHAIR));
	// A locked object keeps the cursor as it is.
	object->SetObjectMode(QV_OBJECT_SELECTED, true);
	object->Lock(true);
	object->MouseMoved(Pt(100, 90), 0, 0);
	EXPECT_TRUE(Shows(QV_CURSOR_CROSSHAIR));
	EXPECT_TRUE(object->MouseUp(Pt(100, 90), 0));
	EXPECT_TRUE(Shows(QV_CURSOR_CROSSHAIR));
}

}	// namespace
