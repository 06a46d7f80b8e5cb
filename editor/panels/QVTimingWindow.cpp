// The animation window: its gadgets, frame commands, key editing and the
// play thread. The time line tree is in QVTimingWindow_Tree.cpp.
#include "QVTimingWindow.h"

#include <cstdio>
#include <cstdlib>

#include "Message.h"
#include "MessageQueue.h"
#include "QVArrowSlider.h"
#include "QVCheckBox.h"
#include "QVDocument.h"
#include "QVDocumentWindow.h"
#include "QVEnvelop.h"
#include "QVEnvelopManager.h"
#include "QVKeyFrame.h"
#include "QVKeyListItem.h"
#include "QVLabel.h"
#include "QVLabeledString.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVMessage.h"
#include "QVPanelButtons.h"
#include "QVPanelLayout.h"
#include "QVPictButton.h"
#include "QVSeparator.h"
#include "QVSlider.h"
#include "QVStatusText.h"
#include "QVString.h"
#include "QVTitleGroup.h"
#include "QVUndoEnvelop.h"

namespace {

// How long the play thread waits for the window's lock before it looks at
// its stop flag again.
const bigtime_t kPlayLockStep = 20000;

// How long before its last frame's time is up a looping round hands over
// to the next one: the next round's thread is started through the window
// in that time and waits for its first frame's due moment itself, so the
// hand-over does not make that frame late.
const bigtime_t kLoopHandOver = 10000;


QVPictButton*
picture_button(const unsigned char* picture, const char* help, uint32 what,
	BHandler* target)
{
	QVPictButton* button = new QVPictButton(QVPictButton::MakePicture(picture));
	button->SetMessage(what);
	button->SetTarget(target, nullptr);
	button->SetBubbleHelp(help);
	return button;
}


QVLabeledString*
entry(QVControl* parent, const char* label, const char* text, uint32 what,
	BHandler* target)
{
	QVLabeledString* field = new QVLabeledString(nullptr, 0);
	field->SetLabel(label, false);
	field->SetText(text);
	field->TextObject()->SetMessage(what);
	field->TextObject()->SetTarget(target, nullptr);
	parent->AddChild(field, nullptr);
	return field;
}


// The first column: setting its width tells the window (code 40).
class QVListColumnResize : public QVListColumn {
public:
	explicit QVListColumnResize(BLooper* window) : fWindow(window) {}
	void SetWidth(int32 width) override
	{
		QVListColumn::SetWidth(width);
		if (fWindow != nullptr)
			fWindow->PostMessage(40, fWindow);
	}

private:
	BLooper* fWindow;
};

} // namespace


QVTimingWindow::QVTimingWindow(int32 offset, qv_panel_position edge)
	:
	QVGenericPanel(offset, edge, " Animation ", window_feel(4), true, true,
		false, 255, true),
	fDocument(nullptr),
	fManager(nullptr),
	fSearchStart(0),
	fSelectedKey(nullptr),
	fSelectedEnvelop(nullptr),
	fSelectedFrame(-1),
	fStopRequested(false),
	fPlaying(false),
	fUrgentStop(false),
	fViewMode(0),
	fPlayThread(-1),
	fLoopDue(0),
	fLoopPending(false)
{
	QVControl* content = qv_panel_group(1);
	content->SetUserMinSize(QVPoint<int32>(300, 100));
	content->SetAlignment(1);
	content->SetBorder(QVRect<int32>(0, 0, 0, 0));
	content->SetSpace(0);

	QVControl* bar = qv_panel_group(0);
	bar->AddChild(picture_button(AnimationViewAll, "View all envelops", 26,
		this), nullptr);
	bar->AddChild(picture_button(AnimationViewNotAll,
		"View envelops that change during the animation", 27, this), nullptr);
	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	bar->AddChild(line, nullptr);
	bar->AddChild(picture_button(AnimationELayers, "Expand all layers", 17,
		this), nullptr);
	bar->AddChild(picture_button(AnimationCLayers, "Minimize all layers", 18,
		this), nullptr);
	bar->AddChild(qv_panel_spacer(), nullptr);
	content->AddChild(bar, nullptr);

	fBody = qv_panel_group(0);
	fBody->SetUserMinSize(QVPoint<int32>(300, 100));
	fBody->SetAlignment(1);
	fBody->SetBorder(QVRect<int32>(0, 0, 0, 0));
	fBody->SetSpace(0);

	QVControl* left = qv_panel_group(1);
	left->SetBorder(QVRect<int32>(4, 4, 4, 4));
	QVTitleGroup* info = new QVTitleGroup(nullptr, 0);
	info->SetLabel("Frame info", false);
	info->SetOrientation(1);
	fTotal = entry(info, "Total", "1", 4, this);
	fCurrent = entry(info, "Current", "1", 3, this);
	fDuration = entry(info, "Duration", "0", 9, this);
	QVControl* exportRow = qv_panel_group(0);
	exportRow->SetSpace(0);
	exportRow->SetBorder(QVRect<int32>(0, 0, 0, 0));
	exportRow->AddChild(qv_panel_label("Export"), nullptr);
	exportRow->AddChild(qv_panel_spacer(), nullptr);
	fExport = new QVCheckBox(nullptr, 0);
	fExport->SetLabel("", false);
	fExport->SetMessage(10);
	fExport->SetTarget(this, nullptr);
	exportRow->AddChild(fExport, nullptr);
	exportRow->AddChild(qv_panel_spacer(), nullptr);
	info->AddChild(exportRow, nullptr);
	left->AddChild(info, nullptr);

	QVTitleGroup* animation = new QVTitleGroup(nullptr, 0);
	animation->SetLabel("Animation", false);
	animation->SetOrientation(1);
	QVControl* moves = qv_panel_group(0);
	fPrevious = picture_button(AnimationPrev, "Previous frame", 1, this);
	fNext = picture_button(AnimationNext, "Next frame", 2, this);
	fPlay = picture_button(AnimationPlay, "Play", 5, this);
	fStop = picture_button(AnimationStop, "Stop", 6, this);
	fStop->SetEnabled(false);
	moves->AddChild(fPrevious, nullptr);
	moves->AddChild(fNext, nullptr);
	moves->AddChild(fPlay, nullptr);
	moves->AddChild(fStop, nullptr);
	moves->AddChild(qv_panel_spacer(), nullptr);
	animation->AddChild(moves, nullptr);
	QVControl* ends = qv_panel_group(0);
	fRewind = picture_button(AnimationRew, "First frame", 7, this);
	fForward = picture_button(AnimationFwd, "Last frame", 8, this);
	fLoop = new QVCheckBox(nullptr, 0);
	fLoop->SetLabel("Loop", false);
	ends->AddChild(fRewind, nullptr);
	ends->AddChild(fForward, nullptr);
	ends->AddChild(fLoop, nullptr);
	animation->AddChild(ends, nullptr);
	left->AddChild(animation, nullptr);

	QVTitleGroup* editKey = new QVTitleGroup(nullptr, 0);
	editKey->SetLabel("Edit key", false);
	editKey->SetOrientation(1);
	QVControl* deleteRow = qv_panel_group(0);
	deleteRow->AddChild(qv_panel_label("Delete"), nullptr);
	fDelete = picture_button(AnimationTrash, "Delete the selected key", 35,
		this);
	deleteRow->AddChild(fDelete, nullptr);
	editKey->AddChild(deleteRow, nullptr);
	editKey->Hide(true);
	fEditKey = editKey;
	left->AddChild(editKey, nullptr);
	left->AddChild(qv_panel_spacer(), nullptr);
	fBody->AddChild(left, nullptr);

	QVControl* timeLine = qv_panel_group(1);
	timeLine->SetSpace(1);
	fList = new QVListView(nullptr, 0);
	fList->HideHideButton(true, false);
	fList->SetLabel("Frame based", false);
	QVListColumnResize* properties = new QVListColumnResize(this);
	properties->SetLabel("Properties");
	properties->SetWidth(120);
	properties->Moveable(false);
	fList->AddColumn(properties, -1);
	fPropertiesColumn = properties;
	QVListColumn* frames = new QVListColumn();
	frames->SetLabel("Frames");
	frames->SetWidth(100000);
	frames->Moveable(false);
	fList->AddColumn(frames, -1);
	fFramesColumn = frames;
	fList->ArrowSliderBottom()->Hide(true);
	timeLine->AddChild(fList, nullptr);
	QVControl* statusRow = qv_panel_group(0);
	fStatus = new QVStatusText(nullptr, 0);
	fStatus->SetLabel("", false);
	statusRow->AddChild(fStatus, nullptr);
	fScroller = new QVArrowSlider(nullptr, 0);
	fScroller->SetMessage(39);
	fScroller->SetTarget(this, nullptr);
	fScroller->SetMinValue(0, false);
	fScroller->SetMaxValue(0, false);
	fScroller->SetSmallStep(1);
	fScroller->SetLargeStep(5);
	statusRow->AddChild(fScroller, nullptr);
	timeLine->AddChild(statusRow, nullptr);
	fBody->AddChild(timeLine, nullptr);
	content->AddChild(fBody, nullptr);

	SetContentControl(content);
	timing_window = this;
	PanelLoadSettings("Animation");
	Run();
	Show();
}


QVTimingWindow::~QVTimingWindow()
{
	PanelSaveSettings("Animation");
	if (timing_window == this)
		timing_window = nullptr;
	if (fPlayThread >= 0) {
		fStopRequested = true;
		status_t result;
		wait_for_thread(fPlayThread, &result);
	}
	_EmptyTimeLine();
	// The list does not own its columns.
	for (QVListColumn* column : {fPropertiesColumn, fFramesColumn}) {
		fList->RemoveColumn(column);
		delete column;
	}
}


bool
QVTimingWindow::QuitRequested()
{
	UrgentStop();
	return true;
}


void
QVTimingWindow::SetActiveDocument(QVDocument* document)
{
	fDocument = document;
	if (document != nullptr)
		SetEnvelopManager(document->EnvelopManager());
}


void
QVTimingWindow::SetEnvelopManager(QVEnvelopManager* manager)
{
	if (manager == nullptr)
		return;
	fManager = manager;
	UpdateUIForNewManager();
}


// #pragma mark - Messages


void
QVTimingWindow::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	const bool valid = IsValid();
	switch (message->what) {
		case 1:
			if (valid && fManager->CurrentFrame() > 1)
				_GoToFrame(fManager->CurrentFrame() - 1, true);
			break;
		case 2:
			Next();
			UpdatePanelsAfterSwitch();
			break;
		case 3:
		{
			if (!valid)
				break;
			int32 frame = _ParseInt(fCurrent);
			if (frame > fManager->MaxFrame())
				frame = fManager->MaxFrame();
			if (frame <= 0) {
				frame = 1;
				fCurrent->SetText("1");
			}
			_GoToFrame(frame);
			break;
		}
		case 4:
		{
			if (!valid)
				break;
			int32 count = _ParseInt(fTotal);
			if (count <= 0)
				count = 1;
			bool moved = false;
			fManager->RecordEdit("Frame Count",
				[&] { moved = fManager->SetMaxFrame(count, false); });
			if (moved)
				UpdateUI();
			else
				UpdateUIForMaxFrame();
			break;
		}
		case 5:
			// A loop goes on from where the last one's time ended; the play
			// button starts afresh.
		{
			bool loop = false;
			if (message->FindBool("loop", &loop) != B_OK || !loop) {
				fLoopDue = 0;
				fLoopPending = false;
			} else if (!fLoopPending.exchange(false)) {
				// A stop came after this round was asked for.
				break;
			}
			if (valid)
				_StartPlay();
			break;
		}
		case 6:
			Stop();
			break;
		case 7:
			if (valid)
				_GoToFrame(1);
			break;
		case 8:
			if (valid)
				_GoToFrame(fManager->MaxFrame());
			break;
		case 9:
		{
			if (!valid)
				break;
			float duration = float(atof(fDuration->Text()));
			if (!(duration >= 0))
				duration = 0;
			fManager->RecordEdit("Frame Duration", [&] {
				fManager->SetFrameDuration(fManager->CurrentFrame(), duration);
			});
			UpdateUIForDuration();
			break;
		}
		case 10:
			if (!valid)
				break;
			fManager->RecordEdit("Frame Export", [&] {
				fManager->SetFrameUsable(fManager->CurrentFrame(),
					fExport->Value());
			});
			UpdateUIForUsable();
			break;
		case QV_ANIM_FRAME_COUNT_CHANGED:
			if (valid)
				UpdateUIForMaxFrame();
			break;
		case 12: case 13: case 15: case 16: case 23: case 24: case 25:
		{
			if (!valid)
				break;
			switch (message->what) {
				case 12: fManager->InsertFrames(1); break;
				case 13: fManager->DeleteFrame(); break;
				case 15: fManager->AddKeyToFrame(); break;
				case 16: fManager->DeleteKeyFromFrame(); break;
				case 23: fManager->CopyFrame(); break;
				case 24: fManager->PasteFrame(); break;
				case 25: fManager->ReplaceFrame(); break;
			}
			if (message->what != 23)
				_FrameEditEnd();
			break;
		}
		case 41:
			// The Animation menu's Loop turns the Loop box over, which the
			// playback reads as it reaches the last frame.
			fLoop->SetValue(!fLoop->Value());
			break;
		case 17: case 18: case 19: case 20: case 21: case 22:
			if (valid)
				_Fold(message->what);
			break;
		case 26:
		case 27:
			fViewMode = message->what == 26 ? 0 : 1;
			UpdateUIForNewManager();
			break;
		case QV_ANIM_REBUILD:
			if (!_WaitingInQueue(QV_ANIM_REBUILD))
				UpdateUIForNewManager();
			break;
		case QV_ANIM_OBJECT_ADDED:
		case QV_ANIM_OBJECT_REMOVED:
		{
			void* from = nullptr;
			int32 object = 0;
			if (message->FindPointer("from", &from) != B_OK
				|| from != fManager || fManager == nullptr
				|| message->FindInt32("object_id", &object) != B_OK)
				break;
			if (message->what == QV_ANIM_OBJECT_ADDED)
				AddObject(uint32(object));
			else
				RemoveObject(uint32(object));
			break;
		}
		case QV_ANIM_OBJECT_TOUCHED:
			if (!_WaitingInQueue(QV_ANIM_OBJECT_TOUCHED))
				_Touched(message);
			break;
		case 34:
			_SelectKey(message);
			break;
		case 35:
			_DeleteKey();
			break;
		case QV_ANIM_REDISPLAY_FRAME:
			if (valid) {
				_RefreshCurrentFrame();
				// An undone frame edit may have changed the frame's fields.
				UpdateUIForCurrentFrame(true);
			}
			break;
		case 37:
		{
			if (!valid)
				break;
			int32 frame = 1;
			message->FindInt32("NewFrame", &frame);
			if (frame > fManager->MaxFrame())
				frame = fManager->MaxFrame();
			if (frame <= 0)
				frame = 1;
			_GoToFrame(frame);
			break;
		}
		case 39:
			_Scrolled();
			break;
		case 40:
			break;
		case 'dSel':
			_SwitchDocument(message);
			break;
		case 'noDc':
			UrgentStop();
			_EmptyTimeLine();
			fDocument = nullptr;
			fManager = nullptr;
			fSelectedKey = nullptr;
			fSelectedEnvelop = nullptr;
			break;
		default:
			QVGenericPanel::MessageReceived(message);
			break;
	}
}


bool
QVTimingWindow::_WaitingInQueue(uint32 what)
{
	BMessageQueue* queue = MessageQueue();
	return queue != nullptr && queue->FindMessage(what, 0) != nullptr;
}


int32
QVTimingWindow::_ParseInt(QVLabeledString* field)
{
	const char* text = field->Text();
	if (text == nullptr)
		return 0;
	const long value = strtol(text, nullptr, 10);
	if (value > 1000000000L)
		return 1000000000;
	if (value < -1000000000L)
		return -1000000000;
	return int32(value);
}


void
QVTimingWindow::_SetText(QVLabeledString* field, int32 value)
{
	char text[32];
	snprintf(text, sizeof(text), "%ld", long(value));
	field->SetText(text);
}


void
QVTimingWindow::_SetStatus(const char* text)
{
	fStatus->SetLabel(text, true);
}


const char*
QVTimingWindow::Status()
{
	const char* label = fStatus->Label();
	return label != nullptr ? label : "";
}


bool
QVTimingWindow::EditKeyShown()
{
	return !fEditKey->IsHidden();
}


void
QVTimingWindow::_ShowEditKey(bool show)
{
	if (fEditKey->IsHidden() != show)
		return;
	fEditKey->Hide(!show);
	fBody->ResetLayout(true, false);
}


void
QVTimingWindow::_SetPlayMode(bool on)
{
	if (fDocument != nullptr)
		fDocument->SetPlayMode(on);
}


void
QVTimingWindow::_SwitchToFrame(int32 previous)
{
	if (fDocument != nullptr)
		fDocument->SwitchViewerToFrame(previous);
}


// #pragma mark - Frames


void
QVTimingWindow::_GoToFrame(int32 frame, bool previousButton)
{
	_SetPlayMode(true);
	int32 previous = fManager->CurrentFrame();
	fManager->SetCurrentFrame(frame);
	UpdateUIForCurrentFrame(true);
	if (previousButton)
		previous = frame + 1;
	_SwitchToFrame(previous);
	UpdatePanelsAfterSwitch();
	UpdateFillerPanel();
	_SetPlayMode(false);
}


void
QVTimingWindow::Next()
{
	if (!IsValid())
		return;
	_SetPlayMode(true);
	const int32 current = fManager->CurrentFrame();
	if (current < fManager->MaxFrame()) {
		fManager->SetCurrentFrame(current + 1);
		UpdateUIForCurrentFrame(true);
		_SwitchToFrame(current);
	}
	_SetPlayMode(false);
}


void
QVTimingWindow::_FrameEditEnd()
{
	UpdateUI();
	PostMessage(QV_ANIM_REDISPLAY_FRAME, this);
}


void
QVTimingWindow::_RefreshCurrentFrame()
{
	fManager->SetOldFrame(-1);
	_SetPlayMode(true);
	_SwitchToFrame(-1);
	_SetPlayMode(false);
	UpdatePanelsAfterSwitch();
	UpdateFillerPanel();
}


void
QVTimingWindow::UpdateUIForCurrentFrame(bool all)
{
	if (!IsValid() || !Lock())
		return;
	_SetText(fCurrent, fManager->CurrentFrame());
	if (all) {
		UpdateUIForDuration();
		UpdateUIForUsable();
		fList->RedrawSelf();
	}
	Unlock();
}


void
QVTimingWindow::UpdateUIForDuration()
{
	if (!IsValid() || !Lock())
		return;
	_SetText(fDuration, int32(fManager->FrameDuration(
		fManager->CurrentFrame())));
	Unlock();
}


void
QVTimingWindow::UpdateUIForUsable()
{
	if (!IsValid() || !Lock())
		return;
	fExport->SetValue(fManager->FrameUsable(fManager->CurrentFrame()));
	Unlock();
}


void
QVTimingWindow::UpdateUIForMaxFrame()
{
	if (!IsValid() || !Lock())
		return;
	_SetText(fTotal, fManager->MaxFrame());
	const float last = float(fManager->MaxFrame() - 1);
	fScroller->SetMinValue(0, true);
	fScroller->SetMaxValue(last, true);
	// Frames scrolled past the new end: the time line goes back to the
	// last frame, or it would show no cell at all.
	if (fScroller->CurrentValue() > last)
		fScroller->SetCurrentValue(last > 0 ? last : 0, true);
	_Scrolled();
	Unlock();
}


void
QVTimingWindow::UpdateUI()
{
	if (!IsValid() || !Lock())
		return;
	_SetText(fTotal, fManager->MaxFrame());
	_SetText(fCurrent, fManager->CurrentFrame());
	_SetText(fDuration, int32(fManager->FrameDuration(
		fManager->CurrentFrame())));
	fExport->SetValue(fManager->FrameUsable(fManager->CurrentFrame()));
	fScroller->SetMinValue(0, true);
	fScroller->SetMaxValue(float(fManager->MaxFrame() - 1), true);
	fScroller->SetCurrentValue(0, true);
	// The rows follow the scroller back to the first frame.
	_Scrolled();
	_SetStatus("");
	Unlock();
}


void
QVTimingWindow::UpdateFillerPanel()
{
	if (qv_dispatcher == nullptr)
		return;
	QVMessage update('fupd');
	qv_dispatcher->PostMessage(&update);
}


void
QVTimingWindow::UpdatePanelsAfterSwitch()
{
	if (qv_dispatcher != nullptr) {
		QVMessage frame('frme');
		qv_dispatcher->PostMessage(&frame);
	}
	if (fDocument != nullptr) {
		QVMessage notice('lUaT');
		fDocument->MessageReceived(nullptr, &notice);
	}
}


// #pragma mark - Playing


void
QVTimingWindow::EnableForPlay(bool enable)
{
	if (!Lock())
		return;
	for (QVPictButton* button : {fPlay, fPrevious, fNext, fRewind, fForward})
		button->SetEnabled(enable);
	for (QVLabeledString* field : {fCurrent, fTotal, fDuration})
		field->SetEnabled(enable, true);
	if (!enable) {
		_SetStatus("Playing...");
	} else if (fUrgentStop.exchange(false)) {
		// An urgent stop skips the panel updates once.
	} else {
		UpdateFillerPanel();
		UpdatePanelsAfterSwitch();
		_SetStatus("Stopped.");
	}
	Unlock();
}


void
QVTimingWindow::_StartPlay()
{
	// A thread that ended by itself (looping posts 5 as its last act) is
	// collected first.
	_WaitForPlay();
	EnableForPlay(false);
	fStop->SetEnabled(true);
	fStopRequested = false;
	fPlaying = true;
	fPlayThread = spawn_thread(&QVTimingWindow::Play, "Play",
		B_NORMAL_PRIORITY, this);
	if (fPlayThread < 0) {
		fPlaying = false;
		EnableForPlay(true);
		fStop->SetEnabled(false);
		return;
	}
	resume_thread(fPlayThread);
}


void
QVTimingWindow::_WaitForPlay()
{
	const thread_id thread = fPlayThread;
	if (thread < 0)
		return;
	// The play thread takes the window's lock only with a time-out and
	// looks at its stop flag between tries, so waiting here with the lock
	// held cannot deadlock.
	status_t result;
	wait_for_thread(thread, &result);
	fPlayThread = -1;
}


void
QVTimingWindow::Stop()
{
	fLoopPending = false;
	if (fPlaying.load()) {
		fStopRequested = true;
		_WaitForPlay();
	} else if (fPlayThread >= 0) {
		_WaitForPlay();
	}
	EnableForPlay(true);
	UpdateUIForCurrentFrame(true);
	if (Lock()) {
		fStop->SetEnabled(false);
		Unlock();
	}
}


void
QVTimingWindow::UrgentStop()
{
	fUrgentStop = true;
	fLoopPending = false;
	if (fPlaying.load())
		fStopRequested = true;
	if (find_thread(nullptr) == Thread()) {
		_WaitForPlay();
		return;
	}
	// From another thread: the window's thread may be the one collecting
	// the play thread, so only wait for the flag.
	while (fPlaying.load())
		snooze(1000);
}


int32
QVTimingWindow::Play(void* data)
{
	QVTimingWindow* window = static_cast<QVTimingWindow*>(data);
	if (!window->IsValid()) {
		window->fPlaying = false;
		return 0;
	}
	// Takes the window's lock unless a stop comes first.
	auto lock = [window]() {
		while (window->LockWithTimeout(kPlayLockStep) != B_OK) {
			if (window->fStopRequested.load())
				return false;
		}
		return true;
	};
	auto end = [window](bool stopped) {
		window->fStopRequested = false;
		window->_SetPlayMode(false);
		window->fPlaying = false;
		(void)stopped;
	};
	// Sleeps until `due`, in short steps so that a stop is seen at once.
	auto wait = [window](bigtime_t due) {
		while (!window->fStopRequested.load()) {
			const bigtime_t now = system_time();
			if (now >= due)
				return;
			snooze_until(due - now > kPlayLockStep ? now + kPlayLockStep : due,
				B_SYSTEM_TIMEBASE);
		}
	};
	QVEnvelopManager* manager = window->fManager;
	// A looping round's first frame is due when the last round's time is
	// up; the last round handed over a little before.
	const bigtime_t loopDue = window->fLoopDue.exchange(0);
	if (loopDue > 0)
		wait(loopDue);
	if (!lock()) {
		end(true);
		return 0;
	}
	window->_SetPlayMode(true);
	const int32 remembered = manager->CurrentFrame();
	manager->SetCurrentFrame(1);
	window->Unlock();

	// Each frame is due a whole number of hundredths after the one before;
	// waiting for that moment rather than for a duration keeps the drawing
	// time out of the rhythm and stops errors from adding up. The views
	// are switched without the window's lock, and before the window's
	// entries and time line follow, so that the frame shows first.
	bigtime_t due = loopDue > 0 ? loopDue : system_time();
	window->_SwitchToFrame(remembered);
	if (!lock()) {
		end(true);
		return 0;
	}
	window->UpdateUIForCurrentFrame(true);
	// Read under the lock at each frame: whether this round will loop
	// decides how long its last frame is waited for here.
	bool looping = window->fLoop->Value() != 0;
	const int32 count = manager->MaxFrame();
	window->Unlock();
	auto waitFrame = [&](bool last) {
		wait(last && looping ? due - kLoopHandOver : due);
	};
	due += bigtime_t(int32(manager->FrameDuration(1))) * 10000;
	waitFrame(count <= 1);

	for (int32 i = 1; i < count; i++) {
		if (window->fStopRequested.load() || !lock()) {
			end(true);
			return 0;
		}
		const int32 current = manager->CurrentFrame();
		const bool moved = current < manager->MaxFrame();
		if (moved)
			manager->SetCurrentFrame(current + 1);
		window->Unlock();
		if (moved) {
			window->_SwitchToFrame(current);
			if (!lock()) {
				end(true);
				return 0;
			}
			window->UpdateUIForCurrentFrame(true);
			looping = window->fLoop->Value() != 0;
			window->Unlock();
		}
		due += bigtime_t(int32(manager->FrameDuration(i + 1))) * 10000;
		waitFrame(i == count - 1);
	}
	if (window->fStopRequested.load() || !lock()) {
		end(true);
		return 0;
	}
	end(false);
	if (window->fLoop->Value()) {
		// The stop button stays usable until the next round starts: a press
		// in between ends the loop (the next round sees no loop pending).
		window->fLoopDue = due;
		window->fLoopPending = true;
		BMessage again(5);
		again.AddBool("loop", true);
		window->PostMessage(&again, window);
	} else {
		window->fStop->SetEnabled(false);
		window->EnableForPlay(true);
		window->UpdateUIForCurrentFrame(true);
	}
	window->Unlock();
	return 0;
}


// #pragma mark - Keys


void
QVTimingWindow::_SelectKey(BMessage* message)
{
	void* key = nullptr;
	void* envelope = nullptr;
	message->FindPointer("keyframe", &key);
	message->FindPointer("envelop", &envelope);
	fSelectedKey = static_cast<QVKeyFrame*>(key);
	fSelectedEnvelop = static_cast<QVEnvelop*>(envelope);
	// The key is read only while its envelope is known to hold it.
	fSelectedFrame = fSelectedKey != nullptr && fSelectedEnvelop != nullptr
			&& fManager != nullptr && fManager->HasEnvelop(fSelectedEnvelop)
			&& qv_envelop_holds_key(fSelectedEnvelop, fSelectedKey)
		? fSelectedKey->FrameNumber() : -1;
	if (fSelectedKey == nullptr || fSelectedEnvelop == nullptr) {
		_SetStatus("");
		_ShowEditKey(false);
		return;
	}
	_SetStatus("Keyframe selected.");
	_ShowEditKey(true);
	for (int32 i = 0; i < fList->FullCountItems(); i++) {
		QVKeyListItem* row = dynamic_cast<QVKeyListItem*>(fList->FullItemAt(i));
		if (row != nullptr && row->Envelop() != fSelectedEnvelop)
			row->UnselectKey();
	}
	fList->RedrawSelf();
}


void
QVTimingWindow::_DeleteKey()
{
	_ShowEditKey(false);
	QVKeyFrame* key = fSelectedKey;
	QVEnvelop* envelope = fSelectedEnvelop;
	fSelectedKey = nullptr;
	if (key == nullptr || envelope == nullptr || fManager == nullptr)
		return;
	// The envelope must still be registered and still hold the key on the
	// frame it had when picked: frame edits may have removed either since
	// it was clicked, and a key made since may have its address.
	if (!fManager->HasEnvelop(envelope)
		|| !qv_envelop_holds_key(envelope, key)
		|| envelope->KeyFramePointer(fSelectedFrame) != key) {
		_SetStatus("");
		return;
	}
	if (envelope->CountKeyFrames() == 1) {
		fSelectedKey = key;
		_SetStatus("Delete keyframe impossible, this is the last one.");
		return;
	}
	QVKeyFrame* removed = envelope->RemoveKeyFrame(key->FrameNumber());
	if (removed == nullptr)
		return;
	new QVUndoDeleteKeyFrame(envelope, removed);
	UpdateUI();
	PostMessage(QV_ANIM_REDISPLAY_FRAME, this);
	_SetStatus("Keyframe deleted.");
}


void
QVTimingWindow::_SwitchDocument(BMessage* message)
{
	void* pointer = nullptr;
	message->FindPointer("document", &pointer);
	QVDocument* document = static_cast<QVDocument*>(pointer);
	Stop();
	if (document == nullptr) {
		fDocument = nullptr;
		fManager = nullptr;
		return;
	}
	if (document == fDocument)
		return;
	fDocument = nullptr;
	fManager = nullptr;
	SetActiveDocument(document);
}
