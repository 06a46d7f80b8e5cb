// One open drawing of the editor. The document lock (its BLocker base)
// guards the views and the canvas frame. This class so far holds what the
// undo history and the animation model need of it: the modified flag, the
// undo manager and the envelope manager.
#ifndef QV_DOCUMENT_H
#define QV_DOCUMENT_H

#include "Locker.h"
#include "QVColor.h"
#include "QVMessage.h"
#include "QVRect.h"
#include "QVUndoManager.h"
#include "SupportDefs.h"

class QVEnvelopManager;
class QVLayer;
class QVRaster;
class QVUndoItem;

class QVDocument : public BLocker {
public:
	QVDocument();
	virtual ~QVDocument();

	QVDocument(const QVDocument&) = delete;
	QVDocument& operator=(const QVDocument&) = delete;

	// Set by every recorded, undone or redone step; cleared only by saving
	// or by closing without saving.
	bool IsModified() const { return fModified; }
	void SetModified(bool modified) { fModified = modified; }

	QVUndoManager* UndoManager() { return &fUndoManager; }
	// Hands the step to the undo manager, which then owns it.
	void AddUndoItem(QVUndoItem* item, bool terminator);

	QVEnvelopManager* EnvelopManager() const { return fEnvelopManager; }

	// What the image export reads of the drawing. The canvas frame is the
	// picture's extent, the background colour the one exports flatten
	// transparency onto; play mode is on while an animation is stepped.
	QVRect<int32> CanvasFrame() const { return fCanvasFrame; }
	void SetCanvasFrame(QVRect<int32> frame) { fCanvasFrame = frame; }
	qv_color BackgroundColor() const { return fBackgroundColor; }
	void SetBackgroundColor(const qv_color& color) { fBackgroundColor = color; }
	bool PlayMode() const { return fPlayMode; }
	void SetPlayMode(bool on) { fPlayMode = on; }

	// The export parameters of each image handler, kept by its menu name as
	// one nested message of the document's export message. Find answers
	// false and leaves `message` alone when there is none; Set replaces an
	// earlier entry of that name.
	bool FindExportMessage(const char* name, QVMessage* message) const;
	void SetExportMessage(const char* name, QVMessage* message);
	QVMessage* ExportMessage() { return &fExportMessage; }

	// The composed image of view `viewer` (0 to 7) at the current animation
	// frame over the canvas frame, owned by the caller; none until the
	// drawing's layers provide it. SwitchViewerToFrame brings the views from
	// frame `oldFrame` to the current frame after SetCurrentFrame.
	virtual QVRaster* ExportRaster(int32 viewer);
	virtual void SwitchViewerToFrame(int32 oldFrame);

	// A notice that travelled up the layer tree to its root; the document
	// with the layer tree routes it to the panels.
	virtual void MessageReceived(QVLayer* from, QVMessage* message);

	// The undo manager calls these around the undo or the redo of one
	// group, with its locks held, so that the document can run the group's
	// steps as one edit of its drawing (one lock of it, one redraw at the
	// end) rather than one edit per step. They do nothing here.
	virtual void UndoGroupStarting();
	virtual void UndoGroupEnded();

	// The counters kept in the document file: each call answers the
	// incremented value. Layer identifiers, object numbers and the numbers
	// of default layer names.
	uint32 GetUniqueID() { return ++fUniqueID; }
	uint32 GetObjectID() { return ++fObjectID; }
	uint32 GetLayerID() { return ++fLayerID; }

protected:
	// Puts `manager` (owned, may not be null) in place of the current one,
	// which is deleted; for documents restored from an archive.
	void ReplaceEnvelopManager(QVEnvelopManager* manager);

	int32 fUniqueID = 0;
	int32 fObjectID = 0;
	int32 fLayerID = 0;

private:
	QVUndoManager fUndoManager;
	QVEnvelopManager* fEnvelopManager;
	bool fModified;
	QVRect<int32> fCanvasFrame;
	qv_color fBackgroundColor;
	bool fPlayMode;
	QVMessage fExportMessage;
};

#endif
