// Growable pixel rows.
#include <gtest/gtest.h>

#include "QVBitmapLine.h"

namespace {

// Pixels are 32-bit values with alpha in the top byte, then red, green and blue.
constexpr uint32 kRed = 0xFFFF0000u;
constexpr uint32 kBlue = 0xFF0000FFu;

}	// namespace


TEST(QVBitmapLine, GrowsAndComposes)
{
	QVBitmapLine line;
	// An empty row has its right end one below its left, so right - left + 1 gives a width of 0.
	EXPECT_EQ(line.Left(), 0);
	EXPECT_EQ(line.Right(), -1);
	EXPECT_EQ(line.PixelAt(0), 0u);
	EXPECT_EQ(line.PixelPtrAt(0), nullptr);

	uint32 five[5] = { kRed, kRed, kRed, kRed, kRed };
	line.SetData(0, 4, five, 17);
	uint32 three[3] = { kBlue, kBlue, 0x80FFFFFFu };
	line.SetData(10, 12, three, 0);
	EXPECT_EQ(line.Left(), 0);
	EXPECT_EQ(line.Right(), 12);
	// The second run starts past the old right end of 4, so growing must zero the gap at 5..9.
	for (int32 x = 5; x <= 9; x++)
		EXPECT_EQ(line.PixelAt(x), 0u) << x;
	EXPECT_EQ(line.PixelAt(4), kRed);
	EXPECT_EQ(line.PixelAt(10), kBlue);
	// Composed onto zero: the source with its own alpha.
	EXPECT_EQ(line.PixelAt(12), 0x80FFFFFFu);

	// Growing to the left moves the old pixels right.
	uint32 one[1] = { kBlue };
	line.SetData(-2, -2, one, 18);
	EXPECT_EQ(line.Left(), -2);
	EXPECT_EQ(line.PixelAt(-2), kBlue);
	EXPECT_EQ(line.PixelAt(-1), 0u);
	EXPECT_EQ(line.PixelAt(0), kRed);

	uint32 out[4];
	// The row ends at 12, so out[2] and out[3] stand for x = 13 and 14. The array starts
	// uninitialised, so GetData itself has to write those zeros.
	line.GetData(11, 14, out);
	EXPECT_EQ(out[0], kBlue);
	EXPECT_EQ(out[2], 0u);
	EXPECT_EQ(out[3], 0u);

	QVBitmapLine copy(&line);
	EXPECT_EQ(copy.Left(), -2);
	EXPECT_EQ(copy.PixelAt(10), kBlue);
	// Shifts the coordinates, not the contents: the pixel at 10 is now found at 15.
	copy.OffsetBy(5);
	EXPECT_EQ(copy.PixelAt(15), kBlue);
}

TEST(QVBitmapLine, SetPixelAtAndTransparency)
{
	QVBitmapLine line;
	line.SetPixelAt(0, 3, 0x00FF0000u, 18);	// empty row: set whatever the mode
	EXPECT_EQ(line.PixelAt(2), 0x00FF0000u);
	line.SetPixelAt(2, 5, kBlue, 17);
	EXPECT_EQ(line.PixelAt(1), 0x00FF0000u);
	EXPECT_EQ(line.PixelAt(5), kBlue);
	// The range may run past the row's end. Only alpha is scaled: 255 * 0.5 = 127.5, cut to 127
	// (0x7F).
	line.ApplyTransparency(0.5f, 4, 100);
	EXPECT_EQ(line.PixelAt(4), 0x7F0000FFu);
	EXPECT_EQ(line.PixelAt(3), kBlue);
	// 127 * 3 = 381 is held at 255 instead of wrapping round.
	line.ApplyTransparency(3.0f, 5, 5);
	EXPECT_EQ(line.PixelAt(5), 0xFF0000FFu);
}

TEST(QVBitmapLine, EraseCases)
{
	// Each value is its x plus 1, so a pixel read back shows which column it came from.
	uint32 eight[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	struct Case {
		int32 x1, x2;
		// Erase's expected result: true only when the range covers the whole row, which is then
		// left for the caller to drop.
		bool answer;
		int32 left, right;
		uint32 rightPixel;
	};
	const Case cases[] = {
		{ 20, 30, false, 0, 7, 8 },	// misses
		{ -5, 10, true, 0, 7, 8 },	// whole row: unchanged
		{ 3, 7, false, 0, 2, 3 },	// right end
		{ -1, 2, false, 3, 7, 8 },	// left end
		{ 2, 4, false, 0, 7, 8 },	// inside: cleared
	};
	for (const Case& c : cases) {
		QVBitmapLine line;
		line.SetData(0, 7, eight, 17);
		EXPECT_EQ(line.Erase(c.x1, c.x2), c.answer) << c.x1;
		EXPECT_EQ(line.Left(), c.left) << c.x1;
		EXPECT_EQ(line.Right(), c.right) << c.x1;
		EXPECT_EQ(line.PixelAt(c.right), c.rightPixel) << c.x1;
	}
	QVBitmapLine line;
	line.SetData(0, 7, eight, 17);
	line.Erase(2, 4);
	EXPECT_EQ(line.PixelAt(3), 0u);
	EXPECT_EQ(line.PixelAt(5), 6u);
	// Cutting the left end moves the remaining pixels with it.
	line.Erase(-1, 3);
	EXPECT_EQ(line.Left(), 4);
	EXPECT_EQ(line.PixelAt(4), 0u);
	EXPECT_EQ(line.PixelAt(5), 6u);
}

TEST(QVBitmapLine, MergeWithCopyErasesUncoveredParts)
{
	uint32 four[4] = { kRed, kRed, kRed, kRed };
	QVBitmapLine other;
	other.SetData(0, 3, four, 17);
	uint32 ten[10] = { kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,
		kBlue, kBlue };
	QVBitmapLine line;
	line.SetData(0, 9, ten, 17);
	// other covers 5..8 of this row; Copy over 3..9 clears 3..4 and 9.
	line.MergeWith(&other, 5, 3, 9, 17);
	EXPECT_EQ(line.PixelAt(2), kBlue);
	EXPECT_EQ(line.PixelAt(3), 0u);
	EXPECT_EQ(line.PixelAt(4), 0u);
	EXPECT_EQ(line.PixelAt(5), kRed);
	EXPECT_EQ(line.PixelAt(8), kRed);
	// Clearing 9 shortened the row, while 3..4 lie inside it and could only be zeroed.
	EXPECT_EQ(line.Right(), 8);

	QVBitmapLine empty;
	// An empty source erases nothing, even with the mode that cleared uncovered pixels above.
	line.MergeWith(&empty, 0, 0, 9, 17);
	EXPECT_EQ(line.PixelAt(5), kRed);
}
