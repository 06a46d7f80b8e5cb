// Tests of step snapping and the averaging resize of pixel buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QVNumeric.h"

namespace {

TEST(QVNumericTest, FloatModulaSnapsTowardZeroWithinAQuarter)
{
	const float cases[][3] = {
		{0.7f, 1, 0},
		{0.8f, 1, 1},
		{-0.7f, 1, 0},
		{-0.8f, 1, -1},
		{2.6f, 0.5f, 2.5f},
		{2.9f, 0.5f, 3.0f},
		{7, 2, 6},
		{0, 3, 0},
	};
	for (const auto& c : cases)
		EXPECT_FLOAT_EQ(c[2], QV_FloatModula(c[0], c[1])) << c[0] << " " << c[1];
}

TEST(QVNumericTest, FloatModulaWithoutAStepOrRange)
{
	EXPECT_EQ(0.0f, QV_FloatModula(5.5f, 0));
	EXPECT_EQ(0.0f, QV_FloatModula(-5.5f, 0));
	// A quotient too large for a 64-bit count leaves the value as it is.
	EXPECT_EQ(1e30f, QV_FloatModula(1e30f, 1e-10f));
	EXPECT_TRUE(std::isnan(QV_FloatModula(NAN, 1)));
}

TEST(QVNumericTest, ResizeWithEqualSizesCopies)
{
	const std::vector<uint32> source = {
		0xff102030, 0x80405060, 0x00000000,
		0x12345678, 0xffffffff, 0x01020304,
	};
	std::vector<uint32> destination(6, 0xdeadbeef);
	QV_ResizeInterpolate(source.data(), 3, 2, destination.data(), 3, 2);
	EXPECT_EQ(source, destination);
}

TEST(QVNumericTest, ResizeHalvingAveragesEachByteRoundingDown)
{
	const uint32 source[4] = {0xff000001, 0x01000002, 0x00ff0000, 0x00000100};
	uint32 destination = 0;
	QV_ResizeInterpolate(source, 2, 2, &destination, 1, 1);
	// Per byte the sums are 256, 255, 1 and 3: the averages 64, 63, 0, 0.
	EXPECT_EQ(0x403f0000u, destination);
}

TEST(QVNumericTest, ResizeStretchingStaysInsideTheSource)
{
	// One column, two rows, stretched to four by four: the lower rows
	// sample the bottom pixel, never beyond the buffer.
	const uint32 source[2] = {0x11111111, 0x22222222};
	std::vector<uint32> destination(16, 0);
	QV_ResizeInterpolate(source, 1, 2, destination.data(), 4, 4);
	for (int x = 0; x < 4; x++) {
		EXPECT_EQ(0x11111111u, destination[x]);
		EXPECT_EQ(0x22222222u, destination[12 + x]);
	}

	// Two columns, one row, stretched: the right half stays the right pixel.
	const uint32 wide[2] = {0x000000ff, 0x0000ff00};
	std::vector<uint32> tall(2 * 4, 0);
	QV_ResizeInterpolate(wide, 2, 1, tall.data(), 2, 4);
	for (int y = 0; y < 4; y++) {
		EXPECT_EQ(0x000000ffu, tall[2 * y]) << y;
		EXPECT_EQ(0x0000ff00u, tall[2 * y + 1]) << y;
	}
}

TEST(QVNumericTest, ResizeWithZeroSizesDoesNotDivideByZero)
{
	const uint32 source[1] = {0x12345678};
	uint32 destination[2] = {0xdeadbeef, 0xdeadbeef};
	QV_ResizeInterpolate(source, 1, 1, destination, 0, 0);
	EXPECT_EQ(0xdeadbeefu, destination[0]);
	QV_ResizeInterpolate(source, 0, 0, destination, 2, 1);
	EXPECT_EQ(0u, destination[0]);
	EXPECT_EQ(0u, destination[1]);
	QV_ResizeInterpolate(nullptr, 1, 1, destination, 2, 1);
	QV_Resize();
}

}  // namespace
