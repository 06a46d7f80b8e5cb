// Vector paths of the row and run kernels of Normal and the blend modes at
// full opacity: eight pixels at a time with AVX2 where the processor has it,
// four with SSE2 otherwise. A group takes the vector path when none of its
// pixels needs a division, that is when every destination pixel is fully
// transparent or opaque or lies under a fully transparent source pixel; any
// other group, and every other opacity, goes through the scalar pixel
// function, so the results are the scalar ones to the bit.
#ifndef QV_MERGE_SIMD_H
#define QV_MERGE_SIMD_H

#include "SupportDefs.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QV_MERGE_AVX2 1
#define QV_AVX2 __attribute__((target("avx2")))
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv_merge_detail {

#ifdef __SSE2__

// Channel functions on 16-bit lanes (one channel value per lane). Each
// gives the blended channel x = B(dc, sc) of its mode.
inline __m128i div255_16(__m128i v)
{
	const __m128i one = _mm_set1_epi16(1);
	return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)),
		one), 8);
}

#ifdef QV_MERGE_AVX2
QV_AVX2 inline __m256i div255_wide(__m256i v)
{
	const __m256i one = _mm256_set1_epi16(1);
	return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(v,
		_mm256_srli_epi16(v, 8)), one), 8);
}
#endif

struct simd_normal {
	static constexpr bool kPlainSource = true;
	__m128i operator()(__m128i, __m128i s) const { return s; }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i, __m256i s) const
		{
			return s;
		}
	};
#endif
};
struct simd_multiply {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return div255_16(_mm_mullo_epi16(d, s)); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return div255_wide(_mm256_mullo_epi16(d, s));
		}
	};
#endif
};
struct simd_screen {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
	{
		const __m128i c255 = _mm_set1_epi16(255);
		const __m128i p = _mm_mullo_epi16(_mm_sub_epi16(c255, d),
			_mm_sub_epi16(c255, s));
		return div255_16(_mm_sub_epi16(_mm_set1_epi16(-511), p));
	}
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			const __m256i c255 = _mm256_set1_epi16(255);
			return div255_wide(_mm256_sub_epi16(_mm256_set1_epi16(-511),
				_mm256_mullo_epi16(_mm256_sub_epi16(c255, d),
					_mm256_sub_epi16(c255, s))));
		}
	};
#endif
};
struct simd_add {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_min_epi16(_mm_add_epi16(d, s), _mm_set1_epi16(255)); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_min_epi16(_mm256_add_epi16(d, s), _mm256_set1_epi16(255));
		}
	};
#endif
};
struct simd_subtract {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_subs_epu16(d, s); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_subs_epu16(d, s);
		}
	};
#endif
};
struct simd_darkest {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_min_epi16(d, s); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_min_epi16(d, s);
		}
	};
#endif
};
struct simd_lightest {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_max_epi16(d, s); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_max_epi16(d, s);
		}
	};
#endif
};
struct simd_difference {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_or_si128(_mm_subs_epu16(d, s), _mm_subs_epu16(s, d)); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_or_si256(_mm256_subs_epu16(d, s), _mm256_subs_epu16(s, d));
		}
	};
#endif
};
struct simd_average {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_srli_epi16(_mm_add_epi16(d, s), 1); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_srli_epi16(_mm256_add_epi16(d, s), 1);
		}
	};
#endif
};
struct simd_invert {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i) const
		{ return _mm_sub_epi16(_mm_set1_epi16(255), d); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i) const
		{
			return _mm256_sub_epi16(_mm256_set1_epi16(255), d);
		}
	};
#endif
};
struct simd_xor {
	static constexpr bool kPlainSource = false;
	__m128i operator()(__m128i d, __m128i s) const
		{ return _mm_xor_si128(d, s); }
#ifdef QV_MERGE_AVX2
	struct wide {
		QV_AVX2 __m256i operator()(__m256i d, __m256i s) const
		{
			return _mm256_xor_si256(d, s);
		}
	};
#endif
};

// Lays x over d with the per-pixel alphas a (16-bit lanes, four per
// pixel): (dc (255 - a) + x a) >> 8, which never exceeds 16 bits.
inline __m128i mix_16(__m128i d, __m128i x, __m128i a)
{
	const __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
	return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, na),
		_mm_mullo_epi16(x, a)), 8);
}

// Composes four source pixels onto four destination pixels at full
// opacity; false (nothing computed) when one of them needs the scalar path.
template <typename Channel>
inline bool compose4(__m128i d, __m128i s, __m128i& out, Channel channel)
{
	const __m128i zero = _mm_setzero_si128();
	const __m128i c255 = _mm_set1_epi32(255);
	const __m128i sa = _mm_srli_epi32(s, 24);
	const __m128i da = _mm_srli_epi32(d, 24);
	const __m128i saZero = _mm_cmpeq_epi32(sa, zero);
	const __m128i daZero = _mm_cmpeq_epi32(da, zero);
	const __m128i daFull = _mm_cmpeq_epi32(da, c255);
	const __m128i plain = _mm_or_si128(saZero, _mm_or_si128(daZero, daFull));
	if (_mm_movemask_epi8(plain) != 0xFFFF)
		return false;
	// Runs of transparent source pixels are common: nothing to compute.
	if (_mm_movemask_epi8(saZero) == 0xFFFF) {
		out = d;
		return true;
	}
	const __m128i saFull = _mm_cmpeq_epi32(sa, c255);
	// Normal lays opaque source pixels on as they are.
	if (Channel::kPlainSource && _mm_movemask_epi8(saFull) == 0xFFFF) {
		out = s;
		return true;
	}

	const __m128i dLo = _mm_unpacklo_epi8(d, zero);
	const __m128i dHi = _mm_unpackhi_epi8(d, zero);
	const __m128i xLo = channel(dLo, _mm_unpacklo_epi8(s, zero));
	const __m128i xHi = channel(dHi, _mm_unpackhi_epi8(s, zero));
	const __m128i a2 = _mm_or_si128(sa, _mm_slli_epi32(sa, 16));
	const __m128i aLo = _mm_unpacklo_epi32(a2, a2);
	const __m128i aHi = _mm_unpackhi_epi32(a2, a2);
	const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
	const __m128i mixed = _mm_or_si128(alphaByte, _mm_packus_epi16(
		mix_16(dLo, xLo, aLo), mix_16(dHi, xHi, aHi)));
	const __m128i blended = _mm_or_si128(alphaByte, _mm_packus_epi16(xLo, xHi));

	// An opaque source replaces with the blended colour; a transparent one
	// leaves the destination; over a transparent destination the source
	// comes through as it is.
	__m128i r = _mm_or_si128(_mm_and_si128(saFull, blended),
		_mm_andnot_si128(saFull, mixed));
	r = _mm_or_si128(_mm_and_si128(daZero, s), _mm_andnot_si128(daZero, r));
	r = _mm_or_si128(_mm_and_si128(saZero, d), _mm_andnot_si128(saZero, r));
	out = r;
	return true;
}


#ifdef QV_MERGE_AVX2

QV_AVX2 inline __m256i mix_wide(__m256i d, __m256i x, __m256i a)
{
	const __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
	return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, na),
		_mm256_mullo_epi16(x, a)), 8);
}

// compose4 for eight pixels.
template <typename Channel>
QV_AVX2 inline bool compose8(__m256i d, __m256i s, __m256i& out)
{
	const __m256i zero = _mm256_setzero_si256();
	const __m256i c255 = _mm256_set1_epi32(255);
	const __m256i sa = _mm256_srli_epi32(s, 24);
	const __m256i da = _mm256_srli_epi32(d, 24);
	const __m256i saZero = _mm256_cmpeq_epi32(sa, zero);
	const __m256i daZero = _mm256_cmpeq_epi32(da, zero);
	const __m256i daFull = _mm256_cmpeq_epi32(da, c255);
	const __m256i plain = _mm256_or_si256(saZero,
		_mm256_or_si256(daZero, daFull));
	if (uint32(_mm256_movemask_epi8(plain)) != 0xFFFFFFFFu)
		return false;
	if (uint32(_mm256_movemask_epi8(saZero)) == 0xFFFFFFFFu) {
		out = d;
		return true;
	}
	const __m256i saFull = _mm256_cmpeq_epi32(sa, c255);
	if (Channel::kPlainSource
		&& uint32(_mm256_movemask_epi8(saFull)) == 0xFFFFFFFFu) {
		out = s;
		return true;
	}
	const typename Channel::wide channel;
	const __m256i dLo = _mm256_unpacklo_epi8(d, zero);
	const __m256i dHi = _mm256_unpackhi_epi8(d, zero);
	const __m256i xLo = channel(dLo, _mm256_unpacklo_epi8(s, zero));
	const __m256i xHi = channel(dHi, _mm256_unpackhi_epi8(s, zero));
	const __m256i a2 = _mm256_or_si256(sa, _mm256_slli_epi32(sa, 16));
	const __m256i aLo = _mm256_unpacklo_epi32(a2, a2);
	const __m256i aHi = _mm256_unpackhi_epi32(a2, a2);
	const __m256i alphaByte = _mm256_set1_epi32(int(0xFF000000u));
	const __m256i mixed = _mm256_or_si256(alphaByte, _mm256_packus_epi16(
		mix_wide(dLo, xLo, aLo), mix_wide(dHi, xHi, aHi)));
	const __m256i blended = _mm256_or_si256(alphaByte,
		_mm256_packus_epi16(xLo, xHi));
	__m256i r = _mm256_blendv_epi8(mixed, blended, saFull);
	r = _mm256_blendv_epi8(r, s, daZero);
	out = _mm256_blendv_epi8(r, d, saZero);
	return true;
}

// Where a whole group of source pixels is fully transparent the destination
// stays as it is in every mode, and where it is opaque Normal lays it on as
// it is: such groups are decided from the source alone, so the destination
// is neither read nor, for transparent ones, written.
enum source_group { kMixedGroup, kTransparentGroup, kOpaqueGroup };

QV_AVX2 inline source_group classify8(__m256i s)
{
	const __m256i sa = _mm256_srli_epi32(s, 24);
	if (_mm256_testz_si256(sa, sa))
		return kTransparentGroup;
	const __m256i full = _mm256_cmpeq_epi32(sa, _mm256_set1_epi32(255));
	if (uint32(_mm256_movemask_epi8(full)) == 0xFFFFFFFFu)
		return kOpaqueGroup;
	return kMixedGroup;
}

template <typename Channel, typename Scalar>
QV_AVX2 void avx2_row(uint32* dest, const uint32* source, int32& i,
	int32 count, Scalar scalar)
{
	for (; i + 8 <= count; i += 8) {
		const __m256i s = _mm256_loadu_si256(
			reinterpret_cast<const __m256i*>(source + i));
		const source_group group = classify8(s);
		if (group == kTransparentGroup)
			continue;
		if (Channel::kPlainSource && group == kOpaqueGroup) {
			_mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), s);
			continue;
		}
		const __m256i d = _mm256_loadu_si256(
			reinterpret_cast<const __m256i*>(dest + i));
		__m256i r;
		if (compose8<Channel>(d, s, r)) {
			_mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), r);
		} else {
			for (int32 k = i; k < i + 8; k++)
				dest[k] = scalar(dest[k], source[k], 255u);
		}
	}
}

// The lanes of the last pixels of a run, fewer than eight, for a masked
// load and store.
QV_AVX2 inline __m256i tail_lanes(int32 rest)
{
	return _mm256_cmpgt_epi32(_mm256_set1_epi32(rest),
		_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Normal of a partly transparent colour over eight opaque pixels: the mix of
// compose8, with the colour's channels times its alpha (colorPart) and 255
// minus its alpha (inverse) in every 16-bit lane.
QV_AVX2 inline __m256i over_opaque8(__m256i d, __m256i inverse,
	__m256i colorPart)
{
	const __m256i zero = _mm256_setzero_si256();
	const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(
		_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse),
		colorPart), 8);
	const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(
		_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse),
		colorPart), 8);
	return _mm256_or_si256(_mm256_set1_epi32(int(0xFF000000u)),
		_mm256_packus_epi16(lo, hi));
}

template <typename Channel, typename Scalar>
QV_AVX2 void avx2_run(uint32* row, uint32 color, int32& i, int32 count,
	Scalar scalar)
{
	const __m256i s = _mm256_set1_epi32(int(color));
	// A transparent colour leaves the run as it is; Normal lays an opaque
	// one on as it is.
	if ((color >> 24) == 0) {
		if (count > i)
			i = count;
		return;
	}
	if (Channel::kPlainSource && (color >> 24) == 255) {
		for (; i + 8 <= count; i += 8)
			_mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), s);
		if (i < count) {
			_mm256_maskstore_epi32(reinterpret_cast<int*>(row + i),
				tail_lanes(count - i), s);
			i = count;
		}
		return;
	}
	// Normal with a partly transparent colour over opaque pixels (a fill
	// over a background): the mix of compose8 with the colour's part
	// computed once.
	const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
	const __m256i alpha = _mm256_set1_epi16(int16(color >> 24));
	const __m256i inverse = _mm256_set1_epi16(int16(255 - (color >> 24)));
	const __m256i colorPart = _mm256_mullo_epi16(
		_mm256_unpacklo_epi8(s, _mm256_setzero_si256()), alpha);
	for (; i + 8 <= count; i += 8) {
		const __m256i d = _mm256_loadu_si256(
			reinterpret_cast<const __m256i*>(row + i));
		__m256i r;
		if (Channel::kPlainSource
			&& uint32(_mm256_movemask_epi8(_mm256_cmpeq_epi32(
				_mm256_and_si256(d, opaque), opaque))) == 0xFFFFFFFFu) {
			_mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
				over_opaque8(d, inverse, colorPart));
			continue;
		}
		if (compose8<Channel>(d, s, r)) {
			_mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), r);
		} else {
			for (int32 k = i; k < i + 8; k++)
				row[k] = scalar(row[k], color, 255u);
		}
	}
	if (Channel::kPlainSource && i < count) {
		const __m256i lanes = tail_lanes(count - i);
		const __m256i d = _mm256_maskload_epi32(
			reinterpret_cast<const int*>(row + i), lanes);
		// Lanes past the run count as opaque; the others must be.
		const __m256i da = _mm256_or_si256(_mm256_and_si256(d, opaque),
			_mm256_andnot_si256(lanes, opaque));
		if (uint32(_mm256_movemask_epi8(_mm256_cmpeq_epi32(da, opaque)))
			== 0xFFFFFFFFu) {
			_mm256_maskstore_epi32(reinterpret_cast<int*>(row + i), lanes,
				over_opaque8(d, inverse, colorPart));
			i = count;
		}
	}
}

// Whether the eight-pixel paths run: set when the library is loaded, from
// whether the processor has AVX2; tests turn it off to check the four-pixel
// paths.
extern bool g_use_avx2;

inline bool has_avx2()
{
	return g_use_avx2;
}

#endif	// QV_MERGE_AVX2

#endif	// __SSE2__

// Row kernel: source[i] onto dest[i]. Scalar is the mode's pixel function.
template <typename Channel, typename Scalar>
inline void simd_row(uint32* dest, const uint32* source, uint32 o,
	int32 count, Channel channel, Scalar scalar)
{
	int32 i = 0;
#ifdef __SSE2__
	if (o == 255) {
#ifdef QV_MERGE_AVX2
		if (has_avx2())
			avx2_row<Channel>(dest, source, i, count, scalar);
#endif
		for (; i + 4 <= count; i += 4) {
			const __m128i s = _mm_loadu_si128(
				reinterpret_cast<const __m128i*>(source + i));
			// As in the eight-pixel path: transparent groups leave the
			// destination, opaque ones replace it in Normal.
			const __m128i sa = _mm_srli_epi32(s, 24);
			const int saZero = _mm_movemask_epi8(_mm_cmpeq_epi32(sa,
				_mm_setzero_si128()));
			if (saZero == 0xFFFF)
				continue;
			if (Channel::kPlainSource && saZero == 0
				&& _mm_movemask_epi8(_mm_cmpeq_epi32(sa,
					_mm_set1_epi32(255))) == 0xFFFF) {
				_mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), s);
				continue;
			}
			const __m128i d = _mm_loadu_si128(
				reinterpret_cast<const __m128i*>(dest + i));
			__m128i r;
			if (compose4(d, s, r, channel)) {
				_mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), r);
			} else {
				for (int32 k = i; k < i + 4; k++)
					dest[k] = scalar(dest[k], source[k], o);
			}
		}
	}
#else
	(void)channel;
#endif
	for (; i < count; i++)
		dest[i] = scalar(dest[i], source[i], o);
}

// Colour kernel: one colour onto every pixel of the run.
template <typename Channel, typename Scalar>
inline void simd_run(uint32* row, uint32 color, uint32 o, int32 count,
	Channel channel, Scalar scalar)
{
	int32 i = 0;
#ifdef __SSE2__
	if (o == 255) {
#ifdef QV_MERGE_AVX2
		if (has_avx2())
			avx2_run<Channel>(row, color, i, count, scalar);
#endif
		const __m128i s = _mm_set1_epi32(int(color));
		for (; i + 4 <= count; i += 4) {
			const __m128i d = _mm_loadu_si128(
				reinterpret_cast<const __m128i*>(row + i));
			__m128i r;
			if (compose4(d, s, r, channel)) {
				_mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), r);
			} else {
				for (int32 k = i; k < i + 4; k++)
					row[k] = scalar(row[k], color, o);
			}
		}
	}
#else
	(void)channel;
#endif
	for (; i < count; i++)
		row[i] = scalar(row[i], color, o);
}

}	// namespace qv_merge_detail

#endif
