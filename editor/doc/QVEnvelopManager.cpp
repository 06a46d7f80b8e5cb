// The envelope manager: frames, registered envelopes, frame edits and the
// notices to the animation window.
#include "QVEnvelopManager.h"

#include "Autolock.h"
#include "Looper.h"
#include "Message.h"
#include "QVEnvelop.h"
#include "QVKeyFrame.h"
#include "QVMessage.h"
#include "QVUndoEnvelop.h"

// Keeps an animation's frame count, current frame and per-frame settings, and pushes frame changes
// to the registered envelopes, which it does not own. Removal is deferred: RemoveEnvelop counts
// the pointer as pending and _Compact drops it before the list is next walked. The public frame
// edits run their underscored counterparts inside RecordEdit, so that each makes one undo step.
// Changes are announced through _Notify, which drops, holds or passes on the notice, and _Deliver,
// which calls the window set here; without a window nothing is sent.
BLooper* timing_window = nullptr;


// Delegates to the default constructor first, so a null archive leaves the default duration and
// usability.
QVFrameInfo::QVFrameInfo(QVMessage* archive)
	:
	QVFrameInfo()
{
	if (archive == nullptr)
		return;
	archive->FindFloat("QVKInf:_duration", &fDuration);
	archive->FindBool("QVKInf:_usable", &fUsable);
}


void
QVFrameInfo::Archive(QVMessage* archive) const
{
	if (archive == nullptr)
		return;
	archive->AddFloat("QVKInf:_duration", fDuration);
	archive->AddBool("QVKInf:_usable", fUsable);
}


// The most frames an archived manager is given.
static const int32 kLargestFrameCount = 1 << 16;


QVEnvelopManager::QVEnvelopManager(QVDocument* document)
	:
	fEnvelops(nullptr, 16),
	fCopiedFrame(nullptr),
	fFrames(QVFrameInfo(), 16, 1),
	fOldFrame(-1),
	fCurrentFrame(1),
	fMaxFrame(1),
	fLock("QVEnvelopManager"),
	fDocument(document),
	fAcceptAdd(true),
	fAcceptRedraw(true),
	fHoldingThread(-1),
	fHolds(0)
{
}


// Starts without a document. The current frame is raised to at least 1 here and lowered by
// SetMaxFrame if it lies beyond the count: an archive with 5 frames and current frame 9 ends on 5.
QVEnvelopManager::QVEnvelopManager(QVMessage* archive)
	:
	QVEnvelopManager(static_cast<QVDocument*>(nullptr))
{
	if (archive == nullptr)
		return;
	int32 count = 1;
	archive->FindInt32("QVEnvMan:_max_frame", &count);
	archive->FindInt32("QVEnvMan:_current_frame", &fCurrentFrame);
	if (fCurrentFrame < 1)
		fCurrentFrame = 1;
	SetMaxFrame(count, false);
	QVMessage info;
	// The count was set first, so each index has a default entry to replace. The loop ends at the
	// first missing entry, and later frames keep their defaults.
	for (int32 i = 0; i < fMaxFrame
			&& archive->FindMessage("QVEnvMan:frinf", i, &info); i++) {
		fFrames.RemoveItem(i);
		fFrames.AddItem(QVFrameInfo(&info), i);
	}
}


// The duplicates made by CopyFrame belong to the manager; the registered envelopes belong to their
// objects and are left alone.
QVEnvelopManager::~QVEnvelopManager()
{
	_DeleteCopiedFrame();
}


void
QVEnvelopManager::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddInt32("QVEnvMan:_max_frame", fMaxFrame);
	archive->AddInt32("QVEnvMan:_current_frame", fCurrentFrame);
	for (int32 i = 0; i < fFrames.CountItems(); i++) {
		QVMessage info(0u);
		fFrames.ItemAt(i).Archive(&info);
		archive->AddMessage("QVEnvMan:frinf", &info);
	}
}


// Also called by SetMaxFrame and RestoreFrames with the lock already held, which works because a
// BLocker may be locked again by its holder. Compacting first keeps the loop off envelopes that
// were removed and may be destroyed.
void
QVEnvelopManager::SetCurrentFrame(int32 frame)
{
	BAutolock locker(fLock);
	_Compact();
	fOldFrame = fCurrentFrame;
	fCurrentFrame = frame;
	for (int32 i = 0; i < fEnvelops.CountItems(); i++)
		fEnvelops.ItemAt(i)->SetCurrentFrame(frame);
}


void
QVEnvelopManager::SetOldFrame(int32 frame)
{
	BAutolock locker(fLock);
	_Compact();
	fOldFrame = frame;
	for (int32 i = 0; i < fEnvelops.CountItems(); i++)
		fEnvelops.ItemAt(i)->SetOldFrame(frame);
}


// Answers true when the current frame had to move back onto the new last frame. The window is told
// even if the count stays the same.
bool
QVEnvelopManager::SetMaxFrame(int32 count, bool undoable)
{
	// Every document has one frame at least. Frame counts come from files
	// and pasted envelopes too, which are outside input: a count beyond any
	// animation the editor makes would take the load for ever.
	if (count < 1)
		count = 1;
	// The limit is 65536 frames, so a request for 100000 is cut to that.
	if (count > kLargestFrameCount)
		count = kLargestFrameCount;
	bool moved = false;
	int32 oldCount;
	{
		BAutolock locker(fLock);
		_Compact();
		oldCount = fMaxFrame;
		fMaxFrame = count;
		for (int32 i = 0; i < fEnvelops.CountItems(); i++)
			fEnvelops.ItemAt(i)->SetMaxFrame(count);
		// Frames are dropped from or added at the end: going from 3 to 5 appends two default
		// entries, and going back removes them, so the list length matches the count.
		while (fFrames.CountItems() > count && fFrames.CountItems() > 0)
			fFrames.RemoveItem(fFrames.CountItems() - 1);
		while (fFrames.CountItems() < count)
			fFrames.AddItem(QVFrameInfo());
		if (fCurrentFrame > fMaxFrame) {
			SetCurrentFrame(fMaxFrame);
			moved = true;
		}
	}

	// Recorded once the change is made, outside the manager's lock: the
	// undo manager's lock comes first in the lock order.
	if (undoable && count != oldCount) {
		QVUndoChangeMaxFrame* step
			= new QVUndoChangeMaxFrame(this, oldCount, count);
		// A step that has no undo manager was not taken by a history and is still owned here.
		if (step->GetUndoManager() == nullptr)
			delete step;
	}
	MaxFrameChanged();
	return moved;
}


void
QVEnvelopManager::SuggestMaxFrame(int32 frame)
{
	if (frame > fMaxFrame)
		SetMaxFrame(frame, true);
}


// Frames count from 1 but the list from 0, so frame 4 is entry 3. A frame out of range has
// duration 0.
float
QVEnvelopManager::FrameDuration(int32 frame)
{
	if (frame < 1 || frame > fMaxFrame)
		return 0.0f;
	return fFrames.ItemAt(frame - 1).Duration();
}


void
QVEnvelopManager::SetFrameDuration(int32 frame, float duration)
{
	_ChangeFrame(frame, [=](QVFrameInfo& info) { info.SetDuration(duration); });
}


bool
QVEnvelopManager::FrameUsable(int32 frame)
{
	if (frame < 1 || frame > fMaxFrame)
		return false;
	return fFrames.ItemAt(frame - 1).Usable();
}


void
QVEnvelopManager::SetFrameUsable(int32 frame, bool usable)
{
	_ChangeFrame(frame, [=](QVFrameInfo& info) { info.SetUsable(usable); });
}


void
QVEnvelopManager::MaxFrameChanged()
{
	_Notify(QV_ANIM_FRAME_COUNT_CHANGED, false, 0);
}


// Returns a copy made under the lock, which the caller can keep while the frames change;
// RestoreFrames accepts it back.
std::vector<QVFrameInfo>
QVEnvelopManager::FrameInfos()
{
	BAutolock locker(fLock);
	std::vector<QVFrameInfo> frames;
	for (int32 i = 0; i < fFrames.CountItems(); i++)
		frames.push_back(fFrames.ItemAt(i));
	return frames;
}


// Restores without recording a step. If fewer entries are given than the count, the remaining
// frames keep the settings they have. The current frame is forced into range: with a count of 4, a
// request for 9 ends on 4.
void
QVEnvelopManager::RestoreFrames(int32 count, int32 current,
	const std::vector<QVFrameInfo>& frames)
{
	SetMaxFrame(count, false);
	// Locked after SetMaxFrame returns, because that call notifies the window, whose lock comes
	// before this one.
	BAutolock locker(fLock);
	for (int32 i = 0; i < fFrames.CountItems() && size_t(i) < frames.size();
			i++) {
		fFrames.RemoveItem(i);
		fFrames.AddItem(frames[size_t(i)], i);
	}
	if (current < 1)
		current = 1;
	if (current > fMaxFrame)
		current = fMaxFrame;
	SetCurrentFrame(current);
}


// Brings the envelope to the manager's frames before listing it. If the document has 10 frames and
// the envelope 24, the count is raised to 24 after the lock is released, since that records an
// undo step; the envelope is listed by then and receives the new count with the others.
void
QVEnvelopManager::AddEnvelop(QVEnvelop* envelope)
{
	if (envelope == nullptr || !QVEnvelop::IsAllocated(envelope))
		return;

	int32 longer = -1;
	{
		BAutolock locker(fLock);
		envelope->SetCurrentFrame(fCurrentFrame);
		// Must follow SetCurrentFrame, which puts the envelope's own former frame into its old
		// frame.
		envelope->SetOldFrame(fOldFrame);
		envelope->SetEnvelopManager(this);
		// An envelope restored from a file or pasted from another document
		// knows its animation's length: a longer one extends this
		// document, a shorter one keeps this document's last frames.
		if (envelope->MaxFrame() > fMaxFrame)
			longer = envelope->MaxFrame();
		else
			envelope->SetMaxFrame(fMaxFrame);
		fEnvelops.AddItem(envelope);
		// Counts registrations, as an envelope added twice has two list entries and needs two
		// removals.
		fRegistered[envelope]++;
	}
	if (longer > 0)
		SetMaxFrame(longer, true);
	// Runs outside the lock because it may raise the frame count again and record a step.
	envelope->AddedToManager();
}


// Marks the envelope instead of searching the list, so removing many costs one walk later.
// HasEnvelop reflects the removal at once. For an envelope that is not registered, just its
// manager pointer is cleared.
void
QVEnvelopManager::RemoveEnvelop(QVEnvelop* envelope)
{
	if (envelope == nullptr)
		return;
	BAutolock locker(fLock);
	auto registered = fRegistered.find(envelope);
	if (registered != fRegistered.end()) {
		// Its first entry goes at the next walk of the list.
		fPendingRemoval[envelope]++;
		if (--registered->second == 0)
			fRegistered.erase(registered);
	}
	envelope->SetEnvelopManager(nullptr);
}


// The caller holds the lock. Removed envelopes may already be destroyed, so pointers are compared
// and not followed. One entry goes per pending removal, the earliest first, and order is kept: A,
// B, A, C with one removal of A becomes B, A, C. An envelope removed and added again thus keeps
// its newer entry.
void
QVEnvelopManager::_Compact()
{
	if (fPendingRemoval.empty())
		return;
	QVList<QVEnvelop*> kept(nullptr, 16);
	for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
		QVEnvelop* envelope = fEnvelops.ItemAt(i);
		auto pending = fPendingRemoval.find(envelope);
		if (pending != fPendingRemoval.end()) {
			if (--pending->second == 0)
				fPendingRemoval.erase(pending);
			continue;
		}
		kept.AddItem(envelope);
	}
	fPendingRemoval.clear();
	fEnvelops.MakeEmpty();
	for (int32 i = 0; i < kept.CountItems(); i++)
		fEnvelops.AddItem(kept.ItemAt(i));
}


// Hands out the manager's own list, not a copy, and the lock is released on return. An envelope
// removed afterwards stays in it until the next compaction.
QVList<QVEnvelop*>*
QVEnvelopManager::EnvelopList()
{
	BAutolock locker(fLock);
	_Compact();
	return &fEnvelops;
}


int32
QVEnvelopManager::CountEnvelops()
{
	BAutolock locker(fLock);
	_Compact();
	return fEnvelops.CountItems();
}


QVEnvelop*
QVEnvelopManager::EnvelopAt(int32 index)
{
	BAutolock locker(fLock);
	_Compact();
	return fEnvelops.ItemAt(index);
}


// Asks the registration map, not the list, so entries awaiting removal do not count. The pointer
// is not followed and may be stale.
bool
QVEnvelopManager::HasEnvelop(QVEnvelop* envelope)
{
	if (envelope == nullptr)
		return false;
	BAutolock locker(fLock);
	return fRegistered.count(envelope) != 0;
}


// Frame -1, the old frame of a manager that has not switched yet, counts as modified because there
// is nothing to compare with. Otherwise one envelope with this real owner, outside the excluded
// list, whose value differs at the frame is enough.
bool
QVEnvelopManager::IsObjectModified(uint32 object, int32 frame,
	QVList<QVEnvelop*>* excluded)
{
	if (frame == -1)
		return true;
	BAutolock locker(fLock);
	_Compact();
	for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
		QVEnvelop* envelope = fEnvelops.ItemAt(i);
		if (envelope->RealOwner() != object
			|| (excluded != nullptr && excluded->IndexOf(envelope) >= 0))
			continue;
		if (envelope->IsValueModified(frame))
			return true;
	}
	return false;
}


bool
QVEnvelopManager::IsObjectModified(uint32 object, QVList<QVEnvelop*>* excluded)
{
	return IsObjectModified(object, fOldFrame, excluded);
}


bool
QVEnvelopManager::IsObjectModified(uint32 object, QVEnvelop* excluded)
{
	QVList<QVEnvelop*> list(nullptr, 1);
	if (excluded != nullptr)
		list.AddItem(excluded);
	return IsObjectModified(object, fOldFrame, &list);
}


// The frame edits take the manager's lock only around their own changes of
// the envelopes: the frame count changes (and records its undo step) and the
// animation window is told outside it. The lock order is the window, then the
// undo manager, then the envelope manager, as an undo on another thread takes
// them; a frame edit holding the manager's lock while it waits for the undo
// manager's could deadlock against it.
void
QVEnvelopManager::RecordEdit(const char* name, const std::function<void()>& edit)
{
	// The state before is taken under the manager's lock and recorded
	// outside it, as the undo manager's lock comes first.
	QVUndoFrameEdit* step = new QVUndoFrameEdit(this, name);
	// Must run between the construction of the step, which takes the state before, and Finish.
	edit();
	// When Finish answers false the step is still owned here and goes.
	if (!step->Finish())
		delete step;
}


void
QVEnvelopManager::InsertFrames(int32 count)
{
	RecordEdit("Insert Frame", [&] { _InsertFrames(count); });
}


// Moves the keys on and after the current frame up by the count. With current frame 3 and a count
// of 2, keys on 1, 3 and 7 end on 1, 5 and 9; the equal shift keeps the list ascending without
// sorting.
void
QVEnvelopManager::_InsertFrames(int32 count)
{
	int32 target;
	{
		BAutolock locker(fLock);
		target = fMaxFrame + count;
	}
	// Mutes the notices during the edit, so that the window hears of it once, through the
	// ObjectTouched call at the end.
	SetAcceptRedraw(false, true);
	// Not undoable by itself, as the step of RecordEdit covers the whole edit.
	SetMaxFrame(target, false);
	{
		BAutolock locker(fLock);
		_Compact();
		for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
			QVList<QVKeyFrame*>* keys = fEnvelops.ItemAt(i)->KeyFrameList();
			for (int32 k = 0; keys != nullptr && k < keys->CountItems(); k++) {
				QVKeyFrame* key = keys->ItemAt(k);
				if (key->FrameNumber() >= fCurrentFrame)
					key->SetFrameNumber(key->FrameNumber() + count);
			}
		}
	}
	SetAcceptRedraw(true, false);
	ObjectTouched(0);
}


// Removes the current frame's keys and moves later ones down by one. Deleting frame 3 of 5 turns
// keys on 1, 3 and 5 into 1 and 4. A document with one frame is left as it is.
void
QVEnvelopManager::_DeleteFrame()
{
	int32 deleted;
	int32 remaining;
	{
		BAutolock locker(fLock);
		if (fMaxFrame <= 1)
			return;
		// The frame deleted is the current one before the count shrinks,
		// also when that moves the current frame back onto the new last
		// frame.
		deleted = fCurrentFrame;
		remaining = fMaxFrame - 1;
	}
	SetAcceptRedraw(false, true);
	SetMaxFrame(remaining, false);
	{
		BAutolock locker(fLock);
		_Compact();
		for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
			QVEnvelop* envelope = fEnvelops.ItemAt(i);
			QVList<QVKeyFrame*>* keys = envelope->KeyFrameList();
			for (int32 k = 0; keys != nullptr && k < keys->CountItems(); k++) {
				QVKeyFrame* key = keys->ItemAt(k);
				if (key->FrameNumber() == deleted) {
					// The last key of an envelope stays where it is.
					if (keys->CountItems() > 1) {
						delete keys->RemoveItem(k);
						// The next key has moved into this index, so the index steps back to visit
						// it.
						k--;
					}
				} else if (key->FrameNumber() > deleted)
					key->SetFrameNumber(key->FrameNumber() - 1);
			}
		}
	}
	SetAcceptRedraw(true, false);
	ObjectTouched(0);
}


void
QVEnvelopManager::_AddKeyToFrame()
{
	SetAcceptRedraw(false, true);
	{
		BAutolock locker(fLock);
		_Compact();
		for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
			QVEnvelop* envelope = fEnvelops.ItemAt(i);
			// Without a key there is no value to fix.
			if (envelope->CountKeyFrames() > 0)
				envelope->FixValue(nullptr);
		}
	}
	SetAcceptRedraw(true, false);
	ObjectTouched(0);
}


// An envelope keeps its last key, since without one it has no value to show. Where the current
// frame has no key, RemoveKeyFrame gives null and the delete does nothing.
void
QVEnvelopManager::_DeleteKeyFromFrame()
{
	SetAcceptRedraw(false, true);
	{
		BAutolock locker(fLock);
		_Compact();
		for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
			QVEnvelop* envelope = fEnvelops.ItemAt(i);
			if (envelope->CountKeyFrames() > 1)
				delete envelope->RemoveKeyFrame(fCurrentFrame);
		}
	}
	SetAcceptRedraw(true, false);
	ObjectTouched(0);
}


// Replaces the earlier copy with duplicates in list order, which _ReplaceFrame relies on. It
// leaves the registered envelopes' keys to themselves, so no undo step is made.
void
QVEnvelopManager::CopyFrame()
{
	SetAcceptRedraw(false, true);
	_DeleteCopiedFrame();
	fCopiedFrame = new QVList<QVEnvelop*>(nullptr, 16);
	{
		BAutolock locker(fLock);
		_Compact();
	}
	for (int32 i = 0; i < fEnvelops.CountItems(); i++)
		fCopiedFrame->AddItem(fEnvelops.ItemAt(i)->Duplicate());
	SetAcceptRedraw(true, false);
	ObjectTouched(0);
}


// Pairs copies and envelopes by position, so it acts only if the counts agree: 12 copies against
// 13 envelopes change nothing. Within a pair the types must agree and the copy must have a key;
// other pairs are skipped.
void
QVEnvelopManager::_ReplaceFrame()
{
	SetAcceptRedraw(false, true);
	{
		BAutolock locker(fLock);
		_Compact();
	}
	if (fCopiedFrame != nullptr
		&& fCopiedFrame->CountItems() == fEnvelops.CountItems()) {
		for (int32 i = 0; i < fEnvelops.CountItems(); i++) {
			QVEnvelop* copy = fCopiedFrame->ItemAt(i);
			QVEnvelop* envelope = fEnvelops.ItemAt(i);
			if (copy->GetType() == envelope->GetType()
				&& copy->CountKeyFrames() > 0)
				envelope->FixValue(copy);
		}
	}
	SetAcceptRedraw(true, false);
	ObjectTouched(0);
}


void
QVEnvelopManager::DeleteFrame()
{
	RecordEdit("Delete Frame", [&] { _DeleteFrame(); });
}


void
QVEnvelopManager::AddKeyToFrame()
{
	RecordEdit("Add Keys To Frame", [&] { _AddKeyToFrame(); });
}


void
QVEnvelopManager::DeleteKeyFromFrame()
{
	RecordEdit("Delete Keys From Frame", [&] { _DeleteKeyFromFrame(); });
}


void
QVEnvelopManager::ReplaceFrame()
{
	RecordEdit("Replace Frame", [&] { _ReplaceFrame(); });
}


// Uses the underscored edits so that both fall into one undo step. The insertion shifts a key on
// the current frame to the next, and the replacement then sets the copied values on the frame left
// free.
void
QVEnvelopManager::PasteFrame()
{
	RecordEdit("Paste Frame", [&] {
		_InsertFrames(1);
		_ReplaceFrame();
	});
}


// Without a window the flag stays as it was, so muting has an effect only while one is open.
void
QVEnvelopManager::SetAcceptRedraw(bool accept, bool refresh)
{
	if (timing_window == nullptr)
		return;
	fAcceptRedraw = accept;
	if (accept && refresh)
		_Notify(QV_ANIM_REBUILD, false, 0);
}


// Asks for delivery with the manager's lock held, unlike the other notices.
void
QVEnvelopManager::ObjectAdded(uint32 object)
{
	_Notify(QV_ANIM_OBJECT_ADDED, true, object, true);
}


void
QVEnvelopManager::ObjectRemoved(uint32 object)
{
	_Notify(QV_ANIM_OBJECT_REMOVED, true, object);
}


void
QVEnvelopManager::ObjectTouched(uint32 object)
{
	_Notify(QV_ANIM_OBJECT_TOUCHED, true, object);
}


void
QVEnvelopManager::ObjectModified(uint32 object)
{
	ObjectRemoved(object);
	ObjectAdded(object);
}


// A rebuild notice passes even while redraw is off. On the holding thread a notice equal to a held
// one is dropped: two ObjectModified calls for one object leave a single removal and a single
// addition. Muting is tested here and not at delivery, so a notice already held is still sent.
void
QVEnvelopManager::_Notify(uint32 what, bool withObject, uint32 object,
	bool lockManager)
{
	if (timing_window == nullptr
		|| (!fAcceptRedraw && what != QV_ANIM_REBUILD))
		return;
	if (fHoldingThread.load() == find_thread(nullptr)) {
		for (const Notice& held : fHeld) {
			if (held.what == what && held.withObject == withObject
				&& held.object == object && held.lockManager == lockManager)
				return;
		}
		fHeld.push_back({what, withObject, object, lockManager});
		return;
	}
	_Deliver(what, withObject, object, lockManager);
}


// Calls the window's handler directly under its lock, so the notice has been handled on return. If
// the window cannot be locked, the notice is dropped.
void
QVEnvelopManager::_Deliver(uint32 what, bool withObject, uint32 object,
	bool lockManager)
{
	BLooper* window = timing_window;
	if (window == nullptr)
		return;
	BMessage notice(what);
	if (withObject) {
		notice.AddInt32("object_id", static_cast<int32>(object));
		notice.AddPointer("from", this);
	}
	// The window's lock comes before the manager's.
	if (!window->Lock())
		return;
	if (lockManager)
		fLock.Lock();
	window->MessageReceived(&notice);
	if (lockManager)
		fLock.Unlock();
	window->Unlock();
}


// Holds nest on one thread, and each needs its own ReleaseNotices. A call made while another
// thread holds has no effect.
void
QVEnvelopManager::HoldNotices()
{
	const thread_id self = find_thread(nullptr);
	if (fHoldingThread.load() != self) {
		// Another thread's hold would mean two threads editing the one
		// document at once: its notices simply go at once.
		if (fHoldingThread.load() != -1)
			return;
		fHoldingThread.store(self);
		fHolds = 0;
	}
	fHolds++;
}


void
QVEnvelopManager::ReleaseNotices()
{
	// The thread test comes first, so a release from another thread does not touch the count.
	// After two holds the first release leaves 1 and returns; the second reaches 0 and delivers.
	if (fHoldingThread.load() != find_thread(nullptr) || --fHolds > 0)
		return;
	// The hold ends and the notices move to a local list before delivery, so that notices raised
	// by the window's handler go out directly and do not alter the list being walked.
	fHoldingThread.store(-1);
	std::vector<Notice> held;
	held.swap(fHeld);
	for (const Notice& notice : held) {
		_Deliver(notice.what, notice.withObject, notice.object,
			notice.lockManager);
	}
}


// Takes the entry out, changes the copy and puts it back at the same index, so the other frames
// keep their places. A frame out of range is ignored.
void
QVEnvelopManager::_ChangeFrame(int32 frame,
	const std::function<void(QVFrameInfo&)>& change)
{
	if (frame < 1 || frame > fMaxFrame)
		return;
	QVFrameInfo info = fFrames.RemoveItem(frame - 1);
	change(info);
	fFrames.AddItem(info, frame - 1);
}


void
QVEnvelopManager::_DeleteCopiedFrame()
{
	if (fCopiedFrame == nullptr)
		return;
	for (int32 i = 0; i < fCopiedFrame->CountItems(); i++)
		delete fCopiedFrame->ItemAt(i);
	delete fCopiedFrame;
	// Null marks that there is no copy, which _ReplaceFrame tests and which prevents a second
	// delete.
	fCopiedFrame = nullptr;
}
