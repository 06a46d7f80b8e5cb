// The Tool Inspector's "Composite" and "Filters" pages: the edited object's
// opacity, composite method and merge filter, and its filter chain, kept as
// the panel's own copies until an update run writes them to the object.
#include "QVFillerPanel.h"

#include <cstdio>
#include <cstring>

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageQueue.h"
#include "QVCacheLayer.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVEnvelopInt32.h"
#include "QVFilterChainPage.h"
#include "QVFilterMenus.h"
#include "QVGenericFilter.h"
#include "QVLabel.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVObjectLayer.h"
#include "QVOptionControl.h"
#include "QVOptionControlView.h"
#include "QVPanelButtons.h"
#include "QVPanelLayout.h"
#include "QVPopSlider.h"
#include "QVPopSliderString.h"
#include "QVProgressBar.h"
#include "QVStringItem.h"
#include "QVTabGroup.h"
#include "QVTitleGroup.h"
#include "QVVandoralFilter.h"

namespace {

// Loads the edited object's filters as duplicates, lets the two pages edit those duplicates, and
// notes each edit through _Changed(). _LoadFilterMerge() fills fCopies and fMergeCopy, and
// Filter_Merge_MessageReceived() then sends each page message to the handler that changes the
// copies and the widgets together. List rows run opposite to fCopies, so the two must change in
// step. fFiltersLock guards the copies, and an option control leaves its holder before its filter
// is deleted.
const int32 kFilterMethod = kCompositeFilterMethod;

// A merge filter menu entry: the prototype it stands for.
class FilterListItem : public BMenuItem {
public:
	explicit FilterListItem(QVGenericFilter* filter)
		:
		BMenuItem(filter->Name(), nullptr),
		fFilter(filter)
	{
	}

	QVGenericFilter* Filter() const { return fFilter; }

private:
	// Borrowed: the item never deletes the prototype, and _MergeFilterChosen() works on a
	// duplicate of it.
	QVGenericFilter* fFilter;
};

}	// namespace


QVControl*
FillerPanelWindow::_CreateFilterGUI()
{
	QVFilterChainPage page = qv_filter_chain_page(this);
	fAddFilter = page.add;
	// The position in fButtons carries meaning: qv_filter_chain_buttons() enables the buttons by
	// index.
	for (int32 i = 0; i < 5; i++)
		fButtons[i] = page.buttons[i];
	fFilterList = page.list;
	fColumn = page.column;
	fCaption = page.caption;
	fProgress = page.progress;
	fOverall = page.overall;
	fFilterHolder = page.holder;
	return page.page;
}


QVControl*
FillerPanelWindow::_CreateMergeGUI()
{
	// 100 percent and method 0 are only starting values; _LoadFilterMerge() puts in the object's
	// own.
	QVCompositePage page = qv_composite_page(this, 100, 0);
	page.opacityRow->AddChild(new QVControl(nullptr, 0), nullptr);
	fOpacity = page.opacity;
	fMergeMethod = page.method;
	fMergeFilter = page.mergeFilter;
	fMergeHolder = page.mergeHolder;
	return page.page;
}


void
FillerPanelWindow::_PlugFilterGUI(QVOptionControl* control)
{
	// Besides freeing the pages from their old parent, this deletes the copies and empties the
	// list, so anything loaded before plugging is lost.
	_UnplugFilterGUI(control);
	QVOptionControlView* view = QVOptionControlView::Of(control);
	if (view == nullptr || view->TabGroup() == nullptr)
		return;
	view->TabGroup()->AddChild(fCompositePage, nullptr);
	view->TabGroup()->AddChild(fFiltersPage, nullptr);
}


void
FillerPanelWindow::_UnplugFilterGUI(QVOptionControl* control)
{
	if (control == nullptr)
		return;
	while (fFilterList->CountItems() > 0)
		delete fFilterList->RemoveItem(int32(0), false);
	// Both option controls go first, because the filters they belong to are deleted just below.
	_RemoveFilterUI();
	_RemoveMergeFilterUI();
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		for (QVGenericFilter* filter : fCopies)
			delete filter;
		fCopies.clear();
		delete fMergeCopy;
		// Cleared so that a later delete or the comparison for 'updt' does not meet a stale
		// pointer.
		fMergeCopy = nullptr;
	}
	// The pages leave whichever control holds them: after a tool change the
	// shown control is already the new one.
	for (QVControl* page : {fFiltersPage, fCompositePage}) {
		if (QVBase* parent = page->Parent())
			parent->RemoveChild(page);
	}
}


void
FillerPanelWindow::_RemoveFilterUI()
{
	qv_filter_chain_hide(fFilterHolder, fShownFilter);
}


void
FillerPanelWindow::_RemoveMergeFilterUI()
{
	qv_filter_chain_hide(fMergeHolder, fShownMergeFilter);
}


// Takes ownership of `filter`. The copy goes to the back of fCopies but to row 0 of the list,
// which keeps the two reversed: adding A and then B gives the chain A, B and the rows B, A.
void
FillerPanelWindow::AddFilterCopy(QVGenericFilter* filter)
{
	filter->SetParent(this);
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		fCopies.push_back(filter);
	}
	fFilterList->AddItem(new QVStringItem(filter->Name()), 0, true);
}


// Returns the names in chain order, bottom filter first. They are copied as strings under the
// lock, so the result outlives the filters.
std::vector<std::string>
FillerPanelWindow::ChainNames()
{
	std::lock_guard<std::mutex> lock(fFiltersLock);
	std::vector<std::string> names;
	for (QVGenericFilter* filter : fCopies)
		names.push_back(filter->Name());
	return names;
}


// Adds to fCopies and overwrites fMergeCopy without deleting anything, so both must already be
// empty, as _UnplugFilterGUI() leaves them.
void
FillerPanelWindow::_LoadFilterMerge()
{
	fDedicatedParent = fTarget != nullptr ? fTarget->DedicatedParent()
		: nullptr;
	int32 method = 0;
	if (fDedicatedParent != nullptr) {
		method = fDedicatedParent->GetMergeMethod();
		fMergeMethod->SetCurrentSelection(method);
		// Turns the envelope's scale into percent: 255 shows as 100, and 128 as about 50.2.
		if (QVEnvelopInt32* opacity = fDedicatedParent->OpacityEnvelop())
			fOpacity->SetValue(float(opacity->Value() / 2.55));
		// Goes from the bottom of the chain up, so that the top filter is added last and ends in
		// row 0.
		for (int32 i = 0; i < fDedicatedParent->CountFilters(); i++) {
			QVGenericFilter* copy = fDedicatedParent->FilterAt(i)->Duplicate();
			if (copy != nullptr)
				AddFilterCopy(copy);
		}
		if (method == kFilterMethod) {
			fMergeFilter->SetEnabled(true, true);
			QVGenericFilter* merge = fDedicatedParent->GetMergeFilter();
			QVGenericFilter* copy
				= merge != nullptr ? merge->Duplicate() : nullptr;
			if (copy != nullptr) {
				copy->SetParent(this);
				std::lock_guard<std::mutex> lock(fFiltersLock);
				fMergeCopy = copy;
			}
			fShownMergeFilter = qv_filter_option_control(copy);
			if (fShownMergeFilter != nullptr)
				fMergeHolder->AddChild(fShownMergeFilter, nullptr);
		} else {
			fMergeFilter->SetEnabled(false, true);
		}
	} else {
		// Without a dedicated parent there is no chain, opacity envelope or merge filter to read,
		// so only the method comes from the object.
		method = fTarget != nullptr ? fTarget->MergeMethod() : 0;
		fMergeMethod->SetCurrentSelection(method);
		fOpacity->SetValue(100);
		fMergeFilter->SetEnabled(false, true);
	}
	// Must follow the loading of fMergeCopy, whose name decides which entry becomes current.
	_FillMergeMenu();
	// Done last: the pages now show what the object holds, so no change is pending.
	fChanges.store(0);
}


void
FillerPanelWindow::_FillMergeMenu()
{
	fMergeFilter->MakeEmpty();
	BMenuItem* current = nullptr;
	for (BMenu* menu : qv_filter_category_menus(
			[this, &current](QVGenericFilter* prototype) {
				FilterListItem* item = new FilterListItem(prototype);
				// Compared by name because fMergeCopy is a duplicate and never has the prototype's
				// address.
				if (fMergeCopy != nullptr
					&& strcmp(prototype->Name(), fMergeCopy->Name()) == 0)
					current = item;
				return item;
			}))
		fMergeFilter->AddItem(menu);
	// Set once the menus are in the field; `current` is still null when no prototype matches.
	fMergeFilter->SetCurrentItem(current);
}


void
FillerPanelWindow::_SelectFilter()
{
	const int32 row = fFilterList->CurrentSelection();
	const int32 count = fFilterList->CountItems();
	qv_filter_chain_buttons(fButtons, row, count);
	_RemoveFilterUI();
	if (row >= 0) {
		QVGenericFilter* filter = nullptr;
		{
			// The lock covers only the lookup, not the building of the option control.
			std::lock_guard<std::mutex> lock(fFiltersLock);
			filter = qv_filter_chain_at(fCopies, row);
		}
		fShownFilter = qv_filter_option_control(filter);
		if (fShownFilter != nullptr)
			fFilterHolder->AddChild(fShownFilter, nullptr);
	}
	// Needed without a selection too, since the holder may just have lost its control.
	fContent->ResetLayout(true, false);
}


void
FillerPanelWindow::_DeleteFilter()
{
	const int32 row = fFilterList->CurrentSelection();
	if (row < 0)
		return;
	_RemoveFilterUI();
	delete fFilterList->RemoveItem(row, true);
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		// The row is still right although the list is already one shorter, because the helper
		// counts from the size of fCopies.
		qv_filter_chain_delete(fCopies, row);
	}
	_Changed(kChangeFilters);
}


void
FillerPanelWindow::_MoveFilter(uint32 code)
{
	const int32 row = fFilterList->CurrentSelection();
	const int32 count = fFilterList->CountItems();
	int32 target = 0;
	if (!qv_filter_chain_target(code, row, count, &target))
		return;
	{
		// The chain moves first, and the list follows only if that worked, so they cannot drift
		// apart. With three filters, moving row 2 up gives target 1, which takes chain index 0 to
		// index 1.
		std::lock_guard<std::mutex> lock(fFiltersLock);
		if (!qv_filter_chain_move(fCopies, row, target))
			return;
	}
	qv_filter_list_move(fFilterList, row, target);
	_Changed(kChangeFilters);
}


void
FillerPanelWindow::_AddFilter(BMessage* message)
{
	void* pointer = nullptr;
	if (message->FindPointer("Filter", &pointer) != B_OK || pointer == nullptr)
		return;
	// The message carries the menu's shared prototype, so the chain gets a duplicate of its own.
	QVGenericFilter* copy = static_cast<QVGenericFilter*>(pointer)->Duplicate();
	if (copy == nullptr)
		return;
	AddFilterCopy(copy);
	// Row 0 is where AddFilterCopy() has just put the new filter.
	fFilterList->Select(0, true);
	_Changed(kChangeFilters);
}


void
FillerPanelWindow::_MergeMethodChanged()
{
	if (fMergeMethod->CurrentSelection() == kFilterMethod) {
		fMergeFilter->SetEnabled(true, true);
		_Changed(kChangeMergeFilter, kChangeMerge);
		return;
	}
	// Leaving the filter method drops the merge copy, so coming back to it starts without one
	// until a filter is chosen.
	_RemoveMergeFilterUI();
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		delete fMergeCopy;
		fMergeCopy = nullptr;
	}
	fMergeHolder->ResetLayout(true, false);
	fMergeFilter->SetEnabled(false, true);
	_Changed(kChangeMerge, kChangeMergeFilter);
}


void
FillerPanelWindow::_MergeFilterChosen()
{
	FilterListItem* item
		= dynamic_cast<FilterListItem*>(fMergeFilter->FindMarked());
	if (item == nullptr)
		return;
	// Duplicated before anything is taken down, so a failed copy leaves the current merge filter
	// and its options in place.
	QVGenericFilter* copy = item->Filter()->Duplicate();
	if (copy == nullptr)
		return;
	_RemoveMergeFilterUI();
	copy->SetParent(this);
	{
		// Deleting and replacing under one lock keeps other holders of the lock from seeing the
		// deleted filter.
		std::lock_guard<std::mutex> lock(fFiltersLock);
		delete fMergeCopy;
		fMergeCopy = copy;
	}
	fShownMergeFilter = qv_filter_option_control(copy);
	if (fShownMergeFilter != nullptr)
		fMergeHolder->AddChild(fShownMergeFilter, nullptr);
	fMergeHolder->ResetLayout(true, false);
	_Changed(kChangeMergeFilter, kChangeMerge);
}


void
FillerPanelWindow::Filter_Merge_MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 'name':
			_Changed(kChangeName);
			break;
		case 'opac':
			_Changed(kChangeOpacity);
			break;
		case 'mrge':
			_MergeMethodChanged();
			break;
		case 'fltr':
			_MergeFilterChosen();
			break;
		case 'addf':
			_AddFilter(message);
			break;
		case 'slct':
			_SelectFilter();
			break;
		case 'delO':
			_DeleteFilter();
			break;
		case 'mUpT':
		case 'mUp1':
		case 'mDn1':
		case 'mDnB':
			_MoveFilter(message->what);
			break;
		case 'updt':
		{
			if (MessageQueue()->FindMessage(uint32('updt'), 0) != nullptr)
				break;
			void* pointer = nullptr;
			if (message->FindPointer("QVGF:Filter", &pointer) != B_OK)
				break;
			bool merge = false;
			{
				std::lock_guard<std::mutex> lock(fFiltersLock);
				// The pointer is compared but never followed, so it may name a copy that is
				// already gone. The null test keeps a null pointer from matching an absent merge
				// copy; whatever else arrives counts as a change to the chain.
				merge = pointer == fMergeCopy && fMergeCopy != nullptr;
			}
			_Changed(merge ? kChangeMergeFilter : kChangeFilters);
			break;
		}
		case 'strt':
		{
			const char* name = nullptr;
			if (message->FindString("Name", &name) == B_OK && name != nullptr) {
				char caption[1100];
				// A name too long for the buffer is cut to fit.
				snprintf(caption, sizeof(caption), "%s:", name);
				fCaption->SetLabel(caption, true);
			}
			break;
		}
		case 'pinc':
		{
			float value = 0;
			if (message->FindFloat("value", &value) == B_OK)
				fProgress->SetValue(value);
			break;
		}
		case 'done':
			// Counts finished filters against the run's total: the second of four puts the bar at
			// 50. The test avoids dividing by zero when no run size is set.
			fFinishedFilters++;
			if (fRunFilters > 0)
				fOverall->SetValue(100.0f * fFinishedFilters / fRunFilters);
			break;
		case 'pEND':
			fProgress->SetValue(100);
			fOverall->SetValue(100);
			break;
		default:
			QVGenericPanel::MessageReceived(message);
	}
}
