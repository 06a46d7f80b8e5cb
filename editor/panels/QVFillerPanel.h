// The Tool Inspector: the floating panel that shows the option control of
// the selected tool and, while an object of a document is selected, edits
// that object: its options, name, opacity, composite method and filter
// chain. Changes collect in a change mask that the "Update thread" writes to
// the object through its document, at once with "Live updates" on or when
// "Apply" is pressed.
#ifndef QV_FILLER_PANEL_H
#define QV_FILLER_PANEL_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QVControl.h"
#include "QVDocumentWindow.h"
#include "QVGenericPanel.h"

class BmpButtons;
class QVCacheLayer;
class QVCheckBox;
class QVCycle;
class QVGenericFilter;
class QVLabel;
class QVLabeledString;
class QVLayerDocument;
class QVListColumn;
class QVListView;
class QVMenuButton;
class QVMenuFieldButton;
class QVObjectLayer;
class QVOptionControl;
class QVOptionControlView;
class QVPopSliderString;
class QVProgressBar;
class QVUndoManager;
class QVUndoObjectLook;
class QVUndoObjectOptions;

// The "Drawing parameters" gadget holding the shown option control; it
// never deletes it (the controls belong to the tool set).
class ToolInspectorManager : public QVControl {
public:
	explicit ToolInspectorManager(const char* name = "ToolState");
	~ToolInspectorManager() override;

	// Shows `control`; null shows the "No inspector" placeholder.
	void SetInspector(QVControl* control);
	QVControl* GetInspector() const { return fShown; }
	// Shows the selected tool's control and invokes code 2.
	void NewToolSelected();
	// The one placeholder the manager shows while no control is.
	QVControl* Placeholder() const;

private:
	void _Show(QVControl* control);

	QVControl* fShown = nullptr;
	QVOptionControlView* fPlaceholder;
};

class FillerPanelWindow : public QVGenericPanel, public QVPanelWindow {
public:
	// Bits of the change mask.
	enum {
		kChangeName = 0x01,
		kChangeOpacity = 0x02,
		kChangeMerge = 0x04,
		kChangeMergeFilter = 0x08,
		kChangeFilters = 0x10,
		kChangeOptions = 0x20
	};

	FillerPanelWindow(int32 y, qv_panel_position position);
	~FillerPanelWindow() override;

	void MessageReceived(BMessage* message) override;
	// Notes a press or a key in the panel: it ends a slider drag's step.
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;
	// A wider control keeps the panel inside the screen's right edge.
	void FrameResized(float width, float height) override;
	void FrameMoved(BPoint position) override;
	virtual void Filter_Merge_MessageReceived(BMessage* message);

	// QVPanelWindow: what the document hands over directly ('oOPA', code 3,
	// 'fthk', 'f3hk', 'noDc'), with the window locked. From the update
	// thread the lock is only tried, so that the thread never waits for the
	// window while it holds a document's hierarchy lock.
	bool Lock() override;
	void Unlock() override;
	void MessageReceived(QVMessage* message) override;

	bool AddObjectToEditor(QVObjectLayer* object);
	void EndEditionObject();
	void PlaceDummyInspector();
	void PrepareToEdit(bool editing);
	void PrepareToQuit();
	void Update(bool unused = false);

	// The opacity a percent is sent as: floor(2.55 * percent + 0.5).
	static int32 OpacityValue(float percent);

	ToolInspectorManager* Manager() const { return fManager; }
	QVObjectLayer* Target() const { return fTarget; }
	uint8 PendingChanges() const { return fChanges.load(); }
	QVCheckBox* LiveUpdates() const { return fLive; }
	QVControl* ObjectRow() const { return fObjectRow; }
	QVControl* FiltersPage() const { return fFiltersPage; }
	QVControl* CompositePage() const { return fCompositePage; }
	QVListView* FilterList() const { return fFilterList; }
	QVCycle* MergeChooser() const { return fMergeMethod; }
	QVMenuFieldButton* MergeFilterChooser() const { return fMergeFilter; }
	QVProgressBar* OverallProgress() const { return fOverall; }
	QVLabel* FilterCaption() const { return fCaption; }
	BmpButtons* MoveButton(int32 index) const { return fButtons[index]; }
	QVPopSliderString* OpacityField() const { return fOpacity; }
	// The filter copies' names in chain order.
	std::vector<std::string> ChainNames();
	// Runs started so far.
	int32 UpdateRuns() const { return fRuns.load(); }
	// Whether the last run has written its changes and ended.
	bool UpdateFinished() const { return fFinished.load(); }
	// The chain filter copies under the window thread's edits.
	void AddFilterCopy(QVGenericFilter* filter);
	// Sets the number of filters a run reports progress against.
	void SetRunFilterCount(int32 count) { fRunFilters = count; }

protected:
	// What a run takes from the window before it touches the document.
	struct RunInput {
		uint8 changes = 0;
		QVObjectLayer* target = nullptr;
		std::string name;
		int32 mergeMethod = 0;
		int32 opacity = 255;
		QVMessage* options = nullptr;
		std::vector<QVGenericFilter*> filters;
		QVGenericFilter* mergeFilter = nullptr;
		// The pop-up of a slider the user drags at the time, or null.
		const void* drag = nullptr;
	};
	// Writes one run's changes to the object; the update thread runs it
	// without the window's lock. Owns what `input` holds.
	virtual void WriteChanges(RunInput& input);

private:
	QVControl* _CreateFilterGUI();
	QVControl* _CreateMergeGUI();
	void _PlugFilterGUI(QVOptionControl* control);
	void _UnplugFilterGUI(QVOptionControl* control);
	void _RemoveFilterUI();
	void _RemoveMergeFilterUI();
	void _LoadFilterMerge();
	void _FillMergeMenu();
	void _SelectFilter();
	void _MoveFilter(uint32 code);
	void _DeleteFilter();
	void _AddFilter(BMessage* message);
	void _MergeMethodChanged();
	void _MergeFilterChosen();
	void _Changed(uint8 bits, uint8 clear = 0);
	void _NoteNameChange();
	void _RefreshOpacity();
	void _PassToControl(QVMessage* message, uint32 what);
	bool _TakeInput(RunInput& input);
	// The pop-up window of a slider of the panel whose knob the user
	// drags now, or null; under the window's lock.
	const void* _DraggedSlider();
	// The name of a run's undo step for the rows it changed.
	static const char* _StepName(uint8 changes);
	void _RunThread();
	QVLayerDocument* _DocumentOf(QVObjectLayer* object);
	// Moves the panel left or right so that its right edge stays at the
	// screen's when it was there, or comes back inside the screen.
	void _KeepRightEdge(bool docked);
	QVOptionControl* _ShownOption();
	std::string _FullName(QVObjectLayer* object);

	ToolInspectorManager* fManager;
	QVControl* fObjectRow;
	QVCheckBox* fLive;
	QVControl* fContent;
	QVObjectLayer* fTarget;
	QVCacheLayer* fDedicatedParent;
	// The filter copies and the merge filter copy, edited by the window
	// thread and duplicated by the update thread under this lock.
	std::mutex fFiltersLock;
	QVGenericFilter* fMergeCopy;
	std::vector<QVGenericFilter*> fCopies;
	std::atomic<uint8> fChanges;
	std::thread fThread;
	std::atomic<std::thread::id> fThreadId;
	std::atomic<bool> fRerun;
	std::atomic<bool> fFinished;
	// Set as the panel is deleted: a run still waiting for the window's
	// lock gives up, as the deleting thread holds that lock while it waits
	// for the run.
	std::atomic<bool> fClosing{false};
	// How long a run waits for the window's lock before it looks again.
	static constexpr bigtime_t kTakeInputTry = 20000;
	std::atomic<bool> fAcceptOpacity;
	// The steps the last run added, owned by the document's undo manager,
	// while the slider drag that made them may go on: the next run of the
	// same drag adds its change to them rather than a step of its own.
	// Used by the update thread only.
	struct DragSteps {
		QVUndoManager* manager = nullptr;
		int32 count = -1;
		QVObjectLayer* target = nullptr;
		uint8 changes = 0;
		const void* drag = nullptr;
		QVUndoObjectOptions* settings = nullptr;
		QVUndoObjectLook* look = nullptr;
	} fDragSteps;
	// Set by a press or a key in the panel after a drag's runs began: a
	// later change is the user's next one, never a run of that drag.
	std::atomic<bool> fInputSinceDrag{false};
	std::atomic<int32> fRuns;
	QVControl* fFiltersPage;
	QVControl* fCompositePage;
	QVPopSliderString* fOpacity;
	QVLabeledString* fName;
	QVCycle* fMergeMethod;
	QVMenuFieldButton* fMergeFilter;
	QVMenuButton* fAddFilter;
	QVListView* fFilterList;
	// The list's column, which the list does not own.
	QVListColumn* fColumn;
	QVControl* fFilterHolder;
	QVControl* fMergeHolder;
	QVControl* fShownFilter;
	QVControl* fShownMergeFilter;
	BmpButtons* fButtons[5];
	QVLabel* fCaption;
	QVProgressBar* fProgress;
	QVProgressBar* fOverall;
	int32 fFinishedFilters;
	int32 fRunFilters;
	// The right edge of the frame before the last resize, and whether it
	// was at the screen's; a posted kPlaceCode places the panel again.
	int32 fRightEdge = 0;
	bool fWasDocked = false;
	bool fPlacing = false;
	static constexpr uint32 kPlaceCode = 'fpPL';
};

#endif
