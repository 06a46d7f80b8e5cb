// Tests of the scan-fill rasteriser: coverage, winding, clipping to the
// frame, paint styles and display modes, and golden renderings of strokes,
// joins, dashes and patterns.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "QVBitmap.h"
#include "QVDash.h"
#include "QVGradientBuffer.h"
#include "QVPattern.h"
#include "QVZipSketcher.h"

namespace {

typedef QVPoint<double> P;

QVList<QVPoint<double> >
Points(std::initializer_list<P> points)
{
	QVList<QVPoint<double> > list((P()));
	for (const P& p : points)
		list.AddItem(p);
	return list;
}

uint32
PixelAt(QVBitmap& b, int32 x, int32 y)
{
	uint32 pixel = 0;
	b.GetLineAt(y, x, x, false, &pixel);
	return pixel;
}

// A rasteriser drawing into its own bitmap over the frame (0, 0, w-1, h-1).
struct Canvas {
	QVBitmap bitmap;
	QVZipSketcher sketcher;
	QVRect<int32> rect;

	Canvas(int32 width, int32 height)
		: rect(0, 0, width - 1, height - 1)
	{
		sketcher.SetBuffer(&bitmap);
		sketcher.SetFrame(rect);
		sketcher.SetFillStyle(QV_STYLE_COLOR);
		sketcher.SetFillColor(qv_color(200, 40, 20, 255));
		sketcher.SetStrokeStyle(QV_STYLE_NONE);
		sketcher.SetAntgMode(QV_ANTG_ON);
	}

	// Opaque white background, so goldens show colour, not only alpha.
	void Clear(uint32 color = 0xFFFFFFFFu)
	{
		for (int32 y = rect.top; y <= rect.bottom; y++)
			bitmap.SetPixelAt(y, rect.left, rect.PixelWidth(), color,
				QV_BITMAP_COPY);
	}

	uint32 At(int32 x, int32 y) { return PixelAt(bitmap, x, y); }
};

// A pattern of w × h pixels whose pixel (x, y) is opaque with red x and
// green y.
QVPattern*
CoordinatePattern(int32 w, int32 h)
{
	unsigned char* data = static_cast<unsigned char*>(std::malloc(w * h * 4));
	for (int32 y = 0; y < h; y++) {
		for (int32 x = 0; x < w; x++) {
			uint32 pixel = 0xFF000000u | (uint32(x) << 16) | (uint32(y) << 8);
			std::memcpy(data + (y * w + x) * 4, &pixel, 4);
		}
	}
	return new QVPattern(w, h, data);
}

}	// namespace


TEST(QVZipSketcher, NothingDrawnWithoutTargetOrFrame)
{
	QVBitmap bitmap;
	QVZipSketcher sketcher;
	sketcher.SetFillStyle(QV_STYLE_COLOR);
	sketcher.SetFillColor(qv_color(0, 0, 0, 255));
	// A frame but no target.
	sketcher.SetFrame(QVRect<int32>(0, 0, 9, 9));
	sketcher.DrawPolygon(Points({{1, 1}, {8, 1}, {8, 8}}));
	EXPECT_EQ(sketcher.Polygon()->CountItems(), 0);
	// A target but an invalid frame.
	QVZipSketcher second;
	second.SetBuffer(&bitmap);
	second.SetFrame(QVRect<int32>());
	second.SetFillStyle(QV_STYLE_COLOR);
	second.SetFillColor(qv_color(0, 0, 0, 255));
	second.DrawPolygon(Points({{1, 1}, {8, 1}, {8, 8}}));
	EXPECT_FALSE(bitmap.Frame().IsValid());
}

TEST(QVZipSketcher, FrameGrowsByOnePixel)
{
	QVZipSketcher sketcher;
	sketcher.SetFrame(QVRect<int32>(10, 20, 30, 40));
	EXPECT_EQ(sketcher.Frame(), QVRect<int32>(9, 19, 31, 41));
	// A frame on an edge of the 32-bit range cannot grow: no frame at all.
	for (const QVRect<int32>& edge : { QVRect<int32>(INT32_MIN, 0, 5, 5),
			QVRect<int32>(0, INT32_MIN, 5, 5), QVRect<int32>(0, 0, INT32_MAX, 5),
			QVRect<int32>(0, 0, 5, INT32_MAX) }) {
		sketcher.SetFrame(edge);
		EXPECT_FALSE(sketcher.Frame().IsValid());
	}
	sketcher.SetName("layer");
	EXPECT_STREQ(sketcher.Name(), "layer");
	sketcher.SetName("");
	EXPECT_EQ(sketcher.Name(), nullptr);
}

TEST(QVZipSketcher, CoverageOfPartialPixels)
{
	Canvas canvas(10, 10);
	// Column 2 half covered on all 8 sub-scanlines of rows 2..5.
	canvas.sketcher.DrawPolygon(Points({{2.5, 2}, {6, 2}, {6, 6}, {2.5, 6}}));
	EXPECT_EQ(canvas.At(2, 3) >> 24, 127u);
	EXPECT_EQ(canvas.At(3, 3), 0xFFC82814u);
	EXPECT_EQ(canvas.At(5, 5), 0xFFC82814u);
	// Outside the shape, inside the painted row span: nothing.
	EXPECT_EQ(canvas.At(6, 3) >> 24, 0u);
	EXPECT_EQ(canvas.At(3, 6) >> 24, 0u);
	EXPECT_EQ(canvas.At(3, 1) >> 24, 0u);
}

TEST(QVZipSketcher, WithoutAntiAliasingCoveredPixelsAreFull)
{
	Canvas canvas(10, 10);
	canvas.sketcher.SetAntgMode(QV_ANTG_OFF);
	canvas.sketcher.SetFillColor(qv_color(0, 0, 255, 100));
	canvas.sketcher.SetOverlapStroke(false);	// fill composes with Normal
	canvas.sketcher.DrawPolygon(Points({{2.5, 2}, {6, 2}, {6, 6}, {2.5, 6}}));
	// Composed once per row, not once per sub-scanline: alpha stays 100.
	EXPECT_EQ(canvas.At(2, 3), 0x640000FFu);
	EXPECT_EQ(canvas.At(5, 5), 0x640000FFu);
	EXPECT_EQ(canvas.At(6, 5), 0u);
}

TEST(QVZipSketcher, NonZeroWinding)
{
	// One polygon tracing an outer square, then an inner square joined by a
	// bridge whose two edges cancel: the inner square turned the same way
	// counts twice and stays filled, turned the other way it is a hole.
	struct Case {
		bool reverseInner;
		uint32 centreAlpha;
	};
	for (Case c : {Case{false, 255u}, Case{true, 0u}}) {
		Canvas canvas(20, 20);
		canvas.sketcher.SetAntgMode(QV_ANTG_OFF);
		QVList<QVPoint<double> > points = Points({{2, 2}, {18, 2}, {18, 18},
			{2, 18}, {2, 2}});
		for (const P& p : c.reverseInner
				? std::vector<P>{{6, 6}, {6, 14}, {14, 14}, {14, 6}, {6, 6}}
				: std::vector<P>{{6, 6}, {14, 6}, {14, 14}, {6, 14}, {6, 6}})
			points.AddItem(p);
		canvas.sketcher.DrawPolygon(points);
		EXPECT_EQ(canvas.At(10, 10) >> 24, c.centreAlpha) << c.reverseInner;
		EXPECT_EQ(canvas.At(3, 10) >> 24, 255u);
	}
}

// Rows that no edge starts, ends or crosses in are scanned in one go; the
// others sub-scanline by sub-scanline. Each shape here is drawn twice: as
// given, and as the same outline with its edges split by extra points
// inside pixel rows, so that those rows take the sub-scanline walk. The
// edges run at 45° or upright from points on the sub-scanline grid, where
// both ways step them exactly, so every pixel must come out the same.
TEST(QVZipSketcher, WholeRowsAndSplitRowsAgree)
{
	struct Case {
		const char* name;
		std::vector<P> whole;
		std::vector<P> split;
	};
	const std::vector<Case> cases = {
		{"diamond",
			{{16, 2.5}, {30, 16.5}, {16, 30.5}, {2, 16.5}},
			{{16, 2.5}, {21.25, 7.75}, {30, 16.5}, {24.75, 21.75},
				{16, 30.5}, {10.75, 25.25}, {2, 16.5}, {7.25, 11.25}}},
		// A slanted band with upright ends.
		{"band",
			{{3.5, 2.125}, {3.5, 10.125}, {25.5, 32.125}, {25.5, 24.125}},
			{{3.5, 2.125}, {3.5, 6.375}, {3.5, 10.125}, {14.875, 21.5},
				{25.5, 32.125}, {25.5, 24.125}, {11.875, 10.5}}},
		// A bow-tie whose sides cross half-way down row 16, against the two
		// triangles it covers, joined by horizontal edges (which add no
		// coverage). A row where edges pass one another must not be
		// scanned in one go.
		{"bow-tie",
			{{2, 2.5}, {30, 30.5}, {30, 2.5}, {2, 30.5}},
			{{2, 2.5}, {16, 16.5}, {2, 30.5}, {2, 2.5}, {30, 2.5},
				{30, 30.5}, {16, 16.5}, {30, 2.5}}},
	};
	for (const Case& c : cases) {
		for (antg_mode aa : {QV_ANTG_ON, QV_ANTG_OFF}) {
			Canvas whole(34, 34);
			Canvas split(34, 34);
			for (Canvas* canvas : {&whole, &split}) {
				canvas->Clear();
				canvas->sketcher.SetAntgMode(aa);
				canvas->sketcher.SetFillColor(qv_color(10, 120, 230, 180));
				canvas->sketcher.SetOverlapStroke(false);
			}
			QVList<QVPoint<double> > wholePoints((P()));
			for (const P& p : c.whole)
				wholePoints.AddItem(p);
			QVList<QVPoint<double> > splitPoints((P()));
			for (const P& p : c.split)
				splitPoints.AddItem(p);
			whole.sketcher.DrawPolygon(wholePoints);
			split.sketcher.DrawPolygon(splitPoints);
			for (int32 y = 0; y < 34; y++) {
				for (int32 x = 0; x < 34; x++) {
					ASSERT_EQ(whole.At(x, y), split.At(x, y))
						<< c.name << " aa " << aa << " at " << x << "," << y;
				}
			}
		}
	}
}

TEST(QVZipSketcher, StrokeWidthMustExceedOne)
{
	for (double width : {1.0, 1.00001, 3.0}) {
		Canvas canvas(20, 20);
		canvas.sketcher.SetFillStyle(QV_STYLE_NONE);
		canvas.sketcher.SetStrokeStyle(QV_STYLE_COLOR);
		canvas.sketcher.SetStrokeColor(qv_color(0, 0, 0, 255));
		canvas.sketcher.SetWidth(width);
		canvas.sketcher.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN,
			4);
		canvas.sketcher.DrawLine(2, 10, 18, 10);
		// Width 1.0 is raised to 1.00001 by the engine and so is drawn.
		EXPECT_GT(canvas.At(10, 10) >> 24, 0u) << width;
	}
}

TEST(QVZipSketcher, TransparentPaintDrawsNothing)
{
	Canvas canvas(10, 10);
	QVPattern* pattern = CoordinatePattern(4, 4);
	canvas.sketcher.SetFillStyle(QV_STYLE_PATTERN);
	canvas.sketcher.SetFillPattern(pattern);
	canvas.sketcher.SetFillPatternAlpha(255);
	canvas.sketcher.SetFillColor(qv_color(0, 0, 0, 0));
	canvas.sketcher.DrawPolygon(Points({{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
	EXPECT_FALSE(canvas.bitmap.Frame().IsValid());
	delete pattern;
}

TEST(QVZipSketcher, ShapesLargerThanTheFrameAreClipped)
{
	// A shape far wider and taller than the frame keeps every row of the
	// frame, and nothing lands outside it.
	Canvas canvas(16, 8);
	canvas.sketcher.SetAntgMode(QV_ANTG_OFF);
	canvas.sketcher.DrawPolygon(Points({{-500, -300}, {900, -300},
		{900, 700}, {-500, 700}}));
	const QVRect<int32> frame = canvas.sketcher.Frame();
	for (int32 y = frame.top; y <= frame.bottom; y++) {
		EXPECT_EQ(canvas.At(frame.left, y), 0xFFC82814u) << y;
		EXPECT_EQ(canvas.At(frame.right, y), 0xFFC82814u) << y;
	}
	EXPECT_EQ(canvas.bitmap.Frame(), frame);

	// Starting inside the frame and ending right of it, anti-aliased.
	Canvas right(16, 8);
	right.sketcher.DrawPolygon(Points({{4, 2}, {400, 2}, {400, 6}, {4, 6}}));
	EXPECT_EQ(right.At(4, 3), 0xFFC82814u);
	EXPECT_EQ(right.At(right.sketcher.Frame().right, 3), 0xFFC82814u);
	EXPECT_EQ(right.bitmap.Frame().right, right.sketcher.Frame().right);

	// Starting one pixel left of the frame.
	Canvas left(16, 8);
	left.sketcher.DrawPolygon(Points({{-2, 2}, {8, 2}, {8, 6}, {-2, 6}}));
	EXPECT_EQ(left.At(-1, 3), 0xFFC82814u);
	EXPECT_EQ(left.At(7, 3), 0xFFC82814u);
	EXPECT_EQ(left.bitmap.Frame().left, -1);
}

TEST(QVZipSketcher, MalformedCoordinatesAreSafe)
{
	// A polygon with a coordinate that is not a number, and one of two
	// points, cover nothing: the canvas stays as it was.
	Canvas canvas(16, 16);
	canvas.Clear();
	canvas.sketcher.DrawPolygon(Points({{NAN, 2}, {8, 2}, {8, 6}}));
	canvas.sketcher.DrawPolygon(Points({{1, 1}, {5, 5}}));
	for (int32 y = 0; y < 16; y++)
		for (int32 x = 0; x < 16; x++)
			ASSERT_EQ(canvas.At(x, y), 0xFFFFFFFFu) << x << "," << y;

	// Coordinates far outside the frame are clipped to it: the bitmap grows
	// by no more than the anti-aliasing pixel around the frame, and every
	// pixel is either untouched or coloured.
	canvas.sketcher.DrawPolygon(Points({{1e300, 2}, {-1e300, 9}, {8, 1e30}}));
	const QVRect<int32> grown = canvas.bitmap.Frame();
	EXPECT_GE(grown.left, -1);
	EXPECT_GE(grown.top, -1);
	EXPECT_LE(grown.right, 16);
	EXPECT_LE(grown.bottom, 16);
	for (int32 y = 0; y < 16; y++)
		for (int32 x = 0; x < 16; x++) {
			const uint32 p = canvas.At(x, y);
			EXPECT_TRUE(p == 0xFFFFFFFFu || (p & 0x00FFFFFFu) != 0) << x << "," << y;
		}
}

TEST(QVZipSketcher, OverlapStrokeChoosesTheComposition)
{
	// With the flag clear the stroke is copied first and the fill composed
	// over it: a half-transparent fill lets the stroke show through.
	for (bool overlap : {true, false}) {
		Canvas canvas(30, 30);
		canvas.sketcher.SetOverlapStroke(overlap);
		canvas.sketcher.SetAntgMode(QV_ANTG_OFF);
		canvas.sketcher.SetFillColor(qv_color(0, 0, 255, 128));
		canvas.sketcher.SetStrokeStyle(QV_STYLE_COLOR);
		canvas.sketcher.SetStrokeColor(qv_color(255, 0, 0, 255));
		canvas.sketcher.SetWidth(6);
		canvas.sketcher.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN,
			4);
		canvas.sketcher.SetClosed(true);
		canvas.sketcher.DrawPolygon(Points({{5, 5}, {25, 5}, {25, 25},
			{5, 25}, {5, 5}}));
		uint32 inside = canvas.At(15, 15);
		uint32 onEdgeInside = canvas.At(6, 15);
		EXPECT_EQ(inside, 0x800000FFu) << overlap;
		if (overlap)
			EXPECT_EQ(onEdgeInside, 0xFFFF0000u);
		else {
			// Blue at alpha 128 over opaque red.
			EXPECT_EQ(onEdgeInside >> 24, 255u);
			EXPECT_GT(onEdgeInside & 0xFF, 0u);
			EXPECT_GT((onEdgeInside >> 16) & 0xFF, 0u);
		}
	}
}

TEST(QVZipSketcher, DisplayModesForceOutlineColours)
{
	struct Case {
		qv_object_preview display;
		style_mode strokeStyle;
		uint8 strokeAlpha;
		uint32 expected;
	};
	for (Case c : {
			Case{QV_PREVIEW_OUTLINE, QV_STYLE_GRADIENT, 255, 0xFF505050u},
			Case{QV_PREVIEW_OUTLINE, QV_STYLE_COLOR, 0, 0xFF336698u},
			Case{QV_PREVIEW_OUTLINE, QV_STYLE_COLOR, 255, 0xFF00FF00u},
			Case{QV_PREVIEW_WIREFRAME, QV_STYLE_COLOR, 255, 0xFF336698u}}) {
		Canvas canvas(20, 20);
		canvas.sketcher.SetAntgMode(QV_ANTG_OFF);
		canvas.sketcher.SetDisplay(c.display);
		canvas.sketcher.SetStrokeStyle(c.strokeStyle);
		canvas.sketcher.SetStrokeColor(qv_color(0, 255, 0, c.strokeAlpha));
		canvas.sketcher.SetWidth(4);
		canvas.sketcher.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, QV_MITER_JOIN,
			4);
		canvas.sketcher.DrawLine(2, 10, 18, 10);
		EXPECT_EQ(canvas.At(10, 10), c.expected) << c.display;
		// The strokes-only mode turns the fill off.
		if (c.display == QV_PREVIEW_OUTLINE) {
			EXPECT_EQ(canvas.sketcher.FillStyle(), QV_STYLE_NONE);
		}
	}
}

TEST(QVZipSketcher, PatternTilesFromTheOrigin)
{
	// At angle 0 with centre and reference point (0, 0), pattern pixel
	// (x mod width, y mod height) lands at (x, y), on both sides of 0.
	Canvas canvas(40, 40);
	canvas.sketcher.SetFrame(QVRect<int32>(-20, -20, 19, 19));
	canvas.sketcher.SetAntgMode(QV_ANTG_OFF);
	QVPattern* pattern = CoordinatePattern(5, 3);
	canvas.sketcher.SetFillStyle(QV_STYLE_PATTERN);
	canvas.sketcher.SetFillPattern(pattern);
	canvas.sketcher.SetFillPatternAlpha(255);
	canvas.sketcher.DrawPolygon(Points({{-20, -20}, {20, -20}, {20, 20},
		{-20, 20}}));
	for (int32 y = -20; y < 20; y++) {
		for (int32 x = -20; x < 20; x++) {
			uint32 px = ((x % 5) + 5) % 5;
			uint32 py = ((y % 3) + 3) % 3;
			ASSERT_EQ(canvas.At(x, y), 0xFF000000u | (px << 16) | (py << 8))
				<< x << ", " << y;
		}
	}
	delete pattern;
}

TEST(QVZipSketcher, UndrawablePatternsPaintNothing)
{
	std::vector<QVPattern*> patterns;
	patterns.push_back(new QVPattern(4u, 4u));	// no pixel data
	QVPattern* zeroHeight = new QVPattern(4u, 0u,
		static_cast<unsigned char*>(std::malloc(16)));
	patterns.push_back(zeroHeight);
	patterns.push_back(new QVPattern(0u, 4u,
		static_cast<unsigned char*>(std::malloc(16))));	// rows of 0 bytes
	for (QVPattern* pattern : patterns) {
		Canvas canvas(10, 10);
		canvas.sketcher.SetFillStyle(QV_STYLE_PATTERN);
		canvas.sketcher.SetFillPattern(pattern);
		canvas.sketcher.SetFillPatternAlpha(255);
		canvas.sketcher.DrawPolygon(Points({{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
		EXPECT_FALSE(canvas.bitmap.Frame().IsValid());
		delete pattern;
	}
}

namespace {

// A gradient whose colour shows where it was sampled: red x / 10, green
// y / 10, blue 0.5, opaque.
class CoordinateGradient : public QVGradientBuffer {
public:
	CoordinateGradient()
		: QVGradientBuffer(QVRect<int32>(0, 0, 9, 9), "tmp_gradient", false) {}
	void GetPixel(int32 x, int32 y, double* r, double* g, double* b,
		double* a) override
	{
		*r = x / 10.0;
		*g = y / 10.0;
		*b = 0.5;
		*a = 1.0;
	}
	// The rasteriser reads whole rows; this one builds them from GetPixel.
	void GetPixelRow(int32 x, int32 y, int32 count, uint32* pixels) override
	{
		for (int32 i = 0; i < count; i++) {
			double r, g, b, a;
			GetPixel(x + i, y, &r, &g, &b, &a);
			pixels[i] = uint32(a * 255) << 24 | uint32(r * 255) << 16
				| uint32(g * 255) << 8 | uint32(b * 255);
		}
	}
};

}	// namespace

TEST(QVZipSketcher, GradientPaintSamplesEveryPixel)
{
	CoordinateGradient gradient;
	for (antg_mode mode : {QV_ANTG_OFF, QV_ANTG_ON}) {
		Canvas canvas(10, 10);
		canvas.sketcher.SetAntgMode(mode);
		canvas.sketcher.SetFillStyle(QV_STYLE_GRADIENT);
		canvas.sketcher.SetFillGradient(&gradient);
		canvas.sketcher.DrawPolygon(Points({{2.5, 2}, {8, 2}, {8, 8},
			{2.5, 8}}));
		// Each channel × 255, cut towards zero: 0.3 gives 76, 0.4 102 and
		// 0.5 127.
		EXPECT_EQ(canvas.At(3, 4), 0xFF4C667Fu) << mode;
		// Column 2 is half covered: anti-aliased alpha 127.
		const uint32 half = canvas.At(2, 4);
		EXPECT_EQ(half >> 24, mode == QV_ANTG_ON ? 127u : 255u);
		EXPECT_EQ(half & 0x00FFFFFFu, 0x0033667Fu);
	}
}

// Golden renderings. Regenerate with UPDATE_GOLDEN=1 after an intended
// change and look at the files.
TEST(QVZipSketcherGolden, AntiAliasedEllipse)
{
	Canvas canvas(48, 32);
	canvas.Clear();
	canvas.sketcher.SetFillColor(qv_color(30, 90, 200, 255));
	canvas.sketcher.SetOverlapStroke(false);
	// Corner, opposite corner, then the two corners next to the first.
	canvas.sketcher.DrawEllipse(P(4.3, 3.6), P(43.2, 28.1), P(43.2, 3.6),
		P(4.3, 28.1));
	EXPECT_TRUE(golden::CompareBitmap(canvas.bitmap, canvas.rect,
		"zip-ellipse-aa.pam"));
}

TEST(QVZipSketcherGolden, DashedStrokeWithCaps)
{
	QVDash::InitPredefDash();
	Canvas canvas(64, 40);
	canvas.Clear();
	canvas.sketcher.SetFillStyle(QV_STYLE_NONE);
	canvas.sketcher.SetStrokeStyle(QV_STYLE_COLOR);
	canvas.sketcher.SetStrokeColor(qv_color(20, 20, 20, 255));
	canvas.sketcher.SetOverlapStroke(false);
	QVList<double> lengths(0.0);
	lengths.AddItem(10);
	lengths.AddItem(6);
	QVDash dash(lengths);
	canvas.sketcher.SetStrokeDash(&dash);
	canvas.sketcher.SetWidth(5);
	canvas.sketcher.SetLineMode(QV_ROUND_CAP, QV_SQUARE_CAP, QV_MITER_JOIN,
		4);
	canvas.sketcher.DrawLine(6, 10, 58, 14);
	canvas.sketcher.SetStrokeDash(nullptr);
	canvas.sketcher.SetLineMode(QV_ARROW1_CAP, QV_ROUND_CAP, QV_MITER_JOIN,
		4);
	canvas.sketcher.DrawLine(10, 30, 54, 30);
	EXPECT_TRUE(golden::CompareBitmap(canvas.bitmap, canvas.rect,
		"zip-dash-caps.pam"));
}

TEST(QVZipSketcherGolden, PolylineJoins)
{
	Canvas canvas(96, 44);
	canvas.Clear();
	canvas.sketcher.SetFillStyle(QV_STYLE_NONE);
	canvas.sketcher.SetStrokeStyle(QV_STYLE_COLOR);
	canvas.sketcher.SetStrokeColor(qv_color(0, 110, 60, 255));
	canvas.sketcher.SetOverlapStroke(false);
	canvas.sketcher.SetWidth(6);
	const qv_join_mode joins[] = {QV_MITER_JOIN, QV_ROUND_JOIN,
		QV_BEVEL_JOIN};
	for (int i = 0; i < 3; i++) {
		double x = 6 + 30 * i;
		canvas.sketcher.SetLineMode(QV_BUTT_CAP, QV_BUTT_CAP, joins[i], 10);
		canvas.sketcher.SetClosed(false);
		canvas.sketcher.DrawPolygon(Points({{x, 38}, {x + 10, 16},
			{x + 20, 38}}));
	}
	EXPECT_TRUE(golden::CompareBitmap(canvas.bitmap, canvas.rect,
		"zip-joins.pam"));
}

TEST(QVZipSketcherGolden, PatternFillAtTwoAngles)
{
	// A checker of 4 × 4 cells with a marked corner, so rotation shows.
	const int32 size = 8;
	unsigned char* data = static_cast<unsigned char*>(
		std::malloc(size * size * 4));
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			uint32 pixel = ((x / 4 + y / 4) % 2) != 0 ? 0xFF2040C0u
				: 0xFFF0E0A0u;
			if (x == 0 && y == 0)
				pixel = 0xFFD01010u;
			std::memcpy(data + (y * size + x) * 4, &pixel, 4);
		}
	}
	QVPattern pattern(size, size, data);
	for (double degrees : {0.0, 30.0}) {
		Canvas canvas(48, 48);
		canvas.Clear();
		canvas.sketcher.SetFillStyle(QV_STYLE_PATTERN);
		canvas.sketcher.SetFillPattern(&pattern);
		canvas.sketcher.SetFillPatternAlpha(255);
		canvas.sketcher.SetFillPatternRotation(P(24, 24),
			degrees * M_PI / 180);
		canvas.sketcher.SetFillPatternRefPoint(P(0, 0));
		canvas.sketcher.SetOverlapStroke(false);
		canvas.sketcher.DrawEllipse(P(3, 3), P(45, 45), P(45, 3), P(3, 45));
		EXPECT_TRUE(golden::CompareBitmap(canvas.bitmap, canvas.rect,
			degrees == 0 ? "zip-pattern-0.pam" : "zip-pattern-30.pam"));
	}
}
