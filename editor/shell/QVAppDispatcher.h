// The editor's dispatcher: the looper that owns the open documents, the
// open and save panels, the tool icon strips, the new-document dialog and
// the floating panels, and passes every command between the panels and the
// document windows. It is the document core's QVDispatcher (qv_dispatcher).
#ifndef QV_APP_DISPATCHER_H
#define QV_APP_DISPATCHER_H

#include <atomic>

#include "Looper.h"
#include "QVDocumentWindow.h"
#include "QVList.h"

class QVAlert;
class BFilePanel;
class BWindow;
class QVNewDocumentDialog;
class QVLayerDocument;
class QVRaster;
class QVStandInPanel;
class QVToolBar;

class QVAppDispatcher : public BLooper, public QVDispatcher {
public:
	static const int32 kPanelCount = 9;

	// Loads the tool icon strips from "lib" in `appFolder`; when one is
	// missing it shows the alert and stays without a thread, tool set or
	// dialog (StripsLoaded false). Otherwise it makes the tool set and the
	// new-document dialog and runs.
	explicit QVAppDispatcher(const char* appFolder);
	~QVAppDispatcher() override;

	bool StripsLoaded() const { return fOnIconPool != nullptr
		&& fOffIconPool != nullptr; }

	bool QuitRequested() override { return true; }
	void MessageReceived(BMessage* message) override;

	// QVDispatcher: the document core's requests, posted as platform
	// messages.
	using BLooper::PostMessage;
	void PostMessage(QVMessage* message) override;
	QVPanelWindow* LayerPanel() override;
	QVPanelWindow* ObjectPanel() override;
	QVPanelWindow* FillerPanel() override;
	QVToolBar* ToolBar() override;

	QVNewDocumentDialog* DocumentCreator() const { return fDocumentCreator; }
	QVRaster* OnIconPool() const { return fOnIconPool; }
	QVRaster* OffIconPool() const { return fOffIconPool; }
	BFilePanel* OpenPanel() const { return fOpenPanel; }
	BFilePanel* SavePanel() const { return fSavePanel; }

	// Set while the program asks about its documents at quit, so that
	// closing the last one brings up no New Document dialog; cleared when
	// the user cancels the quit.
	void PrepareToQuit(bool quitting = true) { fQuitting.store(quitting); }
	// Quits the panels in the order of the table and forgets them, so
	// that nothing reaches them any more. Called with the dispatcher
	// locked.
	void QuitPanels();
	bool IsQuitting() const { return fQuitting.load(); }
	bool IsSaveInProgress() const { return fSaveInProgress.load(); }

	// Whether `document` is one of the open documents; the pointer is
	// only compared, never followed.
	bool HasDocument(const void* document);
	// Whether `window` is a view of an open document.
	bool HasWindow(const void* window);
	// Closes a document without asking.
	void DeleteDocument(QVLayerDocument* document);
	// Closes a document during quit, asking "Don't Save", "Cancel" or
	// "Save" as a close does; answers false when the user cancelled, which
	// leaves the document and its views as they were. The caller holds the
	// dispatcher's lock once; it is let go while the question waits.
	bool EndDocumentOnQuit(QVLayerDocument* document);

	// The panel table.
	static int32 getPanelIndex(uint32 code);
	BWindow** panelByIndex(uint32 code);
	BWindow* GetPanelPointer(uint32 code);
	BWindow* newPanel(uint32 code);
	void ShowHidePanel(uint32 code, bool hide);
	bool IsPanelHidden(uint32 code);
	void PostMsgShowHidePanel(uint32 code, bool hide);
	QVList<BWindow*>* WindowList() const { return fWindowList; }

private:
	bool _DocumentsMessage(BMessage* message);
	bool _PanelMessage(BMessage* message);
	QVLayerDocument* _Document(BMessage* message, bool current);
	void _NewDocument(BMessage* message);
	void _OpenFiles(BMessage* message);
	void _ShowSavePanel(BMessage* message);
	void _SaveAnswered(BMessage* message);
	void _Cancelled(BMessage* message);
	void _PrepareViews(QVLayerDocument* document, bool quitting);
	// The close question about a changed document, over its window.
	QVAlert* _SaveQuestion(QVLayerDocument* document);
	// Asks "Save changes to ...?"; 0 "Don't Save", 1 "Cancel", 2 "Save".
	int32 _AskToSave(QVLayerDocument* document);
	void _CloseDocument(BMessage* message);
	void _CloseView(BMessage* message);
	void _StopPlayback();
	void _NoDocument();
	void _ShowPanelMessage(BMessage* message);
	void _RefreshCanvasPanel();
	void _Canvas(BMessage* message);
	void _DocumentSelected();
	void _About();
	void _PostTo(BWindow* window, BMessage* message);
	void _CallDirect(BWindow* window, BMessage* message);
	QVStandInPanel* _Panel(int32 index);

	std::atomic<bool> fSaveInProgress;
	QVNewDocumentDialog* fDocumentCreator;
	QVToolBar* fToolBar;
	QVRaster* fOnIconPool;
	QVRaster* fOffIconPool;
	// The strips drawn twice as large, for high-density screens (null when
	// they cannot be loaded: the icons are then shown enlarged).
	QVRaster* fOnLargerPool;
	QVRaster* fOffLargerPool;
	BFilePanel* fOpenPanel;
	BFilePanel* fSavePanel;
	// The document of the request the save panel answers.
	void* fSaveRequest;
	BWindow* fPanels[kPanelCount];
	QVList<BWindow*>* fWindowList;
	std::atomic<bool> fQuitting;
	// The document the quit is asking about while its question waits with
	// the dispatcher unlocked; read and written under the dispatcher's lock.
	QVLayerDocument* fAskedAtQuit = nullptr;
};

#endif
