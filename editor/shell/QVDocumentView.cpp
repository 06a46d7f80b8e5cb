// The canvas view: geometry, zoom, scroll bars, messages, click counting
// and drawing. The press and the keys are in QVDocumentView_Input.cpp.
#include "QVDocumentView.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "AppDefs.h"
#include "Bitmap.h"
#include "QVAppDocumentWindow.h"
#include "QVArrowSlider.h"
#include "QVBitmap.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVDrawBitmap.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVMerge.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVSemaphore.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "Window.h"

// Shows a document zoomed and scrolled in a window, from a zoom level and the document point at
// the view's middle. Messages change the level or the centre; UpdateScrollBars then refits the
// bars' ranges and Draw repaints through one off-screen raster. UpdateBitmap is the way in for a
// changed document area: it draws under the window's lock or leaves the area to a message. Draw
// holds the layer hierarchy from collecting the decorations to the last tile, with the viewer
// switched to this window's slot. A thread of its own zeroes the click count after a quiet
// interval.
const qv_zoom_setting zoom_settings[14] = {
	{"1.5%", -63}, {"3%", -31}, {"6%", -15}, {"12.5%", -7}, {"25%", -3},
	{"33%", -2}, {"50%", -1}, {"100%", 0}, {"200%", 1}, {"400%", 3},
	{"800%", 7}, {"1600%", 15}, {"3200%", 31}, {"6400%", 63}};

// Byte r of pattern k is F0 rotated left by (r + k) mod 8 bits.
unsigned char ant_data[64] = {
	0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78,
	0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78, 0xF0,
	0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1,
	0x87, 0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3,
	0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87,
	0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87, 0x0F,
	0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E,
	0x78, 0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C};

namespace {

// Side of the off-screen bitmap in pixels; its bounds are inclusive, 0 to 511, so tile arithmetic
// adds kTile - 1 to reach a last pixel.
const int32 kTile = 512;
// An area UpdateBitmap left to the window's thread.
const uint32 kPendingUpdate = 'dvUp';
// Microseconds; a negative value means the system's double-click speed. The click thread reads it
// once as it starts, so a later change does not reach a thread already running.
std::atomic<bigtime_t> sClickInterval{-1};

// The root layer's current viewer switched to a window's slot for a scope.
class ViewerScope {
public:
	// Remembers the slot found, so that scopes can nest; a null viewer makes the whole scope do
	// nothing.
	ViewerScope(QVViewerLayer* viewer, int32 slot)
		:
		fViewer(viewer),
		fPrevious(viewer != nullptr ? viewer->ViewerID() : 0)
	{
		if (fViewer != nullptr)
			fViewer->SetViewerID(slot);
	}
	~ViewerScope()
	{
		if (fViewer != nullptr)
			fViewer->SetViewerID(fPrevious);
	}

private:
	QVViewerLayer* fViewer;
	int32 fPrevious;
};

// An inside-out rectangle as the start of a union: the first point included replaces all four
// edges, and until then valid() tells that nothing was added.
QVRect<int32> empty_union()
{
	return QVRect<int32>(65536, 65536, -65536, -65536);
}

// Edges are inclusive, so a single pixel has left equal to right and is valid. Callers of
// UpdateBitmap pass 1, 1, -1, -1, which fails here, to mean the whole view.
bool valid(const QVRect<int32>& rect)
{
	return rect.left <= rect.right && rect.top <= rect.bottom;
}

void include(QVRect<int32>& rect, int32 x, int32 y)
{
	rect.left = std::min(rect.left, x);
	rect.top = std::min(rect.top, y);
	rect.right = std::max(rect.right, x);
	rect.bottom = std::max(rect.bottom, y);
}

template<typename T>
void append(QVList<T>& to, const QVList<T>& from)
{
	for (int32 i = 0; i < from.CountItems(); i++)
		to.AddItem(from.ItemAt(i));
}


// Takes in both corners of the other rectangle, which must be valid: an empty_union() here would
// stretch the result to 65536 on every side.
void include(QVRect<int32>& rect, const QVRect<int32>& other)
{
	include(rect, other.left, other.top);
	include(rect, other.right, other.bottom);
}

} // namespace


QVDocumentView::QVDocumentView(QVAppDocumentWindow* window)
	:
	QVView(QVRect<int32>(0, 0, 63, 63), "DocumentView",
		B_WILL_DRAW | B_PULSE_NEEDED),
	fWindow(window),
	fZoom(0),
	fLastCenterX(0),
	fLastCenterY(0),
	fScreenBitmap(new BBitmap(BRect(0, 0, kTile - 1, kTile - 1), B_RGB32)),
	fScreenRaster(nullptr),
	fCenterX(0),
	fCenterY(0),
	fClickSem(QVSemaphore::Create(1, "_clicksem")),
	fClickCount(0),
	fLastClickX(0),
	fLastClickY(0),
	fAnchorsDrawn(true),
	fAnchorsLocked(true),
	fDecorationFrame(empty_union()),
	fPreviousDecorationFrame(empty_union()),
	fSelectionPhase(0),
	fSelectionOutline(QVPoint<double>(0, 0), 16),
	fSelectionOutlineZoom(0),
	fTraceCount(0)
{
	// Without this flag the system does not call FrameResized, and the scroll bars would keep the
	// ranges of the old size.
	SetFlags(Flags() | B_FRAME_EVENTS);
	fScreenRaster = new QVRaster(fScreenBitmap, nullptr);
}


QVDocumentView::~QVDocumentView()
{
	// Deleting the semaphore ends the click thread's wait; it is joined,
	// never killed.
	QVSemaphore::Delete(fClickSem);
	// The thread is not joinable if the view was never attached; joining it then would throw.
	if (fClickThread.joinable())
		fClickThread.join();
	delete fScreenRaster;
}


void
QVDocumentView::SetClickIntervalForTesting(bigtime_t interval)
{
	sClickInterval = interval;
}


QVLayerDocument*
QVDocumentView::_Document() const
{
	// Null without a window, and also when the window's document is of another class, so callers
	// must check the result.
	return fWindow != nullptr
		? dynamic_cast<QVLayerDocument*>(fWindow->Document()) : nullptr;
}


QVViewerLayer*
QVDocumentView::_Viewer() const
{
	QVLayerDocument* document = _Document();
	return document != nullptr ? document->ViewerLayer() : nullptr;
}


void
QVDocumentView::AttachedToWindow()
{
	UpdateScrollBars();
	if (fWindow != nullptr)
		fWindow->TargetViewItems();
	// Attaching again must not start a second thread: assigning to a std::thread that is still
	// joinable ends the program. The thread lives on through a detach, until the destructor.
	if (!fClickThread.joinable())
		fClickThread = std::thread(&QVDocumentView::_ClickLoop, this);
}


void
QVDocumentView::DetachedFromWindow()
{
}


void
QVDocumentView::FrameResized(float, float)
{
	UpdateScrollBars();
}


// Waits on the semaphore again and again. A successful acquire merely restarts the wait, so the
// count is cleared only when a full interval passes without a release; any result other than
// success or timeout, such as after the destructor deletes the semaphore, ends the loop. The
// semaphore starts at 1, so the first acquire need not wait.
void
QVDocumentView::_ClickLoop()
{
	bigtime_t interval = sClickInterval.load();
	// Half a second stands in when the system cannot tell its speed.
	if (interval < 0 && get_click_speed(&interval) != B_OK)
		interval = 500000;
	// The wait takes milliseconds: 500000 becomes 500, while anything under 1000 would divide to 0
	// and is raised to 1.
	const int32 milliseconds = int32(std::max<bigtime_t>(interval / 1000, 1));
	for (;;) {
		int32 result = QVSemaphore::Acquire(fClickSem, milliseconds);
		if (result == QV_ACQUIRE_TIMED_OUT)
			fClickCount = 0;
		else if (result != QV_ACQUIRE_OK)
			break;
	}
}


// #pragma mark - Zoom and coordinates


double
QVDocumentView::ApplyZoom(double value) const
{
	// Level 3 multiplies by 4, so 10 becomes 40; level -3 divides by 4, so 10 becomes 2.5. The
	// divisor 1 - fZoom is above 1 for every negative level, so it cannot reach zero.
	if (fZoom > 0)
		return value * (1 + fZoom);
	if (fZoom < 0)
		return value / (1 - fZoom);
	return value;
}


QVPoint<double>
QVDocumentView::ApplyZoom(QVPoint<double> point) const
{
	return QVPoint<double>(ApplyZoom(point.x), ApplyZoom(point.y));
}


QVRect<double>
QVDocumentView::ApplyZoom(QVRect<double> rect) const
{
	return QVRect<double>(ApplyZoom(rect.left), ApplyZoom(rect.top),
		ApplyZoom(rect.right), ApplyZoom(rect.bottom));
}


double
QVDocumentView::UnapplyZoom(double value) const
{
	// The exact reverse of ApplyZoom's branches: at level 3, 40 goes back to 10. The two must be
	// changed together, or a point converted there and back would drift.
	if (fZoom > 0)
		return value / (1 + fZoom);
	if (fZoom < 0)
		return value * (1 - fZoom);
	return value;
}


QVPoint<double>
QVDocumentView::UnapplyZoom(QVPoint<double> point) const
{
	return QVPoint<double>(UnapplyZoom(point.x), UnapplyZoom(point.y));
}


QVRect<double>
QVDocumentView::UnapplyZoom(QVRect<double> rect) const
{
	return QVRect<double>(UnapplyZoom(rect.left), UnapplyZoom(rect.top),
		UnapplyZoom(rect.right), UnapplyZoom(rect.bottom));
}


QVPoint<int32>
QVDocumentView::ConvertToZoom(QVPoint<double> point) const
{
	// Floor rather than a cast, which rounds toward zero: at level -1 the document value -1 zooms
	// to -0.5 and must land on pixel -1, not share pixel 0 with the value 1.
	return QVPoint<int32>(int32(floor(ApplyZoom(point.x))),
		int32(floor(ApplyZoom(point.y))));
}


QVRect<int32>
QVDocumentView::ConvertToZoom(QVRect<double> rect) const
{
	return QVRect<int32>(int32(floor(ApplyZoom(rect.left))),
		int32(floor(ApplyZoom(rect.top))), int32(floor(ApplyZoom(rect.right))),
		int32(floor(ApplyZoom(rect.bottom))));
}


BRect
QVDocumentView::_LockedBounds()
{
	// The looper lock is needed to read the bounds from other threads. If it cannot be had, the
	// result is an inverted rectangle, as a mark that no size was read.
	if (!LockLooper())
		return BRect(1, 1, -1, -1);
	BRect bounds = Bounds();
	UnlockLooper();
	return bounds;
}


// Zooms the point's distance from the centre and adds half the view. Bounds are inclusive, hence
// the + 1: edges 0 to 799 make 800 pixels with the middle at 400. At level 1 with centre 100,
// document x 110 gives 220 - 200 + 400 = 420.
QVPoint<double>
QVDocumentView::BitmapToView(QVPoint<double> point)
{
	BRect bounds = _LockedBounds();
	const double width = bounds.right - bounds.left;
	const double height = bounds.bottom - bounds.top;
	return QVPoint<double>(
		ApplyZoom(point.x) - ApplyZoom(fCenterX) + (width + 1) * 0.5,
		ApplyZoom(point.y) - ApplyZoom(fCenterY) + (height + 1) * 0.5);
}


QVRect<double>
QVDocumentView::BitmapToView(QVRect<double> rect)
{
	QVPoint<double> leftTop = BitmapToView(QVPoint<double>(rect.left, rect.top));
	QVPoint<double> rightBottom
		= BitmapToView(QVPoint<double>(rect.right, rect.bottom));
	QVRect<double> result(leftTop.x, leftTop.y, rightBottom.x, rightBottom.y);
	// Only enlarged pixels need this: at level 3 document pixel 10 covers four zoomed pixels, 40
	// to 43, but its converted edge is 40, so 3 is added.
	if (fZoom > 0) {
		// The last zoomed pixel is covered whole.
		result.right += fZoom;
		result.bottom += fZoom;
	}
	return result;
}


// Undoes BitmapToView step by step: for level 1, centre 100 and a view of 800 pixels, view x 420
// gives 420 - (400 - 200) = 220, and unzoomed 110.
QVPoint<double>
QVDocumentView::ViewToBitmap(QVPoint<double> point)
{
	BRect bounds = _LockedBounds();
	const double width = bounds.right - bounds.left;
	const double height = bounds.bottom - bounds.top;
	return QVPoint<double>(
		UnapplyZoom(point.x - ((width + 1) * 0.5 - ApplyZoom(fCenterX))),
		UnapplyZoom(point.y - ((height + 1) * 0.5 - ApplyZoom(fCenterY))));
}


QVRect<double>
QVDocumentView::ViewToBitmap(QVRect<double> rect)
{
	QVPoint<double> leftTop = ViewToBitmap(QVPoint<double>(rect.left, rect.top));
	QVPoint<double> rightBottom
		= ViewToBitmap(QVPoint<double>(rect.right, rect.bottom));
	return QVRect<double>(leftTop.x, leftTop.y, rightBottom.x, rightBottom.y);
}


double
QVDocumentView::KnobSize() const
{
	// Level 3 gives 0.75 and level -3 gives 12, so the size on screen stays the same at each
	// level.
	if (fZoom > 0)
		return 3.0 / (1 + fZoom);
	if (fZoom < 0)
		return 3.0 * (1 - fZoom);
	return 3.0;
}


// #pragma mark - Scroll bars


void
QVDocumentView::UpdateScrollBars()
{
	// The looper is locked before the layer hierarchy and released after it; each early return
	// must give back what it has taken.
	if (fWindow == nullptr || !LockLooper())
		return;
	QVViewerLayer* viewer = _Viewer();
	QVLayerDocument* document = _Document();
	if (viewer == nullptr || !viewer->LockHirarchy()) {
		UnlockLooper();
		return;
	}
	QVRect<int32> canvas = document->Frame();
	// A margin of 512 document pixels round the canvas lets its edges be scrolled well into the
	// view.
	QVRect<int32> d(canvas.left - 512, canvas.top - 512, canvas.right + 512,
		canvas.bottom + 512);
	BRect frame = Frame();
	QVRect<int32> v(int32(UnapplyZoom(frame.left)), int32(UnapplyZoom(frame.top)),
		int32(UnapplyZoom(frame.right)), int32(UnapplyZoom(frame.bottom)));
	const int32 vw = v.right - v.left;
	const int32 vh = v.bottom - v.top;

	// Fits one bar to its axis, in document units. With a canvas of 0 to 999 the range is -512 to
	// 1511; a view showing 400 then lets the centre run from -312 to 1311, which keeps the view's
	// edges inside the range. The centre is passed by reference and written only when the bar is
	// disabled or its value is at or beyond a limit.
	auto axis = [](QVArrowSlider* bar, int32 extent, int32 low, int32 high,
			double& center) {
		if (bar == nullptr)
			return;
		// The view shows more than the whole range, so there is nothing to scroll: the bar is
		// disabled and the centre goes to 0.
		if (extent > high - low) {
			bar->SetEnabled(false, true);
			bar->SetViewValue(1.0f, true);
			bar->SetMinValue(0, true);
			bar->SetMaxValue(0, true);
			bar->SetCurrentValue(0, true);
			center = 0;
			return;
		}
		const float minimum = float(low + extent / 2);
		const float maximum = float(high - extent / 2);
		bar->SetMinValue(minimum, true);
		bar->SetMaxValue(maximum, true);
		if (bar->CurrentValue() < minimum) {
			bar->SetCurrentValue(minimum, true);
			center = minimum;
		}
		if (maximum <= bar->CurrentValue()) {
			bar->SetCurrentValue(maximum, true);
			center = maximum;
		}
		// The share of the range in view: 400 of 2023 is about 0.2.
		double proportion = double(extent) / double(high - low);
		bar->SetViewValue(float(std::min(proportion, 1.0)), true);
		bar->SetEnabled(true, true);
	};
	axis(fWindow->SliderBottom(), vw, d.left, d.right, fCenterX);
	axis(fWindow->SliderRight(), vh, d.top, d.bottom, fCenterY);

	viewer->UnlockHirarchy();
	UnlockLooper();
}


// #pragma mark - Messages


void
QVDocumentView::MessageReceived(BMessage* message)
{
	QVViewerLayer* viewer = _Viewer();
	// Held for the whole message, so that every handler below works on this window's slot of the
	// viewer.
	ViewerScope scope(viewer, fWindow != nullptr ? fWindow->ViewID() : 0);

	// A dropped message is handed on with its document point and still reaches the switch below,
	// which is why the edit commands there test WasDropped.
	if (message->WasDropped() && fWindow != nullptr
		&& fWindow->EventManager() != nullptr) {
		BPoint drop = ConvertFromScreen(message->DropPoint());
		QVPoint<double> where = ViewToBitmap(QVPoint<double>(drop.x, drop.y));
		fWindow->EventManager()->MessageDropped(message, where);
	}

	QVCycle* zoom = fWindow != nullptr ? fWindow->ZoomCycle() : nullptr;
	switch (message->what) {
		// The level is not changed here: _StepZoom moves the pop-up, whose 'ZOOM' message does it.
		// No anchor is given, so the middle stays in place.
		case 'ZoIn':
		case 'Zout':
			_StepZoom(message->what == 'ZoIn', nullptr);
			break;
		case 'ZoFt':
			// Fitting the canvas to the view is the window's work.
			if (fWindow != nullptr)
				fWindow->MessageReceived(message);
			break;
		case 'ZOOM':
			if (zoom != nullptr) {
				// A zoom of the wheel names the view point whose document
				// point stays under it; any other keeps the middle.
				BPoint anchor;
				const bool anchored
					= message->FindPoint("anchor", &anchor) == B_OK;
				// Must be read before fZoom changes, because the conversion uses the old level and
				// centre. Without an anchor the value is not used.
				const QVPoint<double> kept = ViewToBitmap(
					QVPoint<double>(anchor.x, anchor.y));
				// A selection outside the table leaves the level as it is.
				int32 index = zoom->CurrentSelection();
				if (index >= 0 && index < kZoomSettingCount)
					fZoom = zoom_settings[index].level;
				// The ranges depend on the new level, and _KeepUnder can move the centre only
				// within them, so the bars come first.
				UpdateScrollBars();
				if (anchored)
					_KeepUnder(kept, anchor);
				Draw(Bounds());
				// The whole view is drawn anew: the next scroll moves its
				// pixels from this centre.
				fLastCenterX = fCenterX;
				fLastCenterY = fCenterY;
			}
			break;
		case 'SLIB':
			_FollowBar(true);
			break;
		case 'SLIR':
			_FollowBar(false);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			_Wheel(message);
			break;
		case kPendingUpdate:
		{
			QVRect<int32> area;
			{
				// The area is copied and the flag cleared under the lock, which is dropped before
				// UpdateBitmap, since that may take the same mutex. An area arriving after this
				// point posts a message of its own.
				std::lock_guard<std::mutex> hold(fPendingLock);
				area = fPendingArea;
				fPendingPosted = false;
			}
			UpdateBitmap(area);
			break;
		}
		case 'over':
		{
			void* source = nullptr;
			// The pointer only has to be present under either spelling; the new value is read from
			// the window's own check box.
			if (message->FindPointer("source", &source) != B_OK
				&& message->FindPointer("Source", &source) != B_OK)
				break;
			QVDrawBitmap* bitmap = fWindow->Bitmap();
			QVCheckBox* box = fWindow->OverscanBox();
			if (bitmap != nullptr && box != nullptr)
				bitmap->SetOverscan(box->Value());
			UpdateBitmap(QVRect<int32>(1, 1, -1, -1));
			break;
		}
		case B_CUT:
		case B_COPY:
		case B_PASTE:
		case B_UNDO:
			// The window hands the Edit menu's commands to the view with
			// the focus, as it does for text views; on the canvas they are
			// the document window's own (a dropped paste is the event
			// manager's, above).
			if (fWindow != nullptr && !message->WasDropped())
				fWindow->MessageReceived(message);
			break;
		default:
			break;
	}
}


// #pragma mark - Drawing


void
QVDocumentView::UpdateBitmap(QVRect<int32> area)
{
	BWindow* window = Window();
	if (window == nullptr)
		return;
	// Waits at most 80 ms. The window's own thread already holds this lock and gets it at once, so
	// a pending area handled there is drawn directly.
	if (window->LockWithTimeout(80000) != B_OK) {
		std::lock_guard<std::mutex> hold(fPendingLock);
		if (fPendingPosted) {
			// An invalid area is the whole view and stays so.
			if (valid(fPendingArea))
				fPendingArea = valid(area) ? (fPendingArea | area) : area;
			return;
		}
		fPendingArea = area;
		// Only a post that succeeded sets the flag; otherwise later areas would join a message
		// that never arrives.
		fPendingPosted = window->PostMessage(kPendingUpdate, this) == B_OK;
		return;
	}
	// The area is in document pixels and Draw expects view coordinates. Parts outside the view are
	// clipped by Draw.
	if (valid(area)) {
		QVRect<double> view = BitmapToView(QVRect<double>(area.left, area.top,
			area.right, area.bottom));
		Draw(BRect(float(view.left), float(view.top), float(view.right),
			float(view.bottom)));
	} else
		Draw(Bounds());
	window->Unlock();
}


void
QVDocumentView::SetDrawingAnchors(bool drawn)
{
	fAnchorsDrawn = drawn;
	// The limit lines can cross any part of the view, so all of it is redrawn.
	UpdateBitmap(QVRect<int32>(1, 1, -1, -1));
}


// The 5 x 5 filling ends 2 pixels from the point and the frame runs at 3, so neither paints over
// the other.
void
QVDocumentView::DrawKnob(QVPoint<int32> p)
{
	fScreenRaster->SetHighColor(255, 255, 255, 192);
	fScreenRaster->FillRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
	fScreenRaster->SetHighColor(0, 0, 0, 192);
	fScreenRaster->StrokeRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
}


void
QVDocumentView::DrawSelectedKnob(QVPoint<int32> p)
{
	fScreenRaster->SetHighColor(255, 255, 255, 255);
	fScreenRaster->FillRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
	fScreenRaster->SetHighColor(255, 0, 0, 192);
	fScreenRaster->StrokeRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
}


void
QVDocumentView::DrawHandle(QVPoint<int32> anchor, QVPoint<int32> end)
{
	fScreenRaster->SetHighColor(0, 0, 0, 255);
	// Inverting keeps the line visible on light and dark pixels alike. The mode is set back before
	// the ellipse, which would otherwise be inverted too.
	fScreenRaster->SetDrawingMode(QV_MODE_INVERT);
	fScreenRaster->StrokeLine(anchor, end);
	fScreenRaster->SetDrawingMode(QV_MODE_COPY);
	fScreenRaster->SetHighColor(255, 255, 255, 192);
	fScreenRaster->FillEllipse(end.x - 3, end.y - 3, end.x + 3, end.y + 3);
	fScreenRaster->SetHighColor(0, 0, 0, 192);
	fScreenRaster->StrokeEllipse(end.x - 3, end.y - 3, end.x + 3, end.y + 3);
}


// The corners must come in order round the shape. The raster is left in QV_MODE_OVER, which
// applies to whatever is drawn next without setting a mode.
void
QVDocumentView::DrawSelectionArea(QVPoint<int32> a, QVPoint<int32> b,
	QVPoint<int32> c, QVPoint<int32> d)
{
	fScreenRaster->SetHighColor(0, 0, 0, 255);
	fScreenRaster->SetDrawingMode(QV_MODE_INVERT);
	QVPoint<int32> points[4] = {a, b, c, d};
	fScreenRaster->FillPolygon(points, 4);
	fScreenRaster->SetDrawingMode(QV_MODE_OVER);
}


void
QVDocumentView::Draw(BRect update)
{
	QVViewerLayer* viewer = _Viewer();
	QVLayerDocument* document = _Document();
	if (viewer == nullptr || fWindow == nullptr || !viewer->LockHirarchy()) {
		Sync();
		return;
	}
	fLastTiles.clear();
	const QVRect<int32> bounds(int32(Bounds().left), int32(Bounds().top),
		int32(Bounds().right), int32(Bounds().bottom));
	// Inclusive bounds again: 0 to 799 gives 400.
	const int32 halfWidth = (bounds.right - bounds.left + 1) / 2;
	const int32 halfHeight = (bounds.bottom - bounds.top + 1) / 2;
	const QVRect<int32> canvas = document->Frame();

	QVDrawBitmap* bitmap = fWindow->Bitmap();
	if (bitmap != nullptr) {
		// The bitmap is given the current level, frame and board before any tile asks it to draw,
		// so that all tiles of one pass agree.
		bitmap->SetZoom(int32(fZoom));
		bitmap->SetDocumentFrame(canvas);
		bitmap->SetBoardColor(fWindow->BackgroundColor().ARGBPixel(),
			fWindow->IsChessBoardVisible());
	}

	{
		// Ends before the hierarchy is unlocked, so the previous slot is restored while the lock
		// is still held.
		ViewerScope scope(viewer, fWindow->ViewID());

		const QVPoint<double> none(0, 0);
		QVList<QVRect<double> > outline(QVRect<double>(0, 0, 0, 0), 16);
		QVList<QVPoint<double> > handles(none, 16);
		QVList<QVPoint<double> > knobs(none, 16);
		QVList<QVPoint<double> > selectedKnobs(none, 16);
		QVList<QVPoint<double> > areas(none, 16);
		if (QVUserLayer* user = viewer->CurrentUserLayer()) {
			for (QVLayer* layer = user->IterateHirarchyToNext("QVObjectLayer",
					user); layer != nullptr;
				layer = layer->IterateHirarchyToNext("QVObjectLayer", user)) {
				QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer);
				if (object == nullptr)
					continue;
				const qv_object_mode mode = object->ObjectMode(-1);
				// Only objects in these four modes contribute decorations, and only modes 8 and 16
				// an outline as well.
				if (mode != 2 && mode != 32 && mode != 8 && mode != 16)
					continue;
				append(handles, object->GetHandleTab());
				append(knobs, object->GetKnobTab());
				append(selectedKnobs, object->GetSelectedKnobTab());
				append(areas, object->GetSelectionAreas());
				if (mode == 8 || mode == 16)
					append(outline, object->GetOutline());
			}
		}

		QVRect<int32> u(int32(update.left), int32(update.top),
			int32(update.right), int32(update.bottom));

		// Collects the decorations' extent in view pixels. The 3 added round knobs and handles is
		// in document units, the 2 added at the end in view pixels: at level 0 a knob at view x
		// 100 gives 97 to 103, then 95 to 105.
		fDecorationFrame = empty_union();
		auto add = [this](double x, double y) {
			QVPoint<double> v = BitmapToView(QVPoint<double>(x, y));
			include(fDecorationFrame, int32(v.x), int32(v.y));
		};
		for (int32 i = 0; i < outline.CountItems(); i++) {
			QVRect<double> s = outline.ItemAt(i);
			add(s.left, s.top);
			add(s.right, s.bottom);
		}
		for (int32 i = 0; i < knobs.CountItems(); i++) {
			QVPoint<double> k = knobs.ItemAt(i);
			add(k.x - 3, k.y - 3);
			add(k.x + 3, k.y + 3);
		}
		for (int32 i = 0; i < areas.CountItems(); i++) {
			QVPoint<double> k = areas.ItemAt(i);
			add(k.x, k.y);
		}
		for (int32 i = 0; i < handles.CountItems(); i++) {
			QVPoint<double> k = handles.ItemAt(i);
			add(k.x - 3, k.y - 3);
			add(k.x + 3, k.y + 3);
		}
		if (valid(fDecorationFrame)) {
			fDecorationFrame.left -= 2;
			fDecorationFrame.top -= 2;
			fDecorationFrame.right += 2;
			fDecorationFrame.bottom += 2;
		}
		// The previous extent is repainted to wipe decorations that have moved or gone, and the
		// new one so that they appear even outside the requested area.
		if (valid(fPreviousDecorationFrame))
			include(u, fPreviousDecorationFrame);
		if (valid(fDecorationFrame))
			include(u, fDecorationFrame);
		fPreviousDecorationFrame = fDecorationFrame;

		// An area wholly outside the view turns invalid here, and the loop's valid(u) test then
		// draws nothing.
		u.left = std::max(u.left, bounds.left);
		u.top = std::max(u.top, bounds.top);
		u.right = std::min(u.right, bounds.right);
		u.bottom = std::min(u.bottom, bounds.bottom);

		// The zoomed coordinates of the view's top left pixel, the centre
		// taken down to a whole pixel: every tile's raster starts where its
		// rectangle does. (Truncated, a centre between pixels put the tiles
		// on one side of the centre one pixel off their rectangles, leaving
		// a column or row of each undrawn.)
		const int32 a = int32(floor(ApplyZoom(fCenterX))) - halfWidth;
		// For a view 600 pixels high at level 1 with centre 100, b is 200 - 300 = -100: view row 0
		// is zoomed row -100, and row 300 is the centre's row 200.
		const int32 b = int32(floor(ApplyZoom(fCenterY))) - halfHeight;
		for (int32 ty = u.top; valid(u) && ty <= u.bottom; ty += kTile) {
			for (int32 tx = u.left; tx <= u.right; tx += kTile) {
				// A tile whose raster cannot be locked is left out; the others are still drawn.
				if (!fScreenRaster->Lock())
					continue;
				// The last tile of a row or column is cut short: an area from 0 to 599 gives 0 to
				// 511 and 512 to 599.
				const BRect tile(tx, ty, std::min(tx + kTile - 1, u.right),
					std::min(ty + kTile - 1, u.bottom));
				const BRect source(0, 0, tile.Width(), tile.Height());
				fLastTiles.push_back(QVRect<int32>(int32(tile.left),
					int32(tile.top), int32(tile.right), int32(tile.bottom)));
				// From here on drawing uses zoomed document coordinates, so the decorations need
				// no shift for each tile.
				fScreenRaster->OffsetTo(a + tx, b + ty);
				if (bitmap != nullptr) {
					bitmap->DrawIn(fScreenRaster, QVRect<int32>(
						int32(tile.left) + a, int32(tile.top) + b,
						int32(tile.right) + a + 1, int32(tile.bottom) + b + 1));
				}

				// The lines run just outside the canvas. For 0 to 99 at level 1 the canvas covers
				// 0 to 199, so they stand at -1 and 200; the far edge is zoomed from right + 1 to
				// include the whole last pixel.
				if (fAnchorsDrawn) {
					const int32 zl = int32(ApplyZoom(canvas.left));
					const int32 zt = int32(ApplyZoom(canvas.top));
					const int32 zr = int32(ApplyZoom(double(canvas.right) + 1));
					const int32 zb = int32(ApplyZoom(double(canvas.bottom) + 1));
					fScreenRaster->SetDrawingMode(QV_MODE_OVERLAY);
					fScreenRaster->SetHighColor(0, 0, 0, 128);
					fScreenRaster->StrokeLine(zl - 1, -65536, zl - 1, 65535);
					fScreenRaster->StrokeLine(zr, -65536, zr, 65535);
					fScreenRaster->StrokeLine(-65536, zt - 1, 65535, zt - 1);
					fScreenRaster->StrokeLine(-65536, zb, 65535, zb);
				}

				if (outline.CountItems() > 0) {
					fScreenRaster->SetHighColor(192, 0, 0, 192);
					for (int32 i = 0; i < outline.CountItems(); i++)
						fScreenRaster->StrokeLine(ConvertToZoom(outline.ItemAt(i)));
				}
				// Handles come in threes: one end, the anchor, the other end. If both ends fall on
				// the same pixel only one is drawn, because inverting the same line twice would
				// erase it. The knob goes last, over the lines.
				for (int32 i = 0; i < handles.CountItems(); i += 3) {
					QVPoint<int32> e1 = ConvertToZoom(handles.ItemAt(i));
					QVPoint<int32> m = ConvertToZoom(handles.ItemAt(i + 1));
					QVPoint<int32> e2 = ConvertToZoom(handles.ItemAt(i + 2));
					if (e1.x != e2.x || e1.y != e2.y)
						DrawHandle(m, e1);
					DrawHandle(m, e2);
					DrawKnob(m);
				}
				for (int32 i = 0; i < knobs.CountItems(); i++)
					DrawKnob(ConvertToZoom(knobs.ItemAt(i)));
				for (int32 i = 0; i < selectedKnobs.CountItems(); i++)
					DrawSelectedKnob(ConvertToZoom(selectedKnobs.ItemAt(i)));
				// Four entries make one area, so the tabs must hold complete groups.
				for (int32 i = 0; i < areas.CountItems(); i += 4) {
					DrawSelectionArea(ConvertToZoom(areas.ItemAt(i)),
						ConvertToZoom(areas.ItemAt(i + 1)),
						ConvertToZoom(areas.ItemAt(i + 2)),
						ConvertToZoom(areas.ItemAt(i + 3)));
				}

				DrawSelection();

				const int32 kind = viewer->TemporarySelectionType();
				const QVRect<int32> dragged = viewer->SelectionRectangle();
				if ((kind == 0 || kind == 1) && valid(dragged))
					DrawSelectionRectangle(dragged, kind);
				else if (kind == 3 && viewer->FreeHandSelectionPointCount() > 0) {
					const QVList<QVPoint<double> >& list
						= viewer->FreeHandSelectionPoints();
					// The list is copied because DrawSelectionFreeHand takes a plain array.
					std::vector<QVPoint<double> > points;
					for (int32 i = 0; i < list.CountItems(); i++)
						points.push_back(list.ItemAt(i));
					DrawSelectionFreeHand(points.data(), int32(points.size()));
				}

				// Source and tile have the same size, so pixels are copied unscaled. The raster
				// stays locked until then, as the next tile reuses the same bitmap.
				DrawBitmap(fScreenBitmap, source, tile);
				fScreenRaster->Unlock();
			}
		}
	}
	viewer->UnlockHirarchy();
	// Waits until the drawing has been carried out, which matters as Draw is also called directly
	// and not just by the system.
	Sync();
}
