// links: vellumix2d PkgConfig::CAIRO
// Speed of the scan-fill rasteriser against Cairo on the same scenes: random
// filled polygons of 10, 20 and 40 vertices, ellipses of 8 to 256 pixels
// and a 1920 × 1080 scene of 1,000 mixed shapes. Both fill anti-aliased with
// the non-zero rule and compose a partly transparent colour over an opaque
// white canvas; the rasteriser writes into a tiled bitmap, Cairo into an
// image surface. The BM_Versus benchmarks draw each scene with both in turn
// and report the time of a pass of each and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <cairo.h>

#include "QVBitmap.h"
#include "QVZipSketcher.h"
#include "PeerRatio.h"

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

// The rasteriser drawing a scene into a tiled bitmap over an opaque white
// canvas.
class ZipCanvas {
public:
	ZipCanvas(const std::vector<Shape>& shapes, int width, int height)
		:
		fShapes(shapes)
	{
		fSketcher.SetBuffer(&fBitmap);
		fSketcher.SetFrame(QVRect<int32>(0, 0, width - 1, height - 1));
		fSketcher.SetAntgMode(QV_ANTG_ON);
		fSketcher.SetStrokeStyle(QV_STYLE_NONE);
		fSketcher.SetFillStyle(QV_STYLE_COLOR);
		// Compose over what is there (Normal), as Cairo's OVER does.
		fSketcher.SetOverlapStroke(false);
		for (int y = 0; y < height; y++)
			fBitmap.SetPixelAt(y, 0, width, 0xFFFFFFFFu, QV_BITMAP_COPY);
		for (const Shape& s : shapes) {
			QVList<QVPoint<double> > list((QVPoint<double>()));
			for (const QVPoint<double>& p : s.points)
				list.AddItem(p);
			fLists.emplace_back(list);
		}
	}

	void Draw()
	{
		for (size_t i = 0; i < fShapes.size(); i++) {
			const Shape& s = fShapes[i];
			fSketcher.SetFillColor(qv_color(uint8(s.r * 255),
				uint8(s.g * 255), uint8(s.b * 255), 200));
			if (s.ellipse) {
				// Corner, opposite corner, then the corners next to the
				// first.
				fSketcher.DrawEllipse(QVPoint<double>(s.x, s.y),
					QVPoint<double>(s.x + s.w, s.y + s.h),
					QVPoint<double>(s.x + s.w, s.y),
					QVPoint<double>(s.x, s.y + s.h));
			} else
				fSketcher.DrawPolygon(fLists[i]);
		}
	}

private:
	std::vector<Shape> fShapes;
	QVBitmap fBitmap;
	QVZipSketcher fSketcher;
	std::vector<QVList<QVPoint<double> > > fLists;
};

// Cairo drawing the same scene into an image surface.
class CairoCanvas {
public:
	CairoCanvas(const std::vector<Shape>& shapes, int width, int height)
		:
		fShapes(shapes),
		fSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width,
			height)),
		fCairo(cairo_create(fSurface))
	{
		cairo_set_antialias(fCairo, CAIRO_ANTIALIAS_DEFAULT);
		cairo_set_fill_rule(fCairo, CAIRO_FILL_RULE_WINDING);
		cairo_set_source_rgb(fCairo, 1, 1, 1);
		cairo_paint(fCairo);
	}

	~CairoCanvas()
	{
		cairo_destroy(fCairo);
		cairo_surface_destroy(fSurface);
	}

	void Draw()
	{
		cairo_t* cr = fCairo;
		for (const Shape& s : fShapes) {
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
		cairo_surface_flush(fSurface);
	}

private:
	std::vector<Shape> fShapes;
	cairo_surface_t* fSurface;
	cairo_t* fCairo;
};

template <class Canvas>
void
Draw(benchmark::State& state, const std::vector<Shape>& shapes, int width,
	int height)
{
	Canvas canvas(shapes, width, height);
	for (auto _ : state)
		canvas.Draw();
	state.SetItemsProcessed(state.iterations() * shapes.size());
}

void
DrawZip(benchmark::State& state, const std::vector<Shape>& shapes, int width,
	int height)
{
	Draw<ZipCanvas>(state, shapes, width, height);
}

void
DrawCairo(benchmark::State& state, const std::vector<Shape>& shapes,
	int width, int height)
{
	Draw<CairoCanvas>(state, shapes, width, height);
}

// Both sides in turn on the same scene, each pass timed on its own: the
// milliseconds of a pass of each and the ratio of the times (ours over
// Cairo's, below 1 when the rasteriser is faster).
void
DrawVersus(benchmark::State& state, const std::vector<Shape>& shapes,
	int width, int height)
{
	typedef std::chrono::steady_clock Clock;
	ZipCanvas ours(shapes, width, height);
	CairoCanvas theirs(shapes, width, height);
	Clock::duration oursTime{}, theirsTime{};
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		ours.Draw();
		const Clock::time_point middle = Clock::now();
		theirs.Draw();
		oursTime += middle - start;
		theirsTime += Clock::now() - middle;
	}
	ReportPeerRatio(state, oursTime, theirsTime, "cairo_ms");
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
BM_VersusPolygon(benchmark::State& state)
{
	DrawVersus(state, Polygons(state.range(0), 128, kShapes, kCanvas,
		kCanvas, 1), kCanvas, kCanvas);
}

void
BM_VersusEllipse(benchmark::State& state)
{
	DrawVersus(state, Ellipses(state.range(0), kShapes, kCanvas, kCanvas, 2),
		kCanvas, kCanvas);
}

void
BM_VersusScene(benchmark::State& state)
{
	DrawVersus(state, Scene(), 1920, 1080);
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
BENCHMARK(BM_VersusPolygon)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(BM_VersusEllipse)->Arg(8)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(BM_VersusScene)->Unit(benchmark::kMillisecond);
