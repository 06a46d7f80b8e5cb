// links: vellumix2d PkgConfig::CAIRO
// Speed of the scan-fill rasteriser against Cairo on the same scenes: random
// filled polygons of 10, 20 and 40 vertices, ellipses of 8 to 256 pixels
// and a 1920 × 1080 scene of 1,000 mixed shapes. Both fill anti-aliased with
// the non-zero rule and compose a partly transparent colour over an opaque
// white canvas; the rasteriser writes into a tiled bitmap, Cairo into an
// image surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <cairo.h>

#include "QVBitmap.h"
#include "QVZipSketcher.h"

namespace {

constexpr int kCanvas = 512;
constexpr int kShapes = 64;

struct Shape {
	bool ellipse;
	double x, y, w, h;			// ellipse box
	std::vector<QVPoint<double> > points;	// polygon
	double r, g, b;
};

std::vector<Shape>
Polygons(int vertices, double size, int count, int width, int height,
	unsigned seed)
{
	std::mt19937 random(seed);
	std::uniform_real_distribution<double> unit(0, 1);
	std::vector<Shape> shapes(count);
	for (Shape& s : shapes) {
		s.ellipse = false;
		double left = unit(random) * (width - size);
		double top = unit(random) * (height - size);
		for (int i = 0; i < vertices; i++) {
			s.points.push_back(QVPoint<double>(left + unit(random) * size,
				top + unit(random) * size));
		}
		s.r = unit(random);
		s.g = unit(random);
		s.b = unit(random);
	}
	return shapes;
}

std::vector<Shape>
Ellipses(double size, int count, int width, int height, unsigned seed)
{
	std::mt19937 random(seed);
	std::uniform_real_distribution<double> unit(0, 1);
	std::vector<Shape> shapes(count);
	for (Shape& s : shapes) {
		s.ellipse = true;
		s.w = size;
		s.h = size * (0.6 + 0.4 * unit(random));
		s.x = unit(random) * (width - s.w);
		s.y = unit(random) * (height - s.h);
		s.r = unit(random);
		s.g = unit(random);
		s.b = unit(random);
	}
	return shapes;
}

// 1,000 shapes of sizes 8 to 200 pixels, half polygons, half ellipses.
std::vector<Shape>
Scene()
{
	std::mt19937 random(7);
	std::uniform_real_distribution<double> unit(0, 1);
	std::vector<Shape> shapes;
	for (int i = 0; i < 1000; i++) {
		double size = 8 + 192 * unit(random) * unit(random);
		std::vector<Shape> one = (i % 2) != 0
			? Ellipses(size, 1, 1920, 1080, random())
			: Polygons(10 + (i % 3) * 10, size, 1, 1920, 1080, random());
		shapes.push_back(one[0]);
	}
	return shapes;
}

void
DrawZip(benchmark::State& state, const std::vector<Shape>& shapes, int width,
	int height)
{
	QVBitmap bitmap;
	QVZipSketcher sketcher;
	sketcher.SetBuffer(&bitmap);
	sketcher.SetFrame(QVRect<int32>(0, 0, width - 1, height - 1));
	sketcher.SetAntgMode(QV_ANTG_ON);
	sketcher.SetStrokeStyle(QV_STYLE_NONE);
	sketcher.SetFillStyle(QV_STYLE_COLOR);
	// Compose over what is there (Normal), as Cairo's OVER does.
	sketcher.SetOverlapStroke(false);
	for (int y = 0; y < height; y++)
		bitmap.SetPixelAt(y, 0, width, 0xFFFFFFFFu, QV_BITMAP_COPY);
	std::vector<QVList<QVPoint<double> > > lists;
	for (const Shape& s : shapes) {
		QVList<QVPoint<double> > list((QVPoint<double>()));
		for (const QVPoint<double>& p : s.points)
			list.AddItem(p);
		lists.emplace_back(list);
	}
	for (auto _ : state) {
		for (size_t i = 0; i < shapes.size(); i++) {
			const Shape& s = shapes[i];
			sketcher.SetFillColor(qv_color(uint8(s.r * 255), uint8(s.g * 255),
				uint8(s.b * 255), 200));
			if (s.ellipse) {
				// Corner, opposite corner, then the corners next to the
				// first.
				sketcher.DrawEllipse(QVPoint<double>(s.x, s.y),
					QVPoint<double>(s.x + s.w, s.y + s.h),
					QVPoint<double>(s.x + s.w, s.y),
					QVPoint<double>(s.x, s.y + s.h));
			} else
				sketcher.DrawPolygon(lists[i]);
		}
	}
	state.SetItemsProcessed(state.iterations() * shapes.size());
}

void
DrawCairo(benchmark::State& state, const std::vector<Shape>& shapes,
	int width, int height)
{
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		width, height);
	cairo_t* cr = cairo_create(surface);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
	cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_paint(cr);
	for (auto _ : state) {
		for (const Shape& s : shapes) {
			cairo_set_source_rgba(cr, s.r, s.g, s.b, 200.0 / 255);
			if (s.ellipse) {
				cairo_save(cr);
				cairo_translate(cr, s.x + s.w / 2, s.y + s.h / 2);
				cairo_scale(cr, s.w / 2, s.h / 2);
				cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
				cairo_restore(cr);
			} else {
				cairo_move_to(cr, s.points[0].x, s.points[0].y);
				for (size_t i = 1; i < s.points.size(); i++)
					cairo_line_to(cr, s.points[i].x, s.points[i].y);
				cairo_close_path(cr);
			}
			cairo_fill(cr);
		}
		cairo_surface_flush(surface);
	}
	state.SetItemsProcessed(state.iterations() * shapes.size());
	cairo_destroy(cr);
	cairo_surface_destroy(surface);
}

void
BM_ZipPolygon(benchmark::State& state)
{
	DrawZip(state, Polygons(state.range(0), 128, kShapes, kCanvas, kCanvas, 1),
		kCanvas, kCanvas);
}

void
BM_CairoPolygon(benchmark::State& state)
{
	DrawCairo(state, Polygons(state.range(0), 128, kShapes, kCanvas, kCanvas,
		1), kCanvas, kCanvas);
}

void
BM_ZipEllipse(benchmark::State& state)
{
	DrawZip(state, Ellipses(state.range(0), kShapes, kCanvas, kCanvas, 2),
		kCanvas, kCanvas);
}

void
BM_CairoEllipse(benchmark::State& state)
{
	DrawCairo(state, Ellipses(state.range(0), kShapes, kCanvas, kCanvas, 2),
		kCanvas, kCanvas);
}

void
BM_ZipScene(benchmark::State& state)
{
	DrawZip(state, Scene(), 1920, 1080);
}

void
BM_CairoScene(benchmark::State& state)
{
	DrawCairo(state, Scene(), 1920, 1080);
}

}	// namespace

BENCHMARK(BM_ZipPolygon)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(BM_CairoPolygon)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(BM_ZipEllipse)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(BM_CairoEllipse)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(BM_ZipScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoScene)->Unit(benchmark::kMillisecond);
