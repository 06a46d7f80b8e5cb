// The document: the parts that the undo history and the animation use.
#include "QVDocument.h"

#include "QVEnvelopManager.h"


QVDocument::QVDocument()
	:
	BLocker("QVDocument"),
	fUndoManager(this),
	fEnvelopManager(nullptr),
	fModified(false)
{
	fEnvelopManager = new QVEnvelopManager(this);
}


QVDocument::~QVDocument()
{
	// The steps may reach the envelope manager: they go first, the redo
	// history before the undo history, as the manager itself would.
	fUndoManager.emptyRedoStack();
	fUndoManager.emptyUndoStack();
	delete fEnvelopManager;
}


void
QVDocument::AddUndoItem(QVUndoItem* item, bool terminator)
{
	fUndoManager.AddUndoItem(item, terminator);
}
