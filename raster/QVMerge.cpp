// The composition kernels and their tables. Every result is exact to the bit:
// documents and tests rely on the integer arithmetic below, including the
// places where it loses a little (see compose()).
#include "QVMerge.h"

#include <cstdlib>
#include <cstring>

#include "QVMergeNormal.h"
#include "QVMergeSimd.h"

namespace {

using qv_merge_detail::div255;
using qv_merge_detail::effective_alpha;
using qv_merge_detail::compose;

inline uint32 with_alpha(uint32 pixel, uint32 alpha)
{
	return (pixel & 0x00FFFFFFu) | (alpha << 24);
}

inline uint32 channel(uint32 pixel, int shift)
{
	return (pixel >> shift) & 0xFFu;
}

// Last steps shared by the blend and replace modes: the blended channels
// (x2 red, x1 green, x0 blue) are mixed back toward the source colour where
// the destination is partly transparent, then laid on by Normal.
inline uint32 finish_blend(uint32 d, uint32 s, uint32 o, uint32 x2, uint32 x1,
	uint32 x0)
{
	const uint32 da = d >> 24;
	const uint32 rest = 255 - da;
	const uint32 m2 = div255(da * x2 + rest * channel(s, 16));
	const uint32 m1 = div255(da * x1 + rest * channel(s, 8));
	const uint32 m0 = div255(da * x0 + rest * channel(s, 0));
	const uint32 m = (s & 0xFF000000u) | (m2 << 16) | (m1 << 8) | m0;
	return compose(d, m, o);
}

// The frame of the blend and replace modes: a transparent source leaves d, a
// transparent destination takes s with its alpha weakened by the opacity;
// otherwise mix gives the channels (red, green, blue) that finish_blend lays
// on.
template <typename Mix>
inline uint32 mix_mode(uint32 d, uint32 s, uint32 o, Mix mix)
{
	if ((s >> 24) == 0)
		return d;
	if ((d >> 24) == 0)
		return with_alpha(s, effective_alpha(s, o));
	uint32 x2, x1, x0;
	mix(x2, x1, x0);
	return finish_blend(d, s, o, x2, x1, x0);
}

// A blend mode: B(dc, sc) applied to each colour channel.
template <typename Channel>
inline uint32 blend(uint32 d, uint32 s, uint32 o, Channel b)
{
	return mix_mode(d, s, o, [&](uint32& x2, uint32& x1, uint32& x0) {
		x2 = b(channel(d, 16), channel(s, 16));
		x1 = b(channel(d, 8), channel(s, 8));
		x0 = b(channel(d, 0), channel(s, 0));
	});
}

// Hue (0 to 1529, 1275 for greys), saturation and value, on integer scales.
struct hsv {
	int32 h;
	int32 s;
	int32 v;
};

hsv to_hsv(uint32 pixel)
{
	const int32 r = int32(channel(pixel, 16));
	const int32 g = int32(channel(pixel, 8));
	const int32 b = int32(channel(pixel, 0));
	int32 v = r > g ? r : g;
	if (b > v)
		v = b;
	int32 mn = r < g ? r : g;
	if (b < mn)
		mn = b;
	const int32 delta = v - mn;
	hsv out;
	out.v = v;
	out.s = v == 0 ? 0 : delta * 255 / v;
	if (out.s == 0)
		out.h = -255;
	else if (r == v)
		out.h = (g - b) * 255 / delta;
	else if (g == v)
		out.h = (b - r) * 255 / delta + 510;
	else
		out.h = (r - g) * 255 / delta + 1020;
	if (out.h < 0)
		out.h += 1530;
	return out;
}

// Back to (red, green, blue).
void from_hsv(hsv c, uint32& r, uint32& g, uint32& b)
{
	if (c.s == 0) {
		r = g = b = uint32(c.v);
		return;
	}
	const int32 k = c.h / 255;
	const int32 f = c.h - 255 * k;
	const int32 p = (255 - c.s) * c.v / 255;
	const int32 q = (255 - c.s * f / 255) * c.v / 255;
	const int32 t = (255 - c.s * (255 - f) / 255) * c.v / 255;
	int32 rr, gg, bb;
	switch (k) {
		case 0: rr = c.v; gg = t; bb = p; break;
		case 1: rr = q; gg = c.v; bb = p; break;
		case 2: rr = p; gg = c.v; bb = t; break;
		case 3: rr = p; gg = q; bb = c.v; break;
		case 4: rr = t; gg = p; bb = c.v; break;
		default: rr = c.v; gg = p; bb = q; break;
	}
	r = uint32(rr);
	g = uint32(gg);
	b = uint32(bb);
}

// A replace mode: Pick builds the colour from the HSV of d and s.
template <typename Pick>
inline uint32 replace(uint32 d, uint32 s, uint32 o, Pick pick)
{
	return mix_mode(d, s, o, [&](uint32& r, uint32& g, uint32& b) {
		from_hsv(pick(to_hsv(d), to_hsv(s)), r, g, b);
	});
}

// Channel functions of the blend modes.
struct multiply_b {
	uint32 operator()(uint32 dc, uint32 sc) const { return div255(dc * sc); }
};
struct screen_b {
	uint32 operator()(uint32 dc, uint32 sc) const
		{ return div255(65025 - (255 - dc) * (255 - sc)); }
};
struct add_b {
	uint32 operator()(uint32 dc, uint32 sc) const
		{ return dc + sc > 255 ? 255 : dc + sc; }
};
struct subtract_b {
	uint32 operator()(uint32 dc, uint32 sc) const
		{ return dc > sc ? dc - sc : 0; }
};
struct darkest_b {
	uint32 operator()(uint32 dc, uint32 sc) const { return dc < sc ? dc : sc; }
};
struct lightest_b {
	uint32 operator()(uint32 dc, uint32 sc) const { return dc > sc ? dc : sc; }
};
struct difference_b {
	uint32 operator()(uint32 dc, uint32 sc) const
		{ return dc > sc ? dc - sc : sc - dc; }
};
struct average_b {
	uint32 operator()(uint32 dc, uint32 sc) const { return (dc + sc) >> 1; }
};
struct invert_b {
	uint32 operator()(uint32 dc, uint32) const { return 255 - dc; }
};
struct xor_b {
	uint32 operator()(uint32 dc, uint32 sc) const { return dc ^ sc; }
};

// Colour pickers of the replace modes.
struct hue_p {
	hsv operator()(hsv d, hsv s) const { return hsv{s.h, d.s, d.v}; }
};
struct saturation_p {
	hsv operator()(hsv d, hsv s) const { return hsv{d.h, s.s, d.v}; }
};
struct luminosity_p {
	hsv operator()(hsv d, hsv s) const { return hsv{d.h, d.s, s.v}; }
};
struct color_p {
	hsv operator()(hsv d, hsv s) const { return hsv{s.h, s.s, d.v}; }
};

// Erase as the colour and row kernels do it: the alpha shrinks in
// proportion to the source's weakened alpha.
inline uint32 erase_scaled(uint32 d, uint32 s, uint32 o)
{
	const uint32 sa = s >> 24;
	if (sa == 0)
		return d;
	uint64 e = uint64(sa) * o;
	if (e > 65025)
		e = 65025;
	const uint32 da = d >> 24;
	return with_alpha(d, uint32(da * (65025 - e) / 65025));
}

inline uint32 dissolve(uint32 d, uint32 s, uint32 o)
{
	uint64 p = uint64(s >> 24) * o / 255;
	if (p >= 255)
		return s;
	const uint32 r = uint32(std::rand()) & 255u;
	return r < p ? (s | 0xFF000000u) : d;
}

inline uint32 alphamask_row(uint32 d, uint32 s, uint32 o)
{
	const uint32 sa = s >> 24;
	const uint32 da = d >> 24;
	if (sa == 0 || da == 0)
		return 0;
	return with_alpha(d, div255(div255(sa * da) * o));
}

inline uint32 overlay(uint32 d, uint32 s, uint32 o)
{
	const uint32 a = effective_alpha(s, o);
	if (a == 0)
		return d;
	if (a == 255)
		return s;
	uint32 out = 0xFF000000u;
	for (int shift = 0; shift <= 16; shift += 8) {
		const int32 dc = int32(channel(d, shift));
		const int32 sc = int32(channel(s, shift));
		out |= div255(uint32(dc * 255 + (sc - dc) * int32(a))) << shift;
	}
	return out;
}

// Loops that turn a pixel function into the colour and row kernels.
template <typename Pixel>
inline void color_loop(uint32* row, uint32 color, uint32 o, int32 count,
	Pixel pixel)
{
	for (int32 i = 0; i < count; i++)
		row[i] = pixel(row[i], color, o);
}

template <typename Pixel>
inline void array_loop(uint32* dest, const uint32* source, uint32 o,
	int32 count, Pixel pixel)
{
	for (int32 i = 0; i < count; i++)
		dest[i] = pixel(dest[i], source[i], o);
}

}	// namespace

// Normal and Filter compose plainly; the row kernels take the fast path.
uint32 qv_pixel_alpha_compose(uint32 d, uint32 s, uint32 o)
{
	return compose(d, s, o);
}

void qv_color_alpha_compose(uint32* row, uint32 color, uint32 o, int32 count)
{
	qv_merge_detail::compose_color_run(row, color, o, count);
}

void qv_array_alpha_compose(uint32* dest, uint32* source, uint32 o,
	int32 count)
{
	qv_merge_detail::compose_row(dest, source, o, count);
}

uint32 qv_pixel_filter(uint32 d, uint32 s, uint32 o)
{
	return compose(d, s, o);
}

void qv_color_filter(uint32* row, uint32 color, uint32 o, int32 count)
{
	qv_merge_detail::compose_color_run(row, color, o, count);
}

void qv_array_filter(uint32* dest, uint32* source, uint32 o, int32 count)
{
	qv_merge_detail::compose_row(dest, source, o, count);
}

// Blend and replace modes: the three kernels share one pixel function.
#define QV_DEFINE_PIXELWISE(word, expr) \
	uint32 qv_pixel_##word(uint32 d, uint32 s, uint32 o) \
	{ \
		return expr; \
	} \
	void qv_color_##word(uint32* row, uint32 color, uint32 o, int32 count) \
	{ \
		color_loop(row, color, o, count, \
			[](uint32 d, uint32 s, uint32 o) { return expr; }); \
	} \
	void qv_array_##word(uint32* dest, uint32* source, uint32 o, \
		int32 count) \
	{ \
		array_loop(dest, source, o, count, \
			[](uint32 d, uint32 s, uint32 o) { return expr; }); \
	}

// Blend modes: the same, with the four-pixel path for full opacity.
#ifdef __SSE2__
#define QV_SIMD_CHANNEL(simd) qv_merge_detail::simd()
#else
#define QV_SIMD_CHANNEL(simd) 0
#endif

#define QV_DEFINE_BLEND(word, channel, simd) \
	uint32 qv_pixel_##word(uint32 d, uint32 s, uint32 o) \
	{ \
		return blend(d, s, o, channel()); \
	} \
	void qv_color_##word(uint32* row, uint32 color, uint32 o, int32 count) \
	{ \
		qv_merge_detail::simd_run(row, color, o, count, \
			QV_SIMD_CHANNEL(simd), [](uint32 d, uint32 s, uint32 o) \
				{ return blend(d, s, o, channel()); }); \
	} \
	void qv_array_##word(uint32* dest, uint32* source, uint32 o, \
		int32 count) \
	{ \
		qv_merge_detail::simd_row(dest, source, o, count, \
			QV_SIMD_CHANNEL(simd), [](uint32 d, uint32 s, uint32 o) \
				{ return blend(d, s, o, channel()); }); \
	}

QV_DEFINE_BLEND(multiply, multiply_b, simd_multiply)
QV_DEFINE_BLEND(screen, screen_b, simd_screen)
QV_DEFINE_BLEND(add, add_b, simd_add)
QV_DEFINE_BLEND(substract, subtract_b, simd_subtract)
QV_DEFINE_BLEND(darkest, darkest_b, simd_darkest)
QV_DEFINE_BLEND(lightest, lightest_b, simd_lightest)
QV_DEFINE_BLEND(difference, difference_b, simd_difference)
QV_DEFINE_BLEND(average, average_b, simd_average)
QV_DEFINE_BLEND(invert, invert_b, simd_invert)
QV_DEFINE_BLEND(xormask, xor_b, simd_xor)

#undef QV_DEFINE_BLEND
#undef QV_SIMD_CHANNEL

QV_DEFINE_PIXELWISE(replace_hue, replace(d, s, o, hue_p()))
QV_DEFINE_PIXELWISE(replace_saturation, replace(d, s, o, saturation_p()))
QV_DEFINE_PIXELWISE(replace_luminosity, replace(d, s, o, luminosity_p()))
QV_DEFINE_PIXELWISE(replace_color, replace(d, s, o, color_p()))
QV_DEFINE_PIXELWISE(dissolve, dissolve(d, s, o))
QV_DEFINE_PIXELWISE(alpha_overlay, overlay(d, s, o))

#undef QV_DEFINE_PIXELWISE

// Erase: the pixel kernel subtracts the source alpha and ignores the
// opacity; the colour and row kernels scale the alpha down.
uint32 qv_pixel_erase(uint32 d, uint32 s, uint32)
{
	const uint32 sa = s >> 24;
	if (sa == 0)
		return d;
	const uint32 da = d >> 24;
	return with_alpha(d, da > sa ? da - sa : 0);
}

void qv_color_erase(uint32* row, uint32 color, uint32 o, int32 count)
{
	color_loop(row, color, o, count, erase_scaled);
}

void qv_array_erase(uint32* dest, uint32* source, uint32 o, int32 count)
{
	array_loop(dest, source, o, count, erase_scaled);
}

// Alpha Mask: the row kernel keeps the destination's colour under the
// source's alpha (and clears it where either is transparent); the colour
// and pixel kernels blend by exclusive-or.
uint32 qv_pixel_alphamask(uint32 d, uint32 s, uint32 o)
{
	return blend(d, s, o, xor_b());
}

void qv_color_alphamask(uint32* row, uint32 color, uint32 o, int32 count)
{
	color_loop(row, color, o, count,
		[](uint32 d, uint32 s, uint32 o) { return blend(d, s, o, xor_b()); });
}

void qv_array_alphamask(uint32* dest, uint32* source, uint32 o, int32 count)
{
	array_loop(dest, source, o, count, alphamask_row);
}

// Copy: the source replaces the destination, whatever its alpha.
uint32 qv_pixel_copy(uint32, uint32 s, uint32)
{
	return s;
}

void qv_color_copy(uint32* row, uint32 color, uint32, int32 count)
{
	for (int32 i = 0; i < count; i++)
		row[i] = color;
}

void qv_array_copy(uint32* dest, uint32* source, uint32, int32 count)
{
	if (count > 0)
		std::memmove(dest, source, size_t(count) * sizeof(uint32));
}

// Over: any source pixel that is not fully transparent replaces the
// destination as it is; the opacity is not used.
uint32 qv_pixel_over(uint32 d, uint32 s, uint32)
{
	return (s >> 24) != 0 ? s : d;
}

void qv_color_over(uint32* row, uint32 color, uint32, int32 count)
{
	if ((color >> 24) == 0)
		return;
	for (int32 i = 0; i < count; i++)
		row[i] = color;
}

void qv_array_over(uint32* dest, uint32* source, uint32, int32 count)
{
	for (int32 i = 0; i < count; i++) {
		if ((source[i] >> 24) != 0)
			dest[i] = source[i];
	}
}

// Tables in the current numbering.
const char* const QVMerge::composition_label[QV_MODE_COUNT] = {
	"Normal", "Multiply", "Screen", "Erase", "Add", "Subtract", "Darkest",
	"Lightest", "Difference", "Average", "Invert", "Dissolve", "Replace Hue",
	"Replace Saturation", "Replace Luminosity", "Replace Color", "XOR Mask",
	"Alpha Mask", "Copy", "Over", "Filter", "Overlay"
};

const bool QVMerge::merge_destructive[QV_MODE_COUNT] = {
	false, false, false, false, false, false, false, false, false, false,
	false, false, false, false, false, false, false, true, true, false,
	false, false
};

// The kernels before and after Alpha Mask, which both numberings share.
#define QV_KERNELS_BEFORE_ALPHA_MASK(kind) \
	qv_##kind##_alpha_compose, qv_##kind##_multiply, qv_##kind##_screen, \
	qv_##kind##_erase, qv_##kind##_add, qv_##kind##_substract, \
	qv_##kind##_darkest, qv_##kind##_lightest, qv_##kind##_difference, \
	qv_##kind##_average, qv_##kind##_invert, qv_##kind##_dissolve, \
	qv_##kind##_replace_hue, qv_##kind##_replace_saturation, \
	qv_##kind##_replace_luminosity, qv_##kind##_replace_color, \
	qv_##kind##_xormask
#define QV_KERNELS_AFTER_ALPHA_MASK(kind) \
	qv_##kind##_copy, qv_##kind##_over, qv_##kind##_filter, \
	qv_##kind##_alpha_overlay

#define QV_KERNEL_TABLE(kind) { QV_KERNELS_BEFORE_ALPHA_MASK(kind), \
	qv_##kind##_alphamask, QV_KERNELS_AFTER_ALPHA_MASK(kind) }

const qv_color_func QVMerge::hash_color_func[QV_MODE_COUNT] =
	QV_KERNEL_TABLE(color);
const qv_pixel_func QVMerge::hash_pixel_func[QV_MODE_COUNT] =
	QV_KERNEL_TABLE(pixel);
const qv_array_func QVMerge::hash_array_func[QV_MODE_COUNT] =
	QV_KERNEL_TABLE(array);

// Tables in the earlier numbering: the same entries without Alpha Mask.
#define QV_EARLIER_KERNEL_TABLE(kind) { QV_KERNELS_BEFORE_ALPHA_MASK(kind), \
	QV_KERNELS_AFTER_ALPHA_MASK(kind) }

const char* const qv_composition_label[QV_EARLIER_MODE_COUNT] = {
	"Normal", "Multiply", "Screen", "Erase", "Add", "Subtract", "Darkest",
	"Lightest", "Difference", "Average", "Invert", "Dissolve", "Replace Hue",
	"Replace Saturation", "Replace Luminosity", "Replace Color", "XOR Mask",
	"Copy", "Over", "Filter", "Overlay"
};
const qv_color_func hash_color_func[QV_EARLIER_MODE_COUNT] =
	QV_EARLIER_KERNEL_TABLE(color);
const qv_pixel_func hash_pixel_func[QV_EARLIER_MODE_COUNT] =
	QV_EARLIER_KERNEL_TABLE(pixel);
const qv_array_func hash_array_func[QV_EARLIER_MODE_COUNT] =
	QV_EARLIER_KERNEL_TABLE(array);

#undef QV_KERNEL_TABLE
#undef QV_EARLIER_KERNEL_TABLE
#undef QV_KERNELS_BEFORE_ALPHA_MASK
#undef QV_KERNELS_AFTER_ALPHA_MASK

// Checked accessors.
bool QVMerge::IsValidMode(int32 mode)
{
	return mode >= 0 && mode < QV_MODE_COUNT;
}

const char* QVMerge::Label(int32 mode)
{
	return composition_label[IsValidMode(mode) ? mode : QV_MODE_NORMAL];
}

bool QVMerge::Destructive(int32 mode)
{
	return merge_destructive[IsValidMode(mode) ? mode : QV_MODE_NORMAL];
}

qv_color_func QVMerge::ColorFunc(int32 mode)
{
	return hash_color_func[IsValidMode(mode) ? mode : QV_MODE_NORMAL];
}

qv_pixel_func QVMerge::PixelFunc(int32 mode)
{
	return hash_pixel_func[IsValidMode(mode) ? mode : QV_MODE_NORMAL];
}

qv_array_func QVMerge::ArrayFunc(int32 mode)
{
	return hash_array_func[IsValidMode(mode) ? mode : QV_MODE_NORMAL];
}

qv_composition_mode QVMerge::FromEarlier(int32 earlierMode)
{
	if (earlierMode < 0 || earlierMode >= QV_EARLIER_MODE_COUNT)
		return QV_MODE_NORMAL;
	// The earlier numbering has no Alpha Mask: Copy and the modes after it
	// sit one place lower.
	if (earlierMode >= QV_MODE_ALPHA_MASK)
		return qv_composition_mode(earlierMode + 1);
	return qv_composition_mode(earlierMode);
}

int32 QVMerge::ToEarlier(int32 mode)
{
	if (!IsValidMode(mode) || mode == QV_MODE_ALPHA_MASK)
		return QV_MODE_NORMAL;
	return mode > QV_MODE_ALPHA_MASK ? mode - 1 : mode;
}

static inline int32 checked_earlier(int32 earlierMode)
{
	return earlierMode >= 0 && earlierMode < QV_EARLIER_MODE_COUNT
		? earlierMode : 0;
}

const char* QVMerge::EarlierLabel(int32 earlierMode)
{
	return qv_composition_label[checked_earlier(earlierMode)];
}

qv_color_func QVMerge::EarlierColorFunc(int32 earlierMode)
{
	return ::hash_color_func[checked_earlier(earlierMode)];
}

qv_pixel_func QVMerge::EarlierPixelFunc(int32 earlierMode)
{
	return ::hash_pixel_func[checked_earlier(earlierMode)];
}

qv_array_func QVMerge::EarlierArrayFunc(int32 earlierMode)
{
	return ::hash_array_func[checked_earlier(earlierMode)];
}
