// One open drawing with its layer tree: the document of the undo history
// and animation model (QVDocument, in the document foundations) completed
// with what needs the layer tree, the windows and the dispatcher: the root
// viewer layer, the name and path, the views and their close questions, the
// canvas frame with its undo step, the routing of the tree's notices to the
// panels, and the document file. The foundations reach it through
// QVDocument's virtual hooks (ExportRaster, SwitchViewerToFrame,
// MessageReceived).
#ifndef QV_LAYER_DOCUMENT_H
#define QV_LAYER_DOCUMENT_H

#include <vector>

#include "QVDocument.h"
#include "QVUndoItem.h"

class BMessage;
class BString;
class QVDocumentWindow;
class QVEnvelopManager;
class QVLayer;
class QVLoadingStatus;
class QVUserLayer;
class QVViewerLayer;
class QVWindow;

class QVLayerDocument : public QVDocument {
public:
	static const int32 kViewerCount = 8;

	// A new document with one user layer, "Layer 1", and one visible view.
	// A null name gives "Untitled %d" with the document's creation number.
	QVLayerDocument(const char* name, QVRect<int32> frame, qv_color background);
	// A document restored from its archive record; its first view is made
	// hidden and shown once the tree is complete.
	QVLayerDocument(QVMessage* archive, const char* name, const char* path);
	~QVLayerDocument() override;

	QVViewerLayer* ViewerLayer() const { return fViewerLayer; }
	int32 CreateID() const { return fCreateID; }
	// The number the next new document will take (1 at the first).
	static int32 NextCreateID() { return sCreateID; }

	const char* Name() const { return fName; }
	void SetName(const char* name);
	const char* Path() const { return fPath; }
	void SetPath(const char* path);

	// The canvas frame; `kind` 1 records "Undo Crop to Selection", 2
	// "Undo Resize Canvas", 0 no step.
	QVRect<int32> Frame() const { return CanvasFrame(); }
	void SetFrame(QVRect<int32> frame, int32 kind);

	// Views: false when all 8 are open; closing the last one asks the user.
	bool CreateViewer(bool show);
	bool DeleteViewer(QVDocumentWindow* window, bool& cancelled);
	QVDocumentWindow* ViewerAt(int32 viewer);
	int32 CountViewers();
	void InvalidateRect(QVRect<int32> area);
	void ClearClicks();

	void SetBackgroundColor(qv_color color);

	// Delivers a command to a layer or object of the tree; 'sOPT' delivered
	// in a message marks the document modified.
	bool SendMessage(QVLayer* target, QVMessage* message);
	bool SendMessage(QVLayer* target, uint32 what);
	int32 CountObjects();

	bool CloseAfterSave() const { return fCloseAfterSave; }
	void SetCloseAfterSave(bool close) { fCloseAfterSave = close; }

	// The page settings of printing (owned, null until the first page
	// set-up); setting new ones deletes the ones they replace. SetUpPage
	// runs the page set-up dialog from them and keeps what it confirms.
	BMessage* GetPageMsg() const { return fPageSettings; }
	void SetPagePage(BMessage* settings);
	void SetUpPage();

	// Windows that live with the document (the export windows): it quits
	// those still open when it goes. Safe from any thread.
	void AddDependentWindow(QVWindow* window);
	void RemoveDependentWindow(QVWindow* window);

	int32 PreviewMode() const { return fPreviewMode; }

	// QVDocument
	QVRaster* ExportRaster(int32 viewer) override;
	void SwitchViewerToFrame(int32 oldFrame) override;
	void MessageReceived(QVLayer* from, QVMessage* message) override;
	void UndoGroupStarting() override;
	void UndoGroupEnded() override;

	// The document file. Load opens a document file, or else a picture,
	// an animation or a 3D object as a new document, and adds it to the
	// dispatcher's documents. Null on failure, with the combined alert
	// when showErrors; `error` receives the alert's text. A damaged picture
	// opens with what could be read, with an alert saying so.
	static QVLayerDocument* Load(const char* path, const char* name,
		bool showErrors, BString* error = nullptr);
	// A picture, animation or 3D object file as a new document; null with
	// the failure's text in `error`. A document made from what could be
	// read of a damaged picture comes with a text in `error` saying so.
	static QVLayerDocument* LoadImage(const char* path, const char* name,
		BString* error);
	// Saves into Path() unless saveAs is set or there is no path; then asks
	// the dispatcher for a file name ('vxOs') and answers true.
	bool Save(bool saveAs);
	// Writes the document file in place of `path` as a whole: a failed
	// write keeps the previous file byte for byte and the document
	// modified, and cancels a pending close. True on success.
	bool SaveInto(const char* path, bool showErrors, BString* error = nullptr);
	// The document record ('vdoc'): the layer tree, then the counters,
	// frame, object count, export settings, background and envelope
	// manager.
	void Archive(QVMessage* record);
	// Restores the children below `parent` from the "QVL:Child" messages
	// of `archive`; nesting deeper than 64 is skipped.
	void LoadObjects(QVLayer* parent, QVMessage* archive,
		QVLoadingStatus* status, int32 depth = 0);
	// A new object layer built from its archive (its "Class" names the
	// kind), or null; not added to any tree.
	QVLayer* UnarchiveObject(QVMessage* archive, QVEnvelopManager* manager);

private:
	static int32 sCreateID;

	void _InitFields();
	void _RouteToPanel(int32 panel, QVMessage* message);
	void _QuitDependentWindows();

	QVViewerLayer* fViewerLayer;
	QVDocumentWindow* fViewer[kViewerCount];
	char* fName;
	char* fPath;
	int32 fCreateID;
	bool fCloseAfterSave;
	BMessage* fPageSettings;
	int32 fPreviewMode;
	// Whether UndoGroupStarting holds the tree and its batch.
	bool fUndoGroupLocked;
	// The animation model whose notices the group holds.
	QVEnvelopManager* fUndoGroupNotices = nullptr;
	BLocker fDependentLock;
	std::vector<QVWindow*> fDependentWindows;
};

// Swaps the canvas frame back and forth: the step of a crop to the
// selection (kind 1) or of a canvas resize (kind 2).
class QVUndoSetFrame : public QVUndoModify {
public:
	QVUndoSetFrame(int8 kind, QVRect<int32> oldFrame)
		: fKind(kind), fOldFrame(oldFrame) {}

	const char* Name() override;
	void Undo() override;
	void Redo() override { Undo(); }

private:
	int8 fKind;
	QVRect<int32> fOldFrame;
};

#endif
