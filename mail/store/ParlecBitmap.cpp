// Icon strips: unpacking the compiled-in pictures and cutting cells.
#include "ParlecBitmap.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "ParlecGlobals.h"
#include "ParlecResources.h"

const parlec_resource* parlec_find_resource(long id) {
  for (size_t i = 0; i < kParlecResourceCount; i++)
    if (kParlecResources[i].id == id) return &kParlecResources[i];
  return nullptr;
}

namespace {

struct StripInfo {
  long base;
  long last;
  int width;
  int height;  // of one cell
  uint8** buffer;
};

// The strips, their valid cell ids and their cell sizes.
const StripInfo kStrips[] = {
    // The whole pictures: splash and about (8-bit and 32-bit screens), alert.
    {1, 1, 490, 310, nullptr},                       {2, 2, 490, 310, nullptr},
    {3, 3, 490, 310, nullptr},                       {4, 4, 490, 310, nullptr},
    {5, 5, 350, 48, nullptr},                        {6, 6, 32, 129, nullptr},
    {100, 103, 16, 16, &buffer_barre_mail},          {200, 213, 12, 12, &buffer_mini_icones_liste},
    {300, 305, 12, 12, &buffer_mini_icones_mail},    {400, 418, 32, 32, &buffer_barre_icones_mail},
    {500, 509, 32, 32, &buffer_barre_icones_mail2},  {600, 605, 32, 32, &buffer_barre_icones_dossiers},
    {700, 706, 16, 16, &buffer_mini_icones_dossier}, {800, 813, 13, 13, &buffer_barre_addons},
    {900, 917, 32, 32, &buffer_barre_boutons_cm},    {1000, 1003, 16, 16, &buffer_mini_icones_cm},
    {1500, 1505, 14, 14, &buffer_barre_style},       {1600, 1601, 18, 15, &buffer_barre_mail2},
    {1700, 1700, 16, 16, nullptr},
};

const StripInfo* strip_for_cell(long id) {
  for (const StripInfo& strip : kStrips)
    if (id >= strip.base && id <= strip.last) return &strip;
  return nullptr;
}

size_t strip_bytes(const StripInfo& strip) {
  return size_t(strip.width) * size_t(strip.height) * size_t(strip.last - strip.base + 1) * 4;
}

}  // namespace

// The inflated Targa file is checked before any row is copied: a header that
// claims more rows than the data holds, or a different size from the strip's,
// gives the zeroed buffer instead of reading past the data.
uint8* charge_bitmap_buffer(long id) {
  const StripInfo* strip = strip_for_cell(id);
  size_t expected = strip != nullptr ? strip_bytes(*strip) : 0;
  uint8* result = new uint8[expected > 0 ? expected : 1]();

  const parlec_resource* resource = parlec_find_resource(id);
  if (resource == nullptr || strip == nullptr) {
    return result;
  }
  std::vector<uint8> inflated(18 + expected + 26);
  uLongf length = inflated.size();
  if (uncompress(inflated.data(), &length, resource->data, resource->size) != Z_OK || length < 18) {
    return result;
  }
  size_t width = inflated[12] | (inflated[13] << 8);
  size_t height = inflated[14] | (inflated[15] << 8);
  size_t rowBytes = width * 4;
  if (width != size_t(strip->width) || rowBytes * height != expected ||
      18 + rowBytes * height > length) {
    return result;
  }
  for (size_t r = 0; r < height; r++)
    memcpy(result + r * rowBytes, inflated.data() + 18 + (height - 1 - r) * rowBytes, rowBytes);
  return result;
}

ParlecBitmap::ParlecBitmap(BRect frame, long id, color_space space, bool whole)
    : BBitmap(frame, space) {
  if (id < 0 || !IsValid()) return;
  Clear();
  if (whole) {
    LoadWhole(id);
    return;
  }
  const StripInfo* strip = strip_for_cell(id);
  if (strip == nullptr || strip->buffer == nullptr || *strip->buffer == nullptr) return;
  int32 w = int32(frame.right - frame.left) + 1;
  int32 h = int32(frame.bottom - frame.top) + 1;
  // The caller's frame is the strip's cell size; a larger one would read
  // into the next cells or past the strip.
  if (w > strip->width || h > strip->height) return;
  const uint8* cell = *strip->buffer + size_t(id - strip->base) * strip->width * strip->height * 4;
  uint8* bits = static_cast<uint8*>(Bits());
  for (int32 row = 0; row < h; row++)
    memcpy(bits + size_t(row) * BytesPerRow(), cell + size_t(row) * strip->width * 4, size_t(w) * 4);
  calcul_alpha();
}

// The whole picture: its bottom rows, as many as the bitmap has, top-down,
// each as wide as the bitmap's width less one pixel; the last column stays
// cleared. The inflated Targa file is checked against its header before any
// row is copied.
void ParlecBitmap::LoadWhole(long id) {
  const parlec_resource* resource = parlec_find_resource(id);
  if (resource == nullptr || id < 1 || id > 6) {
    return;
  }
  std::vector<uint8> inflated(800000);
  uLongf length = inflated.size();
  if (uncompress(inflated.data(), &length, resource->data, resource->size) != Z_OK || length < 18) {
    return;
  }
  const size_t width = inflated[12] | (inflated[13] << 8);
  const size_t height = inflated[14] | (inflated[15] << 8);
  const BRect bounds = Bounds();
  const size_t pixels = size_t(int32(bounds.right - bounds.left));
  const size_t rows = size_t(int32(bounds.bottom - bounds.top)) + 1;
  if (inflated[16] != 32 || 18 + width * height * 4 > length || pixels > width || rows > height ||
      BytesPerRow() < int32(pixels * 4)) {
    return;
  }
  uint8* bits = static_cast<uint8*>(Bits());
  for (size_t r = 0; r < rows; r++)
    memcpy(bits + r * size_t(BytesPerRow()), inflated.data() + 18 + (rows - 1 - r) * width * 4,
           pixels * 4);
}

void ParlecBitmap::Clear() {
  if (Bits() != nullptr) memset(Bits(), 255, size_t(BitsLength()));
}

void ParlecBitmap::calcul_alpha() {
  if (ColorSpace() != B_RGBA32 || Bits() == nullptr) return;
  uint8* bits = static_cast<uint8*>(Bits());
  const uint8 key[3] = {bits[0], bits[1], bits[2]};
  BRect bounds = Bounds();
  int32 w = int32(bounds.Width()) + 1;
  int32 h = int32(bounds.Height()) + 1;
  for (int32 y = 0; y < h; y++) {
    uint8* pixel = bits + size_t(y) * BytesPerRow();
    for (int32 x = 0; x < w; x++, pixel += 4)
      pixel[3] = (pixel[0] == key[0] && pixel[1] == key[1] && pixel[2] == key[2]) ? 0 : 255;
  }
}
