// The splitter view and its drag thread.
#include "Framer.h"

#include <algorithm>
#include <cmath>

#include "Window.h"

// Lays out two child views with a draggable strip between them and keeps the pane sizes, the strip
// position and the ratio in step. Attaching, resizing, dragging and SetRatio all end in
// SetTabPosition, which resizes both panes, refreshes the cached rectangles and the ratio, and
// draws the strip once there is a window. A press starts a thread that feeds mouse positions into
// that same method under the window's lock until the button is released. The cached rectangles
// come from Bounds, so they hold the panes' sizes and not their places.
Framer::Framer(BRect frame, const char* name, uint32 resizingMode, int tabMode, int lockMode)
	: BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS),
	  fTabMode(tabMode == 3 || tabMode == 4 ? tabMode : 4), fTabSize(7), fRatio(0.5f),
	  fLockMode(lockMode == 1 || lockMode == 2 || lockMode == 5 ? lockMode : 1), fMovedCode(0)
{
	BRect bounds = frame.OffsetToCopy(0, 0);
	float W = bounds.right, H = bounds.bottom;
	// Half the strip in whole numbers, 7 / 2 = 3: with W = 300 the first pane spans 0 to 97 and
	// the second 103 to 300.
	int32 t = fTabSize / 2;
	BRect first, second;
	if (fTabMode == 4) {
		first = BRect(0, 0, W / 3 - t, H);
		second = BRect(W / 3 + t, 0, W, H);
	} else {
		first = BRect(0, 0, W, H / 3 - t);
		second = BRect(0, H / 3 + t, W, H);
	}
	fView1 = new BView(first, "View1", 0, B_WILL_DRAW);
	fView2 = new BView(second, "View2", 0, B_WILL_DRAW);
	fTabPosition = BPoint(W / 3, H / 3);
	AddChild(fView1);
	AddChild(fView2);
	RefreshRects();
}

// The thread works on this object, so it is joined before any part of the object goes away.
Framer::~Framer() { fDrag.Stop(); }

void Framer::RefreshRects()
{
	fRect1 = fView1->Bounds();
	fRect2 = fView2->Bounds();
}

void Framer::AttachedToWindow()
{
	SetViewColor(232, 232, 232, 255);
	BRect bounds = Bounds();
	// The constructor puts the strip at one third; the starting ratio of 0.5 takes effect only
	// here.
	SetTabPosition(BPoint(fRatio * bounds.right, fRatio * bounds.bottom));
}

void Framer::SetView1(BView* view)
{
	if (view == nullptr)
		return;
	RemoveChild(fView1);
	// The framer owns its panes: a pointer obtained earlier from GetView1 is dead after this. The
	// new pane takes over the old one's size.
	delete fView1;
	fView1 = view;
	AddChild(view);
	view->ResizeTo(fRect1.right, fRect1.bottom);
	view->MoveTo(0, 0);
	view->Invalidate();
}

void Framer::SetView2(BView* view)
{
	if (view == nullptr)
		return;
	int32 t = fTabSize / 2;
	RemoveChild(fView2);
	delete fView2;
	fView2 = view;
	AddChild(view);
	view->ResizeTo(fRect2.right, fRect2.bottom);
	if (fTabMode == 4)
		view->MoveTo(t + fTabPosition.x, 0);
	else
		view->MoveTo(0, t + fTabPosition.y);
	view->Invalidate();
}

BRect Framer::GetRect1() const
{
	BRect rect = fRect1;
	int32 t = fTabSize / 2;
	if (fTabMode == 3)
		rect.bottom = fTabPosition.y - t;
	else
		rect.right = fTabPosition.x - t;
	return rect;
}

BRect Framer::GetRect2() const
{
	BRect rect = fRect2;
	int32 t = fTabSize / 2;
	if (fTabMode == 3) {
		rect.top += t + fTabPosition.y;
		rect.bottom += t + fTabPosition.y;
	} else {
		// fRect2 starts at 0, so it is shifted to the pane's real place: a strip at 100 gives a
		// left edge of 103.
		rect.left += t + fTabPosition.x;
		rect.right += t + fTabPosition.x;
	}
	return rect;
}

void Framer::SetTabPosition(BPoint where)
{
	if (where.x < 0)
		where.x = 1;
	if (where.y < 0)
		where.y = 1;
	where.x = std::min(where.x, fRect1.right + fRect2.right + fTabSize - 2);
	where.y = std::min(where.y, fRect1.bottom + fRect2.bottom + fTabSize - 2);
	int32 t = fTabSize / 2;
	if (fTabMode == 3) {
		float d = std::trunc(where.y) - std::trunc(fTabPosition.y);
		fView1->ResizeBy(0, d);
		fView2->MoveTo(0, std::trunc(where.y) + t);
		fView2->ResizeBy(0, -d);
		fTabPosition.y = where.y;
	} else {
		// Working with whole pixels keeps the sum of both widths constant. Moving from 100 to
		// 150.5 gives d = 50: the first pane grows from 97 to 147, the second moves to 153 and
		// shrinks by 50.
		float d = std::trunc(where.x) - std::trunc(fTabPosition.x);
		fView1->ResizeBy(d, 0);
		fView2->MoveTo(std::trunc(where.x) + t, 0);
		fView2->ResizeBy(-d, 0);
		fTabPosition.x = where.x;
	}
	RefreshRects();
	BRect bounds = Bounds();
	if (fTabMode == 3)
		fRatio = bounds.bottom > 0 ? fRect1.bottom / bounds.bottom : 0;
	else
		fRatio = bounds.right > 0 ? fRect1.right / bounds.right : 0;
	if (Window() != nullptr)
		DrawTab();
}

void Framer::SetRatio(float ratio)
{
	fRatio = std::max(0.0f, std::min(1.0f, ratio));
	BRect bounds = Bounds();
	SetTabPosition(BPoint(fRatio * bounds.right, fRatio * bounds.bottom));
}

void Framer::SetTabSize(int size)
{
	if (size >= 1)
		fTabSize = size;
}

void Framer::SetLockMode(int mode)
{
	if (mode == 1 || mode == 2)
		fLockMode = mode;
}

void Framer::SendMessageIfMoved(int code)
{
	// The drag thread posts this code after each release of the button, even if the strip stayed
	// where it was; 0 means no message.
	if (code >= 1)
		fMovedCode = static_cast<uint32>(code);
}

void Framer::Draw(BRect) { DrawTab(); }

void Framer::DrawTab()
{
	BRect tab;
	if (fTabMode == 3)
		tab = BRect(0, fRect1.bottom + 1, fRect1.right, fRect1.bottom + fTabSize - 2);
	else
		tab = BRect(fRect1.right + 1, 0, fRect1.right + fTabSize - 2, fRect1.bottom);
	rgb_color high = HighColor();
	SetHighColor(170, 170, 170);
	StrokeRect(tab);
	// Each fill is one pixel narrower on both long sides. For size 7 and a first pane ending at
	// 97, the outline covers 98 to 102, the first fill 99 to 101 and the second 100; a very thin
	// strip runs out of room and skips them.
	for (rgb_color fill : {rgb_color{204, 204, 204, 255}, rgb_color{245, 245, 245, 255}}) {
		if (fTabMode == 3) {
			tab.top += 1;
			tab.bottom -= 1;
		} else {
			tab.left += 1;
			tab.right -= 1;
		}
		SetHighColor(fill);
		if (tab.IsValid())
			FillRect(tab);
	}
	SetHighColor(high);
}

void Framer::MouseDown(BPoint)
{
	BPoint where;
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	if (buttons != B_PRIMARY_MOUSE_BUTTON || fDrag.IsRunning())
		return;
	// The start point is the press itself: the thread may first run after
	// the pointer has already moved on.
	fDragStart = where;
	fDrag.Start(MoveThread, "MoveThread", 10, this);
}

int32 Framer::MoveThread(void* data)
{
	Framer* framer = static_cast<Framer*>(data);
	MouseThread& drag = framer->fDrag;
	BWindow* window = framer->Window();
	if (window == nullptr) {
		drag.Done();
		return 0;
	}
	// Starting from the press point means a click without movement does not shift the strip.
	BPoint last = framer->fDragStart;
	uint32 buttons = 0;
	do {
		// When either call fails the lock is not held, so this exit must not unlock.
		if (!drag.Pause() || !drag.LockStep(window)) {
			drag.Done();
			return 0;
		}
		BPoint where;
		framer->GetMouse(&where, &buttons, true);
		if (where != last) {
			framer->SetTabPosition(where);
			last = where;
		}
		window->Unlock();
	} while (buttons == B_PRIMARY_MOUSE_BUTTON);
	uint32 code = framer->fMovedCode;
	if (code >= 1)
		window->PostMessage(code);
	drag.Done();
	return 0;
}

void Framer::FrameResized(float width, float height)
{
	int32 t = fTabSize / 2;
	if (fLockMode == 2) {
		if (fTabMode == 3) {
			fView1->ResizeTo(width, height - fRect2.bottom - fTabSize);
			fView1->MoveTo(0, 0);
			fView2->ResizeTo(width, fRect2.bottom);
			fView2->MoveTo(0, height - fRect2.bottom);
			RefreshRects();
			fTabPosition.y = height - fRect2.bottom - t;
		} else {
			fView1->ResizeTo(width - fRect2.right - fTabSize, height);
			fView1->MoveTo(0, 0);
			fView2->ResizeTo(fRect2.right, height);
			fView2->MoveTo(width - fRect2.right, 0);
			RefreshRects();
			fTabPosition.x = width - fRect2.right - t;
		}
		SetTabPosition(fTabPosition);
		return;
	}
	// Lock modes 1 and 5 both come here and first keep the first pane's size; mode 5 then applies
	// the ratio from before the resize.
	if (fTabMode == 3) {
		fView1->ResizeTo(width, fRect1.bottom);
		fView1->MoveTo(0, 0);
		fView2->ResizeTo(width, height - fRect1.bottom - fTabSize);
		fView2->MoveTo(0, fTabSize + fRect1.bottom);
	} else {
		fView1->MoveTo(0, 0);
		fView1->ResizeTo(fRect1.right, height);
		fView2->ResizeTo(width - fRect1.right - fTabSize, height);
		fView2->MoveTo(fTabSize + fRect1.right, 0);
	}
	RefreshRects();
	if (fLockMode == 5)
		SetRatio(fRatio);
	else
		SetTabPosition(fTabPosition);
}
