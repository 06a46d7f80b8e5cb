// The screen buffer of a document view: zoom and board settings, DrawIn
// against a plain per-pixel rendering of the same rules at many zooms and
// placements, the surround with and without overscan, thin lines kept when
// reduced, and golden images of one scene at three zooms.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "GoldenImage.h"
#include "QVDrawBitmap.h"
#include "QVGammaCorrection.h"
#include "QVRaster.h"

namespace {

constexpr uint32 kSentinel = 0x12345678u;
constexpr uint32 kGrey = 0xFFAAAAAAu;

void
Fill(QVBitmap& b, QVRect<int32> r, uint32 color)
{
	for (int32 y = r.top; y <= r.bottom; y++)
		b.SetPixelAt(y, r.left, r.right - r.left + 1, color, QV_BITMAP_COPY);
}

// A raster of `frame` filled with the sentinel, so untouched pixels show.
struct Screen {
	explicit Screen(QVRect<int32> frame)
		: raster(frame, "screen", QV_RGBA_COLOR_SPACE, false)
	{
		for (int32 y = 0; y < raster.Height(); y++)
			for (int32 x = 0; x < raster.Width(); x++)
				Row(y)[x] = kSentinel;
	}
	uint32* Row(int32 y)
	{
		return reinterpret_cast<uint32*>(static_cast<uint8*>(raster.Bits())
			+ y * raster.BytesPerRow());
	}
	// In screen coordinates.
	uint32 At(int32 x, int32 y)
	{
		return Row(y - raster.Frame().top)[x - raster.Frame().left];
	}
	QVRaster raster;
};

uint32
Over(uint32 p, uint32 c)
{
	uint32 a = p >> 24;
	uint32 result = 0xFF000000u;
	for (int shift = 0; shift <= 16; shift += 8) {
		uint32 pc = (p >> shift) & 0xFF;
		uint32 cc = (c >> shift) & 0xFF;
		result |= ((a * pc + (255 - a) * cc) / 255) << shift;
	}
	return result;
}

// The mean of the step × step document pixels from (dx, dy), of those of
// its rows and columns on the same side of the frame's edges as its first
// (all of them beyond the frame, and none there without overscan): alpha
// the mean alpha, colour the alpha-weighted mean, each rounded. Only the
// bitmap's frame is read: the tests write through calls that grow it to
// every pixel written, and the rest is transparent.
uint32
Mean(QVDrawBitmap& b, int32 dx, int32 dy, int32 step)
{
	const QVRect<int32> frame = b.DocumentFrame();
	const bool valid = frame.IsValid();
	auto sameSide = [&](int32 v, int32 first, int32 low, int32 high) {
		const bool inside = valid && v >= low && v <= high;
		const bool firstInside = valid && first >= low && first <= high;
		return inside ? firstInside || b.Overscan()
			: !firstInside && b.Overscan();
	};
	uint64 count = 0;
	int32 columns = 0;
	for (int32 k = 0; k < step; k++) {
		columns += sameSide(dx + k, dx, frame.left, frame.right) ? 1 : 0;
	}
	for (int32 k = 0; k < step; k++) {
		if (sameSide(dy + k, dy, frame.top, frame.bottom))
			count += uint64(columns);
	}
	const QVRect<int32> cell(dx, dy, dx + step - 1, dy + step - 1);
	const QVRect<int32> read = cell & b.Frame();
	uint64 a = 0;
	uint64 c[3] = {0, 0, 0};
	std::vector<uint32> line(read.IsValid() ? size_t(read.Width() + 1) : 0);
	for (int32 y = read.top; read.IsValid() && y <= read.bottom; y++) {
		if (!sameSide(y, dy, frame.top, frame.bottom))
			continue;
		b.GetLineAt(y, read.left, read.right, false, line.data());
		for (int32 x = read.left; x <= read.right; x++) {
			if (!sameSide(x, dx, frame.left, frame.right))
				continue;
			const uint32 p = line[size_t(x - read.left)];
			const uint64 pa = p >> 24;
			a += pa;
			for (int i = 0; i < 3; i++)
				c[i] += ((p >> (16 - 8 * i)) & 0xFF) * pa;
		}
	}
	if (a == 0 || count == 0)
		return 0;
	uint32 mean = uint32((a + count / 2) / count) << 24;
	for (int i = 0; i < 3; i++)
		mean |= uint32((c[i] + a / 2) / a) << (16 - 8 * i);
	return mean;
}

// What one screen pixel must show, worked out alone from the rules: the
// document pixel under it (by floating-point division) or, reduced, the
// mean of the pixels it covers; its place against the document frame, the
// 8 × 8 board and the gamma tables.
uint32
Expected(QVDrawBitmap& b, int32 x, int32 y)
{
	const int32 n = b.Zoom();
	auto toDocument = [n](int32 v) {
		if (n >= 0)
			return static_cast<int32>(std::floor(double(v) / (n + 1)));
		return v * (1 - n);
	};
	const int32 dx = toDocument(x);
	const int32 dy = toDocument(y);
	uint32 p = 0;
	if (n < 0)
		p = Mean(b, dx, dy, 1 - n);
	else
		b.GetLineAt(dy, dx, dx, false, &p);
	QVRect<int32> frame = b.DocumentFrame();
	const bool inside = frame.IsValid() && frame.Contains(QVPoint<int32>(dx, dy));
	uint32 under = kGrey;
	if (inside) {
		bool a = ((x >> 3) & 1) != ((y >> 3) & 1);
		under = (a ? b.BoardColorA() : b.BoardColorB()) | 0xFF000000u;
	} else if (!b.Overscan()) {
		p = 0;
	}
	return qv_gamma_correction.Correct(Over(p, under));
}

class DrawBitmapTest : public ::testing::Test {
protected:
	void SetUp() override { ResetGamma(); }
	void TearDown() override { ResetGamma(); }

	static void ResetGamma()
	{
		qv_gamma_correction.SetRed(1.0);
		qv_gamma_correction.SetGreen(1.0);
		qv_gamma_correction.SetBlue(1.0);
		qv_gamma_correction.CreateLookUpTable();
	}

	// A 100 × 90 document whose content crosses block edges (x and y 64),
	// reaches beyond the document frame and into negative coordinates, with
	// opaque, half-transparent and transparent pixels, and a 1-pixel grid
	// of alpha ramps so that every document pixel is told apart.
	void MakeScene(QVDrawBitmap& b)
	{
		b.SetDocumentFrame(QVRect<int32>(0, 0, 99, 89));
		b.SetBoardColor(0x00FFFFFFu, true);
		Fill(b, QVRect<int32>(4, 4, 30, 20), 0xFFE03020u);
		Fill(b, QVRect<int32>(20, 12, 80, 70), 0x802050F0u);
		Fill(b, QVRect<int32>(58, 40, 70, 85), 0xFF10C040u);
		Fill(b, QVRect<int32>(90, 60, 120, 66), 0xC0F0F000u);
		Fill(b, QVRect<int32>(-10, 30, 6, 34), 0xFF000000u);
		for (int32 i = 0; i < 40; i++) {
			uint32 ramp = (uint32(i * 6 + 10) << 24) | 0x00FF00FFu;
			Fill(b, QVRect<int32>(40 + i, 80 + i % 3, 40 + i, 80 + i % 3),
				ramp);
		}
	}
};

}	// namespace


TEST_F(DrawBitmapTest, ZoomSteps)
{
	QVDrawBitmap b("view");
	const struct { int32 level; int32 step; } steps[] = {
		{0, 0x10000}, {1, 0x8000}, {2, 0x5555}, {3, 0x4000},
		{-1, 2 * 0x10000}, {-3, 4 * 0x10000}, {-5, 6 * 0x10000},
		{-1000000, 32767 * 0x10000}};
	for (const auto& s : steps) {
		b.SetZoom(s.level);
		EXPECT_EQ(b.HorizontalStep(), s.step) << s.level;
		EXPECT_EQ(b.VerticalStep(), s.step) << s.level;
	}

	b.SetZoom(1);
	EXPECT_EQ(b.ApplyZoom(QVRect<float>(0, 0, 9, 9)),
		QVRect<float>(0, 0, 19, 19));
	EXPECT_EQ(b.UnapplyZoom(QVRect<float>(0, 0, 20, 20)),
		QVRect<float>(0, 0, 10, 10));
	b.SetZoom(-3);
	EXPECT_EQ(b.ApplyZoom(QVRect<float>(0, 0, 9, 9)),
		QVRect<float>(0, 0, 2.25f, 2.25f));
	EXPECT_FLOAT_EQ(b.UnapplyZoom(2.0f), 8.0f);
	b.SetZoom(0);
	EXPECT_FLOAT_EQ(b.ApplyZoom(7.5f), 7.5f);
	EXPECT_EQ(b.ApplyZoom(QVPoint<float>(3, 4)), QVPoint<float>(3, 4));
}

TEST_F(DrawBitmapTest, BoardColours)
{
	QVDrawBitmap b;
	EXPECT_EQ(b.BoardColor(), 0xCCCCCCCCu);
	const struct { uint32 color; bool checker; uint32 a; uint32 b; } cases[] = {
		{0x00FFFFFFu, true, 0x00FFFFFFu, 0x00C0C0C0u},
		{0xFFFFFFFFu, true, 0xFFFFFFFFu, 0xFFFFFFFFu},
		{0x20FFFFFFu, true, 0x20FFFFFFu, 0x20E0E0E0u},
		{0x80FF40C0u, true, 0x80FF40C0u, 0x80FF40C0u},
		{0x40FFC8FFu, true, 0x40FFC8FFu, 0x40FFC8FFu},
		{0x10FFC8FFu, true, 0x10FFC8FFu, 0x10D0C8D0u},
		{0x00FFFFFFu, false, 0x00FFFFFFu, 0x00FFFFFFu},
	};
	for (const auto& c : cases) {
		b.SetBoardColor(c.color, c.checker);
		EXPECT_EQ(b.BoardColor(), c.color);
		EXPECT_EQ(b.BoardColorA(), c.a) << std::hex << c.color;
		EXPECT_EQ(b.BoardColorB(), c.b) << std::hex << c.color;
	}
}

TEST_F(DrawBitmapTest, TransparentDocumentShowsTheChecker)
{
	QVDrawBitmap b;
	b.SetZoom(0);
	b.SetDocumentFrame(QVRect<int32>(-100, -100, 100, 100));
	b.SetBoardColor(0x00FFFFFFu, true);
	Screen s(QVRect<int32>(-16, -16, 31, 31));
	b.DrawIn(&s.raster, s.raster.Frame());
	for (int32 y = -16; y <= 31; y++) {
		for (int32 x = -16; x <= 31; x++) {
			const bool cellA = (((x & 8) != 0) != ((y & 8) != 0));
			ASSERT_EQ(s.At(x, y), cellA ? 0xFFFFFFFFu : 0xFFC0C0C0u)
				<< x << ", " << y;
		}
	}
	// The cell at the screen origin is B.
	EXPECT_EQ(s.At(0, 0), 0xFFC0C0C0u);
	EXPECT_EQ(s.At(8, 0), 0xFFFFFFFFu);
}

TEST_F(DrawBitmapTest, SurroundAndOverscan)
{
	QVDrawBitmap b;
	b.SetZoom(0);
	b.SetDocumentFrame(QVRect<int32>(0, 0, 9, 9));
	b.SetBoardColor(0xFFFFFFFFu, false);
	Fill(b, QVRect<int32>(5, 5, 14, 5), 0xFF0000FFu);	// opaque blue
	Fill(b, QVRect<int32>(5, 6, 14, 6), 0x80FF0000u);	// half red
	qv_gamma_correction.SetGreen(2.2);
	qv_gamma_correction.CreateLookUpTable();

	Screen on(QVRect<int32>(0, 0, 19, 9));
	b.DrawIn(&on.raster, on.raster.Frame());
	EXPECT_EQ(on.At(7, 5), 0xFF0000FFu);
	EXPECT_EQ(on.At(12, 5), 0xFF0000FFu);	// beyond the frame, shown
	// Half red over the white board: green (0 × 128 + 255 × 127) / 255 =
	// 127, then through the 2.2 table.
	const uint8 green127 = qv_gamma_correction.GreenTable()[127];
	EXPECT_EQ(on.At(7, 6), 0xFFFF007Fu | uint32(green127) << 8);
	// Half red over grey 170: red (255 × 128 + 170 × 127) / 255 = 212,
	// green and blue 170 × 127 / 255 = 84.
	const uint8 green84 = qv_gamma_correction.GreenTable()[84];
	EXPECT_EQ(on.At(12, 6), 0xFFD40054u | uint32(green84) << 8);
	const uint32 greyShown = qv_gamma_correction.Correct(kGrey);
	EXPECT_EQ(on.At(12, 7), greyShown);

	b.SetOverscan(false);
	Screen off(QVRect<int32>(0, 0, 19, 9));
	b.DrawIn(&off.raster, off.raster.Frame());
	for (int32 y = 0; y <= 9; y++) {
		for (int32 x = 0; x <= 19; x++) {
			if (x >= 10)
				ASSERT_EQ(off.At(x, y), greyShown) << x << ", " << y;
			else
				ASSERT_EQ(off.At(x, y), on.At(x, y)) << x << ", " << y;
		}
	}
}

TEST_F(DrawBitmapTest, MatchesThePerPixelRules)
{
	QVDrawBitmap b;
	MakeScene(b);

	// Screen placements: the raster's frame and the rectangle asked for,
	// which may stick out of the raster.
	const struct {
		QVRect<int32> frame;
		QVRect<int32> rect;
	} placements[] = {
		{{-20, -20, 130, 110}, {-20, -20, 130, 110}},
		{{-20, -20, 130, 110}, {-40, 5, 61, 300}},
		{{37, 3, 201, 190}, {50, 0, 190, 150}},
		{{-300, -200, -100, -1}, {-300, -200, -100, -1}},
	};
	// Gamma tables that change the colours, and the identity, which the
	// drawing skips.
	for (bool corrected : {true, false}) {
		ResetGamma();
		if (corrected) {
			qv_gamma_correction.SetRed(1.8);
			qv_gamma_correction.SetBlue(2.2);
			qv_gamma_correction.CreateLookUpTable();
		}
		for (int32 level = -6; level <= 5; level++) {
			b.SetZoom(level);
			for (bool overscan : {true, false}) {
				b.SetOverscan(overscan);
				for (const auto& place : placements) {
					Screen s(place.frame);
					b.DrawIn(&s.raster, place.rect);
					const QVRect<int32> drawn = place.frame & place.rect;
					for (int32 y = place.frame.top; y <= place.frame.bottom; y++) {
						for (int32 x = place.frame.left; x <= place.frame.right;
								x++) {
							const uint32 want = drawn.Contains(QVPoint<int32>(x, y))
								? Expected(b, x, y) : kSentinel;
							ASSERT_EQ(s.At(x, y), want) << "zoom " << level
								<< " overscan " << overscan << " gamma "
								<< corrected << " at " << x << ", " << y;
						}
					}
				}
			}
		}
	}
}

// Random pixels in every mix the row loops tell apart (runs of opaque,
// transparent, equal and half-transparent pixels, and lone ones), drawn at
// each zoom, board and gamma with rectangles that start and end inside
// blocks and checker cells, against the per-pixel rules; with the wide row
// loop where the processor has it, and with the portable one.
TEST_F(DrawBitmapTest, RandomPixelsMatchThePerPixelRules)
{
	std::mt19937 random(51);
	QVDrawBitmap b;
	b.SetDocumentFrame(QVRect<int32>(-3, 5, 180, 150));
	std::vector<uint32> row(230);
	for (int32 y = -20; y < 170; y++) {
		int32 x = 0;
		while (x < int32(row.size())) {
			const int32 run = 1 + int32(random() % 23);
			const uint32 kind = random() % 5;
			for (int32 i = 0; i < run && x < int32(row.size()); i++, x++) {
				const uint32 rgb = random() & 0x00FFFFFFu;
				switch (kind) {
					case 0: row[x] = 0xFF000000u | rgb; break;
					case 1: row[x] = rgb; break;
					case 2: row[x] = i == 0 ? (random() | 0xFF000000u)
						: row[x - 1]; break;
					case 3: row[x] = 0x80FF8040u; break;
					default: row[x] = uint32(random()); break;
				}
			}
		}
		b.SetLineAt(row.data(), y, -30, -30 + int32(row.size()) - 1);
	}

	const QVRect<int32> rects[] = {
		{-37, -29, 250, 201},
		{5, 3, 68, 66},
		{-11, 61, 140, 63},
		{130, -7, 131, 190},
	};
	for (int32 loop = 0; loop < 2; loop++) {
		qv_draw_bitmap_portable_rows(loop == 1);
		// No gamma, a gamma for each channel, and one for all three (which
		// the wide loop looks up in one table).
		for (int32 corrected : {1, 2, 0}) {
			ResetGamma();
			if (corrected != 0) {
				qv_gamma_correction.SetRed(2.2);
				qv_gamma_correction.SetGreen(corrected == 1 ? 0.7 : 2.2);
				qv_gamma_correction.SetBlue(corrected == 1 ? 1.8 : 2.2);
				qv_gamma_correction.CreateLookUpTable();
			}
			for (bool checker : {true, false}) {
				b.SetBoardColor(checker ? 0x00FFFFFFu : 0xFF3060A0u, checker);
				for (int32 level : {-70, -4, -3, -1, 0, 1, 2, 3, 5}) {
					b.SetZoom(level);
					for (bool overscan : {true, false}) {
						b.SetOverscan(overscan);
						for (const QVRect<int32>& rect : rects) {
							Screen s(rect);
							b.DrawIn(&s.raster, rect);
							for (int32 y = rect.top; y <= rect.bottom; y++) {
								for (int32 x = rect.left; x <= rect.right; x++) {
									ASSERT_EQ(s.At(x, y), Expected(b, x, y))
										<< "zoom " << level << " overscan "
										<< overscan << " gamma " << corrected
										<< " checker " << checker << " portable "
										<< loop << " at " << x << ", " << y;
								}
							}
						}
					}
				}
			}
		}
	}
	qv_draw_bitmap_portable_rows(false);
}

TEST_F(DrawBitmapTest, ReducedViewsKeepThinLines)
{
	// One-pixel lines on odd and even columns and rows, as the sides of a
	// rectangle drawn at 1:1 fall: at 50 % and 25 % every line still shows
	// as a line of its colour made lighter, none drops out. The document
	// ends inside the last screen pixels, which show its white unmixed
	// with the blue board beyond.
	QVDrawBitmap b;
	b.SetDocumentFrame(QVRect<int32>(0, 0, 62, 62));
	b.SetBoardColor(0xFF0000FFu, false);
	Fill(b, QVRect<int32>(0, 0, 63, 63), 0xFFFFFFFFu);
	for (int32 v : {5, 10, 21, 40}) {
		Fill(b, QVRect<int32>(v, 0, v, 63), 0xFF000000u);
		Fill(b, QVRect<int32>(0, v, 63, v), 0xFF000000u);
	}
	for (int32 level : {-1, -3}) {
		SCOPED_TRACE(level);
		b.SetZoom(level);
		const int32 step = 1 - level;
		const int32 side = 64 / step;
		Screen s(QVRect<int32>(0, 0, side - 1, side - 1));
		b.DrawIn(&s.raster, s.raster.Frame());
		for (int32 v : {5, 10, 21, 40}) {
			// The screen column and row holding the line, away from the
			// crossings: darker than white, lighter than black.
			const int32 at = v / step;
			const int32 across = (at + 2 * side / 3) % side;
			// One black pixel in each row of step: 255 × (step - 1) / step,
			// rounded.
			const uint32 mean = (510u * uint32(step - 1) + uint32(step))
				/ (2u * uint32(step));
			for (uint32 pixel : {s.At(at, across), s.At(across, at)})
				EXPECT_EQ(mean, pixel & 0xFF) << v;
		}
		for (uint32 edge : {s.At(side - 1, 7), s.At(7, side - 1),
				s.At(side - 1, side - 1)})
			EXPECT_EQ(0xFFFFFFFFu, edge);
	}
}

TEST_F(DrawBitmapTest, DrawsNothingWhereItCannot)
{
	QVDrawBitmap b;
	MakeScene(b);
	b.SetZoom(0);

	// A rectangle that misses the raster.
	Screen s(QVRect<int32>(0, 0, 15, 15));
	b.DrawIn(&s.raster, QVRect<int32>(16, 0, 40, 40));
	b.DrawIn(&s.raster, QVRect<int32>(5, 5, 4, 10));
	EXPECT_EQ(s.At(0, 0), kSentinel);
	EXPECT_EQ(s.At(15, 15), kSentinel);
	EXPECT_FALSE(s.raster.IsLocked());

	// A buffer that is not RGBA.
	b.SetColorSpace(static_cast<qv_color_space>(0));
	b.DrawIn(&s.raster, s.raster.Frame());
	EXPECT_EQ(s.At(7, 7), kSentinel);
	b.SetColorSpace(QV_RGBA_COLOR_SPACE);

	// A raster of 1-byte pixels, and a bad buffer description.
	QVRaster narrow(QVRect<int32>(0, 0, 15, 15), "narrow",
		static_cast<qv_color_space>(0), kRasterInMemory);
	std::memset(narrow.Bits(), 0x5A, narrow.BitsLength());
	b.DrawIn(&narrow, narrow.Frame());
	for (int32 i = 0; i < narrow.BitsLength(); i++)
		ASSERT_EQ(static_cast<uint8*>(narrow.Bits())[i], 0x5A);
	std::vector<uint32> pixels(16 * 16, kSentinel);
	b.DrawIn(pixels.data(), 16 * 4 - 4, QVRect<int32>(0, 0, 15, 15),
		QVRect<int32>(0, 0, 15, 15));
	b.DrawIn(nullptr, 16 * 4, QVRect<int32>(0, 0, 15, 15),
		QVRect<int32>(0, 0, 15, 15));
	b.DrawIn(static_cast<QVRaster*>(nullptr), QVRect<int32>(0, 0, 15, 15));
	EXPECT_EQ(pixels[0], kSentinel);
}

TEST_F(DrawBitmapTest, DrawsIntoPlatformBitmaps)
{
	QVDrawBitmap b;
	MakeScene(b);
	b.SetZoom(1);
	Screen s(QVRect<int32>(0, 0, 60, 40));
	b.DrawIn(&s.raster, QVRect<int32>(10, 5, 50, 40));

	for (color_space space : {B_RGB32, B_RGBA32}) {
		BBitmap bitmap(BRect(0, 0, 60, 40), space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		std::memset(bitmap.Bits(), 0x78, bitmap.BitsLength());
		b.DrawIn(&bitmap, QVRect<int32>(10, 5, 50, 40));
		for (int32 y = 0; y <= 40; y++) {
			const uint32* row = reinterpret_cast<const uint32*>(
				static_cast<uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow());
			for (int32 x = 0; x <= 60; x++) {
				const uint32 want = s.At(x, y) == kSentinel
					? 0x78787878u : s.At(x, y);
				ASSERT_EQ(row[x], want) << x << ", " << y;
			}
		}
	}

	BBitmap palette(BRect(0, 0, 60, 40), B_CMAP8);
	std::memset(palette.Bits(), 0x11, palette.BitsLength());
	b.DrawIn(&palette, QVRect<int32>(0, 0, 60, 40));
	EXPECT_EQ(static_cast<uint8*>(palette.Bits())[0], 0x11);
}

TEST_F(DrawBitmapTest, GoldenImages)
{
	QVDrawBitmap b;
	MakeScene(b);
	qv_gamma_correction.SetRed(2.2);
	qv_gamma_correction.SetGreen(2.2);
	qv_gamma_correction.SetBlue(2.2);
	qv_gamma_correction.CreateLookUpTable();

	// Each zoom with the whole document and some surround, except the
	// enlargement, which shows the lower right corner: block edges, the
	// alpha ramps and the content beyond the frame.
	const struct {
		int32 level;
		QVRect<int32> frame;
		const char* file;
	} shots[] = {
		{-3, {-8, -8, 35, 31}, "drawbitmap-zoom-minus3.pam"},
		{0, {-12, -12, 127, 103}, "drawbitmap-zoom-0.pam"},
		{3, {250, 240, 409, 371}, "drawbitmap-zoom-3.pam"},
	};
	for (const auto& shot : shots) {
		b.SetZoom(shot.level);
		Screen s(shot.frame);
		b.DrawIn(&s.raster, shot.frame);
		EXPECT_TRUE(golden::CompareBGRA(s.raster.Bits(), s.raster.Width(),
			s.raster.Height(), s.raster.BytesPerRow(), shot.file));
	}
}
