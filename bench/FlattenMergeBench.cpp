// Flattening, merging and the clipboard of the document core.
//
// - Flatten Image of a 1024 × 768 document of 20 user layers holding 50
//   rectangles each, against pixman composing the same 20 layer pictures
//   (each layer as the flatten composes it) into one with OVER, in the same
//   passes; the document is put back by an untimed undo after each pass.
// - Merge Image and its undo over 20 layers of 10, 50 and 250 objects: the
//   time per pass and per object moved, and how often the objects were
//   drawn meanwhile ("draws", expected 0).
// - Copy and paste of 1,000 selected objects through a private clipboard,
//   each pass undone untimed.
// links: vellumixdocument PkgConfig::PIXMAN
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "Clipboard.h"
#include "PeerRatio.h"
#include "QVBitmap.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

using Clock = std::chrono::steady_clock;

const int32 kWidth = 1024;
const int32 kHeight = 768;
const int32 kLayers = 20;

// A document of `layers` user layers of `perLayer` rectangles each, spread
// over the canvas.
struct Document {
	QVToolState tools;
	std::unique_ptr<QVLayerDocument> document;
	QVViewerLayer* root = nullptr;

	Document(int32 layers, int32 perLayer)
	{
		qv_toolstate = &tools;
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		document.reset(new QVLayerDocument("Bench", QVRect<int32>(0, 0,
			kWidth - 1, kHeight - 1), white));
		root = document->ViewerLayer();
		tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		for (int32 l = 0; l < layers; l++) {
			QVLayer* user = l == 0 ? root->ChildAt(0)
				: new QVUserLayer(int32(document->GetUniqueID()), "Layer");
			if (l > 0)
				root->AddChild(user, false);
			for (int32 i = 0; i < perLayer; i++) {
				QVObjectLayer* object = tools.InstantiateLayerForTool(
					int32(document->GetUniqueID()), "Shape");
				user->AddChild(object, false);
				double x = ((l * 131 + i * 97) % (kWidth - 120));
				double y = ((l * 71 + i * 59) % (kHeight - 90));
				object->MouseDown(QVPoint<double>(x, y), 1, 1, 0);
				object->MouseHold(QVPoint<double>(x + 110, y + 80), 1, 0);
				object->MouseUp(QVPoint<double>(x + 110, y + 80), 0);
				object->SetObjectMode(QV_OBJECT_IDLE, true);
			}
		}
		root->SetCurrentUserLayer(static_cast<QVUserLayer*>(root->ChildAt(0)));
	}

	~Document()
	{
		document.reset();
		qv_toolstate = nullptr;
	}

	int32 Draws()
	{
		int32 draws = 0;
		QVLayer* layer = root;
		while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", root))
				!= nullptr) {
			if (QVRasterLayer* shape = dynamic_cast<QVRasterLayer*>(layer))
				draws += shape->DrawCount();
		}
		return draws;
	}
};


// The picture of each user layer as the flatten composes it, premultiplied
// for pixman.
std::vector<std::vector<uint32>>
LayerPictures(QVViewerLayer* root, QVRect<int32> area)
{
	std::vector<std::vector<uint32>> pictures;
	for (int32 l = 0; l < root->CountChildren(); l++) {
		QVBitmap bitmap(nullptr, QV_RGBA_COLOR_SPACE);
		bitmap.AddFrame(area);
		QVUserLayer* user = static_cast<QVUserLayer*>(root->ChildAt(l));
		user->TouchLayer(true);
		user->ForceComposeLayer(&bitmap, area);
		std::unique_ptr<QVRaster> raster(bitmap.Raster(area));
		std::vector<uint32> pixels(size_t(area.PixelWidth()) * area.PixelHeight());
		for (int32 y = 0; y < area.PixelHeight(); y++) {
			const uint8* row = static_cast<const uint8*>(raster->Bits())
				+ size_t(y) * raster->BytesPerRow();
			for (int32 x = 0; x < area.PixelWidth(); x++) {
				uint32 r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2];
				uint32 a = row[x * 4 + 3];
				pixels[size_t(y) * area.PixelWidth() + x] = a << 24
					| (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
			}
		}
		pictures.push_back(std::move(pixels));
	}
	return pictures;
}


void
BM_FlattenImageVersusPixman(benchmark::State& state)
{
	Document scene(kLayers, 50);
	QVViewerLayer* root = scene.root;
	QVUndoManager* undo = scene.document->UndoManager();
	const QVRect<int32> area = root->RealFrame();
	const int32 width = area.PixelWidth();
	const int32 height = area.PixelHeight();
	std::vector<std::vector<uint32>> pictures = LayerPictures(root, area);

	std::vector<uint32> theirs(size_t(width) * height, 0);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width,
		height, theirs.data(), width * 4);
	std::vector<pixman_image_t*> sources;
	for (std::vector<uint32>& picture : pictures) {
		sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, width,
			height, picture.data(), width * 4));
	}

	Clock::duration ours{};
	Clock::duration peer{};
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		root->FlattenImage(0, int32(scene.document->GetObjectID()));
		benchmark::ClobberMemory();
		Clock::time_point middle = Clock::now();
		std::memset(theirs.data(), 0, theirs.size() * sizeof(uint32));
		for (pixman_image_t* source : sources) {
			pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dst, 0,
				0, 0, 0, 0, 0, width, height);
		}
		benchmark::DoNotOptimize(theirs.data());
		benchmark::ClobberMemory();
		Clock::time_point end = Clock::now();
		ours += middle - start;
		peer += end - middle;
		state.PauseTiming();
		undo->UndoLast();
		undo->emptyRedoStack();
		state.ResumeTiming();
	}
	for (pixman_image_t* source : sources)
		pixman_image_unref(source);
	pixman_image_unref(dst);
	ReportPeerRatio(state, ours, peer, "pixman_ms");
}
BENCHMARK(BM_FlattenImageVersusPixman)->Unit(benchmark::kMillisecond)
	->UseRealTime();


// Merge Image of 20 layers into the lowest, then its undo, timed together.
void
BM_MergeImageAndUndo(benchmark::State& state)
{
	const int32 perLayer = int32(state.range(0));
	Document scene(kLayers, perLayer);
	QVViewerLayer* root = scene.root;
	QVUndoManager* undo = scene.document->UndoManager();
	QVUserLayer* target = static_cast<QVUserLayer*>(root->ChildAt(0));
	const int32 drawsBefore = scene.Draws();
	for (auto _ : state) {
		root->MergeImage(target, 0);
		undo->UndoLast();
		state.PauseTiming();
		undo->emptyRedoStack();
		state.ResumeTiming();
	}
	const int32 moved = (kLayers - 1) * perLayer;
	state.counters["objects_moved"] = moved;
	state.counters["us_per_object"] = benchmark::Counter(
		double(state.iterations()) * moved,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
		benchmark::Counter::kIs1000);
	state.counters["draws"] = scene.Draws() - drawsBefore;
}
BENCHMARK(BM_MergeImageAndUndo)->ArgName("objects_per_layer")->Arg(10)
	->Arg(50)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();


// Copy of 1,000 selected objects.
void
BM_Copy1000(benchmark::State& state)
{
	Document scene(1, 1000);
	QVViewerLayer* root = scene.root;
	root->SelectAll(0, nullptr);
	BClipboard clipboard("vellumix-bench-clipboard");
	for (auto _ : state)
		root->Copy(0, &clipboard);
}
BENCHMARK(BM_Copy1000)->Unit(benchmark::kMillisecond)->UseRealTime();


// Paste of 1,000 objects; after each pass the pasted objects are taken
// out and deleted, untimed, and the steps dropped.
void
BM_Paste1000(benchmark::State& state)
{
	Document scene(1, 1000);
	QVViewerLayer* root = scene.root;
	QVUndoManager* undo = scene.document->UndoManager();
	QVLayer* layer = root->ChildAt(0);
	root->SelectAll(0, nullptr);
	BClipboard clipboard("vellumix-bench-clipboard");
	root->Copy(0, &clipboard);
	for (auto _ : state) {
		root->Paste(0, QVPoint<double>(20, 20), &clipboard);
		state.PauseTiming();
		undo->Purge();
		root->BeginInvalidate();
		while (layer->CountChildren() > 1000)
			delete layer->RemoveChild(layer->CountChildren() - 1, true);
		root->EndInvalidate();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_Paste1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

