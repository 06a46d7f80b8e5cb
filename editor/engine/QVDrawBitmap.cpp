// The screen buffer of a document view: zoom bookkeeping and DrawIn, which
// walks the screen rectangle block by block of the composed bitmap.
#include "QVDrawBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Bitmap.h"
#include "GraphicsDefs.h"
#include "QVGammaCorrection.h"
#include "QVRaster.h"

namespace {

// The neutral grey around the document.
constexpr uint32 kSurroundGrey = 0xFFAAAAAAu;

// Zoom levels below this are taken as this, so that the step
// (1 - n) × 0x10000 fits in 32 bits.
constexpr int32 kMinZoom = -32766;

int64
FloorDiv(int64 value, int64 divisor)
{
	int64 quotient = value / divisor;
	if (value % divisor != 0 && value < 0)
		quotient--;
	return quotient;
}

// The document coordinate shown at screen coordinate `v` at zoom `level`:
// v / (n + 1) rounded down when magnifying, v × (1 - n) when reducing.
int64
ScreenToDocument(int64 v, int32 level)
{
	if (level > 0)
		return FloorDiv(v, int64(level) + 1);
	if (level < 0)
		return v * (1 - int64(level));
	return v;
}

// p over an opaque colour c, channel by channel: (a × p + (255 - a) × c)
// / 255 with the remainder dropped, which is the same as
// (a × (p - c) + 255 × c) / 255. Red and blue are worked in the two 16-bit
// halves of one word (each sum stays below 65536), and the division by 255
// is (d + (d >> 8) + 1) >> 8, exact for every d from 0 to 65025.
inline uint32
ComposeOver(uint32 p, uint32 c)
{
	const uint32 a = p >> 24;
	const uint32 na = 255 - a;
	uint32 rb = (p & 0x00FF00FFu) * a + (c & 0x00FF00FFu) * na;
	rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00010001u) >> 8) & 0x00FF00FFu;
	uint32 g = ((p >> 8) & 0xFF) * a + ((c >> 8) & 0xFF) * na;
	g = (g + (g >> 8) + 1) >> 8;
	return 0xFF000000u | rb | g << 8;
}

// One run of screen columns or rows that falls into one block of the
// bitmap: the block coordinate and the first and last index of the run in
// the rectangle. `valid` is false when the run lies beyond the coordinates a
// block can have.
struct BlockRun {
	int32 block;
	int32 first;
	int32 last;
	bool valid;
};

// Per screen column (or row) of the rectangle: the coordinate inside its
// block, whether the document pixel lies inside the document frame, and the
// checkerboard bit of the screen coordinate.
struct Axis {
	std::vector<uint8> inBlock;
	std::vector<uint8> inside;
	std::vector<uint8> checker;
	std::vector<BlockRun> runs;
};

// Maps the screen coordinates first .. last to document and then local
// coordinates, and cuts them into runs of one block each.
void
BuildAxis(Axis& axis, int64 first, int64 last, int32 level, int32 offset,
	int32 frameFirst, int32 frameLast, bool frameValid)
{
	const int32 count = int32(last - first + 1);
	axis.inBlock.resize(count);
	axis.inside.resize(count);
	axis.checker.resize(count);
	axis.runs.clear();

	const int64 minLocal = int64(std::numeric_limits<int32>::min());
	const int64 maxLocal = int64(std::numeric_limits<int32>::max());
	for (int32 i = 0; i < count; i++) {
		const int64 screen = first + i;
		const int64 document = ScreenToDocument(screen, level);
		const int64 local = document - offset;
		axis.inside[i] = frameValid && document >= frameFirst
			&& document <= frameLast;
		axis.checker[i] = static_cast<uint8>((screen >> 3) & 1);
		axis.inBlock[i] = static_cast<uint8>(local & (kQVBlockSize - 1));

		const bool valid = local >= minLocal && local <= maxLocal;
		const int32 block = valid
			? static_cast<int32>(FloorDiv(local, kQVBlockSize)) : 0;
		if (!axis.runs.empty()) {
			BlockRun& run = axis.runs.back();
			if (run.valid == valid && run.block == block) {
				run.last = i;
				continue;
			}
		}
		axis.runs.push_back(BlockRun{block, i, i, valid});
	}
}


// Whether the three gamma tables leave every value as it is, so that drawing
// can skip them.
bool
IsIdentity(const QVGammaCorrection& gamma)
{
	const uint8* tables[3] = { gamma.RedTable(), gamma.GreenTable(),
		gamma.BlueTable() };
	for (const uint8* table : tables) {
		for (int32 i = 0; i < 256; i++) {
			if (table[i] != i)
				return false;
		}
	}
	return true;
}

// The gamma tables widened to whole pixel words, so that a pixel's shown
// colour is three look-ups joined by or: red's entries carry the opaque
// alpha and sit in bits 16 to 23, green's in 8 to 15, blue's in 0 to 7.
struct ShownTables {
	explicit ShownTables(const QVGammaCorrection& gamma)
		:
		bytes{ gamma.RedTable(), gamma.GreenTable(), gamma.BlueTable() },
		shared(memcmp(gamma.RedTable(), gamma.GreenTable(), 256) == 0
			&& memcmp(gamma.RedTable(), gamma.BlueTable(), 256) == 0)
	{
		for (int32 i = 0; i < 256; i++) {
			red[i] = 0xFF000000u | uint32(gamma.RedTable()[i]) << 16;
			green[i] = uint32(gamma.GreenTable()[i]) << 8;
			blue[i] = gamma.BlueTable()[i];
		}
	}
	uint32 Correct(uint32 pixel) const
	{
		return red[(pixel >> 16) & 0xFF] | green[(pixel >> 8) & 0xFF]
			| blue[pixel & 0xFF];
	}
	uint32 red[256];
	uint32 green[256];
	uint32 blue[256];
	// The tables themselves (red, green, blue), for the byte shuffles of
	// the wide row loop.
	const uint8* bytes[3];
	// Whether the three tables are the same (one gamma for all channels, as
	// usual), so that the wide row loop looks up every byte in one table.
	bool shared;
};

// Opaque pixels through the gamma tables.
void
CorrectRow(const ShownTables& gamma, const uint32* from, uint32* to,
	int32 count)
{
	for (int32 i = 0; i < count; i++)
		to[i] = gamma.Correct(from[i]);
}

// A piece of a screen row: `count` pixels from `source`, or what lies under
// them where `source` is null (a block that is missing is transparent).
struct RowPiece {
	const uint32* source;
	int32 count;
};

// ComposeOver over a row, then the gamma tables: out[i] = the gamma of
// (source[i] over under[i]), where shown[i] is the gamma of under[i] (the
// same as under[i] without kCorrect, which stands for identity tables).
// With SSE2 the channels are worked in 16-bit lanes, four pixels at a time,
// by the same integer steps (each product sum stays below 65536), so the
// result is the same to the bit. Four opaque pixels give themselves and four
// transparent ones what lies under them, so those skip the arithmetic; four
// that equal the last four looked up skip the tables, which flat colours and
// magnified pixels often do.
template <bool kCorrect>
void
ComposeRowOf(const uint32* source, const uint32* under, const uint32* shown,
	uint32* out, int32 count, const ShownTables* gamma)
{
	int32 i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
	const __m128i zero = _mm_setzero_si128();
	const __m128i one = _mm_set1_epi16(1);
	const __m128i full = _mm_set1_epi16(255);
	const __m128i opaque = _mm_set1_epi32(int32(0xFF000000u));
	auto half = [&](__m128i p, __m128i c) {
		__m128i a = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
		a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
		const __m128i na = _mm_sub_epi16(full, a);
		__m128i d = _mm_add_epi16(_mm_mullo_epi16(p, a),
			_mm_mullo_epi16(c, na));
		d = _mm_add_epi16(_mm_add_epi16(d, _mm_srli_epi16(d, 8)), one);
		return _mm_srli_epi16(d, 8);
	};
	// The last four pixels put through the tables and what they gave.
	__m128i lastIn = _mm_set1_epi32(0);
	__m128i lastOut = _mm_set1_epi32(0);
	if (kCorrect)
		lastOut = _mm_set1_epi32(int32(gamma->Correct(0)));
	for (; i + 4 <= count; i += 4) {
		const __m128i p = _mm_loadu_si128(
			reinterpret_cast<const __m128i*>(source + i));
		const __m128i alpha = _mm_and_si128(p, opaque);
		__m128i v = p;
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) != 0xFFFF) {
			if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
				_mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
					_mm_loadu_si128(
						reinterpret_cast<const __m128i*>(shown + i)));
				continue;
			}
			const __m128i c = _mm_loadu_si128(
				reinterpret_cast<const __m128i*>(under + i));
			const __m128i low = half(_mm_unpacklo_epi8(p, zero),
				_mm_unpacklo_epi8(c, zero));
			const __m128i high = half(_mm_unpackhi_epi8(p, zero),
				_mm_unpackhi_epi8(c, zero));
			v = _mm_or_si128(_mm_packus_epi16(low, high), opaque);
		}
		if (!kCorrect) {
			_mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
			continue;
		}
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, lastIn)) == 0xFFFF) {
			_mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lastOut);
			continue;
		}
		// Two pixels a 64-bit word, looked up channel by channel.
		const uint64 low = uint64(_mm_cvtsi128_si64(v));
		const uint64 high = uint64(_mm_cvtsi128_si64(
			_mm_unpackhi_epi64(v, v)));
		out[i] = gamma->Correct(uint32(low));
		out[i + 1] = gamma->Correct(uint32(low >> 32));
		out[i + 2] = gamma->Correct(uint32(high));
		out[i + 3] = gamma->Correct(uint32(high >> 32));
		// Only four equal pixels can match all four lanes again.
		lastIn = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
		lastOut = _mm_set1_epi32(int32(out[i + 3]));
	}
#endif
	for (; i < count; i++) {
		const uint32 v = ComposeOver(source[i], under[i]);
		out[i] = kCorrect ? gamma->Correct(v) : v;
	}
}

#if defined(__x86_64__)
#define QV_WIDE_ROWS __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// ComposeRowOf for processors with 512-bit byte shuffles: sixteen pixels at a
// time by the same integer steps in 16-bit lanes, and the gamma tables
// looked up in registers, 64 bytes of a table per shuffle. A row's end is
// done with masked loads and stores, so it needs no loop of its own.
// kTables is 0 without gamma, 1 with one table for all three channels and 3
// with a table each.
template <int kTables>
QV_WIDE_ROWS void
ComposeRowWide(const RowPiece* pieces, size_t pieceCount, const uint32* under,
	const uint32* shown, uint32* out, const ShownTables* gamma)
{
	constexpr bool kCorrect = kTables != 0;
	const __m512i zero = _mm512_setzero_si512();
	const __m512i full = _mm512_set1_epi16(255);
	const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
	const __m512i reciprocal = _mm512_set1_epi16(int16(0x8081));
	const __m512i opaque = _mm512_set1_epi32(int32(0xFF000000u));
	// Each pixel's alpha in both of its 16-bit lanes (the byte shuffle
	// works within each 16 bytes).
	const __m512i alphaBytes = _mm512_set_epi64(
		int64(0x800F800F800B800Bull), int64(0x8007800780038003ull),
		int64(0x800F800F800B800Bull), int64(0x8007800780038003ull),
		int64(0x800F800F800B800Bull), int64(0x8007800780038003ull),
		int64(0x800F800F800B800Bull), int64(0x8007800780038003ull));
	// The channels are worked in two sets of 16-bit lanes, blue and red in
	// one, green and alpha in the other; the division by 255 is
	// (d × 0x8081) >> 23, which gives the same as (d + (d >> 8) + 1) >> 8
	// for every d from 0 to 65025 in two steps.
	auto blend = [&](__m512i p, __m512i c, __m512i a, __m512i na)
		QV_WIDE_ROWS {
		const __m512i d = _mm512_add_epi16(_mm512_mullo_epi16(p, a),
			_mm512_mullo_epi16(c, na));
		return _mm512_mulhi_epu16(d, reciprocal);
	};
	// Each table in four registers of 64 entries; bit 7 of an index picks
	// the upper two.
	__m512i table[3][4];
	for (int t = 0; t < kTables; t++) {
		for (int k = 0; k < 4; k++)
			table[t][k] = _mm512_loadu_si512(gamma->bytes[t] + 64 * k);
	}
	auto lookUp = [&](__m512i v) QV_WIDE_ROWS {
		const __mmask64 upper = _mm512_movepi8_mask(v);
		__m512i looked[3];
		for (int t = 0; t < kTables; t++) {
			looked[t] = _mm512_mask_blend_epi8(upper,
				_mm512_permutex2var_epi8(table[t][0], v, table[t][1]),
				_mm512_permutex2var_epi8(table[t][2], v, table[t][3]));
		}
		// Blue is byte 0 of each pixel, green byte 1, red byte 2, and the
		// shown pixel is opaque.
		__m512i result = looked[0];
		if (kTables == 3) {
			result = _mm512_mask_blend_epi8(0x2222222222222222ull,
				looked[2], looked[1]);
			result = _mm512_mask_blend_epi8(0x4444444444444444ull, result,
				looked[0]);
		}
		return _mm512_mask_blend_epi8(0x8888888888888888ull, result, opaque);
	};
	// Sixteen pixels over what lies under them, through the tables.
	auto compose = [&](__m512i p, __m512i c) QV_WIDE_ROWS {
		const __m512i a = _mm512_shuffle_epi8(p, alphaBytes);
		const __m512i na = _mm512_sub_epi16(full, a);
		const __m512i blueRed = blend(_mm512_and_si512(p, lowBytes),
			_mm512_and_si512(c, lowBytes), a, na);
		const __m512i greenAlpha = blend(_mm512_srli_epi16(p, 8),
			_mm512_srli_epi16(c, 8), a, na);
		// Blue and red are bits 7 to 14 of their lanes, green bits 7 to 14
		// of the lower half of its own; alpha is made opaque.
		const __m512i v = _mm512_ternarylogic_epi32(
			_mm512_srli_epi16(blueRed, 7),
			_mm512_slli_epi16(_mm512_srli_epi16(greenAlpha, 7), 8), opaque,
			0xFE);
		return kCorrect ? lookUp(v) : v;
	};
	// Sixteen opaque pixels give themselves and sixteen transparent ones
	// what lies under them, which skips the arithmetic.
	for (size_t k = 0; k < pieceCount; k++) {
		const uint32* source = pieces[k].source;
		const int32 count = pieces[k].count;
		int32 i = 0;
		if (source == nullptr) {
			memcpy(out, shown, size_t(count) * 4);
			i = count;
		}
		for (; i + 16 <= count; i += 16) {
			const __m512i p = _mm512_loadu_si512(source + i);
			const __m512i alpha = _mm512_and_si512(p, opaque);
			__m512i v;
			if (_mm512_cmpeq_epi32_mask(alpha, opaque) == 0xFFFF)
				v = kCorrect ? lookUp(p) : p;
			else if (_mm512_cmpeq_epi32_mask(alpha, zero) == 0xFFFF)
				v = _mm512_loadu_si512(shown + i);
			else
				v = compose(p, _mm512_loadu_si512(under + i));
			_mm512_storeu_si512(out + i, v);
		}
		if (i < count) {
			const __mmask16 lanes = __mmask16((1u << (count - i)) - 1);
			_mm512_mask_storeu_epi32(out + i, lanes,
				compose(_mm512_maskz_loadu_epi32(lanes, source + i),
					_mm512_maskz_loadu_epi32(lanes, under + i)));
		}
		under += count;
		shown += count;
		out += count;
	}
}
#endif

// Composes the pieces of a screen row one after the other into `out`, with
// `under` and `shown` the whole row's.
typedef void (*ComposeFunction)(const RowPiece*, size_t, const uint32*,
	const uint32*, uint32*, const ShownTables*);

template <bool kCorrect>
void
ComposeRowPortable(const RowPiece* pieces, size_t pieceCount,
	const uint32* under, const uint32* shown, uint32* out,
	const ShownTables* gamma)
{
	for (size_t k = 0; k < pieceCount; k++) {
		const int32 count = pieces[k].count;
		if (pieces[k].source == nullptr)
			memcpy(out, shown, size_t(count) * 4);
		else {
			ComposeRowOf<kCorrect>(pieces[k].source, under, shown, out, count,
				gamma);
		}
		under += count;
		shown += count;
		out += count;
	}
}

// Whether the wide row loop may be used: where the processor has it, unless
// a test asked for the portable one.
bool sPortableRows = false;

bool
WideRows()
{
#if defined(__x86_64__)
	static const bool wide = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx512f") != 0
			&& __builtin_cpu_supports("avx512bw") != 0
			&& __builtin_cpu_supports("avx512vbmi") != 0;
	}();
	return wide && !sPortableRows;
#else
	return false;
#endif
}

// The row loop for drawing with the gamma tables, or without them when
// `gamma` is null.
ComposeFunction
ComposeFor(const ShownTables* gamma)
{
#if defined(__x86_64__)
	if (WideRows()) {
		if (gamma == nullptr)
			return ComposeRowWide<0>;
		return gamma->shared ? ComposeRowWide<1> : ComposeRowWide<3>;
	}
#endif
	return gamma != nullptr ? ComposeRowPortable<true>
		: ComposeRowPortable<false>;
}

// Asks for the cache lines of `row` between pixels first and last (16 a
// line): blocks lie apart in memory, which the processor does not foresee.
inline void
PrefetchRun(const uint32* row, int32 first, int32 last)
{
	for (int32 i = first; i <= last; i += 16)
		__builtin_prefetch(row + i);
	__builtin_prefetch(row + last);
}

// Sums of the pixels a reduced view's screen pixel covers, four a screen
// column in the pixels' byte order: blue, green and red each weighted by
// the pixel's alpha, and alpha. Up to 256 × 256 pixels a screen pixel
// (every zoom the view offers) they fit 32 bits and are added four at a
// time; beyond, they are kept in 64 bits.
struct CoverSums {
	static constexpr int32 kNarrowStep = 256;

	std::vector<uint32> narrow;
	std::vector<uint64> wide;
	bool isWide = false;

	void Reset(int32 width, int32 step)
	{
		isWide = step > kNarrowStep;
		if (isWide)
			wide.assign(size_t(width) * 4, 0);
		else
			narrow.assign(size_t(width) * 4, 0);
	}

	// Adds one document row to screen columns first to last: `step` pixels
	// to each.
	void Add(const uint32* line, int32 first, int32 last, int32 step)
	{
		if (isWide) {
			AddEach(line, first, last, step, wide.data());
			return;
		}
#if defined(__SSE2__) && defined(__x86_64__)
		// Two pixels at a time as eight 16-bit lanes, each colour lane
		// times its pixel's alpha (255 × 255 fits), the alpha lane times
		// one, then widened to 32 bits and added.
		const __m128i zero = _mm_setzero_si128();
		const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1,
			-1);
		const __m128i alphaOne = _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0);
		auto weigh = [&](__m128i pixels) {
			const __m128i wide16 = _mm_unpacklo_epi8(pixels, zero);
			__m128i alpha = _mm_shufflelo_epi16(wide16, _MM_SHUFFLE(3, 3, 3, 3));
			alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
			const __m128i factor = _mm_or_si128(
				_mm_and_si128(alpha, colourLanes), alphaOne);
			return _mm_mullo_epi16(wide16, factor);
		};
		for (int32 i = first; i <= last; i++) {
			const uint32* from = line + int64(i) * step;
			__m128i sum = zero;
			int32 k = 0;
			for (; k + 1 < step; k += 2) {
				const __m128i weighed = weigh(_mm_loadl_epi64(
					reinterpret_cast<const __m128i*>(from + k)));
				sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(weighed, zero));
				sum = _mm_add_epi32(sum, _mm_unpackhi_epi16(weighed, zero));
			}
			if (k < step) {
				const __m128i weighed = weigh(_mm_cvtsi32_si128(
					int(from[k])));
				sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(weighed, zero));
			}
			__m128i* to = reinterpret_cast<__m128i*>(&narrow[size_t(i) * 4]);
			_mm_storeu_si128(to, _mm_add_epi32(_mm_loadu_si128(to), sum));
		}
#else
		AddEach(line, first, last, step, narrow.data());
#endif
	}

	// Add, one pixel at a time, into sums of either width.
	template <typename Sum>
	static void AddEach(const uint32* line, int32 first, int32 last,
		int32 step, Sum* sums)
	{
		for (int32 i = first; i <= last; i++) {
			const uint32* from = line + int64(i) * step;
			Sum* to = sums + size_t(i) * 4;
			for (int32 k = 0; k < step; k++) {
				const uint32 p = from[k];
				const uint32 pa = p >> 24;
				to[0] += (p & 0xFF) * pa;
				to[1] += ((p >> 8) & 0xFF) * pa;
				to[2] += ((p >> 16) & 0xFF) * pa;
				to[3] += pa;
			}
		}
	}

	// The mean of each column's pixels, `counts[i]` × `rows` of them,
	// rounded: its alpha the mean alpha, its colour the mean of the colours
	// weighted by alpha, so that a transparent pixel lends no colour. The
	// quotients are taken in double precision, exact for these sums and
	// quicker than integer division.
	void Average(uint32* to, int32 width, const int32* counts, int32 rows)
		const
	{
		for (int32 i = 0; i < width; i++) {
			uint64 sum[4];
			for (int c = 0; c < 4; c++) {
				sum[c] = isWide ? wide[size_t(i) * 4 + c]
					: narrow[size_t(i) * 4 + c];
			}
			const uint64 a = sum[3];
			if (a == 0) {
				to[i] = 0;
				continue;
			}
			const uint64 count = uint64(counts[i]) * uint64(rows);
			const double alpha = double(a);
			const uint64 half = a / 2;
			auto mean = [&](uint64 value) {
				return uint32(double(value + half) / alpha);
			};
			to[i] = uint32(double(a + count / 2) / double(count)) << 24
				| mean(sum[2]) << 16 | mean(sum[1]) << 8 | mean(sum[0]);
		}
	}
};

}	// namespace


void
qv_draw_bitmap_portable_rows(bool portable)
{
	sPortableRows = portable;
}


QVDrawBitmap::QVDrawBitmap(const char* name)
	:
	QVBitmap(name, QV_RGBA_COLOR_SPACE),
	fDocumentFrame(1, 1, -1, -1),
	fBoardColor(0xCCCCCCCCu),
	fChecker(true),
	fBoardColorA(0),
	fBoardColorB(0),
	fStepX(0x10000),
	fStepY(0x10000),
	fZoom(0),
	fOverscan(true)
{
	// The view sets its own board and zoom before it draws; until then the
	// buffer shows 1:1 on the default board.
	SetBoardColor(fBoardColor, fChecker);
}


void
QVDrawBitmap::SetBoardColor(uint32 color, bool checker)
{
	fBoardColor = color;
	fChecker = checker;
	fBoardColorA = color;
	if (!checker) {
		fBoardColorB = color;
		return;
	}
	const uint32 alpha = color >> 24;
	uint32 b = color & 0xFF000000u;
	for (int32 shift = 0; shift <= 16; shift += 8) {
		const uint32 c = (color >> shift) & 0xFF;
		const uint32 raised = c * alpha / 255 + 192;
		b |= (raised < c ? raised : c) << shift;
	}
	fBoardColorB = b;
}


void
QVDrawBitmap::SetZoom(int32 level)
{
	if (level < kMinZoom)
		level = kMinZoom;
	fZoom = level;
	int32 step = 0x10000;
	if (level > 0)
		step = static_cast<int32>(0x10000 / (int64(level) + 1));
	else if (level < 0)
		step = static_cast<int32>((1 - int64(level)) * 0x10000);
	fStepX = step;
	fStepY = step;
}


float
QVDrawBitmap::ApplyZoom(float value) const
{
	if (fZoom > 0)
		return value * static_cast<float>(int64(fZoom) + 1);
	if (fZoom < 0)
		return value / static_cast<float>(1 - int64(fZoom));
	return value;
}


float
QVDrawBitmap::UnapplyZoom(float value) const
{
	if (fZoom > 0)
		return value / static_cast<float>(int64(fZoom) + 1);
	if (fZoom < 0)
		return value * static_cast<float>(1 - int64(fZoom));
	return value;
}


QVPoint<float>
QVDrawBitmap::ApplyZoom(QVPoint<float> point) const
{
	return QVPoint<float>(ApplyZoom(point.x), ApplyZoom(point.y));
}


QVPoint<float>
QVDrawBitmap::UnapplyZoom(QVPoint<float> point) const
{
	return QVPoint<float>(UnapplyZoom(point.x), UnapplyZoom(point.y));
}


QVRect<float>
QVDrawBitmap::ApplyZoom(QVRect<float> rect) const
{
	QVRect<float> zoomed(ApplyZoom(rect.left), ApplyZoom(rect.top),
		ApplyZoom(rect.right), ApplyZoom(rect.bottom));
	if (fZoom > 0) {
		zoomed.right += static_cast<float>(fZoom);
		zoomed.bottom += static_cast<float>(fZoom);
	}
	return zoomed;
}


QVRect<float>
QVDrawBitmap::UnapplyZoom(QVRect<float> rect) const
{
	return QVRect<float>(UnapplyZoom(rect.left), UnapplyZoom(rect.top),
		UnapplyZoom(rect.right), UnapplyZoom(rect.bottom));
}


void
QVDrawBitmap::DrawIn(QVRaster* screen, QVRect<int32> rect)
{
	if (screen == nullptr || ColorSpace() != QV_RGBA_COLOR_SPACE)
		return;
	screen->Lock();
	if (screen->BytesPerPixel() == 4)
		DrawIn(screen->Bits(), screen->BytesPerRow(), screen->Frame(), rect);
	screen->Unlock();
}


void
QVDrawBitmap::DrawIn(BBitmap* screen, QVRect<int32> rect)
{
	if (screen == nullptr || screen->InitCheck() != B_OK)
		return;
	const color_space space = screen->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return;
	const BRect bounds = screen->Bounds();
	const QVRect<int32> frame(0, 0, static_cast<int32>(bounds.Width()),
		static_cast<int32>(bounds.Height()));
	DrawIn(screen->Bits(), screen->BytesPerRow(), frame, rect);
}


void
QVDrawBitmap::DrawIn(void* bits, int32 bytesPerRow, QVRect<int32> frame,
	QVRect<int32> rect)
{
	if (ColorSpace() != QV_RGBA_COLOR_SPACE || bits == nullptr
		|| !frame.IsValid() || bytesPerRow % 4 != 0
		|| int64(bytesPerRow) < 4 * (int64(frame.right) - frame.left + 1))
		return;
	rect = rect & frame;
	if (!rect.IsValid())
		return;

	// Screen columns and rows of the rectangle, mapped to the bitmap and cut
	// into runs of one block each.
	const QVPoint<int32> offset = Offset();
	const bool frameValid = fDocumentFrame.IsValid();
	Axis columns;
	Axis rows;
	BuildAxis(columns, rect.left, rect.right, fZoom, offset.x,
		fDocumentFrame.left, fDocumentFrame.right, frameValid);
	BuildAxis(rows, rect.top, rect.bottom, fZoom, offset.y,
		fDocumentFrame.top, fDocumentFrame.bottom, frameValid);

	const bool identity = IsIdentity(qv_gamma_correction);
	const ShownTables shownTables(qv_gamma_correction);
	const ShownTables* gamma = identity ? nullptr : &shownTables;
	const ComposeFunction composeRow = ComposeFor(gamma);
	// What lies under the pixels, by [inside the document][checker cell]:
	// the grey surround, or the board taken as opaque, colour A where the
	// checker bits of X and Y differ.
	const uint32 under[2][2] = {
		{ kSurroundGrey, kSurroundGrey },
		{ fBoardColorB | 0xFF000000u, fBoardColorA | 0xFF000000u } };
	const int32 width = rect.right - rect.left + 1;

	// Every screen pixel is the gamma of (document pixel over what lies
	// under it): an opaque pixel gives its own colour and a transparent one
	// the board, so one composition covers every case. What lies under a
	// row depends only on whether the row is inside the document and on its
	// checker bit: the four possible rows are made once, and with them what
	// they show through the gamma tables (where the document is transparent
	// or missing).
	std::vector<uint32> underRows(size_t(4) * width);
	std::vector<uint32> shownRows;
	if (gamma != nullptr)
		shownRows.resize(size_t(4) * width);
	for (int32 rowInside = 0; rowInside < 2; rowInside++) {
		for (int32 rowChecker = 0; rowChecker < 2; rowChecker++) {
			const size_t kind = size_t(rowInside * 2 + rowChecker);
			uint32* line = &underRows[kind * width];
			for (int32 x = 0; x < width; x++) {
				line[x] = under[rowInside & columns.inside[x]]
					[columns.checker[x] ^ rowChecker];
			}
			if (gamma != nullptr)
				CorrectRow(*gamma, line, &shownRows[kind * width], width);
		}
	}
	const std::vector<uint32>& shownSource
		= gamma != nullptr ? shownRows : underRows;
	// Layer pixels outside the document show only with overscan; without
	// it, columns outside the document read as transparent.
	std::vector<uint32> columnMask;
	bool anyColumnMasked = false;
	if (!fOverscan) {
		columnMask.resize(width);
		for (int32 x = 0; x < width; x++) {
			columnMask[x] = columns.inside[x] ? 0xFFFFFFFFu : 0u;
			anyColumnMasked |= columns.inside[x] == 0;
		}
	}
	std::vector<uint32> gathered(width);
	std::vector<RowPiece> pieces(columns.runs.size() + 1);

	// Reduced, a screen pixel shows the mean of the step × step document
	// pixels it covers, so that lines thinner than a step still show (as
	// lighter lines) instead of dropping out where they fall between the
	// pixels a sample would take. The document pixels are read a document
	// row at a time, only those that can show: without overscan only the
	// columns of the document frame, and in each row only from the first
	// block there is to the last, so that a view zoomed far out over the
	// surround reads no more than the document's blocks.
	const int32 step = fZoom < 0 ? 1 - fZoom : 1;
	int32 reducedFirst = 0;
	int32 reducedLast = -1;
	Axis documentColumns;
	std::vector<uint32> documentLine;
	std::vector<const uint32*> lineBlocks;
	std::vector<uint8> keep;
	std::vector<uint8> runKept;
	std::vector<int32> columnCounts;
	CoverSums sums;
	if (fZoom < 0) {
		const int64 left = ScreenToDocument(rect.left, fZoom);
		if (fOverscan) {
			reducedLast = width - 1;
		} else if (frameValid) {
			reducedFirst = int32(std::max<int64>(0,
				FloorDiv(int64(fDocumentFrame.left) - left, step)));
			reducedLast = int32(std::min<int64>(width - 1,
				FloorDiv(int64(fDocumentFrame.right) - left, step)));
		}
		if (reducedFirst <= reducedLast) {
			const int64 first = left + int64(reducedFirst) * step;
			const int32 count = reducedLast - reducedFirst + 1;
			BuildAxis(documentColumns, first, first + int64(count) * step - 1,
				0, offset.x, fDocumentFrame.left, fDocumentFrame.right,
				frameValid);
			documentLine.resize(size_t(count) * step);
			lineBlocks.resize(documentColumns.runs.size());
			// A screen pixel covers the document columns on the same side of
			// the frame's edges as its first: a pixel of the document shows
			// the mean of the document's pixels only (so that its edge shows
			// no lighter line), one beyond it (with overscan) the mean of
			// all. `keep` clears the others; runs that keep every column
			// need no clearing.
			columnCounts.assign(size_t(count), 0);
			keep.resize(documentLine.size());
			for (int32 i = 0; i < count; i++) {
				const bool firstInside
					= documentColumns.inside[size_t(i) * step] != 0;
				for (int32 k = 0; k < step; k++) {
					const size_t j = size_t(i) * step + size_t(k);
					keep[j] = uint8(documentColumns.inside[j] != 0
						? firstInside || fOverscan
						: !firstInside && fOverscan);
					columnCounts[size_t(i)] += firstInside
						? documentColumns.inside[j] != 0 : 1;
				}
			}
			runKept.resize(documentColumns.runs.size());
			for (size_t c = 0; c < documentColumns.runs.size(); c++) {
				const BlockRun& run = documentColumns.runs[c];
				runKept[c] = 1;
				for (int32 i = run.first; i <= run.last; i++)
					runKept[c] &= keep[size_t(i)];
			}
		}
	}
	// Fills `to` with the means of screen row `y` of the rectangle.
	auto reduceRow = [&](int32 y, uint32* to) {
		memset(to, 0, size_t(width) * 4);
		if (reducedFirst > reducedLast)
			return;
		const int32 count = reducedLast - reducedFirst + 1;
		sums.Reset(count, step);
		const int64 top = ScreenToDocument(int64(rect.top) + y, fZoom);
		int64 lineBlockRow = std::numeric_limits<int64>::min();
		// The document columns from the first block of the block row to its
		// last, in documentLine's indexes; none when first > last.
		int32 blocksFirst = 0;
		int32 blocksLast = -1;
		bool any = false;
		// The rows on the same side of the frame's edges as the first, as
		// for the columns.
		auto inFrame = [&](int64 document) {
			return frameValid && document >= fDocumentFrame.top
				&& document <= fDocumentFrame.bottom;
		};
		const bool firstRowInside = inFrame(top);
		int32 rows = 0;
		for (int32 k = 0; k < step; k++) {
			const int64 document = top + k;
			const int64 local = document - offset.y;
			const bool rowShown = inFrame(document)
				? firstRowInside || fOverscan : !firstRowInside && fOverscan;
			if (!rowShown)
				continue;
			rows++;
			if (local < std::numeric_limits<int32>::min()
				|| local > std::numeric_limits<int32>::max())
				continue;
			const int64 blockRow = FloorDiv(local, kQVBlockSize);
			if (blockRow != lineBlockRow) {
				lineBlockRow = blockRow;
				blocksFirst = 0;
				blocksLast = -1;
				for (size_t c = 0; c < documentColumns.runs.size(); c++) {
					const BlockRun& run = documentColumns.runs[c];
					lineBlocks[c] = run.valid
						? static_cast<const uint32*>(
							Get(run.block, int32(blockRow), false))
						: nullptr;
					if (lineBlocks[c] != nullptr) {
						if (blocksFirst > blocksLast)
							blocksFirst = run.first;
						blocksLast = run.last;
					}
				}
			}
			if (blocksFirst > blocksLast)
				continue;
			const int32 inBlock = int32(local & (kQVBlockSize - 1));
			for (size_t c = 0; c < documentColumns.runs.size(); c++) {
				const BlockRun& run = documentColumns.runs[c];
				if (run.last < blocksFirst || run.first > blocksLast)
					continue;
				uint32* into = documentLine.data() + run.first;
				const int32 runCount = run.last - run.first + 1;
				if (lineBlocks[c] == nullptr) {
					memset(into, 0, size_t(runCount) * 4);
					continue;
				}
				const uint32* from = lineBlocks[c] + inBlock * kQVBlockSize
					+ documentColumns.inBlock[run.first];
				memcpy(into, from, size_t(runCount) * 4);
				if (runKept[c] == 0) {
					const uint8* kept = &keep[size_t(run.first)];
					for (int32 i = 0; i < runCount; i++) {
						if (kept[i] == 0)
							into[i] = 0;
					}
				}
			}
			// The screen columns those document columns fall in; the
			// document columns of their cells beyond the blocks are cleared.
			const int32 firstColumn = blocksFirst / step;
			const int32 lastColumn = blocksLast / step;
			memset(documentLine.data() + int64(firstColumn) * step, 0,
				size_t(blocksFirst - firstColumn * step) * 4);
			const int32 tail = (lastColumn + 1) * step - 1 - blocksLast;
			memset(documentLine.data() + blocksLast + 1, 0, size_t(tail) * 4);
			sums.Add(documentLine.data(), firstColumn, lastColumn, step);
			any = true;
		}
		if (any)
			sums.Average(to + reducedFirst, count, columnCounts.data(), rows);
	};

	const int32 pixelsPerRow = bytesPerRow / 4;
	uint32* const firstPixel = static_cast<uint32*>(bits)
		+ (int64(rect.top) - frame.top) * pixelsPerRow
		+ (int64(rect.left) - frame.left);

	// The blocks of the block row being drawn, and those of the block row
	// that holds the screen row kPrefetchRows further down, whose pixels are
	// asked for ahead of time (across block rows too, or the first rows of
	// every block row would wait for memory). The block rows from the one
	// drawn to the one ahead are kept, each looked up once.
	constexpr int32 kPrefetchRows = 2;
	constexpr size_t kKept = kPrefetchRows + 1;
	const size_t columnRuns = columns.runs.size();
	std::vector<const uint32*> kept[kKept];
	size_t keptRun[kKept];
	for (size_t k = 0; k < kKept; k++)
		keptRun[k] = std::numeric_limits<size_t>::max();
	auto blocksOf = [&](size_t run) -> const std::vector<const uint32*>& {
		std::vector<const uint32*>& into = kept[run % kKept];
		if (keptRun[run % kKept] == run)
			return into;
		keptRun[run % kKept] = run;
		const BlockRun& rowRun = rows.runs[run];
		into.resize(columnRuns);
		for (size_t c = 0; c < columnRuns; c++) {
			const BlockRun& columnRun = columns.runs[c];
			into[c] = rowRun.valid && columnRun.valid
				? static_cast<const uint32*>(
					Get(columnRun.block, rowRun.block, false))
				: nullptr;
		}
		return into;
	};
	size_t aheadRun = 0;
	const int32 rowCount = rect.bottom - rect.top + 1;

	for (size_t r = 0; r < rows.runs.size(); r++) {
		const BlockRun& rowRun = rows.runs[r];
		const std::vector<const uint32*>& blocks = blocksOf(r);

		for (int32 y = rowRun.first; y <= rowRun.last; y++) {
			uint32* out = firstPixel + int64(y) * pixelsPerRow;
			const uint8 rowInside = rows.inside[y];
			const uint8 rowChecker = rows.checker[y];
			const size_t kind = size_t(rowInside * 2 + rowChecker);
			const uint32* underRow = &underRows[kind * width];
			const uint32* shownRow = &shownSource[kind * width];

			// The row kPrefetchRows further down, unless it repeats one
			// asked for already; its runs are asked for one by one among
			// this row's, as a whole row at once is more than the processor
			// keeps track of.
			const int32 ahead = y + kPrefetchRows;
			int32 aheadInBlock = -1;
			const std::vector<const uint32*>* aheadBlocks = nullptr;
			if (ahead < rowCount && (fZoom <= 0
					|| rows.inBlock[ahead] != rows.inBlock[ahead - 1])) {
				while (rows.runs[aheadRun].last < ahead)
					aheadRun++;
				aheadBlocks = &blocksOf(aheadRun);
				aheadInBlock = rows.inBlock[ahead];
			}

			// Magnified, a document row shows on several screen rows: one
			// that repeats the row above it (the same document row and
			// checker bit) is a copy of it. A row outside the document
			// without overscan is what lies under it.
			const bool repeat = fZoom > 0 && y > rowRun.first
				&& rows.inBlock[y] == rows.inBlock[y - 1]
				&& rows.checker[y] == rows.checker[y - 1];
			if (repeat || (rowInside == 0 && !fOverscan)) {
				memcpy(out, repeat ? out - pixelsPerRow : shownRow,
					size_t(width) * 4);
				for (size_t c = 0; aheadInBlock >= 0 && c < columnRuns; c++) {
					const uint32* block = (*aheadBlocks)[c];
					if (block != nullptr) {
						PrefetchRun(block + aheadInBlock * kQVBlockSize,
							columns.inBlock[columns.runs[c].first],
							columns.inBlock[columns.runs[c].last]);
					}
				}
				continue;
			}

			// At 1:1 each run's pixels lie side by side in its block and are
			// composed from there, the row's runs in one go; other zooms (and rows with columns masked
			// off) first pick the whole row's pixels, a block that is missing
			// giving transparent ones (which show what lies under them), and
			// compose it in one go.
			const bool masked = anyColumnMasked && rowInside != 0;
			const bool pick = fZoom != 0 || masked;
			uint32* const picked = gathered.data();
			size_t pieceCount = 0;
			if (fZoom < 0) {
				reduceRow(y, picked);
				if (masked) {
					for (int32 i = 0; i < width; i++)
						picked[i] &= columnMask[i];
				}
				pieces[pieceCount++] = RowPiece{picked, width};
				composeRow(pieces.data(), pieceCount, underRow, shownRow, out,
					gamma);
				continue;
			}
			for (size_t c = 0; c < columnRuns; c++) {
				const BlockRun& columnRun = columns.runs[c];
				if (aheadInBlock >= 0 && (*aheadBlocks)[c] != nullptr) {
					PrefetchRun((*aheadBlocks)[c]
						+ aheadInBlock * kQVBlockSize,
						columns.inBlock[columnRun.first],
						columns.inBlock[columnRun.last]);
				}
				const int32 first = columnRun.first;
				const int32 count = columnRun.last - first + 1;
				if (blocks[c] == nullptr) {
					if (pick)
						memset(picked + first, 0, size_t(count) * 4);
					else
						pieces[pieceCount++] = RowPiece{nullptr, count};
					continue;
				}
				const uint32* blockRow
					= blocks[c] + rows.inBlock[y] * kQVBlockSize;
				if (!pick) {
					pieces[pieceCount++]
						= RowPiece{blockRow + columns.inBlock[first], count};
					continue;
				}
				const uint8* index = &columns.inBlock[first];
				uint32* to = picked + first;
				if (masked) {
					const uint32* mask = &columnMask[first];
					for (int32 i = 0; i < count; i++)
						to[i] = blockRow[index[i]] & mask[i];
				} else {
					for (int32 i = 0; i < count; i++)
						to[i] = blockRow[index[i]];
				}
			}
			if (pick)
				pieces[pieceCount++] = RowPiece{picked, width};
			composeRow(pieces.data(), pieceCount, underRow, shownRow, out,
				gamma);
		}
	}
}
