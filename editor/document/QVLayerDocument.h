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

#include "QVDocument.h"
#include "QVUndoItem.h"

class BMessage;
class QVDocumentWindow;
class QVLayer;
class QVLoadingStatus;
class QVUserLayer;
class QVViewerLayer;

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

	// The page settings of printing (owned); setting new ones deletes the
	// ones they replace.
	BMessage* PageSettings() const { return fPageSettings; }
	void SetPageSettings(BMessage* settings);

	int32 PreviewMode() const { return fPreviewMode; }

	// QVDocument
	QVRaster* ExportRaster(int32 viewer) override;
	void SwitchViewerToFrame(int32 oldFrame) override;
	void MessageReceived(QVLayer* from, QVMessage* message) override;

	// The document file. Load opens a document file, or a picture as a
	// one-layer document; null on failure, with an alert when showErrors.
	static QVLayerDocument* Load(const char* path, bool showErrors);
	// Saves into Path(); without a path asks the dispatcher for a name
	// ('vxOs'). False on failure: the document stays modified and the file
	// as it was.
	bool Save(bool showErrors);
	bool SaveInto(const char* path, bool showErrors);
	// The document's record: counters, frame, background, export settings,
	// envelope manager and the layer tree.
	void Archive(QVMessage* archive);
	// Restores the objects of one user layer's archive below it.
	static void LoadObjects(QVLayer* parent, QVMessage* archive,
		QVLoadingStatus* status, int32 depth = 0);

	// Errors of the last Load or Save, for the alerts and the tools.
	static const char* LastError();

private:
	static int32 sCreateID;

	void _InitFields();
	void _RouteToPanel(int32 panel, QVMessage* message);

	QVViewerLayer* fViewerLayer;
	QVDocumentWindow* fViewer[kViewerCount];
	char* fName;
	char* fPath;
	int32 fCreateID;
	bool fCloseAfterSave;
	BMessage* fPageSettings;
	int32 fPreviewMode;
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
