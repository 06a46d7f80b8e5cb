// The Objects panel: its gadgets, rebuilding and extending the rows, the
// commands on the selected object and the document's notices.
#include "QVObjectPanel.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageQueue.h"
#include "QVCacheLayer.h"
#include "QVEventManager.h"
#include "QVFilterMenus.h"
#include "QVGenericFilter.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVListColumn.h"
#include "QVMerge.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectList.h"
#include "QVObjectUndo.h"
#include "QVPanelButtons.h"
#include "QVPanelLayout.h"
#include "QVPopSlider.h"
#include "QVPopSliderString.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

// Shows the objects of one user layer as a list and turns gadget, menu and list events into
// changes on the viewer layer or the document. Commands arrive as BMessages and act on the object
// of the selected row; the document's notices arrive as QVMessages and bring the rows, slider and
// information area back in step. Rows run opposite to the layer's children, so the two sides
// convert with count - 1 - index. Code that walks the layer's children does so between
// LockHirarchy and UnlockHirarchy, and code that would otherwise report its own selection changes
// switches the list's events off first.
ObjectPanelWindow::SubPanelMaker sSubPanelMaker = nullptr;

// Parallel to kEffectMasks: entry i names the effect whose bit is kEffectMasks[i], so both arrays
// must change together.
const char* const kEffects[5] = {"Outer Shadow", "Outer Glow", "Inner Shadow",
	"Inner Glow", "Emboss & Bevel"};
// Each value is a single bit, so effects combine in one process mask: 20 is 4 + 16 and marks
// "Inner Shadow" and "Inner Glow".
const int32 kEffectMasks[5] = {2, 8, 4, 16, 32};
// Modes 0 to 18 have a label and a menu item each. The "Filter" submenu follows them at index 19,
// which is also the merge method _ShowObject treats as a merge filter.
const int32 kCompositeModes = 19;
// The panel's own message to draw its list again after removals.
const uint32 kRedrawList = 'oRdw';


QVControl*
group(int32 orientation, int32 space)
{
	QVControl* control = qv_panel_group(orientation);
	control->SetSpace(space);
	return control;
}


// The button starts disabled because no row is selected yet; ItemSelected enables it.
BmpButtons*
bmp_button(const unsigned char* icon, uint32 what, BHandler* target)
{
	BmpButtons* button = new BmpButtons(icon, nullptr, 0);
	button->SetMessage(what);
	button->SetTarget(target, nullptr);
	button->SetEnabled(false, false);
	return button;
}


// Minimum, maximum and current width are equal, so the column cannot be resized.
QVListColumn*
column(uint32 id, const char* label, int32 width)
{
	QVListColumn* made = new QVListColumn();
	made->SetID(id);
	made->SetLabel(label);
	made->SetWidth(width);
	made->SetMinWidth(width);
	made->SetMaxWidth(width);
	made->Moveable(false);
	made->Hideable(false);
	return made;
}


// The object a child of a user layer shows: the child itself, or the one
// object inside its dedicated parent.
QVObjectLayer*
shown_object(QVLayer* child)
{
	// Null is accepted: the cast of a null child fails, and the test below guards it before
	// CountChildren.
	if (QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(child))
		return object;
	// A child with no children or several yields null, and SetLayer then makes no row for it.
	if (child != nullptr && child->CountChildren() == 1)
		return dynamic_cast<QVObjectLayer*>(child->ChildAt(0));
	return nullptr;
}

} // namespace


// Until a maker is set, _OpenSubPanel frees its filter copy and opens nothing.
void
ObjectPanelWindow::SetSubPanelMaker(SubPanelMaker maker)
{
	sSubPanelMaker = maker;
}


ObjectPanelWindow::ObjectPanelWindow(int32 offset, qv_panel_position position)
	:
	QVGenericPanel(offset, position, " Objects ", window_feel(4), true, false,
		false, 255, true),
	fContent(group(1, 4)),
	fList(nullptr),
	fOpacityRow(group(0, 0)),
	fOpacity(nullptr),
	fInformation(nullptr),
	fLayer(nullptr),
	fDocument(nullptr),
	fWindow(nullptr),
	fMove{},
	fDelete(nullptr),
	fOptions(nullptr),
	fComposite(nullptr),
	fEffects(nullptr),
	fFollowOpacity(true),
	fSubPanel(nullptr),
	fSubPanelObject(nullptr)
{
	fOpacityRow->AddChild(qv_panel_label("Opacity: "), nullptr);
	fOpacity = new QVPopSliderString(nullptr, 0);
	fOpacity->SetMinValue(0);
	// The slider counts in percent and goes beyond full opacity: 'opac' turns 100 into 255 and 300
	// into 765.
	fOpacity->SetMaxValue(300);
	fOpacity->PopSlider()->SetModulaValue(1.0f);
	fOpacity->SetValue(100);
	fOpacity->SetMessage('opac');
	fOpacity->SetTarget(this, nullptr);
	fOpacity->SetEnabled(false, false);
	fOpacityRow->AddChild(fOpacity, nullptr);
	fOpacityRow->AddChild(new QVControl(nullptr, 0), nullptr);
	fDelete = bmp_button(trash_bmp, 'delO', this);
	fOpacityRow->AddChild(fDelete, nullptr);
	fOpacityRow->AddChild(new QVControl(nullptr, 0), nullptr);
	fOptions = new QVMenuButton("Options", nullptr, 0);
	fOptions->SetEnabled(false, false);
	fOpacityRow->AddChild(fOptions, nullptr);
	fContent->AddChild(fOpacityRow, nullptr);

	fOptions->AddItem(new BMenuItem("Duplicate", new BMessage('dupO')));
	fOptions->AddItem(new BMenuItem("Delete", new BMessage('delO')));
	fOptions->AddSeparatorItem();
	fOptions->AddItem(new BMenuItem("Flatten", new BMessage('fltn')));
	fOptions->AddSeparatorItem();
	fEffects = new BMenu("Effects");
	for (int32 i = 0; i < 5; i++) {
		BMessage* message = new BMessage('OFXs');
		// The mask travels in the message, so _OpenSubPanel needs no knowledge of the item's
		// position.
		message->AddInt32("QVEL:Mask", kEffectMasks[i]);
		fEffects->AddItem(new BMenuItem(kEffects[i], message));
	}
	fOptions->AddItem(fEffects);
	// Each filter category of the filter manager, its items opening a
	// filter panel for the object: applied, or as its merge filter.
	BMenu* apply = new BMenu("Apply Filter");
	for (BMenu* menu : qv_filter_category_menus(
			[this](QVGenericFilter* filter) {
				return qv_filter_menu_item(filter, 'OFlt', this, true);
			}))
		apply->AddItem(menu);
	fOptions->AddItem(apply);
	fComposite = new BMenu("Composite Method");
	fComposite->SetRadioMode(true);
	// The items carry no mode number: 'cpst' takes the item's index as the mode. They must
	// therefore stay first and in the order of qv_composition_label, with no separator among them.
	for (int32 mode = 0; mode < kCompositeModes; mode++) {
		fComposite->AddItem(new BMenuItem(qv_composition_label[mode],
			new BMessage('cpst')));
	}
	BMenu* mergeFilter = new BMenu("Filter");
	for (BMenu* menu : qv_filter_category_menus(
			[this](QVGenericFilter* filter) {
				return qv_filter_menu_item(filter, 'OCmF', this, true);
			}))
		mergeFilter->AddItem(menu);
	fComposite->AddItem(mergeFilter);
	fOptions->AddItem(fComposite);
	fOptions->SetTargetForItems(this);
	// BMenu sets the target for its own items and not for those of its submenus, so the two
	// submenus need their own calls. The filter items received this window as target when they
	// were made.
	fEffects->SetTargetForItems(this);
	fComposite->SetTargetForItems(this);

	QVControl* listRow = group(0, 0);
	QVControl* buttons = group(1, 0);
	buttons->SetBorder(QVRect<int32>(1, 1, 1, 1));
	// Icons and codes are parallel, and ItemSelected relies on the order: buttons 0 and 1 move up,
	// 2 and 3 move down.
	const unsigned char* const icons[4] = {top_bmp, up_bmp, down_bmp,
		bottom_bmp};
	const uint32 codes[4] = {'mUpT', 'mUp1', 'mDn1', 'mDnB'};
	for (int32 i = 0; i < 4; i++) {
		fMove[i] = bmp_button(icons[i], codes[i], this);
		buttons->AddChild(fMove[i], nullptr);
	}
	buttons->AddChild(new QVControl(nullptr, 0), nullptr);
	listRow->AddChild(buttons, nullptr);
	fList = new ObjectListView();
	fList->HideHideButton(true, false);
	// A changed selection arrives as 'slct' and the list's own message as 'edit', both handled in
	// MessageReceived.
	fList->SetSelectionMessage('slct');
	fList->SetMessage('edit');
	fList->SetListMode(0);
	fList->SetTarget(this, nullptr);
	fList->AddColumn(column('VIEW', "", 15), -1);
	fList->AddColumn(column('LOCK', "", 15), -1);
	fList->AddColumn(column('NAME', "Object", 121), -1);
	// Equal minimum and maximum widths fix the list at 171, while its height may vary from 50 to
	// 1000.
	fList->SetUserMinSize(QVPoint<int32>(171, 50));
	fList->SetUserMaxSize(QVPoint<int32>(171, 1000));
	listRow->AddChild(fList, nullptr);
	fContent->AddChild(listRow, nullptr);

	fInformation = new ObjectInformation(this);
	fInformation->SetDisplay(0);
	fContent->AddChild(fInformation, nullptr);

	SetContentControl(fContent);
	PanelLoadSettings("Object");
	fFollowOpacity = true;
	// Run comes last because it starts the message loop, whose handlers use the gadgets built
	// above.
	Run();
}


ObjectPanelWindow::~ObjectPanelWindow()
{
	PanelSaveSettings("Object");
	// The list does not own its columns.
	std::vector<QVListColumn*> columns;
	// The columns are gathered before any is removed, as removal changes the count and indices
	// this loop depends on.
	for (int32 i = 0; i < fList->CountColumns(); i++)
		columns.push_back(fList->ColumnAt(i));
	// The rows go before the columns, while the list is still complete.
	_EmptyList();
	for (QVListColumn* made : columns) {
		fList->RemoveColumn(made);
		delete made;
	}
}


// #pragma mark - Rows


QVViewerLayer*
ObjectPanelWindow::_Viewer()
{
	// A null document or one of another kind gives null, so callers that hold a viewer also know
	// that fDocument is a layer document.
	QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(fDocument);
	return document != nullptr ? document->ViewerLayer() : nullptr;
}


ObjectListItem*
ObjectPanelWindow::_SelectedRow()
{
	// A negative selection means that no row is selected.
	const int32 selected = fList->CurrentSelection();
	return selected >= 0
		? dynamic_cast<ObjectListItem*>(fList->ItemAt(selected)) : nullptr;
}


QVObjectLayer*
ObjectPanelWindow::_SelectedObject()
{
	ObjectListItem* row = _SelectedRow();
	return row != nullptr ? dynamic_cast<QVObjectLayer*>(row->Layer())
		: nullptr;
}


ObjectListItem*
ObjectPanelWindow::_MakeRow(QVObjectLayer* object)
{
	// The buffer holds 127 characters and the end mark, which is set again below in case the name
	// fills it.
	char name[128] = "";
	object->GetFullName(name, sizeof(name));
	name[sizeof(name) - 1] = '\0';
	return new ObjectListItem(name, object->IsHidden(), object->IsLocked(),
		object);
}


// Takes the whole chain of rows out of the list and deletes it row by row. The list hands over its
// first row, and the others are reached through NextItem.
void
ObjectPanelWindow::_EmptyList()
{
	QVListItem* row = fList->MakeEmpty(true);
	while (row != nullptr) {
		// The successor is read before the links are cleared and the row is deleted; afterwards it
		// could not be reached.
		QVListItem* next = row->NextItem();
		row->SetNextItem(nullptr);
		row->SetPreviousItem(nullptr);
		row->SetListView(nullptr);
		delete row;
		row = next;
	}
}


// Rebuilds all rows from the layer's children and remembers the three pointers for later commands.
// A null layer, a document without a viewer or a failed lock leaves the list empty. With
// keepEvents false, the list's events are off during the change.
void
ObjectPanelWindow::SetLayer(QVUserLayer* layer, QVDocument* document,
	QVDocumentWindow* window, bool keepEvents)
{
	fLayer = layer;
	fDocument = document;
	fWindow = window;
	if (!keepEvents)
		fList->DisableEvents();
	_EmptyList();
	QVList<QVListItem*> rows(nullptr);
	bool subPanelObjectMet = false;
	QVViewerLayer* viewer = _Viewer();
	if (layer != nullptr && viewer != nullptr && viewer->LockHirarchy()) {
		for (int32 i = 0; i < layer->CountChildren(); i++) {
			QVObjectLayer* object = shown_object(layer->ChildAt(i));
			if (object == nullptr)
				continue;
			// The sub-panel may stay open only if its object is still among the children;
			// otherwise it is closed after the loop, also when no child was visited.
			if (object == fSubPanelObject)
				subPanelObjectMet = true;
			// Inserting at the front reverses the order: children A, B, C give rows C, B, A, so
			// the last child is at the top.
			rows.AddItem(_MakeRow(object), 0);
		}
		viewer->UnlockHirarchy();
	}
	if (!subPanelObjectMet && fSubPanel != nullptr)
		_CloseSubPanel();
	if (rows.CountItems() > 0)
		fList->AddList(&rows, -1, true);
	if (!keepEvents)
		fList->EnableEvents();
}


// Adds and selects a row for an object that has none; an object already listed leaves the rows as
// they are. A null object rebuilds the list from the remembered layer.
void
ObjectPanelWindow::UpdateLayer(QVObjectLayer* object, bool keepEvents)
{
	if (object == nullptr) {
		SetLayer(fLayer, fDocument, fWindow, keepEvents);
		return;
	}
	if (!keepEvents)
		fList->DisableEvents();
	QVViewerLayer* viewer = _Viewer();
	if (fLayer != nullptr && viewer != nullptr && viewer->LockHirarchy()) {
		bool listed = false;
		for (int32 i = 0; i < fList->CountItems() && !listed; i++) {
			ObjectListItem* row = dynamic_cast<ObjectListItem*>(fList->ItemAt(i));
			listed = row != nullptr && row->Layer() == object;
		}
		if (!listed) {
			ObjectListItem* row = _MakeRow(object);
			QVLayer* user = object->UserLayer();
			const int32 n = user != nullptr ? user->CountChildren() : 0;
			int32 index = -1;
			// An object inside a dedicated parent is not itself a child of the user layer, so its
			// parent is the one to look for among the children.
			QVLayer* child = object->Parent() == user ? object
				: object->Parent();
			for (int32 i = 0; i < n; i++) {
				if (user->ChildAt(i) == child)
					index = i;
			}
			// The child index becomes a row index: with 5 children including the new one, child 4
			// goes to row 0 and child 3 to row 1. A child not found keeps index -1, which gives 5
			// and is cut to the end of the list if beyond it.
			int32 at = n - index - 1;
			if (at < 0 || at > fList->CountItems())
				at = fList->CountItems();
			fList->AddItem(row, at, true);
			fList->Select(at, true);
		}
		viewer->UnlockHirarchy();
	}
	if (!keepEvents)
		fList->EnableEvents();
}


// Makes the marks match the object. They are cleared first, so a null object leaves both menus
// without marks.
void
ObjectPanelWindow::UpdateMenu(QVObjectLayer* object)
{
	const int32 items = fComposite->CountItems();
	for (int32 i = 0; i < items; i++)
		fComposite->ItemAt(i)->SetMarked(false);
	for (int32 i = 0; i < 5; i++)
		fEffects->ItemAt(i)->SetMarked(false);
	if (object == nullptr)
		return;
	const int32 method = object->MergeMethod();
	// The item count includes the "Filter" submenu, so method 19 marks that entry. A method
	// outside the menu marks nothing.
	if (method >= 0 && method < items)
		fComposite->ItemAt(method)->SetMarked(true);
	QVCacheLayer* parent = object->DedicatedParent();
	// Without a dedicated parent there is no process mask, and no effect is marked.
	const int32 mask = parent != nullptr ? parent->ProcessMask() : 0;
	for (int32 i = 0; i < 5; i++)
		fEffects->ItemAt(i)->SetMarked((mask & kEffectMasks[i]) != 0);
}


void
ObjectPanelWindow::_ShowObject(QVObjectLayer* object)
{
	QVRect<int32> frame = object->Frame();
	if (fDocument != nullptr) {
		const QVRect<int32> canvas = fDocument->CanvasFrame();
		// The bounds are shown relative to the canvas corner: a left edge of 130 on a canvas
		// starting at 100 reads 30.
		frame = QVRect<int32>(frame.left - canvas.left, frame.top - canvas.top,
			frame.right - canvas.left, frame.bottom - canvas.top);
	}
	fInformation->SetTool(object->Type(), frame);
	float opacity = 100;
	QVCacheLayer* parent = dynamic_cast<QVCacheLayer*>(object->Parent());
	// A user layer is excluded because its opacity belongs to the whole layer, not to this object.
	// Without a dedicated parent or an envelope the slider shows 100.
	if (parent != nullptr && dynamic_cast<QVUserLayer*>(parent) == nullptr
		&& parent->OpacityEnvelop() != nullptr)
		opacity = float(parent->OpacityEnvelop()->Value() * 100 / 255.0);
	fOpacity->SetValue(opacity);
	const int32 method = object->MergeMethod();
	const char* merger = "";
	if (method == 19) {
		QVGenericFilter* filter = parent != nullptr ? parent->GetMergeFilter()
			: nullptr;
		merger = filter != nullptr ? filter->Name() : "";
	} else if (method >= 0 && method < kCompositeModes) {
		merger = qv_composition_label[method];
	}
	fInformation->SetMerger(merger);
}


// Brings the buttons, menus, slider and information area in line with the selected row. With
// selectInDocument true it also selects the object in the document window; handlers of notices
// that came from the document mostly pass false, so that the selection is not sent back.
void
ObjectPanelWindow::ItemSelected(bool selectInDocument)
{
	const int32 selected = fList->CurrentSelection();
	ObjectListItem* row = _SelectedRow();
	if (selected < 0 || row == nullptr) {
		UpdateMenu(nullptr);
		fDelete->SetEnabled(false, true);
		for (BmpButtons* button : fMove)
			button->SetEnabled(false, true);
		fOptions->SetEnabled(false, true);
		fOpacity->SetEnabled(false, true);
		return;
	}
	const int32 rows = fList->CountItems();
	fDelete->SetEnabled(true, true);
	fOptions->SetEnabled(true, true);
	fOpacity->SetEnabled(true, true);
	// The first row cannot go up and the last cannot go down; with a single row all four buttons
	// are off.
	fMove[0]->SetEnabled(selected != 0, true);
	fMove[1]->SetEnabled(selected != 0, true);
	fMove[2]->SetEnabled(selected != rows - 1, true);
	fMove[3]->SetEnabled(selected != rows - 1, true);
	QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(row->Layer());
	if (object == nullptr)
		return;
	UpdateMenu(object);
	// 5 combines bit 1 (kind and bounds) and bit 4 (composite method).
	fInformation->SetDisplay(5);
	_ShowObject(object);
	fContent->ResetLayout(true, false);
	if (selectInDocument && fWindow != nullptr
		&& fWindow->EventManager() != nullptr)
		fWindow->EventManager()->Select(object, true);
}


// Moves the selected object among the layer's children, rebuilds the rows and selects the moved
// object's new row. A move past either end returns early.
void
ObjectPanelWindow::_Reorder(uint32 code)
{
	QVObjectLayer* object = _SelectedObject();
	QVViewerLayer* viewer = _Viewer();
	if (object == nullptr || viewer == nullptr || fLayer == nullptr)
		return;
	const int32 n = fList->CountItems();
	// Turns the selected row into a child index; a selection exists here because _SelectedObject
	// found an object.
	const int32 i = n - 1 - fList->CurrentSelection();
	int32 to = 0;
	int32 row = 0;
	switch (code) {
		case 'mUpT':
			if (i == n - 1)
				return;
			// The target is a position counted before the object is taken out, so the place after
			// the last child is n.
			to = n;
			row = 0;
			break;
		case 'mUp1':
			if (i == n - 1)
				return;
			// One step towards the front means passing the next child, hence i + 2. With 5 rows
			// and row 2 selected, i is 2, the target is 4 and the new row is 1.
			to = i + 2;
			row = n - 2 - i;
			break;
		case 'mDn1':
			if (i == 0)
				return;
			// Moving down needs no such allowance, as the target lies before the object: with 5
			// rows and i = 2, the target is 1 and the new row is 3.
			to = i - 1;
			row = n - i;
			break;
		default:
			if (i == 0)
				return;
			to = 0;
			row = n - 1;
			break;
	}
	viewer->MoveObject(fLayer, i, to);
	SetLayer(fLayer, fDocument, fWindow, true);
	fList->Select(row, false);
	ItemSelected(false);
}


// #pragma mark - Sub-panel


void
ObjectPanelWindow::_CloseSubPanel()
{
	// The messenger locks the window only if it still exists, so the plain pointer is not used
	// after the sub-panel has closed by itself.
	if (fSubPanel == nullptr || !fSubPanelMessenger.LockTarget())
		return;
	// The request is only posted and the sub-panel quits later in its own thread; _EndSubPanel is
	// the variant that does not wait for that message.
	fSubPanel->PostMessage(B_QUIT_REQUESTED);
	fSubPanel->Unlock();
	fSubPanel = nullptr;
	fSubPanelObject = nullptr;
}


// Ends the sub-panel at once, for when its object or document is about to go away. Quit must be
// called with the window locked and releases it, so Unlock is needed only when the window refuses
// to quit.
void
ObjectPanelWindow::_EndSubPanel()
{
	if (fSubPanel == nullptr || !fSubPanelMessenger.LockTarget())
		return;
	if (fSubPanel->QuitRequested())
		fSubPanel->Quit();
	else
		fSubPanel->Unlock();
	fSubPanel = nullptr;
	fSubPanelObject = nullptr;
}


void
ObjectPanelWindow::PrepareToQuit()
{
	_EndSubPanel();
}


// Opens a sub-panel for an effect ('OFXs', by mask) or a filter ('OFlt', 'OCmF', by a copy of the
// filter). The message may name the object; otherwise the selected one is used.
void
ObjectPanelWindow::_OpenSubPanel(BMessage* message)
{
	void* pointer = nullptr;
	QVObjectLayer* object = nullptr;
	if (message->FindPointer("object", &pointer) == B_OK)
		object = static_cast<QVObjectLayer*>(pointer);
	else
		object = _SelectedObject();
	int32 mask = 0;
	QVGenericFilter* filter = nullptr;
	if (message->what == 'OFXs') {
		if (message->FindInt32("QVEL:Mask", &mask) != B_OK)
			return;
	} else {
		void* found = nullptr;
		if (message->FindPointer("Filter", &found) != B_OK || found == nullptr)
			return;
		filter = static_cast<QVGenericFilter*>(found);
	}
	if (object == nullptr)
		return;
	// The sub-panel gets a copy, not the menu's filter. Copying comes before closing the open
	// sub-panel, so a failed copy leaves that one in place.
	QVGenericFilter* copy = filter != nullptr ? filter->Duplicate() : nullptr;
	if (filter != nullptr && copy == nullptr)
		return;
	_CloseSubPanel();
	if (sSubPanelMaker == nullptr) {
		delete copy;
		return;
	}
	fSubPanelObject = object;
	// The last argument tells the maker whether the filter is to be the object's merge filter
	// ('OCmF') rather than applied.
	fSubPanel = sSubPanelMaker(object, mask, copy, message->what == 'OCmF');
	fSubPanelMessenger = fSubPanel != nullptr ? BMessenger(fSubPanel)
		: BMessenger();
	if (fSubPanel == nullptr)
		fSubPanelObject = nullptr;
}


// #pragma mark - Messages


bool
ObjectPanelWindow::_WaitingInQueue(uint32 what)
{
	// The looper takes a message off the queue before handling it, so a match here is a later one
	// of the same kind. Handlers use this to skip all but the last of a burst.
	BMessageQueue* queue = MessageQueue();
	return queue != nullptr && queue->FindMessage(what, 0) != nullptr;
}


void
ObjectPanelWindow::_SelectRowOf(QVLayer* object, bool report)
{
	// If no row shows the object, the selection stays as it was.
	for (int32 i = 0; i < fList->CountItems(); i++) {
		ObjectListItem* row = dynamic_cast<ObjectListItem*>(fList->ItemAt(i));
		if (row != nullptr && row->Layer() == object) {
			fList->Select(i, report);
			return;
		}
	}
}


void
ObjectPanelWindow::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case kRedrawList:
			fList->RedrawSelf();
			break;
		case 'SLay':
		{
			void* layer = nullptr;
			void* document = nullptr;
			void* window = nullptr;
			// The message may have waited in the queue while its document
			// closed: the pointer is used only if the document is still open.
			if (message->FindPointer("Layer", &layer) == B_OK
				&& message->FindPointer("Document", &document) == B_OK
				&& message->FindPointer("Window", &window) == B_OK
				&& IsOpenDocument(document)) {
				SetLayer(static_cast<QVUserLayer*>(layer),
					static_cast<QVDocument*>(document),
					static_cast<QVDocumentWindow*>(window), true);
			}
			break;
		}
		case 'slct':
			if (!_WaitingInQueue('slct'))
				ItemSelected(true);
			break;
		case 'edit':
		{
			QVObjectLayer* object = _SelectedObject();
			// Objects without a type or with the type "Unknown" do not open in the inspector.
			if (object == nullptr || object->Type() == nullptr
				|| strcmp(object->Type(), "Unknown") == 0
				|| qv_dispatcher == nullptr)
				break;
			QVPanelWindow* inspector = qv_dispatcher->FillerPanel();
			BLooper* looper = dynamic_cast<BLooper*>(inspector);
			if (looper == nullptr || !looper->Lock())
				break;
			BMessage edit(3);
			edit.AddPointer("QVObjectLayer", object);
			// PostMessage copies the message, so the local one may go out of scope.
			looper->PostMessage(&edit);
			looper->Unlock();
			break;
		}
		case 'opac':
		{
			// Dragging the slider can queue many values; only the last is applied, and the value
			// is read from the gadget, not from the message.
			if (_WaitingInQueue('opac'))
				break;
			QVObjectLayer* object = _SelectedObject();
			QVViewerLayer* viewer = _Viewer();
			QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(fDocument);
			if (object == nullptr || viewer == nullptr || document == nullptr)
				break;
			QVMessage change('oOPA');
			// Percent becomes the 255 scale, rounded to the nearest integer: 40 gives 102 and 100
			// gives 255.
			change.AddInt32("opacity",
				int32(std::floor(fOpacity->Value() * 2.55 + 0.5)));
			QVUndoManager* undo = document->UndoManager();
			// The manager's count grows with every step added, undone or
			// redone: while it stands, the step is still the newest.
			const bool joins = fOpacityStep != nullptr && undo == fOpacityUndo
				&& undo != nullptr && undo->UndoDirtyCount() == fOpacityStepCount
				&& !undo->HasRedoStackItem() && fOpacityStep->IsOf(object);
			std::unique_ptr<QVUndoObjectOpacity> step;
			// The step is made before the change is sent and finished after it, so that it spans
			// the change.
			if (!joins)
				step.reset(new QVUndoObjectOpacity(object));
			viewer->BeginInvalidate();
			// Sending the change can bring back an 'oOPA' notice; the flag makes that handler
			// leave the slider alone while the user is moving it.
			fFollowOpacity = false;
			document->SendMessage(object, &change);
			fFollowOpacity = true;
			viewer->EndInvalidate();
			if (joins) {
				fOpacityStep->Finish();
			} else if (step->Finish() && undo != nullptr) {
				// Ownership leaves the unique_ptr before the step goes to the undo manager. A step
				// whose Finish returns false is not released and is deleted at the end of this
				// case.
				fOpacityStep = step.release();
				document->AddUndoItem(fOpacityStep, true);
				fOpacityUndo = undo;
				fOpacityStepCount = undo->UndoDirtyCount();
			}
			break;
		}
		case 'cpst':
		{
			void* source = nullptr;
			QVObjectLayer* object = _SelectedObject();
			QVViewerLayer* viewer = _Viewer();
			if (message->FindPointer("source", &source) != B_OK
				|| object == nullptr || viewer == nullptr)
				break;
			viewer->SetCompositeMethod(object,
				fComposite->IndexOf(static_cast<BMenuItem*>(source)));
			break;
		}
		case 'dupO':
		{
			QVObjectLayer* object = _SelectedObject();
			QVViewerLayer* viewer = _Viewer();
			if (object == nullptr || viewer == nullptr)
				break;
			if (QVObjectLayer* copy = viewer->DuplicateObject(object))
				UpdateLayer(copy, true);
			break;
		}
		case 'delO':
		{
			ObjectListItem* row = _SelectedRow();
			QVObjectLayer* object = _SelectedObject();
			QVViewerLayer* viewer = _Viewer();
			if (object == nullptr || viewer == nullptr
				|| !viewer->DeleteObject(object, false))
				break;
			// The row is deleted only after the list has let go of it.
			if (fList->RemoveItem(row, true)) {
				row->SetListView(nullptr);
				delete row;
			}
			fList->RedrawSelf();
			// The object may be gone by now; only the pointer's value is compared.
			if (fSubPanelObject == object)
				_CloseSubPanel();
			break;
		}
		case 'fltn':
		{
			QVObjectLayer* object = _SelectedObject();
			QVViewerLayer* viewer = _Viewer();
			if (object == nullptr || viewer == nullptr)
				break;
			// The image's identifier comes from the counter of every
			// layer's identifiers; the layer counter only numbers names.
			viewer->FlattenObject(object, viewer->ID(),
				int32(fDocument->GetUniqueID()));
			break;
		}
		case 'mUpT': case 'mUp1': case 'mDn1': case 'mDnB':
			_Reorder(message->what);
			break;
		case 'move':
		{
			int32 from = 0, to = 0;
			QVViewerLayer* viewer = _Viewer();
			if (viewer == nullptr || fLayer == nullptr
				|| message->FindInt32("from", &from) != B_OK
				|| message->FindInt32("to", &to) != B_OK)
				break;
			// Both numbers are child positions, not rows, so they go to the viewer unchanged.
			viewer->MoveObject(fLayer, from, to);
			SetLayer(fLayer, fDocument, fWindow, true);
			break;
		}
		case 'OFXs': case 'OFlt': case 'OCmF':
			_OpenSubPanel(message);
			break;
		case 'UpOS':
			UpdateMenu(_SelectedObject());
			break;
		case 'frme':
		{
			if (QVObjectLayer* object = _SelectedObject())
				_ShowObject(object);
			// Visibility is refreshed for all rows, not only the selected one whose bounds were
			// just shown.
			for (int32 i = 0; i < fList->CountItems(); i++) {
				ObjectListItem* row = dynamic_cast<ObjectListItem*>(
					fList->ItemAt(i));
				if (row != nullptr && row->Layer() != nullptr)
					row->SetShown(!row->Layer()->IsHidden());
			}
			fList->RedrawSelf();
			break;
		}
		default:
			QVGenericPanel::MessageReceived(message);
			break;
	}
}


// Handles the document's notices. The Find calls of a QVMessage are tested as true when found,
// whereas those of a BMessage return B_OK, which is 0; the two styles must not be mixed.
void
ObjectPanelWindow::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	void* pointer = nullptr;
	switch (message->what) {
		case 'noDc':
			fLayer = nullptr;
			fDocument = nullptr;
			_EmptyList();
			fOpacity->SetValue(100);
			// The sub-panel is ended directly instead of by a posted request, since its document
			// is closing.
			_EndSubPanel();
			break;
		case 'oADD':
			fList->DisableEvents();
			fList->DeselectAll(false);
			// A notice carrying a null object rebuilds the whole list through UpdateLayer.
			if (message->FindPointer("Object", &pointer))
				UpdateLayer(static_cast<QVObjectLayer*>(pointer), false);
			ItemSelected(false);
			fList->EnableEvents();
			break;
		case 'oREM':
		{
			int32 index = 0;
			if (message->FindInt32("index", &index)) {
				const int32 rows = fList->CountItems();
				// The notice gives a child index: with 5 rows, child 4 is row 0 and child 0 is row
				// 4. Anything outside the list is ignored.
				const int32 at = rows - 1 - index;
				if (at < 0 || at >= rows)
					break;
				QVListItem* row = fList->RemoveItem(at, false);
				if (ObjectListItem* objectRow = dynamic_cast<ObjectListItem*>(row)) {
					objectRow->SetListView(nullptr);
					delete objectRow;
				}
				// A command that removes many objects at once (an undone
				// paste) sends a notice for each: the list is drawn once
				// they are all handled, where drawing it for each made the
				// undo of a large paste take seconds.
				if (!_WaitingInQueue(kRedrawList))
					PostMessage(kRedrawList);
				break;
			}
			// Without an index the list is rebuilt, so the selection is remembered by row. If the
			// last of 5 rows was selected and 4 remain, row 4 becomes 3; an empty list gives -1,
			// which ItemSelected treats as no selection.
			int32 selected = fList->CurrentSelection();
			UpdateLayer(nullptr, false);
			if (selected > fList->CountItems() - 1)
				selected = fList->CountItems() - 1;
			fList->DisableEvents();
			fList->Select(selected, true);
			ItemSelected(true);
			fList->EnableEvents();
			break;
		}
		case 'oBLT':
		{
			void* old = nullptr;
			void* fresh = nullptr;
			// When the notice names both objects, the row keeps its place and just points to the
			// new one. Without them the list is rebuilt.
			if (message->FindPointer("old", &old)
				&& message->FindPointer("new", &fresh)) {
				if (old == nullptr || fresh == nullptr)
					break;
				for (int32 i = 0; i < fList->CountItems(); i++) {
					ObjectListItem* row = dynamic_cast<ObjectListItem*>(
						fList->ItemAt(i));
					if (row != nullptr && row->Layer() == old) {
						row->SetLayer(static_cast<QVLayer*>(fresh));
						fList->Select(i, true);
						break;
					}
				}
				break;
			}
			UpdateLayer(nullptr, false);
			ItemSelected(true);
			break;
		}
		case 'oREN': case 'oLOC': case 'oULC':
		{
			if (!message->FindPointer("Object", &pointer))
				break;
			for (int32 i = 0; i < fList->CountItems(); i++) {
				ObjectListItem* row = dynamic_cast<ObjectListItem*>(
					fList->ItemAt(i));
				// The pointer is only compared with those of the rows, so a notice about an object
				// without a row has no effect.
				if (row == nullptr || row->Layer() != pointer)
					continue;
				if (message->what == 'oREN')
					row->UpdateName();
				else
					row->SetLock(message->what == 'oLOC');
				break;
			}
			break;
		}
		case 'oOPA':
		{
			QVObjectLayer* object = _SelectedObject();
			// Ignored while 'opac' is sending its own change; otherwise the slider would be set
			// again from the object.
			if (!fFollowOpacity || object == nullptr)
				break;
			fOpacity->SetEnabled(true, true);
			_ShowObject(object);
			break;
		}
		case 'oPOS':
		{
			QVObjectLayer* object = _SelectedObject();
			if (message->FindPointer("QVObjectLayer", &pointer)
				&& object != nullptr && object == pointer)
				_ShowObject(object);
			break;
		}
		case 'oMDI':
		{
			if (!message->FindPointer("QVObjectLayer", &pointer))
				break;
			QVObjectLayer* object = static_cast<QVObjectLayer*>(pointer);
			// A mode with none of bits 3 to 15 set is ignored: 5 masks to 0, while 8 passes. An
			// object already selected needs nothing either.
			if ((int32(object->ObjectMode(-1)) & 0xFFF8) == 0
				|| _SelectedObject() == object)
				break;
			// The events are off and ItemSelected gets false, so following the document's
			// selection does not send it back to the document.
			fList->DisableEvents();
			_SelectRowOf(object, true);
			ItemSelected(false);
			fList->EnableEvents();
			break;
		}
		default:
			break;
	}
}
