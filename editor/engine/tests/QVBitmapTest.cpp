// The tiled bitmap: blocks, frame, merging, rows, raster conversion,
// concurrent block creation and rows read after the blocks changed.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QVBitmap.h"
#include "QVRaster.h"

namespace {

constexpr uint32 kBitmapRed = 0xFFFF0000u;
constexpr uint32 kBitmapBlue = 0xFF0000FFu;
constexpr uint32 kClear = 0x00123456u;

uint32
PixelAt(QVBitmap& b, int32 x, int32 y)
{
	uint32 pixel = 0;
	b.GetLineAt(y, x, x, false, &pixel);
	return pixel;
}

void
FillRect(QVBitmap& b, QVRect<int32> r, uint32 color)
{
	for (int32 y = r.top; y <= r.bottom; y++)
		b.SetPixelAt(y, r.left, r.right - r.left + 1, color, QV_BITMAP_COPY);
}

}	// namespace


TEST(QVBitmap, NewBitmapIsEmpty)
{
	QVBitmap b;
	EXPECT_EQ(b.Frame(), QVRect<int32>(1, 1, -1, -1));
	EXPECT_EQ(b.Stat(), 0);
	EXPECT_EQ(b.Name(), nullptr);
	uint32* row = static_cast<uint32*>(b.GetLineAt(7, -100, 100, false));
	ASSERT_NE(row, nullptr);
	for (int i = 0; i < 201; i++)
		ASSERT_EQ(row[i], 0u);
	EXPECT_EQ(b.GetLineAt(7, 5, 4, false), nullptr);
	b.OptimizeFrame();
	EXPECT_EQ(b.Frame(), QVRect<int32>(1, 1, -1, -1));

	b.InitFrame(QVRect<int32>(0, 0, 9, 9));
	b.MoveBy(10, 20);
	EXPECT_EQ(b.Frame(), QVRect<int32>(10, 20, 19, 29));

	QVBitmap named("layer");
	EXPECT_STREQ(named.Name(), "layer");
}

TEST(QVBitmap, RunAcrossNegativeCoordinatesMakesTwoBlocks)
{
	QVBitmap b;
	b.SetPixelAt(5, -3, 10, kBitmapRed, QV_BITMAP_COPY);
	EXPECT_EQ(b.Stat(), 2);
	EXPECT_NE(b.Get(-1, 0, false), nullptr);
	EXPECT_NE(b.Get(0, 0, false), nullptr);
	EXPECT_EQ(b.Frame(), QVRect<int32>(-3, 5, 6, 5));
	for (int32 x = -5; x <= 8; x++)
		EXPECT_EQ(PixelAt(b, x, 5), (x >= -3 && x <= 6) ? kBitmapRed : 0u) << x;
	// Nothing for an empty run.
	b.SetPixelAt(5, 100, 0, kBitmapRed, QV_BITMAP_COPY);
	EXPECT_EQ(b.Stat(), 2);
}

TEST(QVBitmap, BlockListKeepsOrderThroughRemoval)
{
	QVBitmap b;
	for (int32 i = 0; i < 5; i++)
		b.SetPixelAt(0, i * 64, 1, kBitmapRed + i, QV_BITMAP_COPY);
	b.Clr(1, 0);
	EXPECT_EQ(b.Stat(), 4);
	EXPECT_EQ(b.Get(1, 0, false), nullptr);
	for (int32 i : { 0, 2, 3, 4 })
		EXPECT_EQ(PixelAt(b, i * 64, 0), kBitmapRed + i) << i;
	b.Clr(9, 9);
	EXPECT_EQ(b.Stat(), 4);
	b.ClrAll();
	EXPECT_EQ(b.Stat(), 0);
}

TEST(QVBitmap, GetLineAtBeforeTheFrame)
{
	QVBitmap b;
	FillRect(b, QVRect<int32>(70, 3, 80, 3), kBitmapBlue);
	std::vector<uint32> row(100, 0xDEADBEEF);
	b.GetLineAt(3, 0, 99, false, row.data());
	for (int32 x = 0; x < 100; x++)
		EXPECT_EQ(row[x], (x >= 70 && x <= 80) ? kBitmapBlue : 0u) << x;
}

TEST(QVBitmap, MergeSkipsBlocksTheSourceNeverWrote)
{
	QVBitmap dest;
	FillRect(dest, QVRect<int32>(0, 0, 127, 9), kBitmapBlue);
	QVBitmap source;
	FillRect(source, QVRect<int32>(0, 0, 63, 9), kBitmapRed);
	// The source's frame reaches into block 1, which it never wrote.
	source.InitFrame(QVRect<int32>(0, 0, 127, 9));
	dest.MergeWith(&source, QVRect<int32>(0, 0, 127, 9), QV_BITMAP_COPY, 255);
	EXPECT_EQ(PixelAt(dest, 10, 5), kBitmapRed);
	EXPECT_EQ(PixelAt(dest, 100, 5), kBitmapBlue);
}

TEST(QVBitmap, MergeModesAndOffsets)
{
	QVBitmap dest;
	FillRect(dest, QVRect<int32>(0, 0, 99, 99), kBitmapBlue);
	QVBitmap source;
	source.SetPixelAt(0, 0, 2, kBitmapRed, QV_BITMAP_COPY);
	source.SetPixelAt(0, 2, 1, kClear, QV_BITMAP_COPY);
	// Placed at document (60, 30): crosses destination block edges.
	source.MoveBy(60, 30);

	QVBitmap over(dest);
	over.MergeWith(&source, QVRect<int32>(0, 0, 200, 200), QV_BITMAP_OVER, 255);
	EXPECT_EQ(PixelAt(over, 60, 30), kBitmapRed);
	EXPECT_EQ(PixelAt(over, 61, 30), kBitmapRed);
	EXPECT_EQ(PixelAt(over, 62, 30), kBitmapBlue);	// transparent source pixel

	QVBitmap copy(dest);
	copy.MergeWith(&source, QVRect<int32>(0, 0, 200, 200), QV_BITMAP_COPY, 0);
	EXPECT_EQ(PixelAt(copy, 62, 30), kClear);

	QVBitmap normal(dest);
	normal.MergeWith(&source, QVRect<int32>(0, 0, 200, 200), QV_BITMAP_NORMAL,
		0);
	EXPECT_EQ(PixelAt(normal, 60, 30), kBitmapBlue);	// opacity 0
	// An unknown mode number composes as Normal.
	normal.MergeWith(&source, QVRect<int32>(0, 0, 200, 200), 99, 255);
	EXPECT_EQ(PixelAt(normal, 60, 30), kBitmapRed);
}

// A Normal merge writes the blocks it makes whole without reading them; the
// pixels must be those of the same merge into blocks that already exist,
// cleared, for every alpha, at full and partial opacity, from a bitmap and
// from a raster, where the merge covers blocks whole and where it covers
// them in part.
TEST(QVBitmap, NormalMergeIntoNewBlocksMatchesMergeIntoClearedOnes)
{
	const uint8 alphas[] = { 0, 1, 127, 128, 200, 254, 255 };
	QVBitmap source;
	// 200 × 150: three whole blocks across and two down, and parts beyond.
	const QVRect<int32> area(0, 0, 199, 149);
	std::vector<uint32> row(200);
	for (int32 y = area.top; y <= area.bottom; y++) {
		for (int32 x = area.left; x <= area.right; x++) {
			row[size_t(x)] = uint32(alphas[(x + 3 * y) % 7]) << 24
				| ((uint32(x * 7 + y * 13) * 2654435761u) >> 8);
		}
		source.SetLineAt(row.data(), y, area.left, area.right);
	}
	QVRaster* raster = source.Raster(area);
	ASSERT_NE(raster, nullptr);

	for (int32 opacity : { 255, 200, 1, 0 }) {
		for (bool fromRaster : { false, true }) {
			QVBitmap fresh;
			QVBitmap cleared;
			for (int32 by = 0; by < 3; by++) {
				for (int32 bx = 0; bx < 4; bx++)
					ASSERT_NE(cleared.Get(bx, by, true), nullptr);
			}
			if (fromRaster) {
				fresh.MergeWith(raster, area, QV_BITMAP_NORMAL, opacity);
				cleared.MergeWith(raster, area, QV_BITMAP_NORMAL, opacity);
			} else {
				fresh.MergeWith(&source, area, QV_BITMAP_NORMAL, opacity);
				cleared.MergeWith(&source, area, QV_BITMAP_NORMAL, opacity);
			}
			std::vector<uint32> a(200), b(200);
			for (int32 y = area.top; y <= area.bottom; y++) {
				fresh.GetLineAt(y, area.left, area.right, false, a.data());
				cleared.GetLineAt(y, area.left, area.right, false, b.data());
				ASSERT_EQ(a, b) << "row " << y << " at opacity " << opacity
					<< (fromRaster ? " from the raster" : " from the bitmap");
			}
		}
	}
	delete raster;
}

// Blocks given back by one bitmap are taken again by the next ones: a block
// made for a write reads clear wherever nothing was written, whatever the
// block held before.
TEST(QVBitmap, ReusedBlocksReadClear)
{
	{
		QVBitmap old;
		FillRect(old, QVRect<int32>(0, 0, 64 * 8 - 1, 64 * 8 - 1), kBitmapRed);
	}
	QVBitmap next;
	next.SetPixelAt(10, 10, 1, kBitmapBlue, QV_BITMAP_COPY);
	next.SetPixelAt(300, 300, 1, kBitmapBlue, QV_BITMAP_COPY);
	for (QVPoint<int32> at : { QVPoint<int32>(0, 0), QVPoint<int32>(63, 63),
			QVPoint<int32>(11, 10), QVPoint<int32>(301, 300),
			QVPoint<int32>(256, 319) }) {
		EXPECT_EQ(PixelAt(next, at.x, at.y), 0u) << at.x << "," << at.y;
	}
	EXPECT_EQ(PixelAt(next, 10, 10), kBitmapBlue);
	// Copying a bitmap copies every byte of its blocks into blocks that
	// may have been used before.
	QVBitmap copy(next);
	EXPECT_EQ(PixelAt(copy, 11, 10), 0u);
	EXPECT_EQ(PixelAt(copy, 300, 300), kBitmapBlue);
}

TEST(QVBitmap, LockedFrameLimitsMergesAndMoves)
{
	QVBitmap dest;
	FillRect(dest, QVRect<int32>(0, 0, 9, 9), kBitmapBlue);
	dest.LockFrame();
	QVBitmap source;
	FillRect(source, QVRect<int32>(0, 0, 19, 19), kBitmapRed);
	dest.MergeWith(&source, QVRect<int32>(0, 0, 19, 19), QV_BITMAP_COPY, 255);
	EXPECT_EQ(dest.Frame(), QVRect<int32>(0, 0, 9, 9));
	EXPECT_EQ(PixelAt(dest, 9, 9), kBitmapRed);
	EXPECT_EQ(PixelAt(dest, 15, 5), 0u);

	dest.MoveBy(5, 5);
	dest.MoveTo(QVPoint<int32>(50, 50));
	EXPECT_EQ(dest.Offset(), QVPoint<int32>(0, 0));
	uint32 line[3] = { kBitmapRed, kBitmapRed, kBitmapRed };
	dest.SetLineAt(line, 40, 0, 2);
	EXPECT_EQ(dest.Frame(), QVRect<int32>(0, 0, 9, 40));

	dest.UnlockFrame();
	dest.MoveTo(QVPoint<int32>(50, 50));
	EXPECT_EQ(dest.Frame(), QVRect<int32>(50, 50, 59, 90));
}

TEST(QVBitmap, MergeFromAnotherColourSpaceMergesNothing)
{
	QVBitmap dest;
	QVBitmap grey(nullptr, static_cast<qv_color_space>(1));
	uint8 bytes[4] = { 9, 9, 9, 9 };
	grey.SetLineAt(bytes, 0, 0, 3);
	EXPECT_EQ(grey.Frame(), QVRect<int32>(0, 0, 3, 0));
	dest.MergeWith(&grey, QVRect<int32>(0, 0, 3, 0), QV_BITMAP_COPY, 255);
	EXPECT_EQ(dest.Frame(), QVRect<int32>(0, 0, 3, 0));
	EXPECT_EQ(dest.Stat(), 0);
	// One byte per pixel rows read back as stored.
	uint8 back[6] = { 1, 1, 1, 1, 1, 1 };
	grey.GetLineAt(0, -1, 4, false, back);
	EXPECT_EQ(back[0], 0);
	EXPECT_EQ(back[1], 9);
	EXPECT_EQ(back[4], 9);
	EXPECT_EQ(back[5], 0);
	EXPECT_TRUE(grey.ContainsAlpha(QVPoint<int32>(2, 0)));
}

TEST(QVBitmap, RasterRoundTripWithOffset)
{
	QVBitmap b;
	FillRect(b, QVRect<int32>(0, 0, 9, 9), kBitmapRed);
	b.MoveBy(10, 20);
	// Partly outside the frame: zeros there.
	QVRaster* raster = b.Raster(QVRect<int32>(15, 25, 24, 34));
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(raster->Frame(), QVRect<int32>(15, 25, 24, 34));
	raster->Lock();
	uint8* bits = static_cast<uint8*>(raster->Bits());
	auto at = [&](int32 col, int32 row) {
		return reinterpret_cast<uint32*>(bits + row * raster->BytesPerRow())[col];
	};
	EXPECT_EQ(at(0, 0), kBitmapRed);		// document (15, 25)
	EXPECT_EQ(at(4, 4), kBitmapRed);
	EXPECT_EQ(at(5, 5), 0u);
	raster->Unlock();

	QVBitmap copy(raster);
	EXPECT_EQ(copy.Frame(), QVRect<int32>(15, 25, 24, 34));
	EXPECT_EQ(copy.Offset(), QVPoint<int32>(0, 0));
	EXPECT_EQ(PixelAt(copy, 15, 25), kBitmapRed);
	EXPECT_EQ(PixelAt(copy, 20, 30), 0u);

	// Into a given raster: moved to the rectangle's corner.
	QVRaster target(QVRect<int32>(0, 0, 3, 3), nullptr, QV_RGBA_COLOR_SPACE,
		false);
	EXPECT_EQ(b.Raster(QVRect<int32>(12, 22, 15, 25), &target), &target);
	EXPECT_EQ(target.Frame(), QVRect<int32>(12, 22, 15, 25));
	QVRaster grey(QVRect<int32>(0, 0, 3, 3), nullptr,
		static_cast<qv_color_space>(1), false);
	EXPECT_EQ(b.Raster(QVRect<int32>(12, 22, 15, 25), &grey), nullptr);

	// Merging a raster in.
	QVBitmap dest;
	dest.MergeWith(raster, raster->Frame(), QV_BITMAP_COPY, 255);
	EXPECT_EQ(dest.Frame(), QVRect<int32>(15, 25, 24, 34));
	EXPECT_EQ(PixelAt(dest, 19, 29), kBitmapRed);
	EXPECT_EQ(PixelAt(dest, 20, 29), 0u);
	delete raster;
}

TEST(QVBitmap, CopiesAreDeepAndRegistered)
{
	int32 before = bitmap_list.CountItems();
	QVBitmap a("a");
	FillRect(a, QVRect<int32>(0, 0, 70, 0), kBitmapRed);
	a.MoveBy(3, 4);
	QVBitmap b(a);
	EXPECT_EQ(bitmap_list.CountItems(), before + 2);
	EXPECT_STREQ(b.Name(), "a");
	EXPECT_EQ(b.Frame(), a.Frame());
	b.SetPixelAt(4, 3, 1, kBitmapBlue, QV_BITMAP_COPY);
	EXPECT_EQ(PixelAt(a, 3, 4), kBitmapRed);
	EXPECT_EQ(PixelAt(b, 3, 4), kBitmapBlue);

	QVBitmap c;
	c = b;
	EXPECT_EQ(c.Stat(), 2);
	EXPECT_EQ(PixelAt(c, 3, 4), kBitmapBlue);
	EXPECT_EQ(c.Name(), nullptr);
	EXPECT_GE(qv_matrixmanager_statmemory(), 6 * 16384);

	c.MakeEmpty();
	EXPECT_EQ(c.Stat(), 0);
	EXPECT_EQ(c.Frame(), QVRect<int32>(1, 1, -1, -1));
	{
		QVBitmap gone;
		EXPECT_EQ(bitmap_list.CountItems(), before + 4);
	}
	EXPECT_EQ(bitmap_list.CountItems(), before + 3);
}

TEST(QVBitmap, EraseOptimizeAndContainsAlpha)
{
	QVBitmap b;
	FillRect(b, QVRect<int32>(0, 0, 99, 99), kBitmapRed);
	b.Erase(QVRect<int32>(0, 0, 99, 49));
	EXPECT_EQ(b.Stat(), 4);
	EXPECT_EQ(PixelAt(b, 10, 10), 0u);
	EXPECT_FALSE(b.ContainsAlpha(QVPoint<int32>(10, 10)));
	EXPECT_TRUE(b.ContainsAlpha(QVPoint<int32>(10, 60)));
	EXPECT_FALSE(b.ContainsAlpha(QVPoint<int32>(500, 60)));
	b.OptimizeFrame();
	EXPECT_EQ(b.Frame(), QVRect<int32>(0, 50, 99, 99));

	EXPECT_EQ(QVBitmap::ConvertToBlock(QVPoint<int32>(-1, 130)),
		QVPoint<int32>(-64, 128));
	EXPECT_EQ(QVBitmap::ConvertToBlock(QVRect<int32>(-1, 0, 64, 63)),
		QVRect<int32>(-64, 0, 127, 63));
}

TEST(QVBitmap, WorkersCreatingBlocksAtOnce)
{
	// Eight filter workers write interleaved rows of one bitmap; every row
	// starts in blocks that none of them has made yet.
	QVBitmap b;
	const int32 width = 640;
	const int32 height = 256;
	std::atomic<int> ready(0);
	std::vector<std::thread> workers;
	for (int w = 0; w < 8; w++) {
		workers.emplace_back([&, w] {
			std::vector<uint32> row(width);
			std::vector<uint32> check(width);
			ready++;
			while (ready.load() < 8) {
			}
			for (int32 y = w; y < height; y += 8) {
				for (int32 x = 0; x < width; x++)
					row[x] = 0xFF000000u | (uint32)(y << 12) | (uint32)x;
				b.SetLineAt(row.data(), y, 0, width - 1);
				b.GetLineAt(y, 0, width - 1, false, check.data());
			}
		});
	}
	for (auto& t : workers)
		t.join();
	EXPECT_EQ(b.Stat(), (width / 64) * (height / 64));
	EXPECT_EQ(b.Frame(), QVRect<int32>(0, 0, width - 1, height - 1));
	std::vector<uint32> row(width);
	for (int32 y = 0; y < height; y++) {
		b.GetLineAt(y, 0, width - 1, false, row.data());
		for (int32 x = 0; x < width; x++) {
			ASSERT_EQ(row[x], 0xFF000000u | (uint32)(y << 12) | (uint32)x)
				<< x << "," << y;
		}
	}
}

// A writer holds the bitmap's lock across many runs; what it writes, how the
// frame grows and which blocks it makes must be what the bitmap's own run
// operations give for the same runs, in either colour space.
TEST(QVBitmap, WriterMatchesTheBitmapsOwnRuns)
{
	struct Run {
		int32 y, x, count;
		bool color;		// a colour run, else a pixel array
		uint32 value;	// the colour, or the first pixel of the array
		int32 mode;
	};
	const std::vector<Run> runs = {
		{5, 10, 40, true, kBitmapRed, QV_BITMAP_COPY},
		// Across block borders, onto what is there, in Normal.
		{5, 30, 100, false, 0x80336699u, QV_BITMAP_NORMAL},
		{5, 0, 200, true, 0x40FFFFFFu, QV_BITMAP_NORMAL},
		// A transparent colour still grows the frame and makes blocks.
		{70, 0, 130, true, 0x00000000u, QV_BITMAP_NORMAL},
		// Left of the blocks met so far in a block row, then back up a
		// block row and down again.
		{6, -150, 60, false, 0xFF102030u, QV_BITMAP_COPY},
		{-3, -70, 20, true, kBitmapBlue, QV_BITMAP_COPY},
		{7, 190, 30, false, 0x7F00FF00u, QV_BITMAP_NORMAL},
		// Far to the right and far to the left of everything else.
		{8, 100000, 70, true, kBitmapBlue, QV_BITMAP_COPY},
		{8, -100000, 3, false, 0xFFABCDEFu, QV_BITMAP_COPY},
		// Nothing at all.
		{9, 0, 0, true, kBitmapRed, QV_BITMAP_COPY},
		{9, 0, -4, false, kBitmapRed, QV_BITMAP_COPY},
	};
	auto pixelsOf = [](const Run& run) {
		std::vector<uint32> pixels(std::max(run.count, 0));
		for (size_t i = 0; i < pixels.size(); i++)
			pixels[i] = run.value + uint32(i) * 0x00010203u;
		return pixels;
	};
	for (qv_color_space space : {QV_RGBA_COLOR_SPACE, qv_color_space(4)}) {
		QVBitmap own(nullptr, space);
		QVBitmap written(nullptr, space);
		own.MoveBy(-7, 3);
		written.MoveBy(-7, 3);
		const int32 bpp = own.BytesPerPixel();
		{
			QVBitmapWriter writer(&written);
			for (const Run& run : runs) {
				std::vector<uint32> pixels = pixelsOf(run);
				// Pixel arrays wide enough for 8-byte pixels.
				pixels.resize(pixels.size() * 2);
				if (run.color) {
					own.SetPixelAt(run.y, run.x, run.count, run.value,
						run.mode);
					writer.SetPixelAt(run.y, run.x, run.count, run.value,
						run.mode);
				} else {
					own.SetPixelsAt(run.y, run.x, run.count, pixels.data(),
						run.mode);
					writer.SetPixelsAt(run.y, run.x, run.count,
						pixels.data(), run.mode);
				}
			}
		}
		ASSERT_EQ(written.Frame(), own.Frame()) << space;
		EXPECT_EQ(written.Stat(), own.Stat()) << space;
		const QVRect<int32> frame = own.Frame();
		std::vector<uint8> ownRow, writtenRow;
		for (int32 y = frame.top; y <= frame.bottom; y++) {
			for (int32 x : {-100000, -300, 100000}) {
				ownRow.assign(size_t(300) * bpp, 0);
				writtenRow.assign(ownRow.size(), 0xEE);
				own.GetLineAt(y, x, x + 299, false, ownRow.data());
				written.GetLineAt(y, x, x + 299, false, writtenRow.data());
				ASSERT_EQ(writtenRow, ownRow) << space << " row " << y
					<< " from " << x;
			}
		}
	}
}


// Opaque means stored, inside the frame and of alpha 255, pixel by pixel:
// a missing block, a pixel outside the frame or one translucent pixel
// answers false, across block edges and with an offset.
TEST(QVBitmap, IsOpaqueOnlyWhereEveryPixelIsStoredAndOpaque)
{
	QVBitmap b;
	FillRect(b, QVRect<int32>(-10, -10, 99, 69), kBitmapRed);
	b.SetPixelAt(40, 80, 1, 0xFE00FF00u, QV_BITMAP_COPY);
	struct Case {
		QVRect<int32> rect;
		bool opaque;
	};
	const Case cases[] = {
		{QVRect<int32>(-10, -10, 99, 39), true},
		{QVRect<int32>(60, 41, 99, 69), true},
		{QVRect<int32>(70, 35, 90, 45), false},	// the translucent pixel
		{QVRect<int32>(80, 40, 80, 40), false},
		{QVRect<int32>(-11, 0, 5, 5), false},	// outside the frame
		{QVRect<int32>(0, 60, 5, 70), false},
		{QVRect<int32>(1, 1, -1, -1), false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top
			<< "," << c.rect.right << "," << c.rect.bottom);
		EXPECT_EQ(b.IsOpaque(c.rect), c.opaque);
	}

	// Moved, the same pixels answer at their new place.
	b.MoveBy(100, 0);
	EXPECT_TRUE(b.IsOpaque(QVRect<int32>(90, -10, 199, 39)));
	EXPECT_FALSE(b.IsOpaque(QVRect<int32>(170, 35, 190, 45)));

	// A frame over a block never written: not stored, not opaque.
	QVBitmap sparse;
	FillRect(sparse, QVRect<int32>(0, 0, 63, 9), kBitmapBlue);
	FillRect(sparse, QVRect<int32>(128, 0, 191, 9), kBitmapBlue);
	EXPECT_TRUE(sparse.IsOpaque(QVRect<int32>(0, 0, 63, 9)));
	EXPECT_TRUE(sparse.IsOpaque(QVRect<int32>(128, 0, 191, 9)));
	EXPECT_FALSE(sparse.IsOpaque(QVRect<int32>(0, 0, 191, 9)));
}

// The optimised frame is the box of the pixels with some alpha, whatever
// blocks they lie in: scattered pixels against a full scan of the bitmap.
TEST(QVBitmap, OptimizedFrameIsTheBoxOfTheVisiblePixels)
{
	struct Case {
		std::vector<QVPoint<int32>> visible;
		std::vector<QVPoint<int32>> clear;
	};
	const Case cases[] = {
		{{{5, 5}}, {}},
		{{{-70, 3}, {130, 3}}, {{0, 3}}},
		{{{10, -65}, {63, 64}, {64, 63}}, {{200, 200}}},
		{{{-1, -1}, {0, 0}, {190, 130}}, {{-100, -100}, {250, 250}}},
		{{}, {{1, 1}, {90, 90}}},
	};
	for (const Case& c : cases) {
		QVBitmap b;
		for (QVPoint<int32> p : c.clear)
			b.SetPixelsAt(p.y, p.x, 1, const_cast<uint32*>(&kClear),
				QV_BITMAP_COPY);
		for (QVPoint<int32> p : c.visible)
			b.SetPixelAt(p.y, p.x, 1, kBitmapBlue, QV_BITMAP_COPY);
		QVRect<int32> expected(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
		for (QVPoint<int32> p : c.visible) {
			expected.left = std::min(expected.left, p.x);
			expected.top = std::min(expected.top, p.y);
			expected.right = std::max(expected.right, p.x);
			expected.bottom = std::max(expected.bottom, p.y);
		}
		if (c.visible.empty())
			expected = QVRect<int32>(1, 1, -1, -1);
		b.OptimizeFrame();
		EXPECT_EQ(b.Frame(), expected) << c.visible.size();
	}
}

// A row reader asks for the same blocks for every row of a block row; what
// it reads must follow every change of the blocks in between, however the
// change came. Each case writes rows 0 and 1 of a two-block row, reads row
// 0, changes the bitmap and reads row 1 (same blocks' row), then writes
// row 2 through the same look-up.
TEST(QVBitmap, RowsOfOneBlockRowFollowChangesOfTheBlocks)
{
	constexpr int32 kWidth = 128;
	const std::vector<uint32> red(kWidth, kBitmapRed);
	const std::vector<uint32> blue(kWidth, kBitmapBlue);
	struct Case {
		const char* name;
		// Changes `b` (or puts another bitmap in its place) between the reads;
		// `other` is a second bitmap the reader used meanwhile.
		void (*change)(QVBitmap*& b, QVBitmap& other);
		uint32 left;	// row 1 at x = 0 afterwards
		uint32 right;	// row 1 at x = 64
	} cases[] = {
		{"block removed", [](QVBitmap*& b, QVBitmap&) { b->Clr(1, 0); },
			kBitmapRed, 0},
		{"all blocks removed", [](QVBitmap*& b, QVBitmap&) { b->ClrAll(); },
			0, 0},
		{"block made by another thread",
			[](QVBitmap*& b, QVBitmap&) {
				b->Clr(1, 0);
				uint32 row[kWidth];
				b->GetLineAt(1, 0, kWidth - 1, false, row);
				std::thread([&] {
					b->SetPixelAt(1, 64, 64, kBitmapBlue, QV_BITMAP_COPY);
				}).join();
			},
			kBitmapRed, kBitmapBlue},
		{"assigned another bitmap's blocks",
			[](QVBitmap*& b, QVBitmap& other) { *b = other; }, kBitmapBlue, kBitmapBlue},
		{"destroyed and remade at the same address",
			[](QVBitmap*& b, QVBitmap&) {
				b->~QVBitmap();
				b = new (b) QVBitmap();
				b->SetPixelAt(1, 0, 1, kBitmapBlue, QV_BITMAP_COPY);
			},
			kBitmapBlue, 0},
	};
	for (const Case& c : cases) {
		alignas(QVBitmap) unsigned char storage[sizeof(QVBitmap)];
		QVBitmap* b = new (storage) QVBitmap();
		QVBitmap other;
		for (int32 y = 0; y < 3; y++) {
			b->SetLineAt(const_cast<uint32*>(red.data()), y, 0, kWidth - 1);
			other.SetLineAt(const_cast<uint32*>(blue.data()), y, 0, kWidth - 1);
		}
		std::vector<uint32> row(kWidth);
		b->GetLineAt(0, 0, kWidth - 1, false, row.data());
		other.GetLineAt(0, 0, kWidth - 1, false, row.data());
		c.change(b, other);
		b->GetLineAt(1, 0, kWidth - 1, false, row.data());
		EXPECT_EQ(row[0], c.left) << c.name;
		EXPECT_EQ(row[kWidth - 1], c.right) << c.name;
		b->SetLineAt(const_cast<uint32*>(blue.data()), 2, 0, kWidth - 1);
		b->GetLineAt(2, 0, kWidth - 1, false, row.data());
		EXPECT_EQ(row, blue) << c.name;
		b->~QVBitmap();
	}
}

// A reader that goes between three bitmaps row after row reads each one's
// own pixels, and blocks start on a 64-byte line in every colour space.
TEST(QVBitmap, RowsFromSeveralBitmapsInTurn)
{
	QVBitmap bitmaps[3];
	for (int32 k = 0; k < 3; k++)
		FillRect(bitmaps[k], QVRect<int32>(0, 0, 199, 63), kBitmapRed + k);
	std::vector<uint32> row(200);
	for (int32 y = 0; y < 64; y++) {
		for (int32 k = 0; k < 3; k++) {
			bitmaps[k].GetLineAt(y, 0, 199, false, row.data());
			ASSERT_EQ(row, std::vector<uint32>(200, kBitmapRed + k)) << k << "," << y;
		}
	}
	for (qv_color_space space : {QV_RGBA_COLOR_SPACE, qv_color_space(0),
			qv_color_space(2), qv_color_space(4)}) {
		QVBitmap b(nullptr, space);
		for (int32 bx = 0; bx < 4; bx++) {
			EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Get(bx, 0, true)) % 64, 0u)
				<< space << " block " << bx;
		}
	}
}
