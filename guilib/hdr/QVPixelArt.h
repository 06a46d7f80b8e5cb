// Pictures that a program builds pixel by pixel in code (icons of a few
// colours, 8-bit or 32-bit) made ready for a high-density screen, as the
// toolkit makes its own: the copy carries a drawing at the screen's pixels
// (BBitmap::SetLargerPicture), so that the screen shows it in place of the
// picture enlarged in squares of whole pixels.
#ifndef TESSALINE_QVPIXELART_H
#define TESSALINE_QVPIXELART_H

#include "SupportDefs.h"

class BBitmap;

// The screen's scale: 1 on an ordinary screen (and before the program has
// a window), 2 to 4 on a dense one.
int32 qv_screen_scale();

// `picture` as the screen of scale `scale` should show it: null at scale 1
// (and beyond 4), where the picture serves as it is; else a new B_RGBA32
// copy (the caller owns it) carrying a drawing at the screen's pixels in
// which slanted and rounded edges step by screen pixels; straight edges stay
// where the enlarged picture has them. An 8-bit picture's transparent index
// stays transparent; a 32-bit picture's alpha bytes are taken as they are,
// so the larger drawing of a B_RGB32 picture (LargerPicture) is what suits
// it, not the copy itself.
BBitmap* qv_pixel_art_for_screen(const BBitmap* picture, int32 scale);

#endif
