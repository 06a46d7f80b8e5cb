// The raster image: construction in both storages and by both constructors,
// locking, placement, pixel operations, duplicates and the contract checks.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "QVColor.h"
#include "QVRaster.h"
#include "RasterTestHelpers.h"

namespace {

TEST(RasterTest, RasterWithoutPixels)
{
	// The empty frame is an accepted case: it gets no pixel memory and no construction lock, yet
	// IsValid stays true. That separates it from the refused frames in OversizedFramesAreRefused,
	// which also have null Bits but report not valid.
	QVRaster r(QVRect<int32>(0, 0, -1, -1));
	EXPECT_EQ(r.Bits(), nullptr);
	EXPECT_EQ(r.BitsLength(), 0);
	EXPECT_EQ(r.BytesPerRow(), 0);
	EXPECT_FALSE(r.IsLocked());
	EXPECT_TRUE(r.IsValid());
	// Nothing is ever inside it.
	r.FillRect(-100, -100, 100, 100);
	r.PutPixel(0, 0);
	r.InitEmpty();
	r.FillAlpha(3);
	r.SwapEndian();
	r.ResetOptmizedFrame();
}

TEST(RasterTest, MemoryRaster)
{
	QVRaster r(QVRect<int32>(0, 0, 2, 1));
	// Three pixels of 4 bytes make a row of 12, and two rows make 24.
	EXPECT_EQ(r.BytesPerRow(), 12);
	EXPECT_EQ(r.BitsLength(), 24);
	EXPECT_EQ(r.BytesPerPixel(), 4);
	EXPECT_EQ(r.Width(), 3);
	EXPECT_EQ(r.Height(), 2);
	EXPECT_EQ(r.Native(), kRasterInMemory);
	EXPECT_EQ(r.GetBBitmap(), nullptr);
	const uint8* bytes = static_cast<const uint8*>(r.Bits());
	for (int32 i = 0; i < r.BitsLength(); i++)
		EXPECT_EQ(bytes[i], 0);
	// The construction lock.
	EXPECT_TRUE(r.IsLocked());
	// The construction lock counts as one ordinary Lock, so a single Unlock releases it. The Lock
	// below puts the count back to what the constructor left.
	r.Unlock();
	EXPECT_FALSE(r.IsLocked());
	r.Lock();
	EXPECT_EQ(r.HighColor(), 0xFFFFFFFFu);
	EXPECT_EQ(r.LowColor(), 0u);
	EXPECT_EQ(r.DrawingMode(), QV_MODE_OVER);
	// A right edge left of the left edge stands for "no optimized frame"; a new raster starts with
	// that value until ResetOptmizedFrame finds something.
	EXPECT_EQ(r.OptimizedFrame(), QVRect<int32>(1, 1, -1, -1));
}

TEST(RasterTest, StoragesAndConstructors)
{
	// Storage 3 is kept as a memory raster.
	QVRaster three(QVRect<int32>(0, 0, 1, 1), "x", QV_RGBA_COLOR_SPACE,
		qv_raster_native(3));
	// The value 3 is folded into kRasterInMemory, construction lock included. Other unknown values
	// are not: ContractChecksNameTheCondition expects 7 to abort.
	EXPECT_EQ(three.Native(), kRasterInMemory);
	EXPECT_TRUE(three.IsLocked());

	// A raster for the platform to draw starts unlocked.
	QVRaster bitmap(QVRect<int32>(0, 0, 3, 2), "b", QV_RGBA_COLOR_SPACE,
		kRasterBBitmap);
	EXPECT_EQ(bitmap.Native(), kRasterBBitmap);
	EXPECT_FALSE(bitmap.IsLocked());
	EXPECT_EQ(bitmap.BytesPerRow(), 16);
	EXPECT_NE(bitmap.Bits(), nullptr);

	// The earlier constructor takes no construction lock.
	QVRaster earlier(QVRect<int32>(0, 0, 3, 2), nullptr, QV_RGBA_COLOR_SPACE,
		false);
	// The bool picks the storage: false gives memory, true gives a platform bitmap.
	EXPECT_EQ(earlier.Native(), kRasterInMemory);
	EXPECT_FALSE(earlier.IsLocked());
	QVRaster earlierBitmap(QVRect<int32>(0, 0, 3, 2), nullptr,
		QV_RGBA_COLOR_SPACE, true);
	EXPECT_EQ(earlierBitmap.Native(), kRasterBBitmap);

	// Bytes per pixel follow the colour space.
	const struct { int32 space; int32 bytes; } spaces[] = {
		{0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {9, 4}, {-2, 4}};
	// The spaces 9 and -2 show that values outside the small set fall back to 4 bytes. The frame
	// is five pixels wide, so space 0 gives a row of 5 bytes and space 4 one of 40; memory rows
	// are not padded to a multiple of four.
	for (const auto& s : spaces) {
		QVRaster r(QVRect<int32>(0, 0, 4, 0), nullptr,
			qv_color_space(s.space));
		EXPECT_EQ(r.BytesPerPixel(), s.bytes) << s.space;
		EXPECT_EQ(r.BytesPerRow(), 5 * s.bytes) << s.space;
	}
}

TEST(RasterTest, NamesAndPlacement)
{
	QVRaster unnamed(QVRect<int32>(0, 0, 0, 0));
	// A null name and an empty one both end up as the default name.
	EXPECT_STREQ(unnamed.Name(), "QVRaster");
	QVRaster empty(QVRect<int32>(0, 0, 0, 0), "");
	EXPECT_STREQ(empty.Name(), "QVRaster");
	QVRaster named(QVRect<int32>(10, 20, 29, 39), "pic");
	EXPECT_STREQ(named.Name(), "pic");
	// Bounds is the frame moved to (0, 0), so the right edge is 29 - 10 = 19.
	EXPECT_EQ(named.Bounds(), QVRect<int32>(0, 0, 19, 19));
	EXPECT_EQ(named.Origin(), QVPoint<int32>(10, 20));
	named.OffsetTo(0, 0);
	EXPECT_EQ(named.Frame(), QVRect<int32>(0, 0, 19, 19));
	named.OffsetBy(QVPoint<int32>(-3, 4));
	EXPECT_EQ(named.Frame(), QVRect<int32>(-3, 4, 16, 23));

	QVRaster invalid(QVRect<int32>(5, 5, 4, 4));
	// With right 4 below left 5 the frame is invalid, and both moves must leave it untouched.
	invalid.OffsetBy(10, 10);
	invalid.OffsetTo(0, 0);
	EXPECT_EQ(invalid.Frame(), QVRect<int32>(5, 5, 4, 4));
}

TEST(RasterTest, OptimizedFrameFollowsTheRaster)
{
	QVRaster r(QVRect<int32>(10, 10, 19, 19));
	r.ResetOptmizedFrame();
	EXPECT_EQ(r.OptimizedFrame(), QVRect<int32>(1, 1, -1, -1));
	// Alpha 1 with no colour at all is enough for a pixel to count.
	set_pixel(r, 13, 17, 0x01000000u);
	r.ResetOptmizedFrame();
	EXPECT_EQ(r.OptimizedFrame(), QVRect<int32>(13, 17, 13, 17));
	set_pixel(r, 11, 12, 0xFF000000u);
	set_pixel(r, 18, 11, 0xFF000000u);
	r.ResetOptmizedFrame();
	// The result is the smallest rectangle around (13, 17), (11, 12) and (18, 11): left and top
	// 11, right 18, bottom 17.
	EXPECT_EQ(r.OptimizedFrame(), QVRect<int32>(11, 11, 18, 17));
	r.OffsetBy(5, -5);
	// Moving the raster shifts the stored rectangle without another reset: 11 + 5 = 16 and 11 - 5
	// = 6 for the left-top corner.
	EXPECT_EQ(r.OptimizedFrame(), QVRect<int32>(16, 6, 23, 12));
}

TEST(RasterTest, Colours)
{
	QVRaster r(QVRect<int32>(0, 0, 0, 0));
	r.SetHighColor(255, 0, 0, 128);
	// Colours are packed with alpha in the top byte, then red, green and blue: alpha 128 becomes
	// 0x80 and red 255 becomes 0xFF.
	EXPECT_EQ(r.HighColor(), 0x80FF0000u);
	r.SetLowColor(qv_color(1, 2, 3, 4));
	EXPECT_EQ(r.LowColor(), 0x04010203u);
	r.SetHighColor(qv_color(10, 20, 30, 255));
	EXPECT_EQ(r.HighColor(), 0xFF0A141Eu);
}

TEST(RasterTest, PixelOperations)
{
	QVRaster r(QVRect<int32>(0, 0, 1, 1));
	set_pixel(r, 0, 0, 0xAA112233u);
	set_pixel(r, 1, 1, 0x01020304u);
	// Only the top byte of each pixel is replaced, so 0xAA112233 keeps its 0x112233.
	r.FillAlpha(0);
	EXPECT_EQ(pixel(r, 0, 0), 0x00112233u);
	EXPECT_EQ(pixel(r, 1, 1), 0x00020304u);

	r.SwapEndian();
	EXPECT_EQ(pixel(r, 0, 0), 0x33221100u);
	r.SwapEndian();
	EXPECT_EQ(pixel(r, 0, 0), 0x00112233u);
	EXPECT_EQ(pixel(r, 1, 1), 0x00020304u);

	// This works here because the raster still holds its construction lock; the raster below is
	// built without one and keeps its zeroed pixels.
	r.InitEmpty();
	EXPECT_EQ(pixel(r, 1, 0), 0xFFFFFFFFu);
	// Not while unlocked.
	QVRaster unlocked(QVRect<int32>(0, 0, 1, 1), nullptr,
		QV_RGBA_COLOR_SPACE, false);
	unlocked.InitEmpty();
	EXPECT_EQ(pixel(unlocked, 1, 0), 0u);

	// FillAlpha leaves eight-byte pixels alone; SwapEndian swaps 16-bit units.
	QVRaster wide(QVRect<int32>(0, 0, 0, 0), nullptr, qv_color_space(4));
	// Byte 3 is where a little-endian 32-bit pixel keeps its alpha, so a FillAlpha that treated
	// this buffer as 4-byte pixels would clear the 7.
	static_cast<uint8*>(wide.Bits())[3] = 7;
	wide.FillAlpha(0);
	EXPECT_EQ(static_cast<uint8*>(wide.Bits())[3], 7);
	QVRaster half(QVRect<int32>(0, 0, 1, 0), nullptr, qv_color_space(2));
	uint8* h = static_cast<uint8*>(half.Bits());
	h[0] = 1; h[1] = 2; h[2] = 3; h[3] = 4;
	half.SwapEndian();
	// Each pair is swapped on its own: 1, 2, 3, 4 becomes 2, 1, 4, 3.
	EXPECT_EQ(h[0], 2);
	EXPECT_EQ(h[1], 1);
	EXPECT_EQ(h[3], 3);
}

TEST(RasterTest, CopyFromCopiesTheOverlap)
{
	QVRaster source(QVRect<int32>(0, 0, 3, 3));
	// The pixels are numbered 1 to 16, so each is distinct and none can be mistaken for an
	// untouched zero.
	for (int32 y = 0; y < 4; y++)
		for (int32 x = 0; x < 4; x++)
			set_pixel(source, x, y, uint32(y * 4 + x + 1));
	// The target is narrower and taller than the source, so the overlap is 2 x 4 pixels. Rows are
	// 16 bytes in the source and 8 in the target, so each side needs its own step: (1, 3) must
	// receive 14, while rows 4 and 5 stay 0.
	QVRaster target(QVRect<int32>(0, 0, 1, 5));
	target.CopyFrom(&source);
	for (int32 y = 0; y < 6; y++) {
		for (int32 x = 0; x < 2; x++) {
			EXPECT_EQ(pixel(target, x, y), y < 4 ? uint32(y * 4 + x + 1) : 0u)
				<< x << "," << y;
		}
	}
	target.CopyFrom(nullptr);
}

TEST(RasterTest, DuplicateRaster)
{
	QVRaster bitmap(QVRect<int32>(2, 3, 4, 5), "dup", QV_RGBA_COLOR_SPACE,
		kRasterBBitmap);
	set_pixel(bitmap, 3, 4, 0x11223344u);
	bitmap.SetHighColor(1, 2, 3, 4);
	bitmap.SetDrawingMode(QV_MODE_ADD);

	std::unique_ptr<QVRaster> same(bitmap.DuplicateRaster());
	ASSERT_NE(same, nullptr);
	EXPECT_EQ(same->Native(), kRasterBBitmap);
	EXPECT_FALSE(same->IsLocked());
	EXPECT_STREQ(same->Name(), "dup");
	EXPECT_EQ(pixel(*same, 3, 4), 0x11223344u);
	// Pixels, frame and name are carried over, but the drawing state is not: the duplicate starts
	// with the default colour and mode, whatever was set on the source.
	EXPECT_EQ(same->HighColor(), 0xFFFFFFFFu);
	EXPECT_EQ(same->DrawingMode(), QV_MODE_OVER);

	std::unique_ptr<QVRaster> memory(bitmap.DuplicateRaster(kRasterInMemory));
	ASSERT_NE(memory, nullptr);
	EXPECT_EQ(memory->Native(), kRasterInMemory);
	EXPECT_TRUE(memory->IsLocked());
	EXPECT_EQ(memory->Frame(), bitmap.Frame());
	// One comparison over the whole block is enough because both storages use the same row length
	// here, 3 * 4 = 12 bytes.
	EXPECT_EQ(std::memcmp(memory->Bits(), bitmap.Bits(), bitmap.BitsLength()),
		0);

	// The earlier form builds with the earlier constructor: no lock.
	std::unique_ptr<QVRaster> earlier(bitmap.DuplicateRaster(
		kEQVRasterInMemory));
	ASSERT_NE(earlier, nullptr);
	EXPECT_EQ(earlier->Native(), kRasterInMemory);
	EXPECT_FALSE(earlier->IsLocked());
	EXPECT_EQ(pixel(*earlier, 3, 4), 0x11223344u);
	std::unique_ptr<QVRaster> kept(memory->DuplicateRaster(
		EQVRasterNativess(0)));
	EXPECT_EQ(kept->Native(), kRasterInMemory);
	std::unique_ptr<QVRaster> toBitmap(memory->DuplicateRaster(
		kEQVRasterBBitmap));
	EXPECT_EQ(toBitmap->Native(), kRasterBBitmap);
}

// Frames whose pixel memory cannot be addressed with 32-bit lengths are
// refused: the raster is marked not valid instead of wrapping its sizes.
TEST(RasterTest, OversizedFramesAreRefused)
{
	// The first frame needs 100000 * 100000 * 4 bytes. The next two span 2^32 pixels in one
	// direction, which would wrap to 0 in 32 bits. The last has a width that fits, but its single
	// row takes 600000001 * 4 = 2400000004 bytes, above INT32_MAX.
	const QVRect<int32> frames[] = {
		QVRect<int32>(0, 0, 99999, 99999),
		QVRect<int32>(INT32_MIN, 0, INT32_MAX, 0),
		QVRect<int32>(0, INT32_MIN, 0, INT32_MAX),
		QVRect<int32>(0, 0, 600000000, 0),
	};
	for (const QVRect<int32>& frame : frames) {
		QVRaster r(frame);
		EXPECT_FALSE(r.IsValid());
		EXPECT_EQ(r.Bits(), nullptr);
		EXPECT_EQ(r.BitsLength(), 0);
		// These coordinates lie inside the requested frame, so the calls must cope with missing
		// pixel memory, not merely clip.
		r.FillRect(0, 0, 10, 10);
		r.PutPixel(0, 0);
		r.StrokeLine(0, 0, 5, 3);
		EXPECT_EQ(r.DuplicateRaster(), nullptr);
		EXPECT_EQ(r.DuplicateRaster(kEQVRasterInMemory), nullptr);
	}
}

TEST(RasterTest, PrintToStream)
{
	QVRaster named(QVRect<int32>(0, 0, 1, 2), "n");
	testing::internal::CaptureStdout();
	named.PrintToStream("t");
	// Width and height count both edge pixels, so edges 0 and 1 print as a width of 2.
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"QVRaster n, t\nQVRect  Frame for QVRaster:\n    l:0.00 | t:0.00 |"
		" r:1.00 | b:2.00 | w:2.00 | h:3.00\n");
	QVRaster unnamed(QVRect<int32>(0, 0, -1, -1));
	testing::internal::CaptureStdout();
	unnamed.PrintToStream();
	const std::string out = testing::internal::GetCapturedStdout();
	// The 29 characters are the 19 of the first line with its newline plus the 10 of "Invalid QV".
	// An unnamed raster prints 'no name' here although Name() returns "QVRaster".
	EXPECT_EQ(out.substr(0, 29), "QVRaster 'no name'\nInvalid QV");
}

using RasterDeathTest = testing::Test;

TEST_F(RasterDeathTest, ContractChecksNameTheCondition)
{
	// In this style the child process runs the test binary afresh instead of continuing from the
	// fork, so it must be set before the first EXPECT_DEATH.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// A bitmap raster starts unlocked, so this one Lock leaves the count at 1 when the destructor
	// checks it. The pattern only has to occur somewhere in the child's error output.
	EXPECT_DEATH({
		QVRaster* r = new QVRaster(QVRect<int32>(0, 0, 1, 1), nullptr,
			QV_RGBA_COLOR_SPACE, kRasterBBitmap);
		r->Lock();
		delete r;
	}, "_lock_count == 0");
	// Built without a construction lock, the raster has a count of 0, so the first Unlock already
	// breaks the rule that each Unlock needs a Lock.
	EXPECT_DEATH({
		QVRaster r(QVRect<int32>(0, 0, 1, 1), nullptr, QV_RGBA_COLOR_SPACE,
			false);
		r.Unlock();
	}, "_lock_count > 0");
	EXPECT_DEATH(QVRaster(QVRect<int32>(0, 0, 1, 1), nullptr,
		QV_RGBA_COLOR_SPACE, kRasterNativeDontChange),
		"_native != kRasterNativeDontChange");
	// Colour space 0 is accepted for memory rasters, as StoragesAndConstructors shows; it is the
	// bitmap storage that insists on QV_RGBA_COLOR_SPACE.
	EXPECT_DEATH(QVRaster(QVRect<int32>(0, 0, 1, 1), nullptr,
		qv_color_space(0), kRasterBBitmap),
		"_color_space == QV_RGBA_COLOR_SPACE");
	EXPECT_DEATH(QVRaster(QVRect<int32>(0, 0, 1, 1), nullptr,
		QV_RGBA_COLOR_SPACE, qv_raster_native(7)), "0");
}

}	// namespace
