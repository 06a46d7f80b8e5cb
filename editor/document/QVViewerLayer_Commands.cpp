// The layer and object commands of the root viewer layer: new, delete,
// duplicate and move user layers; delete, move and duplicate objects;
// select and deselect all; deliver a command; build objects from archives.
#include "QVViewerLayer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "QV3DLayer.h"
#include "QVBitmapLayer.h"
#include "QVCacheLayer.h"
#include "QVCropToSelection.h"
#include "QVDocument.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVEventManager.h"
#include "QVLayerUndo.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUserLayer.h"

namespace {

// The mask leaves out the three lowest bits. SelectAll sets mode 8, which passes it (8 & 0xFFF8 =
// 8), while the mode 1 that the delete and deselect commands set gives 0 and so counts as not
// selected.
const uint32 kSelectedModes = 0xFFF8;
// Nesting of archived children that ReLoadLayer follows.
const int32 kMaxDepth = 64;

// The tree lock, an invalidation batch and the suspended refreshes of the
// animation panel, each released on every path out of a command, in the
// opposite order.
class CommandFrame {
public:
	// A refused lock does not throw: the object is still built, with no batch begun and no panel
	// suspended. A command must therefore ask Locked() before it touches the tree.
	CommandFrame(QVViewerLayer* root, bool refresh)
		:
		fRoot(root),
		fRefresh(refresh),
		fLocked(root->LockHirarchy())
	{
		if (!fLocked)
			return;
		// Kept for the whole command, so that the destructor turns redraws back on in the same
		// manager that was told to stop them here.
		fManager = root->EnvelopManager();
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(false, true);
		fRoot->BeginInvalidate();
	}

	// The batch ends while the tree is still locked, and the manager accepts redraws again only
	// once this lock has been given back. Nothing is undone when the constructor got no lock,
	// which keeps the calls paired.
	~CommandFrame()
	{
		if (!fLocked)
			return;
		fRoot->EndInvalidate();
		fRoot->UnlockHirarchy();
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(true, fRefresh);
	}

	bool Locked() const { return fLocked; }
	QVEnvelopManager* Manager() const { return fManager; }

private:
	QVViewerLayer* fRoot;
	bool fRefresh;
	bool fLocked;
	// Stays null when the lock is refused or the root has no manager, so users of Manager() have
	// to test it.
	QVEnvelopManager* fManager = nullptr;
};

// The event manager of a view's window; null for a view without a window.
QVEventManager*
events_of(const QVViewerLayer* root, int32 viewer)
{
	QVDocumentWindow* window = root->Window(viewer);
	return window != nullptr ? window->EventManager() : nullptr;
}

// Gives strcmp and the copy numbering a string in place of null. Two layers without a name thus
// count as having the same name, and so does one that is really called "Unnamed".
const char*
name_or_unnamed(const char* name)
{
	return name != nullptr ? name : "Unnamed";
}

// How far a duplicate moves from its original: 20 units right and down, as
// a paste does; on an axis where that would take the copy past the
// canvas's edge, 20 units back instead, when the copy fits that way.
QVPoint<double>
duplicate_offset(QVRect<double> box, QVRect<int32> canvas)
{
	const double step = 20.0;
	// Each axis is decided by itself. On a canvas from 0 to 100, a box from 70 to 90 would reach
	// 110, and 70 - 20 = 50 still fits, so it moves by -20. A box from 10 to 90 would start at -10
	// that way, so it moves by +20 even though it passes the edge. A box ending at 80 reaches
	// exactly 100 and moves by +20.
	auto along = [step](double low, double high, double first, double last) {
		if (high + step > last && low - step >= first)
			return -step;
		return step;
	};
	return QVPoint<double>(along(box.left, box.right, canvas.left, canvas.right),
		along(box.top, box.bottom, canvas.top, canvas.bottom));
}

} // namespace


void
QVViewerLayer::_Notify(uint32 what)
{
	BroadcastMessage(what);
}


// Builds an object from the "Class" string of its archive and returns it attached to no parent;
// the caller has to add it to the tree. Null stands for a missing archive or class name, a class
// that nothing here can build, and an object that reports itself invalid.
QVLayer*
QVViewerLayer::UnarchiveObject(QVMessage* archive, QVEnvelopManager* manager)
{
	const char* className = nullptr;
	if (archive == nullptr || !archive->FindString("Class", &className)
		|| className == nullptr) {
		return nullptr;
	}
	QVObjectLayer* object = nullptr;
	// These three kinds are built directly; any other name is left to the tool set, and gives null
	// when there is none.
	if (strcmp(className, "QVBitmapLayer") == 0)
		object = new QVBitmapLayer(archive);
	else if (strcmp(className, "QV3DLayer") == 0)
		object = new QV3DLayer(archive);
	else if (strcmp(className, "Text on Bezier") == 0) {
		// No tool makes this kind, so the tool set cannot rebuild it.
		object = new QVRasterLayer(archive, manager);
	} else if (qv_toolstate != nullptr)
		object = qv_toolstate->InstantiateLayerForType(className, archive,
			manager);
	// A half-built object is deleted here, so callers need to test for null only and never
	// IsValid().
	if (object != nullptr && !object->IsValid()) {
		delete object;
		return nullptr;
	}
	return object;
}


// Makes the layer the one the view edits: through the view's event
// manager, which finishes any drawing and deselects the other layers'
// objects, or directly for a view without a window.
void
QVViewerLayer::_MakeCurrent(QVUserLayer* layer, int32 viewer)
{
	if (QVEventManager* events = events_of(this, viewer))
		events->SetCurrentLayer(layer);
	else
		fCurrentUserLayer = layer;
}


void
QVViewerLayer::NewLayer(QVUserLayer* above, int32 viewer)
{
	if (above == nullptr || fDocument == nullptr)
		return;
	// The ID is carried out of the block because the manager hears of the new layer only after the
	// frame has closed, when it accepts redraws again.
	uint32 id = 0;
	{
		CommandFrame frame(this, false);
		// A layer that is not one of the root's is left alone.
		if (!frame.Locked() || IndexOfChild(above) < 0)
			return;
		// Children are ordered from the bottom up, so one index higher is directly above: with the
		// given layer at 2, the new one goes in at 3 and those from 3 on move up.
		int32 position = IndexOfChild(above) + 1;
		char name[64];
		snprintf(name, sizeof(name), "Layer %d", int(fDocument->GetLayerID()));
		QVUserLayer* layer = new QVUserLayer(int32(fDocument->GetUniqueID()),
			name);
		id = uint32(layer->ID());
		above->SelectUserLayer(false, viewer);
		AddChild(layer, position, true);
		layer->SelectUserLayer(true, viewer);
		_MakeCurrent(layer, viewer);
		// The true closes the undo step, so creating the layer is undone by itself. _RemoveObjects
		// passes false instead to keep a group open.
		AddUndoItem(new QVUndoCreateLayer(layer, position), true);
		_Notify('lBLT');
	}
	if (QVEnvelopManager* manager = EnvelopManager())
		manager->ObjectAdded(id);
}


void
QVViewerLayer::DeleteLayer(QVUserLayer* layer, int32 viewer)
{
	// The last user layer stays.
	if (layer == nullptr || CountChildren() <= 1)
		return;
	CommandFrame frame(this, true);
	if (!frame.Locked())
		return;
	// Read before the removal, since the undo item needs the index the layer had and the tree can
	// no longer give it afterwards.
	int32 position = IndexOfChild(layer);
	if (position < 0)
		return;
	RemoveChild(layer, true);
	AddUndoItem(new QVUndoDeleteLayer(layer, position), true);
	// The layer above slides into the freed index and becomes the current one. When the top layer
	// went there is none: removing index 2 of 3 leaves a count of 2, so position steps down from 2
	// to 1.
	if (position == CountChildren())
		position--;
	// Null when the child in that place is not a user layer; then nothing is selected in its
	// stead.
	QVUserLayer* now = dynamic_cast<QVUserLayer*>(ChildAt(position));
	if (now != nullptr) {
		now->SelectUserLayer(true, viewer);
		_MakeCurrent(now, viewer);
	}
	// No view goes on editing the layer that went.
	for (int32 other = 0; other < kViewerCount; other++) {
		QVEventManager* events = events_of(this, other);
		if (events != nullptr && events->CurrentLayer() == layer)
			events->SetCurrentLayer(now);
	}
	// Covers views without a window, which have no event manager to move the editing on for them.
	if (fCurrentUserLayer == layer)
		fCurrentUserLayer = now;
	_Notify('lBLT');
}


void
QVViewerLayer::DuplicateLayer(QVUserLayer* layer, int32 viewer)
{
	if (layer == nullptr || fDocument == nullptr)
		return;
	CommandFrame frame(this, true);
	if (!frame.Locked())
		return;
	int32 position = IndexOfChild(layer);
	if (position < 0)
		return;
	const char* name = name_or_unnamed(layer->Name());
	// Finds the highest copy number among the layers of the same name, so that the duplicate gets
	// a number none of them has: with copies 0 and 2 present it becomes 3, and the gap at 1 is not
	// filled.
	int32 copy = 0;
	for (int32 i = 0; i < CountChildren(); i++) {
		QVUserLayer* other = dynamic_cast<QVUserLayer*>(ChildAt(i));
		if (other != nullptr && strcmp(name_or_unnamed(other->Name()), name) == 0
			&& other->CopyNumber() > copy) {
			copy = other->CopyNumber();
		}
	}
	QVMessage archive(uint32(0));
	layer->Archive(&archive, false);
	// The new ID has to be in the archive before the layer is built from it, or the duplicate
	// would be made from the original's ID.
	archive.ReplaceInt32("QVL:ID", int32(fDocument->GetUniqueID()));
	QVUserLayer* duplicate = new QVUserLayer(&archive);
	duplicate->SetCopyNumber(copy + 1);
	AddChild(duplicate, position + 1, true);
	// The objects inside are rebuilt from the same archive, with new IDs as well. This comes
	// before the undo item is made, so the step is recorded for a layer that already has its
	// contents.
	ReLoadLayer(duplicate, &archive, true);
	AddUndoItem(new QVUndoCreateLayer(duplicate, position + 1), true);
	layer->SelectUserLayer(false, viewer);
	duplicate->SelectUserLayer(true, viewer);
	_MakeCurrent(duplicate, viewer);
	_Notify('lBLT');
}


// Rebuilds the archived children below target, calling itself for each child that could be built.
// A child of unknown class is skipped together with everything nested in it, and its siblings
// still load. With newIDs false the archived IDs are kept, which suits a reload but not a second
// copy in the same document.
void
QVViewerLayer::ReLoadLayer(QVLayer* target, QVMessage* archive, bool newIDs,
	int32 depth)
{
	// Counting from depth 0, layers at depths 0 to 63 get their children; one at depth 64 is kept
	// but stays empty. This bounds the recursion for archives nested very deeply.
	if (target == nullptr || archive == nullptr || depth >= kMaxDepth)
		return;
	QVMessage child(uint32(0));
	for (int32 i = 0; archive->FindMessage("QVL:Child", i, &child); i++) {
		if (newIDs && fDocument != nullptr)
			child.ReplaceInt32("QVL:ID", int32(fDocument->GetUniqueID()));
		const char* className = nullptr;
		if (child.FindString("Class", &className) && className != nullptr) {
			// Cache layers are made here because UnarchiveObject does not name them; their own
			// children then follow through the recursive call.
			QVLayer* layer = strcmp(className, "QVCacheLayer") == 0
				? new QVCacheLayer(&child)
				: UnarchiveObject(&child, EnvelopManager());
			if (layer != nullptr) {
				target->AddChild(layer, true);
				ReLoadLayer(layer, &child, newIDs, depth + 1);
			}
		}
		// The one message serves each child in turn and is emptied so that no field of the last
		// child is left for the next.
		child.MakeEmpty();
	}
}


// The target index counts places in the list as it is before the move, and may equal the number of
// children, which means the top.
void
QVViewerLayer::MoveLayer(int32 from, int32 to)
{
	if (from < 0 || from >= CountChildren() || to < 0 || to > CountChildren())
		return;
	CommandFrame frame(this, false);
	if (!frame.Locked() || from == to)
		return;
	QVLayer* layer = RemoveChild(from, true);
	if (layer == nullptr)
		return;
	// Taking the layer out moves those above it down by one. In A, B, C, D, moving from 1 to 3
	// leaves A, C, D and inserts at 2, giving A, C, B, D: B lands just below D, which was at 3.
	// Moving downward needs no correction.
	const int32 at = from < to ? to - 1 : to;
	AddChild(layer, at, true);
	if (auto* user = dynamic_cast<QVUserLayer*>(layer))
		AddUndoItem(new QVUndoMoveLayer(user, this, from), true);
}


// Reorders objects inside one user layer by the same index rule as MoveLayer. The indices refer to
// the layer's direct children, so a cache layer moves as one item with what it holds.
void
QVViewerLayer::MoveObject(QVUserLayer* layer, int32 from, int32 to)
{
	if (layer == nullptr || IndexOfChild(layer) < 0)
		return;
	if (from < 0 || from >= layer->CountChildren() || to < 0
		|| to > layer->CountChildren()) {
		return;
	}
	CommandFrame frame(this, false);
	if (!frame.Locked() || from == to)
		return;
	QVLayer* child = layer->RemoveChild(from, true);
	if (child == nullptr)
		return;
	layer->AddChild(child, from < to ? to - 1 : to, true);
	AddUndoItem(new QVUndoMoveObject(child, layer, from), true);
}


// A negative mode or the mode already set returns false and leaves no undo step behind.
bool
QVViewerLayer::SetCompositeMethod(QVUserLayer* layer, int32 mode)
{
	if (layer == nullptr || mode < 0 || mode == layer->GetMergeMethod())
		return false;
	// The old mode must be put into the undo message before SetMergeMethod overwrites it.
	QVMessage undo('lMRG');
	undo.AddInt32("merge_method", layer->GetMergeMethod());
	QVMessage redo('lMRG');
	redo.AddInt32("merge_method", mode);
	BeginInvalidate();
	layer->SetMergeMethod(mode, nullptr);
	InvalidateLayer(layer->Frame(), true, layer);
	EndInvalidate();
	AddUndoItem(new QVUndoLayerMessage(layer, undo, redo, "Composite Method"),
		true);
	return true;
}


bool
QVViewerLayer::SetCompositeMethod(QVObjectLayer* object, int32 mode)
{
	if (object == nullptr || mode < 0 || mode == object->MergeMethod())
		return false;
	QVMessage undo('oMRG');
	undo.AddInt32("merge_method", object->MergeMethod());
	QVMessage redo('oMRG');
	redo.AddInt32("merge_method", mode);
	BeginInvalidate();
	const bool changed = LockHirarchy();
	if (changed) {
		// The change is made by delivering the redo message itself, the same one that is given to
		// the undo item. SendMessage takes the tree lock again, so the lock has to allow nesting.
		SendMessage(object, &redo);
		UnlockHirarchy();
	}
	EndInvalidate();
	if (changed) {
		AddUndoItem(new QVUndoLayerMessage(object, undo, redo,
			"Composite Method"), true);
	}
	return changed;
}


// Takes each object of the list (or its dedicated cache layer) out of the
// tree, one undo step each, the last one closing the group.
void
QVViewerLayer::_RemoveObjects(QVList<QVObjectLayer*>* work)
{
	QVUndoItem* last = nullptr;
	for (int32 i = 0; i < work->CountItems(); i++) {
		QVObjectLayer* object = work->ItemAt(i);
		// Drops the selection first, so that an object brought back by Undo does not return as
		// selected.
		object->SetObjectMode(1, true);
		QVLayer* parent = object->Parent();
		QVLayer* removed = object;
		// A parent that is no user layer and holds just this object goes with it, so no empty
		// cache layer stays behind. With two objects of one cache layer in the list, the first is
		// taken out alone; the second is then the only child, and the cache layer leaves with it.
		if (parent != nullptr && !parent->InheritsFrom("QVUserLayer")
			&& parent->CountChildren() == 1 && parent->Parent() != nullptr) {
			removed = parent;
			parent = parent->Parent();
		}
		if (parent == nullptr)
			continue;
		int32 position = parent->IndexOfChild(removed);
		if (parent->RemoveChild(removed, true)) {
			last = new QVUndoDeleteObject(removed, parent, position);
			// Added with false, the item leaves the step open for the next removal; the final item
			// is marked as terminator after the loop, so one Undo brings the whole group back.
			AddUndoItem(last, false);
		}
	}
	if (last != nullptr)
		last->SetTerminator();
}


// Deletes one object, provided it is unlocked and lies in the layer being edited; otherwise it
// returns false with nothing changed. Its only child-bearing cache layer is handled as in
// _RemoveObjects, but the undo step is closed at once.
bool
QVViewerLayer::DeleteObject(QVObjectLayer* object, bool notify)
{
	if (object == nullptr || fCurrentUserLayer == nullptr)
		return false;
	int32 position = -1;
	uint32 id = 0;
	{
		CommandFrame frame(this, false);
		if (!frame.Locked())
			return false;
		if (object->IsLocked()
			|| !fCurrentUserLayer->HirarchyHasItem(object, fCurrentUserLayer)) {
			return false;
		}
		QVEnvelopManager* manager = frame.Manager();
		// Taken after the last early return, so that no path leaves the manager locked, and
		// released before the frame closes and turns redraws on.
		if (manager != nullptr)
			manager->Lock();
		id = uint32(object->ID());
		object->SetObjectMode(1, true);
		QVLayer* parent = object->Parent();
		QVLayer* removed = object;
		if (!parent->InheritsFrom("QVUserLayer") && parent->CountChildren() == 1
			&& parent->Parent() != nullptr) {
			removed = parent;
			parent = parent->Parent();
		}
		// This is the index in the parent the removal really happens in, which is the user layer
		// when a cache layer goes along. The "index" of the notice carries the same number.
		position = parent->IndexOfChild(removed);
		if (parent->RemoveChild(removed, true))
			AddUndoItem(new QVUndoDeleteObject(removed, parent, position), true);
		if (manager != nullptr)
			manager->Unlock();
	}
	if (QVEnvelopManager* manager = EnvelopManager())
		manager->ObjectRemoved(id);
	if (notify) {
		QVMessage notice('oREM');
		notice.AddInt32("index", position);
		BroadcastMessage(&notice);
	}
	_Notify('lUTN');
	return true;
}


// Deletes those objects of the list that are unlocked and lie in the current user layer. The list
// is changed: an entry taken up for deletion is removed from it, so what remains afterwards is
// what was not deleted. The return value counts the entries taken up.
int32
QVViewerLayer::DeleteObject(QVList<QVObjectLayer*>* objects, bool notify)
{
	if (objects == nullptr)
		return 0;
	QVList<QVObjectLayer*> work(nullptr);
	std::vector<uint32> ids;
	{
		CommandFrame frame(this, false);
		if (!frame.Locked())
			return 0;
		QVEnvelopManager* manager = frame.Manager();
		if (manager != nullptr)
			manager->Lock();
		if (fCurrentUserLayer != nullptr) {
			QVLayer* layer = fCurrentUserLayer;
			// The tree is walked instead of the list, so objects are handled in tree order and a
			// list entry is used only once the walk has met it. Removal waits until the walk is
			// over, because the walk steps on from the layer it has reached.
			while ((layer = layer->IterateHirarchyToNext("QVObjectLayer",
					fCurrentUserLayer)) != nullptr) {
				QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
				int32 index = objects->IndexOf(object);
				if (index < 0 || object->IsLocked())
					continue;
				objects->RemoveItem(index);
				work.AddItem(object);
			}
		}
		// The IDs are noted while the objects are still in the tree; the manager is told of them
		// one by one after the frame has closed.
		for (int32 i = 0; i < work.CountItems(); i++)
			ids.push_back(uint32(work.ItemAt(i)->ID()));
		_RemoveObjects(&work);
		if (manager != nullptr)
			manager->Unlock();
	}
	if (QVEnvelopManager* manager = EnvelopManager()) {
		for (uint32 id : ids)
			manager->ObjectRemoved(id);
	}
	if (notify)
		_Notify('oREM');
	_Notify('lUTN');
	return work.CountItems();
}


void
QVViewerLayer::DeleteSelectedObject(int32 viewer)
{
	std::vector<uint32> ids;
	{
		CommandFrame frame(this, false);
		if (!frame.Locked())
			return;
		QVEnvelopManager* manager = frame.Manager();
		if (manager != nullptr)
			manager->Lock();
		QVList<QVObjectLayer*> work(nullptr);
		if (fCurrentUserLayer != nullptr) {
			QVLayer* layer = fCurrentUserLayer;
			while ((layer = layer->IterateHirarchyToNext("QVObjectLayer",
					fCurrentUserLayer)) != nullptr) {
				QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
				// Selection is kept per view, so the mode is asked for the given one. Hidden
				// objects are passed over even when selected, so the command does not remove what
				// the user cannot see.
				if ((uint32(object->ObjectMode(viewer)) & kSelectedModes) != 0
					&& !object->IsHidden()) {
					work.AddItem(object);
				}
			}
		}
		for (int32 i = 0; i < work.CountItems(); i++)
			ids.push_back(uint32(work.ItemAt(i)->ID()));
		_RemoveObjects(&work);
		if (manager != nullptr)
			manager->Unlock();
	}
	if (QVEnvelopManager* manager = EnvelopManager()) {
		for (uint32 id : ids)
			manager->ObjectRemoved(id);
	}
	_Notify('oREM');
}


// Replaces an object by a bitmap of how it is composed in the given view. Bitmap objects are
// refused, as they are images already.
void
QVViewerLayer::FlattenObject(QVObjectLayer* object, int32 viewer, int32 newID)
{
	if (object == nullptr || object->InheritsFrom("QVBitmapLayer"))
		return;
	CommandFrame frame(this, true);
	if (!frame.Locked() || !HirarchyHasItem(object, this))
		return;
	QVLayer* user = object->UserLayer();
	if (user == nullptr)
		return;
	// Composition depends on the view set in the root, so it is switched here and put back on the
	// last line. A return added in between would have to restore it too.
	int32 saved = fViewerID;
	fViewerID = viewer;
	QVCacheLayer* dedicated = object->DedicatedParent();
	// An object with a dedicated cache layer is composed and replaced through that layer;
	// otherwise the cache layer would be left around the new image.
	QVLayer* source = dedicated != nullptr
		? static_cast<QVLayer*>(dedicated) : object;
	QVRect<int32> area = source->RealFrame();
	QVBitmap composed(nullptr, QV_RGBA_COLOR_SPACE);
	// With an empty frame nothing is composed, and the image object is made from a bitmap without
	// a frame.
	if (area.IsValid()) {
		composed.AddFrame(area);
		if (dedicated != nullptr)
			dedicated->TouchLayer(true);
		source->ComposeLayer(&composed, area);
	}
	char name[256];
	object->GetFullName(name, sizeof(name));
	QVBitmapLayer* image = new QVBitmapLayer(newID, &composed, name);
	QVLayer* parent = source->Parent();
	int32 position = parent->IndexOfChild(source);
	// The image takes the index of the source before the source leaves: with the source at 2, the
	// image goes in at 2, pushes it to 3, and stays at 2 once it is removed. The stacking order is
	// unchanged.
	parent->AddChild(image, position, true);
	parent->RemoveChild(source, true);
	QVMessage notice('oBLT');
	notice.AddPointer("old", object);
	notice.AddPointer("new", image);
	BroadcastMessage(&notice);
	AddUndoItem(new QVUndoFlattenObject(source, image), true);
	fViewerID = saved;
}


// Crops the first selected object the walk meets. The result is 4 when the lock is refused or
// nothing is selected, 2 when that object is not a bitmap, and otherwise what qv_crop_to_selection
// returns.
int32
QVViewerLayer::CropSelectedObject(int32 viewer)
{
	int32 saved = fViewerID;
	fViewerID = viewer;
	if (!LockHirarchy()) {
		fViewerID = saved;
		return 4;
	}
	QVObjectLayer* selected = nullptr;
	QVLayer* layer = this;
	while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", this))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
		if ((uint32(object->ObjectMode(-1)) & kSelectedModes) != 0) {
			selected = object;
			break;
		}
	}
	int32 status = 4;
	if (selected != nullptr && !selected->InheritsFrom("QVBitmapLayer"))
		status = 2;
	else if (selected != nullptr) {
		BeginInvalidate();
		status = qv_crop_to_selection(static_cast<QVBitmapLayer*>(selected),
			Selection(viewer));
		EndInvalidate();
	}
	UnlockHirarchy();
	fViewerID = saved;
	return status;
}


QVObjectLayer*
QVViewerLayer::DuplicateObject(QVObjectLayer* object, bool endsStep)
{
	// The lock comes last in the condition, so a null argument returns before it is taken and
	// there is nothing to release.
	if (object == nullptr || fDocument == nullptr || !LockHirarchy())
		return nullptr;
	QVLayer* user = HirarchyHasItem(object, this) ? object->UserLayer() : nullptr;
	if (user == nullptr) {
		UnlockHirarchy();
		return nullptr;
	}
	QVMessage archive(uint32(0));
	object->Archive(&archive, false);
	archive.ReplaceInt32("QVL:ID", int32(fDocument->GetUniqueID()));
	QVObjectLayer* copy = dynamic_cast<QVObjectLayer*>(
		UnarchiveObject(&archive, EnvelopManager()));
	if (copy != nullptr) {
		const char* name = name_or_unnamed(object->Name());
		// Numbers are compared over the whole tree, not just the object's own layer, so copies of
		// one name in different layers do not share a number.
		int32 number = 0;
		QVLayer* layer = this;
		while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", this))
				!= nullptr) {
			QVObjectLayer* other = static_cast<QVObjectLayer*>(layer);
			if (strcmp(name_or_unnamed(other->Name()), name) == 0
				&& other->CopyNumber() > number) {
				number = other->CopyNumber();
			}
		}
		copy->SetCopyNumber(number + 1);
		{
			CommandFrame frame(this, false);
			// For an object inside a cache layer, the copy goes above that cache layer and not
			// into it: with the cache layer at index 1 of the user layer, the copy lands at 2.
			int32 position = object->Parent() == user
				? user->IndexOfChild(object) : user->IndexOfChild(object->Parent());
			user->AddChild(copy, position + 1, true);
		}
		// The copy lies a little down and right of its original, as a
		// paste does, so that it shows, or up and left where the canvas
		// ends.
		copy->MoveBoundingBoxBy(duplicate_offset(copy->BoundingBox(),
			fDocument->CanvasFrame()), true);
		AddUndoItem(new QVUndoCreateObject(copy), endsStep);
		if (QVEnvelopManager* manager = EnvelopManager())
			manager->ObjectAdded(uint32(copy->ID()));
	}
	UnlockHirarchy();
	return copy;
}


void
QVViewerLayer::DuplicateSelectedObject(int32 viewer)
{
	if (!LockHirarchy())
		return;
	// The selected objects are gathered before the first copy is made, since each copy joins the
	// same tree and the walk could otherwise come upon it.
	QVList<QVObjectLayer*> selected(nullptr);
	QVLayer* layer = this;
	while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", this))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
		if ((uint32(object->ObjectMode(viewer)) & kSelectedModes) != 0)
			selected.AddItem(object);
	}
	// The copies are one step of Undo.
	BeginInvalidate();
	const int32 count = selected.CountItems();
	for (int32 i = 0; i < count; i++)
		DuplicateObject(selected.ItemAt(i), i == count - 1);
	EndInvalidate();
	UnlockHirarchy();
	_Notify('oBLT');
}


void
QVViewerLayer::DeselectAll(int32 viewer)
{
	if (!LockHirarchy())
		return;
	BeginInvalidate();
	int32 saved = fViewerID;
	fViewerID = viewer;
	// With a window the event manager does the deselecting; without one, the selected objects are
	// set to mode 1 here and the others are not touched.
	if (QVEventManager* events = events_of(this, viewer))
		events->UnselectAllChildren(this, nullptr);
	else {
		QVLayer* layer = this;
		while ((layer = layer->IterateHirarchyToNext("QVObjectLayer", this))
				!= nullptr) {
			QVObjectLayer* object = static_cast<QVObjectLayer*>(layer);
			if ((uint32(object->ObjectMode(-1)) & kSelectedModes) != 0)
				object->SetObjectMode(1, false);
		}
	}
	fViewerID = saved;
	EndInvalidate();
	UnlockHirarchy();
}


void
QVViewerLayer::SelectAll(int32 viewer, QVUserLayer* layer)
{
	if (!LockHirarchy())
		return;
	BeginInvalidate();
	// Clears the old selection first, also outside the chosen layer. The call takes the lock and a
	// batch of its own inside those held here, and restores fViewerID before it is saved below.
	DeselectAll(viewer);
	int32 saved = fViewerID;
	fViewerID = viewer;
	QVLayer* top = layer != nullptr ? layer : fCurrentUserLayer;
	// The layer may have left the tree in the meantime, so it is looked up before anything below
	// it is selected.
	if (top != nullptr && (top == this || HirarchyHasItem(top, this))) {
		QVLayer* walk = top;
		while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", top))
				!= nullptr) {
			static_cast<QVObjectLayer*>(walk)->SetObjectMode(8, false);
		}
	}
	EndInvalidate();
	fViewerID = saved;
	// Called once after the loop, not per object, and still under the lock so that the tree
	// matches the count.
	if (QVEventManager* events = events_of(this, viewer))
		events->SetCountSelectedObject();
	UnlockHirarchy();
}


// Delivers a message to a layer of this tree, with the tree lock held until the receiver is done.
// True means that the target was found, not that it acted on the message; the root itself is
// refused as a target.
bool
QVViewerLayer::SendMessage(QVLayer* target, QVMessage* message)
{
	if (target == nullptr || message == nullptr || target == this
		|| !LockHirarchy()) {
		return false;
	}
	bool found = HirarchyHasItem(target, this);
	if (found)
		target->MessageReceived(message);
	UnlockHirarchy();
	return found;
}
