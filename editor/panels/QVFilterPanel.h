// The filter panel: puts a filter on a user layer or an object, either in
// its filter chain or as its merge filter, shows the filter's own option
// gadget, previews at once and again whenever the filter asks, keeps the
// filter on Apply and takes it off on Cancel or when the window closes.
// The previews run in threads of their own; every thread the panel starts
// is joined before the panel goes, and the document quits the panel before
// it deletes the tree the threads work on.
#ifndef QV_FILTER_PANEL_H
#define QV_FILTER_PANEL_H

#include <atomic>
#include <thread>

#include "QVGenericPanel.h"

class QVButton;
class QVCacheLayer;
class QVGenericFilter;
class QVLayer;
class QVLayerDocument;
class QVObjectLayer;
class QVProgressBar;
class QVStatusText;
class QVUserLayer;

class QVFilterPanel : public QVGenericPanel {
public:
	// The panel takes over `filter`.
	QVFilterPanel(QVGenericFilter* filter, QVObjectLayer* object, bool merge);
	QVFilterPanel(QVGenericFilter* filter, QVUserLayer* layer, bool merge);
	~QVFilterPanel() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Enables or disables "Apply" and "Cancel" under the window's lock.
	void SetButtonsEnabled(bool enabled);

	QVControl* OptionControl() const { return fOptionControl; }
	QVProgressBar* ProgressBar() const { return fProgressBar; }
	QVStatusText* StatusText() const { return fStatusText; }
	QVButton* ApplyButton() const { return fApplyButton; }
	QVButton* CancelButton() const { return fCancelButton; }
	// How many updates ran to their end.
	int32 UpdatesDone() const { return fUpdatesDone; }
	// The identifier of the layer or object the panel filters.
	int32 TargetID() const { return fTargetID; }

private:
	void _Init(QVLayer* target);
	void _InitUI();
	// The target, found by its identifier in the tree it was in when the
	// panel opened; null once a command or an undo removed it.
	QVLayer* _Target();
	QVCacheLayer* _Holder(QVLayer* target);
	void _StartUpdate();
	void _StartCancel();

	// The thread bodies.
	void _FirstPreview();
	void _Update();
	void _Cancel();
	void _Finish();

	// From the threads: the window thread sets the gadgets.
	void _PostProgress(float value);
	void _PostButtons(bool enabled);

	QVGenericFilter* fFilter;
	bool fObject;
	QVLayer* fRoot;
	// The document of the tree, which quits the panel (joining its threads)
	// before it deletes the tree; null for a tree without one.
	QVLayerDocument* fDocument;
	int32 fTargetID;
	bool fMerge;
	int32 fOldMergeMethod;
	QVGenericFilter* fOldMergeFilter;
	QVControl* fOptionControl;
	QVControl* fContent;
	QVProgressBar* fProgressBar;
	QVStatusText* fStatusText;
	QVButton* fApplyButton;
	QVButton* fCancelButton;

	std::thread fFirstPreviewThread;
	std::thread fUpdateThread;
	std::thread fEndThread;
	std::atomic<bool> fUpdateRunning;
	std::atomic<bool> fUpdateAgain;
	// An apply or a cancel has begun; the panel then quits only once its
	// end thread is done (fEnded).
	std::atomic<bool> fCancelling;
	std::atomic<bool> fEnded;
	std::atomic<bool> fRestoreOnQuit;
	// The first preview gave the filter to the layer, which owns it.
	std::atomic<bool> fHandedOver;
	// The first preview made the object's cache layer, which a cancel
	// takes away again.
	std::atomic<bool> fMadeHolder;
	std::atomic<int32> fUpdatesDone;
};

#endif
