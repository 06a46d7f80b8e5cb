// The four-corner kinds: the rounded rectangle, the ellipse and the arc, as
// the layer drags them out; their distances, hit tests, knobs, bounds and
// drawing.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "EntityTestUtil.h"
#include "QVEnvelopDouble.h"
#include "QVVectorArc.h"
#include "QVVectorEllipse.h"
#include "QVVectorRoundRect.h"
#include "SpySketcher.h"

namespace {

// Runs the whole life of a single drag: construction at the press, one nextPoint to the release,
// then endCreationWithTol. Pass 1 as constrain to have the corner moved under the constraint.
template <class Kind>
std::unique_ptr<Kind>
Drag(QVEnvelopManager* manager, Pt from, Pt to, int constrain = 0)
{
	std::unique_ptr<Kind> shape(new Kind(&from, 7, manager));
	shape->nextPoint(&to, constrain);
	// A drag that ends where it started is refused.
	EXPECT_EQ(from == to ? nullptr : shape.get(),
		shape->endCreationWithTol(5.0));
	// These resets also run after a refused creation, so a shape of zero size can still be handed
	// to drawIn, as the point and dot cases further down do.
	shape->resetBox();
	shape->resetBounds();
	shape->resetKnobs();
	return shape;
}

}	// namespace


TEST_F(EntityTest, RoundRectCornersFollowTheDraggedOne)
{
	// The press becomes p0 and the release p2. The other two corners borrow one coordinate from
	// each: p1 is (35, 5) and p3 is (5, 15).
	auto shape = Drag<QVVectorRoundRect>(fManager, Pt(5, 5), Pt(35, 15));
	EXPECT_PT(Pt(35, 5), shape->pointList()->items[1]);
	EXPECT_PT(Pt(5, 15), shape->pointList()->items[3]);
	EXPECT_EQ(3, shape->selectionState());
	// The shape is only 10 high, yet the stored radius stays 20: it is not reduced to half the
	// height.
	EXPECT_EQ(20.0, shape->RadiusX()->Value());

	// The constraint squares p2, never p0.
	Pt to(35, 15);
	shape->nextPoint(&to, 1);
	const Pt p2 = shape->pointList()->items[2];
	EXPECT_NEAR(p2.x - 5, p2.y - 5, 1e-9);
	Pt p0(0, 0);
	shape->modifyPoint(0, &p0, 1);
	EXPECT_PT(Pt(0, 0), shape->pointList()->items[0]);
	// Corners are numbered 0 to 3, so index 4 is refused with false. addPoint adds no fifth corner
	// either.
	EXPECT_FALSE(shape->modifyPoint(4, &p0, 0));
	shape->addPoint(&p0, 0);
	EXPECT_EQ(4, shape->pointList()->count);
}


TEST_F(EntityTest, RoundRectDistance)
{
	// The corners are not passed in outline order: a and b are opposite each other, c is top right
	// and d is bottom left.
	Pt a(0, 0), b(40, 20), c(40, 0), d(0, 20);
	struct Case {
		Pt p;
		double rx, ry;
		double distance;
	};
	// Half of 40 by 20 is 20 and 10, so radii of 50 give an ellipse that touches (20, 0) and (0,
	// 10). The last point is about 241 from the nearest corner and comes back as 100.
	const Case cases[] = {
		{ Pt(20, -3), 5, 5, 3 },			// above the top side
		{ Pt(20, 10), 0, 0, 10 },			// the centre of a plain rectangle
		{ Pt(0, 0), 0, 0, 0 },				// its corner
		{ Pt(20, 0), 50, 50, 0 },			// radii over half count as half:
		{ Pt(0, 10), 50, 50, 0 },			// the shape is the ellipse
		{ Pt(200, 200), 5, 5, 100 },		// never above 100
	};
	for (const Case& k : cases) {
		Pt p = k.p;
		EXPECT_NEAR(k.distance, QVRoundRectPtDist(&a, &b, &c, &d, k.rx, k.ry,
			&p), 0.05) << p.x << ", " << p.y;
	}
	// With all four corners in one place the result is 100 even for a point exactly there, so a
	// shape without extent is missed at ordinary tolerances.
	Pt same(3, 3), p(3, 3);
	EXPECT_EQ(100.0, QVRoundRectPtDist(&same, &same, &same, &same, 5, 5, &p));
}


TEST_F(EntityTest, RoundRectClickOnTheStartCornerIsDecidedByTheOutline)
{
	auto shape = Drag<QVVectorRoundRect>(fManager, Pt(0, 0), Pt(100, 60));
	// A finished drag leaves the shape selected, so the selection is dropped first to test the
	// plain outline.
	shape->endSelect();
	Pt corner(0, 0);	// rounded away by 20: not on the outline
	// The corner arc is centred on (20, 20) with radius 20. From (0, 0) that centre is 28.3 away,
	// which leaves 8.3 to the outline, more than the tolerance of 5.
	EXPECT_EQ(0, shape->hitAtTol(&corner, 5.0));
	Pt side(50, 1);
	EXPECT_EQ(1, shape->hitAtTol(&side, 5.0));
	EXPECT_EQ(3, shape->selectAtTol(&side, 5.0, false));
	Pt inside(50, 30);
	EXPECT_EQ(3, shape->selectAtTol(&inside, 5.0, false));	// stays selected
	Pt knob(100, 60);
	EXPECT_EQ(4, shape->selectAtTol(&knob, 5.0, false));
	// Grabbing the knob at p2 anchors the opposite corner, index 0.
	EXPECT_EQ(0, shape->AnchorKnobIndex());
}


TEST_F(EntityTest, RoundRectDrawsWithItsRadii)
{
	auto shape = Drag<QVVectorRoundRect>(fManager, Pt(0, 0), Pt(40, 20));
	// A round cap and a mitre join are asked for on purpose: the drawing must replace them with a
	// butt cap and a bevel join.
	shape->setCapJoin(QV_ROUND_CAP, QV_ROUND_CAP, QV_MITER_JOIN);
	SpySketcher spy;
	shape->drawIn(&spy, true);
	ASSERT_EQ("DrawRoundRect", spy.Last().op);
	EXPECT_EQ(20.0, spy.Last().rx);
	EXPECT_PT(Pt(40, 20), spy.Last().points[1]);
	EXPECT_EQ(QV_BUTT_CAP, spy.Last().capIn);
	EXPECT_EQ(QV_BEVEL_JOIN, spy.Last().join);
	EXPECT_TRUE(spy.Last().closed);

	// The radius is changed through its envelope, and the next drawing reads the new value without
	// any reset. Only when both radii are negative are they raised to 0.
	shape->RadiusX()->SetValue(-3.0);
	SpySketcher one;
	shape->drawIn(&one, true);
	EXPECT_EQ(-3.0, one.Last().rx);		// one negative radius stays
	shape->RadiusY()->SetValue(-1.0);
	SpySketcher both;
	shape->drawIn(&both, true);
	EXPECT_EQ(0.0, both.Last().rx);
	EXPECT_EQ(0.0, both.Last().ry);

	auto point = Drag<QVVectorRoundRect>(fManager, Pt(3, 3), Pt(3, 3));
	SpySketcher none;
	point->drawIn(&none, true);
	EXPECT_TRUE(none.calls.empty());
}


TEST_F(EntityTest, RoundRectBoundsAndKnobs)
{
	auto shape = Drag<QVVectorRoundRect>(fManager, Pt(0, 0), Pt(40, 20));
	shape->setWidth(3);
	QVRect<double> b;
	shape->getBounds(&b);
	// Each side moves out by the full width, 3. The arc below grows by twice its width instead.
	EXPECT_EQ(QVRect<double>(-3, -3, 43, 23), b);
	ASSERT_EQ(4, shape->knobList()->count);
	shape->endSelect();
	EXPECT_EQ(0, shape->knobList()->count);
}


TEST_F(EntityTest, EllipseDistanceAndDrawing)
{
	// All corners lie on x = 0 and one radius is 0, so the distance is 100 although the point is
	// between them.
	Pt a(0, 0), b(0, 20), c(0, 0), d(0, 20), p(0, 10);
	EXPECT_EQ(100.0, GEllipsePtDist(&a, &b, &c, &d, 0, 10, &p));

	auto shape = Drag<QVVectorEllipse>(fManager, Pt(0, 0), Pt(40, 20));
	// The ellipse has no radius envelopes, so callers must expect null here.
	EXPECT_EQ(nullptr, shape->RadiusX());
	shape->endSelect();
	Pt top(20, 0.5), corner(1, 1);
	EXPECT_EQ(1, shape->hitAtTol(&top, 2.0));
	EXPECT_EQ(0, shape->hitAtTol(&corner, 2.0));
	EXPECT_EQ(2, shape->selectAtTol(&top, 2.0, true));

	SpySketcher spy;
	shape->drawIn(&spy, true);
	ASSERT_EQ("DrawEllipse", spy.Last().op);
	// The sketcher gets the two opposite corners first, then top right and bottom left.
	EXPECT_PT(Pt(0, 0), spy.Last().points[0]);
	EXPECT_PT(Pt(40, 20), spy.Last().points[1]);
	EXPECT_PT(Pt(40, 0), spy.Last().points[2]);
	EXPECT_PT(Pt(0, 20), spy.Last().points[3]);

	// A point-sized ellipse is drawn 2 pixels across.
	auto dot = Drag<QVVectorEllipse>(fManager, Pt(5, 5), Pt(5, 5));
	SpySketcher small;
	dot->drawIn(&small, true);
	ASSERT_EQ(1u, small.calls.size());
	EXPECT_PT(Pt(7, 7), small.Last().points[1]);

	// With the constraint, a circle.
	auto circle = Drag<QVVectorEllipse>(fManager, Pt(0, 0), Pt(30, 10), 1);
	const Pt p2 = circle->pointList()->items[2];
	EXPECT_NEAR(p2.x, p2.y, 1e-9);
}


TEST_F(EntityTest, ArcFromCornerToCorner)
{
	auto arc = Drag<QVVectorArc>(fManager, Pt(0, 0), Pt(40, 20));
	EXPECT_EQ(nullptr, arc->RadiusX());
	EXPECT_EQ(nullptr, arc->RadiusY());
	SpySketcher spy;
	arc->drawIn(&spy, true);
	ASSERT_EQ("DrawArc", spy.Last().op);
	EXPECT_PT(Pt(0, 0), spy.Last().points[0]);
	EXPECT_PT(Pt(40, 0), spy.Last().points[1]);
	EXPECT_PT(Pt(0, 20), spy.Last().points[2]);	// the centre
	EXPECT_FALSE(spy.Last().closed);

	// Its middle lies near (28.3, 5.9).
	Pt a(0, 0), b(40, 20), c(40, 0), d(0, 20), middle(28.3, 5.9);
	// The arc is a quarter ellipse centred on (0, 20) with radii 40 and 20. At 45 degrees x is 40
	// * 0.7071 = 28.3 and y is 20 - 20 * 0.7071 = 5.9.
	EXPECT_LT(GArcPtDist(&a, &b, &c, &d, 40, 20, &middle), 0.5);
	arc->endSelect();
	EXPECT_EQ(1, arc->hitAtTol(&middle, 2.0));
	Pt start(0, 0);
	// An end of the arc answers 2 rather than the 1 of the stroke, although it lies on the stroke
	// too.
	EXPECT_EQ(2, arc->hitAtTol(&start, 2.0));

	arc->setWidth(3);
	QVRect<double> bounds;
	arc->getBounds(&bounds);
	EXPECT_EQ(QVRect<double>(-6, -6, 46, 26), bounds);

	auto back = Drag<QVVectorArc>(fManager, Pt(0, 0), Pt(10, 10));
	Pt onStart(0, 0);
	// Creation succeeded here; the corner is moved back onto the start afterwards, and the
	// collapsed arc must then draw nothing.
	back->modifyPoint(2, &onStart, 0);
	SpySketcher none;
	back->drawIn(&none, true);
	EXPECT_TRUE(none.calls.empty());
}


TEST_F(EntityTest, RoundRectWithoutRadiiInItsArchiveUsesTwenty)
{
	auto shape = Drag<QVVectorRoundRect>(fManager, Pt(0, 0), Pt(40, 20));
	// A value other than 20 is archived first, so the 20 read back can only be the default.
	shape->RadiusX()->SetValue(7.0);
	QVMessage archive;
	FlatArchive(shape.get(), &archive);
	archive.RemoveName("rx");
	archive.RemoveName("ry");
	std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
	ASSERT_NE(nullptr, restored);
	QVVectorRoundRect* round = static_cast<QVVectorRoundRect*>(restored.get());
	EXPECT_EQ(20.0, round->RadiusX()->Value());
	EXPECT_EQ(20.0, round->RadiusY()->Value());
}
