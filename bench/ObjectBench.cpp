// links: vellumixlayers PkgConfig::CAIRO
// Speed of the vector objects while they are edited:
// - moving a rectangle object (100 × 100, stroke 3 wide and dashed, a
//   gradient fill) by whole pixels, one drag step per pass: the shape must
//   not be drawn again ("draws" counts the drawings per step);
// - one resize step of the same object (its right-bottom knob dragged by a
//   pixel), which draws it again, and the drawing alone (RedrawObject)
//   against Cairo filling and stroking the same path with the same dash and
//   gradient into an ARGB surface of the same clip (the shape's bounds and
//   64 pixels around), both timed in turn ("ratio" is ours over Cairo's);
// - typing one more character into a text of 100 and of 1,000 glyphs (a
//   key and Backspace per pass, reported per key): only the glyphs from the
//   changed one on are drawn, so the cost must not grow with the length;
// - a click into a text of 250, 1,000 and 4,000 glyphs near its start (a
//   press and a release that put the insertion point there): the cost must
//   grow with the length no faster than the text's measuring does, about
//   linearly ("complexity" is reported);
// - GetKnob, and the point hit test, on a free-hand object of 10,000
//   points;
// - one step of the mouse drawing a free-hand object, the press at point 10
//   and at point 10,000 of the path (the earlier points added to the shape
//   directly, undrawn; 500 steps, so the path grows by 500 points at most):
//   the step must cost the same at both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include <cairo.h>

#include "Locker.h"
#include "QVDash.h"
#include "QVEnvelopManager.h"
#include "QVFontDataFreetype.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVRootServices.h"
#include "QVUserLayer.h"
#include "QVVectorEntity.h"
#include "PeerRatio.h"

namespace {

typedef QVPoint<double> Pt;
typedef std::chrono::steady_clock Clock;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The root of the tree: the tree lock, the envelope manager, view 0, and an
// invalidation that only collects (the canvas's recomposition is the layer
// tree's cost, measured elsewhere).
class BenchRoot : public QVLayer, public QVRootServices {
public:
	BenchRoot() : QVLayer(1u), fManager(static_cast<QVDocument*>(nullptr)) {}
	~BenchRoot() override
	{
		while (CountChildren() > 0)
			delete RemoveChild(CountChildren() - 1, false);
	}

	bool LockHirarchy() override { return fLock.Lock(); }
	void UnlockHirarchy() override { fLock.Unlock(); }
	QVEnvelopManager* EnvelopManager() override { return &fManager; }
	int32 ViewerID() override { return 0; }
	int32 PreviousFrame() override { return 1; }
	double KnobSize() override { return 3.0; }
	QVLayer* TopParent() override { return this; }
	void ForwardMessage(QVLayer*, QVMessage*) override {}
	void InvalidateLayer(QVRect<int32> area, bool, QVLayer*) override
		{ fArea = qv_frame_union(fArea, area); }
	void InvalidateSelection(QVRect<int32>, bool, QVLayer*) override {}
	void BeginInvalidate() override {}
	void EndInvalidate() override {}
	void SendObjectModeNotification(QVObjectLayer*) override {}
	uint32 GetUniqueID() override { return fNext++; }
	void AddUndoItem(QVUndoItem*, bool) override {}

private:
	BLocker fLock;
	QVEnvelopManager fManager;
	QVRect<int32> fArea;
	uint32 fNext = 100;
};

// A tree with one user layer.
struct Scene {
	Scene()
	{
		QVDash::InitPredefDash();
		QVFontDataFreetype::SetDefaultFontFile(kFont);
		user = new QVUserLayer(2, "Layer");
		root.AddChild(user, false);
	}

	QVRasterLayer* Add(int32 kind)
	{
		QVRasterLayer* layer = new QVRasterLayer(id++, "Object", kind);
		user->AddChild(layer, false);
		return layer;
	}

	BenchRoot root;
	QVUserLayer* user;
	int32 id = 10;
};

// The options of the rectangle: a dark stroke 3 wide with the first
// predefined dash, a linear gradient fill.
void
apply_options(QVRasterLayer* layer, QVGradientContainer* gradient)
{
	attributes record[2];
	qv_init_attributes(record);
	record[0].width = 3;
	record[0].stroke_color_flag = QV_PAINT_COLOR;
	record[0].stroke_color = qv_color(30, 30, 30, 255);
	record[0].dash = TabDash[1];
	record[0].fill_color_flag = QV_PAINT_GRADIENT;
	record[0].fill_gradient = gradient;
	record[0].join = 1;
	record[0].first_cap = record[0].last_cap = 4;
	record[0].size_h = record[0].size_v = 24;
	strcpy(record[0].font, kFont);
	QVMessage* message = new QVMessage('sOPT');
	layer->FillWithAttributes(message, record);
	layer->MessageReceived(message);
	QVOptionControl::FreeOptionMessage(message);
}

// A selected 100 × 100 rectangle from (100, 100).
QVRasterLayer*
rectangle(Scene& scene, QVGradientContainer* gradient)
{
	QVRasterLayer* layer = scene.Add(QV_VECTOR_RECTANGLE);
	layer->MouseDown(Pt(100, 100), 1, 1, 0);
	layer->MouseHold(Pt(150, 150), 1, 0);
	layer->MouseHold(Pt(200, 200), 1, 0);
	layer->MouseUp(Pt(200, 200), 0);
	apply_options(layer, gradient);
	layer->SetObjectMode(QV_OBJECT_SELECTED, true);
	return layer;
}

QVGradientContainer*
make_gradient()
{
	QVGradientContainer* gradient = new QVGradientContainer();
	gradient->SetGradientType(GRADIENT_LINEAR);
	return gradient;
}

void
delete_gradient(QVGradientContainer* gradient)
{
	delete gradient->GetGradient();
	delete gradient;
}


void
BM_MoveRectangle(benchmark::State& state)
{
	Scene scene;
	QVGradientContainer* gradient = make_gradient();
	QVRasterLayer* layer = rectangle(scene, gradient);
	// Inside, away from the rotation centre's knob.
	Pt pointer(130, 130);
	layer->MouseDown(pointer, 1, 1, 0);
	const int32 before = layer->DrawCount();
	int step = 0;
	for (auto _ : state) {
		// Back and forth by whole pixels.
		pointer.x += (step++ & 32) != 0 ? -1 : 1;
		layer->MouseHold(pointer, 1, 0);
	}
	layer->MouseUp(pointer, 0);
	state.counters["draws"] = double(layer->DrawCount() - before)
		/ double(state.iterations());
	delete_gradient(gradient);
}


void
BM_ResizeRectangle(benchmark::State& state)
{
	Scene scene;
	QVGradientContainer* gradient = make_gradient();
	QVRasterLayer* layer = rectangle(scene, gradient);
	Pt pointer(203, 203);
	layer->MouseDown(pointer, 1, 1, 0);
	const int32 before = layer->DrawCount();
	int step = 0;
	for (auto _ : state) {
		pointer.x += (step++ & 16) != 0 ? -1 : 1;
		layer->MouseHold(pointer, 1, 0);
	}
	layer->MouseUp(pointer, 0);
	state.counters["draws"] = double(layer->DrawCount() - before)
		/ double(state.iterations());
	delete_gradient(gradient);
}


// Cairo drawing what the rectangle's redraw draws: the clip of its bounds
// and 64 pixels around, the path filled with a linear gradient along its
// width, then stroked 3 wide with a dash of 5 on, 5 off.
class CairoRectangle {
public:
	explicit CairoRectangle(QVRect<int32> clip)
		:
		fClip(clip),
		fSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
			clip.PixelWidth(), clip.PixelHeight())),
		fCairo(cairo_create(fSurface)),
		fGradient(cairo_pattern_create_linear(100, 0, 200, 0))
	{
		cairo_pattern_add_color_stop_rgba(fGradient, 0, 0, 0, 0, 1);
		cairo_pattern_add_color_stop_rgba(fGradient, 1, 1, 1, 1, 1);
	}

	~CairoRectangle()
	{
		cairo_pattern_destroy(fGradient);
		cairo_destroy(fCairo);
		cairo_surface_destroy(fSurface);
	}

	void Draw()
	{
		cairo_t* cr = fCairo;
		// The redraw starts from an empty bitmap.
		cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
		cairo_paint(cr);
		cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
		cairo_save(cr);
		cairo_translate(cr, -fClip.left, -fClip.top);
		cairo_rectangle(cr, 100, 100, 100, 100);
		cairo_set_source(cr, fGradient);
		cairo_fill_preserve(cr);
		const double dash[] = {5, 5};
		cairo_set_dash(cr, dash, 2, 0);
		cairo_set_line_width(cr, 3);
		cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
		cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 30 / 255.0);
		cairo_stroke(cr);
		cairo_restore(cr);
		cairo_surface_flush(fSurface);
	}

private:
	QVRect<int32> fClip;
	cairo_surface_t* fSurface;
	cairo_t* fCairo;
	cairo_pattern_t* fGradient;
};


void
BM_VersusRedraw(benchmark::State& state)
{
	Scene scene;
	QVGradientContainer* gradient = make_gradient();
	QVRasterLayer* layer = rectangle(scene, gradient);
	QVRect<double> bounds(1, 1, -1, -1);
	layer->Entity()->getBounds(&bounds);
	CairoRectangle cairo(QVRect<int32>(int32(bounds.left) - 64,
		int32(bounds.top) - 64, int32(bounds.right) + 64,
		int32(bounds.bottom) + 64));
	Clock::duration ours{}, theirs{};
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		layer->RedrawObject(true);
		Clock::time_point middle = Clock::now();
		cairo.Draw();
		Clock::time_point end = Clock::now();
		ours += middle - start;
		theirs += end - middle;
	}
	ReportPeerRatio(state, ours, theirs, "cairo_ms");
	delete_gradient(gradient);
}


void
BM_TypeText(benchmark::State& state)
{
	Scene scene;
	QVRasterLayer* layer = scene.Add(QV_VECTOR_TEXT);
	layer->MouseDown(Pt(20, 100), 1, 1, 0);
	layer->MouseUp(Pt(20, 100), 0);
	QVGradientContainer* gradient = make_gradient();
	apply_options(layer, gradient);
	const int64_t glyphs = state.range(0);
	for (int64_t i = 0; i < glyphs; i++) {
		char key[2] = {char('a' + i % 26), 0};
		layer->KeyDown(key, 0, 0, 0);
	}
	// A click at the end of the text puts the insertion point there and
	// takes up writing again (the options switched it off), as the user
	// does; the next key draws the whole text once.
	QVRect<double> box(1, 1, -1, -1);
	layer->Entity()->getBox(&box);
	layer->MouseDown(Pt(box.right - 1, (box.top + box.bottom) / 2), 1, 1, 0);
	layer->MouseUp(Pt(box.right - 1, (box.top + box.bottom) / 2), 0);
	layer->KeyDown("y", 0, 0, 0);
	const int32 before = layer->DrawCount();
	for (auto _ : state) {
		layer->KeyDown("x", 0, 0, 0);
		layer->KeyDown("\x08", 0, 0, 0);
	}
	state.SetItemsProcessed(state.iterations() * 2);
	state.counters["time_per_key"] = benchmark::Counter(
		double(state.iterations()) * 2,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["draws"] = double(layer->DrawCount() - before)
		/ double(state.iterations() * 2);
	layer->KeyDown("\x1b", 0, 0, 0);
	delete_gradient(gradient);
}


// A text object of `glyphs` letters, its writing ended by Escape.
QVRasterLayer*
long_text(Scene& scene, QVGradientContainer* gradient, int64_t glyphs)
{
	QVRasterLayer* layer = scene.Add(QV_VECTOR_TEXT);
	layer->MouseDown(Pt(20, 100), 1, 1, 0);
	layer->MouseUp(Pt(20, 100), 0);
	apply_options(layer, gradient);
	layer->MouseDown(Pt(20, 100), 1, 1, 0);
	layer->MouseUp(Pt(20, 100), 0);
	for (int64_t i = 0; i < glyphs; i++) {
		char key[2] = {char('a' + i % 26), 0};
		layer->KeyDown(key, 0, 0, 0);
	}
	return layer;
}


void
BM_ClickText(benchmark::State& state)
{
	Scene scene;
	QVGradientContainer* gradient = make_gradient();
	QVRasterLayer* layer = long_text(scene, gradient, state.range(0));
	QVRect<double> box(1, 1, -1, -1);
	layer->Entity()->getBox(&box);
	state.counters["width"] = box.right - box.left;
	// Near the start, alternating between two places so that each click
	// moves the insertion point.
	const Pt places[] = {Pt(box.left + 30, (box.top + box.bottom) / 2),
		Pt(box.left + 60, (box.top + box.bottom) / 2)};
	int i = 0;
	for (auto _ : state) {
		const Pt place = places[i++ & 1];
		layer->MouseDown(place, 1, 1, 0);
		layer->MouseUp(place, 0);
	}
	state.SetComplexityN(state.range(0));
	layer->KeyDown("\x1b", 0, 0, 0);
	delete_gradient(gradient);
}


// The place of the free-hand's point `i`: a wave running right.
Pt
wave(int i)
{
	return Pt(i * 0.2, 200 + 150 * std::sin(i * 0.01));
}


QVRasterLayer*
free_hand(Scene& scene, int points)
{
	QVRasterLayer* layer = scene.Add(QV_VECTOR_FREEHAND);
	layer->MouseDown(wave(0), 1, 1, 0);
	for (int i = 1; i < points; i++)
		layer->MouseHold(wave(i), 1, 0);
	layer->MouseUp(Pt(points * 0.2, 200), 0);
	layer->SetObjectMode(QV_OBJECT_SELECTED, true);
	return layer;
}


void
BM_FreeHandStep(benchmark::State& state)
{
	Scene scene;
	QVRasterLayer* layer = scene.Add(QV_VECTOR_FREEHAND);
	const int points = int(state.range(0));
	layer->MouseDown(wave(0), 1, 1, 0);
	for (int i = 1; i < points - 2; i++) {
		Pt p = wave(i);
		layer->Entity()->addPoint(&p, 0);
	}
	// Two steps by the mouse draw the path so far.
	int i = points - 2;
	layer->MouseHold(wave(i++), 1, 0);
	layer->MouseHold(wave(i++), 1, 0);
	const int32 before = layer->DrawCount();
	for (auto _ : state)
		layer->MouseHold(wave(i++), 1, 0);
	state.counters["points"] = layer->Entity()->pointList()->count;
	state.counters["draws"] = double(layer->DrawCount() - before)
		/ double(state.iterations());
	layer->MouseUp(wave(i), 0);
}


void
BM_GetKnobFreeHand(benchmark::State& state)
{
	Scene scene;
	QVRasterLayer* layer = free_hand(scene, int(state.range(0)));
	state.counters["points"] = layer->Entity()->pointList()->count;
	const Pt probes[] = {Pt(1000, 200), Pt(-10, 40), Pt(2000, 360),
		Pt(1500, 60)};
	int i = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(layer->GetKnob(probes[i++ & 3]));
}


void
BM_MousePointFreeHand(benchmark::State& state)
{
	Scene scene;
	QVRasterLayer* layer = free_hand(scene, int(state.range(0)));
	QVList<QVLayer*> hits(nullptr, 16);
	const Pt probes[] = {Pt(1000, 200), Pt(-10, 40), Pt(2000, 360),
		Pt(1500, 60)};
	int i = 0;
	for (auto _ : state) {
		layer->MousePoint(probes[i++ & 3], &hits);
		hits.MakeEmpty();
	}
}

}	// namespace

BENCHMARK(BM_MoveRectangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeRectangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VersusRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeText)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickText)->Arg(250)->Arg(1000)->Arg(4000)
	->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_GetKnobFreeHand)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MousePointFreeHand)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeHandStep)->Arg(10)->Arg(10000)->Iterations(500)
	->Unit(benchmark::kMicrosecond);
