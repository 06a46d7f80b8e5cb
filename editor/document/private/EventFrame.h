// The frame the event manager puts around its work: the root's hierarchy
// lock and its invalidation batch, each released on every way out.
#ifndef QV_EVENT_FRAME_H
#define QV_EVENT_FRAME_H

#include "QVViewerLayer.h"

namespace event_manager {

// The root's recursive hierarchy lock for one entry point.
class TreeLock {
public:
	explicit TreeLock(QVViewerLayer* root)
		: fRoot(root), fHeld(root != nullptr && root->LockHirarchy()) {}
	~TreeLock()
	{
		if (fHeld)
			fRoot->UnlockHirarchy();
	}
	TreeLock(const TreeLock&) = delete;
	TreeLock& operator=(const TreeLock&) = delete;

	bool Held() const { return fHeld; }

private:
	QVViewerLayer* fRoot;
	bool fHeld;
};

// One invalidation batch: the outermost closing recomposes once.
class Bracket {
public:
	explicit Bracket(QVViewerLayer* root) : fRoot(root)
	{
		if (fRoot != nullptr)
			fRoot->BeginInvalidate();
	}
	~Bracket()
	{
		if (fRoot != nullptr)
			fRoot->EndInvalidate();
	}
	Bracket(const Bracket&) = delete;
	Bracket& operator=(const Bracket&) = delete;

private:
	QVViewerLayer* fRoot;
};

} // namespace event_manager

#endif
