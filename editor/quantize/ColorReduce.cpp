// Exact and bit-dropping palettes for 24-bit and 32-bit pictures.
#include "ColorReduce.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "SupportDefs.h"

namespace {

// Position of `value` in the ascending list, or where it would go.
int
find_position(const std::vector<uint32>& list, uint32 value, bool* found)
{
	// A binary search. On a miss `low` ends on the first larger entry, so inserting there keeps
	// the list ascending: for 25 in {10, 20, 30} the middle 20 moves low to 2, then 30 moves high
	// to 1, and the answer is 2.
	int low = 0;
	int high = static_cast<int>(list.size()) - 1;
	while (low <= high) {
		int middle = (low + high) / 2;
		if (list[middle] == value) {
			*found = true;
			return middle;
		}
		if (list[middle] < value)
			low = middle + 1;
		else
			high = middle - 1;
	}
	*found = false;
	return low;
}

inline int
clamp_channel(int value)
{
	return value < 0 ? 0 : (value > 255 ? 255 : value);
}

}	// namespace


int
quick_check(unsigned char* pixels, int w, int h, unsigned char* out,
	unsigned char* rmap, unsigned char* gmap, unsigned char* bmap, int maxcol)
{
	if (maxcol > 256)
		maxcol = 256;
	const int64 count = static_cast<int64>(w) * h;
	std::vector<uint32> colors;
	colors.reserve(static_cast<size_t>(maxcol));
	const unsigned char* p = pixels;
	for (int64 i = 0; i < count; i++, p += 3) {
		uint32 value = static_cast<uint32>(p[0]) << 16
			| static_cast<uint32>(p[1]) << 8 | p[2];
		bool found;
		int position = find_position(colors, value, &found);
		if (found)
			continue;
		// Checked only for a new colour, so a picture with exactly maxcol colours still passes.
		// Nothing has been written to `out` or the maps by then, so they are untouched when the
		// answer is 0.
		if (static_cast<int>(colors.size()) >= maxcol)
			return 0;
		colors.insert(colors.begin() + position, value);
	}
	// A second pass is needed because each insertion shifts the positions above it; indices are
	// final only once all colours are in the list. Every colour is found here, so `found` is
	// ignored.
	p = pixels;
	for (int64 i = 0; i < count; i++, p += 3) {
		uint32 value = static_cast<uint32>(p[0]) << 16
			| static_cast<uint32>(p[1]) << 8 | p[2];
		bool found;
		out[i] = static_cast<unsigned char>(find_position(colors, value, &found));
	}
	for (size_t i = 0; i < colors.size(); i++) {
		rmap[i] = static_cast<unsigned char>(colors[i] >> 16);
		gmap[i] = static_cast<unsigned char>(colors[i] >> 8);
		bmap[i] = static_cast<unsigned char>(colors[i]);
	}
	return 1;
}


int
Conv24to8(unsigned char* pixels, int w, int h, unsigned char* out,
	unsigned char* rmap, unsigned char* gmap, unsigned char* bmap, int,
	int* transparent)
{
	const int64 count = static_cast<int64>(w) * h;
	const uint32* words = reinterpret_cast<const uint32*>(pixels);

	// Keep the top `bits` bits of each channel while that leaves at most
	// 256 colours, in order of first appearance.
	for (int bits = 8; bits >= 2; bits--) {
		const uint32 channel = (0xffu << (8 - bits)) & 0xffu;
		// Alpha is kept whole, so equal colours with different alpha take separate entries. With
		// bits at 5, channel is 0xf8 and the low three bits of each colour byte are dropped.
		const uint32 mask = 0xff000000u | channel << 16 | channel << 8 | channel;
		std::unordered_map<uint32, int> positions;
		std::vector<uint32> values;
		bool fits = true;
		for (int64 i = 0; i < count; i++) {
			uint32 value = words[i] & mask;
			if (positions.find(value) != positions.end())
				continue;
			if (values.size() == 256) {
				fits = false;
				break;
			}
			positions.emplace(value, static_cast<int>(values.size()));
			values.push_back(value);
		}
		if (!fits)
			continue;
		for (int64 i = 0; i < count; i++)
			out[i] = static_cast<unsigned char>(positions[words[i] & mask]);
		if (transparent != nullptr) {
			*transparent = -1;
			// The match is made after masking, so at 6 bits a pixel 0x00030201 counts as
			// transparent black too.
			for (size_t i = 0; i < values.size(); i++) {
				if (values[i] == 0) {
					*transparent = static_cast<int>(i);
					break;
				}
			}
		}
		// Unused entries become black. Dropped bits stay zero, so white kept at 5 bits comes out
		// as 248.
		for (int i = 0; i < 256; i++) {
			uint32 value = i < static_cast<int>(values.size()) ? values[i] : 0;
			rmap[i] = static_cast<unsigned char>(value >> 16);
			gmap[i] = static_cast<unsigned char>(value >> 8);
			bmap[i] = static_cast<unsigned char>(value);
		}
		return 0;
	}

	// The fixed 3-3-2 palette.
	for (int i = 0; i < 256; i++) {
		// Stretches the three bits to 0..255, adding half the divisor to round: 0x20 gives 8272 /
		// 224 = 36 and 0xE0 gives 255.
		rmap[i] = static_cast<unsigned char>(((i & 0xE0) * 255 + 112) / 224);
		gmap[i] = static_cast<unsigned char>((((i << 3) & 0xE0) * 255 + 112)
			/ 224);
		bmap[i] = static_cast<unsigned char>((((i << 6) & 0xC0) * 255 + 96)
			/ 192);
	}
	if (transparent != nullptr)
		*transparent = -1;
	const size_t rowEntries = (static_cast<size_t>(w) + 2) * 3;
	int* current = static_cast<int*>(calloc(rowEntries, sizeof(int)));
	int* next = static_cast<int*>(calloc(rowEntries, sizeof(int)));
	if (current == nullptr || next == nullptr) {
		fprintf(stderr, "There is not enough memory to reduce the colours.\n");
		free(current);
		free(next);
		return 0;
	}
	// Errors of the row at position x + 1, three channels each.
	for (int y = 0; y < h; y++) {
		const bool lastRow = y == h - 1;
		// After a swap `next` still holds the errors of a finished row.
		std::memset(next, 0, rowEntries * sizeof(int));
		for (int x = 0; x < w; x++) {
			const uint32 pixel = words[static_cast<int64>(y) * w + x];
			const int channel[3] = {static_cast<int>((pixel >> 16) & 0xff),
				static_cast<int>((pixel >> 8) & 0xff),
				static_cast<int>(pixel & 0xff)};
			int* error = current + 3 * (x + 1);
			int value[3];
			// Without the clamp a sum such as 270 would lose its ninth bit in the masks below and
			// drop from the brightest level to 0.
			for (int c = 0; c < 3; c++)
				value[c] = clamp_channel(channel[c] + error[c]);
			const int index = (value[0] & 0xE0) | (value[1] & 0xE0) >> 3
				| (value[2] & 0xC0) >> 6;
			out[static_cast<int64>(y) * w + x] = static_cast<unsigned char>(index);
			const int mapped[3] = {rmap[index], gmap[index], bmap[index]};
			for (int c = 0; c < 3; c++) {
				// A red of 200 falls on level 0xC0, mapped to 219, so e is -19: the right
				// neighbour gets -8, below left -3, below -5 and below right -1. Division
				// truncates towards zero, so 2 of the 19 are not passed on.
				const int e = value[c] - mapped[c];
				if (x < w - 1)
					current[3 * (x + 2) + c] += e * 7 / 16;
				if (!lastRow) {
					if (x > 0)
						next[3 * x + c] += e * 3 / 16;
					next[3 * (x + 1) + c] += e * 5 / 16;
					if (x < w - 1)
						next[3 * (x + 2) + c] += e / 16;
				}
			}
		}
		int* done = current;
		current = next;
		next = done;
	}
	free(current);
	free(next);
	return 0;
}
