// The document with its layer tree: construction, naming, views, canvas
// frame, background and the routing of the tree's notices.
#include "QVLayerDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Message.h"
#include "QVAlert.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVEventManager.h"
#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVPrefSetting.h"
#include "QVScreen.h"
#include "QVUndoManager.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

// _InitFields takes the current value and moves it on, and SetName uses the number taken for
// untitled documents.
int32 QVLayerDocument::sCreateID = 1;

namespace {

// Targets for _RouteToPanel, where the filler panel is the default branch.
enum {
	kLayerPanel,
	kObjectPanel,
	kFillerPanel
};

// The copy comes from malloc and must go back through free, as SetName, SetPath and the destructor
// do. Null comes back for null text and when memory runs out.
char*
copy_string(const char* text)
{
	if (text == nullptr)
		return nullptr;
	size_t length = strlen(text) + 1;
	char* copy = static_cast<char*>(malloc(length));
	if (copy != nullptr)
		memcpy(copy, text, length);
	return copy;
}

// A stored value other than 1 or 2, such as 3, counts as 0, as do missing preferences.
int32
preview_from_preferences()
{
	if (qv_pref_settings == nullptr)
		return 0;
	int32 view = int32(qv_pref_settings->PrefView());
	return view == 1 || view == 2 ? view : 0;
}

void
post_to_dispatcher(QVMessage* message)
{
	if (qv_dispatcher != nullptr)
		qv_dispatcher->PostMessage(message);
}

} // namespace


// Must run before anything else in a constructor: SetName frees the old fName, and the loops over
// the views test each slot for null.
void
QVLayerDocument::_InitFields()
{
	fViewerLayer = nullptr;
	for (QVDocumentWindow*& window : fViewer)
		window = nullptr;
	fName = nullptr;
	fPath = nullptr;
	fCreateID = sCreateID++;
	fCloseAfterSave = false;
	fPageSettings = nullptr;
	fPreviewMode = 0;
	fUndoGroupLocked = false;
}


QVLayerDocument::QVLayerDocument(const char* name, QVRect<int32> frame,
	qv_color background)
{
	_InitFields();
	SetCanvasFrame(frame);
	fViewerLayer = new QVViewerLayer(this, fUniqueID, name);
	SetName(name);
	// The base version is called on purpose. The override in this class would also send a notice
	// and mark the brand-new document as modified.
	QVDocument::SetBackgroundColor(background);

	char layerName[64];
	snprintf(layerName, sizeof(layerName), "Layer %d", int(GetLayerID()));

	// Redraw is held off while the first layer goes into the tree, and the envelope manager is
	// told of the layer once it is in place.
	EnvelopManager()->SetAcceptRedraw(false, true);
	QVUserLayer* layer = new QVUserLayer(int32(GetUniqueID()), layerName);
	fViewerLayer->AddChild(layer, true);
	EnvelopManager()->SetAcceptRedraw(true, false);
	EnvelopManager()->ObjectAdded(uint32(fViewerLayer->ChildAt(0)->ID()));

	// The layer has to exist by now, because CreateViewer picks the layer that the new window will
	// edit.
	CreateViewer(true);
	fPreviewMode = preview_from_preferences();
}


// Works in two passes: all views are told to prepare before the first one is closed. The layer
// tree is deleted after the windows that show it have quit.
QVLayerDocument::~QVLayerDocument()
{
	for (QVDocumentWindow* window : fViewer) {
		if (window != nullptr && window->Lock()) {
			window->PrepareToQuit(true);
			window->Unlock();
		}
	}
	_QuitDependentWindows();
	for (QVDocumentWindow*& window : fViewer) {
		if (window == nullptr || !window->Lock())
			continue;
		// DeleteViewer skips its questions for a window with this flag, so closing cannot be held
		// up by the user at this point.
		window->SetForceClose(true);
		window->QuitRequested();
		// No Unlock follows Quit, here or in DeleteViewer; the window must not be used after it.
		window->Quit();
		window = nullptr;
	}
	QVMessage menu('wMen');
	post_to_dispatcher(&menu);

	free(fName);
	free(fPath);
	delete fViewerLayer;
	delete fPageSettings;
}


// The old name is freed before the new one is copied, so the caller must not pass the pointer that
// Name() returned.
void
QVLayerDocument::SetName(const char* name)
{
	free(fName);
	if (name != nullptr) {
		fName = copy_string(name);
		return;
	}
	char untitled[64];
	snprintf(untitled, sizeof(untitled), "Untitled %d", int(fCreateID));
	fName = copy_string(untitled);
}


// A null path clears the stored one.
void
QVLayerDocument::SetPath(const char* path)
{
	free(fPath);
	fPath = copy_string(path);
}


void
QVLayerDocument::SetFrame(QVRect<int32> frame, int32 kind)
{
	if (!Lock())
		return;
	// The step takes the frame before it is replaced below, so it holds the old one. Undo passes
	// kind 0, which keeps an undo from recording a step of its own.
	if (kind != 0)
		AddUndoItem(new QVUndoSetFrame(int8(kind & 0xff), CanvasFrame()), true);
	SetCanvasFrame(frame);
	for (QVDocumentWindow* window : fViewer) {
		if (window != nullptr)
			window->DocumentFrameChanged();
	}
	QVMessage notice('lUaT');
	MessageReceived(nullptr, &notice);
	Unlock();
}


bool
QVLayerDocument::CreateViewer(bool show)
{
	if (!Lock())
		return false;
	// The number returned is both the viewer's index in the layer tree and its slot in fViewer; a
	// negative one means that no view could be made.
	int32 viewer = fViewerLayer->CreateViewer();
	if (viewer < 0) {
		Unlock();
		return false;
	}

	// The window holds the canvas and its frame, centred on the screen and
	// kept on it. Worked out on 64 bits: a loaded canvas may have any frame.
	const QVRect<int32> canvas = CanvasFrame();
	// A canvas of 0 to 800 by 0 to 600 gives 840 by 680. With a screen frame of 0 to 1919 by 0 to
	// 1079, the window then runs from 539 to 1379 across and from 199 to 879 down.
	int64 width = int64(canvas.right) - canvas.left + 40;
	int64 height = std::max<int64>(int64(canvas.bottom) - canvas.top + 80, 0);
	// Also catches a canvas whose right edge lies left of its left edge, as the width is then
	// small or negative.
	if (width + 1 <= 479)
		width = 479;
	QVScreen screen;
	QVRect<int32> screenFrame = screen.Frame();
	int32 screenWidth = screenFrame.right - screenFrame.left;
	int32 screenHeight = screenFrame.bottom - screenFrame.top;
	const int64 x = (int64(screenWidth) - width) / 2;
	const int64 y = (int64(screenHeight) - height) / 2;
	QVRect<int32> window;
	// Keeps a margin of 8 at the sides and bottom and 32 at the top. A width of 3000 on a screen
	// of 1919 gives x = -540, so the window is cut to run from 8 to 1911.
	window.left = int32(std::max<int64>(x, 8));
	window.top = int32(std::max<int64>(y, 32));
	window.right = int32(std::min<int64>(x + width, screenWidth - 8));
	window.bottom = int32(std::min<int64>(y + height, screenHeight - 8));

	QVDocumentWindow* view = QVDocumentWindow::Make(this, window, viewer);
	fViewer[viewer] = view;
	view->SetBackgroundColor(BackgroundColor());
	if (show)
		view->Show();
	fViewerLayer->SetWindow(view, viewer);
	Unlock();

	// The new view edits the layer the document edits, else its top layer.
	if (QVEventManager* events = view->EventManager()) {
		QVUserLayer* current = fViewerLayer->CurrentUserLayer();
		// The last child counts as the top layer. If it is not a user layer the cast gives null,
		// and the view starts without a current layer.
		if (current == nullptr) {
			current = dynamic_cast<QVUserLayer*>(fViewerLayer->ChildAt(
				fViewerLayer->CountChildren() - 1));
		}
		events->SetCurrentLayer(current);
	}

	QVMessage menu('wMen');
	post_to_dispatcher(&menu);
	return true;
}


// True means that this one view was closed. False with `cancelled` set means that the window stays
// for now; false without it means that closing the document was requested, or that the window
// could not be found or locked. `cancelled` is not cleared here, so the caller must set it to
// false first.
bool
QVLayerDocument::DeleteViewer(QVDocumentWindow* window, bool& cancelled)
{
	if (window == nullptr || !Lock())
		return false;

	if (!window->ForceClose() && CountViewers() == 1) {
		window->PrepareToQuit(true);
		int32 answer;
		if (IsModified()) {
			// The answer is the index of the button: 0 is Don't Save, 1 is Cancel and 2 is Save.
			answer = (new QVAlert("Save changes to the document?",
				"Don't Save", "Cancel", "Save", nullptr, nullptr))->Go();
			if (answer == 0) {
				SetModified(false);
				QVMessage request('vxDd');
				// The document does not delete itself inside its own locked method; it posts its
				// pointer to the dispatcher as a request to close.
				request.AddPointer("document", this);
				post_to_dispatcher(&request);
				Unlock();
				return false;
			}
			if (answer == 1) {
				window->PrepareToQuit(false);
				cancelled = true;
				Unlock();
				return false;
			}
			if (answer == 2) {
				// Set before Save, which may do no more than ask for a file name, so the wish to
				// close is on record when the writing happens later. The window counts as
				// cancelled until then.
				fCloseAfterSave = true;
				Save(false);
				cancelled = true;
				Unlock();
				return false;
			}
		} else {
			answer = (new QVAlert("This is the last view. Close document?",
				"No", "Yes", nullptr, nullptr, nullptr))->Go();
			// The buttons differ from the alert above: 0 is No and keeps the view, 1 is Yes and
			// closes the document.
			if (answer == 0) {
				window->PrepareToQuit(false);
				cancelled = true;
				Unlock();
				return false;
			}
			if (answer == 1) {
				QVMessage request('vxDd');
				request.AddPointer("document", this);
				post_to_dispatcher(&request);
				Unlock();
				return false;
			}
		}
	}

	int32 slot = -1;
	for (int32 i = 0; i < kViewerCount; i++) {
		// The lock taken here is kept until Quit below. A window that is not in a slot, or cannot
		// be locked, leaves the slot at -1 and nothing is closed.
		if (fViewer[i] == window && window->Lock()) {
			slot = i;
			break;
		}
	}
	if (slot < 0) {
		Unlock();
		return false;
	}
	// The slot is emptied before the window is asked to quit, so the loops over the views and
	// CountViewers already pass it by.
	fViewer[slot] = nullptr;
	fViewerLayer->DeleteViewer(slot);
	window->SetForceClose(true);
	window->QuitRequested();
	window->Quit();
	Unlock();

	QVMessage menu('wMen');
	post_to_dispatcher(&menu);
	return true;
}


QVDocumentWindow*
QVLayerDocument::ViewerAt(int32 viewer)
{
	// The lock covers just the reading of the slot; the window itself is returned unlocked.
	if (viewer < 0 || viewer >= kViewerCount || !Lock())
		return nullptr;
	QVDocumentWindow* window = fViewer[viewer];
	Unlock();
	return window;
}


int32
QVLayerDocument::CountViewers()
{
	int32 count = 0;
	for (QVDocumentWindow* window : fViewer)
		count += window != nullptr ? 1 : 0;
	return count;
}


void
QVLayerDocument::InvalidateRect(QVRect<int32> area)
{
	if (!Lock())
		return;
	for (QVDocumentWindow* window : fViewer) {
		if (window != nullptr)
			window->InvalidateRect(area);
	}
	Unlock();
}


void
QVLayerDocument::ClearClicks()
{
	for (QVDocumentWindow* window : fViewer) {
		if (window != nullptr)
			window->ClearClicks();
	}
}


void
QVLayerDocument::SetBackgroundColor(qv_color color)
{
	QVDocument::SetBackgroundColor(color);
	for (QVDocumentWindow* window : fViewer) {
		// A window that cannot be locked is passed over and keeps its previous colour, while the
		// document still takes the new one.
		if (window != nullptr && window->Lock()) {
			window->SetBackgroundColor(color);
			window->Unlock();
		}
	}
	QVMessage notice('lUaT');
	MessageReceived(nullptr, &notice);
	SetModified(true);
}


// False covers a null argument, a tree that could not be locked and a command that was not
// accepted. The modified flag is set after the tree has been unlocked.
bool
QVLayerDocument::SendMessage(QVLayer* target, QVMessage* message)
{
	if (target == nullptr || message == nullptr)
		return false;
	bool ok = false;
	if (fViewerLayer->LockHirarchy()) {
		ok = fViewerLayer->SendMessage(target, message);
		fViewerLayer->UnlockHirarchy();
	}
	if (ok && message->what == 'sOPT')
		SetModified(true);
	return ok;
}


// Sends a bare command without any effect on the modified flag: the state is noted first and put
// back afterwards, so even an 'sOPT' sent this way leaves an unmodified document unmodified.
bool
QVLayerDocument::SendMessage(QVLayer* target, uint32 what)
{
	bool modified = IsModified();
	QVMessage message(what);
	bool ok = SendMessage(target, &message);
	SetModified(modified);
	return ok;
}


// Counts objects at any depth below the root layer. A result of 0 can also mean that the tree
// could not be locked.
int32
QVLayerDocument::CountObjects()
{
	if (!fViewerLayer->LockHirarchy())
		return 0;
	int32 count = 0;
	QVLayer* layer = fViewerLayer;
	while ((layer = layer->IterateHirarchyToNext("QVObjectLayer",
			fViewerLayer)) != nullptr) {
		count++;
	}
	fViewerLayer->UnlockHirarchy();
	return count;
}


QVRaster*
QVLayerDocument::ExportRaster(int32 viewer)
{
	return fViewerLayer->ExportRaster(viewer);
}


// The old frame passed in is ignored; the frame to show is read from the envelope manager.
void
QVLayerDocument::SwitchViewerToFrame(int32)
{
	QVEnvelopManager* manager = EnvelopManager();
	if (manager != nullptr)
		fViewerLayer->SwitchToFrame(manager->CurrentFrame());
}


void
QVLayerDocument::UndoGroupStarting()
{
	// The steps of the group lock the tree and open a batch each; inside
	// this one their invalidations add up, and the views and the layers'
	// caches are brought up to date once, when the group is done. What the
	// steps tell the Animation window waits until the tree is free again:
	// that window locks the tree inside its own lock to show a frame, and
	// the key-frame steps ask it to show one.
	fUndoGroupLocked = fViewerLayer != nullptr
		&& fViewerLayer->LockHirarchy();
	// Without the tree lock the group runs unbatched, and UndoGroupEnded sees the flag and does
	// nothing.
	if (!fUndoGroupLocked)
		return;
	// Kept in a field so that the end of the group releases the very manager that was held here.
	fUndoGroupNotices = fViewerLayer->EnvelopManager();
	if (fUndoGroupNotices != nullptr)
		fUndoGroupNotices->HoldNotices();
	fViewerLayer->BeginInvalidate();
}


// Undoes the start in reverse: the batch closes while the tree is still locked, and the notices
// are released after the unlock, since their receiver may need the tree itself.
void
QVLayerDocument::UndoGroupEnded()
{
	if (!fUndoGroupLocked)
		return;
	fUndoGroupLocked = false;
	fViewerLayer->EndInvalidate();
	fViewerLayer->UnlockHirarchy();
	// The field is cleared before the release, so whatever the notices set off finds no group
	// under way.
	QVEnvelopManager* notices = fUndoGroupNotices;
	fUndoGroupNotices = nullptr;
	if (notices != nullptr)
		notices->ReleaseNotices();
}


// Calls the panel directly under its window lock, so a message built on the caller's stack lives
// long enough. It uses the dispatcher unchecked; MessageReceived has tested it before.
void
QVLayerDocument::_RouteToPanel(int32 panel, QVMessage* message)
{
	QVPanelWindow* window = nullptr;
	switch (panel) {
		case kLayerPanel:
			window = qv_dispatcher->LayerPanel();
			break;
		case kObjectPanel:
			window = qv_dispatcher->ObjectPanel();
			break;
		default:
			window = qv_dispatcher->FillerPanel();
			break;
	}
	if (window == nullptr || !window->Lock())
		return;
	window->MessageReceived(message);
	window->Unlock();
}


void
QVLayerDocument::MessageReceived(QVLayer*, QVMessage* message)
{
	if (qv_dispatcher == nullptr || message == nullptr)
		return;

	// Sorts notices by their code. Some go to one panel unchanged, others are repacked into a
	// smaller message first, and a code not listed is dropped.
	switch (message->what) {
		case 'lBLT': case 'lHID': case 'lLNK': case 'lLOC': case 'lMRG':
		case 'lOPA': case 'lREN': case 'lSHW': case 'lULC': case 'lULK':
		case 'lUTN': case 'lUaT':
			_RouteToPanel(kLayerPanel, message);
			break;

		case 'oADD': case 'oBLT': case 'oHID': case 'oLOC': case 'oMRG':
		case 'oREM': case 'oREN': case 'oSHW': case 'oULC':
			_RouteToPanel(kObjectPanel, message);
			break;

		case 'oOPA':
		{
			// The filler panel gets the bare code without data, while the object panel gets the
			// full notice.
			QVMessage options('oOPA');
			_RouteToPanel(kFillerPanel, &options);
			_RouteToPanel(kObjectPanel, message);
			break;
		}

		case 'oMDI':
		{
			// The filler panel receives every object of the notice, the object panel at most the
			// last one.
			QVMessage modes(3);
			void* pointer = nullptr;
			void* last = nullptr;
			for (int32 i = 0; message->FindPointer("QVObjectLayer", i, &pointer);
					i++) {
				modes.AddPointer("QVObjectLayer", pointer);
				last = pointer;
			}
			_RouteToPanel(kFillerPanel, &modes);
			QVObjectLayer* object = static_cast<QVObjectLayer*>(last);
			// The mask leaves out the three lowest bits: modes 8, 16 and 32 pass, modes 1 and 2 do
			// not.
			if (object != nullptr
				&& (uint32(object->ObjectMode(-1)) & 0xFFF8) != 0) {
				QVMessage selected('oMDI');
				selected.AddPointer("QVObjectLayer", object);
				_RouteToPanel(kObjectPanel, &selected);
			}
			break;
		}

		case 'oPOS':
		{
			void* pointer = nullptr;
			// Runs through to the last object of the notice, and that one alone is reported. If
			// there is none, the pointer goes out as null.
			for (int32 i = 0; message->HasPointer("QVObjectLayer", i); i++)
				message->FindPointer("QVObjectLayer", i, &pointer);
			QVMessage position('oPOS');
			position.AddPointer("QVObjectLayer", pointer);
			_RouteToPanel(kObjectPanel, &position);
			break;
		}

		case 'fTHK':
		{
			// The outgoing code differs from the incoming one in its lower-case letters. A size
			// missing from the notice is left out rather than sent as 0.
			QVMessage sizes('fthk');
			float size = 0;
			if (message->FindFloat("FontSize1", &size))
				sizes.AddFloat("FontSize1", size);
			if (message->FindFloat("FontSize2", &size))
				sizes.AddFloat("FontSize2", size);
			_RouteToPanel(kFillerPanel, &sizes);
			break;
		}

		case 'f3HK':
		{
			QVMessage sizes('f3hk');
			float value = 0;
			for (const char* name : {"_x_env", "_y_env", "_z_env"}) {
				if (message->FindFloat(name, &value))
					sizes.AddFloat(name, value);
			}
			int32 faces = 0;
			if (message->FindInt32("_count_faces", &faces))
				sizes.AddInt32("_count_faces", faces);
			_RouteToPanel(kFillerPanel, &sizes);
			break;
		}

		case 'dBUS':
			if (QVToolBar* bar = qv_dispatcher->ToolBar())
				bar->Start();
			break;

		case 'dBUO':
			if (QVToolBar* bar = qv_dispatcher->ToolBar())
				bar->Stop();
			break;

		default:
			break;
	}
}


const char*
QVUndoSetFrame::Name()
{
	// Any kind other than 1 gets the resize text.
	return fKind == 1 ? "Undo Crop to Selection" : "Undo Resize Canvas";
}


// Swaps the stored frame with the current one, which is why Redo can simply call it again. After a
// resize from 800 to 400 wide the step holds 800; Undo sets 800 and keeps 400, and Redo sets 400
// and keeps 800.
void
QVUndoSetFrame::Undo()
{
	QVUndoManager* manager = GetUndoManager();
	QVLayerDocument* document = manager != nullptr
		? dynamic_cast<QVLayerDocument*>(manager->GetDocument()) : nullptr;
	if (document == nullptr)
		return;
	// Must be read before SetFrame replaces it, or the frame needed for the next swap would be
	// lost.
	QVRect<int32> current = document->Frame();
	document->SetFrame(fOldFrame, 0);
	fOldFrame = current;
}
