// The dispatcher's documents: construction with the tool icon strips, new,
// open, save and close, the file panels, and the quit-time close.
#include "QVAppDispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Entry.h"
#include "AppDefs.h"
#include "FilePanel.h"
#include "Path.h"
#include "QVEnvelopManager.h"
#include "QVAlert.h"
#include "QVAppDocumentWindow.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVStandInPanels.h"
#include "QVToolState.h"
#include "Screen.h"
#include "VellumixGlobals.h"

namespace {

QVRaster*
load_strip(const std::string& folder, const char* name)
{
	const std::string path = folder + "lib/" + name;
	QVRasterFile file(path.c_str(), false);
	return file.DetachRaster();
}

// Whether `larger` is `strip` drawn `scale` times as large, its rows
// unpadded like the strip's.
bool
LargerStripsFit(const QVRaster* larger, const QVRaster* strip, int32 scale)
{
	return larger != nullptr && strip != nullptr && larger->Bits() != nullptr
		&& larger->Width() == strip->Width() * scale
		&& larger->Height() == strip->Height() * scale
		&& larger->BytesPerRow() == larger->Width() * 4;
}


// A platform message with the what code and the items of `message` that
// the document core sends: pointers, strings, booleans and integers, each
// under the platform's type.
BMessage
platform_message(const QVMessage& message)
{
	BMessage copy(message.what);
	char* name = nullptr;
	uint32 type = 0;
	int32 count = 0;
	for (int32 i = 0; message.GetInfo('ANYT', i, &name, &type, &count); i++) {
		for (int32 j = 0; j < count; j++) {
			void* pointer = nullptr;
			const char* text = nullptr;
			bool flag = false;
			int32 number = 0;
			if (message.FindPointer(name, j, &pointer))
				copy.AddPointer(name, pointer);
			else if (message.FindString(name, j, &text))
				copy.AddString(name, text);
			else if (message.FindBool(name, j, &flag))
				copy.AddBool(name, flag);
			else if (message.FindInt32(name, j, &number))
				copy.AddInt32(name, number);
		}
	}
	return copy;
}

} // namespace


QVAppDispatcher::QVAppDispatcher(const char* appFolder)
	:
	BLooper("QVDispatcher", 10, 100),
	fSaveInProgress(false),
	fDocumentCreator(nullptr),
	fToolBar(nullptr),
	fOnIconPool(nullptr),
	fOffIconPool(nullptr),
	fOnLargerPool(nullptr),
	fOffLargerPool(nullptr),
	fOpenPanel(nullptr),
	fSavePanel(nullptr),
	fSaveRequest(nullptr),
	fPanels{},
	fWindowList(new QVList<BWindow*>(nullptr, 16, 0, true)),
	fQuitting(false)
{
	qv_dispatcher = this;
	fPanels[8] = dynamic_cast<BWindow*>(timing_window);

	std::string folder = appFolder != nullptr ? appFolder : "";
	if (!folder.empty() && folder.back() != '/')
		folder += "/";
	fOffIconPool = load_strip(folder, "Vellumix_tool_off.tga");
	fOnIconPool = load_strip(folder, "Vellumix_tool_on.tga");
	if (!StripsLoaded()) {
		char text[512];
		snprintf(text, sizeof(text), "Vellumix Error!\nThe following files are "
			"missing\nor cannot be loaded:\n%s%s\nPlease restore these files "
			"in the lib directory or reinstall Vellumix.",
			fOffIconPool == nullptr ? "--> Vellumix_tool_off.tga\n" : "",
			fOnIconPool == nullptr ? "--> Vellumix_tool_on.tga\n" : "");
		(new QVAlert(text, "Exit", nullptr, nullptr, nullptr, nullptr))->Go();
		return;
	}
	qv_toolstate = new QVToolState();
	qv_toolstate->SetIconStrips(fOffIconPool->Bits(), fOnIconPool->Bits());
	// The strips drawn at the screen's scale where it is 3, else at twice
	// the size, for high-density screens.
	const int32 scale = BScreen().Scale() == 3 ? 3 : 2;
	const std::string larger = "@" + std::to_string(scale) + "x.tga";
	fOffLargerPool = load_strip(folder, ("Vellumix_tool_off" + larger).c_str());
	fOnLargerPool = load_strip(folder, ("Vellumix_tool_on" + larger).c_str());
	if (LargerStripsFit(fOffLargerPool, fOffIconPool, scale)
		&& LargerStripsFit(fOnLargerPool, fOnIconPool, scale))
		qv_toolstate->SetLargerIconStrips(fOffLargerPool->Bits(),
			fOnLargerPool->Bits(), scale);
	if (QVPanelMaker* maker = QVPanelMaker::Current())
		fDocumentCreator = maker->MakeDocumentCreator(this);
	if (fDocumentCreator == nullptr)
		fDocumentCreator = new QVStandInDocumentCreator(this);
	Run();
}


QVAppDispatcher::~QVAppDispatcher()
{
	if (qv_toolstate != nullptr) {
		qv_toolstate->SetIconStrips(nullptr, nullptr);
		qv_toolstate->SetLargerIconStrips(nullptr, nullptr, 1);
	}
	delete fWindowList;
	delete fOnIconPool;
	delete fOffIconPool;
	delete fOnLargerPool;
	delete fOffLargerPool;
	delete fOpenPanel;
	delete fSavePanel;
	if (fDocumentCreator != nullptr) {
		fDocumentCreator->SaveTemplates();
		fDocumentCreator->Dispose();
	}
	Documents()->MakeEmpty();
	if (qv_dispatcher == this)
		qv_dispatcher = nullptr;
}


void
QVAppDispatcher::QuitPanels()
{
	for (int32 index = 0; index < kPanelCount; index++) {
		BWindow* panel = fPanels[index];
		fPanels[index] = nullptr;
		if (panel != nullptr && panel->Lock()) {
			panel->QuitRequested();
			panel->Quit();
		}
	}
	fToolBar = nullptr;
	// Panels still dragging read the list under its lock.
	if (fWindowList->Lock()) {
		fWindowList->MakeEmpty();
		fWindowList->Unlock();
	}
}


void
QVAppDispatcher::PostMessage(QVMessage* message)
{
	if (message == nullptr)
		return;
	BMessage copy = platform_message(*message);
	BLooper::PostMessage(&copy);
}


bool
QVAppDispatcher::HasDocument(const void* document)
{
	if (document == nullptr)
		return false;
	QVList<QVDocument*>* documents = Documents();
	for (int32 i = 0; i < documents->CountItems(); i++) {
		if (static_cast<const void*>(documents->ItemAt(i)) == document)
			return true;
	}
	return false;
}


bool
QVAppDispatcher::HasWindow(const void* window)
{
	if (window == nullptr)
		return false;
	QVList<QVDocument*>* documents = Documents();
	for (int32 i = 0; i < documents->CountItems(); i++) {
		QVLayerDocument* document
			= dynamic_cast<QVLayerDocument*>(documents->ItemAt(i));
		for (int32 v = 0; document != nullptr
				&& v < QVLayerDocument::kViewerCount; v++) {
			if (static_cast<const void*>(document->ViewerAt(v)) == window)
				return true;
		}
	}
	return false;
}


QVLayerDocument*
QVAppDispatcher::_Document(BMessage* message, bool current)
{
	void* pointer = nullptr;
	if (message->FindPointer("document", &pointer) == B_OK)
		return HasDocument(pointer) ? static_cast<QVLayerDocument*>(
			static_cast<QVDocument*>(pointer)) : nullptr;
	if (!current)
		return nullptr;
	QVLayerDocument* document = qv_document.load();
	return HasDocument(document) ? document : nullptr;
}


void
QVAppDispatcher::MessageReceived(BMessage* message)
{
	if (_DocumentsMessage(message) || _PanelMessage(message))
		return;
	BLooper::MessageReceived(message);
}


bool
QVAppDispatcher::_DocumentsMessage(BMessage* message)
{
	// Once the quit has begun no document is added: the quit has already
	// asked about every open one and is closing them.
	const uint32 what = message->what;
	if (fQuitting.load() && (what == 'ShoC' || what == 'vxCd' || what == 'vxRo'
			|| what == 'OpOo'))
		return true;
	switch (what) {
		case 'ShoC':
			if (fDocumentCreator != nullptr)
				fDocumentCreator->ShowDialog(true);
			return true;
		case 'vxCd':
			_NewDocument(message);
			return true;
		case 'OpOo':
			if (fOpenPanel == nullptr) {
				BMessage open('vxRo');
				fOpenPanel = new BFilePanel(B_OPEN_PANEL, nullptr, nullptr, 0,
					false, nullptr, nullptr, true, true);
				fOpenPanel->SetTarget(BMessenger(this));
				fOpenPanel->SetMessage(&open);
			}
			fOpenPanel->Show();
			return true;
		case 'vxRo':
			_OpenFiles(message);
			return true;
		case 'vxSd':
		case 'vxAd':
			if (QVLayerDocument* document = _Document(message, true))
				document->Save(message->what == 'vxAd');
			return true;
		case 'vxOs':
			_ShowSavePanel(message);
			return true;
		case 'vxRs':
			_SaveAnswered(message);
			return true;
		case B_CANCEL:
			_Cancelled(message);
			return true;
		case 'vxDd':
			_CloseDocument(message);
			return true;
		case 'vxCv':
		{
			void* window = nullptr;
			QVLayerDocument* document = _Document(message, false);
			if (document != nullptr
				&& message->FindPointer("documentwindow", &window) == B_OK)
				document->CreateViewer(true);
			return true;
		}
		case 'vxDv':
			_CloseView(message);
			return true;
		case 'wMen':
			// The Window menus come with the document windows.
			return true;
		case 'wSel':
		{
			void* pointer = nullptr;
			if (message->FindPointer("window", &pointer) == B_OK
				&& HasWindow(pointer)) {
				QVDocumentWindow* window
					= static_cast<QVDocumentWindow*>(pointer);
				if (window->Lock()) {
					if (!window->IsShown())
						window->Show();
					window->Unlock();
				}
			}
			return true;
		}
		case 'WnSt':
		case 'WnTh':
		case 'WnTv':
		{
			// The Window menu's Stack, Tile and Tile Vertical come here with
			// the window they were chosen in, which lays out the document
			// windows.
			void* pointer = nullptr;
			if (message->FindPointer("documentwindow", &pointer) != B_OK
				|| !HasWindow(pointer))
				return true;
			if (auto* window = dynamic_cast<QVAppDocumentWindow*>(
					static_cast<QVDocumentWindow*>(pointer)))
				BMessenger(window).SendMessage(message);
			return true;
		}
		case 'Invl':
		{
			QVList<QVDocument*>* documents = Documents();
			for (int32 i = 0; i < documents->CountItems(); i++) {
				QVLayerDocument* document
					= dynamic_cast<QVLayerDocument*>(documents->ItemAt(i));
				for (int32 v = 0; document != nullptr
						&& v < QVLayerDocument::kViewerCount; v++) {
					if (QVDocumentWindow* window = document->ViewerAt(v))
						window->InvalidateRect(QVRect<int32>(1, 1, -1, -1));
				}
			}
			return true;
		}
		default:
			return false;
	}
}


void
QVAppDispatcher::_NewDocument(BMessage* message)
{
	int32 width = 0;
	int32 height = 0;
	const char* name = nullptr;
	if (message->FindInt32("width", &width) != B_OK
		|| message->FindInt32("height", &height) != B_OK
		|| message->FindString("name", &name) != B_OK)
		return;
	qv_color color;
	const void* data = nullptr;
	ssize_t size = 0;
	if (message->FindData("color", 'QVRC', &data, &size) == B_OK
		&& size == ssize_t(sizeof(qv_color)))
		memcpy(&color, data, sizeof(color));
	const QVRect<int32> frame(-(width / 2), -(height / 2),
		width - 1 - (width / 2), height - 1 - (height / 2));
	QVLayerDocument* document = new QVLayerDocument(name, frame, color);
	Documents()->AddItem(document);
}


void
QVAppDispatcher::_OpenFiles(BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, false);
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		QVLayerDocument::Load(path.Path(), ref.name, true);
	}
}


void
QVAppDispatcher::_ShowSavePanel(BMessage* message)
{
	fSaveInProgress.store(true);
	if (fSavePanel == nullptr) {
		fSavePanel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0, false,
			nullptr, nullptr, true, true);
		fSavePanel->SetTarget(BMessenger(this));
	}
	const char* name = nullptr;
	if (message->FindString("docname", &name) == B_OK)
		fSavePanel->SetSaveText(name);
	// A request that replaces one still waiting for the panel drops the
	// close that the earlier one would have done after saving.
	void* document = nullptr;
	message->FindPointer("document", &document);
	if (fSaveRequest != nullptr && fSaveRequest != document
		&& HasDocument(fSaveRequest)) {
		static_cast<QVLayerDocument*>(static_cast<QVDocument*>(fSaveRequest))
			->SetCloseAfterSave(false);
	}
	fSaveRequest = document;
	BMessage answer(*message);
	answer.what = 'vxRs';
	fSavePanel->SetMessage(&answer);
	fSavePanel->Show();
}


void
QVAppDispatcher::_SaveAnswered(BMessage* message)
{
	QVLayerDocument* document = _Document(message, true);
	const char* name = nullptr;
	if (document != nullptr && message->FindString("name", &name) == B_OK) {
		document->SetName(name);
		// The views are titled after the document.
		for (int32 slot = 0; slot < QVLayerDocument::kViewerCount; slot++) {
			QVAppDocumentWindow* window = dynamic_cast<QVAppDocumentWindow*>(
				document->ViewerAt(slot));
			if (window != nullptr && window->LockWithTimeout(500000) == B_OK) {
				window->UpdateTitle();
				window->Unlock();
			}
		}
		entry_ref folder;
		if (message->FindRef("directory", &folder) == B_OK) {
			BPath path(&folder);
			if (path.InitCheck() == B_OK && path.Append(name) == B_OK) {
				document->SetPath(path.Path());
				document->Save(false);
			}
		}
	}
	fSaveRequest = nullptr;
	fSaveInProgress.store(false);
}


void
QVAppDispatcher::_Cancelled(BMessage* message)
{
	void* source = nullptr;
	if (fSavePanel != nullptr
		&& message->FindPointer("source", &source) == B_OK
		&& source == static_cast<void*>(fSavePanel)) {
		// The panel's cancel names no document: the request it answered
		// does.
		QVLayerDocument* document = _Document(message, false);
		if (document == nullptr && HasDocument(fSaveRequest)) {
			document = static_cast<QVLayerDocument*>(
				static_cast<QVDocument*>(fSaveRequest));
		}
		if (document == nullptr)
			document = _Document(message, true);
		if (document != nullptr)
			document->SetCloseAfterSave(false);
		fSaveRequest = nullptr;
		fSaveInProgress.store(false);
	}
}


void
QVAppDispatcher::_StopPlayback()
{
	if (QVTimingPanel* timing = dynamic_cast<QVTimingPanel*>(fPanels[8]))
		timing->UrgentStop();
}


void
QVAppDispatcher::_PrepareViews(QVLayerDocument* document, bool quitting)
{
	for (int32 v = 0; v < QVLayerDocument::kViewerCount; v++) {
		if (QVDocumentWindow* window = document->ViewerAt(v))
			window->PrepareToQuit(quitting);
	}
}


QVAlert*
QVAppDispatcher::_SaveQuestion(QVLayerDocument* document)
{
	_PrepareViews(document, true);
	char text[600];
	snprintf(text, sizeof(text), "Save changes to \"%s\"?",
		document->Name() != nullptr ? document->Name() : "");
	// The question stands over the document it is about, brought to the
	// front: at quit that is not always the window in front.
	QVAppDocumentWindow* view = nullptr;
	for (int32 v = 0; v < QVLayerDocument::kViewerCount && view == nullptr;
			v++) {
		view = dynamic_cast<QVAppDocumentWindow*>(document->ViewerAt(v));
	}
	// A window busy elsewhere is not waited for: the question still comes.
	if (view != nullptr && view->LockWithTimeout(100000) == B_OK) {
		view->Activate(true);
		view->Unlock();
	}
	return new QVAlert(text, "Don't Save", "Cancel", "Save", nullptr, view);
}


int32
QVAppDispatcher::_AskToSave(QVLayerDocument* document)
{
	return _SaveQuestion(document)->Go();
}


void
QVAppDispatcher::_CloseDocument(BMessage* message)
{
	_StopPlayback();
	QVLayerDocument* document = _Document(message, false);
	// The document the quit is asking about is the quit's to close: a close
	// handled while that question waits would ask a second time and take
	// the document from under the answer.
	if (document == nullptr || document == fAskedAtQuit)
		return;
	if (!document->IsModified()) {
		DeleteDocument(document);
		return;
	}
	const int32 answer = _AskToSave(document);
	if (answer == 0) {
		DeleteDocument(document);
	} else if (answer == 2) {
		document->SetCloseAfterSave(true);
		document->Save(false);
	} else {
		_PrepareViews(document, false);
	}
}


void
QVAppDispatcher::_CloseView(BMessage* message)
{
	QVLayerDocument* document = _Document(message, false);
	void* pointer = nullptr;
	if (document == nullptr
		|| message->FindPointer("documentwindow", &pointer) != B_OK
		|| !HasWindow(pointer))
		return;
	bool kept = false;
	document->DeleteViewer(static_cast<QVDocumentWindow*>(pointer), kept);
	if (!kept)
		_NoDocument();
}


void
QVAppDispatcher::_NoDocument()
{
	for (int32 index : {1, 3}) {
		QVStandInPanel* panel = _Panel(index);
		if (panel != nullptr && panel->Lock()) {
			QVMessage notice('noDc');
			panel->QVStandInPanel::MessageReceived(&notice);
			panel->Unlock();
		}
	}
	// The layers and objects panels forget the document at once, under
	// their locks, so that no message they handle later (a click on a row)
	// follows the closed document's layers.
	BWindow* layers = _Panel(1) == nullptr ? fPanels[1] : nullptr;
	if (layers != nullptr && layers->Lock()) {
		BMessage notice('noDc');
		layers->MessageReceived(&notice);
		layers->Unlock();
	}
	QVPanelWindow* objects = ObjectPanel();
	if (_Panel(3) == nullptr && objects != nullptr && objects->Lock()) {
		QVMessage notice('noDc');
		objects->MessageReceived(&notice);
		objects->Unlock();
	}
	BMessage notice('noDc');
	_PostTo(fPanels[2], &notice);
	_PostTo(fPanels[8], &notice);
}


void
QVAppDispatcher::DeleteDocument(QVLayerDocument* document)
{
	_NoDocument();
	QVList<QVDocument*>* documents = Documents();
	const int32 index = documents->IndexOf(document);
	if (index < 0)
		return;
	// The layers and objects panels check the documents their queued
	// messages name against this list with their locks held: the document
	// leaves the list under those locks.
	BWindow* layers = fPanels[1];
	const bool layersLocked = layers != nullptr && layers->Lock();
	QVPanelWindow* objects = ObjectPanel();
	const bool locked = objects != nullptr && objects->Lock();
	documents->RemoveItem(index);
	if (locked)
		objects->Unlock();
	if (layersLocked)
		layers->Unlock();
	if (qv_document.load() == document) {
		qv_document.store(nullptr);
		qv_document_window.store(nullptr);
	}
	delete document;
	if (documents->CountItems() == 0 && !fQuitting.load()
		&& fDocumentCreator != nullptr)
		fDocumentCreator->ShowDialog(false);
}


bool
QVAppDispatcher::EndDocumentOnQuit(QVLayerDocument* document)
{
	_StopPlayback();
	if (!HasDocument(document))
		return true;
	if (!document->IsModified()) {
		DeleteDocument(document);
		return true;
	}
	QVAlert* question = _SaveQuestion(document);
	// The quitting thread holds the dispatcher's lock. It lets it go while
	// the question waits for the user, so that the dispatcher goes on with
	// what the windows tell it meanwhile (the document now in front, its
	// selection) rather than leaving it queued until the answer.
	fAskedAtQuit = document;
	Unlock();
	const int32 answer = question->Go();
	Lock();
	fAskedAtQuit = nullptr;
	// Should the document be gone all the same, a Cancel still stops the
	// quit.
	if (!HasDocument(document))
		return answer != 1;
	if (answer == 0) {
		DeleteDocument(document);
	} else if (answer == 2) {
		document->SetCloseAfterSave(true);
		fSaveInProgress.store(document->Save(false));
	} else {
		// "Cancel", or an alert that could not be answered: the changes
		// are kept and so is the program.
		_PrepareViews(document, false);
		return false;
	}
	return true;
}
