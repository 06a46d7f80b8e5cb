// The "Filters" page the layer and object panels share.
#include "QVFilterChainPage.h"

#include <cstring>

#include "Menu.h"
#include "QVCycle.h"
#include "QVFilterMenus.h"
#include "QVGenericFilter.h"
#include "QVLabel.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVPanelButtons.h"
#include "QVPanelLayout.h"
#include "QVPopSliderString.h"
#include "QVProgressBar.h"
#include "QVTitleGroup.h"
#include "QVVandoralFilter.h"

namespace {

// The composite methods offered, by mode number.
const char* const kMethodLabels[] = {"Normal", "Multiply", "Screen", "Erase",
	"Add", "Subtract", "Darkest", "Lightest", "Difference", "Average",
	"Invert", "Dissolve", "Replace Hue", "Replace Saturation",
	"Replace Luminosity", "Replace Color", "XOR Mask", "Copy", "Over",
	"Filter"};

}	// namespace


// The page comes back without a parent, for the caller to hang in its tab group. The opacity row
// is returned too, so that a panel can add controls of its own beside the slider.
QVCompositePage
qv_composite_page(BHandler* target, int32 opacityPercent, int32 method)
{
	QVCompositePage page;
	page.page = qv_panel_group(1);
	page.page->SetLabel("Composite", false);
	page.opacityRow = qv_panel_group(0);
	page.opacityRow->AddChild(qv_panel_label("Opacity:"), nullptr);
	page.opacity = new QVPopSliderString(nullptr, 0);
	page.opacity->SetOrientation(0);
	page.opacity->SetMinValue(0);
	// The scale is percent and goes past full opacity: by the object panel's conversion, 300
	// stands for an envelope value of 765.
	page.opacity->SetMaxValue(300);
	page.opacity->SetModulaValue(1.0f);
	page.opacity->SetValue(opacityPercent);
	page.opacity->SetMessage(kCompositeOpacity);
	page.opacity->SetTarget(target, nullptr);
	page.opacityRow->AddChild(page.opacity, nullptr);
	page.page->AddChild(page.opacityRow, nullptr);

	QVTitleGroup* methodGroup = new QVTitleGroup(nullptr, 0);
	methodGroup->SetLabel("Composite Method", false);
	methodGroup->SetOrientation(1);
	page.method = new QVCycle(nullptr, 0);
	// The labels go in by mode number, so the cycle's selection is the method itself: "Filter"
	// lands at index 19, which is kCompositeFilterMethod. A label put in between would shift all
	// the later methods.
	for (const char* label : kMethodLabels)
		page.method->AddLabel(label);
	page.method->SetCurrentSelection(method);
	page.method->SetMessage(kCompositeMethod);
	page.method->SetTarget(target, nullptr);
	methodGroup->AddChild(page.method, nullptr);
	QVControl* filterRow = qv_panel_group(0);
	filterRow->AddChild(qv_panel_label("Filter:"), nullptr);
	// Left without entries here; the panel fills it, as _FillMergeMenu() does.
	page.mergeFilter = new QVMenuFieldButton(nullptr, 0);
	page.mergeFilter->SetMessage(kCompositeMergeFilter);
	page.mergeFilter->SetTarget(target, nullptr);
	page.mergeFilter->SetEnabled(method == kCompositeFilterMethod, false);
	filterRow->AddChild(page.mergeFilter, nullptr);
	methodGroup->AddChild(filterRow, nullptr);
	page.mergeHolder = new QVControl(nullptr, 0);
	methodGroup->AddChild(page.mergeHolder, nullptr);
	page.page->AddChild(methodGroup, nullptr);
	return page;
}


// The "Add Filter" entries are read from the filter manager once, while the page is built, so
// filters registered later do not show up in it.
QVFilterChainPage
qv_filter_chain_page(BHandler* target)
{
	QVFilterChainPage page;
	page.page = qv_panel_group(1);
	page.page->SetLabel("Filters", false);
	QVControl* top = qv_panel_group(0);
	top->AddChild(qv_panel_spacer(), nullptr);
	page.add = new QVMenuButton("Add Filter", nullptr, 0);
	// Each item carries its own message and target, so the menu button itself needs neither.
	for (BMenu* menu : qv_filter_category_menus(
			[target](QVGenericFilter* filter) {
				return qv_filter_menu_item(filter, kFilterChainAdd, target,
					false);
			}))
		page.add->AddItem(menu);
	top->AddChild(page.add, nullptr);
	page.page->AddChild(top, nullptr);

	QVControl* middle = qv_panel_group(0);
	page.buttonColumn = qv_panel_group(1);
	page.buttonColumn->SetBorder(QVRect<int32>(1, 1, 1, 1));
	// The order here fixes the indexes that qv_filter_chain_buttons() relies on: 0 and 1 move up,
	// 2 and 3 move down, 4 deletes.
	const struct {
		const unsigned char* const* icon;
		uint32 what;
	} kButtons[] = {{&top_bmp, kFilterChainToTop}, {&up_bmp, kFilterChainUp},
		{&down_bmp, kFilterChainDown}, {&bottom_bmp, kFilterChainToBottom},
		{&trash_bmp, kFilterChainDelete}};
	for (int32 i = 0; i < 5; i++) {
		// The spacer sets the delete button apart from the four move buttons.
		if (i == 4)
			page.buttonColumn->AddChild(qv_panel_spacer(), nullptr);
		page.buttons[i] = new BmpButtons(*kButtons[i].icon, nullptr, 0);
		page.buttons[i]->SetMessage(kButtons[i].what);
		page.buttons[i]->SetTarget(target, nullptr);
		page.buttons[i]->SetEnabled(false, false);
		page.buttonColumn->AddChild(page.buttons[i], nullptr);
	}
	middle->AddChild(page.buttonColumn, nullptr);
	page.list = new QVListView(nullptr, 0);
	page.list->HideHideButton(true, false);
	page.list->SetSelectionMessage(kFilterChainSelect);
	page.list->SetListMode(1);
	page.list->SetTarget(target, nullptr);
	page.list->SetUserMinSize(QVPoint<int32>(150, 10));
	page.column = new QVListColumn();
	page.column->SetID('NAME');
	page.column->SetLabel("filters");
	page.column->SetWidth(0);
	page.list->AddColumn(page.column, -1);
	middle->AddChild(page.list, nullptr);
	page.page->AddChild(middle, nullptr);

	// Only a starting text: the object panel puts the running filter's name here on 'strt'. The
	// bar below it follows that one filter, the second bar the whole run.
	page.caption = qv_panel_label("Filter:", 1);
	page.page->AddChild(page.caption, nullptr);
	page.progress = new QVProgressBar(nullptr, 0);
	page.page->AddChild(page.progress, nullptr);
	page.page->AddChild(qv_panel_label("Progress:", 1), nullptr);
	page.overall = new QVProgressBar(nullptr, 0);
	page.page->AddChild(page.overall, nullptr);
	QVControl* around = qv_panel_group(1);
	around->AddChild(qv_panel_spacer(), nullptr);
	page.holder = new QVControl(nullptr, 0);
	around->AddChild(page.holder, nullptr);
	around->AddChild(qv_panel_spacer(), nullptr);
	page.page->AddChild(around, nullptr);
	return page;
}


void
qv_filter_chain_buttons(BmpButtons* const buttons[5], int32 row, int32 count)
{
	const bool canRise = row > 0;
	// The test for row >= 0 matters, because -1 is also less than count - 1 whenever the list has
	// rows. For row 0 of 3, down, bottom and delete are enabled.
	const bool canSink = row >= 0 && row < count - 1;
	buttons[0]->SetEnabled(canRise, true);
	buttons[1]->SetEnabled(canRise, true);
	buttons[2]->SetEnabled(canSink, true);
	buttons[3]->SetEnabled(canSink, true);
	buttons[4]->SetEnabled(row >= 0, true);
}


QVGenericFilter*
qv_filter_chain_at(const std::vector<QVGenericFilter*>& chain, int32 row)
{
	// Turns the list row into a chain index: with three filters row 0 gives 2, row 2 gives 0, and
	// row 3 gives -1, which is refused. The size is cast first so that the subtraction can go
	// below zero.
	const int32 index = int32(chain.size()) - 1 - row;
	if (row < 0 || index < 0)
		return nullptr;
	return chain[index];
}


// Frees the filter as well as its place. No lock is taken here, so the caller holds its own and
// has already removed the filter's option control.
void
qv_filter_chain_delete(std::vector<QVGenericFilter*>& chain, int32 row)
{
	const int32 index = int32(chain.size()) - 1 - row;
	if (row < 0 || index < 0)
		return;
	delete chain[index];
	chain.erase(chain.begin() + index);
}


// Leaves `target` unwritten when it returns false. A code other than the two upward ones counts as
// a downward move, and one that is not "down" by a single row goes to the bottom.
bool
qv_filter_chain_target(uint32 code, int32 row, int32 count, int32* target)
{
	if (row < 0 || row >= count)
		return false;
	const bool up = code == kFilterChainToTop || code == kFilterChainUp;
	if ((up && row == 0) || (!up && row == count - 1))
		return false;
	switch (code) {
		case kFilterChainToTop: *target = 0; break;
		case kFilterChainUp: *target = row - 1; break;
		case kFilterChainDown: *target = row + 1; break;
		default: *target = count - 1; break;
	}
	return true;
}


bool
qv_filter_chain_move(std::vector<QVGenericFilter*>& chain, int32 row,
	int32 target)
{
	const int32 count = int32(chain.size());
	const int32 from = count - 1 - row;
	const int32 to = count - 1 - target;
	if (row < 0 || from < 0 || target < 0 || to < 0)
		return false;
	QVGenericFilter* filter = chain[from];
	chain.erase(chain.begin() + from);
	// `to` is the final index and needs no correction for the erase. In the chain A, B, C, row 0
	// to row 2 means from 2 to 0: C is taken out and put in front, giving C, A, B and the rows B,
	// A, C.
	chain.insert(chain.begin() + to, filter);
	return true;
}


void
qv_filter_list_move(QVListView* list, int32 row, int32 target)
{
	// The item is taken out but kept alive, and goes back in at its final row, counted without it.
	QVListItem* item = list->RemoveItem(row, false);
	list->AddItem(item, target, true);
	list->Select(target, true);
}


QVControl*
qv_filter_option_control(QVGenericFilter* filter)
{
	// Null is accepted because callers pass on a failed duplicate or a row that was not found.
	if (filter == nullptr
		|| strcmp(filter->ParentClassName(), "QVVandoralFilter") != 0) {
		return nullptr;
	}
	QVVandoralFilter* own = dynamic_cast<QVVandoralFilter*>(filter);
	return own != nullptr ? own->CreateOptionQVControl() : nullptr;
}


// The control is removed but not deleted, since its filter keeps it. `shown` is the caller's own
// pointer, so clearing it makes a second call do nothing.
void
qv_filter_chain_hide(QVControl* holder, QVControl*& shown)
{
	if (shown != nullptr) {
		holder->RemoveChild(shown);
		shown = nullptr;
	}
}
