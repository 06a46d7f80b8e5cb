// The image handlers on a 4000 × 3000 photo-like picture (smooth ramps plus
// noise): PNG (8-bit RGBA) and JPEG (quality 90) written and read through
// the handlers' Write and Read, against libpng and libjpeg called directly
// with the same settings (default compression level and filters, the same
// flush interval; quality 90; RGB output with the floating-point inverse
// DCT); and the still GIF writer (octree, 256 colours, with and without
// dithering) against MagickCore quantizing to 256 colours and writing a GIF
// to memory (one thread, the picture made outside the timing). Each
// benchmark reports the size of what it wrote ("bytes"); the GIF pairs also
// report the mean squared error of their result against the picture ("mse",
// per channel), ours from the file read back, MagickCore's from its
// quantized image.
// links: vellumiximage PkgConfig::MAGICKCORE PNG::PNG JPEG::JPEG
#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <png.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JpegFile.h"
#include "PathMapping.h"
#include "QVGifIO.h"
#include "QVJpegIO.h"
#include "QVMessage.h"
#include "QVPngIO.h"
#include "QVRaster.h"

namespace {

constexpr int32 kWidth = 4000;
constexpr int32 kHeight = 3000;

// The picture, and a scratch virtual root for the files, removed at exit.
struct Fixture {
	QVRaster* raster;
	std::string root;

	Fixture()
	{
		char folder[] = "/tmp/vellumix-image-bench-XXXXXX";
		root = mkdtemp(folder);
		PathMapping::SetRootForTesting(root.c_str());
		mkdir((root + "/boot").c_str(), 0755);
		raster = new QVRaster(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1),
			nullptr, QV_RGBA_COLOR_SPACE, false);
		uint32 seed = 12345;
		uint8* bits = static_cast<uint8*>(raster->Bits());
		for (int32 y = 0; y < kHeight; y++) {
			uint32* row = reinterpret_cast<uint32*>(bits
				+ int64(y) * raster->BytesPerRow());
			for (int32 x = 0; x < kWidth; x++) {
				seed = seed * 1664525u + 1013904223u;
				const int noise = int((seed >> 24) % 17) - 8;
				const double fx = double(x) / kWidth;
				const double fy = double(y) / kHeight;
				auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
				const int r = clamp(int(255 * fx * (0.6 + 0.4 * fy)) + noise);
				const int g = clamp(int(255 * (0.5 + 0.5 * std::sin(6.0 * fx
					+ 3.0 * fy))) + noise);
				const int b = clamp(int(255 * (1.0 - fy) * (0.3 + 0.7 * fx))
					+ noise);
				row[x] = 0xFF000000u | uint32(r) << 16 | uint32(g) << 8
					| uint32(b);
			}
		}
	}

	~Fixture()
	{
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}

	std::string Real(const char* virtualPath) const
	{
		return root + virtualPath;
	}
};

Fixture&
Shared()
{
	static Fixture fixture;
	return fixture;
}

int64
FileSize(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 ? int64(info.st_size) : -1;
}


// #pragma mark - PNG

void
LibpngWrite(const std::string& path, QVRaster* raster)
{
	FILE* file = fopen(path.c_str(), "wb");
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
		nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_init_io(png, file);
	png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
	png_write_info(png, info);
	png_set_bgr(png);
	png_write_flush(png);
	png_set_flush(png, QVPngIO::FlushRows(kWidth, kHeight));
	std::vector<png_bytep> rows(kHeight);
	for (int32 y = 0; y < kHeight; y++) {
		rows[size_t(y)] = static_cast<uint8*>(raster->Bits())
			+ int64(y) * raster->BytesPerRow();
	}
	png_write_image(png, rows.data());
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	fclose(file);
}

void
LibpngRead(const std::string& path, std::vector<uint8>& pixels)
{
	FILE* file = fopen(path.c_str(), "rb");
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
		nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_init_io(png, file);
	png_read_info(png, info);
	png_set_bgr(png);
	png_read_update_info(png, info);
	const size_t rowBytes = png_get_rowbytes(png, info);
	const png_uint_32 height = png_get_image_height(png, info);
	pixels.resize(rowBytes * height);
	std::vector<png_bytep> rows(height);
	for (png_uint_32 y = 0; y < height; y++)
		rows[y] = pixels.data() + y * rowBytes;
	png_read_image(png, rows.data());
	png_read_end(png, nullptr);
	png_destroy_read_struct(&png, &info, nullptr);
	fclose(file);
}

void
BM_PngWrite(benchmark::State& state)
{
	Fixture& fixture = Shared();
	QVPngIO io;
	const bool ours = state.range(0) == 0;
	for (auto _ : state) {
		if (ours) {
			io.Write("/boot/ours.png", fixture.raster, nullptr, 0, nullptr,
				nullptr);
		} else
			LibpngWrite(fixture.Real("/boot/peer.png"), fixture.raster);
	}
	state.counters["bytes"] = double(FileSize(fixture.Real(ours
		? "/boot/ours.png" : "/boot/peer.png")));
}
BENCHMARK(BM_PngWrite)->ArgName("libpng")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

void
BM_PngRead(benchmark::State& state)
{
	Fixture& fixture = Shared();
	LibpngWrite(fixture.Real("/boot/read.png"), fixture.raster);
	QVPngIO io;
	std::vector<uint8> pixels;
	for (auto _ : state) {
		if (state.range(0) == 0)
			delete io.Read("/boot/read.png", nullptr, false);
		else
			LibpngRead(fixture.Real("/boot/read.png"), pixels);
	}
}
BENCHMARK(BM_PngRead)->ArgName("libpng")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();


// #pragma mark - JPEG

void
LibjpegWrite(const std::string& path, QVRaster* raster)
{
	WriteJpegFile(path, kWidth, kHeight, 90, [raster](int y, JSAMPLE* row) {
		const uint32* source = reinterpret_cast<const uint32*>(
			static_cast<uint8*>(raster->Bits())
				+ int64(y) * raster->BytesPerRow());
		for (int32 x = 0; x < kWidth; x++) {
			row[size_t(x) * 3] = uint8(source[x] >> 16);
			row[size_t(x) * 3 + 1] = uint8(source[x] >> 8);
			row[size_t(x) * 3 + 2] = uint8(source[x]);
		}
	});
}

void
LibjpegRead(const std::string& path, std::vector<uint8>& pixels)
{
	FILE* file = fopen(path.c_str(), "rb");
	jpeg_decompress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_decompress(&info);
	jpeg_stdio_src(&info, file);
	jpeg_read_header(&info, TRUE);
	info.out_color_space = JCS_RGB;
	info.dct_method = JDCT_FLOAT;
	jpeg_start_decompress(&info);
	const size_t rowBytes = size_t(info.output_width) * 3;
	pixels.resize(rowBytes * info.output_height);
	while (info.output_scanline < info.output_height) {
		JSAMPROW rows[1] = { pixels.data() + info.output_scanline * rowBytes };
		jpeg_read_scanlines(&info, rows, 1);
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	fclose(file);
}

void
BM_JpegWrite(benchmark::State& state)
{
	Fixture& fixture = Shared();
	QVJpegIO io;
	QVMessage params;
	params.AddInt32("jpeg_quality", 90);
	const bool ours = state.range(0) == 0;
	for (auto _ : state) {
		if (ours) {
			io.Write("/boot/ours.jpg", fixture.raster, nullptr, 0, &params,
				nullptr);
		} else
			LibjpegWrite(fixture.Real("/boot/peer.jpg"), fixture.raster);
	}
	state.counters["bytes"] = double(FileSize(fixture.Real(ours
		? "/boot/ours.jpg" : "/boot/peer.jpg")));
}
BENCHMARK(BM_JpegWrite)->ArgName("libjpeg")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

void
BM_JpegRead(benchmark::State& state)
{
	Fixture& fixture = Shared();
	LibjpegWrite(fixture.Real("/boot/read.jpg"), fixture.raster);
	QVJpegIO io;
	std::vector<uint8> pixels;
	for (auto _ : state) {
		if (state.range(0) == 0)
			delete io.Read("/boot/read.jpg", nullptr, false);
		else if (state.range(0) == 1)
			LibjpegRead(fixture.Real("/boot/read.jpg"), pixels);
		else {
			// A reader that hands out a new picture each time, as Read
			// does: the pixel memory is fresh for every decode.
			std::vector<uint8> fresh;
			LibjpegRead(fixture.Real("/boot/read.jpg"), fresh);
		}
	}
}
// 0: ours; 1: the library into one buffer reused by every round; 2: the
// library into a new buffer each round.
BENCHMARK(BM_JpegRead)->ArgName("libjpeg")->Arg(0)->Arg(1)->Arg(2)
	->Unit(benchmark::kMillisecond)->UseRealTime();


// #pragma mark - GIF

// The mean squared error per channel of BGRA pixels against the picture.
double
MeanSquaredError(const Fixture& fixture, const uint8* bgra, int32 bytesPerRow)
{
	const uint8* source = static_cast<const uint8*>(fixture.raster->Bits());
	double sum = 0;
	for (int32 y = 0; y < kHeight; y++) {
		const uint8* s = source + int64(y) * fixture.raster->BytesPerRow();
		const uint8* p = bgra + int64(y) * bytesPerRow;
		for (int32 i = 0; i < kWidth * 4; i += 4) {
			for (int32 c = 0; c < 3; c++) {
				const int d = int(s[i + c]) - int(p[i + c]);
				sum += d * d;
			}
		}
	}
	return sum / (3.0 * kWidth * kHeight);
}

void
BM_GifWrite(benchmark::State& state)
{
	Fixture& fixture = Shared();
	QVSimpleGifIO io;
	QVMessage params;
	params.AddInt32("ra_nb_colors", 256);
	params.AddBool("24to8_dithering", state.range(0) != 0);
	for (auto _ : state) {
		io.Write("/boot/ours.gif", fixture.raster, nullptr, 0, &params,
			nullptr);
	}
	state.counters["bytes"] = double(FileSize(fixture.Real("/boot/ours.gif")));
	QVRaster* back = io.Read("/boot/ours.gif", nullptr, false);
	if (back != nullptr && back->Width() == kWidth
		&& back->Height() == kHeight) {
		state.counters["mse"] = MeanSquaredError(fixture,
			static_cast<const uint8*>(back->Bits()), back->BytesPerRow());
	}
	delete back;
}
BENCHMARK(BM_GifWrite)->ArgName("dither")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

void
BM_MagickGifToMemory(benchmark::State& state)
{
	static bool started = false;
	if (!started) {
		MagickCoreGenesis(nullptr, MagickFalse);
		SetMagickResourceLimit(ThreadResource, 1);
		started = true;
	}
	Fixture& fixture = Shared();
	ExceptionInfo* exception = AcquireExceptionInfo();
	ImageInfo* imageInfo = AcquireImageInfo();
	size_t length = 0;
	std::vector<uint8> result(size_t(kWidth) * kHeight * 4);
	for (auto _ : state) {
		state.PauseTiming();
		Image* image = ConstituteImage(kWidth, kHeight, "BGRA", CharPixel,
			fixture.raster->Bits(), exception);
		state.ResumeTiming();
		QuantizeInfo info;
		GetQuantizeInfo(&info);
		info.number_colors = 256;
		info.dither = state.range(0) != 0 ? MagickTrue : MagickFalse;
		info.dither_method = state.range(0) != 0 ? FloydSteinbergDitherMethod
			: NoDitherMethod;
		QuantizeImage(&info, image);
		std::snprintf(image->magick, sizeof(image->magick), "GIF");
		std::snprintf(imageInfo->magick, sizeof(imageInfo->magick), "GIF");
		void* blob = ImageToBlob(imageInfo, image, &length, exception);
		RelinquishMagickMemory(blob);
		state.PauseTiming();
		ExportImagePixels(image, 0, 0, kWidth, kHeight, "BGRA", CharPixel,
			result.data(), exception);
		DestroyImage(image);
		state.ResumeTiming();
	}
	DestroyImageInfo(imageInfo);
	DestroyExceptionInfo(exception);
	state.counters["bytes"] = double(length);
	state.counters["mse"] = MeanSquaredError(fixture, result.data(),
		kWidth * 4);
}
BENCHMARK(BM_MagickGifToMemory)->ArgName("dither")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
