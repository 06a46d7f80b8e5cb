// Colour quantizers: the built-in maps, the fixed-palette, octree and
// neural-network kinds, error diffusion, and the 24-bit to 8-bit helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ColorReduce.h"
#include "InverseQuantizer.h"
#include "NeuralNetQuantizer.h"
#include "OctreeQuantizer.h"

namespace {

using Color = Quantizer::Cmap::Color;

uint32
Argb(int a, int r, int g, int b)
{
	return static_cast<uint32>(a) << 24 | static_cast<uint32>(r) << 16
		| static_cast<uint32>(g) << 8 | static_cast<uint32>(b);
}

Pixmap<uint32>
View(std::vector<uint32>& pixels, int32 w, int32 h)
{
	return Pixmap<uint32>(w, h, w * 4, pixels.data());
}

Pixmap<uint8>
View(std::vector<uint8>& indexes, int32 w, int32 h)
{
	return Pixmap<uint8>(w, h, w, indexes.data());
}

// A map entry's colour as one comparable word.
uint32
Rgb(const Color& c)
{
	return Argb(0, c.r, c.g, c.b);
}

// Maps grey levels below 128 to entry 0 (black), the rest to entry 1
// (white); entry 2 stands for transparency. Shows what the base class's
// picture mapping does with the indexes and errors alone.
class ThresholdQuantizer : public Quantizer {
public:
	explicit ThresholdQuantizer(int32 transparent)
		: Quantizer(3, 0, 0, 0)
	{
		fCmap.count = 3;
		fCmap.transparent = transparent;
		fCmap.entries[0] = {0, 0, 0};
		fCmap.entries[1] = {255, 255, 255};
		fCmap.entries[2] = {9, 9, 9};
	}

	int QuantizePixel(int, int g, int) override { return g >= 128 ? 1 : 0; }
};

TEST(QuantizerCmap, BuiltInMapsMatchTheirTables)
{
	ASSERT_EQ(4, Quantizer::Cmap::NumCmaps());
	const char* names[] = {"Web-safe", "Windows", "MacOS", "BeOS"};
	for (int i = 0; i < 4; i++)
		EXPECT_STREQ(names[i], Quantizer::Cmap::GetCmapName(i));

	const Quantizer::Cmap& web = Quantizer::Cmap::GetCmap(0);
	EXPECT_EQ(216, web.count);
	EXPECT_EQ(-1, web.transparent);
	for (int i = 0; i < 6; i++) {
		for (int j = 0; j < 6; j++) {
			for (int k = 0; k < 6; k++) {
				EXPECT_EQ(Argb(0, 51 * i, 51 * j, 51 * k),
					Rgb(web.entries[36 * i + 6 * j + k]));
			}
		}
	}
	for (int i = 216; i < 256; i++)
		EXPECT_EQ(0u, Rgb(web.entries[i])) << i;

	const Quantizer::Cmap& mac = Quantizer::Cmap::GetCmap(2);
	EXPECT_EQ(256, mac.count);
	EXPECT_EQ(-1, mac.transparent);
	const int levels[] = {0, 17, 34, 68, 85, 119, 136, 170, 187, 221, 238};
	for (int i = 0; i < 11; i++) {
		EXPECT_EQ(Argb(0, levels[i], levels[i], levels[i]), Rgb(mac.entries[i]));
		if (i > 0) {
			EXPECT_EQ(Argb(0, 0, 0, levels[i]), Rgb(mac.entries[10 + i]));
			EXPECT_EQ(Argb(0, 0, levels[i], 0), Rgb(mac.entries[20 + i]));
			EXPECT_EQ(Argb(0, levels[i], 0, 0), Rgb(mac.entries[30 + i]));
		}
	}
	for (int i = 41; i < 256; i++)
		EXPECT_EQ(Rgb(web.entries[i - 40]), Rgb(mac.entries[i])) << i;

	// "Windows" and "BeOS" in full against their golden lists.
	for (int index : {1, 3}) {
		std::string name = index == 1 ? "windows" : "beos";
		std::ifstream in("tests/data/cmap-" + name + ".txt");
		ASSERT_TRUE(in.good()) << name;
		std::string header;
		std::getline(in, header);
		int count = 0;
		int transparent = 0;
		ASSERT_EQ(2, sscanf(header.c_str(), "# count %d transparent %d", &count,
			&transparent));
		const Quantizer::Cmap& map = Quantizer::Cmap::GetCmap(index);
		EXPECT_EQ(count, map.count);
		EXPECT_EQ(transparent, map.transparent);
		int entry, r, g, b;
		int lines = 0;
		while (in >> entry >> r >> g >> b) {
			EXPECT_EQ(Argb(0, r, g, b), Rgb(map.entries[entry]))
				<< name << " entry " << entry;
			lines++;
		}
		EXPECT_EQ(256, lines);
	}
}

TEST(QuantizerCmap, SetTransparentTakesTheNearestLowestEntry)
{
	Quantizer::Cmap map = {};
	map.count = 4;
	map.transparent = -1;
	map.entries[0] = {200, 200, 200};
	map.entries[1] = {10, 0, 0};
	map.entries[2] = {0, 10, 0};	// as near to black as entry 1
	map.entries[3] = {0, 0, 0};		// outside the count: ignored
	map.count = 3;
	map.SetTransparent({0, 0, 0});
	EXPECT_EQ(1, map.transparent);
	map.SetTransparent({250, 250, 250});
	EXPECT_EQ(0, map.transparent);

	Quantizer::Cmap empty = {};
	empty.transparent = -1;
	empty.SetTransparent({0, 0, 0});
	EXPECT_EQ(-1, empty.transparent);
}

TEST(QuantizerInfo, KindsDescribeThemselvesInConstructionOrder)
{
	OctreeQuantizerInfo octree;
	InverseQuantizerInfo inverse;
	NeuralNetQuantizerInfo neural;
	EXPECT_STREQ("Adaptive Reduction", octree.Name());
	EXPECT_EQ(3u, octree.Flags());
	EXPECT_TRUE(octree.DoesFixed());
	EXPECT_TRUE(octree.DoesAdaptative());
	EXPECT_STREQ("Fixed Palette Reduction", inverse.Name());
	EXPECT_TRUE(inverse.DoesFixed());
	EXPECT_FALSE(inverse.DoesAdaptative());
	EXPECT_STREQ("Neural Network", neural.Name());
	EXPECT_FALSE(neural.DoesFixed());
	EXPECT_TRUE(neural.DoesAdaptative());
	EXPECT_EQ(octree.Id() + 1, inverse.Id());
	EXPECT_EQ(inverse.Id() + 1, neural.Id());

	Quantizer* made = inverse.CreateQuantizer(16, 1, 1, 1);
	ASSERT_NE(nullptr, dynamic_cast<InverseQuantizer*>(made));
	delete made;
}

TEST(QuantizerDeathTest, MisuseStopsTheProgram)
{
	EXPECT_DEATH(InverseQuantizer(1, 0, 0, 0),
		"num_colors>=2&&num_colors<=_QUANTIZER_MAX_COLORS");
	EXPECT_DEATH(InverseQuantizer(257, 0, 0, 0), "num_colors>=2");
	EXPECT_DEATH(
		{
			InverseQuantizer q(16, 0, 0, 0);
			std::vector<uint32> pixels(4, 0xff000000);
			q.Submit(View(pixels, 2, 2), false);
		},
		"Assertion `0' failed");
	EXPECT_DEATH(
		{
			NeuralNetQuantizer q(16, 0, 0, 0);
			std::vector<uint32> pixels(8, 0xff000000);
			q.Submit(Pixmap<uint32>(2, 2, 16, pixels.data()), false);
		},
		"src.w\\*4==src.bpr");
}

TEST(InverseQuantizer, FindsTheNearestEntryOfTheMap)
{
	InverseQuantizer q(42, 0, 0, 0);
	q.SetCmap(Quantizer::Cmap::GetCmap(0));
	EXPECT_EQ(215, q.QuantizePixel(255, 255, 255));
	EXPECT_EQ(0, q.QuantizePixel(0, 0, 0));
	EXPECT_EQ(36 * 2 + 6 * 3 + 4, q.QuantizePixel(100, 150, 210));
	// Every entry of a map answers for its own colour.
	for (int index : {0, 1, 2}) {
		const Quantizer::Cmap& map = Quantizer::Cmap::GetCmap(index);
		InverseQuantizer fixed(42, 0, 0, 0);
		fixed.SetCmap(map);
		for (int i = 0; i < map.count; i++) {
			const Color& c = map.entries[i];
			int found = fixed.QuantizePixel(c.r, c.g, c.b);
			EXPECT_EQ(Rgb(c), Rgb(map.entries[found])) << "map " << index
				<< " entry " << i;
		}
	}
	// The transparent entry is never chosen.
	InverseQuantizer beos(42, 0, 0, 0);
	beos.SetCmap(Quantizer::Cmap::GetCmap(3));
	EXPECT_EQ(63, beos.QuantizePixel(255, 255, 255));
	EXPECT_EQ(1u, beos.GetFrequencies()[41]);
	EXPECT_EQ(0u, beos.GetFrequencies()[42]);
}

TEST(OctreeQuantizer, KeepsFewColoursExactly)
{
	std::vector<uint32> pixels = {Argb(255, 200, 10, 30), Argb(255, 0, 128, 255),
		Argb(255, 200, 10, 30), Argb(255, 77, 77, 77)};
	const std::vector<uint32> colours = {Argb(0, 200, 10, 30),
		Argb(0, 0, 128, 255), Argb(0, 77, 77, 77)};

	for (bool transparent : {false, true}) {
		OctreeQuantizer q(16, 2, 2, 1);
		q.Submit(View(pixels, 2, 2), transparent);
		q.Reduce();
		const Quantizer::Cmap& map = q.GetCmap();
		const int first = transparent ? 1 : 0;
		ASSERT_EQ(first + 3, map.count);
		EXPECT_EQ(transparent ? 0 : -1, map.transparent);
		if (transparent) {
			EXPECT_EQ(0u, Rgb(map.entries[0]));
		}
		std::vector<uint32> found;
		for (int i = first; i < map.count; i++)
			found.push_back(Rgb(map.entries[i]));
		std::sort(found.begin(), found.end());
		std::vector<uint32> expected = colours;
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(expected, found);

		std::vector<uint8> indexes(4);
		q.Quantize(View(pixels, 2, 2), View(indexes, 2, 2), Quantizer::kNoDither);
		for (int i = 0; i < 4; i++) {
			EXPECT_GE(indexes[i], first);
			EXPECT_EQ(pixels[i] & 0xffffff, Rgb(map.entries[indexes[i]]));
		}
		EXPECT_EQ(indexes[0], indexes[2]);
		EXPECT_EQ(2u, q.GetFrequencies()[indexes[0]]);
	}
}

TEST(OctreeQuantizer, AWeightEqualToTheThresholdMerges)
{
	// Sizes whose product is negative as a 32-bit number: every level adds
	// 1 to the weight, so a leaf weighs its number of pixels.
	OctreeQuantizer q(2, 65536, 32768, 1);
	std::vector<uint32> pixels = {Argb(255, 250, 0, 0), Argb(255, 0, 0, 250),
		Argb(255, 0, 250, 0), Argb(255, 0, 250, 0)};
	q.Submit(View(pixels, 4, 1), false);
	q.Reduce();
	// The first pass merges at threshold 1: the red and the blue leaf (one
	// pixel each, weight 1) merge all the way into the root, the green one
	// (weight 2) stays.
	const Quantizer::Cmap& map = q.GetCmap();
	ASSERT_EQ(2, map.count);
	EXPECT_EQ(Argb(0, 125, 0, 125), Rgb(map.entries[0]));
	EXPECT_EQ(Argb(0, 0, 250, 0), Rgb(map.entries[1]));
	EXPECT_EQ(2u, q.GetFrequencies()[0]);
	EXPECT_EQ(2u, q.GetFrequencies()[1]);
}

TEST(OctreeQuantizer, ReducesToTheTargetAndMapsToTheNearest)
{
	std::vector<uint32> pixels;
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++)
			pixels.push_back(Argb(255, x * 4, y * 4, (x ^ y) * 4));
	}
	OctreeQuantizer q(32, 64, 64, 1);
	q.Submit(View(pixels, 64, 64), false);
	q.Reduce();
	const Quantizer::Cmap& map = q.GetCmap();
	EXPECT_GE(map.count, 2);
	EXPECT_LE(map.count, 32);
	std::vector<uint8> indexes(pixels.size());
	q.Quantize(View(pixels, 64, 64), View(indexes, 64, 64), Quantizer::kNoDither);
	for (uint8 index : indexes)
		EXPECT_LT(index, map.count);
}

TEST(OctreeQuantizer, ChannelSumsHoldOneColourOverManyFrames)
{
	// 17 frames of 1024 × 1024 pixels of one colour: its sums pass 2^32.
	std::vector<uint32> frame(1024 * 1024, Argb(255, 255, 254, 253));
	OctreeQuantizer q(256, 1024, 1024, 17);
	for (int i = 0; i < 17; i++)
		q.Submit(View(frame, 1024, 1024), false);
	q.Reduce();
	ASSERT_EQ(1, q.GetCmap().count);
	EXPECT_EQ(Argb(0, 255, 254, 253), Rgb(q.GetCmap().entries[0]));
}

// A noisy photograph-like picture (ramps and a sine plus noise) larger
// than one sorted run of the octree, with one transparent pixel; and a
// smaller second frame of other colours.
std::vector<uint32>
NoisyPicture(int32 w, int32 h, uint32 seed)
{
	std::vector<uint32> pixels(static_cast<size_t>(w) * h);
	for (int32 y = 0; y < h; y++) {
		for (int32 x = 0; x < w; x++) {
			seed = seed * 1664525u + 1013904223u;
			const int noise = static_cast<int>((seed >> 24) % 33) - 16;
			auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
			const int r = clamp(x * 255 / w + noise);
			const int g = clamp(static_cast<int>(127.5 + 127.5
				* std::sin(0.01 * x + 0.02 * y)) - noise);
			const int b = clamp(255 - y * 255 / h + noise / 2);
			pixels[static_cast<size_t>(y) * w + x] = Argb(255, r, g, b);
		}
	}
	pixels[pixels.size() / 3] = Argb(0, 12, 34, 56);
	return pixels;
}

// FNV-1a over the map, the frequencies and the indexes.
uint64
Fingerprint(const Quantizer& q, const std::vector<uint8>& indexes)
{
	uint64 hash = 14695981039346656037ull;
	auto add = [&hash](uint32 value) {
		for (int i = 0; i < 4; i++) {
			hash ^= (value >> (8 * i)) & 0xff;
			hash *= 1099511628211ull;
		}
	};
	const Quantizer::Cmap& map = q.GetCmap();
	add(static_cast<uint32>(map.count));
	add(static_cast<uint32>(map.transparent));
	for (int32 i = 0; i < map.count && i < _QUANTIZER_MAX_COLORS; i++) {
		add(Rgb(map.entries[i]));
		add(q.GetFrequencies()[i]);
	}
	for (uint8 index : indexes)
		add(index);
	return hash;
}

TEST(OctreeQuantizer, LargePicturesKeepTheirRecordedResult)
{
	// Palette, frequencies and indexes (plain and diffused) of a picture of
	// over a million pixels and a second frame, as recorded when the tree
	// still took its pixels one at a time: the tree is now built from
	// sorted runs and merged by one threshold, and must give the same.
	struct Case {
		int colors;
		bool transparent;
		int count;
		uint64 fingerprint;
	};
	const Case cases[] = {
		{256, false, 256, 0xddf64e90e3d3d6c0ull},
		{16, true, 16, 0x7ba46c8a7af61c82ull},
		{2, false, 2, 0x89724801eb4128e0ull},
	};
	const int32 w = 1100, h = 1000;
	std::vector<uint32> first = NoisyPicture(w, h, 5);
	std::vector<uint32> second = NoisyPicture(300, 200, 9);
	for (uint32& pixel : second)
		pixel ^= 0x00FF00FF;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.colors);
		OctreeQuantizer q(c.colors, w, h, 2);
		q.Submit(View(first, w, h), c.transparent);
		q.Submit(View(second, 300, 200), c.transparent);
		q.Reduce();
		std::vector<uint8> indexes(first.size() * 2);
		q.Quantize(View(first, w, h), Pixmap<uint8>(w, h, w, indexes.data()),
			Quantizer::kNoDither);
		q.Quantize(View(first, w, h), Pixmap<uint8>(w, h, w,
			indexes.data() + first.size()), Quantizer::kFloydSteinberg);
		EXPECT_EQ(c.count, q.GetCmap().count);
		EXPECT_EQ(c.fingerprint, Fingerprint(q, indexes));
	}
}

TEST(OctreeQuantizer, LoadedMapAnswersItsOwnEntries)
{
	OctreeQuantizer q(256, 0, 0, 0);
	const Quantizer::Cmap& windows = Quantizer::Cmap::GetCmap(1);
	q.SetCmap(windows);
	for (int i = 0; i < windows.count; i++) {
		const Color& c = windows.entries[i];
		EXPECT_EQ(Rgb(c), Rgb(windows.entries[q.QuantizePixel(c.r, c.g, c.b)]));
	}
}

TEST(QuantizerMapping, TransparentPixelsWithoutATransparentEntry)
{
	ThresholdQuantizer q(-1);
	std::vector<uint32> pixels = {Argb(0, 200, 200, 200), Argb(0, 10, 10, 10)};
	std::vector<uint8> indexes(2, 77);
	q.Quantize(View(pixels, 2, 1), View(indexes, 2, 1), Quantizer::kNoDither);
	EXPECT_EQ((std::vector<uint8>{1, 0}), indexes);

	ThresholdQuantizer withEntry(2);
	withEntry.Quantize(View(pixels, 2, 1), View(indexes, 2, 1),
		Quantizer::kNoDither);
	EXPECT_EQ((std::vector<uint8>{2, 2}), indexes);
}

TEST(QuantizerMapping, DiffusionPassesFiveSixteenthsDownANarrowPicture)
{
	// 100 maps to black: its error of 100 sends 500 / 16 = 31 down.
	struct Case {
		int below;
		uint8 expected;
	} cases[] = {{97, 1}, {96, 0}};
	for (const Case& c : cases) {
		ThresholdQuantizer q(-1);
		std::vector<uint32> pixels = {Argb(255, 100, 100, 100),
			Argb(255, c.below, c.below, c.below)};
		std::vector<uint8> indexes(2);
		q.Quantize(View(pixels, 1, 2), View(indexes, 1, 2),
			Quantizer::kFloydSteinberg);
		EXPECT_EQ(0, indexes[0]);
		EXPECT_EQ(c.expected, indexes[1]) << c.below;
	}
}

std::vector<uint32>
Greys(std::initializer_list<int> levels)
{
	std::vector<uint32> pixels;
	for (int level : levels)
		pixels.push_back(level < 0 ? Argb(0, 90, 90, 90)
			: Argb(255, level, level, level));
	return pixels;
}

TEST(QuantizerMapping, DiffusionRunsSerpentine)
{
	// Row 0 leaves errors of 39 and 19 (× 16: 629 and 315) below. Row 1
	// runs right to left: 110 + 19 is white, and its error of -126 sends
	// 7 × -126 to the left, where 130 + (629 - 882) / 16 is black. Left to
	// right would give white, then black.
	ThresholdQuantizer q(-1);
	std::vector<uint32> pixels = Greys({100, 0, 130, 110});
	std::vector<uint8> indexes(4);
	q.Quantize(View(pixels, 2, 2), View(indexes, 2, 2),
		Quantizer::kFloydSteinberg);
	EXPECT_EQ((std::vector<uint8>{0, 0, 0, 1}), indexes);
}

TEST(QuantizerMapping, ATransparentPixelStopsTheError)
{
	// 100 maps to black and sends 7 × 100 / 16 = 43 to its right. Through
	// an opaque 80 (123, black: error 123, 53 on) the last 100 turns white;
	// a transparent pixel takes the transparent index and passes nothing.
	struct Case {
		int middle;
		std::vector<uint8> expected;
	} cases[] = {{80, {0, 0, 1}}, {-1, {0, 2, 0}}};
	for (const Case& c : cases) {
		ThresholdQuantizer q(2);
		std::vector<uint32> row = Greys({100, c.middle, 100});
		std::vector<uint8> out(3);
		q.Quantize(View(row, 3, 1), View(out, 3, 1), Quantizer::kFloydSteinberg);
		EXPECT_EQ(c.expected, out) << c.middle;
	}
}

TEST(QuantizerMapping, InPlaceKeepsEachPixelsAlpha)
{
	InverseQuantizer q(42, 0, 0, 0);
	q.SetCmap(Quantizer::Cmap::GetCmap(0));
	std::vector<uint32> pixels = {Argb(0, 250, 250, 250), Argb(128, 10, 60, 100)};
	q.Quantize(View(pixels, 2, 1), Quantizer::kNoDither);
	EXPECT_EQ(Argb(0, 255, 255, 255), pixels[0]);
	EXPECT_EQ(Argb(128, 0, 51, 102), pixels[1]);
}

TEST(NeuralNetQuantizer, FewPixelsKeepTheGreyRamp)
{
	NeuralNetQuantizer q(16, 9, 9, 1);
	std::vector<uint32> pixels(81, Argb(255, 255, 0, 0));
	q.Submit(View(pixels, 9, 9), false);
	q.Reduce();
	const Quantizer::Cmap& map = q.GetCmap();
	ASSERT_EQ(15, map.count);
	for (int i = 0; i < 15; i++) {
		int level = ((i << 12) / 15) >> 4;
		EXPECT_EQ(Argb(0, level, level, level), Rgb(map.entries[i])) << i;
	}
}

TEST(NeuralNetQuantizer, LearnsTheColoursOfAPicture)
{
	const uint32 colours[] = {Argb(255, 220, 30, 30), Argb(255, 30, 200, 40),
		Argb(255, 20, 40, 210), Argb(255, 240, 240, 240)};
	std::vector<uint32> pixels;
	for (int i = 0; i < 200 * 200; i++)
		pixels.push_back(colours[(i / 7 + i / 200) % 4]);
	pixels[5] = Argb(0, 1, 2, 3);
	NeuralNetQuantizer q(64, 200, 200, 1);
	q.Submit(View(pixels, 200, 200), false);
	q.Reduce();
	EXPECT_EQ(63, q.GetCmap().transparent);
	EXPECT_EQ(Argb(0, 1, 2, 3), Rgb(q.GetCmap().entries[63]));
	for (uint32 colour : colours) {
		int r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
		int index = q.QuantizePixel(r, g, b);
		ASSERT_LT(index, 63);
		EXPECT_LE(Quantizer::RGBDistance(r, g, b, q.GetCmap().entries[index]), 48)
			<< std::hex << colour;
	}
}

TEST(ColorReduce, QuickCheckGivesAnExactPaletteOrNothing)
{
	std::vector<unsigned char> rgb;
	for (int i = 0; i < 257; i++) {
		rgb.push_back(static_cast<unsigned char>(i & 0xff));
		rgb.push_back(static_cast<unsigned char>(i >> 8));
		rgb.push_back(7);
	}
	std::vector<unsigned char> out(257), r(256), g(256), b(256);
	EXPECT_EQ(0, quick_check(rgb.data(), 257, 1, out.data(), r.data(), g.data(),
		b.data(), 256));
	EXPECT_EQ(0, quick_check(rgb.data(), 257, 1, out.data(), r.data(), g.data(),
		b.data(), 1000));

	// Four pixels of three colours, indexes in ascending colour value.
	unsigned char few[] = {9, 9, 9, 1, 2, 3, 9, 9, 9, 200, 0, 0};
	ASSERT_EQ(1, quick_check(few, 2, 2, out.data(), r.data(), g.data(), b.data(),
		256));
	EXPECT_EQ(1, out[0]);
	EXPECT_EQ(0, out[1]);
	EXPECT_EQ(1, out[2]);
	EXPECT_EQ(2, out[3]);
	EXPECT_EQ(1, r[0]);
	EXPECT_EQ(2, g[0]);
	EXPECT_EQ(3, b[0]);
	EXPECT_EQ(200, r[2]);
}

TEST(ColorReduce, Conv24to8DropsBitsThenFallsBackToTheFixedPalette)
{
	std::vector<uint32> few = {Argb(255, 10, 20, 30), 0, Argb(255, 10, 20, 30),
		Argb(255, 1, 1, 1)};
	const std::vector<uint32> kept = few;
	std::vector<unsigned char> out(4), r(256), g(256), b(256);
	int transparent = 99;
	EXPECT_EQ(0, Conv24to8(reinterpret_cast<unsigned char*>(few.data()), 2, 2,
		out.data(), r.data(), g.data(), b.data(), 0, &transparent));
	EXPECT_EQ(kept, few) << "the input is left as it was";
	EXPECT_EQ((std::vector<unsigned char>{0, 1, 0, 2}), out);
	EXPECT_EQ(1, transparent);
	EXPECT_EQ(10, r[0]);
	EXPECT_EQ(30, b[0]);
	EXPECT_EQ(0, r[3]);

	// Every colour with distinct top two bits and alphas: more than 256
	// values even at 2 bits, so the 3-3-2 palette is used.
	std::vector<uint32> many;
	for (int i = 0; i < 1024; i++)
		many.push_back(Argb((i >> 2) & 0xff, (i & 3) << 6, ((i >> 2) & 3) << 6,
			((i >> 4) & 3) << 6));
	std::vector<unsigned char> indexes(many.size());
	Conv24to8(reinterpret_cast<unsigned char*>(many.data()), 32, 32,
		indexes.data(), r.data(), g.data(), b.data(), 0, &transparent);
	EXPECT_EQ(-1, transparent);
	EXPECT_EQ(255, r[0xE0]);
	EXPECT_EQ(255, g[0x1C]);
	EXPECT_EQ(255, b[0x03]);
	EXPECT_EQ(0, r[0x1F]);
	EXPECT_EQ(36, r[0x20]);	// (32 × 255 + 112) / 224
	EXPECT_EQ(0, indexes[0]);	// black, with nothing diffused yet
}

}	// namespace
