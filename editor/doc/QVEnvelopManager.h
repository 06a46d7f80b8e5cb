// The animation model of one document: the frame count, the current and
// previous frame, a duration and a usable flag per frame, and the list of
// every envelope of every object of the document. It switches all envelopes
// to a frame, carries out the animation window's frame edits and tells that
// window of its changes. Objects own their envelopes; the manager only
// links them (it owns the duplicates of a copied frame).
//
// Locking: the manager's lock is taken after the layer tree's hierarchy lock
// and after the animation window's lock. Notices reach the animation window
// by a direct call to its handler with the window locked, on the caller's
// thread; while that thread holds the notices (an undo group, which keeps
// the tree locked throughout) they wait and go once the tree is free, since
// the window takes the tree's lock inside its own when it shows a frame.
//
// Archive: "QVEnvMan:_max_frame", "QVEnvMan:_current_frame" and one nested
// "QVEnvMan:frinf" per frame ("QVKInf:_duration", "QVKInf:_usable").
#ifndef QV_ENVELOP_MANAGER_H
#define QV_ENVELOP_MANAGER_H

#include <atomic>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Locker.h"
#include "OS.h"
#include "QVList.h"
#include "SupportDefs.h"

class BLooper;
class QVDocument;
class QVEnvelop;
class QVMessage;

// The animation window, null while it does not exist. It sets itself here;
// the manager calls its MessageReceived() directly with the codes below, and
// the key-frame undo steps post to it.
extern BLooper* timing_window;

enum {
	QV_ANIM_FRAME_COUNT_CHANGED = 11,
	QV_ANIM_REBUILD = 30,
	QV_ANIM_OBJECT_ADDED = 31,		// "object_id" int32, "from" pointer
	QV_ANIM_OBJECT_REMOVED = 32,	// the same fields
	QV_ANIM_OBJECT_TOUCHED = 33,	// the same; object 0 means every object
	QV_ANIM_REDISPLAY_FRAME = 36
};


// How long one frame is shown (hundredths of a second) and whether the
// animated export writes it.
class QVFrameInfo {
public:
	QVFrameInfo() : fDuration(5.0f), fUsable(true) {}
	// The defaults, then "QVKInf:_duration" and "QVKInf:_usable" where
	// present.
	explicit QVFrameInfo(QVMessage* archive);
	void Archive(QVMessage* archive) const;

	float Duration() const { return fDuration; }
	void SetDuration(float duration) { fDuration = duration; }
	bool Usable() const { return fUsable; }
	void SetUsable(bool usable) { fUsable = usable; }

	bool operator==(const QVFrameInfo& other) const
		{ return fDuration == other.fDuration && fUsable == other.fUsable; }

private:
	float fDuration;
	bool fUsable;
};


class QVEnvelopManager {
public:
	explicit QVEnvelopManager(QVDocument* document);
	// From a document file's archive; the document link is set afterwards.
	explicit QVEnvelopManager(QVMessage* archive);
	// Frees its lists and the copied frame; the envelopes are their
	// objects'.
	virtual ~QVEnvelopManager();

	QVEnvelopManager(const QVEnvelopManager&) = delete;
	QVEnvelopManager& operator=(const QVEnvelopManager&) = delete;

	void Archive(QVMessage* archive);

	int32 CurrentFrame() const { return fCurrentFrame; }
	int32 OldFrame() const { return fOldFrame; }
	int32 MaxFrame() const { return fMaxFrame; }
	// Switches every envelope; callers pass 1 to the frame count.
	void SetCurrentFrame(int32 frame);
	void SetOldFrame(int32 frame);
	// Sets the frame count (frames are added with the defaults or dropped at
	// the end), recording an undo step when asked and the count changes,
	// and sends notice 11. True when the current frame had to move to the
	// new last frame.
	bool SetMaxFrame(int32 count, bool undoable);
	void SuggestMaxFrame(int32 frame);
	// 0.0 and false outside 1 to the frame count; writes there are ignored.
	float FrameDuration(int32 frame);
	void SetFrameDuration(int32 frame, float duration);
	bool FrameUsable(int32 frame);
	void SetFrameUsable(int32 frame, bool usable);
	void MaxFrameChanged();
	// Every frame's information, first frame first.
	std::vector<QVFrameInfo> FrameInfos();
	// Puts back a frame count, the current frame and the frames'
	// information, as a frame edit's undo step keeps them; records no step.
	void RestoreFrames(int32 count, int32 current,
		const std::vector<QVFrameInfo>& frames);

	// Registers an envelope (null is ignored). A pointer that is no live
	// envelope is refused with an internal-error alert. An envelope that
	// knows a longer animation extends this one; a shorter one never
	// shortens it.
	void AddEnvelop(QVEnvelop* envelope);
	void RemoveEnvelop(QVEnvelop* envelope);
	int32 CountEnvelops();
	QVEnvelop* EnvelopAt(int32 index);
	bool HasEnvelop(QVEnvelop* envelope);
	// Not locked: hold Lock() to walk it.
	QVList<QVEnvelop*>* EnvelopList();

	// Whether an envelope driving the object's looks (not excluded) shows
	// another value at `frame` than at the current frame; true for -1.
	bool IsObjectModified(uint32 object, int32 frame,
		QVList<QVEnvelop*>* excluded);
	bool IsObjectModified(uint32 object, QVList<QVEnvelop*>* excluded);
	bool IsObjectModified(uint32 object, QVEnvelop* excluded);

	// Frame edits of the animation window, run on its thread; each one is
	// one undo step of the document.
	void InsertFrames(int32 count);
	void DeleteFrame();
	void AddKeyToFrame();
	void DeleteKeyFromFrame();
	void CopyFrame();
	void ReplaceFrame();
	void PasteFrame();
	// Runs an edit of the frames or of the keys (one of the above, a frame
	// count, duration or export flag typed in the animation window) and
	// records it as one undo step of that name, when it changed anything.
	void RecordEdit(const char* name, const std::function<void()>& edit);

	void SetAcceptRedraw(bool accept, bool refresh);
	bool AcceptRedraw() const { return fAcceptRedraw; }
	void SetAcceptAdd(bool accept) { fAcceptAdd = accept; }
	bool AcceptAdd() const { return fAcceptAdd; }
	void ObjectAdded(uint32 object);
	void ObjectRemoved(uint32 object);
	void ObjectTouched(uint32 object);
	void ObjectModified(uint32 object);

	// Keeps the notices of the calling thread from the animation window
	// until as many releases as holds, then delivers them in their order
	// (a notice repeated meanwhile goes once). Other threads' notices go
	// at once as usual.
	void HoldNotices();
	void ReleaseNotices();

	bool Lock() { return fLock.Lock(); }
	void Unlock() { fLock.Unlock(); }
	QVDocument* Document() const { return fDocument; }
	void SetDocument(QVDocument* document) { fDocument = document; }

private:
	void _Init();
	void _Notify(uint32 what, bool withObject, uint32 object,
		bool lockManager = false);
	void _Deliver(uint32 what, bool withObject, uint32 object,
		bool lockManager);
	// Changes the information of one frame; frames outside 1 to the frame
	// count are left alone.
	void _ChangeFrame(int32 frame,
		const std::function<void(QVFrameInfo&)>& change);
	void _DeleteCopiedFrame();
	void _InsertFrames(int32 count);
	void _DeleteFrame();
	void _AddKeyToFrame();
	void _DeleteKeyFromFrame();
	void _ReplaceFrame();
	// Takes the envelopes waiting for removal out of the list, in one pass;
	// every walk of the list starts with it (the lock held).
	void _Compact();

	QVList<QVEnvelop*> fEnvelops;
	// How often each envelope is registered, and how many of its first
	// entries in the list are still to be taken out. Removing leaves the
	// entry until the list is next walked, so that taking many envelopes
	// out (a merge takes every moved object's out and puts them back)
	// costs no search and no shift of the list each time.
	std::unordered_map<QVEnvelop*, int32> fRegistered;
	std::unordered_map<QVEnvelop*, int32> fPendingRemoval;
	QVList<QVEnvelop*>* fCopiedFrame;
	QVList<QVFrameInfo> fFrames;
	int32 fOldFrame;
	int32 fCurrentFrame;
	int32 fMaxFrame;
	BLocker fLock;
	QVDocument* fDocument;
	bool fAcceptAdd;
	bool fAcceptRedraw;

	struct Notice {
		uint32 what;
		bool withObject;
		uint32 object;
		bool lockManager;
	};
	// The thread holding the notices (-1 for none), how often it holds
	// them, and what waits.
	std::atomic<thread_id> fHoldingThread;
	int32 fHolds;
	std::vector<Notice> fHeld;
};

#endif
