// Drawing primitives: which pixels each shape touches and how often. The
// fixture draws in mode Add with blue 1 onto opaque black, so each pixel's
// blue byte counts the times it was composed.
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QVRaster.h"
#include "RasterTestHelpers.h"

namespace {

typedef std::map<std::pair<int32, int32>, int32> touch_map;

struct canvas {
	canvas()
		: fRaster(QVRect<int32>(0, 0, 9, 9))
	{
		fRaster.SetHighColor(0, 0, 0, 255);
		fRaster.SetDrawingMode(QV_MODE_COPY);
		fRaster.FillRect(0, 0, 9, 9);
		fRaster.SetHighColor(0, 0, 1, 255);
		fRaster.SetDrawingMode(QV_MODE_ADD);
	}

	// Pixels touched at least once, with their counts.
	touch_map Touched() const
	{
		touch_map touched;
		for (int32 y = 0; y <= 9; y++) {
			for (int32 x = 0; x <= 9; x++) {
				const int32 count = int32(pixel(fRaster, x, y) & 0xFF);
				if (count > 0)
					touched[{x, y}] = count;
			}
		}
		return touched;
	}

	// Each pixel of the list once.
	static touch_map Once(std::vector<std::pair<int32, int32>> pixels)
	{
		touch_map m;
		for (const auto& p : pixels)
			m[p]++;
		return m;
	}

	QVRaster fRaster;
};

touch_map Once(std::vector<std::pair<int32, int32>> pixels)
{
	return canvas::Once(pixels);
}

TEST(RasterDrawTest, Lines)
{
	canvas c;
	c.fRaster.StrokeLine(0, 0, 3, 1);
	EXPECT_EQ(c.Touched(), Once({{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
}

TEST(RasterDrawTest, SteepAndStraightLines)
{
	canvas c;
	c.fRaster.StrokeLine(QVPoint<int32>(2, 5), QVPoint<int32>(2, 1));
	EXPECT_EQ(c.Touched(), Once({{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}));

	canvas other;
	other.fRaster.StrokeLine(5, 4, 4, 0);
	EXPECT_EQ(other.Touched(), Once({{5, 4}, {5, 3}, {4, 2}, {4, 1}, {4, 0}}));
}

TEST(RasterDrawTest, RectanglesClipAndStrokeCornersTwice)
{
	canvas c;
	c.fRaster.FillRect(5, 5, 4, 9);
	EXPECT_TRUE(c.Touched().empty());

	c.fRaster.FillRect(8, -3, 20, 1);
	EXPECT_EQ(c.Touched(), Once({{8, 0}, {9, 0}, {8, 1}, {9, 1}}));

	canvas stroke;
	stroke.fRaster.StrokeRect(QVRect<int32>(1, 1, 3, 3));
	touch_map expected = Once({{2, 1}, {2, 3}, {1, 2}, {3, 2}});
	for (auto corner : {std::make_pair(1, 1), std::make_pair(3, 1),
			std::make_pair(1, 3), std::make_pair(3, 3)})
		expected[corner] = 2;
	EXPECT_EQ(stroke.Touched(), expected);
}

TEST(RasterDrawTest, PixelsOutsideTheFrame)
{
	canvas c;
	c.fRaster.PutPixel(-1, 0);
	c.fRaster.PutPixel(10, 3);
	c.fRaster.PutPixel(QVPoint<int32>(3, 10));
	EXPECT_TRUE(c.Touched().empty());
	c.fRaster.PutPixel(9, 9);
	EXPECT_EQ(c.Touched(), Once({{9, 9}}));
}

TEST(RasterDrawTest, Polygon)
{
	canvas c;
	QVPoint<int32> corners[] = {{0, 0}, {4, 0}, {0, 4}};
	c.fRaster.FillPolygon(corners, 3);
	EXPECT_EQ(c.Touched(), Once({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2},
		{2, 2}, {0, 3}, {1, 3}, {0, 4}}));

	canvas few;
	QVPoint<int32> one[] = {{3, 3}};
	few.fRaster.FillPolygon(one, 1);
	few.fRaster.FillPolygon(one, 0);
	few.fRaster.FillPolygon(nullptr, 5);
	EXPECT_TRUE(few.Touched().empty());
}

TEST(RasterDrawTest, PolylineKeepsFirstAndLastCrossing)
{
	canvas c;
	QVList<qv_polyline_entry> list(qv_polyline_entry{0, 0, -32001});
	c.fRaster.polyline(4, 0, 0, 4, list);
	c.fRaster.polyline(0, 4, 0, 0, list);
	c.fRaster.polyline(7, 2, 7, 1, list);
	ASSERT_EQ(list.CountItems(), 4);
	const qv_polyline_entry first = list.ItemAt(0);
	EXPECT_EQ(first.y, 1);
	EXPECT_EQ(first.x1, 3);
	EXPECT_EQ(first.x2, 0);
	// The upper end adds no crossing, the lower end does, and a later edge
	// replaces the second crossing.
	const qv_polyline_entry second = list.ItemAt(1);
	EXPECT_EQ(second.y, 2);
	EXPECT_EQ(second.x1, 2);
	EXPECT_EQ(second.x2, 7);
	const qv_polyline_entry last = list.ItemAt(3);
	EXPECT_EQ(last.y, 4);
	EXPECT_EQ(last.x1, 0);
	EXPECT_EQ(last.x2, 0);
}

TEST(RasterDrawTest, Triangle)
{
	canvas c;
	c.fRaster.FillTriangle(QVPoint<int32>(0, 0), QVPoint<int32>(4, 0),
		QVPoint<int32>(0, 4));
	touch_map expected;
	for (int32 y = 0; y <= 3; y++)
		for (int32 x = 0; x <= 4 - y; x++)
			expected[{x, y}] = 1;
	EXPECT_EQ(c.Touched(), expected);

	// The corners' order does not matter.
	canvas other;
	other.fRaster.FillTriangle(QVPoint<int32>(0, 4), QVPoint<int32>(4, 0),
		QVPoint<int32>(0, 0));
	EXPECT_EQ(other.Touched(), expected);
}

TEST(RasterDrawTest, EllipseOutline)
{
	canvas c;
	c.fRaster.StrokeEllipse(0, 0, 4, 4);
	touch_map expected = Once({{4, 3}, {4, 1}, {0, 3}, {0, 1}, {3, 4}, {3, 0},
		{1, 4}, {1, 0}});
	expected[{4, 2}] = 2;
	expected[{0, 2}] = 2;
	expected[{2, 4}] = 2;
	expected[{2, 0}] = 2;
	EXPECT_EQ(c.Touched(), expected);
}

TEST(RasterDrawTest, EllipseFill)
{
	canvas c;
	c.fRaster.FillEllipse(QVRect<int32>(0, 0, 4, 4));
	const touch_map touched = c.Touched();
	// The disc and nothing of the bounding square's corners.
	for (auto p : {std::make_pair(2, 2), std::make_pair(0, 2),
			std::make_pair(4, 2), std::make_pair(2, 0), std::make_pair(2, 4),
			std::make_pair(1, 1), std::make_pair(3, 3)})
		EXPECT_TRUE(touched.count(p)) << p.first << "," << p.second;
	for (auto p : {std::make_pair(0, 0), std::make_pair(4, 0),
			std::make_pair(0, 4), std::make_pair(4, 4)})
		EXPECT_FALSE(touched.count(p)) << p.first << "," << p.second;
	for (const auto& entry : touched)
		EXPECT_LE(entry.first.first, 4);

	// An odd width leaves the right edge column out.
	canvas wide;
	wide.fRaster.FillEllipse(0, 0, 9, 9);
	for (const auto& entry : wide.Touched())
		EXPECT_LE(entry.first.first, 8);

	// Huge ellipses far outside do not overflow or draw.
	canvas huge;
	huge.fRaster.StrokeEllipse(-200000, -200000, -100000, -100000);
	huge.fRaster.FillEllipse(-200000, -200000, -100000, -100000);
	EXPECT_TRUE(huge.Touched().empty());
}

TEST(RasterDrawTest, PatternIsAnchoredAtTheOrigin)
{
	unsigned char checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55,
		0xAA};
	QVRaster r(QVRect<int32>(3, 5, 6, 8));
	r.SetHighColor(255, 255, 255, 255);
	r.SetLowColor(0, 0, 0, 255);
	r.SetPattern(checker);
	r.SetDrawingMode(QV_MODE_COPY);
	r.FillRect(r.Frame());
	for (int32 y = 5; y <= 8; y++) {
		for (int32 x = 3; x <= 6; x++) {
			const uint32 expected = (x + y) % 2 == 0 ? 0xFFFFFFFFu
				: 0xFF000000u;
			EXPECT_EQ(pixel(r, x, y), expected) << x << "," << y;
		}
	}
	r.SetPattern(nullptr);
	r.PutPixel(4, 5);
	EXPECT_EQ(pixel(r, 4, 5), 0xFFFFFFFFu);
}

TEST(RasterDrawTest, NormalStrokeComposesCornersTwice)
{
	QVRaster r(QVRect<int32>(0, 0, 2, 2));
	r.SetHighColor(0, 0, 0, 255);
	r.SetDrawingMode(QV_MODE_COPY);
	r.FillRect(r.Frame());
	r.SetHighColor(255, 255, 255, 128);
	r.SetDrawingMode(QV_MODE_NORMAL);
	r.StrokeRect(0, 0, 2, 2);
	EXPECT_EQ(pixel(r, 1, 0), 0xFF7F7F7Fu);
	EXPECT_EQ(pixel(r, 0, 0), qv_pixel_alpha_compose(0xFF7F7F7Fu,
		0x80FFFFFFu, 255));
	EXPECT_EQ(pixel(r, 1, 1), 0xFF000000u);
}

// A mode number that came from a document and is out of range draws as
// Normal instead of indexing past the kernel tables.
TEST(RasterDrawTest, UnknownModeDrawsAsNormal)
{
	QVRaster r(QVRect<int32>(0, 0, 1, 0));
	r.SetHighColor(255, 255, 255, 128);
	r.SetDrawingMode(qv_composition_mode(77));
	r.FillRect(0, 0, 0, 0);
	r.PutPixel(1, 0);
	EXPECT_EQ(pixel(r, 0, 0), 0x80FFFFFFu);
	EXPECT_EQ(pixel(r, 1, 0), 0x80FFFFFFu);
}

// The primitives address 32-bit pixels: rasters of other pixel sizes are
// left alone rather than written past their end.
TEST(RasterDrawTest, OtherPixelSizesAreNotDrawn)
{
	QVRaster grey(QVRect<int32>(0, 0, 3, 3), nullptr, qv_color_space(0));
	grey.SetDrawingMode(QV_MODE_COPY);
	grey.FillRect(0, 0, 3, 3);
	grey.StrokeLine(0, 0, 3, 2);
	grey.FillEllipse(0, 0, 3, 3);
	const uint8* bytes = static_cast<const uint8*>(grey.Bits());
	for (int32 i = 0; i < grey.BitsLength(); i++)
		EXPECT_EQ(bytes[i], 0);
}

}	// namespace
