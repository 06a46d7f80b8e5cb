// Undo items: the default step that sends a stored message to its target.
#include "QVUndoItem.h"

#include "Handler.h"
#include "Looper.h"
#include "Messenger.h"


QVUndoItem::QVUndoItem()
	:
	fTerminator(false),
	fTargetHandler(nullptr),
	fTargetLooper(nullptr),
	fManager(nullptr)
{
}


QVUndoItem::~QVUndoItem()
{
}


void
QVUndoItem::Undo()
{
	_Send(&fUndoMessage);
}


void
QVUndoItem::Redo()
{
	_Send(&fRedoMessage);
}


void
QVUndoItem::SetUndoMessage(BMessage* message)
{
	if (message != nullptr)
		fUndoMessage = *message;
}


void
QVUndoItem::SetRedoMessage(BMessage* message)
{
	if (message != nullptr)
		fRedoMessage = *message;
}


void
QVUndoItem::SetUndoMessage(uint32 what)
{
	fUndoMessage.MakeEmpty();
	fUndoMessage.what = what;
}


void
QVUndoItem::SetRedoMessage(uint32 what)
{
	fRedoMessage.MakeEmpty();
	fRedoMessage.what = what;
}


void
QVUndoItem::SetTarget(const BHandler* handler, const BLooper* looper)
{
	fTargetHandler = handler;
	fTargetLooper = looper;
}


void
QVUndoItem::_Send(BMessage* message)
{
	// Without a target the step has nowhere to go and is dropped.
	if (fTargetHandler == nullptr && fTargetLooper == nullptr)
		return;
	BMessage copy(*message);
	copy.AddPointer("qv:undoitem", this);

	BMessenger messenger(fTargetHandler, fTargetLooper);
	if (!messenger.IsValid())
		messenger = BMessenger(nullptr, fTargetLooper);
	if (!messenger.IsValid())
		return;
	// Synchronous: the target has acted on the step before Undo() returns.
	BMessage reply;
	messenger.SendMessage(&copy, &reply);
}


const char*
QVUndoCreate::Name()
{
	return "New Item";
}


const char*
QVUndoDelete::Name()
{
	return "Item Deleted";
}


const char*
QVUndoModify::Name()
{
	return "Item Modified";
}
