// The fixed-palette quantizer: maps colours to the nearest entry of a given
// map through a 32 × 32 × 32 inverse table and a short list of neighbours
// per entry, instead of a scan of the whole map.
#ifndef QV_INVERSE_QUANTIZER_H
#define QV_INVERSE_QUANTIZER_H

#include "Quantizer.h"

class InverseQuantizer : public Quantizer {
public:
	InverseQuantizer(int colors, int a, int b, int c);
	~InverseQuantizer() override;

	// Copies the map, then builds the neighbour lists and the inverse table.
	void SetCmap(const Cmap& cmap) override;
	int QuantizePixel(int r, int g, int b) override;

	void _Dump() const;

private:
	// The entries j (transparent entry left out) whose channels lie within
	// -8..+16 of entry i's, in increasing j. The count is 8-bit.
	uint8 fNeighbourCount[_QUANTIZER_MAX_COLORS];
	uint8 fNeighbours[_QUANTIZER_MAX_COLORS][_QUANTIZER_MAX_COLORS];
	// Nearest entry of the cell (R/8, G/8, B/8), at R/8 × 1024 + G/8 × 32 + B/8.
	uint8 fTable[32 * 32 * 32];
};

class InverseQuantizerInfo : public QuantizerInfo {
public:
	InverseQuantizerInfo();
	Quantizer* CreateQuantizer(int colors, int a, int b, int c) const override;
};

#endif
