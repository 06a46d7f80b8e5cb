// The floating panel base of the editor: a borderless window that draws its
// own title bar (title and up to four state buttons), optional resize bars,
// a framed content holder and a side bar with the title written upwards
// that replaces the content while the panel is collapsed. A panel docks
// against the left or right screen edge; the edge decides which buttons it
// shows. It is dragged by its title, side bar or drag strip, snaps to the
// other panels, the task bar and the screen edges, and keeps its place in
// the preferences between runs.
#ifndef QV_GENERIC_PANEL_H
#define QV_GENERIC_PANEL_H

#include <mutex>

#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "QVWindow.h"

class BMessage;
class QVControl;
class _QVTopBar;
class _QVToolBarTop;
class _QVResizeBar;
class _QVSideBar;

enum qv_panel_state : int32 {
	QV_PANEL_COLLAPSED = 0,
	QV_PANEL_NARROW = 1,
	QV_PANEL_OPEN = 2
};

enum qv_panel_position : int32 {
	QV_PANEL_LEFT = 0,
	QV_PANEL_RIGHT = 1
};

// The title-bar buttons: their message codes and mask bits.
enum : uint32 {
	QV_PANEL_FOLD_LEFT = 'Flft',
	QV_PANEL_HALF_LEFT = 'Hlft',
	QV_PANEL_HALF_RIGHT = 'Hrgh',
	QV_PANEL_FOLD_RIGHT = 'Frgh'
};
enum : int32 {
	QV_PANEL_BUTTON_FLFT = 1,
	QV_PANEL_BUTTON_HLFT = 2,
	QV_PANEL_BUTTON_FRGH = 4,
	QV_PANEL_BUTTON_HRGH = 8
};

// The buttons that belong to a state at an edge (before the panel's mask).
int32 qv_panel_buttons(qv_panel_state state, qv_panel_position position,
	bool mode);

// Snaps the candidate frame `n` against one other frame `o`: within 9
// pixels `n` moves one pixel outside `o`'s facing edge and lines up with
// `o`'s other edges when they are near. `snappedX` and `snappedY` say which
// axes are already taken and are set for the axes this snap takes.
void qv_panel_snap(QVRect<int32>& n, const QVRect<int32>& o, bool& snappedX,
	bool& snappedY);
// Snaps what is left of `n` to the screen `s`.
void qv_panel_snap_screen(QVRect<int32>& n, const QVRect<int32>& s,
	bool snappedX, bool snappedY);

class QVGenericPanel : public QVWindow {
public:
	QVGenericPanel(int32 offset, qv_panel_position edge, const char* title,
		qv_window_feel feel, bool vResizable, bool hResizable,
		bool toolBarStyle, int32 buttonMask, bool unused);
	~QVGenericPanel() override;

	void MessageReceived(BMessage* message) override;
	// Command keys go to the front document window: its menus own them.
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	// Posts a command key pressed in `window` to the front document
	// window, through the dispatcher; false, and nothing posted, for other
	// messages, for the editing keys of a text field with the focus and for
	// the keys in `kept` (the typed characters a window keeps for its own
	// shortcuts, compared as typed).
	static bool ForwardCommandKey(BWindow* window, BMessage* message,
		const char* kept = "");
	// Whether a document a queued message names is still open: compared
	// only, never followed. The dispatcher takes a closing document out of
	// its list with the layers and objects panels locked, so the list cannot
	// lose it while one of them handles a message. Without a dispatcher the
	// caller owns the document.
	static bool IsOpenDocument(const void* document);
	void FrameMoved(BPoint position) override;
	void FrameResized(float width, float height) override;
	void Show() override;
	void Hide() override;
	// The platform's zoom request is ignored.
	void Zoom(BPoint origin, float width, float height) override;
	using QVWindow::Zoom;

	virtual void StateChanged(qv_panel_state state, QVControl* content);

	void SetContentControl(QVControl* content);
	QVControl* ContentControl() const { return fContent; }
	void SetTitle(const char* title);
	void SetMode(bool mode);
	bool Mode() const { return fMode; }
	qv_panel_state CurrentState() const { return fState; }
	qv_panel_state LastState() const { return fLastState; }
	void SetState(qv_panel_state state);
	void ApplyState(qv_panel_state state);
	bool VResizable() const { return fVResizable; }
	bool HResizable() const { return fHResizable; }
	void SetVResizable(bool) {}
	void SetHResizable(bool) {}
	void SetClosable(bool) {}
	bool Closable() const { return true; }

	// Dragging and docking.
	void SetWindowList(QVList<BWindow*>* list) { fWindowList = list; }
	void StartMove();
	void MoveBy(QVPoint<int32> offset);
	void EndMove();
	void CheckPosition();
	// Moves the panel from where it was made by half the room the screen
	// leaves around it, as a drag would, so it lands in the middle.
	void CenterOnScreen();

	// Places kept in the preferences under `name`.
	void PanelSaveSettings(const char* name);
	void PanelLoadSettings(const char* name);
	// Moves a panel whose place was not restored from the preferences down
	// its screen edge off the other panels of the window list, whole on the
	// screen and clear of them as far as the room allows; called once it is
	// made, before it shows.
	void OpenClearOfOtherPanels();

	qv_panel_position Position() const { return fPosition; }
	bool IsLoading() const { return fLoading; }
	bool IsFolded();
	QVRect<int32> LastFrame() const { return fLastFrame; }
	int32 ButtonMask() const { return fButtonMask; }
	// The title-bar buttons shown now (mask bits) and whether the title
	// shows; 0 and false without a title bar.
	int32 ShownButtons();
	bool TitleShown();
	bool SideBarShown();
	// The gadgets, for tests and the subclasses.
	QVControl* TitleGadget();
	QVControl* SideBar();
	QVControl* DragStrip();
	QVControl* ResizeBar(int32 which);
	QVControl* RootGroup() const { return fRoot; }

	// The frame and visibility the panel last had, kept for the other
	// panels' snapping so that they never wait on this window's lock.
	bool CachedFrame(QVRect<int32>* frame, bool* hidden);

	// The window frame rounded toward zero.
	QVRect<int32> IntegerFrame() const;

private:
	friend class _QVTopBar;

	void _ShowButtons(int32 set, bool titleVisible);
	void _ShowTableButtons(bool titleVisible);
	void _Collapse();
	void _ResizeBack();
	void _Fold();
	void _Transition(uint32 code);
	void _Relayout();
	void _KeepWholeOnScreen();
	void _UpdateCache();

	bool fVResizable;
	bool fHResizable;
	QVControl* fContent;
	QVControl* fRoot;
	_QVTopBar* fTopBar;
	_QVToolBarTop* fDragStrip;
	QVControl* fBody;
	QVControl* fRow;
	_QVResizeBar* fLeftBar;
	_QVResizeBar* fRightBar;
	_QVResizeBar* fBottomBar;
	QVControl* fHolder;
	_QVSideBar* fSideBar;
	qv_panel_state fState;
	qv_panel_state fLastState;
	bool fMode;
	QVRect<int32> fLastFrame;
	bool fLoading;
	bool fPlaceRestored;
	QVPoint<int32> fDragPosition;
	qv_panel_position fPosition;
	int32 fButtonMask;
	QVList<BWindow*>* fWindowList;

	std::mutex fCacheLock;
	QVRect<int32> fCachedFrame;
	bool fCachedHidden;
};

#endif
