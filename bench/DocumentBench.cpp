// The document core: feathering a 2048 × 2048 selection mask at radius 4,
// 32 and 255 against MagickCore's BlurImage of the same mask (sigma =
// radius / 2); recomposing a 1920 × 1080 view of 20 full-view image layers
// after one object moved, and whole (over opaque and translucent pictures); saving and loading that document with 1,000
// vector objects against MagickCore writing and reading the same 20
// pictures as one multi-image MIFF with Zip compression (one thread, in
// memory for the peer, through the file system for ours). Each side runs in
// the same passes; the figures are per pass, with the ratio ours / peer and
// the sizes written.
// links: vellumixdocument PkgConfig::MAGICKCORE
#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PeerRatio.h"
#include "QVBitmap.h"
#include "QVBitmapLayer.h"
#include "QVLayerDocument.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

using Clock = std::chrono::steady_clock;

const int32 kMaskSize = 2048;
const int32 kWidth = 1920;
const int32 kHeight = 1080;
const int32 kLayers = 20;
const int32 kVectors = 1000;

void
StartMagick()
{
	static bool started = false;
	if (!started) {
		MagickCoreGenesis(nullptr, MagickFalse);
		SetMagickResourceLimit(ThreadResource, 1);
		started = true;
	}
}


QVRaster*
Picture(int32 seed, uint32 alpha = 255)
{
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, kWidth - 1,
		kHeight - 1));
	for (int32 y = 0; y < kHeight; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(
			raster->Bits()) + size_t(y) * raster->BytesPerRow());
		for (int32 x = 0; x < kWidth; x++) {
			row[x] = alpha << 24 | uint32((x + seed * 13) & 255) << 16
				| uint32((y + seed * 7) & 255) << 8 | uint32((x ^ y) & 255);
		}
	}
	return raster;
}


void
BM_FeatherMask(benchmark::State& state)
{
	StartMagick();
	const int32 radius = int32(state.range(0));
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	QVViewerLayer root(nullptr, 0, nullptr);
	std::vector<uint32> pixels(size_t(kMaskSize) * kMaskSize, 0);
	for (int32 y = kMaskSize / 4; y < kMaskSize * 3 / 4; y++) {
		for (int32 x = kMaskSize / 4; x < kMaskSize * 3 / 4; x++)
			pixels[size_t(y) * kMaskSize + x] = 0xFFFFFFFFu;
	}
	ExceptionInfo* exception = AcquireExceptionInfo();
	Clock::duration ours{};
	Clock::duration theirs{};
	for (auto _ : state) {
		std::unique_ptr<QVBitmap> mask(root.CreateRectangleSelection(
			QVRect<int32>(kMaskSize / 4, kMaskSize / 4, kMaskSize * 3 / 4 - 1,
				kMaskSize * 3 / 4 - 1)));
		Image* image = ConstituteImage(kMaskSize, kMaskSize, "BGRA", CharPixel,
			pixels.data(), exception);
		Clock::time_point start = Clock::now();
		root.FeatherSelection(mask.get(), radius);
		Clock::time_point middle = Clock::now();
		Image* blurred = BlurImage(image, double(radius), double(radius) / 2,
			exception);
		Clock::time_point end = Clock::now();
		ours += middle - start;
		theirs += end - middle;
		DestroyImage(blurred);
		DestroyImage(image);
	}
	DestroyExceptionInfo(exception);
	ReportPeerRatio(state, ours, theirs, "magick_ms");
}
BENCHMARK(BM_FeatherMask)->ArgName("radius")->Arg(4)->Arg(32)->Arg(255)
	->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);


// The document as loading or editing leaves it: every layer added with its
// notice in one batch, so that each user layer holds its content composed.
// Translucent, the pictures above the first let what lies below show
// through, so that every layer is composed.
struct DocumentFixture {
	QVToolState tools;
	std::unique_ptr<QVLayerDocument> document;
	std::vector<QVRaster*> pictures;
	QVObjectLayer* moved = nullptr;

	explicit DocumentFixture(bool translucent)
	{
		qv_toolstate = &tools;
		qv_color white;
		white.SetRGBA(255, 255, 255, 255);
		document.reset(new QVLayerDocument("Bench", QVRect<int32>(0, 0,
			kWidth - 1, kHeight - 1), white));
		QVViewerLayer* root = document->ViewerLayer();
		root->BeginInvalidate();
		for (int32 i = 0; i < kLayers; i++) {
			QVLayer* user = i == 0 ? root->ChildAt(0)
				: new QVUserLayer(int32(document->GetUniqueID()), "Layer");
			if (i > 0)
				root->AddChild(user, true);
			uint32 alpha = translucent && i > 0 ? 160 : 255;
			pictures.push_back(Picture(i, alpha));
			user->AddChild(new QVBitmapLayer(int32(document->GetUniqueID()),
				Picture(i, alpha), "Picture", QVPoint<int32>(0, 0)), true);
		}
		tools.SetSelectedTool(QV_TOOL_RECTANGLE, false);
		QVLayer* top = root->ChildAt(kLayers - 1);
		for (int32 i = 0; i < kVectors; i++) {
			QVObjectLayer* object = tools.InstantiateLayerForTool(
				int32(document->GetUniqueID()), "Shape");
			top->AddChild(object, false);
			double x = (i * 37) % (kWidth - 40);
			double y = (i * 53) % (kHeight - 40);
			object->MouseDown(QVPoint<double>(x, y), 1, 1, 0);
			object->MouseHold(QVPoint<double>(x + 20, y + 20), 1, 0);
			object->MouseUp(QVPoint<double>(x + 30, y + 30), 0);
			moved = object;
		}
		root->EndInvalidate();
	}

	~DocumentFixture()
	{
		document.reset();
		for (QVRaster* raster : pictures)
			delete raster;
		qv_toolstate = nullptr;
	}
};


DocumentFixture&
Shared()
{
	static DocumentFixture* fixture = new DocumentFixture(false);
	return *fixture;
}


DocumentFixture&
SharedTranslucent()
{
	static DocumentFixture* fixture = new DocumentFixture(true);
	return *fixture;
}


// One vector object moved 5 pixels back and forth: the view recomposes
// where it was and where it is.
void
BM_RecomposeAfterMove(benchmark::State& state)
{
	DocumentFixture& fixture = Shared();
	QVViewerLayer* root = fixture.document->ViewerLayer();
	int32 step = 0;
	for (auto _ : state) {
		QVRect<int32> before = fixture.moved->Frame();
		fixture.moved->MoveBoundingBoxBy(QVPoint<double>(
			step % 2 == 0 ? 5 : -5, 0), true);
		step++;
		root->BeginInvalidate();
		fixture.moved->InvalidateLayer(before | fixture.moved->Frame(), false,
			fixture.moved);
		root->EndInvalidate();
	}
}
BENCHMARK(BM_RecomposeAfterMove)->Unit(benchmark::kMillisecond)->UseRealTime();


// The same view recomposed whole, as after moving one of the full-view
// pictures: over opaque pictures, and over translucent ones.
void
BM_RecomposeWholeView(benchmark::State& state)
{
	DocumentFixture& fixture = state.range(0) != 0 ? SharedTranslucent()
		: Shared();
	QVViewerLayer* root = fixture.document->ViewerLayer();
	for (auto _ : state) {
		root->BeginInvalidate();
		root->InvalidateLayer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1),
			false, nullptr);
		root->EndInvalidate();
	}
}
BENCHMARK(BM_RecomposeWholeView)->ArgName("translucent")->Arg(0)->Arg(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();


void
BM_SaveLoad(benchmark::State& state)
{
	StartMagick();
	DocumentFixture& fixture = Shared();
	std::string path = (std::filesystem::temp_directory_path()
		/ "vellumix-bench.vx").string();
	ExceptionInfo* exception = AcquireExceptionInfo();
	ImageInfo* info = AcquireImageInfo();
	info->compression = ZipCompression;
	Clock::duration ours{};
	Clock::duration theirs{};
	size_t oursBytes = 0;
	size_t theirBytes = 0;
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		fixture.document->SaveInto(path.c_str(), false);
		delete QVLayerDocument::Load(path.c_str(), "bench", false);
		Clock::time_point middle = Clock::now();
		Image* list = NewImageList();
		for (QVRaster* picture : fixture.pictures) {
			Image* image = ConstituteImage(kWidth, kHeight, "BGRA", CharPixel,
				picture->Bits(), exception);
			image->compression = ZipCompression;
			AppendImageToList(&list, image);
		}
		std::snprintf(info->magick, sizeof(info->magick), "MIFF");
		size_t length = 0;
		void* blob = ImagesToBlob(info, list, &length, exception);
		Image* read = BlobToImage(info, blob, length, exception);
		Clock::time_point end = Clock::now();
		ours += middle - start;
		theirs += end - middle;
		oursBytes = std::filesystem::file_size(path);
		theirBytes = length;
		DestroyImageList(read);
		RelinquishMagickMemory(blob);
		DestroyImageList(list);
	}
	DestroyImageInfo(info);
	DestroyExceptionInfo(exception);
	std::filesystem::remove(path);
	ReportPeerRatio(state, ours, theirs, "magick_ms");
	state.counters["ours_bytes"] = double(oursBytes);
	state.counters["magick_bytes"] = double(theirBytes);
}
BENCHMARK(BM_SaveLoad)->Unit(benchmark::kMillisecond)->UseRealTime()
	->Iterations(2);

} // namespace
