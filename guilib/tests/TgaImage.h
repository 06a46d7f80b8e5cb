// Builds small uncompressed true-colour Targa images in memory for the
// toolkit tests (pattern and icon files).
#ifndef TESSALINE_TESTS_TGA_IMAGE_H
#define TESSALINE_TESTS_TGA_IMAGE_H

#include <cstdint>
#include <functional>
#include <string>

// A 24-bit image, top row first; `color` answers 0xRRGGBB for (x, y).
inline std::string MakeTga24(int width, int height,
	const std::function<uint32_t(int, int)>& color)
{
	std::string bytes(18, '\0');
	bytes[2] = 2;  // uncompressed true colour
	bytes[12] = char(width & 0xFF);
	bytes[13] = char(width >> 8);
	bytes[14] = char(height & 0xFF);
	bytes[15] = char(height >> 8);
	bytes[16] = 24;
	bytes[17] = 0x20;  // top-down
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint32_t c = color(x, y);
			bytes += char(c & 0xFF);
			bytes += char((c >> 8) & 0xFF);
			bytes += char((c >> 16) & 0xFF);
		}
	}
	return bytes;
}

#endif
