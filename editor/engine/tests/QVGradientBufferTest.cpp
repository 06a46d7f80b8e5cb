// Gradient rendering: the coefficient of every shape at the places the shape
// defines, degenerate geometry, whole-raster drawing with golden images of
// the nine shapes, the enlargement helper, and gradient fills through the
// scan-fill rasteriser.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "QVBitmap.h"
#include "QVGradient.h"
#include "QVGradientBuffer.h"
#include "QVRaster.h"
#include "QVZipSketcher.h"

namespace {

// The coefficient that the current shape gives the pixel (x, y).
double
Coef(QVGradientBuffer& b, double x, double y)
{
	double r, g, bl, a;
	b.render_pixel(b.GetGradient(), x, y, &r, &g, &bl, &a);
	switch (b.GetGradientType()) {
		case GRADIENT_LINEAR: return b.linear_coef();
		case GRADIENT_BILINEAR: return b.bilinear_coef();
		case GRADIENT_RADIAL: return b.radial_coef();
		case GRADIENT_SQUARE: return b.square_coef();
		case GRADIENT_CONICAL_SYMMETRIC: return b.conical_sym_coef();
		case GRADIENT_CONICAL_ASYMMETRIC: return b.conical_asym_coef();
		case GRADIENT_HYPERBOLIC: return b.hyperbolic_coef();
		case GRADIENT_WAVE1: return b.wave1_coef();
		case GRADIENT_WAVE2: return b.wave2_coef();
	}
	return -1;
}

// A buffer without rasters, shape set before the points (as the entities
// do), from (50, 50) to (100, 50).
struct Renderer {
	QVGradient list;
	QVGradientBuffer buffer;

	explicit Renderer(GradientType shape, double offset = 0)
		: buffer(QVRect<int32>(0, 0, 199, 99), "tmp_gradient", &list, false)
	{
		list.create_default_gradient();
		buffer.SetGradientType(shape);
		buffer.SetOffset(offset);
		buffer.SetSxSy(50, 50);
		buffer.SetExEy(100, 50);
	}
};

// Red, opaque, to transparent green to opaque blue: shows colour, alpha and
// segment boundaries in one picture.
void
MakeGoldenRamp(QVGradient& g)
{
	g.create_default_gradient();
	g.get_first_item()->SetColor(1, 0, 0, 1, 0, 0, 1, 1);
	g.split_point_color(0.5, 0, 1, 0, 0.25);
	g.get_first_item()->Next()->SetType(GRAD_SINE);
}

}	// namespace


TEST(QVGradientBufferTest, LinearAndBilinear)
{
	Renderer lin(GRADIENT_LINEAR);
	EXPECT_DOUBLE_EQ(Coef(lin.buffer, 0, 50), 0.0);
	EXPECT_DOUBLE_EQ(Coef(lin.buffer, 50, 50), 0.5);
	EXPECT_DOUBLE_EQ(Coef(lin.buffer, 100, 50), 1.0);
	EXPECT_DOUBLE_EQ(Coef(lin.buffer, 150, 50), 1.5);
	EXPECT_DOUBLE_EQ(Coef(lin.buffer, 75, 0), 0.75);	// across: no change
	// The lookup holds coefficients beyond 1 at the last sample.
	double r, g, b, a;
	lin.buffer.GetPixel(150, 50, &r, &g, &b, &a);
	EXPECT_DOUBLE_EQ(r, 0.99);

	Renderer bi(GRADIENT_BILINEAR);
	EXPECT_DOUBLE_EQ(Coef(bi.buffer, 50, 50), 0.0);
	EXPECT_DOUBLE_EQ(Coef(bi.buffer, 0, 50), 1.0);
	EXPECT_DOUBLE_EQ(Coef(bi.buffer, 100, 50), 1.0);
	EXPECT_DOUBLE_EQ(Coef(bi.buffer, 75, 10), 0.5);
}


TEST(QVGradientBufferTest, OffsetThreshold)
{
	Renderer radial(GRADIENT_RADIAL, 50);
	EXPECT_EQ(Coef(radial.buffer, 74, 50), 0.0);
	EXPECT_EQ(Coef(radial.buffer, 50, 30), 0.0);
	EXPECT_DOUBLE_EQ(Coef(radial.buffer, 50, 100), 1.0);
	EXPECT_DOUBLE_EQ(Coef(radial.buffer, 87.5, 50), 0.5);

	// Offset 100 is a hard step at coefficient 1.
	for (GradientType shape : { GRADIENT_LINEAR, GRADIENT_BILINEAR,
			GRADIENT_RADIAL, GRADIENT_SQUARE, GRADIENT_HYPERBOLIC }) {
		Renderer r(shape, 100);
		EXPECT_EQ(Coef(r.buffer, 50, 50), 0.0) << gradient_type[shape];
		EXPECT_EQ(Coef(r.buffer, 99, 50), 0.0) << gradient_type[shape];
		EXPECT_EQ(Coef(r.buffer, 160, 50), 1.0) << gradient_type[shape];
		EXPECT_EQ(Coef(r.buffer, 160, 160), 1.0) << gradient_type[shape];
	}
	Renderer lin(GRADIENT_LINEAR, 100);
	EXPECT_EQ(Coef(lin.buffer, 100, 50), 1.0);
}


TEST(QVGradientBufferTest, SquareAlongTheAxesIsUnrotated)
{
	Renderer square(GRADIENT_SQUARE);
	EXPECT_DOUBLE_EQ(Coef(square.buffer, 75, 50), 0.5);
	EXPECT_DOUBLE_EQ(Coef(square.buffer, 75, 75), 0.5);
	EXPECT_DOUBLE_EQ(Coef(square.buffer, 60, 100), 1.0);

	struct Direction {
		double ex, ey;
	};
	for (Direction d : { Direction{ 50, 100 }, Direction{ 0, 50 },
			Direction{ 50, 0 } }) {
		Renderer turned(GRADIENT_SQUARE);
		turned.buffer.SetExEy(d.ex, d.ey);
		for (double x = 0; x < 120; x += 17) {
			for (double y = 0; y < 120; y += 13)
				EXPECT_DOUBLE_EQ(Coef(turned.buffer, x, y),
					Coef(square.buffer, x, y)) << x << "," << y;
		}
	}

	// At 45 degrees the square turns: a point on the diagonal is a side's
	// middle.
	Renderer diagonal(GRADIENT_SQUARE);
	diagonal.buffer.SetExEy(80, 80);
	double d = std::hypot(30, 30);
	EXPECT_NEAR(Coef(diagonal.buffer, 50 + 15, 50 + 15), std::hypot(15, 15) / d,
		1e-3);
}


TEST(QVGradientBufferTest, ConicalShapes)
{
	Renderer sym(GRADIENT_CONICAL_SYMMETRIC);
	EXPECT_DOUBLE_EQ(Coef(sym.buffer, 0, 50), 1.0);	// straight behind
	EXPECT_DOUBLE_EQ(Coef(sym.buffer, 90, 50), 0.0);	// along
	EXPECT_DOUBLE_EQ(Coef(sym.buffer, 50, 10), 0.5);
	EXPECT_DOUBLE_EQ(Coef(sym.buffer, 50, 50), 0.5);	// on the start point
	sym.buffer.SetOffset(10);
	EXPECT_DOUBLE_EQ(Coef(sym.buffer, 50, 10), 0.25);

	Renderer asym(GRADIENT_CONICAL_ASYMMETRIC);
	EXPECT_DOUBLE_EQ(Coef(asym.buffer, 50, 50), 0.5);
	EXPECT_NEAR(Coef(asym.buffer, 0, 50), 0.5, 1e-12);
	double above = Coef(asym.buffer, 50, 0);
	double below = Coef(asym.buffer, 50, 100);
	EXPECT_NEAR(above + below, 1.0, 1e-12);
	EXPECT_NEAR(std::fabs(above - below), 0.5, 1e-12);
}


TEST(QVGradientBufferTest, HyperbolicAndWaves)
{
	Renderer hyp(GRADIENT_HYPERBOLIC);
	EXPECT_DOUBLE_EQ(Coef(hyp.buffer, 50, 50), 0.0);
	// Along the direction the angle difference is a half turn.
	EXPECT_NEAR(Coef(hyp.buffer, 75, 50), 0.5, 1e-3);

	// Amplitude 0, stretch 1: (v + 1) / 2 along the direction within
	// d + 8 of the start point.
	Renderer wave(GRADIENT_WAVE1);
	wave.buffer.SetAmplitude(0);
	wave.buffer.SetStrech(1);
	double d8 = 50 + 8;
	for (double along : { -40.0, -10.0, 0.0, 25.0, 57.0 }) {
		EXPECT_NEAR(Coef(wave.buffer, 50 + along, 50), (along / d8 + 1) / 2,
			1e-9) << along;
		// Across the direction nothing changes without amplitude.
		EXPECT_NEAR(Coef(wave.buffer, 50 + along, 90), (along / d8 + 1) / 2,
			1e-9) << along;
	}
	// Across the direction the wave shifts the value.
	Renderer wave2(GRADIENT_WAVE2);
	double w1 = Coef(wave2.buffer, 50, 60);
	EXPECT_GE(w1, 0.0);
	EXPECT_LT(w1, 1.0);
}


TEST(QVGradientBufferTest, DegenerateGeometry)
{
	for (int shape = GRADIENT_LINEAR; shape <= GRADIENT_HYPERBOLIC; shape++) {
		Renderer r(static_cast<GradientType>(shape));
		r.buffer.SetExEy(50, 50);
		EXPECT_EQ(Coef(r.buffer, 70, 20), 0.0) << gradient_type[shape];
	}
	Renderer wave(GRADIENT_WAVE1);
	wave.buffer.SetExEy(50, 50);
	double v = Coef(wave.buffer, 70, 20);
	EXPECT_TRUE(v >= 0 && v < 1);

	// Infinite points give NaN coefficients, read as position 0.
	Renderer inf(GRADIENT_HYPERBOLIC);
	inf.buffer.SetExEy(INFINITY, 50);
	double r, g, b, a;
	inf.buffer.GetPixel(3, 4, &r, &g, &b, &a);
	EXPECT_DOUBLE_EQ(r, 0.01);

	// No segment list: transparent black. A shape out of range: untouched.
	Renderer none(GRADIENT_LINEAR);
	none.buffer.SetGradient(nullptr);
	r = g = b = a = 0.7;
	none.buffer.GetPixel(3, 4, &r, &g, &b, &a);
	EXPECT_EQ(r + g + b + a, 0.0);
	Renderer odd(static_cast<GradientType>(12));
	r = 0.7;
	odd.buffer.GetPixel(3, 4, &r, &g, &b, &a);
	EXPECT_EQ(r, 0.7);
}


TEST(QVGradientBufferTest, ConstructionAndBuffers)
{
	QVGradientBuffer b(QVRect<int32>(10, 20, 50, 40), "g", true);
	EXPECT_EQ(b.GetSx(), 30);
	EXPECT_EQ(b.GetSy(), 30);
	EXPECT_EQ(b.GetEx(), 50);
	EXPECT_EQ(b.GetEy(), 30);
	ASSERT_NE(b.GetBuffer(), nullptr);
	EXPECT_EQ(b.GetBuffer()->Frame().right, 50);
	ASSERT_NE(b.GetGradient(), nullptr);	// its own default list
	EXPECT_EQ(b.GetGradient()->Size(), 1);
	double x, y;
	b.GetShift(&x, &y);
	EXPECT_EQ(x + y, 0.0);

	// Draw with an opaque white list writes 0xFF everywhere.
	b.GetGradient()->get_first_item()->SetColor(1, 1, 1, 1, 1, 1, 1, 1);
	b.Draw(nullptr);
	QVRaster* raster = b.GetBuffer();
	for (int32 row = 0; row < raster->Height(); row++) {
		const uint8* bits = static_cast<const uint8*>(raster->Bits())
			+ row * raster->BytesPerRow();
		for (int32 i = 0; i < raster->Width() * 4; i++)
			ASSERT_EQ(bits[i], 0xFF) << row << " " << i;
	}

	// Half-resolution mode stores halved points and draws the half buffer.
	QVGradientBuffer half(QVRect<int32>(0, 0, 40, 20), "h", 2.0, 3.0, true);
	half.SetBiliInterp(true);
	half.SetSxSy(10, 10);
	EXPECT_EQ(half.GetSx(), 5);
	half.Draw(nullptr);
	half.GetShift(&x, &y);
	EXPECT_EQ(x, 2.0);

	// No rasters: GetBuffer is null and Draw(null) draws nothing.
	QVGradient list;
	QVGradientBuffer bare(QVRect<int32>(0, 0, 9, 9), "tmp_gradient", &list,
		false);
	EXPECT_EQ(bare.GetBuffer(), nullptr);
	bare.Draw(nullptr);
	EXPECT_EQ(bare.GetGradient(), &list);
}


TEST(QVGradientBufferTest, EnlargeBilinear)
{
	const uint32 src[4] = { 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu,
		0x00FFFFFFu };
	uint32 dst[16];
	QVGradientBuffer::resize(2, 2, 4, 4, src, dst, 2, 4);
	EXPECT_EQ(dst[0], src[0]);
	EXPECT_EQ(dst[2], src[1]);
	EXPECT_EQ(dst[8], src[2]);
	// Half way between black and red: red 127 (the shift drops the half).
	EXPECT_EQ(dst[1], 0xFF7F0000u);
	// The last column and row repeat their pixels.
	EXPECT_EQ(dst[3], src[1]);
	EXPECT_EQ(dst[15], src[3]);
}


TEST(QVGradientBufferTest, GoldenShapes)
{
	struct Shape {
		GradientType type;
		const char* file;
		double offset;
	};
	const Shape shapes[] = {
		{ GRADIENT_LINEAR, "gradient-linear.pam", 0 },
		{ GRADIENT_BILINEAR, "gradient-bilinear.pam", 0 },
		{ GRADIENT_RADIAL, "gradient-radial.pam", 20 },
		{ GRADIENT_SQUARE, "gradient-square.pam", 0 },
		{ GRADIENT_CONICAL_SYMMETRIC, "gradient-conical-symmetric.pam", 0 },
		{ GRADIENT_CONICAL_ASYMMETRIC, "gradient-conical-asymmetric.pam", 0 },
		{ GRADIENT_HYPERBOLIC, "gradient-hyperbolic.pam", 0 },
		{ GRADIENT_WAVE1, "gradient-wave1.pam", 0 },
		{ GRADIENT_WAVE2, "gradient-wave2.pam", 0 },
	};
	for (const Shape& s : shapes) {
		QVGradient list;
		MakeGoldenRamp(list);
		QVGradientBuffer b(QVRect<int32>(0, 0, 63, 47), "golden", &list, true);
		b.SetGradientType(s.type);
		b.SetOffset(s.offset);
		b.SetSxSy(24, 20);
		b.SetExEy(48, 30);	// an oblique direction shows rotations
		b.Draw(nullptr);
		QVRaster* r = b.GetBuffer();
		EXPECT_TRUE(golden::CompareBGRA(r->Bits(), r->Width(), r->Height(),
			r->BytesPerRow(), s.file)) << gradient_type[s.type];
	}
}


// Rows of a gradient across the X axis are all the same and are rendered
// once; a change of the list's colours must still show in the next row.
TEST(QVGradientBufferTest, RepeatedRowsFollowTheColours)
{
	Renderer r(GRADIENT_LINEAR);
	uint32 first[150];
	uint32 again[150];
	r.buffer.GetPixelRow(-20, 3, 150, first);
	r.buffer.GetPixelRow(-20, 77, 150, again);
	EXPECT_EQ(0, std::memcmp(first, again, sizeof(first)));

	QVGradient ramp;
	MakeGoldenRamp(ramp);
	r.list.Copy(&ramp);
	uint32 changed[150];
	r.buffer.GetPixelRow(-20, 3, 150, changed);
	Renderer fresh(GRADIENT_LINEAR);
	fresh.list.Copy(&ramp);
	uint32 expected[150];
	fresh.buffer.GetPixelRow(-20, 3, 150, expected);
	EXPECT_EQ(0, std::memcmp(expected, changed, sizeof(changed)));
	EXPECT_NE(0, std::memcmp(first, changed, sizeof(changed)));

	// A shorter row from the same place is the start of the long one.
	uint32 shorter[40];
	r.buffer.GetPixelRow(-20, 50, 40, shorter);
	EXPECT_EQ(0, std::memcmp(changed, shorter, sizeof(shorter)));
}


TEST(QVGradientBufferTest, RasteriserFillsWithTheGradient)
{
	QVGradient list;
	MakeGoldenRamp(list);
	QVGradientBuffer gradient(QVRect<int32>(0, 0, 63, 63), "tmp_gradient",
		&list, false);
	gradient.SetGradientType(GRADIENT_RADIAL);
	gradient.SetSxSy(32, 32);
	gradient.SetExEy(60, 32);

	QVBitmap bitmap;
	QVZipSketcher sketcher;
	QVRect<int32> rect(0, 0, 63, 63);
	sketcher.SetBuffer(&bitmap);
	sketcher.SetFrame(rect);
	sketcher.SetFillStyle(QV_STYLE_GRADIENT);
	sketcher.SetFillColor(qv_color(1, 1, 1, 255));
	sketcher.SetFillGradient(&gradient);
	sketcher.SetStrokeStyle(QV_STYLE_NONE);
	sketcher.SetAntgMode(QV_ANTG_ON);
	QVList<QVPoint<double> > polygon((QVPoint<double>()));
	polygon.AddItem(QVPoint<double>(4, 4));
	polygon.AddItem(QVPoint<double>(60, 10));
	polygon.AddItem(QVPoint<double>(56, 60));
	polygon.AddItem(QVPoint<double>(8, 52));
	sketcher.DrawPolygon(polygon);

	// Inside, away from the edge, each pixel is the gradient's own colour,
	// within the one step of the pixel table that the spans read.
	for (int32 y = 20; y <= 44; y += 6) {
		for (int32 x = 20; x <= 44; x += 6) {
			uint32 pixel = 0;
			bitmap.GetLineAt(y, x, x, false, &pixel);
			double r, g, b, a;
			gradient.GetPixel(x, y, &r, &g, &b, &a);
			const double expected[4] = { b, g, r, a };
			for (int k = 0; k < 4; k++) {
				EXPECT_NEAR(double((pixel >> (8 * k)) & 0xFF),
					double(uint32(expected[k] * 255)), 1.0)
					<< x << "," << y << " channel " << k;
			}
		}
	}
	EXPECT_TRUE(golden::CompareBitmap(bitmap, rect, "gradient-polygon-fill.pam"));
}


TEST(QVGradientBufferTest, CurvedSegmentWithItsMiddleAtTheRightEnd)
{
	// Dragging a curved segment's middle to its right end renders as a
	// middle at 0.99 does, not as a transparent segment.
	QVRaster* rasters[2];
	QVGradient lists[2];
	std::unique_ptr<QVGradientBuffer> buffers[2];
	const double middles[2] = { 1.0, 0.99 };
	for (int i = 0; i < 2; i++) {
		lists[i].create_default_gradient();
		QVGradientItem* s = lists[i].get_first_item();
		s->SetColor(1, 0, 0, 1, 0, 0, 1, 1);
		s->SetType(GRAD_CURVED);
		s->SetMiddle(middles[i]);
		buffers[i].reset(new QVGradientBuffer(QVRect<int32>(0, 0, 63, 7),
			"curved", &lists[i], true));
		buffers[i]->SetSxSy(0, 4);
		buffers[i]->SetExEy(63, 4);
		buffers[i]->Draw(nullptr);
		rasters[i] = buffers[i]->GetBuffer();
	}
	ASSERT_EQ(rasters[0]->BitsLength(), rasters[1]->BitsLength());
	EXPECT_EQ(memcmp(rasters[0]->Bits(), rasters[1]->Bits(),
		rasters[0]->BitsLength()), 0);
	const uint8* first = static_cast<const uint8*>(rasters[0]->Bits());
	EXPECT_EQ(first[3], 0xFF);	// opaque, not left empty
}


TEST(QVGradientBufferTest, DrawMatchesThePerPixelColoursWithinOneStep)
{
	// Draw steps the coefficient along each row and reads a pixel table; the
	// pixels must stay within 1 per channel of the colour looked up pixel by
	// pixel, for every shape and for offsets that move the threshold.
	for (int shape = GRADIENT_LINEAR; shape <= GRADIENT_WAVE2; shape++) {
		for (double offset : { 0.0, 35.0 }) {
			QVGradient list;
			MakeGoldenRamp(list);
			QVGradientBuffer b(QVRect<int32>(0, 0, 79, 59), "steps", &list,
				true);
			b.SetGradientType(static_cast<GradientType>(shape));
			b.SetOffset(offset);
			b.SetSxSy(31.5, 22.25);
			b.SetExEy(60, 41);
			b.Draw(nullptr);
			QVRaster* raster = b.GetBuffer();
			int worst = 0;
			for (int32 y = 0; y < 60; y++) {
				const uint8* row = static_cast<const uint8*>(raster->Bits())
					+ y * raster->BytesPerRow();
				for (int32 x = 0; x < 80; x++) {
					double c[4];
					b.render_pixel(&list, x, y, &c[2], &c[1], &c[0], &c[3]);
					for (int k = 0; k < 4; k++) {
						int expected = int(c[k] * 255.0);
						worst = std::max(worst,
							std::abs(int(row[4 * x + k]) - expected));
					}
				}
			}
			EXPECT_LE(worst, 1) << gradient_type[shape] << " offset "
				<< offset;
		}
	}
}
