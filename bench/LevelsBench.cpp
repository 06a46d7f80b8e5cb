// The Levels filter over a 4000 × 3000 tiled bitmap with 1, 2, 4 and 8
// workers, against MagickCore's ClutImage applying the same four tables
// (a 256 × 1 lookup image, integer interpolation) to the same pixels with
// the same number of threads. Each side runs in the same passes; the
// figures are per pass, with the ratio ours / peer.
// links: levels_classes PkgConfig::MAGICKCORE
#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <chrono>
#include <vector>

#include "../editor/addons/levels/tests/SampleLevels.h"
#include "LevelsFilter.h"
#include "PeerRatio.h"
#include "QVBitmap.h"

namespace {

using Clock = std::chrono::steady_clock;

const int32 kWidth = 4000;
const int32 kHeight = 3000;


uint32
pixel_at(int32 x, int32 y)
{
	return 0xff000000u | uint32((x * 7 + y) & 255) << 16
		| uint32((y * 3) & 255) << 8 | uint32((x ^ y) & 255);
}


void
BM_Levels(benchmark::State& state)
{
	const int32 threads = int32(state.range(0));
	static bool started = false;
	if (!started) {
		MagickCoreGenesis(nullptr, MagickFalse);
		started = true;
	}
	SetMagickResourceLimit(ThreadResource, MagickSizeType(threads));

	LevelsFilter filter;
	set_sample_levels(filter);
	filter.SetCPUCount(threads);
	const LevelsTables tables = filter.Tables();

	QVBitmap source;
	QVBitmap mask;
	std::vector<uint32> row(kWidth);
	std::vector<uint32> on(kWidth, 0xff000000u);
	std::vector<uint32> pixels(size_t(kWidth) * kHeight);
	for (int32 y = 0; y < kHeight; y++) {
		for (int32 x = 0; x < kWidth; x++)
			row[x] = pixels[size_t(y) * kWidth + x] = pixel_at(x, y);
		source.SetLineAt(row.data(), y, 0, kWidth - 1);
		mask.SetLineAt(on.data(), y, 0, kWidth - 1);
	}

	ExceptionInfo* exception = AcquireExceptionInfo();
	Image* image = ConstituteImage(kWidth, kHeight, "BGRA", CharPixel,
		pixels.data(), exception);
	std::vector<uint8> lookup(256 * 4);
	for (int32 i = 0; i < 256; i++) {
		lookup[i * 4] = tables.blue[i];
		lookup[i * 4 + 1] = tables.green[i];
		lookup[i * 4 + 2] = tables.red[i];
		lookup[i * 4 + 3] = tables.alpha[i];
	}
	Image* clut = ConstituteImage(256, 1, "BGRA", CharPixel, lookup.data(),
		exception);
	if (image == nullptr || clut == nullptr) {
		state.SkipWithError("MagickCore could not make the images");
		return;
	}
	clut->interpolate = IntegerInterpolatePixel;

	Clock::duration ours{};
	Clock::duration theirs{};
	// Both sides write into pictures that already exist.
	QVBitmap destination;
	filter.PerformFilter(&source, &destination, &mask,
		QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), false);
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		filter.PerformFilter(&source, &destination, &mask,
			QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), false);
		ours += Clock::now() - start;

		start = Clock::now();
		ClutImageChannel(image, ChannelType(DefaultChannels | OpacityChannel),
			clut);
		theirs += Clock::now() - start;
	}
	ReportPeerRatio(state, ours, theirs, "magick_ms");
	DestroyImage(clut);
	DestroyImage(image);
	DestroyExceptionInfo(exception);
}

}	// namespace

BENCHMARK(BM_Levels)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)
	->UseRealTime();
