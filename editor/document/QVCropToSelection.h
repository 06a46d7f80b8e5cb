// Crops an image object to a selection mask: every raster (the still one or
// every animation frame) is rendered with the object's present transform,
// cut to where the object and the mask overlap and faded by the mask's
// alpha; the object's box is reset to the new rasters, and the box's
// envelope changes and the replaced rasters go to the document's undo
// manager.
#ifndef QV_CROP_TO_SELECTION_H
#define QV_CROP_TO_SELECTION_H

#include "SupportDefs.h"

class QVBitmap;
class QVBitmapLayer;

// 0 done; 1 the mask and the object do not overlap; 4 no mask, an empty
// object or mask, or a copy that could not be made (the object is then left
// as it was).
int32 qv_crop_to_selection(QVBitmapLayer* layer, QVBitmap* mask);

#endif
