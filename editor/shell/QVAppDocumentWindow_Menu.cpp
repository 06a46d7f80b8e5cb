// The main menu of a document window, built once per window: File, Edit,
// Image, Layer, Object, Selection, Animation, View and Window, and the
// menus whose content follows the document (Undo, Redo, Documents).
#include "QVAppDocumentWindow.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "Application.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVAppDispatcher.h"
#include "QVBView.h"
#include "QVDocumentView.h"
#include "QVEventManager.h"
#include "QVObjectLayer.h"
#include "QVUserLayer.h"
#include "QVFilterManager.h"
#include "QVGenericFilter.h"
#include "QVLayerDocument.h"
#include "QVMerge.h"
#include "QVUndoManager.h"
#include "Quantizer.h"
#include "VellumixGlobals.h"

namespace {

// One line of a menu table. In the Window menu's table the modifiers field is a flag instead: 1
// marks an item that toggles a panel.
struct Row {
	const char* label;	// null: a separator
	uint32 code;		// 0: no message
	char key;
	uint32 modifiers;
};

// Gives null when the dispatcher is unset or is not a looper; add() then leaves the item with its
// default target.
BLooper*
dispatcher_looper()
{
	return dynamic_cast<BLooper*>(qv_dispatcher);
}


// Without a target the item keeps the default one, the window that holds the menu, which is how
// most commands reach this window's MessageReceived. The menu owns the new item and the item owns
// its message, so the returned pointer is good only while the item stays in the menu.
BMenuItem*
add(BMenu* menu, const char* label, BMessage* message, char key = 0,
	uint32 modifiers = 0, const BHandler* target = nullptr)
{
	BMenuItem* item = new BMenuItem(label, message, key, modifiers);
	if (target != nullptr)
		item->SetTarget(target, nullptr);
	menu->AddItem(item);
	return item;
}

} // namespace


std::string
QVAppDocumentWindow::FilterLabel(const char* name)
{
	static const char kEllipsis[] = "\xE2\x80\xA6";
	std::string text = name != nullptr ? name : "";
	// The ellipsis array is 4 bytes with its NUL, which leaves 252 for the name: 252 + 3 + 1 =
	// 256.
	size_t limit = 256 - sizeof(kEllipsis);
	if (text.size() > limit) {
		// text[limit] is the first byte to be dropped. If it is a UTF-8 continuation byte the cut
		// lies inside a character, so it moves back to that character's lead byte. With a two-byte
		// character at 251 and 252, the limit goes from 252 to 251 and the whole character is
		// dropped.
		while (limit > 0 && (uint8(text[limit]) & 0xC0) == 0x80)
			limit--;
		text.resize(limit);
	}
	return text + kEllipsis;
}


namespace {

// Adds one submenu per filter list, with the filter's pointer in each item's message. Without a
// filter manager the count is 0 and the parent stays empty.
void
add_filters(BMenu* parent, uint32 code, const BHandler* target)
{
	QVFilterManager* manager = qv_filter_manager;
	const int32 count = manager != nullptr ? manager->CountFilterLists() : 0;
	for (int32 i = 0; i < count; i++) {
		qv_filter_list* list = manager->FilterListAt(i);
		if (list == nullptr)
			continue;
		BMenu* category = new BMenu(list->name != nullptr ? list->name : "");
		for (int32 f = 0; list->filters != nullptr
				&& f < list->filters->CountItems(); f++) {
			QVGenericFilter* filter = list->filters->ItemAt(f);
			if (filter == nullptr)
				continue;
			BMessage* message = new BMessage(code);
			message->AddPointer("Filter", filter);
			add(category,
				QVAppDocumentWindow::FilterLabel(filter->Name()).c_str(),
				message, 0, 0, target);
		}
		// An added category belongs to the parent; one that got no items has no owner yet and is
		// deleted here.
		if (category->CountItems() > 0)
			parent->AddItem(category);
		else
			delete category;
	}
}


// Builds the modes 0 to 18 so that an item's position equals its mode, which _Composite,
// UpdateLayerMenu and UpdateObjectMenu count on. FromEarlier affects just the label looked up for
// a mode. The Filter submenu comes after them at position 19, so a new entry placed before it
// would shift the meaning of what follows.
BMenu*
composite_menu(uint32 code, uint32 filterCode, const BHandler* window)
{
	BMenu* menu = new BMenu("Composite Method");
	menu->SetRadioMode(true);
	for (int32 mode = 0; mode <= 18; mode++) {
		add(menu, QVMerge::composition_label[QVMerge::FromEarlier(mode)],
			new BMessage(code), 0, 0, window);
	}
	BMenu* filters = new BMenu("Filter");
	add_filters(filters, filterCode, window);
	menu->AddItem(filters);
	return menu;
}

} // namespace


// Builds the whole bar and fills the member pointers and item lists that the update methods work
// on. It is meant to run once, since the lists are appended to, and the canvas view must exist by
// then because the View menu asks it for its limits. A missing gadget or bar leaves the members
// untouched.
void
QVAppDocumentWindow::FillMainMenu(QVMenuBar* gadget)
{
	BMenuBar* bar = gadget != nullptr ? gadget->MenuBar() : nullptr;
	if (bar == nullptr)
		return;
	BLooper* dispatcher = dispatcher_looper();
	QVDocument* document = Document();
	// The window is stored in messages as its QVDocumentWindow base. Receivers get an untyped
	// pointer and must cast it back to exactly this type, as the 'wAct' case does.
	QVDocumentWindow* self = this;
	auto with_document = [&](uint32 code) {
		BMessage* message = new BMessage(code);
		message->AddPointer("document", document);
		return message;
	};
	auto with_window = [&](uint32 code) {
		BMessage* message = with_document(code);
		message->AddPointer("documentwindow", self);
		return message;
	};

	// File
	BMenu* file = new BMenu("File");
	add(file, "New\xE2\x80\xA6", new BMessage('ShoC'), 'N', 0, dispatcher);
	add(file, "Open\xE2\x80\xA6", new BMessage('OpOo'), 'O', 0, dispatcher);
	add(file, "Close Document", with_document('vxDd'), 'W', 0, dispatcher);
	file->AddSeparatorItem();
	add(file, "Save", with_document('vxSd'), 'S', 0, dispatcher);
	add(file, "Save As\xE2\x80\xA6", with_document('vxAd'), 'S', B_SHIFT_KEY,
		dispatcher);
	file->AddSeparatorItem();
	BMenu* import = new BMenu("Import");
	BMessage* image = new BMessage('ImFl');
	// The flag stays in the message through the file panel and back, so it is still there when the
	// chosen files arrive.
	image->AddBool("force_image_sequence", false);
	add(import, "Image\xE2\x80\xA6", image);
	BMessage* sequence = new BMessage('ImSq');
	sequence->AddBool("force_image_sequence", true);
	add(import, "Sequence\xE2\x80\xA6", sequence);
	file->AddItem(import);
	// createExportMenu returns null when no handler is registered; a disabled item then takes the
	// submenu's place.
	if (BMenu* exports = createExportMenu())
		file->AddItem(exports);
	else
		add(file, "Export\xE2\x80\xA6", nullptr)->SetEnabled(false);
	// The variable only has to exist; its value is not looked at.
	if (getenv("EXPORTWIZARD") != nullptr)
		add(file, "Export Wizard\xE2\x80\xA6", new BMessage('exWz'), 'E');
	file->AddSeparatorItem();
	add(file, "Page Setup\xE2\x80\xA6", with_window('vxPs'), 'P', B_SHIFT_KEY);
	add(file, "Print\xE2\x80\xA6", with_window('vxPr'), 'P');
	file->AddSeparatorItem();
	BMenu* preferences = new BMenu("Preferences");
	add(preferences, "General & Start-up\xE2\x80\xA6", new BMessage('vxPp'), 0, 0,
		dispatcher);
	add(preferences, "Monitor Gamma Adjustment\xE2\x80\xA6", new BMessage('gamm'),
		0, 0, dispatcher);
	file->AddItem(preferences);
	file->AddSeparatorItem();
	// The same code quits the program or closes one view, depending on the target: here it goes to
	// the application, while Close View leaves it to this window.
	add(file, "Quit", new BMessage(B_QUIT_REQUESTED), 'Q', 0, be_app);
	bar->AddItem(file);

	// Edit
	BMenu* edit = new BMenu("Edit");
	fUndoMenu = new BMenu("Undo");
	edit->AddItem(fUndoMenu);
	fRedoMenu = new BMenu("Redo");
	edit->AddItem(fRedoMenu);
	edit->AddSeparatorItem();
	// Items in fObjectItems are enabled with one or more objects selected, those in
	// fSingleObjectItems with exactly one, and those in fMultiObjectItems with two or more.
	fObjectItems.AddItem(add(edit, "Cut", new BMessage('CCUT'), 'X'));
	fObjectItems.AddItem(add(edit, "Copy", new BMessage('COPY'), 'C'));
	add(edit, "Paste", new BMessage('PSTE'), 'V');
	add(edit, "Paste In place", new BMessage('Epip'), 'V', B_SHIFT_KEY);
	edit->AddSeparatorItem();
	add(edit, "Copy Frame", new BMessage(23), 0, 0, dispatcher);
	add(edit, "Paste Frame", new BMessage(24), 0, 0, dispatcher);
	add(edit, "Replace Frame", new BMessage(25), 0, 0, dispatcher);
	edit->AddSeparatorItem();
	add(edit, "Purge Undo", new BMessage('EPuU'));
	bar->AddItem(edit);

	// Image
	BMenu* imageMenu = new BMenu("Image");
	BMenu* crop = new BMenu("Crop To Selection");
	fObjectItems.AddItem(add(crop, "Vectorial", new BMessage('CnCr'), 'R'));
	add(crop, "Bitmap", new BMessage('CnC2'), 'R', B_SHIFT_KEY);
	imageMenu->AddItem(crop);
	// Its own key: Command+Shift+R is the bitmap crop's above.
	add(imageMenu, "Canvas Properties\xE2\x80\xA6", new BMessage('vxCp'), 'C',
		B_SHIFT_KEY, dispatcher);
	imageMenu->AddSeparatorItem();
	add(imageMenu, "Flatten Image", new BMessage('LFVi'));
	add(imageMenu, "Merge Image", new BMessage('LMVi'));
	imageMenu->AddSeparatorItem();
	BMenu* viewMode = new BMenu("View Mode");
	viewMode->SetRadioMode(true);
	add(viewMode, "Full View", new BMessage('FulV'), 'U', B_SHIFT_KEY);
	add(viewMode, "Stroke Preview", new BMessage('Strk'), 'K', B_SHIFT_KEY);
	add(viewMode, "Shape Preview", new BMessage('Shap'), 'H', B_SHIFT_KEY);
	QVLayerDocument* layered = LayerDocument();
	const int32 mode = layered != nullptr ? layered->PreviewMode() : 0;
	// The modes 0, 1 and 2 are the positions of the three items above. Any other mode shows as
	// Full View, the same rule as in _ViewModeMarks.
	viewMode->ItemAt(mode == 1 || mode == 2 ? mode : 0)->SetMarked(true);
	fViewModeMenu = viewMode;
	fViewMode = mode;
	imageMenu->AddItem(viewMode);
	bar->AddItem(imageMenu);

	// Layer
	BMenu* layer = new BMenu("Layer");
	add(layer, "New", new BMessage('Lnew'));
	add(layer, "Duplicate", new BMessage('Ldup'));
	add(layer, "Delete", new BMessage('Ldel'));
	layer->AddSeparatorItem();
	add(layer, "Properties\xE2\x80\xA6", new BMessage('LPrp'));
	layer->AddSeparatorItem();
	add(layer, "Convert to Selection", new BMessage('LayC'));
	layer->AddSeparatorItem();
	static const Row kFlatten[] = {{"Current", 'LFcu', 0, 0},
		{"All", 'IFlt', 0, 0}, {"Visible", 'LFVi', 0, 0}, {"Up", 'LFUp', 0, 0},
		{"Down", 'LFDm', 0, 0}, {"To Top", 'LFTp', 0, 0},
		{"To Bottom", 'LFBm', 0, 0}};
	BMenu* flatten = new BMenu("Flatten");
	for (const Row& row : kFlatten)
		add(flatten, row.label, new BMessage(row.code));
	layer->AddItem(flatten);
	static const Row kMerge[] = {{"All", 'IMrg', 0, 0},
		{"Visible", 'LMVi', 0, 0}, {"Up", 'LMUp', 0, 0}, {"Down", 'LMDm', 0, 0},
		{"To Top", 'LMTp', 0, 0}, {"To Bottom", 'LMBm', 0, 0}};
	BMenu* merge = new BMenu("Merge");
	for (const Row& row : kMerge)
		add(merge, row.label, new BMessage(row.code));
	layer->AddItem(merge);
	layer->AddSeparatorItem();
	// The order of these rows must match kEffectBits in UpdateLayerMenu and UpdateObjectMenu,
	// which set the marks by position. A row moved here alone would put the mark on another
	// effect. The Object menu uses the same table.
	static const struct {
		const char* label;
		int32 mask;
	} kEffects[] = {{"Outer Shadow", 2}, {"Outer Glow", 8}, {"Inner Shadow", 4},
		{"Inner Glow", 16}, {"Emboss & Bevel", 32}};
	BMenu* layerEffects = new BMenu("Effects");
	for (const auto& effect : kEffects) {
		BMessage* message = new BMessage('LFXs');
		message->AddInt32("QVEL:Mask", effect.mask);
		add(layerEffects, effect.label, message);
	}
	layer->AddItem(layerEffects);
	fLayerEffectsMenu = layerEffects;
	BMenu* layerFilters = new BMenu("Apply Filter");
	add_filters(layerFilters, 'LFlt', nullptr);
	layer->AddItem(layerFilters);
	fLayerCompositeMenu = composite_menu('LCmp', 'LCmF', this);
	layer->AddItem(fLayerCompositeMenu);
	bar->AddItem(layer);

	// Object
	BMenu* object = new BMenu("Object");
	BMenuItem* item = add(object, "Duplicate", new BMessage('Odup'));
	item->SetEnabled(false);
	fObjectItems.AddItem(item);
	item = add(object, "Delete", new BMessage('Odel'));
	item->SetEnabled(false);
	fObjectItems.AddItem(item);
	object->AddSeparatorItem();
	fObjectLockItem = add(object, "Lock", new BMessage('Olok'));
	fSingleObjectItems.AddItem(fObjectLockItem);
	object->AddSeparatorItem();
	fObjectItems.AddItem(add(object, "Convert to Selection",
		new BMessage('ObjC')));
	item = add(object, "Crop to Bitmap Selection", new BMessage('Objc'));
	item->SetEnabled(false);
	fSingleObjectItems.AddItem(item);
	object->AddSeparatorItem();
	// The values are single bits that combine: Center All is 16 + 32 = 48 and Enlarge All is 64 +
	// 128 = 192. A row without a label becomes a separator.
	static const struct {
		const char* label;
		int32 align;
	} kAlignment[] = {{"Align Left", 1}, {"Align Right", 2}, {"Align Top", 4},
		{"Align Bottom", 8}, {nullptr, 0}, {"Center Horizontal", 16},
		{"Center Vertical", 32}, {"Center All", 48}, {nullptr, 0},
		{"Enlarge Horizontal", 64}, {"Enlarge Vertical", 128},
		{"Enlarge All", 192}, {nullptr, 0}, {"Pack Horizontal", 256},
		{"Pack Vertical", 512}};
	BMenu* alignment = new BMenu("Alignment");
	for (const auto& row : kAlignment) {
		if (row.label == nullptr) {
			alignment->AddSeparatorItem();
			continue;
		}
		BMessage* message = new BMessage('Alig');
		message->AddInt32("viewid", ViewID());
		message->AddInt32("align", row.align);
		// Alignment works between objects, so these items need at least two selected.
		fMultiObjectItems.AddItem(add(alignment, row.label, message));
	}
	object->AddItem(alignment);
	object->AddSeparatorItem();
	fSingleObjectItems.AddItem(add(object, "Flatten", new BMessage('Oflt')));
	object->AddSeparatorItem();
	BMenu* objectEffects = new BMenu("Effects");
	for (const auto& effect : kEffects) {
		BMessage* message = new BMessage('OFXs');
		message->AddInt32("QVEL:Mask", effect.mask);
		add(objectEffects, effect.label, message);
	}
	object->AddItem(objectEffects);
	fObjectEffectsMenu = objectEffects;
	BMenu* objectFilters = new BMenu("Apply Filter");
	add_filters(objectFilters, 'OFlt', nullptr);
	object->AddItem(objectFilters);
	BMenu* objectComposite = composite_menu('OCmp', 'OCmF', this);
	fObjectCompositeMenu = objectComposite;
	object->AddItem(objectComposite);
	// A submenu has a Superitem only after it was added to its parent, so this loop has to follow
	// the three AddItem calls. Disabling that item closes off the whole submenu.
	for (BMenu* submenu : {objectEffects, objectFilters, objectComposite})
		fSingleObjectItems.AddItem(submenu->Superitem());
	bar->AddItem(object);

	// Selection
	BMenu* selection = new BMenu("Selection");
	add(selection, "Select All Objects", new BMessage('Sall'), 'A');
	add(selection, "Deselect Objects", new BMessage('SDso'));
	add(selection, "Invert Object Selection", new BMessage('Sinv'));
	selection->AddSeparatorItem();
	add(selection, "Select All Area", new BMessage('Salb'));
	add(selection, "Deselect Area", new BMessage('SDsb'), 'D');
	add(selection, "Inverse Selection", new BMessage('Sinb'))->SetEnabled(false);
	add(selection, "Feather\xE2\x80\xA6", new BMessage('Sfzr'));
	bar->AddItem(selection);

	// Animation
	static const Row kAnimation[] = {{"Play", 5, 0, 0}, {"Stop", 6, 0, 0},
		{"Loop", 41, 0, 0}, {nullptr, 0, 0, 0}, {"Next Frame", 2, 0, 0},
		{"Previous Frame", 1, 0, 0}, {nullptr, 0, 0, 0},
		{"First Frame", 7, 0, 0}, {"Last Frame", 8, 0, 0}, {nullptr, 0, 0, 0},
		{"Delete Frame", 13, 0, 0}, {"Insert Frame", 12, 0, 0},
		{nullptr, 0, 0, 0}, {"Add Keys To Frame", 15, 0, 0},
		{"Delete Keys From Frame", 16, 0, 0}, {nullptr, 0, 0, 0},
		{"Expand All Layers", 17, 0, 0}, {"Minimize All Layers", 18, 0, 0},
		{nullptr, 0, 0, 0}, {"Expand All Objects", 19, 0, 0},
		{"Minimize All Objects", 20, 0, 0}, {nullptr, 0, 0, 0},
		{"Expand Selected Objects", 21, 0, 0},
		{"Minimize Unselected Objects", 22, 0, 0}};
	BMenu* animation = new BMenu("Animation");
	for (const Row& row : kAnimation) {
		// A row without a label is a separator. The other rows send their number as the message
		// code to the dispatcher, not to this window.
		if (row.label == nullptr)
			animation->AddSeparatorItem();
		else
			add(animation, row.label, new BMessage(row.code), 0, 0, dispatcher);
	}
	bar->AddItem(animation);

	// View
	BMenu* view = new BMenu("View");
	add(view, "New View", with_window('vxCv'), 'N', B_SHIFT_KEY, dispatcher);
	add(view, "Close View", new BMessage(B_QUIT_REQUESTED), 'W', B_SHIFT_KEY);
	view->AddSeparatorItem();
	BMenu* zoom = new BMenu("Zoom");
	// The percentage is both the label and the message's value. _Zoom looks for a row of the zoom
	// pop-up with that scale, so a percentage added here needs such a row to have an effect.
	for (int32 level : {25, 50, 100, 200, 400, 800, 1600}) {
		char label[32];
		snprintf(label, sizeof(label), "%d %%", int(level));
		BMessage* message = new BMessage('ZoLv');
		message->AddInt32("viewid", ViewID());
		message->AddInt32("zoom", level);
		add(zoom, label, message);
	}
	view->AddItem(zoom);
	fViewItems = {
		add(view, "Zoom In", new BMessage('ZoIn'), '+', 0),
		add(view, "Zoom Out", new BMessage('Zout'), '-', 0),
		add(view, "Zoom Fit To View", new BMessage('ZoFt'), 'F', B_SHIFT_KEY)
	};
	// Has an effect only if the view is already in a window; otherwise the call made when the view
	// is attached sets the targets.
	TargetViewItems();
	view->AddSeparatorItem();
	BMenu* colorMode = new BMenu("Color Mode");
	fColorModeMenu = colorMode;
	// RGB at position 0 and the separator at 1 put the first palette at 2, the offset _ColorMode
	// adds to a palette's index. Anything inserted before the palettes must change that offset
	// too.
	fRgbItem = add(colorMode, "RGB", new BMessage('Vrgb'));
	fRgbItem->SetMarked(true);
	colorMode->AddSeparatorItem();
	for (int i = 0; i < Quantizer::Cmap::NumCmaps(); i++) {
		BMessage* message = new BMessage('VPal');
		message->AddInt32("cmap", i);
		add(colorMode, Quantizer::Cmap::GetCmapName(i), message);
	}
	colorMode->AddSeparatorItem();
	fDitheringItem = add(colorMode, "Dithering", new BMessage('VDth'));
	// Dithering applies to a palette display, so it starts disabled along with the RGB mark;
	// _ColorMode enables it when a palette is picked.
	fDitheringItem->SetEnabled(false);
	view->AddItem(colorMode);
	view->AddSeparatorItem();
	fLimitsItem = add(view, "Limits", new BMessage('Vanc'));
	// The marks start from the view's own state. From then on the 'Vanc' and 'Vlan' commands
	// toggle by the mark, so the two must agree here.
	fLimitsItem->SetMarked(fView->AreAnchorsDrawn());
	fLockLimitsItem = add(view, "Lock Limits", new BMessage('Vlan'));
	fLockLimitsItem->SetMarked(fView->AreAnchorsLocked());
	bar->AddItem(view);

	// Window
	static const Row kWindow[] = {{"Help\xE2\x80\xA6", 'hlp2', 0, 0},
		{"Vellumix Tips & Tricks Web Page\xE2\x80\xA6", 'hlp4', 0, 0},
		{"About Vellumix\xE2\x80\xA6", '_ABR', 0, 0}, {nullptr, 0, 0, 0},
		{"Stack", 'WnSt', 'S', 0}, {"Tile", 'WnTh', 'H', 0},
		{"Tile Vertical", 'WnTv', 'V', 0}, {nullptr, 0, 0, 0},
		{"Toolbox", 'vxtp', 'T', 1}, {"Layers", 'vxLp', 'L', 1},
		{"Objects", 'vxOp', 'O', 1}, {"Animation", 'vxTp', 'A', 1},
		{"Inspector", 'vxFp', 'F', 1}, {"Alignment", 'vxAp', 'P', 1},
		{"Colorpicker", 'vxEp', 'I', 1}, {nullptr, 0, 0, 0}};
	BMenu* window = new BMenu("Window");
	for (const Row& row : kWindow) {
		if (row.label == nullptr) {
			window->AddSeparatorItem();
			continue;
		}
		BMessage* message = new BMessage(row.code);
		// For panel rows the field's 1 adds "toggle" to the message and is not passed on as a key
		// modifier.
		if (row.modifiers == 1)
			message->AddBool("toggle", true);
		message->AddPointer("document", document);
		message->AddPointer("documentwindow", self);
		message->AddInt32("viewid", ViewID());
		// Menu shortcuts include the Command key, so with B_OPTION_KEY the Toolbox key is
		// Command+Option+T. This keeps S, V, O and the like apart from Save, Paste and Open. Rows
		// without a key get no modifier.
		item = add(window, row.label, message, row.key,
			row.key != 0 ? B_OPTION_KEY : 0, dispatcher);
		if (row.modifiers == 1) {
			item->SetMarked(false);
			// MenusBeginning walks this list and marks the panels that are not hidden. The message
			// code doubles as the panel's name for the dispatcher.
			fPanelItems.push_back(PanelItem{row.code, item});
		}
	}
	fDocumentsMenu = new BMenu("Documents");
	fDocumentsMenu->SetRadioMode(true);
	window->AddItem(fDocumentsMenu);
	// The Documents submenu must exist before this call, which otherwise returns at once.
	UpdateWindowMenu();
	bar->AddItem(window);
}


// Empties the Documents submenu and fills it again with an item for each open view of each layer
// document. Without a dispatcher it stays empty.
void
QVAppDocumentWindow::UpdateWindowMenu()
{
	if (fDocumentsMenu == nullptr)
		return;
	// The last argument deletes the removed items, and with them their messages.
	fDocumentsMenu->RemoveItems(0, fDocumentsMenu->CountItems(), true);
	QVAppDispatcher* dispatcher = dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
	if (dispatcher == nullptr)
		return;
	// The labels come from each document's name and slot, never from other
	// windows' titles, which would need their locks.
	QVList<QVDocument*>* documents = dispatcher->Documents();
	for (int32 i = 0; documents != nullptr && i < documents->CountItems(); i++) {
		QVLayerDocument* document
			= dynamic_cast<QVLayerDocument*>(documents->ItemAt(i));
		if (document == nullptr)
			continue;
		for (int32 slot = 0; slot < QVLayerDocument::kViewerCount; slot++) {
			QVDocumentWindow* window = document->ViewerAt(slot);
			if (window == nullptr)
				continue;
			char label[512];
			// The slot is shown counting from one, so slot 0 of "Logo" reads "Logo : 1". A longer
			// label is cut to fit the buffer.
			snprintf(label, sizeof(label), "%s : %d",
				document->Name() != nullptr ? document->Name() : "",
				int(slot + 1));
			BMessage* message = new BMessage('wAct');
			message->AddPointer("document", document);
			message->AddPointer("documentwindow", window);
			BMenuItem* item = add(fDocumentsMenu, label, message);
			// Both sides are compared as the same base type, so the mark falls on this window's
			// own entry.
			item->SetMarked(window == static_cast<QVDocumentWindow*>(this));
		}
	}
}


// Works on the Undo menu in the first pass and the Redo menu in the second, holding the undo
// manager's lock so that the stacks cannot change between the count and the names. It runs before
// menus open and on Command key presses, so a list is rebuilt only when its dirty count has moved.
void
QVAppDocumentWindow::UpdateUndoMenus()
{
	QVDocument* document = Document();
	if (document == nullptr)
		return;
	QVUndoManager* undo = document->UndoManager();
	if (!undo->Lock())
		return;
	for (int32 pass = 0; pass < 2; pass++) {
		BMenu* menu = pass == 0 ? fUndoMenu : fRedoMenu;
		if (menu == nullptr)
			continue;
		const char* word = pass == 0 ? "Undo" : "Redo";
		const int32 count = pass == 0 ? undo->UndoStackSize()
			: undo->RedoStackSize();
		const bool enabled = undo->IsEnabled() && count > 0;
		// The enabled state is set before the dirty test, so it stays current even when the list
		// is not rebuilt.
		if (menu->Superitem() != nullptr)
			menu->Superitem()->SetEnabled(enabled);
		const int32 dirty = pass == 0 ? undo->UndoDirtyCount()
			: undo->RedoDirtyCount();
		// A reference, so the assignment below updates fUndoDirty or fRedoDirty itself. Going on
		// with the next pass, not returning, keeps the Unlock at the end in reach.
		int32& remembered = pass == 0 ? fUndoDirty : fRedoDirty;
		if (dirty == remembered)
			continue;
		remembered = dirty;
		menu->RemoveItems(0, menu->CountItems(), true);
		if (!enabled) {
			// With nothing to undo the key still belongs to the menu: a
			// disabled item keeps it from the canvas, which would turn the
			// selected objects with it.
			add(menu, word, nullptr, 'Z', pass == 1 ? B_SHIFT_KEY : 0)
				->SetEnabled(false);
			continue;
		}
		// One item per group, newest first; only the newest acts, with
		// Command+Z (Command+Shift+Z for Redo).
		for (int32 i = count - 1; i >= 0; i--) {
			// Entries that do not end a group get no item of their own, so a command made of
			// several steps appears once. With five entries and terminators at 1 and 4, the menu
			// shows entry 4 and then entry 1.
			if (!(pass == 0 ? undo->UndoIsTerminatorAt(i)
					: undo->RedoIsTerminatorAt(i)))
				continue;
			const char* name = pass == 0 ? undo->UndoNameAt(i)
				: undo->RedoNameAt(i);
			std::string label = word;
			if (name != nullptr) {
				// Avoids saying the word twice: in the Undo menu "Move" becomes "Undo Move", while
				// "Undo Move" is kept. Four letters are the length of both words, and case is
				// ignored.
				if (strncasecmp(name, word, 4) == 0)
					label = name;
				else
					label = label + " " + name;
			}
			// The menu was emptied above, so it has no items exactly when the newest group is
			// reached. Older groups get no message and no key and are listed as history.
			const bool first = menu->CountItems() == 0;
			BMenuItem* item = add(menu, label.c_str(),
				first ? new BMessage(pass == 0 ? 'UNDO' : 'Redo') : nullptr,
				first ? 'Z' : 0, first && pass == 1 ? B_SHIFT_KEY : 0);
			item->SetEnabled(first);
		}
	}
	undo->Unlock();
}


// Sets the marks from the current layer. Without a layer the mode is -1, which matches no
// position, and the mask is 0, so all these marks are cleared.
void
QVAppDocumentWindow::UpdateLayerMenu()
{
	QVEventManager* manager = EventManager();
	QVUserLayer* layer = manager != nullptr ? manager->CurrentLayer() : nullptr;
	static const uint32 kEffectBits[5] = {2, 8, 4, 16, 32};
	if (fLayerCompositeMenu != nullptr) {
		const int32 mode = layer != nullptr ? layer->GetMergeMethod() : -1;
		for (int32 i = 0; i < fLayerCompositeMenu->CountItems(); i++)
			fLayerCompositeMenu->ItemAt(i)->SetMarked(i == mode);
	}
	if (fLayerEffectsMenu != nullptr) {
		const uint32 mask = layer != nullptr ? layer->ProcessMask() : 0;
		// Row i is tested against bit i of the table: a mask of 10, that is 2 + 8, marks the first
		// two effects. The second bound keeps ItemAt within a shorter menu.
		for (int32 i = 0; i < 5 && i < fLayerEffectsMenu->CountItems(); i++)
			fLayerEffectsMenu->ItemAt(i)->SetMarked((mask & kEffectBits[i]) != 0);
	}
}


// The object's counterpart of UpdateLayerMenu. Callers pass an object only when exactly one is
// selected; null clears the composite, effect and lock marks.
void
QVAppDocumentWindow::UpdateObjectMenu(QVObjectLayer* object)
{
	static const uint32 kEffectBits[5] = {2, 8, 4, 16, 32};
	if (fObjectCompositeMenu != nullptr) {
		int32 mode = object != nullptr ? object->MergeMethod() : -1;
		// Mode 19 is not one of the labelled modes 0 to 18 and is shown on the last item, the
		// Filter submenu.
		if (mode == 19)
			mode = fObjectCompositeMenu->CountItems() - 1;
		for (int32 i = 0; i < fObjectCompositeMenu->CountItems(); i++)
			fObjectCompositeMenu->ItemAt(i)->SetMarked(i == mode);
	}
	if (fObjectEffectsMenu != nullptr) {
		const uint32 mask = object != nullptr ? object->ProcessMask() : 0;
		for (int32 i = 0; i < 5 && i < fObjectEffectsMenu->CountItems(); i++)
			fObjectEffectsMenu->ItemAt(i)->SetMarked((mask & kEffectBits[i]) != 0);
	}
	if (fObjectLockItem != nullptr)
		fObjectLockItem->SetMarked(object != nullptr && object->IsLocked());
}


// The zoom items go to the canvas view, which can be their target only once
// it is in the window: the menu is built before the view is hosted, so the
// view calls this again when it is attached.
void
QVAppDocumentWindow::TargetViewItems()
{
	if (fView == nullptr || fView->Looper() == nullptr)
		return;
	for (BMenuItem* item : fViewItems)
		item->SetTarget(fView, nullptr);
}
