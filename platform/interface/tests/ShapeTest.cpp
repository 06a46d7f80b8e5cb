// BShape and its iterator, and the glyph shapes and escapements of a font.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Font.h"
#include "Shape.h"

namespace {

// Writes what the iterator is told, one letter per call with its count.
class Recorder : public BShapeIterator {
public:
	std::string calls;
	std::vector<BPoint> points;

	status_t IterateMoveTo(BPoint* p) override
	{
		calls += "M";
		points.push_back(*p);
		return B_OK;
	}
	status_t IterateLineTo(int32 count, BPoint* p) override
	{
		calls += "L" + std::to_string(count);
		points.insert(points.end(), p, p + count);
		return B_OK;
	}
	// The count is in curves, not points: each takes two control points and an end point, hence 3
	// * count.
	status_t IterateBezierTo(int32 count, BPoint* p) override
	{
		calls += "B" + std::to_string(count);
		points.insert(points.end(), p, p + 3 * count);
		return B_OK;
	}
	status_t IterateClose() override
	{
		calls += "C";
		return B_OK;
	}
};

BRect
GlyphBounds(const BFont& font, const char* glyph)
{
	BShape shape;
	BShape* shapes[1] = { &shape };
	font.GetGlyphShapes(glyph, 1, shapes);
	return shape.Bounds();
}

}	// namespace


TEST(ShapeTest, IteratorGroupsRunsOfLinesAndCurves)
{
	BShape shape;
	shape.MoveTo(BPoint(0, 0));
	shape.LineTo(BPoint(10, 0));
	shape.LineTo(BPoint(10, 10));
	shape.BezierTo(BPoint(8, 12), BPoint(2, 12), BPoint(0, 10));
	// Continues from (0, 10), where the previous curve ended, so the iterator can report both
	// curves in one call.
	BPoint curve[3] = { BPoint(-2, 8), BPoint(-2, 2), BPoint(0, 0) };
	shape.BezierTo(curve);
	shape.Close();
	shape.MoveTo(BPoint(20, 20));
	shape.LineTo(BPoint(30, 20));
	shape.Close();

	Recorder recorder;
	EXPECT_EQ(B_OK, recorder.Iterate(&shape));
	// Two lines and two curves arrive as L2 and B2; the close ends the run, so the second contour
	// starts afresh with M and L1.
	EXPECT_EQ("ML2B2CML1C", recorder.calls);
	// 1 + 2 + 6 points from the first contour and 1 + 1 from the second; closing adds none. Index
	// 6 is the first control point of the second curve.
	ASSERT_EQ(11u, recorder.points.size());
	EXPECT_EQ(-2.0f, recorder.points[6].x);
	// The left edge of -2 comes from control points; the curve itself only reaches -1.5.
	EXPECT_EQ(BRect(-2, 0, 30, 20), shape.Bounds());
	EXPECT_EQ(B_BAD_VALUE, recorder.Iterate(nullptr));
}


TEST(ShapeTest, GlyphShapesFollowSizeShearAndRotation)
{
	BFont font;
	font.SetFamilyAndStyle("DejaVu Sans", "Book");
	font.SetSize(100);
	// The baseline is at y = 0 and y grows downwards, so the glyph's top is negative.
	BRect upright = GlyphBounds(font, "I");
	// A capital stands about 73 pixels above the baseline at size 100.
	EXPECT_LT(upright.top, -60);
	EXPECT_GT(upright.top, -80);
	EXPECT_NEAR(0, upright.bottom, 0.5);

	Recorder recorder;
	BShape shape;
	BShape* shapes[1] = { &shape };
	font.GetGlyphShapes("o", 1, shapes);
	recorder.Iterate(&shape);
	// Two closed contours of curves.
	EXPECT_EQ(2, std::count(recorder.calls.begin(), recorder.calls.end(), 'M'));
	EXPECT_EQ(2, std::count(recorder.calls.begin(), recorder.calls.end(), 'C'));
	EXPECT_NE(std::string::npos, recorder.calls.find('B'));

	BFont sheared(font);
	// Upright is 90, so 120 leans by 30 degrees: a height of 73 moves the top right by about 73 *
	// tan 30 = 42, while the foot on the baseline stays put.
	sheared.SetShear(120);
	BRect slanted = GlyphBounds(sheared, "I");
	EXPECT_GT(slanted.right, upright.right + 30);
	EXPECT_NEAR(upright.left, slanted.left, 0.5);

	BFont turned(font);
	turned.SetRotation(90);
	BRect quarter = GlyphBounds(turned, "I");
	// Turned counter-clockwise: the glyph lies left of the pen.
	EXPECT_LT(quarter.left, -60);
	EXPECT_LT(quarter.right, 1);

	BPoint escapements[2];
	BPoint offsets[2];
	turned.GetEscapements("II", 2, nullptr, escapements, offsets);
	float plain[2];
	font.GetEscapements("II", 2, plain);
	// With the baseline turned to point up, the advance moves from x to negative y and keeps its
	// length.
	EXPECT_NEAR(0, escapements[0].x, 1e-5);
	EXPECT_NEAR(-plain[0], escapements[0].y, 1e-5);
	EXPECT_EQ(0.0f, offsets[1].x);
}
