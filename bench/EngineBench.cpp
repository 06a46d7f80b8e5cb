// links: vellumix2d
// Speed of the editor's rendering engine: stroke outlines of long polylines
// for every join and cap, dashed and not; merging large tiled bitmaps; a
// full row scan of a large tiled bitmap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "QVBitmap.h"
#include "QVDash.h"
#include "QVSketcher.h"

namespace {

// A 10,000-point zigzag polyline with turns of varying sharpness.
QVList<QVPoint<double> >
MakePolyline(int32 count)
{
	QVList<QVPoint<double> > points((QVPoint<double>()));
	for (int32 i = 0; i < count; i++) {
		double x = i * 7.0;
		double y = (i % 2 ? 20.0 : 0.0) + 15.0 * std::sin(i * 0.37);
		points.AddItem(QVPoint<double>(x, y));
	}
	return points;
}

void
BM_Outline(benchmark::State& state)
{
	const qv_join_mode join = static_cast<qv_join_mode>(state.range(0));
	const qv_cap_mode cap = static_cast<qv_cap_mode>(state.range(1));
	const bool dashed = state.range(2) != 0;
	QVDash::InitPredefDash();
	QVList<QVPoint<double> > points = MakePolyline(10000);
	QVSketcher sketcher;
	sketcher.SetWidth(6);
	sketcher.SetLineMode(cap, cap, join, 10);
	sketcher.SetStrokeDash(dashed ? TabDash[3] : nullptr);
	// One drawing first, so that the allocator has seen blocks of the
	// result's size before the timing starts.
	sketcher.DrawPolygon(points);
	for (auto _ : state) {
		sketcher.DrawPolygon(points);
		benchmark::DoNotOptimize(sketcher.Outline()->CountItems());
	}
	state.SetItemsProcessed(state.iterations() * points.CountItems());
	state.SetLabel("points/s");
}

void
OutlineArgs(benchmark::internal::Benchmark* b)
{
	for (int join : { 0, 1, 2, 3, 6 }) {
		for (int cap : { 2, 4, 5, 6, 7, 8, 9, 10, 11 }) {
			for (int dashed : { 0, 1 })
				b->Args({ join, cap, dashed });
		}
	}
	b->ArgNames({ "join", "cap", "dashed" });
}

BENCHMARK(BM_Outline)->Apply(OutlineArgs)->Unit(benchmark::kMicrosecond);

void
FillBitmap(QVBitmap& bitmap, int32 size, uint32 seed)
{
	std::vector<uint32> row(size);
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++)
			row[x] = ((seed * (x + 1) * (y + 7)) & 0x00FFFFFF)
				| (static_cast<uint32>((x + y) & 0xFF) << 24);
		bitmap.SetLineAt(row.data(), y, 0, size - 1);
	}
}

void
BM_MergeWith(benchmark::State& state)
{
	const int32 mode = static_cast<int32>(state.range(0));
	const int32 size = 4096;
	QVBitmap dest;
	QVBitmap source;
	FillBitmap(dest, size, 2654435761u);
	FillBitmap(source, size, 40503u);
	const QVRect<int32> all(0, 0, size - 1, size - 1);
	for (auto _ : state)
		dest.MergeWith(&source, all, mode, 200);
	state.SetItemsProcessed(state.iterations() * int64(size) * size);
	state.SetLabel("pixels/s");
}

BENCHMARK(BM_MergeWith)->ArgName("mode")->Arg(0)->Arg(17)->Arg(18)
	->Unit(benchmark::kMillisecond);

// A full row scan; the size argument shows how the cost follows the number
// of blocks (it must grow linearly with it, not faster).
void
BM_GetLineAtScan(benchmark::State& state)
{
	const int32 size = static_cast<int32>(state.range(0));
	QVBitmap bitmap;
	FillBitmap(bitmap, size, 97u);
	std::vector<uint32> row(size);
	for (auto _ : state) {
		for (int32 y = 0; y < size; y++)
			benchmark::DoNotOptimize(bitmap.GetLineAt(y, 0, size - 1, false,
				row.data()));
	}
	state.counters["blocks"] = bitmap.Stat();
	state.counters["ns_per_block_row"] = benchmark::Counter(
		static_cast<double>(bitmap.Stat()) * 64 * state.iterations(),
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(state.iterations() * int64(size) * size);
}

BENCHMARK(BM_GetLineAtScan)->ArgName("size")->Arg(1000)->Arg(2000)
	->Arg(4000)->Unit(benchmark::kMillisecond);

}	// namespace
