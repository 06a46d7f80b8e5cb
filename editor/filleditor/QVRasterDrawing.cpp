/*
 * Draws a raster through its own platform bitmap when it has one, and otherwise through a
 * temporary copy of its pixels that is freed after drawing.
 */
#include "QVRasterDrawing.h"

#include <cstring>

#include "Bitmap.h"
#include "QVFrame.h"
#include "QVRaster.h"
#include "QVToolKit.h"

BBitmap*
qv_bitmap_from_pixels(const void* bits, int32 bytesPerRow, int32 width,
	int32 height)
{
	if (bits == nullptr || width <= 0 || height <= 0)
		return nullptr;
	BBitmap* copy = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	// A row takes 4 bytes per pixel but never more than the source row holds: width 10 with 32
	// bytes per row copies 32 bytes, not 40.
	int32 row = width * 4;
	if (row > bytesPerRow)
		row = bytesPerRow;
	for (int32 y = 0; y < height; y++) {
		memcpy(static_cast<uint8*>(copy->Bits()) + size_t(y) * copy->BytesPerRow(),
			static_cast<const uint8*>(bits) + size_t(y) * bytesPerRow, size_t(row));
	}
	return copy;
}


QVPoint<int32>
qv_picture_size(QVFrame* gadget)
{
	const QVRect<int32> insets = gadget->FrameRect();
	// With insets of 1 on each side the result is 18 by 18.
	return QVPoint<int32>(16 + insets.left + insets.right,
		16 + insets.top + insets.bottom);
}


void
qv_draw_raster(QVToolKit* gadget, const QVRaster* raster, QVPoint<int32> at)
{
	if (gadget == nullptr || raster == nullptr || raster->Bits() == nullptr)
		return;
	if (raster->GetBBitmap() != nullptr) {
		gadget->DrawBitmap(raster->GetBBitmap(), at);
		return;
	}
	// The copy is 32-bit, so rasters of another pixel size are not drawn.
	if (raster->BytesPerPixel() != 4)
		return;
	BBitmap* copy = qv_bitmap_from_pixels(raster->Bits(), raster->BytesPerRow(),
		raster->Width(), raster->Height());
	if (copy != nullptr)
		gadget->DrawBitmap(copy, at);
	delete copy;
}
