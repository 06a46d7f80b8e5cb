// Rasters backed by a platform bitmap: the bitmap made for kRasterBBitmap
// storage, wrapping a bitmap the caller made, archives of both storages,
// duplicates and scaled copies in that storage, and bitmaps that cannot back
// a raster.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "RasterTestHelpers.h"

namespace {

// The pixel at (x, y) counted from the bitmap's own left-top corner.
uint32 bitmap_pixel(const BBitmap* b, int32 x, int32 y)
{
	const uint8* row = static_cast<const uint8*>(b->Bits())
		+ y * b->BytesPerRow();
	uint32 p;
	std::memcpy(&p, row + x * 4, 4);
	return p;
}

void set_bitmap_pixel(BBitmap* b, int32 x, int32 y, uint32 value)
{
	uint8* row = static_cast<uint8*>(b->Bits()) + y * b->BytesPerRow();
	std::memcpy(row + x * 4, &value, 4);
}

// Every pixel of the raster equals the one at the same place in its bitmap.
void expect_bitmap_matches(const QVRaster& r)
{
	const BBitmap* b = r.GetBBitmap();
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->Bounds(), BRect(0, 0, r.Width() - 1, r.Height() - 1));
	for (int32 y = 0; y < r.Height(); y++) {
		for (int32 x = 0; x < r.Width(); x++) {
			EXPECT_EQ(bitmap_pixel(b, x, y),
				pixel(r, r.Frame().left + x, r.Frame().top + y))
				<< x << "," << y;
		}
	}
}

TEST(RasterBitmapTest, BitmapStorageDrawsIntoItsBitmap)
{
	QVRaster r(QVRect<int32>(10, 20, 14, 22), "b", QV_RGBA_COLOR_SPACE,
		kRasterBBitmap);
	ASSERT_TRUE(r.IsValid());
	BBitmap* bitmap = r.GetBBitmap();
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 4, 2));
	// The raster's pixels are the bitmap's.
	EXPECT_EQ(r.Bits(), bitmap->Bits());
	EXPECT_EQ(r.BytesPerRow(), bitmap->BytesPerRow());
	EXPECT_EQ(r.BytesPerRow(), 20);
	EXPECT_EQ(r.BitsLength(), 60);
	EXPECT_EQ(r.Frame(), QVRect<int32>(10, 20, 14, 22));
	EXPECT_FALSE(r.IsLocked());

	r.SetHighColor(1, 2, 3, 255);
	r.SetDrawingMode(QV_MODE_NORMAL);
	r.FillRect(11, 21, 12, 21);
	EXPECT_EQ(bitmap_pixel(bitmap, 1, 1), 0xFF010203u);
	EXPECT_EQ(bitmap_pixel(bitmap, 3, 1), 0u);
	expect_bitmap_matches(r);

	// InitEmpty works only between the caller's Lock and Unlock.
	r.InitEmpty();
	EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), 0u);
	r.Lock();
	r.InitEmpty();
	r.Unlock();
	EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), 0xFFFFFFFFu);

	// The earlier constructor asks for the same storage with true.
	QVRaster earlier(QVRect<int32>(0, 0, 1, 1), nullptr, QV_RGBA_COLOR_SPACE,
		true);
	ASSERT_NE(earlier.GetBBitmap(), nullptr);
	EXPECT_EQ(earlier.Bits(), earlier.GetBBitmap()->Bits());
}

TEST(RasterBitmapTest, WrappingTakesTheBitmapOver)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 3, 1), B_RGB32);
	set_bitmap_pixel(bitmap, 2, 1, 0x80112233u);
	// Deleting the raster deletes the bitmap; the sanitizer's leak check
	// would report it otherwise.
	std::unique_ptr<QVRaster> r(new QVRaster(bitmap, "wrapped"));
	EXPECT_TRUE(r->IsValid());
	EXPECT_EQ(r->GetBBitmap(), bitmap);
	EXPECT_EQ(r->Bits(), bitmap->Bits());
	EXPECT_EQ(r->Frame(), QVRect<int32>(0, 0, 3, 1));
	EXPECT_EQ(r->Native(), kRasterBBitmap);
	EXPECT_EQ(r->ColorSpace(), QV_RGBA_COLOR_SPACE);
	EXPECT_EQ(r->BytesPerPixel(), 4);
	EXPECT_EQ(r->BytesPerRow(), 16);
	EXPECT_FALSE(r->IsLocked());
	EXPECT_STREQ(r->Name(), "wrapped");
	EXPECT_EQ(pixel(*r, 2, 1), 0x80112233u);

	QVRaster nameless(new BBitmap(BRect(0, 0, 0, 0), B_RGBA32));
	EXPECT_STREQ(nameless.Name(), "QVRaster");
	EXPECT_EQ(nameless.Frame(), QVRect<int32>(0, 0, 0, 0));
}

// Bitmaps that cannot back a raster give a raster without pixels; the raster
// still takes them over.
TEST(RasterBitmapTest, UnusableBitmapsGiveNoPixels)
{
	BBitmap* const bitmaps[] = {
		nullptr,
		new BBitmap(BRect(0, 0, 7, 3), B_CMAP8),	// rows of one byte a pixel
		new BBitmap(BRect(0, 0, -1, -1), B_RGB32),	// failed to initialise
	};
	for (BBitmap* bitmap : bitmaps) {
		QVRaster r(bitmap);
		EXPECT_FALSE(r.IsValid());
		EXPECT_EQ(r.Bits(), nullptr);
		EXPECT_EQ(r.BitsLength(), 0);
		EXPECT_EQ(r.Frame(), QVRect<int32>(1, 1, -1, -1));
		r.FillRect(0, 0, 10, 10);
		r.FillAlpha(0);
		r.SwapEndian();
		// A duplicate of a raster without a frame has no pixels either.
		std::unique_ptr<QVRaster> copy(r.DuplicateRaster());
		if (copy != nullptr) {
			EXPECT_EQ(copy->Bits(), nullptr);
		}
	}
}

TEST(RasterBitmapTest, ArchiveRoundTripsOfBothStorages)
{
	for (qv_raster_native native : {kRasterInMemory, kRasterBBitmap}) {
		QVRaster source(QVRect<int32>(-2, 5, 1, 7), "round", QV_RGBA_COLOR_SPACE,
			native);
		uint32* words = static_cast<uint32*>(source.Bits());
		for (int32 i = 0; i < source.BitsLength() / 4; i++)
			words[i] = 0x01020304u * uint32(i + 1);
		QVMessage archive;
		source.Archive(&archive);
		const void* data = nullptr;
		int32 size = 0;
		ASSERT_TRUE(archive.FindData("QVRaster::_data", four_cc("RAWT"),
			&data, &size));
		EXPECT_EQ(size, 4 * 3 * 4);

		QVRaster back(&archive);
		EXPECT_EQ(back.Native(), native) << native;
		EXPECT_EQ(back.Frame(), source.Frame());
		EXPECT_STREQ(back.Name(), "round");
		EXPECT_EQ(back.IsLocked(), native == kRasterInMemory);
		ASSERT_EQ(back.BitsLength(), source.BitsLength());
		EXPECT_EQ(std::memcmp(back.Bits(), source.Bits(),
			size_t(source.BitsLength())), 0);
		if (native == kRasterBBitmap)
			expect_bitmap_matches(back);
		else
			EXPECT_EQ(back.GetBBitmap(), nullptr);
	}
}

// A wrapped bitmap whose rows are padded archives its rows without the
// padding, as the archive's pixel bytes are laid out.
TEST(RasterBitmapTest, PaddedBitmapArchivesPackedRows)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 1, 1), 0, B_RGB32, 12);
	ASSERT_EQ(bitmap->BytesPerRow(), 12);
	set_bitmap_pixel(bitmap, 0, 0, 0xA1u);
	set_bitmap_pixel(bitmap, 1, 0, 0xA2u);
	set_bitmap_pixel(bitmap, 0, 1, 0xB1u);
	set_bitmap_pixel(bitmap, 1, 1, 0xB2u);
	QVRaster r(bitmap);
	ASSERT_TRUE(r.IsValid());
	EXPECT_EQ(r.BytesPerRow(), 12);
	QVMessage archive;
	r.Archive(&archive);
	const void* data = nullptr;
	int32 size = 0;
	ASSERT_TRUE(archive.FindData("QVRaster::_data", four_cc("RAWT"), &data,
		&size));
	ASSERT_EQ(size, 16);
	const uint32 expected[4] = {0xA1u, 0xA2u, 0xB1u, 0xB2u};
	EXPECT_EQ(std::memcmp(data, expected, 16), 0);

	QVRaster back(&archive);
	EXPECT_EQ(back.Native(), kRasterBBitmap);
	EXPECT_EQ(pixel(back, 1, 1), 0xB2u);
	expect_bitmap_matches(back);
}

TEST(RasterBitmapTest, DuplicatesAndScaledCopiesHaveTheirOwnBitmap)
{
	QVRaster source(QVRect<int32>(3, 3, 6, 5), "dup", QV_RGBA_COLOR_SPACE,
		kRasterBBitmap);
	uint32* words = static_cast<uint32*>(source.Bits());
	for (int32 i = 0; i < source.BitsLength() / 4; i++)
		words[i] = 0xFF000000u | uint32(i * 0x0A0B0C);

	std::unique_ptr<QVRaster> same(source.DuplicateRaster());
	ASSERT_NE(same, nullptr);
	ASSERT_NE(same->GetBBitmap(), nullptr);
	EXPECT_NE(same->GetBBitmap(), source.GetBBitmap());
	EXPECT_EQ(same->Frame(), source.Frame());
	EXPECT_EQ(std::memcmp(same->Bits(), source.Bits(),
		size_t(source.BitsLength())), 0);
	expect_bitmap_matches(*same);

	std::unique_ptr<QVRaster> earlier(source.DuplicateRaster(
		kEQVRasterDontChange));
	ASSERT_NE(earlier, nullptr);
	EXPECT_FALSE(earlier->IsLocked());
	expect_bitmap_matches(*earlier);

	std::unique_ptr<QVRaster> memory(source.DuplicateRaster(kRasterInMemory));
	ASSERT_NE(memory, nullptr);
	EXPECT_EQ(memory->GetBBitmap(), nullptr);
	EXPECT_EQ(std::memcmp(memory->Bits(), source.Bits(),
		size_t(source.BitsLength())), 0);

	// A memory raster duplicated into a bitmap.
	std::unique_ptr<QVRaster> toBitmap(memory->DuplicateRaster(
		kRasterBBitmap));
	ASSERT_NE(toBitmap, nullptr);
	expect_bitmap_matches(*toBitmap);
	EXPECT_EQ(pixel(*toBitmap, 6, 5), pixel(source, 6, 5));

	// Scaled copies in bitmap storage, same size and twice the size.
	std::unique_ptr<QVRaster> copy(source.CreateScaled(
		QVRect<int32>(0, 0, 3, 2), false, kRasterBBitmap));
	ASSERT_NE(copy, nullptr);
	EXPECT_FALSE(copy->IsLocked());
	expect_bitmap_matches(*copy);
	EXPECT_EQ(pixel(*copy, 3, 2), pixel(source, 6, 5));
	std::unique_ptr<QVRaster> bigger(source.CreateScaled(
		QVRect<int32>(0, 0, 7, 5), false, kRasterBBitmap));
	ASSERT_NE(bigger, nullptr);
	expect_bitmap_matches(*bigger);
	EXPECT_EQ(pixel(*bigger, 7, 5), pixel(source, 6, 5));
	EXPECT_EQ(pixel(*bigger, 0, 0), pixel(source, 3, 3));
}

}	// namespace
