// Golden-image checks for the rendering engine's tests: compares rendered
// pixels with an image kept under editor/engine/tests/data/, or writes that image
// instead when the environment variable UPDATE_GOLDEN is "1" (run the test
// once that way after an intended change and review the new files).
//
// Golden files are PAM images (a "P7" text header, then width × height
// tuples of red, green, blue, alpha bytes, rows top to bottom): lossless,
// without dependencies, and readable by common image viewers. On a mismatch
// the rendered image is written to the temporary directory as
// "<name>.actual.pam" so it can be looked at.
//
// Use:
//   EXPECT_TRUE(golden::CompareBitmap(bitmap, rect, "ellipse-aa.pam"));
//   EXPECT_TRUE(golden::CompareBGRA(pixels, width, height, stride,
//       "screen.pam", {1, 0}));
#ifndef GOLDEN_IMAGE_H
#define GOLDEN_IMAGE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QVBitmap.h"

namespace golden {

// How far a rendering may stray from its golden image: each channel of a
// pixel may differ by `channel`, and at most `pixels` pixels may exceed that.
struct Tolerance {
	int channel = 0;
	int pixels = 0;
};

// An RGBA image, rows top to bottom, 4 bytes a pixel.
struct Image {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;
};

// The folder of golden files: editor/engine/tests/data beside this header.
inline std::filesystem::path
DataDirectory()
{
	return std::filesystem::path(__FILE__).parent_path() / "data";
}

inline bool
UpdateRequested()
{
	const char* value = std::getenv("UPDATE_GOLDEN");
	return value != nullptr && std::strcmp(value, "1") == 0;
}

inline bool
WritePam(const std::filesystem::path& path, const Image& image)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	if (!out)
		return false;
	out << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
		<< "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
	out.write(reinterpret_cast<const char*>(image.rgba.data()),
		static_cast<std::streamsize>(image.rgba.size()));
	return static_cast<bool>(out);
}

// Reads a PAM file with DEPTH 4 and MAXVAL 255; false for anything else or
// a short file.
inline bool
ReadPam(const std::filesystem::path& path, Image& image)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::string line;
	if (!std::getline(in, line) || line != "P7")
		return false;
	int width = -1;
	int height = -1;
	int depth = -1;
	int maxval = -1;
	while (std::getline(in, line)) {
		if (line == "ENDHDR")
			break;
		std::istringstream fields(line);
		std::string key;
		fields >> key;
		if (key == "WIDTH")
			fields >> width;
		else if (key == "HEIGHT")
			fields >> height;
		else if (key == "DEPTH")
			fields >> depth;
		else if (key == "MAXVAL")
			fields >> maxval;
	}
	if (line != "ENDHDR" || width < 0 || height < 0 || depth != 4
		|| maxval != 255 || width > 1 << 15 || height > 1 << 15)
		return false;
	image.width = width;
	image.height = height;
	image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
	in.read(reinterpret_cast<char*>(image.rgba.data()),
		static_cast<std::streamsize>(image.rgba.size()));
	return in.gcount() == static_cast<std::streamsize>(image.rgba.size());
}

// Converts rows of B, G, R, A bytes (the platform's 32-bit layout) with the
// given stride in bytes to an RGBA image.
inline Image
FromBGRA(const void* pixels, int width, int height, size_t stride)
{
	Image image;
	image.width = width;
	image.height = height;
	image.rgba.resize(static_cast<size_t>(width) * height * 4);
	const uint8_t* rows = static_cast<const uint8_t*>(pixels);
	for (int y = 0; y < height; y++) {
		const uint8_t* source = rows + y * stride;
		uint8_t* target = image.rgba.data() + static_cast<size_t>(y) * width * 4;
		for (int x = 0; x < width; x++) {
			target[4 * x + 0] = source[4 * x + 2];
			target[4 * x + 1] = source[4 * x + 1];
			target[4 * x + 2] = source[4 * x + 0];
			target[4 * x + 3] = source[4 * x + 3];
		}
	}
	return image;
}

// Compares an image with the golden file `name` (a path relative to the
// data folder), or writes the file when an update is requested.
inline ::testing::AssertionResult
CompareImage(const Image& actual, const std::string& name,
	Tolerance tolerance = Tolerance())
{
	const std::filesystem::path path = DataDirectory() / name;
	if (UpdateRequested()) {
		std::error_code ignored;
		std::filesystem::create_directories(path.parent_path(), ignored);
		if (!WritePam(path, actual))
			return ::testing::AssertionFailure() << "cannot write " << path;
		return ::testing::AssertionSuccess();
	}

	Image expected;
	if (!ReadPam(path, expected)) {
		return ::testing::AssertionFailure() << "no readable golden image "
			<< path << " (run with UPDATE_GOLDEN=1 to create it)";
	}

	std::ostringstream why;
	bool same = false;
	if (expected.width != actual.width || expected.height != actual.height) {
		why << "size " << actual.width << " x " << actual.height
			<< ", golden " << expected.width << " x " << expected.height;
	} else {
		int over = 0;
		int worst = 0;
		int firstX = -1;
		int firstY = -1;
		for (size_t i = 0; i < actual.rgba.size(); i += 4) {
			int pixelWorst = 0;
			for (size_t c = 0; c < 4; c++) {
				int d = std::abs(int(actual.rgba[i + c])
					- int(expected.rgba[i + c]));
				if (d > pixelWorst)
					pixelWorst = d;
			}
			if (pixelWorst > worst)
				worst = pixelWorst;
			if (pixelWorst > tolerance.channel) {
				if (over == 0) {
					firstX = int(i / 4) % actual.width;
					firstY = int(i / 4) / actual.width;
				}
				over++;
			}
		}
		same = over <= tolerance.pixels;
		why << over << " pixels differ by more than " << tolerance.channel
			<< " (largest difference " << worst << ", first at " << firstX
			<< ", " << firstY << ")";
	}
	if (same)
		return ::testing::AssertionSuccess();

	std::filesystem::path actualPath = std::filesystem::temp_directory_path()
		/ (std::filesystem::path(name).filename().string() + ".actual.pam");
	WritePam(actualPath, actual);
	return ::testing::AssertionFailure() << name << ": " << why.str()
		<< "; rendering written to " << actualPath;
}

inline ::testing::AssertionResult
CompareBGRA(const void* pixels, int width, int height, size_t stride,
	const std::string& name, Tolerance tolerance = Tolerance())
{
	return CompareImage(FromBGRA(pixels, width, height, stride), name,
		tolerance);
}

// Reads the pixels of `rect` (document coordinates, inclusive) from an RGBA
// bitmap; pixels without stored blocks read as transparent black.
inline Image
FromBitmap(QVBitmap& bitmap, QVRect<int32> rect)
{
	const int width = rect.PixelWidth();
	const int height = rect.PixelHeight();
	std::vector<uint32> row(width > 0 ? width : 1);
	std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
	for (int y = 0; y < height; y++) {
		bitmap.GetLineAt(rect.top + y, rect.left, rect.right, false,
			row.data());
		std::memcpy(bgra.data() + static_cast<size_t>(y) * width * 4,
			row.data(), static_cast<size_t>(width) * 4);
	}
	return FromBGRA(bgra.data(), width, height, static_cast<size_t>(width) * 4);
}

inline ::testing::AssertionResult
CompareBitmap(QVBitmap& bitmap, QVRect<int32> rect, const std::string& name,
	Tolerance tolerance = Tolerance())
{
	return CompareImage(FromBitmap(bitmap, rect), name, tolerance);
}

}	// namespace golden

#endif
