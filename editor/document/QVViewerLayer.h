// The root of a document's layer tree. Its children are the document's user
// layers, bottom first. It keeps the document's views (up to 8, each with
// its composed image and selection mask and the window that shows it), ends
// every chain that layers walk upwards (invalidation, the current view, the
// animation frame, the envelope manager, the tree lock, knob size and
// notices), and batches invalidations: between BeginInvalidate and the
// matching EndInvalidate it only collects the dirty area and the object
// mode changes; the outermost EndInvalidate recomposes and refreshes once.
#ifndef QV_VIEWER_LAYER_H
#define QV_VIEWER_LAYER_H

#include <functional>

#include "Locker.h"
#include "QVLayer.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRootServices.h"

class BClipboard;
class BMessage;
class InverseQuantizer;
class QVBitmap;
class QVDocument;
class QVDocumentWindow;
class QVDrawBitmap;
class QVObjectLayer;
class QVRaster;
class QVUserLayer;
class QVZipSketcher;

// The actions of AlignObjects, a bit set: align the left, right, top or
// bottom edges or the centres on the reference's, enlarge to its width or
// height, or pack edge to edge.
typedef uint32 qv_align_action;
enum : qv_align_action {
	QV_ALIGN_LEFT = 1,
	QV_ALIGN_RIGHT = 2,
	QV_ALIGN_TOP = 4,
	QV_ALIGN_BOTTOM = 8,
	QV_ALIGN_CENTER_H = 16,
	QV_ALIGN_CENTER_V = 32,
	QV_ALIGN_ENLARGE_H = 64,
	QV_ALIGN_ENLARGE_V = 128,
	QV_ALIGN_PACK_H = 256,
	QV_ALIGN_PACK_V = 512
};

class QVViewerLayer : public QVLayer, public QVRootServices {
public:
	static const int32 kViewerCount = 8;

	QVViewerLayer(QVDocument* document, int32 id, const char* name);
	// Restores identifier and flags; the document rebuilds the children.
	QVViewerLayer(QVMessage* archive, QVDocument* document, const char* name);
	~QVViewerLayer() override;

	QVDocument* Document() const { return fDocument; }

	// Views. CreateViewer answers the lowest free number or -1 when all 8
	// are in use; numbers outside 0..7 or without a view answer false, null
	// or nothing.
	int32 CreateViewer();
	int32 CountViewer() const;
	bool DeleteViewer(int32 viewer);
	bool HasViewer(int32 viewer) const;
	void SetWindow(QVDocumentWindow* window, int32 viewer);
	QVDocumentWindow* Window(int32 viewer) const;
	void SetViewerID(int32 viewer) { fViewerID = viewer; }

	// The image the view shows (not a copy), a deep copy of it, and the
	// composed picture cut to the document's canvas frame; the copies
	// belong to the caller.
	QVBitmap* Bitmap(int32 viewer) const;
	QVBitmap* ExportBitmap(int32 viewer);
	QVRaster* ExportRaster(int32 viewer);
	QVBitmap* Selection(int32 viewer) const;

	// The 8-bit display of a view: colourMap -1 turns it off, 0 or more
	// shows the composed picture reduced to that built-in colour map,
	// dithered or not. While the no-dithering mode is on the view shows
	// the true-colour picture.
	void Set8BitDisplayMode(int32 viewer, int32 colourMap, bool dither);
	int32 Get8BitDisplayMode(int32 viewer) const;
	void EnterNoDitheringMode(int32 viewer);
	void ExitNoDitheringMode(int32 viewer);
	void RGB2Index(int32 viewer);

	// Invalidation batches.
	void BeginInvalidate() override;
	void EndInvalidate() override;
	int32 InvalidateLevel() const { return fInvalidateLevel; }
	void InvalidateLayer(QVRect<int32> area, bool allViewers,
		QVLayer* origin) override;
	void InvalidateSelection(QVRect<int32> area, bool allViewers,
		QVLayer* origin) override;
	void SendObjectModeNotification(QVObjectLayer* object) override;
	void ComposeLayers(QVRect<int32> area, int32 viewer);

	// Shows animation frame `frame` in every view.
	void SwitchToFrame(int32 frame);
	// Bounding frame of the objects selected in the view, in the current
	// user layer; (1, 1, -1, -1) when none.
	QVRect<int32> SelectionFrame(int32 viewer);
	void SetPreviewMode(int32 mode);

	QVUserLayer* CurrentUserLayer() const { return fCurrentUserLayer; }
	void SetCurrentUserLayer(QVUserLayer* layer) { fCurrentUserLayer = layer; }

	// Layer and object commands. Each works under the tree lock inside one
	// batch; layers or objects that are not in the tree are left alone.
	void NewLayer(QVUserLayer* above, int32 viewer);
	void DeleteLayer(QVUserLayer* layer, int32 viewer);
	void DuplicateLayer(QVUserLayer* layer, int32 viewer);
	void ReLoadLayer(QVLayer* target, QVMessage* archive, bool newIDs,
		int32 depth = 0);
	void MoveLayer(int32 from, int32 to);
	// Moves the object at `from` among the layer's objects to `to` (its
	// place before the move counted), one step of Undo.
	void MoveObject(QVUserLayer* layer, int32 from, int32 to);
	// Gives the user layer or the object the composite method (an index
	// of the composition modes), one step of Undo; the method it has
	// already is no change. False when nothing changed.
	bool SetCompositeMethod(QVUserLayer* layer, int32 mode);
	bool SetCompositeMethod(QVObjectLayer* object, int32 mode);
	bool DeleteObject(QVObjectLayer* object, bool notify);
	// Deletes the listed objects of the current user layer as one undo
	// group; the list keeps those that were not deleted.
	int32 DeleteObject(QVList<QVObjectLayer*>* objects, bool notify);
	void DeleteSelectedObject(int32 viewer);
	// Replaces the object, with its effects and the filters of its cache
	// layer, by an image object of what it shows, numbered `newID`.
	void FlattenObject(QVObjectLayer* object, int32 viewer, int32 newID);
	// Crops the first selected object, an image object, to the view's
	// selection mask: 0 done, 1 no overlap, 2 not an image object, 4 no
	// selected object or no usable mask.
	int32 CropSelectedObject(int32 viewer);
	// Puts a copy of the object right above it, 20 units down and right of
	// it (up or left where that would leave the canvas), one step of Undo
	// that `endsStep` closes (false while more copies join the step).
	QVObjectLayer* DuplicateObject(QVObjectLayer* object, bool endsStep = true);
	void DuplicateSelectedObject(int32 viewer);
	void SelectAll(int32 viewer, QVUserLayer* layer);
	void DeselectAll(int32 viewer);
	bool SendMessage(QVLayer* target, QVMessage* message);
	// A new object layer built from its archive (its "Class" names the
	// kind), or null; not added to any tree.
	QVLayer* UnarchiveObject(QVMessage* archive, QVEnvelopManager* manager);

	// The clipboard: the objects of the current user layer selected in the
	// view (modes 8 and 16) as one flattened archive each under
	// "image/x-vellumix-vector-clip"; the system clipboard unless another
	// is given. Paste adds the clip's objects to the current user layer,
	// moved by `offset`, with new identifiers, selected, as one undo group;
	// an archived platform bitmap goes to the drop handler instead.
	void Copy(int32 viewer, BClipboard* clipboard = nullptr);
	void Cut(int32 viewer, BClipboard* clipboard = nullptr);
	void Paste(int32 viewer, QVPoint<double> offset,
		BClipboard* clipboard = nullptr);
	// Aligns, enlarges or packs the selected objects of the current user
	// layer against the union of their boxes.
	void AlignObjects(int32 viewer, qv_align_action action);
	// The drop handling of the views' event managers, which takes a pasted
	// platform bitmap; without one such a clip pastes nothing.
	typedef std::function<void(int32 viewer, BMessage* drop,
		QVPoint<double> where)> DropHandler;
	void SetDropHandler(DropHandler handler) { fDropHandler = handler; }

	// Flattening: the named user layers composed as the view shows them
	// into one new user layer holding one image object, numbered
	// `imageID`; one undo step puts the old layers back. Layers that are
	// not the root's are left alone.
	void FlattenLayer(QVUserLayer* layer, int32 viewer, int32 imageID);
	void FlattenLayerUp(QVUserLayer* layer, int32 viewer, int32 imageID);
	void FlattenLayerDown(QVUserLayer* layer, int32 viewer, int32 imageID);
	void FlattenLayerToTop(QVUserLayer* layer, int32 viewer, int32 imageID);
	void FlattenLayerToBottom(QVUserLayer* layer, int32 viewer,
		int32 imageID);
	void FlattenImage(int32 viewer, int32 imageID);
	void FlattenVisible(int32 viewer, int32 imageID);

	// Merging: the objects of other user layers moved, as they are, into
	// `layer`; the emptied layers leave the document; one undo takes the
	// merge back.
	void MergeLayerUp(QVUserLayer* layer, int32 viewer);
	void MergeLayerDown(QVUserLayer* layer, int32 viewer);
	void MergeLayerToTop(QVUserLayer* layer, int32 viewer);
	void MergeLayerToBottom(QVUserLayer* layer, int32 viewer);
	void MergeVisible(QVUserLayer* layer, int32 viewer);
	void MergeImage(QVUserLayer* layer, int32 viewer);

	// Selection masks of the views: 32-bit bitmaps whose alpha is the
	// selection, in document pixels.
	QVBitmap* GetSelection() const { return Selection(fViewerID); }
	void OffSetSelectionBy(QVPoint<int32> delta);
	void AddSelection(QVBitmap* shape);
	void RemoveSelection(QVBitmap* shape);
	void EraseSelection();
	bool HasSelectionChanged(int32 viewer);
	QVRect<int32> SelectionRectangle() const { return fSelectionRectangle; }
	void SetSelectionRectangle(QVRect<int32> rect) { fSelectionRectangle = rect; }
	int32 TemporarySelectionType() const { return fTemporarySelectionType; }
	void SetTemporarySelectionType(int32 type) { fTemporarySelectionType = type; }
	void AddFreeHandSelectionPoint(QVPoint<double> point);
	void DeleteFreeHandSelectionPoints();
	int32 FreeHandSelectionPointCount() const
		{ return fFreeHandSelection.CountItems(); }
	const QVList<QVPoint<double> >& FreeHandSelectionPoints() const
		{ return fFreeHandSelection; }
	// New shape masks owned by the caller; null for an invalid rectangle.
	QVBitmap* CreateRectangleSelection(QVRect<int32> rect);
	QVBitmap* CreateEllipsisSelection(QVRect<int32> rect, bool antialias);
	QVBitmap* CreateFreehandSelection(QVRect<int32> rect, bool antialias);
	// A flood fill is not offered: an empty mask for an existing view,
	// else null.
	QVBitmap* CreateMagicWandSelection(QVPoint<double> point, int32 a,
		int32 b, int32 c, int32 d, int32 e, bool flag, int32 viewer);
	// Feathers the view's mask (-1: the current view) or a given mask.
	void FeatherSelection(int32 radius, int32 viewer);
	void FeatherSelection(QVBitmap* mask, int32 radius);
	void ConvertObjectToSelection();
	void ConvertLayerToSelection();

	// QVRootServices
	uint32 GetUniqueID() override;
	void AddUndoItem(QVUndoItem* item, bool terminator) override;

	// QVLayer
	void Archive(QVMessage* archive, bool deep) override;
	bool InheritsFrom(const char* className) override;
	QVEnvelopManager* EnvelopManager() override;
	int32 ViewerID() override { return fViewerID; }
	// The frame last switched to; -1 (no previous frame) before the first
	// switch.
	int32 PreviousFrame() override { return fFrame; }
	bool LockHirarchy() override;
	void UnlockHirarchy() override;
	QVLayer* TopParent() override { return this; }
	double KnobSize() override;
	QVLayer* Replicate() override { return nullptr; }
	void ForwardMessage(QVLayer* origin, QVMessage* message) override;

private:
	void _Init();
	void _RemoveObjects(QVList<QVObjectLayer*>* work);
	void _Notify(uint32 what);
	void _MakeCurrent(QVUserLayer* layer, int32 viewer);
	bool _ValidViewer(int32 viewer) const
		{ return viewer >= 0 && viewer < kViewerCount; }

	QVDrawBitmap* fDrawBitmap[kViewerCount];
	QVDrawBitmap* fPaletteBitmap[kViewerCount];
	InverseQuantizer* fQuantizer[kViewerCount];
	int32 fDisplayMode[kViewerCount];
	bool fDitherDisplay[kViewerCount];
	bool fNoDithering[kViewerCount];
	QVBitmap* fSelection[kViewerCount];
	bool fSelectionChanged[kViewerCount];
	QVDocumentWindow* fWindow[kViewerCount];
	int32 fViewerID;
	int32 fInvalidateLevel;
	QVRect<int32> fDirtyRect;
	bool fAllViewers;
	bool fLayerInvalidated;
	bool fSelectionInvalidated;
	BLocker fHierarchyLock;
	QVDocument* fDocument;
	int32 fFrame;
	QVUserLayer* fCurrentUserLayer;
	bool fObjectModeChanged;
	QVList<QVObjectLayer*> fModeChangedObjects;
	QVRect<int32> fSelectionRectangle;
	QVList<QVPoint<double> > fFreeHandSelection;
	int32 fTemporarySelectionType;
	QVZipSketcher* fSketcher;
	DropHandler fDropHandler;
};

#endif
