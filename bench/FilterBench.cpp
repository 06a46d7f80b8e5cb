// The Invert filter add-on over a 4000 × 3000 tiled bitmap with 1, 2, 4 and
// 8 workers, against the same inversion of one contiguous buffer split over
// as many std::threads. The add-on comes from the folder "add-ons" beside
// this program.
// links: vellumix2d
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "QVBitmap.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"

namespace {

constexpr int32 kWidth = 4000;
constexpr int32 kHeight = 3000;

std::vector<uint32>
Picture()
{
	std::vector<uint32> pixels(static_cast<size_t>(kWidth) * kHeight);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = 0xff000000u | static_cast<uint32>(i * 2654435761u >> 8);
	return pixels;
}

QVGenericFilter*
Invert()
{
	static QVFilterManager* manager = [] {
		QVFilterManager* m = new QVFilterManager();
		m->Load();
		return m;
	}();
	for (int32 i = 0; i < manager->CountFilterLists(); i++) {
		QVList<QVGenericFilter*>* filters = manager->FilterListAt(i)->filters;
		for (int32 k = 0; k < filters->CountItems(); k++) {
			if (strcmp(filters->ItemAt(k)->Name(), "Invert") == 0)
				return filters->ItemAt(k)->Duplicate();
		}
	}
	return nullptr;
}

void
BM_InvertAddOn(benchmark::State& state)
{
	QVGenericFilter* filter = Invert();
	if (filter == nullptr) {
		state.SkipWithError("no Invert add-on beside the program");
		return;
	}
	filter->SetCPUCount(static_cast<int32>(state.range(0)));
	std::vector<uint32> pixels = Picture();
	QVBitmap source;
	for (int32 y = 0; y < kHeight; y++)
		source.SetLineAt(&pixels[static_cast<size_t>(y) * kWidth], y, 0, kWidth - 1);
	QVBitmap dest;
	const QVRect<int32> rect(0, 0, kWidth - 1, kHeight - 1);
	filter->PerformFilter(&source, &dest, nullptr, rect, false);	// blocks made once
	for (auto _ : state)
		filter->PerformFilter(&source, &dest, nullptr, rect, false);
	state.SetItemsProcessed(state.iterations() * pixels.size());
	delete filter;
}
BENCHMARK(BM_InvertAddOn)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)
	->Unit(benchmark::kMillisecond)->UseRealTime();

void
BM_InvertStdThreads(benchmark::State& state)
{
	const int threads = static_cast<int>(state.range(0));
	std::vector<uint32> source = Picture();
	std::vector<uint32> dest(source.size());
	for (auto _ : state) {
		const int32 band = kHeight / threads;
		std::vector<std::thread> workers;
		for (int k = 0; k < threads; k++) {
			const int32 top = k * band;
			const int32 bottom = k == threads - 1 ? kHeight : top + band;
			workers.emplace_back([&, top, bottom] {
				const size_t end = static_cast<size_t>(bottom) * kWidth;
				for (size_t i = static_cast<size_t>(top) * kWidth; i < end; i++)
					dest[i] = source[i] ^ 0x00ffffffu;
			});
		}
		for (std::thread& worker : workers)
			worker.join();
		benchmark::DoNotOptimize(dest.data());
	}
	state.SetItemsProcessed(state.iterations() * source.size());
}
BENCHMARK(BM_InvertStdThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)
	->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
