// The handler base: transparency helpers, the default preview, the size
// estimate and the frame list.
#include "ImageTestSupport.h"

#include "FindDirectory.h"
#include "Path.h"
#include "QVDocument.h"
#include "QVPngIO.h"
#include "TemporaryLeftovers.h"

namespace {

class QVRasterIOTest : public ImageTest {};

// A still handler whose writes fail after creating the file they were
// given, to see that the estimate removes it.
class FailingIO : public QVRasterStillIO {
public:
	const char* MenuName() override { return "Failing"; }
	const char* Extension() override { return ".fail"; }
	const char* MimeType() override { return "image/x-fail"; }
	bool IsInternal() override { return true; }
	uint32 Capabilities() override { return 2; }
	bool Write(const char* path, QVRaster*, QVDocument*, int32, QVMessage*,
		QVRasterProgress*) override
	{
		fPath = path;
		return false;
	}
	std::string fPath;
};

}	// namespace


TEST_F(QVRasterIOTest, AdjustTransparency)
{
	QVRaster* raster = MakeRaster(3, 1, 0);
	SetPixel(raster, 1, 0, 0xFF102030u);
	SetPixel(raster, 2, 0, 0x80000000u);
	// Transparent white, keep alpha false.
	QVRasterIO::AdjustTransparency(raster, 0x00FFFFFFu, false);
	EXPECT_EQ(Pixel(raster, 0, 0), 0x00FFFFFFu);
	EXPECT_EQ(Pixel(raster, 1, 0), 0xFF102030u);
	// Half black over opaque white: opaque grey.
	EXPECT_EQ(Pixel(raster, 2, 0) >> 24, 0xFFu);
	EXPECT_NEAR(double(Pixel(raster, 2, 0) & 0xFF), 127.0, 1.0);

	QVRaster* kept = MakeRaster(1, 1, 0x80000000u);
	QVRasterIO::AdjustTransparency(kept, 0x00FFFFFFu, true);
	EXPECT_LT(Pixel(kept, 0, 0) >> 24, 0xFFu);
	delete kept;
	delete raster;
}


TEST_F(QVRasterIOTest, RemoveTransparencyLeavesEveryPixelOpaque)
{
	QVRaster* raster = MakeRaster(4, 1, 0);
	SetPixel(raster, 1, 0, 0x01FF0000u);
	SetPixel(raster, 2, 0, 0xFE00FF00u);
	SetPixel(raster, 3, 0, 0xFF0000FFu);
	QVRasterIO::RemoveTransparency(raster, 0xFF808080u);
	for (uint32 pixel : Pixels(raster))
		EXPECT_EQ(pixel >> 24, 0xFFu);
	EXPECT_EQ(Pixel(raster, 0, 0), 0xFF808080u);
	EXPECT_EQ(Pixel(raster, 3, 0), 0xFF0000FFu);
	delete raster;
}


TEST_F(QVRasterIOTest, DefaultPreview)
{
	QVPngIO png;
	QVRaster* raster = MakeRaster(2, 1, 0);
	SetPixel(raster, 1, 0, 0xFF000000u);
	QVRaster* memory = png.Preview(raster, nullptr, 0, nullptr, nullptr,
		false);
	ASSERT_NE(memory, nullptr);
	EXPECT_EQ(Pixel(memory, 0, 0), 0x00FFFFFFu);
	EXPECT_EQ(Pixel(memory, 1, 0), 0xFF000000u);
	QVRaster* bitmap = png.Preview(raster, nullptr, 0, nullptr, nullptr,
		true);
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Native(), kRasterBBitmap);
	EXPECT_EQ(Pixel(bitmap, 0, 0), 0xFFFFFFFFu);
	QVMessage params;
	params.AddInt32("ra_back_col", int32(0xFF00FF00u));
	QVRaster* green = png.Preview(raster, nullptr, 0, &params, nullptr,
		false);
	EXPECT_EQ(Pixel(green, 0, 0), 0xFF00FF00u);
	// The given raster is left alone.
	EXPECT_EQ(Pixel(raster, 0, 0), 0u);
	// Nothing to copy or render: none.
	QVDocument doc;
	EXPECT_EQ(png.Preview(nullptr, &doc, 0, nullptr, nullptr, false),
		nullptr);
	delete green;
	delete bitmap;
	delete memory;
	delete raster;
}


TEST_F(QVRasterIOTest, GuessSize)
{
	QVPngIO png;
	QVRaster* raster = MakeRaster(20, 20, 0xFF336699u);
	const int32 size = png.GuessSize(raster, nullptr, 0, nullptr, nullptr);
	EXPECT_GT(size, 50);
	BPath temporary;
	ASSERT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, &temporary), B_OK);
	EXPECT_EQ(TemporaryLeftovers(Real(temporary.Path())), std::vector<std::string>());

	FailingIO failing;
	EXPECT_EQ(failing.GuessSize(raster, nullptr, 0, nullptr, nullptr), -1);
	// It was given a fresh file of the temporary folder, removed since.
	EXPECT_EQ(failing.fPath.rfind(std::string(temporary.Path()) + "/", 0),
		0u);
	EXPECT_FALSE(Exists(failing.fPath));
	EXPECT_EQ(TemporaryLeftovers(Real(temporary.Path())), std::vector<std::string>());
	// Without a raster or a document's image, the write fails.
	QVDocument doc;
	EXPECT_EQ(png.GuessSize(nullptr, &doc, 0, nullptr, nullptr), -1);
	delete raster;
}


TEST_F(QVRasterIOTest, FrameLists)
{
	QVRaster* fallback = MakeRaster(1, 1, 5);
	{
		QVRasterList list(fallback, 32, 0, false);
		EXPECT_EQ(list.ItemAt(3), fallback);
		list.AddItem(MakeRaster(2, 1, 1));
		list.AddItem(nullptr);
		list.AddItem(MakeRaster(3, 1, 2));
		QVRasterList copy(list, true);
		ASSERT_EQ(copy.CountItems(), 2);
		EXPECT_NE(copy.ItemAt(0), list.ItemAt(0));
		EXPECT_EQ(Pixels(copy.ItemAt(1)), Pixels(list.ItemAt(2)));
		EXPECT_EQ(copy.ItemAt(9), fallback);
		list.DeleteRasters();
		EXPECT_EQ(list.CountItems(), 0);
	}
	delete fallback;
	QVRasterList none(nullptr, 32);
	EXPECT_EQ(none.ItemAt(0), nullptr);
}


TEST_F(QVRasterIOTest, WritesWithoutAnImageFail)
{
	// Until the drawing's layers give a view's image, a write with neither
	// a raster nor frames answers false and makes no file.
	QVDocument doc;
	QVPngIO png;
	EXPECT_FALSE(png.Write("/boot/home/none.png", nullptr, &doc, 0, nullptr,
		nullptr));
	EXPECT_FALSE(png.Write("/boot/home/none.png", nullptr, nullptr, 0,
		nullptr, nullptr));
	EXPECT_FALSE(png.ShowExport(nullptr, &doc, 0, nullptr));
	EXPECT_FALSE(Exists("/boot/home/none.png"));
	EXPECT_EQ(QVRasterStillIO::GetRaster(&doc, 8, false), nullptr);
	EXPECT_EQ(QVRasterStillIO::GetRaster(nullptr, 0, false), nullptr);
}
