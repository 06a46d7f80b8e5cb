// The glyph outline interface and text through the stroking engine, with a
// small fake glyph source: every character is a 10 × 10 square on the
// baseline, advancing 10 pixels.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QVFontData.h"
#include "QVSketcher.h"
#include "SketcherTestUtil.h"

namespace {

// Both the metrics and the outlines count bytes with strlen, not characters, so a two-byte UTF-8
// character measures 20 and yields two squares. The double argument of each override is ignored,
// which keeps the expected numbers independent of it.
class SquareFont : public QVFontData {
public:
	SquareFont() : QVFontData("/fonts/square.ttf Square Regular") {}

	double StringWidth(char* text, double) override
	{
		return 10.0 * std::strlen(text);
	}

	void GetHeight(char* text, double) override
	{
		SetAscent(std::strlen(text) > 0 ? 10 : 0);
		SetDescent(0);
		SetHeight(std::strlen(text) > 0 ? 10 : 0);
	}

	void GetGlyphOutlines(QVList<QVList<QVPoint<double> >*>& polygons,
		const char* text, QVPoint<double> origin, int32 start,
		double) override
	{
		// The rotation is in radians. With y growing downwards, a corner (x, y) lands at (x·c +
		// y·s, y·c - x·s), so at -pi/2 the point (10, 0) goes to (0, 10), straight down the page.
		double c = std::cos(Rotation());
		double s = std::sin(Rotation());
		int32 n = (int32)std::strlen(text);
		// A negative start counts as 0. The index stays absolute, so skipped characters keep their
		// space: with start 1 the first square begins at x = 10.
		for (int32 i = start < 0 ? 0 : start; i < n; i++) {
			auto* glyph = new QVList<QVPoint<double> >(QVPoint<double>());
			// The top edge has y = -10 because y grows downwards, and the first corner is repeated
			// to close the outline.
			const double corners[5][2] = {
				{ 0, 0 }, { 10, 0 }, { 10, -10 }, { 0, -10 }, { 0, 0 } };
			for (const auto& k : corners) {
				double x = k[0] + 10.0 * i;
				double y = k[1];
				glyph->AddItem(QVPoint<double>(origin.x + x * c + y * s,
					origin.y + y * c - x * s));
			}
			polygons.AddItem(glyph);
		}
	}
};

// Records the per-character calls that text along a path makes.
class RecordingSketcher : public QVSketcher {
public:
	using QVSketcher::DrawString;

	// A 2 pixel wide sketcher that draws text with `font`.
	explicit RecordingSketcher(QVFontData* font)
	{
		SetWidth(2);
		SetFontData(font);
	}

	void DrawString(const char* text, QVPoint<double> where,
		int32 start) override
	{
		// Copied into a std::string, so the record does not depend on the caller's buffer after
		// the call.
		calls.push_back(text);
		origins.push_back(where);
		// The base class still has to run, as it builds the polygons the tests look at.
		QVSketcher::DrawString(text, where, start);
	}

	// Both vectors grow together, so calls[i] was drawn at origins[i].
	std::vector<std::string> calls;
	std::vector<Pt> origins;
};

}	// namespace


TEST(QVFontData, DescriptorWordsAndDefaults)
{
	SquareFont font;
	EXPECT_STREQ(font.Descriptor(), "/fonts/square.ttf Square Regular");
	// The descriptor is split at its spaces into name, family and style.
	EXPECT_STREQ(font.Name(), "/fonts/square.ttf");
	EXPECT_STREQ(font.Family(), "Square");
	EXPECT_STREQ(font.Style(), "Regular");
	EXPECT_EQ(font.SizeH(), 10.0);
	EXPECT_EQ(font.SizeV(), 10.0);
	EXPECT_TRUE(font.Direction());
	EXPECT_FALSE(font.FlipH());
	EXPECT_EQ(font.Rotation(), 0);

	font.SetFlip(1, 0);
	font.SetDirection(0);
	EXPECT_TRUE(font.FlipH());
	EXPECT_FALSE(font.FlipV());
	EXPECT_FALSE(font.Direction());
}

TEST(QVFontData, BoundingBoxWithShear)
{
	SquareFont font;
	font.SetAscent(8);
	font.SetDescent(2);
	// Two characters give a width of 20, so x runs from 5 to 25. The ascent of 8 and descent of 2
	// put y between 50 - 8 and 50 + 2.
	QVRect<double> box = font.GetBoundingBox("ab", Pt(5, 50), 0);
	EXPECT_EQ(box, QVRect<double>(5, 42, 25, 52));

	font.SetShearing(45);
	box = font.GetBoundingBox("ab", Pt(5, 50), 0);
	// The tangent of 45 degrees is 1, so the top edge moves right by the ascent and the bottom
	// edge moves left by the descent.
	EXPECT_NEAR(box.right, 25 + 8, 1e-9);
	EXPECT_NEAR(box.left, 5 - 2, 1e-9);

	font.SetShearing(0);
	font.SetDirection(0);
	box = font.GetBoundingBox("ab", Pt(5, 50), 0);
	// With the direction off, the box hangs below the origin: the same 10 pixels of height now run
	// from 50 to 60.
	EXPECT_EQ(box, QVRect<double>(5, 50, 25, 60));
}

TEST(QVFontData, TextAtAPointOutlinesEveryGlyph)
{
	SquareFont font;
	QVSketcher s;
	s.SetWidth(2);
	s.SetClosed(true);
	s.SetFontData(&font);
	s.DrawString("abc", Pt(0, 20), 1);
	// Start 1 leaves out "a", so only "b" and "c" have outlines.
	ASSERT_EQ(s.Polygon()->CountItems(), 2);
	EXPECT_TRUE(Near(s.Polygon()->ItemAt(0)->ItemAt(0), Pt(10, 20)));
	EXPECT_EQ(s.Outline()->CountItems(), 2);

	// Without a font source there is nothing to draw.
	QVSketcher bare;
	bare.SetWidth(2);
	bare.DrawString("abc", Pt(0, 20), 0);
	EXPECT_EQ(bare.Polygon()->CountItems(), 0);
	EXPECT_EQ(bare.Outline()->CountItems(), 0);
}

TEST(QVFontData, TextAlongAStraightPath)
{
	SquareFont font;
	RecordingSketcher s(&font);
	char text[] = "abc";
	s.DrawString(text, MakeList({ Pt(0, 0), Pt(30, 0), Pt(60, 0),
		Pt(100, 0) }), 5.0);
	QVList<path_item>* path = s.StringPath();
	// Three characters give four items, because the last one marks where the text ends: x = 5, 15,
	// 25 and 35.
	ASSERT_EQ(path->CountItems(), 4);
	for (int32 i = 0; i < 4; i++) {
		EXPECT_NEAR(path->ItemAt(i).x, 5 + 10.0 * i, 1e-9);
		EXPECT_NEAR(path->ItemAt(i).y, 0, 1e-9);
		EXPECT_NEAR(path->ItemAt(i).angle, 0, 1e-12);
	}
	ASSERT_EQ(s.calls, std::vector<std::string>({ "a", "b", "c" }));
	EXPECT_TRUE(Near(s.origins[2], Pt(25, 0)));
	// The base class leaves the last character's glyph.
	EXPECT_EQ(s.Polygon()->CountItems(), 1);
}

TEST(QVFontData, TextAlongAPathTurnsAndRunsPastItsEnd)
{
	SquareFont font;
	RecordingSketcher s(&font);
	char text[] = "abcd";
	// Down the page: the characters turn by -pi/2 (clockwise on screen).
	s.DrawString(text, MakeList({ Pt(0, 0), Pt(0, 5), Pt(0, 10),
		Pt(0, 15) }), 0.0);
	QVList<path_item>* path = s.StringPath();
	// The path is only 15 long but the text needs 40, so the positions carry on in the direction
	// of the last segment.
	ASSERT_EQ(path->CountItems(), 5);
	for (int32 i = 0; i < 5; i++) {
		EXPECT_NEAR(path->ItemAt(i).x, 0, 1e-9);
		EXPECT_NEAR(path->ItemAt(i).y, 10.0 * i, 1e-9);
		EXPECT_NEAR(path->ItemAt(i).angle, -M_PI / 2, 1e-12);
	}
	EXPECT_EQ(s.calls.size(), 4u);
	// The angle set for the last character is still in the font after the drawing.
	EXPECT_NEAR(font.Rotation(), -M_PI / 2, 1e-12);
	// The glyph is turned with the path: its baseline runs down the page.
	QVList<QVPoint<double> >* glyph = s.Polygon()->ItemAt(0);
	// The last character starts at (0, 30), and its corner (10, 0) turned by -pi/2 adds (0, 10).
	EXPECT_TRUE(Near(glyph->ItemAt(1), Pt(0, 40), 1e-9));
}

TEST(QVFontData, MultiByteCharactersAreDrawnWhole)
{
	SquareFont font;
	RecordingSketcher s(&font);
	char text[] = "a\xC3\xA9z";
	s.DrawString(text, MakeList({ Pt(0, 0), Pt(30, 0), Pt(60, 0),
		Pt(100, 0) }), 0.0);
	// Four bytes but three calls: the pair C3 A9 must not be split.
	ASSERT_EQ(s.calls.size(), 3u);
	EXPECT_EQ(s.calls[1], "\xC3\xA9");
}
