// The filter add-ons Invert and Levels over a 4000 × 3000 tiled bitmap with
// 1, 2, 4 and 8 workers, against the same pixel work over one contiguous
// buffer split over as many std::threads, timed in the same passes (the
// figures are per pass, with the ratio ours / peer). Invert comes from the
// folder "add-ons" beside this program; Levels is linked in.
//
// Both sides filter every pixel of the picture into a second picture, and
// their results are compared pixel for pixel before the timing. The peer's
// threads are started once, before the timing, and wait on a condition
// variable for each pass, each taking a band of rows; ours are the filter
// base's own: it starts its workers for each run, as the filter protocol
// has it, so their start is part of our time. What else differs: the
// add-ons offer the block path, so their workers take the 64 × 64 blocks of
// the editor's bitmaps a block row at a time; the peer walks one flat buffer.
// links: vellumix2d levels_classes
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "../editor/addons/levels/tests/SampleLevels.h"
#include "LevelsFilter.h"
#include "PeerRatio.h"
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
// the peer of BM_InvertVersusThreads/1 this is the floor of any filter on
// the layout.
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

// Worker threads started once, each mapping its band by `Op` when a pass
// begins; Run() starts a pass and returns when every band is done.
template <class Op>
class BandPool {
public:
	BandPool(int threads, const std::vector<uint32>& source,
		std::vector<uint32>& dest, Op op)
		: fSource(source), fDest(dest), fThreads(threads), fOp(op)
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
				fDest[i] = fOp(fSource[i]);
			std::lock_guard<std::mutex> guard(fLock);
			if (--fPending == 0)
				fDone.notify_one();
		}
	}

	const std::vector<uint32>& fSource;
	std::vector<uint32>& fDest;
	const int fThreads;
	const Op fOp;
	std::mutex fLock;
	std::condition_variable fStart;
	std::condition_variable fDone;
	uint64_t fPass = 0;
	int fPending = 0;
	bool fQuit = false;
	std::vector<std::thread> fWorkers;
};

// Whether the bitmap holds the peer's pixels.
bool
SamePixels(QVBitmap& bitmap, const std::vector<uint32>& pixels)
{
	std::vector<uint32> row(kWidth);
	for (int32 y = 0; y < kHeight; y++) {
		bitmap.GetLineAt(y, 0, kWidth - 1, false, row.data());
		if (memcmp(row.data(), &pixels[static_cast<size_t>(y) * kWidth],
				kWidth * sizeof(uint32)) != 0)
			return false;
	}
	return true;
}

// Runs `filter` and the peer's pool of `op` in the same passes, after
// checking that they give the same picture.
template <class Op>
void
FilterVersusThreads(benchmark::State& state, QVGenericFilter* filter, Op op)
{
	using Clock = std::chrono::steady_clock;
	const int threads = static_cast<int>(state.range(0));
	filter->SetCPUCount(threads);
	const std::vector<uint32> pixels = Picture();
	QVBitmap source;
	for (int32 y = 0; y < kHeight; y++)
		source.SetLineAt(const_cast<uint32*>(&pixels[static_cast<size_t>(y) * kWidth]),
			y, 0, kWidth - 1);
	QVBitmap dest;
	const QVRect<int32> rect(0, 0, kWidth - 1, kHeight - 1);
	std::vector<uint32> peerDest(pixels.size());
	BandPool<Op> pool(threads, pixels, peerDest, op);
	// Both sides write into pictures that already exist.
	filter->PerformFilter(&source, &dest, nullptr, rect, false);
	pool.Run();
	if (!SamePixels(dest, peerDest)) {
		state.SkipWithError("the add-on and the threads differ");
		return;
	}
	Clock::duration ours{}, theirs{};
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		filter->PerformFilter(&source, &dest, nullptr, rect, false);
		const Clock::time_point middle = Clock::now();
		pool.Run();
		benchmark::DoNotOptimize(peerDest.data());
		theirs += Clock::now() - middle;
		ours += middle - start;
	}
	ReportPeerRatio(state, ours, theirs, "threads_ms");
	state.SetItemsProcessed(state.iterations() * pixels.size());
}

void
BM_InvertVersusThreads(benchmark::State& state)
{
	QVGenericFilter* filter = Invert();
	if (filter == nullptr) {
		state.SkipWithError("no Invert add-on beside the program");
		return;
	}
	FilterVersusThreads(state, filter, [](uint32 pixel) {
		return pixel ^ 0x00ffffffu;
	});
	delete filter;
}
BENCHMARK(BM_InvertVersusThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)
	->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void
BM_LevelsVersusThreads(benchmark::State& state)
{
	LevelsFilter filter;
	set_sample_levels(filter);
	const LevelsTables tables = filter.Tables();
	FilterVersusThreads(state, &filter, [tables](uint32 pixel) {
		return uint32(tables.blue[pixel & 0xff])
			| uint32(tables.green[(pixel >> 8) & 0xff]) << 8
			| uint32(tables.red[(pixel >> 16) & 0xff]) << 16
			| uint32(tables.alpha[pixel >> 24]) << 24;
	});
}
BENCHMARK(BM_LevelsVersusThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)
	->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
