// Copy, cut and paste of objects through the clipboard, and the alignment
// of the selected objects.
//
// The vector clip is the clipboard message's only field,
// "image/x-vellumix-vector-clip" of type 'MIME', with one item per copied
// object: the object's archive in flattened form, in the order in which the
// objects lie under the current user layer. What a clip holds is outside
// input (another copy of the program, an older version, a damaged
// clipboard): each item is unflattened against its own size and rebuilt by
// the layers' checked constructors, and an item that fails is skipped.
#include "QVViewerLayer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Message.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVEventManager.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVUndoEnvelop.h"
#include "QVUserLayer.h"

namespace {

const char kVectorClip[] = "image/x-vellumix-vector-clip";
const char kTextClip[] = "text/plain";
// The code of an archived platform object, and the class of a bitmap.
const uint32 kArchivedObject = 'ARCV';
const char kBitmapClass[] = "BBitmap";

bool
selected_in(QVObjectLayer* object, int32 viewer)
{
	qv_object_mode mode = object->ObjectMode(viewer);
	return mode == QV_OBJECT_SELECTED || mode == QV_OBJECT_DISTORT;
}

const char*
name_or_unnamed(const char* name)
{
	return name != nullptr ? name : "Unnamed";
}

// The clipboard's lock, released on every way out.
class ClipboardLock {
public:
	explicit ClipboardLock(BClipboard* clipboard)
		:
		fClipboard(clipboard),
		fLocked(clipboard != nullptr && clipboard->Lock())
	{
	}

	~ClipboardLock()
	{
		if (fLocked)
			fClipboard->Unlock();
	}

	bool Locked() const { return fLocked; }

private:
	BClipboard* fClipboard;
	bool fLocked;
};

// The tree lock with an invalidation batch, both closed on every way out.
class TreeBatch {
public:
	TreeBatch(QVViewerLayer* root, bool batch)
		:
		fRoot(root),
		fLocked(root->LockHirarchy()),
		fBatch(batch && fLocked)
	{
		if (fBatch)
			fRoot->BeginInvalidate();
	}

	~TreeBatch()
	{
		if (fBatch)
			fRoot->EndInvalidate();
		if (fLocked)
			fRoot->UnlockHirarchy();
	}

	bool Locked() const { return fLocked; }

private:
	QVViewerLayer* fRoot;
	bool fLocked;
	bool fBatch;
};

// The animation panel's refreshes suspended; resumed without a refresh on
// every way out.
class SuspendRedraw {
public:
	explicit SuspendRedraw(QVEnvelopManager* manager)
		:
		fManager(manager)
	{
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(false, true);
	}

	~SuspendRedraw() { Resume(); }

	void Resume()
	{
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(true, false);
		fManager = nullptr;
	}

private:
	QVEnvelopManager* fManager;
};

// The objects under `layer` selected in the view, depth first, bottom
// first.
std::vector<QVObjectLayer*>
selected_objects(QVLayer* layer, int32 viewer)
{
	std::vector<QVObjectLayer*> objects;
	QVLayer* walk = layer;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", layer))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		if (selected_in(object, viewer))
			objects.push_back(object);
	}
	return objects;
}

// Adds the object's flattened archive to the clip; false when it does not
// flatten.
bool
add_to_clip(BMessage* clip, QVObjectLayer* object)
{
	QVMessage archive(uint32(0));
	object->Archive(&archive, false);
	int32 size = archive.FlattenedSize();
	if (size <= 0)
		return false;
	std::unique_ptr<uint8[]> buffer(new uint8[size]);
	if (!archive.Flatten(buffer.get(), &size))
		return false;
	return clip->AddData(kVectorClip, B_MIME_TYPE, buffer.get(), size, false)
		== B_OK;
}

} // namespace


void
QVViewerLayer::Copy(int32 viewer, BClipboard* clipboard)
{
	BClipboard* board = clipboard != nullptr ? clipboard : be_clipboard;
	ClipboardLock clipboardLock(board);
	if (!clipboardLock.Locked())
		return;
	board->Clear();
	BMessage* clip = board->Data();
	{
		TreeBatch tree(this, false);
		if (tree.Locked() && clip != nullptr && fCurrentUserLayer != nullptr
			&& IndexOfChild(fCurrentUserLayer) >= 0) {
			for (QVObjectLayer* object
					: selected_objects(fCurrentUserLayer, viewer)) {
				add_to_clip(clip, object);
			}
		}
	}
	board->Commit();
}


void
QVViewerLayer::Cut(int32 viewer, BClipboard* clipboard)
{
	BClipboard* board = clipboard != nullptr ? clipboard : be_clipboard;
	ClipboardLock clipboardLock(board);
	if (!clipboardLock.Locked())
		return;
	board->Clear();
	BMessage* clip = board->Data();
	{
		TreeBatch tree(this, true);
		if (tree.Locked() && clip != nullptr && fCurrentUserLayer != nullptr
			&& IndexOfChild(fCurrentUserLayer) >= 0) {
			QVList<QVObjectLayer*> list(nullptr, 16);
			for (QVObjectLayer* object
					: selected_objects(fCurrentUserLayer, viewer)) {
				list.AddItem(object);
				add_to_clip(clip, object);
			}
			// Locked objects are copied but stay.
			if (list.CountItems() > 0)
				DeleteObject(&list, true);
		}
	}
	board->Commit();
}


void
QVViewerLayer::Paste(int32 viewer, QVPoint<double> offset,
	BClipboard* clipboard)
{
	BClipboard* board = clipboard != nullptr ? clipboard : be_clipboard;
	ClipboardLock clipboardLock(board);
	if (!clipboardLock.Locked())
		return;
	TreeBatch tree(this, true);
	if (!tree.Locked())
		return;
	BMessage* data = board->Data();
	if (data == nullptr)
		return;

	if (data->what == kArchivedObject) {
		const char* className = nullptr;
		if (data->FindString("class", &className) == B_OK
			&& className != nullptr && strcmp(className, kBitmapClass) == 0
			&& fDropHandler) {
			fDropHandler(viewer, data, QVPoint<double>(1, 1));
		}
		return;
	}
	// Text is never pasted as objects, even beside a vector clip.
	if (data->HasData(kTextClip, B_MIME_TYPE)
		|| !data->HasData(kVectorClip, B_MIME_TYPE)) {
		return;
	}
	// Without a layer to paste into there is nothing to do.
	QVUserLayer* layer = fCurrentUserLayer;
	if (layer == nullptr || IndexOfChild(layer) < 0)
		return;

	DeselectAll(viewer);
	QVEnvelopManager* manager = EnvelopManager();
	SuspendRedraw suspended(manager);

	// The highest copy number of each object name in the document, so that
	// each pasted object gets one more.
	std::unordered_map<std::string, int32> copies;
	QVLayer* walk = this;
	while ((walk = walk->IterateHirarchyToNext("QVObjectLayer", this))
			!= nullptr) {
		QVObjectLayer* object = static_cast<QVObjectLayer*>(walk);
		auto found = copies.emplace(name_or_unnamed(object->Name()),
			object->CopyNumber());
		if (!found.second && found.first->second < object->CopyNumber())
			found.first->second = object->CopyNumber();
	}

	std::vector<uint32> added;
	// Each step is handed over when the next one exists, so that the last
	// one can close the group as it is handed over.
	std::unique_ptr<QVUndoCreateObject> pending;
	const void* bytes = nullptr;
	ssize_t size = 0;
	for (int32 i = 0; data->FindData(kVectorClip, B_MIME_TYPE, i, &bytes,
			&size) == B_OK; i++) {
		if (bytes == nullptr || size <= 0 || size > INT32_MAX)
			continue;
		QVMessage archive(uint32(0));
		if (!archive.Unflatten(bytes, int32(size)))
			continue;
		int32 id = int32(GetUniqueID());
		if (!archive.ReplaceInt32("QVL:ID", id)) {
			archive.RemoveName("QVL:ID");
			archive.AddInt32("QVL:ID", id);
		}
		QVLayer* built = UnarchiveObject(&archive, manager);
		QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(built);
		if (object == nullptr) {
			delete built;
			continue;
		}
		auto found = copies.emplace(name_or_unnamed(object->Name()), -1);
		int32 copy = found.first->second + 1;
		object->SetCopyNumber(copy);
		if (!layer->AddChild(object, true)) {
			delete object;
			continue;
		}
		found.first->second = copy;
		added.push_back(uint32(object->ID()));
		object->MoveBoundingBoxBy(offset, true);
		if (pending != nullptr)
			AddUndoItem(pending.release(), false);
		pending.reset(new QVUndoCreateObject(object));
		QVMessage notice('oADD');
		notice.AddPointer("Object", object);
		object->BroadcastMessage(&notice);
		object->SetObjectMode(QV_OBJECT_SELECTED, true);
	}
	if (pending != nullptr)
		AddUndoItem(pending.release(), true);

	suspended.Resume();
	if (manager != nullptr) {
		for (uint32 id : added)
			manager->ObjectAdded(id);
	}
	// The view recounts its selection, now the pasted objects.
	QVDocumentWindow* window = Window(viewer);
	if (!added.empty() && window != nullptr && window->EventManager() != nullptr)
		window->EventManager()->SetCountSelectedObject();
}


// #pragma mark - alignment


namespace {

// An object to pack and its left (horizontal) or top (vertical) edge
// before the move.
struct AlignPosition {
	QVObjectLayer* object;
	double position;
};

// Orders packing records by position; positions less than 1/256 apart
// compare equal.
int32
cmp_align_posref(AlignPosition a, AlignPosition b)
{
	return int32((a.position - b.position) * 256);
}

} // namespace


void
QVViewerLayer::AlignObjects(int32 viewer, qv_align_action action)
{
	TreeBatch tree(this, true);
	if (!tree.Locked())
		return;
	std::vector<QVObjectLayer*> selected;
	if (fCurrentUserLayer != nullptr && IndexOfChild(fCurrentUserLayer) >= 0)
		selected = selected_objects(fCurrentUserLayer, viewer);

	// The reference: the union of the boxes of the selected objects,
	// locked ones included.
	QVRect<double> reference(0, 0, 0, 0);
	bool first = true;
	for (QVObjectLayer* object : selected) {
		QVRect<double> box = object->BoundingBox();
		if (first) {
			reference = box;
			first = false;
			continue;
		}
		reference.left = std::min(reference.left, box.left);
		reference.top = std::min(reference.top, box.top);
		reference.right = std::max(reference.right, box.right);
		reference.bottom = std::max(reference.bottom, box.bottom);
	}

	// The moves and resizes are recorded as they are made, so that one Undo
	// puts every object back.
	for (QVObjectLayer* object : selected) {
		if (!object->IsLocked())
			object->BeginInvalidate(true);
	}

	if (!first && (action & (QV_ALIGN_PACK_H | QV_ALIGN_PACK_V)) == 0) {
		const double cx = (reference.left + reference.right) * 0.5;
		const double cy = (reference.top + reference.bottom) * 0.5;
		const double width = reference.right - reference.left;
		const double height = reference.bottom - reference.top;
		for (QVObjectLayer* object : selected) {
			if (object->IsLocked())
				continue;
			QVRect<double> box = object->BoundingBox();
			double dx = 0;
			double dy = 0;
			// 0 keeps that side.
			double newWidth = 0;
			double newHeight = 0;
			// Later tests override earlier ones on the same axis.
			if ((action & (QV_ALIGN_LEFT | QV_ALIGN_ENLARGE_H)) != 0
				&& reference.left != box.left) {
				dx = reference.left - box.left;
			}
			if ((action & QV_ALIGN_RIGHT) != 0 && reference.right != box.right)
				dx = reference.right - box.right;
			if ((action & (QV_ALIGN_TOP | QV_ALIGN_ENLARGE_V)) != 0
				&& reference.top != box.top) {
				dy = reference.top - box.top;
			}
			if ((action & QV_ALIGN_BOTTOM) != 0
				&& reference.bottom != box.bottom) {
				dy = reference.bottom - box.bottom;
			}
			if ((action & QV_ALIGN_CENTER_H) != 0)
				dx = cx - (box.right - box.left) * 0.5 - box.left;
			if ((action & QV_ALIGN_CENTER_V) != 0)
				dy = cy - (box.bottom - box.top) * 0.5 - box.top;
			if ((action & QV_ALIGN_ENLARGE_H) != 0
				&& width != box.right - box.left) {
				newWidth = width;
			}
			if ((action & QV_ALIGN_ENLARGE_V) != 0
				&& height != box.bottom - box.top) {
				newHeight = height;
			}
			if (dx != 0 || dy != 0)
				object->MoveBoundingBoxBy(QVPoint<double>(dx, dy), false);
			if (newWidth != 0 || newHeight != 0) {
				object->ResizeBoundingBoxTo(QVPoint<double>(newWidth,
					newHeight));
			}
		}
	} else if (!first) {
		const bool horizontal = (action & QV_ALIGN_PACK_H) != 0;
		QVList<AlignPosition> records(AlignPosition{nullptr, 0}, 16);
		for (QVObjectLayer* object : selected) {
			if (object->IsLocked())
				continue;
			QVRect<double> box = object->BoundingBox();
			records.AddItem(AlignPosition{object,
				horizontal ? box.left : box.top});
		}
		records.SortItems(cmp_align_posref);
		double running = records.CountItems() > 0
			? records.ItemAt(0).position : 0;
		for (int32 i = 0; i < records.CountItems(); i++) {
			QVObjectLayer* object = records.ItemAt(i).object;
			QVRect<double> box = object->BoundingBox();
			QVPoint<double> target = horizontal
				? QVPoint<double>(running, box.top)
				: QVPoint<double>(box.left, running);
			running += horizontal ? box.right - box.left
				: box.bottom - box.top;
			if (target.x != box.left || target.y != box.top)
				object->MoveBoundingBoxTo(target);
		}
	}

	QVList<QVUndoEnvelopModification*> steps(nullptr, 16);
	for (QVObjectLayer* object : selected) {
		if (!object->IsLocked())
			object->EndInvalidate(&steps);
	}
	QVUndoEnvelopModification* last = nullptr;
	while (steps.CountItems() > 0) {
		last = steps.RemoveItem(int32(0));
		last->SetName("Align");
		AddUndoItem(last, false);
	}
	if (last != nullptr)
		last->SetTerminator();
	BroadcastMessage('lUTN');
}
