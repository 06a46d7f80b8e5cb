// The root viewer layer: views, invalidation batches and composition.
#include "QVViewerLayer.h"

#include <cstring>
#include <vector>

#include "QVDocument.h"
#include "QVDocumentWindow.h"
#include "QVEventManager.h"
#include "InverseQuantizer.h"
#include "QVDrawBitmap.h"
#include "QVRaster.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVUndoItem.h"
#include "QVUserLayer.h"
#include "QVZipSketcher.h"

namespace {

// Mode bits that make an object worth naming in an 'oMDI' notice: any but
// idle (1) and the "left alone" bit (4).
const uint32 kReportedModes = 0xFFFA;
// Leaves out bit 2 as well. An object whose mode is 2 is named in the notice (2 & 0xFFFA is 2) but
// does not count as selected (2 & 0xFFF8 is 0).
const uint32 kSelectedModes = 0xFFF8;

} // namespace


QVViewerLayer::QVViewerLayer(QVDocument* document, int32 id, const char*)
	:
	QVLayer(uint32(id)),
	fHierarchyLock("QVViewerLayer"),
	fDocument(document),
	fModeChangedObjects(nullptr),
	fFreeHandSelection(QVPoint<double>())
{
	_Init();
}


QVViewerLayer::QVViewerLayer(QVMessage* archive, QVDocument* document,
	const char*)
	:
	QVLayer(archive),
	fHierarchyLock("QVViewerLayer"),
	fDocument(document),
	fModeChangedObjects(nullptr),
	fFreeHandSelection(QVPoint<double>())
{
	_Init();
}


// Shared by both constructors. A view slot is free while its draw bitmap is null, which is what
// CreateViewer() and HasViewer() go by, so the slots must be cleared before either is called.
void
QVViewerLayer::_Init()
{
	for (int32 i = 0; i < kViewerCount; i++) {
		fDrawBitmap[i] = nullptr;
		fPaletteBitmap[i] = nullptr;
		fQuantizer[i] = nullptr;
		fDisplayMode[i] = -1;
		fDitherDisplay[i] = false;
		fNoDithering[i] = false;
		fSelection[i] = nullptr;
		fSelectionChanged[i] = false;
		fWindow[i] = nullptr;
	}
	fViewerID = 0;
	fInvalidateLevel = 0;
	fDirtyRect = qv_empty_rect();
	fAllViewers = false;
	fLayerInvalidated = false;
	fSelectionInvalidated = false;
	fFrame = -1;
	fCurrentUserLayer = nullptr;
	fObjectModeChanged = false;
	fSelectionRectangle = qv_empty_rect();
	fTemporarySelectionType = -1;
	fSketcher = new QVZipSketcher();
	// A pasted platform bitmap is dropped on the view it is pasted in.
	fDropHandler = [this](int32 viewer, BMessage* drop, QVPoint<double> where) {
		// The window is looked up when the drop arrives, because it may have been attached or
		// removed since the handler was made.
		QVDocumentWindow* window = Window(viewer);
		if (window != nullptr && window->EventManager() != nullptr)
			window->EventManager()->MessageDropped(drop, where);
	};
}


QVViewerLayer::~QVViewerLayer()
{
	// Deleting a slot that was never used is harmless, as its pointers are null. The windows are
	// not deleted, since the root only refers to them.
	for (int32 i = 0; i < kViewerCount; i++) {
		delete fDrawBitmap[i];
		delete fSelection[i];
		delete fPaletteBitmap[i];
		delete fQuantizer[i];
	}
	delete fSketcher;
	// The children go while the document's envelope manager, with which
	// their objects registered, still exists.
	while (CountChildren() > 0)
		delete RemoveChild(CountChildren() - 1, false);
}


// Takes the lowest free slot, so numbers are used again: with views 0, 1 and 2, deleting 1 makes
// the next new view 1. Returns -1 when all slots are taken.
int32
QVViewerLayer::CreateViewer()
{
	for (int32 i = 0; i < kViewerCount; i++) {
		if (fDrawBitmap[i] != nullptr)
			continue;
		fDrawBitmap[i] = new QVDrawBitmap(nullptr);
		fSelection[i] = new QVBitmap(nullptr, QV_RGBA_COLOR_SPACE);
		return i;
	}
	return -1;
}


int32
QVViewerLayer::CountViewer() const
{
	int32 count = 0;
	for (QVDrawBitmap* bitmap : fDrawBitmap)
		count += bitmap != nullptr ? 1 : 0;
	return count;
}


bool
QVViewerLayer::HasViewer(int32 viewer) const
{
	// The range is tested before the array is read, so any number may be passed in.
	return _ValidViewer(viewer) && fDrawBitmap[viewer] != nullptr;
}


bool
QVViewerLayer::DeleteViewer(int32 viewer)
{
	if (!HasViewer(viewer))
		return false;
	// Every pointer is cleared after its delete: the null draw bitmap marks the slot as free, and
	// the destructor goes over all slots again.
	fWindow[viewer] = nullptr;
	delete fDrawBitmap[viewer];
	fDrawBitmap[viewer] = nullptr;
	delete fPaletteBitmap[viewer];
	fPaletteBitmap[viewer] = nullptr;
	delete fQuantizer[viewer];
	fQuantizer[viewer] = nullptr;
	delete fSelection[viewer];
	fSelection[viewer] = nullptr;
	return true;
}


void
QVViewerLayer::SetWindow(QVDocumentWindow* window, int32 viewer)
{
	if (!HasViewer(viewer))
		return;
	fWindow[viewer] = window;
	// The view has to become the current one first, because the invalidation below is for the
	// current view only.
	fViewerID = viewer;
	QVRect<int32> area = Frame();
	// The canvas is added since the layers may cover only part of it, and a new window has to
	// paint all of it.
	if (fDocument != nullptr)
		area = qv_frame_union(area, fDocument->CanvasFrame());
	InvalidateLayer(area, false, nullptr);
}


QVDocumentWindow*
QVViewerLayer::Window(int32 viewer) const
{
	return _ValidViewer(viewer) ? fWindow[viewer] : nullptr;
}


QVBitmap*
QVViewerLayer::Bitmap(int32 viewer) const
{
	if (!_ValidViewer(viewer))
		return nullptr;
	// A view in 8-bit display shows its reduced copy unless that is switched off for the moment.
	// Callers must not keep the pointer across a change of display mode.
	if (fPaletteBitmap[viewer] != nullptr && !fNoDithering[viewer])
		return fPaletteBitmap[viewer];
	return fDrawBitmap[viewer];
}


QVBitmap*
QVViewerLayer::Selection(int32 viewer) const
{
	return _ValidViewer(viewer) ? fSelection[viewer] : nullptr;
}


// Copies what the view shows, reduced colours included, and the caller owns the copy.
// ExportRaster() instead reads the draw bitmap over the canvas, with its unreduced colours.
QVBitmap*
QVViewerLayer::ExportBitmap(int32 viewer)
{
	QVBitmap* bitmap = Bitmap(viewer);
	return bitmap != nullptr ? new QVBitmap(*bitmap) : nullptr;
}


QVRaster*
QVViewerLayer::ExportRaster(int32 viewer)
{
	if (!HasViewer(viewer) || fDocument == nullptr)
		return nullptr;
	QVRect<int32> frame = fDocument->CanvasFrame();
	if (!frame.IsValid())
		return nullptr;
	return fDrawBitmap[viewer]->Raster(frame, nullptr);
}


void
QVViewerLayer::BeginInvalidate()
{
	// Only the outermost call resets what is gathered; a nested one just raises the level, so
	// areas already collected by the outer batch survive.
	if (fInvalidateLevel < 1) {
		BroadcastMessage('dBUS');
		fInvalidateLevel = 0;
		PreSplit();
		fDirtyRect = qv_empty_rect();
		fAllViewers = false;
		fObjectModeChanged = false;
		fSelectionInvalidated = false;
		fLayerInvalidated = false;
		fModeChangedObjects.MakeEmpty();
	}
	fInvalidateLevel++;
}


// Does the work when the outermost batch closes: after two Begin calls the first End goes from 2
// to 1 and returns, the second goes to 0 and composes. The unbatched Invalidate calls come in at
// level 0; that gives -1, which also passes and is set back to 0.
void
QVViewerLayer::EndInvalidate()
{
	if (--fInvalidateLevel > 0)
		return;
	fInvalidateLevel = 0;
	PostSplit();

	if (fObjectModeChanged) {
		// All mode changes of the batch go out as one notice, which may name no object at all if
		// none of them had a mode worth reporting.
		QVMessage notice('oMDI');
		for (int32 i = 0; i < fModeChangedObjects.CountItems(); i++)
			notice.AddPointer("QVObjectLayer", fModeChangedObjects.ItemAt(i));
		BroadcastMessage(&notice);
	}

	for (int32 viewer = 0; viewer < kViewerCount; viewer++) {
		if (!fAllViewers && viewer != fViewerID)
			continue;
		if (!HasViewer(viewer))
			continue;
		// A change of the selection alone skips the composition and merely has the window repaint
		// the area.
		if (fLayerInvalidated) {
			ComposeLayers(fDirtyRect, viewer);
			if (fPaletteBitmap[viewer] != nullptr && !fNoDithering[viewer]) {
				// The whole picture is reduced again, so all of it is
				// refreshed, in this view and those that follow.
				RGB2Index(viewer);
				QVRect<int32> all = Frame();
				if (all.IsValid()) {
					fDirtyRect = fDirtyRect.IsValid()
						? (fDirtyRect | all) : all;
				}
			}
		}
		if ((fLayerInvalidated || fSelectionInvalidated)
			&& fWindow[viewer] != nullptr && fDirtyRect.IsValid()) {
			fWindow[viewer]->InvalidateRect(fDirtyRect);
		}
	}

	// Cleared here as well as in BeginInvalidate(), because an unbatched call does not pass
	// through there. A leftover layer flag would make a later selection change compose the layers
	// again.
	fLayerInvalidated = false;
	fSelectionInvalidated = false;
	fObjectModeChanged = false;
	fModeChangedObjects.MakeEmpty();
	BroadcastMessage('dBUO');
}


// Inside a batch this only records: the area is joined to the dirty one, and a wish for all views
// stays on until the batch ends. Outside a batch it composes at once. An area that is not valid
// still sets the flag but adds nothing.
void
QVViewerLayer::InvalidateLayer(QVRect<int32> area, bool allViewers, QVLayer*)
{
	fLayerInvalidated = true;
	if (fInvalidateLevel != 0) {
		if (area.IsValid())
			fDirtyRect = fDirtyRect.IsValid() ? (fDirtyRect | area) : area;
		if (allViewers)
			fAllViewers = true;
		return;
	}
	fDirtyRect = area;
	fAllViewers = allViewers;
	EndInvalidate();
}


void
QVViewerLayer::InvalidateSelection(QVRect<int32> area, bool allViewers,
	QVLayer*)
{
	// Works as InvalidateLayer() does but sets the other flag, so that nothing is composed unless
	// a layer changed as well.
	fSelectionInvalidated = true;
	if (fInvalidateLevel != 0) {
		if (area.IsValid())
			fDirtyRect = fDirtyRect.IsValid() ? (fDirtyRect | area) : area;
		if (allViewers)
			fAllViewers = true;
		return;
	}
	fDirtyRect = area;
	fAllViewers = allViewers;
	EndInvalidate();
}


void
QVViewerLayer::SendObjectModeNotification(QVObjectLayer* object)
{
	if (object == nullptr || !LockHirarchy())
		return;
	// The object is looked for under the lock, so one already taken out of this tree sends
	// nothing.
	if (HirarchyHasItem(object, this)) {
		bool reported = (uint32(object->ObjectMode(-1)) & kReportedModes) != 0;
		// In a batch the change is just remembered and EndInvalidate() sends it. An idle object
		// sets the flag without being named, so listeners still hear that a mode changed.
		if (fInvalidateLevel != 0) {
			fObjectModeChanged = true;
			if (reported)
				fModeChangedObjects.AddItem(object);
		} else {
			QVMessage notice('oMDI');
			if (reported)
				notice.AddPointer("QVObjectLayer", object);
			BroadcastMessage(&notice);
		}
	}
	UnlockHirarchy();
}


void
QVViewerLayer::ComposeLayers(QVRect<int32> area, int32 viewer)
{
	if (!HasViewer(viewer))
		return;
	QVDrawBitmap* target = fDrawBitmap[viewer];
	if (!area.IsValid())
		return;
	// The bitmap is enlarged to hold the area before it is erased, as the area may reach beyond
	// what was drawn so far.
	target->AddFrame(area);
	target->Erase(area);
	// On an opaque background the layers lie on that colour, so that a
	// composite method (Difference, Invert) blends with it as it shows;
	// where the background lets the checker board through they lie on
	// nothing.
	if ((target->BoardColor() >> 24) == 0xFF && fDocument != nullptr) {
		const QVRect<int32> paper = area & fDocument->CanvasFrame();
		if (paper.IsValid()) {
			// One row of the board colour is made and written to each line. The edges are
			// inclusive, hence the + 1: from 0 to 99 is 100 pixels.
			std::vector<uint32> row(size_t(paper.right - paper.left + 1),
				target->BoardColor() | 0xFF000000u);
			for (int32 y = paper.top; y <= paper.bottom; y++)
				target->SetLineAt(row.data(), y, paper.left, paper.right);
		}
	}

	// What lies under a layer that covers the whole area with opaque pixels
	// does not show: those layers only do their bookkeeping, where they can.
	const int32 count = CountChildren();
	int32 first = 0;
	// Searches from the top down for the highest covering layer. The lowest child needs no test,
	// since `first` is 0 already. If child 3 of 5 covers the area, children 0 to 2 may skip and 3
	// and 4 are composed.
	for (int32 i = count - 1; i > 0; i--) {
		QVLayer* child = ChildAt(i);
		if (child == nullptr)
			continue;
		// The children are called with the composed view as the current one, since the root
		// answers questions such as KnobSize() for the current view. It is put back after each
		// call.
		int32 saved = fViewerID;
		fViewerID = viewer;
		bool covers = child->ComposesOpaque(area);
		fViewerID = saved;
		if (covers) {
			first = i;
			break;
		}
	}

	for (int32 i = 0; i < count; i++) {
		QVLayer* child = ChildAt(i);
		if (child == nullptr)
			continue;
		int32 saved = fViewerID;
		fViewerID = viewer;
		// A layer underneath is composed after all when it says it cannot skip.
		if (i >= first || !child->SkipComposition(target, area))
			child->ComposeLayer(target, area);
		fViewerID = saved;
	}
}


void
QVViewerLayer::SwitchToFrame(int32 frame)
{
	// Stored before the lock is tried, so the frame number changes even if the layers could not be
	// switched.
	fFrame = frame;
	if (!LockHirarchy())
		return;
	int32 saved = fViewerID;
	// One batch spans all views, so what the layers invalidate while switching is gathered and
	// handled once.
	BeginInvalidate();
	for (int32 viewer = 0; viewer < kViewerCount; viewer++) {
		if (!HasViewer(viewer))
			continue;
		fViewerID = viewer;
		SwitchFrame();
	}
	EndInvalidate();
	fViewerID = saved;
	UnlockHirarchy();
}


QVRect<int32>
QVViewerLayer::SelectionFrame(int32 viewer)
{
	int32 saved = fViewerID;
	fViewerID = viewer;
	QVRect<int32> frame = qv_empty_rect();
	// Only objects under the current user layer count. Without such a layer, or with nothing
	// selected, the result is the empty rectangle, so callers have to test IsValid().
	if (fCurrentUserLayer != nullptr) {
		QVLayer* layer = fCurrentUserLayer;
		while ((layer = layer->IterateHirarchyToNext("QVObjectLayer",
				fCurrentUserLayer)) != nullptr) {
			// The cast relies on the iteration having been asked for this class by name.
			QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
			if ((uint32(object->ObjectMode(-1)) & kSelectedModes) == 0)
				continue;
			QVRect<int32> real = object->RealFrame();
			frame = frame.IsValid() ? (frame | real) : real;
		}
	}
	fViewerID = saved;
	return frame;
}


void
QVViewerLayer::SetPreviewMode(int32 mode)
{
	if (!LockHirarchy())
		return;
	// Without the batch, each object that redraws on the change would have the layers composed
	// again.
	BeginInvalidate();
	QVLayer* layer = this;
	while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", this))
			!= nullptr) {
		static_cast<QVObjectLayer*>(layer)->SetPreviewMode(
			qv_object_preview(mode));
	}
	EndInvalidate();
	UnlockHirarchy();
}


uint32
QVViewerLayer::GetUniqueID()
{
	return fDocument != nullptr ? fDocument->GetUniqueID() : 0;
}


// Takes the item over in either case: it goes to the document or, without one, is deleted here.
// The caller must not use it afterwards unless it knows the document took it.
void
QVViewerLayer::AddUndoItem(QVUndoItem* item, bool terminator)
{
	if (fDocument != nullptr)
		fDocument->AddUndoItem(item, terminator);
	else
		delete item;
}


void
QVViewerLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVLayer::Archive(archive, deep);
	// Replaces the class name already in the archive after the base class has written its part, so
	// the order of these two lines matters.
	archive->ReplaceString("Class", "QVViewerLayer");
}


bool
QVViewerLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QVViewerLayer") == 0)
		return true;
	return QVLayer::InheritsFrom(className);
}


QVEnvelopManager*
QVViewerLayer::EnvelopManager()
{
	return fDocument != nullptr ? fDocument->EnvelopManager() : nullptr;
}


bool
QVViewerLayer::LockHirarchy()
{
	return fHierarchyLock.Lock();
}


void
QVViewerLayer::UnlockHirarchy()
{
	fHierarchyLock.Unlock();
}


double
QVViewerLayer::KnobSize()
{
	// Measured for the current view, with 4.0 as the size while that view has no window.
	QVDocumentWindow* window = Window(fViewerID);
	return window != nullptr ? window->KnobSize() : 4.0;
}


void
QVViewerLayer::ForwardMessage(QVLayer* origin, QVMessage* message)
{
	if (fDocument != nullptr && message != nullptr)
		fDocument->MessageReceived(origin, message);
}


void
QVViewerLayer::Set8BitDisplayMode(int32 viewer, int32 colourMap, bool dither)
{
	if (!HasViewer(viewer))
		return;
	QVDrawBitmap* draw = fDrawBitmap[viewer];
	// A negative map turns the 8-bit display off. With the reduced copy gone, Bitmap() falls back
	// to the draw bitmap.
	if (colourMap < 0) {
		delete fPaletteBitmap[viewer];
		fPaletteBitmap[viewer] = nullptr;
		delete fQuantizer[viewer];
		fQuantizer[viewer] = nullptr;
		// While the reduced display is suspended the window shows the draw bitmap already, so
		// nothing visible changes and no repaint is needed.
		if (!fNoDithering[viewer] && fWindow[viewer] != nullptr)
			fWindow[viewer]->InvalidateRect(draw->Frame());
		return;
	}
	// A colour map that does not exist changes nothing.
	if (colourMap >= Quantizer::Cmap::NumCmaps())
		return;
	// Made once and kept when only the map or the dithering changes. Both are created together, so
	// a reduced bitmap implies a quantizer.
	if (fPaletteBitmap[viewer] == nullptr) {
		fPaletteBitmap[viewer] = new QVDrawBitmap(nullptr);
		fQuantizer[viewer] = new InverseQuantizer(42, 0, 0, 0);
	}
	fDisplayMode[viewer] = colourMap;
	fDitherDisplay[viewer] = dither;
	fQuantizer[viewer]->SetCmap(Quantizer::Cmap::GetCmap(int(colourMap)));
	// The draw bitmap already holds the composed picture, so only the reduction is done again and
	// no layer is composed.
	RGB2Index(viewer);
	if (!fNoDithering[viewer] && fWindow[viewer] != nullptr)
		fWindow[viewer]->InvalidateRect(draw->Frame());
}


int32
QVViewerLayer::Get8BitDisplayMode(int32 viewer) const
{
	// The bitmap decides and not the stored mode, which keeps its last value after the display was
	// turned off.
	if (!_ValidViewer(viewer) || fPaletteBitmap[viewer] == nullptr)
		return -1;
	return fDisplayMode[viewer];
}


void
QVViewerLayer::EnterNoDitheringMode(int32 viewer)
{
	for (int32 i = 0; i < kViewerCount; i++) {
		// -1 stands for all views. Those without an 8-bit display are passed over, as they have
		// nothing to suspend.
		if ((viewer != -1 && i != viewer) || fPaletteBitmap[i] == nullptr)
			continue;
		fNoDithering[i] = true;
		if (fWindow[i] != nullptr)
			fWindow[i]->InvalidateRect(fDrawBitmap[i]->Frame());
	}
}


void
QVViewerLayer::ExitNoDitheringMode(int32 viewer)
{
	for (int32 i = 0; i < kViewerCount; i++) {
		if (viewer == -1 || i == viewer)
			fNoDithering[i] = false;
	}
}


// Reduces a raster taken from the draw bitmap, so that the original colours stay there for later
// compositions and for another colour map.
void
QVViewerLayer::RGB2Index(int32 viewer)
{
	if (!HasViewer(viewer) || fPaletteBitmap[viewer] == nullptr)
		return;
	QVRect<int32> area = fDrawBitmap[viewer]->Frame();
	if (!area.IsValid())
		return;
	QVRaster* raster = fDrawBitmap[viewer]->Raster(area, nullptr);
	if (raster == nullptr)
		return;
	raster->Lock();
	if (raster->Bits() != nullptr) {
		// The pixmap is laid over the raster's own pixels, with its real row length, so the result
		// of the reduction is in the raster that is stored below.
		Pixmap<uint32> grid(area.right - area.left + 1,
			area.bottom - area.top + 1, raster->BytesPerRow(),
			static_cast<uint32*>(raster->Bits()));
		fQuantizer[viewer]->Quantize(grid, fDitherDisplay[viewer]
			? Quantizer::kFloydSteinberg : Quantizer::kNoDither);
		// Emptied first, so that no picture from an earlier, larger frame remains around the new
		// one.
		fPaletteBitmap[viewer]->MakeEmpty();
		fPaletteBitmap[viewer]->AddFrame(area);
		fPaletteBitmap[viewer]->SetRaster(raster, area);
	}
	raster->Unlock();
	// The raster was made for this call, so it is released here even when it had no pixels to
	// reduce.
	delete raster;
}
