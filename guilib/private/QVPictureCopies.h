// Pictures the toolkit's gadgets keep: copies of a caller's raster and
// rasters read from picture files through the platform's translators.
#ifndef QV_PICTURE_COPIES_H
#define QV_PICTURE_COPIES_H

class BBitmap;
class QVRaster;

namespace qv_detail {

// A copy of `source` framed at (0, 0), in pixels the platform can draw.
QVRaster* CopyRaster(const QVRaster* source);
// The picture a translated bitmap gives (the raster takes the bitmap over),
// or NULL when there is none or it holds no pixels a raster can use.
QVRaster* RasterFromBitmap(BBitmap* bitmap);
// The picture in a file, or NULL when the file cannot be read as one.
QVRaster* LoadPicture(const char* path);
// Puts `picture` (taken over; NULL for none) in `*slot`, deleting the
// picture that was there.
void ReplacePicture(QVRaster** slot, QVRaster* picture);
// A copy of `source` as CopyRaster makes it, or NULL for NULL.
QVRaster* CopyOrNull(const QVRaster* source);

}  // namespace qv_detail

#endif
