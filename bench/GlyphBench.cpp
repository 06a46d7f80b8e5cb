// Glyph outlines of 1,000 characters of DejaVu Sans at 12 and 72 points, and
// the width of the same string with a warm metrics cache; the peer is
// Cairo's text path over the same font file and size, flattened.
// links: vellumix2d PkgConfig::CAIRO
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>

#include <string>

#include "QVFontDataFreetype.h"

namespace {

const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string
Text()
{
	const std::string sentence = "The quick brown fox jumps over the lazy "
		"dog. ";
	std::string text;
	while (text.size() < 1000)
		text += sentence;
	text.resize(1000);
	return text;
}

void
FreePolygons(QVList<QVList<QVPoint<double> >*>& polygons)
{
	for (int32 i = 0; i < polygons.CountItems(); i++)
		delete polygons.ItemAt(i);
	polygons.MakeEmpty();
}

void
BM_GlyphOutlines(benchmark::State& state)
{
	const double size = double(state.range(0));
	QVFontDataFreetype font(kFontFile);
	font.SetSize(size, size);
	const std::string text = Text();
	QVList<QVList<QVPoint<double> >*> polygons(nullptr, 16);
	int64 points = 0;
	for (auto _ : state) {
		font.GetGlyphOutlines(polygons, text.c_str(), QVPoint<double>(0, 100),
			0, 0);
		for (int32 i = 0; i < polygons.CountItems(); i++)
			points += polygons.ItemAt(i)->CountItems();
		FreePolygons(polygons);
	}
	state.counters["points"] = benchmark::Counter(double(points),
		benchmark::Counter::kAvgIterations);
	state.SetItemsProcessed(state.iterations() * int64(text.size()));
}
BENCHMARK(BM_GlyphOutlines)->Arg(12)->Arg(72);

void
BM_StringWidth(benchmark::State& state)
{
	QVFontDataFreetype font(kFontFile);
	font.SetSize(12, 12);
	std::string text = Text();
	font.StringWidth(&text[0], 0);
	for (auto _ : state)
		benchmark::DoNotOptimize(font.StringWidth(&text[0], 0));
	state.SetItemsProcessed(state.iterations() * int64(text.size()));
}
BENCHMARK(BM_StringWidth);

// Cairo: the same text as a path, flattened, in a context of its own over
// the same font file with hinting off.
struct CairoText {
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	cairo_surface_t* surface = nullptr;
	cairo_t* cr = nullptr;
	cairo_font_face_t* fontFace = nullptr;

	explicit CairoText(double points)
	{
		FT_Init_FreeType(&library);
		FT_New_Face(library, kFontFile, 0, &face);
		// An unbounded surface: Cairo leaves out the glyphs that fall
		// outside a bounded one, and the line is 1,000 characters long.
		surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
		cr = cairo_create(surface);
		fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
		cairo_set_font_face(cr, fontFace);
		// Points at 96 dots per inch, as the editor measures them.
		cairo_set_font_size(cr, points * 96.0 / 72.0);
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
		cairo_set_font_options(cr, options);
		cairo_font_options_destroy(options);
		cairo_set_tolerance(cr, 0.1);
	}
	~CairoText()
	{
		cairo_destroy(cr);
		cairo_font_face_destroy(fontFace);
		cairo_surface_destroy(surface);
		FT_Done_Face(face);
		FT_Done_FreeType(library);
	}
};

void
BM_CairoTextPath(benchmark::State& state)
{
	CairoText cairo(double(state.range(0)));
	const std::string text = Text();
	int64 points = 0;
	for (auto _ : state) {
		cairo_new_path(cairo.cr);
		cairo_move_to(cairo.cr, 0, 100);
		cairo_text_path(cairo.cr, text.c_str());
		cairo_path_t* path = cairo_copy_path_flat(cairo.cr);
		points += path->num_data;
		cairo_path_destroy(path);
	}
	state.counters["points"] = benchmark::Counter(double(points),
		benchmark::Counter::kAvgIterations);
	state.SetItemsProcessed(state.iterations() * int64(text.size()));
}
BENCHMARK(BM_CairoTextPath)->Arg(12)->Arg(72);

void
BM_CairoTextWidth(benchmark::State& state)
{
	CairoText cairo(12);
	const std::string text = Text();
	cairo_text_extents_t extents;
	cairo_text_extents(cairo.cr, text.c_str(), &extents);
	for (auto _ : state) {
		cairo_text_extents(cairo.cr, text.c_str(), &extents);
		benchmark::DoNotOptimize(extents.x_advance);
	}
	state.SetItemsProcessed(state.iterations() * int64(text.size()));
}
BENCHMARK(BM_CairoTextWidth);

}	// namespace
