// Pictures the toolkit builds pixel by pixel in code, made ready for a
// high-density screen: their drawing at the screen's pixels goes with the
// bitmap (BBitmap::SetLargerPicture), so that the screen shows it in place
// of the picture enlarged in squares of whole pixels.
#ifndef TESSALINE_PRIVATE_QVSCREENPICTURES_H
#define TESSALINE_PRIVATE_QVSCREENPICTURES_H

#include "SupportDefs.h"

class BBitmap;

namespace tessaline_detail {

// The screen's scale: 1 on an ordinary screen, 2 to 4 on a dense one.
int32 ScreenScale();

// Sets the pixels of every other square of `cell` by `cell` pixels, in a
// checkerboard whose top-left square is left, to `word`: the disabled look
// of a 32-bit picture, in squares of one picture pixel at the screen's
// scale.
void Checker(BBitmap* bitmap, int32 cell, uint32 word);

// What the screen shows of the 32-bit `picture` at `scale` (2 or more), as
// a new bitmap `scale` times as wide and high: the drawing that views or
// SetLargerPicture gave it at that scale when it has one in use, else its
// pixels enlarged, each a square of `scale` by `scale`. Null when it cannot
// be made.
BBitmap* ShownAtScale(const BBitmap* picture, int32 scale);

// A picture drawn in whole pixels (an icon of a few colours, 8-bit or
// 32-bit) as the screen of `scale` should show it: null at scale 1, where
// the picture serves as it is (and beyond scale 4); else a 32-bit copy whose pixels read as the
// picture's colours in every drawing mode, carrying a drawing at the
// screen's pixels in which the picture's slanted and rounded edges step by
// screen pixels rather than in squares of the picture's pixels. Straight
// edges and lines stay where and as thick as the enlarged picture has them.
BBitmap* PixelArtForScreen(const BBitmap* picture, int32 scale);

}  // namespace tessaline_detail

#endif
