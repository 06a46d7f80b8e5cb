// The layers panel.
#include "QVLayerPanel.h"

#include <cstdio>
#include <vector>

#include "AppDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageQueue.h"
#include "PopUpMenu.h"
#include "QVEffectLayer.h"
#include "QVEffectPanel.h"
#include "QVEnvelopInt32.h"
#include "QVFilterManager.h"
#include "QVFilterPanel.h"
#include "QVGenericFilter.h"
#include "QVLabel.h"
#include "QVLayerEditPanel.h"
#include "QVLayerDocument.h"
#include "QVLayerListItem.h"
#include "QVLayerOpacity.h"
#include "QVListColumn.h"
#include "QVMerge.h"
#include "QVMessage.h"
#include "QVPanelButtons.h"
#include "QVPopSliderString.h"
#include "QVRootServices.h"
#include "QVKeyFrame.h"
#include "QVUndoEnvelop.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

// A notice of the document, flattened, posted to the window.
const uint32 kNotice = 'lpNt';
// One MessageReceived overload writes the flattened notice under this field and the other reads it
// back, so both must use the same name and B_RAW_TYPE.
const char* const kNoticeField = "notice";
const int32 kFullWidth = 193;
// Without the name column the others take 15 + 15 + 15 + 44 = 89, exactly this width; with its 85
// they take 174, which fits in the full 193.
const int32 kCompactWidth = 89;
// A row shows the layer's picture; the list is tall enough for five of
// them below its column titles, so that a document's layers can be seen
// and reordered without growing the panel first.
const int32 kRowHeight = 36;
// Five rows of 36 plus 20 give 200. StateChanged sets the same height for both widths, so only the
// width differs between the states.
const int32 kListMinHeight = 5 * kRowHeight + 20;

// The code in what becomes the code of the item's BMessage, by which MessageReceived and then
// _Command pick the operation.
struct menu_entry {
	const char* label;
	uint32 what;
};

// A code added here or to kMerge must also go into the case list of MessageReceived and into
// _Command: missing from the first, it goes to the base class; missing from the second, it does
// nothing. The constructor passes the entry counts, 7 and 6, by hand, so they must follow the
// tables.
const menu_entry kFlatten[] = {{"Current", 'fltl'}, {"All", 'fltn'},
	{"Visible", 'fltv'}, {"Up", 'fltu'}, {"Down", 'fltd'}, {"To Top", 'fltT'},
	{"To Bottom", 'fltB'}};
const menu_entry kMerge[] = {{"All", 'mrge'}, {"Visible", 'mrgv'},
	{"Up", 'mrgu'}, {"Down", 'mrgd'}, {"To Top", 'mrgT'},
	{"To Bottom", 'mrgB'}};

// Each mask is a single bit, sent as "QVEL:Mask" and tested against the layer's ProcessMask.
// UpdateMenu finds a mask by the item's position in the effects menu, so that menu must hold
// exactly these entries in this order.
const struct {
	const char* label;
	int32 mask;
} kEffects[] = {{"Outer Shadow", 2}, {"Outer Glow", 8}, {"Inner Shadow", 4},
	{"Inner Glow", 16}, {"Emboss & Bevel", 32}};


// Builds a menu of plain commands that carry nothing but their code. The count must not exceed the
// table, since the entries are read without an end mark.
BMenu*
submenu(const char* title, const menu_entry* entries, size_t count)
{
	BMenu* menu = new BMenu(title);
	for (size_t i = 0; i < count; i++)
		menu->AddItem(new BMenuItem(entries[i].label, new BMessage(entries[i].what)));
	return menu;
}


QVListColumn*
column(uint32 id, const char* label, int32 width)
{
	// The width, its minimum and its maximum are all set to the same value, so the column cannot
	// be resized; StateChanged and the list widths rely on these fixed sizes.
	QVListColumn* column = new QVListColumn();
	column->SetID(id);
	column->SetLabel(label);
	column->SetWidth(width);
	column->SetMinWidth(width);
	column->SetMaxWidth(width);
	column->Moveable(false);
	column->Hideable(false);
	return column;
}

}	// namespace


// Builds the controls from the inside out: the bar with slider, trash button and options menu,
// then the list, then the panel's content. No document is followed yet, so the list stays empty
// until a 'dSel' message arrives.
LayerPanelWindow::LayerPanelWindow(int32 y, qv_panel_position position)
	:
	QVGenericPanel(y, position, " Layers ", qv_window_feel(4), true, false,
		false, 255, true),
	fDocument(nullptr),
	fDocumentWindow(nullptr),
	fViewerID(-1),
	fViewerLayer(nullptr),
	fCurrentRow(nullptr),
	fSubPanelLayerID(-1),
	fFollowOpacity(true)
{
	SetMode(true);
	QVControl* content = new QVControl(nullptr, 0);
	content->SetOrientation(1);
	QVControl* bar = new QVControl(nullptr, 0);
	bar->SetSpace(0);
	fOpacityGroup = new QVControl(nullptr, 0);
	QVLabel* label = new QVLabel(nullptr, 0);
	label->SetLabel("Opacity: ", false);
	fOpacityGroup->AddChild(label, nullptr);
	bar->AddChild(fOpacityGroup, nullptr);
	fOpacitySlider = new QVPopSliderString(nullptr, 0);
	fOpacitySlider->SetOrientation(0);
	fOpacitySlider->SetMinValue(0);
	fOpacitySlider->SetMaxValue(300);
	// The range matches layer opacity: 300 percent gives 765, the largest stored value, and 100
	// percent gives 255, fully opaque.
	fOpacitySlider->SetModulaValue(1.0f);
	fOpacitySlider->SetValue(100);
	fOpacitySlider->SetMessage('opac');
	fOpacitySlider->SetTarget(this, nullptr);
	bar->AddChild(fOpacitySlider, nullptr);
	bar->AddChild(new QVControl(nullptr, 0), nullptr);
	fTrashButton = new BmpButtons(trash_bmp, nullptr, 0);
	// The same code as the Delete entry of the menu, so the button and the entry share one path
	// through _Command.
	fTrashButton->SetMessage('delL');
	fTrashButton->SetTarget(this, nullptr);
	bar->AddChild(fTrashButton, nullptr);
	bar->AddChild(new QVControl(nullptr, 0), nullptr);

	fOptionsButton = new QVMenuButton("Options", nullptr, 0);
	fOptionsButton->AddItem(new BMenuItem("New", new BMessage('newL')));
	fOptionsButton->AddItem(new BMenuItem("Duplicate", new BMessage('dupL')));
	fOptionsButton->AddItem(new BMenuItem("Delete", new BMessage('delL')));
	fOptionsButton->AddSeparatorItem();
	fOptionsButton->AddItem(new BMenuItem("Properties", new BMessage('LPrp')));
	fOptionsButton->AddSeparatorItem();
	fOptionsButton->AddItem(submenu("Flatten", kFlatten, 7));
	fOptionsButton->AddItem(submenu("Merge", kMerge, 6));
	fOptionsButton->AddSeparatorItem();
	fEffectsMenu = new BMenu("Effects");
	for (const auto& effect : kEffects) {
		BMessage* message = new BMessage('LFXs');
		// The mask travels in the message because all the effects share the code 'LFXs';
		// _OpenSubPanel refuses a message without it.
		message->AddInt32("QVEL:Mask", effect.mask);
		fEffectsMenu->AddItem(new BMenuItem(effect.label, message));
	}
	fOptionsButton->AddItem(fEffectsMenu);
	fOptionsButton->AddItem(_FilterMenu("Apply Filter", 'LFlt'));
	fCompositeMenu = new BMenu("Composite Method");
	fCompositeMenu->SetRadioMode(true);
	// The position of an item is its composite method: 'cpst' messages carry no number, and the
	// handler takes the method from IndexOf. The 19 modes must therefore come first and in the
	// order of qv_composition_label.
	for (int32 mode = 0; mode < 19; mode++) {
		fCompositeMenu->AddItem(new BMenuItem(qv_composition_label[mode],
			new BMessage('cpst')));
	}
	// Added after the modes, at index 19, so that it does not shift their positions 0 to 18.
	fCompositeMenu->AddItem(_FilterMenu("Filter", 'LCmF'));
	fOptionsButton->AddItem(fCompositeMenu);
	fOptionsButton->SetTargetForItems(this);
	bar->AddChild(fOptionsButton, nullptr);
	content->AddChild(bar, nullptr);

	fLayerList = new LayerListView();
	fLayerList->HideHideButton(true, true);
	fLayerList->SetListMode(0);
	fLayerList->SetSelectionMessage('slct');
	// The same code as the Properties entry, so the list's message also opens the properties panel
	// for the selected row.
	fLayerList->SetMessage('LPrp');
	fLayerList->SetTarget(this, nullptr);
	fLayerList->SetUserMinSize(QVPoint<int32>(kFullWidth, kListMinHeight));
	fLayerList->SetUserMaxSize(QVPoint<int32>(kFullWidth, 1000));
	fViewColumn = column('VIEW', "", 15);
	fLinkColumn = column('LINK', "", 15);
	fFxColumn = column('_FX_', "", 15);
	fNameColumn = column('NAME', "Layer", 85);
	fImageColumn = column('IMAG', "Image", 44);
	fLayerList->AddColumn(fViewColumn, -1);
	fLayerList->AddColumn(fLinkColumn, -1);
	fLayerList->AddColumn(fFxColumn, -1);
	fLayerList->AddColumn(fNameColumn, -1);
	fLayerList->AddColumn(fImageColumn, -1);
	content->AddChild(fLayerList, nullptr);
	SetContentControl(content);
	// Loaded last, when the columns, the list, the opacity group and the options button exist:
	// StateChanged uses them without a null check.
	PanelLoadSettings("Layer");
}


LayerPanelWindow::~LayerPanelWindow()
{
	// The settings are saved first, while the controls are still whole; then the rows go, and the
	// columns last.
	PanelSaveSettings("Layer");
	_Empty();
	// The list does not own its columns.
	for (QVListColumn* column : {fViewColumn, fLinkColumn, fFxColumn,
			fNameColumn, fImageColumn}) {
		// Each column is taken out before it is deleted, so the list is not left holding a pointer
		// to freed memory.
		fLayerList->RemoveColumn(column);
		delete column;
	}
}


// Makes one submenu for each filter list that has filters. The menu is built only in the
// constructor, so it shows the filters known at that moment. Without a filter manager it is
// returned empty, never null, and the caller can add it as it is.
BMenu*
LayerPanelWindow::_FilterMenu(const char* title, uint32 what)
{
	BMenu* menu = new BMenu(title);
	if (qv_filter_manager == nullptr)
		return menu;
	for (int32 i = 0; i < qv_filter_manager->CountFilterLists(); i++) {
		qv_filter_list* list = qv_filter_manager->FilterListAt(i);
		if (list == nullptr || list->filters->CountItems() == 0)
			continue;
		BMenu* category = new BMenu(list->name);
		for (int32 k = 0; k < list->filters->CountItems(); k++) {
			QVGenericFilter* filter = list->filters->ItemAt(k);
			char label[256];
			// The three bytes are the UTF-8 form of an ellipsis. snprintf cuts a long name to 255
			// bytes, and then the ellipsis may be lost.
			snprintf(label, sizeof(label), "%s\xE2\x80\xA6", filter->Name());
			BMessage* message = new BMessage(what);
			// Only the address is stored, so the filter must live as long as the menu can be used;
			// _OpenSubPanel gets a duplicate for the panel it opens.
			message->AddPointer("Filter", filter);
			category->AddItem(new BMenuItem(label, message));
		}
		menu->AddItem(category);
	}
	return menu;
}


// Hands a notice over to the window's own thread. The notice is flattened into bytes, because the
// caller's object may be gone when the window handles the message; pointers inside it travel as
// addresses only, and the layers they name are not kept alive. A notice that is empty or fails to
// flatten is dropped.
void
LayerPanelWindow::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	const int32 size = message->FlattenedSize();
	std::vector<uint8> bytes(size_t(size > 0 ? size : 0));
	int32 written = size;
	if (size <= 0 || !message->Flatten(bytes.data(), &written))
		return;
	BMessage notice(kNotice);
	// AddData copies the bytes, so the vector may end with this call; written is used because
	// Flatten may change the size.
	notice.AddData(kNoticeField, B_RAW_TYPE, bytes.data(), written);
	PostMessage(&notice);
}


// Runs in the window's thread. Menu, slider, list and posted notices all come together here, so
// the rows and the followed document are changed by one message at a time.
void
LayerPanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kNotice:
		{
			const void* data = nullptr;
			ssize_t size = 0;
			if (message->FindData(kNoticeField, B_RAW_TYPE, &data, &size)
					!= B_OK) {
				break;
			}
			QVMessage notice(data, int32(size));
			_HandleNotice(&notice);
			break;
		}
		case 'dSel':
		{
			void* document = nullptr;
			void* window = nullptr;
			// The message may have waited in the queue while its document
			// closed (the program quitting): the pointers are used only if
			// the document is still open.
			if (message->FindPointer("document", &document) != B_OK
				|| message->FindPointer("window", &window) != B_OK
				|| !IsOpenDocument(document)) {
				break;
			}
			// SetViewer returns at once while fDocument is null, so the document is stored before
			// the call. SetViewer then replaces it with the window's own layer document.
			fDocument = static_cast<QVDocument*>(document);
			SetViewer(static_cast<QVDocumentWindow*>(window));
			break;
		}
		case 'noDc':
		{
			// The last document closed: the dispatcher calls this under the
			// panel's lock before the document goes.
			QVMessage notice('noDc');
			// Called directly and not posted, because the pointers to the document must be cleared
			// before this call returns.
			_HandleNotice(&notice);
			break;
		}
		case 'slct':
			_Select();
			break;
		case 'lpFo':
			// Posted by _Opacity behind its own change, this turns the slider's following of
			// 'lOPA' notices on again.
			fFollowOpacity = true;
			break;
		case 'opac':
			_Opacity();
			break;
		case 'frme':
			// Reads the opacity of the current row's layer anew, since an animated value can
			// differ from frame to frame; nothing is sent to the layer.
			_ShowOpacity(fCurrentRow);
			break;
		case 'UpLS':
		{
			LayerListItem* row = _SelectedRow();
			UpdateMenu(row != nullptr ? row->Layer() : nullptr);
			break;
		}
		case 'move':
		{
			int32 from = 0;
			int32 to = 0;
			if (fViewerLayer == nullptr
				|| message->FindInt32("from", &from) != B_OK
				|| message->FindInt32("to", &to) != B_OK) {
				break;
			}
			// The indexes go to MoveLayer as they come, counted as positions in the tree. The rows
			// run the other way, topmost first, so the list is rebuilt and not shifted.
			fViewerLayer->MoveLayer(from, to);
			UpdateList();
			break;
		}
		case 'LPrp':
		case 'LFXs':
		case 'LFlt':
		case 'LCmF':
			_OpenSubPanel(message);
			break;
		case 'cpst':
		{
			LayerListItem* row = _SelectedRow();
			void* source = nullptr;
			// A chosen menu item puts itself into its message as "source"; without that pointer
			// the position in the menu, and so the method, cannot be known.
			if (row == nullptr || row->Layer() == nullptr
				|| message->FindPointer("source", &source) != B_OK) {
				break;
			}
			if (fViewerLayer != nullptr) {
				fViewerLayer->SetCompositeMethod(row->Layer(),
					fCompositeMenu->IndexOf(static_cast<BMenuItem*>(source)));
			}
			break;
		}
		case 'newL': case 'dupL': case 'delL':
		case 'fltl': case 'fltu': case 'fltd': case 'fltT': case 'fltB':
		case 'fltn': case 'fltv':
		case 'mrge': case 'mrgv': case 'mrgu': case 'mrgd': case 'mrgT':
		case 'mrgB':
			_Command(message->what);
			break;
		default:
			QVGenericPanel::MessageReceived(message);
			break;
	}
}


// Passes a menu command to the viewer layer for the followed view. The rows are not touched here:
// the list is rebuilt when an 'lBLT' notice without both layer pointers arrives.
void
LayerPanelWindow::_Command(uint32 what)
{
	if (fViewerLayer == nullptr || fDocument == nullptr)
		return;
	QVViewerLayer* viewer = fViewerLayer;
	const int32 v = fViewerID;
	// These two work on the whole image and need no layer, so they are handled before the row is
	// looked up and run even with nothing selected.
	if (what == 'fltn' || what == 'fltv') {
		const int32 id = int32(fDocument->GetUniqueID());
		if (what == 'fltn')
			viewer->FlattenImage(v, id);
		else
			viewer->FlattenVisible(v, id);
		return;
	}
	LayerListItem* row = _SelectedRow();
	QVUserLayer* layer = row != nullptr ? row->Layer() : nullptr;
	// All the remaining commands start from the selected layer, 'newL' included; with no row
	// selected they do nothing.
	if (layer == nullptr)
		return;
	switch (what) {
		case 'newL': viewer->NewLayer(layer, v); break;
		case 'dupL': viewer->DuplicateLayer(layer, v); break;
		case 'delL': viewer->DeleteLayer(layer, v); break;
		case 'fltl':
			viewer->FlattenLayer(layer, v, int32(fDocument->GetUniqueID()));
			break;
		case 'fltu':
			viewer->FlattenLayerUp(layer, v, int32(fDocument->GetUniqueID()));
			break;
		case 'fltd':
			viewer->FlattenLayerDown(layer, v, int32(fDocument->GetUniqueID()));
			break;
		case 'fltT':
			viewer->FlattenLayerToTop(layer, v, int32(fDocument->GetUniqueID()));
			break;
		case 'fltB':
			viewer->FlattenLayerToBottom(layer, v,
				int32(fDocument->GetUniqueID()));
			break;
		case 'mrge': viewer->MergeImage(layer, v); break;
		case 'mrgv': viewer->MergeVisible(layer, v); break;
		case 'mrgu': viewer->MergeLayerUp(layer, v); break;
		case 'mrgd': viewer->MergeLayerDown(layer, v); break;
		case 'mrgT': viewer->MergeLayerToTop(layer, v); break;
		case 'mrgB': viewer->MergeLayerToBottom(layer, v); break;
		default: break;
	}
}


// Brings the rows, the slider and the dependent panel in line with a change in the document. The
// layer in a notice is only compared with those of the rows, through _RowOf, so a notice about a
// layer that has no row any more changes nothing.
void
LayerPanelWindow::_HandleNotice(QVMessage* notice)
{
	void* pointer = nullptr;
	QVUserLayer* layer = notice->FindPointer("Layer", &pointer)
		? static_cast<QVUserLayer*>(pointer) : nullptr;
	switch (notice->what) {
		case 'lREN':
			if (LayerListItem* row = _RowOf(layer))
				row->UpdateName();
			break;
		case 'lHID':
		case 'lSHW':
			// The notice does not say in which view the layer was hidden
			// or shown: the eye shows what the layer is in this one.
			if (LayerListItem* row = _RowOf(layer)) {
				if (fViewerLayer == nullptr || !fViewerLayer->LockHirarchy())
					break;
				// A row can still name a layer that has left the tree. Its place in the tree is
				// checked under the lock before the layer itself is asked anything.
				const bool there = fViewerLayer->IndexOfChild(layer) >= 0;
				const bool shown = there && !layer->IsUserLayerHidden(fViewerID);
				fViewerLayer->UnlockHirarchy();
				if (there)
					row->SetShown(shown);
			}
			break;
		case 'lOPA':
			// While the user moves the slider this is false, so the notices of the user's own
			// changes do not set the slider back to an older value.
			if (fFollowOpacity)
				_ShowOpacity(_SelectedRow());
			if (fSubPanel.IsValid()) {
				// The dependent panel learns which layer changed and to
				// what, without reading the tree itself.
				BMessage forward('lOPA');
				LayerListItem* row = _RowOf(layer);
				if (row != nullptr && row->Layer() != nullptr
					&& row->Layer()->OpacityEnvelop() != nullptr) {
					forward.AddInt32("layer", row->Layer()->ID());
					forward.AddInt32("opacity",
						row->Layer()->OpacityEnvelop()->Value());
				}
				fSubPanel.SendMessage(&forward);
			}
			break;
		case 'lBLT':
		{
			void* old = nullptr;
			void* now = nullptr;
			const bool hasOld = notice->FindPointer("old", &old);
			const bool hasNew = notice->FindPointer("new", &now);
			// Three cases: with a field missing the whole list is rebuilt; with both fields there
			// but one of them null nothing happens; with two layers the old one's row is kept and
			// given the new layer.
			if (!hasOld || !hasNew) {
				UpdateList();
				break;
			}
			LayerListItem* row = old != nullptr && now != nullptr
				? _RowOf(static_cast<QVUserLayer*>(old)) : nullptr;
			if (row == nullptr)
				break;
			row->SetLayer(static_cast<QVUserLayer*>(now));
			if (qv_dispatcher != nullptr) {
				// The layer behind the row is a different object now, so the dispatcher is told of
				// it by the same 'SLay' message that _Select sends.
				QVMessage select('SLay');
				select.AddPointer("Layer", now);
				select.AddPointer("Window", fDocumentWindow);
				select.AddPointer("Document", fDocument);
				qv_dispatcher->PostMessage(&select);
			}
			break;
		}
		case 'lUTN':
			// A layer's picture is composed under the tree's lock, as the
			// rows are built: a filter's thread may be composing the same
			// layers meanwhile.
			if (LayerListItem* row = _SelectedRow()) {
				if (row->Layer() != nullptr && fViewerLayer != nullptr
					&& fViewerLayer->LockHirarchy()) {
					row->UpdateImage(row->Layer()->Bitmap());
					fViewerLayer->UnlockHirarchy();
				}
				row->ReDrawSelf();
			}
			break;
		case 'lUaT':
			// One lock covers all the rows, so every picture is made from the same state of the
			// tree. If the lock cannot be had, the old pictures stay.
			if (fViewerLayer == nullptr || !fViewerLayer->LockHirarchy())
				break;
			for (int32 i = 0; i < fLayerList->CountItems(); i++) {
				LayerListItem* row
					= dynamic_cast<LayerListItem*>(fLayerList->ItemAt(i));
				if (row == nullptr || row->Layer() == nullptr)
					continue;
				if (fDocument != nullptr)
					row->SetColor(fDocument->BackgroundColor());
				row->UpdateImage(row->Layer()->Bitmap());
				row->ReDrawSelf();
			}
			fViewerLayer->UnlockHirarchy();
			break;
		case 'noDc':
			// The pointers are cleared before anything else, so later messages such as 'move' or
			// 'cpst' find no viewer layer and do nothing. The slider returns to 100, its starting
			// value.
			fDocumentWindow = nullptr;
			fDocument = nullptr;
			fViewerLayer = nullptr;
			fViewerID = -1;
			_Empty();
			fOpacitySlider->SetValue(100);
			_EndSubPanel(true);
			break;
		default:
			break;
	}
}


// Switches between the full panel, state 2, and the compact one, which drops the name column and
// the opacity label and shortens the menu button to "O". Minimum and maximum width are set alike,
// so the list changes only in height, up to 1000.
void
LayerPanelWindow::StateChanged(qv_panel_state state, QVControl*)
{
	const bool full = state == 2;
	fNameColumn->Hide(!full);
	fViewColumn->Hide(false);
	fLinkColumn->Hide(false);
	fFxColumn->Hide(false);
	fImageColumn->Hide(false);
	fOpacityGroup->Hide(!full);
	fOptionsButton->SetLabel(full ? "Options" : "O", true);
	const int32 width = full ? kFullWidth : kCompactWidth;
	fLayerList->SetUserMinSize(QVPoint<int32>(width, kListMinHeight));
	fLayerList->SetUserMaxSize(QVPoint<int32>(width, 1000));
}


// Follows another view: takes its window, view ID, document and viewer layer, then rebuilds the
// rows. It does nothing when no document is set or the window's document is not a QVLayerDocument.
void
LayerPanelWindow::SetViewer(QVDocumentWindow* window)
{
	if (fDocument == nullptr || window == nullptr)
		return;
	QVLayerDocument* document
		= dynamic_cast<QVLayerDocument*>(window->Document());
	if (document == nullptr)
		return;
	// The same window with as many rows as the tree has children keeps its list: with three of
	// each, for example, the rows and the selection are left alone.
	if (window == fDocumentWindow && fViewerLayer != nullptr
		&& fLayerList->CountItems() == fViewerLayer->CountChildren()) {
		return;
	}
	fDocumentWindow = window;
	fViewerID = window->ViewID();
	fDocument = document;
	fViewerLayer = document->ViewerLayer();
	// The view ID and viewer layer are set before this, because _BuildRows asks each layer whether
	// it is hidden and selected in that view.
	_Empty();
	_BuildRows(true);
	UpdateMenu(fCurrentRow != nullptr ? fCurrentRow->Layer() : nullptr);
	// Posted, so that the selection is applied to the tree after this message is done; _Select
	// takes the tree's lock itself.
	PostMessage('slct');
}


// Rebuilds the rows for the same view after layers were added, removed or moved. All the earlier
// row pointers are invalid afterwards, including one that a caller got from _SelectedRow.
void
LayerPanelWindow::UpdateList()
{
	_Empty();
	_BuildRows(false);
	// The dependent panel's layer is gone: it closes.
	if (fSubPanel.IsValid() && fViewerLayer != nullptr
		&& qv_find_layer(fViewerLayer, fSubPanelLayerID) == nullptr) {
		_EndSubPanel(false);
	}
	UpdateMenu(fCurrentRow != nullptr ? fCurrentRow->Layer() : nullptr);
	PostMessage('slct');
}


// Fills the list, which the callers have emptied before, and picks the current row. When the tree
// cannot be locked, the list stays empty and no row is current.
void
LayerPanelWindow::_BuildRows(bool lockTree)
{
	fCurrentRow = nullptr;
	if (fViewerLayer == nullptr)
		return;
	if (lockTree && !fViewerLayer->LockHirarchy())
		return;
	// The tree keeps the bottom layer first and the list shows the topmost first, so the children
	// are taken from the last to the first and each is appended. Of three children, number 2
	// becomes row 0.
	for (int32 i = fViewerLayer->CountChildren() - 1; i >= 0; i--) {
		QVUserLayer* layer
			= dynamic_cast<QVUserLayer*>(fViewerLayer->ChildAt(i));
		if (layer == nullptr)
			continue;
		char name[128];
		layer->GetFullName(name, sizeof(name));
		LayerListItem* row = new LayerListItem(name,
			layer->IsUserLayerHidden(fViewerID), false, layer->IsFxEnabled(),
			layer, fViewerID);
		row->SetHeight(kRowHeight);
		if (fDocument != nullptr)
			row->SetColor(fDocument->BackgroundColor());
		row->UpdateImage(layer->Bitmap());
		fLayerList->AddItem(row, -1, true);
		// Only the first selected layer found becomes current, so no more than one row is marked
		// even if the tree has several selected in this view.
		if (fCurrentRow == nullptr && layer->IsUserLayerSelected(fViewerID)) {
			fCurrentRow = row;
			row->SetCurrent(true);
		}
	}
	if (lockTree)
		fViewerLayer->UnlockHirarchy();
	// No layer is selected in this view: the topmost row becomes current. The 'slct' message
	// posted by the callers then makes its layer the selected one in the tree too.
	if (fCurrentRow == nullptr && fLayerList->CountItems() > 0) {
		fCurrentRow = dynamic_cast<LayerListItem*>(fLayerList->ItemAt(0));
		if (fCurrentRow != nullptr)
			fCurrentRow->SetCurrent(true);
	}
	if (fCurrentRow != nullptr)
		fLayerList->Select(fLayerList->IndexOfItem(fCurrentRow), false);
	fLayerList->RedrawSelf();
}


// Makes the marks of the composite and effects menus match one layer. All the marks are cleared
// first, so a null layer leaves both menus unmarked.
void
LayerPanelWindow::UpdateMenu(QVUserLayer* layer)
{
	for (int32 i = 0; i < fCompositeMenu->CountItems(); i++)
		fCompositeMenu->ItemAt(i)->SetMarked(false);
	for (int32 i = 0; i < fEffectsMenu->CountItems(); i++)
		fEffectsMenu->ItemAt(i)->SetMarked(false);
	if (layer == nullptr)
		return;
	const int32 mode = layer->GetMergeMethod();
	// The method is also an index into the menu, so it is checked against the item count before
	// use.
	if (mode >= 0 && mode < fCompositeMenu->CountItems())
		fCompositeMenu->ItemAt(mode)->SetMarked(true);
	for (int32 i = 0; i < fEffectsMenu->CountItems(); i++) {
		const uint32 bit = uint32(kEffects[i].mask);
		// With a ProcessMask of 10, which is 2 + 8, Outer Shadow and Outer Glow are marked. A
		// layer whose effects are switched off shows no marks, whatever its mask holds.
		fEffectsMenu->ItemAt(i)->SetMarked(layer->IsEffectEnabled()
			&& (layer->ProcessMask() & bit) != 0);
	}
}


void
LayerPanelWindow::PrepareToQuit()
{
	_EndSubPanel(true);
}


// Carries the list's selection into the tree, the menus, the slider and the dispatcher. The tree
// stays locked from the first change to the last, and BeginInvalidate and EndInvalidate enclose
// the changes within the lock; a new early return in between would have to undo both.
void
LayerPanelWindow::_Select()
{
	LayerListItem* row = _SelectedRow();
	if (row == nullptr) {
		// A selection change that leaves nothing selected: the current row
		// again, nothing sent.
		if (fCurrentRow != nullptr)
			fLayerList->Select(fLayerList->IndexOfItem(fCurrentRow), false);
		return;
	}
	if (fViewerLayer == nullptr || row->Layer() == nullptr)
		return;
	if (!fViewerLayer->LockHirarchy())
		return;
	fViewerLayer->BeginInvalidate();
	// The old row loses its mark only when it is another row, so selecting the current row again
	// does not clear and redraw it first.
	if (fCurrentRow != nullptr && fCurrentRow != row) {
		fCurrentRow->SetCurrent(false);
		fCurrentRow->ReDrawSelf();
	}
	fCurrentRow = row;
	row->SetCurrent(true);
	for (int32 i = 0; i < fViewerLayer->CountChildren(); i++) {
		if (QVUserLayer* layer
				= dynamic_cast<QVUserLayer*>(fViewerLayer->ChildAt(i))) {
			// Every user layer is told, true for the chosen one and false for the others, so a
			// single layer stays selected in this view. Other views keep their own selection, as
			// the view ID goes along.
			layer->SelectUserLayer(layer == row->Layer(), fViewerID);
		}
	}
	fViewerLayer->SetCurrentUserLayer(row->Layer());
	UpdateMenu(row->Layer());
	if (qv_dispatcher != nullptr) {
		QVMessage select('SLay');
		select.AddPointer("Layer", row->Layer());
		select.AddPointer("Window", fDocumentWindow);
		select.AddPointer("Document", fDocument);
		qv_dispatcher->PostMessage(&select);
	}
	_ShowOpacity(row);
	row->ReDrawSelf();
	// The list's own selection drawing shows with the row's.
	fLayerList->Sync();
	fViewerLayer->EndInvalidate();
	fViewerLayer->UnlockHirarchy();
}


// Applies the slider's value to the selected layer as a change of its opacity envelope, recorded
// for Undo. A quick run of changes on one frame ends up as a single step.
void
LayerPanelWindow::_Opacity()
{
	BMessageQueue* queue = MessageQueue();
	// Another change is already waiting, so this one is skipped. The value is read from the slider
	// and not from the message, so the last message in the queue applies the newest value.
	if (queue != nullptr && queue->FindMessage('opac', 0) != nullptr)
		return;
	LayerListItem* row = _SelectedRow();
	if (row == nullptr || row->Layer() == nullptr || fDocument == nullptr)
		return;
	QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(fDocument);
	if (document == nullptr)
		return;
	QVMessage message('lOPA');
	message.AddInt32("opacity",
		qv_opacity_from_percent(fOpacitySlider->Value()));
	QVRootServices* root = QVRootServices::Of(row->Layer());
	if (root != nullptr)
		root->BeginInvalidate();
	// Switched off before the change is sent, because the notice it causes would otherwise move
	// the slider under the user's hand: 50 percent is stored as 127, which reads back as about
	// 49.8.
	fFollowOpacity = false;
	// The opacity is animated: the change is the key it makes or changes
	// on the current frame, one step of Undo.
	QVEnvelop* envelope = row->Layer()->OpacityEnvelop();
	QVUndoManager* undo = document->UndoManager();
	// A change joins the last step only if it has the same undo manager, envelope and frame,
	// nothing was added or undone since, and no redo is waiting. Typing 50 first sets 5 and makes
	// a step, then sets 50 and joins it, so one Undo goes back to the value before the 5.
	const bool joins = fOpacityStep != nullptr && undo == fOpacityUndo
		&& envelope == fOpacityEnvelop
		&& envelope != nullptr && envelope->CurrentFrame() == fOpacityFrame
		&& undo->UndoDirtyCount() == fOpacityStepCount
		&& !undo->HasRedoStackItem();
	if (envelope != nullptr && !joins)
		envelope->BeginModification();
	document->SendMessage(row->Layer(), &message);
	if (joins) {
		// The step keeps its original starting state; only the key it restores on Redo is
		// replaced, by a duplicate of the key as it is now.
		QVKeyFrame* key = envelope->KeyFramePointer(fOpacityFrame);
		fOpacityStep->Set_key_after(key != nullptr ? key->Duplicate() : nullptr);
	} else if (envelope != nullptr) {
		fOpacityStep = envelope->EndModification();
		// Without a step from EndModification nothing is added to Undo, and the null fOpacityStep
		// keeps the next change from joining.
		if (fOpacityStep != nullptr) {
			fOpacityStep->SetName("Layer Opacity");
			document->AddUndoItem(fOpacityStep, true);
			fOpacityEnvelop = envelope;
			fOpacityUndo = undo;
			fOpacityFrame = envelope->CurrentFrame();
			// Counted after the step was added, so an equal count later means that it is still the
			// newest one.
			fOpacityStepCount = undo->UndoDirtyCount();
		}
	}
	if (root != nullptr)
		root->EndInvalidate();
	// The layer's notice of this change arrives posted: it is still ignored.
	BMessage follow('lpFo');
	PostMessage(&follow);
}


void
LayerPanelWindow::_ShowOpacity(LayerListItem* row)
{
	if (row == nullptr || row->Layer() == nullptr
		|| row->Layer()->OpacityEnvelop() == nullptr) {
		return;
	}
	// An opacity of 765 sets the slider to 300 and 255 sets it to 100. A layer without an envelope
	// leaves the slider as it was.
	fOpacitySlider->SetValue(qv_percent_from_opacity(
		row->Layer()->OpacityEnvelop()->Value()));
}


// Opens the properties, effects or filter panel for the selected layer in place of the one open
// before. The message is checked first, so a request that cannot be met leaves the open panel
// alone.
void
LayerPanelWindow::_OpenSubPanel(BMessage* message)
{
	LayerListItem* row = _SelectedRow();
	if (row == nullptr || row->Layer() == nullptr)
		return;
	QVUserLayer* layer = row->Layer();
	int32 mask = 0;
	QVGenericFilter* duplicate = nullptr;
	switch (message->what) {
		case 'LPrp':
			break;
		case 'LFXs':
			if (message->FindInt32("QVEL:Mask", &mask) != B_OK)
				return;
			break;
		default:
			// Both filter codes come here. The panel works on the duplicate, and 'LCmF' differs
			// from 'LFlt' only in the last argument given to the QVFilterPanel.
			duplicate = qv_filter_copy_from(message);
			if (duplicate == nullptr)
				return;
			break;
	}
	// The old panel is only asked to quit and may still be closing when the new one is made; from
	// here on fSubPanel speaks to the new one.
	if (fSubPanel.IsValid())
		fSubPanel.SendMessage(B_QUIT_REQUESTED);
	BWindow* panel = nullptr;
	if (message->what == 'LPrp')
		panel = new LayerEditPanel(layer);
	else if (message->what == 'LFXs')
		panel = new EffectPanel(layer, uint32(mask));
	else
		panel = new QVFilterPanel(duplicate, layer, message->what == 'LCmF');
	fSubPanel = BMessenger(panel);
	fSubPanelLayerID = layer->ID();
}


void
LayerPanelWindow::_EndSubPanel(bool)
{
	// The dependent panel restores what it must and quits by itself when
	// its quit request is answered.
	if (fSubPanel.IsValid())
		fSubPanel.SendMessage(B_QUIT_REQUESTED);
	// The messenger is emptied at once, without waiting for the panel to close, so later 'lOPA'
	// notices are not forwarded to it.
	fSubPanel = BMessenger();
	fSubPanelLayerID = -1;
}


LayerListItem*
LayerPanelWindow::_SelectedRow()
{
	const int32 index = fLayerList->CurrentSelection();
	// Gives null both for no selection, a negative index, and for an item that is not a
	// LayerListItem, so callers test only for null.
	return index >= 0
		? dynamic_cast<LayerListItem*>(fLayerList->ItemAt(index)) : nullptr;
}


LayerListItem*
LayerPanelWindow::_RowOf(QVUserLayer* layer)
{
	// A null layer never matches, although a row may have no layer; otherwise a notice without a
	// layer could find such a row.
	if (layer == nullptr)
		return nullptr;
	for (int32 i = 0; i < fLayerList->CountItems(); i++) {
		LayerListItem* row = dynamic_cast<LayerListItem*>(fLayerList->ItemAt(i));
		if (row != nullptr && row->Layer() == layer)
			return row;
	}
	return nullptr;
}


void
LayerPanelWindow::_Empty()
{
	// Cleared before the rows are deleted, since it points to one of them. The rows are taken from
	// the end, so no others have to move up.
	fCurrentRow = nullptr;
	while (fLayerList->CountItems() > 0)
		delete fLayerList->RemoveItem(fLayerList->CountItems() - 1, true);
}
