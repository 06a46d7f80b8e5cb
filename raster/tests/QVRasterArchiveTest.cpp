// The archived form of a raster: the exact items and bytes (against a golden
// flat message), round trips in both storages, archives of the earlier
// library, and malformed archives, which must give a raster without pixels
// and never stop the program.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QVMessage.h"
#include "QVRaster.h"
#include "RasterTestHelpers.h"

namespace {

std::vector<uint8> read_file(const char* path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(in),
		std::istreambuf_iterator<char>());
}

// A nameless 2 x 1 raster: opaque blue, then half-transparent white.
std::unique_ptr<QVRaster> two_pixels(qv_raster_native native = kRasterInMemory)
{
	std::unique_ptr<QVRaster> r(new QVRaster(QVRect<int32>(0, 0, 1, 0),
		nullptr, QV_RGBA_COLOR_SPACE, native));
	set_pixel(*r, 0, 0, 0xFF0000FFu);
	set_pixel(*r, 1, 0, 0x80FFFFFFu);
	return r;
}

const char* const kGolden = "tests/data/nameless-2x1-raster.flat";

TEST(RasterArchiveTest, ItemsOfANamelessRaster)
{
	std::unique_ptr<QVRaster> r = two_pixels();
	QVMessage archive;
	r->Archive(&archive);

	const char* names[] = {"QVRaster::_frame", "QVRaster::_color_space",
		"QVRaster::_native", "QVRaster::_data"};
	const uint32 types[] = {four_cc("RECT"), four_cc("SI32"), four_cc("SI32"),
		four_cc("RAWT")};
	for (int32 i = 0; i < 4; i++) {
		char* name = nullptr;
		uint32 type = 0;
		int32 count = 0;
		ASSERT_TRUE(archive.GetInfo(four_cc("ANYT"), i, &name, &type, &count));
		EXPECT_STREQ(name, names[i]);
		EXPECT_EQ(type, types[i]);
		EXPECT_EQ(count, 4);
	}
	int32 value = 0;
	EXPECT_TRUE(archive.FindInt32("QVRaster::_color_space", &value));
	EXPECT_EQ(value, 3);
	EXPECT_TRUE(archive.FindInt32("QVRaster::_native", &value));
	EXPECT_EQ(value, 2);
	const void* data = nullptr;
	int32 size = 0;
	ASSERT_TRUE(archive.FindData("QVRaster::_data", four_cc("RAWT"), &data,
		&size));
	const uint8 expected[] = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
	ASSERT_EQ(size, 8);
	EXPECT_EQ(std::memcmp(data, expected, 8), 0);
}

TEST(RasterArchiveTest, FlatFormMatchesTheGoldenFile)
{
	std::unique_ptr<QVRaster> r = two_pixels();
	QVMessage archive;
	r->Archive(&archive);
	std::vector<uint8> flat(size_t(archive.FlattenedSize()));
	int32 written = 0;
	ASSERT_TRUE(archive.Flatten(flat.data(), &written));
	EXPECT_EQ(flat, read_file(kGolden));
}

TEST(RasterArchiveTest, GoldenFileReadsBack)
{
	const std::vector<uint8> golden = read_file(kGolden);
	ASSERT_FALSE(golden.empty());
	QVMessage archive(golden.data(), int32(golden.size()));
	QVRaster r(&archive);
	EXPECT_TRUE(r.IsValid());
	EXPECT_EQ(r.Frame(), QVRect<int32>(0, 0, 1, 0));
	EXPECT_EQ(r.ColorSpace(), QV_RGBA_COLOR_SPACE);
	EXPECT_EQ(r.Native(), kRasterInMemory);
	EXPECT_STREQ(r.Name(), "QVRaster");
	EXPECT_EQ(pixel(r, 0, 0), 0xFF0000FFu);
	EXPECT_EQ(pixel(r, 1, 0), 0x80FFFFFFu);
	EXPECT_EQ(r.HighColor(), 0xFFFFFFFFu);
	EXPECT_EQ(r.LowColor(), 0u);
	EXPECT_EQ(r.DrawingMode(), QV_MODE_OVER);
	EXPECT_EQ(r.OptimizedFrame(), QVRect<int32>(1, 1, -1, -1));
	EXPECT_TRUE(r.IsLocked());
}

TEST(RasterArchiveTest, RoundTrips)
{
	// A named system-bitmap raster reads back in the same storage.
	std::unique_ptr<QVRaster> bitmap = two_pixels(kRasterBBitmap);
	QVMessage archive;
	bitmap->Archive(&archive);
	QVRaster back(&archive);
	EXPECT_EQ(back.Native(), kRasterBBitmap);
	EXPECT_FALSE(back.IsLocked());
	EXPECT_EQ(pixel(back, 1, 0), 0x80FFFFFFu);

	// An empty name is kept by the reader.
	QVMessage named;
	named.AddString("QVRaster::_name", "");
	named.AddRect("QVRaster::_frame", QVRect<int32>(3, 4, 5, 6));
	QVRaster emptyName(&named);
	EXPECT_STREQ(emptyName.Name(), "");
	EXPECT_EQ(emptyName.Frame(), QVRect<int32>(3, 4, 5, 6));
	EXPECT_EQ(emptyName.BitsLength(), 36);

	// A raster without pixels archives frame, space and storage only.
	QVRaster none(QVRect<int32>(0, 0, -1, -1), "none");
	QVMessage noData;
	none.Archive(&noData);
	EXPECT_TRUE(noData.HasRect("QVRaster::_frame"));
	EXPECT_TRUE(noData.HasInt32("QVRaster::_native"));
	EXPECT_FALSE(noData.HasData("QVRaster::_data", four_cc("ANYT"), 0));
	QVRaster noneBack(&noData);
	EXPECT_STREQ(noneBack.Name(), "none");
	EXPECT_EQ(noneBack.Bits(), nullptr);
}

TEST(RasterArchiveTest, ArchiveOfTheEarlierLibrary)
{
	// No storage item: a memory raster.
	QVMessage archive;
	archive.AddRect("QVRaster::_frame", QVRect<double>(0, 0, 1, 0));
	archive.AddInt32("QVRaster::_color_space", 3);
	const uint8 bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
	archive.AddData("QVRaster::_data", four_cc("RAWT"), bytes, 8);
	QVRaster r(&archive);
	EXPECT_EQ(r.Native(), kRasterInMemory);
	EXPECT_EQ(pixel(r, 1, 0), 0x08070605u);
}

TEST(RasterArchiveTest, ShortAndLongData)
{
	const uint8 bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	QVMessage shortArchive;
	shortArchive.AddRect("QVRaster::_frame", QVRect<int32>(0, 0, 1, 0));
	shortArchive.AddData("QVRaster::_data", four_cc("RAWT"), bytes, 5);
	QVRaster shortRaster(&shortArchive);
	EXPECT_EQ(pixel(shortRaster, 0, 0), 0x04030201u);
	EXPECT_EQ(pixel(shortRaster, 1, 0), 0x00000005u);

	QVMessage longArchive;
	longArchive.AddRect("QVRaster::_frame", QVRect<int32>(0, 0, 1, 0));
	longArchive.AddData("QVRaster::_data", four_cc("RAWT"), bytes, 12);
	QVRaster longRaster(&longArchive);
	EXPECT_EQ(longRaster.BitsLength(), 8);
	EXPECT_EQ(pixel(longRaster, 1, 0), 0x08070605u);

	QVMessage emptyData;
	emptyData.AddRect("QVRaster::_frame", QVRect<int32>(0, 0, 1, 0));
	emptyData.AddData("QVRaster::_data", four_cc("RAWT"), bytes, 0);
	QVRaster emptyRaster(&emptyData);
	EXPECT_EQ(pixel(emptyRaster, 0, 0), 0u);
}

// Archives the library never writes: each gives a usable raster or one
// without pixels, and none stops the program.
TEST(RasterArchiveTest, MalformedArchives)
{
	QVRaster nothing(static_cast<QVMessage*>(nullptr));
	EXPECT_EQ(nothing.Bits(), nullptr);

	// Mistyped items count as missing.
	QVMessage mistyped;
	mistyped.AddInt32("QVRaster::_frame", 5);
	mistyped.AddString("QVRaster::_color_space", "3");
	mistyped.AddData("QVRaster::_data", four_cc("CPTR"), "abc", 4);
	QVRaster noFrame(&mistyped);
	EXPECT_EQ(noFrame.Bits(), nullptr);
	EXPECT_EQ(noFrame.ColorSpace(), QV_RGBA_COLOR_SPACE);

	// A frame item of an unexpected size is missing too.
	QVMessage oddFrame;
	const uint8 twelve[12] = {};
	oddFrame.AddData("QVRaster::_frame", four_cc("RECT"), twelve, 12);
	QVRaster odd(&oddFrame);
	EXPECT_EQ(odd.Bits(), nullptr);

	// Unknown storages, and a system bitmap of another colour space, read
	// back as memory rasters.
	for (int32 native : {0, -1, 7, 1000}) {
		QVMessage m;
		m.AddRect("QVRaster::_frame", QVRect<int32>(0, 0, 1, 1));
		m.AddInt32("QVRaster::_native", native);
		QVRaster r(&m);
		EXPECT_EQ(r.Native(), kRasterInMemory) << native;
		EXPECT_EQ(r.BitsLength(), 16) << native;
	}
	QVMessage grey;
	grey.AddRect("QVRaster::_frame", QVRect<int32>(0, 0, 3, 1));
	grey.AddInt32("QVRaster::_native", 1);
	grey.AddInt32("QVRaster::_color_space", 0);
	QVRaster greyRaster(&grey);
	EXPECT_EQ(greyRaster.Native(), kRasterInMemory);
	EXPECT_EQ(greyRaster.BitsLength(), 8);
}

TEST(RasterArchiveTest, AbsurdFramesAreRefused)
{
	const QVRect<double> frames[] = {
		QVRect<double>(0, 0, 99999, 99999),
		QVRect<double>(-2147483648.0, 0, 2147483647.0, 0),
		QVRect<double>(0, 0, 1e300, 1e300),
		QVRect<double>(-1e300, -1e300, 10, 10),
		QVRect<double>(0, 0, std::nan(""), 4),
	};
	const uint8 bytes[16] = {1, 2, 3, 4};
	for (const QVRect<double>& frame : frames) {
		QVMessage m;
		m.AddRect("QVRaster::_frame", frame);
		m.AddData("QVRaster::_data", four_cc("RAWT"), bytes, 16);
		QVRaster r(&m);
		EXPECT_EQ(r.Bits(), nullptr);
		EXPECT_EQ(r.BitsLength(), 0);
		EXPECT_FALSE(r.Frame().IsValid());
		r.FillRect(0, 0, 5, 5);
		r.ResetOptmizedFrame();
		QVMessage again;
		r.Archive(&again);
		EXPECT_FALSE(again.HasData("QVRaster::_data", four_cc("ANYT"), 0));
	}
	// The frames too large to hold are marked not valid.
	QVMessage big;
	big.AddRect("QVRaster::_frame", QVRect<int32>(0, 0, 99999, 99999));
	EXPECT_FALSE(QVRaster(&big).IsValid());
}

}	// namespace
