// Dash patterns and dashed strokes.
#include <cmath>

#include <gtest/gtest.h>

#include "QVDash.h"
#include "QVSketcher.h"
#include "SketcherTestUtil.h"

namespace {

// Tests a dash pattern's own arithmetic, then the dashed strokes that a sketcher makes from such
// patterns. The fixture fills the predefined table before each stroke test and sets width 2 with
// butt caps, so an outline ends exactly where its dash does. A test sets a pattern, draws, and
// then reads the path with its split points from Polygon(), one flag per point from DashFlags(),
// and one outline per dash from Outline(). The later tests feed in degenerate patterns, width
// arrays, closed paths and curves.
QVList<double>
Lengths(std::initializer_list<double> values)
{
	QVList<double> list(0.0);
	for (double v : values)
		list.AddItem(v);
	return list;
}

std::vector<int>
Flags(QVSketcher& s)
{
	std::vector<int> out;
	for (int32 i = 0; i < s.DashFlags()->CountItems(); i++)
		out.push_back(s.DashFlags()->ItemAt(i));
	return out;
}

// x extent of each outline of a horizontal stroke.
std::vector<std::pair<double, double> >
Extents(QVSketcher& s)
{
	std::vector<std::pair<double, double> > out;
	for (int32 k = 0; k < s.Outline()->CountItems(); k++) {
		// The start values lie outside any drawn coordinate, so the first point replaces both. An
		// outline without points would keep lo above hi and match no expected pair.
		double lo = 1e300;
		double hi = -1e300;
		for (const Pt& p : ToVector(s.Outline()->ItemAt(k))) {
			lo = std::min(lo, p.x);
			hi = std::max(hi, p.x);
		}
		out.push_back({ lo, hi });
	}
	return out;
}

class DashedStroke : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The tests read TabDash directly, so the table has to be filled before their bodies run.
		// This happens once per test, so repeated calls must leave it usable.
		QVDash::InitPredefDash();
		sketcher.SetWidth(2);
		sketcher.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN, 10);
	}
	QVSketcher sketcher;
};

}	// namespace


TEST(QVDash, PredefinedTable)
{
	QVDash::InitPredefDash();
	EXPECT_EQ(TabDash[0], nullptr);
	// Pattern i is checked against expected[i - 1], because entry 0 of the table is null.
	const double expected[] = { 10, 30, 50, 25, 35, 45 };
	for (int i = 1; i <= 6; i++) {
		ASSERT_NE(TabDash[i], nullptr);
		EXPECT_FALSE(TabDash[i]->IsEmpty());
		EXPECT_EQ(TabDash[i]->PatternLen(), expected[i - 1]);
		EXPECT_EQ(TabDash[i]->Offset(), 0);
	}
}

TEST(QVDash, ShiftCompareAndEquality)
{
	QVDash a(Lengths({ 5, 5 }));
	a.Shift(7);
	EXPECT_EQ(a.Offset(), 7);
	a.SetOffset(0);
	// The offset keeps the sign of the shift and drops whole patterns: -27 is two patterns of 10
	// and -7 more. It is not wrapped round to 3.
	a.Shift(-27);
	EXPECT_EQ(a.Offset(), -7);
	a.SetOffset(0);
	a.Shift(0);
	EXPECT_EQ(a.Offset(), 0);

	QVDash b(1, Lengths({ 5, 5 }));
	EXPECT_FALSE(a == b);
	// Compare gives 1 when the receiver is the lesser one, the reverse of strcmp. The cases below
	// agree: { 5, 5 } gives 1 against { 5, 6 } and against the longer { 5, 5, 5 }.
	EXPECT_EQ(a.Compare(b), 1);
	EXPECT_EQ(b.Compare(a), -1);
	QVDash c(a);
	EXPECT_TRUE(a == c);
	EXPECT_EQ(a.Compare(c), 0);
	QVDash d(Lengths({ 5, 6 }));
	EXPECT_EQ(a.Compare(d), 1);
	QVDash e(Lengths({ 5, 5, 5 }));
	EXPECT_EQ(a.Compare(e), 1);

	QVDash f;
	EXPECT_TRUE(f.IsEmpty());
	EXPECT_EQ(f.PatternLen(), 0);
	// An empty pattern has length 0, so there is nothing to reduce the shift by; the offset has to
	// stay 0.
	f.Shift(3);
	EXPECT_EQ(f.Offset(), 0);
	f = b;
	EXPECT_TRUE(f == b);
	// Tab() hands over a list that the caller must delete.
	QVList<double>* tab = f.Tab();
	EXPECT_EQ(tab->CountItems(), 2);
	delete tab;
}

TEST_F(DashedStroke, Pattern1OnA23PixelLine)
{
	sketcher.SetStrokeDash(TabDash[1]);
	sketcher.DrawLine(0, 0, 23, 0);
	ExpectPoints(ToVector(sketcher.Polygon()->ItemAt(0)),
		{ Pt(0, 0), Pt(5, 0), Pt(10, 0), Pt(15, 0), Pt(20, 0), Pt(23, 0) });
	// Along this path 1 marks the first point, 4 the dash ends at 5 and 15, 2 the dash starts at
	// 10 and 20, and 6 the last point.
	EXPECT_EQ(Flags(sketcher), std::vector<int>({ 1, 4, 2, 4, 2, 6 }));
	auto extents = Extents(sketcher);
	ASSERT_EQ(extents.size(), 3u);
	EXPECT_EQ(extents[0], std::make_pair(0.0, 5.0));
	EXPECT_EQ(extents[1], std::make_pair(10.0, 15.0));
	EXPECT_EQ(extents[2], std::make_pair(20.0, 23.0));
}

TEST_F(DashedStroke, Pattern3On60Pixels)
{
	sketcher.SetStrokeDash(TabDash[3]);
	sketcher.DrawLine(0, 0, 60, 0);
	auto extents = Extents(sketcher);
	ASSERT_EQ(extents.size(), 3u);
	EXPECT_EQ(extents[0], std::make_pair(0.0, 20.0));
	// The pattern of 50 runs 20 on, 10 off, 10 on, 10 off. It starts again at 50, where the path's
	// end cuts the dash of 20 down to 10.
	EXPECT_EQ(extents[1], std::make_pair(30.0, 40.0));
	EXPECT_EQ(extents[2], std::make_pair(50.0, 60.0));
}

TEST_F(DashedStroke, EndingInAGapStillReachesTheLastPoint)
{
	sketcher.SetStrokeDash(TabDash[1]);
	sketcher.SetLineMode(QV_BUTT_CAP, QV_ARROW1_CAP, QV_MITER_JOIN, 10);
	// 27 lies in the gap from 25 to 30, so the pattern alone would end the third dash at 25. The
	// arrow cap reaches 2 beyond the path, which gives 29.
	sketcher.DrawLine(0, 0, 27, 0);
	auto extents = Extents(sketcher);
	ASSERT_EQ(extents.size(), 3u);
	// The last dash runs on to the path's end, with the end cap there.
	EXPECT_EQ(extents[2], std::make_pair(20.0, 29.0));
}

TEST_F(DashedStroke, ArrowCapsOnlyAtThePathsEnds)
{
	sketcher.SetStrokeDash(TabDash[1]);
	sketcher.SetLineMode(QV_ARROW1_CAP, QV_ARROW1_CAP, QV_MITER_JOIN, 10);
	// The path ends exactly with the third dash, at 25. The caps add 2 at each end of the path,
	// giving -2 and 27, while the cuts at 5, 10, 15 and 20 stay flat.
	sketcher.DrawLine(0, 0, 25, 0);
	auto extents = Extents(sketcher);
	ASSERT_EQ(extents.size(), 3u);
	EXPECT_EQ(extents[0], std::make_pair(-2.0, 5.0));
	EXPECT_EQ(extents[1], std::make_pair(10.0, 15.0));
	EXPECT_EQ(extents[2], std::make_pair(20.0, 27.0));
}

TEST_F(DashedStroke, EntryEndingAtAVertexGivesAZeroLengthSegment)
{
	sketcher.SetStrokeDash(TabDash[1]);
	// The first side is as long as the first dash, 5, so the split point falls on the corner and
	// the polygon holds (5, 0) twice. Joins must cope with a segment that has no direction.
	sketcher.DrawPolygon(MakeList({ Pt(0, 0), Pt(5, 0), Pt(5, 20) }));
	std::vector<Pt> poly = ToVector(sketcher.Polygon()->ItemAt(0));
	ASSERT_GE(poly.size(), 4u);
	EXPECT_TRUE(Near(poly[1], Pt(5, 0)));
	EXPECT_TRUE(Near(poly[2], Pt(5, 0)));
	// The outlines are still sound: every point within the stroke's reach.
	ExpectOutlineNearPath(sketcher, { Pt(0, 0), Pt(5, 0), Pt(5, 20) },
		std::sqrt(2.0) + 1e-9);
}

TEST_F(DashedStroke, UnusablePatternsDrawSolid)
{
	// These are no entries, sums of zero, a negative entry and a NaN. None of them gives a usable
	// positive length to step by.
	const std::vector<std::vector<double> > patterns = {
		{}, { 0 }, { 0, 0, 0 }, { -5, 5 }, { 5, NAN }
	};
	for (const auto& lengths : patterns) {
		QVList<double> list(0.0);
		for (double d : lengths)
			list.AddItem(d);
		QVDash dash(list);
		sketcher.SetStrokeDash(&dash);
		sketcher.DrawLine(0, 0, 23, 0);
		ASSERT_EQ(sketcher.Outline()->CountItems(), 1);
		// The tolerance is 0: the fallback must give exactly the plain rectangle, 1 to each side
		// of the line.
		ExpectPoints(ToVector(sketcher.Outline()->ItemAt(0)),
			{ Pt(0, 1), Pt(23, 1), Pt(23, -1), Pt(0, -1) }, 0);
	}
}

TEST_F(DashedStroke, ZeroEntriesBesidePositiveOnesFinish)
{
	// Every second entry moves the split point by nothing, so an advance of zero must not be taken
	// for the end of the path. The number of outlines is left open.
	QVDash dash(Lengths({ 5, 0 }));
	sketcher.SetStrokeDash(&dash);
	sketcher.DrawLine(0, 0, 23, 0);
	EXPECT_GT(sketcher.Outline()->CountItems(), 0);
	ExpectOutlineNearPath(sketcher, { Pt(0, 0), Pt(23, 0) }, 1 + 1e-9);
}

TEST_F(DashedStroke, TinyPatternOnFarCoordinatesFinishes)
{
	// Lengths far below the precision of the coordinates cannot move the
	// split point; dashing stops splitting instead of looping.
	QVDash dash(Lengths({ 1e-30, 1e-30 }));
	sketcher.SetStrokeDash(&dash);
	// Doubles near 1e6 are about 1e-10 apart, so adding 1e-30 gives the same number again.
	sketcher.DrawLine(1e6, 0, 1e6 + 10, 0);
	EXPECT_LT(sketcher.Polygon()->ItemAt(0)->CountItems(), 100);
}

TEST_F(DashedStroke, WidthArrayGainsInterpolatedEntries)
{
	QVList<double> widths(0.0);
	widths.AddItem(2);
	widths.AddItem(12);
	sketcher.SetWidthArray(&widths);
	sketcher.SetStrokeDash(TabDash[1]);
	sketcher.DrawLine(0, 0, 20, 0);
	// The entries go into the caller's own list, one for each split point at 5, 10 and 15. The
	// width grows by 10 over 20 pixels, so at 5 it is 2 + 10 × 5 / 20 = 4.5.
	ASSERT_EQ(widths.CountItems(), 5);
	EXPECT_DOUBLE_EQ(widths.ItemAt(1), 4.5);
	EXPECT_DOUBLE_EQ(widths.ItemAt(2), 7);
	EXPECT_DOUBLE_EQ(widths.ItemAt(3), 9.5);
}

TEST_F(DashedStroke, ClosedDashedRectangleDrawsEveryDash)
{
	sketcher.SetClosed(true);
	sketcher.SetStrokeDash(TabDash[2]);
	const std::vector<Pt> square = { Pt(0, 0), Pt(100, 0), Pt(100, 100),
		Pt(0, 100), Pt(0, 0) };
	sketcher.DrawPolygon(MakeList({ square[0], square[1], square[2],
		square[3], square[4] }));
	// 400 pixels of pattern 15, 15: 14 dashes (the last one short).
	EXPECT_EQ(sketcher.Outline()->CountItems(), 14);
	for (int32 k = 0; k < sketcher.Outline()->CountItems(); k++) {
		std::vector<Pt> poly = ToVector(sketcher.Outline()->ItemAt(k));
		// The shoelace sum gives twice the signed area, and fabs makes the winding direction
		// irrelevant. The short last dash covers about 10 × 2 = 20, so a bound of 9 catches only
		// outlines that have collapsed or cancel themselves out.
		double area = 0;
		for (size_t i = 0; i < poly.size(); i++) {
			const Pt& p = poly[i];
			const Pt& q = poly[(i + 1) % poly.size()];
			area += p.x * q.y - q.x * p.y;
		}
		EXPECT_GT(std::fabs(area / 2), 9.0) << k;
	}
	ExpectOutlineNearPath(sketcher, square, std::sqrt(2.0) + 1e-9);
}

TEST_F(DashedStroke, DashesAlongACurveStayOnTheStroke)
{
	// Split points lie on the path's segments: the joins there see two
	// pieces of one line, whose slopes differ only by rounding. No join may
	// reach out from them (no miter spikes, no full-turn arcs).
	sketcher.SetStrokeDash(TabDash[1]);
	sketcher.SetWidth(8);
	for (int join : { QV_NONE_JOIN, QV_MITER_JOIN, QV_ROUND_JOIN,
			QV_BEVEL_JOIN }) {
		SCOPED_TRACE(join);
		sketcher.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, (qv_join_mode)join, 10);
		sketcher.DrawBezier(MakeList({ Pt(0, 0), Pt(100, -80), Pt(200, 80),
			Pt(300, 0) }));
		// The reference is the flattened path that was stroked, so the flattening error does not
		// count. What remains is the half width of 4 and a small margin.
		std::vector<Pt> path = ToVector(sketcher.Polygon()->ItemAt(0));
		ExpectOutlineNearPath(sketcher, path, 4.01);
		// A full-turn arc at a join could stay within the distance above, but it would add many
		// points.
		for (int32 k = 0; k < sketcher.Outline()->CountItems(); k++)
			EXPECT_LT(sketcher.Outline()->ItemAt(k)->CountItems(), 40) << k;
	}
}
