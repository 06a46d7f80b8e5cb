// The Tool Inspector panel: its states, the objects it edits and the update
// thread that writes the collected changes to them.
#include "QVFillerPanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "AppDefs.h"
#include "BackgroundWork.h"
#include "Message.h"
#include "MessageQueue.h"
#include "OS.h"
#include "QVButton.h"
#include "QVCacheLayer.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVEnvelopInt32.h"
#include "QVEnvelopManager.h"
#include "QVGenericFilter.h"
#include "QVLabeledString.h"
#include "QVListColumn.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVOptionControlView.h"
#include "QVPopSlider.h"
#include "QVPopSliderString.h"
#include "QVScreen.h"
#include "QVProgressBar.h"
#include "QVString.h"
#include "QVTabGroup.h"
#include "QVToolState.h"
#include "QVUndoManager.h"
#include "QVViewerLayer.h"


// #pragma mark - ToolInspectorManager


ToolInspectorManager::ToolInspectorManager(const char* name)
	:
	QVControl(name, 0),
	fPlaceholder(new QVOptionControlNotImplemented(""))
{
	// Opens on the selected tool's options, which title the panel; the
	// untitled placeholder only without a tool set.
	QVOptionControlView* current = qv_toolstate != nullptr
		? QVOptionControlView::Of(qv_toolstate->InstantiateInspectorForTool())
		: nullptr;
	// Calls _Show directly, past SetInspector and its Lock(). fShown is still null here, so
	// nothing is removed first.
	_Show(current != nullptr ? current : fPlaceholder);
	if (current != nullptr)
		current->NowUsedInGui();
}


ToolInspectorManager::~ToolInspectorManager()
{
	// The placeholder is the manager's own; the other controls are the
	// tool set's and leave the tree untouched.
	if (fShown != nullptr && fShown != fPlaceholder)
		RemoveChild(fShown);
	// The placeholder is a child only while it is shown. It leaves the tree before the delete
	// below, so that no parent keeps a pointer to it.
	if (fPlaceholder->Parent() != nullptr)
		RemoveChild(fPlaceholder);
	delete fPlaceholder;
}


QVControl*
ToolInspectorManager::Placeholder() const
{
	return fPlaceholder;
}


void
ToolInspectorManager::_Show(QVControl* control)
{
	// The manager shows one control at a time. The old one is taken out but not deleted, since a
	// later tool or object may show it again.
	if (fShown != nullptr)
		RemoveChild(fShown);
	fShown = control;
	AddChild(control, nullptr);
}


void
ToolInspectorManager::SetInspector(QVControl* control)
{
	if (control == nullptr)
		control = fPlaceholder;
	// A control that is already shown needs no lock and no change. When the lock fails, the old
	// control simply stays.
	if (control == fShown || !Lock())
		return;
	_Show(control);
	if (QVOptionControl* option = dynamic_cast<QVOptionControl*>(control))
		option->NowUsedInGui();
	Unlock();
}


void
ToolInspectorManager::NewToolSelected()
{
	if (qv_toolstate == nullptr)
		return;
	QVOptionControl* option = qv_toolstate->InstantiateInspectorForTool();
	QVOptionControlView* control = QVOptionControlView::Of(option);
	// A tool without an option control view leaves the shown control as it is and sends no code 2.
	if (control == nullptr)
		return;
	SetInspector(control);
	// Sent even when SetInspector found the control already shown, because the panel answers code
	// 2 by dropping the edited object, which has to happen on each tool choice.
	Invoke(nullptr);
}


// #pragma mark - FillerPanelWindow


FillerPanelWindow::FillerPanelWindow(int32 y, qv_panel_position position)
	:
	QVGenericPanel(y, position, " Tool Inspector ", B_FLOATING_APP_WINDOW_FEEL,
		false, false, false, 255, true),
	fTarget(nullptr),
	fDedicatedParent(nullptr),
	fMergeCopy(nullptr),
	fChanges(0),
	fRerun(false),
	fFinished(true),
	fAcceptOpacity(true),
	fRuns(0),
	fShownFilter(nullptr),
	fShownMergeFilter(nullptr),
	fFinishedFilters(0),
	fRunFilters(-1)
{
	fContent = new QVControl(nullptr, 0);
	fContent->SetOrientation(1);
	fManager = new ToolInspectorManager();
	fManager->SetLabel("Drawing parameters", true);
	fManager->SetMessage(uint32(2));
	fManager->SetTarget(this, nullptr);
	fContent->AddChild(fManager, nullptr);
	// Both pages are built once and not added to fContent here. They are plugged into an option
	// control while an object is edited.
	fFiltersPage = _CreateFilterGUI();
	fCompositePage = _CreateMergeGUI();

	fObjectRow = new QVControl(nullptr, 0);
	fObjectRow->SetOrientation(1);
	fName = new QVLabeledString(nullptr, 0);
	fName->SetLabel("Object name:", false);
	fName->TextObject()->SetMessage(uint32('name'));
	fName->TextObject()->SetTarget(this, nullptr);
	fObjectRow->AddChild(fName, nullptr);
	QVControl* row = new QVControl(nullptr, 0);
	QVButton* apply = new QVButton(nullptr, 0);
	apply->SetLabel("Apply", false);
	apply->SetMessage(uint32(1));
	apply->SetTarget(this, nullptr);
	row->AddChild(apply, nullptr);
	fLive = new QVCheckBox(nullptr, 0);
	fLive->SetLabel("Live updates", false);
	fLive->SetMessage(uint32(4));
	fLive->SetTarget(this, nullptr);
	row->AddChild(fLive, nullptr);
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	fObjectRow->AddChild(row, nullptr);
	fLive->SetValue(true);
	fContent->AddChild(fObjectRow, nullptr);
	PrepareToEdit(false);
	SetContentControl(fContent);
	PanelLoadSettings("Filler");
	Show();
	// The starting value for FrameResized, which compares the edge from before a resize with the
	// screen's.
	fRightEdge = IntegerFrame().right;
}


FillerPanelWindow::~FillerPanelWindow()
{
	PanelSaveSettings("Filler");
	// The flag has to be set before the join. A run held up in _TakeInput looks at it after each
	// try of 20000 microseconds, so the join ends soon even though this thread holds the window's
	// lock.
	fClosing.store(true);
	if (fThread.joinable())
		fThread.join();
	// QuitRequested normally did this; a panel deleted without it must
	// still not take the tool set's controls along.
	if (fManager != nullptr && fManager->Parent() != nullptr)
		fContent->RemoveChild(fManager);
	delete fManager;
	std::lock_guard<std::mutex> lock(fFiltersLock);
	for (QVGenericFilter* filter : fCopies)
		delete filter;
	delete fMergeCopy;
	// A page is deleted here only when it has no parent. One that is still plugged in is left to
	// the control that holds it, which avoids a second delete.
	if (fFiltersPage != nullptr && fFiltersPage->Parent() == nullptr)
		delete fFiltersPage;
	if (fCompositePage != nullptr && fCompositePage->Parent() == nullptr)
		delete fCompositePage;
	delete fColumn;
}


bool
FillerPanelWindow::QuitRequested()
{
	// The manager leaves the content first, then the filter pages leave the shown option control,
	// so that the tool set's control does not keep pages of a panel that is going away.
	// _ShownOption still works because the manager itself lives until the destructor.
	PrepareToQuit();
	if (fManager->Parent() != nullptr)
		fContent->RemoveChild(fManager);
	_UnplugFilterGUI(_ShownOption());
	return true;
}


void
FillerPanelWindow::FrameResized(float width, float height)
{
	QVGenericPanel::FrameResized(width, height);
	// A panel whose right edge was at the screen's keeps it there, once
	// the layout that resized it is over.
	if (!fPlacing) {
		// While fPlacing is set, further resizes post nothing and FrameMoved leaves fRightEdge
		// alone, so one placement serves a whole burst of resizes and fWasDocked keeps the answer
		// from before the first.
		fPlacing = true;
		fWasDocked = fRightEdge >= QVScreen().Frame().right;
		PostMessage(kPlaceCode);
	}
}


void
FillerPanelWindow::FrameMoved(BPoint position)
{
	QVGenericPanel::FrameMoved(position);
	if (!fPlacing)
		fRightEdge = IntegerFrame().right;
}


void
FillerPanelWindow::_KeepRightEdge(bool docked)
{
	const QVRect<int32> frame = IntegerFrame();
	const QVRect<int32> screen = QVScreen().Frame();
	// A panel that was not docked moves only when it sticks out on the right. A docked one moves
	// either way, so it also goes right again after shrinking.
	if (!docked && frame.right <= screen.right)
		return;
	int32 shift = screen.right - frame.right;
	// The left edge wins when the panel is too wide. With a screen from 0 to 1919 and a frame from
	// 100 to 2199, the shift of -280 would put the left edge at -180, so it becomes -100 and the
	// panel starts at 0.
	if (frame.left + shift < screen.left)
		shift = screen.left - frame.left;
	if (shift != 0)
		BWindow::MoveBy(float(shift), 0.0f);
}


void
FillerPanelWindow::PrepareToQuit()
{
	_RemoveFilterUI();
	_RemoveMergeFilterUI();
}


// Adding 0.5 before the floor rounds to the nearest step: 100 percent gives 255, and 75 percent
// gives 191.25, so 191.
int32
FillerPanelWindow::OpacityValue(float percent)
{
	return int32(std::floor(2.55 * double(percent) + 0.5));
}


QVOptionControl*
FillerPanelWindow::_ShownOption()
{
	return dynamic_cast<QVOptionControl*>(fManager->GetInspector());
}


std::string
FillerPanelWindow::_FullName(QVObjectLayer* object)
{
	char buffer[1024] = "";
	if (object != nullptr)
		object->GetFullName(buffer, sizeof(buffer));
	return buffer;
}


QVLayerDocument*
FillerPanelWindow::_DocumentOf(QVObjectLayer* object)
{
	// The object must sit in one of the open documents; the pointer is only
	// compared, never followed, until it is found there.
	if (object == nullptr || qv_dispatcher == nullptr)
		return nullptr;
	QVList<QVDocument*>* documents = qv_dispatcher->Documents();
	for (int32 i = 0; documents != nullptr && i < documents->CountItems();
			i++) {
		QVLayerDocument* document
			= dynamic_cast<QVLayerDocument*>(documents->ItemAt(i));
		QVViewerLayer* viewer
			= document != nullptr ? document->ViewerLayer() : nullptr;
		// A document whose hierarchy cannot be locked is passed over, so its objects count as not
		// found and the caller refuses them.
		if (viewer == nullptr || !viewer->LockHirarchy())
			continue;
		bool found = false;
		QVLayer* layer = viewer;
		while (!found && (layer = layer->IterateHirarchyToNext(
				"QVObjectLayer", viewer)) != nullptr) {
			found = layer == object;
		}
		viewer->UnlockHirarchy();
		if (found)
			return document;
	}
	return nullptr;
}


bool
FillerPanelWindow::Lock()
{
	// fThreadId holds a run's id only while _RunThread works. Otherwise it is the default id,
	// which no running thread has, so other callers wait for the lock as usual.
	if (fThreadId.load() == std::this_thread::get_id())
		return LockWithTimeout(0) == B_OK;
	return BLooper::Lock();
}


void
FillerPanelWindow::Unlock()
{
	BLooper::Unlock();
}


// Builds a new message with the code `what` and copies just the fields that are present, so the
// control can tell a missing value from a zero. Without a real control the message is dropped.
void
FillerPanelWindow::_PassToControl(QVMessage* message, uint32 what)
{
	QVControl* control = fManager->GetInspector();
	if (control == nullptr || control == fManager->Placeholder())
		return;
	BMessage live(what);
	float value = 0;
	for (const char* name : {"FontSize1", "FontSize2", "_x_env", "_y_env",
			"_z_env"}) {
		if (message->FindFloat(name, &value))
			live.AddFloat(name, value);
	}
	int32 faces = 0;
	if (message->FindInt32("_count_faces", &faces))
		live.AddInt32("_count_faces", faces);
	control->MessageReceived(&live);
}


void
FillerPanelWindow::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 3:
		{
			void* pointer = nullptr;
			if (message->FindPointer("QVObjectLayer", &pointer)
				&& pointer != nullptr) {
				AddObjectToEditor(static_cast<QVObjectLayer*>(pointer));
			} else {
				PlaceDummyInspector();
			}
			break;
		}
		case 'fthk':
			_PassToControl(message, 'hoo1');
			break;
		case 'f3hk':
			_PassToControl(message, 'hoo2');
			break;
		case 'oOPA':
			_RefreshOpacity();
			break;
		case 'noDc':
			PlaceDummyInspector();
			break;
		default:
			break;
	}
}


void
FillerPanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kPlaceCode:
			// The panel is moved first, then its edge is noted, and only then is fPlacing cleared,
			// so that the next resize is compared with the placed frame.
			_KeepRightEdge(fWasDocked);
			fRightEdge = IntegerFrame().right;
			fPlacing = false;
			break;
		case 1:
			if (fTarget != nullptr) {
				// The name field sets no bit of its own here, so Apply compares its text with the
				// object's name first. 'Updt' is posted in any case; Update returns when the mask
				// is empty.
				_NoteNameChange();
				PostMessage(uint32('Updt'));
			}
			break;
		case 2:
			PrepareToEdit(false);
			_UnplugFilterGUI(_ShownOption());
			fContent->ResetLayout(true, false);
			break;
		case 3:
		{
			// Object pointers are taken from this program only.
			if (message->IsSourceRemote())
				break;
			void* pointer = nullptr;
			if (message->FindPointer("QVObjectLayer", &pointer) == B_OK
				&& pointer != nullptr) {
				AddObjectToEditor(static_cast<QVObjectLayer*>(pointer));
			} else {
				PlaceDummyInspector();
			}
			break;
		}
		case 4:
			// Switching live updates on also sends what collected in the mask while they were off.
			if (fLive->Value() && fTarget != nullptr) {
				_NoteNameChange();
				PostMessage(uint32('Updt'));
			}
			break;
		case 10:
			fManager->NewToolSelected();
			break;
		case 'Updt':
			Update(false);
			break;
		case 'insp':
			if (QVOptionControlView* view
					= QVOptionControlView::Of(_ShownOption())) {
				view->RefreshSnapshot();
			}
			// Without a target the control just holds settings for the selected tool, so there is
			// nothing to write.
			if (fTarget != nullptr)
				_Changed(kChangeOptions);
			break;
		case 'fupd':
			// Loads the target again from its document. AddObjectToEditor looks it up among the
			// open documents first, so a target that has gone is refused.
			if (fTarget != nullptr)
				AddObjectToEditor(fTarget);
			break;
		case 'oEfP':
		{
			void* pointer = nullptr;
			if (!message->IsSourceRemote()
				&& message->FindPointer("Object", &pointer) == B_OK
				&& pointer != nullptr) {
				AddObjectToEditor(static_cast<QVObjectLayer*>(pointer));
			}
			break;
		}
		case 'eEfP':
			EndEditionObject();
			break;
		case 'oOPA':
			_RefreshOpacity();
			break;
		case 'noDc':
			PlaceDummyInspector();
			break;
		default:
			// Codes not handled above go on to the filter and composite pages, so a new code must
			// not clash with theirs.
			Filter_Merge_MessageReceived(message);
	}
}


void
FillerPanelWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Noted before the message reaches a gadget, so the press that starts a new drag already
	// separates it from the last one.
	if (message->what == B_MOUSE_DOWN || message->what == B_KEY_DOWN)
		fInputSinceDrag.store(true);
	QVGenericPanel::DispatchMessage(message, handler);
}


void
FillerPanelWindow::_NoteNameChange()
{
	if (fTarget != nullptr && _FullName(fTarget) != fName->Text())
		fChanges.fetch_or(kChangeName);
}


void
FillerPanelWindow::_Changed(uint8 bits, uint8 clear)
{
	// Clearing comes before setting, so a bit in both arguments ends up set. With a mask of 0x28,
	// bits 0x04 and clear 0x08, the mask goes to 0x20 and then to 0x24.
	if (clear != 0)
		fChanges.fetch_and(uint8(~clear));
	fChanges.fetch_or(bits);
	if (fLive->Value())
		PostMessage(uint32('Updt'));
}


void
FillerPanelWindow::PrepareToEdit(bool editing)
{
	// Only the end of editing touches the target here. A caller that passes true sets fTarget
	// itself, once the gadgets are loaded.
	if (!editing)
		fTarget = nullptr;
	if (fObjectRow->IsHidden() == editing)
		fObjectRow->Hide(!editing);
}


void
FillerPanelWindow::EndEditionObject()
{
	fTarget = nullptr;
	PrepareToEdit(false);
	_UnplugFilterGUI(_ShownOption());
	fContent->ResetLayout(true, false);
}


void
FillerPanelWindow::PlaceDummyInspector()
{
	QVContainer* container = fContent->Container();
	if (container != nullptr)
		container->DisableUpdate();
	QVOptionControl* shown = _ShownOption();
	// Only a valid option control is replaced by the selected tool's. Otherwise just the layout is
	// done again.
	if (shown != nullptr && shown->IsValid()) {
		PrepareToEdit(false);
		_UnplugFilterGUI(shown);
		if (qv_toolstate != nullptr) {
			QVOptionControlView* control = QVOptionControlView::Of(
				qv_toolstate->InstantiateInspectorForTool());
			if (control != nullptr)
				fManager->SetInspector(control);
		}
	}
	fContent->ResetLayout(true, false);
	if (container != nullptr)
		container->EnableUpdate();
}


bool
FillerPanelWindow::AddObjectToEditor(QVObjectLayer* object)
{
	QVContainer* container = fContent->Container();
	if (container != nullptr)
		container->DisableUpdate();
	// Pairs EnableUpdate with the DisableUpdate above. An early return added below has to go
	// through it, or the container's updates stay off.
	auto refuse = [&]() {
		if (container != nullptr)
			container->EnableUpdate();
		return false;
	};
	// Only objects of an open document are followed: a pointer to an
	// object already gone is never touched.
	QVLayerDocument* document = _DocumentOf(object);
	if (document == nullptr || qv_toolstate == nullptr)
		return refuse();
	// The panel has no target until the new object's settings are loaded, so a refusal below
	// leaves none, and nothing is written to the former object meanwhile.
	fTarget = nullptr;
	fName->SetText(_FullName(object).c_str());
	const char* type = object->Type();
	if (type == nullptr || type[0] == '\0' || strcmp(type, "Unknown") == 0)
		return refuse();
	// The control is chosen by the object's type, not by the selected tool.
	QVOptionControl* option = qv_toolstate->InstantiateInspectorForTool(type);
	QVOptionControlView* control = QVOptionControlView::Of(option);
	if (control == nullptr)
		return refuse();
	// Has to come before SetInspector: _ShownOption must still return the old control, which holds
	// the pages that move to the new one.
	_UnplugFilterGUI(_ShownOption());
	_PlugFilterGUI(control);
	PrepareToEdit(true);
	fManager->SetInspector(control);
	// The object fills the request with its settings, paints as new fills
	// that go with the request.
	QVMessage* request = new QVMessage('gOPT');
	// Only a request the object has answered is loaded. It is freed in either case, so the control
	// must not keep the pointer.
	if (document->SendMessage(object, request))
		control->SetOptionMessage(request);
	QVOptionControl::FreeOptionMessage(request);
	fTarget = object;
	_LoadFilterMerge();
	fContent->ResetLayout(true, false);
	if (container != nullptr)
		container->EnableUpdate();
	return true;
}


void
FillerPanelWindow::_RefreshOpacity()
{
	// A run clears this flag while it sends its own 'oOPA', so that the slider the user may be
	// holding is not set back by the panel's own change.
	if (!fAcceptOpacity.load())
		return;
	fDedicatedParent = fTarget != nullptr ? fTarget->DedicatedParent()
		: nullptr;
	float percent = 100;
	// Turns the envelope's 0 to 255 into percent: 51 shows as 20. An object without a dedicated
	// parent or an opacity envelope shows 100.
	if (fDedicatedParent != nullptr && fDedicatedParent->OpacityEnvelop())
		percent = fDedicatedParent->OpacityEnvelop()->Value() * 100.0f / 255;
	fOpacity->SetValue(percent);
}


// #pragma mark - updates


void
FillerPanelWindow::Update(bool)
{
	// A later request in the queue does the work.
	if (MessageQueue()->FindMessage(uint32('Updt'), 0) != nullptr)
		return;
	if (fChanges.load() == 0)
		return;
	if (fThread.joinable()) {
		// fRerun is set before fFinished is read, while the run sets fFinished before it reads
		// fRerun. So either this call sees the run finished and starts the next one, or the run
		// sees the request and posts 'Updt'. Swapping either pair could lose a change.
		fRerun.store(true);
		if (!fFinished.load())
			return;
		fThread.join();
	}
	fRerun.store(false);
	fFinished.store(false);
	fRuns++;
	// The run counts as the program's work until it has posted its last
	// message, as the messages that started it did.
	auto work = std::make_shared<BackgroundWork>();
	fThread = std::thread([this, work] { _RunThread(); });
}


bool
FillerPanelWindow::_TakeInput(RunInput& input)
{
	// Everything the run needs is read under the window's lock, before the
	// run takes any document lock. The lock is tried in turns, since the
	// panel may be being deleted meanwhile by its thread, which holds the
	// lock and waits for this run.
	for (;;) {
		if (fClosing.load())
			return false;
		const status_t status = BLooper::LockWithTimeout(kTakeInputTry);
		if (status == B_OK)
			break;
		// A timeout means the window is busy, so the run tries again. Any other error ends it with
		// the change mask untouched.
		if (status != B_TIMED_OUT)
			return false;
	}
	// Reads and empties the mask in one step. A bit set after this stays for the next run.
	input.changes = fChanges.exchange(0);
	input.target = fTarget;
	input.name = fName->Text() != nullptr ? fName->Text() : "";
	// Read whatever the mask says, since the message that carries a merge filter sends the method
	// too.
	input.mergeMethod = fMergeMethod->CurrentSelection();
	input.opacity = OpacityValue(fOpacity->Value());
	input.drag = _DraggedSlider();
	if ((input.changes & kChangeOptions) != 0) {
		if (QVOptionControl* option = _ShownOption())
			input.options = option->GetOptionMessage();
	}
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		if ((input.changes & kChangeFilters) != 0) {
			// The run gets duplicates, which may pass to the object, while fCopies stays with the
			// panel for further editing. A filter that gives no duplicate is left out.
			for (QVGenericFilter* filter : fCopies) {
				if (QVGenericFilter* copy = filter->Duplicate())
					input.filters.push_back(copy);
			}
		}
		if ((input.changes & kChangeMergeFilter) != 0 && fMergeCopy != nullptr)
			input.mergeFilter = fMergeCopy->Duplicate();
	}
	fFinishedFilters = 0;
	fProgress->SetValue(0);
	fOverall->SetValue(0);
	BLooper::Unlock();
	return true;
}


void
FillerPanelWindow::_RunThread()
{
	fThreadId.store(std::this_thread::get_id());
	RunInput input;
	if (_TakeInput(input))
		WriteChanges(input);
	fThreadId.store(std::thread::id());
	// Set before fRerun is read, which Update relies on; see there.
	fFinished.store(true);
	if (fRerun.load())
		PostMessage(uint32('Updt'));
}


namespace {

// The open pop-up of a pop-up slider under `gadget`: its knob is held.
const void*
inspector_held_pop_up(QVControl* gadget)
{
	// Searches depth first and returns the first open pop-up. The pointer serves as the drag's
	// identity: later runs compare it and never follow it.
	auto* slider = dynamic_cast<QVPopSlider*>(gadget);
	if (slider != nullptr && slider->PopUpWindow() != nullptr)
		return slider->PopUpWindow();
	for (int32 i = 0; i < gadget->CountChilds(); i++) {
		if (const void* found = inspector_held_pop_up(gadget->ChildAt(i)))
			return found;
	}
	return nullptr;
}

} // namespace


const void*
FillerPanelWindow::_DraggedSlider()
{
	return inspector_held_pop_up(fContent);
}


const char*
FillerPanelWindow::_StepName(uint8 changes)
{
	// The options bit is masked out because the settings have a step of their own. So 0x22 gives
	// "Opacity", 0x0C gives "Composite Method", and 0x03, a name with an opacity, falls to "Object
	// Properties".
	switch (changes & ~kChangeOptions) {
		case kChangeName:
			return "Rename";
		case kChangeOpacity:
			return "Opacity";
		case kChangeMerge:
		case kChangeMergeFilter:
		case kChangeMerge | kChangeMergeFilter:
			return "Composite Method";
		case kChangeFilters:
			return "Filters";
		default:
			return "Object Properties";
	}
}


void
FillerPanelWindow::WriteChanges(RunInput& input)
{
	QVLayerDocument* document = _DocumentOf(input.target);
	QVViewerLayer* viewer
		= document != nullptr ? document->ViewerLayer() : nullptr;
	// The object has gone or its document cannot be locked. The run owns its input, so everything
	// it took is freed here.
	if (viewer == nullptr || !viewer->LockHirarchy()) {
		QVOptionControl::FreeOptionMessage(input.options);
		for (QVGenericFilter* filter : input.filters)
			delete filter;
		delete input.mergeFilter;
		return;
	}
	QVObjectLayer* target = input.target;
	uint8 changes = input.changes;
	viewer->BeginInvalidate();
	// One step a run: the object's settings, and its own rows (name,
	// opacity, composite method, filters), each before and after, in copies
	// the steps own. The runs of one slider drag make one step: while the
	// steps of the last run are still the newest, a run of the same drag
	// brings their state after up to date instead.
	QVUndoManager* undo = document->UndoManager();
	DragSteps& last = fDragSteps;
	// The undo manager owns the steps that `last` points to, so all of these tests come before the
	// pointers are used. An unchanged count and an empty redo stack show that nothing was added or
	// undone since. A null drag may still join: it is the run after the knob was let go.
	const bool joins = last.drag != nullptr && undo != nullptr
		&& last.manager == undo && undo->UndoDirtyCount() == last.count
		&& !undo->HasRedoStackItem() && last.target == target
		&& last.changes == changes
		&& (input.drag == nullptr || input.drag == last.drag)
		&& !fInputSinceDrag.load()
		&& ((changes & kChangeOptions) == 0 || last.settings != nullptr)
		&& ((changes & ~kChangeOptions) == 0 || last.look != nullptr);
	// Cleared after the test above. The press that opened this drag kept its first run from
	// joining older steps, and now the drag's later runs are free to join that first one.
	if (input.drag != nullptr)
		fInputSinceDrag.store(false);
	std::unique_ptr<QVUndoObjectOptions> settings;
	std::unique_ptr<QVUndoObjectLook> look;
	// The state before has to be taken here, ahead of every message that changes the object.
	if ((changes & ~kChangeOptions) != 0 && !joins)
		look.reset(new QVUndoObjectLook(target, _StepName(changes)));
	if ((changes & kChangeOptions) != 0 && input.options != nullptr) {
		input.options->what = 'sOPT';
		if (!joins)
			settings.reset(new QVUndoObjectOptions(target));
		document->SendMessage(target, input.options);
		// Finish takes the state after. When it returns false the step is dropped and no undo item
		// is added.
		if (settings != nullptr && !settings->Finish())
			settings.reset();
	}
	QVOptionControl::FreeOptionMessage(input.options);
	if ((changes & kChangeMerge) != 0) {
		QVMessage merge('oMRG');
		merge.AddInt32("merge_method", input.mergeMethod);
		document->SendMessage(target, &merge);
	}
	QVCacheLayer* parent = target->DedicatedParent();
	auto sendOpacity = [&]() {
		QVMessage opacity('oOPA');
		opacity.AddInt32("opacity", input.opacity);
		fAcceptOpacity.store(false);
		document->SendMessage(target, &opacity);
		fAcceptOpacity.store(true);
	};
	// With a parent at hand the opacity goes out directly and its bit is cleared, so a run that
	// changed nothing else skips the block below. Without one it is sent there, and the parent is
	// asked for again afterwards.
	if ((changes & kChangeOpacity) != 0 && parent != nullptr) {
		sendOpacity();
		changes &= ~kChangeOpacity;
	}
	QVEnvelopManager* manager = viewer->EnvelopManager();
	if ((changes & ~(kChangeOptions | kChangeMerge)) != 0) {
		// Redraws are held back while several messages change the object, then allowed again
		// below, followed by a single ObjectModified.
		if (manager != nullptr)
			manager->SetAcceptRedraw(false, true);
		if ((changes & kChangeName) != 0) {
			QVMessage rename('sNAM');
			rename.AddString("name", input.name.c_str());
			document->SendMessage(target, &rename);
		}
		if ((changes & kChangeOpacity) != 0) {
			sendOpacity();
			parent = target->DedicatedParent();
		}
		if ((changes & kChangeMergeFilter) != 0 && input.mergeFilter != nullptr) {
			QVMessage merge('oMRG');
			merge.AddInt32("merge_method", input.mergeMethod);
			merge.AddPointer("merge_filter", input.mergeFilter);
			// A successful send hands the filter over. If it fails the run still owns it and
			// deletes it. The pointer is cleared either way, so the delete after this block cannot
			// free it twice.
			if (!document->SendMessage(target, &merge))
				delete input.mergeFilter;
			input.mergeFilter = nullptr;
		}
		if ((changes & kChangeFilters) != 0) {
			if (parent != nullptr) {
				// The whole chain is replaced in order, so an empty list removes all the filters.
				parent->DeleteAllFilters();
				for (QVGenericFilter* filter : input.filters)
					parent->AddFilter(filter);
			} else {
				for (QVGenericFilter* filter : input.filters) {
					QVMessage add('oFLT');
					add.AddPointer("filter", filter);
					if (!document->SendMessage(target, &add))
						delete filter;
				}
				// Sending the filters may have given the object a dedicated parent, which is
				// needed below for the progress reports.
				parent = target->DedicatedParent();
			}
			// Every filter has been handed over or deleted by now, so the list is emptied without
			// deleting.
			input.filters.clear();
		}
		if (manager != nullptr) {
			manager->SetAcceptRedraw(true, false);
			manager->ObjectModified(uint32(target->ID()));
		}
	}
	delete input.mergeFilter;
	for (QVGenericFilter* filter : input.filters)
		delete filter;
	if (joins) {
		if (last.settings != nullptr)
			last.settings->Finish();
		if (last.look != nullptr)
			last.look->Finish();
		// A run after the release ends the drag's step.
		last.drag = input.drag;
	} else {
		if (look != nullptr && !look->Finish())
			look.reset();
		// Forgets the former steps first. They are noted again only for a run made during a drag,
		// so other runs can never be joined.
		last = DragSteps();
		if (settings != nullptr || look != nullptr) {
			last.settings = settings.get();
			last.look = look.get();
			// True goes with the run's last item: settings followed by a look are added with false
			// and then true, a single item with true.
			if (settings != nullptr)
				document->AddUndoItem(settings.release(), look == nullptr);
			if (look != nullptr)
				document->AddUndoItem(look.release(), true);
			if (undo != nullptr && input.drag != nullptr) {
				last.manager = undo;
				// Read after both items are added, so that any later item makes the count differ.
				last.count = undo->UndoDirtyCount();
				last.target = target;
				last.changes = changes;
				last.drag = input.drag;
			}
		}
	}
	// The filters report their progress to the panel by message while they
	// run; the thread never waits for the window here.
	if (parent != nullptr) {
		// The panel is the filters' parent just around EndInvalidate. It is taken back before the
		// hierarchy is unlocked, so no filter goes on reporting to it after the run.
		fRunFilters = parent->CountFilters();
		parent->SetFilterParent(this);
	}
	viewer->EndInvalidate();
	if (parent != nullptr)
		parent->SetFilterParent(nullptr);
	viewer->UnlockHirarchy();
	PostMessage(uint32('pEND'));
}
