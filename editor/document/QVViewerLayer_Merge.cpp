// Merging user layers: the objects of other user layers are moved, as they
// are (nothing copied, archived or drawn), into a target user layer, and
// the emptied layers leave the tree for the undo steps, which put the
// layers and the objects back in their former order.
#include "QVViewerLayer.h"

#include <memory>
#include <vector>

#include "QVLayerUndo.h"
#include "QVObjectLayer.h"
#include "QVTreeEdit.h"
#include "QVUserLayer.h"

namespace {

// Moves the child at `from` of `source` into `target`, at `to` or on top
// (-1), and answers its record (the hidden flag it had in its layer), or a
// record without layer when nothing moved.
UndoMergeData
move_child(QVLayer* source, int32 from, QVLayer* target, int32 to)
{
	QVLayer* child = source->RemoveChild(from, true);
	if (child == nullptr)
		return UndoMergeData(nullptr, false);
	UndoMergeData record(child, child->IsHidden());
	bool added = to < 0 ? target->AddChild(child, true)
		: target->AddChild(child, to, true);
	if (!added) {
		source->AddChild(child, from, true);
		return UndoMergeData(nullptr, false);
	}
	return record;
}


// Every object of `source`, bottom first, appended on top of `target`;
// the records are appended bottom first.
void
move_up(QVLayer* source, QVLayer* target, QVList<UndoMergeData>* records)
{
	while (source->CountChildren() > 0) {
		UndoMergeData record = move_child(source, 0, target, -1);
		if (record.layer == nullptr)
			break;
		records->AddItem(record);
	}
}


// Every object of `source`, top first, inserted at `at` in `target`, so
// that they keep their order under what stood there; the records end
// bottom first. Answers how many moved.
int32
move_down(QVLayer* source, QVLayer* target, int32 at,
	QVList<UndoMergeData>* records)
{
	int32 moved = 0;
	for (int32 i = source->CountChildren() - 1; i >= 0; i--) {
		UndoMergeData record = move_child(source, i, target, at);
		if (record.layer == nullptr)
			break;
		records->AddItem(record, 0);
		moved++;
	}
	return moved;
}


UndoMergeSuperData
layer_record(QVLayer* layer, bool merged, const QVList<UndoMergeData>& children)
{
	UndoMergeSuperData record;
	record.layer = layer;
	record.merged = merged;
	for (int32 i = 0; i < children.CountItems(); i++)
		record.children.AddItem(children.ItemAt(i));
	return record;
}


// The index of the target among the root's children, read under the tree
// lock; -1 when it is not one of them or the lock is refused.
int32
index_in_root(QVViewerLayer* root, QVUserLayer* layer)
{
	if (layer == nullptr || !root->LockHirarchy())
		return -1;
	int32 index = root->IndexOfChild(layer);
	root->UnlockHirarchy();
	return index;
}


// A layer that left the tree can no longer be the one being edited.
void
keep_current(QVViewerLayer* root, QVUserLayer* target)
{
	QVUserLayer* current = root->CurrentUserLayer();
	if (current != nullptr && root->IndexOfChild(current) < 0)
		root->SetCurrentUserLayer(target);
}


enum NeighbourKind {
	kMergeUp,
	kMergeDown,
	kMergeToTop,
	kMergeToBottom
};


void
merge_neighbours(QVViewerLayer* root, NeighbourKind kind, QVUserLayer* target,
	int32 viewer)
{
	const bool upwards = kind == kMergeUp || kind == kMergeToTop;
	int32 index = index_in_root(root, target);
	if (index < 0)
		return;
	// Nothing above or below: nothing at all happens.
	if (upwards ? index == root->CountChildren() - 1 : index == 0)
		return;

	QVTreeEdit edit(root, true);
	if (!edit.Locked())
		return;
	index = root->IndexOfChild(target);
	if (index < 0)
		return;

	QVList<UndoMergeSuperData> layers(UndoMergeSuperData(), 16);
	QVUndoMergeLayer* step = nullptr;
	// The objects of sources hidden in the view, hidden once the step is
	// made, so that it keeps their visibility from before.
	std::vector<QVLayer*> toHide;
	const bool repeat = kind == kMergeToTop || kind == kMergeToBottom;
	do {
		int32 at = root->IndexOfChild(target);
		QVLayer* source = root->ChildAt(upwards ? at + 1 : at - 1);
		if (source == nullptr)
			break;
		int32 sourceIndex = root->IndexOfChild(source);
		bool hide = source->IsUserLayerHidden(viewer);
		QVList<UndoMergeData> objects(UndoMergeData(), 16);
		if (upwards)
			move_up(source, target, &objects);
		else
			move_down(source, target, 0, &objects);
		for (int32 i = 0; hide && i < objects.CountItems(); i++)
			toHide.push_back(objects.ItemAt(i).layer);
		root->RemoveChild(source, true);
		if (kind == kMergeUp)
			step = new QVUndoMergeLayer(source, sourceIndex, objects, "Merge Up");
		else if (kind == kMergeDown) {
			step = new QVUndoMergeLayer(source, sourceIndex, objects,
				"Merge Down");
		} else if (upwards)
			layers.AddItem(layer_record(source, true, objects));
		else
			layers.AddItem(layer_record(source, true, objects), 0);
	} while (repeat);

	if (kind == kMergeToTop)
		step = new QVUndoMergeLayer(index + 1, layers, "Merge To Top");
	else if (kind == kMergeToBottom)
		step = new QVUndoMergeLayer(0, layers, "Merge To Bottom");
	for (QVLayer* object : toHide) {
		if (step != nullptr)
			step->KeepVisibility(dynamic_cast<QVObjectLayer*>(object));
		object->Hide(true);
	}
	if (step != nullptr)
		root->AddUndoItem(step, true);
	keep_current(root, target);
	root->BroadcastMessage('lBLT');
}


// Merge Visible (`visibleOnly`) and Merge Image: every other user layer
// leaves the tree; those below the target give their objects to its
// bottom, those above to its top, and with `visibleOnly` a layer hidden in
// the view leaves with its objects. One step for the layers below, one for
// those above, undone together.
void
merge_all(QVViewerLayer* root, QVUserLayer* target, int32 viewer,
	bool visibleOnly)
{
	if (index_in_root(root, target) < 0)
		return;
	const char* name = visibleOnly ? "Merge Visible" : "Merge Image";

	QVTreeEdit edit(root, true);
	if (!edit.Locked() || root->IndexOfChild(target) < 0)
		return;

	QVList<UndoMergeSuperData> layers(UndoMergeSuperData(), 16);
	// The step of the layers below is handed over once it is known
	// whether it closes the group.
	std::unique_ptr<QVUndoMergeLayer> first;
	bool above = false;
	int32 insertAt = 0;
	int32 j = 0;
	while (j < root->CountChildren()) {
		QVLayer* layer = root->ChildAt(j);
		if (layer == target) {
			above = true;
			j++;
			if (layers.CountItems() > 0) {
				first.reset(new QVUndoMergeLayer(0, layers, name));
				layers.MakeEmpty();
			}
			continue;
		}
		QVList<UndoMergeData> objects(UndoMergeData(), 16);
		bool merged = !(visibleOnly && layer->IsUserLayerHidden(viewer));
		if (merged && above)
			move_up(layer, target, &objects);
		else if (merged)
			insertAt += move_down(layer, target, insertAt, &objects);
		if (!root->RemoveChild(layer, true))
			break;
		layers.AddItem(layer_record(layer, merged, objects));
	}
	// The target is shown in every view below; the step that closes the
	// group hides it again where it was hidden.
	std::vector<int32> shown;
	for (int32 view = 0; view < kQVViewCount; view++) {
		if (target->IsUserLayerHidden(view))
			shown.push_back(view);
	}
	if (layers.CountItems() == 0) {
		if (first != nullptr) {
			first->SetShownTarget(target, shown);
			root->AddUndoItem(first.release(), true);
		}
	} else {
		std::unique_ptr<QVUndoMergeLayer> second(new QVUndoMergeLayer(1,
			layers, name));
		second->SetShownTarget(target, shown);
		if (first != nullptr)
			root->AddUndoItem(first.release(), false);
		root->AddUndoItem(second.release(), true);
	}

	target->SelectUserLayer(true, kQVAllViews);
	keep_current(root, target);
	root->BroadcastMessage('lBLT');
}

} // namespace


void
QVViewerLayer::MergeLayerUp(QVUserLayer* layer, int32 viewer)
{
	merge_neighbours(this, kMergeUp, layer, viewer);
}


void
QVViewerLayer::MergeLayerDown(QVUserLayer* layer, int32 viewer)
{
	merge_neighbours(this, kMergeDown, layer, viewer);
}


void
QVViewerLayer::MergeLayerToTop(QVUserLayer* layer, int32 viewer)
{
	merge_neighbours(this, kMergeToTop, layer, viewer);
}


void
QVViewerLayer::MergeLayerToBottom(QVUserLayer* layer, int32 viewer)
{
	merge_neighbours(this, kMergeToBottom, layer, viewer);
}


void
QVViewerLayer::MergeVisible(QVUserLayer* layer, int32 viewer)
{
	merge_all(this, layer, viewer, true);
}


void
QVViewerLayer::MergeImage(QVUserLayer* layer, int32 viewer)
{
	merge_all(this, layer, viewer, false);
}
