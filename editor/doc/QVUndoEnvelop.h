// The undo steps of the animation: a key moved to another frame, a key
// deleted, the frame count changed, one envelope's value changed at one
// frame, and a frame edit of the Animation menu. Each Undo() and Redo() ends by posting notices to the animation
// window (33: refresh every row; 36: redisplay the current frame).
//
// The steps own the keys they hold and put copies of them into envelopes, so
// a key in an envelope never belongs to a step and a deleted step frees its
// own keys. A step whose envelope is gone does nothing.
#ifndef QV_UNDO_ENVELOP_H
#define QV_UNDO_ENVELOP_H

#include <memory>
#include <string>
#include <vector>

#include "QVEnvelopManager.h"
#include "QVKeyFrame.h"
#include "QVUndoItem.h"
#include "SupportDefs.h"

class QVEnvelop;

class QVUndoEnvelop : public QVUndoModify {
public:
	// Hands this step to the undo manager of the document of the envelope's
	// (or the given) manager, as a group of its own. Without such a
	// document nothing is registered, GetUndoManager() stays null and the
	// step is still the caller's.
	void Register(QVEnvelop* envelope);
	void Register(QVEnvelopManager* manager);

protected:
	// Whether the envelope may be touched: set and still alive.
	static bool IsUsable(QVEnvelop* envelope);
	static void Post(uint32 what);
};


// Made after the key was dragged from `from` to `to`; it registers itself.
class QVUndoMoveKeyFrame : public QVUndoEnvelop {
public:
	QVUndoMoveKeyFrame(QVEnvelop* envelope, QVKeyFrame* key, int32 from,
		int32 to);
	~QVUndoMoveKeyFrame() override;

	const char* Name() override;
	void Undo() override;
	void Redo() override;

private:
	void _Move(int32 from, int32 to);

	QVEnvelop* fEnvelop;
	// A copy of the moved key: only its frames matter.
	QVKeyFrame* fKey;
	int32 fFrom;
	int32 fTo;
};


// Made after the key was taken out of its envelope; the step takes the key
// over and registers itself.
class QVUndoDeleteKeyFrame : public QVUndoEnvelop {
public:
	QVUndoDeleteKeyFrame(QVEnvelop* envelope, QVKeyFrame* key);
	~QVUndoDeleteKeyFrame() override;

	const char* Name() override;
	// Puts a copy of the key back.
	void Undo() override;
	// Takes the key on its frame out again and destroys it.
	void Redo() override;

private:
	QVEnvelop* fEnvelop;
	QVKeyFrame* fKey;
};


// Made by the envelope manager when the frame count changes; it registers
// itself. Only the count comes back: keys moved by a frame insertion or
// deletion stay where they are.
class QVUndoChangeMaxFrame : public QVUndoEnvelop {
public:
	QVUndoChangeMaxFrame(QVEnvelopManager* manager, int32 oldCount,
		int32 newCount);

	const char* Name() override;
	void Undo() override;
	void Redo() override;

private:
	QVEnvelopManager* fManager;
	int32 fOldCount;
	int32 fNewCount;
};


// Filled by an envelope between BeginModification() and EndModification():
// copies of the key on the frame before and after the change. The caller
// records it. Undo puts a copy of the key before back (or leaves the frame
// without a key), Redo a copy of the key after.
class QVUndoEnvelopModification : public QVUndoEnvelop {
public:
	QVUndoEnvelopModification();
	~QVUndoEnvelopModification() override;

	const char* Name() override;
	void Undo() override;
	void Redo() override;

	// A null name changes nothing.
	void SetName(const char* name);

	void Set_envelop(QVEnvelop* envelope) { fEnvelop = envelope; }
	void Set_frame_number(int32 frame) { fFrame = frame; }
	// The step takes the key over, destroying the one it held.
	void Set_key_before(QVKeyFrame* key);
	void Set_key_after(QVKeyFrame* key);
	QVKeyFrame* Get_key_before() const { return fKeyBefore; }
	QVKeyFrame* Get_key_after() const { return fKeyAfter; }

private:
	void _Replace(QVKeyFrame* key);

	char* fName;
	int32 fFrame;
	QVEnvelop* fEnvelop;
	QVKeyFrame* fKeyBefore;
	QVKeyFrame* fKeyAfter;
};


// A frame edit (frames inserted, deleted or pasted, keys added to or taken
// from a frame, a frame replaced) as one step: the frame count, the current
// frame, every frame's duration and export flag and every envelope's keys,
// as they were before the edit and as it left them. An edit moves and
// deletes keys of every envelope at once, so the step keeps them whole
// rather than the changes. Envelopes gone from the manager meanwhile (their
// object deleted for good) are left out.
class QVUndoFrameEdit : public QVUndoEnvelop {
public:
	// Takes the state before the edit.
	QVUndoFrameEdit(QVEnvelopManager* manager, const char* name);

	// Takes the state the edit left and registers the step; answers false,
	// registering nothing, when the edit changed nothing or the manager has
	// no document. The step is the caller's to delete then.
	bool Finish();

	const char* Name() override { return fName.c_str(); }
	void Undo() override;
	void Redo() override;

private:
	struct Keys {
		QVEnvelop* envelope;
		uint32 owner;
		std::vector<std::unique_ptr<QVKeyFrame>> keys;
	};
	struct State {
		int32 count = 1;
		int32 current = 1;
		std::vector<QVFrameInfo> frames;
		std::vector<Keys> envelopes;
	};

	void _Take(State* state);
	void _Restore(const State& state);
	static bool _Same(const State& a, const State& b);

	QVEnvelopManager* fManager;
	std::string fName;
	State fBefore;
	State fAfter;
};

#endif
