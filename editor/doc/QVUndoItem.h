// An undo item: one recorded change that knows how to take itself back and
// make itself again. Items are grouped on the undo manager's stacks; the
// item that closes a group carries the terminator flag. An item that does
// not override Undo() and Redo() sends a stored message to a target instead.
#ifndef QV_UNDO_ITEM_H
#define QV_UNDO_ITEM_H

#include "Message.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class QVUndoManager;

class QVUndoItem {
public:
	QVUndoItem();
	// Destroys the two messages, nothing else.
	virtual ~QVUndoItem();

	QVUndoItem(const QVUndoItem&) = delete;
	QVUndoItem& operator=(const QVUndoItem&) = delete;

	// The display name of the step, owned by the item.
	virtual const char* Name() = 0;
	// By default: a copy of the undo (redo) message with the pointer
	// "qv:undoitem" to this item, sent to the target and waited for.
	virtual void Undo();
	virtual void Redo();
	// Store a copy of the message.
	virtual void SetUndoMessage(BMessage* message);
	virtual void SetRedoMessage(BMessage* message);
	// Empty the stored message and give it the code.
	virtual void SetUndoMessage(uint32 what);
	virtual void SetRedoMessage(uint32 what);
	virtual void SetTarget(const BHandler* handler, const BLooper* looper);

	BMessage* UndoMessage() const { return &fUndoMessage; }
	BMessage* RedoMessage() const { return &fRedoMessage; }
	uint32 UndoCommand() const { return fUndoMessage.what; }
	uint32 RedoCommand() const { return fRedoMessage.what; }

	void SetUndoManager(QVUndoManager* manager) { fManager = manager; }
	QVUndoManager* GetUndoManager() const { return fManager; }

	bool IsTerminator() const { return fTerminator; }
	// There is no way back: a closed group stays closed.
	void SetTerminator() { fTerminator = true; }

private:
	void _Send(BMessage* message);

	bool fTerminator;
	mutable BMessage fUndoMessage;
	mutable BMessage fRedoMessage;
	const BHandler* fTargetHandler;
	const BLooper* fTargetLooper;
	QVUndoManager* fManager;
};


// The three named bases of the editor's steps; they change only the name.
class QVUndoCreate : public QVUndoItem {
public:
	const char* Name() override;
};


class QVUndoDelete : public QVUndoItem {
public:
	const char* Name() override;
};


class QVUndoModify : public QVUndoItem {
public:
	const char* Name() override;
};

#endif
