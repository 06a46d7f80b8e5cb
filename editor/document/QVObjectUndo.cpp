// The undo steps of single objects.
#include "QVObjectUndo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QVBitmapLayer.h"
#include "QVCacheLayer.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVGenericFilter.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVOptionControl.h"
#include "QVRaster.h"
#include "QVUndoManager.h"
#include "QVViewerLayer.h"
#include "private/EnvelopKeys.h"
#include "private/UndoSteps.h"

namespace {

// Goes from the step to its undo manager, then to the manager's document, then to that document's
// root. Gives null when the step has no manager yet or the manager's document is not a
// QVLayerDocument; the steps then do nothing.
QVViewerLayer*
root_of(QVUndoItem* item)
{
	QVUndoManager* manager = item->GetUndoManager();
	QVLayerDocument* document = manager != nullptr
		? dynamic_cast<QVLayerDocument*>(manager->GetDocument()) : nullptr;
	return document != nullptr ? document->ViewerLayer() : nullptr;
}

// Tells the Animation window that an object came or went. Called once the
// step's frame has ended: while it lasts the manager drops such notices,
// and a row left for an object gone would outlive the object.
void
announce(QVUndoItem* item, QVLayer* object, bool added)
{
	// Looked up afresh, since the step's frame, which held the root, is already gone. Without an
	// envelope manager there is nobody to tell.
	QVViewerLayer* root = root_of(item);
	QVEnvelopManager* manager = root != nullptr ? root->EnvelopManager() : nullptr;
	if (manager == nullptr || object == nullptr)
		return;
	if (added)
		manager->ObjectAdded(uint32(object->ID()));
	else
		manager->ObjectRemoved(uint32(object->ID()));
}

// The layer's archive as bytes, for telling whether a change changed it.
std::vector<uint8_t>
archive_of(QVLayer* layer)
{
	// Flattens a deep archive, so a change anywhere in what the layer archives, its children
	// included, makes two results differ when compared byte by byte.
	QVMessage archive(uint32(0));
	layer->Archive(&archive, true);
	std::vector<uint8_t> bytes(size_t(archive.FlattenedSize()));
	int32 size = int32(bytes.size());
	archive.Flatten(bytes.data(), &size);
	return bytes;
}

} // namespace


// Takes the tree lock before opening the batch, because the batch's level and dirty area are
// fields of the root shared by everyone who edits the tree. Callers must test Valid() before
// touching a layer.
QVUndoFrame::QVUndoFrame(QVUndoItem* item, bool suspend, bool refresh)
	:
	fRoot(root_of(item)),
	fSuspend(suspend),
	fRefresh(refresh)
{
	if (fRoot == nullptr)
		return;
	// Forgetting the root makes Valid() false and turns the destructor into a no-op, so a lock
	// that was refused is not released and no batch is closed that was never opened.
	if (!fRoot->LockHirarchy()) {
		fRoot = nullptr;
		return;
	}
	fRoot->BeginInvalidate();
	if (fSuspend && fRoot->EnvelopManager() != nullptr)
		fRoot->EnvelopManager()->SetAcceptRedraw(false, true);
}


// Resumes the animation panel, then closes the batch, then unlocks. If this batch is the outermost
// one, EndInvalidate() composes the layers, which has to happen while the tree is still locked.
QVUndoFrame::~QVUndoFrame()
{
	if (fRoot == nullptr)
		return;
	if (fSuspend && fRoot->EnvelopManager() != nullptr)
		fRoot->EnvelopManager()->SetAcceptRedraw(true, fRefresh);
	fRoot->EndInvalidate();
	fRoot->UnlockHirarchy();
}


void
QVUndoFrame::Notify(QVLayer* from, QVMessage* message)
{
	// Goes straight to the document with `from` as the origin. The frames in this code keep their
	// notices on the stack, so the message stays the caller's.
	if (fRoot != nullptr && fRoot->Document() != nullptr)
		fRoot->Document()->MessageReceived(from, message);
}


// #pragma mark - QVUndoCreateObject


QVUndoCreateObject::QVUndoCreateObject(QVObjectLayer* object)
	:
	fObject(object),
	fParent(object != nullptr ? object->Parent() : nullptr),
	fIndex(-1),
	fUndone(false),
	fName(undo_steps::step_name("%s", object != nullptr ? object->Name() : nullptr))
{
	// The object must already be among its parent's children when the step is made: both the
	// parent and the place are read from the tree.
	if (fParent != nullptr)
		fIndex = fParent->IndexOfChild(object);
}


QVUndoCreateObject::~QVUndoCreateObject()
{
	// While undone the object is outside the tree and belongs to the step. Otherwise its parent
	// holds it, and deleting it here would leave the parent with a dangling child.
	if (fUndone)
		delete fObject;
	free(fName);
}


void
QVUndoCreateObject::Undo()
{
	// A second Undo without a Redo between them does nothing; removing the object twice would also
	// lose the index kept for Redo.
	if (fUndone || fObject == nullptr || fParent == nullptr)
		return;
	{
		QVUndoFrame frame(this, true, false);
		if (!frame.Valid())
			return;
		// Read again, since the place may have changed after the creation. An object made at 2
		// that now stands at 3 is put back at 3 by Redo.
		fIndex = fParent->IndexOfChild(fObject);
		fParent->RemoveChild(fObject, true);
		QVMessage notice('oREM');
		notice.AddInt32("index", fIndex);
		frame.Notify(fObject, &notice);
		// Set only once the object is really out. When the frame is not valid the flag keeps its
		// value, and so does the ownership the destructor derives from it.
		fUndone = true;
	}
	announce(this, fObject, false);
}


void
QVUndoCreateObject::Redo()
{
	if (!fUndone || fObject == nullptr || fParent == nullptr)
		return;
	{
		QVUndoFrame frame(this, true, false);
		if (!frame.Valid())
			return;
		// Back where the undo found it, not on top.
		undo_steps::add_at(fParent, fObject, fIndex);
		// Carries the object itself, where the removal notice carries the index it had.
		QVMessage notice('oADD');
		notice.AddPointer("Object", fObject);
		frame.Notify(fObject, &notice);
		fUndone = false;
	}
	announce(this, fObject, true);
}


// #pragma mark - QVUndoDeleteObject


QVUndoDeleteObject::QVUndoDeleteObject(QVLayer* layer, QVLayer* parent,
	int32 index)
	:
	fLayer(layer),
	fObject(layer),
	fParent(parent),
	fIndex(index),
	fUndone(false),
	fName(nullptr)
{
	// What was deleted may be the cache layer around an object. fLayer is then the wrapper, which
	// is put back and taken out, and fObject its first child, which the name and the notices refer
	// to.
	if (layer != nullptr && layer->InheritsFrom("QVCacheLayer"))
		fObject = layer->ChildAt(0);
	QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(fObject);
	fName = undo_steps::step_name("Delete %s", object != nullptr ? object->Name() : nullptr);
}


QVUndoDeleteObject::~QVUndoDeleteObject()
{
	// The reverse of a creation: the step is made with the layer already out of the tree, so it
	// owns it until Undo puts it back. fLayer is deleted and not fObject, which may be a child of
	// it.
	if (!fUndone)
		delete fLayer;
	free(fName);
}


void
QVUndoDeleteObject::Undo()
{
	if (fUndone || fLayer == nullptr || fParent == nullptr)
		return;
	{
		QVUndoFrame frame(this, true, false);
		if (!frame.Valid())
			return;
		// The wrapper goes back whole with the object still inside, at the index the caller gave
		// when the step was made.
		undo_steps::add_at(fParent, fLayer, fIndex);
		QVMessage notice('oADD');
		notice.AddPointer("Object", fObject);
		frame.Notify(fObject, &notice);
		fUndone = true;
	}
	announce(this, fObject, true);
}


void
QVUndoDeleteObject::Redo()
{
	if (!fUndone || fLayer == nullptr || fParent == nullptr)
		return;
	{
		QVUndoFrame frame(this, true, false);
		if (!frame.Valid())
			return;
		// Undo handed the layer to its parent; from here the step holds it again, which clearing
		// fUndone records for the destructor.
		fParent->RemoveChild(fLayer, true);
		QVMessage notice('oREM');
		notice.AddInt32("index", fIndex);
		frame.Notify(fObject, &notice);
		fUndone = false;
	}
	announce(this, fObject, false);
}


// #pragma mark - QVUndoCropObject


QVUndoCropObject::QVUndoCropObject(QVBitmapLayer* layer,
	QVList<QVRaster*>* rasters, QVRaster* shown)
	:
	fLayer(layer),
	fRasters(nullptr, 16),
	fShown(shown),
	fName(undo_steps::step_name("Crop %s", layer != nullptr ? layer->Name() : nullptr))
{
	// Without a list the step still holds `shown` and swaps that alone with the pictures the layer
	// has.
	if (rasters == nullptr)
		return;
	// Copies the pointers and leaves out null entries. The pictures become the step's, while the
	// list object itself stays with the caller.
	for (int32 i = 0; i < rasters->CountItems(); i++) {
		if (rasters->ItemAt(i) != nullptr)
			fRasters.AddItem(rasters->ItemAt(i));
	}
}


QVUndoCropObject::~QVUndoCropObject()
{
	// Whatever the list holds at this moment is the side not in the object, so it is the step's to
	// delete, whether the crop is done or undone.
	while (fRasters.CountItems() > 0)
		delete fRasters.RemoveItem(int32(0));
	delete fShown;
	free(fName);
}


// Exchanges the two sides, which is why Redo is the same call. With A before the crop and B after
// it, the first call gives the layer A and keeps B, the next gives it B and keeps A.
void
QVUndoCropObject::Undo()
{
	if (fLayer == nullptr)
		return;
	QVUndoFrame frame(this, false, false);
	if (!frame.Valid())
		return;
	// The layer's present pictures are noted in a separate list first, because the next call
	// replaces them in the layer.
	QVList<QVRaster*> pictures = fLayer->RasterList();
	fLayer->SetRasterList(&fRasters);
	// The pictures just handed over are the layer's now. Left in this list they would be deleted a
	// second time with the step.
	fRasters.MakeEmpty();
	for (int32 i = 0; i < pictures.CountItems(); i++)
		fRasters.AddItem(pictures.ItemAt(i));
	// What the object shows, and so its frame, goes back as well: the
	// pictures alone left the frame at the other side's box.
	QVBitmap* bitmap = fLayer->Bitmap();
	// The frame is noted before the bitmap changes: it is needed both to copy out what is shown
	// now and to redraw the area the object leaves.
	const QVRect<int32> left = bitmap->Frame();
	QVRaster* shown = left.IsValid() ? bitmap->Raster(left) : nullptr;
	if (fShown != nullptr)
		bitmap->SetRaster(fShown, fShown->Frame());
	// Deleted right after it was put into the bitmap, so SetRaster() must not hold on to the
	// raster. The copy of the other side then takes its place.
	delete fShown;
	fShown = shown;
	fLayer->ResetBoundingBox(true);
	// Covers the old frame and the new one together. Undoing a crop makes the object larger and
	// redoing it makes it smaller; in the second case the new frame alone would leave the cut-off
	// border on screen.
	fLayer->InvalidateLayer(left | fLayer->Frame(), true, nullptr);
}


// #pragma mark - QVUndoMoveObject


QVUndoMoveChild::QVUndoMoveChild(QVLayer* child, QVLayer* parent, int32 from,
	char* name)
	:
	fChild(child),
	fParent(parent),
	fFrom(from),
	fTo(parent != nullptr ? parent->IndexOfChild(child) : -1),
	fName(name)
{
}


// The name came in from the derived class already allocated; the child is not deleted, as it stays
// in the tree on both sides of a move.
QVUndoMoveChild::~QVUndoMoveChild()
{
	free(fName);
}


void
QVUndoMoveChild::_MoveTo(int32 index)
{
	if (fChild == nullptr || fParent == nullptr)
		return;
	QVUndoFrame frame(this, true, false);
	if (!frame.Valid())
		return;
	// The place is looked up instead of assumed. A child no longer under this parent gives a
	// negative index, and one already in place needs no notice; both end here.
	const int32 at = fParent->IndexOfChild(fChild);
	if (at < 0 || at == index)
		return;
	// The target index counts places with the child already taken out. Of A, B, C, moving A from 0
	// to 2 leaves B, C and then gives B, C, A; Undo finds A at 2 and puts it back at 0.
	fParent->RemoveChild(at, true);
	undo_steps::add_at(fParent, fChild, index);
	Moved(frame);
}


// An object with a cache layer of its own moves inside that layer; the step
// bears the object's name.
static char*
moved_object_name(QVLayer* object)
{
	QVLayer* named = object;
	// The child count is tested first so that an empty cache layer is not asked for its first
	// child.
	if (named != nullptr && named->InheritsFrom("QVCacheLayer")
		&& named->CountChildren() > 0)
		named = named->ChildAt(0);
	QVObjectLayer* shown = dynamic_cast<QVObjectLayer*>(named);
	return undo_steps::step_name("Move %s", shown != nullptr ? shown->Name() : nullptr);
}


// The name is made by a free function because it has to exist before the base class is built; the
// base takes it and frees it.
QVUndoMoveObject::QVUndoMoveObject(QVLayer* object, QVLayer* parent,
	int32 from)
	:
	QVUndoMoveChild(object, parent, from, moved_object_name(object))
{
}


void
QVUndoMoveObject::Moved(QVUndoFrame& frame)
{
	// Without an index the notice has the Objects panel list the layer's
	// objects again, in their new order.
	QVMessage notice('oREM');
	frame.Notify(fChild, &notice);
}


// #pragma mark - QVUndoFlattenObject


QVUndoFlattenObject::QVUndoFlattenObject(QVLayer* replaced,
	QVObjectLayer* flattened)
	:
	fObject(nullptr),
	fWrapper(nullptr),
	fFlattened(flattened),
	fUndone(false),
	fName(undo_steps::step_name("%s", "Flatten Object"))
{
	// `replaced` is the object that was flattened or the cache layer holding it. With a wrapper,
	// fObject points at the child inside, so the wrapper is what moves in and out of the tree and
	// fObject serves the notices.
	if (replaced == nullptr)
		return;
	if (QVCacheLayer* cache = dynamic_cast<QVCacheLayer*>(replaced)) {
		fWrapper = cache;
		fObject = dynamic_cast<QVObjectLayer*>(cache->ChildAt(0));
	} else
		fObject = dynamic_cast<QVObjectLayer*>(replaced);
}


QVUndoFlattenObject::~QVUndoFlattenObject()
{
	// Deletes the side that is outside the tree: the flattened object while undone, else what it
	// replaced. With a wrapper only that is deleted, since the object is still its child and would
	// otherwise be deleted twice.
	if (fUndone)
		delete fFlattened;
	else if (fWrapper != nullptr)
		delete fWrapper;
	else
		delete fObject;
	free(fName);
}


void
QVUndoFlattenObject::Undo()
{
	if (fUndone || fFlattened == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	// Parent and place are asked of the flattened object now, so the original returns to wherever
	// the flattened one has been moved since.
	QVLayer* parent = fFlattened->Parent();
	QVLayer* replaced = fWrapper != nullptr
		? static_cast<QVLayer*>(fWrapper) : fObject;
	if (parent != nullptr && parent->InheritsFrom("QVCacheLayer")
		&& replaced != nullptr) {
		int32 index = parent->IndexOfChild(fFlattened);
		// The index was read just before the removal, so adding there puts the replacement in the
		// very slot that was freed and the siblings keep their order.
		parent->RemoveChild(fFlattened, true);
		undo_steps::add_at(parent, replaced, index);
	}
	fUndone = true;
	QVMessage notice('oBLT');
	// The notice names the objects and not the wrapper, and Redo sends the same notice with the
	// two exchanged.
	notice.AddPointer("old", fFlattened);
	notice.AddPointer("new", fObject);
	frame.Notify(nullptr, &notice);
}


void
QVUndoFlattenObject::Redo()
{
	// fUndone is set by an Undo that had found fFlattened non-null, so this one test covers that
	// pointer too.
	if (!fUndone)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	QVLayer* replaced = fWrapper != nullptr
		? static_cast<QVLayer*>(fWrapper) : fObject;
	// Undo put the replaced layer into the tree, so now it is the one that knows the parent and
	// the place.
	QVLayer* parent = replaced != nullptr ? replaced->Parent() : nullptr;
	if (parent != nullptr && parent->InheritsFrom("QVCacheLayer")) {
		int32 index = parent->IndexOfChild(replaced);
		parent->RemoveChild(replaced, true);
		undo_steps::add_at(parent, fFlattened, index);
	}
	fUndone = false;
	QVMessage notice('oBLT');
	notice.AddPointer("old", fObject);
	notice.AddPointer("new", fFlattened);
	frame.Notify(nullptr, &notice);
}


// #pragma mark - QVUndoObjectOpacity


QVUndoObjectOpacity::QVUndoObjectOpacity(QVObjectLayer* object)
	:
	fObject(object),
	fWrappedBefore(object != nullptr && object->DedicatedParent() != nullptr),
	fWrappedAfter(fWrappedBefore),
	fCacheID(-1),
	fBefore(undo_keys::copy_of(_Envelope()))
{
}


QVUndoObjectOpacity::~QVUndoObjectOpacity()
{
}


// Asked anew at each use, since entering or leaving the cache layer changes which envelope carries
// the opacity.
QVEnvelop*
QVUndoObjectOpacity::_Envelope() const
{
	if (fObject == nullptr)
		return nullptr;
	// The object's own envelope moves into its cache layer.
	QVCacheLayer* cache = fObject->DedicatedParent();
	return cache != nullptr
		? static_cast<QVEnvelop*>(cache->OpacityEnvelop())
		: static_cast<QVEnvelop*>(fObject->OpacityEnvelop());
}


bool
QVUndoObjectOpacity::Finish()
{
	if (fObject == nullptr)
		return false;
	// The cache layer's identifier is kept for Redo, which enters a layer of that identifier again
	// after Undo has taken the object out.
	QVCacheLayer* cache = fObject->DedicatedParent();
	fWrappedAfter = cache != nullptr;
	fCacheID = cache != nullptr ? int32(cache->ID()) : -1;
	fAfter = undo_keys::copy_of(_Envelope());
	// True when the wrapper came or went or when the keys differ. Setting the opacity a wrapped
	// object already had gives the same keys and so false.
	return fWrappedAfter != fWrappedBefore
		|| !undo_keys::same(fBefore, fAfter);
}


void
QVUndoObjectOpacity::Undo()
{
	_Show(fWrappedBefore, fBefore);
}


void
QVUndoObjectOpacity::Redo()
{
	_Show(fWrappedAfter, fAfter);
}


void
QVUndoObjectOpacity::_Show(bool wrapped, const Keys& keys)
{
	// An object without a parent is out of the tree, so there is nothing to show the opacity in.
	if (fObject == nullptr || fObject->Parent() == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	// The order matters: enter first, restore the keys next, leave last. If the change wrapped the
	// object, Undo restores the old keys in the cache layer's envelope and then leaves it; Redo
	// enters it again and then restores the new keys there.
	if (wrapped && fObject->DedicatedParent() == nullptr)
		fObject->EnterDedicatedParent(fCacheID);
	undo_keys::restore(_Envelope(), keys);
	if (!wrapped && fObject->DedicatedParent() != nullptr)
		fObject->LeaveDedicatedParent();
	// Asked again after the steps above, because the cache layer seen earlier may be gone or a new
	// one may have been made.
	QVLayer* shown = fObject->DedicatedParent() != nullptr
		? static_cast<QVLayer*>(fObject->DedicatedParent()) : fObject;
	shown->InvalidateLayer(shown->Frame(), true, nullptr);
	// The Objects panel shows the opacity again.
	QVMessage notice('oOPA');
	frame.Notify(shown, &notice);
}


// #pragma mark - QVUndoObjectOptions


QVUndoObjectOptions::QVUndoObjectOptions(QVLayer* object)
	:
	fObject(object),
	fBefore(nullptr),
	fAfter(nullptr)
{
	if (fObject == nullptr)
		return;
	// Three records are taken: the settings to send back, the envelope keys, and the archive,
	// which serves only to tell in Finish() whether anything changed.
	fBefore = _Ask();
	fKeysBefore = _Keys();
	fArchive = archive_of(fObject);
}


QVUndoObjectOptions::~QVUndoObjectOptions()
{
	QVOptionControl::FreeOptionMessage(fBefore);
	QVOptionControl::FreeOptionMessage(fAfter);
}


QVMessage*
QVUndoObjectOptions::_Ask()
{
	// The object answers with new paints, which go with the message.
	QVMessage* settings = new QVMessage('gOPT');
	fObject->MessageReceived(settings);
	// The answer is written into the question itself, so changing its code makes it a message that
	// can be sent back unaltered.
	settings->what = 'sOPT';
	return settings;
}


bool
QVUndoObjectOptions::Finish()
{
	if (fObject == nullptr || fBefore == nullptr)
		return false;
	// A repeated Finish() replaces the earlier answer, which is released first together with its
	// paints.
	QVOptionControl::FreeOptionMessage(fAfter);
	fAfter = _Ask();
	fKeysAfter = _Keys();
	// The archives are compared and not the two messages, which hold newly made paints each time
	// and so would differ even for an unchanged object.
	return archive_of(fObject) != fArchive;
}


std::vector<QVUndoObjectOptions::EnvelopeKeys>
QVUndoObjectOptions::_Keys()
{
	std::vector<EnvelopeKeys> kept;
	QVEnvelopManager* manager = fObject->EnvelopManager();
	// Without the manager or its lock the result is empty, and restoring an empty result changes
	// no envelope.
	if (manager == nullptr || !manager->Lock())
		return kept;
	QVList<QVEnvelop*>* list = manager->EnvelopList();
	for (int32 i = 0; i < list->CountItems(); i++) {
		QVEnvelop* envelope = list->ItemAt(i);
		// Envelopes are matched by the identifier of their owner. The pointer kept here is not
		// owned, unlike the copies of the keys.
		if (envelope->Owner() == uint32(fObject->ID()))
			kept.push_back({envelope, undo_keys::copy_of(envelope)});
	}
	manager->Unlock();
	return kept;
}


void
QVUndoObjectOptions::_Restore(const std::vector<EnvelopeKeys>& kept)
{
	QVEnvelopManager* manager = fObject->EnvelopManager();
	if (manager == nullptr || !manager->Lock())
		return;
	for (const EnvelopeKeys& one : kept) {
		// The pointer may be stale, so the two lookups must come before it is followed. The owner
		// is checked last, in case the address now belongs to an envelope of another object.
		if (QVEnvelop::IsLive(one.envelope) && manager->HasEnvelop(one.envelope)
			&& one.envelope->Owner() == uint32(fObject->ID()))
			undo_keys::restore(one.envelope, one.keys);
	}
	manager->Unlock();
}


void
QVUndoObjectOptions::_Apply(QVMessage* settings)
{
	if (fObject == nullptr || settings == nullptr)
		return;
	// The animation panel is not suspended here, unlike in the steps that take layers out or put
	// them in.
	QVUndoFrame frame(this, false, false);
	if (!frame.Valid())
		return;
	// Sent to the object through the root, not to the document as Notify() does. The message stays
	// the step's, so that it can be applied again.
	frame.Root()->SendMessage(fObject, settings);
	// The settings are applied at the current frame, which may add keys
	// there: the object's envelopes get back the keys they had.
	_Restore(settings == fBefore ? fKeysBefore : fKeysAfter);
	// The Inspector reads the object's settings again, so that its next
	// change starts from what the object now has.
	if (qv_dispatcher != nullptr) {
		QVMessage update('fupd');
		qv_dispatcher->PostMessage(&update);
	}
}


// #pragma mark - QVUndoLayerMessage


QVUndoLayerMessage::QVUndoLayerMessage(QVLayer* target, const QVMessage& undo,
	const QVMessage& redo, const char* name)
	:
	fTarget(target),
	fUndo(undo),
	fRedo(redo),
	fName(strdup(name != nullptr ? name : "Change"))
{
}


QVUndoLayerMessage::~QVUndoLayerMessage()
{
	free(fName);
}


// Undo and Redo differ only in the message passed in, and both are the step's own copies.
void
QVUndoLayerMessage::_Send(QVMessage& message)
{
	if (fTarget == nullptr)
		return;
	QVUndoFrame frame(this, false, false);
	if (!frame.Valid())
		return;
	frame.Root()->SendMessage(fTarget, &message);
	// A user layer redraws what its new method gives where the object
	// does so itself.
	if (fTarget->InheritsFrom("QVUserLayer"))
		frame.Root()->InvalidateLayer(fTarget->Frame(), true, fTarget);
}


// #pragma mark - QVUndoObjectLook


QVUndoObjectLook::QVUndoObjectLook(QVObjectLayer* object, const char* name)
	:
	fObject(object),
	fCacheID(-1),
	fName(strdup(name != nullptr ? name : "Change"))
{
	// The state before is taken here, so the step has to be made before the object is changed.
	if (fObject != nullptr)
		_Take(fBefore);
}


QVUndoObjectLook::~QVUndoObjectLook()
{
	free(fName);
}


void
QVUndoObjectLook::_Take(Look& look)
{
	look.name = fObject->Name();
	look.copyNumber = fObject->CopyNumber();
	QVCacheLayer* cache = fObject->DedicatedParent();
	look.wrapped = cache != nullptr;
	// Finish() may fill the same side twice; without clearing, the chain would hold the filters of
	// both times.
	look.filters.clear();
	look.mergeFilter.reset();
	if (cache != nullptr) {
		// One identifier serves both sides and is written only when there is a cache layer. If the
		// object had layer 7 before and none after, 7 is still there for Undo to enter again.
		fCacheID = int32(cache->ID());
		look.method = cache->GetMergeMethod();
		// A merge filter counts only for the one method that uses it; for the others it is left
		// empty.
		if (look.method == QV_BITMAP_FILTER && cache->GetMergeFilter() != nullptr)
			look.mergeFilter.reset(cache->GetMergeFilter()->Duplicate());
		// Copies, since the cache layer owns its filters and may delete them while the step lives
		// on. A filter that gives no copy is left out.
		for (int32 i = 0; i < cache->CountFilters(); i++) {
			if (QVGenericFilter* copy = cache->FilterAt(i)->Duplicate())
				look.filters.emplace_back(copy);
		}
		look.opacity = undo_keys::copy_of(cache->OpacityEnvelop());
		// The archive is of the cache layer here and of the object alone below, so that it covers
		// whichever layer carries the look.
		look.archive = archive_of(cache);
	} else {
		look.method = fObject->MergeMethod();
		look.opacity = undo_keys::copy_of(fObject->OpacityEnvelop());
		look.archive = archive_of(fObject);
	}
}


bool
QVUndoObjectLook::Finish()
{
	if (fObject == nullptr)
		return false;
	_Take(fAfter);
	// Two archives are comparable only if both sides had, or both lacked, the cache layer, so that
	// is tested first.
	return fAfter.wrapped != fBefore.wrapped
		|| fAfter.archive != fBefore.archive;
}


void
QVUndoObjectLook::_Show(const Look& look)
{
	if (fObject == nullptr || fObject->Parent() == nullptr)
		return;
	{
		QVUndoFrame frame(this, true, true);
		if (!frame.Valid())
			return;
		fObject->SetName(look.name.c_str());
		fObject->SetCopyNumber(look.copyNumber);
		if (look.wrapped && fObject->DedicatedParent() == nullptr)
			fObject->EnterDedicatedParent(fCacheID);
		// True both for a side that has the cache layer and for an object still in one it is about
		// to leave; the keys have to be restored before it leaves.
		if (QVCacheLayer* cache = fObject->DedicatedParent()) {
			// The cache gets the side's chain and method; a side without
			// the cache had none of them, and the object leaves it.
			cache->DeleteAllFilters();
			if (look.wrapped) {
				for (const std::unique_ptr<QVGenericFilter>& filter : look.filters) {
					// The cache layer gets a further copy, so the step's filters remain for the
					// next Undo or Redo. A copy the layer refuses is still ours to delete.
					QVGenericFilter* copy = filter->Duplicate();
					if (copy != nullptr && !cache->AddFilter(copy))
						delete copy;
				}
			}
			QVGenericFilter* merge = look.wrapped && look.mergeFilter != nullptr
				? look.mergeFilter->Duplicate() : nullptr;
			if (look.method == QV_BITMAP_FILTER && merge != nullptr)
				cache->SetMergeMethod(look.method, merge);
			else {
				// Reached when the method needs no filter or no copy of one exists. A filter
				// method without its filter becomes method 0.
				delete merge;
				cache->SetMergeMethod(look.method == QV_BITMAP_FILTER
					? 0 : look.method, nullptr);
			}
			undo_keys::restore(cache->OpacityEnvelop(), look.opacity);
			if (!look.wrapped)
				fObject->LeaveDedicatedParent();
		} else {
			// Without a cache layer the method belongs to the object itself, which takes it as a
			// message.
			QVMessage method('oMRG');
			method.AddInt32("merge_method", look.method);
			fObject->MessageReceived(&method);
			undo_keys::restore(fObject->OpacityEnvelop(), look.opacity);
		}
		QVLayer* shown = fObject->DedicatedParent() != nullptr
			? static_cast<QVLayer*>(fObject->DedicatedParent()) : fObject;
		shown->InvalidateLayer(shown->Frame(), true, nullptr);
		// The Objects panel shows the opacity again.
		QVMessage notice('oOPA');
		frame.Notify(shown, &notice);
	}
	// The Inspector reads the object again: its name, pages and chain.
	if (qv_dispatcher != nullptr) {
		// Posted after the block above has closed the frame, so the tree is already recomposed and
		// unlocked.
		QVMessage update('fupd');
		qv_dispatcher->PostMessage(&update);
	}
}
