// An envelope: the animated value of one property of one drawing object over
// the document's numbered frames (from 1). It owns a list of key frames in
// ascending frame order, at most one per frame; the value between keys is
// derived by the typed envelopes. Objects own their envelopes and register
// them with the document's envelope manager, which switches them to the
// current frame and learns from them when keys change.
//
// An envelope has no lock: the manager holds its own while it switches or
// walks its envelopes, and the owner sets and reads values on the thread that
// edits or draws the document.
//
// Archive: "Class" "QVEnvelop", "QVE:_max_frame", "QVE:_current_frame",
// "QVE:_owner", "QVE:_real_owner", "QVE:_name" and "QVE:_sub_name" (when
// set), "QVE:_type", then one nested "QVE:QVKeyFrame" (code 0) per key.
#ifndef QV_ENVELOP_H
#define QV_ENVELOP_H

#include "QVList.h"
#include "SupportDefs.h"

class QVEnvelopManager;
class QVKeyFrame;
class QVMessage;
class QVUndoEnvelopModification;

class QVEnvelop {
public:
	QVEnvelop(uint32 owner, const char* name);
	// Reads the common fields; the typed constructors then read the keys.
	QVEnvelop(QVMessage* archive, uint32 owner);
	// Destroys the keys. It does not unregister: owners call the manager's
	// RemoveEnvelop first.
	virtual ~QVEnvelop();

	// Back to the state after construction: no keys, frame 1, no names,
	// no manager, owner 0. A pending modification stays.
	void QVEnvelopInit();
	// True for a live envelope. For a pointer that is no live envelope the
	// internal-error alert is shown (101 for a destroyed envelope, 102 for
	// anything else) and the answer is false; null answers false silently.
	static bool IsAllocated(QVEnvelop* envelope);
	// Whether the pointer is a live envelope, without any alert.
	static bool IsLive(const QVEnvelop* envelope);

	virtual void UnArchive(QVMessage* archive, uint32 owner);
	virtual void Archive(QVMessage* archive);

	// The old frame takes the current one, which becomes `frame`.
	virtual void SetCurrentFrame(int32 frame);
	// Only records the count: keys beyond it stay.
	virtual void SetMaxFrame(int32 count);
	int32 CurrentFrame() const { return _current_frame; }
	int32 OldFrame() const { return _old_frame; }
	void SetOldFrame(int32 frame) { _old_frame = frame; }
	int32 MaxFrame() const { return _max_frame; }
	int32 MinFrame() const { return 1; }
	void SuggestLater(int32 frame);
	// Called by the manager right after registering the envelope: keys set
	// beyond its frame count before then extend the animation.
	virtual void AddedToManager();

	void SetOwner(uint32 owner);
	void SetRealOwner(uint32 owner) { _real_owner = owner; }
	uint32 Owner() const { return _owner; }
	uint32 RealOwner() const { return _real_owner; }
	void SetName(const char* name);
	void SetSubName(const char* name);
	const char* Name() const { return _name; }
	const char* SubName() const { return _sub_name; }
	void SetEnvelopManager(QVEnvelopManager* manager) { _manager = manager; }
	QVEnvelopManager* EnvelopManager() const { return _manager; }
	// Tells the manager that the owner's keys changed.
	void PromptManager();

	// Takes ownership of the key; a key already on its frame is destroyed.
	virtual void AddKeyFrame(QVKeyFrame* key, bool prompt);
	// Hands the key on `frame` to the caller; null when there is none.
	virtual QVKeyFrame* RemoveKeyFrame(int32 frame);
	void RemoveAllKeyFrames();
	QVKeyFrame* KeyFramePointer(int32 frame) const;
	int32 KeyFrameInternalIndex(int32 frame) const;
	// The position of the first key on the same frame.
	int32 KeyFrameInternalIndex(QVKeyFrame* key) const;
	// -1 without a key list.
	int32 CountKeyFrames() const;
	QVList<QVKeyFrame*>* KeyFrameList() const { return _key_frames; }
	// The frames of the nearest keys before and after `frame` (a key on the
	// frame counts neither way); -1 where there is none.
	void GetBoundingFrames(int32 frame, int32& before, int32& after) const;

	void SetInterpolationStep(float step) { _interpolation_step = step; }
	float InterpolationStep() const { return _interpolation_step; }
	// Appends "Linear" to a non-null list.
	virtual void InterpolateFunctionsNames(QVList<char*>* names) = 0;
	void SetInterpolateFunction(char* name, int32 from, int32 to);
	char* GetCurrentInterpolateFunction(int32 from, int32 to);

	// 0 here; 1 to 7 for the typed envelopes.
	virtual int32 GetType();

	// Records the change of the current frame's key as an undo step.
	virtual void BeginModification();
	// The step when the change counts, owned by the caller; else null.
	virtual QVUndoEnvelopModification* EndModification();
	bool IsInModification() const { return _modification != nullptr; }

	virtual void Value(void* out) = 0;
	// Here only the check for an envelope without keys, which shows the
	// internal-error alert 100.
	virtual void Value(void* out, int32 frame);
	virtual void SetValue(const void* value) = 0;
	// Here only the count of settings during a modification.
	virtual void SetValue(const void* value, int32 frame);
	// Sets, at the current frame, the value the source shows at its own.
	virtual void FixValue(QVEnvelop* source) = 0;
	virtual QVEnvelop* Duplicate() = 0;
	// Whether the value at `frame` differs from the current one.
	virtual bool IsValueModified(int32 frame) = 0;

	virtual void PrintToStream();

	// Copies the common state; the keys are reset, not copied (the typed
	// assignments copy them), and so are the interpolation step and the
	// suggested frame.
	QVEnvelop& operator=(const QVEnvelop& other);

protected:
	QVEnvelop(const QVEnvelop&) = delete;

	char _alloc_tag[10];
	QVList<QVKeyFrame*>* _key_frames = nullptr;
	int32 _old_frame;
	int32 _current_frame;
	int32 _max_frame;
	char* _name = nullptr;
	char* _sub_name = nullptr;
	int32 _change_count = 0;
	float _interpolation_step;
	QVEnvelopManager* _manager;
	uint32 _owner;
	uint32 _real_owner;
	int32 _suggested_frame;
	QVUndoEnvelopModification* _modification = nullptr;
};

#endif
