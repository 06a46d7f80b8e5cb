// Scaled, four-corner and rotated copies of a raster: their frames, their
// pixels, the alphas at the edges of bilinear copies, and the locks held.
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "QVRaster.h"
#include "RasterTestHelpers.h"

namespace {

constexpr uint32 kRed = 0xFFFF0000u;
constexpr uint32 kGreen = 0xFF00FF00u;
constexpr uint32 kBlue = 0xFF0000FFu;
constexpr uint32 kWhite = 0xFFFFFFFFu;

// A 10 x 10 raster at (0, 0): red, green, blue and white quarters
// (left-top, right-top, left-bottom, right-bottom).
std::unique_ptr<QVRaster> quarters(qv_raster_native native = kRasterInMemory)
{
	std::unique_ptr<QVRaster> r(new QVRaster(QVRect<int32>(0, 0, 9, 9), "q",
		QV_RGBA_COLOR_SPACE, native));
	r->SetDrawingMode(QV_MODE_COPY);
	const uint32 colours[4] = {kRed, kGreen, kBlue, kWhite};
	for (int i = 0; i < 4; i++) {
		const uint32 c = colours[i];
		r->SetHighColor(int32((c >> 16) & 0xFF), int32((c >> 8) & 0xFF),
			int32(c & 0xFF), 255);
		const int32 x = (i % 2) * 5, y = (i / 2) * 5;
		r->FillRect(x, y, x + 4, y + 4);
	}
	return r;
}

typedef std::unique_ptr<QVRaster> raster_ptr;

TEST(RasterScaleTest, SameSizeCopyAtAnotherPosition)
{
	raster_ptr source = quarters();
	raster_ptr copy(source->CreateScaled(QVRect<int32>(100, 200, 109, 209),
		false, kRasterInMemory));
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->Frame(), QVRect<int32>(100, 200, 109, 209));
	EXPECT_STREQ(copy->Name(), "q");
	for (int32 y = 0; y < 10; y++)
		for (int32 x = 0; x < 10; x++)
			ASSERT_EQ(pixel(*copy, 100 + x, 200 + y), pixel(*source, x, y));

	// A bilinear same-size copy is a plain copy too.
	raster_ptr smooth(source->CreateScaled(QVRect<int32>(0, 0, 9, 9), true,
		kRasterBBitmap));
	ASSERT_NE(smooth, nullptr);
	EXPECT_EQ(smooth->Native(), kRasterBBitmap);
	EXPECT_EQ(std::memcmp(smooth->Bits(), source->Bits(),
		source->BitsLength()), 0);
}

TEST(RasterScaleTest, InvalidFrameGivesNoneAndReleasesTheLock)
{
	raster_ptr source = quarters(kRasterBBitmap);
	EXPECT_FALSE(source->IsLocked());
	EXPECT_EQ(source->CreateScaled(QVRect<int32>(0, 0, -1, 5), true,
		kRasterInMemory), nullptr);
	EXPECT_FALSE(source->IsLocked());
	EXPECT_EQ(source->CreateScaled(QVRect<int32>(0, 0, -1, 5), true, 0.5,
		QVPoint<double>()), nullptr);
	// So does a frame too large to hold.
	EXPECT_EQ(source->CreateScaled(QVRect<int32>(0, 0, 99999, 99999), false,
		kRasterInMemory), nullptr);
	EXPECT_FALSE(source->IsLocked());
}

TEST(RasterScaleTest, ScalingUpAndDown)
{
	raster_ptr source = quarters();
	raster_ptr up(source->CreateScaled(QVRect<int32>(0, 0, 19, 19), false,
		kRasterInMemory));
	ASSERT_NE(up, nullptr);
	EXPECT_EQ(pixel(*up, 0, 0), kRed);
	EXPECT_EQ(pixel(*up, 9, 9), kRed);
	EXPECT_EQ(pixel(*up, 10, 9), kGreen);
	EXPECT_EQ(pixel(*up, 19, 19), kWhite);

	raster_ptr down(source->CreateScaled(QVRect<int32>(0, 0, 4, 4), false,
		kRasterInMemory));
	ASSERT_NE(down, nullptr);
	EXPECT_EQ(pixel(*down, 0, 0), kRed);
	EXPECT_EQ(pixel(*down, 4, 0), kGreen);
	EXPECT_EQ(pixel(*down, 0, 4), kBlue);
}

// Bilinear copies fade in at the left and top edges, where the samples
// reach half a pixel before the source.
TEST(RasterScaleTest, BilinearEdgeAlphas)
{
	raster_ptr source = quarters();
	raster_ptr up(source->CreateScaled(QVRect<int32>(0, 0, 19, 19), true,
		kRasterInMemory));
	ASSERT_NE(up, nullptr);
	const uint32 corner = pixel(*up, 0, 0) >> 24;
	const uint32 top = pixel(*up, 10, 0) >> 24;
	const uint32 left = pixel(*up, 0, 10) >> 24;
	EXPECT_LT(corner, top);
	EXPECT_LT(top, 255u);
	EXPECT_LT(left, 255u);
	EXPECT_EQ(top, left);
	EXPECT_EQ(pixel(*up, 10, 10) >> 24, 255u);
	EXPECT_EQ(pixel(*up, 19, 19), kWhite);
	// Transparent neighbours lend no colour: the edge keeps pure red.
	EXPECT_EQ(pixel(*up, 0, 0) & 0xFFFFFF, 0xFF0000u);

	// The earlier form scales even at 1:1, so a bilinear copy of the same
	// size fades at its edges too; it is never none for a valid frame.
	raster_ptr earlier(source->CreateScaled(QVRect<int32>(0, 0, 9, 9), true,
		0.0, QVPoint<double>()));
	ASSERT_NE(earlier, nullptr);
	EXPECT_FALSE(earlier->IsLocked());
	EXPECT_EQ(pixel(*earlier, 0, 0) >> 24, 64u);
	EXPECT_EQ(pixel(*earlier, 5, 0) >> 24, 128u);
	EXPECT_EQ(pixel(*earlier, 5, 5) >> 24, 255u);
	raster_ptr plain(source->CreateScaled(QVRect<int32>(0, 0, 9, 9), false,
		0.0, QVPoint<double>()));
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(std::memcmp(plain->Bits(), source->Bits(),
		source->BitsLength()), 0);
}

TEST(RasterScaleTest, FourCornerFrames)
{
	raster_ptr source = quarters();
	typedef QVPoint<double> pt;
	raster_ptr exact(source->CreateScaled(pt(0, 0), pt(10, 0), pt(10, 10),
		pt(0, 10), false, 0.0, pt()));
	ASSERT_NE(exact, nullptr);
	EXPECT_EQ(exact->Frame(), QVRect<int32>(0, 0, 10, 10));
	EXPECT_EQ(exact->Width(), 11);
	EXPECT_EQ(exact->Native(), kRasterInMemory);

	raster_ptr rounded(source->CreateScaled(pt(0.4, 0.5), pt(9.6, 0.5),
		pt(9.6, 9.5), pt(0.4, 9.5), true, 0.0, pt()));
	ASSERT_NE(rounded, nullptr);
	EXPECT_EQ(rounded->Frame(), QVRect<int32>(0, 1, 10, 10));

	raster_ptr quad(source->CreateScaled(pt(0, 0), pt(10, 2), pt(10, 12),
		pt(0, 10), false, 0.0, pt()));
	ASSERT_NE(quad, nullptr);
	EXPECT_EQ(quad->Frame(), QVRect<int32>(-16, -16, 26, 28));
}

TEST(RasterScaleTest, QuadrilateralTransform)
{
	raster_ptr source = quarters();
	typedef QVPoint<double> pt;
	for (bool bilinear : {false, true}) {
		raster_ptr quad(source->CreateScaled(pt(0, 0), pt(20, 2),
			pt(20, 22), pt(0, 20), bilinear, 0.0, pt()));
		ASSERT_NE(quad, nullptr);
		EXPECT_EQ(quad->Frame(), QVRect<int32>(-16, -16, 36, 38));
		EXPECT_EQ(pixel(*quad, 4, 5), kRed) << bilinear;
		EXPECT_EQ(pixel(*quad, 15, 6), kGreen) << bilinear;
		EXPECT_EQ(pixel(*quad, 4, 15), kBlue) << bilinear;
		EXPECT_EQ(pixel(*quad, 15, 17), kWhite) << bilinear;
		// Outside the shape nothing is written.
		EXPECT_EQ(pixel(*quad, -10, -10), 0u);
		EXPECT_EQ(pixel(*quad, 15, -5), 0u);
		EXPECT_EQ(pixel(*quad, 30, 30), 0u);
	}
}

TEST(RasterScaleTest, Rotations)
{
	raster_ptr source = quarters();
	typedef QVPoint<double> pt;
	// A quarter turn about (5, 5): p lands at (5 + (p.y - 5), 5 - (p.x - 5)),
	// so the left-top quarter goes to the left-bottom.
	raster_ptr turned(source->CreateScaled(pt(0, 0), pt(9, 0), pt(9, 9),
		pt(0, 9), false, M_PI / 2, pt(5, 5)));
	ASSERT_NE(turned, nullptr);
	EXPECT_EQ(turned->Frame(), QVRect<int32>(-16, -15, 25, 26));
	EXPECT_EQ(pixel(*turned, 2, 7), kRed);
	EXPECT_EQ(pixel(*turned, 2, 3), kGreen);
	EXPECT_EQ(pixel(*turned, 7, 8), kBlue);
	EXPECT_EQ(pixel(*turned, 7, 3), kWhite);
	EXPECT_EQ(pixel(*turned, -10, 0), 0u);

	// A whole turn that is not exactly 0 still rotates, with the margin.
	raster_ptr whole(source->CreateScaled(pt(0, 0), pt(9, 0), pt(9, 9),
		pt(0, 9), true, 2 * M_PI, pt(5, 5)));
	ASSERT_NE(whole, nullptr);
	EXPECT_NEAR(whole->Frame().left, -16, 1);
	EXPECT_NEAR(whole->Frame().top, -16, 1);
	EXPECT_NEAR(whole->Frame().right, 25, 1);
	EXPECT_NEAR(whole->Frame().bottom, 25, 1);

	// The earlier form rotates with a margin of 2.
	raster_ptr earlier(source->CreateScaled(QVRect<int32>(0, 0, 9, 9), false,
		M_PI / 2, pt(5, 5)));
	ASSERT_NE(earlier, nullptr);
	EXPECT_EQ(earlier->Frame(), QVRect<int32>(-2, -1, 11, 12));
	EXPECT_EQ(pixel(*earlier, 2, 7), kRed);
	EXPECT_FALSE(earlier->IsLocked());
}

TEST(RasterScaleTest, AbsurdCornersDoNotOverflow)
{
	raster_ptr source = quarters();
	typedef QVPoint<double> pt;
	EXPECT_EQ(source->CreateScaled(pt(0, 0), pt(1e300, 0), pt(1e300, 1e300),
		pt(0, 1e300), false, 0.0, pt()), nullptr);
	EXPECT_EQ(source->CreateScaled(pt(0, 0), pt(1e12, 5), pt(3, 7),
		pt(std::nan(""), 1), false, 0.3, pt(1e200, 0)), nullptr);
	EXPECT_TRUE(source->IsLocked());
}

}	// namespace
