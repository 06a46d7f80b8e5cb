// The " Animation " panel: the frame count, the current frame with its
// duration and export flag, moving between frames, playing the animation
// in a thread of its own (once or looping), the frame edits of the menus,
// and the time line of key frames. It acts on the document whose window
// was activated last; all frame state lives in that document's envelope
// manager. There is one per program, also the global timing_window.
#ifndef QV_TIMING_WINDOW_H
#define QV_TIMING_WINDOW_H

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "OS.h"
#include "QVGenericPanel.h"
#include "QVPanelMaker.h"

class QVArrowSlider;
class QVPictButton;
class QVCheckBox;
class QVDocument;
class QVEnvelop;
class QVEnvelopManager;
class QVKeyFrame;
class QVKeyListItem;
class QVLabeledString;
class QVListColumn;
class QVListItem;
class QVListView;
class QVStatusText;

// What the time line needs to know of an animated owner.
struct QVTimeLineOwner {
	// The owner's layer exists.
	bool found = false;
	// Its user layer (0: none), the owner itself for a user layer.
	uint32 userLayer = 0;
	// The layer is an object, or a user layer.
	bool isObject = false;
	bool isUserLayer = false;
	// The object's mode in the current view (objects only).
	int32 objectMode = 0;
	// The full name shown on the owner's row.
	std::string name;
};

class QVTimingWindow : public QVGenericPanel, public QVTimingPanel {
public:
	QVTimingWindow(int32 offset, qv_panel_position edge);
	~QVTimingWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	void SetActiveDocument(QVDocument* document);
	// A null manager is ignored.
	void SetEnvelopManager(QVEnvelopManager* manager);
	QVEnvelopManager* EnvelopManager() const { return fManager; }
	QVDocument* Document() const { return fDocument; }
	bool IsValid() const { return fDocument != nullptr && fManager != nullptr; }

	// Stops playback and waits for the play thread, leaving the gadgets as
	// they are until the next re-enabling.
	void UrgentStop() override;
	void Next();
	void Stop();
	void EnableForPlay(bool enable);
	// The body of the play thread; `data` is the window.
	static int32 Play(void* data);
	bool IsPlaying() const { return fPlaying.load(); }

	void UpdateUI();
	void UpdateUIForCurrentFrame(bool all);
	void UpdateUIForDuration();
	void UpdateUIForUsable();
	void UpdateUIForMaxFrame();
	void UpdateFillerPanel();
	void UpdatePanelsAfterSwitch();

	// The time line tree. Rows are found by owner and sub-name through an
	// index kept beside the list, so that building stays linear in the
	// number of rows.
	bool Exist(uint32 owner, const char* subName, int32& index,
		QVKeyListItem** row);
	void AddEnvelopUnder(QVKeyListItem* ownerRow, QVEnvelop* envelope);
	// Places a new owner row; answers false (the row is then freed by the
	// caller) when its user layer has no row.
	bool FoldObjectUnderHisLayer(QVKeyListItem* ownerRow);
	void AddObject(uint32 owner);
	void RemoveObject(uint32 owner);
	void UpdateUIForNewManager();
	void UpdateSpecificObject(QVListItem* row);

	// How owners are described; by default from the document's layers.
	typedef std::function<bool(uint32 owner, QVTimeLineOwner* info)>
		OwnerResolver;
	void SetOwnerResolver(const OwnerResolver& resolver);

	// For the panels' tests and the display script.
	int32 ViewMode() const { return fViewMode; }
	QVKeyFrame* SelectedKey() const { return fSelectedKey; }
	QVEnvelop* SelectedEnvelop() const { return fSelectedEnvelop; }
	QVListView* TimeLine() const { return fList; }
	QVLabeledString* TotalEntry() const { return fTotal; }
	QVLabeledString* CurrentEntry() const { return fCurrent; }
	QVLabeledString* DurationEntry() const { return fDuration; }
	QVCheckBox* ExportBox() const { return fExport; }
	QVCheckBox* LoopBox() const { return fLoop; }
	QVStatusText* StatusText() const { return fStatus; }
	QVArrowSlider* FrameScroller() const { return fScroller; }
	QVPictButton* PlayButton() const { return fPlay; }
	QVPictButton* StopButton() const { return fStop; }
	bool EditKeyShown();
	// The status text.
	const char* Status();
	// Rows made and not yet freed (every kind).
	static int32 LiveRows();

private:
	bool _Describe(uint32 owner, QVTimeLineOwner* info);
	QVKeyListItem* _Find(uint32 owner, const char* subName);
	void _GoToFrame(int32 frame, bool previousButton = false);
	void _FrameEditEnd();
	void _RefreshCurrentFrame();
	void _StartPlay();
	void _WaitForPlay();
	void _SelectKey(BMessage* message);
	void _DeleteKey();
	void _SwitchDocument(BMessage* message);
	void _Fold(uint32 code);
	void _Touched(BMessage* message);
	void _Scrolled();
	void _SetStatus(const char* text);
	void _ShowEditKey(bool show);
	void _SetPlayMode(bool on);
	void _SwitchToFrame(int32 previous);
	void _EmptyTimeLine();
	void _BuildRows(bool all, uint32 owner);
	QVKeyListItem* _NewRow(QVEnvelop* envelope, bool keys, const char* name);
	void _Forget(QVListItem* row);
	bool _WaitingInQueue(uint32 what);
	int32 _ParseInt(QVLabeledString* entry);
	void _SetText(QVLabeledString* entry, int32 value);

	QVDocument* fDocument;
	QVEnvelopManager* fManager;
	int32 fSearchStart;
	QVKeyFrame* fSelectedKey;
	QVEnvelop* fSelectedEnvelop;
	// The selected key's frame when it was picked (or dropped after a
	// drag): a key freed since may have left its address to a new one.
	int32 fSelectedFrame;
	std::atomic<bool> fStopRequested;
	std::atomic<bool> fPlaying;
	std::atomic<bool> fUrgentStop;
	int32 fViewMode;
	thread_id fPlayThread;
	// When a looping play's next round is due (0: start now).
	std::atomic<bigtime_t> fLoopDue;
	// A looping play posted its next round; a stop meanwhile clears it, so
	// that the round is not started after the stop.
	std::atomic<bool> fLoopPending;

	QVControl* fBody;
	QVListView* fList;
	QVListColumn* fPropertiesColumn;
	QVListColumn* fFramesColumn;
	QVStatusText* fStatus;
	QVArrowSlider* fScroller;
	QVControl* fEditKey;
	QVPictButton* fDelete;
	QVPictButton* fPrevious;
	QVPictButton* fNext;
	QVPictButton* fPlay;
	QVPictButton* fStop;
	QVPictButton* fRewind;
	QVPictButton* fForward;
	QVLabeledString* fTotal;
	QVLabeledString* fCurrent;
	QVLabeledString* fDuration;
	QVCheckBox* fExport;
	QVCheckBox* fLoop;

	OwnerResolver fResolver;
	// The owner rows by owner, the sub-name rows by owner and sub-name.
	std::unordered_map<uint32, QVKeyListItem*> fOwnerRows;
	std::map<std::pair<uint32, std::string>, QVKeyListItem*> fSubNameRows;
};

#endif
