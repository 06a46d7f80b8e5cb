// Pattern pixels, their construction from rasters, files and archives, and
// the archive layout ("alpha", "nx", "ny", "bpr", "dx", "dy", "angle", the
// centre and the reference point under "center_x"/"center_y", then
// "pattern_buffer").
#include "QVPattern.h"

#include <cstdlib>
#include <cstring>

#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "TypeConstants.h"

namespace {

// Reads one pixel of a raster in another colour space as a 0xAARRGGBB word.
// One-byte spaces are grey levels, two-byte spaces 5-6-5 RGB, eight-byte
// spaces 16 bits per channel in blue, green, red, alpha order; other
// four-byte spaces already hold 0xAARRGGBB words.
uint32
ConvertPixel(const uint8* p, int32 bytesPerPixel)
{
	switch (bytesPerPixel) {
		case 1:
			// Repeats the grey level in all three colour channels with full alpha: level 0x80
			// becomes 0xFF808080.
			return 0xFF000000u | (uint32(p[0]) << 16) | (uint32(p[0]) << 8)
				| p[0];
		case 2:
		{
			uint32 v = uint32(p[0]) | (uint32(p[1]) << 8);
			uint32 r = (v >> 11) & 0x1F;
			uint32 g = (v >> 5) & 0x3F;
			uint32 b = v & 0x1F;
			// Widens 5 and 6 bits to 8 by filling the low bits with the channel's own top bits, so
			// that full intensity stays full: 31 gives 248 | 7 = 255, where a shift alone would
			// stop at 248; 0 stays 0.
			r = (r << 3) | (r >> 2);
			g = (g << 2) | (g >> 4);
			b = (b << 3) | (b >> 2);
			return 0xFF000000u | (r << 16) | (g << 8) | b;
		}
		case 8:
			// Each 16-bit channel is stored low byte first, so the odd offsets hold the high
			// bytes. Only those are kept: a channel of 0x80FF becomes 0x80.
			return (uint32(p[7]) << 24) | (uint32(p[5]) << 16)
				| (uint32(p[3]) << 8) | p[1];
		default:
		{
			uint32 v;
			// Copying the bytes avoids reading a word through a pointer that may not be aligned
			// for it.
			std::memcpy(&v, p, 4);
			return v;
		}
	}
}

}	// namespace


QVPattern::QVPattern(QVRaster* raster)
{
	// Gives every field a value first: _SetFromRaster may return early and sets neither the alpha
	// nor the placement values.
	_Init(0, 0, nullptr);
	_SetFromRaster(raster);
}


QVPattern::QVPattern(QVMessage* archive)
{
	_Init(0, 0, nullptr);
	if (archive == nullptr)
		return;
	// The alpha travels as a signed byte: 200 is archived as -56, and the cast turns it back into
	// 200. Without the field the 255 from _Init stays.
	int8 alpha = -1;
	if (archive->FindInt8("alpha", &alpha))
		fAlpha = static_cast<uint8>(alpha);
	archive->FindInt32("nx", &fWidth);
	archive->FindInt32("ny", &fHeight);
	archive->FindInt32("bpr", &fBytesPerRow);
	archive->FindDouble("dx", &fScaleX);
	archive->FindDouble("dy", &fScaleY);
	archive->FindDouble("angle", &fAngle);
	archive->FindDouble("center_x", 0, &fCenter.x);
	archive->FindDouble("center_y", 0, &fCenter.y);
	// The reference point is written as the second values; archives that
	// hold only one take the centre for it.
	if (!archive->FindDouble("center_x", 1, &fRefPoint.x))
		fRefPoint.x = fCenter.x;
	if (!archive->FindDouble("center_y", 1, &fRefPoint.y))
		fRefPoint.y = fCenter.y;

	const void* data = nullptr;
	int32 size = 0;
	// The same row rule as in IsDrawable. From here on a return leaves fData null, while the sizes
	// and placement values already read stay.
	if (fHeight <= 0 || fBytesPerRow < 4 || fBytesPerRow % 4 != 0
		|| !archive->FindData("pattern_buffer", B_RAW_TYPE, &data, &size))
		return;
	// The product is taken in 64 bits because both factors come from the archive: 65536 × 65536
	// would not fit in 32 bits. A match also proves that size is positive and that the copy below
	// fills the buffer exactly.
	if (static_cast<int64>(fBytesPerRow) * fHeight != size)
		return;
	fData = static_cast<unsigned char*>(std::malloc(size));
	if (fData != nullptr)
		std::memcpy(fData, data, size);
}


QVPattern::QVPattern(uint32 width, uint32 height)
{
	_Init(width, height, nullptr);
}


QVPattern::QVPattern(uint32 width, uint32 height, unsigned char* data)
{
	// The pattern now owns the data and the destructor frees it. _Init sets the row length to 4 ×
	// width, so the caller's rows must be packed: width 10 means 40 bytes per row.
	_Init(width, height, data);
}


QVPattern::QVPattern(uint32 width, uint32 height, double angle,
	QVPoint<double> center, unsigned char* data)
{
	_Init(width, height, data);
	fAngle = angle;
	fCenter = center;
}


QVPattern::QVPattern(uint32 width, uint32 height, double angle,
	QVPoint<double> center, double scaleX, double scaleY, unsigned char* data)
{
	_Init(width, height, data);
	fAngle = angle;
	fCenter = center;
	fScaleX = scaleX;
	fScaleY = scaleY;
}


QVPattern::QVPattern(const char* path)
{
	_Init(0, 0, nullptr);
	_LoadFile(path);
}


QVPattern::QVPattern(double angle, QVPoint<double> center, const char* path)
{
	_Init(0, 0, nullptr);
	_LoadFile(path);
	fAngle = angle;
	fCenter = center;
}


QVPattern::QVPattern(double angle, QVPoint<double> center, double scaleX,
	double scaleY, const char* path)
{
	_Init(0, 0, nullptr);
	_LoadFile(path);
	fAngle = angle;
	fCenter = center;
	fScaleX = scaleX;
	fScaleY = scaleY;
}


QVPattern::~QVPattern()
{
	std::free(fData);
}


void
QVPattern::ArchiveIn(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddInt8("alpha", static_cast<int8>(fAlpha));
	archive->AddInt32("nx", fWidth);
	archive->AddInt32("ny", fHeight);
	archive->AddInt32("bpr", fBytesPerRow);
	archive->AddDouble("dx", fScaleX);
	archive->AddDouble("dy", fScaleY);
	archive->AddDouble("angle", fAngle);
	// The order matters: the archive constructor reads value 0 of each name as the centre and
	// value 1 as the reference point, so the centre has to be added first.
	archive->AddDouble("center_x", fCenter.x);
	archive->AddDouble("center_y", fCenter.y);
	archive->AddDouble("center_x", fRefPoint.x);
	archive->AddDouble("center_y", fRefPoint.y);
	// A pattern without pixels is archived without the buffer, and reading it back gives fData
	// null again.
	if (fData != nullptr && fHeight > 0 && fBytesPerRow > 0) {
		archive->AddData("pattern_buffer", B_RAW_TYPE, fData,
			fBytesPerRow * fHeight);
	}
}


void
QVPattern::SetData(unsigned char* data)
{
	// Passing the pointer already held must not free it, as it is stored again below. Size and row
	// length do not change, so a new buffer has to fit fBytesPerRow × fHeight.
	if (data != fData)
		std::free(fData);
	fData = data;
}


bool
QVPattern::IsDrawable() const
{
	return fData != nullptr && fHeight > 0 && fBytesPerRow >= 4
		&& fBytesPerRow % 4 == 0;
}


// Overwrites fData without freeing it, so it is for constructors only, where no buffer is held
// yet.
void
QVPattern::_Init(uint32 width, uint32 height, unsigned char* data)
{
	fAlpha = 255;
	fWidth = static_cast<int32>(width);
	fHeight = static_cast<int32>(height);
	fBytesPerRow = static_cast<int32>(4 * width);
	fScaleX = 1.0;
	fScaleY = 1.0;
	fAngle = 0;
	fCenter = QVPoint<double>(0, 0);
	fRefPoint = QVPoint<double>(0, 0);
	fData = data;
}


// Sizes are zeroed first and set again only after the pixels are in place, so every early return
// leaves an empty pattern with null data. Like _Init it does not free an older buffer and relies
// on being called during construction.
void
QVPattern::_SetFromRaster(QVRaster* raster)
{
	fWidth = 0;
	fHeight = 0;
	fBytesPerRow = 0;
	if (raster == nullptr || raster->Bits() == nullptr)
		return;
	QVRect<int32> bounds = raster->Bounds();
	const int32 width = bounds.PixelWidth();
	const int32 height = bounds.PixelHeight();
	if (width <= 0 || height <= 0)
		return;
	const uint8* source = static_cast<const uint8*>(raster->Bits());
	const int32 sourceRow = raster->BytesPerRow();

	// Every row and column of the picture is kept, so the tiling period is
	// the picture's own size.
	if (raster->ColorSpace() == QV_RGBA_COLOR_SPACE) {
		// The rows are copied with their padding, so fBytesPerRow is the raster's own and may be
		// larger than 4 × width.
		const size_t size = static_cast<size_t>(sourceRow) * height;
		fData = static_cast<unsigned char*>(std::malloc(size));
		if (fData == nullptr)
			return;
		std::memcpy(fData, source, size);
		fBytesPerRow = sourceRow;
	} else {
		const int32 bpp = raster->BytesPerPixel();
		const size_t size = static_cast<size_t>(width) * 4 * height;
		fData = static_cast<unsigned char*>(std::malloc(size));
		if (fData == nullptr)
			return;
		// Converted rows are packed. With width 3, two bytes per pixel and a source row of 8
		// bytes, pixel (2, 1) is read at offset 8 + 4 = 12 and written at (3 + 2) × 4 = 20.
		for (int32 y = 0; y < height; y++) {
			const uint8* row = source + static_cast<size_t>(y) * sourceRow;
			for (int32 x = 0; x < width; x++) {
				uint32 pixel = ConvertPixel(row + x * bpp, bpp);
				std::memcpy(fData + (static_cast<size_t>(y) * width + x) * 4,
					&pixel, 4);
			}
		}
		fBytesPerRow = width * 4;
	}
	fWidth = width;
	fHeight = height;
}


void
QVPattern::_LoadFile(const char* path)
{
	QVRasterFile file(path, false);
	QVRaster* raster = file.DetachRaster();
	_SetFromRaster(raster);
	// The detached raster belongs to this method, and the pattern has its own copy of the pixels
	// by now. A null raster gives an empty pattern, and deleting null does nothing.
	delete raster;
}
