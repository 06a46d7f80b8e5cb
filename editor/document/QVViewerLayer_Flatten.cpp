// Flattening user layers: the layers a command names are composed, as the
// given view shows them (effects, filters, merge mode and opacity
// included), into one transparent bitmap over the union of their real
// frames; a new user layer holding one image object of that bitmap takes
// the place of the lowest of them, and the old layers leave the tree for
// the undo step, which puts them back.
#include "QVViewerLayer.h"

#include <memory>
#include <vector>

#include "QVBitmap.h"
#include "QVBitmapLayer.h"
#include "QVLayerUndo.h"
#include "QVMessage.h"
#include "QVTreeEdit.h"
#include "QVUserLayer.h"

namespace {

enum FlattenKind {
	kFlattenAlone,
	kFlattenUp,
	kFlattenDown,
	kFlattenToTop,
	kFlattenToBottom,
	kFlattenImage,
	kFlattenVisible
};

const char*
step_name(FlattenKind kind)
{
	switch (kind) {
		case kFlattenAlone:
			return "Flatten layer";
		case kFlattenUp:
			return "Flatten Up";
		case kFlattenDown:
			return "Flatten Down";
		case kFlattenToTop:
			return "Flatten To Top";
		case kFlattenToBottom:
			return "Flatten To Bottom";
		case kFlattenImage:
			return "Flatten Image";
		case kFlattenVisible:
			return "Flatten Visible";
	}
	return "Flatten";
}


// The index of the layer among the root's children, read under the tree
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


void
flatten(QVViewerLayer* root, FlattenKind kind, QVUserLayer* layer,
	int32 viewer, int32 imageID)
{
	const bool whole = kind == kFlattenImage || kind == kFlattenVisible;
	if (!whole) {
		int32 index = index_in_root(root, layer);
		if (index < 0)
			return;
		// Nothing above or below: the layer is flattened alone.
		int32 last = root->CountChildren() - 1;
		if ((kind == kFlattenUp || kind == kFlattenToTop) && index == last)
			kind = kFlattenAlone;
		if ((kind == kFlattenDown || kind == kFlattenToBottom) && index == 0)
			kind = kFlattenAlone;
	}

	QVTreeEdit edit(root, true);
	if (!edit.Locked())
		return;

	// The layers replaced, bottom first, which is also the order in which
	// they are composed.
	std::vector<QVLayer*> taken;
	const int32 count = root->CountChildren();
	const int32 index = whole ? 0 : root->IndexOfChild(layer);
	if (index < 0)
		return;
	switch (kind) {
		case kFlattenAlone:
			taken.push_back(layer);
			break;
		case kFlattenUp:
		case kFlattenDown:
		{
			QVLayer* other = root->ChildAt(kind == kFlattenUp
				? index + 1 : index - 1);
			if (other == nullptr || !other->InheritsFrom("QVUserLayer")) {
				root->BroadcastMessage('lBLT');
				return;
			}
			if (kind == kFlattenUp) {
				taken.push_back(layer);
				taken.push_back(other);
			} else {
				taken.push_back(other);
				taken.push_back(layer);
			}
			break;
		}
		case kFlattenToTop:
			for (int32 i = index; i < count; i++)
				taken.push_back(root->ChildAt(i));
			break;
		case kFlattenToBottom:
			for (int32 i = 0; i <= index; i++)
				taken.push_back(root->ChildAt(i));
			break;
		case kFlattenImage:
		case kFlattenVisible:
			for (int32 i = 0; i < count; i++)
				taken.push_back(root->ChildAt(i));
			break;
	}

	QVRect<int32> area = qv_empty_rect();
	if (whole)
		area = root->RealFrame();
	else {
		for (QVLayer* each : taken)
			area = qv_frame_union(area, each->RealFrame());
	}

	// Everything is composed and made before the tree changes, so that a
	// failure on the way leaves the document as it was.
	QVBitmap bitmap(nullptr, QV_RGBA_COLOR_SPACE);
	if (area.IsValid()) {
		bitmap.AddFrame(area);
		QVViewerSwitch view(root, viewer);
		for (QVLayer* each : taken) {
			each->TouchLayer(true);
			QVUserLayer* user = dynamic_cast<QVUserLayer*>(each);
			if (user != nullptr && kind != kFlattenVisible)
				user->ForceComposeLayer(&bitmap, area);
			else
				each->ComposeLayer(&bitmap, area);
		}
	}
	std::unique_ptr<QVBitmapLayer> image(new QVBitmapLayer(imageID, &bitmap,
		"flattened layer"));
	std::unique_ptr<QVUserLayer> fresh(whole
		? new QVUserLayer(int32(root->GetUniqueID()), "Flattened Image")
		: new QVUserLayer(layer->ID(), layer->Name()));
	std::unique_ptr<QVUndoFlattenLayer> step;
	if (kind == kFlattenAlone)
		step.reset(new QVUndoFlattenLayer(layer, fresh.get(), step_name(kind)));
	else {
		QVList<QVLayer*> list(nullptr, 16);
		for (QVLayer* each : taken)
			list.AddItem(each);
		step.reset(new QVUndoFlattenLayer(list, fresh.get(), step_name(kind)));
	}

	int32 position = taken.empty() ? 0 : root->IndexOfChild(taken.front());
	if (!root->AddChild(fresh.get(), position, true))
		return;
	QVUserLayer* added = fresh.release();
	for (QVLayer* each : taken)
		root->RemoveChild(each, true);
	added->AddChild(image.release(), true);
	root->AddUndoItem(step.release(), true);
	added->SelectUserLayer(true, kQVAllViews);

	// The layer being edited now belongs to the undo step: editing goes on
	// in the new layer.
	for (QVLayer* each : taken) {
		if (each == root->CurrentUserLayer())
			root->SetCurrentUserLayer(added);
	}

	if (kind == kFlattenAlone) {
		QVMessage notice('lBLT');
		notice.AddPointer("old", layer);
		notice.AddPointer("new", added);
		root->BroadcastMessage(&notice);
	} else
		root->BroadcastMessage('lBLT');
}

} // namespace


void
QVViewerLayer::FlattenLayer(QVUserLayer* layer, int32 viewer, int32 imageID)
{
	flatten(this, kFlattenAlone, layer, viewer, imageID);
}


void
QVViewerLayer::FlattenLayerUp(QVUserLayer* layer, int32 viewer, int32 imageID)
{
	flatten(this, kFlattenUp, layer, viewer, imageID);
}


void
QVViewerLayer::FlattenLayerDown(QVUserLayer* layer, int32 viewer,
	int32 imageID)
{
	flatten(this, kFlattenDown, layer, viewer, imageID);
}


void
QVViewerLayer::FlattenLayerToTop(QVUserLayer* layer, int32 viewer,
	int32 imageID)
{
	flatten(this, kFlattenToTop, layer, viewer, imageID);
}


void
QVViewerLayer::FlattenLayerToBottom(QVUserLayer* layer, int32 viewer,
	int32 imageID)
{
	flatten(this, kFlattenToBottom, layer, viewer, imageID);
}


void
QVViewerLayer::FlattenImage(int32 viewer, int32 imageID)
{
	flatten(this, kFlattenImage, nullptr, viewer, imageID);
}


void
QVViewerLayer::FlattenVisible(int32 viewer, int32 imageID)
{
	flatten(this, kFlattenVisible, nullptr, viewer, imageID);
}
