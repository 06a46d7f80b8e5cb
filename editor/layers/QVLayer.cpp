// The layer tree node: children, parent, flags, the walks of the tree and
// the default of every virtual operation.
#include "QVLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QVEnvelopManager.h"
#include "QVMessage.h"


// Keeps an owning tree of layers and supplies the base behaviour that subclasses refine. Requests
// about the document, such as locking, invalidation, message forwarding and environment queries,
// climb the parent links until an override answers or a parentless layer gives the default.
// Composition, frames, mouse hits and attachment notices descend through the children. Adding and
// removing children happen under the tree lock, which is itself reached by climbing. A second list
// in each layer records which children need split notices and has to follow every change to the
// child list.
QVRect<int32>
qv_frame_union(const QVRect<int32>& a, const QVRect<int32>& b)
{
	// Unions start from the rectangle 1, 1, -1, -1, whose corners must not leak into the result.
	// Testing b first means that two invalid frames yield a.
	if (!b.IsValid())
		return a;
	if (!a.IsValid())
		return b;
	return a | b;
}


bool
qv_frames_meet(const QVRect<int32>& a, const QVRect<int32>& b)
{
	// Edges are inclusive: spans 0 to 9 and 9 to 20 meet because 9 <= 9, while 0 to 9 and 10 to 20
	// do not.
	return a.left <= b.right && b.left <= a.right
		&& a.top <= b.bottom && b.top <= a.bottom;
}


void
qv_copy_name(char* buffer, size_t size, const char* name, int32 copyNumber)
{
	if (buffer == nullptr || size == 0)
		return;
	// Copy 0 keeps the plain name, 1 gives "Sky copy" and 2 gives "Sky copy 2". snprintf cuts a
	// long result to size - 1 characters and still terminates it.
	if (copyNumber == 0)
		snprintf(buffer, size, "%s", name);
	else if (copyNumber == 1)
		snprintf(buffer, size, "%s copy", name);
	else
		snprintf(buffer, size, "%s copy %d", name, int(copyNumber));
}


QVLayer::QVLayer(uint32 id)
	:
	fTouched(false),
	fID(int32(id)),
	fChildren(nullptr, 16),
	fParent(nullptr),
	fHidden(false),
	fLocked(false)
{
}


QVLayer::QVLayer(QVMessage* archive)
	:
	QVLayer(0u)
{
	// The delegated constructor has already set identifier 0 and cleared both flags, so a null
	// archive leaves a usable layer.
	if (archive == nullptr)
		return;
	archive->FindInt32("QVL:ID", &fID);
	archive->FindBool("QVL:hidden", &fHidden);
	archive->FindBool("QVL:locked", &fLocked);
}


QVLayer::~QVLayer()
{
	// Each child leaves the list before it is deleted. Subclass destructors have already run here,
	// so virtual calls on this layer would reach only the QVLayer versions.
	while (fChildren.CountItems() > 0) {
		QVLayer* child = fChildren.RemoveItem(fChildren.CountItems() - 1);
		// The child must not climb to a parent that is being destroyed.
		child->SetParent(nullptr);
		delete child;
	}
}


void
QVLayer::EmptyLayer(bool notify)
{
	// The frame must be taken before the children go, because a union over no children is empty
	// and the area they covered would not be redrawn.
	QVRect<int32> kept = Frame();
	while (CountChildren() > 0) {
		QVLayer* child = ChildAt(0);
		// The child empties its own subtree while still attached, so its removals can climb to the
		// tree lock.
		child->EmptyLayer(notify);
		if (!RemoveChild(child, notify)) {
			// The tree lock could not be taken: leave the rest as it is.
			break;
		}
		delete child;
	}
	if (notify && fParent != nullptr)
		fParent->InvalidateLayer(kept, true, nullptr);
}


// Pre-order step: first child, else next sibling, else the next sibling of the nearest ancestor
// that has one. The walk ends with null once the last child of root is passed.
QVLayer*
QVLayer::IterateHirarchyToNext(QVLayer* root)
{
	if (CountChildren() > 0) {
		QVLayer* first = ChildAt(0);
		first->fIndexHint.store(0, std::memory_order_relaxed);
		return first;
	}
	if (this == root)
		return nullptr;
	QVLayer* current = this;
	QVLayer* parent = fParent;
	while (parent != nullptr) {
		int32 index = current->fIndexHint.load(std::memory_order_relaxed);
		// Insertions and removals make the hint stale, so it counts only if the child at that
		// position is this layer. Otherwise a search finds the real index.
		if (parent->ChildAt(index) != current)
			index = parent->IndexOfChild(current);
		if (index >= 0 && index < parent->CountChildren() - 1) {
			QVLayer* next = parent->ChildAt(index + 1);
			next->fIndexHint.store(index + 1, std::memory_order_relaxed);
			return next;
		}
		if (parent == root)
			return nullptr;
		current = parent;
		parent = parent->Parent();
	}
	return nullptr;
}


QVLayer*
QVLayer::IterateHirarchyToNext(const char* className, QVLayer* root)
{
	QVLayer* next = IterateHirarchyToNext(root);
	if (className == nullptr)
		return next;
	// Filtering skips a layer that does not match but still descends into its children.
	while (next != nullptr && !next->InheritsFrom(className))
		next = next->IterateHirarchyToNext(root);
	return next;
}


int32
QVLayer::CountHirarchyItems(const char* className, QVLayer* root)
{
	// The count starts at 1 for this layer, which is not tested against className: three matches
	// after it give 4.
	int32 count = 1;
	for (QVLayer* layer = IterateHirarchyToNext(className, root);
			layer != nullptr;
			layer = layer->IterateHirarchyToNext(className, root)) {
		count++;
	}
	return count;
}


QVLayer*
QVLayer::HirarchyItemAt(int32 index, const char* className, QVLayer* root)
{
	if (index < -1)
		return nullptr;
	QVLayer* layer = this;
	// Index -1 takes no step and returns this layer; index 1 takes two steps, for i = -1 and i =
	// 0.
	for (int32 i = -1; i < index && layer != nullptr; i++)
		layer = layer->IterateHirarchyToNext(className, root);
	return layer;
}


bool
QVLayer::HirarchyHasItem(QVLayer* item, QVLayer* root)
{
	// The origin markers are small integers cast to pointers, so they must be rejected before
	// item->Parent() dereferences one.
	if (item == nullptr || qv_is_origin_marker(item))
		return false;
	if (this == root) {
		// The walk from the subtree's root meets every layer below it: the
		// item is one of them when the subtree's root is among its
		// ancestors. Climbing costs the depth, not the size of the tree.
		for (QVLayer* layer = item->Parent(); layer != nullptr;
				layer = layer->Parent()) {
			if (layer == this)
				return true;
		}
		return false;
	}
	// Starting below root, the walk also meets later siblings and those of ancestors, so an
	// ancestor test on this layer would miss items.
	for (QVLayer* layer = IterateHirarchyToNext(root); layer != nullptr;
			layer = layer->IterateHirarchyToNext(root)) {
		if (layer == item)
			return true;
	}
	return false;
}


// Depth-first search, this layer first and then the children from the bottom up; with a duplicated
// identifier the first one met wins.
QVLayer*
QVLayer::LayerByID(uint32 id)
{
	if (uint32(fID) == id)
		return this;
	for (int32 i = 0; i < CountChildren(); i++) {
		QVLayer* found = ChildAt(i)->LayerByID(id);
		if (found != nullptr)
			return found;
	}
	return nullptr;
}


void
QVLayer::BroadcastMessage(QVMessage* message)
{
	if (message == nullptr || !LockHirarchy())
		return;
	ForwardMessage(this, message);
	UnlockHirarchy();
}


void
QVLayer::BroadcastMessage(uint32 what)
{
	QVMessage message(what);
	BroadcastMessage(&message);
}


// True as soon as this layer or a descendant is reported modified against the previous frame.
// Without a manager only the children can decide.
bool
QVLayer::ChangeWithFrame()
{
	QVEnvelopManager* manager = EnvelopManager();
	if (manager != nullptr
		&& manager->IsObjectModified(uint32(fID), PreviousFrame(), nullptr)) {
		return true;
	}
	for (int32 i = 0; i < CountChildren(); i++) {
		if (ChildAt(i)->ChangeWithFrame())
			return true;
	}
	return false;
}


QVLayer&
QVLayer::operator=(const QVLayer& other)
{
	if (this == &other)
		return *this;
	while (fChildren.CountItems() > 0)
		delete fChildren.RemoveItem(fChildren.CountItems() - 1);
	// Only the emptiness of the split list is read here, so the test works although the children
	// are already deleted. It must precede clear() to show what the parent was last told.
	const bool before = _PassesSplits();
	fSplitChildren.clear();
	for (int32 i = 0; i < other.CountChildren(); i++) {
		QVLayer* replica = other.ChildAt(i)->Replicate();
		if (replica != nullptr && fChildren.AddItem(replica)
			&& replica->_PassesSplits()) {
			fSplitChildren.push_back(replica);
		}
	}
	// The parent hears only of a change: gaining a first split child registers this layer there,
	// losing the last one withdraws it.
	if (fParent != nullptr && before != _PassesSplits()) {
		if (before)
			fParent->_SplitChildRemoved(this);
		else
			fParent->_SplitChildAdded(this);
	}
	return *this;
}


void
QVLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	archive->AddString("Class", "QVLayer");
	archive->AddInt32("QVL:ID", fID);
	archive->AddBool("QVL:hidden", fHidden);
	archive->AddBool("QVL:locked", fLocked);
	for (int32 i = 0; i < CountChildren(); i++) {
		QVMessage child(uint32(0));
		// The virtual call lets each child write its own class data into its nested message.
		ChildAt(i)->Archive(&child, deep);
		archive->AddMessage("QVL:Child", &child);
	}
}


bool
QVLayer::InheritsFrom(const char* className)
{
	return className != nullptr && strcmp(className, "QVLayer") == 0;
}


void
QVLayer::InvalidateSelection(QVRect<int32> area, bool allViews,
	QVLayer* origin)
{
	if (fParent != nullptr)
		fParent->InvalidateSelection(area, allViews,
			origin != nullptr ? origin : this);
}


void
QVLayer::InvalidateTopLayer(QVRect<int32> area, bool allViews,
	QVLayer* origin)
{
	if (fParent != nullptr)
		fParent->InvalidateTopLayer(area, allViews,
			origin != nullptr ? origin : this);
}


void
QVLayer::InvalidateLayer(QVRect<int32> area, bool allViews, QVLayer* origin)
{
	// Every layer on the way up is marked touched, not just the one where the change began.
	TouchLayer(true);
	// The first layer fills in itself for a null origin; a given origin or marker climbs
	// unchanged.
	if (fParent != nullptr)
		fParent->InvalidateLayer(area, allViews,
			origin != nullptr ? origin : this);
}


void
QVLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	// Index 0 is drawn first, so later children land on top. The hidden flag is not consulted
	// here.
	for (int32 i = 0; i < CountChildren(); i++) {
		QVLayer* child = ChildAt(i);
		if (qv_frames_meet(child->Frame(), rect))
			child->ComposeLayer(target, rect);
	}
}


void
QVLayer::SwitchFrame()
{
	// Children switch first, so the frame invalidated afterwards is the union of their new frames.
	for (int32 i = 0; i < CountChildren(); i++)
		ChildAt(i)->SwitchFrame();
	InvalidateLayer(Frame(), true, qv_origin_all_below());
}


bool
QVLayer::SetFiltersOff(bool suspend)
{
	return fParent != nullptr ? fParent->SetFiltersOff(suspend) : false;
}


bool
QVLayer::SetFiltersOn()
{
	return fParent != nullptr ? fParent->SetFiltersOn() : false;
}


// A lock on any ancestor also locks this layer, unless an override on the way answers differently.
bool
QVLayer::IsLocked()
{
	if (fLocked)
		return true;
	return fParent != nullptr ? fParent->IsLocked() : false;
}


QVEnvelopManager*
QVLayer::EnvelopManager()
{
	return fParent != nullptr ? fParent->EnvelopManager() : nullptr;
}


int32
QVLayer::ViewerID()
{
	return fParent != nullptr ? fParent->ViewerID() : 0;
}


int32
QVLayer::PreviousFrame()
{
	return fParent != nullptr ? fParent->PreviousFrame() : 1;
}


void
QVLayer::MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits)
{
	// Children are visited topmost first, so hits are gathered in that order. A null destination
	// leaves the child out.
	for (int32 i = CountChildren() - 1; i >= 0; i--) {
		QVLayer* destination = ChildAt(i)->MousePointDestination();
		if (destination != nullptr)
			destination->MousePoint(point, hits);
	}
}


void
QVLayer::MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits)
{
	for (int32 i = CountChildren() - 1; i >= 0; i--) {
		QVLayer* destination = ChildAt(i)->MouseRectangleDestination();
		if (destination != nullptr)
			destination->MouseRectangle(rect, hits);
	}
}


bool QVLayer::MouseDown(QVPoint<double>, uint32, uint32, int32) { return false; }
bool QVLayer::MouseMoved(QVPoint<double>, uint32, int32) { return false; }
bool QVLayer::MouseHold(QVPoint<double>, uint32, int32) { return false; }
bool QVLayer::MouseUp(QVPoint<double>, int32) { return false; }
bool QVLayer::KeyDown(const char*, uint32, uint32, int32) { return false; }
bool QVLayer::KeyUp(const char*, uint32, uint32, int32) { return false; }


QVRect<int32>
QVLayer::Frame()
{
	QVRect<int32> frame = qv_empty_rect();
	for (int32 i = 0; i < CountChildren(); i++)
		frame = qv_frame_union(frame, ChildAt(i)->Frame());
	return frame;
}


QVRect<int32>
QVLayer::RealFrame()
{
	QVRect<int32> frame = qv_empty_rect();
	for (int32 i = 0; i < CountChildren(); i++)
		frame = qv_frame_union(frame, ChildAt(i)->RealFrame());
	return frame;
}


bool
QVLayer::LockHirarchy()
{
	// A parentless layer answers true without locking anything. Unlocking climbs the same links,
	// so they must not change above the caller in between.
	return fParent != nullptr ? fParent->LockHirarchy() : true;
}


void
QVLayer::UnlockHirarchy()
{
	if (fParent != nullptr)
		fParent->UnlockHirarchy();
}


bool
QVLayer::AddChild(QVLayer* child, bool notify)
{
	return AddChild(child, CountChildren(), notify);
}


bool
QVLayer::AddChild(QVLayer* child, int32 index, bool notify)
{
	if (child == nullptr || child == this || !LockHirarchy())
		return false;
	// A layer stands in one children list at most.
	if (child->Parent() != nullptr || index < 0 || index > CountChildren()
		|| !fChildren.AddItem(child, index)) {
		UnlockHirarchy();
		return false;
	}
	child->SetParent(this);
	// While detached, the child could not register with a parent, so its split state is picked up
	// now.
	if (child->_PassesSplits())
		_SplitChildAdded(child);
	// Only an append reports an added object: index 3 in a layer of three children passes, since
	// the count is now 4.
	if (index == CountChildren() - 1)
		SetObjectAdded();
	if (notify)
		InvalidateLayer(child->Frame(), true, child);
	child->SelfAdded();
	UnlockHirarchy();
	return true;
}


QVLayer*
QVLayer::_Detach(int32 index, bool notify)
{
	QVLayer* child = fChildren.RemoveItem(index);
	if (child == nullptr)
		return nullptr;
	// SelfRemoved runs while the parent link stands, so the subtree can still reach the root.
	child->SelfRemoved();
	_SplitChildRemoved(child);
	child->SetParent(nullptr);
	if (notify)
		InvalidateLayer(child->Frame(), true, qv_origin_all_below());
	return child;
}


QVLayer*
QVLayer::RemoveChild(int32 index, bool notify)
{
	if (!LockHirarchy())
		return nullptr;
	// Ownership passes to the caller, who must delete the layer or add it elsewhere.
	QVLayer* child = _Detach(index, notify);
	UnlockHirarchy();
	return child;
}


bool
QVLayer::RemoveChild(QVLayer* child, bool notify)
{
	if (child == nullptr || !LockHirarchy())
		return false;
	// The index is looked up under the lock so that it still holds when _Detach uses it.
	int32 index = IndexOfChild(child);
	bool removed = index >= 0 && _Detach(index, notify) != nullptr;
	UnlockHirarchy();
	return removed;
}


void
QVLayer::SelfRemoved()
{
	for (int32 i = 0; i < CountChildren(); i++) {
		if (ChildAt(i) != nullptr)
			ChildAt(i)->SelfRemoved();
	}
}


void
QVLayer::SelfAdded()
{
	for (int32 i = 0; i < CountChildren(); i++) {
		if (ChildAt(i) != nullptr)
			ChildAt(i)->SelfAdded();
	}
}


void
QVLayer::MessageReceived(QVMessage*)
{
}


QVLayer*
QVLayer::TopParent()
{
	return fParent != nullptr ? fParent->TopParent() : nullptr;
}


QVLayer*
QVLayer::UserLayer()
{
	return fParent != nullptr ? fParent->UserLayer() : nullptr;
}


bool
QVLayer::IsUserLayerSelected(int32 view)
{
	return fParent != nullptr ? fParent->IsUserLayerSelected(view) : false;
}


bool
QVLayer::IsUserLayerHidden(int32 view)
{
	return fParent != nullptr ? fParent->IsUserLayerHidden(view) : false;
}


void
QVLayer::PreSplit()
{
	// The split list must not change during this loop, since growing or erasing from a vector
	// invalidates its iterators.
	for (QVLayer* child : fSplitChildren)
		child->PreSplit();
}


void
QVLayer::PostSplit()
{
	for (QVLayer* child : fSplitChildren)
		child->PostSplit();
}


void
QVLayer::SetTakesSplits()
{
	const bool before = _PassesSplits();
	fTakesSplits = true;
	// If no parent is set yet, as in a constructor, AddChild registers the layer later.
	if (!before && fParent != nullptr)
		fParent->_SplitChildAdded(this);
}


void
QVLayer::_SplitChildAdded(QVLayer* child)
{
	// A child is listed once at most, so a single removal is enough to drop it.
	if (std::find(fSplitChildren.begin(), fSplitChildren.end(), child)
			!= fSplitChildren.end()) {
		return;
	}
	const bool before = _PassesSplits();
	fSplitChildren.push_back(child);
	// Only the first split child is announced upward; for a second one the parent already lists
	// this layer.
	if (!before && fParent != nullptr)
		fParent->_SplitChildAdded(this);
}


void
QVLayer::_SplitChildRemoved(QVLayer* child)
{
	auto found = std::find(fSplitChildren.begin(), fSplitChildren.end(),
		child);
	// _Detach calls this for every child, so one that was never listed must not cause a withdrawal
	// further up.
	if (found == fSplitChildren.end())
		return;
	fSplitChildren.erase(found);
	if (!_PassesSplits() && fParent != nullptr)
		fParent->_SplitChildRemoved(this);
}


double
QVLayer::KnobSize()
{
	return fParent != nullptr ? fParent->KnobSize() : 0.0;
}


void
QVLayer::SetObjectAdded()
{
	if (fParent != nullptr)
		fParent->SetObjectAdded();
}


void
QVLayer::ForwardMessage(QVLayer* origin, QVMessage* message)
{
	if (fParent != nullptr)
		fParent->ForwardMessage(origin, message);
}
