// The floating panel's chrome gadgets.
#include "QVGenericPanelBars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Display.h"
#include "Font.h"
#include "Message.h"
#include "QVContainer.h"
#include "QVGenericPanel.h"
#include "QVPreferences.h"
#include "QVSymbol.h"


namespace {

// The pointer on the screen. A real display tells it itself: the point of
// a mouse event is relative to where the window was when the event was
// made, and the window moves under the pointer while it is dragged, so
// converting it with the window's present place would count each move
// twice. Without a display's own idea (headless), the event's point.
QVPoint<int32>
screen_point(QVControl* gadget, QVPoint<int32> point)
{
	// Falls back to the event's point both when no display exists and when the display can't tell
	// its pointer. Fractions of the display's answer are cut toward zero, since panels are moved
	// in whole pixels.
	Display* display = Display::Existing();
	BPoint where;
	uint32 buttons = 0;
	if (display != nullptr && display->ScreenPointer(&where, &buttons))
		return QVPoint<int32>(int32(where.x), int32(where.y));
	return gadget->ConvertToScreen(point);
}

} // namespace


void
_QVPanelDragger::Remember(QVControl* gadget, QVPoint<int32> point)
{
	// With no container or no window lock, the previous fPoint stays as it was.
	if (gadget->Container() == nullptr)
		return;
	BWindow* window = gadget->Container()->Window();
	if (window == nullptr || !window->Lock())
		return;
	// The press's own point, on the window as it stood when the button went
	// down: it has not moved yet. The pointer's present place would do only
	// when the press is handled at once; on a busy machine the pointer has
	// often gone on by then, and the panel would lag behind it for the
	// whole drag by the way it went before the press was read.
	fPoint = gadget->ConvertToScreen(point);
	window->Unlock();
}


void
_QVPanelDragger::Hold(QVControl* gadget, QVPoint<int32> point)
{
	if (gadget->Container() == nullptr || !fPanel->Lock())
		return;
	// Each hold passes on only the step since the last one: a pointer going from x 100 to 104 and
	// then 109 gives 4 and then 5. The panel's MoveBy adds these steps to an unsnapped position of
	// its own, so small steps taken while it is snapped still add up and can pull it free.
	const QVPoint<int32> p = screen_point(gadget, point);
	fPanel->MoveBy(p - fPoint);
	fPoint = p;
	fPanel->Unlock();
}


void
_QVPanelDragger::Release(QVControl* gadget, QVPoint<int32> point)
{
	if (!fPanel->Lock())
		return;
	// A gadget no longer in a container can't convert the point, so the last step is dropped;
	// EndMove still runs, because it does the docking and pulls a lost panel back.
	if (gadget->Container() != nullptr) {
		const QVPoint<int32> p = screen_point(gadget, point);
		fPanel->MoveBy(p - fPoint);
		fPoint = p;
	}
	fPanel->EndMove();
	fPanel->Unlock();
}


_QVTitle::_QVTitle(QVGenericPanel* panel)
	:
	QVStatusText(nullptr, 0),
	fDragger(panel),
	fDragging(false)
{
	SetFrameType(QV_FRAME_NONE);
	SetUserMinSize(QVPoint<int32>(50, 1));
}


QVPoint<int32>
_QVTitle::MinSize()
{
	// The status text draws its words 2 pixels in from its edge; as much
	// again is kept on the right.
	QVPoint<int32> size = QVStatusText::MinSize();
	const int32 words = StringSize(Label(), nullptr, nullptr).x + 4;
	size.x = std::max(size.x, words);
	return size;
}


bool
_QVTitle::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)buttons;
	// Cleared first, so that the hold and release events after an even click move nothing.
	fDragging = false;
	// Every second click of a series posts the message instead of dragging; a third click starts a
	// drag again.
	if (clicks % 2 == 0) {
		fDragger.Panel()->PostMessage('cloz');
		return false;
	}
	fDragger.Remember(this, point);
	fDragging = true;
	// Takes the panel's present corner as the start of the drag. Without it the first step would
	// be added to where an earlier drag ended, and the panel would jump there.
	fDragger.Panel()->StartMove();
	return true;
}


void
_QVTitle::MouseHold(QVPoint<int32> point, uint32 buttons)
{
	(void)buttons;
	if (fDragging)
		fDragger.Hold(this, point);
}


void
_QVTitle::MouseUp(QVPoint<int32> point)
{
	if (fDragging)
		fDragger.Release(this, point);
}


namespace {

QVSymbol*
title_button(int32 symbol, uint32 code)
{
	// The button gets only its message code here; its target is set when the title bar is added.
	QVSymbol* button = new QVSymbol(nullptr, 0);
	button->SetSymbol(symbol);
	button->SetFrameType(QV_FRAME_NONE);
	button->SetMessage(code);
	return button;
}

} // namespace


_QVTopBar::_QVTopBar(QVGenericPanel* panel, const char* title)
	:
	QVControl(nullptr, 0),
	fPanel(panel),
	fFoldLeft(title_button(QV_SYMBOL_EXPAND_RIGHT_DOUBLE, QV_PANEL_FOLD_LEFT)),
	fHalfLeft(title_button(QV_SYMBOL_EXPAND_RIGHT, QV_PANEL_HALF_LEFT)),
	fTitle(new _QVTitle(panel)),
	fHalfRight(title_button(QV_SYMBOL_EXPAND_LEFT, QV_PANEL_HALF_RIGHT)),
	fFoldRight(title_button(QV_SYMBOL_EXPAND_LEFT_DOUBLE, QV_PANEL_FOLD_RIGHT)),
	fWidth(-1)
{
	SetFrameType(QV_FRAME_THIN_RAISED);
	SetBorder(QVRect<int32>(3, 3, 3, 3));
	SetSpace(1);
	SetOrientation(0);
	fTitle->SetLabel(title, true);
	AddChild(fFoldLeft, nullptr);
	AddChild(fHalfLeft, nullptr);
	AddChild(fTitle, nullptr);
	AddChild(fHalfRight, nullptr);
	AddChild(fFoldRight, nullptr);
}


void
_QVTopBar::SelfAdded()
{
	QVControl::SelfAdded();
	// The codes given in the constructor go to the panel from here on.
	for (QVSymbol* button : {fFoldLeft, fHalfLeft, fHalfRight, fFoldRight})
		button->SetTarget(fPanel, nullptr);
}


void
_QVTopBar::FrameModified(QVRect<int32> frame, bool refresh)
{
	QVControl::FrameModified(frame, refresh);
	// Loading sets the size and place itself and then hands over the remembered width, so layouts
	// in between must neither move the window nor record a width.
	if (fPanel->IsLoading())
		return;
	const int32 width = frame.right - frame.left + 1;
	// A panel docked right keeps its right edge when its width changes: going from 200 to 30
	// pixels moves the window 170 to the right. The first width, while fWidth is still -1, is only
	// recorded. The base class's MoveBy is named to go past the panel's snapping.
	if (fWidth != -1 && fPanel->Position() == QV_PANEL_RIGHT
		&& width != fWidth)
		fPanel->QVWindow::MoveBy(fWidth - width, 0);
	fWidth = width;
}


void
_QVTopBar::ShowButtons(int32 set, bool titleVisible)
{
	// A button whose bit is missing is hidden: a set of 3 leaves the two left buttons and hides
	// the two right ones.
	fHalfRight->Hide((set & QV_PANEL_BUTTON_HRGH) == 0);
	fFoldRight->Hide((set & QV_PANEL_BUTTON_FRGH) == 0);
	fHalfLeft->Hide((set & QV_PANEL_BUTTON_HLFT) == 0);
	fFoldLeft->Hide((set & QV_PANEL_BUTTON_FLFT) == 0);
	fTitle->Hide(!titleVisible);
	ResetLayout(true, false);
}


void
_QVTopBar::EnableButtons(bool enabled)
{
	for (QVSymbol* button : {fFoldLeft, fHalfLeft, fHalfRight, fFoldRight})
		button->SetEnabled(enabled, true);
}


int32
_QVTopBar::ShownButtons()
{
	// The set is read back from the gadgets, so no second copy can drift from what ShowButtons
	// did.
	int32 set = 0;
	if (!fFoldLeft->IsHidden())
		set |= QV_PANEL_BUTTON_FLFT;
	if (!fHalfLeft->IsHidden())
		set |= QV_PANEL_BUTTON_HLFT;
	if (!fFoldRight->IsHidden())
		set |= QV_PANEL_BUTTON_FRGH;
	if (!fHalfRight->IsHidden())
		set |= QV_PANEL_BUTTON_HRGH;
	return set;
}


QVSymbol*
_QVTopBar::Button(int32 bit)
{
	// Takes exactly one bit; a combination such as 3, or 0, gives null.
	switch (bit) {
		case QV_PANEL_BUTTON_FLFT: return fFoldLeft;
		case QV_PANEL_BUTTON_HLFT: return fHalfLeft;
		case QV_PANEL_BUTTON_FRGH: return fFoldRight;
		case QV_PANEL_BUTTON_HRGH: return fHalfRight;
	}
	return nullptr;
}


_QVSideBar::_QVSideBar(QVGenericPanel* panel, const char* title)
	:
	QVControl(nullptr, 0),
	fDragger(panel)
{
	SetFrameType(QV_FRAME_THIN_RAISED);
	SetLabel(title, false);
}


bool
_QVSideBar::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)buttons;
	(void)clicks;
	fDragger.Panel()->Activate();
	if (Container() != nullptr) {
		fDragger.Remember(this, point);
		fDragger.Panel()->StartMove();
	}
	return true;
}


void
_QVSideBar::MouseHold(QVPoint<int32> point, uint32 buttons)
{
	(void)buttons;
	fDragger.Hold(this, point);
}


void
_QVSideBar::MouseUp(QVPoint<int32> point)
{
	fDragger.Release(this, point);
}


void
_QVSideBar::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	const QVRect<int32> inner = CutFrame(Frame());
	QVContainer* container = Container();
	// Without a container or its lock, only the base drawing appears.
	if (container == nullptr || !Lock())
		return;
	BFont font;
	container->GetFont(&font);
	font_height metrics;
	font.GetHeight(&metrics);
	const float ascent = metrics.ascent;
	// The font belongs to the container, not to this gadget, so the unrotated one is put back
	// after the title is drawn.
	const BFont saved = font;
	font.SetRotation(90.0f);
	container->SetFont(&font);
	SetHighPen(QV_PEN_TEXT);
	const char* label = Label() != nullptr ? Label() : "";
	const float width = font.StringWidth(label);
	const float height = inner.bottom - inner.top + 1;
	// Text turned by 90 degrees runs upwards from its start, with its baseline on x, so the ascent
	// keeps the letters right of the inner edge. For a height of 100 and a title 40 long it starts
	// 70 below the top and ends 30 below it, centred.
	container->DrawString(label, BPoint(inner.left + ascent,
		inner.top + (height + width) * 0.5f));
	container->SetFont(&saved);
	Unlock();
}


QVPoint<int32>
_QVSideBar::MinSize()
{
	return QVPoint<int32>(0, 60);
}


QVPoint<int32>
_QVSideBar::MaxSize()
{
	return QVPoint<int32>(1000, 5000);
}


_QVToolBarTop::_QVToolBarTop(QVGenericPanel* panel)
	:
	QVControl(nullptr, 0),
	fDragger(panel)
{
	SetFrameType(QV_FRAME_THIN_RAISED);
}


bool
_QVToolBarTop::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)buttons;
	(void)clicks;
	fDragger.Remember(this, point);
	fDragger.Panel()->StartMove();
	return true;
}


void
_QVToolBarTop::MouseHold(QVPoint<int32> point, uint32 buttons)
{
	(void)buttons;
	fDragger.Hold(this, point);
}


void
_QVToolBarTop::MouseUp(QVPoint<int32> point)
{
	fDragger.Release(this, point);
}


QVPoint<int32>
_QVToolBarTop::MinSize()
{
	// The same height as in MaxSize, so the strip can stretch only in width.
	return QVPoint<int32>(10, 15);
}


QVPoint<int32>
_QVToolBarTop::MaxSize()
{
	return QVPoint<int32>(100, 15);
}


_QVResizeBar::_QVResizeBar(QVGenericPanel* panel, bool vertical,
	bool leftSide)
	:
	QVControl(nullptr, 0),
	fPanel(panel),
	fVertical(vertical),
	fLeftSide(leftSide)
{
}


bool
_QVResizeBar::MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
{
	(void)buttons;
	(void)clicks;
	if (Container() != nullptr && Container()->Window() != nullptr
		&& Container()->Window()->Lock()) {
		// Read the same way as in MouseHold, so that the first step compares like with like.
		fPoint = screen_point(this, point);
		Container()->Window()->Unlock();
	}
	return true;
}


void
_QVResizeBar::MouseHold(QVPoint<int32> point, uint32 buttons)
{
	(void)buttons;
	if (Container() == nullptr || !fPanel->Lock())
		return;
	const QVPoint<int32> p = screen_point(this, point);
	const QVPoint<int32> d = p - fPoint;
	const BRect f = fPanel->Frame();
	if (fVertical) {
		const int32 w0 = int32(std::ceil(f.right - f.left));
		// On the left side the sign turns: pulling the bar 10 pixels left gives a step of -10 and
		// widens the panel by 10.
		fPanel->ResizeTo(fLeftSide ? w0 - d.x : w0 + d.x, f.bottom - f.top);
		const BRect g = fPanel->Frame();
		const int32 a = int32(std::ceil(g.right - g.left)) - w0;
		fPoint = std::abs(a) < std::abs(d.x)
			? QVPoint<int32>(p.x - d.x + a, p.y) : p;
	} else {
		const int32 h0 = int32(std::ceil(f.bottom - f.top));
		fPanel->ResizeTo(std::ceil(f.right - f.left), h0 + d.y);
		const BRect g = fPanel->Frame();
		// The window may take less than it was asked for. If the pointer goes 20 down but the
		// height grows by only 5, fPoint advances by 5, and the other 15 stay in the next step, so
		// the bar waits for the pointer to come back.
		const int32 a = int32(std::ceil(g.bottom - g.top)) - h0;
		fPoint = std::abs(a) < std::abs(d.y)
			? QVPoint<int32>(p.x, p.y - d.y + a) : p;
	}
	fPanel->Unlock();
}


void
_QVResizeBar::Draw(QVRect<int32> update)
{
	QVControl::Draw(update);
	const QVRect<int32> r = Frame();
	// Grip dots every 3 pixels, each a dark pixel with a lighter one diagonally below. The bounds
	// leave room for the pair: a bar 10 wide from x 0 gets columns at 2 and 5.
	for (int32 x = r.left + 2; x < r.right - 2; x += 3) {
		for (int32 y = r.top + 2; y < r.bottom - 2; y += 3) {
			SetHighPen(QV_PEN_DARK);
			FillRect(QVRect<int32>(x, y, x, y));
			SetHighPen(QV_PEN_HALFSHINE);
			FillRect(QVRect<int32>(x + 1, y + 1, x + 1, y + 1));
		}
	}
}


QVPoint<int32>
_QVResizeBar::MinSize()
{
	// The thickness is fixed at 10 here and in MaxSize; only the length follows the panel.
	return fVertical ? QVPoint<int32>(10, 0) : QVPoint<int32>(0, 10);
}


QVPoint<int32>
_QVResizeBar::MaxSize()
{
	return fVertical ? QVPoint<int32>(10, 5000) : QVPoint<int32>(5000, 10);
}
