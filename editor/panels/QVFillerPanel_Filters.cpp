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

// The composite methods offered, by mode number; 19 goes through a filter.
const char* const kMergeLabels[] = {"Normal", "Multiply", "Screen", "Erase",
	"Add", "Subtract", "Darkest", "Lightest", "Difference", "Average",
	"Invert", "Dissolve", "Replace Hue", "Replace Saturation",
	"Replace Luminosity", "Replace Color", "XOR Mask", "Copy", "Over",
	"Filter"};
const int32 kFilterMethod = 19;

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
	QVGenericFilter* fFilter;
};

QVControl*
group(int32 orientation)
{
	QVControl* control = new QVControl(nullptr, 0);
	control->SetOrientation(orientation);
	return control;
}

// The option control of a filter that has one, or null.
QVControl*
option_control_of(QVGenericFilter* filter)
{
	if (filter == nullptr
		|| strcmp(filter->ParentClassName(), "QVVandoralFilter") != 0) {
		return nullptr;
	}
	QVVandoralFilter* own = dynamic_cast<QVVandoralFilter*>(filter);
	return own != nullptr ? own->CreateOptionQVControl() : nullptr;
}

}	// namespace


QVControl*
FillerPanelWindow::_CreateFilterGUI()
{
	QVControl* page = group(1);
	page->SetLabel("Filters", true);
	QVControl* top = group(0);
	top->AddChild(new QVControl(nullptr, 0), nullptr);
	fAddFilter = new QVMenuButton("Add Filter", nullptr, 0);
	top->AddChild(fAddFilter, nullptr);
	page->AddChild(top, nullptr);

	for (BMenu* menu : qv_filter_category_menus(
			[this](QVGenericFilter* filter) {
				return qv_filter_menu_item(filter, 'addf', this, false);
			}))
		fAddFilter->AddItem(menu);

	QVControl* middle = group(0);
	QVControl* buttons = group(1);
	buttons->SetBorder(QVRect<int32>(1, 1, 1, 1));
	const struct {
		const unsigned char* const* icon;
		uint32 what;
	} kButtons[] = {{&top_bmp, 'mUpT'}, {&up_bmp, 'mUp1'}, {&down_bmp, 'mDn1'},
		{&bottom_bmp, 'mDnB'}, {&trash_bmp, 'delO'}};
	for (int32 i = 0; i < 5; i++) {
		if (i == 4)
			buttons->AddChild(new QVControl(nullptr, 0), nullptr);
		fButtons[i] = new BmpButtons(*kButtons[i].icon, nullptr, 0);
		fButtons[i]->SetMessage(kButtons[i].what);
		fButtons[i]->SetTarget(this, nullptr);
		fButtons[i]->SetEnabled(false, true);
		buttons->AddChild(fButtons[i], nullptr);
	}
	middle->AddChild(buttons, nullptr);
	fFilterList = new QVListView(nullptr, 0);
	fFilterList->HideHideButton(true, true);
	fFilterList->SetSelectionMessage(uint32('slct'));
	fFilterList->SetListMode(1);
	fFilterList->SetTarget(this, nullptr);
	fFilterList->SetUserMinSize(QVPoint<int32>(150, 10));
	fColumn = new QVListColumn();
	fColumn->SetLabel("filters");
	fColumn->SetID('NAME');
	fColumn->SetWidth(0);
	fFilterList->AddColumn(fColumn, -1);
	middle->AddChild(fFilterList, nullptr);
	page->AddChild(middle, nullptr);

	fCaption = qv_panel_label("Filter:", 1);
	page->AddChild(fCaption, nullptr);
	fProgress = new QVProgressBar(nullptr, 0);
	page->AddChild(fProgress, nullptr);
	page->AddChild(qv_panel_label("Progress:", 1), nullptr);
	fOverall = new QVProgressBar(nullptr, 0);
	page->AddChild(fOverall, nullptr);
	QVControl* holder = group(1);
	holder->AddChild(new QVControl(nullptr, 0), nullptr);
	fFilterHolder = new QVControl(nullptr, 0);
	holder->AddChild(fFilterHolder, nullptr);
	holder->AddChild(new QVControl(nullptr, 0), nullptr);
	page->AddChild(holder, nullptr);
	return page;
}


QVControl*
FillerPanelWindow::_CreateMergeGUI()
{
	QVControl* page = group(1);
	page->SetLabel("Composite", true);
	QVControl* row = group(0);
	row->AddChild(qv_panel_label("Opacity:"), nullptr);
	fOpacity = new QVPopSliderString(nullptr, 0);
	fOpacity->SetOrientation(0);
	fOpacity->SetMinValue(0);
	fOpacity->SetMaxValue(300);
	fOpacity->SetModulaValue(1.0f);
	fOpacity->SetValue(100);
	fOpacity->SetMessage(uint32('opac'));
	fOpacity->SetTarget(this, nullptr);
	row->AddChild(fOpacity, nullptr);
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	page->AddChild(row, nullptr);

	QVTitleGroup* method = new QVTitleGroup(nullptr, 0);
	method->SetLabel("Composite Method", true);
	method->SetOrientation(1);
	fMergeMethod = new QVCycle(nullptr, 0);
	for (const char* label : kMergeLabels)
		fMergeMethod->AddLabel(label);
	fMergeMethod->SetMessage(uint32('mrge'));
	fMergeMethod->SetTarget(this, nullptr);
	method->AddChild(fMergeMethod, nullptr);
	QVControl* filterRow = group(0);
	filterRow->AddChild(qv_panel_label("Filter:"), nullptr);
	fMergeFilter = new QVMenuFieldButton(nullptr, 0);
	fMergeFilter->SetMessage(uint32('fltr'));
	fMergeFilter->SetTarget(this, nullptr);
	fMergeFilter->SetEnabled(false, true);
	filterRow->AddChild(fMergeFilter, nullptr);
	method->AddChild(filterRow, nullptr);
	fMergeHolder = new QVControl(nullptr, 0);
	method->AddChild(fMergeHolder, nullptr);
	page->AddChild(method, nullptr);
	return page;
}


void
FillerPanelWindow::_PlugFilterGUI(QVOptionControl* control)
{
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
	_RemoveFilterUI();
	_RemoveMergeFilterUI();
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		for (QVGenericFilter* filter : fCopies)
			delete filter;
		fCopies.clear();
		delete fMergeCopy;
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
	if (fShownFilter != nullptr) {
		fFilterHolder->RemoveChild(fShownFilter);
		fShownFilter = nullptr;
	}
}


void
FillerPanelWindow::_RemoveMergeFilterUI()
{
	if (fShownMergeFilter != nullptr) {
		fMergeHolder->RemoveChild(fShownMergeFilter);
		fShownMergeFilter = nullptr;
	}
}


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


std::vector<std::string>
FillerPanelWindow::ChainNames()
{
	std::lock_guard<std::mutex> lock(fFiltersLock);
	std::vector<std::string> names;
	for (QVGenericFilter* filter : fCopies)
		names.push_back(filter->Name());
	return names;
}


void
FillerPanelWindow::_LoadFilterMerge()
{
	fDedicatedParent = fTarget != nullptr ? fTarget->DedicatedParent()
		: nullptr;
	int32 method = 0;
	if (fDedicatedParent != nullptr) {
		method = fDedicatedParent->GetMergeMethod();
		fMergeMethod->SetCurrentSelection(method);
		if (QVEnvelopInt32* opacity = fDedicatedParent->OpacityEnvelop())
			fOpacity->SetValue(float(opacity->Value() / 2.55));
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
			fShownMergeFilter = option_control_of(copy);
			if (fShownMergeFilter != nullptr)
				fMergeHolder->AddChild(fShownMergeFilter, nullptr);
		} else {
			fMergeFilter->SetEnabled(false, true);
		}
	} else {
		method = fTarget != nullptr ? fTarget->MergeMethod() : 0;
		fMergeMethod->SetCurrentSelection(method);
		fOpacity->SetValue(100);
		fMergeFilter->SetEnabled(false, true);
	}
	_FillMergeMenu();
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
				if (fMergeCopy != nullptr
					&& strcmp(prototype->Name(), fMergeCopy->Name()) == 0)
					current = item;
				return item;
			}))
		fMergeFilter->AddItem(menu);
	fMergeFilter->SetCurrentItem(current);
}


void
FillerPanelWindow::_SelectFilter()
{
	const int32 row = fFilterList->CurrentSelection();
	const int32 count = fFilterList->CountItems();
	fButtons[4]->SetEnabled(row >= 0, true);
	fButtons[0]->SetEnabled(row > 0, true);
	fButtons[1]->SetEnabled(row > 0, true);
	fButtons[2]->SetEnabled(row >= 0 && row < count - 1, true);
	fButtons[3]->SetEnabled(row >= 0 && row < count - 1, true);
	_RemoveFilterUI();
	if (row >= 0) {
		QVGenericFilter* filter = nullptr;
		{
			std::lock_guard<std::mutex> lock(fFiltersLock);
			const int32 index = int32(fCopies.size()) - 1 - row;
			if (index >= 0 && index < int32(fCopies.size()))
				filter = fCopies[index];
		}
		fShownFilter = option_control_of(filter);
		if (fShownFilter != nullptr)
			fFilterHolder->AddChild(fShownFilter, nullptr);
	}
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
		const int32 index = int32(fCopies.size()) - 1 - row;
		if (index >= 0 && index < int32(fCopies.size())) {
			delete fCopies[index];
			fCopies.erase(fCopies.begin() + index);
		}
	}
	_Changed(kChangeFilters);
}


void
FillerPanelWindow::_MoveFilter(uint32 code)
{
	const int32 row = fFilterList->CurrentSelection();
	const int32 count = fFilterList->CountItems();
	if (row < 0)
		return;
	const bool up = code == 'mUpT' || code == 'mUp1';
	if ((up && row == 0) || (!up && row == count - 1))
		return;
	int32 target = 0;
	switch (code) {
		case 'mUpT': target = 0; break;
		case 'mUp1': target = row - 1; break;
		case 'mDn1': target = row + 1; break;
		default: target = count - 1; break;
	}
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		const int32 n = int32(fCopies.size());
		const int32 from = n - 1 - row;
		if (from < 0 || from >= n)
			return;
		QVGenericFilter* filter = fCopies[from];
		fCopies.erase(fCopies.begin() + from);
		fCopies.insert(fCopies.begin() + (n - 1 - target), filter);
	}
	QVListItem* item = fFilterList->RemoveItem(row, false);
	fFilterList->AddItem(item, target, true);
	fFilterList->Select(target, true);
	_Changed(kChangeFilters);
}


void
FillerPanelWindow::_AddFilter(BMessage* message)
{
	void* pointer = nullptr;
	if (message->FindPointer("Filter", &pointer) != B_OK) {
		printf("Error getting filter from message: 1\n");
		return;
	}
	if (pointer == nullptr) {
		printf("Error getting filter from message: 2\n");
		return;
	}
	QVGenericFilter* copy = static_cast<QVGenericFilter*>(pointer)->Duplicate();
	if (copy == nullptr)
		return;
	AddFilterCopy(copy);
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
	QVGenericFilter* copy = item->Filter()->Duplicate();
	if (copy == nullptr)
		return;
	_RemoveMergeFilterUI();
	copy->SetParent(this);
	{
		std::lock_guard<std::mutex> lock(fFiltersLock);
		delete fMergeCopy;
		fMergeCopy = copy;
	}
	fShownMergeFilter = option_control_of(copy);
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
