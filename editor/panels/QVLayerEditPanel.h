// The layer properties panel: edits the name, opacity, composite method
// (with its merge filter) and filter chain of one user layer on copies, and
// pushes them to the layer on "Preview", "Live preview" or "Apply". What a
// push changed is put back by "Revert", "Cancel" or closing the window.
//
// Pushes ("Update thread") and restores ("Filter thread") run in threads of
// their own, one after the other in the order they were asked for: each
// thread first joins the one started before it, so a restore always comes
// after the pushes it undoes, and the destructor joins only the last one.
// The threads never lock the window: what they need of the gadgets is read
// by the window thread when the work is asked for, and what they show is
// posted back. The layer is looked up by its identifier, under the
// layer-tree lock, at each use; when a command or an undo removed it, the
// panel closes without restoring. When the document closes, it quits the
// panel first: the panel's end joins the running push or restore while the
// tree is still there.
#ifndef QV_LAYER_EDIT_PANEL_H
#define QV_LAYER_EDIT_PANEL_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MenuItem.h"
#include "QVGenericPanel.h"

class BmpButtons;
class QVButton;
class QVCheckBox;
class QVCycle;
class QVGenericFilter;
class QVLabel;
class QVLayer;
class QVLayerDocument;
class QVListColumn;
class QVListView;
class QVMenuFieldButton;
class QVPopSliderString;
class QVProgressBar;
class QVString;
class QVUserLayer;

// A duplicate of the prototype filter in the message's pointer "Filter"
// (the caller's), or null: a missing or null pointer is reported on
// standard output ("Error getting filter from message: 1" or ": 2").
QVGenericFilter* qv_filter_copy_from(BMessage* message);

// A merge filter menu entry: the prototype filter (the filter manager's)
// it stands for.
class FilterItem : public BMenuItem {
public:
	explicit FilterItem(QVGenericFilter* prototype);

	QVGenericFilter* Filter() const { return fFilter; }

private:
	QVGenericFilter* fFilter;
};

class LayerEditPanel : public QVGenericPanel {
public:
	// What a push changes, as bits of the pending and pushed sets.
	enum : uint8 {
		kChangeName = 1,
		kChangeOpacity = 2,
		kChangeMethod = 4,
		kChangeMergeFilter = 8,
		kChangeFilters = 16
	};

	explicit LayerEditPanel(QVUserLayer* layer);
	~LayerEditPanel() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	void RemoveFilterUI();
	void RemoveMergeFilterUI();
	// Starts a push: true for "Apply" (push what is pending, then close).
	void Update(bool apply);
	// Puts the controls back to the saved state and starts a restore.
	void Revert();
	// Detaches the option controls and starts a restore.
	void Cancel();

	// For the tests and the window thread.
	QVString* NameField() const { return fNameField; }
	QVPopSliderString* OpacitySlider() const { return fOpacitySlider; }
	QVCycle* MethodCycle() const { return fMethodCycle; }
	QVMenuFieldButton* MergeFilterField() const { return fMergeField; }
	QVListView* FilterList() const { return fFilterList; }
	// 0 top, 1 up, 2 down, 3 bottom, 4 trash.
	BmpButtons* ListButton(int32 index) const { return fListButtons[index]; }
	QVButton* PreviewButton() const { return fPreviewButton; }
	QVCheckBox* LiveBox() const { return fLiveBox; }
	QVControl* FilterOptionArea() const { return fFilterArea; }
	QVControl* MergeOptionArea() const { return fMergeArea; }
	QVControl* ShownFilterControl() const { return fShownFilter; }
	QVControl* ShownMergeControl() const { return fShownMerge; }
	QVProgressBar* FilterProgress() const { return fFilterProgress; }
	QVProgressBar* OverallProgress() const { return fOverallProgress; }
	QVLabel* FilterNameLabel() const { return fFilterLabel; }
	QVGenericFilter* WorkingMergeFilter() const { return fWorkingMerge; }
	// The working filters' names in application order (window thread).
	std::vector<std::string> WorkingFilterNames() const;
	uint8 PendingChanges() const { return fPending; }
	uint8 PushedChanges() const { return fPushed; }
	// How many pushes reached the layer.
	int32 PushesDone() const { return fPushesDone; }
	int32 LayerID() const { return fLayerID; }

private:
	struct push_job;

	void _BuildGadgets(int32 method, const char* fullName);
	void _FillMergeMenu();
	// The edited layer, under the layer-tree lock held by the caller; null
	// once it is gone.
	QVUserLayer* _Layer();
	// Adds Name to the pending changes when the field differs from the
	// layer's name as last pushed or restored.
	void _NoteTypedName();
	void _Changed(uint8 add, uint8 remove = 0);
	void _LiveStep();
	void _MethodChanged();
	void _MergeFilterChosen();
	void _AddFilter(BMessage* message);
	void _DeleteFilter();
	void _MoveFilter(uint32 code);
	void _SelectionChanged();
	void _ParameterChanged(BMessage* message);
	void _LiveSwitched();
	void _OpacityNotice(BMessage* message);
	void _Progress(BMessage* message);
	void _AttachMergeControl();
	// Makes the entry named like the working merge filter current.
	void _SelectMergeItem();
	void _AddListRow(QVGenericFilter* filter);
	void _EmptyList();
	// Makes the working merge filter and filters the saved ones again.
	void _ResetWorkingMerge();
	void _ResetWorkingFilters();
	void _SetButtonsEnabled(bool enabled);
	void _Relayout();

	// Starts `body` in a thread named `name` after the last one started.
	void _StartWorker(const char* name, void (LayerEditPanel::*body)(void*),
		void* argument);
	void _Push(void* job);
	void _Restore(void*);
	// The end of every thread: one more push when asked for during it, or
	// the close when one is pending.
	void _WorkerDone();
	void _PostProgress(bool start);

	QVLayer* fRoot;
	// The document of the tree, which quits the panel (joining its threads)
	// before it deletes the tree; null for a tree without one.
	QVLayerDocument* fDocument;
	int32 fLayerID;

	// The saved state, never changed after the panel opened.
	std::string fSavedName;
	int32 fSavedCopyNumber;
	int32 fSavedOpacity;
	int32 fSavedMethod;
	QVGenericFilter* fSavedMerge;
	std::vector<QVGenericFilter*> fSavedFilters;

	// The working state (window thread only).
	QVGenericFilter* fWorkingMerge;
	std::vector<QVGenericFilter*> fWorkingFilters;
	// The layer's full name as this panel last set or found it.
	std::string fLayerName;

	std::atomic<uint8> fPending;
	std::atomic<uint8> fPushed;

	// Workers: each thread joins the one before it.
	std::thread fLastWorker;
	std::mutex fWorkerLock;
	int32 fWorkersRunning;
	bool fRestart;
	// A restore was asked for after the last push.
	bool fRestoreQueued;
	std::atomic<bool> fCloseAfter;
	std::atomic<bool> fApplying;
	std::atomic<bool> fRestoreFailed;
	std::atomic<int32> fPushesDone;
	std::atomic<int32> fLayerFilterCount;
	int32 fFiltersDone;

	QVControl* fContent;
	QVString* fNameField;
	QVPopSliderString* fOpacitySlider;
	QVCycle* fMethodCycle;
	QVMenuFieldButton* fMergeField;
	QVListView* fFilterList;
	QVListColumn* fNameColumn;
	QVControl* fFilterArea;
	QVControl* fMergeArea;
	BmpButtons* fListButtons[5];
	QVLabel* fFilterLabel;
	QVProgressBar* fFilterProgress;
	QVProgressBar* fOverallProgress;
	QVButton* fApplyButton;
	QVButton* fRevertButton;
	QVButton* fCancelButton;
	QVButton* fPreviewButton;
	QVCheckBox* fLiveBox;
	QVControl* fShownFilter;
	QVControl* fShownMerge;
	// The merge filter menu's entries, in menu order.
	std::vector<FilterItem*> fMergeItems;
};

#endif
