// The layers panel's row thumbnail: made from the bitmap of a layer that
// fills a 4000 × 3000 canvas (the aim is under 20 ms a thumbnail).
// links: vellumixpanels
#include <benchmark/benchmark.h>

#include "QVBitmap.h"
#include "QVLayerDocument.h"
#include "QVLayerListItem.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

const int32 kWidth = 4000;
const int32 kHeight = 3000;


void
BM_LayerThumbnail(benchmark::State& state)
{
	QVToolState tools;
	qv_toolstate = &tools;
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	QVLayerDocument document("Bench",
		QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), white);
	QVUserLayer* layer
		= static_cast<QVUserLayer*>(document.ViewerLayer()->ChildAt(0));
	QVBitmap* bitmap = layer->Bitmap();
	std::vector<uint32> row(kWidth);
	for (int32 y = 0; y < kHeight; y++) {
		for (int32 x = 0; x < kWidth; x++)
			row[x] = 0xff000000u | uint32(x & 255) << 16 | uint32(y & 255);
		bitmap->SetLineAt(row.data(), y, 0, kWidth - 1);
	}
	LayerListItem item("Layer 1", false, false, true, layer, 0);
	for (auto _ : state) {
		item.UpdateImage(bitmap);
		benchmark::DoNotOptimize(item.Thumbnail());
	}
	qv_toolstate = nullptr;
}

}	// namespace

BENCHMARK(BM_LayerThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
