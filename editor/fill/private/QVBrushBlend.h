// The pencil brush's blend step in 32-bit arithmetic, for plain integers
// and for vector lanes alike.
#ifndef QV_BRUSH_BLEND_H
#define QV_BRUSH_BLEND_H

#include "SupportDefs.h"

namespace qv_brush {

// c moved to c + floor((t - c) × v / 2^24), for 0 ≤ v < 2^24 and
// -255 ≤ t - c ≤ 256, given half = v >> 1 and odd = -(v & 1), with one
// 32-bit multiply and no overflow. With d = t - c and v = 2 half + b,
// d × v / 2^24 is (d × half + d × b / 2) / 2^23; d × half is an integer,
// so the floor is that of (d × half + floor(d × b / 2)) / 2^23, and
// floor(d × b / 2) is (d & odd) >> 1. |d × half| ≤ 256 × (2^23 - 1) and
// the added half of d is at most 128 either way, so the sum stays inside
// 32 bits.
template <class T>
inline void
BlendStep(T& c, const T& t, const T& half, const T& odd)
{
	const T d = t - c;
	c = c + ((d * half + ((d & odd) >> 1)) >> 23);
}

}	// namespace qv_brush

#endif
