// Tests of the point and rectangle templates and of QVTransform's mappings.
#include <gtest/gtest.h>

#include <cmath>

#include "QVPoint.h"
#include "QVRect.h"
#include "QVTransform.h"
#include "SupportDefs.h"

namespace {

// Checks rectangle arithmetic on small boxes whose results can be worked out by hand, then the
// coordinate mappings of a transform. Rectangles count their right and bottom edges as inside,
// while the transform normalises against right minus left and bottom minus top. The transform
// tests change settings and then compare mapped points, matrix elements or the way back. Mapped
// points go through ExpectNear, which allows for rounding in the double arithmetic.
typedef QVPoint<double> DPoint;

void
ExpectNear(DPoint expected, DPoint actual)
{
	EXPECT_NEAR(expected.x, actual.x, 1e-9);
	EXPECT_NEAR(expected.y, actual.y, 1e-9);
}

TEST(QVRectTest, DefaultIsEmptyAndSumsToZero)
{
	QVRect<int32> r;
	EXPECT_FALSE(r.IsValid());
	EXPECT_EQ(0, r.left + r.right);
	EXPECT_EQ(0, r.top + r.bottom);

	QVPoint<int32> p;
	EXPECT_EQ(0, p.x);
	EXPECT_EQ(0, p.y);
}

TEST(QVRectTest, InclusiveEdges)
{
	QVRect<int32> r(0, 0, 9, 4);
	EXPECT_TRUE(r.IsValid());
	// Both edges count: 9 - 0 + 1 = 10 wide and 4 - 0 + 1 = 5 high. So the rectangle starting at
	// (9, 4) below shares one pixel with this one, and the one starting at x 10 shares none.
	EXPECT_EQ(10, r.PixelWidth());
	EXPECT_EQ(5, r.PixelHeight());
	EXPECT_TRUE(r.Contains(QVPoint<int32>(9, 4)));
	EXPECT_FALSE(r.Contains(QVPoint<int32>(10, 4)));
	EXPECT_TRUE(r.Intersects(QVRect<int32>(9, 4, 20, 20)));
	EXPECT_FALSE(r.Intersects(QVRect<int32>(10, 0, 20, 20)));
	EXPECT_FALSE(r.Intersects(QVRect<int32>()));
}

TEST(QVRectTest, UnionIntersectionAndOffsets)
{
	QVRect<int32> a(0, 0, 10, 10);
	QVRect<int32> b(5, -5, 20, 8);
	// The union takes the smaller left and top and the larger right and bottom. The intersection
	// does the opposite: max(0, 5), max(0, -5), min(10, 20), min(10, 8).
	EXPECT_EQ(QVRect<int32>(0, -5, 20, 10), a | b);
	EXPECT_EQ(QVRect<int32>(5, 0, 10, 8), a & b);
	EXPECT_FALSE((a & QVRect<int32>(11, 11, 12, 12)).IsValid());

	a.OffsetBy(3, 4);
	EXPECT_EQ(QVRect<int32>(3, 4, 13, 14), a);
	a.OffsetTo(0, 0);
	EXPECT_EQ(QVRect<int32>(0, 0, 10, 10), a);
	a.InsetBy(2, 1);
	EXPECT_EQ(QVRect<int32>(2, 1, 8, 9), a);

	QVRect<double> d(a);
	EXPECT_DOUBLE_EQ(8.0, d.right);
}

TEST(QVRectTest, DiagnosticPrint)
{
	testing::internal::CaptureStdout();
	QVRect<int32>(0, 0, 9, 4).PrintToStream("frame");
	QVRect<double>().PrintToStream();
	// Integer edges print with two decimals too. The default rectangle runs from 1 to -1, so its
	// inclusive width is -1 - 1 + 1 = -1.
	EXPECT_EQ("QVRect  frame l:0.00 | t:0.00 | r:9.00 | b:4.00 | w:10.00 | h:5.00\n"
		"Invalid QVRect  l:1.00 | t:1.00 | r:-1.00 | b:-1.00 | w:-1.00 | h:-1.00\n",
		testing::internal::GetCapturedStdout());
}

TEST(QVTransformTest, NormalisedCoordinates)
{
	QVTransform t;
	t.SetBoundingBox(QVRect<double>(0, 0, 100, 50));
	// The divisor is 100, not the inclusive width 101: 50 / 100 = 0.5.
	ExpectNear(DPoint(0.5, 0.5), t.Org2Nrm(DPoint(50, 25)));
	ExpectNear(DPoint(50, 25), t.Nrm2Org(DPoint(0.5, 0.5)));
	EXPECT_EQ(QVRect<double>(0, 0, 100, 50), t.BoundingBox());
}

TEST(QVTransformTest, ClearedTransformIsIdentityOnZeroBasedBox)
{
	QVTransform t;
	t.SetBoundingBox(QVRect<double>(0, 0, 100, 100));
	t.SetRotation(1.0, DPoint(0.2, 0.2));
	t.Clear();
	ExpectNear(DPoint(37, -12), t.Org2Dsp(DPoint(37, -12)));
	ExpectNear(DPoint(37, -12), t.Dsp2Org(DPoint(37, -12)));
	EXPECT_EQ(DPoint(1, 1), t.ScalingFactor());
	EXPECT_EQ(DPoint(0.5, 0.5), t.RotationCenter());
	EXPECT_EQ(DPoint(1, 1), t.TransformRightBottom());
}

TEST(QVTransformTest, ClearedTranslationOfOffsetBoxMovesByLeftTop)
{
	QVTransform t;
	t.SetBoundingBox(QVRect<double>(10, 20, 110, 120));
	// Translation and shearing are both normalised against the box, so
	// their zero values become offsets of a tenth and a fifth of its size.
	EXPECT_DOUBLE_EQ(0.1, t.TranslationMatrix()[2]);
	EXPECT_DOUBLE_EQ(0.2, t.TranslationMatrix()[5]);
	EXPECT_DOUBLE_EQ(-0.1, t.ShearingMatrix()[3]);
	EXPECT_DOUBLE_EQ(-0.2, t.ShearingMatrix()[1]);
	// (50, 70) normalises to (0.4, 0.5), and the translation makes it (0.5, 0.7). Shearing then
	// gives x 0.5 - 0.2 * 0.7 = 0.36 and y 0.7 - 0.1 * 0.5 = 0.65, which the box turns into 36 +
	// 10 and 65 + 20.
	ExpectNear(DPoint(46, 85), t.Org2Dsp(DPoint(50, 70)));

	// A shearing at the box's left-top normalises to none: only the
	// translation's move by the left-top is left.
	t.SetShearing(DPoint(10, 20));
	ExpectNear(DPoint(60, 90), t.Org2Dsp(DPoint(50, 70)));
}

TEST(QVTransformTest, TranslationAndScaling)
{
	QVTransform t;
	t.SetBoundingBox(QVRect<double>(0, 0, 100, 100));
	t.SetTranslation(DPoint(10, 0));
	// The matrix holds the translation negated: 10 over a width of 100 becomes -0.1, so the point
	// moves left from 50 to 40.
	ExpectNear(DPoint(40, 50), t.Org2Dsp(DPoint(50, 50)));
	EXPECT_EQ(DPoint(10, 0), t.Translation());
	EXPECT_DOUBLE_EQ(-0.1, t.TranslationMatrix()[2]);
	EXPECT_DOUBLE_EQ(0.1, t.TranslationMatrixInverse()[2]);

	t.Clear();
	// The centre terms lie in the third row, which the mapping leaves out.
	t.SetScaling(DPoint(2, 2), DPoint(0.5, 0.5));
	ExpectNear(DPoint(100, 100), t.Org2Dsp(DPoint(50, 50)));
	EXPECT_DOUBLE_EQ(-0.5, t.ScalingMatrix()[6]);
	EXPECT_DOUBLE_EQ(0.5, t.ScalingMatrixInverse()[0]);
}

TEST(QVTransformTest, ReverseUndoesForward)
{
	QVTransform t;
	// The box is off zero and has unequal sides, 100 by 50, so a mixed-up axis or a left-top
	// dropped on the way back would show.
	t.SetBoundingBox(QVRect<double>(-20, 5, 80, 55));
	t.SetTranslation(DPoint(7, -3));
	t.SetShearing(DPoint(4, 9));
	t.SetScaling(DPoint(1.5, 0.75), DPoint(0.5, 0.5));
	t.SetRotation(0.6, DPoint(0.5, 0.5));
	const DPoint points[] = {DPoint(0, 0), DPoint(-20, 5), DPoint(33.5, 41)};
	for (const DPoint& p : points)
		ExpectNear(p, t.Dsp2Org(t.Org2Dsp(p)));
}

TEST(QVTransformTest, BoxChangeRenormalisesTranslation)
{
	QVTransform t;
	t.SetBoundingBox(QVRect<double>(0, 0, 100, 100));
	t.SetTranslation(DPoint(10, 0));
	t.SetBoundingBox(QVRect<double>(0, 0, 200, 200));
	// The translation stays 10 in the caller's units and is divided again by the new width: -10 /
	// 200 = -0.05.
	EXPECT_DOUBLE_EQ(-0.05, t.TranslationMatrix()[2]);
	ExpectNear(DPoint(40, 50), t.Org2Dsp(DPoint(50, 50)));
}

TEST(QVTransformTest, MappingsStayFiniteBeforeABoxIsSet)
{
	QVTransform t;
	const DPoint p = t.Org2Dsp(DPoint(3, 4));
	EXPECT_TRUE(std::isfinite(p.x));
	EXPECT_TRUE(std::isfinite(p.y));
	ExpectNear(DPoint(3, 4), t.Dsp2Org(p));
	// The starting box is 255 wide and high, so normalising has a divisor other than zero.
	EXPECT_EQ(QVRect<double>(-128, -128, 127, 127), t.BoundingBox());
}

}  // namespace
