// Reading back what was drawn: pixels of a window's backing store (taken
// under the window's lock) and of bitmaps, as colours.
#ifndef PLATFORM_TESTING_PIXEL_PROBE_H
#define PLATFORM_TESTING_PIXEL_PROBE_H

#include <memory>

#include "GraphicsDefs.h"
#include "Point.h"
#include "SupportDefs.h"

class BBitmap;
class BWindow;

class PixelProbe {
public:
  // The colour at (x, y) of a B_RGB32 or B_RGBA32 bitmap; a colour with
  // alpha 0 and all channels 0 when outside or of another colour space.
  static rgb_color BitmapPixel(const BBitmap* bitmap, int32 x, int32 y);
  // The same of a window's backing store; the window is locked meanwhile.
  static rgb_color WindowPixel(BWindow* window, int32 x, int32 y);
  // A copy of a window's backing store (NULL when it cannot be locked).
  static std::unique_ptr<BBitmap> CopyWindow(BWindow* window);
  // A copy of what the display shows of a window (the pixels flushed to
  // it), NULL when the display keeps none.
  static std::unique_ptr<BBitmap> CopyShown(BWindow* window);
  // How many pixels of two bitmaps of the same size differ in colour
  // (every pixel when the sizes differ), and where the first one is.
  static int32 CountDifferences(const BBitmap* a, const BBitmap* b, BPoint* first = NULL);
  // Whether two colours are the same, alpha aside (backing stores do not
  // keep a meaningful alpha).
  static bool SameColor(rgb_color a, rgb_color b);
};

#endif
