// The colour drag message ('PSTE'), also the clipboard's form of a colour:
// building it with its picture, starting a drag of it, and reading a colour
// back from a dropped or received message. Items of the wrong size are
// ignored, never read past their end.
#ifndef TESSALINE_PRIVATE_QVCOLORDRAG_H
#define TESSALINE_PRIVATE_QVCOLORDRAG_H

#include "QVColor.h"
#include "QVPoint.h"

class BBitmap;
class BMessage;
class QVToolKit;

namespace tessaline_detail {

enum : uint32 { kColorDragCode = 'PSTE', kQVColorType = 'QVRC' };

// Adds "color", "RGBColor" (4 bytes each), "RGBACMYK Color" (all 8 bytes)
// and "text/plain" ("#rrggbb" without a terminating zero), in that order.
void AddColorItems(BMessage* message, const qv_color& color);

// The 12 x 12 picture of a colour drag: the colour outlined in black.
BBitmap* MakeColorDragImage(const qv_color& color);

// Builds the drag message and its picture and hands both to the platform,
// under the gadget's lock; false when the lock could not be taken.
bool StartColorDrag(QVToolKit* gadget, const qv_color& color);

// The colour of a dropped message: "RGBACMYK Color" as it is, else "color"
// or "RGBColor" with the ink bytes derived.
bool FindDroppedColor(const BMessage* message, qv_color* color);

// The 8-byte colour of a 'PSTE' sent between gadgets: "Value", else "Color".
bool FindValueColor(const BMessage* message, qv_color* color);

}  // namespace tessaline_detail

#endif
