// The neural-network quantizer: a self-organising network of target - 1
// colours learns the picture from a sample taken with a prime step; the
// last entry of the map is kept for transparency.
#ifndef QV_NEURAL_NET_QUANTIZER_H
#define QV_NEURAL_NET_QUANTIZER_H

#include "Quantizer.h"

class NeuralNetQuantizer : public Quantizer {
public:
	NeuralNetQuantizer(int colors, int a, int b, int c);
	~NeuralNetQuantizer() override;

	// Trains the network; the rows must be packed (4 bytes a pixel).
	void Submit(const Pixmap<uint32>& picture, bool transparent) override;
	// Turns the network into the map and builds the search index.
	void Reduce() override;
	int QuantizePixel(int r, int g, int b) override;

	void _Dump() const;

private:
	int _Contest(int b, int g, int r);
	void _AlterSingle(int alpha, int i, int b, int g, int r);
	void _AlterNeighbours(int radius, int i, int b, int g, int r);

	// Each neuron: blue, green, red (scaled by 16 while learning) and, after
	// Reduce, its palette index.
	int fNetSize;
	int fNetwork[_QUANTIZER_MAX_COLORS][4];
	int fBias[_QUANTIZER_MAX_COLORS];
	int fFrequency[_QUANTIZER_MAX_COLORS];
	int fRadPower[_QUANTIZER_MAX_COLORS >> 3];
	// First neuron of each green value, once sorted.
	int fGreenIndex[256];
};

class NeuralNetQuantizerInfo : public QuantizerInfo {
public:
	NeuralNetQuantizerInfo();
	Quantizer* CreateQuantizer(int colors, int a, int b, int c) const override;
};

#endif
