// What the document core asks of a document window and of the application
// shell's dispatcher and panels. The shell's real windows and panels derive
// from these classes and install their maker; until then (and in the tests)
// these plain classes answer with neutral values, and recording ones stand
// in for them.
#ifndef QV_DOCUMENT_WINDOW_H
#define QV_DOCUMENT_WINDOW_H

#include "QVColor.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVDocument;
class QVEventManager;
class QVMessage;

// One view of a document on screen. The document makes it with Make() when
// it opens a view and ends it with Quit(), which deletes it. It makes the
// event manager of its view, which its view feeds with pointer, key and
// drop events.
class QVDocumentWindow {
public:
	QVDocumentWindow(QVDocument* document, QVRect<int32> frame, int32 viewer);
	virtual ~QVDocumentWindow();

	QVDocumentWindow(const QVDocumentWindow&) = delete;
	QVDocumentWindow& operator=(const QVDocumentWindow&) = delete;

	QVDocument* Document() const { return fDocument; }
	QVRect<int32> Frame() const { return fFrame; }
	int32 Viewer() const { return fViewer; }
	int32 ViewID() const { return fViewer; }
	QVEventManager* EventManager() const { return fEventManager; }

	virtual bool Lock() { return true; }
	virtual void Unlock() {}
	virtual void Show() { fShown = true; }
	bool IsShown() const { return fShown; }

	// Redraws the part of the view over `area` (document pixels).
	virtual void InvalidateRect(QVRect<int32> area);
	// The size of the editing handles at the window's zoom.
	virtual double KnobSize() { return 4.0; }
	virtual void ClearClicks() {}
	// Starts a rubber band from `point` (document pixels); its release
	// ends in the event manager's EndRectTracking.
	virtual void BeginTrackingRect(QVPoint<int32>) {}
	// 'qvsn' (the selection changed) recounts the selected objects.
	// PostMessage queues a message for the window's thread; the plain
	// window, which has none, handles it at once under its lock.
	virtual void PostMessage(QVMessage* message);
	virtual void MessageReceived(QVMessage* message);
	int32 SelectedCount() const { return fSelectedCount; }
	// Stops (true) or resumes (false) the window's gestures before closing.
	virtual void PrepareToQuit(bool quitting);
	virtual void SetBackgroundColor(qv_color color) { fBackground = color; }
	qv_color BackgroundColor() const { return fBackground; }
	virtual void DocumentFrameChanged() {}

	bool ForceClose() const { return fForceClose; }
	void SetForceClose(bool force) { fForceClose = force; }
	virtual bool QuitRequested() { return true; }
	// Closes the window; it deletes itself.
	virtual void Quit();

	typedef QVDocumentWindow* (*Maker)(QVDocument* document,
		QVRect<int32> frame, int32 viewer);
	// The shell installs the maker of its windows; null restores the plain
	// window.
	static void SetMaker(Maker maker);
	static QVDocumentWindow* Make(QVDocument* document, QVRect<int32> frame,
		int32 viewer);

private:
	QVDocument* fDocument;
	QVRect<int32> fFrame;
	int32 fViewer;
	bool fShown;
	bool fForceClose;
	qv_color fBackground;
	QVEventManager* fEventManager;
	int32 fSelectedCount;
};

// A panel window that the document tells of changes to the layer tree.
class QVPanelWindow {
public:
	virtual ~QVPanelWindow() = default;
	virtual bool Lock() { return true; }
	virtual void Unlock() {}
	virtual void MessageReceived(QVMessage* message);
	// Closes what depends on the panel before the program quits; called
	// with the panel locked.
	virtual void PrepareToQuit() {}
};

// The tool bar's busy indicator.
class QVToolBar {
public:
	virtual ~QVToolBar() = default;
	virtual void Start() {}
	virtual void Stop() {}
};

// The loading status window shown while a large document loads: one step
// per object restored.
class QVLoadingStatus {
public:
	QVLoadingStatus(QVRect<int32> frame, int32 steps, const char* title);
	virtual ~QVLoadingStatus() = default;
	virtual void Step() { fDone++; }
	virtual void Quit() { delete this; }
	int32 Steps() const { return fSteps; }
	int32 Done() const { return fDone; }

	typedef QVLoadingStatus* (*Maker)(QVRect<int32> frame, int32 steps,
		const char* title);
	// The shell installs the maker of its window; null restores this
	// plain counter.
	static void SetMaker(Maker maker);
	static QVLoadingStatus* Make(QVRect<int32> frame, int32 steps,
		const char* title);

private:
	int32 fSteps;
	int32 fDone;
};

// The application's dispatcher: it keeps the open documents, gets the
// document's requests ('wMen' rebuild the Window menu, 'vxDd' delete the
// "document", 'vxOs' ask a file name for "document" named "docname") and
// knows the panels.
class QVDispatcher {
public:
	QVDispatcher() : fDocuments(nullptr) {}
	virtual ~QVDispatcher() = default;

	virtual void PostMessage(QVMessage* message);
	virtual QVList<QVDocument*>* Documents() { return &fDocuments; }
	virtual QVPanelWindow* LayerPanel() { return nullptr; }
	virtual QVPanelWindow* ObjectPanel() { return nullptr; }
	// The Tool Inspector.
	virtual QVPanelWindow* FillerPanel() { return nullptr; }
	virtual QVToolBar* ToolBar() { return nullptr; }

private:
	QVList<QVDocument*> fDocuments;
};

// The application's dispatcher, null while there is none.
extern QVDispatcher* qv_dispatcher;

#endif
