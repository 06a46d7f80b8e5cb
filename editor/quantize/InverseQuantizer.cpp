// The fixed-palette quantizer and its description.
#include "InverseQuantizer.h"

#include <cstdio>
#include <cstring>


InverseQuantizer::InverseQuantizer(int colors, int a, int b, int c)
	:
	Quantizer(colors, a, b, c)
{
	std::memset(fNeighbourCount, 0, sizeof(fNeighbourCount));
	std::memset(fTable, 0, sizeof(fTable));
	for (int i = 0; i < colors; i++)
		fFrequencies[i] = 1;
}


InverseQuantizer::~InverseQuantizer()
{
}


void
InverseQuantizer::SetCmap(const Cmap& cmap)
{
	fCmap.count = cmap.count;
	fCmap.transparent = cmap.transparent;
	std::memcpy(fCmap.entries, cmap.entries, sizeof(fCmap.entries));

	// Only the working count is limited to the array size; fCmap.count keeps the value it was
	// given.
	const int32 count = fCmap.count < 0 ? 0
		: (fCmap.count > _QUANTIZER_MAX_COLORS ? _QUANTIZER_MAX_COLORS
			: fCmap.count);
	const int32 transparent = fCmap.transparent;
	std::memset(fNeighbourCount, 0, sizeof(fNeighbourCount));
	for (int32 i = 0; i < count; i++) {
		if (i == transparent)
			continue;
		const Cmap::Color& ci = fCmap.entries[i];
		uint8 n = 0;
		for (int32 j = 0; j < count; j++) {
			if (j == transparent)
				continue;
			const Cmap::Color& cj = fCmap.entries[j];
			// The table below is built from the low corner of each cell, while a pixel may lie up
			// to 7 above it in each channel; the wider upper side of the window allows for that.
			if (cj.r + 8 >= ci.r && cj.r <= ci.r + 16
				&& cj.g + 8 >= ci.g && cj.g <= ci.g + 16
				&& cj.b + 8 >= ci.b && cj.b <= ci.b + 16) {
				fNeighbours[i][n] = static_cast<uint8>(j);
				n++;
			}
		}
		fNeighbourCount[i] = n;
	}

	// This takes 32768 distances per opaque entry, so setting a map is costly and each lookup
	// afterwards is cheap.
	for (int r = 0; r < 32; r++) {
		for (int g = 0; g < 32; g++) {
			for (int b = 0; b < 32; b++) {
				int best = 0;
				int bestDistance = -1;
				for (int32 i = 0; i < count; i++) {
					if (i == transparent)
						continue;
					int distance = RGBDistance(r * 8, g * 8, b * 8,
						fCmap.entries[i]);
					// The strict comparison keeps the lowest index among equals; -1 means no entry
					// has been measured yet.
					if (bestDistance < 0 || distance < bestDistance) {
						bestDistance = distance;
						best = i;
					}
				}
				fTable[r * 1024 + g * 32 + b] = static_cast<uint8>(best);
			}
		}
	}
}


int
InverseQuantizer::QuantizePixel(int r, int g, int b)
{
	// Channels must be 0..255 to stay inside the table: (200, 100, 50) is cell (25, 12, 6), at
	// 25600 + 384 + 6 = 25990.
	const int i = fTable[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
	const int n = fNeighbourCount[i];
	// Before SetCmap the table and the counts are all zero, so the answer is 0 without a look at
	// the map.
	if (n == 0)
		return i;
	const uint8* list = fNeighbours[i];
	int best = list[0];
	int bestDistance = RGBDistance(r, g, b, fCmap.entries[best]);
	for (int k = 1; k < n; k++) {
		int distance = RGBDistance(r, g, b, fCmap.entries[list[k]]);
		if (distance < bestDistance) {
			bestDistance = distance;
			best = list[k];
		}
	}
	return best;
}


void
InverseQuantizer::_Dump() const
{
	fprintf(stderr, "%p InverseQuantizer::_Dump target %d cmap %d\n",
		static_cast<const void*>(this), static_cast<int>(fNumColors),
		static_cast<int>(fCmap.count));
	_DumpCmap();
}


InverseQuantizerInfo::InverseQuantizerInfo()
	:
	QuantizerInfo("Fixed Palette Reduction", kFixed)
{
}


Quantizer*
InverseQuantizerInfo::CreateQuantizer(int colors, int a, int b, int c) const
{
	return new InverseQuantizer(colors, a, b, c);
}
