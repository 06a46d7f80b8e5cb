// Resampling kernels: nearest and bilinear scaling, rotation, the
// four-corner mapping and the noise remover, including images one pixel
// wide (run under AddressSanitizer, so a read outside the buffer fails).
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "QVBitmapTools.h"

namespace {

constexpr uint32 kUnwritten = 0x12345678u;

constexpr uint32 argb(uint32 a, uint32 r, uint32 g, uint32 b)
{
	return a << 24 | r << 16 | g << 8 | b;
}

// Pixels of a w x h buffer; each pixel distinct and opaque.
std::vector<uint32> numbered(int32 w, int32 h)
{
	std::vector<uint32> v(size_t(w) * h);
	for (size_t i = 0; i < v.size(); i++)
		v[i] = 0xFF000000u | uint32(i + 1);
	return v;
}

TEST(BitmapToolsTest, ScalePlainPicksNearestPixels)
{
	std::vector<uint32> src = {1, 2, 3, 4};
	std::vector<uint32> half(2, kUnwritten);
	QVBitmapTools::ScalePlain(4, 1, 2, 1, src.data(), half.data(), 4, 2);
	EXPECT_EQ(half, (std::vector<uint32>{1, 3}));

	std::vector<uint32> two = {7, 8};
	std::vector<uint32> wide(4, kUnwritten);
	QVBitmapTools::ScalePlain(2, 1, 4, 1, two.data(), wide.data(), 2, 4);
	EXPECT_EQ(wide, (std::vector<uint32>{7, 7, 8, 8}));

	// Strides larger than the widths: only the rectangle is touched.
	std::vector<uint32> dest(3 * 5, kUnwritten);
	std::vector<uint32> src2 = numbered(3, 2);
	QVBitmapTools::ScalePlain(3, 2, 3, 3, src2.data(), dest.data(), 3, 5);
	EXPECT_EQ(dest[0], src2[0]);
	EXPECT_EQ(dest[5 * 2 + 2], src2[3 + 2]);
	EXPECT_EQ(dest[3], kUnwritten);
	EXPECT_EQ(dest[4], kUnwritten);
}

TEST(BitmapToolsTest, ScaleBiLinOneToOneBlendsWithUpperLeft)
{
	const int32 n = 4;
	std::vector<uint32> src(n * n, argb(255, 200, 100, 40));
	std::vector<uint32> dest(n * n, kUnwritten);
	QVBitmapTools::ScaleBiLin(n, n, n, n, src.data(), dest.data(), n, n);
	for (int32 y = 0; y < n; y++) {
		for (int32 x = 0; x < n; x++) {
			const uint32 alpha = dest[y * n + x] >> 24;
			const uint32 expected = x == 0 && y == 0 ? 64
				: x == 0 || y == 0 ? 128 : 255;
			EXPECT_EQ(alpha, expected) << x << "," << y;
			// Transparent neighbours lend no colour.
			EXPECT_EQ(dest[y * n + x] & 0xFFFFFF, 0xC86428u);
		}
	}

	// Two colours side by side: the second column mixes 2047 parts of its
	// own with 2049 of its left neighbour.
	std::vector<uint32> pair = {argb(255, 0, 0, 0), argb(255, 0, 0, 255)};
	std::vector<uint32> out(2, kUnwritten);
	QVBitmapTools::ScaleBiLin(2, 1, 2, 1, pair.data(), out.data(), 2, 2);
	EXPECT_EQ(out[1] & 0xFF, 255u * 2047 / 4096);
}

// The bilinear sample written out plainly from its definition, as the
// oracle for the scaler's fast paths.
uint32 reference_sample(const std::vector<uint32>& src, int64_t w, int64_t h,
	int64_t X, int64_t Y, bool& written)
{
	const int64_t x0 = X >> 12, y0 = Y >> 12;
	written = !(x0 < -1 || y0 < -1 || x0 >= w || y0 >= h);
	if (!written)
		return 0;
	const uint32 fx = uint32(X & 4095), fy = uint32(Y & 4095);
	auto at = [&](int64_t x, int64_t y) {
		return x < 0 || y < 0 || x >= w || y >= h ? 0u : src[y * w + x];
	};
	const uint32 p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1),
		at(x0 + 1, y0 + 1)};
	const uint32 g[4] = {(4096 - fx) * (4096 - fy), fx * (4096 - fy),
		(4096 - fx) * fy, fx * fy};
	uint64_t sum = 0, c[3] = {0, 0, 0};
	for (int i = 0; i < 4; i++) {
		const uint32 r = g[i] * (p[i] >> 24);
		const uint64_t weight = (r + (r >> 8) + 1) >> 8;
		sum += weight;
		for (int k = 0; k < 3; k++)
			c[k] += ((p[i] >> (8 * k)) & 0xFF) * weight;
	}
	if (sum == 0)
		return 0;
	return uint32(sum >> 16) << 24 | uint32(c[2] / sum) << 16
		| uint32(c[1] / sum) << 8 | uint32(c[0] / sum);
}

// Scales the w x h source to dw x dh and compares every destination pixel
// with reference_sample (pixels it leaves unwritten must stay so); stops at
// the first difference.
void expect_scaled_as_defined(std::vector<uint32>& src, int32 w,
	int32 h, int32 dw, int32 dh)
{
	std::vector<uint32> dest(size_t(dw) * dh, kUnwritten);
	QVBitmapTools::ScaleBiLin(w, h, dw, dh, src.data(), dest.data(), w, dw);
	const int64_t stepX = (int64_t(w) << 12) / dw;
	const int64_t stepY = (int64_t(h) << 12) / dh;
	for (int32 j = 0; j < dh; j++) {
		for (int32 i = 0; i < dw; i++) {
			bool written;
			const uint32 expected = reference_sample(src, w, h,
				-2047 + i * stepX, -2047 + j * stepY, written);
			ASSERT_EQ(dest[size_t(j) * dw + i],
				written ? expected : kUnwritten)
				<< dw << "x" << dh << " at " << i << "," << j;
		}
	}
}

TEST(BitmapToolsTest, ScaleBiLinMatchesTheDefinition)
{
	const int32 w = 37, h = 23;
	std::vector<uint32> src(w * h);
	uint32 seed = 99;
	for (uint32& p : src) {
		seed = seed * 1664525u + 1013904223u;
		const uint32 alphas[] = {0, 255, seed >> 24};
		p = alphas[(seed >> 8) % 3] << 24 | (seed & 0xFFFFFF);
	}
	const int32 sizes[][2] = {{81, 50}, {17, 11}, {37, 23}, {200, 3},
		{9, 90}};
	for (const auto& size : sizes) {
		ASSERT_NO_FATAL_FAILURE(
			expect_scaled_as_defined(src, w, h, size[0], size[1]));
	}
}

// The vector path divides without dividing (an estimate from a reciprocal,
// corrected by exact products); its quotients must be the exact ones for
// every weight the geometry gives. The source mixes the extreme alphas and
// channels (0, 1, 254, 255) with random ones, and the sizes make the
// horizontal fractions run through all 4096 values and the vertical ones
// through many, in long runs of the vector path, including the doubling and
// halving that callers use most and steps wide enough to need gathers.
TEST(BitmapToolsTest, ScaleBiLinExactOverAllFractions)
{
	const int32 w = 64, h = 48;
	std::vector<uint32> src(w * h);
	uint32 seed = 7;
	auto next = [&seed]() {
		seed = seed * 1664525u + 1013904223u;
		return seed >> 8;
	};
	const uint32 levels[] = {0, 1, 2, 127, 128, 254, 255};
	for (uint32& p : src) {
		uint32 channel[4];
		for (uint32& c : channel) {
			const uint32 r = next();
			c = r % 3 == 0 ? r >> 16 & 0xFF : levels[(r >> 4) % 7];
		}
		p = channel[0] << 24 | channel[1] << 16 | channel[2] << 8
			| channel[3];
	}
	// 4097 columns over 64 source pixels step by 63.98 / 4096 of a pixel,
	// so the fraction takes every value across a row.
	const int32 sizes[][2] = {{4097, 5}, {128, 96}, {32, 24}, {1000, 211},
		{64, 48}, {67, 1301}, {20, 48}, {9, 7}};
	for (const auto& size : sizes) {
		ASSERT_NO_FATAL_FAILURE(
			expect_scaled_as_defined(src, w, h, size[0], size[1]));
	}
}

TEST(BitmapToolsTest, ScaleBiLinOverTransparentWritesZero)
{
	std::vector<uint32> src(9, 0x00FFFFFFu);
	std::vector<uint32> dest(16, kUnwritten);
	QVBitmapTools::ScaleBiLin(3, 3, 4, 4, src.data(), dest.data(), 3, 4);
	for (uint32 p : dest)
		EXPECT_EQ(p, 0u);
}

// Images one pixel wide or high: every neighbour outside counts as empty.
// Each call writes into a buffer with untouched words on both sides, which
// must stay as they were.
TEST(BitmapToolsTest, ThinImagesStayInsideTheirBuffers)
{
	constexpr size_t kGuard = 16;
	struct Guarded {
		std::vector<uint32> words;
		explicit Guarded(size_t size) : words(size + 2 * kGuard, kUnwritten) {}
		uint32* Data() { return words.data() + kGuard; }
		bool GuardsUntouched() const
		{
			for (size_t i = 0; i < kGuard; i++)
				if (words[i] != kUnwritten || words[words.size() - 1 - i] != kUnwritten)
					return false;
			return true;
		}
	};
	std::vector<uint32> column = numbered(1, 5);
	std::vector<uint32> row = numbered(5, 1);

	// Nearest neighbours of one column: every row of the result is one
	// source pixel, repeated.
	Guarded plain(3 * 9);
	QVBitmapTools::ScalePlain(1, 5, 3, 9, column.data(), plain.Data(), 1, 3);
	EXPECT_TRUE(plain.GuardsUntouched());
	for (int32 y = 0; y < 9; y++) {
		const uint32* line = plain.Data() + y * 3;
		EXPECT_NE(std::find(column.begin(), column.end(), line[0]), column.end()) << y;
		EXPECT_EQ(line[1], line[0]);
		EXPECT_EQ(line[2], line[0]);
	}

	Guarded bilinColumn(3 * 9), bilinRow(9 * 3);
	QVBitmapTools::ScaleBiLin(1, 5, 3, 9, column.data(), bilinColumn.Data(), 1, 3);
	QVBitmapTools::ScaleBiLin(5, 1, 9, 3, row.data(), bilinRow.Data(), 5, 9);
	EXPECT_TRUE(bilinColumn.GuardsUntouched());
	EXPECT_TRUE(bilinRow.GuardsUntouched());
	// Every pixel of a whole-buffer scale is written.
	for (size_t i = 0; i < 27; i++) {
		EXPECT_NE(bilinColumn.Data()[i], kUnwritten) << i;
		EXPECT_NE(bilinRow.Data()[i], kUnwritten) << i;
	}

	Guarded rotated(5 * 5), transformedBiLin(3 * 9), transformedPlain(3 * 9);
	QVBitmapTools::RotateBiLin(QVRect<int32>(0, 0, 0, 4),
		QVRect<int32>(-2, -2, 2, 2), QVPoint<double>(0, 2), 0.7,
		column.data(), rotated.Data(), 1, 5);
	QVBitmapTools::TransformBiLin(QVRect<int32>(0, 0, 0, 4),
		QVPoint<double>(0, 0), QVPoint<double>(3, 1), QVPoint<double>(3, 6),
		QVPoint<double>(0, 5), QVRect<int32>(0, 0, 2, 8), column.data(),
		transformedBiLin.Data(), 1, 3);
	QVBitmapTools::TransformPlain(QVRect<int32>(0, 0, 0, 4),
		QVPoint<double>(0, 0), QVPoint<double>(3, 1), QVPoint<double>(3, 6),
		QVPoint<double>(0, 5), QVRect<int32>(0, 0, 2, 8), column.data(),
		transformedPlain.Data(), 1, 3);
	EXPECT_TRUE(rotated.GuardsUntouched());
	EXPECT_TRUE(transformedBiLin.GuardsUntouched());
	EXPECT_TRUE(transformedPlain.GuardsUntouched());
}

TEST(BitmapToolsTest, RotateByZeroCopies)
{
	const int32 n = 5;
	std::vector<uint32> src = numbered(n, n);
	std::vector<uint32> dest(n * n, kUnwritten);
	const QVRect<int32> r(10, 20, 14, 24);
	QVBitmapTools::RotatePlain(r, r, QVPoint<double>(12, 22), 0, src.data(),
		dest.data(), n, n);
	EXPECT_EQ(dest, src);
}

TEST(BitmapToolsTest, RotateQuarterTurnAboutTheCentre)
{
	// A 4 x 4 square with corners 0 and 4 (exclusive) turns about (2, 2).
	const int32 n = 4;
	std::vector<uint32> src = numbered(n, n);
	std::vector<uint32> dest(n * n, kUnwritten);
	const QVRect<int32> r(0, 0, 3, 3);
	const QVPoint<double> c(2, 2);
	QVBitmapTools::RotatePlain(r, r, c, M_PI / 2, src.data(), dest.data(), n,
		n);
	// Source pixel (x, y) lands at (c.x + (y - c.y), c.y - (x - c.x)); the
	// column x = 0 lands on row 4, outside the destination.
	for (int32 y = 0; y < n; y++) {
		for (int32 x = 1; x < n; x++) {
			const int32 tx = int32(c.x + (y - c.y));
			const int32 ty = int32(c.y - (x - c.x));
			EXPECT_EQ(dest[ty * n + tx], src[y * n + x]) << x << "," << y;
		}
	}
	// Destination row 0 samples the column right of the source.
	for (int32 x = 0; x < n; x++)
		EXPECT_EQ(dest[x], kUnwritten);
}

TEST(BitmapToolsTest, TransformOntoTheExactRectangle)
{
	// The nudge of the left-top corner keeps the exact rectangle from
	// degenerating: the destination is filled from the matching quarters.
	const int32 n = 10;
	std::vector<uint32> src(n * n);
	for (int32 y = 0; y < n; y++)
		for (int32 x = 0; x < n; x++)
			src[y * n + x] = argb(255, x < 5 ? 1 : 2, y < 5 ? 1 : 2, 0);
	std::vector<uint32> dest(n * n, kUnwritten);
	QVBitmapTools::TransformPlain(QVRect<int32>(0, 0, 9, 9),
		QVPoint<double>(0, 0), QVPoint<double>(10, 0),
		QVPoint<double>(10, 10), QVPoint<double>(0, 10),
		QVRect<int32>(0, 0, 9, 9), src.data(), dest.data(), n, n);
	EXPECT_EQ(dest[2 * n + 2], argb(255, 1, 1, 0));
	EXPECT_EQ(dest[2 * n + 7], argb(255, 2, 1, 0));
	EXPECT_EQ(dest[7 * n + 2], argb(255, 1, 2, 0));
	EXPECT_EQ(dest[7 * n + 7], argb(255, 2, 2, 0));
	// The nudged corner leaves the first row and column just outside.
	for (int32 y = 0; y < n; y++) {
		for (int32 x = 0; x < n; x++) {
			EXPECT_EQ(dest[y * n + x] != kUnwritten, x > 0 && y > 0)
				<< x << "," << y;
		}
	}

	std::vector<uint32> smooth(n * n, kUnwritten);
	QVBitmapTools::TransformBiLin(QVRect<int32>(0, 0, 9, 9),
		QVPoint<double>(0, 0), QVPoint<double>(10, 0),
		QVPoint<double>(10, 10), QVPoint<double>(0, 10),
		QVRect<int32>(0, 0, 9, 9), src.data(), smooth.data(), n, n);
	EXPECT_EQ(smooth[7 * n + 7] >> 24, 255u);
}

TEST(BitmapToolsTest, NoiseRemover)
{
	// A lone 9 in a field of 0 goes; a pair of 9s stays.
	std::vector<uint8> lone(5 * 5, 0);
	lone[2 * 5 + 2] = 9;
	QVBitmapTools::NoiseRemover(lone.data(), 5, 5, 1, 1);
	EXPECT_EQ(lone, std::vector<uint8>(25, 0));

	std::vector<uint8> pair(5 * 5, 0);
	pair[2 * 5 + 2] = 9;
	pair[2 * 5 + 3] = 9;
	const std::vector<uint8> before = pair;
	QVBitmapTools::NoiseRemover(pair.data(), 5, 5, 1, 1);
	EXPECT_EQ(pair, before);

	// A lone pixel at the left border takes its right neighbour's value.
	std::vector<uint8> border = {0, 3, 3, 3, 3, 3, 3, 3, 3};
	QVBitmapTools::NoiseRemover(border.data(), 3, 3, 1, 9);
	EXPECT_EQ(border[0], 3);
}

TEST(BitmapToolsTest, NoiseRemoverOnOnePixelWideMask)
{
	// No left or right neighbour to take a value from: the pixels stay.
	std::vector<uint8> column = {0, 0, 7, 0, 0};
	QVBitmapTools::NoiseRemover(column.data(), 1, 5, 2, 10);
	EXPECT_EQ(column, (std::vector<uint8>{0, 0, 7, 0, 0}));
	std::vector<uint8> single = {5};
	QVBitmapTools::NoiseRemover(single.data(), 1, 1, 3, 1);
	EXPECT_EQ(single[0], 5);
}

}	// namespace
