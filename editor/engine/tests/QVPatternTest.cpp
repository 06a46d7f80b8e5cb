// Tests of patterns, shared bitmaps and the pattern roster: construction
// from rasters, the archive and its malformed forms, sharing by name and
// saving each pattern once.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "QVBitmapRoster.h"
#include "QVMessage.h"
#include "QVPattern.h"
#include "QVRaster.h"
#include "PathMapping.h"
#include "QVSharedBitmap.h"
#include "TypeConstants.h"

namespace {

// The folder of this test's data files, as a real path (a mount takes no
// other): tests run in the library's folder.
const std::string TEST_DATA_DIR
	= std::filesystem::absolute("tests/data").string();

// A w × h RGBA raster whose pixel (x, y) is 0xFF00YYXX.
QVRaster*
MakeRaster(int32 w, int32 h)
{
	// The rectangle's right and bottom name the last pixel, not one past it: w = 16 gives 0..15.
	// The caller owns the raster and must delete it or hand it on.
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, w - 1, h - 1));
	uint8* bits = static_cast<uint8*>(raster->Bits());
	for (int32 y = 0; y < h; y++) {
		for (int32 x = 0; x < w; x++) {
			// Each pixel carries its own coordinates, so a shifted or skipped row shows up in the
			// value: (3, 7) gives 0xFF000703. This holds for x and y up to 255; a larger x would
			// spill into the byte of y.
			uint32 pixel = 0xFF000000u | (uint32(y) << 8) | uint32(x);
			// Rows are stepped by BytesPerRow(), not w * 4, so a padded row would still be filled
			// correctly.
			std::memcpy(bits + y * raster->BytesPerRow() + x * 4, &pixel, 4);
		}
	}
	return raster;
}

// Reads the four bytes in native order, as MakeRaster writes them, so values compare directly.
// There is no range check: Data() must not be null and (x, y) must lie inside the pattern.
uint32
PatternPixel(const QVPattern& p, int32 x, int32 y)
{
	uint32 pixel;
	std::memcpy(&pixel, p.Data() + y * p.BytesPerRow() + x * 4, 4);
	return pixel;
}

}	// namespace


TEST(QVPattern, KeepsEveryRowAndColumnOfTheRaster)
{
	QVRaster* raster = MakeRaster(16, 16);
	QVPattern pattern(raster);
	EXPECT_EQ(pattern.Width(), 16);
	EXPECT_EQ(pattern.Height(), 16);
	EXPECT_EQ(pattern.BytesPerRow(), 64);
	ASSERT_NE(pattern.Data(), nullptr);
	// The last pixel would be lost if the size were taken as right - left, 15 instead of 16.
	EXPECT_EQ(PatternPixel(pattern, 15, 15), 0xFF000F0Fu);
	EXPECT_EQ(PatternPixel(pattern, 3, 7), 0xFF000703u);
	EXPECT_EQ(pattern.Alpha(), 255);
	EXPECT_EQ(pattern.ScaleX(), 1.0);
	delete raster;
}

TEST(QVPattern, OtherColourSpacesAreConverted)
{
	// A one-byte raster holds grey levels.
	QVRaster grey(QVRect<int32>(0, 0, 3, 1), nullptr,
		static_cast<qv_color_space>(1));
	ASSERT_NE(grey.Bits(), nullptr);
	// Sets pixel (2, 0) only. The check of (0, 1) below relies on a new raster starting out as
	// zeros.
	static_cast<uint8*>(grey.Bits())[2] = 0x80;
	QVPattern pattern(&grey);
	EXPECT_EQ(pattern.Width(), 4);
	EXPECT_EQ(pattern.Height(), 2);
	EXPECT_EQ(pattern.BytesPerRow(), 16);
	ASSERT_NE(pattern.Data(), nullptr);
	// The grey level goes into all three colour bytes and alpha becomes opaque.
	EXPECT_EQ(PatternPixel(pattern, 2, 0), 0xFF808080u);
	EXPECT_EQ(PatternPixel(pattern, 0, 1), 0xFF000000u);
}

TEST(QVPattern, ArchiveRoundTrip)
{
	QVRaster* raster = MakeRaster(5, 3);
	QVPattern pattern(raster);
	// The pattern must hold its own copy of the pixels, since the raster is gone before they are
	// archived and compared.
	delete raster;
	pattern.SetAlpha(200);
	pattern.SetScale(2.0, 0.5);
	pattern.SetRotation(QVPoint<double>(4, 5), 0.25);
	pattern.SetRefPoint(QVPoint<double>(7, 8));

	QVMessage archive;
	pattern.ArchiveIn(&archive);
	double value = 0;
	// Entry 1 is the reference point (7, 8), not the rotation centre (4, 5); reading back depends
	// on that order.
	ASSERT_TRUE(archive.FindDouble("center_x", 1, &value));
	EXPECT_EQ(value, 7);
	ASSERT_TRUE(archive.FindDouble("center_y", 1, &value));
	EXPECT_EQ(value, 8);

	QVPattern back(&archive);
	EXPECT_EQ(back.Alpha(), 200);
	EXPECT_EQ(back.Width(), 5);
	EXPECT_EQ(back.Height(), 3);
	EXPECT_EQ(back.BytesPerRow(), 20);
	EXPECT_EQ(back.ScaleX(), 2.0);
	EXPECT_EQ(back.ScaleY(), 0.5);
	EXPECT_EQ(back.Angle(), 0.25);
	EXPECT_EQ(back.Center(), QVPoint<double>(4, 5));
	EXPECT_EQ(back.RefPoint(), QVPoint<double>(7, 8));
	ASSERT_NE(back.Data(), nullptr);
	// 3 rows of 20 bytes.
	EXPECT_EQ(std::memcmp(back.Data(), pattern.Data(), 60), 0);
}

TEST(QVPattern, MalformedArchivesGiveNoPixels)
{
	// With nx = 2 a good buffer holds ny * bpr bytes, 2 * 8 = 16, so 15 and 17 miss by one. In
	// several cases the size does agree, as in -2 * -8 = 16 or 2 * 6 = 12, and only a check of the
	// values themselves can reject them.
	struct Case {
		const char* what;
		int32 ny;
		int32 bpr;
		int32 bufferBytes;	// -1: no buffer
	};
	const Case cases[] = {
		{"no buffer", 2, 8, -1},
		{"short buffer", 2, 8, 15},
		{"long buffer", 2, 8, 17},
		{"zero height", 0, 8, 0},
		{"negative height", -2, 8, 16},
		{"row shorter than a pixel", 4, 2, 8},
		{"row of part pixels", 2, 6, 12},
		{"negative row", -2, -8, 16},
		{"size overflows", 0x40000000, 0x40000000, 16},
	};
	for (const Case& c : cases) {
		QVMessage archive;
		// As a signed byte, -1 has the bits of 255, full opacity.
		archive.AddInt8("alpha", -1);
		archive.AddInt32("nx", 2);
		archive.AddInt32("ny", c.ny);
		archive.AddInt32("bpr", c.bpr);
		if (c.bufferBytes >= 0) {
			std::string bytes(c.bufferBytes, '\x7f');
			archive.AddData("pattern_buffer", B_RAW_TYPE, bytes.data(),
				c.bufferBytes);
		}
		QVPattern pattern(&archive);
		EXPECT_EQ(pattern.Data(), nullptr) << c.what;
		EXPECT_FALSE(pattern.IsDrawable()) << c.what;
	}
	// Not a pattern archive at all.
	QVMessage empty;
	QVPattern nothing(&empty);
	EXPECT_EQ(nothing.Data(), nullptr);
	// The cast picks the archive constructor; a bare nullptr would fit the raster and file name
	// ones as well.
	QVPattern null(static_cast<QVMessage*>(nullptr));
	EXPECT_EQ(null.Data(), nullptr);
}

TEST(QVPattern, LoadsAPictureFile)
{
	// A 3 × 2 PNG: red, green, blue / (10, 20, 30, 128), clear, white.
	// Pattern names are paths of the suite's virtual file system: mount the
	// data folder into a fresh root.
	char root[] = "/tmp/zip-pattern-XXXXXX";
	// mkdtemp writes the final name over the X's, so root has to be a writable array.
	ASSERT_NE(mkdtemp(root), nullptr);
	PathMapping::SetRootForTesting(root);
	PathMapping::Mount("/boot/home/patterns", TEST_DATA_DIR);
	QVPattern pattern(0.5, QVPoint<double>(1, 2),
		"/boot/home/patterns/zip-tile.png");
	// The root is reset and the folder removed before the checks, because a failing ASSERT leaves
	// the test at once and would skip the cleanup. The constructor has already read the picture.
	PathMapping::SetRootForTesting(nullptr);
	std::filesystem::remove_all(root);
	ASSERT_NE(pattern.Data(), nullptr);
	EXPECT_EQ(pattern.Width(), 3);
	EXPECT_EQ(pattern.Height(), 2);
	EXPECT_EQ(pattern.BytesPerRow(), 12);
	EXPECT_EQ(PatternPixel(pattern, 0, 0), 0xFFFF0000u);
	EXPECT_EQ(PatternPixel(pattern, 2, 0), 0xFF0000FFu);
	// Alpha is the top byte and the colours are not multiplied by it: 10, 20, 30 stay 0x0A, 0x14,
	// 0x1E beside 0x80.
	EXPECT_EQ(PatternPixel(pattern, 0, 1), 0x800A141Eu);
	EXPECT_EQ(PatternPixel(pattern, 2, 1), 0xFFFFFFFFu);
	EXPECT_EQ(pattern.Angle(), 0.5);
	EXPECT_EQ(pattern.Center(), QVPoint<double>(1, 2));
}

TEST(QVPattern, MissingFileGivesNoPixels)
{
	QVPattern pattern("/nonexistent/picture.png");
	EXPECT_EQ(pattern.Data(), nullptr);
	EXPECT_FALSE(pattern.IsDrawable());
}

TEST(QVBitmapRoster, SharesPatternsByName)
{
	QVBitmapRoster roster;
	EXPECT_EQ(roster.Bitmap(""), nullptr);
	roster.AddBitmap(MakeRaster(4, 4), "a.png");
	// The second picture under the same name is consumed and dropped.
	roster.AddBitmap(MakeRaster(9, 9), "a.png");
	// Names are case-sensitive, so this is a second entry.
	roster.AddBitmap(MakeRaster(2, 2), "A.png");
	ASSERT_EQ(roster.CountBitmaps(), 2);
	QVSharedBitmap* shared = roster.Bitmap("a.png");
	ASSERT_NE(shared, nullptr);
	// Both adds of "a.png" count as uses, while the pixels stay those of the first, 4 wide.
	EXPECT_EQ(shared->NbrOccurrence(), 2);
	EXPECT_EQ(shared->Pattern()->Width(), 4);

	// Each delete gives back one use, 2 to 1 here, and the entry goes with the last one. After
	// that, shared must not be read.
	roster.DeleteBitmap("a.png");
	EXPECT_EQ(roster.Bitmap("a.png"), shared);
	EXPECT_EQ(shared->NbrOccurrence(), 1);
	roster.DeleteBitmap("a.png");
	EXPECT_EQ(roster.Bitmap("a.png"), nullptr);
	// An unknown name changes nothing; "A.png" is the one entry left.
	roster.DeleteBitmap("never.png");
	EXPECT_EQ(roster.CountBitmaps(), 1);
}

TEST(QVBitmapRoster, SavesEachPatternOnce)
{
	QVBitmapRoster roster;
	roster.AddBitmap(MakeRaster(3, 2), "tile.png");
	QVSharedBitmap* shared = roster.Bitmap("tile.png");
	ASSERT_NE(shared, nullptr);

	// The document save protocol: the first entity writes the pixels.
	auto save = [&](QVMessage* entity) {
		// The name goes into every entity, the pixels only into the first that uses the pattern.
		entity->AddString("fill_pattern", "tile.png");
		QVSharedBitmap* bitmap = roster.Bitmap("tile.png");
		if (bitmap != nullptr && !bitmap->Saved()) {
			QVMessage pattern;
			// ArchiveIn also has to turn Saved() on, as nothing else in this lambda does;
			// otherwise the second entity would carry the pixels too.
			bitmap->ArchiveIn(&pattern);
			entity->AddMessage("fill_pattern_buffer", &pattern);
		}
	};
	roster.ResetForArchiving();
	QVMessage first, second, again;
	save(&first);
	save(&second);
	QVMessage found;
	EXPECT_TRUE(first.FindMessage("fill_pattern_buffer", &found));
	EXPECT_FALSE(second.FindMessage("fill_pattern_buffer", &found));
	// Without this reset the pattern would still count as saved and the next document would be
	// written without its pixels.
	roster.ResetForArchiving();
	save(&again);
	EXPECT_TRUE(again.FindMessage("fill_pattern_buffer", &found));

	// Reading it back where the picture file is missing.
	QVMessage stored;
	ASSERT_TRUE(first.FindMessage("fill_pattern_buffer", &stored));
	QVBitmapRoster other;
	other.AddBitmap(&stored, "tile.png");
	QVSharedBitmap* read = other.Bitmap("tile.png");
	ASSERT_NE(read, nullptr);
	ASSERT_NE(read->Pattern()->Data(), nullptr);
	EXPECT_EQ(read->Pattern()->Width(), 3);
	EXPECT_EQ(read->Pattern()->Height(), 2);
	// 2 rows of 3 pixels at 4 bytes each.
	EXPECT_EQ(std::memcmp(read->Pattern()->Data(),
		shared->Pattern()->Data(), 24), 0);
}

TEST(QVSharedBitmap, LongNamesAreCut)
{
	std::string name(3000, 'n');
	QVSharedBitmap shared(name.c_str(), MakeRaster(1, 1));
	// 1023 characters and the closing zero fill 1024 bytes.
	EXPECT_EQ(std::strlen(shared.Name()), 1023u);
	QVSharedBitmap dummy;
	EXPECT_STREQ(dummy.Name(), "Dummy");
	// A default-made bitmap has no pattern although it counts one use, so Pattern() can be null.
	EXPECT_EQ(dummy.Pattern(), nullptr);
	EXPECT_EQ(dummy.NbrOccurrence(), 1);
}
