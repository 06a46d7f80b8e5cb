// The font engine behind BFont and the views' text drawing: the catalog of
// families (fontconfig), the faces and their advances (FreeType 2) and a
// cache of rendered glyph coverage. Private to the interface kit.
#ifndef PLATFORM_FONT_ENGINE_H
#define PLATFORM_FONT_ENGINE_H

#include <memory>
#include <vector>

#include "Font.h"
#include "SupportDefs.h"

namespace interface_private {

// One glyph's coverage (0 to 255 a pixel, rows of `width` bytes), placed
// relative to the pen on the baseline: its top-left pixel is `left` pixels
// right of the pen and `top` pixels above the baseline.
struct GlyphImage {
  int32 left = 0;
  int32 top = 0;
  int32 width = 0;
  int32 rows = 0;
  std::vector<uint8> coverage;
};

// A glyph ready to draw at a pen position (pixels from the string's start;
// y grows downwards, so a turned font's pen climbs with negative y).
struct PlacedGlyph {
  float penX;
  std::shared_ptr<const GlyphImage> image;
  float penY = 0.0f;
};

}  // namespace interface_private

// BFont's friend: what the drawing engine asks of a font.
class BFontAccess {
public:
  // A font by names, without asking the catalog (for the fonts built before
  // any program code runs).
  static BFont Make(const char* family, const char* style, uint16 face, float size);
  // The glyphs of `length` bytes of UTF-8 text as the font draws them (when
  // `glyphs` is given), and the total advance (the distance the pen moves,
  // along the font's rotation); `delta` adds its space or nonspace amount
  // after each character. The glyph images carry the font's shear and
  // rotation.
  static float Layout(const BFont& font, const char* text, int32 length,
                      std::vector<interface_private::PlacedGlyph>* glyphs,
                      const escapement_delta* delta = nullptr);
};

#endif
