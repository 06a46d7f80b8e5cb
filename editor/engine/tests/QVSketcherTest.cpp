// Stroking engine state, settings and shape set-up.
#include <cmath>

#include <gtest/gtest.h>

#include "QVSketcher.h"
#include "SketcherTestUtil.h"

// The frame starts with right and bottom below left and top, so it covers nothing. The width of -1
// is a state of its own rather than a small width: drawing with it gives a polygon without an
// outline, and a round rectangle in its snapped form.
TEST(QVSketcherState, FreshEngineDefaults)
{
	QVSketcher s;
	EXPECT_EQ(s.Frame(), QVRect<int32>(1, 1, -1, -1));
	EXPECT_EQ(s.Width(), -1.0);
	EXPECT_EQ(s.LineCapInMode(), QV_ROUND_CAP);
	EXPECT_EQ(s.LineCapOutMode(), QV_ROUND_CAP);
	EXPECT_EQ(s.LineJoinMode(), QV_MITER_JOIN);
	EXPECT_EQ(s.LineMiterLimit(), 10.0);
	EXPECT_EQ(s.StrokeStyle(), QV_STYLE_COLOR);
	EXPECT_EQ(s.FillStyle(), QV_STYLE_COLOR);
	EXPECT_EQ(s.StrokeColor().ARGBPixel(), 0xFFFFFFFFu);
	EXPECT_EQ(s.FillColor().ARGBPixel(), 0xFFFFFFFFu);
	EXPECT_EQ(s.Display(), QV_PREVIEW_FULL);
	EXPECT_FALSE(s.Closed());
	EXPECT_TRUE(s.OverlapStroke());
	EXPECT_EQ(s.StrokeDash(), nullptr);
	EXPECT_EQ(s.StringPath()->CountItems(), 0);
}

TEST(QVSketcherState, SetWidthFloorAndWireframe)
{
	QVSketcher s;
	// Each pair is a requested width and the width then stored. Requests from 0 to 1 come back as
	// 1.00001, 1.0 itself included, while 1.5 and 7 pass unchanged.
	const double cases[][2] = {
		{ 1.0, 1.00001 }, { 0.5, 1.00001 }, { 0.0, 1.00001 }, { 1.5, 1.5 },
		{ 7.0, 7.0 }
	};
	for (const auto& c : cases) {
		s.SetWidth(c[0]);
		EXPECT_EQ(s.Width(), c[1]) << c[0];
	}
	// In the wireframe display the request no longer counts: 1.5 was stored as it was in the loop
	// above, yet gives 1.00001 here. The display is set first because the test covers only a width
	// set after it.
	s.SetDisplay(QV_PREVIEW_WIREFRAME);
	s.SetWidth(1.5);
	EXPECT_EQ(s.Width(), 1.00001);
}

TEST(QVSketcherState, WidthArrayTakesLargestEntry)
{
	QVSketcher s;
	QVList<double> widths(0.0);
	widths.AddItem(2);
	widths.AddItem(7);
	widths.AddItem(3);
	// The engine takes its width from the largest of 2, 7 and 3 and holds on to the pointer
	// itself, so the list has to outlive its use by the engine.
	s.SetWidthArray(&widths);
	EXPECT_EQ(s.Width(), 7.0);
	EXPECT_EQ(s.WidthArray(), &widths);

	// Without entries there is no largest width, and the engine falls back to the -1 of a fresh
	// one.
	QVList<double> empty(0.0);
	s.SetWidthArray(&empty);
	EXPECT_EQ(s.Width(), -1.0);

	s.SetWidthArray(&widths);
	// A single width replaces the array. Only the engine's pointer is dropped; the list belongs to
	// the caller and keeps its three entries.
	s.SetWidth(3);
	EXPECT_EQ(s.WidthArray(), nullptr);
	EXPECT_EQ(widths.CountItems(), 3);
}

TEST(QVSketcherState, BaseTextOperationsChangeNothing)
{
	QVSketcher s;
	s.SetWidth(2);
	s.DrawLine(0, 0, 10, 0);
	s.DrawChar('a', Pt(0, 0));
	s.DrawString("abc", Pt(0, 0));
	// One polygon and one outline are left from the line. A text call that started a shape of its
	// own would have replaced or added to them.
	EXPECT_EQ(s.Polygon()->CountItems(), 1);
	EXPECT_EQ(s.Outline()->CountItems(), 1);
}

TEST(QVSketcherShapes, EllipseHas63PointsFromMiddleOfSideTwo)
{
	QVSketcher s;
	// The corners come as two opposite ones, then the other two. The start (0, 25) is the middle
	// between (0, 0) and (0, 50).
	s.DrawEllipse(Pt(0, 0), Pt(100, 50), Pt(100, 0), Pt(0, 50));
	std::vector<Pt> poly = ToVector(s.Polygon()->ItemAt(0));
	ASSERT_EQ(poly.size(), 63u);
	EXPECT_TRUE(Near(poly[0], Pt(0, 25)));
	// Steps of 0.1 from 0 to 6.2 make 63 points; the next, 6.3, would pass 2π. The first point is
	// therefore not repeated at the end.
	double t = 0;
	for (size_t i = 0; i < poly.size(); i++, t += 0.1) {
		EXPECT_TRUE(Near(poly[i], Pt(50 - 50 * std::cos(t),
			25 - 25 * std::sin(t)), 1e-9)) << i;
	}
	// On through the top side (y decreasing first).
	EXPECT_LT(poly[1].y, 25);
}

TEST(QVSketcherShapes, DegenerateEllipseAppendsNothing)
{
	QVSketcher s;
	// The third corner equals the first, so one side has no length. The polygon list still gets an
	// entry, but an empty one.
	s.DrawEllipse(Pt(0, 0), Pt(100, 50), Pt(0, 0), Pt(0, 50));
	EXPECT_EQ(s.Polygon()->ItemAt(0)->CountItems(), 0);
	EXPECT_EQ(s.Outline()->CountItems(), 0);
}

TEST(QVSketcherShapes, ArcIsPieWithExactEndAndCentre)
{
	QVSketcher s;
	s.SetWidth(2);
	// The curve ends at (0, 10), not at the second argument: centre + second - first = (0, 0) +
	// (10, 10) - (10, 0). Points 0 to 79 lie on the curve and point 80 is the centre that closes
	// the pie.
	s.DrawArc(Pt(10, 0), Pt(10, 10), Pt(0, 0));
	ASSERT_EQ(s.Polygon()->CountItems(), 1);
	std::vector<Pt> poly = ToVector(s.Polygon()->ItemAt(0));
	ASSERT_EQ(poly.size(), 81u);
	EXPECT_TRUE(Near(poly[0], Pt(10, 0)));
	EXPECT_TRUE(Near(poly[79], Pt(0, 10), 1e-12));
	EXPECT_TRUE(Near(poly[80], Pt(0, 0)));
	// The stroke follows the curve alone: no outline point near the centre.
	ASSERT_EQ(s.Outline()->CountItems(), 1);
	// At width 2 the stroked curve stays near radius 9 to 11. Stroking the two straight edges of
	// the pie would bring points close to radius 0.
	for (const Pt& p : ToVector(s.Outline()->ItemAt(0)))
		EXPECT_GT(std::hypot(p.x, p.y), 5.0);
}

TEST(QVSketcherShapes, RoundRectCornerCases)
{
	QVSketcher s;
	// rx 0: the plain parallelogram in perimeter order.
	s.DrawRoundRect(Pt(0, 0), Pt(100, 50), Pt(100, 0), Pt(0, 50), 0, 10);
	// One zero radius is enough to drop the corner arcs, although the other is 10, and the first
	// point is not repeated.
	ExpectPoints(ToVector(s.Polygon()->ItemAt(0)),
		{ Pt(0, 0), Pt(100, 0), Pt(100, 50), Pt(0, 50) });

	// A wide engine: 65 points, closed by the first point again.
	s.SetWidth(3);
	s.DrawRoundRect(Pt(0, 0), Pt(100, 50), Pt(100, 0), Pt(0, 50), 10, 10);
	std::vector<Pt> poly = ToVector(s.Polygon()->ItemAt(0));
	ASSERT_EQ(poly.size(), 65u);
	EXPECT_TRUE(Near(poly.front(), poly.back()));
	EXPECT_TRUE(Near(poly.front(), Pt(0, 10)));

	// A radius beyond half the side uses half the side.
	s.DrawRoundRect(Pt(0, 0), Pt(100, 50), Pt(100, 0), Pt(0, 50), 80, 10);
	poly = ToVector(s.Polygon()->ItemAt(0));
	for (const Pt& p : poly) {
		EXPECT_GE(p.x, -1e-9);
		EXPECT_LE(p.x, 100 + 1e-9);
	}
}

TEST(QVSketcherShapes, ThinUnrotatedRoundRectWritesExactEdges)
{
	QVSketcher s;	// initial width -1: the snapped form
	s.DrawRoundRect(Pt(0, 0), Pt(100, 50), Pt(100, 0), Pt(0, 50), 10, 10);
	std::vector<Pt> poly = ToVector(s.Polygon()->ItemAt(0));
	// The same rectangle and radii gave 65 points at width 3; only the width of -1 leads to this
	// other form.
	ASSERT_EQ(poly.size(), 74u);
	EXPECT_TRUE(Near(poly[0], Pt(0, 10)));
}

TEST(QVSketcherShapes, BezierFlattening)
{
	QVSketcher s;
	// A straight cubic is flat at once.
	s.DrawBezier(MakeList({ Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(30, 0) }));
	ExpectPoints(ToVector(s.Polygon()->ItemAt(0)), { Pt(0, 0), Pt(30, 0) });

	// Control points far off the chord: every piece passes the area test.
	s.DrawBezier(MakeList({ Pt(0, 0), Pt(0, 100), Pt(100, 100),
		Pt(100, 0) }));
	std::vector<Pt> poly = ToVector(s.Polygon()->ItemAt(0));
	ASSERT_GT(poly.size(), 8u);
	EXPECT_TRUE(Near(poly.front(), Pt(0, 0)));
	EXPECT_TRUE(Near(poly.back(), Pt(100, 0)));
	// With these control points y is 300·t·(1 - t), at most 75 at t = 0.5. Points on the curve
	// keep below that, while the control points themselves lie at 100.
	for (size_t i = 0; i < poly.size(); i++)
		EXPECT_LE(poly[i].y, 75 + 1e-9);
}

TEST(QVSketcherShapes, RectAndPolygonAgreeAndOperationsReplace)
{
	// The first point is repeated at the end because neither engine is set to closed; without it
	// the polygon would lack its fourth side.
	QVList<QVPoint<double> > square = MakeList({ Pt(0, 0), Pt(10, 0),
		Pt(10, 10), Pt(0, 10), Pt(0, 0) });
	QVSketcher a;
	QVSketcher b;
	a.SetWidth(4);
	b.SetWidth(4);
	a.DrawRect(square);
	b.DrawPolygon(square);
	ASSERT_EQ(a.Outline()->CountItems(), b.Outline()->CountItems());
	EXPECT_EQ(ToVector(a.Outline()->ItemAt(0)).size(),
		ToVector(b.Outline()->ItemAt(0)).size());
	std::vector<Pt> pa = ToVector(a.Outline()->ItemAt(0));
	std::vector<Pt> pb = ToVector(b.Outline()->ItemAt(0));
	for (size_t i = 0; i < pa.size(); i++)
		EXPECT_TRUE(Near(pa[i], pb[i]));

	// A second operation keeps nothing of the first.
	a.DrawLine(100, 100, 110, 100);
	ASSERT_EQ(a.Polygon()->CountItems(), 1);
	ASSERT_EQ(a.Outline()->CountItems(), 1);
	// The new line reaches left to about x = 98 and the old square's outline right to about 12, so
	// 90 tells them apart.
	for (const Pt& p : ToVector(a.Outline()->ItemAt(0)))
		EXPECT_GE(p.x, 90);
}
