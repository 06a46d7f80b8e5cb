// The eight bytes of a qv_color by index (red, green, blue, alpha, cyan,
// magenta, yellow, black), for the colour gadgets that change one byte and
// must leave the others exactly as they were, derived or not.
#ifndef TESSALINE_PRIVATE_QVCOLORBYTES_H
#define TESSALINE_PRIVATE_QVCOLORBYTES_H

#include "QVColor.h"

namespace tessaline_detail {

enum ColorByte { kRed = 0, kGreen, kBlue, kAlpha, kCyan, kMagenta, kYellow, kBlack };

inline uint8* ColorBytes(qv_color& color) { return reinterpret_cast<uint8*>(&color); }
inline const uint8* ColorBytes(const qv_color& color)
{
  return reinterpret_cast<const uint8*>(&color);
}

// The 32-bit pixel word of the platform's RGB layout, opaque.
inline uint32 OpaqueWord(uint8 r, uint8 g, uint8 b)
{
  return 0xFF000000u | uint32(r) << 16 | uint32(g) << 8 | uint32(b);
}

// A level from 0 to 1 as a channel byte: truncated, low eight bits kept.
inline uint8 LevelByte(float level) { return uint8(int32(level * 255.0)); }

}  // namespace tessaline_detail

#endif
