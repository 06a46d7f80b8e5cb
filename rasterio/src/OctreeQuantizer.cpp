// The adaptive octree quantizer and its description.
#include "OctreeQuantizer.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds a palette of limited size for 24-bit colours and maps colours to its entries. Each pixel
// submitted walks eight levels down a tree of cubes, one bit per channel at a time, and its sums
// gather in the leaf. Reduction then merges the lightest cubes into their parents until the leaves
// fit, and numbers the rest as palette entries. Lookups need those numbers, so they come after
// either reduction or loading a ready palette, which plants its colours in the same tree.
constexpr int32 kCubesPerBlock = 1024;

}	// namespace


OctreeQuantizer::OctreeQuantizer(int colors, int a, int b, int c)
	:
	Quantizer(colors, a, b, c),
	fLeaves(0),
	fThreshold(0),
	fNext(1),
	fBlockUsed(kCubesPerBlock),
	fBestIndex(0),
	fBestDistance(0)
{
	// Zeroed children, counts and sums are what mark a cube as empty, and _NewCube
	// value-initialises its blocks for the same reason.
	std::memset(&fRoot, 0, sizeof(fRoot));
	// Weights are scaled by the expected number of pixels (width × height ×
	// frames), so that the root's weight stays within range.
	const int64 pixels = static_cast<int64>(a) * b * c;
	const int32 p = static_cast<int32>(pixels);
	int s;
	if (p < 0)
		s = 0;
	else if (p == 0)
		s = 32;
	else
		s = __builtin_clz(static_cast<uint32>(p));
	// For 640 × 480 × 1 = 307200 pixels, s is 13, so a pixel adds 1 << 12 = 4096 to the root but
	// only 1 << 5 = 32 to a leaf. Deep cubes are therefore light and merge first.
	for (int k = 0; k <= 8; k++)
		fShift[k] = s - k > 0 ? s - k : 0;
}


OctreeQuantizer::~OctreeQuantizer()
{
}


OctreeQuantizer::Cube*
OctreeQuantizer::_NewCube()
{
	// fBlockUsed starts out full, so the first call allocates a block.
	if (fBlockUsed == kCubesPerBlock) {
		fBlocks.emplace_back(new Cube[kCubesPerBlock]());
		fBlockUsed = 0;
	}
	return &fBlocks.back()[fBlockUsed++];
}


int
OctreeQuantizer::_Child(int r, int g, int b, int depth)
{
	// Depth 1 reads the highest bit, depth 8 the lowest. For (200, 100, 50) the top bits are 1, 0,
	// 0, giving child 4, and the next ones 1, 1, 0, giving child 6.
	const int bit = 8 - depth;
	return (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
}


void
OctreeQuantizer::SetCmap(const Cmap& cmap)
{
	fCmap = cmap;
	const int32 count = cmap.count > _QUANTIZER_MAX_COLORS
		? _QUANTIZER_MAX_COLORS : cmap.count;
	for (int32 i = 0; i < count; i++) {
		if (i == cmap.transparent)
			continue;
		const Cmap::Color& color = cmap.entries[i];
		Cube* cube = &fRoot;
		for (int depth = 1; depth <= 8; depth++) {
			int child = _Child(color.r, color.g, color.b, depth);
			if (cube->children[child] == nullptr) {
				cube->children[child] = _NewCube();
				cube->mask |= 1 << child;
			}
			cube = cube->children[child];
		}
		// A count of 1 makes _Search accept the cube. Of two equal colours, the later index stays.
		cube->count = 1;
		cube->index = i;
	}
}


void
OctreeQuantizer::Submit(const Pixmap<uint32>& picture, bool transparent)
{
	if (transparent) {
		fCmap.transparent = 0;
		fCmap.entries[0] = {0, 0, 0};
	}
	for (int32 y = 0; y < picture.h; y++) {
		const uint32* row = picture.Row(y);
		for (int32 x = 0; x < picture.w; x++) {
			const uint32 pixel = row[x];
			const int r = (pixel >> 16) & 0xff;
			const int g = (pixel >> 8) & 0xff;
			const int b = pixel & 0xff;
			// Fully transparent pixels stay out of the tree, and the last one gives entry 0 its
			// colour. Any other alpha counts as opaque.
			if ((pixel >> 24) == 0) {
				fCmap.transparent = 0;
				fCmap.entries[0] = {static_cast<uint8>(r), static_cast<uint8>(g),
					static_cast<uint8>(b)};
				continue;
			}
			Cube* cube = &fRoot;
			for (int depth = 0; depth < 8; depth++) {
				cube->weight += uint64(1) << fShift[depth + 1];
				const int child = _Child(r, g, b, depth + 1);
				Cube* next = cube->children[child];
				if (next == nullptr) {
					next = _NewCube();
					cube->children[child] = next;
					cube->mask |= 1 << child;
					if (depth + 1 == 8)
						fLeaves++;
				}
				cube = next;
			}
			cube->weight += uint64(1) << fShift[8];
			cube->count++;
			cube->sumR += r;
			cube->sumG += g;
			cube->sumB += b;
		}
	}
}


void
OctreeQuantizer::_Merge(Cube* cube, Cube* parent, int childIndex)
{
	// Children go first, so a cube's count already holds what they handed up when it is tested
	// below.
	for (int i = 0; i < 8; i++) {
		if (cube->children[i] != nullptr)
			_Merge(cube->children[i], cube, i);
	}
	// The root always stays: it has nowhere to merge to.
	if (parent == nullptr || cube->weight > fThreshold) {
		if (cube->count >= 1)
			fLeaves++;
		if (cube->weight < fNext)
			fNext = cube->weight;
		return;
	}
	parent->count += cube->count;
	parent->sumR += cube->sumR;
	parent->sumG += cube->sumG;
	parent->sumB += cube->sumB;
	parent->mask &= ~(1 << childIndex);
	parent->children[childIndex] = nullptr;
}


void
OctreeQuantizer::_Number(Cube* cube, int32& next)
{
	if (cube->count >= 1 && next < _QUANTIZER_MAX_COLORS) {
		cube->index = next;
		fCmap.entries[next] = {static_cast<uint8>(cube->sumR / cube->count),
			static_cast<uint8>(cube->sumG / cube->count),
			static_cast<uint8>(cube->sumB / cube->count)};
		fFrequencies[next] = static_cast<uint32>(cube->count);
		next++;
	}
	for (int i = 0; i < 8; i++) {
		if (cube->children[i] != nullptr)
			_Number(cube->children[i], next);
	}
}


void
OctreeQuantizer::Reduce()
{
	const bool hasTransparent = fCmap.transparent >= 0;
	const int32 target = hasTransparent ? fNumColors - 1 : fNumColors;
	while (fLeaves > target) {
		// The lightest survivor of the last pass sets the new threshold. _Merge recounts the
		// leaves and finds the next minimum, hence the two resets.
		fThreshold = fNext;
		fNext = fRoot.weight;
		fLeaves = 0;
		_Merge(&fRoot, nullptr, 0);
	}
	fNumColors = hasTransparent ? fLeaves + 1 : fLeaves;
	fCmap.count = fNumColors;
	int32 next = hasTransparent ? 1 : 0;
	_Number(&fRoot, next);
}


void
OctreeQuantizer::_Search(const Cube* cube, int r, int g, int b)
{
	if (cube->count >= 1) {
		int distance = RGBDistance(r, g, b, fCmap.entries[cube->index & 0xff]);
		if (fBestDistance < 0 || distance < fBestDistance) {
			fBestDistance = distance;
			fBestIndex = cube->index;
		}
	}
	for (int i = 0; i < 8; i++) {
		if (cube->children[i] != nullptr)
			_Search(cube->children[i], r, g, b);
	}
}


int
OctreeQuantizer::QuantizePixel(int r, int g, int b)
{
	const Cube* parent = &fRoot;
	const Cube* cube = &fRoot;
	for (int depth = 1; depth <= 8; depth++) {
		const Cube* next = cube->children[_Child(r, g, b, depth)];
		if (next == nullptr)
			break;
		parent = cube;
		cube = next;
	}
	fBestIndex = 0;
	fBestDistance = -1;
	// Starting one level above the deepest match lets neighbouring cubes compete too.
	_Search(parent, r, g, b);
	return fBestIndex;
}


void
OctreeQuantizer::_Dump() const
{
	fprintf(stderr, "%p OctreeQuantizer::_Dump %d colors (target %d)\n",
		static_cast<const void*>(this), static_cast<int>(fCmap.count),
		static_cast<int>(fNumColors));
	_DumpCmap();
}


OctreeQuantizerInfo::OctreeQuantizerInfo()
	:
	QuantizerInfo("Adaptive Reduction", kAdaptive | kFixed)
{
}


Quantizer*
OctreeQuantizerInfo::CreateQuantizer(int colors, int a, int b, int c) const
{
	return new OctreeQuantizer(colors, a, b, c);
}
