// The object's commands (hide, lock, name, mode, opacity, merge method,
// filters), its dedicated cache layer, the undo bracket of an edit and the
// switch to another animation frame.
#include "QVObjectLayer.h"

#include "QVCacheLayer.h"
#include "QVEnvelopManager.h"
#include "QVGenericFilter.h"
#include "QVMessage.h"
#include "QVRootServices.h"
#include "QVUndoEnvelop.h"

namespace {

// Suspends the animation panel's refreshes while the object leaves and
// re-enters the tree.
class RedrawSuspension {
public:
	explicit RedrawSuspension(QVEnvelopManager* manager) : fManager(manager)
	{
		// Redraw is refused from construction until Resume or the destructor runs, whichever comes
		// first, so an early return in a caller still turns it back on.
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(false, true);
	}
	~RedrawSuspension() { Resume(); }
	void Resume()
	{
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(true, false);
		// Clearing the pointer makes a second Resume do nothing, so the destructor does not switch
		// redraw on again after an explicit call.
		fManager = nullptr;
	}

private:
	QVEnvelopManager* fManager;
};

}	// namespace


// The undo bracket runs over indexes 0 to 6 and uses the result unchecked, so the array, the bound
// here and the loops below have to change together.
QVEnvelop*
QVObjectLayer::_Geometry(int32 index)
{
	QVEnvelop* envelops[] = {&fRotationE, &fRotationVectorE, &fLeftTopE,
		&fRightTopE, &fRightBottomE, &fLeftBottomE, &fPositionE};
	return index >= 0 && index < 7 ? envelops[index] : nullptr;
}


// Opens a modification on the seven geometry envelopes. The rotation envelope stands for the
// group: while it is in a modification, a call without force is ignored and the edit joins the
// bracket already open.
void
QVObjectLayer::BeginInvalidate(bool force)
{
	if (!force && fRotationE.IsInModification())
		return;
	for (int32 i = 0; i < 7; i++)
		_Geometry(i)->BeginModification();
}


// Closes what BeginInvalidate opened. An envelope that yields no step adds nothing. With a list,
// the steps are handed to the caller; without one they are deleted here.
void
QVObjectLayer::EndInvalidate(QVList<QVUndoEnvelopModification*>* steps)
{
	for (int32 i = 0; i < 7; i++) {
		QVUndoEnvelopModification* step = _Geometry(i)->EndModification();
		if (step == nullptr)
			continue;
		if (steps != nullptr)
			steps->AddItem(step);
		else
			delete step;
	}
}


void
QVObjectLayer::Hide(bool hidden)
{
	QVLayer::Hide(hidden);
	// The state also goes into the envelope, from which UpdateOnSwitchFrame reads it back on a
	// frame change.
	fHiddenE.SetValue(hidden);
	BroadcastMessage('lUTN');
	_Notify(hidden ? 'oHID' : 'oSHW');
	InvalidateLayer(Frame(), true, qv_origin_all_below());
}


void
QVObjectLayer::Lock(bool locked)
{
	QVLayer::Lock(locked);
	_Notify(locked ? 'oLOC' : 'oULC');
	InvalidateLayer(Frame(), true, nullptr);
}


// A cache counts as dedicated while this object is its single child. With two children its
// opacity, merge method and filters would apply to both, so the result is null, as it is for a
// user layer or a parent of another type.
QVCacheLayer*
QVObjectLayer::DedicatedParent()
{
	QVLayer* parent = Parent();
	if (parent == nullptr || parent->InheritsFrom("QVUserLayer")
		|| parent->CountChildren() != 1) {
		return nullptr;
	}
	return dynamic_cast<QVCacheLayer*>(parent);
}


int32
QVObjectLayer::MergeMethod()
{
	// A value of the object's own wins; 0 means that the dedicated cache, if there is one, holds
	// the method. Code that hands the method to the cache therefore has to clear fMergeMethod, or
	// the old value would hide the cache's.
	if (fMergeMethod != 0)
		return fMergeMethod;
	QVLayer* parent = Parent();
	if (parent != nullptr && !parent->InheritsFrom("QVUserLayer")
		&& parent->CountChildren() == 1) {
		QVCacheLayer* cache = dynamic_cast<QVCacheLayer*>(parent);
		if (cache != nullptr)
			return cache->GetMergeMethod();
	}
	return 0;
}


// Puts a new cache at the object's index and the object inside it. Nothing is returned: callers
// ask DedicatedParent() again to learn whether it worked.
void
QVObjectLayer::_CreateDedicatedParent(int32 id)
{
	QVLayer* parent = Parent();
	const int32 index = parent->IndexOfChild(this);
	if (!parent->RemoveChild(this, false))
		return;
	// The root is looked up through the parent, because the object itself has just left the tree.
	// A negative id asks it for a new one; without a root the id is 0.
	QVRootServices* root = QVRootServices::Of(parent);
	if (id < 0)
		id = root != nullptr ? int32(root->GetUniqueID()) : 0;
	QVCacheLayer* cache = new QVCacheLayer(id, fOpacity);
	// The cache now holds the opacity envelope, so the object gives up its pointer and a single
	// owner remains.
	fOpacity = nullptr;
	if (!parent->AddChild(cache, index, false)
		&& !parent->AddChild(cache, false)) {
		// The tree could not take it: the object takes its opacity back
		// and goes back where it was.
		fOpacity = cache->ReleaseOpacityEnvelop();
		delete cache;
		parent->AddChild(this, index, false);
		return;
	}
	cache->AddChild(this, false);
}


int32
QVObjectLayer::_HolderID(QVMessage* message)
{
	int32 id = -1;
	if (!message->FindInt32("holder_id", &id) || id < 0)
		return -1;
	return id;
}


// Dissolves the cache when it does nothing the object could not do alone: with filters, a bitmap
// merge filter or a process mask it stays, and the result is false.
bool
QVObjectLayer::LeaveDedicatedParent()
{
	QVCacheLayer* cache = DedicatedParent();
	QVLayer* parent = cache != nullptr ? cache->Parent() : nullptr;
	// A merge filter kept beside another merge method is no longer used
	// and goes with the cache.
	if (parent == nullptr || cache->CountFilters() > 0
		|| cache->GetMergeMethod() == QV_BITMAP_FILTER
		|| cache->ProcessMask() != 0) {
		return false;
	}
	QVEnvelopManager* manager = EnvelopManager();
	RedrawSuspension suspension(manager);
	// The index has to be read while the cache still has its place in the parent.
	const int32 index = parent->IndexOfChild(cache);
	// The reverse of _CreateDedicatedParent: out of the cache, the cache
	// out of the tree, and the object back at the cache's place.
	if (!cache->RemoveChild(this, false))
		return false;
	if (!parent->RemoveChild(cache, false)) {
		cache->AddChild(this, false);
		return false;
	}
	// Merge method and opacity are taken back before the cache is deleted; whatever else it holds
	// is lost with it.
	fMergeMethod = cache->GetMergeMethod();
	fOpacity = cache->ReleaseOpacityEnvelop();
	delete cache;
	if (!parent->AddChild(this, index, false))
		parent->AddChild(this, false);
	// Redraw is accepted again before the manager hears of the change, so that the refresh it
	// causes is not refused.
	suspension.Resume();
	InvalidateLayer(Frame(), true, nullptr);
	if (manager != nullptr)
		manager->ObjectModified(uint32(ID()));
	return true;
}


// Opacity lives in the cache. A value of 255 without a cache is already the present state, so none
// is created; 128 creates one and sets it there. A later 255 goes to that cache, which stays in
// the tree.
void
QVObjectLayer::_ChangeOpacity(QVMessage* message)
{
	int32 opacity;
	if (Parent() == nullptr || !message->FindInt32("opacity", &opacity))
		return;
	QVCacheLayer* cache = DedicatedParent();
	if (cache != nullptr) {
		cache->SetGlobalAlpha(opacity);
		return;
	}
	if (opacity == 255 || !EnterDedicatedParent())
		return;
	DedicatedParent()->SetGlobalAlpha(opacity);
}


bool
QVObjectLayer::EnterDedicatedParent(int32 id)
{
	if (Parent() == nullptr || DedicatedParent() != nullptr)
		return false;
	RedrawSuspension suspension(EnvelopManager());
	_CreateDedicatedParent(id);
	QVCacheLayer* cache = DedicatedParent();
	if (cache == nullptr)
		return false;
	cache->SetMergeMethod(fMergeMethod, nullptr);
	// The cache has just received the method; from here MergeMethod() reads it there.
	fMergeMethod = 0;
	return true;
}


// A plain method is kept by the cache if there is one, else by the object. A bitmap filter needs a
// cache to hold it, so one is made on demand, but not before the message has proved to carry a
// filter.
void
QVObjectLayer::_ChangeMergeMethod(QVMessage* message)
{
	int32 mode;
	if (Parent() == nullptr || !message->FindInt32("merge_method", &mode))
		return;
	QVCacheLayer* cache = DedicatedParent();
	if (mode != QV_BITMAP_FILTER) {
		if (cache != nullptr) {
			fMergeMethod = 0;
			cache->SetMergeMethod(mode, nullptr);
		} else {
			fMergeMethod = mode;
			InvalidateLayer(Frame(), true, qv_origin_all_below());
		}
		return;
	}
	// The filter object comes from a panel of this program.
	void* filter = nullptr;
	if (!message->FindPointer("merge_filter", &filter) || filter == nullptr)
		return;
	if (cache == nullptr) {
		QVEnvelopManager* manager = EnvelopManager();
		RedrawSuspension suspension(manager);
		_CreateDedicatedParent(_HolderID(message));
		cache = DedicatedParent();
		if (cache != nullptr)
			cache->SetMergeMethod(QV_BITMAP_FILTER,
				static_cast<QVGenericFilter*>(filter));
		suspension.Resume();
		if (manager != nullptr)
			manager->ObjectModified(uint32(ID()));
	} else
		cache->SetMergeMethod(QV_BITMAP_FILTER,
			static_cast<QVGenericFilter*>(filter));
	fMergeMethod = 0;
}


// Adds the filter to the dedicated cache, creating it first if needed. The steps match
// EnterDedicatedParent, but the id may come from the message and redraw stays suspended until the
// filter is in place.
void
QVObjectLayer::_ApplyFilter(QVMessage* message)
{
	void* filter = nullptr;
	if (Parent() == nullptr || !message->FindPointer("filter", &filter)
		|| filter == nullptr) {
		return;
	}
	QVEnvelopManager* manager = EnvelopManager();
	RedrawSuspension suspension(manager);
	QVCacheLayer* cache = DedicatedParent();
	if (cache == nullptr) {
		_CreateDedicatedParent(_HolderID(message));
		cache = DedicatedParent();
		if (cache == nullptr)
			return;
		cache->SetMergeMethod(fMergeMethod, nullptr);
		fMergeMethod = 0;
	}
	cache->AddFilter(static_cast<QVGenericFilter*>(filter));
	suspension.Resume();
	if (manager != nullptr)
		manager->ObjectModified(uint32(ID()));
}


void
QVObjectLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'oOPA':
			_ChangeOpacity(message);
			break;
		case 'oHID':
		case 'oSHW':
		{
			// The root's bracket encloses the whole of Hide, and the pointer is kept so that begin
			// and end reach the same root.
			QVRootServices* root = QVRootServices::Of(this);
			if (root != nullptr)
				root->BeginInvalidate();
			Hide(message->what == 'oHID');
			if (root != nullptr)
				root->EndInvalidate();
			break;
		}
		case 'oLOC':
			Lock(true);
			break;
		case 'oULC':
			Lock(false);
			break;
		case 'oFLT':
			_ApplyFilter(message);
			break;
		case 'oMRG':
			_ChangeMergeMethod(message);
			break;
		case 'sNAM':
		{
			const char* name = nullptr;
			if (message->FindString("name", &name))
				SetName(name);
			break;
		}
		case 'slct':
		{
			int32 mode = QV_OBJECT_IDLE;
			bool update = true;
			message->FindInt32("Mode", &mode);
			message->FindBool("update", &update);
			SetObjectMode(mode, update);
			break;
		}
		default:
			QVEffectLayer::MessageReceived(message);
			break;
	}
}


// Does nothing when neither the envelopes nor the centre changed. The base class's SwitchFrame is
// reached through UpdateOnSwitchFrame, so it is skipped in that case too.
void
QVObjectLayer::SwitchFrame()
{
	QVEnvelopManager* manager = EnvelopManager();
	if (manager == nullptr)
		return;
	if (manager->IsObjectModified(uint32(ID()), &fPositionE))
		UpdateOnSwitchFrame(true);
	else if (Center() != OldCenter())
		UpdateOnSwitchFrame(false);
}


void
QVObjectLayer::UpdateOnSwitchFrame(bool changed)
{
	// The base method is called on purpose: this class's Hide would write the value back into the
	// envelope and send notices on every frame change.
	if (fHiddenE.CountKeyFrames() > 0)
		QVLayer::Hide(fHiddenE.Value());
	// The old frame is read before the box is updated, so that the place the object leaves is
	// repainted along with the one it enters.
	QVRect<int32> before = Frame();
	_RefillCachedBox();
	UpdateBoundingBox(PreviousFrame() == -1 ? true : changed, true);
	QVRect<int32> after = Frame();
	InvalidateLayer(qv_frame_union(before, after), true,
		qv_origin_all_below());
	QVLayer::SwitchFrame();
}
