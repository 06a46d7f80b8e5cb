// links: vellumixfill PkgConfig::CAIRO
// Speed of the pencil brush: stamps per second at sizes 16, 64 and 126 in
// the colour, erase and burn-sun-and-colour modes on a 1024 × 1024 bitmap,
// and a continuous 1,000-point stroke at spacing 1; against Cairo painting
// the same tip as an A8 mask (cairo_mask_surface) at the same points onto an
// ARGB32 surface. Items per second are stamps. BM_StampVersus times both
// in turn in the same passes (64 stamps each), so that the machine's load
// weighs on both alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <cairo.h>

#include "QVBitmap.h"
#include "PeerRatio.h"
#include "QVBrushRenderer.h"

namespace {

constexpr int32 kSize = 1024;
constexpr int32 kStrokePoints = 1000;

// Stamp places spread over the bitmap, so the stamps touch many blocks.
std::vector<QVPoint<int32> >
ScatteredPoints(int32 tip)
{
	std::vector<QVPoint<int32> > points;
	const int32 margin = tip / 2 + 2;
	for (int32 i = 0; i < 4096; i++) {
		int32 x = margin + (i * 379) % (kSize - 2 * margin);
		int32 y = margin + (i * 613) % (kSize - 2 * margin);
		points.push_back(QVPoint<int32>(x, y));
	}
	return points;
}


// A stroke whose points are one pixel apart along x (and at most one along
// y), so each point places exactly one stamp.
std::vector<QVPoint<int32> >
StrokePoints()
{
	std::vector<QVPoint<int32> > points;
	int32 y = kSize / 2;
	for (int32 i = 0; i < kStrokePoints; i++) {
		int32 target = kSize / 2 + static_cast<int32>(200 * std::sin(i / 80.0));
		y += target > y ? 1 : (target < y ? -1 : 0);
		points.push_back(QVPoint<int32>(12 + i, y));
	}
	return points;
}


void
FillBitmap(QVBitmap& bitmap)
{
	bitmap.InitFrame(QVRect<int32>(0, 0, kSize - 1, kSize - 1));
	std::vector<uint32> row(kSize);
	for (int32 y = 0; y < kSize; y++) {
		for (int32 x = 0; x < kSize; x++)
			row[x] = ((x / 32 + y / 32) % 2) ? 0xFF406080u : 0x80C0C0C0u;
		bitmap.SetLineAt(row.data(), y, 0, kSize - 1);
	}
}


QVPencilBrushRenderer
MakeBrush(int32 size, qv_brush_mode mode)
{
	QVPencilBrushRenderer brush;
	brush.SetMode(mode);
	brush.SetHardness(0.5);
	brush.SetColor(qv_color(200, 40, 30, 255));
	brush.CreatePencil(size);
	return brush;
}


// Our stamps of the size and mode a benchmark's arguments name (0 and 1),
// onto a filled bitmap at scattered places.
struct StampScene {
	explicit StampScene(const benchmark::State& state)
		:
		size(static_cast<int32>(state.range(0))),
		brush(MakeBrush(size, static_cast<qv_brush_mode>(state.range(1)))),
		points(ScatteredPoints(size))
	{
		FillBitmap(bitmap);
	}

	void Stamp(size_t i) { brush.DrawBrushReal(&bitmap, points[i % points.size()]); }

	const int32 size;
	QVBitmap bitmap;
	QVPencilBrushRenderer brush;
	const std::vector<QVPoint<int32> > points;
};


void
BM_BrushStamp(benchmark::State& state)
{
	StampScene scene(state);
	size_t i = 0;
	for (auto _ : state) {
		scene.Stamp(i);
		i = (i + 1) % scene.points.size();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrushStamp)->ArgsProduct({ { 16, 64, 126 }, { 0, 1, 4 } });


void
BM_BrushStroke(benchmark::State& state)
{
	QVBitmap bitmap;
	FillBitmap(bitmap);
	QVPencilBrushRenderer brush = MakeBrush(16, QV_BRUSH_COLOR);
	brush.SetSpacing(1.0);
	brush.SetContinious(true);
	const std::vector<QVPoint<int32> > points = StrokePoints();
	for (auto _ : state) {
		for (int32 i = 0; i < kStrokePoints; i++) {
			brush.SetCineTime(static_cast<float>(i));
			brush.DrawBrush(&bitmap, points[i], nullptr);
		}
	}
	state.SetItemsProcessed(state.iterations() * kStrokePoints);
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond);


// The brush's tip as an A8 surface, as Cairo's mask.
cairo_surface_t*
TipMask(const QVPencilBrushRenderer& brush)
{
	const int32 n = static_cast<int32>(brush.PencilSize()) + 1;
	cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, n, n);
	cairo_surface_flush(mask);
	uint8* data = cairo_image_surface_get_data(mask);
	const int stride = cairo_image_surface_get_stride(mask);
	for (int32 y = 0; y < n; y++) {
		memcpy(data + y * stride,
			brush.Stamp() + y * QVPencilBrushRenderer::kStampStride, n);
	}
	cairo_surface_mark_dirty(mask);
	return mask;
}


struct CairoTarget {
	cairo_surface_t* surface;
	cairo_t* cr;

	CairoTarget()
	{
		surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
		cr = cairo_create(surface);
		cairo_set_source_rgba(cr, 0.75, 0.75, 0.75, 0.5);
		cairo_paint(cr);
		cairo_set_source_rgba(cr, 200 / 255.0, 40 / 255.0, 30 / 255.0, 1);
	}

	~CairoTarget()
	{
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
	}
};


void
BM_CairoStamp(benchmark::State& state)
{
	const int32 size = static_cast<int32>(state.range(0));
	QVPencilBrushRenderer brush = MakeBrush(size, QV_BRUSH_COLOR);
	cairo_surface_t* mask = TipMask(brush);
	CairoTarget target;
	const std::vector<QVPoint<int32> > points = ScatteredPoints(size);
	const int32 half = size / 2;
	size_t i = 0;
	for (auto _ : state) {
		cairo_mask_surface(target.cr, mask, points[i].x - half,
			points[i].y - half);
		i = (i + 1) % points.size();
	}
	cairo_surface_flush(target.surface);
	state.SetItemsProcessed(state.iterations());
	cairo_surface_destroy(mask);
}
BENCHMARK(BM_CairoStamp)->Arg(16)->Arg(64)->Arg(126);


void
BM_CairoStroke(benchmark::State& state)
{
	QVPencilBrushRenderer brush = MakeBrush(16, QV_BRUSH_COLOR);
	cairo_surface_t* mask = TipMask(brush);
	CairoTarget target;
	const std::vector<QVPoint<int32> > points = StrokePoints();
	for (auto _ : state) {
		for (const QVPoint<int32>& p : points)
			cairo_mask_surface(target.cr, mask, p.x - 8, p.y - 8);
		cairo_surface_flush(target.surface);
	}
	state.SetItemsProcessed(state.iterations() * kStrokePoints);
	cairo_surface_destroy(mask);
}
BENCHMARK(BM_CairoStroke)->Unit(benchmark::kMillisecond);


// Ours and Cairo's stamps in turn: each pass places 64 stamps of a size and
// mode of ours, then 64 of Cairo's at the same places.
void
BM_StampVersus(benchmark::State& state)
{
	StampScene scene(state);
	const std::vector<QVPoint<int32> >& points = scene.points;
	cairo_surface_t* mask = TipMask(MakeBrush(scene.size, QV_BRUSH_COLOR));
	CairoTarget target;
	const int32 half = scene.size / 2;
	constexpr size_t kStamps = 64;
	size_t i = 0;
	std::chrono::steady_clock::duration ours{};
	std::chrono::steady_clock::duration theirs{};
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		for (size_t k = 0; k < kStamps; k++)
			scene.Stamp(i + k);
		const auto middle = std::chrono::steady_clock::now();
		for (size_t k = 0; k < kStamps; k++) {
			const QVPoint<int32>& p = points[(i + k) % points.size()];
			cairo_mask_surface(target.cr, mask, p.x - half, p.y - half);
		}
		cairo_surface_flush(target.surface);
		const auto end = std::chrono::steady_clock::now();
		ours += middle - start;
		theirs += end - middle;
		i = (i + kStamps) % points.size();
	}
	ReportPeerRatio(state, ours, theirs, "cairo_ms");
	cairo_surface_destroy(mask);
}
BENCHMARK(BM_StampVersus)->ArgsProduct({ { 64, 126 }, { 0, 4 } });

}	// namespace
