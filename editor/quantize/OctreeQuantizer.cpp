// The adaptive octree quantizer and its description.
#include "OctreeQuantizer.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// A photograph makes millions of cubes. Blocks this large come as fresh
// zeroed pages from the system, so they are not cleared again, and a
// small picture touches only the start of its first block.
constexpr int32 kCubesPerBlock = 32768;
constexpr uint32 kCacheSize = 1 << 18;
constexpr uint32 kNoColor = 0xffffffff;

inline uint32
cache_slot(uint32 color)
{
	return (color * 2654435761u) >> (32 - 18);
}

}	// namespace


OctreeQuantizer::OctreeQuantizer(int colors, int a, int b, int c)
	:
	Quantizer(colors, a, b, c),
	fLeaves(0),
	fThreshold(0),
	fNext(1),
	fBlockUsed(kCubesPerBlock)
{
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
	for (int k = 0; k <= 8; k++)
		fShift[k] = s - k > 0 ? s - k : 0;
}


OctreeQuantizer::~OctreeQuantizer()
{
}


void
OctreeQuantizer::_ForgetAnswers()
{
	if (!fCacheColors.empty())
		std::fill(fCacheColors.begin(), fCacheColors.end(), kNoColor);
}


void
OctreeQuantizer::FreeBlock::operator()(Cube* block) const
{
	std::free(block);
}


OctreeQuantizer::Cube*
OctreeQuantizer::_NewCube()
{
	if (fBlockUsed == kCubesPerBlock) {
		// Cubes are plain data: zeroed memory is an empty cube.
		static_assert(std::is_trivial<Cube>::value, "cubes are plain data");
		Cube* block = static_cast<Cube*>(std::calloc(kCubesPerBlock,
			sizeof(Cube)));
		if (block == nullptr)
			throw std::bad_alloc();
		fBlocks.emplace_back(block);
		fBlockUsed = 0;
	}
	return &fBlocks.back()[fBlockUsed++];
}


int
OctreeQuantizer::_Child(int r, int g, int b, int depth)
{
	const int bit = 8 - depth;
	return (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
}


void
OctreeQuantizer::SetCmap(const Cmap& cmap)
{
	_ForgetAnswers();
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
		cube->count = 1;
		cube->index = i;
	}
}


void
OctreeQuantizer::Submit(const Pixmap<uint32>& picture, bool transparent)
{
	_ForgetAnswers();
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
OctreeQuantizer::_Collect(Cube* cube, int32 depth,
	std::vector<Removal>& cubes)
{
	for (int32 i = 0; i < 8; i++) {
		Cube* child = cube->children[i];
		if (child == nullptr)
			continue;
		cubes.push_back({child->weight, depth + 1, i, child, cube});
		_Collect(child, depth + 1, cubes);
	}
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
	_ForgetAnswers();
	const bool hasTransparent = fCmap.transparent >= 0;
	const int32 target = hasTransparent ? fNumColors - 1 : fNumColors;
	if (fLeaves > target) {
		// Each merging pass takes the next threshold (1 at first, then the
		// lightest weight left) and merges every cube whose weight does not
		// exceed it into its parent; a cube's weight never changes and a
		// parent weighs at least as much as its children, so the passes
		// remove the cubes in order of weight, children before parents.
		// Sorting once replaces a walk of the whole tree per pass.
		std::vector<Removal> cubes;
		_Collect(&fRoot, 0, cubes);
		std::sort(cubes.begin(), cubes.end(),
			[](const Removal& a, const Removal& b) {
				return a.weight != b.weight ? a.weight < b.weight
					: a.depth > b.depth;
			});
		size_t next = 0;
		uint64 threshold = fNext;
		while (fLeaves > target && next < cubes.size()) {
			while (next < cubes.size() && cubes[next].weight <= threshold) {
				const Removal& removal = cubes[next++];
				Cube* cube = removal.cube;
				Cube* parent = removal.parent;
				const bool parentHadPixels = parent->count >= 1;
				if (cube->count >= 1)
					fLeaves--;
				parent->count += cube->count;
				parent->sumR += cube->sumR;
				parent->sumG += cube->sumG;
				parent->sumB += cube->sumB;
				parent->mask &= ~(1 << removal.child);
				parent->children[removal.child] = nullptr;
				if (!parentHadPixels && parent->count >= 1)
					fLeaves++;
			}
			fThreshold = threshold;
			threshold = next < cubes.size() ? cubes[next].weight : fRoot.weight;
			fNext = threshold;
		}
	}
	fNumColors = hasTransparent ? fLeaves + 1 : fLeaves;
	fCmap.count = fNumColors;
	int32 index = hasTransparent ? 1 : 0;
	_Number(&fRoot, index);
}


void
OctreeQuantizer::_Search(const Cube* cube, int depth, int r0, int g0, int b0,
	Nearest& nearest) const
{
	const int r = nearest.r, g = nearest.g, b = nearest.b;
	if (cube->count >= 1) {
		int distance = RGBDistance(r, g, b, fCmap.entries[cube->index & 0xff]);
		if (nearest.bestDistance < 0 || distance < nearest.bestDistance) {
			nearest.bestDistance = distance;
			nearest.bestIndex = cube->index;
		}
	}
	if (depth >= 8)
		return;
	// Every colour of a subtree lies in its box (a colour merged into a
	// cube is the mean of pixels inside it), so a box no nearer than the
	// best colour so far holds nothing that would replace it.
	const int half = 128 >> depth;
	// The children in order of their number, from the mask of those there
	// are.
	for (unsigned left = cube->mask; left != 0; left &= left - 1) {
		const int i = __builtin_ctz(left);
		const Cube* child = cube->children[i];
		const int cr = r0 + ((i & 4) != 0 ? half : 0);
		const int cg = g0 + ((i & 2) != 0 ? half : 0);
		const int cb = b0 + ((i & 1) != 0 ? half : 0);
		if (nearest.bestDistance >= 0 || nearest.bound >= 0) {
			const int dr = r < cr ? cr - r : (r >= cr + half ? r - cr - half + 1 : 0);
			const int dg = g < cg ? cg - g : (g >= cg + half ? g - cg - half + 1 : 0);
			const int db = b < cb ? cb - b : (b >= cb + half ? b - cb - half + 1 : 0);
			const int box = dr * dr + dg * dg + db * db;
			// A box farther than the bound holds nothing as near as the
			// answer; one no nearer than the best so far holds nothing that
			// would replace it (the first of equals found stays).
			if ((nearest.bestDistance >= 0 && box >= nearest.bestDistance)
				|| (nearest.bound >= 0 && box > nearest.bound)) {
				continue;
			}
		}
		_Search(child, depth + 1, cr, cg, cb, nearest);
	}
}


int
OctreeQuantizer::QuantizePixel(int r, int g, int b)
{
	if (fCacheColors.empty()) {
		fCacheColors.assign(kCacheSize, kNoColor);
		fCacheIndexes.assign(kCacheSize, 0);
	}
	const uint32 color = static_cast<uint32>(r) << 16
		| static_cast<uint32>(g) << 8 | static_cast<uint32>(b);
	const uint32 slot = cache_slot(color);
	if (fCacheColors[slot] == color)
		return fCacheIndexes[slot];

	const Cube* parent = &fRoot;
	const Cube* cube = &fRoot;
	int parentDepth = 0;
	for (int depth = 1; depth <= 8; depth++) {
		const Cube* next = cube->children[_Child(r, g, b, depth)];
		if (next == nullptr)
			break;
		parent = cube;
		parentDepth = depth - 1;
		cube = next;
	}
	const int corner = ~((256 >> parentDepth) - 1) & 0xff;
	Nearest nearest;
	nearest.r = r;
	nearest.g = g;
	nearest.b = b;
	nearest.bestIndex = 0;
	nearest.bestDistance = -1;
	// The colour of the cube the pixel leads to bounds the answer: boxes
	// farther than it are skipped from the start, and the answer is the
	// same as without the bound.
	nearest.bound = cube != parent && cube->count >= 1
		? RGBDistance(r, g, b, fCmap.entries[cube->index & 0xff]) : -1;
	_Search(parent, parentDepth, r & corner, g & corner, b & corner, nearest);
	fCacheColors[slot] = color;
	fCacheIndexes[slot] = static_cast<uint8>(nearest.bestIndex);
	return nearest.bestIndex;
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
