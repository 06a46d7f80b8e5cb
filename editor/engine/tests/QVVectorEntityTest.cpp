// The vector entity base and its editing: defaults, the fill and stroke
// paint set-up of drawing, the archive, creation, constraints, knobs,
// selection, dragging and transforms.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "EntityTestUtil.h"
#include "QVEnvelopColor.h"
#include "QVEnvelopDouble.h"
#include "QVRaster.h"
#include "QVSharedBitmap.h"
#include "QVVectorPolyline.h"
#include "SpySketcher.h"

namespace {

// An entity of the base kind drawn from `from` to `to` and ended, with its
// box, bounds and knobs brought up to date as before a redraw.
std::unique_ptr<QVVectorEntity>
Line(QVEnvelopManager* manager, Pt from, Pt to)
{
	// A fresh entity already has two points and one segment, so the single addPoint below is
	// enough to fix the far end before the creation is ended.
	std::unique_ptr<QVVectorEntity> e(new QVVectorEntity(&from, 7, manager));
	e->addPoint(&to, 0);
	// Success answers the entity itself and a refusal answers null. The check has to be an EXPECT,
	// because ASSERT cannot be used in a function that returns a value, so a refused entity still
	// reaches the caller.
	EXPECT_EQ(e.get(), e->endCreationWithTol(5.0));
	e->resetBox();
	e->resetBounds();
	e->resetKnobs();
	return e;
}

}	// namespace


TEST_F(EntityTest, FreshEntityHasBlackHairlineAndSwitchedOffWhiteFill)
{
	Pt p(3, 4);
	QVVectorEntity entity(&p, kId, fManager);
	// The total is read straight after one construction, so a change in the number of envelopes an
	// entity registers shows up here.
	EXPECT_EQ(5, fManager->CountEnvelops());
	attributes a = {};
	entity.getAttributes(&a);
	EXPECT_EQ(QV_PAINT_COLOR, a.stroke_color_flag);
	EXPECT_EQ(qv_color(0, 0, 0, 255), a.stroke_color);
	EXPECT_EQ(0.0, a.width);
	// The flag is OFF and not NONE: the white colour is still held and can be read back, as the
	// next check shows.
	EXPECT_EQ(QV_PAINT_OFF, a.fill_color_flag);
	EXPECT_EQ(qv_color(255, 255, 255, 255), a.fill_color);
	EXPECT_EQ(QV_BEVEL_JOIN, a.join);
	EXPECT_EQ(QV_BUTT_CAP, a.first_cap);
	EXPECT_EQ(2.0, a.miter_limit);
	// Edit mode 1 means the creation is still under way; a creation that was ended shows 0.
	EXPECT_EQ(1, entity.EditMode());
	EXPECT_EQ(2, entity.pointList()->count);
	EXPECT_EQ(1, entity.segmentList()->count);
}


TEST_F(EntityTest, EndingRightAfterTheConstructorRefuses)
{
	Pt p(3, 4);
	QVVectorEntity entity(&p, kId, fManager);
	// This refusal leaves the entity as it was, in edit mode 1 with its one segment. The second
	// refusal below also answers null but leaves edit mode 0, so null alone does not tell which
	// mode the entity is in.
	EXPECT_EQ(nullptr, entity.endCreationWithTol(5.0));
	EXPECT_EQ(1, entity.EditMode());
	EXPECT_EQ(1, entity.segmentList()->count);

	// Two clicks at one place: one fixed segment of length 0, refused.
	QVVectorEntity still(&p, kId, fManager);
	still.addPoint(&p, 0);
	EXPECT_EQ(nullptr, still.endCreationWithTol(5.0));
	EXPECT_EQ(0, still.EditMode());
}


TEST_F(EntityTest, TwoClickLineKeepsOneSegmentSelected)
{
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 0), Pt(10, 5));
	EXPECT_EQ(1, e->segmentList()->count);
	EXPECT_EQ(2, e->pointList()->count);
	// State 3 is the whole entity selected. Ending a creation leaves it so, and the knob tests
	// below rely on that when they grab a knob without selecting first.
	EXPECT_EQ(3, e->selectionState());
	EXPECT_EQ(0, e->EditMode());
}


TEST_F(EntityTest, ConstraintSnapsToThirtyAndFortyFiveDegrees)
{
	struct Case {
		double degrees;
		Pt expected;
	};
	// Half of the square root of 2 times 10 is about 7.07, the coordinate of a point 10 away at 45
	// degrees. The diagonal cases therefore keep the drawn length, while the horizontal and
	// vertical ones just drop a coordinate: 20 degrees gives (9.40, 0), which is shorter than 10.
	const double d = std::sqrt(2.0) * 10 * 0.5;
	const Case cases[] = {
		{ 20, Pt(10 * std::cos(20 * M_PI / 180), 0) },		// horizontal
		{ -29, Pt(10 * std::cos(29 * M_PI / 180), 0) },
		{ 31, Pt(d, d) },									// 45 degrees
		{ 59, Pt(d, d) },
		{ 135, Pt(-d, d) },
		{ 61, Pt(0, 10 * std::sin(61 * M_PI / 180)) },		// vertical
		{ -100, Pt(0, -10 * std::sin(80 * M_PI / 180)) },
	};
	for (const Case& c : cases) {
		Pt origin(0, 0);
		QVVectorEntity entity(&origin, kId, fManager);
		Pt to(10 * std::cos(c.degrees * M_PI / 180),
			10 * std::sin(c.degrees * M_PI / 180));
		// The 1 switches the constraint on; the other creations in these tests pass 0. The
		// constrained position lands in point 1, the running end of the first segment.
		entity.nextPoint(&to, 1);
		EXPECT_PT(c.expected, entity.pointList()->items[1]) << c.degrees;
	}
	// With the pointer on the start there is no direction to snap to, and the end must stay
	// exactly there. Starting at (2, 2) and not at zero also exposes a result that forgot to add
	// the start back.
	Pt origin(2, 2);
	QVVectorEntity still(&origin, kId, fManager);
	still.nextPoint(&origin, 1);
	EXPECT_PT(origin, still.pointList()->items[1]);
}


TEST_F(EntityTest, GrabbingAKnobAnchorsTheOppositeOne)
{
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 0), Pt(20, 10));
	ASSERT_EQ(4, e->knobList()->count);
	Pt knob1 = e->knobList()->items[1];
	EXPECT_PT(Pt(20, 0), knob1);
	// Code 4 is a hit on a knob. Knobs run round the box, so the opposite one is two places on: 1
	// is paired with 3, and 0 with 2.
	EXPECT_EQ(4, e->selectAtTol(&knob1, 5.0, false));
	EXPECT_EQ(1, e->KnobIndex());
	EXPECT_EQ(3, e->AnchorKnobIndex());

	// Selecting the whole entity again lets the second grab start from the same state as the
	// first.
	e->select();
	// Half a pixel off the corner in x and y, well within the tolerance, so the grab does not
	// depend on an exact hit.
	Pt knob0(0.5, 0.5);
	EXPECT_EQ(4, e->selectAtTol(&knob0, 5.0, false));
	EXPECT_EQ(0, e->KnobIndex());
	EXPECT_EQ(2, e->AnchorKnobIndex());
}


TEST_F(EntityTest, SelectionReachesHalfTheToleranceBeyondTheBounds)
{
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 0), Pt(20, 10));
	// The line comes out of its creation selected. Deselecting it first makes the state 3 below
	// the work of this click.
	e->endSelect();
	Pt inside(22.5, 5);		// 2.5 = tol / 2 beyond the right edge
	EXPECT_EQ(3, e->selectAtTol(&inside, 5.0, false));
	Pt outside(22.6, 5);
	// A miss also clears the selection that the hit before it made, which the state check
	// confirms.
	EXPECT_EQ(0, e->selectAtTol(&outside, 5.0, false));
	EXPECT_EQ(0, e->selectionState());

	// The same point hit a moment ago now gives 0, so the lock alone accounts for the refusals.
	e->lock();
	EXPECT_EQ(0, e->selectAtTol(&inside, 5.0, false));
	EXPECT_FALSE(e->select());
	EXPECT_EQ(0, e->hitAtTol(&inside, 5.0));
}


TEST_F(EntityTest, KnobDragsScaleAboutTheAnchor)
{
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 0), Pt(20, 10));
	Pt knob2(20, 10);
	// The grab comes before beginModification because it chooses the knob, and with it the
	// opposite corner (0, 0) that becomes the centre of the scaling.
	ASSERT_EQ(4, e->selectAtTol(&knob2, 5.0, false));
	ASSERT_TRUE(e->beginModification_atPoint_withTol(2, &knob2, 5.0));
	EXPECT_PT(Pt(0, 0), e->TransformationCenter());
	Pt to(40, 5);
	e->draggingTo(&to, 0);
	// The box was 20 by 10 and the pointer is at (40, 5) from the anchor, so the factors are 2 and
	// 0.5 and the point (20, 10) goes to (40, 5).
	EXPECT_PT(Pt(40, 5), e->pointList()->items[1]);

	// Dragged onto the anchor's x: the pointer moves one pixel back first,
	// so the factor is not zero.
	e->resetBox();
	e->resetKnobs();
	Pt onAnchor(0, 5);
	e->draggingTo(&onAnchor, 0);
	// A zero factor would flatten the line to no width, and no later factor could widen it again.
	EXPECT_NE(0.0, e->pointList()->items[1].x);
	EXPECT_TRUE(std::isfinite(e->pointList()->items[1].x));
}


TEST_F(EntityTest, KnobDragOfAFlatEntityKeepsThatAxis)
{
	// A horizontal line has no height: its knob lies on the anchor's
	// horizontal line, and the y factor stays 1 instead of infinite.
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 10), Pt(20, 10));
	Pt knob2(20, 10);
	// On a flat box the two right-hand knobs coincide, as do the two left-hand ones. Whichever is
	// grabbed, the anchor is at (0, 10).
	ASSERT_EQ(4, e->selectAtTol(&knob2, 5.0, false));
	ASSERT_TRUE(e->beginModification_atPoint_withTol(2, &knob2, 5.0));
	Pt to(30, 25);
	e->draggingTo(&to, 0);
	EXPECT_PT(Pt(0, 10), e->pointList()->items[0]);
	// The x factor is 30 / 20 = 1.5. The pointer's 15 pixels downwards are ignored, because the y
	// factor would be 15 / 0.
	EXPECT_PT(Pt(30, 10), e->pointList()->items[1]);
}


TEST_F(EntityTest, RotationInSmallStepsEqualsOneLargeStep)
{
	std::unique_ptr<QVVectorEntity> a = Line(fManager, Pt(0, 0), Pt(20, 10));
	std::unique_ptr<QVVectorEntity> b = Line(fManager, Pt(0, 0), Pt(20, 10));
	Pt start(30, 5);
	// Mode 3 rotates, where mode 2 scales. No knob is grabbed first, since the turn is about the
	// line's own centre and the start point only sets the angle from which the drag is measured.
	ASSERT_TRUE(a->beginModification_atPoint_withTol(3, &start, 5.0));
	ASSERT_TRUE(b->beginModification_atPoint_withTol(3, &start, 5.0));
	for (int i = 1; i <= 9; i++) {
		const double angle = i * 10 * M_PI / 180;
		// The pointer runs on a circle of radius 20 about (10, 5), starting at (30, 5). The sine
		// is subtracted because y grows downwards, so the turn is counter-clockwise on the screen
		// and step 9 ends at (10, -15), the single position given to the other line.
		Pt p(10 + 20 * std::cos(angle), 5 - 20 * std::sin(angle));
		a->draggingTo(&p, 0);
	}
	Pt end(10, -15);
	b->draggingTo(&end, 0);
	for (int i = 0; i < 2; i++)
		EXPECT_PRED3(NearPt, a->pointList()->items[i], b->pointList()->items[i],
			1e-4);
	// A quarter turn counter-clockwise about the centre (10, 5).
	EXPECT_PRED3(NearPt, Pt(5, 15), b->pointList()->items[0], 1e-4);
}


TEST_F(EntityTest, BoxWithoutPointsIsEmpty)
{
	QVVectorEntity entity;
	entity.resetBox();
	QVRect<double> box;
	entity.getBox(&box);
	// The empty box is inverted, with its right edge left of its left edge, which keeps it
	// distinct from a box around a single point. The bounds of the same entity come out as plain
	// zeros instead.
	EXPECT_EQ(QVRect<double>(1, 1, -1, -1), box);
	QVRect<double> bounds;
	entity.resetBounds();
	entity.getBounds(&bounds);
	EXPECT_EQ(QVRect<double>(0, 0, 0, 0), bounds);
}


TEST_F(EntityTest, AlignmentMovesBoundsOntoTheLine)
{
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 0), Pt(20, 10));
	// Mode 1 puts the vertical middle on the line: the bounds from 0 to 10 move down by 95. Mode 2
	// further down puts the right edge on its line, a move of 30 to the right.
	e->setHorizontalAlignment(100, 1);
	e->resetBounds();
	QVRect<double> b;
	e->getBounds(&b);
	EXPECT_DOUBLE_EQ(100, (b.top + b.bottom) / 2);
	e->setVerticalAlignment(50, 2);
	e->resetBounds();
	e->getBounds(&b);
	EXPECT_DOUBLE_EQ(50, b.right);
}


TEST_F(EntityTest, GlobalRotationTurnsKnobsAndBoundsNotPoints)
{
	std::unique_ptr<QVVectorEntity> e = Line(fManager, Pt(0, 0), Pt(20, 10));
	Pt centre(0, 0);
	e->setGlobalRotation(M_PI / 2, &centre);
	e->resetBounds();
	e->resetKnobs();
	// The global rotation is kept beside the points, which stay as drawn. Code that needs the
	// position on the screen has to apply it.
	EXPECT_PT(Pt(20, 10), e->pointList()->items[1]);
	QVRect<double> b;
	e->getBounds(&b);
	// A quarter turn about the origin takes (x, y) to (y, -x). The corner (20, 10) becomes (10,
	// -20), which gives the top and the right edge, and knob 1 goes from (20, 0) to (0, -20).
	EXPECT_NEAR(-20, b.top, 1e-9);
	EXPECT_NEAR(10, b.right, 1e-9);
	EXPECT_PT(Pt(0, -20), e->knobList()->items[1]);
}


namespace {

// Adds the points after the first to `path`, made on the first, and ends
// its creation, which closes it near the first point: whether it ended
// as itself.
bool
EndedClosedPolyline(QVVectorPolyline& path, Pt* points, int count)
{
	for (int i = 1; i < count; i++)
		path.addPoint(&points[i], 0);
	return path.endCreationWithTol(5.0) == &path;
}

}	// namespace


TEST_F(EntityTest, DashedStrokesGetBevelJoinsAndMiterLimitTen)
{
	Pt points[] = { Pt(0, 0), Pt(20, 0), Pt(20, 20), Pt(0, 20) };
	QVVectorPolyline path(&points[0], kId, fManager);
	ASSERT_TRUE(EndedClosedPolyline(path, points, 4));
	path.setCapJoin(QV_ROUND_CAP, QV_SQUARE_CAP, QV_MITER_JOIN);
	path.setMiterLimit(4.0);
	path.resetBox();
	path.resetBounds();

	// Each drawing gets its own spy, so the count of one call shows that a drawing reaches the
	// sketcher once, with fill and stroke settings together.
	SpySketcher plain;
	path.drawIn(&plain, true);
	ASSERT_EQ(1u, plain.calls.size());
	EXPECT_EQ(QV_MITER_JOIN, plain.Last().join);
	EXPECT_EQ(4.0, plain.Last().miterLimit);
	EXPECT_EQ(QV_ANTG_ON, plain.Last().antg);

	// The join and miter limit set above are not touched here; the dash alone makes the drawing
	// use a bevel join and a limit of 10. The caps still come through as set.
	path.setDash(TabDash[3]);
	SpySketcher dashed;
	path.drawIn(&dashed, false);
	ASSERT_EQ(1u, dashed.calls.size());
	EXPECT_EQ(TabDash[3], dashed.Last().dash);
	EXPECT_EQ(QV_BEVEL_JOIN, dashed.Last().join);
	EXPECT_EQ(10.0, dashed.Last().miterLimit);
	EXPECT_EQ(QV_ROUND_CAP, dashed.Last().capIn);
	EXPECT_EQ(QV_SQUARE_CAP, dashed.Last().capOut);
	EXPECT_EQ(QV_ANTG_OFF, dashed.Last().antg);
}


namespace {

// Registers a small pattern in the roster under `name` (once).
void
RegisterPattern(const char* name)
{
	// The roster is global and outlives a single test, so a name already registered is left alone.
	if (qv_bitmaproster->Bitmap(name) != nullptr)
		return;
	// The rectangle's edges are inclusive: 0 to 3 is four pixels each way, which makes the 16
	// pixels filled below.
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, 3, 3), nullptr,
		QV_RGBA_COLOR_SPACE, false);
	uint32* bits = static_cast<uint32*>(raster->Bits());
	for (int i = 0; i < 16; i++)
		bits[i] = i % 2 != 0 ? 0xFF2040C0u : 0xFFF0E0A0u;
	qv_bitmaproster->AddBitmap(raster, name);
}

}	// namespace


TEST_F(EntityTest, PatternsAreAnchoredByTheirLock)
{
	RegisterPattern("entity-test-checker");
	Pt points[] = { Pt(10, 10), Pt(30, 10), Pt(30, 20), Pt(10, 20) };
	QVVectorPolyline path(&points[0], kId, fManager);
	ASSERT_TRUE(EndedClosedPolyline(path, points, 4));
	// This centre and angle differ from the box centre and from zero, so a mix-up between the two
	// anchors shows in the checks.
	Pt centre(5, 6);
	path.setGlobalRotation(0.25, &centre);
	path.resetBox();
	path.resetBounds();
	QVSharedBitmap* shared = qv_bitmaproster->Bitmap("entity-test-checker");

	for (bool lock : { false, true }) {
		SCOPED_TRACE(lock);
		// The alpha of 200.7 is cut to 200 in the drawing, not rounded to 201.
		path.setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN, nullptr,
			200.7, lock, "entity-test-checker");
		path.setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN,
			nullptr, 100.0, lock, "entity-test-checker");
		SpySketcher spy;
		path.drawIn(&spy, true);
		const SketchCall& c = spy.Last();
		EXPECT_EQ(QV_STYLE_PATTERN, c.fillStyle);
		EXPECT_EQ(shared->Pattern(), c.fillPattern);
		EXPECT_EQ(200, c.fillPatternAlpha);
		// The middle of the box from (10, 10) to (30, 20). A locked fill pattern is anchored there
		// and turns with the entity; an unlocked one stays at the origin with angle 0.
		const Pt boxCentre(20, 15);
		EXPECT_PT(lock ? boxCentre : Pt(0, 0), c.fillPatternCenter);
		EXPECT_PT(lock ? boxCentre : Pt(0, 0), c.fillPatternRefPoint);
		EXPECT_EQ(lock ? 0.25 : 0.0, c.fillPatternAngle);
		EXPECT_EQ(QV_STYLE_PATTERN, c.strokeStyle);
		// The stroke follows another rule: its pattern is anchored at the centre of the global
		// rotation whether locked or not, and the lock decides just the angle.
		EXPECT_PT(centre, c.strokePatternCenter);
		EXPECT_PT(centre, c.strokePatternRefPoint);
		EXPECT_EQ(lock ? 0.25 : 0.0, c.strokePatternAngle);
		EXPECT_EQ(lock, path.patternLock());
	}

	// A pattern missing from the roster paints nothing and does not count.
	path.setFillAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN, nullptr,
		255, false, "entity-test-missing");
	path.setStrokeAndColor(qv_color(0, 0, 0, 255), QV_PAINT_PATTERN, nullptr,
		255, false, "entity-test-missing");
	SpySketcher spy;
	path.drawIn(&spy, true);
	EXPECT_EQ(QV_STYLE_NONE, spy.Last().fillStyle);
	EXPECT_EQ(QV_STYLE_NONE, spy.Last().strokeStyle);
	// Both paints were set with the lock off, yet the answer is true: with no usable pattern left,
	// there is none that is unlocked.
	EXPECT_TRUE(path.patternLock());
}


TEST_F(EntityTest, AbsentFillArchivesOnlyItsFlag)
{
	Pt a(0, 0), b(10, 0);
	QVVectorPolyline line(&a, kId, fManager);
	line.addPoint(&b, 0);
	ASSERT_EQ(&line, line.endCreationWithTol(5.0));
	// An open line has no fill, which is a different state from a fill switched off.
	ASSERT_EQ(QV_PAINT_NONE, line.FillColorFlag());
	QVMessage archive;
	FlatArchive(&line, &archive);
	int16 flag = -1;
	EXPECT_TRUE(archive.FindInt16("fill_color_flag", &flag));
	EXPECT_EQ(QV_PAINT_NONE, flag);
	uint32 type;
	int32 count;
	for (const char* key : { "fill_color", "fill_pattern_name",
			"fill_pattern_alpha", "fill_pattern_lock", "fill_pattern_buffer",
			"fill_gradient" })
		EXPECT_FALSE(archive.GetInfo(key, &type, &count)) << key;

	std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
	ASSERT_NE(nullptr, restored);
	// The readers answer null for an absent fill, so a caller has to test the pointer before using
	// it.
	EXPECT_EQ(nullptr, restored->FillColor());
	EXPECT_EQ(nullptr, restored->FillPatternAlpha());
	EXPECT_EQ(nullptr, restored->FillGradient());
	// The fill setters ignore an absent fill.
	restored->setFillAndColor(qv_color(1, 2, 3, 255), QV_PAINT_COLOR, nullptr,
		255, false, "x");
	EXPECT_EQ(QV_PAINT_NONE, restored->FillColorFlag());
}


TEST_F(EntityTest, UnusedKindNumbersRestoreNothing)
{
	Pt a(0, 0), b(10, 0);
	QVVectorPolyline line(&a, kId, fManager);
	line.addPoint(&b, 0);
	line.endCreationWithTol(5.0);
	QVMessage archive;
	FlatArchive(&line, &archive);
	for (int32 type : { 0, 5, 6, 12, -1 }) {
		// Just the kind is replaced and the rest of the record stays complete, so the kind is what
		// makes the restore answer null.
		archive.ReplaceInt32("object_type", type);
		EXPECT_EQ(nullptr, Restore(&archive)) << type;
	}
	archive.RemoveName("object_type");
	EXPECT_EQ(nullptr, Restore(&archive));
}


TEST_F(EntityTest, CopyAnswersNoneAndKeepsNothing)
{
	Pt a(0, 0);
	QVVectorEntity entity(&a, kId, fManager);
	QVVectorPolyline line(&a, kId, fManager);
	// Counted after both entities exist, so the comparison at the end covers just what the two
	// copy calls might leave behind in the manager.
	const int32 envelopes = fManager->CountEnvelops();
	EXPECT_EQ(nullptr, entity.copy());
	EXPECT_EQ(nullptr, line.copy());
	EXPECT_EQ(envelopes, fManager->CountEnvelops());
}


TEST_F(EntityTest, AttributesAppliedAndRead)
{
	Pt a(0, 0), b(10, 0), c(10, 10), d(0, 10);
	QVVectorPolyline path(&a, kId, fManager);
	path.addPoint(&b, 0);
	path.addPoint(&c, 0);
	path.addPoint(&d, 0);
	path.endCreationWithTol(5.0);
	attributes in = {};
	in.stroke_color = qv_color(200, 10, 10, 255);
	in.stroke_color_flag = QV_PAINT_COLOR;
	in.stroke_pattern_alpha = 255;
	in.width = 3;
	in.dash = TabDash[2];
	in.fill_color = qv_color(0, 0, 200, 128);
	in.fill_color_flag = QV_PAINT_COLOR;
	in.fill_pattern_alpha = 255;
	in.join = QV_ROUND_JOIN;
	in.first_cap = QV_ROUND_CAP;
	// The last cap differs from the first, so swapped ends would be noticed.
	in.last_cap = QV_ARROW1_CAP;
	in.miter_limit = 3;
	path.setAttributes(&in);
	attributes out = {};
	path.getAttributes(&out);
	EXPECT_EQ(in.stroke_color, out.stroke_color);
	EXPECT_EQ(3.0, out.width);
	EXPECT_EQ(TabDash[2], out.dash);
	EXPECT_EQ(in.fill_color, out.fill_color);
	EXPECT_EQ(QV_ROUND_JOIN, out.join);
	EXPECT_EQ(QV_ARROW1_CAP, out.last_cap);
	// The multiple flags report differing values within a selection; a single path has one value
	// for each.
	EXPECT_FALSE(out.stroke_multiple || out.width_multiple || out.dash_multiple);
	// The alpha is left out of the match: 0 here still matches the stroke's 255. The colour itself
	// must be equal, and one step of red is enough to fail.
	EXPECT_TRUE(path.selectIfColorMatch(qv_color(200, 10, 10, 0)));
	EXPECT_FALSE(path.selectIfColorMatch(qv_color(201, 10, 10, 255)));
}


// A record of no fill at all (a path reports one while a segment is
// selected) leaves a closed path's fill as it is: only the path's own
// removal takes a fill away, and a fill switched off stays one that can be
// switched on again.
TEST_F(EntityTest, ARecordWithNoFillAtAllLeavesTheFillAlone)
{
	Pt points[] = { Pt(10, 10), Pt(30, 10), Pt(30, 20), Pt(10, 20) };
	QVVectorPolyline path(&points[0], kId, fManager);
	ASSERT_TRUE(EndedClosedPolyline(path, points, 4));
	path.setFillAndColor(qv_color(200, 30, 40, 255), QV_PAINT_COLOR, nullptr,
		255, false, "");
	attributes record[2] = {};
	// The record is first filled from the path, so the fill flag changed below is the one
	// difference when it is applied again.
	path.getAttributes(record);
	record[0].fill_color_flag = QV_PAINT_NONE;
	path.setAttributes(record);
	attributes now[2] = {};
	path.getAttributes(now);
	EXPECT_EQ(QV_PAINT_COLOR, now[0].fill_color_flag);
	EXPECT_EQ(qv_color(200, 30, 40, 255), now[0].fill_color);
}
