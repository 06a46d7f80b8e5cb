// Colour quantizers on a 4000 × 3000 photo-like picture (smooth ramps plus
// noise), 256 colours, with and without dithering: the octree, the neural
// network and the fixed "Windows" palette through the inverse table, against
// MagickCore (one thread, like ours). Each benchmark reports the mean
// squared error of its result against the source ("mse", per channel).
//
// Pairs: the octree (and the neural network) build their own palette and
// map to it, as MagickCore's QuantizeImage does with its own adaptive tree;
// the fixed palette only maps, as MagickCore's RemapImage does to the same
// 256 "Windows" colours. What differs: the palettes the adaptive sides
// build (compare their mse), and ours writes palette indexes where
// MagickCore sets the pixels of its image to the chosen colours.
// links: rasterio PkgConfig::MAGICKCORE
#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "InverseQuantizer.h"
#include "NeuralNetQuantizer.h"
#include "OctreeQuantizer.h"

namespace {

constexpr int32 kWidth = 4000;
constexpr int32 kHeight = 3000;

const std::vector<uint32>&
Photo()
{
	static const std::vector<uint32> pixels = [] {
		std::vector<uint32> p(static_cast<size_t>(kWidth) * kHeight);
		uint32 seed = 12345;
		for (int32 y = 0; y < kHeight; y++) {
			for (int32 x = 0; x < kWidth; x++) {
				seed = seed * 1664525u + 1013904223u;
				int noise = static_cast<int>((seed >> 24) % 17) - 8;
				double fx = static_cast<double>(x) / kWidth;
				double fy = static_cast<double>(y) / kHeight;
				int r = static_cast<int>(255 * fx * (0.6 + 0.4 * fy)) + noise;
				int g = static_cast<int>(255 * (0.5 + 0.5 * std::sin(6.0 * fx + 3.0 * fy)))
					+ noise;
				int b = static_cast<int>(255 * (1.0 - fy) * (0.3 + 0.7 * fx)) + noise;
				auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
				p[static_cast<size_t>(y) * kWidth + x] = 0xff000000u
					| static_cast<uint32>(clamp(r)) << 16
					| static_cast<uint32>(clamp(g)) << 8 | static_cast<uint32>(clamp(b));
			}
		}
		return p;
	}();
	return pixels;
}

// Mean squared error per channel between the source and a B, G, R, A
// picture of the same size.
double
MeanSquaredError(const uint8* bgra)
{
	const std::vector<uint32>& source = Photo();
	double sum = 0;
	for (size_t i = 0; i < source.size(); i++) {
		const uint32 s = source[i];
		const int db = static_cast<int>(s & 0xff) - bgra[4 * i];
		const int dg = static_cast<int>((s >> 8) & 0xff) - bgra[4 * i + 1];
		const int dr = static_cast<int>((s >> 16) & 0xff) - bgra[4 * i + 2];
		sum += db * db + dg * dg + dr * dr;
	}
	return sum / (3.0 * source.size());
}

double
IndexError(const Quantizer& quantizer, const std::vector<uint8>& indexes)
{
	std::vector<uint8> bgra(indexes.size() * 4);
	const Quantizer::Cmap& map = quantizer.GetCmap();
	for (size_t i = 0; i < indexes.size(); i++) {
		const Quantizer::Cmap::Color& c = map.entries[indexes[i]];
		bgra[4 * i] = c.b;
		bgra[4 * i + 1] = c.g;
		bgra[4 * i + 2] = c.r;
		bgra[4 * i + 3] = 255;
	}
	return MeanSquaredError(bgra.data());
}

enum Kind { kOctree, kNeural, kWindows };

void
BM_Quantizer(benchmark::State& state, Kind kind)
{
	const auto method = static_cast<Quantizer::DitherMethod>(state.range(0));
	std::vector<uint32>& pixels = const_cast<std::vector<uint32>&>(Photo());
	Pixmap<uint32> source(kWidth, kHeight, kWidth * 4, pixels.data());
	std::vector<uint8> indexes(pixels.size());
	Pixmap<uint8> dest(kWidth, kHeight, kWidth, indexes.data());
	double error = 0;
	for (auto _ : state) {
		Quantizer* q;
		if (kind == kOctree) {
			q = new OctreeQuantizer(256, kWidth, kHeight, 1);
			q->Submit(source, false);
			q->Reduce();
		} else if (kind == kNeural) {
			q = new NeuralNetQuantizer(256, kWidth, kHeight, 1);
			q->Submit(source, false);
			q->Reduce();
		} else {
			q = new InverseQuantizer(256, kWidth, kHeight, 1);
			q->SetCmap(Quantizer::Cmap::GetCmap(1));
		}
		q->Quantize(source, dest, method);
		benchmark::DoNotOptimize(indexes.data());
		state.PauseTiming();
		error = IndexError(*q, indexes);
		delete q;
		state.ResumeTiming();
	}
	state.counters["mse"] = error;
	state.SetItemsProcessed(state.iterations() * pixels.size());
}
BENCHMARK_CAPTURE(BM_Quantizer, Octree, kOctree)->ArgName("dither")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Quantizer, NeuralNet, kNeural)->ArgName("dither")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Quantizer, InverseWindows, kWindows)->ArgName("dither")->Arg(0)
	->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// MagickCore once for the program, on one thread like ours.
void
StartMagick()
{
	static bool started = false;
	if (!started) {
		MagickCoreGenesis(nullptr, MagickFalse);
		SetMagickResourceLimit(ThreadResource, 1);
		started = true;
	}
}

void
BM_MagickQuantizeImage(benchmark::State& state)
{
	StartMagick();
	const std::vector<uint32>& pixels = Photo();
	ExceptionInfo* exception = AcquireExceptionInfo();
	std::vector<uint8> result(pixels.size() * 4);
	double error = 0;
	for (auto _ : state) {
		state.PauseTiming();
		Image* image = ConstituteImage(kWidth, kHeight, "BGRA", CharPixel,
			pixels.data(), exception);
		QuantizeInfo info;
		GetQuantizeInfo(&info);
		info.number_colors = 256;
		info.dither = state.range(0) != 0 ? MagickTrue : MagickFalse;
		info.dither_method = state.range(0) != 0 ? FloydSteinbergDitherMethod
			: NoDitherMethod;
		state.ResumeTiming();
		QuantizeImage(&info, image);
		state.PauseTiming();
		ExportImagePixels(image, 0, 0, kWidth, kHeight, "BGRA", CharPixel,
			result.data(), exception);
		error = MeanSquaredError(result.data());
		DestroyImage(image);
		state.ResumeTiming();
	}
	DestroyExceptionInfo(exception);
	state.counters["mse"] = error;
	state.SetItemsProcessed(state.iterations() * pixels.size());
}
BENCHMARK(BM_MagickQuantizeImage)->ArgName("dither")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer of the fixed palette: RemapImage to the "Windows" colours.
void
BM_MagickRemapWindows(benchmark::State& state)
{
	StartMagick();
	const std::vector<uint32>& pixels = Photo();
	ExceptionInfo* exception = AcquireExceptionInfo();
	const Quantizer::Cmap& map = Quantizer::Cmap::GetCmap(1);
	std::vector<uint8> palette(static_cast<size_t>(map.count) * 3);
	for (int32 i = 0; i < map.count; i++) {
		palette[3 * i] = map.entries[i].r;
		palette[3 * i + 1] = map.entries[i].g;
		palette[3 * i + 2] = map.entries[i].b;
	}
	Image* colours = ConstituteImage(static_cast<size_t>(map.count), 1, "RGB",
		CharPixel, palette.data(), exception);
	std::vector<uint8> result(pixels.size() * 4);
	double error = 0;
	for (auto _ : state) {
		state.PauseTiming();
		Image* image = ConstituteImage(kWidth, kHeight, "BGRA", CharPixel,
			pixels.data(), exception);
		QuantizeInfo info;
		GetQuantizeInfo(&info);
		info.dither = state.range(0) != 0 ? MagickTrue : MagickFalse;
		info.dither_method = state.range(0) != 0 ? FloydSteinbergDitherMethod
			: NoDitherMethod;
		state.ResumeTiming();
		RemapImage(&info, image, colours);
		state.PauseTiming();
		ExportImagePixels(image, 0, 0, kWidth, kHeight, "BGRA", CharPixel,
			result.data(), exception);
		error = MeanSquaredError(result.data());
		DestroyImage(image);
		state.ResumeTiming();
	}
	DestroyImage(colours);
	DestroyExceptionInfo(exception);
	state.counters["mse"] = error;
	state.SetItemsProcessed(state.iterations() * pixels.size());
}
BENCHMARK(BM_MagickRemapWindows)->ArgName("dither")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
