// The undo manager: grouped undo and redo over two locked stacks.
#include "QVUndoManager.h"

#include "QVDocument.h"
#include "QVUndoItem.h"

namespace {

// A value of a stack read under that stack's lock.
template <typename Read>
int32
ReadLocked(QVLocker& lock, Read read)
{
	lock.Lock();
	// The value is copied while the lock is held; it may be out of date by the time the caller
	// uses it.
	const int32 value = read();
	lock.Unlock();
	return value;
}

}	// namespace


QVUndoManager::QVUndoManager(QVDocument* document)
	:
	fUndoStack(nullptr, 32),
	fRedoStack(nullptr, 32),
	fDocument(document),
	fMaxSize(-1),
	fEnabled(true),
	fUndoDirtyCount(0),
	fRedoDirtyCount(0)
{
}


QVUndoManager::~QVUndoManager()
{
	emptyRedoStack();
	emptyUndoStack();
}


void
QVUndoManager::AddUndoItem(QVUndoItem* item, bool terminator)
{
	if (item == nullptr)
		return;
	fUndoLock.Lock();
	// Set before anything else happens to the item; QVUndoFrameEdit::Finish() reads it to learn
	// whether the step was taken.
	item->SetUndoManager(this);
	addUndoItem(item, terminator);
	// Takes the redo lock inside the undo lock, which is the required order.
	emptyRedoStack();
	_SetModified();
	fUndoLock.Unlock();
}


void
QVUndoManager::addUndoItem(QVUndoItem* item, bool terminator)
{
	if (item == nullptr)
		return;
	// Room is made by whole groups. With a limit of 10, 10 items and an oldest group of 3, the
	// stack drops to 7 and the push makes it 8.
	if (fMaxSize > 0 && fUndoStack.CountItems() >= fMaxSize)
		_DropOldestGroup();
	// A false argument does not clear a flag the item already carries.
	if (terminator)
		item->SetTerminator();
	fUndoStack.AddItem(item);
	fUndoDirtyCount++;
}


void
QVUndoManager::UndoLast()
{
	if (!_LockBoth())
		return;

	int32 index = fUndoStack.CountItems() - 1;
	if (index >= 0) {
		// The top item goes whatever its flag: a group left open is undone
		// down to the item that closes the group before it.
		QVUndoItem* item = fUndoStack.RemoveItem(index);
		if (fDocument != nullptr)
			fDocument->UndoGroupStarting();
		// Take A, B, C, D from the bottom up, with B and D closing groups. D and then C are undone
		// and moved; B closes the group before, so the loop stops there. The redo stack now has C
		// on top of D, so redo replays them in their first order.
		for (;;) {
			item->Undo();
			fRedoStack.AddItem(item);
			if (index == 0)
				break;
			index--;
			if (fUndoStack.ItemAt(index)->IsTerminator())
				break;
			item = fUndoStack.RemoveItem(index);
		}
		if (fDocument != nullptr)
			fDocument->UndoGroupEnded();
		_SetModified();
	}
	// Both counters rise even when there was nothing to undo.
	fUndoDirtyCount++;
	fRedoDirtyCount++;

	_UnlockBoth();
}


void
QVUndoManager::RedoLast()
{
	if (!_LockBoth())
		return;

	if (fRedoStack.CountItems() > 0)
		_SetModified();
	fRedoDirtyCount++;
	// Decided before the loop, which may drain the stack, so that the start and end calls to the
	// document stay paired.
	const bool group = fDocument != nullptr && fRedoStack.CountItems() > 0;
	if (group)
		fDocument->UndoGroupStarting();
	for (int32 index = fRedoStack.CountItems() - 1; index >= 0; index--) {
		QVUndoItem* item = fRedoStack.RemoveItem(index);
		item->Redo();
		const bool terminator = item->IsTerminator();
		// AddUndoItem() would not do here: it empties the redo stack this loop is still reading.
		// This call also raises the undo counter, once for each item, and may trim the oldest
		// group.
		addUndoItem(item, terminator);
		if (terminator)
			break;
	}
	if (group)
		fDocument->UndoGroupEnded();

	_UnlockBoth();
}


void
QVUndoManager::emptyUndoStack()
{
	_Empty(fUndoStack, fUndoLock, fUndoDirtyCount);
}


void
QVUndoManager::emptyRedoStack()
{
	_Empty(fRedoStack, fRedoLock, fRedoDirtyCount);
}


void
QVUndoManager::Purge()
{
	emptyUndoStack();
	emptyRedoStack();
}


void
QVUndoManager::SetUndoStackMaxSize(int32 size)
{
	fMaxSize = size;
	if (size <= 0)
		return;
	// Whole groups go, so the stack can end below the limit: 10 items with an oldest group of 5
	// and a limit of 8 leave 5.
	while (fUndoStack.CountItems() > size) {
		_DropOldestGroup();
		fUndoDirtyCount++;
	}
}


int32
QVUndoManager::UndoStackSize()
{
	return ReadLocked(fUndoLock, [this] { return fUndoStack.CountItems(); });
}


int32
QVUndoManager::RedoStackSize()
{
	return ReadLocked(fRedoLock, [this] { return fRedoStack.CountItems(); });
}


bool
QVUndoManager::HasUndoStackItem()
{
	return UndoStackSize() > 0;
}


bool
QVUndoManager::HasRedoStackItem()
{
	return RedoStackSize() > 0;
}


int32
QVUndoManager::UndoDirtyCount()
{
	return ReadLocked(fUndoLock, [this] { return fUndoDirtyCount; });
}


int32
QVUndoManager::RedoDirtyCount()
{
	return ReadLocked(fRedoLock, [this] { return fRedoDirtyCount; });
}


const char*
QVUndoManager::UndoNameAt(int32 index)
{
	QVUndoItem* item = fUndoStack.ItemAt(index);
	return item != nullptr ? item->Name() : nullptr;
}


const char*
QVUndoManager::RedoNameAt(int32 index)
{
	QVUndoItem* item = fRedoStack.ItemAt(index);
	return item != nullptr ? item->Name() : nullptr;
}


bool
QVUndoManager::UndoIsTerminatorAt(int32 index)
{
	QVUndoItem* item = fUndoStack.ItemAt(index);
	return item != nullptr && item->IsTerminator();
}


bool
QVUndoManager::RedoIsTerminatorAt(int32 index)
{
	QVUndoItem* item = fRedoStack.ItemAt(index);
	return item != nullptr && item->IsTerminator();
}


bool
QVUndoManager::Lock()
{
	return fUndoLock.Lock();
}


void
QVUndoManager::Unlock()
{
	fUndoLock.Unlock();
}


void
QVUndoManager::SetEnabled(bool enabled)
{
	fUndoLock.Lock();
	fEnabled = enabled;
	// Only the redo history goes; the steps on the undo stack stay and can still be undone.
	if (!enabled)
		emptyRedoStack();
	fUndoLock.Unlock();
}


bool
QVUndoManager::_LockBoth()
{
	if (!fUndoLock.Lock())
		return false;
	if (!fRedoLock.Lock()) {
		// The undo lock is given back so that a caller told false has nothing to release.
		fUndoLock.Unlock();
		return false;
	}
	return true;
}


void
QVUndoManager::_UnlockBoth()
{
	fRedoLock.Unlock();
	fUndoLock.Unlock();
}


void
QVUndoManager::_Empty(QVList<QVUndoItem*>& stack, QVLocker& lock,
	int32& dirtyCount)
{
	lock.Lock();
	for (int32 i = stack.CountItems() - 1; i >= 0; i--)
		delete stack.RemoveItem(i);
	// Counts the call, not the items, so emptying an empty stack also raises it.
	dirtyCount++;
	lock.Unlock();
}


// The caller holds the undo lock and raises the dirty counter itself. Dropping whole groups keeps
// the bottom of the stack at the start of a group, so no later undo takes back half an edit.
void
QVUndoManager::_DropOldestGroup()
{
	// Takes items off the bottom up to and including the first one that
	// closes a group, or the whole stack when no item does.
	const int32 count = fUndoStack.CountItems();
	for (int32 taken = 0; taken < count; taken++) {
		QVUndoItem* item = fUndoStack.RemoveItem(0);
		const bool terminator = item->IsTerminator();
		delete item;
		if (terminator)
			break;
	}
}


// Undo marks the document modified just as a new step does; nothing here sets it back to
// unmodified.
void
QVUndoManager::_SetModified()
{
	if (fDocument != nullptr)
		fDocument->SetModified(true);
}
