// Stroke outlines: corners, caps, joins, closed paths and degenerate
// segments.
#include <cmath>

#include <gtest/gtest.h>

#include "QVSketcher.h"
#include "SketcherTestUtil.h"

namespace {

// A horizontal stroke from (0, 0) to (10, 0) of width 2 with the given caps.
class HorizontalStroke : public ::testing::Test {
protected:
	// The caps are plain ints so that the tables can also pass 99 and -1, which name no mode.
	// Width 2 makes the half-width 1, so offsets in the expected points read directly as multiples
	// of it. The mode has to be set before the line is drawn.
	void Draw(int capIn, int capOut)
	{
		sketcher.SetWidth(2);
		sketcher.SetLineMode((qv_cap_mode)capIn, (qv_cap_mode)capOut,
			QV_MITER_JOIN, 10);
		sketcher.DrawLine(0, 0, 10, 0);
	}
	// For this left-to-right line the out side lies at y = 1 and the in side at y = -1, both
	// listed from start to end. The full outline takes the out side forwards, then the in side
	// backwards. Each helper copies the points, so a result survives the next Draw.
	std::vector<Pt> Out() { return ToVector(sketcher.OutlineOut()->ItemAt(0)); }
	std::vector<Pt> In() { return ToVector(sketcher.OutlineIn()->ItemAt(0)); }
	std::vector<Pt> Outline()
		{ return ToVector(sketcher.Outline()->ItemAt(0)); }

	QVSketcher sketcher;
};

// Sums the cross products of neighbouring points, so the sign tells the direction of travel. The
// rectangle (0, 1), (10, 1), (10, -1), (0, -1) gives -10 - 20 - 10 + 0, halved to -20. Callers
// that want a size take the absolute value. An empty list gives 0.
double
Area(const std::vector<Pt>& poly)
{
	double a = 0;
	for (size_t i = 0; i < poly.size(); i++) {
		const Pt& p = poly[i];
		// The remainder wraps the last point to the first, so the polygon need not repeat its
		// first point.
		const Pt& q = poly[(i + 1) % poly.size()];
		a += p.x * q.y - q.x * p.y;
	}
	return a / 2;
}

}	// namespace


TEST_F(HorizontalStroke, ButtCapsGiveTheExactRectangle)
{
	Draw(QV_BUTT_CAP, QV_BUTT_CAP);
	ASSERT_EQ(sketcher.Outline()->CountItems(), 1);
	// The tolerance of 0 asks for exact coordinates, which half-width 1 and an axis-parallel line
	// make possible.
	ExpectPoints(Outline(), { Pt(0, 1), Pt(10, 1), Pt(10, -1), Pt(0, -1) }, 0);
	ExpectPoints(Out(), { Pt(0, 1), Pt(10, 1) }, 0);
	ExpectPoints(In(), { Pt(0, -1), Pt(10, -1) }, 0);
}

TEST_F(HorizontalStroke, StartCapShapes)
{
	// The lists hold only the points a cap adds, not the corners A (0, 1) and D (0, -1) that
	// follow them.
	struct Case {
		int cap;
		std::vector<Pt> out;	// OUT before A
		std::vector<Pt> in;		// IN before D
	};
	// Except for the square, cap points go on the out side alone. That closes properly because the
	// outline ends at D: for arrow 2 it runs from D (0, -1) over (0, -2), (-2, 0) and (0, 2) to A
	// (0, 1). Tips reach two half-widths beyond the line for arrows and three for the diamond.
	const Case cases[] = {
		{ QV_BUTT_CAP, {}, {} },
		{ QV_SQUARE_CAP, { Pt(-1, 1) }, { Pt(-1, -1) } },
		{ QV_ARROW1_CAP, { Pt(-2, 0) }, {} },
		{ QV_ARROW2_CAP, { Pt(0, -2), Pt(-2, 0), Pt(0, 2) }, {} },
		{ QV_ARROW3_CAP, { Pt(1, -2), Pt(-2, 0), Pt(1, 2) }, {} },
		{ QV_DIAMOND_CAP, { Pt(-1, -2), Pt(-3, 0), Pt(-1, 2) }, {} },
		{ QV_NAIL_CAP, { Pt(0, -2), Pt(-1, -2), Pt(-1, 2), Pt(0, 2) }, {} },
		// No cap routine: drawn flat, like butt.
		{ QV_NO_CAP, {}, {} },
		{ 99, {}, {} },
		{ -1, {}, {} },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.cap);
		Draw(c.cap, QV_BUTT_CAP);
		std::vector<Pt> out = Out();
		std::vector<Pt> in = In();
		// The 2 stands for the corners at the start and the end, since the butt end cap adds
		// nothing. A wrong size stops the test here, before the indexing below.
		ASSERT_EQ(out.size(), c.out.size() + 2);
		ASSERT_EQ(in.size(), c.in.size() + 2);
		for (size_t i = 0; i < c.out.size(); i++)
			EXPECT_TRUE(Near(out[i], c.out[i], 1e-12)) << i;
		for (size_t i = 0; i < c.in.size(); i++)
			EXPECT_TRUE(Near(in[i], c.in[i], 1e-12)) << i;
		EXPECT_TRUE(Near(out[c.out.size()], Pt(0, 1)));
		EXPECT_TRUE(Near(in[c.in.size()], Pt(0, -1)));
	}
}

TEST_F(HorizontalStroke, EndCapShapesMirrorTheStart)
{
	// End caps continue the out side after B (10, 1) and run from positive to negative y, the
	// reverse of the start caps. For the square only the out side's point is listed, as the in
	// side is not checked here.
	struct Case {
		int cap;
		std::vector<Pt> afterB;
	};
	const Case cases[] = {
		{ QV_BUTT_CAP, {} },
		{ QV_ARROW1_CAP, { Pt(12, 0) } },
		{ QV_ARROW2_CAP, { Pt(10, 2), Pt(12, 0), Pt(10, -2) } },
		{ QV_ARROW3_CAP, { Pt(9, 2), Pt(12, 0), Pt(9, -2) } },
		{ QV_DIAMOND_CAP, { Pt(11, 2), Pt(13, 0), Pt(11, -2) } },
		{ QV_NAIL_CAP, { Pt(10, 2), Pt(11, 2), Pt(11, -2), Pt(10, -2) } },
		{ QV_SQUARE_CAP, { Pt(11, 1) } },
		{ QV_NO_CAP, {} },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.cap);
		Draw(QV_BUTT_CAP, c.cap);
		std::vector<Pt> out = Out();
		ASSERT_EQ(out.size(), 2 + c.afterB.size());
		EXPECT_TRUE(Near(out[1], Pt(10, 1)));
		for (size_t i = 0; i < c.afterB.size(); i++)
			EXPECT_TRUE(Near(out[2 + i], c.afterB[i], 1e-12)) << i;
	}
}

TEST_F(HorizontalStroke, RoundCapsAreHalfCircles)
{
	Draw(QV_ROUND_CAP, QV_ROUND_CAP);
	std::vector<Pt> out = Out();
	// 32 start arc points, A, B, 32 end arc points.
	ASSERT_EQ(out.size(), 32u + 1 + 1 + 32);
	EXPECT_TRUE(Near(out[0], Pt(0, -1), 1e-12));
	for (int i = 0; i < 32; i++) {
		EXPECT_LE(out[i].x, 1e-12);
		EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 1.0, 1e-12);
	}
	// The arc stops one step short of A, which follows as its own point. A step is π/32, about
	// 0.098, hence the limit of 0.1.
	EXPECT_LT(std::hypot(out[31].x - 0, out[31].y - 1), 0.1);
	// The end arc starts on B again, so that corner occurs twice, at 33 and 34.
	EXPECT_TRUE(Near(out[34], Pt(10, 1), 1e-12));
	for (size_t i = 34; i < out.size(); i++)
		EXPECT_GE(out[i].x, 10 - 1e-12);
}

TEST_F(HorizontalStroke, CircleCapsPassThroughBothCorners)
{
	Draw(QV_CIRCLE_CAP, QV_CIRCLE_CAP);
	std::vector<Pt> out = Out();
	std::vector<Pt> in = In();
	EXPECT_TRUE(Near(out[0], Pt(0, -1), 1e-12));
	// The circle's radius is the full stroke width, 2. With its centre √3 behind the end, the
	// distance to (0, 1) and (0, -1) is sqrt(3 + 1) = 2, so it passes through both corners.
	const Pt centre(-std::sqrt(3.0), 0);
	size_t i = 0;
	// The start cap's arc ends at x = 0 and the end cap's circle begins near x = 9.7, so 0.5
	// separates them. The index is kept for the second loop, which checks the rest against the
	// other circle.
	for (; i < out.size() && out[i].x < 0.5; i++)
		EXPECT_NEAR(std::hypot(out[i].x - centre.x, out[i].y), 2.0, 1e-9);
	EXPECT_EQ(i, 53u);
	// The end cap replaced the corners B and C by its own arc.
	EXPECT_TRUE(in.empty());
	for (; i < out.size(); i++)
		EXPECT_NEAR(std::hypot(out[i].x - 10 - std::sqrt(3.0), out[i].y), 2.0,
			1e-9);
}

TEST(QVStroke, NoOutlineBelowTheStrokedWidth)
{
	QVSketcher s;
	s.DrawLine(0, 0, 10, 0);
	EXPECT_EQ(s.Outline()->CountItems(), 0);
	EXPECT_EQ(s.Polygon()->CountItems(), 1);

	s.SetWidth(1.0);
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN, 10);
	s.DrawLine(0, 0, 10, 0);
	ASSERT_EQ(s.Outline()->CountItems(), 1);
	std::vector<Pt> out = ToVector(s.Outline()->ItemAt(0));
	// Points 0 and 3 are the two start corners of a butt-capped line, so their distance is the
	// whole width. The requested 1.0 was raised to 1.00001, and so is still stroked.
	EXPECT_NEAR(out[0].y - out[3].y, 1.00001, 1e-12);

	// Fewer than two points, or no segment of non-zero length.
	s.DrawPolygon(MakeList({ Pt(3, 3) }));
	EXPECT_EQ(s.Outline()->CountItems(), 0);
	// Three equal points form two segments without length, which give no direction to offset the
	// corners in.
	s.DrawPolygon(MakeList({ Pt(3, 3), Pt(3, 3), Pt(3, 3) }));
	EXPECT_EQ(s.Outline()->CountItems(), 0);
}

TEST(QVStroke, VerticalSegmentCorners)
{
	QVSketcher s;
	s.SetWidth(4);
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN, 10);
	// The out side is the direction (dx, dy) turned to (-dy, dx). Going from y = 0 to 10 it is
	// moved by -2 in x, to 3; drawn the other way, below, it lies at 7.
	s.DrawLine(5, 0, 5, 10);
	ExpectPoints(ToVector(s.OutlineOut()->ItemAt(0)), { Pt(3, 0), Pt(3, 10) },
		0);
	ExpectPoints(ToVector(s.OutlineIn()->ItemAt(0)), { Pt(7, 0), Pt(7, 10) },
		0);
	s.DrawLine(5, 10, 5, 0);
	ExpectPoints(ToVector(s.OutlineOut()->ItemAt(0)), { Pt(7, 10), Pt(7, 0) },
		0);
}

TEST(QVStroke, ZeroLengthFirstSegmentStartsAtTheFirstRealSegment)
{
	QVSketcher s;
	s.SetWidth(2);
	// Only one segment has a length, so there is nothing to join and each mode must give the same
	// plain rectangle.
	for (int join : { QV_NONE_JOIN, QV_MITER_JOIN, QV_ROUND_JOIN,
			QV_BEVEL_JOIN, QV_ALWAYS_BEVEL_JOIN }) {
		SCOPED_TRACE(join);
		s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, (qv_join_mode)join, 10);
		// Leave stale corners from another path behind first.
		s.DrawPolygon(MakeList({ Pt(500, 500), Pt(600, 500), Pt(600, 700) }));
		s.DrawPolygon(MakeList({ Pt(0, 0), Pt(0, 0), Pt(10, 0) }));
		ASSERT_EQ(s.Outline()->CountItems(), 1);
		ExpectPoints(ToVector(s.Outline()->ItemAt(0)),
			{ Pt(0, 1), Pt(10, 1), Pt(10, -1), Pt(0, -1) }, 0);
	}
}

TEST(QVStroke, ClosedPathsIgnoreDegenerateEndsAndGetNoCaps)
{
	const std::vector<Pt> square = { Pt(0, 0), Pt(10, 0), Pt(10, 10),
		Pt(0, 10), Pt(0, 0) };
	QVSketcher ref;
	QVSketcher s;
	for (QVSketcher* e : { &ref, &s }) {
		e->SetWidth(2);
		e->SetClosed(true);
	}
	for (int join : { QV_NONE_JOIN, QV_MITER_JOIN, QV_ROUND_JOIN,
			QV_BEVEL_JOIN }) {
		SCOPED_TRACE(join);
		// The arrow caps are there to be ignored. With half-width 1 a miter corner lies √2 from
		// the path, but an arrow tip would lie 2 away and break the limit checked below.
		ref.SetLineMode(QV_ARROW1_CAP, QV_ARROW2_CAP, (qv_join_mode)join, 10);
		s.SetLineMode(QV_ARROW1_CAP, QV_ARROW2_CAP, (qv_join_mode)join, 10);
		ref.DrawPolygon(MakeList({ square[0], square[1], square[2], square[3],
			square[4] }));
		std::vector<Pt> expected = ToVector(ref.Outline()->ItemAt(0));
		// No arrow tips: every point within the stroke's reach.
		ExpectOutlineNearPath(ref, square, std::sqrt(2.0) + 1e-9);

		// Zero-length segments at the start and at the end change nothing.
		s.DrawPolygon(MakeList({ square[0], square[0], square[1], square[2],
			square[3], square[4], square[4] }));
		ASSERT_EQ(s.Outline()->CountItems(), 1);
		std::vector<Pt> actual = ToVector(s.Outline()->ItemAt(0));
		ASSERT_EQ(actual.size(), expected.size());
		// Comparing index by index also shows that the skipped segments do not shift where the
		// outline starts.
		for (size_t i = 0; i < actual.size(); i++)
			EXPECT_TRUE(Near(actual[i], expected[i], 1e-12)) << i;
	}
}

TEST(QVStroke, ClosedRuleJoinsTwoRings)
{
	QVSketcher s;
	s.SetWidth(2);
	s.SetClosed(true);
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_BEVEL_JOIN, 10);
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10),
		Pt(0, 0) }));
	std::vector<Pt> out = ToVector(s.OutlineOut()->ItemAt(0));
	std::vector<Pt> in = ToVector(s.OutlineIn()->ItemAt(0));
	std::vector<Pt> outline = ToVector(s.Outline()->ItemAt(0));
	// The bevel closing: B, fA, fB on the out side; C, fD, fC on the in side.
	ASSERT_GE(out.size(), 3u);
	// The last segment runs from (0, 10) to (0, 0), so its out corner B is (1, 0). The first runs
	// along x, so its out corners are (0, 1) and (10, 1). Mirrored through the path, the in side
	// gives (-1, 0), (0, -1) and (10, -1).
	ExpectPoints(std::vector<Pt>(out.end() - 3, out.end()),
		{ Pt(1, 0), Pt(0, 1), Pt(10, 1) });
	ExpectPoints(std::vector<Pt>(in.end() - 3, in.end()),
		{ Pt(-1, 0), Pt(0, -1), Pt(10, -1) });
	// Each ring begins and ends on the last point of its side, which takes one extra entry per
	// ring.
	ASSERT_EQ(outline.size(), out.size() + in.size() + 2);
	EXPECT_TRUE(Near(outline.front(), out.back()));
	EXPECT_TRUE(Near(outline[out.size()], out.back()));
	EXPECT_TRUE(Near(outline[out.size() + 1], in.back()));
	EXPECT_TRUE(Near(outline.back(), in.back()));
}

TEST(QVStroke, JoinsOnARightAngleAndANearReversal)
{
	const std::vector<Pt> right = { Pt(0, 0), Pt(100, 0), Pt(100, 100) };
	const std::vector<Pt> reversal = { Pt(0, 0), Pt(100, 0), Pt(0, 3) };
	// The reaches are the largest distance an outline point may have from the path at width 10. A
	// right-angle miter lies 5·√2 away. The near reversal is cut at 50, with 5 more for points to
	// the side of the bisector. Join values 4 and 77 must keep to the half-width like the
	// non-miter joins.
	struct Case {
		int join;
		double rightReach;
		double reversalReach;
	};
	// Miter: up to the limit (10 × 10 / 2) from the vertex.
	const Case cases[] = {
		{ QV_NONE_JOIN, 5, 5 },
		{ QV_MITER_JOIN, 5 * std::sqrt(2.0), 50 + 5 },
		{ QV_ROUND_JOIN, 5, 5 },
		{ QV_BEVEL_JOIN, 5, 5 },
		{ QV_ALWAYS_BEVEL_JOIN, 5, 5 },
		{ 4, 5, 5 },
		{ 77, 5, 5 },
	};
	QVSketcher s;
	s.SetWidth(10);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.join);
		s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, (qv_join_mode)c.join, 10);
		s.DrawPolygon(MakeList({ right[0], right[1], right[2] }));
		ASSERT_EQ(s.Outline()->CountItems(), 1);
		ExpectOutlineNearPath(s, right, c.rightReach + 1e-9);
		// Two strokes of 100 by 10 cover about 2000. An outline collapsed onto the path would pass
		// the distance check, and this lower bound rejects it.
		EXPECT_GT(std::fabs(Area(ToVector(s.Outline()->ItemAt(0)))), 900);

		s.DrawPolygon(MakeList({ reversal[0], reversal[1], reversal[2] }));
		ASSERT_EQ(s.Outline()->CountItems(), 1);
		ExpectOutlineNearPath(s, reversal, c.reversalReach + 1e-9);
	}
}

TEST(QVStroke, MiterPointAndClipPoints)
{
	QVSketcher s;
	s.SetWidth(10);
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN, 10);
	// Right angle: d = 5·sqrt(2) is within the limit 50, so the outer side
	// gets the miter point.
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(100, 0), Pt(100, 100) }));
	// The path turns towards the out side, so the outer corner belongs to the in side: 5 beyond
	// the vertex in x and 5 above it in y.
	std::vector<Pt> in = ToVector(s.OutlineIn()->ItemAt(0));
	bool found = false;
	for (const Pt& p : in)
		found = found || Near(p, Pt(105, -5), 1e-9);
	EXPECT_TRUE(found);

	// A sharp turn: the outer side is cut at distance 50 from the vertex,
	// across the line through the two miter points.
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(100, 0), Pt(0, 15) }));
	std::vector<Pt> out = ToVector(s.OutlineOut()->ItemAt(0));
	in = ToVector(s.OutlineIn()->ItemAt(0));
	// Bisector direction of this turn, away from the inside.
	double bx = 1;
	// This is the incoming unit direction minus the outgoing one, scaled so that x is 1. With
	// slope 15 / 100 it gives -0.15 / 2.011, about -0.075.
	double by = -15.0 / 100 / (1 + std::hypot(1.0, 15.0 / 100));
	double len = std::hypot(bx, by);
	bx /= len;
	by /= len;
	int atLimit = 0;
	for (const Pt& p : in) {
		// Projecting on the bisector measures how far a point lies beyond the vertex. Both points
		// of the cut project to 50, ten times the half-width, though they differ sideways.
		double along = (p.x - 100) * bx + (p.y - 0) * by;
		if (std::fabs(along - 50) < 1e-6)
			atLimit++;
	}
	for (const Pt& p : out) {
		double along = (p.x - 100) * bx + (p.y - 0) * by;
		if (std::fabs(along - 50) < 1e-6)
			atLimit++;
	}
	EXPECT_EQ(atLimit, 2);
}

TEST(QVStroke, StraightContinuationPoints)
{
	QVSketcher s;
	s.SetWidth(2);
	struct Case {
		int join;
		size_t sidePoints;	// per side: cap corner, join points, end corner
	};
	// None: PB, the vertex, A; miter: the corner twice (PB and A, both
	// moved zero towards the miter point); bevel: PB, A.
	const Case cases[] = {
		{ QV_NONE_JOIN, 1 + 3 + 1 },
		{ QV_MITER_JOIN, 1 + 2 + 1 },
		{ QV_BEVEL_JOIN, 1 + 2 + 1 },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.join);
		s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, (qv_join_mode)c.join, 10);
		// The counts must not depend on the direction, so the line is also drawn with dx at zero.
		for (bool vertical : { false, true }) {
			if (vertical)
				s.DrawPolygon(MakeList({ Pt(0, 0), Pt(0, 5), Pt(0, 10) }));
			else
				s.DrawPolygon(MakeList({ Pt(0, 0), Pt(5, 0), Pt(10, 0) }));
			std::vector<Pt> out = ToVector(s.OutlineOut()->ItemAt(0));
			std::vector<Pt> in = ToVector(s.OutlineIn()->ItemAt(0));
			EXPECT_EQ(out.size(), c.sidePoints);
			EXPECT_EQ(in.size(), c.sidePoints);
		}
	}
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_ROUND_JOIN, 10);
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(5, 0), Pt(10, 0) }));
	// One arc point per side, on the corner itself.
	EXPECT_EQ(ToVector(s.OutlineOut()->ItemAt(0)).size(), 1u + 1 + 1);
	EXPECT_EQ(ToVector(s.OutlineIn()->ItemAt(0)).size(), 1u + 1 + 1);
}

TEST(QVStroke, DifferentEndWidthsSwitchToTheNoneJoin)
{
	QVSketcher s;
	QVList<double> widths(0.0);
	// Three entries for three points: only the last differs, so the second segment runs from 4 to
	// 8. That alone replaces the requested miter by the none join, whose middle point, index 2, is
	// the vertex.
	widths.AddItem(4);
	widths.AddItem(4);
	widths.AddItem(8);
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN, 10);
	s.SetWidthArray(&widths);
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(10, 0), Pt(10, 10) }));
	std::vector<Pt> out = ToVector(s.OutlineOut()->ItemAt(0));
	// The none join runs through the vertex itself.
	ASSERT_EQ(out.size(), 5u);
	EXPECT_TRUE(Near(out[2], Pt(10, 0)));

	// This mode is not replaced: four points per side instead of five, and none on the vertex.
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_ALWAYS_BEVEL_JOIN, 10);
	s.SetWidthArray(&widths);
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(10, 0), Pt(10, 10) }));
	out = ToVector(s.OutlineOut()->ItemAt(0));
	ASSERT_EQ(out.size(), 4u);
	for (const Pt& p : out)
		EXPECT_FALSE(Near(p, Pt(10, 0)));
}

TEST(QVStroke, OpenPolylineJoinsOnlyInteriorVertices)
{
	// The engine is not closed, so the two end points get corners only. A join at either of them
	// would add three more points.
	QVSketcher s;
	s.SetWidth(2);
	s.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_NONE_JOIN, 10);
	s.DrawPolygon(MakeList({ Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(20, 10) }));
	// Cap corner, two joins of three points each, end corner.
	EXPECT_EQ(ToVector(s.OutlineOut()->ItemAt(0)).size(), 1u + 6 + 1);
}
