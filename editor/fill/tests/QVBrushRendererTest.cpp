// The pencil brush: its tip, the spacing of stamps along a stroke, the
// pixel modes, the archive with its texture checks, and the seeded random
// displacement.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "QVBitmap.h"
#include "QVBrushBlend.h"
#include "QVBrushRenderer.h"
#include "QVMessage.h"
#include "TypeConstants.h"

namespace {

uint8
StampAt(const QVPencilBrushRenderer& brush, int32 x, int32 y)
{
	return brush.Stamp()[y * QVPencilBrushRenderer::kStampStride + x];
}


// A bitmap of the given size filled with one pixel value.
void
Fill(QVBitmap& bitmap, int32 width, int32 height, uint32 pixel)
{
	bitmap.InitFrame(QVRect<int32>(0, 0, width - 1, height - 1));
	std::vector<uint32> row(static_cast<size_t>(width), pixel);
	for (int32 y = 0; y < height; y++)
		bitmap.SetLineAt(row.data(), y, 0, width - 1);
}


uint32
PixelAt(QVBitmap& bitmap, int32 x, int32 y)
{
	uint32 pixel = 0;
	bitmap.GetLineAt(y, x, x, false, &pixel);
	return pixel;
}


std::vector<uint32>
Pixels(QVBitmap& bitmap, int32 width, int32 height)
{
	std::vector<uint32> out(static_cast<size_t>(width) * height);
	for (int32 y = 0; y < height; y++)
		bitmap.GetLineAt(y, 0, width - 1, false, out.data() + y * width);
	return out;
}


// One stroke: the first point at cine time 0, the others after it.
void
Stroke(QVPencilBrushRenderer& brush, QVBitmap& bitmap,
	const std::vector<QVPoint<int32> >& points,
	QVRect<int32>* lastChanged = nullptr)
{
	for (size_t i = 0; i < points.size(); i++) {
		brush.SetCineTime(static_cast<float>(i));
		brush.DrawBrush(&bitmap, points[i], lastChanged);
	}
}

}	// namespace


TEST(QVBrushRendererTest, TipOfTheDefaultBrush)
{
	QVPencilBrushRenderer brush;
	brush.CreatePencil(16.0);
	EXPECT_EQ(StampAt(brush, 8, 8), 255);
	EXPECT_EQ(StampAt(brush, 0, 0), 0);
	uint32 w = 0, h = 0;
	brush.GetBrushSize(&w, &h);
	EXPECT_EQ(w, 18u);
	EXPECT_EQ(h, 18u);
	EXPECT_EQ(brush.DistanceMap()[8 * 128 + 8], 0);
	EXPECT_EQ(brush.DistanceMap()[0], 255);	// outside the tip

	brush.CreatePencil(200.0);
	EXPECT_EQ(brush.PencilSize(), 126.0);
	brush.CreatePencil(0.5);	// under a pixel: nothing to stamp
	for (int32 i = 0; i < 128 * 128; i++)
		ASSERT_EQ(brush.Stamp()[i], 0);
}


// A brush whose tip shrank after stamping with a large one keeps no trace
// of it: its tip and distance map are a fresh brush's, and a stamp changes
// nothing beyond the small tip's square.
TEST(QVBrushRendererTest, SmallerTipAfterLargerIsAsFresh)
{
	const size_t cells = 128 * 128;
	for (double small : { 9.0, 12.5, 0.5 }) {
		QVPencilBrushRenderer reused;
		reused.SetPressure(0.1);
		reused.SetHardness(0.1);
		QVPencilBrushRenderer fresh = reused;
		QVBitmap scratch(nullptr, QV_RGBA_COLOR_SPACE);
		Fill(scratch, 140, 140, 0xFF000000);
		reused.CreatePencil(120.0);
		reused.DrawBrush(&scratch, QVPoint<int32>(70, 70), nullptr);
		reused.CreatePencil(small);
		fresh.CreatePencil(small);
		EXPECT_EQ(std::memcmp(reused.Stamp(), fresh.Stamp(), cells), 0)
			<< small;
		EXPECT_EQ(std::memcmp(reused.DistanceMap(), fresh.DistanceMap(),
			cells), 0) << small;

		// Stamped: nothing changes beyond the small tip's own square.
		QVBitmap a(nullptr, QV_RGBA_COLOR_SPACE);
		Fill(a, 40, 40, 0xFF102030);
		reused.DrawBrush(&a, QVPoint<int32>(20, 20), nullptr);
		const int32 n = static_cast<int32>(small);
		const int32 from = 20 - n / 2;
		const int32 to = from + static_cast<int32>(std::ceil(small));
		const std::vector<uint32> pixels = Pixels(a, 40, 40);
		for (int32 y = 0; y < 40; y++) {
			for (int32 x = 0; x < 40; x++) {
				if (x >= from && x < to && y >= from && y < to)
					continue;
				ASSERT_EQ(pixels[y * 40 + x], 0xFF102030u)
					<< small << " at " << x << "," << y;
			}
		}
	}
}


TEST(QVBrushRendererTest, SoftTipWithoutHardnessFallsLinearly)
{
	QVPencilBrushRenderer brush;
	brush.SetHardness(0.0);
	brush.CreatePencil(64.0);
	// Along the centre row, 255 × (1 - d / r) with r = 32.
	for (int32 d = 0; d < 32; d += 4) {
		double expected = 255.0 * (1.0 - d / 32.0);
		EXPECT_NEAR(StampAt(brush, 32 + d, 32), expected, 1.0) << d;
		EXPECT_NEAR(StampAt(brush, 32, 32 - d), expected, 1.0) << d;
	}
	EXPECT_EQ(StampAt(brush, 32 + 32, 32), 0);
}


TEST(QVBrushRendererTest, SquareRootMatchesTheLibrary)
{
	for (double x : { 0.0, 1e-6, 0.5, 1.0, 2.0, 128.0, 3969.0 * 2, 1e9 })
		EXPECT_NEAR(QVPencilBrushRenderer::fsqrt(x), std::sqrt(x),
			1e-9 * (1 + std::sqrt(x))) << x;
}


TEST(QVBrushRendererTest, SpacingPlacesTheStamps)
{
	// A one-pixel tip (coverage 127) in cycle-down mode adds K = 126 to red
	// per stamp, so each pixel shows how often it was stamped.
	struct Case {
		bool continuous;
		double spacing;
		std::vector<QVPoint<int32> > points;
		std::vector<int32> stamped;	// columns of row 0 stamped once
	};
	const Case cases[] = {
		{ true, 1.0, { {0, 0}, {10, 0} },
			{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
		{ false, 1.0, { {0, 0}, {10, 0} }, { 0, 10 } },
		{ true, 100.0, { {0, 0}, {10, 0}, {19, 0} }, { 0 } },
		{ true, 3.0, { {0, 0}, {1, 0}, {10, 0} }, { 0, 3, 6, 9 } },
		// No spacing at all stamps every point, even a repeated one once
		// per call.
		{ false, 0.0, { {4, 0}, {6, 0} }, { 4, 6 } },
	};
	for (const Case& c : cases) {
		QVBitmap bitmap;
		Fill(bitmap, 24, 4, 0xFF000000u);
		QVPencilBrushRenderer brush;
		brush.SetMode(QV_BRUSH_RGB_CYCLE_DOWN);
		brush.SetContinious(c.continuous);
		brush.SetSpacing(c.spacing);
		brush.CreatePencil(1.0);
		ASSERT_EQ(StampAt(brush, 0, 0), 127);
		Stroke(brush, bitmap, c.points);
		std::vector<int32> stamped;
		for (int32 x = 0; x < 24; x++) {
			uint32 red = (PixelAt(bitmap, x, 0) >> 16) & 0xFF;
			if (red != 0) {
				EXPECT_EQ(red, 126u) << "column " << x << " stamped twice";
				stamped.push_back(x);
			}
		}
		EXPECT_EQ(stamped, c.stamped) << "spacing " << c.spacing
			<< " continuous " << c.continuous;
	}
}


TEST(QVBrushRendererTest, ChangedRectangles)
{
	QVBitmap bitmap;
	Fill(bitmap, 64, 64, 0xFF000000u);
	QVPencilBrushRenderer brush;
	brush.CreatePencil(9.0);	// h = 5
	QVRect<int32> changed;
	brush.SetCineTime(0);
	brush.DrawBrush(&bitmap, QVPoint<int32>(20, 30), &changed);
	EXPECT_EQ(changed, QVRect<int32>(15, 25, 25, 35));
	brush.SetCineTime(1);
	brush.DrawBrush(&bitmap, QVPoint<int32>(10, 40), &changed);
	EXPECT_EQ(changed, QVRect<int32>(5, 25, 25, 45));
	// A point the spacing test refuses leaves the rectangle alone.
	QVRect<int32> untouched(1, 2, 3, 4);
	brush.SetSpacing(50);
	brush.DrawBrush(&bitmap, QVPoint<int32>(11, 40), &untouched);
	EXPECT_EQ(untouched, QVRect<int32>(1, 2, 3, 4));
}


TEST(QVBrushRendererTest, PixelModesAtFullCoverage)
{
	// The centre of a hard tip has coverage 255; with full pressure and an
	// opaque colour v = 255³ and K = 253.
	struct Case {
		qv_brush_mode mode;
		uint32 before;
		uint32 after;
		int stamps;
	};
	const Case cases[] = {
		// A transparent pixel takes the brush colour first: almost opaque
		// red, not a dark one.
		{ QV_BRUSH_COLOR, 0x00000000u, 0xFDFF0000u, 1 },
		{ QV_BRUSH_ERASE, 0xFF102030u, 0x02102030u, 1 },
		{ QV_BRUSH_ERASE, 0xFF102030u, 0x00102030u, 2 },
		{ QV_BRUSH_BURN_SUN, 0x10101010u, 0xFFFFFFFFu, 1 },
		{ QV_BRUSH_BURN_SUN, 0x00808080u, 0xFDFDFDFDu, 1 },
		{ QV_BRUSH_BURN_DARKNESS, 0x20FFFF08u, 0xFF020200u, 1 },
		{ QV_BRUSH_SMEAR, 0xFF123456u, 0xFF123456u, 3 },
		{ QV_BRUSH_BLUR, 0x00123456u, 0x00123456u, 3 },
	};
	for (const Case& c : cases) {
		QVBitmap bitmap;
		Fill(bitmap, 32, 32, c.before);
		const std::vector<uint32> untouched = Pixels(bitmap, 32, 32);
		QVPencilBrushRenderer brush;
		brush.SetMode(c.mode);
		brush.SetSpacing(0.0);
		brush.CreatePencil(16.0);
		for (int i = 0; i < c.stamps; i++)
			brush.DrawBrush(&bitmap, QVPoint<int32>(16, 16), nullptr);
		EXPECT_EQ(PixelAt(bitmap, 16, 16), c.after) << "mode " << c.mode;
		// Smear and blur move colour between pixels: on one colour they
		// change nothing.
		if (c.mode >= QV_BRUSH_SMEAR) {
			EXPECT_EQ(Pixels(bitmap, 32, 32), untouched) << "mode " << c.mode;
		}
	}
}


// Across an edge from red (left) to blue (right): a smear stroke drawn
// from the red into the blue drags red over the edge in its direction and
// no blue back; a blur stamp on the edge mixes both sides; pixels the tip
// does not reach keep their colour.
TEST(QVBrushRendererTest, SmearAndBlurMoveColourAcrossAnEdge)
{
	const uint32 red = 0xFFC83232u;
	const uint32 blue = 0xFF3232C8u;
	auto picture = [&](QVBitmap& bitmap) {
		Fill(bitmap, 64, 32, red);
		std::vector<uint32> right(32, blue);
		for (int32 y = 0; y < 32; y++)
			bitmap.SetLineAt(right.data(), y, 32, 63);
	};
	auto redOf = [](uint32 pixel) { return int32((pixel >> 16) & 0xFF); };
	auto blueOf = [](uint32 pixel) { return int32(pixel & 0xFF); };

	QVBitmap smeared;
	picture(smeared);
	QVPencilBrushRenderer smear;
	smear.SetMode(QV_BRUSH_SMEAR);
	smear.SetSpacing(0.0);
	smear.CreatePencil(8.0);
	std::vector<QVPoint<int32> > points;
	for (int32 x = 20; x <= 44; x++)
		points.push_back(QVPoint<int32>(x, 16));
	Stroke(smear, smeared, points);
	EXPECT_GT(redOf(PixelAt(smeared, 36, 16)), 0x32 + 40)
		<< "no red dragged over the edge";
	EXPECT_EQ(red, PixelAt(smeared, 24, 16)) << "blue dragged back";
	EXPECT_EQ(blue, PixelAt(smeared, 36, 2));
	EXPECT_EQ(red, PixelAt(smeared, 4, 16));

	QVBitmap blurred;
	picture(blurred);
	QVPencilBrushRenderer blur;
	blur.SetMode(QV_BRUSH_BLUR);
	blur.SetSpacing(0.0);
	blur.CreatePencil(8.0);
	for (int i = 0; i < 4; i++)
		blur.DrawBrush(&blurred, QVPoint<int32>(32, 16), nullptr);
	EXPECT_GT(redOf(PixelAt(blurred, 32, 16)), 0x32 + 20);
	EXPECT_GT(blueOf(PixelAt(blurred, 31, 16)), 0x32 + 20);
	EXPECT_EQ(red, PixelAt(blurred, 20, 16));
	EXPECT_EQ(blue, PixelAt(blurred, 44, 16));
}


TEST(QVBrushRendererTest, ColourBurnsFollowTheDistanceMap)
{
	// At the centre m = 0, so burn-sun-and-colour heads for white and
	// burn-darkness-and-colour for the plain colour: 128 moves by
	// floor(±127.5 × 255³ / 2^24).
	const qv_brush_mode modes[] = { QV_BRUSH_BURN_SUN_COLOR,
		QV_BRUSH_BURN_DARKNESS_COLOR };
	const uint32 expected[] = { 0xFFFDFDFDu, 0xFF010101u };
	for (int i = 0; i < 2; i++) {
		QVBitmap bitmap;
		Fill(bitmap, 32, 32, 0xFF808080u);
		QVPencilBrushRenderer brush;
		brush.SetColor(qv_color(0, 0, 0, 255));
		brush.SetMode(modes[i]);
		brush.CreatePencil(16.0);
		brush.DrawBrush(&bitmap, QVPoint<int32>(16, 16), nullptr);
		EXPECT_EQ(PixelAt(bitmap, 16, 16), expected[i]) << modes[i];
	}
}


TEST(QVBrushRendererTest, RgbCyclesWrap)
{
	// Pressure 21 gives K = (255 × 21 × 255) >> 16 = 20.
	const qv_brush_mode modes[] = { QV_BRUSH_RGB_CYCLE_UP,
		QV_BRUSH_RGB_CYCLE_DOWN };
	const uint32 reds[] = { 246, 30 };
	for (int i = 0; i < 2; i++) {
		QVBitmap bitmap;
		Fill(bitmap, 32, 32, 0xFF0A0000u);
		QVPencilBrushRenderer brush;
		brush.SetMode(modes[i]);
		brush.SetPressure(21.5 / 255.0);
		brush.CreatePencil(16.0);
		brush.DrawBrush(&bitmap, QVPoint<int32>(16, 16), nullptr);
		uint32 pixel = PixelAt(bitmap, 16, 16);
		EXPECT_EQ((pixel >> 16) & 0xFF, reds[i]) << modes[i];
		EXPECT_EQ(pixel >> 24, 0xFFu);
	}
}


TEST(QVBrushRendererTest, ArchiveRoundTrip)
{
	QVPencilBrushRenderer brush;
	brush.SetEllipseRatio(0.5);
	brush.SetRotation(1.1775);
	brush.SetHardness(0.3);
	brush.SetSpacing(4.0);
	brush.SetMode(QV_BRUSH_BURN_SUN_COLOR);
	brush.SetShape(QV_BRUSH_SPHERE);
	brush.SetColor(qv_color(1, 2, 3, 4));
	brush.SetGranulation(0.2);
	brush.SetPressure(1.0);
	brush.SetRandomizeCenter(0.1);
	brush.SetContinious(false);
	brush.CreatePencil(33.0);

	QVMessage archive;
	brush.Archive(&archive);
	int8 pressure = 0;
	ASSERT_TRUE(archive.FindInt8("_pressure", &pressure));
	EXPECT_EQ(static_cast<uint8>(pressure), 0xFF);
	for (const char* key : { "_texture_width", "_texture_height" })
		EXPECT_FALSE(archive.HasData(key, B_INT32_TYPE, 0)) << key;
	EXPECT_FALSE(archive.HasData("_texture", 'RAWT', 0));

	QVPencilBrushRenderer copy(&archive);
	EXPECT_EQ(copy.EllipseRatio(), 0.5);
	EXPECT_EQ(copy.Rotation(), 1.1775);
	EXPECT_EQ(copy.Hardness(), 0.3);
	EXPECT_EQ(copy.Spacing(), 4.0);
	EXPECT_EQ(copy.PencilSize(), 33.0);
	EXPECT_EQ(copy.Mode(), QV_BRUSH_BURN_SUN_COLOR);
	EXPECT_EQ(copy.Shape(), QV_BRUSH_SPHERE);
	EXPECT_EQ(copy.Color(), qv_color(1, 2, 3, 4));
	EXPECT_EQ(copy.Granulation(), brush.Granulation());
	EXPECT_EQ(copy.Pressure(), 1.0);
	EXPECT_EQ(copy.RandomizeCenter(), brush.RandomizeCenter());
	EXPECT_FALSE(copy.Continious());
	EXPECT_EQ(memcmp(copy.Stamp(), brush.Stamp(), 128 * 128), 0);
	EXPECT_EQ(memcmp(copy.DistanceMap(), brush.DistanceMap(), 128 * 128), 0);

	// With a texture the three keys travel too.
	const unsigned char texture[6] = { 9, 8, 7, 6, 5, 4 };
	brush.SetTexture(texture, 2, 3);
	QVMessage textured;
	brush.Archive(&textured);
	QVPencilBrushRenderer withTexture(&textured);
	unsigned char* data;
	int32 w, h;
	withTexture.Texture(&data, &w, &h);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(w, 2);
	EXPECT_EQ(h, 3);
	EXPECT_EQ(memcmp(data, texture, 6), 0);
}


TEST(QVBrushRendererTest, TextureIsTakenOnlyWithMatchingSizes)
{
	struct Case {
		int32 dataSize;
		int32 width;
		int32 height;
		bool taken;
	};
	const Case cases[] = {
		{ 12, 3, 4, true },
		{ 11, 3, 4, false },		// short item: would be read past its end
		{ 13, 3, 4, false },
		{ 12, 0, 4, false },		// zero size: would divide by zero
		{ 12, -3, -4, false },
		{ 0, 0, 0, false },
		{ 4, 65536, 65536, false },	// the product does not fit 32 bits
	};
	for (const Case& c : cases) {
		QVPencilBrushRenderer source;
		QVMessage archive;
		source.Archive(&archive);
		std::vector<unsigned char> bytes(static_cast<size_t>(c.dataSize), 200);
		archive.AddData("_texture", 'RAWT', bytes.data(), c.dataSize);
		archive.AddInt32("_texture_width", c.width);
		archive.AddInt32("_texture_height", c.height);

		QVPencilBrushRenderer brush;
		brush.SetTexture(bytes.data(), 1, 1);	// any earlier one goes
		brush.Unarchive(&archive);
		unsigned char* data;
		int32 w, h;
		brush.Texture(&data, &w, &h);
		EXPECT_EQ(data != nullptr, c.taken) << c.dataSize << " " << c.width;
		if (!c.taken) {
			EXPECT_EQ(w, 0);
			EXPECT_EQ(h, 0);
		}
		// Stamping works either way.
		QVBitmap bitmap;
		Fill(bitmap, 32, 32, 0xFF000000u);
		brush.DrawBrush(&bitmap, QVPoint<int32>(10, 10), nullptr);
		EXPECT_NE(PixelAt(bitmap, 10, 10), 0xFF000000u);
	}

	QVPencilBrushRenderer brush;
	const unsigned char one = 7;
	brush.SetTexture(&one, 0, 5);
	unsigned char* data;
	int32 w, h;
	brush.Texture(&data, &w, &h);
	EXPECT_EQ(data, nullptr);
	EXPECT_EQ(w, 0);
}


TEST(QVBrushRendererTest, TextureScalesTheStamp)
{
	// A texture of zeros stops every change; one of 255 keeps it whole.
	const uint32 expected[] = { 0xFF000000u, 0xFFFD0000u };
	const unsigned char values[] = { 0, 255 };
	for (int i = 0; i < 2; i++) {
		QVBitmap bitmap;
		Fill(bitmap, 32, 32, 0xFF000000u);
		QVPencilBrushRenderer brush;
		const unsigned char texture[4] = { values[i], values[i], values[i],
			values[i] };
		brush.SetTexture(texture, 2, 2);
		brush.CreatePencil(16.0);
		brush.DrawBrush(&bitmap, QVPoint<int32>(16, 16), nullptr);
		EXPECT_EQ(PixelAt(bitmap, 16, 16), expected[i]) << int(values[i]);
	}
}


TEST(QVBrushRendererTest, RandomCentreIsSeededAndBounded)
{
	// Two brushes with one seed paint the same; each stamp lands within
	// rc / 2 of its point, and the changed rectangle follows it.
	std::vector<uint32> first;
	for (int run = 0; run < 2; run++) {
		QVBitmap bitmap;
		Fill(bitmap, 128, 64, 0xFF000000u);
		QVPencilBrushRenderer brush;
		brush.SetRandomSeed(42);
		brush.SetRandomizeCenter(40 / 255.0 + 1e-9);
		brush.SetPressure(0.3);	// weak: the dithering draws numbers too
		brush.CreatePencil(6.0);
		for (int32 i = 0; i < 40; i++) {
			QVPoint<int32> p(20 + 2 * i, 32);
			QVRect<int32> changed(0, 0, -1, -1);
			brush.SetCineTime(static_cast<float>(i));
			brush.DrawBrush(&bitmap, p, &changed);
			if (i == 0 || !changed.IsValid())
				continue;
			const int32 cx = (changed.left + changed.right) / 2;
			const int32 cy = (changed.top + changed.bottom) / 2;
			EXPECT_LE(std::abs(cx - p.x), 20) << i;
			EXPECT_LE(std::abs(cy - p.y), 20) << i;
		}
		if (run == 0)
			first = Pixels(bitmap, 128, 64);
		else
			EXPECT_EQ(Pixels(bitmap, 128, 64), first);
	}
}


TEST(QVBrushRendererTest, AssignmentCopiesParametersAndTexture)
{
	QVPencilBrushRenderer source;
	source.SetHardness(0.2);
	source.SetShape(QV_BRUSH_RING);
	const unsigned char texture[2] = { 1, 2 };
	source.SetTexture(texture, 2, 1);
	source.SetCineTime(5);
	source.CreatePencil(20.0);

	QVPencilBrushRenderer copy;
	copy = source;
	EXPECT_EQ(copy.GetCineTime(), 5.0f);
	EXPECT_EQ(copy.Shape(), QV_BRUSH_RING);
	EXPECT_EQ(memcmp(copy.Stamp(), source.Stamp(), 128 * 128), 0);
	unsigned char* a;
	unsigned char* b;
	source.Texture(&a, nullptr, nullptr);
	copy.Texture(&b, nullptr, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_NE(a, b);

	QVPencilBrushRenderer plain;
	copy = plain;
	copy.Texture(&b, nullptr, nullptr);
	EXPECT_EQ(b, nullptr);
}


namespace {

// A bitmap that grows, one whose frame is locked (its rows are read and
// written through copies) and one moved off the origin.
enum StampTarget { kGrowing, kLocked, kMoved };


// A 200 × 160 bitmap of varied pixels, every seventh one transparent.
void
FillVaried(QVBitmap& bitmap, StampTarget target)
{
	bitmap.InitFrame(QVRect<int32>(0, 0, 199, 159));
	std::vector<uint32> row(200);
	uint32 state = 12345;
	for (int32 y = 0; y < 160; y++) {
		for (int32 x = 0; x < 200; x++) {
			state = state * 1103515245u + 12345u;
			uint32 pixel = state ^ (state >> 13);
			if ((x + 3 * y) % 7 == 0)
				pixel &= 0x00FFFFFFu;
			row[x] = pixel;
		}
		bitmap.SetLineAt(row.data(), y, 0, 199);
	}
	if (target == kLocked)
		bitmap.LockFrame();
	if (target == kMoved)
		bitmap.MoveTo(QVPoint<int32>(-37, 21));
}


// Three stamps at each place: inside, over the top-left corner, across
// block edges, and over the bottom-right corner.
void
StampPlaces(QVPencilBrushRenderer& brush, QVBitmap& bitmap)
{
	const QVPoint<int32> origin = bitmap.Frame().LeftTop();
	const QVPoint<int32> places[] = { QVPoint<int32>(100, 80),
		QVPoint<int32>(2, 3), QVPoint<int32>(63, 64),
		QVPoint<int32>(197, 157) };
	for (const QVPoint<int32>& place : places) {
		for (int32 k = 0; k < 3; k++) {
			brush.DrawBrushReal(&bitmap, QVPoint<int32>(origin.x + place.x + k,
				origin.y + place.y + (k & 1)));
		}
	}
}


QVPencilBrushRenderer
VariedBrush(qv_brush_mode mode, double size, int32 alpha)
{
	QVPencilBrushRenderer brush;
	brush.SetMode(mode);
	brush.SetHardness(0.5);
	brush.SetColor(qv_color(200, 40, 30, static_cast<uint8>(alpha)));
	brush.SetRandomSeed(99);
	brush.CreatePencil(size);
	return brush;
}


// The bitmap's frame and every pixel in it.
std::vector<uint32>
FramePixels(QVBitmap& bitmap)
{
	const QVRect<int32> frame = bitmap.Frame();
	std::vector<uint32> out = { static_cast<uint32>(frame.left),
		static_cast<uint32>(frame.top), static_cast<uint32>(frame.right),
		static_cast<uint32>(frame.bottom) };
	std::vector<uint32> row(static_cast<size_t>(frame.Width()) + 1);
	for (int32 y = frame.top; y <= frame.bottom; y++) {
		bitmap.GetLineAt(y, frame.left, frame.right, false, row.data());
		out.insert(out.end(), row.begin(), row.end());
	}
	return out;
}


uint32
Fnv1a(const std::vector<uint32>& values, uint32 hash)
{
	for (uint32 value : values) {
		for (int shift = 0; shift < 32; shift += 8) {
			hash ^= (value >> shift) & 0xFF;
			hash *= 16777619u;
		}
	}
	return hash;
}

const double kVariedSizes[] = { 1.0, 7.0, 16.0, 64.0, 126.0 };
const int32 kVariedAlphas[] = { 255, 90, 3 };

}	// namespace


TEST(QVBrushRendererTest, StampsKeepTheirPixels)
{
	// Hashes of the pixels every mode gave at each size, over three
	// opacities, the three kinds of bitmap and the stamp places above.
	const uint32 expected[10][5] = {
#include "data/brush-stamp-hashes.inc"
	};
	for (int32 mode = 0; mode < 10; mode++) {
		for (int32 s = 0; s < 5; s++) {
			uint32 hash = 2166136261u;
			for (int32 alpha : kVariedAlphas) {
				for (StampTarget target : { kGrowing, kLocked, kMoved }) {
					QVBitmap bitmap;
					FillVaried(bitmap, target);
					QVPencilBrushRenderer brush = VariedBrush(
						static_cast<qv_brush_mode>(mode), kVariedSizes[s],
						alpha);
					StampPlaces(brush, bitmap);
					hash = Fnv1a(FramePixels(bitmap), hash);
				}
			}
			EXPECT_EQ(hash, expected[mode][s])
				<< "mode " << mode << " size " << kVariedSizes[s];
		}
	}
}


TEST(QVBrushRendererTest, FullTextureStampsAsNoTexture)
{
	// At full pressure a texture of 255 everywhere scales no strength, so
	// the per-pixel textured rules and the tip's strength table must agree
	// on every pixel, random dithering included.
	const unsigned char full[4] = { 255, 255, 255, 255 };
	for (int32 mode = 0; mode < 10; mode++) {
		for (double size : kVariedSizes) {
			for (int32 alpha : kVariedAlphas) {
				for (StampTarget target : { kGrowing, kLocked, kMoved }) {
					QVBitmap plain;
					QVBitmap textured;
					FillVaried(plain, target);
					FillVaried(textured, target);
					QVPencilBrushRenderer brush = VariedBrush(
						static_cast<qv_brush_mode>(mode), size, alpha);
					QVPencilBrushRenderer texturedBrush = VariedBrush(
						static_cast<qv_brush_mode>(mode), size, alpha);
					texturedBrush.SetTexture(full, 2, 2);
					StampPlaces(brush, plain);
					StampPlaces(texturedBrush, textured);
					ASSERT_EQ(FramePixels(plain), FramePixels(textured))
						<< "mode " << mode << " size " << size << " alpha "
						<< alpha << " bitmap " << target;
				}
			}
		}
	}
}


TEST(QVBrushRendererTest, ColourOutsideAByteStampsAsTheTexturedRules)
{
	// An archive may hold colour channels outside 0 to 255; the blending
	// modes then take them as they are, with and without a texture.
	const unsigned char full[4] = { 255, 255, 255, 255 };
	const qv_brush_mode modes[] = { QV_BRUSH_COLOR, QV_BRUSH_BURN_SUN_COLOR,
		QV_BRUSH_BURN_DARKNESS_COLOR };
	for (qv_brush_mode mode : modes) {
		QVMessage archive;
		archive.AddInt32("_r2", 300);
		archive.AddInt32("_g2", -40);
		archive.AddInt32("_b2", 1000);
		archive.AddInt32("_a2", 511);
		archive.AddDouble("_hardness", 0.5);
		archive.AddDouble("_size", 40.0);
		archive.AddInt32("_mode", mode);
		QVPencilBrushRenderer brush(&archive);
		QVPencilBrushRenderer texturedBrush(&archive);
		texturedBrush.SetTexture(full, 2, 2);
		QVBitmap plain;
		QVBitmap textured;
		FillVaried(plain, kGrowing);
		FillVaried(textured, kGrowing);
		StampPlaces(brush, plain);
		StampPlaces(texturedBrush, textured);
		EXPECT_EQ(FramePixels(plain), FramePixels(textured)) << "mode " << mode;
	}
}


TEST(QVBrushRendererTest, BlendStepIsExact)
{
	// Every difference the blends meet against strengths near the ends of
	// their range, both parities, and a spread between.
	std::vector<int32> strengths;
	for (int32 v = 0; v < 70000; v++)
		strengths.push_back(v);
	for (int32 v = (1 << 24) - 70000; v < (1 << 24); v++)
		strengths.push_back(v);
	for (int32 v = (1 << 23) - 300; v < (1 << 23) + 300; v++)
		strengths.push_back(v);
	for (int32 v = 70000; v < (1 << 24) - 70000; v += 997)
		strengths.push_back(v);
	for (int32 d = -255; d <= 256; d++) {
		const int32 c = d < 0 ? 255 : 0;
		const int32 t = c + d;
		int32 wrongAt = -1;
		for (int32 v : strengths) {
			int32 blended = c;
			qv_brush::BlendStep(blended, t, v >> 1, -(v & 1));
			if (blended != c + ((static_cast<int64>(d) * v) >> 24))
				wrongAt = v;
		}
		ASSERT_EQ(wrongAt, -1) << "d " << d;
	}
}
