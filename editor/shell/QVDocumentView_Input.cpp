// The canvas view's press and its tracking, the wheel, pointer motion, keys
// and the pulse. A press is tracked by polling the pointer every 8 ms until
// every button is up, with the window locked: the window handles nothing
// else meanwhile.
#include "QVDocumentView.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "AppDefs.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "MessageQueue.h"
#include "QVAppDocumentWindow.h"
#include "QVArrowSlider.h"
#include "QVBitmap.h"
#include "QVColor.h"
#include "QVCycle.h"
#include "QVDrawBitmap.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVSemaphore.h"
#include "QVToolState.h"
#include "QVViewerLayer.h"
#include "WheelScroll.h"
#include "Window.h"

namespace {

const bigtime_t kPollPeriod = 8000;
const double kClickDistance = 2.0;
const double kLimitDistance = 2.0;
const int32 kScrollBand = 256;
// A notch of the wheel scrolls the canvas by this many of the view's
// pixels at any zoom, and by one document pixel at least.
const double kWheelStep = 48.0;

class ViewerSwitch {
public:
	ViewerSwitch(QVViewerLayer* viewer, int32 slot)
		:
		fViewer(viewer),
		fPrevious(viewer != nullptr ? viewer->ViewerID() : 0)
	{
		if (fViewer != nullptr)
			fViewer->SetViewerID(slot);
	}
	~ViewerSwitch()
	{
		if (fViewer != nullptr)
			fViewer->SetViewerID(fPrevious);
	}

private:
	QVViewerLayer* fViewer;
	int32 fPrevious;
};

} // namespace


void
QVDocumentView::MouseDown(BPoint)
{
	QVLayerDocument* document = _Document();
	QVViewerLayer* viewer = _Viewer();
	if (document == nullptr || viewer == nullptr || fWindow == nullptr)
		return;
	ViewerSwitch scope(viewer, fWindow->ViewID());

	BPoint where;
	uint32 buttons = 0;
	fPolled = false;
	GetMouse(&where, &buttons, true);
	if (document->PlayMode())
		return;
	if (Window() != nullptr)
		Window()->Activate(true);
	MakeFocus(true);
	QVSemaphore::Release(fClickSem);
	const bool near = where.x >= fLastClickX - kClickDistance
		&& where.x <= fLastClickX + kClickDistance
		&& where.y >= fLastClickY - kClickDistance
		&& where.y <= fLastClickY + kClickDistance;
	// The display counts the clicks of a double click on the times it took
	// the presses in. This view's own timer counts on when the window's
	// thread got to them, which a busy machine can hold back past the click
	// interval, so that a double click would read as two single clicks:
	// the display's count wins where the press carries one.
	// A count cleared meanwhile (a double click that has done its work)
	// starts again from the press after it.
	const BMessage* press = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	int32 counted = 0;
	if (press != nullptr && press->what == B_MOUSE_DOWN
		&& press->FindInt32("clicks", &counted) == B_OK && counted >= 1) {
		if (counted <= fClicksClearedAt)
			fClicksClearedAt = 0;
		if (!near)
			fClicksClearedAt = counted - 1;
		fClickCount = counted - fClicksClearedAt;
		fDisplayClicks = counted;
	} else if (near)
		fClickCount++;
	else
		fClickCount = 1;

	const uint32 keys = modifiers();
	if ((keys & B_CONTROL_KEY) != 0 && (keys & B_COMMAND_KEY) != 0) {
		_ColorPick(where);
		return;
	}
	if (!fAnchorsLocked) {
		if (!_LimitDrag(where, buttons))
			_Gesture(where, buttons, false);
		return;
	}
	if (qv_toolstate != nullptr
		&& qv_toolstate->ToolBehavior() == QV_BEHAVIOR_VIEW) {
		const int32 tool = qv_toolstate->ToolSelected();
		if (tool == QV_TOOL_HAND)
			_HandDrag(where, buttons);
		else if (tool == QV_TOOL_ZOOM)
			_ZoomClick(where, buttons);
		return;
	}
	_Gesture(where, buttons, true);
}


void
QVDocumentView::_PollMouse(BPoint* where, uint32* buttons)
{
	// The window's thread tracks a press with the window locked, so the
	// pointer's moves and its release wait in the window's queue: the
	// oldest move is taken out, a release is only read (its dispatching
	// ends the press for the rest of the window). Without either, the
	// pointer is where the last one left it.
	BWindow* window = Window();
	BMessageQueue* queue = window != nullptr ? window->MessageQueue() : nullptr;
	BMessage* found = nullptr;
	if (queue != nullptr && queue->Lock()) {
		for (int32 i = 0; BMessage* queued = queue->FindMessage(i); i++) {
			if (queued->what == B_MOUSE_MOVED || queued->what == B_MOUSE_UP) {
				found = queued;
				break;
			}
		}
		if (found != nullptr && found->what == B_MOUSE_MOVED)
			queue->RemoveMessage(found);
		queue->Unlock();
	}
	if (found != nullptr) {
		const bool release = found->what == B_MOUSE_UP;
		BPoint screen;
		if (found->FindPoint("_held_screen_where", &screen) != B_OK) {
			BPoint local;
			found->FindPoint("where", &local);
			screen = window->ConvertToScreen(local);
		}
		int32 held = 0;
		if (!release)
			found->FindInt32("buttons", &held);
		fPolledWhere = ConvertFromScreen(screen);
		fPolledButtons = release ? 0 : uint32(held);
		fPolled = true;
		if (!release)
			delete found;
	}
	if (fPolled) {
		*where = fPolledWhere;
		*buttons = fPolledButtons;
		return;
	}
	GetMouse(where, buttons, true);
}


void
QVDocumentView::_ColorPick(BPoint where)
{
	QVPoint<double> point = ViewToBitmap(QVPoint<double>(where.x, where.y));
	const int32 x = int32(point.x);
	const int32 y = int32(point.y);
	uint32 pixel = 0;
	if (QVDrawBitmap* bitmap = fWindow->Bitmap())
		bitmap->GetLineAt(y, x, x, true, &pixel);
	qv_color color;
	color.SetARGBPixel(pixel);
	const rgb_color rgb = color.RGBColor();

	BMessage drag('PSTE');
	drag.AddData("color", B_RGB_COLOR_TYPE, &rgb, sizeof(rgb), true);
	drag.AddData("RGBColor", B_RGB_COLOR_TYPE, &rgb, sizeof(rgb), true);
	drag.AddData("RGBACMYK Color", 'QVRC', &color, sizeof(color), true);
	char text[8];
	snprintf(text, sizeof(text), "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
	drag.AddData("text/plain", B_MIME_TYPE, text, strlen(text), true);

	BBitmap* swatch = new BBitmap(BRect(0, 0, 11, 11), B_RGB32, true);
	BView* view = new BView(swatch->Bounds(), "view", B_FOLLOW_NONE, 0);
	swatch->AddChild(view);
	if (swatch->Lock()) {
		view->SetHighColor(rgb);
		view->FillRect(view->Bounds());
		view->SetHighColor(0, 0, 0, 255);
		view->StrokeRect(view->Bounds());
		view->Sync();
		swatch->Unlock();
	}
	DragMessage(&drag, swatch, BPoint(6, 6));
}


bool
QVDocumentView::_LimitDrag(BPoint where, uint32 buttons)
{
	QVLayerDocument* document = _Document();
	QVPoint<double> b = ViewToBitmap(QVPoint<double>(floor(where.x),
		floor(where.y)));
	const QVRect<int32> start = document->Frame();
	int32 side = -1;
	if (fabs(b.x - (double(start.left) - 1)) <= kLimitDistance)
		side = 0;
	else if (fabs(b.x - (double(start.right) + 1)) <= kLimitDistance)
		side = 1;
	else if (fabs(b.y - (double(start.top) - 1)) <= kLimitDistance)
		side = 2;
	else if (fabs(b.y - (double(start.bottom) + 1)) <= kLimitDistance)
		side = 3;
	if (side < 0)
		return false;

	fLastMouse = where;
	fLastClickX = where.x;
	fLastClickY = where.y;
	while (buttons != 0) {
		if (where != fLastMouse) {
			QVRect<int32> frame = document->Frame();
			b = ViewToBitmap(QVPoint<double>(floor(where.x), floor(where.y)));
			// A limit is held one pixel short of the opposite one, so the
			// canvas never turns inside out.
			switch (side) {
				case 0:
					frame.left = std::min(int32(b.x) + 1, frame.right);
					break;
				case 1:
					frame.right = std::max(int32(b.x) - 1, frame.left);
					break;
				case 2:
					frame.top = std::min(int32(b.y) + 1, frame.bottom);
					break;
				default:
					frame.bottom = std::max(int32(b.y) - 1, frame.top);
					break;
			}
			document->SetFrame(frame, 0);
			Draw(Bounds());
			fLastMouse = where;
		}
		_PollMouse(&where, &buttons);
		snooze(kPollPeriod);
	}
	// One undo step whose undo brings back the frame from before the drag.
	const QVRect<int32> end = document->Frame();
	if (end != start) {
		document->SetCanvasFrame(start);
		document->SetFrame(end, 2);
	}
	return true;
}


void
QVDocumentView::_ScrollBar(bool horizontal, double value)
{
	QVArrowSlider* bar = horizontal ? fWindow->SliderBottom()
		: fWindow->SliderRight();
	if (bar != nullptr)
		bar->SetCurrentValue(float(value), true);
}


void
QVDocumentView::_FollowBar(bool horizontal)
{
	QVArrowSlider* bar = horizontal ? fWindow->SliderBottom()
		: fWindow->SliderRight();
	if (bar == nullptr)
		return;
	const double value = bar->CurrentValue();
	if (horizontal) {
		fCenterX = value;
		MoveBy(int32(ApplyZoom(fLastCenterX - value)), 0);
		fLastCenterX = value;
	} else {
		fCenterY = value;
		MoveBy(0, int32(ApplyZoom(fLastCenterY - value)));
		fLastCenterY = value;
	}
}


void
QVDocumentView::_StepZoom(bool in, const BPoint* anchor)
{
	QVCycle* zoom = fWindow != nullptr ? fWindow->ZoomCycle() : nullptr;
	if (zoom == nullptr)
		return;
	const int32 index = zoom->CurrentSelection();
	zoom->SetCurrentSelection(in ? std::min(index + 1, zoom->CountLabels() - 1)
		: std::max(index - 1, 0));
	if (anchor == nullptr || zoom->Message() == nullptr) {
		zoom->Invoke(nullptr);
		return;
	}
	BMessage anchored(*zoom->Message());
	anchored.AddPoint("anchor", *anchor);
	zoom->Invoke(&anchored);
}


void
QVDocumentView::_KeepUnder(QVPoint<double> kept, BPoint anchor)
{
	// The inverse of ViewToBitmap for the centre, at the new zoom.
	const BRect bounds = _LockedBounds();
	const double wantedX
		= kept.x - UnapplyZoom(anchor.x - (bounds.Width() + 1) * 0.5);
	const double wantedY
		= kept.y - UnapplyZoom(anchor.y - (bounds.Height() + 1) * 0.5);
	// A disabled bar shows the whole axis centred on 0 (UpdateScrollBars).
	auto keep = [](QVArrowSlider* bar, double wanted, double& center) {
		if (bar == nullptr || !bar->IsEnabled())
			return;
		center = std::min(std::max(wanted, double(bar->MinValue())),
			double(bar->MaxValue()));
		bar->SetCurrentValue(float(center), true);
	};
	keep(fWindow->SliderBottom(), wantedX, fCenterX);
	keep(fWindow->SliderRight(), wantedY, fCenterY);
}


void
QVDocumentView::_Wheel(BMessage* message)
{
	// The wheel scrolls the canvas, sideways with Shift; with Ctrl it steps
	// the zoom as the zoom buttons do, away from the user in, and keeps the
	// document point under the pointer where it is.
	platform_wheel_turn turn = platform_read_wheel(message);
	if ((turn.modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0) {
		if (turn.down == 0)
			return;
		BPoint where;
		uint32 buttons = 0;
		GetMouse(&where, &buttons, false);
		_StepZoom(turn.down < 0, &where);
		return;
	}
	// Both bars are always there, so only Shift turns the wheel sideways.
	turn = platform_scrolling_turn(turn, true, true);
	const double step = std::max(1.0, UnapplyZoom(kWheelStep));
	for (const bool horizontal : {true, false}) {
		const float notches = horizontal ? turn.right : turn.down;
		QVArrowSlider* bar = horizontal ? fWindow->SliderBottom()
			: fWindow->SliderRight();
		if (notches == 0 || bar == nullptr || !bar->IsEnabled())
			continue;
		bar->SetCurrentValue(float(bar->CurrentValue() + notches * step), true);
		_FollowBar(horizontal);
	}
}


void
QVDocumentView::_HandDrag(BPoint where, uint32 buttons)
{
	fLastMouse = where;
	fLastClickX = where.x;
	fLastClickY = where.y;
	while (buttons != 0) {
		if (where != fLastMouse) {
			const double dx = where.x - fLastMouse.x;
			fCenterX -= UnapplyZoom(dx);
			_ScrollBar(true, fCenterX);
			MoveBy(int32(dx), 0);
			fLastCenterX = fCenterX;
			const double dy = where.y - fLastMouse.y;
			fCenterY -= UnapplyZoom(dy);
			_ScrollBar(false, fCenterY);
			MoveBy(0, int32(dy));
			fLastCenterY = fCenterY;
			fLastMouse = where;
		}
		_PollMouse(&where, &buttons);
		snooze(kPollPeriod);
	}
}


void
QVDocumentView::_ZoomClick(BPoint where, uint32 buttons)
{
	QVPoint<double> point = ViewToBitmap(QVPoint<double>(where.x, where.y));
	fCenterX = point.x;
	fCenterY = point.y;
	_ScrollBar(true, fCenterX);
	MoveBy(int32(ApplyZoom(fLastCenterX - fCenterX)), 0);
	fLastCenterX = fCenterX;
	_ScrollBar(false, fCenterY);
	MoveBy(0, int32(ApplyZoom(fLastCenterY - fCenterY)));
	fLastCenterY = fCenterY;
	const bool out = (modifiers() & B_SHIFT_KEY) != 0
		|| buttons == B_SECONDARY_MOUSE_BUTTON;
	if (Window() != nullptr)
		Window()->PostMessage(out ? 'Zout' : 'ZoIn', this);
}


void
QVDocumentView::_Gesture(BPoint where, uint32 buttons, bool autoScroll)
{
	QVEventManager* manager = fWindow->EventManager();
	if (manager == nullptr)
		return;
	manager->MouseDown(ViewToBitmap(QVPoint<double>(where.x, where.y)), buttons,
		uint32(fClickCount.load()));
	fLastMouse = where;
	fLastClickX = where.x;
	fLastClickY = where.y;
	while (buttons != 0) {
		if (autoScroll) {
			BRect b = Bounds();
			const int32 left = int32(b.left);
			const int32 top = int32(b.top);
			const int32 right = int32(b.right);
			const int32 bottom = int32(b.bottom);
			const int32 x = int32(where.x);
			const int32 y = int32(where.y);
			const bool inBand = x >= left - kScrollBand && x <= right + kScrollBand
				&& y >= top - kScrollBand && y <= bottom + kScrollBand;
			const bool inside = x >= left && x <= right && y >= top && y <= bottom;
			if (inBand && !inside) {
				QVArrowSlider* bar = nullptr;
				double step = 0;
				uint32 code = 0;
				if (where.x < left) {
					bar = fWindow->SliderBottom();
					step = -std::min<double>(left - where.x, 32) * 0.5;
					code = 'SLIB';
				} else if (where.x > right) {
					bar = fWindow->SliderBottom();
					step = std::min<double>(where.x - right, 32) * 0.5;
					code = 'SLIB';
				} else if (where.y < top) {
					bar = fWindow->SliderRight();
					step = -std::min<double>(top - where.y, 32) * 0.5;
					code = 'SLIR';
				} else {
					bar = fWindow->SliderRight();
					step = std::min<double>(where.y - bottom, 32) * 0.5;
					code = 'SLIR';
				}
				if (bar != nullptr) {
					bar->SetCurrentValue(float(bar->CurrentValue() + step), true);
					BMessage scroll(code);
					MessageReceived(&scroll);
				}
			}
		}
		const QVPoint<double> point
			= ViewToBitmap(QVPoint<double>(where.x, where.y));
		if (where != fLastMouse) {
			manager->MouseMoved(point, 1, nullptr, 1);
			fLastMouse = where;
		}
		manager->MouseHold(point, buttons);
		_PollMouse(&where, &buttons);
		snooze(kPollPeriod);
	}
	manager->MouseUp(ViewToBitmap(QVPoint<double>(where.x, where.y)));
}


void
QVDocumentView::DoTrackingRect(QVPoint<int32> start)
{
	QVPoint<double> v = BitmapToView(QVPoint<double>(start.x, start.y));
	const float x = float(int32(v.x));
	const float y = float(int32(v.y));
	BWindow* window = Window();
	if (window == nullptr || !window->Lock())
		return;
	BeginRectTracking(BRect(x, y, x + 2, y + 2), B_TRACK_RECT_CORNER);
	QVEventManager* manager = fWindow->EventManager();
	uint32 buttons = 0;
	do {
		snooze(kPollPeriod);
		BPoint p;
		_PollMouse(&p, &buttons);
		const double left = std::min<double>(x, p.x);
		const double right = std::max<double>(x, p.x);
		const double top = std::min<double>(y, p.y);
		const double bottom = std::max<double>(y, p.y);
		QVPoint<double> a = ViewToBitmap(QVPoint<double>(left, top));
		QVPoint<double> b = ViewToBitmap(QVPoint<double>(right, bottom));
		if (manager != nullptr)
			manager->EndRectTracking(QVRect<double>(a.x, a.y, b.x, b.y));
	} while (buttons != 0);
	EndRectTracking();
	window->Unlock();
}


void
QVDocumentView::MoveBy(int32 dx, int32 dy)
{
	BWindow* window = Window();
	if (window == nullptr || !window->Lock())
		return;
	const BRect b = Bounds();
	const float l = float(int32(b.left));
	const float t = float(int32(b.top));
	const float r = float(int32(b.right));
	const float bm = float(int32(b.bottom));
	const BRect all(l, t, r, bm);
	if (dx != 0) {
		BRect moved = all;
		moved.OffsetBy(float(dx), 0);
		CopyBits(all, moved);
		const BRect strip = dx > 0 ? BRect(l, t, l + dx + 2, bm)
			: BRect(r + dx - 2, t, r, bm);
		Flush();
		Draw(strip);
		Flush();
	}
	if (dy != 0) {
		BRect moved = all;
		moved.OffsetBy(0, float(dy));
		CopyBits(all, moved);
		const BRect strip = dy > 0 ? BRect(l, t, r, t + dy + 2)
			: BRect(l, bm + dy - 2, r, bm);
		Flush();
		Draw(strip);
		Flush();
	}
	window->Unlock();
}


// #pragma mark - Motion, keys and pulse


void
QVDocumentView::MouseMoved(BPoint, uint32 transit, const BMessage* dragged)
{
	QVLayerDocument* document = _Document();
	QVViewerLayer* viewer = _Viewer();
	if (document == nullptr || viewer == nullptr || fWindow == nullptr
		|| fWindow->EventManager() == nullptr || document->PlayMode())
		return;
	ViewerSwitch scope(viewer, fWindow->ViewID());
	if (qv_toolstate != nullptr) {
		if (transit == B_ENTERED_VIEW)
			qv_toolstate->SetCursor(false);
		else if (transit == B_EXITED_VIEW)
			qv_toolstate->SetCursor(true);
	}
	BPoint where;
	uint32 buttons = 0;
	GetMouse(&where, &buttons, false);
	if (where != fLastMouse) {
		fWindow->EventManager()->MouseMoved(
			ViewToBitmap(QVPoint<double>(where.x, where.y)), int32(transit),
			dragged, 0);
		fLastMouse = where;
	}
	if (Window() != nullptr)
		ThinQueue(Window()->MessageQueue());
}


void
QVDocumentView::ThinQueue(BMessageQueue* queue)
{
	// At most the newest motion stays queued, and none ahead of a waiting
	// press (the press reads the pointer from its own place on). The moves
	// behind a press are its drag, which the press's tracking reads from
	// the queue: they stay, or a quick drag would lose its path.
	if (queue == nullptr || !queue->Lock())
		return;
	std::vector<BMessage*> moves;
	bool press = false;
	for (int32 i = 0; BMessage* message = queue->FindMessage(i); i++) {
		if (message->what == B_MOUSE_MOVED && !press)
			moves.push_back(message);
		else if (message->what == B_MOUSE_DOWN)
			press = true;
	}
	if (!press && !moves.empty())
		moves.pop_back();
	for (BMessage* message : moves) {
		queue->RemoveMessage(message);
		delete message;
	}
	queue->Unlock();
}


std::string
QVDocumentView::MergeKeys(const char* bytes, BMessageQueue* queue)
{
	// The waiting key presses join the one handled, as long as the whole
	// text fits the 1,024-byte buffer with its NUL; the rest stays queued.
	// Presses taken out of the queue are deleted.
	static const size_t kBuffer = 1024;
	std::string text = bytes != nullptr ? bytes : "";
	if (text.size() >= kBuffer)
		text.resize(kBuffer - 1);
	if (queue == nullptr || !queue->Lock())
		return text;
	std::vector<BMessage*> taken;
	for (int32 i = 0; BMessage* message = queue->FindMessage(i); i++) {
		if (message->what != B_KEY_DOWN)
			continue;
		const char* more = nullptr;
		if (message->FindString("bytes", &more) != B_OK || more == nullptr)
			more = "";
		if (text.size() + strlen(more) + 1 > kBuffer)
			break;
		text += more;
		taken.push_back(message);
	}
	for (BMessage* message : taken) {
		queue->RemoveMessage(message);
		delete message;
	}
	queue->Unlock();
	return text;
}


void
QVDocumentView::KeyDown(const char* bytes, int32)
{
	QVLayerDocument* document = _Document();
	QVViewerLayer* viewer = _Viewer();
	if (document == nullptr || viewer == nullptr || fWindow == nullptr
		|| fWindow->EventManager() == nullptr || document->PlayMode()
		|| Window() == nullptr)
		return;
	BMessage* current = Window()->CurrentMessage();
	if (current == nullptr)
		return;
	ViewerSwitch scope(viewer, fWindow->ViewID());
	int32 keys = 0;
	int32 key = 0;
	current->FindInt32("modifiers", &keys);
	current->FindInt32("key", &key);
	const std::string text = MergeKeys(bytes, Window()->MessageQueue());
	fWindow->EventManager()->KeyDown(text.c_str(), uint32(keys), uint32(key));
}


void
QVDocumentView::KeyUp(const char* bytes, int32)
{
	QVLayerDocument* document = _Document();
	QVViewerLayer* viewer = _Viewer();
	if (document == nullptr || viewer == nullptr || fWindow == nullptr
		|| fWindow->EventManager() == nullptr || document->PlayMode()
		|| Window() == nullptr)
		return;
	BMessage* current = Window()->CurrentMessage();
	if (current == nullptr)
		return;
	ViewerSwitch scope(viewer, fWindow->ViewID());
	int32 keys = 0;
	int32 key = 0;
	current->FindInt32("modifiers", &keys);
	current->FindInt32("key", &key);
	fWindow->EventManager()->KeyUp(bytes, uint32(keys), uint32(key));
}


void
QVDocumentView::Pulse()
{
	QVViewerLayer* viewer = _Viewer();
	if (viewer == nullptr || fWindow == nullptr)
		return;
	// A late pulse: the next one follows at once.
	if (BWindow* window = Window()) {
		BMessageQueue* queue = window->MessageQueue();
		if (queue != nullptr && queue->Lock()) {
			const bool waiting = queue->FindMessage(uint32(B_PULSE), 0) != nullptr;
			queue->Unlock();
			if (waiting)
				return;
		}
	}
	fSelectionPhase = (fSelectionPhase + 1) % 8;
	ViewerSwitch scope(viewer, fWindow->ViewID());
	QVBitmap* mask = viewer->GetSelection();
	if (mask == nullptr)
		return;
	const QVRect<int32> frame = mask->Frame();
	const QVPoint<int32> offset = mask->Offset();
	if (frame.left > frame.right || frame.top > frame.bottom)
		return;
	viewer->BeginInvalidate();
	viewer->InvalidateSelection(QVRect<int32>(frame.left + offset.x - 1,
		frame.top + offset.y - 1, frame.right + offset.x + 1,
		frame.bottom + offset.y + 1), false, nullptr);
	viewer->EndInvalidate();
}
