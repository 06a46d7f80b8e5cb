// The router of one document view's pointer, key and drop events. Each
// document window makes one for its document's root viewer layer and keeps
// it for its life. By the behaviour group of the selected tool it draws new
// objects with the drawing tools, selects, drags and edits objects with the
// vector selection tool, builds the selection mask with the marquee and
// lasso tools, nudges, scales, turns and deletes the selected objects with
// keys, and turns dropped bitmaps and files into objects of the current
// user layer.
//
// Threads: the pointer, key and drop entry points run on the window's
// thread and hold the root's (recursive) hierarchy lock for their whole
// run; SetCurrentLayer and FinishObject take it too. Select, InvertSelection,
// UnselectAllChildren, CountSelectedObjects and FirstSelectedObject take no
// lock and rely on their callers.
#ifndef QV_EVENT_MANAGER_H
#define QV_EVENT_MANAGER_H

#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class BMessage;
class QVDocumentWindow;
class QVLayer;
class QVLayerDocument;
class QVObjectLayer;
class QVUserLayer;
class QVViewerLayer;

class QVEventManager {
public:
	// Modifier bits the manager reads.
	static const uint32 kShift = 0x1;
	static const uint32 kCommand = 0x2;
	static const uint32 kControl = 0x4;

	QVEventManager(QVViewerLayer* root, QVDocumentWindow* window);
	virtual ~QVEventManager();

	QVEventManager(const QVEventManager&) = delete;
	QVEventManager& operator=(const QVEventManager&) = delete;

	// Finishes any drawing, redraws the old layer and deselects the objects
	// of every other user layer.
	void SetCurrentLayer(QVUserLayer* layer);
	QVUserLayer* CurrentLayer() const { return fCurrentLayer; }

	// Pointer events in document coordinates.
	bool MouseDown(QVPoint<double> point, uint32 buttons, uint32 clicks);
	bool MouseMoved(QVPoint<double> point, int32 transit,
		const BMessage* dragged, uint32 buttons);
	bool MouseHold(QVPoint<double> point, uint32 buttons);
	void MouseUp(QVPoint<double> point);
	// The end of a rubber band the window tracked from a press on empty
	// canvas: selects what the rectangle takes in.
	void EndRectTracking(QVRect<double> rect);

	// Keys: the key string may hold several characters (merged repeats).
	bool KeyDown(const char* bytes, uint32 modifiers, uint32 key);
	bool KeyEvent(const char* bytes, uint32 modifiers, uint32 key);
	bool KeyUp(const char* bytes, uint32 modifiers, uint32 key);

	// Drops: an archived bitmap ('ARCV') or files ('DATA', '_RRC' with
	// "refs"), at a point of the document.
	bool MessageDropped(BMessage* message, QVPoint<double> point);
	void RefDropped(BMessage* message, QVPoint<double> point);

	// The object being drawn.
	void FinishObject();
	void ObjectDone();
	QVObjectLayer* ObjectUnderConstruction() const { return fConstruction; }

	// Selection services.
	void Select(QVLayer* layer, bool deselectOthers);
	void InvertSelection();
	void UnselectAllChildren(QVLayer* layer, QVLayer* except);
	void SetCountSelectedObject();
	int32 CountSelectedObjects();
	QVObjectLayer* FirstSelectedObject();

private:
	bool _MouseDownDraw(QVPoint<double> point, uint32 buttons, uint32 clicks);
	bool _MouseDownSelection(QVPoint<double> point, uint32 buttons,
		uint32 clicks);
	bool _VectorSelectionPress(QVPoint<double> point, uint32 buttons,
		uint32 clicks);
	bool _MarqueePress(QVPoint<double> point, int32 tool);
	void _MarqueeHold(QVPoint<double> point);
	void _LassoHold(QVPoint<double> point);
	void _MarqueeRelease();
	// Holds, motion and release while drawing; `kind` 0 hold, 1 moved,
	// 2 up.
	void _DrawEvent(int32 kind, QVPoint<double> point, uint32 buttons);
	QVObjectLayer* _GetObjectToContinue(QVPoint<double> point);

	bool _CallMouseDown(QVLayer* layer, QVPoint<double> point, uint32 buttons,
		uint32 clicks, uint32 mask);
	bool _CallMouseMoved(QVLayer* layer, QVPoint<double> point,
		uint32 buttons, uint32 mask);
	bool _CallMouseHold(QVPoint<double> point, uint32 buttons);
	void _CallMouseUp(QVPoint<double> point);
	bool _CallKeyDown(QVLayer* layer, const char* bytes, uint32 modifiers,
		uint32 key, uint32 mask);
	bool _CallKeyUp(QVLayer* layer, const char* bytes, uint32 modifiers,
		uint32 key, uint32 mask);
	// Closes the open modifications of the nudged objects as one group of
	// "Move" steps.
	void _RecordNudges(bool closeFirst);

	bool _DropBitmap(BMessage* message, QVPoint<double> point);
	// Adds a dropped object to the current layer, selected and announced,
	// with its undo step; false (and the object deleted) when not valid.
	bool _AddDropped(QVObjectLayer* object, class QVUndoItem** last);

	void _CheckCurrentLayer();
	QVLayerDocument* _Document() const;
	int32 _Tool() const;
	void _PostSelectionChanged();
	void _ClearClicks();
	void _EnterNoDithering();
	void _ExitNoDithering();
	void _ForwardUpdate();

	QVDocumentWindow* fWindow;
	int32 fViewID;
	QVViewerLayer* fRoot;
	QVUserLayer* fCurrentLayer;
	QVObjectLayer* fConstruction;
	QVList<QVLayer*> fHits;
	QVList<QVObjectLayer*> fManipulated;
	uint32 fModifiersAtPress;
	QVList<QVObjectLayer*> fNudged;
	QVPoint<int32> fAnchor;
	bool fAddMode;
	bool fMovingSelection;
	bool fConstraintArmed;
	int32 fFeather;
	bool fAntialias;
	int32 fSelectionType;
	QVRect<int32> fLassoBox;
	bool fMouseUpArmed;
};

#endif
