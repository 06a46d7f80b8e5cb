// Crop of an image object to the selection.
#include "QVCropToSelection.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "QVBitmap.h"
#include "QVBitmapLayer.h"
#include "QVObjectUndo.h"
#include "QVRaster.h"
#include "QVRootServices.h"
#include "QVUndoEnvelop.h"

namespace {

// The masked copy of one raster over `cut`, or null when a copy cannot be
// made.
QVRaster*
masked_copy(QVBitmapLayer* layer, QVRaster* raster, QVBitmap* mask,
	QVRect<int32> box, QVRect<int32> cut)
{
	// Scaled to the box (an unscaled raster is copied exactly), then
	// turned about the object's rotation centre.
	std::unique_ptr<QVRaster> scaled(raster->CreateScaled(
		QVPoint<double>(box.left, box.top), QVPoint<double>(box.right, box.top),
		QVPoint<double>(box.right, box.bottom),
		QVPoint<double>(box.left, box.bottom), layer->Interpolation(),
		layer->Rotation(), layer->Center() + layer->RotationVector()));
	if (scaled == nullptr || scaled->Bits() == nullptr)
		return nullptr;
	QVRaster* copy = new (std::nothrow) QVRaster(cut, nullptr,
		QV_RGBA_COLOR_SPACE, false);
	if (copy == nullptr)
		return nullptr;
	copy->Lock();
	scaled->Lock();
	if (copy->Bits() == nullptr) {
		scaled->Unlock();
		copy->Unlock();
		delete copy;
		return nullptr;
	}
	// The transformed copy is read within its own frame: a rotated copy
	// may be larger than the box, and outside it nothing is read.
	const QVRect<int32> source = scaled->Frame();
	const int32 sourceWidth = source.right - source.left + 1;
	const int32 sourceHeight = source.bottom - source.top + 1;
	std::vector<uint32> row(size_t(cut.right - cut.left + 1));
	for (int32 y = cut.top; y <= cut.bottom; y++) {
		mask->GetLineAt(y, cut.left, cut.right, false, row.data());
		uint32* out = reinterpret_cast<uint32*>(static_cast<uint8*>(
			copy->Bits()) + size_t(y - cut.top) * copy->BytesPerRow());
		int32 sy = y - source.top;
		for (int32 x = cut.left; x <= cut.right; x++) {
			int32 sx = x - source.left;
			uint32 s = 0;
			if (sx >= 0 && sy >= 0 && sx < sourceWidth && sy < sourceHeight) {
				s = reinterpret_cast<const uint32*>(static_cast<const uint8*>(
					scaled->Bits()) + size_t(sy) * scaled->BytesPerRow())[sx];
			}
			uint32 a = s >> 24;
			uint32 m = row[size_t(x - cut.left)] >> 24;
			uint32 pixel;
			if (m == 0)
				pixel = s & 0x00FFFFFFu;
			else if (m == 255 || a == 0)
				pixel = s;
			else {
				uint32 product = a * m;
				uint32 alpha = ((product >> 8) + product + 1) >> 8;
				pixel = (s & 0x00FFFFFFu) | (alpha << 24);
			}
			out[x - cut.left] = pixel;
		}
	}
	scaled->Unlock();
	copy->Unlock();
	return copy;
}

} // namespace


int32
qv_crop_to_selection(QVBitmapLayer* layer, QVBitmap* mask)
{
	if (layer == nullptr || mask == nullptr)
		return 4;
	const QVRect<int32> box = layer->Bitmap()->Frame();
	const QVRect<int32> maskFrame = mask->Frame();
	if (!box.IsValid() || !maskFrame.IsValid())
		return 4;
	const QVRect<int32> cut = box & maskFrame;
	if (!cut.IsValid())
		return 1;

	QVList<QVRaster*> before = layer->RasterList();
	if (before.CountItems() == 0)
		return 4;
	QVList<QVRaster*> after(nullptr, 16);
	for (int32 i = 0; i < before.CountItems(); i++) {
		QVRaster* copy = before.ItemAt(i) != nullptr
			? masked_copy(layer, before.ItemAt(i), mask, box, cut) : nullptr;
		if (copy == nullptr) {
			// Nothing changes unless every frame could be made.
			while (after.CountItems() > 0)
				delete after.RemoveItem(int32(0));
			return 4;
		}
		after.AddItem(copy);
	}

	// What the object shows before, for the undo step.
	QVRaster* shown = layer->Bitmap()->Raster(box);
	layer->SetRasterList(&after);
	if (QVRaster* current = layer->CurrentRaster())
		layer->Bitmap()->SetRaster(current, cut);

	QVList<QVUndoEnvelopModification*> steps(nullptr);
	layer->BeginInvalidate(true);
	layer->ResetBoundingBox(true);
	layer->EndInvalidate(&steps);

	QVRootServices* root = QVRootServices::Of(layer);
	char name[300];
	char full[256];
	layer->GetFullName(full, sizeof(full));
	snprintf(name, sizeof(name), "Crop %s", full);
	for (int32 i = 0; i < steps.CountItems(); i++) {
		QVUndoEnvelopModification* step = steps.ItemAt(i);
		step->SetName(name);
		if (root != nullptr)
			root->AddUndoItem(step, false);
		else
			delete step;
	}
	QVUndoCropObject* crop = new QVUndoCropObject(layer, &before, shown);
	if (root != nullptr)
		root->AddUndoItem(crop, true);
	else
		delete crop;
	layer->InvalidateLayer(box, true, nullptr);
	return 0;
}
