// Where the dispatcher gets its new-document dialog, its canvas size window
// and its preferences window. The panel kit registers a maker with the real
// windows before the dispatcher is made; without one the dispatcher uses the
// stand-ins of QVStandInPanels.h.
#ifndef QV_PANEL_MAKER_H
#define QV_PANEL_MAKER_H

#include "QVColor.h"
#include "QVList.h"
#include "QVRect.h"

class BHandler;
class BLooper;
class BMessage;
class BWindow;

// The new-document dialog as the dispatcher uses it.
class QVNewDocumentDialog {
public:
	virtual ~QVNewDocumentDialog() {}
	// Shows the dialog when it is hidden ('ShoC', or the last document
	// closed), bringing it forward when `activate`; locks it itself.
	virtual void ShowDialog(bool activate) = 0;
	// Stores the templates in the preferences (at quit).
	virtual void SaveTemplates() = 0;
	// Hands a template of the template editor ('tmpU') to the dialog.
	virtual void TakeTemplate(BMessage* message) = 0;
	// Ends the dialog and frees it.
	virtual void Dispose() = 0;
};

// The canvas size window as the dispatcher uses it: both calls come from
// the dispatcher's thread and lock the window themselves.
class QVCanvasSizeWindow {
public:
	virtual ~QVCanvasSizeWindow() {}
	virtual void SetFrame(QVRect<int32> frame) = 0;
	virtual void SetColor(qv_color color) = 0;
};

// The animation window as the dispatcher uses it: stopping playback from
// outside (before a document's last view closes, and at quit) and waiting
// for it to end.
class QVTimingPanel {
public:
	virtual ~QVTimingPanel() {}
	virtual void UrgentStop() = 0;
};

class QVPanelMaker {
public:
	virtual ~QVPanelMaker() {}
	// The hidden, running dialog; `dispatcher` receives its requests.
	virtual QVNewDocumentDialog* MakeDocumentCreator(BLooper* dispatcher) = 0;
	// The canvas size window ('vxCp'), sending its 'Cnvs' requests to
	// `target`; the window is also a QVCanvasSizeWindow.
	virtual BWindow* MakeCanvasPanel(BHandler* target) = 0;
	// The preferences window ('vxPp').
	virtual BWindow* MakePreferences() = 0;
	// The tool bar ('vxtp', also a QVToolBar), the layers panel ('vxLp',
	// also a QVPanelWindow), the alignment panel ('vxAp'), the objects
	// panel ('vxOp', also a QVPanelWindow) and the animation window ('vxTp',
	// also a QVTimingPanel), given the shared list of docked panels they
	// snap to; null leaves the panel to the stand-ins.
	virtual BWindow* MakePanel(uint32 code, QVList<BWindow*>* windows)
	{
		(void)code;
		(void)windows;
		return nullptr;
	}
	// The list rows' glyphs, made at start-up and freed as the last step of
	// the quit.
	virtual void MakePanelBitmaps() {}
	virtual void FreePanelBitmaps() {}
	// Opens the monitor gamma window ('gamm'); the stand-ins have none.
	virtual void ShowGammaPanel() {}

	// The registered maker (null: the stand-ins). Set it before the
	// dispatcher is made; the maker stays owned by the caller.
	static QVPanelMaker* Current();
	static void SetCurrent(QVPanelMaker* maker);
};

#endif
