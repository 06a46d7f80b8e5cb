#include "QVRasterDrawing.h"

#include <cstring>

#include "Bitmap.h"
#include "QVRaster.h"
#include "QVToolKit.h"

void
qv_draw_raster(QVToolKit* gadget, const QVRaster* raster, QVPoint<int32> at)
{
	if (gadget == nullptr || raster == nullptr || raster->Bits() == nullptr)
		return;
	if (raster->GetBBitmap() != nullptr) {
		gadget->DrawBitmap(raster->GetBBitmap(), at);
		return;
	}
	const int32 width = raster->Width();
	const int32 height = raster->Height();
	if (width <= 0 || height <= 0 || raster->BytesPerPixel() != 4)
		return;
	BBitmap copy(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	const int32 row = width * 4;
	for (int32 y = 0; y < height; y++) {
		memcpy(static_cast<uint8*>(copy.Bits()) + size_t(y) * copy.BytesPerRow(),
			static_cast<const uint8*>(raster->Bits())
				+ size_t(y) * raster->BytesPerRow(), size_t(row));
	}
	gadget->DrawBitmap(&copy, at);
}
