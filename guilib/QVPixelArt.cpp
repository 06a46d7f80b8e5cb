// The toolkit's drawing of whole-pixel pictures at the screen's scale,
// offered to the programs for the icons they build in code.
#include "QVPixelArt.h"

#include "private/QVScreenPictures.h"

int32 qv_screen_scale() { return tessaline_detail::ScreenScale(); }

BBitmap* qv_pixel_art_for_screen(const BBitmap* picture, int32 scale)
{
  return tessaline_detail::PixelArtForScreen(picture, scale);
}
