// Composition modes: exact results of the kernels, the agreement of the
// three kernel families, the two numberings and their checked accessors.
#include <cstdlib>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "QVMerge.h"

namespace {

// Pixels written as (alpha, red, green, blue).
constexpr uint32 MergeArgb(uint32 a, uint32 r, uint32 g, uint32 b)
{
	return a << 24 | r << 16 | g << 8 | b;
}

struct pixel_case {
	const char* what;
	int32 mode;
	uint32 source;
	uint32 dest;
	uint32 opacity;
	uint32 expected;
};

// Names the case in test listings.
void PrintTo(const pixel_case& c, std::ostream* os)
{
	*os << c.what;
}

class MergePixelCases : public testing::TestWithParam<pixel_case> {};

// The pixel kernel gives the result; the row kernel (Erase and Alpha Mask
// excepted, which differ by design) and the colour kernel agree with it.
TEST_P(MergePixelCases, KernelsGiveTheResult)
{
	const pixel_case& c = GetParam();
	EXPECT_EQ(QVMerge::hash_pixel_func[c.mode](c.dest, c.source, c.opacity),
		c.expected) << c.what;

	uint32 row[3] = {c.dest, c.dest, c.dest};
	uint32 src[3] = {c.source, c.source, c.source};
	if (c.mode != QV_MODE_ALPHA_MASK) {
		QVMerge::hash_array_func[c.mode](row, src, c.opacity, 3);
		for (uint32 p : row)
			EXPECT_EQ(p, c.expected) << c.what << " (row kernel)";
	}
	uint32 run[3] = {c.dest, c.dest, c.dest};
	QVMerge::hash_color_func[c.mode](run, c.source, c.opacity, 3);
	for (uint32 p : run)
		EXPECT_EQ(p, c.expected) << c.what << " (colour kernel)";
}

const pixel_case kPixelCases[] = {
	{"half white over black", QV_MODE_NORMAL, MergeArgb(128, 255, 255, 255),
		MergeArgb(255, 0, 0, 0), 255, MergeArgb(255, 127, 127, 127)},
	{"half white over transparent", QV_MODE_NORMAL, MergeArgb(128, 255, 255, 255),
		MergeArgb(0, 18, 52, 86), 255, MergeArgb(128, 255, 255, 255)},
	{"half white over transparent, opacity 128", QV_MODE_NORMAL,
		MergeArgb(128, 255, 255, 255), MergeArgb(0, 18, 52, 86), 128,
		MergeArgb(64, 255, 255, 255)},
	{"half white over white loses a little", QV_MODE_NORMAL,
		MergeArgb(128, 255, 255, 255), MergeArgb(255, 255, 255, 255), 255,
		MergeArgb(255, 254, 254, 254)},
	{"half blue over half red", QV_MODE_NORMAL, MergeArgb(128, 0, 0, 255),
		MergeArgb(128, 255, 0, 0), 255, MergeArgb(191, 84, 0, 170)},
	{"transparent source", QV_MODE_NORMAL, MergeArgb(0, 1, 2, 3),
		MergeArgb(77, 10, 20, 30), 255, MergeArgb(77, 10, 20, 30)},
	{"opaque source", QV_MODE_NORMAL, MergeArgb(255, 1, 2, 3),
		MergeArgb(77, 10, 20, 30), 255, MergeArgb(255, 1, 2, 3)},
	{"filter composes like normal", QV_MODE_FILTER, MergeArgb(128, 0, 0, 255),
		MergeArgb(128, 255, 0, 0), 255, MergeArgb(191, 84, 0, 170)},
	{"add saturates", QV_MODE_ADD, MergeArgb(255, 128, 128, 128),
		MergeArgb(255, 128, 128, 128), 255, MergeArgb(255, 255, 255, 255)},
	{"multiply", QV_MODE_MULTIPLY, MergeArgb(255, 128, 128, 128),
		MergeArgb(255, 128, 128, 128), 255, MergeArgb(255, 64, 64, 64)},
	{"multiply onto half-transparent", QV_MODE_MULTIPLY,
		MergeArgb(255, 128, 128, 128), MergeArgb(128, 128, 128, 128), 255,
		MergeArgb(255, 95, 95, 95)},
	{"blend with transparent source", QV_MODE_SCREEN, MergeArgb(0, 200, 0, 0),
		MergeArgb(99, 1, 2, 3), 255, MergeArgb(99, 1, 2, 3)},
	{"blend onto transparent", QV_MODE_DIFFERENCE, MergeArgb(200, 9, 8, 7),
		MergeArgb(0, 1, 2, 3), 128, MergeArgb(100, 9, 8, 7)},
	{"replace hue yellow onto red", QV_MODE_REPLACE_HUE,
		MergeArgb(255, 255, 255, 0), MergeArgb(255, 255, 0, 0), 255,
		MergeArgb(255, 255, 255, 0)},
	{"replace hue green onto red", QV_MODE_REPLACE_HUE, MergeArgb(255, 0, 255, 0),
		MergeArgb(255, 255, 0, 0), 255, MergeArgb(255, 0, 255, 0)},
	{"replace hue grey onto red", QV_MODE_REPLACE_HUE,
		MergeArgb(255, 128, 128, 128), MergeArgb(255, 255, 0, 0), 255,
		MergeArgb(255, 255, 0, 255)},
	{"replace color onto transparent", QV_MODE_REPLACE_COLOR,
		MergeArgb(60, 10, 20, 30), MergeArgb(0, 0, 0, 0), 255, MergeArgb(60, 10, 20, 30)},
	{"overlay onto transparent", QV_MODE_OVERLAY, MergeArgb(128, 255, 255, 255),
		MergeArgb(0, 0, 0, 0), 255, MergeArgb(255, 128, 128, 128)},
	{"copy ignores alpha", QV_MODE_COPY, MergeArgb(0, 1, 2, 3),
		MergeArgb(255, 9, 9, 9), 17, MergeArgb(0, 1, 2, 3)},
	{"over keeps a transparent source out", QV_MODE_OVER, MergeArgb(0, 1, 2, 3),
		MergeArgb(255, 9, 9, 9), 255, MergeArgb(255, 9, 9, 9)},
	{"over replaces without mixing", QV_MODE_OVER, MergeArgb(10, 1, 2, 3),
		MergeArgb(255, 9, 9, 9), 255, MergeArgb(10, 1, 2, 3)},
	{"alpha mask blends by exclusive-or", QV_MODE_ALPHA_MASK,
		MergeArgb(255, 0xF0, 0x0F, 0xFF), MergeArgb(255, 0x0F, 0x0F, 0x00), 255,
		MergeArgb(255, 0xFF, 0x00, 0xFF)},
};

INSTANTIATE_TEST_SUITE_P(Merge, MergePixelCases, testing::ValuesIn(kPixelCases));

TEST(MergeTest, EraseKernels)
{
	const uint32 source = MergeArgb(128, 0, 0, 0);
	const uint32 white = MergeArgb(255, 255, 255, 255);
	EXPECT_EQ(qv_pixel_erase(white, source, 255), MergeArgb(127, 255, 255, 255));
	// The pixel kernel ignores the opacity; the others scale by it.
	EXPECT_EQ(qv_pixel_erase(white, source, 0), MergeArgb(127, 255, 255, 255));
	uint32 row[2] = {white, white};
	uint32 src[2] = {source, MergeArgb(0, 1, 1, 1)};
	qv_array_erase(row, src, 255, 2);
	EXPECT_EQ(row[0], MergeArgb(127, 255, 255, 255));
	EXPECT_EQ(row[1], white);
	uint32 run[1] = {white};
	qv_color_erase(run, source, 255, 1);
	EXPECT_EQ(run[0], MergeArgb(127, 255, 255, 255));
	run[0] = white;
	qv_color_erase(run, source, 0, 1);
	EXPECT_EQ(run[0], white);
}

TEST(MergeTest, AlphaMaskRowKernel)
{
	uint32 row[3] = {MergeArgb(255, 18, 52, 86), MergeArgb(255, 18, 52, 86),
		MergeArgb(0, 18, 52, 86)};
	uint32 src[3] = {MergeArgb(128, 0, 0, 0), MergeArgb(0, 0, 0, 0), MergeArgb(255, 0, 0, 0)};
	qv_array_alphamask(row, src, 255, 3);
	EXPECT_EQ(row[0], MergeArgb(128, 18, 52, 86));
	EXPECT_EQ(row[1], 0u);
	EXPECT_EQ(row[2], 0u);
}

TEST(MergeTest, DissolveDrawsOneValuePerPixel)
{
	const uint32 dest = MergeArgb(255, 1, 2, 3);
	// Opacity 0 never changes the destination but still draws.
	std::srand(7);
	for (int i = 0; i < 3; i++)
		std::rand();
	const int expectedNext = std::rand();
	std::srand(7);
	uint32 row[3] = {dest, dest, dest};
	qv_color_dissolve(row, MergeArgb(255, 9, 9, 9), 0, 3);
	for (uint32 p : row)
		EXPECT_EQ(p, dest);
	EXPECT_EQ(std::rand(), expectedNext);

	// Full alpha at full opacity copies without drawing.
	std::srand(11);
	const int first = std::rand();
	std::srand(11);
	EXPECT_EQ(qv_pixel_dissolve(dest, MergeArgb(255, 9, 9, 9), 255),
		MergeArgb(255, 9, 9, 9));
	EXPECT_EQ(std::rand(), first);

	// Partial alpha takes the source (made opaque) or keeps the destination.
	for (int i = 0; i < 50; i++) {
		const uint32 p = qv_pixel_dissolve(dest, MergeArgb(128, 9, 9, 9), 255);
		EXPECT_TRUE(p == dest || p == MergeArgb(255, 9, 9, 9));
	}
}

TEST(MergeTest, CountOfZeroChangesNothing)
{
	uint32 row[1] = {MergeArgb(1, 2, 3, 4)};
	uint32 src[1] = {MergeArgb(255, 0, 0, 0)};
	for (int32 mode = 0; mode < QV_MODE_COUNT; mode++) {
		QVMerge::hash_color_func[mode](row, MergeArgb(255, 9, 9, 9), 255, 0);
		QVMerge::hash_array_func[mode](row, src, 255, 0);
		QVMerge::hash_color_func[mode](row, MergeArgb(255, 9, 9, 9), 255, -5);
		QVMerge::hash_array_func[mode](row, src, 255, -5);
		EXPECT_EQ(row[0], MergeArgb(1, 2, 3, 4)) << QVMerge::Label(mode);
	}
}

// The row and colour kernels of Normal and the blend modes take vector
// paths for groups of pixels that need no division; they must agree with
// the pixel kernel on every mix of alphas, at every position of a run and
// for runs of every length.
void check_vector_paths()
{
	const uint32 alphas[] = {0, 1, 64, 128, 254, 255};
	std::vector<uint32> dest, source;
	uint32 seed = 12345;
	auto next = [&seed]() { seed = seed * 1103515245u + 12345u;
		return seed >> 8; };
	// Runs of one kind of pixel pair (as images have them) and mixed runs.
	for (uint32 da : alphas) {
		for (uint32 sa : alphas) {
			for (int k = 0; k < 11; k++) {
				dest.push_back(da << 24 | (next() & 0xFFFFFF));
				source.push_back(sa << 24 | (next() & 0xFFFFFF));
			}
		}
	}
	for (int k = 0; k < 200; k++) {
		dest.push_back(alphas[next() % 6] << 24 | (next() & 0xFFFFFF));
		source.push_back(alphas[next() % 6] << 24 | (next() & 0xFFFFFF));
	}
	const int32 modes[] = {QV_MODE_NORMAL, QV_MODE_MULTIPLY, QV_MODE_SCREEN,
		QV_MODE_ADD, QV_MODE_SUBTRACT, QV_MODE_DARKEST, QV_MODE_LIGHTEST,
		QV_MODE_DIFFERENCE, QV_MODE_AVERAGE, QV_MODE_INVERT, QV_MODE_XOR_MASK,
		QV_MODE_FILTER, QV_MODE_REPLACE_HUE, QV_MODE_OVERLAY};
	for (int32 mode : modes) {
		const qv_pixel_func pixelFunc = QVMerge::hash_pixel_func[mode];
		for (uint32 opacity : {255u, 200u, 0u}) {
			for (size_t offset = 0; offset < 9; offset++) {
				std::vector<uint32> row(dest.begin() + offset, dest.end());
				const int32 count = int32(row.size()) - int32(offset % 3);
				QVMerge::hash_array_func[mode](row.data(),
					source.data() + offset, opacity, count);
				for (int32 i = 0; i < count; i++) {
					ASSERT_EQ(row[i], pixelFunc(dest[offset + i],
						source[offset + i], opacity))
						<< QVMerge::Label(mode) << " at " << i;
				}
			}
			for (uint32 colorAlpha : alphas) {
				const uint32 color = colorAlpha << 24 | 0x3C80E1u;
				std::vector<uint32> run(dest.begin() + 3, dest.end());
				QVMerge::hash_color_func[mode](run.data(), color, opacity,
					int32(run.size()));
				for (size_t i = 0; i < run.size(); i++) {
					ASSERT_EQ(run[i], pixelFunc(dest[3 + i], color, opacity))
						<< QVMerge::Label(mode) << " colour at " << i;
				}
			}
		}
	}
}

// Colour runs of every length up to two groups and a half, over opaque
// pixels and over pixels of every kind, with a colour of every kind: the
// last pixels of a run, fewer than a group, take paths of their own.
void check_colour_run_ends()
{
	const uint32 alphas[] = {0, 1, 128, 254, 255};
	uint32 seed = 777;
	auto next = [&seed]() { seed = seed * 1103515245u + 12345u;
		return seed >> 8; };
	for (bool opaque : {true, false}) {
		std::vector<uint32> dest(21);
		for (uint32& pixel : dest) {
			const uint32 alpha = opaque ? 255u : alphas[next() % 5];
			pixel = alpha << 24 | (next() & 0xFFFFFF);
		}
		for (int32 mode : {QV_MODE_NORMAL, QV_MODE_MULTIPLY}) {
			const qv_pixel_func pixelFunc = QVMerge::hash_pixel_func[mode];
			for (uint32 colorAlpha : alphas) {
				const uint32 color = colorAlpha << 24 | 0x5A1FC3u;
				for (int32 count = 0; count <= 20; count++) {
					// A guard pixel after the run must stay as it is.
					std::vector<uint32> run(dest.begin(),
						dest.begin() + count + 1);
					QVMerge::hash_color_func[mode](run.data(), color, 255,
						count);
					for (int32 i = 0; i < count; i++) {
						ASSERT_EQ(run[i], pixelFunc(dest[i], color, 255))
							<< QVMerge::Label(mode) << " length " << count
							<< " at " << i;
					}
					ASSERT_EQ(run[count], dest[count]) << "past " << count;
				}
			}
		}
	}
}

TEST(MergeTest, VectorPathsAgreeWithPixelKernel)
{
	check_vector_paths();
	check_colour_run_ends();
}

#if defined(__x86_64__) || defined(__i386__)
}	// namespace
namespace qv_merge_detail {
extern bool g_use_avx2;
}
namespace {

// The same with the eight-pixel paths turned off, so that the four-pixel
// ones that other processors take are checked here too.
TEST(MergeTest, FourPixelPathsAgreeWithPixelKernel)
{
	const bool saved = qv_merge_detail::g_use_avx2;
	qv_merge_detail::g_use_avx2 = false;
	check_vector_paths();
	check_colour_run_ends();
	qv_merge_detail::g_use_avx2 = saved;
}
#endif

TEST(MergeTest, TablesInBothNumberings)
{
	EXPECT_STREQ(QVMerge::composition_label[QV_MODE_ALPHA_MASK], "Alpha Mask");
	EXPECT_STREQ(QVMerge::composition_label[QV_MODE_OVER], "Over");
	EXPECT_STREQ(qv_composition_label[17], "Copy");
	EXPECT_STREQ(qv_composition_label[18], "Over");
	EXPECT_STREQ(qv_composition_label[20], "Overlay");
	EXPECT_EQ(hash_pixel_func[17], qv_pixel_copy);
	EXPECT_EQ(hash_array_func[18], qv_array_over);
	EXPECT_EQ(hash_color_func[16], qv_color_xormask);
	for (int32 mode = 0; mode < QV_MODE_COUNT; mode++) {
		EXPECT_EQ(QVMerge::merge_destructive[mode],
			mode == QV_MODE_ALPHA_MASK || mode == QV_MODE_COPY);
		if (mode == QV_MODE_ALPHA_MASK)
			continue;
		const int32 earlier = QVMerge::ToEarlier(mode);
		EXPECT_EQ(QVMerge::FromEarlier(earlier), mode);
		EXPECT_STREQ(qv_composition_label[earlier],
			QVMerge::composition_label[mode]);
		EXPECT_EQ(hash_array_func[earlier], QVMerge::hash_array_func[mode]);
	}
}

// Mode numbers read from documents go through the checked accessors: an
// unknown number answers Normal's entry.
TEST(MergeTest, UnknownModesFallBackToNormal)
{
	for (int32 bad : {-1, 22, 1000, INT32_MIN}) {
		EXPECT_STREQ(QVMerge::Label(bad), "Normal");
		EXPECT_FALSE(QVMerge::Destructive(bad));
		EXPECT_EQ(QVMerge::PixelFunc(bad), qv_pixel_alpha_compose);
		EXPECT_EQ(QVMerge::ColorFunc(bad), qv_color_alpha_compose);
		EXPECT_EQ(QVMerge::ArrayFunc(bad), qv_array_alpha_compose);
		EXPECT_EQ(QVMerge::FromEarlier(bad), QV_MODE_NORMAL);
	}
	for (int32 bad : {-1, 21, 99}) {
		EXPECT_STREQ(QVMerge::EarlierLabel(bad), "Normal");
		EXPECT_EQ(QVMerge::EarlierArrayFunc(bad), qv_array_alpha_compose);
		EXPECT_EQ(QVMerge::EarlierPixelFunc(bad), qv_pixel_alpha_compose);
		EXPECT_EQ(QVMerge::EarlierColorFunc(bad), qv_color_alpha_compose);
	}
	EXPECT_EQ(QVMerge::EarlierArrayFunc(17), qv_array_copy);
	EXPECT_EQ(QVMerge::ArrayFunc(QV_MODE_ALPHA_MASK), qv_array_alphamask);
	EXPECT_EQ(QVMerge::ToEarlier(QV_MODE_ALPHA_MASK), 0);
}

}	// namespace
