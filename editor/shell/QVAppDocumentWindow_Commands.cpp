// The document window's commands: the menu items that target the window,
// the event manager's selection notices and the menus brought up to date
// before one opens.
#include "QVAppDocumentWindow.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "Menu.h"
#include "MenuItem.h"
#include "QVAlert.h"
#include "QVAppDispatcher.h"
#include "QVBitmap.h"
#include "QVCacheLayer.h"
#include "QVContainer.h"
#include "QVCycle.h"
#include "QVDocumentView.h"
#include "QVEventManager.h"
#include "QVFeatherBox.h"
#include "QVLayerDocument.h"
#include "QVMerge.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVRasterIO.h"
#include "QVScreen.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "TextView.h"
#include "VellumixGlobals.h"

namespace {

// Edges are inclusive, so left 5 with right 5 is one pixel wide and valid. The rectangle (1, 1,
// -1, -1) used below for "nothing" fails, because 1 <= -1 is false.
bool
valid(const QVRect<int32>& rect)
{
	return rect.left <= rect.right && rect.top <= rect.bottom;
}


// Gives the mask's bounds in canvas coordinates by adding its offset to its own frame: a frame
// from 0 to 9 with an offset of 20 covers 20 to 29. A null mask gives a rectangle that valid()
// rejects, so callers test the result and need no null check of their own.
QVRect<int32>
mask_rect(QVBitmap* mask)
{
	if (mask == nullptr)
		return QVRect<int32>(1, 1, -1, -1);
	QVRect<int32> frame = mask->Frame();
	const QVPoint<int32> offset = mask->Offset();
	return QVRect<int32>(frame.left + offset.x, frame.top + offset.y,
		frame.right + offset.x, frame.bottom + offset.y);
}

} // namespace


// Runs a command on the document's viewer layer. Without a document or a viewer layer the message
// goes to the base class, so the cases below use both pointers unchecked. The event manager can
// still be null here, and the cases that call it test it first; the current layer is handed on as
// it is, null included.
void
QVAppDocumentWindow::MessageReceived(BMessage* message)
{
	QVLayerDocument* document = LayerDocument();
	QVViewerLayer* viewer = document != nullptr ? document->ViewerLayer()
		: nullptr;
	QVEventManager* manager = EventManager();
	if (viewer == nullptr) {
		QVWindow::MessageReceived(message);
		return;
	}
	const int32 view = ViewID();
	// The layer calls below address this window's view.
	const int32 previousViewer = viewer->ViewerID();
	viewer->SetViewerID(view);
	// The destructor puts the former view back however the switch is left. The viewer layer
	// belongs to the document, which can have several windows, so without this the next caller
	// would find this window's view still selected.
	struct Restore {
		QVViewerLayer* viewer;
		int32 slot;
		~Restore() { viewer->SetViewerID(slot); }
	} restore{viewer, previousViewer};
	QVUserLayer* current = manager != nullptr ? manager->CurrentLayer() : nullptr;

	switch (message->what) {
		case 'CCUT':
			viewer->Cut(view);
			break;
		case 'COPY':
			viewer->Copy(view);
			break;
		case 'PSTE':
			// A dropped paste is left to the canvas view. One from the menu passes the offset 20,
			// 20, where 'Epip' passes 0, 0.
			if (!message->WasDropped())
				viewer->Paste(view, QVPoint<double>(20.0, 20.0));
			else
				fView->MessageReceived(message);
			break;
		case 'Epip':
			viewer->Paste(view, QVPoint<double>(0.0, 0.0));
			break;
		case 'UNDO':
			document->UndoManager()->UndoLast();
			break;
		case 'Redo':
			document->UndoManager()->RedoLast();
			break;
		case 'EPuU':
			document->UndoManager()->emptyUndoStack();
			document->UndoManager()->emptyRedoStack();
			break;
		case 'CnCr':
		{
			QVRect<int32> frame = viewer->SelectionFrame(view);
			if (valid(frame))
				document->SetFrame(frame, 1);
			break;
		}
		case 'CnC2':
		{
			QVBitmap* mask = viewer->GetSelection();
			if (mask == nullptr)
				break;
			mask->OptimizeFrame();
			// The bounds are read after OptimizeFrame, which works on the mask's frame, and
			// through mask_rect so that the offset is counted in.
			QVRect<int32> frame = mask_rect(mask);
			if (valid(frame))
				document->SetFrame(frame, 1);
			break;
		}
		case 'FulV':
		case 'Strk':
		case 'Shap':
			// Setting fViewMode together with the document's mode keeps _ViewModeMarks from seeing
			// a difference later. The View Mode menu is in radio mode and has already marked the
			// chosen item itself.
			fViewMode = message->what == 'FulV' ? 0
				: message->what == 'Strk' ? 1 : 2;
			viewer->SetPreviewMode(fViewMode);
			break;
		case 'Ulay':
			UpdateLayerMenu();
			break;
		case 'Lnew':
			viewer->NewLayer(current, view);
			break;
		case 'Ldup':
			viewer->DuplicateLayer(current, view);
			break;
		case 'Ldel':
			viewer->DeleteLayer(current, view);
			break;
		case 'LayC':
			viewer->ConvertLayerToSelection();
			break;
		// An image made by a merge or a flatten takes its identifier from
		// the counter every layer takes its own from: the object counter
		// only numbers names, and an identifier of another layer would
		// give the image that layer's rows of the Animation window.
		case 'LFcu':
			viewer->FlattenLayer(current, view, int32(document->GetUniqueID()));
			break;
		case 'IFlt':
			viewer->FlattenImage(view, int32(document->GetUniqueID()));
			break;
		case 'LFVi':
			viewer->FlattenVisible(view, int32(document->GetUniqueID()));
			break;
		case 'LFUp':
			viewer->FlattenLayerUp(current, view, int32(document->GetUniqueID()));
			break;
		case 'LFDm':
			viewer->FlattenLayerDown(current, view,
				int32(document->GetUniqueID()));
			break;
		case 'LFTp':
			viewer->FlattenLayerToTop(current, view,
				int32(document->GetUniqueID()));
			break;
		case 'LFBm':
			viewer->FlattenLayerToBottom(current, view,
				int32(document->GetUniqueID()));
			break;
		case 'IMrg':
			viewer->MergeImage(current, view);
			break;
		case 'LMVi':
			viewer->MergeVisible(current, view);
			break;
		case 'LMUp':
			viewer->MergeLayerUp(current, view);
			break;
		case 'LMDm':
			viewer->MergeLayerDown(current, view);
			break;
		case 'LMTp':
			viewer->MergeLayerToTop(current, view);
			break;
		case 'LMBm':
			viewer->MergeLayerToBottom(current, view);
			break;
		case 'LPrp':
		case 'LFXs':
		case 'LFlt':
		case 'LCmF':
			// These commands are carried out by the dispatcher in its own thread. PostMessage
			// copies the message, so the original can go as soon as this handler returns.
			if (BLooper* dispatcher = dynamic_cast<BLooper*>(qv_dispatcher))
				dispatcher->PostMessage(message);
			break;
		case 'SLay':
		{
			// Only a user layer of this document is taken.
			void* layer = nullptr;
			if (manager == nullptr || message->FindPointer("Layer", &layer) != B_OK)
				break;
			for (int32 i = 0; i < viewer->CountChildren(); i++) {
				// The pointer from the message is compared with the children but not followed, so
				// a pointer to a layer that is no longer among them is ignored.
				if (viewer->ChildAt(i) == layer) {
					if (QVUserLayer* user
							= dynamic_cast<QVUserLayer*>(viewer->ChildAt(i)))
						manager->SetCurrentLayer(user);
					break;
				}
			}
			break;
		}
		case 'LCmp':
		case 'OCmp':
		case 'Olok':
			_Composite(message);
			break;
		case 'OFXs':
		case 'OFlt':
		case 'OCmF':
			if (manager != nullptr && manager->FirstSelectedObject() != nullptr) {
				if (BLooper* dispatcher = dynamic_cast<BLooper*>(qv_dispatcher)) {
					// The object is added to a copy, which leaves the incoming message as it was.
					// With several objects selected, just the first one is sent.
					BMessage copy(*message);
					copy.AddPointer("object", manager->FirstSelectedObject());
					dispatcher->PostMessage(&copy);
				}
			}
			break;
		case 'Vrgb':
		case 'VPal':
		case 'VDth':
			_ColorMode(message);
			break;
		case 'Odup':
			viewer->DuplicateSelectedObject(view);
			break;
		case 'Odel':
			viewer->DeleteSelectedObject(view);
			break;
		case 'ObjC':
			viewer->ConvertObjectToSelection();
			break;
		case 'Objc':
		{
			const int32 result = viewer->CropSelectedObject(view);
			// Results 2, 3 and 4 have a text to show; any other leaves it null and no alert opens.
			const char* text = result == 2 ? "Unable to crop a vectorial object"
				: result == 3 ? "Unable to crop a video object"
				: result == 4 ? "No object selected" : nullptr;
			if (text != nullptr)
				(new QVAlert(text, "Close", nullptr, nullptr, nullptr, this))->Go();
			break;
		}
		case 'Oflt':
			if (manager != nullptr && manager->FirstSelectedObject() != nullptr) {
				viewer->FlattenObject(manager->FirstSelectedObject(), view,
					int32(document->GetUniqueID()));
			}
			break;
		case 'Alig':
		{
			int32 align = 0;
			if (message->FindInt32("align", &align) != B_OK)
				break;
			int32 slot = view;
			message->FindInt32("viewid", &slot);
			viewer->AlignObjects(slot, qv_align_action(align));
			break;
		}
		case 'Sall':
			viewer->SelectAll(view, current);
			break;
		case 'SDso':
			viewer->DeselectAll(view);
			break;
		case 'Sinv':
			if (manager != nullptr)
				manager->InvertSelection();
			break;
		case 'Salb':
			_Select(true);
			break;
		case 'SDsb':
			_DeselectArea();
			break;
		case 'Sfzr':
			// mask_rect covers a missing mask as well as one with an inverted frame. The
			// feathering itself waits for 'SfOK', which brings the radius.
			if (!valid(mask_rect(viewer->GetSelection()))) {
				(new QVAlert("No selection to feather", "Close", nullptr, nullptr,
					nullptr, this))->Go();
				break;
			}
			(new FeatherBox(this))->Show();
			break;
		case 'SfOK':
		{
			int32 radius = 0;
			// A missing radius, or one of 0 or less, leaves the selection unchanged.
			if (message->FindInt32("radius", &radius) == B_OK && radius >= 1)
				viewer->FeatherSelection(radius, view);
			break;
		}
		case 'qvsn':
			_SelectionChanged(message);
			break;
		case 'Vanc':
		case 'Vlan':
		{
			void* source = nullptr;
			if (message->FindPointer("source", &source) != B_OK)
				break;
			BMenuItem* item = message->what == 'Vanc' ? fLimitsItem
				: fLockLimitsItem;
			// An invoked menu item puts itself into the message as "source", so the same code from
			// another sender is refused. The item's mark is the state being toggled: an unmarked
			// item gives true, which goes to the view and then becomes the new mark.
			if (item == nullptr || source != item)
				break;
			const bool value = !item->IsMarked();
			if (message->what == 'Vanc')
				fView->SetDrawingAnchors(value);
			else
				fView->LockAnchors(value);
			item->SetMarked(value);
			break;
		}
		case 'ZoLv':
		{
			int32 level = 0;
			// The message carries a percentage and _Zoom takes a factor, so 50 becomes 0.5.
			if (message->FindInt32("zoom", &level) == B_OK)
				_Zoom(level / 100.0);
			break;
		}
		case 'ZoFt':
			_ZoomToFit();
			break;
		case 'WnSt':
		case 'WnTh':
		case 'WnTv':
			_Arrange(message->what);
			break;
		case 'wAct':
		{
			void* target = nullptr;
			QVAppDispatcher* dispatcher
				= dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
			// The pointer may belong to a window that has closed since the menu was filled, so
			// HasWindow must accept it before it is followed. The menu stored it as a
			// QVDocumentWindow pointer, and it has to be cast back to that type first: this class
			// has two bases, whose addresses within the object can differ. The dynamic_cast then
			// finds the full window.
			if (message->FindPointer("documentwindow", &target) == B_OK
				&& dispatcher != nullptr && dispatcher->HasWindow(target)) {
				QVAppDocumentWindow* window = dynamic_cast<QVAppDocumentWindow*>(
					static_cast<QVDocumentWindow*>(target));
				if (window != nullptr)
					window->Activate(true);
			}
			break;
		}
		case 'vxPs':
			document->SetUpPage();
			break;
		case 'ImFl':
		case 'ImSq':
			_Import(message);
			break;
		case 'vxEd':
		{
			int32 handler;
			int32 viewId = view;
			if (message->FindInt32("raster_io_id", &handler) != B_OK)
				break;
			message->FindInt32("viewid", &viewId);
			exportDocument(handler, viewId);
			break;
		}
		case 'vxPr':
			_hack_print();
			break;
		case 'exWz':
			if (QVRasterIO::ExportWindows() != nullptr && Document() != nullptr)
				QVRasterIO::ExportWindows()->ShowWizard(Document(), view);
			break;
		default:
			QVWindow::MessageReceived(message);
			break;
	}
}


// Text can have the keys in two ways: a BTextView is the focused view itself, or the focused view
// is a QVContainer whose own focused gadget is of type "String". A null window or no focus gives
// false, as a dynamic_cast of null is null.
bool
QVAppDocumentWindow::FocusTakesText(BWindow* window)
{
	BView* focus = window != nullptr ? window->CurrentFocus() : nullptr;
	auto* container = dynamic_cast<QVContainer*>(focus);
	QVControl* gadget = container != nullptr ? container->QVFocus() : nullptr;
	return dynamic_cast<BTextView*>(focus) != nullptr
		|| (gadget != nullptr && strcmp(gadget->GadgetType(), "String") == 0);
}


// The Undo and Redo items follow the document and are otherwise brought up
// to date only as a menu opens: before a command key is looked up among the
// menus' shortcuts they are made current, so that Command+Z undoes the last
// step rather than reaching the canvas, whose own Z key turns the selected
// objects.
//
// The Edit menu's Cut, Copy, Paste and Undo go to the focused view; they are
// the document's unless a text field of the window has the keys. A fresh
// window's focus is its gadget container, which would drop them, so they
// come here instead.
void
QVAppDocumentWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	int32 modifiers = 0;
	if (message != nullptr && message->what == B_KEY_DOWN
		&& message->FindInt32("modifiers", &modifiers) == B_OK
		&& (modifiers & B_COMMAND_KEY) != 0)
		UpdateUndoMenus();
	if (message != nullptr && (handler == this || handler == nullptr)
		&& !message->WasDropped()
		&& (message->what == B_CUT || message->what == B_COPY
			|| message->what == B_PASTE || message->what == B_UNDO)) {
		if (!FocusTakesText(this)) {
			// The return matters as much as the call: going on to the base class would deliver the
			// command a second time.
			MessageReceived(message);
			return;
		}
	}
	QVWindow::DispatchMessage(message, handler);
}


// Brings the menus in line with the selection just before one opens. The item lists are walked
// only when the count differs from fSelectionCount, which _SelectionChanged shares. With two
// objects selected, the single-object items go off while the object and multi-object items go on.
void
QVAppDocumentWindow::MenusBeginning()
{
	QVEventManager* manager = EventManager();
	const int32 count = manager != nullptr ? manager->CountSelectedObjects() : 0;
	if (count != fSelectionCount) {
		for (int32 i = 0; i < fSingleObjectItems.CountItems(); i++)
			fSingleObjectItems.ItemAt(i)->SetEnabled(count == 1);
		for (int32 i = 0; i < fObjectItems.CountItems(); i++)
			fObjectItems.ItemAt(i)->SetEnabled(count >= 1);
		for (int32 i = 0; i < fMultiObjectItems.CountItems(); i++)
			fMultiObjectItems.ItemAt(i)->SetEnabled(count >= 2);
		fSelectionCount = count;
	}
	if (QVAppDispatcher* dispatcher
			= dynamic_cast<QVAppDispatcher*>(qv_dispatcher)) {
		for (const PanelItem& panel : fPanelItems)
			panel.item->SetMarked(!dispatcher->IsPanelHidden(panel.what));
	}
	_ViewModeMarks();
	UpdateUndoMenus();
	// Nothing sends the layer menu's refresh: the marks follow the current
	// layer each time a menu opens.
	UpdateLayerMenu();
	UpdateObjectMenu(count == 1 && manager != nullptr
		? manager->FirstSelectedObject() : nullptr);
}


// Moves the mark when the document's preview mode was changed by something other than this
// window's menu. Marking one item is enough, since a menu in radio mode clears the others. A mode
// other than 1 or 2 marks the first item, but is remembered as it is, so it is not handled again
// until it changes.
void
QVAppDocumentWindow::_ViewModeMarks()
{
	QVLayerDocument* document = LayerDocument();
	const int32 mode = document != nullptr ? document->PreviewMode() : 0;
	if (fViewModeMenu == nullptr || mode == fViewMode)
		return;
	fViewMode = mode;
	fViewModeMenu->ItemAt(mode == 1 || mode == 2 ? mode : 0)->SetMarked(true);
}


// Does the work of MenusBeginning for the selection at once and passes the count on to the
// dispatcher in a new 'qvsn'. The notice and the Object menu's marks are not tied to a changed
// count, because selecting another single object leaves the count at 1 while the object differs.
void
QVAppDocumentWindow::_SelectionChanged(BMessage* message)
{
	QVEventManager* manager = EventManager();
	const int32 count = manager != nullptr ? manager->CountSelectedObjects() : 0;
	if (count != fSelectionCount) {
		for (int32 i = 0; i < fSingleObjectItems.CountItems(); i++)
			fSingleObjectItems.ItemAt(i)->SetEnabled(count == 1);
		for (int32 i = 0; i < fObjectItems.CountItems(); i++)
			fObjectItems.ItemAt(i)->SetEnabled(count >= 1);
		for (int32 i = 0; i < fMultiObjectItems.CountItems(); i++)
			fMultiObjectItems.ItemAt(i)->SetEnabled(count >= 2);
		fSelectionCount = count;
	}
	_ViewModeMarks();
	if (BLooper* dispatcher = dynamic_cast<BLooper*>(qv_dispatcher)) {
		BMessage notice('qvsn');
		notice.AddInt32("Count", count);
		dispatcher->PostMessage(&notice);
	}
	UpdateObjectMenu(count == 1 && manager != nullptr
		? manager->FirstSelectedObject() : nullptr);
	(void)message;
}


// Makes the whole canvas the selected area; the argument is not used. The old selection is
// measured before it is erased, and all changes are made between BeginInvalidate and
// EndInvalidate.
void
QVAppDocumentWindow::_Select(bool)
{
	QVLayerDocument* document = LayerDocument();
	QVViewerLayer* viewer = document->ViewerLayer();
	const QVRect<int32> canvas = document->Frame();
	QVRect<int32> area = canvas;
	const QVRect<int32> old = mask_rect(viewer->GetSelection());
	viewer->BeginInvalidate();
	if (valid(old)) {
		viewer->EraseSelection();
		// The area to redraw is the union of the old selection and the canvas, because a mask can
		// reach outside it. With a canvas from 0 to 99 and an old selection from -10 to 49, it
		// runs from -10 to 99.
		area = QVRect<int32>(std::min(old.left, canvas.left),
			std::min(old.top, canvas.top), std::max(old.right, canvas.right),
			std::max(old.bottom, canvas.bottom));
	}
	if (QVBitmap* shape = viewer->CreateRectangleSelection(canvas)) {
		viewer->AddSelection(shape);
		// The shape made by CreateRectangleSelection is owned here and freed once it has been
		// added.
		delete shape;
	}
	viewer->InvalidateSelection(area, false, nullptr);
	viewer->EndInvalidate();
}


// The old bounds must be taken before EraseSelection, as they are what has to be redrawn
// afterwards. With no selection the method returns before starting an invalidation.
void
QVAppDocumentWindow::_DeselectArea()
{
	QVViewerLayer* viewer = LayerDocument()->ViewerLayer();
	const QVRect<int32> old = mask_rect(viewer->GetSelection());
	if (!valid(old))
		return;
	viewer->BeginInvalidate();
	viewer->EraseSelection();
	viewer->InvalidateLayer(old, false, nullptr);
	viewer->EndInvalidate();
}


// Takes a scale factor and picks the matching row of the zoom pop-up, then invokes the pop-up so
// that the change goes through that control. A factor without a matching row changes nothing.
void
QVAppDocumentWindow::_Zoom(double scale)
{
	// The row whose scale matches.
	for (int32 row = 0; row < kZoomSettingCount; row++) {
		const double level = zoom_settings[row].level;
		// Levels count steps away from 1: level 3 is 1 + 3 = 4 times, and level -3 is 1 / (1 + 3)
		// = 0.25. The comparison allows 0.01 for rounding.
		const double rowScale = level >= 0 ? 1 + level : 1 / (1 - level);
		if (fabs(rowScale - scale) < 0.01) {
			fZoom->SetCurrentSelection(row);
			fZoom->Invoke(nullptr);
			return;
		}
	}
}


void
QVAppDocumentWindow::_ZoomToFit()
{
	// The largest level whose canvas fits the view.
	const QVRect<int32> canvas = LayerDocument()->Frame();
	const BRect bounds = fView->Bounds();
	// Canvas edges are inclusive pixels, so 0 to 639 is 640 wide; a BRect's Width() is likewise
	// one less than its pixel count. A canvas of 640 by 480 in a view of 1300 by 1000 fits at 2
	// times, 1280 by 960, but not at 3.
	const double width = double(canvas.right) - canvas.left + 1;
	const double height = double(canvas.bottom) - canvas.top + 1;
	int32 chosen = 0;
	for (int32 row = 0; row < kZoomSettingCount; row++) {
		const double level = zoom_settings[row].level;
		const double scale = level >= 0 ? 1 + level : 1 / (1 - level);
		// The last fitting row wins, so the choice depends on the table running from small to
		// large. If nothing fits, row 0 stays chosen.
		if (width * scale <= bounds.Width() + 1
			&& height * scale <= bounds.Height() + 1)
			chosen = row;
	}
	fZoom->SetCurrentSelection(chosen);
	fZoom->Invoke(nullptr);
}


// Collects the windows of all the dispatcher's documents, slot by slot, and gives each a frame by
// its place in that list. A gap of 8 is left at the sides and 32 at the top.
void
QVAppDocumentWindow::_Arrange(uint32 code)
{
	QVAppDispatcher* dispatcher = dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
	if (dispatcher == nullptr)
		return;
	std::vector<QVAppDocumentWindow*> windows;
	QVList<QVDocument*>* documents = dispatcher->Documents();
	for (int32 i = 0; i < documents->CountItems(); i++) {
		QVLayerDocument* document
			= dynamic_cast<QVLayerDocument*>(documents->ItemAt(i));
		for (int32 slot = 0; document != nullptr
				&& slot < QVLayerDocument::kViewerCount; slot++) {
			if (QVAppDocumentWindow* window = dynamic_cast<QVAppDocumentWindow*>(
					document->ViewerAt(slot)))
				windows.push_back(window);
		}
	}
	if (windows.empty())
		return;
	QVScreen screen;
	const QVRect<int32> area = screen.Frame();
	const int32 count = int32(windows.size());
	for (int32 i = 0; i < count; i++) {
		BRect frame;
		if (code == 'WnSt') {
			// Each window starts 24 further right and down, and its far corner moves by the same
			// 24, so all have one size. With three windows the first starts at 8, 32 and the last
			// at 56, 80.
			frame = BRect(8 + 24 * i, 32 + 24 * i, area.right - 8 - 24 * (count - 1 - i),
				area.bottom - 8 - 24 * (count - 1 - i));
		} else if (code == 'WnTh') {
			// Each row gives up 8 for the gap below it. With a screen bottom of 832 and two
			// windows, a row is 400 high and the frames run from 32 to 424 and from 432 to 824.
			const float height = float(area.bottom - 32) / count;
			frame = BRect(8, 32 + height * i, area.right - 8,
				32 + height * (i + 1) - 8);
		} else {
			const float width = float(area.right - 8) / count;
			frame = BRect(8 + width * i, 32, 8 + width * (i + 1) - 8,
				area.bottom - 8);
		}
		QVAppDocumentWindow* window = windows[size_t(i)];
		// This window is already locked while it handles a message. Another one is waited for at
		// most 100000 microseconds, so two windows arranging at the same time cannot block each
		// other for good; a window that stays busy keeps its place.
		if (window == this || window->LockWithTimeout(100000) == B_OK) {
			window->MoveTo(frame.LeftTop());
			window->ResizeTo(frame.Width(), frame.Height());
			if (window != this)
				window->Unlock();
		}
	}
}


// Handles the composite items of layer and object and the object's Lock item. The mode is the
// position of the chosen item in its menu, so the order built by composite_menu must stay the
// order of the modes.
void
QVAppDocumentWindow::_Composite(BMessage* message)
{
	void* source = nullptr;
	if (message->FindPointer("source", &source) != B_OK)
		return;
	QVLayerDocument* document = LayerDocument();
	QVEventManager* manager = EventManager();
	if (message->what == 'LCmp') {
		QVUserLayer* layer = manager != nullptr ? manager->CurrentLayer() : nullptr;
		const int32 mode = fLayerCompositeMenu != nullptr
			? fLayerCompositeMenu->IndexOf(static_cast<BMenuItem*>(source)) : -1;
		document->ViewerLayer()->SetCompositeMethod(layer, mode);
		return;
	}
	QVObjectLayer* object = manager != nullptr ? manager->FirstSelectedObject()
		: nullptr;
	if (object == nullptr)
		return;
	if (message->what == 'Olok') {
		if (fObjectLockItem == nullptr || source != fObjectLockItem)
			return;
		// The mark stands for the object's lock state, which UpdateObjectMenu keeps current, and
		// decides the direction of the toggle.
		const bool locked = fObjectLockItem->IsMarked();
		document->SendMessage(object, locked ? 'oULC' : 'oLOC');
		fObjectLockItem->SetMarked(!locked);
		char name[256];
		snprintf(name, sizeof(name), "%s %s", locked ? "Unlock" : "Lock",
			object->Name() != nullptr ? object->Name() : "Unnamed");
		// The undo item gets the opposite message first and the one just sent second: after a lock
		// these are 'oULC' and 'oLOC'.
		document->ViewerLayer()->AddUndoItem(new QVUndoLayerMessage(object,
			QVMessage(locked ? 'oLOC' : 'oULC'),
			QVMessage(locked ? 'oULC' : 'oLOC'), name), true);
		return;
	}
	const int32 mode = fObjectCompositeMenu != nullptr
		? fObjectCompositeMenu->IndexOf(static_cast<BMenuItem*>(source)) : -1;
	document->ViewerLayer()->SetCompositeMethod(object, mode);
}


// Keeps the marks of the Color Mode menu by hand, as it is not in radio mode. The palette in use
// is read first, because its item has to lose its mark once another is chosen.
void
QVAppDocumentWindow::_ColorMode(BMessage* message)
{
	QVViewerLayer* viewer = LayerDocument()->ViewerLayer();
	if (fColorModeMenu == nullptr || fRgbItem == nullptr
		|| fDitheringItem == nullptr)
		return;
	const int32 palette = viewer->Get8BitDisplayMode(ViewID());
	auto paletteItem = [this](int32 index) {
		// The palettes follow the RGB item and a separator, so palette 0 is item 2 and palette 3
		// is item 5. The index -1 of full colour has no palette item and gives null.
		return index >= 0 ? fColorModeMenu->ItemAt(index + 2) : nullptr;
	};
	if (message->what == 'Vrgb') {
		if (fRgbItem->IsMarked())
			return;
		fRgbItem->SetMarked(true);
		if (BMenuItem* item = paletteItem(palette))
			item->SetMarked(false);
		// The Dithering item is disabled but keeps its mark, so a palette picked later is set with
		// the same dithering choice.
		fDitheringItem->SetEnabled(false);
		viewer->Set8BitDisplayMode(ViewID(), -1, false);
	} else if (message->what == 'VPal') {
		int32 map = 0;
		message->FindInt32("cmap", &map);
		if (map == palette)
			return;
		if (BMenuItem* item = paletteItem(palette))
			item->SetMarked(false);
		BMenuItem* chosen = map >= 0 && map < 4 ? paletteItem(map) : nullptr;
		if (chosen != nullptr) {
			chosen->SetMarked(true);
			viewer->Set8BitDisplayMode(ViewID(), map,
				fDitheringItem->IsMarked());
			fRgbItem->SetMarked(false);
		}
		fDitheringItem->SetEnabled(true);
	} else {
		const bool dither = !fDitheringItem->IsMarked();
		fDitheringItem->SetMarked(dither);
		viewer->Set8BitDisplayMode(ViewID(), palette, dither);
	}
	if (fView != nullptr)
		fView->UpdateBitmap(QVRect<int32>(1, 1, -1, -1));
}
