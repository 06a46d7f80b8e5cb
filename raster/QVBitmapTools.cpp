// Resampling kernels. Positions are fixed-point numbers with 12 fraction bits
// (4096 = one pixel), kept in 64 bits so that large images cannot overflow
// them. The bilinear sample weights each neighbour by its alpha, so fully
// transparent pixels lend no colour to the pixels beside them.
#include "QVBitmapTools.h"

#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int64 kOne = 4096;
// Rotations work on coordinates moved by this much so that every position
// is positive; the move cancels out in every index.
constexpr double kShift = 65536.0;

struct source_image {
	const uint32* pixels;
	int64 width;
	int64 height;
	int64 stride;

	uint32 At(int64 x, int64 y) const
	{
		if (x < 0 || y < 0 || x >= width || y >= height)
			return 0;
		return pixels[y * stride + x];
	}
};

// n / d in integers, through a multiplication by the inverse (one division
// for three channels); the product is off by at most one either way, which
// the correction removes, so the quotient is exact.
inline uint32 divide(uint32 n, uint32 d, double inverse)
{
	uint32 q = uint32(double(n) * inverse);
	if (uint64(q) * d > n)
		q--;
	else if (uint64(q + 1) * d <= n)
		q++;
	return q;
}

// Bilinear sample at the fixed-point position (X, Y) relative to the
// source's left-top; false when the position lies too far outside to
// write anything.
inline bool bilinear_sample(const source_image& src, int64 X, int64 Y,
	uint32& out)
{
	const int64 x0 = X >> 12;
	const int64 y0 = Y >> 12;
	if (x0 < -1 || y0 < -1 || x0 >= src.width || y0 >= src.height)
		return false;
	const uint32 fx = uint32(X & 4095);
	const uint32 fy = uint32(Y & 4095);

	uint32 p[4];
	if (x0 >= 0 && y0 >= 0 && x0 + 1 < src.width && y0 + 1 < src.height) {
		const uint32* row = src.pixels + y0 * src.stride + x0;
		p[0] = row[0];
		p[1] = row[1];
		p[2] = row[src.stride];
		p[3] = row[src.stride + 1];
	} else {
		p[0] = src.At(x0, y0);
		p[1] = src.At(x0 + 1, y0);
		p[2] = src.At(x0, y0 + 1);
		p[3] = src.At(x0 + 1, y0 + 1);
	}
	const uint32 gx = 4096 - fx;
	const uint32 gy = 4096 - fy;
	uint32 r[4];
	r[0] = gx * gy * (p[0] >> 24);
	r[1] = fx * gy * (p[1] >> 24);
	r[2] = gx * fy * (p[2] >> 24);
	r[3] = fx * fy * (p[3] >> 24);

	// The weights add up to at most 255 x 4096 x 4096 / 255 (a little
	// more for the rounding), so every sum below fits 32 bits.
	uint32 sum = 0;
	uint32 c2 = 0, c1 = 0, c0 = 0;
	for (int i = 0; i < 4; i++) {
		const uint32 w = (r[i] + (r[i] >> 8) + 1) >> 8;
		sum += w;
		c2 += ((p[i] >> 16) & 0xFF) * w;
		c1 += ((p[i] >> 8) & 0xFF) * w;
		c0 += (p[i] & 0xFF) * w;
	}
	if (sum == 0) {
		out = 0;
		return true;
	}
	const double inverse = 1.0 / double(sum);
	out = (sum >> 16) << 24 | divide(c2, sum, inverse) << 16
		| divide(c1, sum, inverse) << 8 | divide(c0, sum, inverse);
	return true;
}

#if defined(__x86_64__) || defined(__i386__)
#define QV_TOOLS_AVX2 1

// Weight of a neighbour: (r + (r >> 8) + 1) >> 8 with r = g x alpha.
__attribute__((target("avx2")))
inline __m256i avx2_weight(__m256i g, __m256i alpha)
{
	const __m256i r = _mm256_mullo_epi32(g, alpha);
	return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(r,
		_mm256_srli_epi32(r, 8)), _mm256_set1_epi32(1)), 8);
}

// Sum of one channel of the four neighbours times their weights.
__attribute__((target("avx2")))
inline __m256i avx2_channel(__m256i p00, __m256i p10, __m256i p01,
	__m256i p11, __m256i w00, __m256i w10, __m256i w01, __m256i w11,
	int shift)
{
	const __m256i ff = _mm256_set1_epi32(0xFF);
	const __m128i count = _mm_cvtsi32_si128(shift);
	const __m256i a = _mm256_mullo_epi32(_mm256_and_si256(
		_mm256_srl_epi32(p00, count), ff), w00);
	const __m256i b = _mm256_mullo_epi32(_mm256_and_si256(
		_mm256_srl_epi32(p10, count), ff), w10);
	const __m256i c = _mm256_mullo_epi32(_mm256_and_si256(
		_mm256_srl_epi32(p01, count), ff), w01);
	const __m256i d = _mm256_mullo_epi32(_mm256_and_si256(
		_mm256_srl_epi32(p11, count), ff), w11);
	return _mm256_add_epi32(_mm256_add_epi32(a, b), _mm256_add_epi32(c, d));
}

// Reciprocals of the sums (lanes of 0 give infinity, and their quotients
// are thrown away): the processor's estimate, sharpened by one
// Newton-Raphson step to a relative error of a few units of 2^-24.
__attribute__((target("avx2")))
inline __m256 avx2_reciprocal(__m256i sum)
{
	const __m256 s = _mm256_cvtepi32_ps(sum);
	const __m256 r = _mm256_rcp_ps(s);
	return _mm256_mul_ps(r, _mm256_sub_ps(_mm256_set1_ps(2.0f),
		_mm256_mul_ps(s, r)));
}

// Exact quotients floor(n / s) of channel sums n <= 255 s, without a
// division. The estimate n x (1 / s) in floats is off by far less than one
// (the quotient is at most 255, and every rounding on the way is relative,
// below 2^-20 in all), so its truncation is the exact quotient or one of its
// neighbours; the exact 32-bit products q s then settle which one: q s > n
// means one too many, n - q s >= s one too few. Since q <= 255 and
// s <= 4096 x 4096 + 4, q s stays below 2^32.
__attribute__((target("avx2")))
inline __m256i avx2_quotient(__m256i n, __m256i s, __m256 inverse)
{
	const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
	// n may reach 2^32 - 1, past the signed conversion: its two 16-bit
	// halves convert exactly, and their sum rounds once (relative error).
	const __m256 nf = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(
		_mm256_srli_epi32(n, 16)), _mm256_set1_ps(65536.0f)),
		_mm256_cvtepi32_ps(_mm256_and_si256(n, _mm256_set1_epi32(0xFFFF))));
	__m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(nf, inverse));
	q = _mm256_min_epu32(q, _mm256_set1_epi32(255));
	__m256i qs = _mm256_mullo_epi32(q, s);
	// Unsigned q s > n, compared with both top bits flipped; -1 where so.
	const __m256i over = _mm256_cmpgt_epi32(_mm256_xor_si256(qs, sign),
		_mm256_xor_si256(n, sign));
	q = _mm256_add_epi32(q, over);
	qs = _mm256_sub_epi32(qs, _mm256_and_si256(over, s));
	// Now 0 <= n - q s < 2 s, well inside the signed range: add one unless
	// the remainder is below s.
	const __m256i rem = _mm256_sub_epi32(n, qs);
	return _mm256_add_epi32(_mm256_sub_epi32(q, _mm256_set1_epi32(-1)),
		_mm256_cmpgt_epi32(s, rem));
}

// Pixels pixels[offsets[i]] for offsets 0 to 15, from two unaligned loads:
// each shuffle uses the offset's low three bits, and `high` (offset > 7)
// picks the second load.
__attribute__((target("avx2")))
inline __m256i avx2_pick(const int* pixels, __m256i offsets, __m256i high)
{
	const __m256i lo = _mm256_loadu_si256(
		reinterpret_cast<const __m256i*>(pixels));
	const __m256i hi = _mm256_loadu_si256(
		reinterpret_cast<const __m256i*>(pixels + 8));
	return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, offsets),
		_mm256_permutevar8x32_epi32(hi, offsets), high);
}

// The bilinear sample of eight pixels of one row at once, for positions
// whose four neighbours all lie inside the source (row y0 and y0 + 1,
// columns x0 to x0 + 1). Same arithmetic as bilinear_sample: the weights in
// 32-bit lanes, and the three quotients exact through avx2_quotient.
__attribute__((target("avx2")))
void bilinear_row_avx2(const source_image& src, int64 y0, uint32 fy,
	int64 X, int64 stepX, uint32* out, int64 count)
{
	const int* row0 = reinterpret_cast<const int*>(src.pixels + y0 * src.stride);
	const int* row1 = reinterpret_cast<const int*>(src.pixels
		+ (y0 + 1) * src.stride);
	const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
	const __m256i fyv = _mm256_set1_epi32(int(fy));
	const __m256i gyv = _mm256_set1_epi32(int(4096 - fy));
	const __m256i c4096 = _mm256_set1_epi32(4096);
	const __m256i c4095 = _mm256_set1_epi32(4095);
	const __m256i zero = _mm256_setzero_si256();
	// Positions relative to the first lane stay below 2^31 for any row of
	// a raster, so the lanes can step in 32 bits.
	const __m256i steps = _mm256_mullo_epi32(lanes,
		_mm256_set1_epi32(int(stepX)));
	// Whether the last lane stays within 15 columns of the first (the
	// first lane's fraction is below 4096), as in doubling and halving.
	const bool nearby = 4095 + 7 * stepX < 15 * 4096;
	// Whether it stays within 7 columns, so one load of 8 pixels holds
	// every lane's neighbour (offsets 0 to 7, right neighbours 1 to 8).
	const bool narrow = 4095 + 7 * stepX < 8 * 4096;
	const __m256i seven = _mm256_set1_epi32(7);

	for (int64 i = 0; i + 8 <= count; i += 8, X += 8 * stepX) {
		const int64 base = X >> 12;
		// Offsets of the lanes from the first lane's column, and fractions.
		const __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(int(X & 4095)),
			steps);
		const __m256i x0 = _mm256_add_epi32(_mm256_set1_epi32(int(base)),
			_mm256_srli_epi32(pos, 12));
		const __m256i fx = _mm256_and_si256(pos, c4095);
		const __m256i gx = _mm256_sub_epi32(c4096, fx);
		__m256i p00, p10, p01, p11;
		// Lanes' columns counted from the first lane's.
		const __m256i offsets = _mm256_srli_epi32(pos, 12);
		if (narrow && base + 8 < src.width) {
			// Within 8 columns (enlarging): one load and a shuffle each.
			p00 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(
				reinterpret_cast<const __m256i*>(row0 + base)), offsets);
			p10 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(
				reinterpret_cast<const __m256i*>(row0 + base + 1)), offsets);
			p01 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(
				reinterpret_cast<const __m256i*>(row1 + base)), offsets);
			p11 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(
				reinterpret_cast<const __m256i*>(row1 + base + 1)), offsets);
		} else if (nearby && base + 16 < src.width) {
			// All eight lanes fall within 16 columns of the first: two
			// loads and a shuffle per neighbour instead of gathers.
			const __m256i high = _mm256_cmpgt_epi32(offsets, seven);
			p00 = avx2_pick(row0 + base, offsets, high);
			p10 = avx2_pick(row0 + base + 1, offsets, high);
			p01 = avx2_pick(row1 + base, offsets, high);
			p11 = avx2_pick(row1 + base + 1, offsets, high);
		} else {
			p00 = _mm256_i32gather_epi32(row0, x0, 4);
			p10 = _mm256_i32gather_epi32(row0 + 1, x0, 4);
			p01 = _mm256_i32gather_epi32(row1, x0, 4);
			p11 = _mm256_i32gather_epi32(row1 + 1, x0, 4);
		}

		const __m256i w00 = avx2_weight(_mm256_mullo_epi32(gx, gyv),
			_mm256_srli_epi32(p00, 24));
		const __m256i w10 = avx2_weight(_mm256_mullo_epi32(fx, gyv),
			_mm256_srli_epi32(p10, 24));
		const __m256i w01 = avx2_weight(_mm256_mullo_epi32(gx, fyv),
			_mm256_srli_epi32(p01, 24));
		const __m256i w11 = avx2_weight(_mm256_mullo_epi32(fx, fyv),
			_mm256_srli_epi32(p11, 24));
		const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(w00, w10),
			_mm256_add_epi32(w01, w11));

		// Eight samples among transparent pixels only (common in layers):
		// all 0, with no channel to weigh.
		if (_mm256_testz_si256(sum, sum)) {
			_mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), zero);
			continue;
		}
		const __m256 inverse = avx2_reciprocal(sum);
		const __m256i c2 = avx2_quotient(avx2_channel(p00, p10, p01, p11, w00,
			w10, w01, w11, 16), sum, inverse);
		const __m256i c1 = avx2_quotient(avx2_channel(p00, p10, p01, p11, w00,
			w10, w01, w11, 8), sum, inverse);
		const __m256i c0 = avx2_quotient(avx2_channel(p00, p10, p01, p11, w00,
			w10, w01, w11, 0), sum, inverse);
		__m256i result = _mm256_or_si256(
			_mm256_slli_epi32(_mm256_srli_epi32(sum, 16), 24),
			_mm256_or_si256(_mm256_slli_epi32(c2, 16),
				_mm256_or_si256(_mm256_slli_epi32(c1, 8), c0)));
		// All four neighbours transparent: the pixel becomes 0.
		result = _mm256_andnot_si256(_mm256_cmpeq_epi32(sum, zero), result);
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
	}
}

bool has_avx2()
{
	static const bool answer = __builtin_cpu_supports("avx2");
	return answer;
}
#endif

// Column and row steps and start of a rotation, as fixed-point numbers.
struct rotation_steps {
	int64 colX, colY, rowX, rowY, startX, startY;
	int64 sourceLeft, sourceTop;
};

rotation_steps rotation_setup(QVRect<int32> s, QVRect<int32> d,
	QVPoint<double> c, double angle)
{
	const double cx = c.x + kShift;
	const double cy = c.y + kShift;
	const double sl = s.left + kShift, st = s.top + kShift;
	const double sr = s.right + 1 + kShift, sb = s.bottom + 1 + kShift;
	const double ca = std::cos(angle), sa = std::sin(angle);
	auto X = [&](double px, double py) {
		return int64(std::floor(kOne * (cx + (px - cx) * ca + (py - cy) * sa)));
	};
	auto Y = [&](double px, double py) {
		return int64(std::floor(kOne * (cy + (py - cy) * ca - (px - cx) * sa)));
	};
	const int64 w = int64(s.right) - s.left + 1;
	const int64 h = int64(s.bottom) - s.top + 1;
	rotation_steps r;
	r.colX = (X(sr, st) - X(sl, st)) / w;
	r.colY = (Y(sl, st) - Y(sr, st)) / w;
	r.rowX = (X(sl, st) - X(sl, sb)) / h;
	r.rowY = (Y(sl, sb) - Y(sl, st)) / h;
	const double dl = d.left + kShift, dt = d.top + kShift;
	const double cn = std::cos(-angle), sn = std::sin(-angle);
	r.startX = int64(kOne * (cx + (dl - cx) * cn + (dt - cy) * sn));
	r.startY = int64(kOne * (cy + (dt - cy) * cn - (dl - cx) * sn));
	r.sourceLeft = int64(s.left) + int64(kShift);
	r.sourceTop = int64(s.top) + int64(kShift);
	return r;
}

bool usable(QVRect<int32> r)
{
	return r.left <= r.right && r.top <= r.bottom;
}

template <typename Write>
void rotate(QVRect<int32> s, QVRect<int32> d, QVPoint<double> c, double angle,
	uint32* dest, uint32 destStride, Write write)
{
	if (!usable(s) || !usable(d) || dest == nullptr)
		return;
	const rotation_steps r = rotation_setup(s, d, c, angle);
	const int64 dw = int64(d.right) - d.left + 1;
	const int64 dh = int64(d.bottom) - d.top + 1;
	int64 rowX = r.startX, rowY = r.startY;
	for (int64 j = 0; j < dh; j++) {
		uint32* out = dest + j * destStride;
		int64 X = rowX, Y = rowY;
		for (int64 i = 0; i < dw; i++) {
			write(out[i], X, Y, r);
			X += r.colX;
			Y += r.colY;
		}
		rowX += r.rowX;
		rowY += r.rowY;
	}
}

// Inverse bilinear mapping onto a quadrilateral: calls sample(u, v, pixel)
// for every destination pixel that the quadratic gives a solution for.
template <typename Sample>
void transform(QVPoint<double> p0, QVPoint<double> p1, QVPoint<double> p2,
	QVPoint<double> p3, QVRect<int32> d, uint32* dest, uint32 destStride,
	Sample sample)
{
	if (!usable(d) || dest == nullptr)
		return;
	// Nudge against shapes whose opposite edges are exactly parallel, for
	// which the quadratic degenerates.
	const bool ex = std::floor(p1.x - p0.x) == std::floor(p2.x - p3.x);
	const bool ey = std::floor(p2.y - p1.y) == std::floor(p3.y - p0.y);
	if (ex && ey) {
		p0.x += 0.1;
		p0.y += 0.1;
	} else if (ex) {
		p0.x += 0.1;
	} else if (ey) {
		p0.y += 0.1;
	}
	const double A1 = p1.x - p2.x + p3.x - p0.x;
	const double A2 = p1.y - p2.y + p3.y - p0.y;
	const double B1 = p2.y - p3.y;
	const double C1 = p0.x - p3.x;
	const double D1 = p2.x - p3.x;
	const double E1 = p0.y - p3.y;
	const double a = A1 * B1 - D1 * A2;
	if (a == 0)
		return;
	for (int64 y = d.top; y <= d.bottom; y++) {
		uint32* out = dest + (y - d.top) * destStride;
		for (int64 x = d.left; x <= d.right; x++) {
			const double fx = double(x), fy = double(y);
			const double b = A2 * fx - A1 * fy + A1 * p3.y - p3.x * A2
				+ C1 * B1 - E1 * D1;
			const double k = E1 * fx - C1 * fy + C1 * p3.y - p3.x * E1;
			const double disc = b * b - 4 * a * k;
			if (disc < 0)
				continue;
			const double u = (std::sqrt(disc) - b) / (2 * a);
			const double den = A1 * u + C1;
			if (den == 0)
				continue;
			const double v = (fx - D1 * u - p3.x) / den;
			sample(u, v, out[x - d.left]);
		}
	}
}

}	// namespace

void QVBitmapTools::ScalePlain(int32 sw, int32 sh, int32 dw, int32 dh,
	uint32* source, uint32* dest, int32 sourceStride, int32 destStride)
{
	if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || source == nullptr
		|| dest == nullptr)
		return;
	const int64 stepX = (int64(sw) << 12) / dw;
	const int64 stepY = (int64(sh) << 12) / dh;
	for (int64 j = 0; j < dh; j++) {
		const int64 sy = (j * stepY) >> 12;
		if (sy >= sh)
			continue;
		const uint32* in = source + sy * sourceStride;
		uint32* out = dest + j * destStride;
		int64 X = 0;
		int64 i = 0;
		// Four pixels at a time while every sample lies inside the row.
		for (; i + 4 <= dw && ((X + 3 * stepX) >> 12) < sw; i += 4) {
			out[i] = in[X >> 12];
			out[i + 1] = in[(X + stepX) >> 12];
			out[i + 2] = in[(X + 2 * stepX) >> 12];
			out[i + 3] = in[(X + 3 * stepX) >> 12];
			X += 4 * stepX;
		}
		for (; i < dw; i++, X += stepX) {
			if ((X >> 12) < sw)
				out[i] = in[X >> 12];
		}
	}
}

void QVBitmapTools::ScaleBiLin(int32 sw, int32 sh, int32 dw, int32 dh,
	uint32* source, uint32* dest, int32 sourceStride, int32 destStride)
{
	if (sw < 1 || sh < 1 || dw < 1 || dh < 1 || source == nullptr
		|| dest == nullptr)
		return;
	const source_image src{source, sw, sh, sourceStride};
	const int64 stepX = (int64(sw) << 12) / dw;
	const int64 stepY = (int64(sh) << 12) / dh;
	// Samples start half a pixel (less 1/4096) before the first source
	// pixel, so pixel centres line up.
#ifdef QV_TOOLS_AVX2
	const bool vector = has_avx2() && stepX < (int64(1) << 27);
#endif
	for (int64 j = 0; j < dh; j++) {
		const int64 Y = -2047 + j * stepY;
		uint32* out = dest + j * destStride;
		int64 X = -2047;
		int64 i = 0;
#ifdef QV_TOOLS_AVX2
		// The run of pixels whose neighbours all lie inside the source.
		const int64 y0 = Y >> 12;
		if (vector && y0 >= 0 && y0 + 1 < sh) {
			for (; i < dw && (X >> 12) < 0; i++, X += stepX) {
				uint32 pixel;
				if (bilinear_sample(src, X, Y, pixel))
					out[i] = pixel;
			}
			// Last column whose right neighbour is inside.
			int64 end = i;
			if (((X >> 12) + 1) < sw) {
				end = i + ((int64(sw - 2) << 12) + 4095 - X) / stepX + 1;
				if (end > dw)
					end = dw;
			}
			const int64 run = (end - i) & ~int64(7);
			if (run > 0) {
				bilinear_row_avx2(src, y0, uint32(Y & 4095), X, stepX,
					out + i, run);
				i += run;
				X += run * stepX;
			}
		}
#endif
		for (; i < dw; i++, X += stepX) {
			uint32 pixel;
			if (bilinear_sample(src, X, Y, pixel))
				out[i] = pixel;
		}
	}
}

void QVBitmapTools::RotatePlain(QVRect<int32> s, QVRect<int32> d,
	QVPoint<double> c, double angle, uint32* source, uint32* dest,
	uint32 sourceStride, uint32 destStride)
{
	if (source == nullptr)
		return;
	const int64 w = int64(s.right) - s.left + 1;
	const int64 h = int64(s.bottom) - s.top + 1;
	rotate(s, d, c, angle, dest, destStride,
		[&](uint32& out, int64 X, int64 Y, const rotation_steps& r) {
			const int64 x = (X >> 12) - r.sourceLeft;
			const int64 y = (Y >> 12) - r.sourceTop;
			if (x >= 0 && y >= 0 && x < w && y < h)
				out = source[y * sourceStride + x];
		});
}

void QVBitmapTools::RotateBiLin(QVRect<int32> s, QVRect<int32> d,
	QVPoint<double> c, double angle, uint32* source, uint32* dest,
	uint32 sourceStride, uint32 destStride)
{
	if (source == nullptr)
		return;
	const source_image src{source, int64(s.right) - s.left + 1,
		int64(s.bottom) - s.top + 1, sourceStride};
	rotate(s, d, c, angle, dest, destStride,
		[&](uint32& out, int64 X, int64 Y, const rotation_steps& r) {
			uint32 pixel;
			if (bilinear_sample(src, X - kOne * r.sourceLeft,
					Y - kOne * r.sourceTop, pixel))
				out = pixel;
		});
}

void QVBitmapTools::TransformPlain(QVRect<int32> s, QVPoint<double> p0,
	QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3,
	QVRect<int32> d, uint32* source, uint32* dest, uint32 sourceStride,
	uint32 destStride)
{
	if (source == nullptr || !usable(s))
		return;
	const int64 w = int64(s.right) - s.left + 1;
	const int64 h = int64(s.bottom) - s.top + 1;
	transform(p0, p1, p2, p3, d, dest, destStride,
		[&](double u, double v, uint32& out) {
			if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
				return;
			int64 x = int64(u * double(w));
			int64 y = int64((1 - v) * double(h));
			if (x > w - 1)
				x = w - 1;
			if (y > h - 1)
				y = h - 1;
			out = source[y * sourceStride + x];
		});
}

void QVBitmapTools::TransformBiLin(QVRect<int32> s, QVPoint<double> p0,
	QVPoint<double> p1, QVPoint<double> p2, QVPoint<double> p3,
	QVRect<int32> d, uint32* source, uint32* dest, uint32 sourceStride,
	uint32 destStride)
{
	if (source == nullptr || !usable(s))
		return;
	const source_image src{source, int64(s.right) - s.left + 1,
		int64(s.bottom) - s.top + 1, sourceStride};
	transform(p0, p1, p2, p3, d, dest, destStride,
		[&](double u, double v, uint32& out) {
			// A tenth of the shape beyond each edge lets the edges fade out.
			if (!(u >= -0.1 && u <= 1.1 && v >= -0.1 && v <= 1.1))
				return;
			const int64 X = int64(u * double(src.width) * kOne) - 2047;
			const int64 Y = int64((1 - v) * double(src.height) * kOne) - 2047;
			uint32 pixel;
			if (bilinear_sample(src, X, Y, pixel))
				out = pixel;
		});
}

void QVBitmapTools::NoiseRemover(uint8* data, uint32 width, uint32 height,
	uint8 radius, uint8 threshold)
{
	if (data == nullptr || width == 0 || height == 0)
		return;
	const int64 w = width, h = height, rad = radius;
	const std::vector<uint8> copy(data, data + w * h);
	auto at = [&](int64 x, int64 y) { return copy[size_t(y * w + x)]; };

	for (int64 y = 0; y < h; y++) {
		for (int64 x = 0; x < w; x++) {
			const uint8 v = at(x, y);
			// A pixel with a like neighbour stays.
			bool alike = false;
			for (int64 ny = y - 1; ny <= y + 1 && !alike; ny++) {
				for (int64 nx = x - 1; nx <= x + 1; nx++) {
					if ((nx == x && ny == y) || nx < 0 || ny < 0 || nx >= w
						|| ny >= h)
						continue;
					if (at(nx, ny) == v) {
						alike = true;
						break;
					}
				}
			}
			if (alike)
				continue;
			// So does one with enough like pixels in the square around it,
			// leaving out its own row and column.
			int64 count = 0;
			for (int64 ny = y - rad; ny <= y + rad; ny++) {
				if (ny < 0 || ny >= h || ny == y)
					continue;
				for (int64 nx = x - rad; nx <= x + rad; nx++) {
					if (nx < 0 || nx >= w || nx == x)
						continue;
					if (at(nx, ny) == v)
						count++;
				}
			}
			if (count >= threshold)
				continue;
			// A row of one pixel has no neighbours to take a value from:
			// the pixel stays.
			if (w < 2)
				continue;
			const uint8 left = at(x > 0 ? x - 1 : x + 1, y);
			const uint8 right = at(x + 1 < w ? x + 1 : x - 1, y);
			int64 leftCount = 0, rightCount = 0;
			for (int64 nx = x - rad; nx <= x + rad; nx++) {
				if (nx < 0 || nx >= w)
					continue;
				if (at(nx, y) == left)
					leftCount++;
				if (at(nx, y) == right)
					rightCount++;
			}
			data[y * w + x] = leftCount > rightCount ? left : right;
		}
	}
}
