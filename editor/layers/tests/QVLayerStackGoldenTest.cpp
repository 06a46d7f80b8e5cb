// A 200 × 200 stack of layers composed by a test root, compared with its
// golden picture: a user layer with an outer shadow holding an opaque square,
// a square at half opacity, a square merged with Multiply and a square
// through an inverting filter.
//
// The golden file is a PAM image (a "P7" text header, then red, green, blue
// and alpha bytes, rows top to bottom). Run the test with UPDATE_GOLDEN=1
// after an intended change to write it anew, and look at it; on a mismatch
// the rendering is written to the temporary folder as stack.actual.pam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "QVCacheLayer.h"
#include "QVEnvelopInt32.h"
#include "QVUserLayer.h"

using layer_test::PaintLayer;
using layer_test::RecordingFilter;
using layer_test::TestRoot;

namespace {

constexpr int32 kSize = 200;

std::vector<uint8> ToRGBA(TestRoot& root)
{
	std::vector<uint8> rgba;
	rgba.reserve(size_t(kSize) * kSize * 4);
	std::vector<uint32> row(kSize);
	for (int32 y = 0; y < kSize; y++) {
		root.Buffer()->GetLineAt(y, 0, kSize - 1, false, row.data());
		for (uint32 pixel : row) {
			rgba.push_back(uint8(pixel >> 16));
			rgba.push_back(uint8(pixel >> 8));
			rgba.push_back(uint8(pixel));
			rgba.push_back(uint8(pixel >> 24));
		}
	}
	return rgba;
}

void
WritePam(const std::filesystem::path& path, const std::vector<uint8>& rgba)
{
	std::ofstream out(path, std::ios::binary);
	out << "P7\nWIDTH " << kSize << "\nHEIGHT " << kSize
		<< "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
	out.write(reinterpret_cast<const char*>(rgba.data()),
		std::streamsize(rgba.size()));
}

// The pixels of a PAM file of the test's size, or nothing.
std::vector<uint8>
ReadPam(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::string line;
	int width = 0, height = 0;
	while (std::getline(in, line) && line != "ENDHDR") {
		std::istringstream words(line);
		std::string key;
		words >> key;
		if (key == "WIDTH")
			words >> width;
		else if (key == "HEIGHT")
			words >> height;
	}
	if (width != kSize || height != kSize)
		return {};
	std::vector<uint8> rgba(size_t(kSize) * kSize * 4);
	in.read(reinterpret_cast<char*>(rgba.data()), std::streamsize(rgba.size()));
	if (in.gcount() != std::streamsize(rgba.size()))
		return {};
	return rgba;
}


TEST(QVLayerStackGoldenTest, StackEqualsItsGolden)
{
	TestRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Stack");
	root.AddChild(user, false);
	user->SetProcessMask(QV_EFFECT_OUTER_SHADOW);
	user->SetOuterShadowParam(4.0f, 6, 6, 256, 0xff000000);

	user->AddChild(new PaintLayer(3, QVRect<int32>(20, 20, 119, 119),
		0xffd02020), false);

	QVCacheLayer* half = new QVCacheLayer(4, (QVEnvelopInt32*)nullptr);
	half->AddChild(new PaintLayer(5, QVRect<int32>(60, 60, 159, 159),
		0xff20c040), false);
	user->AddChild(half, false);
	half->SetGlobalAlpha(128);

	QVCacheLayer* multiply = new QVCacheLayer(6, (QVEnvelopInt32*)nullptr);
	multiply->AddChild(new PaintLayer(7, QVRect<int32>(100, 30, 179, 89),
		0xffffe040), false);
	user->AddChild(multiply, false);
	multiply->SetMergeMethod(1, nullptr);

	QVCacheLayer* filtered = new QVCacheLayer(8, (QVEnvelopInt32*)nullptr);
	filtered->AddChild(new PaintLayer(9, QVRect<int32>(30, 130, 79, 179),
		0xff3050e0), false);
	user->AddChild(filtered, false);
	filtered->AddFilter(new RecordingFilter());

	user->SetEffectEnable(true);
	root.BeginInvalidate();
	user->InvalidateLayer(user->Frame(), true, qv_origin_all_below());
	root.EndInvalidate();
	ASSERT_TRUE(user->IsSingle());
	root.ComposeLayers(QVRect<int32>(0, 0, kSize - 1, kSize - 1), 0);

	// A few pixels by hand, then the whole picture.
	EXPECT_EQ(0xffd02020u, root.PixelAt(30, 30));
	EXPECT_EQ(0xffcfaf1fu, root.PixelAt(55, 150));	// inverted by the filter
	EXPECT_EQ(0u, root.PixelAt(5, 5));
	EXPECT_NE(0u, root.PixelAt(163, 163) >> 24);	// the shadow

	std::vector<uint8> actual = ToRGBA(root);
	std::filesystem::path golden
		= std::filesystem::path(LAYER_TEST_DATA) / "stack.pam";
	const char* update = std::getenv("UPDATE_GOLDEN");
	if (update != nullptr && strcmp(update, "1") == 0) {
		WritePam(golden, actual);
		return;
	}
	std::vector<uint8> expected = ReadPam(golden);
	ASSERT_FALSE(expected.empty()) << "missing or unreadable " << golden;
	if (expected != actual) {
		WritePam(std::filesystem::temp_directory_path() / "stack.actual.pam",
			actual);
		ADD_FAILURE() << "the stack differs from " << golden;
	}
}

}	// namespace
