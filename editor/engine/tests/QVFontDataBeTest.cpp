// The glyph source over the platform's fonts.
#include <gtest/gtest.h>

#include <cmath>

#include "QVFontDataBe.h"
#include "TextTestUtil.h"

TEST(QVFontDataBe, EachGlyphStartsWithAnEmptyPolygon)
{
	QVFontDataBe font("/none DejaVu Book");
	font.SetSize(20, 20);
	Polygons outlines;
	font.GetGlyphOutlines(outlines.list, "o i", QVPoint<double>(10, 50), 0, 0);
	auto points = outlines.Points();
	// "o": the empty polygon and two contours; " ": only the empty one;
	// "i": the empty one, stem and dot.
	ASSERT_EQ(7u, points.size());
	const bool empty[] = { true, false, false, true, true, false, false };
	for (size_t i = 0; i < points.size(); i++)
		EXPECT_EQ(empty[i], points[i].empty()) << i;
	// The glyphs stand on the baseline at y = 50, "i" right of "o".
	for (auto& p : points[1]) {
		EXPECT_GT(p.second, 50 - 20);
		EXPECT_LT(p.second, 51);
	}
	EXPECT_GT(points[5][0].first, points[1][0].first + 10);
}


TEST(QVFontDataBe, MeasuresLeaveThePlatformFontAt32Times)
{
	QVFontDataBe font("/none DejaVu Book");
	font.SetSize(12, 24);
	EXPECT_FLOAT_EQ(384.0f, font.PlatformFont().Size());
	char text[] = "Hello";
	double width = font.StringWidth(text, 0);
	EXPECT_GT(width, 20);
	EXPECT_LT(width, 40);
	EXPECT_FLOAT_EQ(384.0f, font.PlatformFont().Size());
	font.GetHeight(text, 0);
	EXPECT_FLOAT_EQ(384.0f, font.PlatformFont().Size());
	// Ascent and descent scale with the vertical size.
	EXPECT_GT(font.Ascent(), 12 * 0.9 * 2 - 4);
	EXPECT_NEAR(font.Height(), font.Ascent() + font.Descent(), 1e-9);

	// Shear and rotation reach the platform font only when they change.
	font.SetShearing(10);
	EXPECT_FLOAT_EQ(100.0f, font.PlatformFont().Shear());
	font.SetRotation(M_PI / 2);
	EXPECT_NEAR(90.0f, font.PlatformFont().Rotation(), 1e-4);
}
