// The JPEG handler: colour files only, its defaults, and a decode equal to
// libjpeg's own with the same settings.
#include "ImageTestSupport.h"

#include <cstdio>
#include <random>

#include <jpeglib.h>

#include "QVJpegIO.h"

namespace {

// Holds QVJpegIO to libjpeg's own results. ReferenceDecode and ReferenceEncode drive the library
// directly with fixed settings, and the tests compare the handler's pixels or file bytes with
// theirs for exact equality. LuminanceDc instead looks into a written file to see which
// quantisation it used. Damaged files go to the handler alone, since the reference functions
// expect a file libjpeg can decode.
class QVJpegIOTest : public ImageTest {};

// libjpeg's decode of a file: RGB, floating-point inverse DCT.
std::vector<uint32>
ReferenceDecode(const std::string& path)
{
	std::vector<uint32> pixels;
	FILE* file = fopen(path.c_str(), "rb");
	// An unopened file yields an empty vector, which cannot equal the pixels of a decoded picture,
	// so the comparison fails.
	if (file == nullptr)
		return pixels;
	jpeg_decompress_struct info;
	jpeg_error_mgr errors;
	// The error manager has to be in place before the create call, which may already report
	// through it. The standard one ends the process on a fatal error.
	info.err = jpeg_std_error(&errors);
	jpeg_create_decompress(&info);
	jpeg_stdio_src(&info, file);
	jpeg_read_header(&info, TRUE);
	// jpeg_read_header fills in default output settings, so these overrides must follow it and
	// precede jpeg_start_decompress. Another inverse DCT may round differently and break exact
	// equality.
	info.out_color_space = JCS_RGB;
	info.dct_method = JDCT_FLOAT;
	jpeg_start_decompress(&info);
	std::vector<uint8> row(info.output_width * 3);
	// jpeg_read_scanlines advances output_scanline, which is what ends this loop.
	while (info.output_scanline < info.output_height) {
		JSAMPROW rows[1] = { row.data() };
		jpeg_read_scanlines(&info, rows, 1);
		for (size_t x = 0; x < info.output_width; x++) {
			// Bytes 0x20, 0x80, 0xC0 become 0xFF2080C0: opaque alpha on top, then red, green and
			// blue.
			pixels.push_back(0xFF000000u | uint32(row[x * 3]) << 16
				| uint32(row[x * 3 + 1]) << 8 | row[x * 3 + 2]);
		}
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	fclose(file);
	return pixels;
}

// libjpeg's encode of opaque pixels from RGB rows.
std::string
ReferenceEncode(QVRaster* raster, int quality)
{
	unsigned char* buffer = nullptr;
	unsigned long size = 0;
	jpeg_compress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_compress(&info);
	// Given a null buffer, libjpeg allocates one itself. Pointer and size are final only after
	// jpeg_finish_compress, and the caller must free the buffer.
	jpeg_mem_dest(&info, &buffer, &size);
	info.image_width = JDIMENSION(raster->Width());
	info.image_height = JDIMENSION(raster->Height());
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	// The defaults depend on in_color_space, so that is set first. The quality comes after,
	// because this call resets the quantisation tables.
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, quality, FALSE);
	jpeg_start_compress(&info, TRUE);
	std::vector<uint8> row(size_t(raster->Width()) * 3);
	for (int32 y = 0; y < raster->Height(); y++) {
		for (int32 x = 0; x < raster->Width(); x++) {
			const uint32 pixel = Pixel(raster, x, y);
			// The alpha byte is dropped, so the result is comparable only when the raster is
			// opaque.
			row[size_t(x) * 3] = uint8(pixel >> 16);
			row[size_t(x) * 3 + 1] = uint8(pixel >> 8);
			row[size_t(x) * 3 + 2] = uint8(pixel);
		}
		JSAMPROW rows[1] = { row.data() };
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	std::string bytes(reinterpret_cast<const char*>(buffer), size);
	free(buffer);
	return bytes;
}

// The quality libjpeg's tables of a file were made with, read from the
// first quantisation table's first entry at quality 50 and above.
int
LuminanceDc(const std::string& bytes)
{
	// After the marker FF DB come two length bytes and one precision and table byte, so the first
	// step is at offset 5: FF DB 00 43 00 10 gives 16. Without a table the result is -1.
	for (size_t i = 0; i + 5 < bytes.size(); i++) {
		if (uint8(bytes[i]) == 0xFF && uint8(bytes[i + 1]) == 0xDB)
			return uint8(bytes[i + 5]);
	}
	return -1;
}

}	// namespace


TEST_F(QVJpegIOTest, ReadsColourFilesAsLibjpegDoes)
{
	QVJpegIO jpeg;
	EXPECT_TRUE(jpeg.Accept("/boot/home/data/color.jpg"));
	// Accept is wider than Read: it takes this greyscale file, which Read refuses below.
	EXPECT_TRUE(jpeg.Accept("/boot/home/data/gray.jpg"));
	EXPECT_FALSE(jpeg.Accept("/boot/home/data/rgba.png"));
	QVRaster* raster = jpeg.Read("/boot/home/data/color.jpg", nullptr, false);
	ASSERT_NE(raster, nullptr);
	EXPECT_EQ(Pixels(raster), ReferenceDecode(Real("/boot/home/data/color.jpg")));
	delete raster;
	// Greyscale and CMYK files are left to the translators.
	EXPECT_EQ(jpeg.Read("/boot/home/data/gray.jpg", nullptr, false), nullptr);
	EXPECT_EQ(jpeg.Read("/boot/home/data/cmyk.jpg", nullptr, false), nullptr);
}


TEST_F(QVJpegIOTest, WritesAtQualityOneHundredOverWhite)
{
	QVRaster* raster = MakeRaster(16, 8, 0xFF2080C0u);
	// Write flattens transparent pixels in the caller's raster itself, so the raster is checked
	// after the call.
	SetPixel(raster, 0, 0, 0);
	QVJpegIO jpeg;
	RecordingProgress progress;
	ASSERT_TRUE(jpeg.Write("/boot/home/out.jpg", raster, nullptr, 0, nullptr,
		&progress));
	// Fewer than 20 rows: progress after every row from the second on.
	EXPECT_EQ(progress.fTotal, 22);
	// The seven steps kept belong to rows two to eight of the 8-row picture. The first three
	// entries and the last one are left out.
	const std::vector<int32> steps(progress.fSteps.begin() + 3,
		progress.fSteps.end() - 1);
	EXPECT_EQ(steps, (std::vector<int32>{ 3, 4, 5, 6, 7, 8, 9 }));
	EXPECT_EQ(progress.fTexts.back(), "Done !");
	// Quality 100: every quantisation step is 1.
	const std::string file = ReadFile("/boot/home/out.jpg");
	EXPECT_EQ(LuminanceDc(file), 1);
	// The transparent pixel became white.
	EXPECT_EQ(Pixel(raster, 0, 0), 0xFFFFFFFFu);
	QVRaster* back = jpeg.Read("/boot/home/out.jpg", nullptr, false);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(Pixels(back), ReferenceDecode(Real("/boot/home/out.jpg")));
	delete back;

	QVMessage params;
	params.AddInt32("jpeg_quality", 50);
	params.AddBool("ra_interlace", true);
	ASSERT_TRUE(jpeg.Write("/boot/home/fifty.jpg", raster, nullptr, 0,
		&params, nullptr));
	const std::string fifty = ReadFile("/boot/home/fifty.jpg");
	// libjpeg scales its base tables by 200 - 2 × quality percent from 50 up. Quality 50 therefore
	// keeps the base entry 16, while 100 scales to 0, which is raised to 1.
	EXPECT_EQ(LuminanceDc(fifty), 16);
	// Progressive: a start-of-frame 2 marker.
	EXPECT_NE(fifty.find(std::string("\xFF\xC2", 2)), std::string::npos);
	delete raster;
}


TEST_F(QVJpegIOTest, WritesTheBytesLibjpegWritesFromRgbRows)
{
	// Sizes that are no multiple of the library's blocks, noise that
	// differs in every channel.
	QVRaster* raster = MakeRaster(37, 23, 0xFF000000u);
	// A fixed seed gives the same noise on each run, so a failure can be repeated.
	std::mt19937 random(7);
	for (int32 y = 0; y < 23; y++) {
		for (int32 x = 0; x < 37; x++)
			SetPixel(raster, x, y, 0xFF000000u | (random() & 0xFFFFFFu));
	}
	QVMessage params;
	params.AddInt32("jpeg_quality", 90);
	QVJpegIO jpeg;
	ASSERT_TRUE(jpeg.Write("/boot/home/noise.jpg", raster, nullptr, 0,
		&params, nullptr));
	// Equality covers headers and tables as well as picture data, so the quality here must match
	// the one in params.
	EXPECT_EQ(ReadFile("/boot/home/noise.jpg"), ReferenceEncode(raster, 90));
	delete raster;
}


TEST_F(QVJpegIOTest, DamagedFilesAreRefused)
{
	QVJpegIO jpeg;
	const std::string whole = ReadFile("/boot/home/data/color.jpg");
	for (size_t length = 0; length < whole.size(); length += 7) {
		WriteFile("/boot/home/cut.jpg", whole.substr(0, length));
		// A cut file may give a partial raster or null, and delete takes both. The loop asks only
		// that Read returns.
		delete jpeg.Read("/boot/home/cut.jpg", nullptr, false);
	}
	std::mt19937 random(38);
	for (int round = 0; round < 300; round++) {
		std::string flipped = whole;
		// The first two bytes, the start-of-image marker, stay intact so that damage falls behind
		// it.
		flipped[2 + random() % (flipped.size() - 2)] = char(random());
		WriteFile("/boot/home/flip.jpg", flipped);
		delete jpeg.Read("/boot/home/flip.jpg", nullptr, false);
	}
	// A frame header claiming 60,000 × 60,000 pixels.
	std::string huge = whole;
	const size_t sof = huge.find(std::string("\xFF\xC0", 2));
	ASSERT_NE(sof, std::string::npos);
	// Behind the marker come two length bytes and the precision, then height at offset 5 and width
	// at 7, high byte first: 0xEA60 is 60,000. That is below libjpeg's own limit of 65,500 per
	// side.
	huge[sof + 5] = char(0xEA);
	huge[sof + 6] = char(0x60);
	huge[sof + 7] = char(0xEA);
	huge[sof + 8] = char(0x60);
	WriteFile("/boot/home/huge.jpg", huge);
	EXPECT_EQ(jpeg.Read("/boot/home/huge.jpg", nullptr, false), nullptr);
}
