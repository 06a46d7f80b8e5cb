// links: vellumixlayers
// Speed of the image and brush objects while they are edited:
// - one brush stroke step: a hold that stamps a 64-pixel brush, and the
//   dirty rectangle it invalidates composed through a root layer;
// - a whole-pixel move of a 1920 x 1080 image object: the bitmap and its
//   caches shift, nothing is resampled ("resamples" counts the transformed
//   copies per move, which must stay 0); in a tree whose root recomposes
//   the invalidated area at once (BM_ImageMove/1), and alone, the move
//   itself (BM_ImageMove/0).
#include <benchmark/benchmark.h>

#include <memory>

#include "../editor/layers/tests/LayerTestSupport.h"
#include "QVBitmapLayer.h"
#include "QVPaintLayer.h"
#include "QVRaster.h"
#include "QVUserLayer.h"

namespace {

typedef QVPoint<double> Pt;

void
BM_BrushStrokeStep(benchmark::State& state)
{
	layer_test::TestRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Layer");
	root.AddChild(user, false);
	QVPaintLayer* stroke = new QVPaintLayer(3, "Stroke", 0);
	stroke->Brush()->CreatePencil(64.0);
	user->AddChild(stroke, false);
	stroke->MouseDown(Pt(100, 100), 1, 1, 0);
	double x = 100;
	for (auto _ : state) {
		x += 1;
		if (x > 1800)
			x = 100;
		root.BeginInvalidate();
		stroke->MouseHold(Pt(x, 100 + (int(x) % 40)), 1, 0);
		root.EndInvalidate();
	}
	state.counters["points"] = double(stroke->Points().size());
}
BENCHMARK(BM_BrushStrokeStep)->Unit(benchmark::kMicrosecond);


void
BM_ImageMove(benchmark::State& state)
{
	layer_test::TestRoot root;
	QVUserLayer* user = new QVUserLayer(2, "Layer");
	root.AddChild(user, false);
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, 1919, 1079), nullptr,
		QV_RGBA_COLOR_SPACE);
	QVBitmapLayer* image = new QVBitmapLayer(3, raster, "Image",
		QVPoint<int32>(0, 0));
	std::unique_ptr<QVBitmapLayer> alone;
	if (state.range(0) != 0)
		user->AddChild(image, false);
	else
		alone.reset(image);
	Pt position, leftTop, rightTop, rightBottom, leftBottom, vector;
	double rotation = 0;
	image->AskBoundingBox(position, leftTop, rightTop, rightBottom,
		leftBottom, vector, rotation);
	rotation = image->OldRotation();
	vector = image->OldRotationVector();
	int32 step = 0;
	for (auto _ : state) {
		position.x += (step++ % 2 == 0) ? 1 : -1;
		image->SuggestBoundingBox(position, leftTop, rightTop, rightBottom,
			leftBottom, vector, rotation, false, false);
	}
	state.counters["resamples"] = image->ResampleCount();
}
BENCHMARK(BM_ImageMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}	// namespace
