// The Targa codec and handler: orientations, run-length packets, alpha
// repair, refused kinds, the files it writes and damaged input.
#include "ImageTestSupport.h"

#include <random>

#include "QVTarga.h"
#include "QVTargaIO.h"

namespace {

class QVTargaTest : public ImageTest {
protected:
	static std::string Header(uint8 type, uint16 width, uint16 height,
		uint8 depth, uint8 descriptor, uint8 idLength = 0,
		uint8 mapType = 0, uint16 mapLength = 0, uint8 mapEntry = 0)
	{
		std::string header(18, '\0');
		header[0] = char(idLength);
		header[1] = char(mapType);
		header[2] = char(type);
		header[5] = char(mapLength & 0xFF);
		header[6] = char(mapLength >> 8);
		header[7] = char(mapEntry);
		header[12] = char(width & 0xFF);
		header[13] = char(width >> 8);
		header[14] = char(height & 0xFF);
		header[15] = char(height >> 8);
		header[16] = char(depth);
		header[17] = char(descriptor);
		return header;
	}

	// 24-bit pixel bytes for a grey level.
	static std::string Grey(uint8 level)
	{
		return std::string(3, char(level));
	}

	std::vector<uint32> Load(const std::string& bytes)
	{
		WriteFile("/boot/home/t.tga", bytes);
		QVRaster* raster = QVTarga::ReadFile("/boot/home/t.tga", nullptr,
			false);
		std::vector<uint32> pixels;
		if (raster != nullptr)
			pixels = Pixels(raster);
		delete raster;
		return pixels;
	}
};

inline uint32
G(uint8 level)
{
	return 0xFF000000u | uint32(level) * 0x010101u;
}

}	// namespace


TEST_F(QVTargaTest, Orientations)
{
	const std::string data = Grey(1) + Grey(2) + Grey(3) + Grey(4);
	struct Case {
		uint8 descriptor;
		std::vector<uint32> pixels;
	};
	const Case cases[] = {
		{ 0x00, { G(3), G(4), G(1), G(2) } },	// bottom-up
		{ 0x10, { G(4), G(3), G(2), G(1) } },	// bottom-up, right to left
		{ 0x20, { G(1), G(2), G(3), G(4) } },	// top-down
		{ 0x30, { G(2), G(1), G(4), G(3) } },	// top-down, right to left
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(int(c.descriptor));
		EXPECT_EQ(Load(Header(2, 2, 2, 24, c.descriptor) + data), c.pixels);
	}
	// An id and a colour map before the pixels are skipped.
	EXPECT_EQ(Load(Header(2, 2, 2, 24, 0x20, 3, 1, 2, 15) + "abc"
		+ std::string(4, 'm') + data), cases[2].pixels);
}


TEST_F(QVTargaTest, RunLengthPacketsCrossRows)
{
	// A run of three and a raw packet of one on a 2 × 2 top-down picture.
	const std::string data = std::string(1, char(0x82)) + Grey(9)
		+ std::string(1, char(0x00)) + Grey(5);
	EXPECT_EQ(Load(Header(10, 2, 2, 24, 0x20) + data),
		(std::vector<uint32>{ G(9), G(9), G(9), G(5) }));
	// Pixels of a packet beyond the picture are dropped.
	const std::string over = std::string(1, char(0xFF)) + Grey(7);
	EXPECT_EQ(Load(Header(10, 2, 1, 24, 0x20) + over),
		(std::vector<uint32>{ G(7), G(7) }));
}


TEST_F(QVTargaTest, PixelDepthsAndAlphaRepair)
{
	// 32 bits with all alphas 0: made opaque.
	const std::string zero = std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8);
	EXPECT_EQ(Load(Header(2, 2, 1, 32, 0x28) + zero),
		(std::vector<uint32>{ 0xFF302010u, 0xFF605040u }));
	// One non-zero alpha: every alpha kept.
	const std::string one = std::string("\x10\x20\x30\x00\x40\x50\x60\x07", 8);
	EXPECT_EQ(Load(Header(2, 2, 1, 32, 0x28) + one),
		(std::vector<uint32>{ 0x00302010u, 0x07605040u }));
	// 16 bits: five bits a channel, bit 15 the alpha.
	const std::string sixteen = std::string("\x1F\x80\xE0\x03", 4);
	EXPECT_EQ(Load(Header(2, 2, 1, 16, 0x21) + sixteen),
		(std::vector<uint32>{ 0xFF0000F8u, 0x0000F800u }));
	// 16 bits without alpha bits and bit 15 clear: transparent, not repaired.
	const std::string clear = std::string("\x00\x7C\x00\x7C", 4);
	EXPECT_EQ(Load(Header(2, 2, 1, 16, 0x20) + clear),
		(std::vector<uint32>{ 0x00F80000u, 0x00F80000u }));
}


TEST_F(QVTargaTest, RefusedKinds)
{
	struct Case {
		const char* name;
		std::string header;
	};
	const Case cases[] = {
		{ "depth 8", Header(2, 1, 1, 8, 0x20) },
		{ "colour-mapped", Header(1, 1, 1, 24, 0x20) },
		{ "grey", Header(3, 1, 1, 24, 0x20) },
		{ "run-length colour-mapped", Header(9, 1, 1, 24, 0x20) },
		{ "run-length grey", Header(11, 1, 1, 24, 0x20) },
		{ "24 bits with alpha bits", Header(2, 1, 1, 24, 0x28) },
		{ "32 bits with 4 alpha bits", Header(2, 1, 1, 32, 0x24) },
		{ "zero width", Header(2, 0, 1, 24, 0x20) },
		{ "absurd size", Header(2, 65535, 65535, 32, 0x28) },
		{ "short header", std::string(17, '\0') },
	};
	QVTargaIO io;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		WriteFile("/boot/home/bad.tga", c.header + std::string(16, '\0'));
		EXPECT_EQ(QVTarga::ReadFile("/boot/home/bad.tga", nullptr, false),
			nullptr);
		EXPECT_EQ(io.Read("/boot/home/bad.tga", nullptr, false), nullptr);
	}
	WriteFile("/boot/home/good.tga", Header(2, 1, 1, 24, 0x20) + Grey(1));
	EXPECT_TRUE(io.Accept("/boot/home/good.tga"));
	EXPECT_FALSE(io.Accept("/boot/home/data/rgba.png"));
}


TEST_F(QVTargaTest, ShortFilesGiveAPictureOfTheHeadersSize)
{
	// Missing bytes read as 255; in run-length data that is a run packet
	// of 128 pixels of white.
	EXPECT_EQ(Load(Header(2, 2, 1, 24, 0x20) + Grey(3)),
		(std::vector<uint32>{ G(3), 0xFFFFFFFFu }));
	EXPECT_EQ(Load(Header(10, 3, 1, 24, 0x20)),
		(std::vector<uint32>(3, 0xFFFFFFFFu)));
	// The missing part is filled in the file's own row and column order.
	const uint32 W = 0xFFFFFFFFu;
	EXPECT_EQ(Load(Header(2, 2, 3, 24, 0x00) + Grey(3) + Grey(4) + Grey(5)),
		(std::vector<uint32>{ W, W, G(5), W, G(3), G(4) }));
	EXPECT_EQ(Load(Header(10, 3, 2, 24, 0x10) + "\x80" + Grey(7)),
		(std::vector<uint32>{ W, W, W, W, W, G(7) }));
	std::mt19937 random(38);
	const std::string whole = Header(10, 5, 4, 32, 0x28)
		+ std::string("\x83\x01\x02\x03\x04\x02\x05\x06\x07\x08", 10);
	for (size_t length = 0; length < whole.size(); length++)
		Load(whole.substr(0, length));
	for (int round = 0; round < 300; round++) {
		std::string flipped = whole;
		flipped[random() % flipped.size()] = char(random());
		Load(flipped);
	}
}


TEST_F(QVTargaTest, WritesTopDownFiles)
{
	QVRaster* raster = MakeRaster(3, 2, 0x80102030u);
	SetPixel(raster, 2, 1, 0x00405060u);
	QVTargaIO io;
	ASSERT_TRUE(io.Write("/boot/home/24.tga", raster, nullptr, 0, nullptr,
		nullptr));
	const std::string file24 = ReadFile("/boot/home/24.tga");
	ASSERT_EQ(file24.size(), 18u + 18u);
	EXPECT_EQ(file24.substr(0, 18), Header(2, 3, 2, 24, 0x20));
	EXPECT_EQ(file24.substr(18, 3), std::string("\x30\x20\x10", 3));

	QVMessage params;
	params.AddBool("targa_save_alpha", true);
	RecordingProgress progress;
	ASSERT_TRUE(io.Write("/boot/home/32.tga", raster, nullptr, 0, &params,
		&progress));
	EXPECT_EQ(progress.fTotal, 2);
	EXPECT_EQ(progress.fTexts.back(), "Done !");
	const std::string file32 = ReadFile("/boot/home/32.tga");
	ASSERT_EQ(file32.size(), 18u + 24u);
	EXPECT_EQ(file32.substr(0, 18), Header(2, 3, 2, 32, 0x28));
	QVRaster* back = QVTarga::ReadFile("/boot/home/32.tga", nullptr, false);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(Pixels(back), Pixels(raster));
	delete back;
	if (system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0) {
		EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image\n"
			"im = Image.open('" + Real("/boot/home/32.tga") + "')\n"
			"print(im.size, im.getpixel((0, 0)), im.getpixel((2, 1)))\""),
			"(3, 2) (16, 32, 48, 128) (64, 80, 96, 0)\n");
	}

	// Over the background: the transparent pixel takes it.
	params.AddBool("ra_hasbackcol", true);
	params.AddInt32("ra_back_col", int32(0x00FF0000u));
	params.ReplaceBool("targa_save_alpha", false);
	ASSERT_TRUE(io.Write("/boot/home/back.tga", raster, nullptr, 0, &params,
		nullptr));
	back = QVTarga::ReadFile("/boot/home/back.tga", nullptr, false);
	EXPECT_EQ(Pixel(back, 2, 1), 0xFFFF0000u);
	// The given raster was not changed.
	EXPECT_EQ(Pixel(raster, 2, 1), 0x00405060u);
	delete back;

	// Run-length output is refused, and so are sides beyond 16 bits.
	params.AddBool("targa_rle_compress", true);
	EXPECT_FALSE(io.Write("/boot/home/rle.tga", raster, nullptr, 0, &params,
		nullptr));
	EXPECT_FALSE(Exists("/boot/home/rle.tga"));
	QVRaster* wide = QVRasterIO::AllocRaster(QVRect<int32>(0, 0, 65535, 0),
		false);
	ASSERT_NE(wide, nullptr);
	EXPECT_FALSE(QVTarga::WriteFile("/boot/home/wide.tga", wide, 24, false,
		nullptr));
	EXPECT_FALSE(Exists("/boot/home/wide.tga"));
	delete wide;
	EXPECT_FALSE(QVTarga::WriteFile("/boot/home/x.tga", raster, 16, false,
		nullptr));
	delete raster;
}
