// The whole-number factor by which a display draws everything larger on a
// high-density screen. Programs keep working in logical pixels; the display
// and the painter multiply them by the scale, so at scale 2 a window of 400
// logical pixels is 800 pixels wide on the screen, drawn at that size.
#ifndef PLATFORM_DISPLAY_SCALE_H
#define PLATFORM_DISPLAY_SCALE_H

#include <vector>

#include "SupportDefs.h"

// The largest scale a display draws at.
const int32 kMaxDisplayScale = 4;

// The scale to draw at, from what the desktop says, first that counts:
// `chosen` (the VANDORAL_SCALE override, a whole number 1 to 4), `gdkScale`
// (GDK_SCALE, a whole number 1 to 4), then the Xft.dpi entry of the X
// resources `resources` (the root window's RESOURCE_MANAGER text), then
// the density the screen itself reports, `screenDpi` (dots per inch from
// its size in millimetres; 0 when it reports none). Xft.dpi counts as the
// nearest multiple of 96 dpi, the screen's density as the multiples it fully
// reaches (192 dpi for scale 2). Missing or unreadable sources are passed
// over; without any the scale is 1.
int32 ChooseDisplayScale(const char* chosen, const char* gdkScale, const char* resources,
                         float screenDpi = 0.0f);

// A 16 × 16 one-bit pointer image (`bits`: 32 bytes, rows of two bytes,
// the leftmost pixel in the high bit) enlarged pixel for pixel to
// 16·scale × 16·scale, so that the pointer keeps its size beside the
// enlarged windows; its rows are 2·scale bytes each.
std::vector<uint8> EnlargedPointerBits(const uint8* bits, int32 scale);

#endif
