// The adaptive octree quantizer and its description.
#include "OctreeQuantizer.h"

#include "LargePages.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// A photograph makes millions of cubes. Blocks this large are mapped
// straight from the system as zeroed pages, so they are not cleared again,
// and a small picture touches only the start of its first block. They are
// aligned to large pages and ask for them: a first touch of memory costs a
// fault per page, and with small pages those faults were most of the time
// a photograph took.
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kBlockBytes = 4 * kLargePage;
constexpr uint32 kCacheSize = 1 << 18;
constexpr uint32 kNoColor = 0xffffffff;
// Pixels sorted and added to the tree at a time.
constexpr int64 kKeysPerRun = 1 << 20;

// Bit i of a channel at bit 3 i: a colour's key holds the red, green and
// blue bits of each depth side by side, the highest first, so that its
// three bits at 3 (8 - depth) are its child's number at that depth and
// sorting keys sorts colours by their path through the tree.
struct Spread {
	uint32 bits[256];
	constexpr Spread() : bits()
	{
		for (uint32 v = 0; v < 256; v++) {
			uint32 spread = 0;
			for (int i = 0; i < 8; i++)
				spread |= ((v >> i) & 1) << (3 * i);
			bits[v] = spread;
		}
	}
};
constexpr Spread kSpread;

inline uint32
color_key(uint32 pixel)
{
	return kSpread.bits[(pixel >> 16) & 0xff] << 2
		| kSpread.bits[(pixel >> 8) & 0xff] << 1
		| kSpread.bits[pixel & 0xff];
}

// One channel back from a key: 2 red, 1 green, 0 blue.
inline uint32
key_channel(uint32 key, int channel)
{
	uint32 value = 0;
	for (int i = 0; i < 8; i++)
		value |= ((key >> (3 * i + channel)) & 1) << i;
	return value;
}

// Sorts 24-bit keys in three passes of eight bits, between `keys` and
// `scratch`; returns where the sorted keys are.
const uint32*
sort_keys(uint32* keys, uint32* scratch, size_t count)
{
	uint32* from = keys;
	uint32* to = scratch;
	for (int shift = 0; shift < 24; shift += 8) {
		size_t offsets[256] = {};
		for (size_t i = 0; i < count; i++)
			offsets[(from[i] >> shift) & 0xff]++;
		size_t total = 0;
		for (size_t& offset : offsets) {
			const size_t n = offset;
			offset = total;
			total += n;
		}
		for (size_t i = 0; i < count; i++)
			to[offsets[(from[i] >> shift) & 0xff]++] = from[i];
		std::swap(from, to);
	}
	return from;
}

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
	fBlockUsed(0),
	fCubes(0)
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
OctreeQuantizer::FreeBlock::operator()(uint8* block) const
{
	FreeLargePages(block);
}


void*
OctreeQuantizer::_Allocate(size_t bytes)
{
	if (fBlocks.empty() || fBlockUsed + bytes > kBlockBytes) {
		// Cubes and leaves are plain data: zeroed memory is an empty one.
		static_assert(std::is_trivial<Cube>::value, "cubes are plain data");
		static_assert(std::is_trivial<Leaf>::value, "leaves are plain data");
		void* block = AllocateLargePages(kBlockBytes);
		if (block == nullptr)
			throw std::bad_alloc();
		fBlocks.emplace_back(static_cast<uint8*>(block));
		fBlockUsed = 0;
	}
	void* memory = fBlocks.back().get() + fBlockUsed;
	fBlockUsed += (bytes + 7) & ~size_t(7);
	fCubes++;
	return memory;
}


OctreeQuantizer::Cube*
OctreeQuantizer::_NewCube()
{
	return static_cast<Cube*>(_Allocate(sizeof(Cube)));
}


OctreeQuantizer::Leaf*
OctreeQuantizer::_NewLeaf(uint32 key)
{
	Leaf* leaf = static_cast<Leaf*>(_Allocate(sizeof(Leaf)));
	leaf->r = static_cast<uint8>(key_channel(key, 2));
	leaf->g = static_cast<uint8>(key_channel(key, 1));
	leaf->b = static_cast<uint8>(key_channel(key, 0));
	return leaf;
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
		for (int depth = 1; depth < 8; depth++) {
			const int child = _Child(color.r, color.g, color.b, depth);
			if (cube->children[child] == nullptr) {
				cube->children[child] = _NewCube();
				cube->mask |= 1 << child;
			}
			cube = cube->Child(child);
		}
		const int child = _Child(color.r, color.g, color.b, 8);
		if (cube->children[child] == nullptr) {
			cube->children[child] = _NewLeaf(color_key(uint32(color.r) << 16
				| uint32(color.g) << 8 | color.b));
			cube->mask |= 1 << child;
		}
		Leaf* leaf = cube->LeafAt(child);
		leaf->count = 1;
		leaf->index = i;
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
	// The colours go into the tree in runs of at most kKeysPerRun pixels,
	// each run sorted by its path through the tree: equal colours come
	// together and are added once, and the tree is walked and grown in
	// order, each colour starting below the cubes its path shares with the
	// one before. The tree that results is the one adding the pixels one
	// by one would give.
	const int64 pixels = static_cast<int64>(picture.w) * picture.h;
	const size_t run = static_cast<size_t>(pixels < kKeysPerRun
		? (pixels > 0 ? pixels : 0) : kKeysPerRun);
	std::vector<uint32> keys(run);
	std::vector<uint32> scratch(run);
	size_t used = 0;
	for (int32 y = 0; y < picture.h; y++) {
		const uint32* row = picture.Row(y);
		for (int32 x = 0; x < picture.w; x++) {
			const uint32 pixel = row[x];
			if ((pixel >> 24) == 0) {
				fCmap.transparent = 0;
				fCmap.entries[0] = {static_cast<uint8>(pixel >> 16),
					static_cast<uint8>(pixel >> 8), static_cast<uint8>(pixel)};
				continue;
			}
			keys[used++] = color_key(pixel);
			if (used == run) {
				_AddKeys(keys, scratch, used);
				used = 0;
			}
		}
	}
	if (used > 0)
		_AddKeys(keys, scratch, used);
}


void
OctreeQuantizer::_AddKeys(std::vector<uint32>& keys,
	std::vector<uint32>& scratch, size_t count)
{
	const uint32* sorted = sort_keys(keys.data(), scratch.data(), count);

	// The path of the colour before: path[d] is its cube at depth d.
	Cube* path[8];
	path[0] = &fRoot;
	uint64 step[8];
	for (int depth = 0; depth < 8; depth++)
		step[depth] = uint64(1) << fShift[depth + 1];

	size_t i = 0;
	uint32 previous = 0;
	bool first = true;
	while (i < count) {
		const uint32 key = sorted[i];
		size_t end = i + 1;
		while (end < count && sorted[end] == key)
			end++;
		const uint64 n = end - i;
		i = end;

		// The depth down to which this colour's path is the last one's.
		int shared = 0;
		if (!first) {
			const uint32 differ = (key ^ previous) << 8;
			shared = __builtin_clz(differ) / 3;
		}
		first = false;
		previous = key;
		for (int depth = shared + 1; depth < 8; depth++) {
			Cube* parent = path[depth - 1];
			const int child = (key >> (3 * (8 - depth))) & 7;
			Cube* next = parent->Child(child);
			if (next == nullptr) {
				next = _NewCube();
				parent->children[child] = next;
				parent->mask |= 1 << child;
			}
			path[depth] = next;
		}
		Cube* parent = path[7];
		const int child = key & 7;
		Leaf* leaf = parent->LeafAt(child);
		if (leaf == nullptr) {
			leaf = _NewLeaf(key);
			parent->children[child] = leaf;
			parent->mask |= 1 << child;
			fLeaves++;
		}
		for (int depth = 0; depth < 8; depth++)
			path[depth]->weight += n * step[depth];
		leaf->count += n;
		leaf->pixels += n;
	}
}


bool
OctreeQuantizer::_Prepare(Cube* cube, int depth, int64& withPixels,
	uint64& heaviest)
{
	bool filled = cube->count >= 1;
	if (filled)
		withPixels++;
	for (unsigned left = cube->mask; left != 0; left &= left - 1) {
		const int i = __builtin_ctz(left);
		if (depth == 7) {
			const Leaf* leaf = cube->LeafAt(i);
			heaviest = std::max(heaviest, _Weight(leaf));
			if (leaf->count >= 1) {
				withPixels++;
				filled = true;
			}
		} else {
			Cube* child = cube->Child(i);
			heaviest = std::max(heaviest, child->weight);
			if (_Prepare(child, depth + 1, withPixels, heaviest))
				filled = true;
		}
	}
	cube->filled = filled;
	return filled;
}


int64
OctreeQuantizer::_LeavesLeft(const Cube* cube, int depth,
	uint64 threshold) const
{
	int64 leaves = 0;
	bool hasPixels = cube->count >= 1;
	for (unsigned left = cube->mask; left != 0; left &= left - 1) {
		const int i = __builtin_ctz(left);
		if (depth == 7) {
			const Leaf* leaf = cube->LeafAt(i);
			if (leaf->count >= 1) {
				if (_Weight(leaf) > threshold)
					leaves++;
				else
					hasPixels = true;
			}
		} else {
			const Cube* child = cube->Child(i);
			if (child->weight > threshold)
				leaves += _LeavesLeft(child, depth + 1, threshold);
			else if (child->filled)
				hasPixels = true;
		}
	}
	return hasPixels ? leaves + 1 : leaves;
}


void
OctreeQuantizer::_Absorb(Cube* cube, int depth, int i)
{
	if (depth == 7) {
		const Leaf* leaf = cube->LeafAt(i);
		cube->count += leaf->count;
		cube->sumR += leaf->pixels * leaf->r;
		cube->sumG += leaf->pixels * leaf->g;
		cube->sumB += leaf->pixels * leaf->b;
		return;
	}
	Cube* child = cube->Child(i);
	for (unsigned left = child->mask; left != 0; left &= left - 1)
		_Absorb(child, depth + 1, __builtin_ctz(left));
	cube->count += child->count;
	cube->sumR += child->sumR;
	cube->sumG += child->sumG;
	cube->sumB += child->sumB;
}


void
OctreeQuantizer::_Merge(Cube* cube, int depth, uint64 threshold,
	uint64& lightest)
{
	for (unsigned left = cube->mask; left != 0; left &= left - 1) {
		const int i = __builtin_ctz(left);
		const uint64 weight = depth == 7 ? _Weight(cube->LeafAt(i))
			: cube->Child(i)->weight;
		if (weight > threshold) {
			lightest = std::min(lightest, weight);
			if (depth < 7)
				_Merge(cube->Child(i), depth + 1, threshold, lightest);
		} else {
			_Absorb(cube, depth, i);
			cube->children[i] = nullptr;
			cube->mask &= ~(1 << i);
		}
	}
}


void
OctreeQuantizer::_Number(Cube* cube, int depth, int32& next)
{
	if (cube->count >= 1 && next < _QUANTIZER_MAX_COLORS) {
		cube->index = next;
		fCmap.entries[next] = {static_cast<uint8>(cube->sumR / cube->count),
			static_cast<uint8>(cube->sumG / cube->count),
			static_cast<uint8>(cube->sumB / cube->count)};
		fFrequencies[next] = static_cast<uint32>(cube->count);
		next++;
	}
	for (unsigned left = cube->mask; left != 0; left &= left - 1) {
		const int i = __builtin_ctz(left);
		if (depth < 7) {
			_Number(cube->Child(i), depth + 1, next);
			continue;
		}
		Leaf* leaf = cube->LeafAt(i);
		if (leaf->count >= 1 && next < _QUANTIZER_MAX_COLORS) {
			leaf->index = next;
			fCmap.entries[next] = {
				static_cast<uint8>(leaf->pixels * leaf->r / leaf->count),
				static_cast<uint8>(leaf->pixels * leaf->g / leaf->count),
				static_cast<uint8>(leaf->pixels * leaf->b / leaf->count)};
			fFrequencies[next] = static_cast<uint32>(leaf->count);
			next++;
		}
	}
}


void
OctreeQuantizer::Reduce()
{
	_ForgetAnswers();
	const bool hasTransparent = fCmap.transparent >= 0;
	const int32 target = hasTransparent ? fNumColors - 1 : fNumColors;
	if (fLeaves > target && fCubes > 0) {
		// Merging goes in passes: each takes the next threshold (1 at
		// first, then the lightest weight left) and merges every cube whose
		// weight does not exceed it into its parent, until no more than the
		// target leaves remain. A parent weighs at least as much as its
		// children, so the cubes at or under a threshold are whole subtrees
		// and what remains after a pass depends only on its threshold; the
		// leaves left never grow as it rises. So the threshold of the last
		// pass is found by bisection, counting the leaves each candidate
		// would leave, and the cubes under it are merged in one walk.
		int64 withPixels = 0;
		uint64 heaviest = 0;
		_Prepare(&fRoot, 0, withPixels, heaviest);
		// The leaf count changes as each merge changes the number of cubes
		// holding pixels.
		const int64 counted = int64(fLeaves) - withPixels;
		auto leavesLeft = [&](uint64 threshold) {
			return counted + _LeavesLeft(&fRoot, 0, threshold);
		};
		uint64 threshold = fNext;
		if (leavesLeft(threshold) > target && heaviest > threshold) {
			if (leavesLeft(heaviest) > target)
				threshold = heaviest;
			else {
				// The last pass is the lightest threshold that leaves no
				// more than the target: above `low`, at most `high`.
				uint64 low = threshold;
				uint64 high = heaviest;
				while (high - low > 1) {
					const uint64 middle = low + (high - low) / 2;
					if (leavesLeft(middle) > target)
						low = middle;
					else
						high = middle;
				}
				threshold = high;
			}
		}
		fLeaves = static_cast<int32>(leavesLeft(threshold));
		uint64 lightest = fRoot.weight;
		_Merge(&fRoot, 0, threshold, lightest);
		fThreshold = threshold;
		fNext = lightest;
	}
	fNumColors = hasTransparent ? fLeaves + 1 : fLeaves;
	fCmap.count = fNumColors;
	int32 index = hasTransparent ? 1 : 0;
	_Number(&fRoot, 0, index);
}


void
OctreeQuantizer::_Consider(int32 index, Nearest& nearest) const
{
	const int distance = RGBDistance(nearest.r, nearest.g, nearest.b,
		fCmap.entries[index & 0xff]);
	if (nearest.bestDistance < 0 || distance < nearest.bestDistance) {
		nearest.bestDistance = distance;
		nearest.bestIndex = index;
	}
}


void
OctreeQuantizer::_Search(const Cube* cube, int depth, int r0, int g0, int b0,
	Nearest& nearest) const
{
	const int r = nearest.r, g = nearest.g, b = nearest.b;
	if (cube->count >= 1)
		_Consider(cube->index, nearest);
	// Every colour of a subtree lies in its box (a colour merged into a
	// cube is the mean of pixels inside it), so a box no nearer than the
	// best colour so far holds nothing that would replace it.
	const int half = 128 >> depth;
	// The children in order of their number, from the mask of those there
	// are.
	for (unsigned left = cube->mask; left != 0; left &= left - 1) {
		const int i = __builtin_ctz(left);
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
		if (depth < 7)
			_Search(cube->Child(i), depth + 1, cr, cg, cb, nearest);
		else if (cube->LeafAt(i)->count >= 1)
			_Consider(cube->LeafAt(i)->index, nearest);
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

	// The deepest cube (or leaf) of the colour's path, and its parent.
	const Cube* parent = &fRoot;
	const Cube* cube = &fRoot;
	int parentDepth = 0;
	int depth = 1;
	for (; depth < 8; depth++) {
		const Cube* next = cube->Child(_Child(r, g, b, depth));
		if (next == nullptr)
			break;
		parent = cube;
		parentDepth = depth - 1;
		cube = next;
	}
	// The colour of the cube the pixel leads to bounds the answer: boxes
	// farther than it are skipped from the start, and the answer is the
	// same as without the bound.
	int bound = cube != parent && cube->count >= 1
		? RGBDistance(r, g, b, fCmap.entries[cube->index & 0xff]) : -1;
	if (depth == 8) {
		const Leaf* leaf = cube->LeafAt(_Child(r, g, b, 8));
		if (leaf != nullptr) {
			parent = cube;
			parentDepth = 7;
			bound = leaf->count >= 1
				? RGBDistance(r, g, b, fCmap.entries[leaf->index & 0xff]) : -1;
		}
	}
	const int corner = ~((256 >> parentDepth) - 1) & 0xff;
	Nearest nearest;
	nearest.r = r;
	nearest.g = g;
	nearest.b = b;
	nearest.bestIndex = 0;
	nearest.bestDistance = -1;
	nearest.bound = bound;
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
