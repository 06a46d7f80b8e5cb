// The JPEG handler over libjpeg. Library errors jump back to the operation's
// recovery point, which runs its failure path.
#include "QVJpegIO.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "QVImageFiles.h"
#include "QVRaster.h"

// Where the library knows the extended colour spaces and pixels are stored
// little-endian, it reads and writes the raster's 32-bit pixels itself.
#if defined(JCS_EXTENSIONS) && defined(JCS_ALPHA_EXTENSIONS) \
	&& __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QV_JPEG_DIRECT_PIXELS 1
#else
#define QV_JPEG_DIRECT_PIXELS 0
#endif

namespace {

// Rows decoded per call: the most the library hands out at once.
const int32 kRowsAtOnce = 16;

struct ErrorManager {
	jpeg_error_mgr manager;
	jmp_buf recovery;
};

void
qv_jpegio_error_exit(j_common_ptr info)
{
	ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
	longjmp(errors->recovery, 1);
}

// Reading state kept outside the frame that calls setjmp, so that the
// recovery path sees every change.
struct JpegReader {
	jpeg_decompress_struct info;
	ErrorManager errors;
	FILE* file = nullptr;
	bool created = false;
	QVRaster* raster = nullptr;
	bool locked = false;
	std::vector<uint8> row;

	~JpegReader()
	{
		if (locked)
			raster->Unlock();
		delete raster;
		if (created)
			jpeg_destroy_decompress(&info);
		if (file != nullptr)
			std::fclose(file);
	}
};

// Opens the file and reads its header; false on any failure.
bool
start_reading(JpegReader& reader, const char* path, bool requireImage)
{
	std::string real = qv_image::real_path(path);
	if (real.empty())
		return false;
	reader.file = std::fopen(real.c_str(), "rb");
	if (reader.file == nullptr)
		return false;
	reader.info.err = jpeg_std_error(&reader.errors.manager);
	reader.errors.manager.error_exit = qv_jpegio_error_exit;
	if (setjmp(reader.errors.recovery) != 0)
		return false;
	jpeg_create_decompress(&reader.info);
	reader.created = true;
	jpeg_stdio_src(&reader.info, reader.file);
	return jpeg_read_header(&reader.info, requireImage ? TRUE : FALSE)
		== JPEG_HEADER_OK;
}

bool
decode(JpegReader& reader, bool native)
{
	if (setjmp(reader.errors.recovery) != 0)
		return false;
	// Only colour files: greyscale and CMYK files are left to the
	// platform's translators.
	const J_COLOR_SPACE space = reader.info.jpeg_color_space;
	if (space != JCS_YCbCr && space != JCS_RGB)
		return false;
	if (reader.info.num_components != 3)
		return false;
#if QV_JPEG_DIRECT_PIXELS
	reader.info.out_color_space = JCS_EXT_BGRA;
#else
	reader.info.out_color_space = JCS_RGB;
#endif
	reader.info.dct_method = JDCT_FLOAT;
	jpeg_calc_output_dimensions(&reader.info);
	if (!qv_image::size_allowed(reader.info.output_width,
			reader.info.output_height)) {
		return false;
	}
	jpeg_start_decompress(&reader.info);
	const int32 width = int32(reader.info.output_width);
	const int32 height = int32(reader.info.output_height);
	reader.raster = QVRasterIO::AllocRaster(
		QVRect<int32>(0, 0, width - 1, height - 1), native);
	if (reader.raster == nullptr)
		return false;
	reader.raster->Lock();
	reader.locked = true;
	uint8* bits = static_cast<uint8*>(reader.raster->Bits());
	const int64 bytesPerRow = reader.raster->BytesPerRow();
#if QV_JPEG_DIRECT_PIXELS
	// The library writes the raster's own 32-bit pixels (blue, green, red,
	// then an opaque alpha in memory) straight into its rows, several rows
	// at a time.
	(void)width;
	while (reader.info.output_scanline < reader.info.output_height) {
		const int32 y = int32(reader.info.output_scanline);
		JSAMPROW rows[kRowsAtOnce];
		const int32 count = std::min<int32>(kRowsAtOnce, height - y);
		for (int32 i = 0; i < count; i++)
			rows[i] = bits + int64(y + i) * bytesPerRow;
		if (jpeg_read_scanlines(&reader.info, rows, JDIMENSION(count)) == 0)
			return false;
	}
#else
	reader.row.resize(size_t(width) * size_t(reader.info.output_components));
	while (reader.info.output_scanline < reader.info.output_height) {
		const int32 y = int32(reader.info.output_scanline);
		JSAMPROW rows[1] = { reader.row.data() };
		if (jpeg_read_scanlines(&reader.info, rows, 1) != 1)
			return false;
		uint32* target = reinterpret_cast<uint32*>(bits + int64(y) * bytesPerRow);
		const uint8* source = reader.row.data();
		for (int32 x = 0; x < width; x++, source += 3) {
			target[x] = 0xFF000000u | (uint32(source[0]) << 16)
				| (uint32(source[1]) << 8) | source[2];
		}
	}
#endif
	reader.raster->Unlock();
	reader.locked = false;
	jpeg_finish_decompress(&reader.info);
	return true;
}

struct JpegWriter {
	jpeg_compress_struct info;
	ErrorManager errors;
	bool created = false;
	FILE* file = nullptr;
	QVRaster* raster = nullptr;
	bool locked = false;
	std::vector<uint8> row;

	~JpegWriter()
	{
		if (locked)
			raster->Unlock();
		if (created)
			jpeg_destroy_compress(&info);
	}
};

// Compresses the raster; false on a library error or a cancel.
bool
encode(JpegWriter& writer, int quality, bool progressive,
	QVRasterProgress* progress, bool& cancelled)
{
	writer.info.err = jpeg_std_error(&writer.errors.manager);
	writer.errors.manager.error_exit = qv_jpegio_error_exit;
	if (setjmp(writer.errors.recovery) != 0)
		return false;
	jpeg_create_compress(&writer.info);
	writer.created = true;
	jpeg_stdio_dest(&writer.info, writer.file);
	QVRaster* raster = writer.raster;
	raster->Lock();
	writer.locked = true;
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	writer.info.image_width = JDIMENSION(width);
	writer.info.image_height = JDIMENSION(height);
#if QV_JPEG_DIRECT_PIXELS
	// The library reads the raster's 32-bit rows as they are; the fourth
	// byte of each pixel is skipped.
	writer.info.input_components = 4;
	writer.info.in_color_space = JCS_EXT_BGRX;
#else
	writer.info.input_components = 3;
	writer.info.in_color_space = JCS_RGB;
#endif
	jpeg_set_defaults(&writer.info);
	jpeg_set_quality(&writer.info, quality, FALSE);
	if (progressive)
		jpeg_simple_progression(&writer.info);
	jpeg_start_compress(&writer.info, TRUE);
	const uint8* bits = static_cast<const uint8*>(raster->Bits());
	const int64 bytesPerRow = raster->BytesPerRow();
#if !QV_JPEG_DIRECT_PIXELS
	writer.row.resize(size_t(width) * 3);
#endif
	int32 counter = 0;
	int32 step = 2;
	for (int32 y = 0; y < height; y++) {
		const uint32* source = reinterpret_cast<const uint32*>(bits
			+ int64(y) * bytesPerRow);
#if QV_JPEG_DIRECT_PIXELS
		JSAMPROW rows[1] = { reinterpret_cast<JSAMPROW>(
			const_cast<uint32*>(source)) };
#else
		uint8* target = writer.row.data();
		for (int32 x = 0; x < width; x++, target += 3) {
			target[0] = uint8(source[x] >> 16);
			target[1] = uint8(source[x] >> 8);
			target[2] = uint8(source[x]);
		}
		JSAMPROW rows[1] = { writer.row.data() };
#endif
		jpeg_write_scanlines(&writer.info, rows, 1);
		if (counter > height / 20 && progress != nullptr) {
			if (progress->CancelRequested()) {
				cancelled = true;
				return false;
			}
			progress->SetProgress(++step, nullptr);
			counter = 0;
		}
		counter++;
	}
	jpeg_finish_compress(&writer.info);
	raster->Unlock();
	writer.locked = false;
	return true;
}

}	// namespace


bool
QVJpegIO::Accept(const char* path)
{
	JpegReader reader;
	return start_reading(reader, path, false);
}


QVRaster*
QVJpegIO::Read(const char* path, QVMessage* info, bool native)
{
	if (info != nullptr)
		info->MakeEmpty();
	JpegReader reader;
	if (!start_reading(reader, path, true) || !decode(reader, native))
		return nullptr;
	QVRaster* raster = reader.raster;
	reader.raster = nullptr;
	return raster;
}


bool
QVJpegIO::Write(const char* path, QVRaster* given, QVDocument* doc,
	int32 viewer, QVMessage* params, QVRasterProgress* progress)
{
	qv_image::WriteRaster raster(given, doc, viewer);
	if (raster.Get() == nullptr)
		return false;
	bool progressive = false;
	int32 quality = 100;
	int32 background = int32(0xFFFFFFFFu);
	if (params != nullptr) {
		params->FindBool("ra_interlace", &progressive);
		params->FindInt32("jpeg_quality", &quality);
		params->FindInt32("ra_back_col", &background);
	}
	quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
	// A cancel during the rows fails the write; the old file stays.
	return qv_image::write_in_steps(path, raster.Get(), progress,
		"Saving JPEG file...…",
		[background](QVRaster* pixels) {
			RemoveTransparency(pixels, uint32(background));
		},
		[&](qv_image::AtomicFile& file) {
			JpegWriter writer;
			writer.raster = raster.Get();
			writer.file = file.File();
			bool cancelled = false;
			return encode(writer, quality, progressive, progress, cancelled);
		});
}
