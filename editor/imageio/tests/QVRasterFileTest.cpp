// The image loaders: which reader takes a file, ownership of the raster and
// of the frame list, and writing through a handler chosen by the path.
#include "ImageTestSupport.h"

#include "Node.h"
#include "NodeInfo.h"
#include "QVGifIO.h"
#include "QVJpegIO.h"
#include "QVPngIO.h"
#include "QVRasterFile.h"

#include <memory>

namespace {

class QVRasterFileTest : public ImageTest {};

}	// namespace


TEST_F(QVRasterFileTest, MultiFrameGifGivesItsFirstFrame)
{
	QVRasterFile file("/boot/home/data/anim3.gif", false);
	QVRaster* raster = file.DetachRaster();
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(file.Error(), 0);
	EXPECT_EQ(raster->Width(), 4);
	EXPECT_EQ(raster->Height(), 3);
	EXPECT_EQ(Pixel(raster, 0, 0), 0xFFFF0000u);
	// The still GIF reader reported the frames' control values.
	int32 delay = 0;
	EXPECT_TRUE(file.Info()->FindInt32("gce_delay", &delay));
	EXPECT_EQ(delay, 10);
	// A second call answers the same raster; the caller owns it.
	EXPECT_EQ(file.DetachRaster(), raster);
	delete raster;
}


TEST_F(QVRasterFileTest, OwnHandlersComeBeforeTheTranslators)
{
	// The translators would make an all-transparent picture opaque; the
	// PNG handler keeps its alphas.
	QVRasterFile clear("/boot/home/data/clear.png", false);
	QVRaster* raster = clear.DetachRaster();
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(Pixel(raster, 0, 0), 0x005A5046u);
	delete raster;

	QVRasterFile rgba("/boot/home/data/rgba.png", false);
	raster = rgba.DetachRaster();
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(Pixel(raster, 0, 0), 0x280A141Eu);
	EXPECT_EQ(Pixel(raster, 4, 3), 0xFFC86432u);
	delete raster;

	QVRasterFile jpeg("/boot/home/data/color.jpg", false);
	raster = jpeg.DetachRaster();
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(raster->Width(), 16);
	delete raster;
}


TEST_F(QVRasterFileTest, FilesOurReadersRefuseGoThroughTheTranslators)
{
	QVPngIO png;
	QVJpegIO jpeg;
	const char* cases[] = { "/boot/home/data/rgb.png",
		"/boot/home/data/gray.png", "/boot/home/data/gray.jpg" };
	for (const char* path : cases) {
		SCOPED_TRACE(path);
		// Refused by the editor's own readers ...
		EXPECT_EQ(png.Read(path, nullptr, false), nullptr);
		EXPECT_EQ(jpeg.Read(path, nullptr, false), nullptr);
		// ... read by the translators, opaque.
		QVRasterFile file(path, false);
		QVRaster* raster = file.DetachRaster();
		ASSERT_NE(raster, nullptr);
		EXPECT_EQ(file.Error(), 0);
		EXPECT_EQ(Pixel(raster, 0, 0) >> 24, 0xFFu);
		delete raster;
	}
	QVRasterFile rgb("/boot/home/data/rgb.png", false);
	QVRaster* raster = rgb.DetachRaster();
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(Pixel(raster, 2, 1), 0xFF010203u);
	delete raster;
}


TEST_F(QVRasterFileTest, TranslatorPixelsWithoutAlphaComeOutOpaque)
{
	// A 32-bit BMP whose alpha bytes are all 0: only a translator reads it.
	std::string bmp("BM", 2);
	auto put32 = [&bmp](uint32 v) {
		for (int i = 0; i < 4; i++)
			bmp.push_back(char((v >> (8 * i)) & 0xFF));
	};
	auto put16 = [&bmp](uint16 v) {
		bmp.push_back(char(v & 0xFF));
		bmp.push_back(char(v >> 8));
	};
	put32(54 + 8);
	put32(0);
	put32(54);
	put32(40);
	put32(2);
	put32(1);
	put16(1);
	put16(32);
	put32(0);
	put32(8);
	put32(2835);
	put32(2835);
	put32(0);
	put32(0);
	put32(0x00332211);
	put32(0x00665544);
	WriteFile("/boot/home/zero.bmp", bmp);
	QVRasterFile file("/boot/home/zero.bmp", false);
	QVRaster* raster = file.DetachRaster();
	if (raster == nullptr)
		GTEST_SKIP() << "no translator reads 32-bit BMP files";
	EXPECT_EQ(Pixel(raster, 0, 0) >> 24, 0xFFu);
	EXPECT_EQ(Pixel(raster, 1, 0) >> 24, 0xFFu);
	delete raster;
}


TEST_F(QVRasterFileTest, Errors)
{
	QVRasterFile none(nullptr, false);
	EXPECT_EQ(none.DetachRaster(), nullptr);
	EXPECT_EQ(none.Error(), -1);

	WriteFile("/boot/home/text.txt", "not a picture");
	const char* unreadable[] = { "/boot/home/text.txt", "/boot/home/missing" };
	for (const char* path : unreadable) {
		SCOPED_TRACE(path);
		QVRasterFile file(path, false);
		EXPECT_EQ(file.DetachRaster(), nullptr);
		EXPECT_EQ(file.Error(), -3);
		EXPECT_FALSE(file.Damaged());
	}
}


TEST_F(QVRasterFileTest, DamagedFilesAreToldFromUnknownOnes)
{
	// Cut short, a file of a known format is damaged: a GIF gives
	// what was read, a PNG nothing, whichever reader takes it (the editor's
	// reads RGBA files, the translator the others). A GIF that ends after
	// its screen has no picture at all.
	struct Case {
		const char* name;
		size_t cut;
		bool gives;
	};
	const Case cases[] = {
		{ "rows.gif", 4, true },
		{ "rgba.png", 30, false },
		{ "rgb.png", 30, false },
		{ "screenonly.gif", 10, false },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string whole = ReadFile(std::string("/boot/home/data/")
			+ c.name);
		WriteFile("/boot/home/whole", whole);
		{
			QVRasterFile file("/boot/home/whole", false);
			std::unique_ptr<QVRaster> raster(file.DetachRaster());
			EXPECT_EQ(raster != nullptr, std::string(c.name) != "screenonly.gif");
			EXPECT_EQ(file.Damaged(), raster == nullptr);
		}
		ASSERT_GT(whole.size(), c.cut);
		WriteFile("/boot/home/cut", whole.substr(0, whole.size() - c.cut));
		QVRasterFile file("/boot/home/cut", false);
		std::unique_ptr<QVRaster> raster(file.DetachRaster());
		EXPECT_EQ(raster != nullptr, c.gives);
		EXPECT_EQ(file.Error(), c.gives ? 0 : -4);
		EXPECT_TRUE(file.Damaged());
		QVPictureFile picture("/boot/home/cut");
		EXPECT_EQ(picture.Read(), c.gives);
		EXPECT_TRUE(picture.Damaged());
	}
	QVPictureFile whole("/boot/home/data/anim3.gif");
	std::unique_ptr<QVRasterList> frames(whole.DetachFrames());
	ASSERT_NE(frames, nullptr);
	EXPECT_EQ(frames->CountItems(), 3);
	EXPECT_FALSE(whole.Damaged());
}


TEST_F(QVRasterFileTest, OwnershipOfTheRaster)
{
	QVRaster* detached = nullptr;
	{
		QVRasterFile file("/boot/home/data/one.gif", false);
		detached = file.DetachRaster();
		ASSERT_NE(detached, nullptr);
	}
	// The loader was destroyed without deleting the raster it handed over.
	EXPECT_EQ(Pixel(detached, 1, 1), 0xFFFFFF00u);

	QVRasterFile file(nullptr, false);
	file.SetRaster(detached);
	EXPECT_EQ(file.DetachRaster(), detached);
	file.SetRaster(nullptr);
	delete detached;
}


TEST_F(QVRasterFileTest, WriteToFileByExtension)
{
	QVRasterFile file(nullptr, false);
	EXPECT_FALSE(file.WriteToFile(0, "/boot/home/out.png"));
	QVRaster* raster = MakeRaster(3, 2, 0xFF102030u);
	file.SetRaster(raster);
	// An unknown identifier: the extension chooses the PNG handler.
	ASSERT_TRUE(file.WriteToFile(1000, "/boot/home/out.png"));
	BNode node("/boot/home/out.png");
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "image/png");
	QVPngIO png;
	EXPECT_TRUE(png.Accept("/boot/home/out.png"));
	QVRaster* back = png.Read("/boot/home/out.png", nullptr, false);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(Pixels(back), Pixels(raster));
	delete back;

	// ".bmp" is the platform's BMP translator's.
	ASSERT_TRUE(file.WriteToFile(1000, "/boot/home/out.bmp"));
	EXPECT_EQ(ReadFile("/boot/home/out.bmp").substr(0, 2), "BM");
	EXPECT_FALSE(file.WriteToFile(1000, "/boot/home/out.xyz"));
	EXPECT_FALSE(file.WriteToFile(1000, "/boot/home/noextension"));
	// The JavaScript handler writes no still images.
	EXPECT_FALSE(file.WriteToFile(6, "/boot/home/page.html"));
	EXPECT_FALSE(Exists("/boot/home/page.html"));
	file.SetRaster(nullptr);
	delete raster;
}


TEST_F(QVRasterFileTest, AnimationLoader)
{
	QVRasterAnimFile png("/boot/home/data/rgba.png", false);
	EXPECT_FALSE(png.IsValid());
	EXPECT_EQ(png.CountFrames(), 0);
	EXPECT_EQ(png.DetachList(), nullptr);

	QVRasterAnimFile one("/boot/home/data/one.gif", false);
	EXPECT_TRUE(one.IsValid());
	EXPECT_EQ(one.CountFrames(), 1);

	QVRasterAnimFile three("/boot/home/data/anim3.gif", false);
	ASSERT_TRUE(three.IsValid());
	EXPECT_EQ(three.CountFrames(), 3);
	QVRaster* copy = three.DuplicateRaster(2);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(Pixel(copy, 3, 2), 0xFF0000FFu);
	delete copy;
	EXPECT_EQ(three.DuplicateRaster(3), nullptr);
	QVRasterList* list = three.DetachList();
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->CountItems(), 3);
	// Asked again, it loads the file anew.
	EXPECT_TRUE(three.IsValid());
	EXPECT_EQ(three.CountFrames(), 3);
	delete list;

	QVRasterAnimFile none(nullptr, false);
	EXPECT_FALSE(none.IsValid());
}
