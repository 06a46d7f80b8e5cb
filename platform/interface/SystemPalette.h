// The 8-bit system palette of the layer (the colours of B_CMAP8 bitmaps) and
// its inverse table from 15-bit colours to palette indices. Black is index 0,
// white index 63 and index 255 (B_TRANSPARENT_8_BIT) is the transparent
// colour; the other entries are grey and colour ramps and a colour cube.
#ifndef PLATFORM_SYSTEM_PALETTE_H
#define PLATFORM_SYSTEM_PALETTE_H

#include "GraphicsDefs.h"
#include "SupportDefs.h"

struct color_map {
  int32 id;
  rgb_color color_list[256];
  // The index of the colour nearest to each index's inverse colour.
  uint8 inversion_map[256];
  // The index nearest to each 15-bit colour: red in bits 10 to 14, green in 5
  // to 9, blue in 0 to 4.
  uint8 index_map[32768];
};

class SystemPalette {
public:
  // The palette; built once, never changed, safe to read from any thread.
  static const color_map* Map();

  // The palette index for a colour: B_TRANSPARENT_8_BIT for an alpha below
  // 128 or the transparent colour itself, else the nearest opaque entry.
  static uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
  static uint8 IndexForColor(rgb_color color);

  // The colour of an index (B_TRANSPARENT_32_BIT for 255).
  static rgb_color ColorForIndex(uint8 index);
};

// The platform's name for the palette.
const color_map* system_colors();

#endif
