// The canvas view of a document window: a whole 1920 x 1080 view drawn at
// 100 %, 6 % and 400 % over 10 user layers of 50 rectangles each (500
// vector objects) on a white canvas, warm (composed once before) and cold
// (the layers recomposed before each draw); UpdateBitmap of 64 x 64
// document pixels at 400 %; and the marching ants of a 1000 x 1000
// selection: the pulse's replay against the trace of a 2000 x 2000 mask.
// Aims: a warm whole view under 16 ms, UpdateBitmap under 2 ms, a pulse
// under 5 ms, the replay at least 10 times faster than the trace.
// The cold redraw is also measured against pixman composing the same ten
// layer pictures over the white canvas and copying the result to a screen
// image of the view's size, in the same passes (aim: ratio at most 1.0).
// links: vellumixshell PkgConfig::PIXMAN
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <pixman.h>

#include "OS.h"

#include "HeadlessApplication.h"
#include "PeerRatio.h"
#include "QVAppDocumentWindow.h"
#include "QVBitmap.h"
#include "QVCacheLayer.h"
#include "QVCycle.h"
#include "QVRaster.h"
#include "QVDocumentView.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

typedef QVPoint<double> Pt;

struct Canvas {
	QVToolState tools;
	QVLayerDocument* document = nullptr;
	QVAppDocumentWindow* window = nullptr;
	QVDocumentView* view = nullptr;

	Canvas()
	{
		HeadlessApplication("application/x-vnd.vandoral-vellumix-bench");
		qv_toolstate = &tools;
		QVAppDocumentWindow::Install();
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		document = new QVLayerDocument("Bench", QVRect<int32>(0, 0, 1919, 1079),
			white);
		window = dynamic_cast<QVAppDocumentWindow*>(document->ViewerAt(0));
		view = window->DocumentView();
		QVViewerLayer* root = document->ViewerLayer();
		tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		root->LockHirarchy();
		root->BeginInvalidate();
		for (int32 l = 0; l < 10; l++) {
			if (l > 0)
				root->NewLayer(root->CurrentUserLayer(), 0);
			QVUserLayer* layer = root->CurrentUserLayer();
			for (int32 i = 0; i < 50; i++) {
				const double x = 20 + (i % 10) * 180 + l * 7;
				const double y = 20 + (i / 10) * 200 + l * 9;
				QVObjectLayer* object = tools.InstantiateLayerForTool(
					int32(document->GetUniqueID()), "Shape");
				layer->AddChild(object, false);
				object->MouseDown(Pt(x, y), 1, 1, 0);
				object->MouseHold(Pt(x + 120, y + 90), 1, 0);
				object->MouseUp(Pt(x + 120, y + 90), 0);
				object->SetObjectMode(1, true);
			}
		}
		root->EndInvalidate();
		root->UnlockHirarchy();
		tools.SetSelectedTool(QV_TOOL_VECTOR_SELECTION, false);
		window->Lock();
		view->ResizeTo(1919, 1079);
		window->Unlock();
	}

	void Zoom(int32 row)
	{
		window->Lock();
		window->ZoomCycle()->SetCurrentSelection(row);
		BMessage zoom('ZOOM');
		view->MessageReceived(&zoom);
		window->Unlock();
	}

	~Canvas()
	{
		delete document;
		qv_toolstate = nullptr;
	}
};

Canvas*&
shared_canvas()
{
	static Canvas* shared = nullptr;
	return shared;
}

Canvas&
canvas()
{
	if (shared_canvas() == nullptr)
		shared_canvas() = new Canvas();
	return *shared_canvas();
}


void
BM_WholeViewWarm(benchmark::State& state)
{
	Canvas& c = canvas();
	c.Zoom(int32(state.range(0)));
	c.window->Lock();
	for (auto _ : state)
		c.view->Draw(c.view->Bounds());
	c.window->Unlock();
}
// Rows of the zoom table: 100 %, 6 %, 400 %.
BENCHMARK(BM_WholeViewWarm)->Arg(7)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);


void
BM_WholeViewCold(benchmark::State& state)
{
	Canvas& c = canvas();
	c.Zoom(7);
	QVViewerLayer* root = c.document->ViewerLayer();
	c.window->Lock();
	for (auto _ : state) {
		root->ComposeLayers(c.document->Frame(), 0);
		c.view->Draw(c.view->Bounds());
	}
	c.window->Unlock();
}
BENCHMARK(BM_WholeViewCold)->Unit(benchmark::kMillisecond);


void
BM_WholeViewColdVersusPixman(benchmark::State& state)
{
	typedef std::chrono::steady_clock Clock;
	Canvas& c = canvas();
	c.Zoom(7);
	QVViewerLayer* root = c.document->ViewerLayer();
	const QVRect<int32> frame = c.document->Frame();
	const int32 width = frame.right - frame.left + 1;
	const int32 height = frame.bottom - frame.top + 1;

	// The same layer pictures, flattened once into plain pixel buffers.
	c.window->Lock();
	root->ComposeLayers(frame, 0);
	std::vector<QVRaster*> rasters;
	std::vector<pixman_image_t*> layers;
	for (int32 i = 0; i < root->CountChildren(); i++) {
		QVCacheLayer* layer = dynamic_cast<QVCacheLayer*>(root->ChildAt(i));
		if (layer == nullptr || layer->Bitmap() == nullptr)
			continue;
		QVRaster* raster = layer->Bitmap()->Raster(frame);
		if (raster == nullptr)
			continue;
		rasters.push_back(raster);
		layers.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
			static_cast<uint32_t*>(raster->Bits()), int(raster->BytesPerRow())));
	}
	c.window->Unlock();
	std::vector<uint32_t> canvasPixels(size_t(width) * height);
	std::vector<uint32_t> screenPixels(size_t(width) * height);
	pixman_image_t* canvasImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, width,
		height, canvasPixels.data(), width * 4);
	pixman_image_t* screenImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, width,
		height, screenPixels.data(), width * 4);

	Clock::duration ours{}, theirs{};
	c.window->Lock();
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		root->ComposeLayers(frame, 0);
		c.view->Draw(c.view->Bounds());
		benchmark::ClobberMemory();
		const Clock::time_point middle = Clock::now();
		std::fill(canvasPixels.begin(), canvasPixels.end(), 0xFFFFFFFFu);
		for (pixman_image_t* layer : layers) {
			pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, canvasImage,
				0, 0, 0, 0, 0, 0, width, height);
		}
		pixman_image_composite32(PIXMAN_OP_SRC, canvasImage, nullptr, screenImage,
			0, 0, 0, 0, 0, 0, width, height);
		benchmark::DoNotOptimize(screenPixels.data());
		benchmark::ClobberMemory();
		ours += middle - start;
		theirs += Clock::now() - middle;
	}
	c.window->Unlock();
	for (pixman_image_t* layer : layers)
		pixman_image_unref(layer);
	pixman_image_unref(canvasImage);
	pixman_image_unref(screenImage);
	for (QVRaster* raster : rasters)
		delete raster;
	state.counters["layers"] = double(layers.size());
	ReportPeerRatio(state, ours, theirs, "pixman_ms");
}
BENCHMARK(BM_WholeViewColdVersusPixman)->Unit(benchmark::kMillisecond)->UseRealTime();


void
BM_UpdateBitmap64At400(benchmark::State& state)
{
	Canvas& c = canvas();
	c.Zoom(9);
	for (auto _ : state)
		c.view->UpdateBitmap(QVRect<int32>(900, 500, 963, 563));
}
BENCHMARK(BM_UpdateBitmap64At400)->Unit(benchmark::kMillisecond);


void
Select(Canvas& c, int32 size)
{
	QVViewerLayer* root = c.document->ViewerLayer();
	root->SetViewerID(0);
	root->EraseSelection();
	QVBitmap* shape = root->CreateEllipsisSelection(
		QVRect<int32>(100, 20, 100 + size - 1, 20 + size - 1), false);
	root->AddSelection(shape);
	delete shape;
}


void
BM_AntsPulse(benchmark::State& state)
{
	Canvas& c = canvas();
	c.Zoom(7);
	// The window's own pulses stop, and those already queued are handled,
	// so that no pulse waits in the queue (a pulse then does nothing).
	c.window->Lock();
	c.window->SetPulseRate(0);
	c.window->Unlock();
	snooze(400000);
	c.window->Lock();
	Select(c, 1000);
	c.view->Draw(c.view->Bounds());
	// Each pulse moves the phase and redraws the selection's area, which
	// replays the outline.
	for (auto _ : state)
		c.view->Pulse();
	c.window->Unlock();
}
BENCHMARK(BM_AntsPulse)->Unit(benchmark::kMillisecond);


void
BM_AntsReplay(benchmark::State& state)
{
	Canvas& c = canvas();
	c.Zoom(6);
	c.window->Lock();
	Select(c, 2000);
	c.view->Draw(c.view->Bounds());
	QVRaster* raster = c.view->ScreenRaster();
	raster->Lock();
	for (auto _ : state)
		c.view->DrawSelection();
	raster->Unlock();
	c.window->Unlock();
}
BENCHMARK(BM_AntsReplay)->Unit(benchmark::kMillisecond);


void
BM_AntsTrace(benchmark::State& state)
{
	Canvas& c = canvas();
	c.Zoom(6);
	c.window->Lock();
	Select(c, 2000);
	QVRaster* raster = c.view->ScreenRaster();
	for (auto _ : state) {
		state.PauseTiming();
		// A changed mask is traced again.
		c.document->ViewerLayer()->OffSetSelectionBy(QVPoint<int32>(0, 0));
		raster->Lock();
		state.ResumeTiming();
		c.view->DrawSelection();
		state.PauseTiming();
		raster->Unlock();
		state.ResumeTiming();
	}
	c.window->Unlock();
}
BENCHMARK(BM_AntsTrace)->Unit(benchmark::kMillisecond);

} // namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	if (shared_canvas() != nullptr) {
		Canvas* c = shared_canvas();
		delete c;
	}
	StopHeadlessApplication();
	return 0;
}
