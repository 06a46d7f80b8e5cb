// The adaptive octree quantizer: builds the map from the colours of the
// submitted pictures, merging the lightest cubes of the colour tree until
// no more than the target number of colours remain.
#ifndef QV_OCTREE_QUANTIZER_H
#define QV_OCTREE_QUANTIZER_H

#include <memory>
#include <vector>

#include "Quantizer.h"

class OctreeQuantizer : public Quantizer {
public:
	OctreeQuantizer(int colors, int a, int b, int c);
	~OctreeQuantizer() override;

	// Loads the map's colours into the tree, each as a leaf of its own.
	void SetCmap(const Cmap& cmap) override;
	// Adds the picture's pixels to the tree; a pixel of alpha 0 (or
	// `transparent`) makes entry 0 the transparent one.
	void Submit(const Pixmap<uint32>& picture, bool transparent) override;
	// Merges the tree down to the target and builds the map.
	void Reduce() override;
	// The nearest colour in the subtree above the deepest cube of the
	// colour's path.
	int QuantizePixel(int r, int g, int b) override;

	void _Dump() const;

private:
	// A cube of the colour tree above the deepest level. Sums and weights
	// are 64-bit, so long animations (many frames of large pictures)
	// cannot overflow them.
	struct Leaf;
	struct Cube {
		uint8 mask;				// which children exist
		bool filled;			// a cube of its subtree holds pixels
		// Cubes, or leaves below depth 7.
		void* children[8];
		uint64 count;			// pixels that ended here
		uint64 weight;
		int32 index;			// palette index
		uint64 sumR;
		uint64 sumB;
		uint64 sumG;

		Cube* Child(int i) const { return static_cast<Cube*>(children[i]); }
		Leaf* LeafAt(int i) const { return static_cast<Leaf*>(children[i]); }
	};
	// A cube of the deepest level: one colour, so its sums are its pixels
	// times its colour and its weight follows from its pixels. Most cubes
	// of a photograph are leaves, and this is a fifth of a cube's size.
	struct Leaf {
		uint64 count;			// as a cube's: pixels, or 1 for a map's
		uint64 pixels;			// pixels submitted
		int32 index;
		uint8 r, g, b;
	};

	void* _Allocate(size_t bytes);
	Cube* _NewCube();
	Leaf* _NewLeaf(uint32 key);
	uint64 _Weight(const Leaf* leaf) const
	{
		return leaf->pixels << fShift[8];
	}
	static int _Child(int r, int g, int b, int depth);
	// Sorts the first `count` colour keys (`scratch` as large) and adds
	// their colours to the tree.
	void _AddKeys(std::vector<uint32>& keys, std::vector<uint32>& scratch,
		size_t count);
	// Marks the cubes whose subtrees hold pixels; counts the cubes and
	// leaves that hold pixels and finds the heaviest of them below the
	// root.
	bool _Prepare(Cube* cube, int depth, int64& withPixels, uint64& heaviest);
	// The cubes holding pixels in the subtree once every cube below it of
	// weight `threshold` or less is merged into its parent.
	int64 _LeavesLeft(const Cube* cube, int depth, uint64 threshold) const;
	// Merges the cubes below `cube` of weight `threshold` or less into
	// their parents; `lightest` becomes the lightest cube left.
	void _Merge(Cube* cube, int depth, uint64 threshold, uint64& lightest);
	// Adds the pixels of the subtree of `cube`'s child `i` to `cube`.
	static void _Absorb(Cube* cube, int depth, int i);
	void _Number(Cube* cube, int depth, int32& next);
	// Where a nearest-colour search stands: the colour sought, the best
	// palette entry so far (distance -1 before the first) and the bound.
	struct Nearest {
		int r, g, b;
		int bestIndex;
		int bestDistance;
		// A distance the answer is known not to exceed, or -1.
		int bound;
	};
	// Takes palette entry `index` if it is nearer than the best so far.
	void _Consider(int32 index, Nearest& nearest) const;
	// Visits the cubes of a subtree in pre-order; `depth` and the box
	// corner (r0, g0, b0) place the cube in the colour cube.
	void _Search(const Cube* cube, int depth, int r0, int g0, int b0,
		Nearest& nearest) const;

	Cube fRoot;
	int fShift[9];
	int32 fLeaves;
	uint64 fThreshold;
	uint64 fNext;
	// Cubes come from large zeroed blocks, released with the quantizer.
	struct FreeBlock {
		void operator()(uint8* block) const;
	};
	std::vector<std::unique_ptr<uint8[], FreeBlock> > fBlocks;
	size_t fBlockUsed;
	// Cubes and leaves made so far, the root aside.
	size_t fCubes;
	// Answers of QuantizePixel by colour (direct-mapped, the colour kept
	// whole so a hit is exact); emptied whenever the tree changes.
	std::vector<uint32> fCacheColors;
	std::vector<uint8> fCacheIndexes;
	void _ForgetAnswers();
};

class OctreeQuantizerInfo : public QuantizerInfo {
public:
	OctreeQuantizerInfo();
	Quantizer* CreateQuantizer(int colors, int a, int b, int c) const override;
};

#endif
