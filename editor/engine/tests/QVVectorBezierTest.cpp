// The Bézier path: creation as the layer drives it, closing, tangents,
// handle drags, hit tests, drawing and archive.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EntityTestUtil.h"
#include "QVVectorBezier.h"
#include "SpySketcher.h"

namespace {

Pt
operator*(const Pt& p, double k)
{
	return Pt(p.x * k, p.y * k);
}

// Drives the creation as the layer does for the Bézier tool.
class Creator {
public:
	Creator(QVEnvelopManager* manager, Pt first)
		:
		path(new QVVectorBezier(&first, 7, manager)),
		fLast(first)
	{
	}

	void Drag(Pt p)
	{
		path->nextPoint(&p, 0);
	}
	// A press at p (a single click), then a drag to `release` (moves as
	// nextPoint) and the release there.
	void Click(Pt p, Pt release)
	{
		path->nextPoint(&p, 0);
		path->addPoint(&p, 0);
		fLast = p;
		Release(release);
	}
	void Release(Pt p)
	{
		if (p != fLast)
			path->nextPoint(&p, 0);
		Pt q = p == fLast ? p + Pt(2, 2) : p;
		path->addPoint(&q, 0);
	}
	// A double click at the last position ends the creation.
	QVVectorEntity* DoubleClickAt(Pt p)
	{
		path->nextPoint(&p, 0);
		path->addPoint(&p, 0);
		fLast = p;
		Release(p);
		return path->endCreationWithTol(5.0);
	}

	std::unique_ptr<QVVectorBezier> path;

private:
	Pt fLast;
};

std::vector<Pt>
Points(QVVectorEntity* e)
{
	return std::vector<Pt>(e->pointList()->items,
		e->pointList()->items + e->pointList()->count);
}

// A0 dragged to r0, A1 dragged to r1, a double click at A2.
std::unique_ptr<QVVectorBezier>
Example(QVEnvelopManager* manager, Pt a0, Pt r0, Pt a1, Pt r1, Pt a2)
{
	Creator c(manager, a0);
	c.Release(r0);
	c.Click(a1, r1);
	EXPECT_EQ(c.path.get(), c.DoubleClickAt(a2));
	c.path->resetBounds();
	c.path->resetKnobs();
	return std::move(c.path);
}

const Pt A0(10, 10), R0(30, 0), A1(60, 40), R1(80, 60), A2(120, 20);

}	// namespace


TEST_F(EntityTest, BezierCreationGivesTheSevenPointExample)
{
	auto path = Example(fManager, A0, R0, A1, R1, A2);
	std::vector<Pt> expected = { A0, R0, A1, A1 * 2 - R1, R1, A2,
		A2 - Pt(2, 2) };
	ASSERT_EQ(expected.size(), Points(path.get()).size());
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_PT(expected[i], Points(path.get())[i]);
	EXPECT_EQ(6, path->segmentList()->count);
	EXPECT_FALSE(path->isClosed());
	EXPECT_TRUE(path->SymmetricTangents());

	SpySketcher spy;
	path->drawIn(&spy, true);
	ASSERT_EQ("DrawBezier", spy.Last().op);
	std::vector<Pt> curves = { A0, R0, A1 * 2 - R1, A1, A1, R1, A2 - Pt(2, 2),
		A2 };
	ASSERT_EQ(curves.size(), spy.Last().points.size());
	for (size_t i = 0; i < curves.size(); i++)
		EXPECT_PT(curves[i], spy.Last().points[i]);
	EXPECT_FALSE(spy.Last().closed);
	EXPECT_EQ(qv_join_mode(2), spy.Last().join);

	// Knobs: the three anchors.
	ASSERT_EQ(3, path->knobList()->count);
	EXPECT_PT(A2, path->knobList()->items[2]);
}


TEST_F(EntityTest, BezierShortCreationsGiveNoPath)
{
	// A press ended at once.
	{
		Creator c(fManager, Pt(5, 5));
		EXPECT_EQ(nullptr, c.path->endCreationWithTol(5.0));
	}
	// A double click on one spot: press, release, and the second press
	// ends the drawing.
	{
		Creator c(fManager, Pt(5, 5));
		c.Release(Pt(5, 5));
		EXPECT_EQ(nullptr, c.path->endCreationWithTol(5.0));
	}
}


TEST_F(EntityTest, BezierClosesAtTheToleranceAndNotBeyond)
{
	struct Case {
		Pt last;
		bool closed;
	} cases[] = {
		{ A0 + Pt(3, 4), true },		// 5.0 away
		{ A0 + Pt(5.01, 0), false },
	};
	for (const Case& c : cases) {
		auto path = Example(fManager, A0, R0, A1, R1, c.last);
		EXPECT_EQ(c.closed, path->isClosed());
		if (!c.closed)
			continue;
		seg_cont* s = path->segmentList();
		const int32 n = s->count;
		EXPECT_EQ(0, s->items[n - 2].end);
		// In0 mirrors Out0 through A0.
		Pt in0 = path->pointList()->items[s->items[n - 1].end];
		EXPECT_PT(A0 * 2 - R0, in0);
		EXPECT_EQ(s->items[n - 1].begin, s->items[n - 1].end);
		ASSERT_EQ(3, path->knobList()->count);
		EXPECT_PT(A0, path->knobList()->items[0]);
		EXPECT_PT(A0, path->knobList()->items[2]);

		SpySketcher spy;
		path->drawIn(&spy, true);
		EXPECT_TRUE(spy.Last().closed);
		EXPECT_PT(A0, spy.Last().points.back());
		EXPECT_PT(A0 * 2 - R0, spy.Last().points[spy.Last().points.size() - 2]);
	}
}


TEST_F(EntityTest, BezierPressAndReleaseInPlaceGivesTwoPixelHandles)
{
	Creator c(fManager, A0);
	c.Release(R0);
	c.Click(A1, A1);
	// Out1 at A1 + (2, 2), In1 mirrored to A1 - (2, 2).
	std::vector<Pt> points = Points(c.path.get());
	EXPECT_PT(A1 + Pt(2, 2), points[4]);
	EXPECT_PT(A1 - Pt(2, 2), points[3]);

	// A drawing under way with two segments draws one cubic whose second
	// control point is its end.
	Creator d(fManager, A0);
	d.Release(R0);
	d.Drag(A1);
	SpySketcher spy;
	d.path->drawIn(&spy, false);
	ASSERT_EQ(4u, spy.Last().points.size());
	EXPECT_PT(A1, spy.Last().points[2]);
	EXPECT_PT(A1, spy.Last().points[3]);
}


TEST_F(EntityTest, BezierAddAndRemoveTangents)
{
	auto path = Example(fManager, A0, R0, A1, R1, A2);
	Pt p = A0;
	// A finished path is wholly selected; a click on an anchor selects it.
	ASSERT_EQ(3, path->selectionState());
	ASSERT_EQ(1, path->selectAtTol(&p, 5.0, false));
	ASSERT_EQ(1, path->selectAtTol(&p, 5.0, false));
	ASSERT_EQ(0, path->selectionIndex());
	ASSERT_TRUE(path->AddTgts());
	EXPECT_PT(A0 + (A1 - A0) * (1.0 / 3), Points(path.get())[1]);

	// The middle anchor: handles a third of the chord A0 -> A2 away.
	Pt a1 = A1;
	ASSERT_EQ(1, path->selectAtTol(&a1, 5.0, false));
	ASSERT_EQ(2, path->selectionIndex());
	ASSERT_TRUE(path->AddTgts());
	Pt third = (A2 - A0) * (1.0 / 3);
	EXPECT_PT(A1 - third, Points(path.get())[3]);
	EXPECT_PT(A1 + third, Points(path.get())[4]);

	ASSERT_TRUE(path->RemoveTgt());
	EXPECT_PT(A1, Points(path.get())[3]);
	EXPECT_PT(A1, Points(path.get())[4]);

	// The last anchor of an open path has its in-tangent only.
	int a = -1, b = -1, c = -1, d = -1;
	EXPECT_EQ(1, path->FindTgts(5, &a, &b, &c, &d));
	EXPECT_EQ(6, a);
	EXPECT_EQ(4, c);
	EXPECT_EQ(0, path->FindTgts(1, &a, &b, &c, &d));

	// Nothing selected, or the whole path: no tangents to add.
	Pt far(500, 500);
	path->selectAtTol(&far, 5.0, false);
	EXPECT_FALSE(path->AddTgts());
	EXPECT_FALSE(path->RemoveTgt());
}


TEST_F(EntityTest, BezierHandleDragsKeepThePartnerOpposite)
{
	auto path = Example(fManager, A0, R0, A1, R1, A2);
	Pt p = A1;
	path->selectAtTol(&p, 5.0, false);
	ASSERT_EQ(1, path->selectAtTol(&p, 5.0, false));
	Pt out1 = R1;
	ASSERT_EQ(10, path->selectAtTol(&out1, 5.0, false));
	ASSERT_EQ(4, path->selectionIndex());
	const Pt in1 = A1 * 2 - R1;
	const double partnerLength = std::hypot(in1.x - A1.x, in1.y - A1.y);

	ASSERT_TRUE(path->beginModification_atPoint_withTol(2, &out1, 5.0));
	Pt to(A1.x + 50, A1.y);
	path->draggingTo(&to, 0);
	path->endModification(5.0);
	EXPECT_PT(to, Points(path.get())[4]);
	EXPECT_PT(Pt(A1.x - partnerLength, A1.y), Points(path.get())[3]);

	// With the option key only the dragged handle moves.
	Pt from = to;
	ASSERT_TRUE(path->beginModification_atPoint_withTol(2, &from, 5.0));
	Pt up(A1.x, A1.y - 30);
	path->draggingTo(&up, 1);
	path->endModification(5.0);
	EXPECT_PT(up, Points(path.get())[4]);
	EXPECT_PT(Pt(A1.x - partnerLength, A1.y), Points(path.get())[3]);
	EXPECT_FALSE(path->SymmetricTangents());

	// A symmetric handle dragged onto its anchor leaves the partner.
	ASSERT_TRUE(path->beginModification_atPoint_withTol(2, &up, 5.0));
	Pt onto = A1;
	path->draggingTo(&onto, 0);
	path->endModification(5.0);
	EXPECT_PT(A1, Points(path.get())[4]);
	EXPECT_PT(Pt(A1.x - partnerLength, A1.y), Points(path.get())[3]);
	for (const Pt& q : Points(path.get()))
		EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}


TEST_F(EntityTest, BezierAnchorDragsCarryTheirHandles)
{
	auto path = Example(fManager, A0, R0, A1, R1, A2);
	Pt p = A1;
	path->selectAtTol(&p, 5.0, false);
	ASSERT_EQ(1, path->selectAtTol(&p, 5.0, false));
	std::vector<Pt> before = Points(path.get());
	Pt delta(7, -3);
	path->rawTranslation(&delta);
	std::vector<Pt> after = Points(path.get());
	for (int i = 0; i < 7; i++) {
		bool moves = i == 2 || i == 3 || i == 4;
		EXPECT_PT(moves ? before[i] + delta : before[i], after[i]) << i;
	}
}


TEST_F(EntityTest, BezierHitTestCodes)
{
	auto path = Example(fManager, A0, R0, A1, R1, A2);
	path->setWidth(4);
	path->resetBounds();
	Pt away(500, 500);
	EXPECT_EQ(0, path->selectAtTol(&away, 5.0, false));
	// On the curve near A1: 1.
	Pt on = A1 + Pt(0.5, 0.5);
	EXPECT_EQ(1, path->hitAtTol(&on, 5.0));
	// Inside the bounds but far from the curves: 0.
	Pt inside(100, 55);
	EXPECT_EQ(0, path->hitAtTol(&inside, 5.0));
	Pt outside(500, 500);
	EXPECT_EQ(0, path->hitAtTol(&outside, 5.0));

	// A handle of the selected anchor: 10.
	Pt a1 = A1;
	path->selectAtTol(&a1, 5.0, false);
	ASSERT_EQ(1, path->selectAtTol(&a1, 5.0, false));
	Pt nearHandle = R1 + Pt(1, 1);
	EXPECT_EQ(10, path->hitAtTol(&nearHandle, 5.0));
}


TEST(QVBezierPtDist, CoincidentAndStraightCurves)
{
	Pt p(3, 4);
	EXPECT_DOUBLE_EQ(5.0, QVBezierPtDist(p, p, p, p, Pt(0, 0), 0.5));
	// A straight cubic along the x axis from 0 to 90.
	Pt a(0, 0), b(30, 0), c(60, 0), d(90, 0);
	EXPECT_NEAR(10.0, QVBezierPtDist(a, b, c, d, Pt(45, 10), 0.25), 0.25);
	EXPECT_NEAR(5.0, QVBezierPtDist(a, b, c, d, Pt(-3, 4), 0.25), 0.25);
	// A tolerance of zero ends after a bounded number of halvings.
	double zero = QVBezierPtDist(a, Pt(30, 40), Pt(60, -40), d, Pt(45, 0), 0);
	EXPECT_TRUE(std::isfinite(zero));
	EXPECT_LT(zero, 1.0);
}


TEST_F(EntityTest, BezierArchiveRoundTrip)
{
	auto path = Example(fManager, A0, R0, A1, R1, A2);
	QVMessage archive;
	path->ArchiveIn(&archive);
	int32 type = 0;
	ASSERT_TRUE(archive.FindInt32("object_type", &type));
	EXPECT_EQ(2, type);
	std::unique_ptr<QVVectorEntity> restored = Restore(&archive);
	ASSERT_NE(nullptr, restored);
	auto* bezier = dynamic_cast<QVVectorBezier*>(restored.get());
	ASSERT_NE(nullptr, bezier);
	EXPECT_TRUE(bezier->SymmetricTangents());
	ExpectRoundTrip(path.get());
}
