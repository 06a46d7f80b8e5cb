// Drawing the editor's rasters in a gadget: a raster kept in memory has no
// platform bitmap, so its pixels are copied into a temporary 32-bit bitmap
// of the same bounds, which is drawn.
#ifndef QV_RASTER_DRAWING_H
#define QV_RASTER_DRAWING_H

#include "QVRect.h"

class QVRaster;
class QVToolKit;

// Draws `raster` with its top-left corner at `at`; nothing for null.
void qv_draw_raster(QVToolKit* gadget, const QVRaster* raster,
	QVPoint<int32> at);

#endif
