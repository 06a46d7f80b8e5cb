// The PNG handler: what it reads and refuses, what it writes, and damaged
// files.
#include "ImageTestSupport.h"

#include <png.h>

#include <random>

#include "QVPngIO.h"

namespace {

// Exercises QVPngIO on sample files, on files it has written and on altered copies of a good one.
// Write changes the raster it is given, so the round trip compares the file with the raster as it
// stands after the call. Header bytes are checked directly at their fixed offsets, and outside
// programs confirm the pixels where they are installed.
class QVPngIOTest : public ImageTest {};

}	// namespace


TEST_F(QVPngIOTest, ReadsFourBytesPerPixelOnly)
{
	QVPngIO png;
	EXPECT_TRUE(png.Accept("/boot/home/data/rgba.png"));
	EXPECT_TRUE(png.Accept("/boot/home/data/rgb.png"));
	EXPECT_FALSE(png.Accept("/boot/home/data/color.jpg"));
	EXPECT_FALSE(png.Accept("/boot/home/missing.png"));
	QVMessage info;
	// Read must empty the caller's message, so an entry left from earlier use may not survive.
	info.AddInt32("stale", 1);
	QVRaster* raster = png.Read("/boot/home/data/rgba.png", &info, false);
	ASSERT_NE(raster, nullptr);
	EXPECT_TRUE(info.IsEmpty());
	EXPECT_EQ(raster->Width(), 5);
	EXPECT_EQ(raster->Height(), 4);
	// Alpha 40, red 10, green 20, blue 30, from the top byte down.
	EXPECT_EQ(Pixel(raster, 0, 0), 0x280A141Eu);
	delete raster;
	QVRaster* native = png.Read("/boot/home/data/rgba.png", nullptr, true);
	ASSERT_NE(native, nullptr);
	EXPECT_EQ(native->Native(), kRasterBBitmap);
	EXPECT_EQ(Pixel(native, 4, 3), 0xFFC86432u);
	delete native;
	// Accept took rgb.png above, yet Read refuses it: acceptance does not promise a raster.
	for (const char* refused : { "/boot/home/data/rgb.png",
			"/boot/home/data/gray.png", "/boot/home/data/color.jpg" }) {
		EXPECT_EQ(png.Read(refused, nullptr, false), nullptr) << refused;
	}
}


TEST_F(QVPngIOTest, RoundTripAndOptions)
{
	QVRaster* raster = MakeRaster(7, 9, 0xFF102030u);
	SetPixel(raster, 0, 0, 0x00000000u);
	SetPixel(raster, 1, 0, 0x80FF0000u);
	SetPixel(raster, 6, 8, 0xFFABCDEFu);
	QVPngIO png;
	QVMessage params;
	params.AddBool("ra_interlace", true);
	// The top byte of the background is its alpha, here 0, so replaced pixels stay transparent but
	// turn white.
	params.AddInt32("ra_back_col", int32(0x00FFFFFFu));
	RecordingProgress progress;
	ASSERT_TRUE(png.Write("/boot/home/out.png", raster, nullptr, 0, &params,
		&progress));
	EXPECT_EQ(progress.fTotal, 22);
	EXPECT_EQ(progress.fTexts.back(), "Done !");
	// The transparent pixel took the background with its own alpha; the
	// half-transparent one was flattened onto opaque white.
	EXPECT_EQ(Pixel(raster, 0, 0), 0x00FFFFFFu);
	// Only the alpha is fixed here; the blended colour is left open.
	EXPECT_EQ(Pixel(raster, 1, 0) >> 24, 0xFFu);
	const std::string file = ReadFile("/boot/home/out.png");
	// IHDR: 8 bits, colour type 6, Adam7.
	EXPECT_EQ(uint8(file[24]), 8);
	EXPECT_EQ(uint8(file[25]), 6);
	EXPECT_EQ(uint8(file[28]), 1);
	QVRaster* back = png.Read("/boot/home/out.png", nullptr, false);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(Pixels(back), Pixels(raster));
	delete back;

	// Without parameters: not interlaced, transparent pixels opaque white.
	QVRaster* clear = MakeRaster(2, 2, 0);
	ASSERT_TRUE(png.Write("/boot/home/white.png", clear, nullptr, 0, nullptr,
		nullptr));
	EXPECT_EQ(uint8(ReadFile("/boot/home/white.png")[28]), 0);
	back = png.Read("/boot/home/white.png", nullptr, false);
	EXPECT_EQ(Pixel(back, 1, 1), 0xFFFFFFFFu);
	delete back;
	delete clear;

	// Other programs read the same pixels.
	if (system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0) {
		// Pixel (6, 8) was set to 0xFFABCDEF, which is 171, 205, 239 in decimal.
		EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image\n"
			"im = Image.open('" + Real("/boot/home/out.png") + "')\n"
			"print(im.mode, im.getpixel((6, 8)), im.getpixel((0, 0)))\""),
			"RGBA (171, 205, 239, 255) (255, 255, 255, 0)\n");
	}
	if (HaveTool("convert")) {
		EXPECT_EQ(RunCommand("convert " + Real("/boot/home/out.png")
			+ " -format '%[pixel:p{6,8}]' info: 2>&1"), "srgba(171,205,239,1)");
	}
	delete raster;
}


TEST_F(QVPngIOTest, FlushInterval)
{
	// 512 × 512 is 262,144 pixels and gives 0, while one more on a side gives 255. The third case
	// is large in area with one short side.
	EXPECT_EQ(QVPngIO::FlushRows(512, 512), 0);
	EXPECT_EQ(QVPngIO::FlushRows(513, 512), 255);
	EXPECT_EQ(QVPngIO::FlushRows(20000, 20), 10);
	EXPECT_EQ(QVPngIO::FlushRows(1, 1), 0);
}


TEST_F(QVPngIOTest, DamagedFilesAreRefused)
{
	QVPngIO png;
	const std::string whole = ReadFile("/boot/home/data/rgba.png");
	for (size_t length = 0; length < whole.size(); length++) {
		WriteFile("/boot/home/cut.png", whole.substr(0, length));
		QVRaster* raster = png.Read("/boot/home/cut.png", nullptr, false);
		// Unlike a cut JPEG, each shortened PNG must give null, even one lacking only its last
		// byte.
		EXPECT_EQ(raster, nullptr) << length;
		delete raster;
	}
	std::mt19937 random(38);
	for (int round = 0; round < 300; round++) {
		std::string flipped = whole;
		// The 8-byte signature is spared. The new byte can equal the old one and leave the file
		// whole, so no result is asserted.
		flipped[8 + random() % (flipped.size() - 8)] = char(random());
		WriteFile("/boot/home/flip.png", flipped);
		delete png.Read("/boot/home/flip.png", nullptr, false);
	}
	// A header claiming 100,000 × 100,000 pixels.
	std::string huge = whole;
	// 100,000 is 0x000186A0, stored high byte first. It replaces the width at offset 16 and the
	// height at 20.
	const char side[4] = { 0, 1, char(0x86), char(0xA0) };
	huge.replace(16, 4, side, 4);
	huge.replace(20, 4, side, 4);
	WriteFile("/boot/home/huge.png", huge);
	EXPECT_EQ(png.Read("/boot/home/huge.png", nullptr, false), nullptr);
}
