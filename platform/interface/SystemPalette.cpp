// Construction of the 8-bit system palette and its inverse tables.
#include "SystemPalette.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

rgb_color Opaque(int red, int green, int blue) {
  return rgb_color{static_cast<uint8>(red), static_cast<uint8>(green), static_cast<uint8>(blue), 255};
}

int Distance(rgb_color a, rgb_color b) {
  int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  // Weighted by how strongly the eye sees each primary.
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The nearest opaque entry; the lowest index wins a tie, so black maps to 0
// and white to 63 although the colour cube holds them too.
uint8 Nearest(const color_map& map, rgb_color color) {
  int best = 0;
  int bestDistance = Distance(map.color_list[0], color);
  for (int i = 1; i < 255 && bestDistance > 0; i++) {
    int d = Distance(map.color_list[i], color);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8>(best);
}

void Build(color_map* map) {
  map->id = 1;
  rgb_color* list = map->color_list;
  // 0 to 31: greys from black upwards in steps of 8.
  for (int i = 0; i < 32; i++) list[i] = Opaque(i * 8, i * 8, i * 8);
  // 32 to 62: ramps of pure red, green and blue.
  for (int k = 1; k <= 10; k++) list[31 + k] = Opaque(k * 255 / 10, 0, 0);
  for (int k = 1; k <= 10; k++) list[41 + k] = Opaque(0, k * 255 / 10, 0);
  for (int k = 1; k <= 11; k++) list[51 + k] = Opaque(0, 0, k * 255 / 11);
  list[63] = Opaque(255, 255, 255);
  // 64 to 243: a cube of six reds, six greens and five blues.
  int index = 64;
  for (int r = 0; r < 6; r++)
    for (int g = 0; g < 6; g++)
      for (int b = 0; b < 5; b++) list[index++] = Opaque(r * 51, g * 51, b * 255 / 4);
  // 244 to 254: greys between the steps of the first ramp.
  for (int i = 0; i < 11; i++) list[244 + i] = Opaque(140 + i * 10, 140 + i * 10, 140 + i * 10);
  list[255] = B_TRANSPARENT_32_BIT;

  for (int i = 0; i < 32768; i++) {
    int r = (i >> 10) & 31, g = (i >> 5) & 31, b = i & 31;
    map->index_map[i] = Nearest(*map, Opaque((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2)));
  }
  for (int i = 0; i < 256; i++) {
    rgb_color c = list[i];
    map->inversion_map[i] = i == 255 ? 255 : Nearest(*map, Opaque(255 - c.red, 255 - c.green, 255 - c.blue));
  }
}

uint32 Key(uint8 red, uint8 green, uint8 blue) {
  return (static_cast<uint32>(red) << 16) | (static_cast<uint32>(green) << 8) | blue;
}

struct Palette {
  color_map map;
  // Every opaque entry's colour with its lowest index, sorted by colour.
  std::vector<std::pair<uint32, uint8>> exact;
};

const Palette& ThePalette() {
  static Palette palette;
  static std::once_flag once;
  std::call_once(once, [] {
    Build(&palette.map);
    for (int i = 254; i >= 0; i--) {
      rgb_color c = palette.map.color_list[i];
      palette.exact.emplace_back(Key(c.red, c.green, c.blue), static_cast<uint8>(i));
    }
    // Stable, so among equal colours the lowest index (added last) comes last;
    // keep only that one.
    std::stable_sort(palette.exact.begin(), palette.exact.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<uint32, uint8>> unique;
    for (size_t i = 0; i < palette.exact.size(); i++) {
      if (i + 1 < palette.exact.size() && palette.exact[i + 1].first == palette.exact[i].first) continue;
      unique.push_back(palette.exact[i]);
    }
    palette.exact.swap(unique);
  });
  return palette;
}

}  // namespace

const color_map* SystemPalette::Map() { return &ThePalette().map; }

uint8 SystemPalette::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha) {
  if (alpha < 128) return B_TRANSPARENT_8_BIT;
  if (red == B_TRANSPARENT_32_BIT.red && green == B_TRANSPARENT_32_BIT.green &&
      blue == B_TRANSPARENT_32_BIT.blue)
    return B_TRANSPARENT_8_BIT;
  const Palette& palette = ThePalette();
  // Palette colours map back to their own index; others to the nearest entry
  // of their 15-bit colour.
  uint32 key = Key(red, green, blue);
  auto it = std::lower_bound(palette.exact.begin(), palette.exact.end(), key,
                             [](const std::pair<uint32, uint8>& item, uint32 k) { return item.first < k; });
  if (it != palette.exact.end() && it->first == key) return it->second;
  return palette.map.index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}

uint8 SystemPalette::IndexForColor(rgb_color color) {
  return IndexForColor(color.red, color.green, color.blue, color.alpha);
}

rgb_color SystemPalette::ColorForIndex(uint8 index) { return Map()->color_list[index]; }

const color_map* system_colors() { return SystemPalette::Map(); }
