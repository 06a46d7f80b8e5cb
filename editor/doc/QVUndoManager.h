// The undo manager of one document: the undo stack (oldest item at index 0)
// and the redo stack (item to redo first on top), each under its own
// recursive locker. Items are grouped: a group on the undo stack ends with
// the item whose terminator flag is set, and Undo and Redo move whole groups.
// The manager owns every item on its stacks.
//
// Lock order: the undo lock before the redo lock. Items run their Undo() and
// Redo() with both held and lock the document's layer tree themselves.
#ifndef QV_UNDO_MANAGER_H
#define QV_UNDO_MANAGER_H

#include "QVList.h"
#include "QVLocker.h"
#include "SupportDefs.h"

class QVDocument;
class QVUndoItem;

class QVUndoManager {
public:
	explicit QVUndoManager(QVDocument* document);
	// Deletes every item of both stacks.
	virtual ~QVUndoManager();

	QVUndoManager(const QVUndoManager&) = delete;
	QVUndoManager& operator=(const QVUndoManager&) = delete;

	// Records a step (null is ignored): pushes it, voids the redo history
	// and marks the document modified. The item belongs to the manager.
	void AddUndoItem(QVUndoItem* item, bool terminator);
	// Pushes one item, trimming the oldest group first when the stack is
	// full. The caller holds the undo lock.
	void addUndoItem(QVUndoItem* item, bool terminator);

	// Undoes the newest group and moves it onto the redo stack.
	void UndoLast();
	// Redoes the newest redo group and moves it back onto the undo stack.
	void RedoLast();

	void emptyUndoStack();
	void emptyRedoStack();
	void Purge();

	// The largest number of items the undo stack holds; 0 or less for no
	// limit. The caller holds the undo lock.
	void SetUndoStackMaxSize(int32 size);
	int32 UndoStackMaxSize() const { return fMaxSize; }

	int32 UndoStackSize();
	int32 RedoStackSize();
	bool HasUndoStackItem();
	bool HasRedoStackItem();
	// Generation counters: they rise on every change of their stack.
	int32 UndoDirtyCount();
	int32 RedoDirtyCount();

	// Index 0 is the bottom of the stack; null (false) outside it. The
	// caller holds the undo lock.
	const char* UndoNameAt(int32 index);
	const char* RedoNameAt(int32 index);
	bool UndoIsTerminatorAt(int32 index);
	bool RedoIsTerminatorAt(int32 index);

	// The undo lock, for readers of several values in a row.
	bool Lock();
	void Unlock();

	// Turning the manager off empties the redo stack; steps are recorded
	// either way.
	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	QVDocument* GetDocument() const { return fDocument; }
	void SetDocument(QVDocument* document) { fDocument = document; }

private:
	// Both locks in their order; false, holding neither, when one fails.
	bool _LockBoth();
	void _UnlockBoth();
	static void _Empty(QVList<QVUndoItem*>& stack, QVLocker& lock,
		int32& dirtyCount);
	void _DropOldestGroup();
	void _SetModified();

	QVList<QVUndoItem*> fUndoStack;
	QVLocker fUndoLock;
	QVList<QVUndoItem*> fRedoStack;
	QVLocker fRedoLock;
	QVDocument* fDocument;
	int32 fMaxSize;
	bool fEnabled;
	int32 fUndoDirtyCount;
	int32 fRedoDirtyCount;
};

#endif
