// The layer properties panel, its pushes and its restores.
#include "QVLayerEditPanel.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "AppDefs.h"
#include "BackgroundWork.h"
#include "Menu.h"
#include "Message.h"
#include "MessageQueue.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVDocumentWindow.h"
#include "QVEffectPanel.h"
#include "QVEnvelopInt32.h"
#include "QVEnvelopManager.h"
#include "QVFilterChainPage.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVLayerOpacity.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVMessage.h"
#include "QVPanelButtons.h"
#include "QVPanelLayout.h"
#include "QVPopSliderString.h"
#include "QVProgressBar.h"
#include "QVSeparator.h"
#include "QVString.h"
#include "QVStringItem.h"
#include "QVTabGroup.h"
#include "QVTitleGroup.h"
#include "QVUserLayer.h"
#include "QVVandoralFilter.h"
#include "QVViewerLayer.h"

namespace {

// Edits a user layer's name, opacity, merge method, merge filter and filter chain, previews the
// edits on the layer and can put the saved state back. Gadget messages set bits in fPending;
// Update() takes them with the gadget values into a job, which a worker thread applies under the
// layer tree's lock, noting in fPushed what reached the layer. Restores use the same threads and
// put back only what fPushed names. Each worker first joins the one before it, so changes arrive
// in the order asked for. A close during such work is refused, and the last worker asks for it
// again.
enum : uint32 {
	kName = 'name',
	kOpacity = 'opac',
	kMethod = 'mrge',
	kMergeFilter = 'fltr',
	kAddFilter = 'addf',
	kDeleteFilter = 'delO',
	kSelect = 'slct',
	kParameter = 'updt',
	kLive = 'live',
	kOpacityNotice = 'lOPA',
	kFilterStart = 'strt',
	kFilterProgress = 'pinc',
	kFilterDone = 'done',
	kPreview = 'Updt',
	kApply = 'aply',
	kRevert = 'rvrt',
	kCancel = 'cncl',
	// From the panel's threads: a push or restore starts or ends its
	// recomposition.
	kPushProgress = 'lePg'
};

// The method cycle's selection index and the layer's merge method are the same number in this
// panel, so this value is compared with both.
const int32 kFilterMethod = kCompositeFilterMethod;
// For changes outside this mask, _Push() and _Restore() switch the envelope manager's
// SetAcceptRedraw() off and on around the work and then report the layer with ObjectModified().
const uint8 kLayoutBits = LayerEditPanel::kChangeOpacity
	| LayerEditPanel::kChangeMethod;




// Gives `filter` to `layer` as its merge filter; deletes it when the layer
// did not take it.
void
set_merge_filter(QVCacheLayer* layer, QVGenericFilter* filter)
{
	if (filter == nullptr)
		return;
	layer->SetMergeMethod(kFilterMethod, filter);
	if (layer->GetMergeFilter() != filter)
		delete filter;
}


void
add_filter(QVCacheLayer* layer, QVGenericFilter* filter)
{
	// Null is accepted, so callers can pass the result of Duplicate() straight in. A filter that
	// the layer refuses still belongs to this function and is deleted.
	if (filter != nullptr && !layer->AddFilter(filter))
		delete filter;
}

}	// namespace


// What one push gives the layer: the pending changes taken and the values
// read from the gadgets when it was asked for, with its own duplicates of
// the working filters.
struct LayerEditPanel::push_job {
	uint8 changes = 0;
	bool apply = false;
	std::string name;
	int32 opacity = 255;
	int32 method = 0;
	QVGenericFilter* merge = nullptr;
	std::vector<QVGenericFilter*> filters;

	// Frees what was not handed over. _Push() clears merge and filters as it gives them away, so a
	// job whose layer is gone loses no memory and a delivered filter is not deleted twice.
	~push_job()
	{
		delete merge;
		for (QVGenericFilter* filter : filters)
			delete filter;
	}
};


QVGenericFilter*
qv_filter_copy_from(BMessage* message)
{
	void* pointer = nullptr;
	if (message->FindPointer("Filter", &pointer) != B_OK || pointer == nullptr)
		return nullptr;
	// The cast from void* cannot check the type, so the sender must have added a QVGenericFilter
	// pointer that is still valid now. The caller owns the duplicate returned.
	return static_cast<QVGenericFilter*>(pointer)->Duplicate();
}


// Keeps the prototype pointer itself; _MergeFilterChosen() duplicates it when the entry is picked.
FilterItem::FilterItem(QVGenericFilter* prototype)
	:
	BMenuItem(prototype->Name(), nullptr),
	fFilter(prototype)
{
}


// The layer pointer is used only during construction. Later work finds the layer again through
// fRoot and fLayerID, because it may be removed while the panel is open.
LayerEditPanel::LayerEditPanel(QVUserLayer* layer)
	:
	QVGenericPanel(0, QV_PANEL_LEFT, layer->Name(), qv_window_feel(0), false,
		false, false, 0, true),
	fRoot(layer->TopParent()),
	fDocument(nullptr),
	fLayerID(layer->ID()),
	fSavedName(layer->Name()),
	fSavedCopyNumber(layer->CopyNumber()),
	fSavedOpacity(255),
	fSavedMethod(layer->GetMergeMethod()),
	fSavedMerge(nullptr),
	fWorkingMerge(nullptr),
	fPending(0),
	fPushed(0),
	fWorkersRunning(0),
	fRestart(false),
	fRestoreQueued(false),
	fCloseAfter(false),
	fApplying(false),
	fRestoreFailed(false),
	fPushesDone(0),
	fLayerFilterCount(0),
	fFiltersDone(0),
	fContent(nullptr),
	fNameColumn(nullptr),
	fShownFilter(nullptr),
	fShownMerge(nullptr)
{
	char fullName[128];
	const bool locked = fRoot->LockHirarchy();
	layer->GetFullName(fullName, sizeof(fullName));
	if (layer->OpacityEnvelop() != nullptr)
		fSavedOpacity = layer->OpacityEnvelop()->Value();
	if (fSavedMethod == kFilterMethod && layer->GetMergeFilter() != nullptr) {
		fSavedMerge = layer->GetMergeFilter()->Duplicate();
		if (fSavedMerge != nullptr)
			fWorkingMerge = fSavedMerge->Duplicate();
	}
	for (int32 i = 0; i < layer->CountFilters(); i++) {
		QVGenericFilter* filter = layer->FilterAt(i);
		if (filter == nullptr)
			continue;
		// Two separate duplicates for each filter: the working one is edited through its option
		// control, while the saved one must stay as it was found for later restores.
		if (QVGenericFilter* saved = filter->Duplicate())
			fSavedFilters.push_back(saved);
		if (QVGenericFilter* working = filter->Duplicate())
			fWorkingFilters.push_back(working);
	}
	if (locked)
		fRoot->UnlockHirarchy();
	if (QVViewerLayer* viewer = dynamic_cast<QVViewerLayer*>(fRoot)) {
		fDocument = dynamic_cast<QVLayerDocument*>(viewer->Document());
		if (fDocument != nullptr)
			fDocument->AddDependentWindow(this);
	}

	fLayerName = fullName;
	// The gadgets have to exist before the filters are attached, since _AttachMergeControl() and
	// _AddListRow() put their results into fMergeArea and fFilterList.
	_BuildGadgets(fSavedMethod, fullName);
	if (fWorkingMerge != nullptr) {
		fWorkingMerge->SetParent(this);
		_AttachMergeControl();
	}
	for (QVGenericFilter* filter : fWorkingFilters) {
		filter->SetParent(this);
		_AddListRow(filter);
	}
	SetContentControl(fContent);
	_FillMergeMenu();

	CenterOnScreen();
	Show();
}


LayerEditPanel::~LayerEditPanel()
{
	// The last thread joined every one before it.
	if (fLastWorker.joinable())
		fLastWorker.join();
	if (fDocument != nullptr)
		fDocument->RemoveDependentWindow(this);
	// The option controls leave the panel before the working filters they belong to are deleted
	// below.
	RemoveFilterUI();
	RemoveMergeFilterUI();
	delete fSavedMerge;
	for (QVGenericFilter* filter : fSavedFilters)
		delete filter;
	delete fWorkingMerge;
	for (QVGenericFilter* filter : fWorkingFilters)
		delete filter;
	// The list view does not own its columns.
	delete fNameColumn;
}


void
LayerEditPanel::_BuildGadgets(int32 method, const char* fullName)
{
	fContent = qv_panel_group(0);
	fContent->SetBorder(QVRect<int32>(3, 3, 3, 3));
	QVControl* column = qv_panel_group(1);

	QVControl* nameRow = qv_panel_group(0);
	nameRow->AddChild(qv_panel_label("Name"), nullptr);
	fNameField = new QVString(nullptr, 0);
	fNameField->SetText(fullName, false);
	fNameField->SetMessage(kName);
	fNameField->SetTarget(this, nullptr);
	nameRow->AddChild(fNameField, nullptr);
	column->AddChild(nameRow, nullptr);

	QVTabGroup* tabs = new QVTabGroup(nullptr, 0);

	QVCompositePage composite = qv_composite_page(this,
		qv_percent_from_opacity(fSavedOpacity), method);
	composite.mergeHolder->SetOrientation(1);
	fOpacitySlider = composite.opacity;
	fMethodCycle = composite.method;
	fMergeField = composite.mergeFilter;
	fMergeArea = composite.mergeHolder;
	tabs->AddChild(composite.page, nullptr);

	QVFilterChainPage filters = qv_filter_chain_page(this);
	filters.buttonColumn->SetSpace(0);
	filters.list->HideColumnSorting(true, false);
	filters.holder->SetOrientation(1);
	for (int32 i = 0; i < 5; i++)
		fListButtons[i] = filters.buttons[i];
	fFilterList = filters.list;
	fNameColumn = filters.column;
	fFilterLabel = filters.caption;
	fFilterProgress = filters.progress;
	fOverallProgress = filters.overall;
	fFilterArea = filters.holder;
	tabs->AddChild(filters.page, nullptr);
	column->AddChild(tabs, nullptr);
	fContent->AddChild(column, nullptr);

	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	fContent->AddChild(line, nullptr);

	QVControl* right = qv_panel_group(1);
	fApplyButton = qv_panel_button("Apply", kApply, this);
	right->AddChild(fApplyButton, nullptr);
	fRevertButton = qv_panel_button("Revert", kRevert, this);
	right->AddChild(fRevertButton, nullptr);
	fCancelButton = qv_panel_button("Cancel", kCancel, this);
	right->AddChild(fCancelButton, nullptr);
	fPreviewButton = qv_panel_button("Preview", kPreview, this);
	right->AddChild(fPreviewButton, nullptr);
	fLiveBox = new QVCheckBox(nullptr, 0);
	fLiveBox->SetLabel("Live preview", false);
	fLiveBox->SetMessage(kLive);
	fLiveBox->SetTarget(this, nullptr);
	// Starts switched off, so edits collect in fPending until Preview or Apply is pressed.
	fLiveBox->SetValue(false);
	right->AddChild(fLiveBox, nullptr);
	fContent->AddChild(right, nullptr);
}


void
LayerEditPanel::_FillMergeMenu()
{
	fMergeItems.clear();
	for (int32 i = 0; qv_filter_manager != nullptr
			&& i < qv_filter_manager->CountFilterLists(); i++) {
		qv_filter_list* list = qv_filter_manager->FilterListAt(i);
		BMenu* menu = new BMenu(list->name, B_ITEMS_IN_COLUMN);
		std::vector<FilterItem*> items;
		for (int32 j = 0; j < list->filters->CountItems(); j++) {
			FilterItem* item = new FilterItem(list->filters->ItemAt(j));
			menu->AddItem(item);
			items.push_back(item);
		}
		// Only a menu with entries goes into the field. An empty one has no other owner and is
		// deleted here, and fMergeItems just borrows the items of the menus that were added.
		if (menu->CountItems() > 0) {
			fMergeField->AddItem(menu);
			fMergeItems.insert(fMergeItems.end(), items.begin(), items.end());
		} else
			delete menu;
	}
	_SelectMergeItem();
}


void
LayerEditPanel::_SelectMergeItem()
{
	// The working filter's name comes first, then the saved one's if the layer was opened with a
	// merge filter. Names are compared because both are duplicates, whose addresses differ from
	// the prototype's.
	const char* name = fWorkingMerge != nullptr ? fWorkingMerge->Name()
		: fSavedMerge != nullptr && fSavedMethod == kFilterMethod
			? fSavedMerge->Name() : nullptr;
	FilterItem* current = nullptr;
	for (FilterItem* item : fMergeItems) {
		if (name != nullptr && strcmp(item->Filter()->Name(), name) == 0)
			current = item;
	}
	fMergeField->SetCurrentItem(current);
}


void
LayerEditPanel::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kName:
			_Changed(kChangeName);
			break;
		case kOpacity:
			_Changed(kChangeOpacity);
			break;
		case kMethod:
			_MethodChanged();
			break;
		case kMergeFilter:
			_MergeFilterChosen();
			break;
		case kAddFilter:
			_AddFilter(message);
			break;
		case kDeleteFilter:
			_DeleteFilter();
			break;
		// The four move codes pass through unchanged; qv_filter_chain_target() turns the code and
		// the selected row into a target row.
		case 'mUpT':
		case 'mUp1':
		case 'mDn1':
		case 'mDnB':
			_MoveFilter(message->what);
			break;
		case kSelect:
			_SelectionChanged();
			break;
		case kParameter:
			_ParameterChanged(message);
			break;
		case kLive:
			_LiveSwitched();
			break;
		case kOpacityNotice:
			_OpacityNotice(message);
			break;
		case kFilterStart:
		{
			const char* name = nullptr;
			if (message->FindString("Name", &name) == B_OK && name != nullptr) {
				char label[256];
				snprintf(label, sizeof(label), "%s:", name);
				fFilterLabel->SetLabel(label, true);
			}
			break;
		}
		case kFilterProgress:
		{
			float value = 0;
			if (message->FindFloat("value", &value) == B_OK)
				fFilterProgress->SetValue(value);
			break;
		}
		case kFilterDone:
			fFiltersDone++;
			// The test avoids a division by zero for a layer without filters. With four filters,
			// the second one done sets the bar to 50.
			if (fLayerFilterCount > 0) {
				fOverallProgress->SetValue(
					100.0f * float(fFiltersDone) / float(fLayerFilterCount));
			}
			break;
		case kPushProgress:
			_Progress(message);
			break;
		case kPreview:
			Update(false);
			break;
		case kApply:
			// A name that was typed but has not yet arrived as a kName message must be in fPending
			// before Update() reads it, or Apply would close without it.
			_NoteTypedName();
			Update(true);
			break;
		case kRevert:
			if (!fCloseAfter)
				Revert();
			break;
		case kCancel:
			if (fApplying || fCloseAfter)
				break;
			// Set before the restore is queued, so its thread finds it in _WorkerDone() and posts
			// the close.
			fCloseAfter = true;
			_SetButtonsEnabled(false);
			Cancel();
			break;
		default:
			QVGenericPanel::MessageReceived(message);
			break;
	}
}


// Answers false while a thread runs or pushed changes still have to be put back; _WorkerDone()
// then posts the quit request again. On that second call fPushed is 0, or fApplying or
// fRestoreFailed is set, and the window may close.
bool
LayerEditPanel::QuitRequested()
{
	RemoveFilterUI();
	RemoveMergeFilterUI();
	bool busy = false;
	bool restoreQueued = false;
	{
		std::lock_guard<std::mutex> lock(fWorkerLock);
		busy = fWorkersRunning > 0;
		restoreQueued = fRestoreQueued;
		// The last thread closes the window when it ends.
		if (busy)
			fCloseAfter = true;
	}
	if (busy) {
		// A push under way is taken back after it, unless it is Apply's.
		if (!fApplying && !restoreQueued)
			Cancel();
		return false;
	}
	if (fApplying || fRestoreFailed)
		return true;
	// A restore that finds the layer gone fails, and the close goes on.
	if (fPushed != 0) {
		fCloseAfter = true;
		_SetButtonsEnabled(false);
		Cancel();
		return false;
	}
	return true;
}


void
LayerEditPanel::RemoveFilterUI()
{
	qv_filter_chain_hide(fFilterArea, fShownFilter);
}


void
LayerEditPanel::RemoveMergeFilterUI()
{
	qv_filter_chain_hide(fMergeArea, fShownMerge);
}


void
LayerEditPanel::Update(bool apply)
{
	// A closing panel pushes nothing more.
	if (fCloseAfter)
		return;
	if (apply) {
		fApplying = true;
		fCloseAfter = true;
		_SetButtonsEnabled(false);
		// With nothing to push there is no job whose end could close the window, so the close is
		// posted here unless an earlier thread is still running.
		if (fPending == 0) {
			bool busy = false;
			{
				std::lock_guard<std::mutex> lock(fWorkerLock);
				busy = fWorkersRunning > 0;
			}
			// Otherwise the last thread posts the close when it ends.
			if (!busy)
				PostMessage(B_QUIT_REQUESTED);
			return;
		}
	} else {
		BMessageQueue* queue = MessageQueue();
		// A further Preview request still in the queue will take the same pending bits, so this
		// one can be skipped.
		if (queue != nullptr && queue->FindMessage(kPreview, 0) != nullptr)
			return;
		if (fPending == 0)
			return;
		// The lock covers both the test and fRestart. Otherwise the last thread could finish
		// between the two and the request would be lost.
		std::lock_guard<std::mutex> lock(fWorkerLock);
		if (fWorkersRunning > 0) {
			// However many come, the running thread asks for one more.
			fRestart = true;
			return;
		}
	}

	// Apply gets here even while a thread runs, since its job simply waits behind that thread.
	push_job* job = new push_job;
	job->apply = apply;
	// Takes all bits in one atomic step, so a bit set after this belongs to the next push.
	job->changes = fPending.exchange(0);
	// The gadgets are read now, in the window's thread, so the worker needs no access to them.
	job->name = fNameField->Text() != nullptr ? fNameField->Text() : "";
	if ((job->changes & kChangeName) != 0)
		fLayerName = job->name;
	job->opacity = qv_opacity_from_percent(fOpacitySlider->Value());
	job->method = fMethodCycle->CurrentSelection();
	if ((job->changes & kChangeMergeFilter) != 0 && fWorkingMerge != nullptr)
		job->merge = fWorkingMerge->Duplicate();
	if ((job->changes & kChangeFilters) != 0) {
		// The worker gets duplicates, so the user can go on changing the working filters while the
		// job waits or runs.
		for (QVGenericFilter* filter : fWorkingFilters) {
			if (QVGenericFilter* copy = filter->Duplicate())
				job->filters.push_back(copy);
		}
	}
	{
		std::lock_guard<std::mutex> lock(fWorkerLock);
		// With a push queued behind it, an earlier restore no longer leaves the layer in its saved
		// state, so QuitRequested() must be free to queue another.
		fRestoreQueued = false;
	}
	_StartWorker("Update thread", &LayerEditPanel::_Push, job);
}


void
LayerEditPanel::Revert()
{
	// Copied because the thread started by Cancel() clears bits in fPushed while the last test
	// below still needs them.
	const uint8 pushed = fPushed;
	if (pushed == 0)
		return;
	char name[128];
	qv_copy_name(name, sizeof(name), fSavedName.c_str(), fSavedCopyNumber);
	fNameField->SetText(name, true);
	if ((pushed & kChangeName) != 0)
		fLayerName = name;
	if ((pushed & kChangeOpacity) != 0)
		fOpacitySlider->SetValue(qv_percent_from_opacity(fSavedOpacity));
	if ((pushed & (kChangeMethod | kChangeMergeFilter)) != 0)
		fMethodCycle->SetCurrentSelection(fSavedMethod);
	if ((pushed & kChangeFilters) != 0)
		_ResetWorkingFilters();
	Cancel();
	// The working merge filter follows the method put back, with its
	// option control shown again.
	if ((pushed & (kChangeMethod | kChangeMergeFilter)) != 0)
		_ResetWorkingMerge();
}


void
LayerEditPanel::Cancel()
{
	RemoveFilterUI();
	RemoveMergeFilterUI();
	_Relayout();
	// Edits not yet pushed are dropped, so no later push brings them back.
	fPending = 0;
	{
		std::lock_guard<std::mutex> lock(fWorkerLock);
		// Tells QuitRequested() that a restore is already on its way and that a second one is not
		// needed.
		fRestoreQueued = true;
	}
	_StartWorker("Filter thread", &LayerEditPanel::_Restore, nullptr);
}


std::vector<std::string>
LayerEditPanel::WorkingFilterNames() const
{
	std::vector<std::string> names;
	for (QVGenericFilter* filter : fWorkingFilters)
		names.push_back(filter->Name());
	return names;
}


QVUserLayer*
LayerEditPanel::_Layer()
{
	// Call this with the tree locked and use the result only until the unlock. Null means that the
	// layer is gone or is not a user layer.
	return dynamic_cast<QVUserLayer*>(qv_find_layer(fRoot, fLayerID));
}


void
LayerEditPanel::_Changed(uint8 add, uint8 remove)
{
	uint8 pending = fPending;
	// A failed exchange reloads pending, so each round starts from the current bits. Adding
	// kChangeMergeFilter and removing kChangeMethod turns a pending method change into a merge
	// filter change in one step.
	while (!fPending.compare_exchange_weak(pending,
		uint8((pending | add) & ~remove))) {
	}
	_LiveStep();
}


void
LayerEditPanel::_NoteTypedName()
{
	const char* text = fNameField->Text();
	// fLayerName is the name last pushed or put back by this panel, so a field left untouched
	// causes no push.
	if (text != nullptr && fLayerName != text)
		fPending |= kChangeName;
}


void
LayerEditPanel::_LiveStep()
{
	// Posted and not called directly, so several edits waiting in the queue can share one push.
	if (fLiveBox->Value())
		PostMessage(kPreview);
}


void
LayerEditPanel::_MethodChanged()
{
	// The filter method reaches the layer together with its filter, so the merge filter bit
	// replaces the method bit. Any other method does the reverse and discards the working filter.
	if (fMethodCycle->CurrentSelection() == kFilterMethod) {
		fMergeField->SetEnabled(true, true);
		_Changed(kChangeMergeFilter, kChangeMethod);
		return;
	}
	RemoveMergeFilterUI();
	delete fWorkingMerge;
	fWorkingMerge = nullptr;
	fMergeArea->ResetLayout(true, false);
	fMergeField->SetEnabled(false, true);
	_Changed(kChangeMethod, kChangeMergeFilter);
}


void
LayerEditPanel::_MergeFilterChosen()
{
	FilterItem* item = dynamic_cast<FilterItem*>(fMergeField->FindMarked());
	if (item == nullptr)
		return;
	// Duplicated before anything is removed, so the former working filter stays in use if this
	// fails.
	QVGenericFilter* copy = item->Filter()->Duplicate();
	if (copy == nullptr)
		return;
	RemoveMergeFilterUI();
	delete fWorkingMerge;
	fWorkingMerge = copy;
	fWorkingMerge->SetParent(this);
	_AttachMergeControl();
	fMergeArea->ResetLayout(true, false);
	_Changed(kChangeMergeFilter, kChangeMethod);
}


void
LayerEditPanel::_AttachMergeControl()
{
	fShownMerge = qv_filter_option_control(fWorkingMerge);
	if (fShownMerge != nullptr)
		fMergeArea->AddChild(fShownMerge, nullptr);
}


void
LayerEditPanel::_AddFilter(BMessage* message)
{
	QVGenericFilter* copy = qv_filter_copy_from(message);
	if (copy == nullptr)
		return;
	// The vector grows at its end but the list at its top: filters A, B, C appear as rows C, B, A.
	// The new filter is therefore row 0, which is selected below.
	fWorkingFilters.push_back(copy);
	copy->SetParent(this);
	_AddListRow(copy);
	fFilterList->Select(0, true);
	_Changed(kChangeFilters);
}


void
LayerEditPanel::_AddListRow(QVGenericFilter* filter)
{
	fFilterList->AddItem(new QVStringItem(filter->Name()), 0, true);
}


void
LayerEditPanel::_EmptyList()
{
	while (fFilterList->CountItems() > 0) {
		// The count is taken before the row leaves, so the second argument is true only for the
		// last row.
		delete fFilterList->RemoveItem(int32(0),
			fFilterList->CountItems() == 1);
	}
}


void
LayerEditPanel::_DeleteFilter()
{
	const int32 row = fFilterList->CurrentSelection();
	if (row < 0)
		return;
	delete fFilterList->RemoveItem(row, true);
	// The shown option control is the selected filter's.
	RemoveFilterUI();
	// The row number was read before the list changed and still fits the vector, which holds the
	// deleted row's filter until this call.
	qv_filter_chain_delete(fWorkingFilters, row);
	_SelectionChanged();
	_Changed(kChangeFilters);
}


void
LayerEditPanel::_MoveFilter(uint32 code)
{
	const int32 row = fFilterList->CurrentSelection();
	const int32 count = int32(fWorkingFilters.size());
	// A row number identifies a filter only while list and vector have the same length.
	if (count != fFilterList->CountItems())
		return;
	int32 target = 0;
	if (!qv_filter_chain_target(code, row, count, &target))
		return;
	qv_filter_chain_move(fWorkingFilters, row, target);
	qv_filter_list_move(fFilterList, row, target);
	_Changed(kChangeFilters);
}


void
LayerEditPanel::_SelectionChanged()
{
	const int32 row = fFilterList->CurrentSelection();
	const int32 count = fFilterList->CountItems();
	// Has to come first, because it works on the control in fShownFilter, which is replaced below.
	RemoveFilterUI();
	qv_filter_chain_buttons(fListButtons, row, count);
	fShownFilter = qv_filter_option_control(
		qv_filter_chain_at(fWorkingFilters, row));
	if (fShownFilter != nullptr)
		fFilterArea->AddChild(fShownFilter, nullptr);
	_Relayout();
}


void
LayerEditPanel::_ParameterChanged(BMessage* message)
{
	BMessageQueue* queue = MessageQueue();
	if (queue != nullptr && queue->FindMessage(kParameter, 0) != nullptr)
		return;
	void* pointer = nullptr;
	if (message->FindPointer("QVGF:Filter", &pointer) != B_OK)
		return;
	// The pointer is only compared. Any filter other than the working merge filter counts as a
	// change to the chain.
	if (pointer != nullptr && pointer == fWorkingMerge)
		_Changed(kChangeMergeFilter);
	else
		_Changed(kChangeFilters);
}


void
LayerEditPanel::_LiveSwitched()
{
	if (!fLiveBox->Value()) {
		fPreviewButton->SetEnabled(!fCloseAfter, true);
		return;
	}
	// In live mode each change posts its own preview, so the button is not needed. The post below
	// pushes what had collected before the switch.
	fPreviewButton->SetEnabled(false, true);
	_NoteTypedName();
	PostMessage(kPreview);
}


void
LayerEditPanel::_OpacityNotice(BMessage* message)
{
	// Preset with this panel's own ID, so a notice without a "layer" field is taken as meant for
	// it.
	int32 layerID = fLayerID;
	if (message->FindInt32("layer", &layerID) == B_OK && layerID != fLayerID)
		return;
	// The user's own edit, not pushed yet, and pushes under way win over
	// what the layer says now.
	if ((fPending & kChangeOpacity) != 0)
		return;
	{
		std::lock_guard<std::mutex> lock(fWorkerLock);
		if (fWorkersRunning > 0)
			return;
	}
	int32 opacity = -1;
	// A notice without a value makes the panel read the layer itself under the tree lock. If that
	// finds no layer or no opacity envelope, -1 remains and the slider goes to 100.
	if (message->FindInt32("opacity", &opacity) != B_OK) {
		opacity = -1;
		if (fRoot->LockHirarchy()) {
			QVUserLayer* layer = _Layer();
			if (layer != nullptr && layer->OpacityEnvelop() != nullptr)
				opacity = layer->OpacityEnvelop()->Value();
			fRoot->UnlockHirarchy();
		}
	}
	if (opacity < 0) {
		fOpacitySlider->SetValue(100);
		return;
	}
	// The echo of this panel's own push leaves the slider where the user
	// put it.
	if (qv_opacity_from_percent(fOpacitySlider->Value()) != opacity)
		fOpacitySlider->SetValue(qv_percent_from_opacity(opacity));
}


void
LayerEditPanel::_Progress(BMessage* message)
{
	bool start = false;
	if (message->FindBool("start", &start) != B_OK)
		return;
	const float value = start ? 0 : 100;
	// The end of a push fills both bars, even if fewer filters than counted have reported that
	// they are done.
	fFilterProgress->SetValue(value);
	fOverallProgress->SetValue(value);
	if (start)
		fFiltersDone = 0;
}


void
LayerEditPanel::_ResetWorkingMerge()
{
	RemoveMergeFilterUI();
	delete fWorkingMerge;
	fWorkingMerge = nullptr;
	if (fSavedMethod == kFilterMethod && fSavedMerge != nullptr) {
		fWorkingMerge = fSavedMerge->Duplicate();
		if (fWorkingMerge != nullptr) {
			fWorkingMerge->SetParent(this);
			_AttachMergeControl();
		}
	}
	fMergeField->SetEnabled(fSavedMethod == kFilterMethod, true);
	// Comes after the exchange above, since the entry is chosen by the working filter's name.
	_SelectMergeItem();
	_Relayout();
}


void
LayerEditPanel::_ResetWorkingFilters()
{
	RemoveFilterUI();
	_EmptyList();
	for (QVGenericFilter* filter : fWorkingFilters)
		delete filter;
	fWorkingFilters.clear();
	for (QVGenericFilter* saved : fSavedFilters) {
		// A filter that cannot be duplicated is left out of both the vector and the list, which
		// keeps their lengths equal.
		QVGenericFilter* copy = saved->Duplicate();
		if (copy == nullptr)
			continue;
		copy->SetParent(this);
		fWorkingFilters.push_back(copy);
		_AddListRow(copy);
	}
	_SelectionChanged();
}


void
LayerEditPanel::_SetButtonsEnabled(bool enabled)
{
	fApplyButton->SetEnabled(enabled, true);
	fRevertButton->SetEnabled(enabled, true);
	fCancelButton->SetEnabled(enabled, true);
	fPreviewButton->SetEnabled(enabled && !fLiveBox->Value(), true);
}


void
LayerEditPanel::_Relayout()
{
	if (fContent != nullptr)
		fContent->ResetLayout(true, false);
}


void
LayerEditPanel::_StartWorker(const char* name,
	void (LayerEditPanel::*body)(void*), void* argument)
{
	{
		std::lock_guard<std::mutex> lock(fWorkerLock);
		// Counted before the thread exists, so an earlier thread that ends meanwhile does not take
		// itself for the last one and post the close too soon.
		fWorkersRunning++;
	}
	// The handle moves into the new thread, which joins it. It must leave fLastWorker first, as
	// assigning to a std::thread that is still joinable ends the program.
	std::thread previous = std::move(fLastWorker);
	// The worker counts as the program's work from here until it has
	// posted its last message: whatever waits for the program to be idle
	// (a settled screen, a test's next step) waits for the push or the
	// restore to reach the layer and the panel to show it, not only for
	// the panel's window.
	auto work = std::make_shared<BackgroundWork>();
	// The name is captured as a pointer and read later in the new thread, so it must outlive this
	// call; the callers pass literals.
	fLastWorker = std::thread(
		[this, name, body, argument, work](std::thread before) {
			pthread_setname_np(pthread_self(), name);
			// Pushes and restores reach the layer in the order asked for.
			if (before.joinable())
				before.join();
			(this->*body)(argument);
			_WorkerDone();
		},
		std::move(previous));
}


void
LayerEditPanel::_WorkerDone()
{
	bool close = false;
	bool again = false;
	{
		std::lock_guard<std::mutex> lock(fWorkerLock);
		fWorkersRunning--;
		// Only the last thread decides what follows, and a wanted close takes precedence over
		// another preview. The destructor joins this thread, so the panel still exists when the
		// message is posted below.
		if (fWorkersRunning == 0) {
			close = fCloseAfter;
			again = fRestart && !close;
			fRestart = false;
		}
	}
	if (close)
		PostMessage(B_QUIT_REQUESTED);
	else if (again)
		PostMessage(kPreview);
}


void
LayerEditPanel::_PostProgress(bool start)
{
	// Sent as a message because this runs in a worker; _Progress() sets the bars in the window's
	// thread.
	BMessage message(kPushProgress);
	message.AddBool("start", start);
	PostMessage(&message);
}


void
LayerEditPanel::_Push(void* argument)
{
	// The job belongs to this method from here on, so whichever way it is left, the filters not
	// delivered are freed.
	std::unique_ptr<push_job> job(static_cast<push_job*>(argument));
	const uint8 changes = job->changes;
	QVViewerLayer* viewer = dynamic_cast<QVViewerLayer*>(fRoot);
	QVLayerDocument* document = viewer != nullptr
		? dynamic_cast<QVLayerDocument*>(viewer->Document()) : nullptr;
	bool reached = false;
	// Without a tree to change, the taken edits are dropped.
	if (changes != 0 && document != nullptr && viewer->LockHirarchy()) {
		QVUserLayer* layer = _Layer();
		if (layer != nullptr) {
			reached = true;
			viewer->BeginInvalidate();
			if ((changes & kChangeOpacity) != 0) {
				QVMessage message('lOPA');
				message.AddInt32("opacity", job->opacity);
				document->SendMessage(layer, &message);
				fPushed |= kChangeOpacity;
			}
			if ((changes & kChangeMethod) != 0) {
				layer->SetMergeMethod(job->method, nullptr);
				fPushed |= kChangeMethod;
			}
			if ((changes & ~kLayoutBits) != 0) {
				QVEnvelopManager* manager = viewer->EnvelopManager();
				if (manager != nullptr)
					manager->SetAcceptRedraw(false, true);
				if ((changes & kChangeName) != 0) {
					QVMessage message('sNAM');
					message.AddString("name", job->name.c_str());
					document->SendMessage(layer, &message);
					fPushed |= kChangeName;
				}
				// "Filter" without a chosen filter pushes nothing.
				if ((changes & kChangeMergeFilter) != 0 && job->merge != nullptr) {
					QVGenericFilter* merge = job->merge;
					// Cleared before the call: set_merge_filter() either gives the filter to the
					// layer or deletes it, so the job's destructor must not see it again.
					job->merge = nullptr;
					set_merge_filter(layer, merge);
					fPushed |= kChangeMergeFilter;
				}
				if ((changes & kChangeFilters) != 0) {
					// The chain is replaced as a whole, so additions, deletions, moves and
					// parameter changes all take this one path.
					layer->DeleteAllFilters();
					for (QVGenericFilter* filter : job->filters)
						add_filter(layer, filter);
					job->filters.clear();
					fPushed |= kChangeFilters;
				}
				if (manager != nullptr) {
					manager->SetAcceptRedraw(true, false);
					manager->ObjectModified(uint32(layer->ID()));
				}
			}
			// Read before the start message goes out, so the overall bar is measured against the
			// new chain's length.
			fLayerFilterCount = layer->CountFilters();
			_PostProgress(true);
			// The layer's filters report to the panel while it recomposes.
			layer->SetFilterParent(this);
			viewer->EndInvalidate();
			// Taken away while the tree is still locked, so no filter of the layer keeps pointing
			// at a panel that may close.
			layer->SetFilterParent(nullptr);
		}
		viewer->UnlockHirarchy();
	}
	// Only a push that found its layer has posted a start, so only that one posts the end.
	if (reached) {
		_PostProgress(false);
		fPushesDone++;
		if (qv_dispatcher != nullptr) {
			QVMessage notice('UpLS');
			qv_dispatcher->PostMessage(&notice);
		}
	}
	// Apply keeps what was pushed: closing restores nothing.
	if (job->apply)
		fPushed = 0;
}


void
LayerEditPanel::_Restore(void*)
{
	// Read here in the thread and not when the restore was asked for: every push queued earlier
	// has been joined by now, so its bits are included.
	const uint8 pushed = fPushed;
	if (pushed == 0)
		return;
	QVViewerLayer* viewer = dynamic_cast<QVViewerLayer*>(fRoot);
	bool restored = false;
	if (viewer != nullptr && viewer->LockHirarchy()) {
		QVUserLayer* layer = _Layer();
		if (layer != nullptr) {
			restored = true;
			viewer->BeginInvalidate();
			if ((pushed & kChangeOpacity) != 0)
				layer->SetGlobalAlpha(fSavedOpacity);
			if ((pushed & kChangeMethod) != 0) {
				// The layer gets a duplicate, so the saved filter stays with the panel for a later
				// restore.
				if (fSavedMethod == kFilterMethod && fSavedMerge != nullptr)
					set_merge_filter(layer, fSavedMerge->Duplicate());
				else
					layer->SetMergeMethod(fSavedMethod, nullptr);
			}
			if ((pushed & ~kLayoutBits) != 0) {
				QVEnvelopManager* manager = viewer->EnvelopManager();
				if (manager != nullptr)
					manager->SetAcceptRedraw(false, true);
				if ((pushed & kChangeName) != 0) {
					layer->SetName(fSavedName.c_str());
					layer->SetCopyNumber(fSavedCopyNumber);
				}
				// If the method bit is set as well, this sets the same saved state a second time.
				// Without a saved filter, setting the saved method replaces the pushed one.
				if ((pushed & kChangeMergeFilter) != 0) {
					if (fSavedMerge != nullptr)
						set_merge_filter(layer, fSavedMerge->Duplicate());
					else
						layer->SetMergeMethod(fSavedMethod, nullptr);
				}
				if ((pushed & kChangeFilters) != 0) {
					layer->DeleteAllFilters();
					for (QVGenericFilter* saved : fSavedFilters)
						add_filter(layer, saved->Duplicate());
				}
				if (manager != nullptr) {
					manager->SetAcceptRedraw(true, false);
					manager->ObjectModified(uint32(layer->ID()));
				}
			}
			fLayerFilterCount = layer->CountFilters();
			layer->SetFilterParent(this);
			viewer->EndInvalidate();
			layer->SetFilterParent(nullptr);
		}
		viewer->UnlockHirarchy();
	}
	// fPushed keeps its bits on this path, so without the flag QuitRequested() would queue one
	// restore after another.
	if (!restored) {
		// Closing does not try again.
		fRestoreFailed = true;
		return;
	}
	// Clears the bits just put back, so a following close finds nothing left to restore.
	fPushed &= uint8(~pushed);
	if (qv_dispatcher != nullptr) {
		QVMessage notice('UpLS');
		qv_dispatcher->PostMessage(&notice);
	}
}
