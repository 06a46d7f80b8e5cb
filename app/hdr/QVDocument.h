// One open drawing of the editor. The document lock (its BLocker base)
// guards the views and the canvas frame. This class so far holds what the
// undo history and the animation model need of it: the modified flag, the
// undo manager and the envelope manager.
#ifndef QV_DOCUMENT_H
#define QV_DOCUMENT_H

#include "Locker.h"
#include "QVUndoManager.h"
#include "SupportDefs.h"

class QVEnvelopManager;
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

private:
	QVUndoManager fUndoManager;
	QVEnvelopManager* fEnvelopManager;
	bool fModified;
};

#endif
