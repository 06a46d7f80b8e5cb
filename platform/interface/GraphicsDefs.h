// Colour and drawing definitions of the interface kit: the 4-byte platform
// colour that views, bitmaps and the base library's colours exchange, colour
// spaces of bitmaps, patterns, drawing modes and the transparent colours.
#ifndef PLATFORM_GRAPHICS_DEFS_H
#define PLATFORM_GRAPHICS_DEFS_H

#include "SupportDefs.h"

// One colour as the interface kit passes it: four bytes in this order.
struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
};

// An 8 x 8 one-bit pattern: a set bit takes the high colour, a clear bit the
// low colour; byte n is row n, its top bit the leftmost pixel.
struct pattern {
	uint8 data[8];
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

inline bool operator==(const pattern& a, const pattern& b) {
	for (int i = 0; i < 8; i++)
		if (a.data[i] != b.data[i]) return false;
	return true;
}
inline bool operator!=(const pattern& a, const pattern& b) { return !(a == b); }

// The colour that stands for "no pixel here" in 32-bit bitmaps, and its
// index in the 8-bit system palette.
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
inline constexpr rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};
inline constexpr uint8 B_TRANSPARENT_8_BIT = 0xff;

// Pixel layouts of bitmaps. The plain 32-bit spaces keep a pixel's bytes in
// memory as blue, green, red, alpha; the _BIG forms reverse that order.
enum color_space {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,

	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,

	B_RGB32_LITTLE = B_RGB32,
	B_RGBA32_LITTLE = B_RGBA32,
	B_RGB24_LITTLE = B_RGB24,
	B_RGB16_LITTLE = B_RGB16,
	B_RGB15_LITTLE = B_RGB15,
	B_RGBA15_LITTLE = B_RGBA15
};

// How a view combines what it draws with what is there.
enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
};

#endif
