// The frame of a change to a document's layer tree made by the flatten,
// merge and clipboard commands: the animation panel's refreshes suspended,
// the tree lock taken, an invalidation batch opened; on every way out
// (early returns and exceptions included) the batch is closed (one
// recomposition), the lock released and the refreshes resumed, in that
// order. The refreshes are resumed also when the lock was refused.
#ifndef QV_TREE_EDIT_H
#define QV_TREE_EDIT_H

#include "QVEnvelopManager.h"
#include "QVViewerLayer.h"

class QVTreeEdit {
public:
	// `refresh`: whether resuming redraws the animation panel at once.
	QVTreeEdit(QVViewerLayer* root, bool refresh)
		:
		fRoot(root),
		fManager(root->EnvelopManager()),
		fRefresh(refresh),
		fLocked(false)
	{
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(false, true);
		fLocked = fRoot->LockHirarchy();
		if (fLocked)
			fRoot->BeginInvalidate();
	}

	~QVTreeEdit()
	{
		if (fLocked) {
			fRoot->EndInvalidate();
			fRoot->UnlockHirarchy();
		}
		if (fManager != nullptr)
			fManager->SetAcceptRedraw(true, fRefresh);
	}

	QVTreeEdit(const QVTreeEdit&) = delete;
	QVTreeEdit& operator=(const QVTreeEdit&) = delete;

	bool Locked() const { return fLocked; }

private:
	QVViewerLayer* fRoot;
	QVEnvelopManager* fManager;
	bool fRefresh;
	bool fLocked;
};

// Makes `viewer` the root's current view and puts the previous one back.
class QVViewerSwitch {
public:
	QVViewerSwitch(QVViewerLayer* root, int32 viewer)
		:
		fRoot(root),
		fSaved(root->ViewerID())
	{
		fRoot->SetViewerID(viewer);
	}

	~QVViewerSwitch() { fRoot->SetViewerID(fSaved); }

	QVViewerSwitch(const QVViewerSwitch&) = delete;
	QVViewerSwitch& operator=(const QVViewerSwitch&) = delete;

private:
	QVViewerLayer* fRoot;
	int32 fSaved;
};

#endif
