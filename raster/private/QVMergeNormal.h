// Normal composition: the arithmetic every blend and replace mode ends with,
// and the row and run loops of Normal and Filter.
#ifndef QV_MERGE_NORMAL_H
#define QV_MERGE_NORMAL_H

#include "SupportDefs.h"

namespace qv_merge_detail {

// Integer division by 255 with rounding, exact for every x up to 65535 + 255.
inline uint32 div255(uint32 x)
{
	return (x + (x >> 8) + 1) >> 8;
}

// Alpha of `pixel` weakened by the opacity (0 to 255).
inline uint32 effective_alpha(uint32 pixel, uint32 opacity)
{
	const uint32 alpha = pixel >> 24;
	if (opacity == 255)
		return alpha;
	const uint64 x = uint64(opacity) * alpha;
	return div255(x > 65025 ? 65025u : uint32(x));
}

// Lays m onto d with m's alpha weakened by the opacity. Over an opaque
// destination the channels are shifted by 8 rather than divided by 255: this
// loses a little (50 % white over opaque white gives 254), and stored
// pictures were made that way.
inline uint32 compose(uint32 d, uint32 m, uint32 o)
{
	const uint32 a = effective_alpha(m, o);
	if (a == 0)
		return d;
	if (a == 255)
		return m | 0xFF000000u;
	const uint32 da = d >> 24;
	if (da == 0)
		return (m & 0x00FFFFFFu) | (a << 24);
	uint32 out;
	if (da == 255) {
		const uint32 na = 255 - a;
		out = 0xFF000000u;
		out |= ((((d >> 16) & 0xFF) * na + ((m >> 16) & 0xFF) * a) >> 8) << 16;
		out |= ((((d >> 8) & 0xFF) * na + ((m >> 8) & 0xFF) * a) >> 8) << 8;
		out |= (((d & 0xFF) * na + (m & 0xFF) * a) >> 8);
		return out;
	}
	const uint32 wd = (255 - a) * da;
	const uint32 ws = a * 255;
	const uint32 t = wd + ws;
	out = div255(t) << 24;
	for (int shift = 0; shift <= 16; shift += 8) {
		const uint32 dc = (d >> shift) & 0xFF;
		const uint32 mc = (m >> shift) & 0xFF;
		out |= ((dc * wd + mc * ws) / (t + 1)) << shift;
	}
	return out;
}

// Normal over rows and runs.
void compose_row(uint32* dest, const uint32* source, uint32 opacity,
	int32 count);
void compose_color_run(uint32* row, uint32 color, uint32 opacity,
	int32 count);

}	// namespace qv_merge_detail

#endif
