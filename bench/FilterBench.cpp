// The Invert filter add-on over a 4000 × 3000 tiled bitmap with 1, 2, 4 and
// 8 workers, against the same inversion of one contiguous buffer split over
// as many std::threads. The add-on comes from the folder "add-ons" beside
// this program.
//
// Both sides invert every pixel of the picture into a second picture, in
// as many horizontal bands as workers. The peer's threads are started once,
// before the timing, and wait on a condition variable for each pass; ours
// are the filter base's own: it starts its workers for each run, as the
// filter protocol has it, so their start is part of our time. What else
// differs: ours reads and writes the 64 × 64 tiles of the editor's bitmap a
// row at a time (through a row buffer) and posts nothing, as no parent
// window is set; the peer walks one flat buffer.
// links: vellumix2d
#include <benchmark/benchmark.h>

#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "QVBitmap.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVMatrixManager.h"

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

// The same add-on over one row of 64 pixels: what a run costs besides the
// pixels (the workers' start and end, the hooks), which a cheap filter over
// a small area pays in full.
void
BM_InvertAddOnOneRow(benchmark::State& state)
{
	QVGenericFilter* filter = Invert();
	if (filter == nullptr) {
		state.SkipWithError("no Invert add-on beside the program");
		return;
	}
	filter->SetCPUCount(static_cast<int32>(state.range(0)));
	std::vector<uint32> pixels(64, 0xff102030u);
	QVBitmap source;
	source.SetLineAt(pixels.data(), 0, 0, 63);
	QVBitmap dest;
	const QVRect<int32> rect(0, 0, 63, 0);
	for (auto _ : state)
		filter->PerformFilter(&source, &dest, nullptr, rect, false);
	delete filter;
}
BENCHMARK(BM_InvertAddOnOneRow)->ArgName("threads")->Arg(1)->Arg(2)->Arg(8)
	->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the editor's tiled bitmap costs by itself: the same inversion done
// straight on the blocks of the two bitmaps on one thread, without the
// add-on, its row copies or any look-up in the loop, walking them in
// memory order (order 0: block after block) or as the add-on does (order 1:
// row after row, each row crossing a block row's 63 blocks). Next to
// BM_InvertStdThreads/1 this is the floor of any row filter on the layout.
void
BM_InvertTiledFloor(benchmark::State& state)
{
	const bool rowOrder = state.range(0) != 0;
	std::vector<uint32> pixels = Picture();
	QVBitmap source;
	for (int32 y = 0; y < kHeight; y++)
		source.SetLineAt(&pixels[static_cast<size_t>(y) * kWidth], y, 0, kWidth - 1);
	QVBitmap dest;
	const int32 columns = (kWidth + kQVBlockSize - 1) / kQVBlockSize;
	const int32 rows = (kHeight + kQVBlockSize - 1) / kQVBlockSize;
	std::vector<const uint32*> from;
	std::vector<uint32*> to;
	for (int32 by = 0; by < rows; by++) {
		for (int32 bx = 0; bx < columns; bx++) {
			from.push_back(static_cast<const uint32*>(source.Get(bx, by, false)));
			to.push_back(static_cast<uint32*>(dest.Get(bx, by, true)));
		}
	}
	constexpr int32 kBlockPixels = kQVBlockSize * kQVBlockSize;
	for (auto _ : state) {
		if (!rowOrder) {
			for (size_t k = 0; k < from.size(); k++) {
				for (int32 i = 0; i < kBlockPixels; i++)
					to[k][i] = from[k][i] ^ 0x00ffffffu;
			}
		} else {
			for (int32 y = 0; y < rows * kQVBlockSize; y++) {
				const size_t first = static_cast<size_t>(y / kQVBlockSize) * columns;
				const int32 offset = (y % kQVBlockSize) * kQVBlockSize;
				for (int32 bx = 0; bx < columns; bx++) {
					const uint32* in = from[first + bx] + offset;
					uint32* out = to[first + bx] + offset;
					for (int32 i = 0; i < kQVBlockSize; i++)
						out[i] = in[i] ^ 0x00ffffffu;
				}
			}
		}
		benchmark::DoNotOptimize(to.data());
	}
	state.SetItemsProcessed(state.iterations() * pixels.size());
}
BENCHMARK(BM_InvertTiledFloor)->ArgName("rowOrder")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();

// Worker threads started once, each inverting its band when a pass begins;
// Run() starts a pass and returns when every band is done.
class BandPool {
public:
	BandPool(int threads, const std::vector<uint32>& source,
		std::vector<uint32>& dest)
		: fSource(source), fDest(dest), fThreads(threads)
	{
		const int32 band = kHeight / threads;
		for (int k = 0; k < threads; k++) {
			const int32 top = k * band;
			const int32 bottom = k == threads - 1 ? kHeight : top + band;
			fWorkers.emplace_back([this, top, bottom] { Work(top, bottom); });
		}
	}

	~BandPool()
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fQuit = true;
		}
		fStart.notify_all();
		for (std::thread& worker : fWorkers)
			worker.join();
	}

	void Run()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fPass++;
		fPending = fThreads;
		fStart.notify_all();
		fDone.wait(guard, [this] { return fPending == 0; });
	}

private:
	void Work(int32 top, int32 bottom)
	{
		uint64_t seen = 0;
		for (;;) {
			{
				std::unique_lock<std::mutex> guard(fLock);
				fStart.wait(guard, [&] { return fQuit || fPass != seen; });
				if (fQuit)
					return;
				seen = fPass;
			}
			const size_t end = static_cast<size_t>(bottom) * kWidth;
			for (size_t i = static_cast<size_t>(top) * kWidth; i < end; i++)
				fDest[i] = fSource[i] ^ 0x00ffffffu;
			std::lock_guard<std::mutex> guard(fLock);
			if (--fPending == 0)
				fDone.notify_one();
		}
	}

	const std::vector<uint32>& fSource;
	std::vector<uint32>& fDest;
	const int fThreads;
	std::mutex fLock;
	std::condition_variable fStart;
	std::condition_variable fDone;
	uint64_t fPass = 0;
	int fPending = 0;
	bool fQuit = false;
	std::vector<std::thread> fWorkers;
};

void
BM_InvertStdThreads(benchmark::State& state)
{
	const int threads = static_cast<int>(state.range(0));
	std::vector<uint32> source = Picture();
	std::vector<uint32> dest(source.size());
	BandPool pool(threads, source, dest);
	for (auto _ : state) {
		pool.Run();
		benchmark::DoNotOptimize(dest.data());
	}
	state.SetItemsProcessed(state.iterations() * source.size());
}
BENCHMARK(BM_InvertStdThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)
	->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
