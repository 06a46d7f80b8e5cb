// Drawings at the screen's pixels for the pictures the toolkit builds pixel
// by pixel: the whole-pixel pictures (icons of a few colours) are drawn
// anew at two, three or four times their size by following their edges, so
// that a slant steps by screen pixels; the computed ones (the colour wheel,
// the knob) compute their own and start from what the screen shows.
#include "private/QVScreenPictures.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "GraphicsDefs.h"
#include "Screen.h"
#include "SystemPalette.h"

namespace tessaline_detail {

namespace {

bool Wide(const BBitmap* bitmap)
{
  return bitmap != nullptr && bitmap->InitCheck() == B_OK &&
         (bitmap->ColorSpace() == B_RGB32 || bitmap->ColorSpace() == B_RGBA32);
}

// A pixel word of the platform's 32-bit layout (blue, green, red, alpha in
// memory).
uint32 Word(rgb_color color)
{
  return uint32(color.alpha) << 24 | uint32(color.red) << 16 | uint32(color.green) << 8 |
         uint32(color.blue);
}

// The picture's pixels as 32-bit words, rows top to bottom; an 8-bit index
// becomes the colour the drawing engine reads for it (the transparent index
// the platform's transparent colour). Empty for another colour space.
std::vector<uint32> Words(const BBitmap* picture, int32 width, int32 height)
{
  std::vector<uint32> words;
  const color_space space = picture->ColorSpace();
  if (space != B_CMAP8 && !Wide(picture)) return words;
  words.resize(size_t(width) * size_t(height));
  const uint8* bits = static_cast<const uint8*>(picture->Bits());
  for (int32 y = 0; y < height; y++) {
    const uint8* row = bits + size_t(y) * size_t(picture->BytesPerRow());
    for (int32 x = 0; x < width; x++) {
      uint32& word = words[size_t(y) * size_t(width) + size_t(x)];
      if (space == B_CMAP8)
        word = Word(SystemPalette::ColorForIndex(row[x]));
      else
        std::memcpy(&word, row + size_t(x) * 4, 4);
    }
  }
  return words;
}

// A 32-bit bitmap of `width` by `height` holding `words`.
std::unique_ptr<BBitmap> FromWords(const std::vector<uint32>& words, int32 width, int32 height)
{
  auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)),
                                          B_RGBA32);
  if (bitmap->InitCheck() != B_OK) return nullptr;
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  for (int32 y = 0; y < height; y++)
    std::memcpy(bits + size_t(y) * size_t(bitmap->BytesPerRow()),
                words.data() + size_t(y) * size_t(width), size_t(width) * 4);
  return bitmap;
}

// The picture drawn at `scale` (2 or 3) by following its edges. Each pixel
// becomes a square of its own colour, except the corners of the square
// where two of its neighbours of one colour meet across the corner and the
// other two differ from them: those corners take the neighbours' colour,
// which cuts each step of a slanted or rounded edge in half (or in thirds).
// A straight edge has no such corner, so rectangles and straight lines come
// out exactly enlarged. Beyond the border every pixel counts as its own
// neighbour.
std::vector<uint32> FollowEdges(const std::vector<uint32>& in, int32 width, int32 height,
                                int32 scale)
{
  const int32 side = width * scale;
  std::vector<uint32> out(size_t(side) * size_t(height * scale));
  const auto at = [&](int32 x, int32 y, uint32 own) {
    if (x < 0 || y < 0 || x >= width || y >= height) return own;
    return in[size_t(y) * size_t(width) + size_t(x)];
  };
  for (int32 y = 0; y < height; y++) {
    for (int32 x = 0; x < width; x++) {
      const uint32 e = in[size_t(y) * size_t(width) + size_t(x)];
      const uint32 a = at(x - 1, y - 1, e), b = at(x, y - 1, e), c = at(x + 1, y - 1, e);
      const uint32 d = at(x - 1, y, e), f = at(x + 1, y, e);
      const uint32 g = at(x - 1, y + 1, e), h = at(x, y + 1, e), i = at(x + 1, y + 1, e);
      uint32 square[9];
      if (scale == 2) {
        square[0] = d == b && d != h && b != f ? b : e;
        square[1] = b == f && b != d && f != h ? f : e;
        square[2] = d == h && d != b && h != f ? d : e;
        square[3] = h == f && h != d && f != b ? f : e;
      } else {
        const bool upLeft = d == b && b != f && d != h;
        const bool upRight = b == f && b != d && f != h;
        const bool downLeft = d == h && d != b && h != f;
        const bool downRight = h == f && d != h && b != f;
        square[0] = upLeft ? d : e;
        square[1] = (upLeft && e != c) || (upRight && e != a) ? b : e;
        square[2] = upRight ? f : e;
        square[3] = (upLeft && e != g) || (downLeft && e != a) ? d : e;
        square[4] = e;
        square[5] = (upRight && e != i) || (downRight && e != c) ? f : e;
        square[6] = downLeft ? d : e;
        square[7] = (downLeft && e != i) || (downRight && e != g) ? h : e;
        square[8] = downRight ? f : e;
      }
      for (int32 sy = 0; sy < scale; sy++)
        for (int32 sx = 0; sx < scale; sx++)
          out[size_t(y * scale + sy) * size_t(side) + size_t(x * scale + sx)] =
              square[sy * scale + sx];
    }
  }
  return out;
}

}  // namespace

int32 ScreenScale()
{
  const int32 scale = BScreen().Scale();
  return scale > 1 ? scale : 1;
}

void Checker(BBitmap* bitmap, int32 cell, uint32 word)
{
  if (!Wide(bitmap) || cell < 1) return;
  const int32 width = bitmap->Bounds().IntegerWidth() + 1;
  const int32 height = bitmap->Bounds().IntegerHeight() + 1;
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  for (int32 y = 0; y < height; y++) {
    uint32* row = reinterpret_cast<uint32*>(bits + size_t(y) * size_t(bitmap->BytesPerRow()));
    for (int32 x = 0; x < width; x++)
      if ((x / cell + y / cell) % 2 == 1) row[x] = word;
  }
}

BBitmap* ShownAtScale(const BBitmap* picture, int32 scale)
{
  if (!Wide(picture) || scale < 2) return nullptr;
  if (BBitmap* drawn = picture->LargerPicture(scale)) return drawn;
  const int32 width = picture->Bounds().IntegerWidth() + 1;
  const int32 height = picture->Bounds().IntegerHeight() + 1;
  auto* enlarged = new BBitmap(BRect(0, 0, float(width * scale - 1), float(height * scale - 1)),
                               picture->ColorSpace());
  if (enlarged->InitCheck() != B_OK) {
    delete enlarged;
    return nullptr;
  }
  const uint8* from = static_cast<const uint8*>(picture->Bits());
  uint8* to = static_cast<uint8*>(enlarged->Bits());
  for (int32 y = 0; y < height * scale; y++) {
    const uint32* in =
        reinterpret_cast<const uint32*>(from + size_t(y / scale) * size_t(picture->BytesPerRow()));
    uint32* out = reinterpret_cast<uint32*>(to + size_t(y) * size_t(enlarged->BytesPerRow()));
    for (int32 x = 0; x < width * scale; x++) out[x] = in[x / scale];
  }
  return enlarged;
}

BBitmap* PixelArtForScreen(const BBitmap* picture, int32 scale)
{
  if (scale < 2 || scale > 4) return nullptr;
  if (picture == nullptr || picture->InitCheck() != B_OK) return nullptr;
  const int32 width = picture->Bounds().IntegerWidth() + 1;
  const int32 height = picture->Bounds().IntegerHeight() + 1;
  const std::vector<uint32> words = Words(picture, width, height);
  if (words.empty()) return nullptr;
  std::unique_ptr<BBitmap> copy = FromWords(words, width, height);
  // Scale 4 follows the edges of the drawing at scale 2 once more.
  const std::vector<uint32> drawn =
      scale == 4 ? FollowEdges(FollowEdges(words, width, height, 2), width * 2, height * 2, 2)
                 : FollowEdges(words, width, height, scale);
  std::unique_ptr<BBitmap> larger = FromWords(drawn, width * scale, height * scale);
  if (copy == nullptr || larger == nullptr || copy->SetLargerPicture(larger.get()) != B_OK)
    return nullptr;
  return copy.release();
}

}  // namespace tessaline_detail
