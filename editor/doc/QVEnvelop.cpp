// The common base of the envelopes: keys, frames, names, change recording,
// the archive and the liveness registry.
#include "QVEnvelop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "QVEnvelopManager.h"
#include "QVInternalError.h"
#include "QVKeyFrame.h"
#include "QVMessage.h"
#include "QVUndoEnvelop.h"

namespace {

// Holds the state shared by all envelopes: a frame-ordered key list, the frame numbers, owner ids
// and names. Constructors enter the object in a process-wide registry, and the destructor moves
// its address to the destroyed set, so a pointer can be checked by value before use. Edits are
// recorded between BeginModification and EndModification, which snapshot the current frame's key
// before and after, while SetValue counts the settings made in between. Key changes reach the
// animation window through PromptManager and the manager, if there is one.
const char kLiveTag[] = "QVEnvelop";
const char kDeadTag[] = "---------";

// Every live envelope, and the addresses of destroyed ones not reused since,
// so that the manager can tell a live envelope from a stale pointer without
// reading memory that was released.
struct Registry {
	// Guards both sets; an address is in at most one of them at a time.
	std::mutex lock;
	std::unordered_set<const QVEnvelop*> live;
	std::unordered_set<const QVEnvelop*> destroyed;
};


Registry&
TheRegistry()
{
	// Never destroyed: envelopes of static objects may outlive it otherwise.
	static Registry* registry = new Registry;
	return *registry;
}


// The allocator may hand out the address of a destroyed envelope again, so the address leaves the
// destroyed set as it enters the live one.
void
Register(const QVEnvelop* envelope)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.destroyed.erase(envelope);
	registry.live.insert(envelope);
}


// Copies with malloc because the owners release names with free. The result is null for null text
// and also when the allocation fails.
char*
CopyOf(const char* text)
{
	if (text == nullptr)
		return nullptr;
	const size_t length = strlen(text) + 1;
	char* copy = static_cast<char*>(malloc(length));
	if (copy != nullptr)
		memcpy(copy, text, length);
	return copy;
}

}	// namespace


// The reset has to come before the setters, since it clears the owner ids and both names.
QVEnvelop::QVEnvelop(uint32 owner, const char* name)
{
	Register(this);
	QVEnvelopInit();
	SetOwner(owner);
	SetRealOwner(owner);
	SetName(name);
}


// Dispatch inside a constructor cannot reach a derived override, so the base reader is named
// outright and the typed constructors read their own part afterwards.
QVEnvelop::QVEnvelop(QVMessage* archive, uint32 owner)
{
	Register(this);
	QVEnvelop::UnArchive(archive, owner);
}


QVEnvelop::~QVEnvelop()
{
	RemoveAllKeyFrames();
	delete _key_frames;
	free(_name);
	free(_sub_name);
	delete _modification;
	// Each tag is nine characters and a terminator, which fills the ten bytes of the field
	// exactly.
	memcpy(_alloc_tag, kDeadTag, sizeof(kDeadTag));

	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.live.erase(this);
	registry.destroyed.insert(this);
}


void
QVEnvelop::QVEnvelopInit()
{
	memcpy(_alloc_tag, kLiveTag, sizeof(kLiveTag));
	// During construction the member initializers have already made the list and the names null,
	// so this test and the free calls below also work on a new object.
	if (_key_frames != nullptr) {
		RemoveAllKeyFrames();
		delete _key_frames;
	}
	// Allocated without throwing, so the list can be null; that is why the key methods test it and
	// CountKeyFrames has its answer of -1.
	_key_frames = new (std::nothrow) QVList<QVKeyFrame*>(nullptr, 16);
	_old_frame = -1;
	_current_frame = 1;
	_max_frame = -1;
	free(_name);
	free(_sub_name);
	_name = nullptr;
	_sub_name = nullptr;
	_interpolation_step = 0.0f;
	_manager = nullptr;
	_owner = 0;
	_real_owner = 0;
	_suggested_frame = -1;
}


bool
QVEnvelop::IsLive(const QVEnvelop* envelope)
{
	if (envelope == nullptr)
		return false;
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return registry.live.count(envelope) != 0;
}


bool
QVEnvelop::IsAllocated(QVEnvelop* envelope)
{
	if (envelope == nullptr)
		return false;
	bool destroyed;
	{
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> guard(registry.lock);
		if (registry.live.count(envelope) != 0)
			return true;
		destroyed = registry.destroyed.count(envelope) != 0;
	}
	// Called after the registry lock is released, so showing the alert does not block other
	// threads that create or destroy envelopes.
	vellumix_doc::ShowInternalError(destroyed
		? vellumix_doc::kDeletedEnvelopError
		: vellumix_doc::kUnknownEnvelopError);
	return false;
}


// Resets first, so keys and names from before do not survive. A null archive or one without a
// class leaves the reset state and skips the owner argument as well. With another class name the
// common fields are skipped, but the owner is still applied.
void
QVEnvelop::UnArchive(QVMessage* archive, uint32 owner)
{
	QVEnvelopInit();
	const char* className;
	if (archive == nullptr || !archive->FindString("Class", &className))
		return;

	if (strcmp(className, "QVEnvelop") == 0) {
		_current_frame = 1;
		archive->FindInt32("QVE:_max_frame", &_max_frame);
		archive->FindInt32("QVE:_current_frame", &_current_frame);
		int32 value;
		if (archive->FindInt32("QVE:_owner", &value))
			_owner = static_cast<uint32>(value);
		if (archive->FindInt32("QVE:_real_owner", &value))
			_real_owner = static_cast<uint32>(value);
		const char* name;
		if (archive->FindString("QVE:_name", &name))
			SetName(name);
		if (archive->FindString("QVE:_sub_name", &name))
			SetSubName(name);
	}

	// A nonzero owner overrides both archived ids, as when 7 replaces an archived 3; zero keeps
	// what the archive gave.
	if (owner != 0) {
		SetOwner(owner);
		SetRealOwner(owner);
	}
}


void
QVEnvelop::Archive(QVMessage* archive)
{
	if (archive == nullptr)
		return;
	archive->AddString("Class", "QVEnvelop");
	archive->AddInt32("QVE:_max_frame", _max_frame);
	archive->AddInt32("QVE:_current_frame", _current_frame);
	archive->AddInt32("QVE:_owner", static_cast<int32>(_owner));
	archive->AddInt32("QVE:_real_owner", static_cast<int32>(_real_owner));
	if (_name != nullptr)
		archive->AddString("QVE:_name", _name);
	if (_sub_name != nullptr)
		archive->AddString("QVE:_sub_name", _sub_name);
	archive->AddInt32("QVE:_type", GetType());
	if (_key_frames == nullptr)
		return;
	// Keys are written in list order, which AddKeyFrame keeps ascending by frame.
	for (int32 i = 0; i < _key_frames->CountItems(); i++) {
		QVMessage key(0u);
		_key_frames->ItemAt(i)->Archive(&key);
		archive->AddMessage("QVE:QVKeyFrame", &key);
	}
}


void
QVEnvelop::SetCurrentFrame(int32 frame)
{
	_old_frame = _current_frame;
	_current_frame = frame;
}


void
QVEnvelop::SetMaxFrame(int32 count)
{
	_max_frame = count;
}


// Keeps the largest suggestion: 5, 12 and then 8 leave 12. AddedToManager acts on it once a
// manager is known.
void
QVEnvelop::SuggestLater(int32 frame)
{
	if (frame > _suggested_frame)
		_suggested_frame = frame;
}


void
QVEnvelop::AddedToManager()
{
	if (_manager != nullptr && _suggested_frame > _manager->MaxFrame())
		_manager->SetMaxFrame(_suggested_frame, true);
}


// Sets the real owner too, so a caller that wants the two to differ must call SetRealOwner
// afterwards.
void
QVEnvelop::SetOwner(uint32 owner)
{
	_owner = owner;
	_real_owner = owner;
}


void
QVEnvelop::SetName(const char* name)
{
	free(_name);
	_name = CopyOf(name);
}


void
QVEnvelop::SetSubName(const char* name)
{
	free(_sub_name);
	_sub_name = CopyOf(name);
}


void
QVEnvelop::PromptManager()
{
	if (_manager != nullptr)
		_manager->ObjectTouched(_owner);
}


// Finds the insertion index that keeps the list ascending. With keys on 1, 10 and 20, a key for 15
// stops at index 2, before 20; one for 10 destroys the old key and takes its index 1; one for 30
// runs off the end and is appended at 3.
void
QVEnvelop::AddKeyFrame(QVKeyFrame* key, bool prompt)
{
	if (key == nullptr)
		return;
	if (_key_frames == nullptr)
		return;
	const int32 frame = key->FrameNumber();
	int32 index = 0;
	for (; index < _key_frames->CountItems(); index++) {
		const int32 existing = _key_frames->ItemAt(index)->FrameNumber();
		if (existing == frame) {
			// The removal shifts the later keys down, so the loop must end here with the index
			// still at the freed place.
			delete RemoveKeyFrame(frame);
			break;
		}
		if (existing > frame)
			break;
	}
	_key_frames->AddItem(key, index);
	if (prompt)
		PromptManager();
}


QVKeyFrame*
QVEnvelop::RemoveKeyFrame(int32 frame)
{
	if (_key_frames == nullptr)
		return nullptr;
	const int32 index = KeyFrameInternalIndex(frame);
	return index < 0 ? nullptr : _key_frames->RemoveItem(index);
}


void
QVEnvelop::RemoveAllKeyFrames()
{
	if (_key_frames == nullptr)
		return;
	// Goes from the back so that a removal does not shift the keys still to be visited.
	for (int32 i = _key_frames->CountItems() - 1; i >= 0; i--)
		delete _key_frames->RemoveItem(i);
}


QVKeyFrame*
QVEnvelop::KeyFramePointer(int32 frame) const
{
	const int32 index = KeyFrameInternalIndex(frame);
	// A missing list also gives index -1, so the list is not dereferenced then.
	return index < 0 ? nullptr : _key_frames->ItemAt(index);
}


int32
QVEnvelop::KeyFrameInternalIndex(int32 frame) const
{
	if (_key_frames == nullptr)
		return -1;
	for (int32 i = 0; i < _key_frames->CountItems(); i++) {
		if (_key_frames->ItemAt(i)->FrameNumber() == frame)
			return i;
	}
	return -1;
}


int32
QVEnvelop::KeyFrameInternalIndex(QVKeyFrame* key) const
{
	if (key == nullptr)
		return -1;
	return KeyFrameInternalIndex(key->FrameNumber());
}


int32
QVEnvelop::CountKeyFrames() const
{
	return _key_frames != nullptr ? _key_frames->CountItems() : -1;
}


// Relies on ascending order: the last smaller frame seen is the nearest before, and the first
// larger one ends the walk. With keys on 1, 10 and 20, frame 10 gives 1 and 20, and frame 25 gives
// 20 and -1.
void
QVEnvelop::GetBoundingFrames(int32 frame, int32& before, int32& after) const
{
	before = -1;
	after = -1;
	if (_key_frames == nullptr)
		return;
	for (int32 i = 0; i < _key_frames->CountItems(); i++) {
		const int32 keyFrame = _key_frames->ItemAt(i)->FrameNumber();
		if (keyFrame < frame)
			before = keyFrame;
		else if (keyFrame > frame) {
			after = keyFrame;
			break;
		}
	}
}


void
QVEnvelop::SetInterpolateFunction(char*, int32, int32)
{
}


char*
QVEnvelop::GetCurrentInterpolateFunction(int32, int32)
{
	return nullptr;
}


int32
QVEnvelop::GetType()
{
	return 0;
}


// Drops a modification still pending and starts anew. The key is duplicated because the live one
// may be changed or destroyed before the end. The current frame must stay the same until
// EndModification, which looks up its key again.
void
QVEnvelop::BeginModification()
{
	delete _modification;
	_modification = new QVUndoEnvelopModification();
	_change_count = 0;
	QVKeyFrame* key = KeyFramePointer(_current_frame);
	_modification->Set_key_before(key != nullptr ? key->Duplicate() : nullptr);
	_modification->Set_envelop(this);
	_modification->Set_frame_number(_current_frame);
}


QVUndoEnvelopModification*
QVEnvelop::EndModification()
{
	if (_modification == nullptr)
		return nullptr;
	QVUndoEnvelopModification* step = _modification;
	// Cleared before any return, so the modification is over whether or not a step results.
	_modification = nullptr;

	QVKeyFrame* key = KeyFramePointer(_current_frame);
	step->Set_key_after(key != nullptr ? key->Duplicate() : nullptr);
	// A step needs a key on at least one side and at least one counted setting; beginning and
	// ending without a SetValue therefore yields null.
	const bool counts = (step->Get_key_before() != nullptr
		|| step->Get_key_after() != nullptr) && _change_count != 0;
	if (!counts) {
		delete step;
		return nullptr;
	}
	return step;
}


void
QVEnvelop::Value(void*, int32)
{
	if (CountKeyFrames() == 0)
		vellumix_doc::ShowInternalError(vellumix_doc::kEmptyEnvelopError);
}


void
QVEnvelop::SetValue(const void*, int32)
{
	if (_modification != nullptr)
		_change_count++;
}


void
QVEnvelop::PrintToStream()
{
	printf("QVEnvelop\n  Name[%s]\n  Owner[%ld]\n  CurrentFr[%ld]\n",
		_name != nullptr ? _name : "(null)", static_cast<long>(_owner),
		static_cast<long>(_current_frame));
}


// The order matters: SetCurrentFrame overwrites the old frame and SetOwner the real owner, so
// SetOldFrame and SetRealOwner must follow them. The manager pointer is copied without registering
// this envelope with that manager.
QVEnvelop&
QVEnvelop::operator=(const QVEnvelop& other)
{
	if (this == &other)
		return *this;
	QVEnvelopInit();
	SetCurrentFrame(other._current_frame);
	SetOldFrame(other._old_frame);
	SetMaxFrame(other._max_frame);
	_manager = other._manager;
	SetOwner(other._owner);
	SetRealOwner(other._real_owner);
	SetName(other._name);
	SetSubName(other._sub_name);
	return *this;
}
