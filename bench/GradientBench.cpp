// links: vellumix2d PkgConfig::CAIRO
// Speed of the gradient renderer: each of the nine shapes drawn over a
// 1000 × 1000 raster with a three-segment ramp, and, for the two shapes that
// Cairo also has (linear and radial), Cairo painting the same gradient over
// a 1000 × 1000 image surface. Items per second are pixels.
#include <benchmark/benchmark.h>

#include <cmath>

#include <cairo.h>

#include "QVGradient.h"
#include "QVGradientBuffer.h"
#include "QVRaster.h"

namespace {

constexpr int kSize = 1000;

// Red to half-transparent green to blue, like the editor's usual ramps.
void
MakeRamp(QVGradient& g)
{
	g.create_default_gradient();
	g.get_first_item()->SetColor(1, 0, 0, 1, 0, 0, 1, 1);
	g.split_point_color(0.5, 0, 1, 0, 0.5);
}


void
BM_GradientShape(benchmark::State& state)
{
	GradientType shape = static_cast<GradientType>(state.range(0));
	QVGradient list;
	MakeRamp(list);
	QVGradientBuffer buffer(QVRect<int32>(0, 0, kSize - 1, kSize - 1),
		"bench", &list, true);
	buffer.SetGradientType(shape);
	buffer.SetSxSy(kSize / 2, kSize / 2);
	buffer.SetExEy(kSize * 0.9, kSize * 0.7);
	for (auto _ : state) {
		buffer.Draw(nullptr);
		benchmark::DoNotOptimize(buffer.GetBuffer()->Bits());
	}
	state.SetItemsProcessed(state.iterations() * kSize * kSize);
	state.SetLabel(gradient_type[shape]);
}
BENCHMARK(BM_GradientShape)->DenseRange(GRADIENT_LINEAR, GRADIENT_WAVE2)
	->Unit(benchmark::kMillisecond);


// Cairo with the same stops: linear from the mirrored start to the end
// point (the editor's linear coefficient runs 0 there, 0.5 at the start),
// radial from the start point out to the distance of the end point.
void
BM_CairoGradient(benchmark::State& state)
{
	bool radial = state.range(0) == GRADIENT_RADIAL;
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		kSize, kSize);
	cairo_t* cr = cairo_create(surface);
	double sx = kSize / 2, sy = kSize / 2;
	double ex = kSize * 0.9, ey = kSize * 0.7;
	cairo_pattern_t* pattern;
	if (radial) {
		double d = std::hypot(ex - sx, ey - sy);
		pattern = cairo_pattern_create_radial(sx, sy, 0, sx, sy, d);
	} else {
		pattern = cairo_pattern_create_linear(2 * sx - ex, 2 * sy - ey, ex,
			ey);
	}
	cairo_pattern_add_color_stop_rgba(pattern, 0.0, 1, 0, 0, 1);
	cairo_pattern_add_color_stop_rgba(pattern, 0.5, 0, 1, 0, 0.5);
	cairo_pattern_add_color_stop_rgba(pattern, 1.0, 0, 0, 1, 1);
	cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
	cairo_set_source(cr, pattern);
	for (auto _ : state) {
		cairo_paint(cr);
		cairo_surface_flush(surface);
		benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
	}
	state.SetItemsProcessed(state.iterations() * kSize * kSize);
	state.SetLabel(radial ? "Cairo Radial" : "Cairo Linear");
	cairo_pattern_destroy(pattern);
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoGradient)->Arg(GRADIENT_LINEAR)->Arg(GRADIENT_RADIAL)
	->Unit(benchmark::kMillisecond);

}	// namespace
