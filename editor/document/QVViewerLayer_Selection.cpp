// The selection masks of the root viewer layer: shapes added and removed,
// rectangle, ellipse and free-hand shape masks, feathering, and selected
// objects or layers turned into mask pixels.
#include "QVViewerLayer.h"

#include <vector>

#include "QVBitmap.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVUserLayer.h"
#include "QVZipSketcher.h"
#include "SelectionFeatherer.h"

namespace {

// Keeps the selection as an RGBA mask bitmap that shapes, objects and layers are merged or drawn
// into. The Create methods only build a new bitmap for the caller to own; nothing is selected
// until it goes through AddSelection or RemoveSelection. Edits of the current mask raise the flag
// of fViewerID, which HasSelectionChanged reads and lowers. Free-hand points gather in
// fFreeHandSelection across calls until they are deleted, so they must be added before their
// polygon mask is made.
const uint32 kSelectedModes = 0xFFF8;
// Blend modes of QVBitmap::MergeWith.
const int32 kNormalMode = 0;
const int32 kEraseMode = 3;

} // namespace


void
QVViewerLayer::OffSetSelectionBy(QVPoint<int32> delta)
{
	QVBitmap* mask = GetSelection();
	if (mask == nullptr)
		return;
	mask->MoveBy(delta);
	fSelectionChanged[fViewerID] = true;
}


void
QVViewerLayer::AddSelection(QVBitmap* shape)
{
	QVBitmap* mask = GetSelection();
	if (mask == nullptr || shape == nullptr)
		return;
	QVRect<int32> frame = shape->Frame();
	if (frame.IsValid()) {
		// The mask is first widened to the shape's frame, so that the merge has pixels to write to
		// everywhere in it.
		mask->AddFrame(frame);
		mask->MergeWith(shape, frame, kNormalMode, 255);
	}
	fSelectionChanged[fViewerID] = true;
}


void
QVViewerLayer::RemoveSelection(QVBitmap* shape)
{
	QVBitmap* mask = GetSelection();
	if (mask == nullptr || shape == nullptr)
		return;
	QVRect<int32> frame = shape->Frame();
	if (frame.IsValid()) {
		// No AddFrame here, as erasing where the mask does not reach changes nothing.
		// OptimizeFrame follows because erasing can leave the old frame larger than what is still
		// selected.
		mask->MergeWith(shape, frame, kEraseMode, 255);
		mask->OptimizeFrame();
	}
	fSelectionChanged[fViewerID] = true;
}


void
QVViewerLayer::EraseSelection()
{
	QVBitmap* mask = GetSelection();
	if (mask == nullptr)
		return;
	mask->MakeEmpty();
	fSelectionChanged[fViewerID] = true;
}


// Reading lowers the flag: after one change the first call answers true and the next false, so two
// readers of the same viewer would take the change from each other.
bool
QVViewerLayer::HasSelectionChanged(int32 viewer)
{
	if (!_ValidViewer(viewer))
		return false;
	bool changed = fSelectionChanged[viewer];
	fSelectionChanged[viewer] = false;
	return changed;
}


void
QVViewerLayer::AddFreeHandSelectionPoint(QVPoint<double> point)
{
	fFreeHandSelection.AddItem(point);
}


void
QVViewerLayer::DeleteFreeHandSelectionPoints()
{
	fFreeHandSelection.MakeEmpty();
}


QVBitmap*
QVViewerLayer::CreateRectangleSelection(QVRect<int32> rect)
{
	if (!rect.IsValid())
		return nullptr;
	QVBitmap* mask = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
	mask->AddFrame(rect);
	// Both edges belong to the rectangle: left 10 and right 19 make a row of 10 pixels. The one
	// opaque white row serves every line.
	std::vector<uint32> row(size_t(rect.right - rect.left + 1), 0xFFFFFFFFu);
	for (int32 y = rect.top; y <= rect.bottom; y++)
		mask->SetLineAt(row.data(), y, rect.left, rect.right);
	return mask;
}


QVBitmap*
QVViewerLayer::CreateEllipsisSelection(QVRect<int32> rect, bool antialias)
{
	if (!rect.IsValid())
		return nullptr;
	QVBitmap* mask = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
	mask->AddFrame(rect);
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	fSketcher->SetBuffer(mask);
	fSketcher->SetAntgMode(antialias ? QV_ANTG_ON : QV_ANTG_OFF);
	fSketcher->SetStrokeStyle(QV_STYLE_NONE);
	fSketcher->SetFillStyle(QV_STYLE_COLOR);
	fSketcher->SetFillColor(white);
	fSketcher->SetFrame(rect);
	fSketcher->SetClosed(true);
	fSketcher->DrawEllipse(QVPoint<double>(rect.left, rect.top),
		QVPoint<double>(rect.right, rect.bottom),
		QVPoint<double>(rect.right, rect.top),
		QVPoint<double>(rect.left, rect.bottom));
	// The sketcher stays with this object while the mask goes to the caller, so it must not keep
	// pointing at a bitmap that can be deleted.
	fSketcher->SetBuffer(nullptr);
	return mask;
}


QVBitmap*
QVViewerLayer::CreateFreehandSelection(QVRect<int32> rect, bool antialias)
{
	if (!rect.IsValid())
		return nullptr;
	// One pixel more on each side, 10 to 19 becoming 9 to 20, leaves room for edge pixels the
	// polygon only partly covers.
	rect.InsetBy(-1, -1);
	QVBitmap* mask = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
	mask->AddFrame(rect);
	qv_color white;
	white.SetRGBA(255, 255, 255, 255);
	fSketcher->SetBuffer(mask);
	fSketcher->SetAntgMode(antialias ? QV_ANTG_ON : QV_ANTG_OFF);
	fSketcher->SetStrokeStyle(QV_STYLE_NONE);
	fSketcher->SetFillStyle(QV_STYLE_COLOR);
	fSketcher->SetFillColor(white);
	fSketcher->SetFrame(rect);
	fSketcher->SetClosed(true);
	if (fFreeHandSelection.CountItems() > 0) {
		// The polygon is drawn from a copy, and the gathered points stay for a further call.
		// Without points the mask comes back with its frame and nothing drawn.
		QVList<QVPoint<double> > points(fFreeHandSelection);
		fSketcher->DrawPolygon(points);
	}
	fSketcher->SetBuffer(nullptr);
	return mask;
}


QVBitmap*
QVViewerLayer::CreateMagicWandSelection(QVPoint<double>, int32, int32, int32,
	int32, int32, bool, int32 viewer)
{
	if (!HasViewer(viewer))
		return nullptr;
	return new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
}


void
QVViewerLayer::FeatherSelection(int32 radius, int32 viewer)
{
	if (viewer == -1)
		viewer = fViewerID;
	QVBitmap* mask = Selection(viewer);
	if (mask == nullptr || !mask->Frame().IsValid() || radius < 1)
		return;
	FeatherSelection(mask, radius);
	fSelectionChanged[viewer] = true;
}


void
QVViewerLayer::FeatherSelection(QVBitmap* mask, int32 radius)
{
	if (mask == nullptr || radius < 1)
		return;
	QVRect<int32> frame = mask->Frame();
	if (!frame.IsValid())
		return;
	// The blur reaches up to radius pixels outwards, so the frame grows by that much on each side:
	// a mask 10 pixels wide becomes 16 wide with radius 3.
	frame.InsetBy(-radius, -radius);
	mask->AddFrame(frame);
	int32 width = frame.right - frame.left + 1;
	int32 height = frame.bottom - frame.top + 1;
	QVRaster* raster = mask->Raster(frame, nullptr);
	if (raster == nullptr)
		return;
	std::vector<uint32> work;
	try {
		work.resize(size_t(width) * height);
	} catch (...) {
		// Without memory the pixels stay unblurred; the raster is owned here and has to be freed
		// on this way out too.
		delete raster;
		return;
	}
	raster->Lock();
	for (int32 y = 0; y < height; y++) {
		const uint32* row = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(raster->Bits())
				+ size_t(y) * raster->BytesPerRow());
		// Raster rows are BytesPerRow apart, while the blur expects rows of exactly width pixels
		// without gaps, so they are packed into work.
		std::copy(row, row + width, work.begin() + size_t(y) * width);
	}
	SelectionFeatherer featherer;
	featherer.SetRadius(float(radius));
	featherer.Blur32(work.data(), width, height);
	for (int32 y = 0; y < height; y++) {
		mask->SetLineAt(work.data() + size_t(y) * width, frame.top + y,
			frame.left, frame.right);
	}
	raster->Unlock();
	delete raster;
}


void
QVViewerLayer::ConvertObjectToSelection()
{
	QVBitmap* mask = GetSelection();
	if (mask == nullptr || !LockHirarchy())
		return;
	if (fCurrentUserLayer != nullptr) {
		QVLayer* layer = fCurrentUserLayer;
		while ((layer = layer->IterateHirarchyToNext("QVObjectLayer",
				fCurrentUserLayer)) != nullptr) {
			QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
			// Only a mode with one of the bits 3 to 15 set counts: 7 & 0xFFF8 is 0 and is passed
			// over, 8 is taken.
			if ((uint32(object->ObjectMode(-1)) & kSelectedModes) == 0)
				continue;
			QVRect<int32> frame = object->RealFrame();
			if (frame.IsValid()) {
				mask->AddFrame(frame);
				object->ComposeLayer(mask, frame);
			}
			fSelectionChanged[fViewerID] = true;
		}
	}
	UnlockHirarchy();
}


void
QVViewerLayer::ConvertLayerToSelection()
{
	QVBitmap* mask = GetSelection();
	if (mask == nullptr || !LockHirarchy())
		return;
	for (int32 i = 0; i < CountChildren(); i++) {
		QVLayer* layer = ChildAt(i);
		if (layer == nullptr || !layer->IsUserLayerSelected(fViewerID))
			continue;
		QVRect<int32> frame = layer->RealFrame();
		if (frame.IsValid()) {
			mask->AddFrame(frame);
			layer->ComposeLayer(mask, frame);
			fSelectionChanged[fViewerID] = true;
		}
		// The first selected layer ends the search, even when its invalid frame left the mask
		// unchanged.
		break;
	}
	UnlockHirarchy();
}
