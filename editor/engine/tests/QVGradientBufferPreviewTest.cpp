// Gradient previews: the colour bar (rounded channels, rows copied, the
// checkerboard under transparency) and the shape picture drawn from a fresh
// copy of the segment list.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVRaster.h"

namespace {

uint32
Pixel(QVRaster* r, int32 x, int32 y)
{
	uint32 p;
	std::memcpy(&p, static_cast<const uint8*>(r->Bits())
		+ y * r->BytesPerRow() + x * 4, 4);
	return p;
}

bool
RowsEqual(QVRaster* r, int32 a, int32 b)
{
	const uint8* bits = static_cast<const uint8*>(r->Bits());
	return std::memcmp(bits + a * r->BytesPerRow(), bits + b * r->BytesPerRow(),
		r->Width() * 4) == 0;
}

}	// namespace


TEST(QVGradientBufferPreviewTest, OpaqueColourBar)
{
	QVGradient list;
	list.create_default_gradient();
	QVGradientBufferPreview preview(QVRect<int32>(0, 0, 100, 9),
		QVRect<int32>(0, 0, 31, 31), "bar");
	preview.SetGradient(&list);
	preview.SetGradientType(GRADIENT_RADIAL);
	QVRaster* bar = preview.GetBuffer();
	ASSERT_NE(bar, nullptr);

	// Column x shows position x / 100, rounded to the nearest channel value.
	QVGradient reference;
	reference.create_default_gradient();
	for (int32 x : { 0, 1, 37, 50, 99, 100 }) {
		double r, g, b, a;
		reference.get_buffered_color_at(x / 100.0, &r, &g, &b, &a);
		uint32 c = static_cast<uint32>(std::floor(255 * r + 0.5));
		EXPECT_EQ(Pixel(bar, x, 0), 0xFF000000u | c << 16 | c << 8 | c) << x;
	}
	for (int32 y = 1; y < 10; y++)
		EXPECT_TRUE(RowsEqual(bar, 0, y)) << y;

	// The bar leaves the gradient's own geometry as it was.
	EXPECT_EQ(preview.GetGradientType(), GRADIENT_RADIAL);
	EXPECT_EQ(preview.GetSx(), 15.5);
}


TEST(QVGradientBufferPreviewTest, TransparentBarOverCheckerboard)
{
	QVGradient list;
	list.create_default_gradient();
	list.get_first_item()->SetColor(1, 0, 0, 0.5, 1, 0, 0, 0.5);
	QVGradientBufferPreview preview(QVRect<int32>(0, 0, 63, 19),
		QVRect<int32>(0, 0, 15, 15), "bar");
	preview.SetGradient(&list);
	QVRaster* bar = preview.GetBuffer();

	// Alpha 0.5 rounds to 128: white cells get (127 × 255 >> 8) + channel.
	const uint32 a = 128;
	const uint32 red = 255 * a >> 8;
	const uint32 white = (255 - a) * 255 >> 8;
	const uint32 onWhite = a << 24 | (white + red) << 16 | white << 8 | white;
	const uint32 onBlack = a << 24 | red << 16;
	EXPECT_EQ(Pixel(bar, 0, 0), onWhite);
	EXPECT_EQ(Pixel(bar, 4, 0), onBlack);
	EXPECT_EQ(Pixel(bar, 0, 4), onBlack);
	EXPECT_EQ(Pixel(bar, 5, 6), onWhite);
	EXPECT_EQ(Pixel(bar, 9, 13), onBlack);
	EXPECT_EQ(Pixel(bar, 9, 17), onWhite);
	for (int32 y = 8; y < 20; y++)
		EXPECT_TRUE(RowsEqual(bar, y, y % 8)) << y;

	// A bar fewer than 8 rows high fills what it has and nothing beyond.
	QVGradientBufferPreview small(QVRect<int32>(0, 0, 15, 5),
		QVRect<int32>(0, 0, 7, 7), "small");
	small.SetGradient(&list);
	QVRaster* s = small.GetBuffer();
	EXPECT_TRUE(RowsEqual(s, 1, 0));
	EXPECT_TRUE(RowsEqual(s, 5, 4));
	EXPECT_EQ(Pixel(s, 0, 5), onBlack);
}


TEST(QVGradientBufferPreviewTest, ShapePictureShowsEditsAndTruncates)
{
	QVGradient list;
	list.create_default_gradient();
	list.get_first_item()->SetColor(0.999, 0.999, 0.999, 1, 0.999, 0.999,
		0.999, 1);
	QVGradientBufferPreview preview(QVRect<int32>(0, 0, 31, 3),
		QVRect<int32>(0, 0, 31, 31), "shape");
	preview.SetGradient(&list);

	// Channels are cut in the shape picture and rounded in the bar.
	QVRaster* picture = preview.GetBufferPreview();
	EXPECT_EQ(Pixel(picture, 3, 3), 0xFFFEFEFEu);
	EXPECT_EQ(Pixel(preview.GetBuffer(), 3, 0), 0xFFFFFFFFu);

	// The list's own table was filled by a lookup; the preview still shows
	// the edit made afterwards.
	double r, g, b, a;
	list.get_buffered_color_at(0.5, &r, &g, &b, &a);
	list.get_first_item()->SetColor(0, 0, 1, 1, 0, 0, 1, 1);
	picture = preview.GetBufferPreview();
	EXPECT_EQ(Pixel(picture, 3, 3), 0xFF0000FFu);
}


TEST(QVGradientBufferPreviewTest, GoldenPreviews)
{
	QVGradient list;
	list.create_default_gradient();
	list.get_first_item()->SetColor(1, 0.5, 0, 1, 0, 0.2, 1, 0);
	list.split_point(0.3);
	QVGradientBufferPreview preview(QVRect<int32>(0, 0, 79, 11),
		QVRect<int32>(0, 0, 39, 39), "golden");
	preview.SetGradient(&list);
	preview.SetGradientType(GRADIENT_CONICAL_ASYMMETRIC);
	preview.SetSxSy(20, 20);
	preview.SetExEy(35, 30);

	QVRaster* bar = preview.GetBuffer();
	EXPECT_TRUE(golden::CompareBGRA(bar->Bits(), bar->Width(), bar->Height(),
		bar->BytesPerRow(), "gradient-preview-bar.pam"));
	QVRaster* shape = preview.GetBufferPreview();
	EXPECT_TRUE(golden::CompareBGRA(shape->Bits(), shape->Width(),
		shape->Height(), shape->BytesPerRow(), "gradient-preview-shape.pam"));
}


// The shape picture copies columns and rows whose colours repeat; every
// pixel must still be the colour of its own place composed as the picture
// composes it: channels cut, transparency over 4-pixel checkerboard cells.
TEST(QVGradientBufferPreviewTest, ShapePictureEqualsPixelByPixel)
{
	QVGradient list;
	list.create_default_gradient();
	list.get_first_item()->SetColor(1, 0, 0, 1, 0, 0, 1, 1);
	list.SetSelLeft(list.get_first_item());
	list.SetSelRight(list.get_first_item());
	list.split_point_color(0.4, 0, 1, 0.3, 0.5);
	QVGradient reference;
	reference.Copy(&list);

	auto channel = [](double c) {
		double v = 255.0 * c;
		return !(v > 0.0) ? 0u : v >= 255.0 ? 255u : static_cast<uint32>(v);
	};
	struct Case {
		GradientType type;
		double sx, sy, ex, ey;
		double offset = 0;
	};
	const Case cases[] = {
		{ GRADIENT_LINEAR, 20, 20, 40, 20 },		// rows repeat
		{ GRADIENT_LINEAR, 20, 20, 40, 20, 30 },	// with an offset
		{ GRADIENT_LINEAR, 20, 20, 40, 20, -0.0 },
		{ GRADIENT_LINEAR, 20, 20, 40, 20, 100 },
		{ GRADIENT_LINEAR, 40, 20, 20, 20 },		// backwards
		{ GRADIENT_LINEAR, 20.5, 10, 20.5, 30 },	// columns repeat
		{ GRADIENT_LINEAR, 3, 4, 30, 33 },			// nothing repeats
		{ GRADIENT_BILINEAR, 20, 20, 20, 35 },
		{ GRADIENT_RADIAL, 20, 20, 35, 20 },		// mirrored both ways
		{ GRADIENT_RADIAL, 13.25, 27.5, 30, 25 },	// mirrored rows only
		{ GRADIENT_RADIAL, -10, 50, 10, 50 },		// centre outside
		{ GRADIENT_RADIAL, 20, 20, 20, 20 },		// no distance
		{ GRADIENT_SQUARE, 20, 20, 30, 25 },
	};
	for (const Case& c : cases) {
		QVGradientBufferPreview preview(QVRect<int32>(0, 0, 20, 3),
			QVRect<int32>(0, 0, 40, 38), "shape");
		preview.SetGradient(&list);
		preview.SetGradientType(c.type);
		preview.SetSxSy(c.sx, c.sy);
		preview.SetExEy(c.ex, c.ey);
		preview.SetOffset(c.offset);
		QVRaster* picture = preview.GetBufferPreview();
		int32 wrong = 0;
		for (int32 y = 0; y <= 38 && wrong < 3; y++) {
			for (int32 x = 0; x <= 40 && wrong < 3; x++) {
				double r, g, b, a;
				preview.render_pixel(&reference, x, y, &r, &g, &b, &a);
				uint32 ca = channel(a), cr = channel(r), cg = channel(g),
					cb = channel(b);
				if (255.0 * a != 255.0) {
					uint32 base = ((x / 4) & 1) == ((y / 4) & 1)
						? (255 - ca) * 255 >> 8 : 0;
					cr = base + (cr * ca >> 8);
					cg = base + (cg * ca >> 8);
					cb = base + (cb * ca >> 8);
				}
				uint32 expected = ca << 24 | cr << 16 | cg << 8 | cb;
				if (Pixel(picture, x, y) != expected) {
					wrong++;
					ADD_FAILURE() << "shape " << c.type << " offset "
						<< c.offset << " from " << c.sx
						<< "," << c.sy << " at " << x << "," << y << ": "
						<< std::hex << Pixel(picture, x, y) << " not "
						<< expected;
				}
			}
		}
	}
}
