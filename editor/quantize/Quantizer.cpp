// The quantizer base: colour maps, distances, and mapping whole pictures to
// palette indexes or palette colours, with optional error diffusion.
#include "Quantizer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

inline int
clamp_channel(int value)
{
	return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The error rows of Floyd-Steinberg diffusion: positions -1..width, three
// channel errors each, scaled by 16. Row y runs left to right when y is
// even and right to left when it is odd.
class ErrorRows {
public:
	explicit ErrorRows(int32 width)
		:
		fWidth(width),
		fRows(2 * (static_cast<size_t>(width) + 2) * 3, 0),
		fCurrent(&fRows[3]),
		fNext(&fRows[(static_cast<size_t>(width) + 2) * 3 + 3])
	{
	}

	int* Current(int32 x) { return fCurrent + 3 * static_cast<intptr_t>(x); }
	int* Next(int32 x) { return fNext + 3 * static_cast<intptr_t>(x); }

	// Spreads the error of the pixel at x, travelling in direction d.
	void Spread(int32 x, int32 d, int er, int eg, int eb)
	{
		const int error[3] = {er, eg, eb};
		for (int c = 0; c < 3; c++) {
			Current(x + d)[c] += 7 * error[c];
			Next(x - d)[c] += 3 * error[c];
			Next(x)[c] += 5 * error[c];
			Next(x + d)[c] += error[c];
		}
	}

	// After a row: the rows change places. Every inner entry of the row
	// just done was cleared as its pixel was read; its border entries are
	// never read and are cleared so that they cannot grow without end.
	void Swap()
	{
		int* done = fCurrent;
		fCurrent = fNext;
		fNext = done;
		std::memset(fNext - 3, 0, 3 * sizeof(int));
		std::memset(fNext + 3 * static_cast<intptr_t>(fWidth), 0,
			3 * sizeof(int));
	}

private:
	int32 fWidth;
	std::vector<int> fRows;
	int* fCurrent;
	int* fNext;
};

}	// namespace


void
quantizer_assert_fail(const char* condition, const char* file, int line,
	const char* function)
{
	fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line,
		function, condition);
	fflush(stderr);
	abort();
}


int
Quantizer::Cmap::NumCmaps()
{
	return 4;
}


const char*
Quantizer::Cmap::GetCmapName(int index)
{
	if (index < 0 || index >= NumCmaps())
		quantizer_assert_fail("index>=0&&index<NumCmaps()", __FILE__, __LINE__,
			__PRETTY_FUNCTION__);
	return _cmap_names[index];
}


const Quantizer::Cmap&
Quantizer::Cmap::GetCmap(int index)
{
	if (index < 0 || index >= NumCmaps())
		quantizer_assert_fail("index>=0&&index<NumCmaps()", __FILE__, __LINE__,
			__PRETTY_FUNCTION__);
	return _cmaps[index];
}


void
Quantizer::Cmap::SetTransparent(Color color)
{
	if (count <= 0)
		return;
	int best = 0;
	int bestDistance = RGBDistance(color, entries[0]);
	for (int32 i = 1; i < count && i < _QUANTIZER_MAX_COLORS; i++) {
		int distance = RGBDistance(color, entries[i]);
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	transparent = best;
}


Quantizer::Quantizer(int colors, int a, int b, int c)
	:
	fNumColors(colors),
	fSizeA(a),
	fSizeB(b),
	fSizeC(c)
{
	if (!(colors >= 2 && colors <= _QUANTIZER_MAX_COLORS))
		quantizer_assert_fail("num_colors>=2&&num_colors<=_QUANTIZER_MAX_COLORS",
			__FILE__, __LINE__, __PRETTY_FUNCTION__);
	std::memset(&fCmap, 0, sizeof(fCmap));
	fCmap.count = 0;
	fCmap.transparent = -1;
	std::memset(fFrequencies, 0, sizeof(fFrequencies));
}


Quantizer::~Quantizer()
{
}


void
Quantizer::SetCmap(const Cmap&)
{
	quantizer_assert_fail("0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}


void
Quantizer::Submit(const Pixmap<uint32>&, bool)
{
	quantizer_assert_fail("0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}


void
Quantizer::Reduce()
{
}


void
Quantizer::Quantize(const Pixmap<uint32>& src, const Pixmap<uint8>& dst,
	DitherMethod method)
{
	// A map without a transparent entry maps transparent pixels by their
	// colour: an index of -1 would land outside the palette.
	const int32 transparent = fCmap.transparent;
	if (method != kFloydSteinberg) {
		for (int32 y = 0; y < src.h; y++) {
			const uint32* in = src.Row(y);
			uint8* out = dst.Row(y);
			for (int32 x = 0; x < src.w; x++) {
				uint32 pixel = in[x];
				if ((pixel >> 24) == 0 && transparent >= 0)
					out[x] = static_cast<uint8>(transparent);
				else {
					out[x] = static_cast<uint8>(QuantizePixel((pixel >> 16) & 0xff,
						(pixel >> 8) & 0xff, pixel & 0xff));
				}
			}
		}
		return;
	}

	ErrorRows errors(src.w);
	for (int32 y = 0; y < src.h; y++) {
		const uint32* in = src.Row(y);
		uint8* out = dst.Row(y);
		const int32 d = (y & 1) == 0 ? 1 : -1;
		for (int32 i = 0; i < src.w; i++) {
			const int32 x = d > 0 ? i : src.w - 1 - i;
			uint32 pixel = in[x];
			int* error = errors.Current(x);
			if ((pixel >> 24) == 0 && transparent >= 0) {
				out[x] = static_cast<uint8>(transparent);
				error[0] = error[1] = error[2] = 0;
				continue;
			}
			int r = clamp_channel(static_cast<int>((pixel >> 16) & 0xff)
				+ error[0] / 16);
			int g = clamp_channel(static_cast<int>((pixel >> 8) & 0xff)
				+ error[1] / 16);
			int b = clamp_channel(static_cast<int>(pixel & 0xff) + error[2] / 16);
			int index = QuantizePixel(r, g, b);
			out[x] = static_cast<uint8>(index);
			const Cmap::Color& c = fCmap.entries[index & 0xff];
			error[0] = error[1] = error[2] = 0;
			errors.Spread(x, d, r - c.r, g - c.g, b - c.b);
		}
		errors.Swap();
	}
}


void
Quantizer::Quantize(const Pixmap<uint32>& picture, DitherMethod method)
{
	ErrorRows errors(method == kFloydSteinberg ? picture.w : 0);
	for (int32 y = 0; y < picture.h; y++) {
		uint32* row = picture.Row(y);
		const int32 d = (method != kFloydSteinberg || (y & 1) == 0) ? 1 : -1;
		for (int32 i = 0; i < picture.w; i++) {
			const int32 x = d > 0 ? i : picture.w - 1 - i;
			uint32 pixel = row[x];
			int r = (pixel >> 16) & 0xff;
			int g = (pixel >> 8) & 0xff;
			int b = pixel & 0xff;
			if (method == kFloydSteinberg) {
				int* error = errors.Current(x);
				r = clamp_channel(r + error[0] / 16);
				g = clamp_channel(g + error[1] / 16);
				b = clamp_channel(b + error[2] / 16);
				error[0] = error[1] = error[2] = 0;
			}
			const Cmap::Color& c = fCmap.entries[QuantizePixel(r, g, b) & 0xff];
			if (method == kFloydSteinberg)
				errors.Spread(x, d, r - c.r, g - c.g, b - c.b);
			row[x] = (pixel & 0xff000000) | (static_cast<uint32>(c.r) << 16)
				| (static_cast<uint32>(c.g) << 8) | c.b;
		}
		if (method == kFloydSteinberg)
			errors.Swap();
	}
}


void
Quantizer::_DumpCmap() const
{
	for (int32 i = 0; i < fCmap.count && i < _QUANTIZER_MAX_COLORS; i++) {
		const Cmap::Color& c = fCmap.entries[i];
		fprintf(stderr, "[%3d]=%02X %02X %02X ", static_cast<int>(i), c.r, c.g,
			c.b);
		if (i % 4 == 3)
			fprintf(stderr, "\n");
	}
	if (fCmap.count % 4 != 0)
		fprintf(stderr, "\n");
}


int32 QuantizerInfo::_next_id = 0;


QuantizerInfo::QuantizerInfo(const char* name, uint32 flags)
	:
	fName(name),
	fFlags(flags),
	fId(_next_id++)
{
}


QuantizerInfo::~QuantizerInfo()
{
}
