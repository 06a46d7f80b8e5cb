// The undo steps of user layers.
#include "QVLayerUndo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QVKeyFrame.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "private/EnvelopKeys.h"
#include "private/UndoSteps.h"

namespace {

void
layers_changed(QVUndoFrame& frame, QVLayer* from)
{
	QVMessage notice('lBLT');
	frame.Notify(from, &notice);
}

// Puts a user layer back at its place in the tree. The frame of the step
// suspends the Animation window's notices and rebuilds its rows at the end,
// with the layer's envelopes or without them.
void
put_back(QVUndoFrame& frame, QVUserLayer* layer, int32 index)
{
	undo_steps::add_at(frame.Root(), layer, index);
	layers_changed(frame, layer);
}

// Takes a user layer out of the tree; the step keeps it.
void
take_out(QVUndoFrame& frame, QVUserLayer* layer)
{
	frame.Root()->RemoveChild(layer, true);
	layers_changed(frame, layer);
}

// Copies of the visibility keys of an object.
undo_keys::Keys
visibility_keys(QVObjectLayer* object)
{
	return undo_keys::copy_of(object->HiddenEnvelop());
}

// Gives an object's visibility the keys `keys` (copied) and no other.
void
set_visibility_keys(QVObjectLayer* object, const undo_keys::Keys& keys)
{
	undo_keys::restore(object->HiddenEnvelop(), keys);
}

} // namespace


UndoMergeSuperData::UndoMergeSuperData(const UndoMergeSuperData& other)
	:
	layer(other.layer),
	merged(other.merged),
	children(UndoMergeData(), 16)
{
	for (int32 i = 0; i < other.children.CountItems(); i++)
		children.AddItem(other.children.ItemAt(i));
}


UndoMergeSuperData&
UndoMergeSuperData::operator=(const UndoMergeSuperData& other)
{
	if (this == &other)
		return *this;
	layer = other.layer;
	merged = other.merged;
	children.MakeEmpty();
	for (int32 i = 0; i < other.children.CountItems(); i++)
		children.AddItem(other.children.ItemAt(i));
	return *this;
}


// #pragma mark - QVUndoCreateLayer


QVUndoCreateLayer::QVUndoCreateLayer(QVUserLayer* layer, int32 index)
	:
	fLayer(layer),
	fIndex(index),
	fUndone(false),
	fName(undo_steps::step_name("%s", layer != nullptr ? layer->Name() : nullptr))
{
}


QVUndoCreateLayer::~QVUndoCreateLayer()
{
	if (fUndone)
		delete fLayer;
	free(fName);
}


void
QVUndoCreateLayer::Undo()
{
	if (fUndone || fLayer == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	take_out(frame, fLayer);
	fUndone = true;
}


void
QVUndoCreateLayer::Redo()
{
	if (!fUndone || fLayer == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	put_back(frame, fLayer, fIndex);
	fUndone = false;
}


// #pragma mark - QVUndoDeleteLayer


QVUndoDeleteLayer::QVUndoDeleteLayer(QVUserLayer* layer, int32 index)
	:
	fLayer(layer),
	fIndex(index),
	fUndone(false),
	fName(undo_steps::step_name("Delete %s", layer != nullptr ? layer->Name() : nullptr))
{
}


QVUndoDeleteLayer::~QVUndoDeleteLayer()
{
	if (!fUndone)
		delete fLayer;
	free(fName);
}


void
QVUndoDeleteLayer::Undo()
{
	if (fUndone || fLayer == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	put_back(frame, fLayer, fIndex);
	fUndone = true;
}


void
QVUndoDeleteLayer::Redo()
{
	if (!fUndone || fLayer == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	take_out(frame, fLayer);
	fUndone = false;
}


// #pragma mark - QVUndoMoveLayer


QVUndoMoveLayer::QVUndoMoveLayer(QVUserLayer* layer, QVViewerLayer* root,
	int32 from)
	:
	QVUndoMoveChild(layer, root, from,
		undo_steps::step_name("Move %s", layer != nullptr ? layer->Name() : nullptr))
{
}


void
QVUndoMoveLayer::Moved(QVUndoFrame& frame)
{
	// Without the old and new layers the notice has the Layers panel list
	// the layers again, in their new order.
	layers_changed(frame, fChild);
}


// #pragma mark - QVUndoFlattenLayer


QVUndoFlattenLayer::QVUndoFlattenLayer(QVList<QVLayer*> layers,
	QVLayer* flattened, const char* name)
	:
	fLayers(nullptr, 16),
	fFlattened(flattened),
	fUndone(false),
	fName(undo_steps::step_name("%s", name))
{
	for (int32 i = 0; i < layers.CountItems(); i++)
		fLayers.AddItem(layers.ItemAt(i));
}


QVUndoFlattenLayer::QVUndoFlattenLayer(QVLayer* layer, QVLayer* flattened,
	const char* name)
	:
	fLayers(nullptr, 16),
	fFlattened(flattened),
	fUndone(false),
	fName(undo_steps::step_name("%s", name))
{
	fLayers.AddItem(layer);
}


QVUndoFlattenLayer::~QVUndoFlattenLayer()
{
	if (fUndone)
		delete fFlattened;
	else {
		while (fLayers.CountItems() > 0)
			delete fLayers.RemoveItem(int32(0));
	}
	free(fName);
}


void
QVUndoFlattenLayer::Undo()
{
	if (fUndone || fFlattened == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	QVViewerLayer* root = frame.Root();
	if (root->CountChildren() == 1) {
		root->RemoveChild(fFlattened, true);
		for (int32 i = 0; i < fLayers.CountItems(); i++) {
			if (fLayers.ItemAt(i) != nullptr)
				root->AddChild(fLayers.ItemAt(i), true);
		}
	} else {
		int32 position = root->IndexOfChild(fFlattened);
		root->RemoveChild(fFlattened, true);
		for (int32 i = 0; i < fLayers.CountItems(); i++) {
			if (fLayers.ItemAt(i) != nullptr)
				undo_steps::add_at(root, fLayers.ItemAt(i), position + i);
		}
	}
	fUndone = true;
	layers_changed(frame, nullptr);
}


void
QVUndoFlattenLayer::Redo()
{
	if (!fUndone || fFlattened == nullptr)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	QVViewerLayer* root = frame.Root();
	if (root->CountChildren() == fLayers.CountItems()) {
		while (root->CountChildren() > 0)
			root->RemoveChild(int32(0), true);
		root->AddChild(fFlattened, true);
	} else {
		int32 position = root->IndexOfChild(fLayers.ItemAt(0));
		for (int32 i = 0; i < fLayers.CountItems(); i++) {
			if (fLayers.ItemAt(i) != nullptr)
				root->RemoveChild(fLayers.ItemAt(i), true);
		}
		undo_steps::add_at(root, fFlattened, position);
	}
	fUndone = false;
	layers_changed(frame, nullptr);
}


// #pragma mark - QVUndoMergeLayer


QVUndoMergeLayer::QVUndoMergeLayer(QVLayer* layer, int32 index,
	QVList<UndoMergeData> children, const char* name)
	:
	fRecords(UndoMergeSuperData(), 16),
	fIndex(index),
	fTarget(nullptr),
	fUndone(false),
	fName(undo_steps::step_name("%s", name))
{
	UndoMergeSuperData record;
	record.layer = layer;
	record.merged = true;
	for (int32 i = 0; i < children.CountItems(); i++)
		record.children.AddItem(children.ItemAt(i));
	fRecords.AddItem(record);
}


QVUndoMergeLayer::QVUndoMergeLayer(int32 index,
	QVList<UndoMergeSuperData> records, const char* name)
	:
	fRecords(UndoMergeSuperData(), 16),
	fIndex(index),
	fTarget(nullptr),
	fUndone(false),
	fName(undo_steps::step_name("%s", name))
{
	for (int32 i = 0; i < records.CountItems(); i++)
		fRecords.AddItem(records.ItemAt(i));
}


void
QVUndoMergeLayer::SetShownTarget(QVUserLayer* target,
	const std::vector<int32>& views)
{
	fShownTarget = target;
	fShownViews = target != nullptr ? views : std::vector<int32>();
}


void
QVUndoMergeLayer::KeepVisibility(QVObjectLayer* object)
{
	if (object != nullptr)
		fVisibility.push_back(Visibility{object, visibility_keys(object), Keys()});
}


QVUndoMergeLayer::~QVUndoMergeLayer()
{
	if (!fUndone) {
		for (int32 i = 0; i < fRecords.CountItems(); i++)
			delete fRecords.ItemAt(i).layer;
	}
	free(fName);
}


void
QVUndoMergeLayer::Undo()
{
	if (fUndone)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	QVViewerLayer* root = frame.Root();
	fMergedHidden.clear();
	// The keys as the merge left them, for Redo, before the objects are
	// shown again.
	for (Visibility& kept : fVisibility)
		kept.after = visibility_keys(kept.object);
	for (int32 k = 0; k < fRecords.CountItems(); k++) {
		UndoMergeSuperData record = fRecords.ItemAt(k);
		if (record.layer == nullptr)
			continue;
		undo_steps::add_at(root, record.layer, fIndex + k);
		if (!record.merged)
			continue;
		for (int32 i = 0; i < record.children.CountItems(); i++) {
			UndoMergeData entry = record.children.ItemAt(i);
			if (entry.layer == nullptr) {
				fMergedHidden.push_back(false);
				continue;
			}
			// How the merge left it, for Redo.
			fMergedHidden.push_back(entry.layer->IsHidden());
			if (fTarget == nullptr)
				fTarget = entry.layer->Parent();
			if (fTarget != nullptr)
				fTarget->RemoveChild(entry.layer, true);
			record.layer->AddChild(entry.layer, true);
			// Hiding writes a key of the object's visibility at the current
			// frame: an object the merge did not hide is left alone, or its
			// animation would gain a key it never had.
			if (entry.layer->IsHidden() != entry.hidden)
				entry.layer->Hide(entry.hidden);
		}
	}
	for (const Visibility& kept : fVisibility)
		set_visibility_keys(kept.object, kept.before);
	for (int32 view : fShownViews)
		fShownTarget->HideUserLayer(view);
	fUndone = true;
	layers_changed(frame, nullptr);
}


void
QVUndoMergeLayer::Redo()
{
	if (!fUndone)
		return;
	QVUndoFrame frame(this, true, true);
	if (!frame.Valid())
		return;
	QVViewerLayer* root = frame.Root();
	int32 n = 0;
	size_t entry = 0;
	for (int32 k = 0; k < fRecords.CountItems(); k++) {
		UndoMergeSuperData record = fRecords.ItemAt(k);
		if (record.layer == nullptr)
			continue;
		int32 layerIndex = root->IndexOfChild(record.layer);
		int32 targetIndex = fTarget != nullptr ? root->IndexOfChild(fTarget) : -1;
		root->RemoveChild(record.layer, true);
		if (!record.merged || fTarget == nullptr)
			continue;
		for (int32 i = 0; i < record.children.CountItems(); i++, entry++) {
			QVLayer* child = record.children.ItemAt(i).layer;
			if (child == nullptr)
				continue;
			record.layer->RemoveChild(child, true);
			if (layerIndex < targetIndex)
				undo_steps::add_at(fTarget, child, n++);
			else
				fTarget->AddChild(child, true);
			// Hidden as the merge left it (the objects of a layer hidden in
			// the merge's view), whatever view is current now.
			if (entry < fMergedHidden.size()
				&& child->IsHidden() != fMergedHidden[entry]) {
				child->Hide(fMergedHidden[entry]);
			}
		}
	}
	for (const Visibility& kept : fVisibility)
		set_visibility_keys(kept.object, kept.after);
	for (int32 view : fShownViews)
		fShownTarget->ShowUserLayer(view);
	fUndone = false;
	layers_changed(frame, nullptr);
}
