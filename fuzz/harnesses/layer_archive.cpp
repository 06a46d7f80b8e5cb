// Layer archives: a flattened message read as each layer class of the
// editor's layer model, as document files and the clipboard hand them over,
// with the nested "QVL:Child" archives read into the layer the way the
// document loader does (a few levels deep). Each layer is then attached,
// composed over a small area, archived again, replicated and deleted. The
// vector objects, which documents name by their kind ("Rectangle", "Text on
// Bezier" ...), restore their shape from the same archive; images and brush
// strokes restore their rasters and points.
#include <cstring>

#include "EditorShapes.h"
#include "FuzzArchive.h"
#include "QVBitmap.h"
#include "QVBitmapLayer.h"
#include "QVCacheLayer.h"
#include "QVObjectLayer.h"
#include "QVPaintLayer.h"
#include "QVRasterLayer.h"
#include "QVUserLayer.h"

namespace {

constexpr int kMaxDepth = 4;

QVLayer*
MakeLayer(QVMessage* archive)
{
	const char* name = nullptr;
	if (!archive->FindString("Class", &name))
		return nullptr;
	if (strcmp(name, "QVUserLayer") == 0)
		return new QVUserLayer(archive);
	if (strcmp(name, "QVCacheLayer") == 0)
		return new QVCacheLayer(archive);
	if (strcmp(name, "QVObjectLayer") == 0)
		return new QVObjectLayer(archive);
	if (strcmp(name, "QVBitmapLayer") == 0)
		return new QVBitmapLayer(archive);
	if (strcmp(name, "PaintBrush") == 0)
		return new QVPaintLayer(archive);
	const char* const kinds[] = {"Line", "Bezier", "Rectangle", "Ellipse",
		"Polyline", "Arc", "Text", "Free Hand", "Round Rectangle",
		"Text on Bezier"};
	for (const char* kind : kinds) {
		if (strcmp(name, kind) == 0)
			return new QVRasterLayer(archive, nullptr);
	}
	return nullptr;
}

void
ReadChildren(QVLayer* layer, QVMessage* archive, int depth)
{
	if (depth >= kMaxDepth)
		return;
	QVMessage nested;
	for (int32 i = 0; i < 16 && archive->FindMessage("QVL:Child", i, &nested);
			i++) {
		QVLayer* child = MakeLayer(&nested);
		if (child == nullptr)
			continue;
		if (!layer->AddChild(child, true)) {
			delete child;
			continue;
		}
		QVMessage own(nested);
		ReadChildren(child, &own, depth + 1);
	}
}

void
Exercise(QVLayer* layer, QVMessage* archive)
{
	QVLayer parent(1u);
	if (!parent.AddChild(layer, true)) {
		delete layer;
		return;
	}
	ReadChildren(layer, archive, 0);
	QVBitmap target;
	layer->ComposeLayer(&target, QVRect<int32>(0, 0, 15, 15));
	layer->PreSplit();
	layer->InvalidateLayer(QVRect<int32>(0, 0, 15, 15), true, nullptr);
	layer->PostSplit();
	QVMessage again;
	layer->Archive(&again, true);
	delete layer->Replicate();
	parent.RemoveChild(layer, true);
	delete layer;
}

}	// namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return fuzz_archive(data, size, [](QVMessage* archive) {
		if (!fuzz_small_shapes(archive))
			return;
		Exercise(new QVUserLayer(archive), archive);
		Exercise(new QVCacheLayer(archive), archive);
		Exercise(new QVObjectLayer(archive), archive);
		Exercise(new QVRasterLayer(archive, nullptr), archive);
		Exercise(new QVBitmapLayer(archive), archive);
		Exercise(new QVPaintLayer(archive), archive);
		QVEffectLayer effects(archive);
		effects.SetEffectEnable(true);
	});
}
