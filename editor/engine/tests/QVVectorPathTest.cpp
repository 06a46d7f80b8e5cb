// The path kinds driven as the vector object layer drives them: the
// polyline click by click, the rectangle by one drag, the free-hand path by
// hold events; closing, cutting, selecting points and segments, knob drags,
// bounds and drawing.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "EntityTestUtil.h"
#include "QVEnvelopDouble.h"
#include "QVVectorFreeHand.h"
#include "QVVectorPolyline.h"
#include "QVVectorRectangle.h"
#include "SpySketcher.h"

namespace {

// Clicks the points after the first one and ends the drawing, as the layer
// does for the polyline tool: the last click's rubber band is dropped.
template <class Kind>
std::unique_ptr<Kind>
Draw(QVEnvelopManager* manager, std::vector<Pt> points, bool end = true)
{
	std::unique_ptr<Kind> path(new Kind(&points[0], 7, manager));
	for (size_t i = 1; i < points.size(); i++)
		path->addPoint(&points[i], 0);
	if (end) {
		EXPECT_NE(nullptr, path->endCreationWithTol(5.0));
	}
	path->resetBox();
	path->resetBounds();
	path->resetKnobs();
	return path;
}


std::vector<std::pair<int32, int32> >
Segments(QVVectorEntity* e)
{
	std::vector<std::pair<int32, int32> > out;
	for (int32 i = 0; i < e->segmentList()->count; i++)
		out.push_back({ e->segmentList()->items[i].begin,
			e->segmentList()->items[i].end });
	return out;
}


// The free-hand capture as the layer runs it: the press, one addPoint per
// hold event at a new place, and the release nudged off the last position.
std::unique_ptr<QVVectorFreeHand>
Capture(QVEnvelopManager* manager, std::vector<Pt> holds, Pt release)
{
	Pt press = holds[0];
	std::unique_ptr<QVVectorFreeHand> path(
		new QVVectorFreeHand(&press, 7, manager));
	Pt last = press;
	for (size_t i = 1; i < holds.size(); i++) {
		path->addPoint(&holds[i], 0);
		last = holds[i];
	}
	Pt end = release;
	if (release.x == last.x)
		end = release + Pt(1, 0);
	else if (release.y == last.y)
		end = release + Pt(0, 1);
	path->addPoint(&end, 0);
	return path;
}

}	// namespace


// #pragma mark - polyline


TEST_F(EntityTest, PolylineClosesWithinTheTolerance)
{
	for (double gap : { 3.0, 6.0 }) {
		auto path = Draw<QVVectorPolyline>(fManager,
			{ Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(0, gap) });
		EXPECT_EQ(gap < 5, path->isClosed()) << gap;
		EXPECT_EQ(3, path->segmentList()->count);
		EXPECT_EQ(gap < 5 ? 3 : 4, path->pointList()->count);
		if (gap < 5) {
			EXPECT_EQ(0, path->segmentList()->items[2].end);
		}
	}
}


TEST_F(EntityTest, ShortPolylinesLoseTheirFill)
{
	for (size_t clicks : { 2u, 3u }) {
		std::vector<Pt> points = { Pt(0, 0), Pt(10, 0), Pt(10, 10) };
		points.resize(clicks);
		const int32 before = fManager->CountEnvelops();
		auto path = Draw<QVVectorPolyline>(fManager, points);
		EXPECT_EQ(QV_PAINT_NONE, path->FillColorFlag());
		EXPECT_EQ(nullptr, path->FillColor());
		EXPECT_EQ(nullptr, path->FillPatternAlpha());
		EXPECT_EQ(before + 3, fManager->CountEnvelops());
	}
	// A two-click line of length 0 is kept, and drawn 0.5 pixels long.
	auto dot = Draw<QVVectorPolyline>(fManager, { Pt(5, 5), Pt(5, 5) });
	SpySketcher spy;
	dot->drawIn(&spy, true);
	ASSERT_EQ(1u, spy.calls.size());
	EXPECT_EQ("DrawLine", spy.Last().op);
	EXPECT_EQ(QV_STYLE_NONE, spy.Last().fillStyle);
	EXPECT_PT(Pt(5.5, 5.5), spy.Last().points[1]);
	EXPECT_PT(Pt(5.5, 5.5), dot->pointList()->items[1]);
}


TEST_F(EntityTest, CuttingAClosedPathOpensItThere)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 1) });
	ASSERT_TRUE(path->isClosed());
	ASSERT_EQ(4, path->segmentList()->count);
	const Pt begin2 = path->pointList()->items[2];
	EXPECT_EQ(path.get(), path->cutOn(2));
	typedef std::pair<int32, int32> S;
	EXPECT_EQ((std::vector<S>{ S(2, 3), S(3, 0), S(0, 1), S(1, 4) }),
		Segments(path.get()));
	ASSERT_EQ(5, path->pointList()->count);
	EXPECT_PT(begin2, path->pointList()->items[4]);
	EXPECT_FALSE(path->isClosed());

	// An open path is not cut at an inner point, nor at its ends.
	EXPECT_EQ(nullptr, path->cutOn(0));
	EXPECT_EQ(nullptr, path->cutOn(2));
	Pt inner(5, 0);
	EXPECT_EQ(nullptr, path->cutWithTol(&inner, 5.0));
}


TEST_F(EntityTest, ReverseSwapsOrderAndEnds)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(10, 0), Pt(10, 10) });
	path->reverse();
	typedef std::pair<int32, int32> S;
	EXPECT_EQ((std::vector<S>{ S(2, 1), S(1, 0) }), Segments(path.get()));

	// Continuing from the (new) first point reverses back and draws on.
	Pt first(10, 10);
	ASSERT_TRUE(path->beginModification_atPoint_withTol(1, &first, 5.0));
	EXPECT_EQ(1, path->EditMode());
	EXPECT_EQ(3, path->segmentList()->count);
	Pt far(50, 50);
	EXPECT_FALSE(path->beginModification_atPoint_withTol(1, &far, 5.0));
}


TEST_F(EntityTest, PolylineBoundsGrowWithWidthAndMiter)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(10, 0), Pt(10, 10) });
	path->setWidth(3);
	path->setMiterLimit(2.0);
	struct Case {
		qv_join_mode join;
		double grow;
	};
	for (const Case& c : { Case{ QV_MITER_JOIN, 12 }, Case{ QV_BEVEL_JOIN, 6 } }) {
		path->setCapJoin(QV_BUTT_CAP, QV_BUTT_CAP, c.join);
		QVRect<double> b;
		path->getBounds(&b);
		EXPECT_EQ(QVRect<double>(-c.grow, -c.grow, 10 + c.grow, 10 + c.grow), b);
	}
}


TEST_F(EntityTest, PolylineHitsItsStrokeAndEnds)
{
	auto open = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(40, 0), Pt(40, 40) });
	open->endSelect();
	Pt middle(10, 30);
	EXPECT_EQ(0, open->hitAtTol(&middle, 5.0));
	Pt onStroke(20, 2);
	EXPECT_EQ(1, open->hitAtTol(&onStroke, 5.0));
	Pt nearEnd(1, 1);
	EXPECT_EQ(2, open->hitAtTol(&nearEnd, 5.0));

	auto closed = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(0, 40), Pt(0, 2) });
	ASSERT_TRUE(closed->isClosed());
	closed->endSelect();
	EXPECT_EQ(1, closed->hitAtTol(&nearEnd, 5.0));
}


TEST_F(EntityTest, DeepSelectionDragsOneVertex)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(40, 0), Pt(40, 40) });
	Pt vertex(40, 1);
	EXPECT_EQ(1, path->selectAtTol(&vertex, 5.0, true));
	EXPECT_EQ(1, path->selectionIndex());
	ASSERT_TRUE(path->beginModification_atPoint_withTol(2, &vertex, 5.0));
	Pt to(50, 11);
	path->draggingTo(&to, 0);
	EXPECT_PT(Pt(0, 0), path->pointList()->items[0]);
	EXPECT_PT(Pt(50, 10), path->pointList()->items[1]);
	EXPECT_PT(Pt(40, 40), path->pointList()->items[2]);

	// A selected segment gets its own width; shared paint is the path's.
	Pt onSegment(20, 0);
	EXPECT_EQ(2, path->selectAtTol(&onSegment, 5.0, true));
	path->setWidth(4);
	EXPECT_EQ(4.0, path->segmentList()->items[1].att->width->Value());
	// The five knobs: four inset corners and the selected segment's ends.
	EXPECT_EQ(6, path->knobList()->count);
}


TEST_F(EntityTest, PathKnobDragsNeverFlip)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(40, 0), Pt(40, 40), Pt(20, 60) });
	path->setWidth(2);
	path->select();
	ASSERT_EQ(4, path->knobList()->count);
	Pt knob = path->knobList()->items[2];	// right, bottom
	ASSERT_EQ(4, path->selectAtTol(&knob, 5.0, false));
	ASSERT_TRUE(path->beginModification_atPoint_withTol(2, &knob, 5.0));
	const Pt anchor = path->TransformationCenter();
	// Across the anchor in x, and within twice the width of it in y: both
	// axes keep their size.
	Pt across(anchor.x - 30, anchor.y + 3);
	path->draggingTo(&across, 0);
	EXPECT_PT(Pt(40, 0), path->pointList()->items[1]);
	EXPECT_PT(Pt(20, 60), path->pointList()->items[3]);
}


TEST_F(EntityTest, PathKnobOnTheAnchorLineKeepsThatAxis)
{
	// A path 8 pixels wide: its knobs, 4 pixels inside the bounds, all lie
	// on one vertical line, the anchor's; x keeps its scale, y follows.
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(4, 20), Pt(8, 0) });
	path->select();
	Pt knob = path->knobList()->items[2];
	ASSERT_EQ(4, path->selectAtTol(&knob, 5.0, false));
	ASSERT_TRUE(path->beginModification_atPoint_withTol(2, &knob, 5.0));
	ASSERT_EQ(knob.x, path->TransformationCenter().x);
	Pt to(knob.x + 10, knob.y + 12);
	path->draggingTo(&to, 0);
	const double xs[] = { 0, 4, 8 };
	for (int32 i = 0; i < 3; i++)
		EXPECT_EQ(xs[i], path->pointList()->items[i].x);
	EXPECT_GT(path->pointList()->items[1].y, 20);
}


TEST_F(EntityTest, ClosedPathsDrawClosedUnlessDashed)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 1) });
	ASSERT_TRUE(path->isClosed());
	SpySketcher spy;
	path->drawIn(&spy, true);
	ASSERT_EQ("DrawPolygon", spy.Last().op);
	EXPECT_TRUE(spy.Last().closed);
	ASSERT_EQ(4u, spy.Last().points.size());
	EXPECT_PT(spy.Last().points[0], spy.Last().points[3]);
	path->setDash(TabDash[1]);
	SpySketcher dashed;
	path->drawIn(&dashed, true);
	EXPECT_FALSE(dashed.Last().closed);
}


TEST_F(EntityTest, InsertedPointsSplitTheSegment)
{
	auto path = Draw<QVVectorPolyline>(fManager,
		{ Pt(0, 0), Pt(40, 0), Pt(40, 40) });
	Pt near(20, 2);
	ASSERT_TRUE(path->insertPointWithTol(&near, 5.0));
	EXPECT_EQ(1, path->selectionState());
	typedef std::pair<int32, int32> S;
	EXPECT_EQ((std::vector<S>{ S(0, 3), S(3, 1), S(1, 2) }),
		Segments(path.get()));
	EXPECT_PT(Pt(20, 0), path->pointList()->items[3]);
	EXPECT_EQ(0, path->deleteSelectedPart());
	EXPECT_FALSE(path->linkWith(1, path.get(), 2, false));
}


// #pragma mark - rectangle


TEST_F(EntityTest, RectangleIsDraggedOutFromOneCorner)
{
	Pt press(10, 10);
	QVVectorRectangle rect(&press, kId, fManager);
	EXPECT_EQ(2, rect.EditMode());
	EXPECT_EQ(3, rect.selectionState());
	Pt to(40, 30);
	rect.nextPoint(&to, 0);
	const Pt expected[] = { Pt(10, 10), Pt(40, 10), Pt(40, 30), Pt(10, 30) };
	for (int i = 0; i < 4; i++)
		EXPECT_PT(expected[i], rect.pointList()->items[i]);
	typedef std::pair<int32, int32> S;
	EXPECT_EQ((std::vector<S>{ S(0, 1), S(1, 2), S(2, 3), S(3, 0) }),
		Segments(&rect));
	EXPECT_EQ(&rect, rect.endCreationWithTol(5.0));

	// With the constraint, a square in the quadrant of the drag.
	const double d = std::sqrt(2.0) * std::sqrt(30.0 * 30 + 20 * 20) * 0.5;
	EXPECT_NEAR(25.495, d, 1e-3);
	rect.nextPoint(&to, 1);
	EXPECT_PT(Pt(10 + d, 10 + d), rect.pointList()->items[2]);
	EXPECT_PT(Pt(10 + d, 10), rect.pointList()->items[1]);
	EXPECT_PT(Pt(10, 10 + d), rect.pointList()->items[3]);
	Pt back(-20, -10);
	rect.nextPoint(&back, 1);
	EXPECT_LT(rect.pointList()->items[2].x, 10);
	EXPECT_LT(rect.pointList()->items[2].y, 10);
}


TEST_F(EntityTest, RectangleOfCoincidentCornersIsRefused)
{
	Pt press(10, 10);
	QVVectorRectangle rect(&press, kId, fManager);
	EXPECT_EQ(nullptr, rect.endCreationWithTol(5.0));
	QVVectorRectangle flat(&press, kId, fManager);
	Pt right(30, 10);
	flat.nextPoint(&right, 0);
	EXPECT_EQ(&flat, flat.endCreationWithTol(5.0));
	flat.addPoint(&right, 0);
	EXPECT_EQ(4, flat.pointList()->count);
	EXPECT_EQ(4, flat.segmentList()->count);
}


TEST_F(EntityTest, RectangleCornersAndSidesKeepItARectangle)
{
	Pt origin(0, 0);
	QVVectorRectangle rect(&origin, kId, fManager);
	Pt opposite(10, 10);
	rect.nextPoint(&opposite, 0);
	rect.endCreationWithTol(5.0);

	rect.select_type(2, 1);		// corner 2
	Pt move(5, 0);
	rect.rawTranslation(&move);
	const Pt expected[] = { Pt(0, 0), Pt(15, 0), Pt(15, 10), Pt(0, 10) };
	for (int i = 0; i < 4; i++)
		EXPECT_PT(expected[i], rect.pointList()->items[i]);

	rect.select_type(1, 2);		// the right side, vertical
	Pt diagonal(3, 4);
	rect.rawTranslation(&diagonal);
	EXPECT_PT(Pt(18, 0), rect.pointList()->items[1]);
	EXPECT_PT(Pt(18, 10), rect.pointList()->items[2]);

	// A side without length has no normal: it stays.
	QVVectorRectangle flat(&origin, kId, fManager);
	Pt right(10, 0);
	flat.nextPoint(&right, 0);
	flat.select_type(1, 2);		// from (10, 0) to (10, 0)
	flat.rawTranslation(&diagonal);
	EXPECT_PT(Pt(10, 0), flat.pointList()->items[1]);
	EXPECT_PT(Pt(10, 0), flat.pointList()->items[2]);
}


TEST_F(EntityTest, RectangleBoundsGrowByTwiceTheWidth)
{
	Pt origin(0, 0);
	QVVectorRectangle rect(&origin, kId, fManager);
	Pt opposite(10, 10);
	rect.nextPoint(&opposite, 0);
	rect.setWidth(2);
	rect.setCapJoin(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN);
	rect.setMiterLimit(5);
	QVRect<double> b;
	rect.getBounds(&b);
	EXPECT_EQ(QVRect<double>(-4, -4, 14, 14), b);
	// Its knobs are its corners.
	ASSERT_EQ(4, rect.knobList()->count);
	EXPECT_PT(Pt(10, 10), rect.knobList()->items[2]);

	QVMessage archive;
	FlatArchive(&rect, &archive);
	int32 type = 0, points = 0;
	archive.FindInt32("object_type", &type);
	archive.FindInt32("pt_nbr", &points);
	EXPECT_EQ(8, type);
	EXPECT_EQ(4, points);
	EXPECT_EQ(nullptr, rect.copy());
}


// #pragma mark - free-hand


TEST_F(EntityTest, FreeHandPressAndReleaseIsALine)
{
	Pt p(12, 8);
	auto path = Capture(fManager, { p }, p);
	ASSERT_EQ(path.get(), path->endCreationWithTol(5.0));
	ASSERT_EQ(1, path->segmentList()->count);
	EXPECT_PT(p, path->pointList()->items[0]);
	EXPECT_PT(p + Pt(1, 0), path->pointList()->items[1]);
	EXPECT_EQ(QV_PAINT_NONE, path->FillColorFlag());
	path->resetBox();
	path->resetBounds();
	SpySketcher spy;
	path->drawIn(&spy, true);
	EXPECT_EQ("DrawLine", spy.Last().op);

	// Escape before any hold: only the rubber band, refused.
	QVVectorFreeHand bare(&p, kId, fManager);
	EXPECT_EQ(nullptr, bare.endCreationWithTol(5.0));
}


TEST_F(EntityTest, FreeHandHoldsGiveOnePointEach)
{
	const std::vector<Pt> holds = { Pt(0, 0), Pt(10, 0), Pt(20, 5), Pt(30, 20),
		Pt(35, 40) };
	const size_t k = holds.size() - 1;
	auto open = Capture(fManager, holds, Pt(40, 50));
	EXPECT_EQ(int32(k + 3), open->pointList()->count);
	ASSERT_EQ(open.get(), open->endCreationWithTol(5.0));
	EXPECT_EQ(int32(k + 2), open->pointList()->count);
	EXPECT_EQ(int32(k + 1), open->segmentList()->count);
	EXPECT_FALSE(open->isClosed());

	auto closed = Capture(fManager, holds, Pt(2, 3));
	ASSERT_EQ(closed.get(), closed->endCreationWithTol(5.0));
	EXPECT_TRUE(closed->isClosed());
	EXPECT_EQ(int32(k + 1), closed->pointList()->count);
	closed->resetBox();
	closed->resetBounds();
	closed->setCapJoin(QV_ROUND_CAP, QV_ROUND_CAP, QV_MITER_JOIN);
	SpySketcher spy;
	closed->drawIn(&spy, true);
	EXPECT_EQ("DrawPolygon", spy.Last().op);
	EXPECT_TRUE(spy.Last().closed);
	EXPECT_EQ(QV_BEVEL_JOIN, spy.Last().join);
	EXPECT_EQ(10.0, spy.Last().miterLimit);
	closed->setDash(TabDash[2]);
	SpySketcher dashed;
	closed->drawIn(&dashed, true);
	EXPECT_FALSE(dashed.Last().closed);
}


TEST_F(EntityTest, FreeHandClickOnItsOnlySegmentSelectsIt)
{
	Pt p(0, 0);
	auto path = Capture(fManager, { p, Pt(20, 0) }, Pt(20, 0));
	// Released on the last hold's place: the end lands one pixel right.
	ASSERT_EQ(path.get(), path->endCreationWithTol(5.0));
	path->resetBox();
	path->resetBounds();
	path->endSelect();
	Pt on(10, 1);
	// Two segments here; a one-segment path selects its segment.
	EXPECT_EQ(3, path->selectAtTol(&on, 5.0, false));
	auto line = Capture(fManager, { p }, p);
	line->endCreationWithTol(5.0);
	line->resetBox();
	line->resetBounds();
	line->endSelect();
	Pt onLine(0.5, 0.2);
	EXPECT_EQ(2, line->selectAtTol(&onLine, 5.0, false));
	EXPECT_EQ(0, line->selectionIndex());
}
