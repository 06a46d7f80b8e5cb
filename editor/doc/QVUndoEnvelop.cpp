// The undo steps of the animation.
#include "QVUndoEnvelop.h"

#include <cstdlib>
#include <cstring>

#include "Looper.h"
#include "QVDocument.h"
#include "QVEnvelop.h"
#include "QVEnvelopManager.h"
#include "QVKeyFrame.h"
#include "QVMessage.h"


// Carries out, undoes and redoes animation edits on envelopes and their keys. A move, a deletion
// and a frame count change register themselves while being constructed; a frame edit is
// constructed before the edit and registered by Finish() after it, and a value change is filled in
// through setters. Undo() and Redo() usually share one helper that is given the state to reach.
// Steps that touch keys first check that the envelope is still alive, since they hold only a plain
// pointer to it. The animation window hears of the result through posted notices.
void
QVUndoEnvelop::Register(QVEnvelop* envelope)
{
	if (envelope != nullptr)
		Register(envelope->EnvelopManager());
}


void
QVUndoEnvelop::Register(QVEnvelopManager* manager)
{
	if (manager == nullptr || manager->Document() == nullptr)
		return;
	// The flag true closes the group, so one Undo takes back exactly this step. From here on the
	// undo manager owns it.
	manager->Document()->UndoManager()->AddUndoItem(this, true);
}


bool
QVUndoEnvelop::IsUsable(QVEnvelop* envelope)
{
	return QVEnvelop::IsLive(envelope);
}


void
QVUndoEnvelop::Post(uint32 what)
{
	// Posting does not wait for the window, so a step that runs with both undo locks held is not
	// blocked by it. Without a window the notice is dropped.
	if (timing_window != nullptr)
		timing_window->PostMessage(what);
}


// #pragma mark - moving a key


QVUndoMoveKeyFrame::QVUndoMoveKeyFrame(QVEnvelop* envelope, QVKeyFrame* key,
	int32 from, int32 to)
	:
	fEnvelop(envelope),
	fKey(key != nullptr ? key->Duplicate() : nullptr),
	fFrom(from),
	fTo(to)
{
	Register(envelope);
}


QVUndoMoveKeyFrame::~QVUndoMoveKeyFrame()
{
	delete fKey;
}


const char*
QVUndoMoveKeyFrame::Name()
{
	return "Keyframe moved";
}


void
QVUndoMoveKeyFrame::Undo()
{
	_Move(fTo, fFrom);
}


void
QVUndoMoveKeyFrame::Redo()
{
	_Move(fFrom, fTo);
}


// For a key dragged from frame 5 to 12, Undo() calls this with (12, 5) and Redo() with (5, 12).
// The stored copy is only tested for null; the key that moves is the envelope's own, so it keeps
// its present values.
void
QVUndoMoveKeyFrame::_Move(int32 from, int32 to)
{
	if (fKey == nullptr || !IsUsable(fEnvelop))
		return;
	// The envelope's own key moves; a key already on the target frame is
	// replaced, as the drag replaced it.
	QVKeyFrame* key = fEnvelop->RemoveKeyFrame(from);
	if (key != nullptr) {
		// AddKeyFrame() is given only the key, so the new frame number must be set while the key
		// is outside the envelope.
		key->SetFrameNumber(to);
		fEnvelop->AddKeyFrame(key, true);
	}
	Post(QV_ANIM_OBJECT_TOUCHED);
}


// #pragma mark - deleting a key


QVUndoDeleteKeyFrame::QVUndoDeleteKeyFrame(QVEnvelop* envelope,
	QVKeyFrame* key)
	:
	fEnvelop(envelope),
	fKey(key)
{
	Register(envelope);
}


QVUndoDeleteKeyFrame::~QVUndoDeleteKeyFrame()
{
	delete fKey;
}


const char*
QVUndoDeleteKeyFrame::Name()
{
	return "Keyframe deleted";
}


void
QVUndoDeleteKeyFrame::Undo()
{
	if (fKey == nullptr || !IsUsable(fEnvelop))
		return;
	// The envelope gets a copy because the step needs its own key again for the next Redo() and
	// Undo().
	fEnvelop->AddKeyFrame(fKey->Duplicate(), true);
	Post(QV_ANIM_OBJECT_TOUCHED);
	Post(QV_ANIM_REDISPLAY_FRAME);
}


void
QVUndoDeleteKeyFrame::Redo()
{
	if (fKey == nullptr || !IsUsable(fEnvelop))
		return;
	// Destroys the envelope's key on that frame, not fKey, which stays with the step.
	delete fEnvelop->RemoveKeyFrame(fKey->FrameNumber());
	Post(QV_ANIM_OBJECT_TOUCHED);
	Post(QV_ANIM_REDISPLAY_FRAME);
}


// #pragma mark - frame count


QVUndoChangeMaxFrame::QVUndoChangeMaxFrame(QVEnvelopManager* manager,
	int32 oldCount, int32 newCount)
	:
	fManager(manager),
	fOldCount(oldCount),
	fNewCount(newCount)
{
	Register(manager);
}


const char*
QVUndoChangeMaxFrame::Name()
{
	return "Animation maxframe modified";
}


void
QVUndoChangeMaxFrame::Undo()
{
	if (fManager == nullptr)
		return;
	fManager->SetMaxFrame(fOldCount, false);
	Post(QV_ANIM_OBJECT_TOUCHED);
}


void
QVUndoChangeMaxFrame::Redo()
{
	if (fManager == nullptr)
		return;
	fManager->SetMaxFrame(fNewCount, false);
	Post(QV_ANIM_OBJECT_TOUCHED);
}


// #pragma mark - value change


QVUndoEnvelopModification::QVUndoEnvelopModification()
	:
	fName(strdup("Envelop modified")),
	fFrame(-1),
	fEnvelop(nullptr),
	fKeyBefore(nullptr),
	fKeyAfter(nullptr)
{
}


QVUndoEnvelopModification::~QVUndoEnvelopModification()
{
	// The name comes from strdup(), so it must go back through free().
	free(fName);
	delete fKeyBefore;
	delete fKeyAfter;
}


const char*
QVUndoEnvelopModification::Name()
{
	return fName;
}


void
QVUndoEnvelopModification::SetName(const char* name)
{
	if (name == nullptr)
		return;
	free(fName);
	fName = strdup(name);
}


void
QVUndoEnvelopModification::Set_key_before(QVKeyFrame* key)
{
	// Setting the key already held must not destroy it, or the field would point at freed memory.
	if (key != fKeyBefore)
		delete fKeyBefore;
	fKeyBefore = key;
}


void
QVUndoEnvelopModification::Set_key_after(QVKeyFrame* key)
{
	if (key != fKeyAfter)
		delete fKeyAfter;
	fKeyAfter = key;
}


void
QVUndoEnvelopModification::Undo()
{
	_Replace(fKeyBefore);
}


void
QVUndoEnvelopModification::Redo()
{
	_Replace(fKeyAfter);
}


// Swaps whatever key is on the frame for a copy of the given one. If frame 8 had no key and the
// change made one, Undo() passes null and only removes it; Redo() finds nothing to remove and adds
// a copy of the key after.
void
QVUndoEnvelopModification::_Replace(QVKeyFrame* key)
{
	// A change that left no key on its frame has nothing to restore.
	if (fKeyAfter == nullptr || fFrame == -1 || !IsUsable(fEnvelop))
		return;
	delete fEnvelop->RemoveKeyFrame(fFrame);
	if (key != nullptr)
		fEnvelop->AddKeyFrame(key->Duplicate(), true);
	Post(QV_ANIM_OBJECT_TOUCHED);
	Post(QV_ANIM_REDISPLAY_FRAME);
}


// #pragma mark - frame edit


namespace {

// Flattens a key's archive so that two keys can be compared by everything Archive() stores.
std::vector<uint8_t>
key_bytes(QVKeyFrame* key)
{
	QVMessage archive(uint32(0));
	key->Archive(&archive);
	std::vector<uint8_t> bytes(size_t(archive.FlattenedSize()));
	int32 size = int32(bytes.size());
	archive.Flatten(bytes.data(), &size);
	return bytes;
}

} // namespace


QVUndoFrameEdit::QVUndoFrameEdit(QVEnvelopManager* manager, const char* name)
	:
	fManager(manager),
	fName(name != nullptr ? name : "Frame edit")
{
	_Take(&fBefore);
}


bool
QVUndoFrameEdit::Finish()
{
	_Take(&fAfter);
	if (_Same(fBefore, fAfter))
		return false;
	Register(fManager);
	// Only AddUndoItem() sets this pointer, so it tells whether the manager took the step over.
	return GetUndoManager() != nullptr;
}


void
QVUndoFrameEdit::_Take(State* state)
{
	state->count = fManager->MaxFrame();
	state->current = fManager->CurrentFrame();
	state->frames = fManager->FrameInfos();
	state->envelopes.clear();
	// Without the lock the envelope list stays empty, and restoring this state then touches no
	// keys.
	if (!fManager->Lock())
		return;
	QVList<QVEnvelop*>* list = fManager->EnvelopList();
	for (int32 i = 0; i < list->CountItems(); i++) {
		QVEnvelop* envelope = list->ItemAt(i);
		// The owner is kept beside the pointer so that _Restore() can recognise another envelope
		// at the same address.
		Keys keys{envelope, envelope->Owner(), {}};
		QVList<QVKeyFrame*>* frames = envelope->KeyFrameList();
		for (int32 k = 0; frames != nullptr && k < frames->CountItems(); k++)
			keys.keys.emplace_back(frames->ItemAt(k)->Duplicate());
		state->envelopes.push_back(std::move(keys));
	}
	fManager->Unlock();
}


// Compares the cheap values first and archives keys only when all counts agree. Envelopes are
// matched by position, and a changed current frame alone counts as an edit.
bool
QVUndoFrameEdit::_Same(const State& a, const State& b)
{
	if (a.count != b.count || a.current != b.current || a.frames != b.frames
		|| a.envelopes.size() != b.envelopes.size())
		return false;
	for (size_t i = 0; i < a.envelopes.size(); i++) {
		const Keys& one = a.envelopes[i];
		const Keys& other = b.envelopes[i];
		if (one.envelope != other.envelope
			|| one.keys.size() != other.keys.size())
			return false;
		for (size_t k = 0; k < one.keys.size(); k++) {
			if (key_bytes(one.keys[k].get()) != key_bytes(other.keys[k].get()))
				return false;
		}
	}
	return true;
}


void
QVUndoFrameEdit::_Restore(const State& state)
{
	fManager->SetAcceptRedraw(false, true);
	if (fManager->Lock()) {
		for (const Keys& keys : state.envelopes) {
			// An envelope whose object was deleted for good is no longer
			// the manager's; one whose memory another envelope took has
			// another owner.
			if (!IsUsable(keys.envelope) || !fManager->HasEnvelop(keys.envelope)
				|| keys.envelope->Owner() != keys.owner)
				continue;
			// Clearing first removes keys the edit created: with keys on 1 and 5 before and on 1
			// and 6 after, Undo() must not leave the one on 6.
			keys.envelope->RemoveAllKeyFrames();
			for (const std::unique_ptr<QVKeyFrame>& key : keys.keys)
				keys.envelope->AddKeyFrame(key->Duplicate(), false);
		}
		fManager->Unlock();
	}
	fManager->RestoreFrames(state.count, state.current, state.frames);
	fManager->SetAcceptRedraw(true, false);
	// The notices go out last, once keys and frames are back and redrawing is accepted again.
	Post(QV_ANIM_FRAME_COUNT_CHANGED);
	Post(QV_ANIM_OBJECT_TOUCHED);
	Post(QV_ANIM_REDISPLAY_FRAME);
}


void
QVUndoFrameEdit::Undo()
{
	_Restore(fBefore);
}


void
QVUndoFrameEdit::Redo()
{
	_Restore(fAfter);
}
