// Drawing the editor's rasters in a gadget: a raster kept in memory has no
// platform bitmap, so its pixels are copied into a temporary 32-bit bitmap
// of the same bounds, which is drawn.
#ifndef QV_RASTER_DRAWING_H
#define QV_RASTER_DRAWING_H

#include "QVRect.h"

class BBitmap;
class QVFrame;
class QVRaster;
class QVToolKit;

// A new 32-bit bitmap of `width` by `height` pixels holding the rows of
// `bits` (`bytesPerRow` apart); null for an empty size.
BBitmap* qv_bitmap_from_pixels(const void* bits, int32 bytesPerRow,
	int32 width, int32 height);

// The fixed size of a 16 by 16 picture inside the gadget's frame.
QVPoint<int32> qv_picture_size(QVFrame* gadget);

// Draws `raster` with its top-left corner at `at`; nothing for null.
void qv_draw_raster(QVToolKit* gadget, const QVRaster* raster,
	QVPoint<int32> at);

#endif
