// The PNG handler over libpng. Library errors jump back to the recovery
// point of the operation, which runs its failure path.
#include "QVPngIO.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

#include "QVImageFiles.h"
#include "QVRaster.h"

namespace {

// Everything a read acquires lives here, outside the frame that calls setjmp, so a jump out of
// libpng cannot lose track of it. The destructor then releases whatever had been reached, on
// success and failure alike.
struct PngReader {
	png_structp png = nullptr;
	png_infop info = nullptr;
	png_infop end = nullptr;
	FILE* file = nullptr;
	QVRaster* raster = nullptr;
	bool locked = false;
	std::vector<png_bytep> rows;

	// The raster must be unlocked before it is deleted. A successful Read clears the pointer
	// first, so only a raster that nobody received is deleted here.
	~PngReader()
	{
		if (locked)
			raster->Unlock();
		delete raster;
		if (png != nullptr)
			png_destroy_read_struct(&png, &info, &end);
		if (file != nullptr)
			std::fclose(file);
	}
};

bool
decode(PngReader& reader, bool native)
{
	// An error in any libpng call below returns to this point with a nonzero value. It must
	// therefore be set before the first of them; the reader's destructor does the cleaning up.
	if (setjmp(png_jmpbuf(reader.png)) != 0)
		return false;
	png_init_io(reader.png, reader.file);
	// Read has already consumed the eight signature bytes, so libpng must be told to start at the
	// first chunk.
	png_set_sig_bytes(reader.png, 8);
	// The limits have to be in place before png_read_info, which is where an oversized header is
	// then rejected.
	png_set_user_limits(reader.png, uint32(qv_image::kMaxSide),
		uint32(qv_image::kMaxSide));
	png_read_info(reader.png, reader.info);
	png_uint_32 width, height;
	int depth, type, interlace;
	png_get_IHDR(reader.png, reader.info, &width, &height, &depth, &type,
		&interlace, nullptr, nullptr);
	if (!qv_image::size_allowed(width, height))
		return false;
	// The row length the file stores, before any conversion.
	const png_size_t storedRow = png_get_rowbytes(reader.png, reader.info);

	if (type == PNG_COLOR_TYPE_PALETTE && depth <= 8)
		png_set_expand(reader.png);
	if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
		png_set_expand(reader.png);
	if (png_get_valid(reader.png, reader.info, PNG_INFO_tRNS))
		png_set_expand(reader.png);
	if (depth == 16)
		png_set_strip_16(reader.png);
	if (depth < 8)
		png_set_packing(reader.png);
	if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA)
		png_set_bgr(reader.png);
	// Pictures without an alpha channel get a fourth byte of 0xFF after the colours, which makes
	// them opaque at four bytes per pixel.
	if ((type & PNG_COLOR_MASK_ALPHA) == 0)
		png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
	if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
		png_set_gray_to_rgb(reader.png);
	png_set_interlace_handling(reader.png);
	// This applies the requested conversions to the info struct. From here on png_get_rowbytes
	// gives the converted row length, which is why storedRow was taken earlier.
	png_read_update_info(reader.png, reader.info);

	reader.raster = QVRasterIO::AllocRaster(QVRect<int32>(0, 0,
		int32(width) - 1, int32(height) - 1), native);
	if (reader.raster == nullptr)
		return false;
	reader.raster->Lock();
	// The flag is set right after the lock so that a jump during decoding still leads to an
	// unlock.
	reader.locked = true;
	const int32 bytesPerRow = reader.raster->BytesPerRow();
	// Only files that store four bytes per pixel; the converted rows must
	// fit the raster's rows as well.
	if (storedRow != png_size_t(bytesPerRow)
		|| png_get_rowbytes(reader.png, reader.info)
			!= png_size_t(width) * 4) {
		// With raster rows of four bytes per pixel, a picture 100 pixels wide passes as 8-bit RGBA
		// (400 stored bytes) but not as 8-bit RGB (300), even though its converted rows would fit.
		return false;
	}
	reader.rows.resize(height);
	uint8* bits = static_cast<uint8*>(reader.raster->Bits());
	// The row pointers lead straight into the raster, so libpng decodes in place without an
	// intermediate copy.
	for (png_uint_32 y = 0; y < height; y++)
		reader.rows[y] = bits + int64(y) * (bytesPerRow & ~3);
	png_read_image(reader.png, reader.rows.data());
	// The chunks after the pixels are read too, so an error there fails the whole read although
	// the picture is already complete.
	png_read_end(reader.png, reader.end);
	reader.raster->Unlock();
	reader.locked = false;
	return true;
}

// The file and the raster are only borrowed: unlike the reader's, this destructor neither closes
// the one nor deletes the other.
struct PngWriter {
	png_structp png = nullptr;
	png_infop info = nullptr;
	FILE* file = nullptr;
	QVRaster* raster = nullptr;
	bool locked = false;
	std::vector<png_bytep> rows;

	~PngWriter()
	{
		if (locked)
			raster->Unlock();
		if (png != nullptr)
			png_destroy_write_struct(&png, &info);
	}
};

bool
encode(PngWriter& writer, bool interlace)
{
	if (setjmp(png_jmpbuf(writer.png)) != 0)
		return false;
	QVRaster* raster = writer.raster;
	raster->Lock();
	writer.locked = true;
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	png_init_io(writer.png, writer.file);
	png_set_IHDR(writer.png, writer.info, png_uint_32(width),
		png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
		interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
	// The fastest deflate level: a saved picture and its size estimate
	// (the same export into a temporary file) are written alike, and the
	// default level took several times as long for a file a few hundredths
	// smaller. The row filters stay chosen row by row.
	png_set_compression_level(writer.png, 1);
	png_write_info(writer.png, writer.info);
	// Raster pixels lie in memory as blue, green, red, alpha, while PNG stores red first. The swap
	// must be requested before the rows are written.
	png_set_bgr(writer.png);
	png_write_flush(writer.png);
	const int32 flushRows = QVPngIO::FlushRows(width, height);
	if (flushRows > 0)
		png_set_flush(writer.png, flushRows);
	writer.rows.resize(size_t(height));
	uint8* bits = static_cast<uint8*>(raster->Bits());
	for (int32 y = 0; y < height; y++)
		writer.rows[size_t(y)] = bits + int64(y) * raster->BytesPerRow();
	png_write_image(writer.png, writer.rows.data());
	png_write_end(writer.png, writer.info);
	raster->Unlock();
	writer.locked = false;
	return true;
}

}	// namespace


// The 64-bit product keeps large sizes from overflowing, and the width test also guards the
// division. A 512 by 512 picture gives 0, 1024 by 1024 gives 131072 / 1024 = 128 rows, and a large
// picture 20000 wide gives 6, raised to 10.
int32
QVPngIO::FlushRows(int32 width, int32 height)
{
	if (width < 1 || int64(width) * height <= 262144)
		return 0;
	const int32 rows = 131072 / width;
	return rows > 10 ? rows : 10;
}


bool
QVPngIO::Accept(const char* path)
{
	std::string real = qv_image::real_path(path);
	FILE* file = real.empty() ? nullptr : std::fopen(real.c_str(), "rb");
	if (file == nullptr)
		return false;
	// Only the signature is tested. A PNG whose pixel layout decode refuses is accepted here and
	// fails later in Read; a file shorter than eight bytes is turned down.
	png_byte signature[8];
	const bool accepted = std::fread(signature, 1, 8, file) == 8
		&& png_sig_cmp(signature, 0, 8) == 0;
	std::fclose(file);
	return accepted;
}


QVRaster*
QVPngIO::Read(const char* path, QVMessage* info, bool native)
{
	if (info != nullptr)
		info->MakeEmpty();
	PngReader reader;
	std::string real = qv_image::real_path(path);
	reader.file = real.empty() ? nullptr : std::fopen(real.c_str(), "rb");
	if (reader.file == nullptr)
		return nullptr;
	png_byte signature[8];
	// Besides checking the format again, this leaves the file position just past the signature, as
	// decode expects.
	if (std::fread(signature, 1, 8, reader.file) != 8
		|| png_sig_cmp(signature, 0, 8) != 0) {
		return nullptr;
	}
	// Without handlers of its own, libpng reports errors by jumping to the buffer that decode sets
	// up. The creation calls before that point signal failure by returning null instead.
	reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
		nullptr, nullptr);
	if (reader.png == nullptr)
		return nullptr;
	reader.info = png_create_info_struct(reader.png);
	reader.end = png_create_info_struct(reader.png);
	if (reader.info == nullptr || reader.end == nullptr)
		return nullptr;
	if (!decode(reader, native))
		return nullptr;
	QVRaster* raster = reader.raster;
	// Clearing the pointer passes ownership to the caller; otherwise the reader's destructor would
	// delete the raster being returned.
	reader.raster = nullptr;
	return raster;
}


bool
QVPngIO::Write(const char* path, QVRaster* given, QVDocument* doc,
	int32 viewer, QVMessage* params, QVRasterProgress* progress)
{
	qv_image::WriteRaster raster(given, doc, viewer);
	if (raster.Get() == nullptr)
		return false;
	bool interlace = false;
	int32 background = int32(0xFFFFFFFFu);
	// "png_color_type" is read by none: every picture is written as 8-bit
	// RGB with alpha, the one type the options store.
	if (params != nullptr) {
		params->FindBool("ra_interlace", &interlace);
		params->FindInt32("ra_back_col", &background);
	}
	return qv_image::write_in_steps(path, raster.Get(), progress, nullptr,
		[background](QVRaster* pixels) {
			AdjustTransparency(pixels, uint32(background), false);
		},
		[&](qv_image::AtomicFile& file) {
			// The writer lives inside the callback, so the raster is unlocked and the libpng
			// structs are freed before control goes back to write_in_steps.
			PngWriter writer;
			writer.raster = raster.Get();
			writer.file = file.File();
			writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING,
				nullptr, nullptr, nullptr);
			writer.info = writer.png != nullptr
				? png_create_info_struct(writer.png) : nullptr;
			// encode reaches into the png struct at once for its jump buffer, so it may run only
			// when both structs exist.
			return writer.info != nullptr && encode(writer, interlace);
		});
}
