#include "QVRasterIOWin.h"

#include <pthread.h>
#include <stdio.h>

#include "AppDefs.h"
#include "Entry.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "Path.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "QVExportGadgets.h"
#include "QVDocument.h"
#include "QVExportPages.h"
#include "QVLayerDocument.h"
#include "QVProgressBar.h"
#include "QVRasterIOView.h"
#include "QVStatusText.h"

namespace {

// Posted by the export thread: a progress change, and the end.
const uint32 kProgress = 'Xprg';
const uint32 kExportDone = 'Xend';

QVLayerDocument*
layer_document(QVDocument* doc)
{
	return dynamic_cast<QVLayerDocument*>(doc);
}

}	// namespace


QVRasterIOWin::QVRasterIOWin(QVRasterStillIO* handler, const char* name,
	QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
	bool htmlAllowed)
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32),
		title != nullptr ? title : "Vellumix Export", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0x62, B_CURRENT_WORKSPACE),
	fCancel(false),
	fStill(handler)
{
	_Init(name, doc, viewer, params, htmlAllowed);
}


QVRasterIOWin::QVRasterIOWin(QVRasterAnimIO* handler, const char* name,
	QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
	bool htmlAllowed)
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32),
		title != nullptr ? title : "Vellumix Anim Export",
		B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0x62, B_CURRENT_WORKSPACE),
	fCancel(false),
	fAnim(handler)
{
	_Init(name, doc, viewer, params, htmlAllowed);
}


void
QVRasterIOWin::_Init(const char* name, QVDocument* doc, int32 viewer,
	QVMessage* params, bool htmlAllowed)
{
	fName = name != nullptr ? name : "";
	fDocument = doc;
	fViewer = viewer;
	fParams = params;
	fHtmlAllowed = htmlAllowed;
	if (QVLayerDocument* owner = layer_document(doc))
		owner->AddDependentWindow(this);
}


QVRasterIOWin::~QVRasterIOWin()
{
	// The export thread never waits for the window, so it ends soon after
	// its cancel flag is set.
	fCancel = true;
	if (fThread.joinable())
		fThread.join();
	if (QVLayerDocument* owner = layer_document(fDocument))
		owner->RemoveDependentWindow(this);
	delete fSavePanel;
	delete fExportParams;
	delete fParams;
}


QVRasterIO*
QVRasterIOWin::GetGuiInfo() const
{
	return fView != nullptr ? fView->GetGuiInfo() : nullptr;
}


const char*
QVRasterIOWin::StatusText() const
{
	return fStatus != nullptr ? fStatus->Label() : nullptr;
}


bool
QVRasterIOWin::CreateInterface(int32 flags)
{
	if ((fStill == nullptr && fAnim == nullptr) || fDocument == nullptr
		|| fViewer < 0)
		return false;
	fFlags = flags;

	fView = new QVRasterIOView(fStill, fAnim, fName.c_str(), fDocument,
		fViewer, fParams, fHtmlAllowed, this);
	if (!fView->CreateInterface(flags)) {
		delete fView;
		fView = nullptr;
		return false;
	}

	fOuter = new QVControl(nullptr, 0);
	fOuter->SetOrientation(1);
	fOuter->SetSpace(4);
	fOuter->SetBorder(QVRect<int32>(6, 6, 6, 6));
	QVControl* top = new QVControl(nullptr, 0);
	top->AddChild(fView, nullptr);
	fOuter->AddChild(top, nullptr);

	QVControl* bottom = new QVControl(nullptr, 0);
	bottom->SetOrientation(1);
	bottom->SetSpace(4);
	fProgressBar = new QVProgressBar(nullptr, 0);
	fProgressBar->Hide(true);
	bottom->AddChild(fProgressBar, nullptr);
	fStatus = new QVStatusText(nullptr, 0);
	fStatus->SetLabel("", false);
	bottom->AddChild(fStatus, nullptr);
	QVControl* buttons = new QVControl(nullptr, 0);
	buttons->SetSpace(4);
	QVControl* left = new QVControl(nullptr, 0);
	fUpdate = new QVButton(nullptr, 0);
	fUpdate->SetLabel("Update Rasters", false);
	fUpdate->SetMessage('updt');
	fUpdate->SetTarget(this, nullptr);
	left->AddChild(fUpdate, nullptr);
	buttons->AddChild(left, nullptr);
	buttons->AddChild(new QVControl(nullptr, 0), nullptr);
	QVControl* right = new QVControl(nullptr, 0);
	right->SetSpace(4);
	QVButton* cancel = new QVButton(nullptr, 0);
	cancel->SetLabel("Cancel", false);
	cancel->SetMessage('cncl');
	cancel->SetTarget(this, nullptr);
	right->AddChild(cancel, nullptr);
	fSave = new QVButton(nullptr, 0);
	fSave->SetLabel("Save As\xE2\x80\xA6", false);
	fSave->SetMessage('brow');
	fSave->SetTarget(this, nullptr);
	fSave->MakeDefault(true);
	right->AddChild(fSave, nullptr);
	buttons->AddChild(right, nullptr);
	bottom->AddChild(buttons, nullptr);
	fOuter->AddChild(bottom, nullptr);

	QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 320, 200),
		"Vellumix -- Gif Export");
	container->SetContent(fOuter);
	AddChild(container);

	fView->AttachedToWindow();
	QVExportGadgets::CenterOnScreen(this);
	Show();

	if (Lock()) {
		fView->SettingChanged(false);
		if (fView->Has24to8View())
			fView->Update24to8(1);
		if (fView->LiveUpdateSize())
			fView->UpdateSize();
		Unlock();
	}
	return true;
}


void
QVRasterIOWin::MessageReceived(BMessage* message)
{
	if (fView != nullptr && fView->ProcessMessage(message))
		return;
	switch (message->what) {
		case B_CANCEL:
			break;
		case 'brow':
		{
			QVRasterIO* io = GetGuiInfo();
			if (fSavePanel == nullptr) {
				fSavePanel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0,
					false, nullptr, nullptr, true, true);
			}
			BMessage reply('rply');
			fSavePanel->SetMessage(&reply);
			if (io != nullptr && io->LastFolder().length > 0)
				fSavePanel->SetPanelDirectory(io->LastFolder().data);
			if (io != nullptr && io->LastFileName().length > 0)
				fSavePanel->SetSaveText(io->LastFileName().data);
			fSavePanel->SetTarget(BMessenger(this));
			fSavePanel->Show();
			break;
		}
		case 'cncl':
			if (fExporting) {
				SetProgress(-1, "Cancelling\xE2\x80\xA6");
				fCancel = true;
			} else {
				if (GetGuiInfo() != nullptr)
					GetGuiInfo()->ShowExportFinished();
				Quit();
			}
			break;
		case 'rply':
		{
			const char* name = nullptr;
			entry_ref directory;
			if (message->FindString("name", &name) == B_OK
				&& message->FindRef("directory", &directory) == B_OK
				&& fView != nullptr) {
				BPath folder(&directory);
				std::string path = folder.Path() != nullptr ? folder.Path() : "";
				QVRasterIO* io = GetGuiInfo();
				if (io != nullptr) {
					io->LastFolder().use(path.c_str());
					io->LastFileName().use(name);
				}
				if (path.empty() || path.back() != '/')
					path += '/';
				fView->SetFilename((path + name).c_str());
			}
			PostMessage('save');
			break;
		}
		case 'save':
			_StartExport();
			break;
		case kProgress:
		{
			int32 step = -1;
			int32 total = -1;
			int32 show = 0;
			const char* text = nullptr;
			message->FindInt32("step", &step);
			message->FindInt32("total", &total);
			message->FindInt32("show", &show);
			message->FindString("text", &text);
			_ApplyProgress(step, text, total, show);
			break;
		}
		case kExportDone:
		{
			bool written = false;
			message->FindBool("written", &written);
			_ExportDone(written);
			break;
		}
		default:
			QVWindow::MessageReceived(message);
			break;
	}
}


bool
QVRasterIOWin::QuitRequested()
{
	if (fView != nullptr)
		fView->PrepareQuit();
	delete fSavePanel;
	fSavePanel = nullptr;
	QVWindow::QuitRequested();
	PostMessage('cncl');
	return false;
}


void
QVRasterIOWin::_StartExport()
{
	if (fExporting || fView == nullptr)
		return;
	fCancel = false;
	SetProgress(-1, "Exporting\xE2\x80\xA6");
	fView->SettingChanged(true);
	fView->UpdateInfo();
	if (fUpdate != nullptr)
		fUpdate->SetEnabled(false, true);
	if (fSave != nullptr)
		fSave->SetEnabled(false, true);
	// What the thread works on is taken now: the view stays disabled while
	// it runs, so nothing of it changes meanwhile.
	delete fExportParams;
	fExportParams = new QVMessage(*fView->Info());
	fExportPath = fView->Filename();
	fExportHtml = fView->DoHtml();
	if (fThread.joinable())
		fThread.join();
	fExporting = true;
	QVMessage* params = new QVMessage(*fExportParams);
	fThread = std::thread(&QVRasterIOWin::_ExportThread, this, fExportPath,
		params);
}


void
QVRasterIOWin::_ExportThread(std::string path, QVMessage* params)
{
	pthread_setname_np(pthread_self(), "gif_exporter");
	bool written = false;
	if (fStill != nullptr) {
		written = fStill->Write(path.c_str(), nullptr, fDocument, fViewer,
			params, this);
	} else if (fAnim != nullptr) {
		int32 first = 0;
		int32 last = 0;
		params->FindInt32("ra_1stframe", &first);
		params->FindInt32("ra_lastframe", &last);
		QVRasterList* frames = fView->RasterList();
		written = fAnim->Write(path.c_str(),
			frames->CountItems() > 0 ? frames : nullptr, fDocument, fViewer,
			first, last, params, this);
	}
	delete params;
	BMessage done(kExportDone);
	done.AddBool("written", written);
	PostMessage(&done);
}


void
QVRasterIOWin::_ExportDone(bool written)
{
	if (fThread.joinable())
		fThread.join();
	fExporting = false;
	QVRasterIO* io = fStill != nullptr ? static_cast<QVRasterIO*>(fStill)
		: fAnim;
	if (!fCancel && !written) {
		// A failed write is shown; the window stays open for another try,
		// and neither the page nor the parameters are written.
		std::string text = "The image could not be written to "
			+ fExportPath + ".";
		HideProgress();
		SetProgress(-1, text.c_str());
		fView->SetEnabled(true, true);
		if (fUpdate != nullptr)
			fUpdate->SetEnabled(true, true);
		if (fSave != nullptr)
			fSave->SetEnabled(true, true);
		return;
	}
	if (!fCancel) {
		if (fExportHtml)
			GenerateHtml(fExportPath.c_str());
		*io->DefaultParams() = *fExportParams;
		fDocument->SetExportMessage(io->MenuName(), fExportParams);
	}
	io->ShowExportFinished();
	Quit();
}


bool
QVRasterIOWin::GenerateHtml(const char* imagePath)
{
	SetProgress(-1, "Generating HTML\xE2\x80\xA6");
	int32 background = 0;
	if (fView != nullptr)
		fView->Info()->FindInt32("ra_back_col", &background);
	const QVRect<int32> canvas = fView != nullptr ? fView->CanvasFrame()
		: QVRect<int32>(0, 0, -1, -1);
	return QVExportPages::WriteStillPage(imagePath,
		canvas.right - canvas.left + 1, canvas.bottom - canvas.top + 1,
		uint32(background));
}


void
QVRasterIOWin::_ApplyProgress(int32 step, const char* text, int32 total,
	int32 show)
{
	if (fProgressBar == nullptr || fStatus == nullptr)
		return;
	if (total >= 0) {
		fProgressBar->SetMaxValue(float(total));
		fProgressBar->SetValue(0);
	}
	if (show > 0 && fProgressBar->IsHidden()) {
		fProgressBar->Hide(false);
		_Relayout();
	} else if (show < 0 && !fProgressBar->IsHidden()) {
		fProgressBar->Hide(true);
		_Relayout();
	}
	if (step >= 0)
		fProgressBar->SetValue(float(step));
	if (text != nullptr)
		fStatus->SetLabel(text, true);
}


void
QVRasterIOWin::_Relayout()
{
	if (fOuter != nullptr && fOuter->Container() != nullptr)
		fOuter->Container()->ResetLayout(nullptr, true);
}


void
QVRasterIOWin::_Post(int32 step, const char* text, int32 total, int32 show)
{
	// In the window's thread (a size estimate) the change is made at once;
	// from the export thread it travels as a message.
	if (find_thread(nullptr) == Thread() || Thread() < 0) {
		_ApplyProgress(step, text, total, show);
		return;
	}
	BMessage message(kProgress);
	message.AddInt32("step", step);
	message.AddInt32("total", total);
	message.AddInt32("show", show);
	if (text != nullptr)
		message.AddString("text", text);
	PostMessage(&message);
}


void
QVRasterIOWin::StartProgress(int32 total)
{
	_Post(-1, "Starting\xE2\x80\xA6", total, 1);
}


void
QVRasterIOWin::SetProgress(int32 step, const char* text)
{
	_Post(step, text, -1, 0);
}


void
QVRasterIOWin::TerminateProgress()
{
	_Post(-1, "Ending\xE2\x80\xA6", -1, 0);
}


void
QVRasterIOWin::HideProgress()
{
	_Post(0, "", 1, -1);
}


bool
QVRasterIOWin::CancelRequested()
{
	return fCancel;
}
