// Helpers shared by the raster tests.
#ifndef RASTER_TEST_HELPERS_H
#define RASTER_TEST_HELPERS_H

#include <cstring>

#include "QVRaster.h"

// The type code spelt by four characters, the first in the high byte.
constexpr uint32 four_cc(const char (&s)[5])
{
	return uint32(uint8(s[0])) << 24 | uint32(uint8(s[1])) << 16
		| uint32(uint8(s[2])) << 8 | uint32(uint8(s[3]));
}

// The 32-bit pixel at (x, y) in the raster's own coordinates, read and
// written through its bits.
inline uint32 pixel(const QVRaster& r, int32 x, int32 y)
{
	const uint8* row = static_cast<const uint8*>(r.Bits())
		+ (y - r.Frame().top) * r.BytesPerRow();
	uint32 p;
	std::memcpy(&p, row + (x - r.Frame().left) * 4, 4);
	return p;
}

inline void set_pixel(QVRaster& r, int32 x, int32 y, uint32 value)
{
	uint8* row = static_cast<uint8*>(r.Bits())
		+ (y - r.Frame().top) * r.BytesPerRow();
	std::memcpy(row + (x - r.Frame().left) * 4, &value, 4);
}

#endif	// RASTER_TEST_HELPERS_H
