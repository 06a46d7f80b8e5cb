// links: vellumixfilleditor PkgConfig::CAIRO
// Speed of the fill editor's gradient and brush pictures:
// - a composer knob drag: one move rebuilds the 181 x 7 strip and the
//   81 x 81 preview (aim under 4 ms a move);
// - the 81 x 81 preview of a linear and a radial gradient against Cairo
//   filling the same gradient into an 81 x 81 image surface, timed in the
//   same passes ("ratio" is ours over Cairo's, aim at most 1.0);
// - the eight brush tiles of the brush catalog (aim under 5 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <cairo.h>

#include "Display.h"
#include "PeerRatio.h"
#include "QVFillerCatalog.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientComposer.h"
#include "QVGradientContainer.h"
#include "QVGradientItem.h"
#include "QVGradientPreview.h"
#include "QVPreferences.h"
#include "QVRaster.h"

namespace {

// Red to half-transparent green to blue.
QVGradientContainer*
MakeRamp(GradientType type)
{
	QVGradient* list = new QVGradient();
	list->create_default_gradient();
	list->get_first_item()->SetColor(1, 0, 0, 1, 0, 0, 1, 1);
	list->SetSelLeft(list->get_first_item());
	list->SetSelRight(list->get_first_item());
	list->split_point_color(0.5, 0, 1, 0, 0.5);
	QVGradientContainer* gradient = new QVGradientContainer(nullptr, list);
	gradient->SetGradientType(type);
	return gradient;
}


void
Setup()
{
	Display::UseHeadless();
	if (qv_preferences == nullptr)
		qv_preferences = new QVPreferences();
}


void
BM_ComposerKnobMove(benchmark::State& state)
{
	Setup();
	QVGradientPreview* preview = new QVGradientPreview();
	QVGradientComposer* composer = new QVGradientComposer(preview);
	QVGradientContainer* ramp = MakeRamp(GRADIENT_RADIAL);
	composer->SetGradient(ramp);
	QVGradientItem* first = composer->GetGradient()->get_first_item();
	double middle = 0.2;
	for (auto _ : state) {
		middle = middle < 0.3 ? middle + 0.001 : 0.2;
		first->SetMiddle(middle);
		composer->Update(true);
		benchmark::DoNotOptimize(composer->Buffer());
	}
	state.SetLabel("strip 181x7 + preview 81x81");
	delete composer;
	delete preview;
	delete ramp->GetGradient();
	delete ramp;
}
BENCHMARK(BM_ComposerKnobMove)->Unit(benchmark::kMillisecond);


void
BM_PreviewAgainstCairo(benchmark::State& state)
{
	Setup();
	const bool radial = state.range(0) == GRADIENT_RADIAL;
	QVGradientBufferPreview buffer(QVRect<int32>(0, 0, 180, 6),
		QVRect<int32>(0, 0, 80, 80), "bench");
	QVGradientContainer* ramp = MakeRamp(radial ? GRADIENT_RADIAL
		: GRADIENT_LINEAR);
	buffer.SetGradient(ramp->GetGradient());
	buffer.SetGradientType(ramp->GetGradientType());
	buffer.SetSxSy(40, 40);
	buffer.SetExEy(80, 40);

	cairo_surface_t* surface
		= cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 81, 81);
	cairo_t* cr = cairo_create(surface);
	cairo_pattern_t* pattern = radial
		? cairo_pattern_create_radial(40, 40, 0, 40, 40, 40)
		: cairo_pattern_create_linear(0, 40, 80, 40);
	cairo_pattern_add_color_stop_rgba(pattern, 0.0, 1, 0, 0, 1);
	cairo_pattern_add_color_stop_rgba(pattern, 0.5, 0, 1, 0, 0.5);
	cairo_pattern_add_color_stop_rgba(pattern, 1.0, 0, 0, 1, 1);
	cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
	cairo_set_source(cr, pattern);

	using clock = std::chrono::steady_clock;
	clock::duration ours{}, theirs{};
	for (auto _ : state) {
		const auto a = clock::now();
		benchmark::DoNotOptimize(buffer.GetBufferPreview());
		const auto b = clock::now();
		cairo_paint(cr);
		cairo_surface_flush(surface);
		benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
		const auto c = clock::now();
		ours += b - a;
		theirs += c - b;
	}
	ReportPeerRatio(state, ours, theirs, "cairo_ms");
	state.SetLabel(radial ? "radial 81x81" : "linear 81x81");
	cairo_pattern_destroy(pattern);
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
	buffer.SetGradient(nullptr);
	delete ramp->GetGradient();
	delete ramp;
}
BENCHMARK(BM_PreviewAgainstCairo)->Arg(GRADIENT_LINEAR)->Arg(GRADIENT_RADIAL)
	->Unit(benchmark::kMicrosecond);


void
BM_BrushCatalogTiles(benchmark::State& state)
{
	Setup();
	for (auto _ : state) {
		QVFillerCatalogBrush* catalog = new QVFillerCatalogBrush();
		benchmark::DoNotOptimize(catalog->Tile(7)->Preview());
		delete catalog;
	}
	state.SetLabel("eight 16x16 tiles");
}
BENCHMARK(BM_BrushCatalogTiles)->Unit(benchmark::kMillisecond);

}	// namespace
