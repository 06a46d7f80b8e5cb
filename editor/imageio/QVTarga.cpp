// The Targa codec. Files are read whole into memory; a byte past the end
// reads as 255, as the editor has always read short files.
#include <algorithm>
#include "QVTarga.h"

#include <cstring>
#include <vector>

#include "QVImageFiles.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterIO.h"

namespace {

// Decodes true-colour Targa files into 32-bit rasters and writes rasters back uncompressed. A file
// is loaded whole, its 18-byte header is unpacked and checked, and the bytes behind the header,
// identifier and colour map go through a Source that hands out one pixel at a time. read_header
// has to succeed before accepted may look at the fields, which have no starting values. Pixels
// hold alpha, red, green and blue from the high byte down, in both directions.
struct Header {
	int32 idLength;
	int32 mapType;
	int32 imageType;
	int32 mapLength;
	int32 mapEntrySize;
	int32 width;
	int32 height;
	int32 depth;
	int32 descriptor;
};

// Two-byte fields come low byte first, so width bytes 0x20, 0x03 give 32 + 3 * 256 = 800.
bool
read_header(const std::vector<uint8>& bytes, Header& header)
{
	if (bytes.size() < 18)
		return false;
	const uint8* b = bytes.data();
	header.idLength = b[0];
	header.mapType = b[1];
	header.imageType = b[2];
	header.mapLength = b[5] | (b[6] << 8);
	header.mapEntrySize = b[7];
	header.width = b[12] | (b[13] << 8);
	header.height = b[14] | (b[15] << 8);
	header.depth = b[16];
	header.descriptor = b[17];
	return true;
}

// Passes types 2 (uncompressed) and 10 (run-length) when the alpha size suits the depth. Pixel()
// relies on this, as it takes each depth other than 16 and 32 for 24 bits.
bool
accepted(const Header& header)
{
	if (header.imageType != 2 && header.imageType != 10)
		return false;
	const int32 alphaBits = header.descriptor & 0x0F;
	switch (header.depth) {
		case 16:
			return alphaBits == 0 || alphaBits == 1;
		case 24:
			return alphaBits == 0;
		case 32:
			return alphaBits == 0 || alphaBits == 8;
	}
	return false;
}

// Reads bytes from the pixel data; past the end every byte is 255.
class Source {
public:
	Source(const uint8* data, size_t size) : fData(data), fSize(size),
		fPosition(0) {}

	uint8 Get()
	{
		return fPosition < fSize ? fData[fPosition++] : 255;
	}

	uint32 Pixel(int32 depth)
	{
		// Five-bit channels move up by three with the low bits left zero, so 0x7C00 gives a red of
		// 31 << 3 = 248, not 255.
		if (depth == 16) {
			const uint32 low = Get();
			const uint32 word = low | (uint32(Get()) << 8);
			const uint32 blue = (word & 0x1F) << 3;
			const uint32 green = ((word >> 5) & 0x1F) << 3;
			const uint32 red = ((word >> 10) & 0x1F) << 3;
			const uint32 alpha = (word & 0x8000) != 0 ? 255 : 0;
			return (alpha << 24) | (red << 16) | (green << 8) | blue;
		}
		const uint32 blue = Get();
		const uint32 green = Get();
		const uint32 red = Get();
		const uint32 alpha = depth == 32 ? Get() : 255;
		return (alpha << 24) | (red << 16) | (green << 8) | blue;
	}

	bool AtEnd() const { return fPosition >= fSize; }

private:
	const uint8* fData;
	size_t fSize;
	size_t fPosition;
};

}	// namespace


bool
QVTarga::CanRead(const char* path)
{
	std::vector<uint8> bytes;
	Header header;
	return qv_image::read_file(path, bytes) && read_header(bytes, header)
		&& accepted(header);
}


QVRaster*
QVTarga::ReadFile(const char* path, QVMessage*, bool native)
{
	std::vector<uint8> bytes;
	Header header;
	if (!qv_image::read_file(path, bytes) || !read_header(bytes, header)
		|| !accepted(header) || header.width == 0 || header.height == 0) {
		return nullptr;
	}
	// Pictures beyond the decoders' limits are refused before allocating.
	if (int64(header.width) * header.height > qv_image::kMaxPixels)
		return nullptr;
	size_t offset = 18 + size_t(header.idLength);
	// The map is skipped, not used. Entry bits round up to whole bytes: 256 entries of 15 bits
	// take 512 bytes.
	if (header.mapType != 0)
		offset += size_t(header.mapLength) * ((header.mapEntrySize + 7) / 8);
	// Keeps the unsigned length passed below from wrapping round. A file that ends inside its map
	// decodes as having no pixel data.
	if (offset > bytes.size())
		offset = bytes.size();
	QVRaster* raster = QVRasterIO::AllocRaster(QVRect<int32>(0, 0,
		header.width - 1, header.height - 1), native);
	if (raster == nullptr)
		return nullptr;
	readTrueColor(bytes.data() + offset, bytes.size() - offset, raster,
		header.imageType, header.width, header.height, header.depth,
		header.descriptor);
	return raster;
}


// The raster may be larger than the picture but not smaller. Any type other than 2 is decoded as
// run-length, so callers check type and depth first.
bool
QVTarga::readTrueColor(const uint8* data, size_t size, QVRaster* raster,
	int32 type, int32 width, int32 height, int32 depth, int32 descriptor)
{
	if (raster == nullptr || raster->Width() < width
		|| raster->Height() < height || width < 1 || height < 1) {
		return false;
	}
	raster->Lock();
	const bool topDown = (descriptor & 0x20) != 0;
	const bool rightToLeft = (descriptor & 0x10) != 0;
	uint8* bits = static_cast<uint8*>(raster->Bits());
	const int32 bytesPerRow = raster->BytesPerRow();
	Source source(data, size);

	// Pixels in the file's order, row after row of the traversal.
	const int64 total = int64(width) * height;
	int64 stored = 0;
	// Places pixels by their running number. In a 4 by 3 bottom-up picture the second pixel
	// (stored = 1) has index 0 and column 1 and lands at y = 2, x = 1, or x = 2 when rightToLeft.
	// Pixels beyond the total are dropped, so an overlong packet can't write outside the picture.
	auto store = [&](uint32 pixel) {
		if (stored >= total)
			return;
		const int32 index = int32(stored / width);
		const int32 column = int32(stored % width);
		const int32 y = topDown ? index : height - 1 - index;
		const int32 x = rightToLeft ? width - 1 - column : column;
		reinterpret_cast<uint32*>(bits + int64(y) * bytesPerRow)[x] = pixel;
		stored++;
	};

	// A short file leaves the rest of the picture in the colour of the
	// missing bytes, written a row at a time: a small file may claim a
	// picture of millions of pixels.
	auto fillRest = [&]() {
		// The source is used up whenever this value is stored, so it is 0xFFFFFFFF, or 0xFFF8F8F8
		// at 16 bits. The started row is finished first so that the second loop can fill whole
		// rows.
		const uint32 pixel = source.Pixel(depth);
		while (stored < total && stored % width != 0)
			store(pixel);
		while (stored < total) {
			const int32 index = int32(stored / width);
			const int32 y = topDown ? index : height - 1 - index;
			uint32* row = reinterpret_cast<uint32*>(bits
				+ int64(y) * bytesPerRow);
			std::fill(row, row + width, pixel);
			stored += width;
		}
	};

	if (type == 2) {
		while (stored < total && !source.AtEnd())
			store(source.Pixel(depth));
		fillRest();
	} else {
		while (stored < total) {
			if (source.AtEnd()) {
				fillRest();
				break;
			}
			const uint8 packet = source.Get();
			// The low seven bits hold the count less one: 0x83 repeats one pixel four times, 0x03
			// precedes four separate pixels. Packets may cross row ends, since store finds the row
			// itself.
			const int32 count = (packet & 0x7F) + 1;
			if ((packet & 0x80) != 0) {
				const uint32 pixel = source.Pixel(depth);
				for (int32 i = 0; i < count; i++)
					store(pixel);
			} else {
				for (int32 i = 0; i < count; i++)
					store(source.Pixel(depth));
			}
		}
	}

	// A picture whose alpha is zero everywhere would be invisible, so it is made opaque; a single
	// nonzero alpha keeps all values as stored.
	const bool hasAlpha = depth == 32
		|| (depth == 16 && (descriptor & 0x0F) == 1);
	if (hasAlpha) {
		bool anyAlpha = false;
		for (int32 y = 0; y < height && !anyAlpha; y++) {
			const uint32* row = reinterpret_cast<const uint32*>(bits
				+ int64(y) * bytesPerRow);
			for (int32 x = 0; x < width; x++) {
				if ((row[x] >> 24) != 0) {
					anyAlpha = true;
					break;
				}
			}
		}
		if (!anyAlpha) {
			for (int32 y = 0; y < height; y++) {
				uint32* row = reinterpret_cast<uint32*>(bits
					+ int64(y) * bytesPerRow);
				for (int32 x = 0; x < width; x++)
					row[x] |= 0xFF000000u;
			}
		}
	}
	raster->Unlock();
	return true;
}


// Asking for compression or another depth answers false before any file is created.
bool
QVTarga::WriteFile(const char* path, QVRaster* raster, int32 depth,
	bool compress, QVMessage*)
{
	if (path == nullptr || raster == nullptr || raster->Bits() == nullptr
		|| (depth != 24 && depth != 32) || compress) {
		return false;
	}
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	// The header holds 16-bit sides.
	if (width < 1 || height < 1 || width > 65535 || height > 65535)
		return false;
	qv_image::AtomicFile file;
	if (!file.Create(path))
		return false;
	uint8 header[18] = {};
	header[2] = 2;
	header[12] = uint8(width & 0xFF);
	header[13] = uint8(width >> 8);
	header[14] = uint8(height & 0xFF);
	header[15] = uint8(height >> 8);
	header[16] = uint8(depth);
	// 0x20 marks the rows as top-down, matching the loop below; 0x28 adds the eight alpha bits.
	header[17] = depth == 32 ? 0x28 : 0x20;
	file.Write(header, sizeof(header));

	raster->Lock();
	const int32 pixelBytes = depth / 8;
	std::vector<uint8> row(size_t(width) * size_t(pixelBytes));
	const uint8* bits = static_cast<const uint8*>(raster->Bits());
	for (int32 y = 0; y < height && !file.Failed(); y++) {
		const uint32* source = reinterpret_cast<const uint32*>(bits
			+ int64(y) * raster->BytesPerRow());
		uint8* target = row.data();
		for (int32 x = 0; x < width; x++) {
			*target++ = uint8(source[x]);
			*target++ = uint8(source[x] >> 8);
			*target++ = uint8(source[x] >> 16);
			if (depth == 32)
				*target++ = uint8(source[x] >> 24);
		}
		file.Write(row.data(), row.size());
	}
	raster->Unlock();
	return file.Commit();
}
