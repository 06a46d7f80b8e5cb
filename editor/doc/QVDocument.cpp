// The document: the parts that the undo history and the animation use.
#include "QVDocument.h"

#include "QVEnvelopManager.h"


QVDocument::QVDocument()
	:
	BLocker("QVDocument"),
	fUndoManager(this),
	fEnvelopManager(nullptr),
	fModified(false),
	fCanvasFrame(0, 0, 639, 479),
	fPlayMode(false),
	fExportMessage(uint32('expt'))
{
	fBackgroundColor.SetRGBA(255, 255, 255, 255);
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


bool
QVDocument::FindExportMessage(const char* name, QVMessage* message) const
{
	if (name == nullptr || message == nullptr)
		return false;
	return fExportMessage.FindMessage(name, message);
}


void
QVDocument::SetExportMessage(const char* name, QVMessage* message)
{
	if (name == nullptr || message == nullptr)
		return;
	fExportMessage.RemoveName(name);
	fExportMessage.AddMessage(name, message);
}


QVRaster*
QVDocument::ExportRaster(int32)
{
	return nullptr;
}


void
QVDocument::SwitchViewerToFrame(int32)
{
}


void
QVDocument::MessageReceived(QVLayer*, QVMessage*)
{
}


void
QVDocument::UndoGroupStarting()
{
}


void
QVDocument::UndoGroupEnded()
{
}


void
QVDocument::ReplaceEnvelopManager(QVEnvelopManager* manager)
{
	if (manager == nullptr || manager == fEnvelopManager)
		return;
	delete fEnvelopManager;
	fEnvelopManager = manager;
	fEnvelopManager->SetDocument(this);
}
