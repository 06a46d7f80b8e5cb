// The neural-network quantizer and its description. The network follows
// the well-known self-organising colour quantization scheme: colours are
// learned on channels scaled by 16, the winning neuron moves towards each
// sample by a decreasing factor and its neighbours by less, and a bias term
// keeps neurons from going unused.
#include "NeuralNetQuantizer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNetBiasShift = 4;		// channels are learned × 16
constexpr int kCycles = 100;			// schedule steps over the sample
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;				// 64
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);	// 65536
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusDecrease = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;			// 1024
constexpr int kAlphaDecrease = 30;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);	// 2^18

// Candidate steps through the picture; Submit takes the first that does not divide the pixel
// count.
constexpr int kPrime1 = 499;
constexpr int kPrime2 = 491;
constexpr int kPrime3 = 487;
constexpr int kPrime4 = 503;

}	// namespace


NeuralNetQuantizer::NeuralNetQuantizer(int colors, int a, int b, int c)
	:
	Quantizer(colors, a, b, c),
	fNetSize(colors - 1)
{
	std::memset(fNetwork, 0, sizeof(fNetwork));
	std::memset(fRadPower, 0, sizeof(fRadPower));
	std::memset(fGreenIndex, 0, sizeof(fGreenIndex));
	// The neurons start evenly spread along the grey diagonal, in scaled units: with 255 neurons,
	// number 128 starts at 524288 / 255 = 2056, about grey 128. Each starts with an equal share of
	// kIntBias as its frequency.
	for (int i = 0; i < fNetSize; i++) {
		int value = (i << (kNetBiasShift + 8)) / fNetSize;
		fNetwork[i][0] = fNetwork[i][1] = fNetwork[i][2] = value;
		fFrequency[i] = kIntBias / fNetSize;
		fBias[i] = 0;
	}
	fCmap.count = fNetSize;
}


NeuralNetQuantizer::~NeuralNetQuantizer()
{
}


int
NeuralNetQuantizer::_Contest(int b, int g, int r)
{
	// Finds two winners: the neuron nearest the sample, whose frequency is raised, and the nearest
	// once bias is subtracted, which is returned for training. fBias[i] + fFrequency[i] × 1024
	// never changes here, as both the decay and the win move matching amounts between them. So a
	// neuron that has won more than its starting share has a negative bias and looks farther away,
	// which gives others a chance.
	int bestDistance = INT32_MAX;
	int bestBiasDistance = INT32_MAX;
	int bestPosition = 0;
	int bestBiasPosition = 0;
	for (int i = 0; i < fNetSize; i++) {
		const int* n = fNetwork[i];
		int distance = abs(n[0] - b) + abs(n[1] - g) + abs(n[2] - r);
		if (distance < bestDistance) {
			bestDistance = distance;
			bestPosition = i;
		}
		// The shift by 12 brings bias to the scale of distances: one win takes 65536 off the bias,
		// which adds 16 to the distance, one step of an unscaled channel.
		int biasDistance = distance - (fBias[i] >> (kIntBiasShift - kNetBiasShift));
		if (biasDistance < bestBiasDistance) {
			bestBiasDistance = biasDistance;
			bestBiasPosition = i;
		}
		int betaFrequency = fFrequency[i] >> kBetaShift;
		fFrequency[i] -= betaFrequency;
		fBias[i] += betaFrequency << kGammaShift;
	}
	fFrequency[bestPosition] += kBeta;
	fBias[bestPosition] -= kBetaGamma;
	return bestBiasPosition;
}


void
NeuralNetQuantizer::_AlterSingle(int alpha, int i, int b, int g, int r)
{
	int* n = fNetwork[i];
	// Moves the neuron by alpha / 1024 of its distance to the sample. At the initial alpha it
	// lands on the sample; at 512 a value of 800 with a sample of 400 becomes 600.
	n[0] -= (alpha * (n[0] - b)) / kInitAlpha;
	n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
	n[2] -= (alpha * (n[2] - r)) / kInitAlpha;
}


void
NeuralNetQuantizer::_AlterNeighbours(int radius, int i, int b, int g, int r)
{
	// Both limits are exclusive, so -1 and fNetSize stop the walk at the ends of the network and
	// the farthest neuron moved is radius - 1 away.
	int low = i - radius;
	if (low < -1)
		low = -1;
	int high = i + radius;
	if (high > fNetSize)
		high = fNetSize;
	int j = i + 1;
	int k = i - 1;
	int q = 0;
	while (j < high || k > low) {
		// The increment comes first because entry 0 belongs to the winner, already moved by
		// _AlterSingle. The index reaches at most radius - 1, the last entry the schedule filled.
		const int64 a = fRadPower[++q];
		if (j < high) {
			int* n = fNetwork[j++];
			n[0] -= static_cast<int>((a * (n[0] - b)) / kAlphaRadBias);
			n[1] -= static_cast<int>((a * (n[1] - g)) / kAlphaRadBias);
			n[2] -= static_cast<int>((a * (n[2] - r)) / kAlphaRadBias);
		}
		if (k > low) {
			int* n = fNetwork[k--];
			n[0] -= static_cast<int>((a * (n[0] - b)) / kAlphaRadBias);
			n[1] -= static_cast<int>((a * (n[1] - g)) / kAlphaRadBias);
			n[2] -= static_cast<int>((a * (n[2] - r)) / kAlphaRadBias);
		}
	}
}


void
NeuralNetQuantizer::Submit(const Pixmap<uint32>& src, bool transparent)
{
	// The walk below indexes the picture as one array, so padding at row ends would be taken for
	// pixels.
	if (!(src.w * 4 == src.bpr))
		quantizer_assert_fail("src.w*4==src.bpr", __FILE__, __LINE__,
			__PRETTY_FUNCTION__);
	const int reserved = fNumColors - 1;
	if (transparent) {
		fCmap.transparent = reserved;
		fCmap.entries[reserved] = {0, 0, 0};
	}

	const int64 pixels = static_cast<int64>(src.w) * src.h;
	const int64 delta = pixels / kCycles;
	// Under 100 pixels there is no schedule step, and `i % delta` would divide by zero; the
	// neurons keep their present values.
	if (delta == 0)
		return;
	int64 step;
	// A prime that does not divide the pixel count shares no factor with it, so stepping modulo
	// the count visits each pixel once before repeating. For 640 × 480, 307200 leaves 315 over
	// 499, so 499 is used.
	if (pixels % kPrime1 != 0)
		step = kPrime1;
	else if (pixels % kPrime2 != 0)
		step = kPrime2;
	else if (pixels % kPrime3 != 0)
		step = kPrime3;
	else
		step = kPrime4;

	int alpha = kInitAlpha;
	int radius = (fNetSize >> 3) << kRadiusBiasShift;
	// Fills the factor for each distance k from the winner, falling with the square of k. With rad
	// 4, k 2 and alpha 1024 it is 1024 × 192 = 196608, or 0.75 of kAlphaRadBias. A radius of 1
	// would reach no neighbour, so it becomes 0 and the neighbour step is skipped.
	auto schedule = [&](int& rad) {
		rad = radius >> kRadiusBiasShift;
		if (rad <= 1)
			rad = 0;
		for (int k = 0; k < rad; k++) {
			fRadPower[k] = alpha * (((rad * rad - k * k) * kRadBias)
				/ (rad * rad));
		}
	};
	int rad;
	schedule(rad);

	const uint32* bits = src.bits;
	int64 position = 0;
	for (int64 i = 0; i < pixels;) {
		const uint32 pixel = bits[position];
		const int r = (pixel >> 16) & 0xff;
		const int g = (pixel >> 8) & 0xff;
		const int b = pixel & 0xff;
		position += step;
		if (position >= pixels)
			position %= pixels;
		i++;
		// Fully transparent pixels are not learned; the last one visited leaves its colour in the
		// reserved entry.
		if ((pixel >> 24) == 0) {
			fCmap.transparent = reserved;
			fCmap.entries[reserved] = {static_cast<uint8>(r), static_cast<uint8>(g),
				static_cast<uint8>(b)};
			continue;
		}
		const int bs = b << kNetBiasShift;
		const int gs = g << kNetBiasShift;
		const int rs = r << kNetBiasShift;
		const int winner = _Contest(bs, gs, rs);
		_AlterSingle(alpha, winner, bs, gs, rs);
		if (rad != 0)
			_AlterNeighbours(rad, winner, bs, gs, rs);
		if (i % delta == 0) {
			// With 255 neurons the first step takes alpha from 1024 to 990 and radius from 1984 to
			// 1918, so rad falls from 31 to 29.
			alpha -= alpha / kAlphaDecrease;
			radius -= radius / kRadiusDecrease;
			schedule(rad);
		}
	}
}


void
NeuralNetQuantizer::Reduce()
{
	for (int i = 0; i < fNetSize; i++) {
		// Undoes the × 16 scale in place, so a second call without new training would shrink the
		// colours again.
		for (int c = 0; c < 3; c++)
			fNetwork[i][c] >>= kNetBiasShift;
		// The sort below moves the neurons but not the map entries, so each neuron has to carry
		// its map index along.
		fNetwork[i][3] = i;
		fCmap.entries[i] = {static_cast<uint8>(fNetwork[i][2]),
			static_cast<uint8>(fNetwork[i][1]), static_cast<uint8>(fNetwork[i][0])};
	}
	fCmap.count = fNetSize;

	// Sort by green (selection sort, the first smallest kept) and index the
	// first neuron of each green value.
	int previous = 0;
	int start = 0;
	for (int i = 0; i < fNetSize; i++) {
		int smallest = i;
		int smallValue = fNetwork[i][1];
		for (int j = i + 1; j < fNetSize; j++) {
			if (fNetwork[j][1] < smallValue) {
				smallest = j;
				smallValue = fNetwork[j][1];
			}
		}
		if (smallest != i) {
			for (int c = 0; c < 4; c++) {
				int kept = fNetwork[i][c];
				fNetwork[i][c] = fNetwork[smallest][c];
				fNetwork[smallest][c] = kept;
			}
		}
		if (smallValue != previous) {
			// A finished run of equal greens is indexed by its middle: a run from 10 to 13 ends
			// with i at 14 and gives 12. Green values no neuron has point to the start of the next
			// run.
			fGreenIndex[previous] = (start + i) >> 1;
			for (int j = previous + 1; j < smallValue; j++)
				fGreenIndex[j] = i;
			previous = smallValue;
			start = i;
		}
	}
	const int last = fNetSize - 1;
	// The last run has no successor to close it, and greens above it point to the last neuron.
	fGreenIndex[previous] = (start + last) >> 1;
	for (int j = previous + 1; j < 256; j++)
		fGreenIndex[j] = last;
}


int
NeuralNetQuantizer::QuantizePixel(int r, int g, int b)
{
	// Walks out from the first neuron of this green value in both
	// directions; a direction ends once green alone is as far as the best.
	int bestDistance = 1000;
	int best = 0;
	auto consider = [&](const int* n, int greenDistance) {
		int distance = greenDistance < 0 ? -greenDistance : greenDistance;
		distance += abs(n[0] - b);
		if (distance >= bestDistance)
			return;
		distance += abs(n[2] - r);
		if (distance < bestDistance) {
			bestDistance = distance;
			best = n[3];
		}
	};
	int i = fGreenIndex[g & 0xff];
	int j = i - 1;
	while (i < fNetSize || j >= 0) {
		if (i < fNetSize) {
			const int* n = fNetwork[i];
			// Neurons are sorted by green, so those further on are at least this far away. This
			// relies on Reduce having run.
			if (n[1] - g >= bestDistance)
				i = fNetSize;
			else {
				i++;
				consider(n, n[1] - g);
			}
		}
		if (j >= 0) {
			const int* n = fNetwork[j];
			if (g - n[1] >= bestDistance)
				j = -1;
			else {
				j--;
				consider(n, g - n[1]);
			}
		}
	}
	return best;
}


void
NeuralNetQuantizer::_Dump() const
{
	fprintf(stderr, "%p NeuralNetQuantizer::_Dump (target %d)\n",
		static_cast<const void*>(this), static_cast<int>(fNumColors));
	_DumpCmap();
}


NeuralNetQuantizerInfo::NeuralNetQuantizerInfo()
	:
	QuantizerInfo("Neural Network", kAdaptive)
{
}


Quantizer*
NeuralNetQuantizerInfo::CreateQuantizer(int colors, int a, int b, int c) const
{
	return new NeuralNetQuantizer(colors, a, b, c);
}
