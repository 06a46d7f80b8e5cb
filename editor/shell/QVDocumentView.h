// The canvas of a document window: the one native view that shows the
// window's document zoomed and scrolled. It keeps the zoom level and the
// document point shown at its middle (the values of the window's scroll
// bars), converts between its own pixels and document pixels, composes the
// visible area tile by tile into a 512 x 512 off-screen raster with the
// canvas limits, the decorations of the objects being edited, the marching
// ants of the bitmap selection and the selection shape being dragged, and
// copies each tile to the screen. A press is tracked by polling the pointer
// until every button is up: it picks a colour, drags a canvas limit,
// scrolls with the hand, zooms, or feeds the window's event manager. The
// wheel scrolls the view, or with Ctrl zooms it about the pointer.
#ifndef QV_DOCUMENT_VIEW_H
#define QV_DOCUMENT_VIEW_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Point.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "QVView.h"

class BBitmap;
class BMessageQueue;
class QVAppDocumentWindow;
class QVBitmap;
class QVLayerDocument;
class QVRaster;
class QVViewerLayer;

// One row of the zoom table: the pop-up's label and the zoom level.
struct qv_zoom_setting {
	const char* label;
	double level;
};

extern const qv_zoom_setting zoom_settings[14];
const int32 kZoomSettingCount = 14;
// The row of "100%".
const int32 kZoomSettingNormal = 7;

// The eight marching-ants patterns, eight bytes each.
extern unsigned char ant_data[64];

class QVDocumentView : public QVView {
public:
	explicit QVDocumentView(QVAppDocumentWindow* window);
	~QVDocumentView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect update) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragged) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void KeyUp(const char* bytes, int32 numBytes) override;
	void Pulse() override;
	void FrameResized(float width, float height) override;

	// The zoom level (see ApplyZoom) and the document point at the middle.
	double Zoom() const { return fZoom; }
	double CenterX() const { return fCenterX; }
	double CenterY() const { return fCenterY; }

	// Brings the scroll bars in line with the canvas frame, the view's size
	// and the zoom; may move the centre into the new range.
	void UpdateScrollBars();

	// The scale of level z is 1 + z for z >= 0 and 1 / (1 - z) below.
	double ApplyZoom(double value) const;
	QVPoint<double> ApplyZoom(QVPoint<double> point) const;
	QVRect<double> ApplyZoom(QVRect<double> rect) const;
	double UnapplyZoom(double value) const;
	QVPoint<double> UnapplyZoom(QVPoint<double> point) const;
	QVRect<double> UnapplyZoom(QVRect<double> rect) const;
	// Zoomed and rounded down, also below zero.
	QVRect<int32> ConvertToZoom(QVRect<double> rect) const;
	QVPoint<int32> ConvertToZoom(QVPoint<double> point) const;

	QVPoint<double> BitmapToView(QVPoint<double> point);
	QVRect<double> BitmapToView(QVRect<double> rect);
	QVPoint<double> ViewToBitmap(QVPoint<double> point);
	QVRect<double> ViewToBitmap(QVRect<double> rect);

	void ClearClicks()
	{
		fClickCount = 0;
		fClicksClearedAt = fDisplayClicks.load();
	}
	int32 ClickCount() const { return fClickCount.load(); }

	// Mean strength of the non-transparent pixels of a selection mask; 0
	// when there is none.
	static uint32 GetSelectionAverage(QVBitmap* mask);

	// Redraws a document area (an empty one: the whole view): now when the
	// window's lock is had within 80 ms, else by the window's own thread
	// once it is free. The caller may hold the layers, which a draw of the
	// window in progress waits for, so it never waits for the window
	// longer; and the area is never dropped, or a picture loaded while the
	// window drew its empty canvas stayed unseen.
	void UpdateBitmap(QVRect<int32> area);

	// Scrolls the view's pixels by dx, dy view pixels and redraws the
	// uncovered strips; the centre is the caller's.
	void MoveBy(int32 dx, int32 dy);
	// The rubber band from a document point until the buttons are up.
	void DoTrackingRect(QVPoint<int32> start);

	// Canvas limits: shown, and locked against dragging.
	void SetDrawingAnchors(bool drawn);
	bool AreAnchorsDrawn() const { return fAnchorsDrawn; }
	void LockAnchors(bool locked) { fAnchorsLocked = locked; }
	bool AreAnchorsLocked() const { return fAnchorsLocked; }
	// Three view pixels in document units.
	double KnobSize() const;

	// Decorations, in raster space, on the locked screen raster.
	void DrawKnob(QVPoint<int32> point);
	void DrawSelectedKnob(QVPoint<int32> point);
	void DrawHandle(QVPoint<int32> anchor, QVPoint<int32> end);
	void DrawSelectionArea(QVPoint<int32> a, QVPoint<int32> b,
		QVPoint<int32> c, QVPoint<int32> d);
	void DrawSelection();
	void DrawSelectionRectangle(QVRect<int32> rect, int32 shape);
	void DrawSelectionFreeHand(QVPoint<double>* points, int32 count);

	int32 SelectionPhase() const { return fSelectionPhase; }
	QVRect<int32> DecorationFrame() const { return fDecorationFrame; }
	// The outline strokes cached at the last trace, in raster space, two
	// points each, and how many times the mask was traced.
	const QVList<QVPoint<double> >& SelectionOutline() const
		{ return fSelectionOutline; }
	int32 TraceCount() const { return fTraceCount; }
	// The tiles of the last Draw, in view coordinates.
	std::vector<QVRect<int32> > LastTiles() const { return fLastTiles; }
	QVRaster* ScreenRaster() const { return fScreenRaster; }

	// Drops queued pointer motion that a later one or a press waiting
	// behind it supersedes; a press's own drag stays.
	static void ThinQueue(BMessageQueue* queue);
	// The key text with the waiting key presses appended while it fits
	// 1,024 bytes; the presses taken are removed from the queue.
	static std::string MergeKeys(const char* bytes, BMessageQueue* queue);

	// The double-click interval the click counting uses (microseconds);
	// the system's unless set.
	static void SetClickIntervalForTesting(bigtime_t interval);

private:
	QVLayerDocument* _Document() const;
	QVViewerLayer* _Viewer() const;
	BRect _LockedBounds();
	void _ClickLoop();
	void _SetPen();
	void _Stroke(int32 x0, int32 y0, int32 x1, int32 y1);
	void _Stroke(double x0, double y0, double x1, double y1);
	void _TraceSelection(QVBitmap* mask);
	double _Z(double value) const { return ApplyZoom(value); }

	// The pointer during a press (see the definition).
	void _PollMouse(BPoint* where, uint32* buttons);
	void _ColorPick(BPoint where);
	bool _LimitDrag(BPoint where, uint32 buttons);
	void _HandDrag(BPoint where, uint32 buttons);
	void _ZoomClick(BPoint where, uint32 buttons);
	void _Gesture(BPoint where, uint32 buttons, bool autoScroll);
	void _ScrollBar(bool horizontal, double value);
	// The centre taken from the bottom (horizontal) or right scroll bar,
	// the view's pixels moved by the difference.
	void _FollowBar(bool horizontal);
	// Moves the zoom pop-up one row in or out and invokes it; an anchor (a
	// view point) goes with its 'ZOOM' message.
	void _StepZoom(bool in, const BPoint* anchor);
	// Centres the view so that document point `kept` is at view point
	// `anchor`, as far as the scroll bars' ranges allow.
	void _KeepUnder(QVPoint<double> kept, BPoint anchor);
	void _Wheel(BMessage* message);

	QVAppDocumentWindow* fWindow;
	double fZoom;
	double fLastCenterX;
	double fLastCenterY;
	BBitmap* fScreenBitmap;
	QVRaster* fScreenRaster;
	double fCenterX;
	double fCenterY;
	uint32 fClickSem;
	std::thread fClickThread;
	std::atomic<int32> fClickCount;
	// The display's count of the last press, and its count when the clicks
	// were last cleared.
	std::atomic<int32> fDisplayClicks{0};
	std::atomic<int32> fClicksClearedAt{0};
	double fLastClickX;
	double fLastClickY;
	BPoint fLastMouse;
	bool fAnchorsDrawn;
	bool fAnchorsLocked;
	QVRect<int32> fDecorationFrame;
	QVRect<int32> fPreviousDecorationFrame;
	int32 fSelectionPhase;
	QVList<QVPoint<double> > fSelectionOutline;
	double fSelectionOutlineZoom;
	int32 fTraceCount;
	std::vector<QVRect<int32> > fLastTiles;
	// The area left to the window's thread by UpdateBitmap, and whether
	// its message is on the way.
	std::mutex fPendingLock;
	QVRect<int32> fPendingArea;
	bool fPendingPosted = false;
	bool fPolled = false;
	BPoint fPolledWhere;
	uint32 fPolledButtons = 0;
};

#endif
