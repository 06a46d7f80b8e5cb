// Pixel-over-pixel composition with straight alpha. Divisions drop the
// remainder; div255 is exact for every product of two bytes.
#include "QVAlphaBlend.h"

namespace {

inline uint32
div255(uint32 v)
{
	return (v + (v >> 8) + 1) >> 8;
}

inline uint32
channel(uint32 pixel, int shift)
{
	return (pixel >> shift) & 0xFF;
}

// Top with alpha `a` over bottom, both weighted by their alphas.
uint32
compose_with_alpha(uint32 top, uint32 bottom, uint32 a)
{
	uint32 ab = channel(bottom, 24);
	uint32 d = 255 * (a + ab) - a * ab;
	uint32 w = (255 - a) * ab;
	uint32 result = div255(d) << 24;
	for (int shift = 0; shift <= 16; shift += 8) {
		uint32 c = (w * channel(bottom, shift) + 255 * a * channel(top, shift))
			/ d;
		result |= c << shift;
	}
	return result;
}

// Top with alpha `a` over an opaque bottom.
uint32
overlay_with_alpha(uint32 top, uint32 bottom, uint32 a)
{
	uint32 result = 0xFF000000u;
	for (int shift = 0; shift <= 16; shift += 8) {
		uint32 ct = channel(top, shift);
		uint32 cb = channel(bottom, shift);
		// Wraps when ct < cb; the sum is still the exact non-negative value.
		uint32 v = a * (ct - cb) + 255 * cb;
		result |= div255(v) << shift;
	}
	return result;
}

// Top with effective alpha `a` over bottom through `blend`; a fully opaque or
// fully transparent top needs no blending.
template <uint32 (*blend)(uint32, uint32, uint32)>
inline uint32
blend_at(uint32 top, uint32 bottom, uint32 a)
{
	if (a == 255)
		return top;
	if (a == 0)
		return bottom;
	return blend(top, bottom, a);
}

}	// namespace


uint32
QVAlphaBlend::Compose(uint32 top, uint32 bottom)
{
	uint32 at = channel(top, 24);
	if (at == 255)
		return top;
	if (at == 0)
		return bottom;
	if (channel(bottom, 24) == 0)
		return top;
	return compose_with_alpha(top, bottom, at);
}


uint32
QVAlphaBlend::Overlay(uint32 top, uint32 bottom)
{
	return blend_at<overlay_with_alpha>(top, bottom, channel(top, 24));
}


uint32
QVAlphaBlend::Compose(uint32 top, uint32 bottom, uint8 opacity)
{
	return blend_at<compose_with_alpha>(top, bottom,
		div255(channel(top, 24) * opacity));
}


uint32
QVAlphaBlend::Overlay(uint32 top, uint32 bottom, uint8 opacity)
{
	return blend_at<overlay_with_alpha>(top, bottom,
		div255(channel(top, 24) * opacity));
}
