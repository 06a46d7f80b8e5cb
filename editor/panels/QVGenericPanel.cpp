// The floating panel base: its gadgets, states and title-bar buttons.
#include "QVGenericPanel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "QVAppDocumentWindow.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"
#include "QVStatusText.h"
#include "QVSymbol.h"
#include "QVGenericPanelBars.h"
#include "QVScreen.h"
#include "VellumixGlobals.h"


// Runs a floating panel that can be open, narrow, collapsed to a side bar, or folded up under its
// title. Button codes arrive in MessageReceived(); _Transition() picks the next button set and
// state, and ApplyState() shows or hides the row and side bar and lays the panel out again.
// Folding is separate: it hides the whole body and leaves the state alone. The frame and state
// saved on the way down serve the way back. Moves, resizes and visibility changes also refresh a
// locked copy of the frame for CachedFrame(). Single-character command keys can go on to the
// dispatcher.
int32
qv_panel_buttons(qv_panel_state state, qv_panel_position position, bool mode)
{
	const bool right = position == QV_PANEL_RIGHT;
	switch (state) {
		case QV_PANEL_OPEN:
			if (mode)
				return right ? QV_PANEL_BUTTON_FLFT | QV_PANEL_BUTTON_HLFT
					: QV_PANEL_BUTTON_FRGH | QV_PANEL_BUTTON_HRGH;
			return right ? QV_PANEL_BUTTON_FLFT : QV_PANEL_BUTTON_FRGH;
		case QV_PANEL_NARROW:
			return QV_PANEL_BUTTON_HLFT | QV_PANEL_BUTTON_HRGH;
		case QV_PANEL_COLLAPSED:
			return right ? QV_PANEL_BUTTON_FRGH : QV_PANEL_BUTTON_FLFT;
	}
	return 0;
}


// The root stacks the title bar or drag strip over the body, and the body stacks the row, side bar
// and bottom bar; the row holds the content between its resize bars. This nesting lets a fold hide
// fBody and a collapse hide just fRow. Bars the flags leave out stay null, so later code must test
// for them.
QVGenericPanel::QVGenericPanel(int32 offset, qv_panel_position edge,
	const char* title, qv_window_feel feel, bool vResizable, bool hResizable,
	bool toolBarStyle, int32 buttonMask, bool unused)
	:
	QVWindow(QVRect<int32>(0, 0, 10, 10), title, B_NO_BORDER_WINDOW_LOOK,
		feel, 0x32, 0),
	fVResizable(vResizable),
	fHResizable(hResizable),
	fContent(nullptr),
	fRoot(nullptr),
	fTopBar(nullptr),
	fDragStrip(nullptr),
	fBody(nullptr),
	fRow(nullptr),
	fLeftBar(nullptr),
	fRightBar(nullptr),
	fBottomBar(nullptr),
	fHolder(nullptr),
	fSideBar(nullptr),
	fState(QV_PANEL_OPEN),
	fLastState(QV_PANEL_OPEN),
	fMode(false),
	fLastFrame(1, 1, -1, -1),
	fLoading(false),
	fPlaceRestored(false),
	fDragPosition(0, 0),
	fPosition(edge),
	fButtonMask(buttonMask),
	fWindowList(nullptr),
	fCachedFrame(0, 0, 10, 10),
	fCachedHidden(true)
{
	(void)unused;
	const char* text = title != nullptr ? title : "";

	fRoot = new QVControl(nullptr, 0);
	fRoot->SetOrientation(1);
	fRoot->SetSpace(0);
	fRoot->SetBorder(QVRect<int32>(0, 0, 0, 0));
	if (toolBarStyle) {
		fDragStrip = new _QVToolBarTop(this);
		fRoot->AddChild(fDragStrip, nullptr);
	} else {
		fTopBar = new _QVTopBar(this, text);
		fRoot->AddChild(fTopBar, nullptr);
	}
	fBody = new QVControl(nullptr, 0);
	fBody->SetOrientation(1);
	fBody->SetSpace(0);
	fBody->SetBorder(QVRect<int32>(0, 0, 0, 0));
	fRow = new QVControl(nullptr, 0);
	fRow->SetOrientation(0);
	fRow->SetSpace(0);
	fRow->SetBorder(QVRect<int32>(0, 0, 0, 0));
	if (hResizable) {
		fLeftBar = new _QVResizeBar(this, true, true);
		fRow->AddChild(fLeftBar, nullptr);
	}
	fHolder = new QVControl(nullptr, 0);
	if (toolBarStyle) {
		fHolder->SetBorder(QVRect<int32>(0, 0, 0, 0));
	} else {
		fHolder->SetFrameType(QV_FRAME_THIN_RAISED);
		fHolder->SetBorder(QVRect<int32>(3, 3, 3, 3));
	}
	fRow->AddChild(fHolder, nullptr);
	if (hResizable) {
		fRightBar = new _QVResizeBar(this, true, false);
		fRow->AddChild(fRightBar, nullptr);
	}
	fBody->AddChild(fRow, nullptr);
	fSideBar = new _QVSideBar(this, text);
	fSideBar->Hide(true);
	fBody->AddChild(fSideBar, nullptr);
	if (vResizable) {
		fBottomBar = new _QVResizeBar(this, false, false);
		fBody->AddChild(fBottomBar, nullptr);
	}
	fRoot->AddChild(fBody, nullptr);

	const BRect bounds = Bounds();
	QVContainer* container = new QVContainer(QVRect<int32>(0, 0,
		int32(bounds.right), int32(bounds.bottom)), "Container");
	container->SetContent(fRoot);
	AddChild(container);
	// The layout has to come first: a right-hand panel is placed by the width it yields. With a
	// screen edge at 1919 and a root 200 wide, it goes to x = 1719.
	fRoot->ResetLayout(true, false);
	fRoot->Sync();

	if (edge == QV_PANEL_RIGHT) {
		const QVRect<int32> screen = QVScreen().Frame();
		const QVRect<int32> root = fRoot->Frame();
		MoveTo(screen.right - (root.right - root.left), offset);
	} else {
		MoveTo(0, offset);
	}
	_UpdateCache();
}


QVGenericPanel::~QVGenericPanel()
{
}


void
QVGenericPanel::Zoom(BPoint origin, float width, float height)
{
	(void)origin;
	(void)width;
	(void)height;
}


// Hook for subclasses. ApplyState() calls it only with fMode set and for a state other than
// collapsed, before the new layout, so changes to the content still count in it.
void
QVGenericPanel::StateChanged(qv_panel_state state, QVControl* content)
{
	(void)state;
	(void)content;
}


// The panel owns its content: the old control is taken out of the holder and deleted, so `content`
// must be a different one. Null leaves the holder empty.
void
QVGenericPanel::SetContentControl(QVControl* content)
{
	if (fContent != nullptr) {
		fHolder->RemoveChild(fContent);
		delete fContent;
	}
	fContent = content;
	if (content != nullptr)
		fHolder->AddChild(content, nullptr);
	_Relayout();
	EndMove();
}


void
QVGenericPanel::SetTitle(const char* title)
{
	if (title == nullptr)
		return;
	if (fTopBar != nullptr)
		fTopBar->Title()->SetLabel(title, true);
	fSideBar->SetLabel(title, true);
	QVWindow::SetTitle(title);
	// A title longer than its room widens the panel.
	if (fTopBar != nullptr && fTopBar->Container() != nullptr
		&& !fTopBar->Title()->IsHidden()) {
		const QVRect<int32> frame = fTopBar->Title()->Frame();
		if (fTopBar->Title()->MinSize().x > frame.right - frame.left)
			_Relayout();
	}
}


void
QVGenericPanel::SetMode(bool mode)
{
	fMode = mode;
	EndMove();
}


// Records the state but, unlike ApplyState(), does not itself show or hide the row or side bar.
// Narrow is refused unless fMode is set.
void
QVGenericPanel::SetState(qv_panel_state state)
{
	if (state == QV_PANEL_NARROW && !fMode)
		return;
	fState = state;
	EndMove();
}


void
QVGenericPanel::ApplyState(qv_panel_state state)
{
	fState = state;
	if (state == QV_PANEL_COLLAPSED) {
		fRow->Hide(true);
		fSideBar->Hide(false);
	} else {
		fRow->Hide(false);
		fSideBar->Hide(true);
		if (fMode)
			StateChanged(state, fContent);
	}
	_Relayout();
}


bool
QVGenericPanel::IsFolded()
{
	return fBody->IsHidden();
}


int32
QVGenericPanel::ShownButtons()
{
	return fTopBar != nullptr ? fTopBar->ShownButtons() : 0;
}


bool
QVGenericPanel::TitleShown()
{
	return fTopBar != nullptr && !fTopBar->Title()->IsHidden();
}


bool
QVGenericPanel::SideBarShown()
{
	return !fSideBar->IsHidden();
}


QVControl*
QVGenericPanel::TitleGadget()
{
	return fTopBar != nullptr ? fTopBar->Title() : nullptr;
}


QVControl*
QVGenericPanel::SideBar()
{
	return fSideBar;
}


QVControl*
QVGenericPanel::DragStrip()
{
	return fDragStrip;
}


QVControl*
QVGenericPanel::ResizeBar(int32 which)
{
	return which == 0 ? fLeftBar : which == 1 ? fRightBar : fBottomBar;
}


QVRect<int32>
QVGenericPanel::IntegerFrame() const
{
	const BRect frame = Frame();
	return QVRect<int32>(int32(frame.left), int32(frame.top),
		int32(frame.right), int32(frame.bottom));
}


void
QVGenericPanel::_Relayout()
{
	fRoot->ResetLayout(true, false);
	_UpdateCache();
}


void
QVGenericPanel::_ShowButtons(int32 set, bool titleVisible)
{
	if (fTopBar == nullptr || fTopBar->Container() == nullptr)
		return;
	fTopBar->ShowButtons(set & fButtonMask & 0xff, titleVisible);
}


void
QVGenericPanel::_ShowTableButtons(bool titleVisible)
{
	_ShowButtons(qv_panel_buttons(fState, fPosition, fMode), titleVisible);
}


// Must run before the row is hidden, while the frame still has its open size for _ResizeBack().
void
QVGenericPanel::_Collapse()
{
	fLastFrame = IntegerFrame();
	fLastState = QV_PANEL_OPEN;
}


void
QVGenericPanel::_ResizeBack()
{
	ResizeTo(fLastFrame.right - fLastFrame.left,
		fLastFrame.bottom - fLastFrame.top);
	_UpdateCache();
}


void
QVGenericPanel::_Fold()
{
	if (fBody->IsHidden()) {
		fBody->Hide(false);
		if (fTopBar != nullptr)
			fTopBar->EnableButtons(true);
		_Relayout();
		_ResizeBack();
	} else {
		// Saved before the body goes, or unfolding would bring back the title bar's size alone.
		fLastFrame = IntegerFrame();
		fBody->Hide(true);
		if (fTopBar != nullptr)
			fTopBar->EnableButtons(false);
		_Relayout();
	}
}


// Buttons are chosen before ApplyState() so that its layout takes them into account. With fMode, a
// left panel steps from open to narrow to collapsed by QV_PANEL_HALF_RIGHT, a right panel by
// QV_PANEL_HALF_LEFT, and the opposite half code opens it. Fold codes collapse an open panel and
// bring back one that is not open.
void
QVGenericPanel::_Transition(uint32 code)
{
	const int32 fl = QV_PANEL_BUTTON_FLFT, hl = QV_PANEL_BUTTON_HLFT;
	const int32 fr = QV_PANEL_BUTTON_FRGH, hr = QV_PANEL_BUTTON_HRGH;
	const bool narrowBack = fLastState == QV_PANEL_NARROW;
	switch (code) {
		case QV_PANEL_FOLD_LEFT:
		case QV_PANEL_FOLD_RIGHT:
		{
			const bool left = code == QV_PANEL_FOLD_LEFT;
			// The pressed button shows at the edge opposite its arrow.
			const int32 outer = left ? fr : fl;
			if (fState == QV_PANEL_OPEN) {
				_ShowButtons(outer, false);
				_Collapse();
				ApplyState(QV_PANEL_COLLAPSED);
			} else if (fMode) {
				// A left panel collapsed from narrow shows FLFT; QV_PANEL_FOLD_LEFT then finds
				// fLastState narrow, so both half buttons and the narrow state return. Collapsed
				// from open, it gets FRGH | HRGH and opens.
				_ShowButtons(narrowBack ? hl | hr
					: (left ? fr | hr : fl | hl), true);
				ApplyState(fLastState);
			} else {
				_ShowButtons(outer, true);
				ApplyState(QV_PANEL_OPEN);
				_ResizeBack();
			}
			break;
		}
		case QV_PANEL_HALF_LEFT:
			if (fPosition == QV_PANEL_LEFT) {
				_ShowButtons(fr | hr, true);
				ApplyState(QV_PANEL_OPEN);
			} else if (fState == QV_PANEL_NARROW) {
				_ShowButtons(fr, false);
				fLastState = QV_PANEL_NARROW;
				ApplyState(QV_PANEL_COLLAPSED);
			} else {
				_ShowButtons(hl | hr, true);
				ApplyState(QV_PANEL_NARROW);
			}
			break;
		case QV_PANEL_HALF_RIGHT:
			if (fPosition == QV_PANEL_RIGHT) {
				_ShowButtons(fl | hl, true);
				ApplyState(QV_PANEL_OPEN);
			} else if (fState == QV_PANEL_NARROW) {
				_ShowButtons(fl, false);
				fLastState = QV_PANEL_NARROW;
				ApplyState(QV_PANEL_COLLAPSED);
			} else {
				_ShowButtons(hl | hr, true);
				ApplyState(QV_PANEL_NARROW);
			}
			break;
	}
	CheckPosition();
}


void
QVGenericPanel::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (ForwardCommandKey(this, message))
		return;
	QVWindow::DispatchMessage(message, handler);
}


bool
QVGenericPanel::IsOpenDocument(const void* document)
{
	// Null is never open; without a dispatcher there is no list to ask, and any other pointer
	// counts as open.
	if (document == nullptr || qv_dispatcher == nullptr)
		return document != nullptr;
	QVList<QVDocument*>* documents = qv_dispatcher->Documents();
	for (int32 i = 0; documents != nullptr && i < documents->CountItems();
			i++) {
		// Only addresses are compared, so a pointer to a document already deleted may be passed.
		if (static_cast<const void*>(documents->ItemAt(i)) == document)
			return true;
	}
	return false;
}


bool
QVGenericPanel::ForwardCommandKey(BWindow* window, BMessage* message,
	const char* kept)
{
	int32 modifiers = 0;
	const char* bytes = nullptr;
	BLooper* dispatcher = dynamic_cast<BLooper*>(qv_dispatcher);
	// Takes just Command keys of a single byte that `kept` does not hold. The zero test must
	// precede the strchr() calls, which would match the terminator.
	if (message == nullptr || message->what != B_KEY_DOWN
		|| dispatcher == nullptr
		|| message->FindInt32("modifiers", &modifiers) != B_OK
		|| (modifiers & B_COMMAND_KEY) == 0
		|| message->FindString("bytes", &bytes) != B_OK || bytes == nullptr
		|| bytes[0] == 0 || bytes[1] != 0
		|| (kept != nullptr && strchr(kept, bytes[0]) != nullptr))
		return false;
	// A text field of the window keeps its editing keys.
	const bool editing = strchr("xcvazXCVAZ", bytes[0]) != nullptr;
	if (editing && QVAppDocumentWindow::FocusTakesText(window))
		return false;
	// AddMessage() copies the key message and PostMessage() copies the wrapper, so neither the
	// caller's message nor this local one has to outlive the call.
	BMessage forward('PKey');
	forward.AddMessage("key", message);
	dispatcher->PostMessage(&forward);
	return true;
}


void
QVGenericPanel::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case QV_PANEL_FOLD_LEFT:
		case QV_PANEL_FOLD_RIGHT:
		case QV_PANEL_HALF_LEFT:
		case QV_PANEL_HALF_RIGHT:
			_Transition(message->what);
			return;
		case 'cloz':
			_Fold();
			return;
		case 'QVPm':
		{
			int32 x = 0;
			int32 y = 0;
			if (message->FindInt32("x", &x) == B_OK
				&& message->FindInt32("y", &y) == B_OK) {
				const QVRect<int32> frame = IntegerFrame();
				StartMove();
				// MoveBy() takes a distance: a target x of 300 for a panel at 120 moves it by 180.
				// A message lacking either coordinate moves nothing but still clears fLoading.
				MoveBy(QVPoint<int32>(x - frame.left, y - frame.top));
				EndMove();
			}
			fLoading = false;
			break;
		}
		case 'GPdn':
			fLoading = false;
			break;
	}
	QVWindow::MessageReceived(message);
}


void
QVGenericPanel::FrameMoved(BPoint position)
{
	QVWindow::FrameMoved(position);
	_UpdateCache();
}


void
QVGenericPanel::FrameResized(float width, float height)
{
	QVWindow::FrameResized(width, height);
	_UpdateCache();
}


void
QVGenericPanel::Show()
{
	QVWindow::Show();
	_UpdateCache();
}


void
QVGenericPanel::Hide()
{
	QVWindow::Hide();
	_UpdateCache();
}


// The window is asked before the lock is taken, so the lock covers only the two copies and a
// reader never waits on window calls.
void
QVGenericPanel::_UpdateCache()
{
	const QVRect<int32> frame = IntegerFrame();
	const bool hidden = IsHidden();
	std::lock_guard<std::mutex> guard(fCacheLock);
	fCachedFrame = frame;
	fCachedHidden = hidden;
}


// Gives the frame and visibility as of the last _UpdateCache() without touching the window, so a
// caller on another thread need not lock it. Both pointers must be valid.
bool
QVGenericPanel::CachedFrame(QVRect<int32>* frame, bool* hidden)
{
	std::lock_guard<std::mutex> guard(fCacheLock);
	*frame = fCachedFrame;
	*hidden = fCachedHidden;
	return true;
}
