// The font engine behind BFont and the views' text drawing: the catalog of
// families (fontconfig), the faces and their advances (FreeType 2) and a
// cache of rendered glyph coverage. Private to the interface kit.
#ifndef PLATFORM_FONT_ENGINE_H
#define PLATFORM_FONT_ENGINE_H

#include <memory>
#include <string>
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
  // The glyph's index in the face.
  uint32 glyph = 0;
};

// Where a font's face comes from: its file and the face's index in it.
struct FaceSource {
  std::string file;
  int32 index = 0;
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
  // rotation; they are rendered `scale` times the font's size (for a
  // high-density screen), while pens and advance stay the font's own.
  static float Layout(const BFont& font, const char* text, int32 length,
                      std::vector<interface_private::PlacedGlyph>* glyphs,
                      const escapement_delta* delta = nullptr, int32 scale = 1);
  // The same layout without the glyph images: the glyph indices at their
  // pens, for drawing the glyphs as outlines.
  static float LayoutIndices(const BFont& font, const char* text, int32 length,
                             std::vector<interface_private::PlacedGlyph>* glyphs,
                             const escapement_delta* delta = nullptr);
  // The file and face index the font's glyphs come from; false when the
  // font has no face.
  static bool Source(const BFont& font, interface_private::FaceSource* source);
  // The size the glyphs are drawn at, in 1/64 units, as the engine renders
  // them.
  static int32 RenderSize(const BFont& font);
};

#endif
