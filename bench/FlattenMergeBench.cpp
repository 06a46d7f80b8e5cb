// Flattening, merging and the clipboard of the document core.
//
// - Flatten Image of a 1024 × 768 document of 20 user layers holding 50
//   painted rectangles each (a 2-pixel dark stroke, a fill that is opaque
//   on even layers and translucent on odd ones), against pixman composing
//   the same 20 layer pictures (each layer as the flatten composes it) into
//   one with OVER, in the same passes; the document is put back by an
//   untimed undo after each pass. Before the timing, the flattened picture
//   is checked against pixman's: "max_diff" is the largest difference of a
//   premultiplied channel, and the benchmark fails above 2.
// - Merge Image and its undo over 20 layers of 10, 50 and 250 objects: the
//   time per pass and per object moved, and how often the objects were
//   drawn meanwhile ("draws", expected 0).
// - Copy and paste of 1,000 selected objects through a private clipboard,
//   each pass undone untimed, with how often each pasted object was drawn
//   ("draws_per_object", expected 1); the undo of such a paste, the paste
//   made again untimed after each pass.
// links: vellumixdocument PkgConfig::PIXMAN
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Clipboard.h"
#include "PaintedShape.h"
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

// A document of `layers` user layers of `perLayer` painted rectangles
// each, spread over the canvas.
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
				PaintShape(object, l * 7 + i, l % 2 == 0 ? 255 : 150);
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


// Premultiplies a pixel of the editor's bitmaps (0xAARRGGBB, straight) for
// pixman.
uint32
premultiplied(uint32 pixel)
{
	const uint32 a = pixel >> 24;
	const uint32 r = ((pixel >> 16) & 0xff) * a / 255;
	const uint32 g = ((pixel >> 8) & 0xff) * a / 255;
	const uint32 b = (pixel & 0xff) * a / 255;
	return a << 24 | r << 16 | g << 8 | b;
}


// The pixels of `area` of a bitmap, premultiplied, row after row.
std::vector<uint32>
premultiplied_pixels(QVBitmap* bitmap, QVRect<int32> area)
{
	const int32 width = area.PixelWidth();
	std::vector<uint32> pixels(size_t(width) * area.PixelHeight());
	std::vector<uint32> row(static_cast<size_t>(width));
	for (int32 y = 0; y < area.PixelHeight(); y++) {
		bitmap->GetLineAt(area.top + y, area.left, area.right, false,
			row.data());
		for (int32 x = 0; x < width; x++)
			pixels[size_t(y) * width + x] = premultiplied(row[size_t(x)]);
	}
	return pixels;
}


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
		pictures.push_back(premultiplied_pixels(&bitmap, area));
	}
	return pictures;
}


// The largest difference of one channel between two premultiplied
// pictures of the same size.
int32
max_difference(const std::vector<uint32>& a, const std::vector<uint32>& b)
{
	int32 most = 0;
	for (size_t i = 0; i < a.size(); i++) {
		for (int shift = 0; shift < 32; shift += 8) {
			most = std::max(most, std::abs(int32((a[i] >> shift) & 0xff)
				- int32((b[i] >> shift) & 0xff)));
		}
	}
	return most;
}


// The pixels of the one picture a Flatten Image left, premultiplied; empty
// when the document does not hold one.
std::vector<uint32>
flattened_pixels(QVViewerLayer* root, QVRect<int32> area)
{
	if (root->CountChildren() != 1 || root->ChildAt(0)->CountChildren() != 1)
		return {};
	QVObjectLayer* image = dynamic_cast<QVObjectLayer*>(
		root->ChildAt(0)->ChildAt(0));
	if (image == nullptr || image->Bitmap() == nullptr)
		return {};
	return premultiplied_pixels(image->Bitmap(), area);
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
	if (!area.IsValid()) {
		state.SkipWithError("the document draws nothing");
		return;
	}
	std::vector<std::vector<uint32>> pictures = LayerPictures(root, area);

	std::vector<uint32> theirs(size_t(width) * height, 0);
	pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width,
		height, theirs.data(), width * 4);
	std::vector<pixman_image_t*> sources;
	for (std::vector<uint32>& picture : pictures) {
		sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, width,
			height, picture.data(), width * 4));
	}

	// Both sides make the same picture.
	root->FlattenImage(0, int32(scene.document->GetObjectID()));
	const std::vector<uint32> flattened = flattened_pixels(root, area);
	undo->UndoLast();
	undo->emptyRedoStack();
	for (pixman_image_t* source : sources) {
		pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dst, 0, 0,
			0, 0, 0, 0, width, height);
	}
	const int32 difference = flattened.size() == theirs.size()
		? max_difference(flattened, theirs) : 256;
	state.counters["max_diff"] = difference;
	state.counters["covered"] = double(std::count_if(theirs.begin(),
		theirs.end(), [](uint32 pixel) { return pixel != 0; }))
		/ double(theirs.size());
	if (difference > 2) {
		state.SkipWithError("the flattened picture is not pixman's");
		for (pixman_image_t* source : sources)
			pixman_image_unref(source);
		pixman_image_unref(dst);
		return;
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


// A layer of 1,000 objects, all selected and copied to a clipboard of
// the benchmarks' own: what the paste benchmarks paste.
struct CopiedScene {
	CopiedScene()
		: scene(1, 1000), clipboard("vellumix-bench-clipboard")
	{
		scene.root->SelectAll(0, nullptr);
		scene.root->Copy(0, &clipboard);
	}

	Document scene;
	BClipboard clipboard;
};


// Paste of 1,000 objects; after each pass the pasted objects are taken
// out and deleted, untimed, and the steps dropped.
void
BM_Paste1000(benchmark::State& state)
{
	CopiedScene copied;
	QVViewerLayer* root = copied.scene.root;
	QVUndoManager* undo = copied.scene.document->UndoManager();
	QVLayer* layer = root->ChildAt(0);
	BClipboard& clipboard = copied.clipboard;
	int64_t draws = 0;
	int64_t pasted = 0;
	for (auto _ : state) {
		root->Paste(0, QVPoint<double>(20, 20), &clipboard);
		state.PauseTiming();
		for (int32 i = 1000; i < layer->CountChildren(); i++) {
			if (QVRasterLayer* shape
					= dynamic_cast<QVRasterLayer*>(layer->ChildAt(i)))
				draws += shape->DrawCount();
			pasted++;
		}
		undo->Purge();
		root->BeginInvalidate();
		while (layer->CountChildren() > 1000)
			delete layer->RemoveChild(layer->CountChildren() - 1, true);
		root->EndInvalidate();
		state.ResumeTiming();
	}
	state.counters["draws_per_object"] = pasted > 0
		? double(draws) / double(pasted) : 0;
}
BENCHMARK(BM_Paste1000)->Unit(benchmark::kMillisecond)->UseRealTime();


// Undo of a paste of 1,000 objects; the paste is made before each pass and
// the undone objects deleted after it, both untimed.
void
BM_UndoPaste1000(benchmark::State& state)
{
	CopiedScene copied;
	QVViewerLayer* root = copied.scene.root;
	QVUndoManager* undo = copied.scene.document->UndoManager();
	QVLayer* layer = root->ChildAt(0);
	BClipboard& clipboard = copied.clipboard;
	for (auto _ : state) {
		state.PauseTiming();
		root->Paste(0, QVPoint<double>(20, 20), &clipboard);
		state.ResumeTiming();
		undo->UndoLast();
		state.PauseTiming();
		undo->Purge();
		state.ResumeTiming();
	}
	state.counters["objects"] = layer->CountChildren();
}
BENCHMARK(BM_UndoPaste1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

