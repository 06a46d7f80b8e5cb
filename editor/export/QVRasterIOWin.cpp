/*
 * Builds the export window, hands the write to a thread and deals with its outcome.
 * CreateInterface has to succeed first, since nothing can be exported without the options view.
 * From there messages drive it: a reply from the save panel posts 'save', _StartExport launches
 * the thread on copied settings, and kExportEnded brings the result to _ExportDone. fExporting
 * decides whether Cancel stops a running export or closes the window, and fCancel tells
 * _ExportDone to drop the result.
 */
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
#include "ShownPath.h"

namespace {

// Null for a null document as well as for one of another kind, so callers test the result instead
// of the document.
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
	QVExportHost(title != nullptr ? title : "Vellumix Export", 0x62),
	fStill(handler)
{
	_Init(name, doc, viewer, params, htmlAllowed);
}


QVRasterIOWin::QVRasterIOWin(QVRasterAnimIO* handler, const char* name,
	QVDocument* doc, int32 viewer, QVMessage* params, const char* title,
	bool htmlAllowed)
	:
	QVExportHost(title != nullptr ? title : "Vellumix Anim Export", 0x62),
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
	// Only layer documents keep a list of dependent windows; the destructor takes the window off
	// it again.
	if (QVLayerDocument* owner = layer_document(doc))
		owner->AddDependentWindow(this);
}


QVRasterIOWin::~QVRasterIOWin()
{
	// The export thread never waits for the window, so it ends soon after
	// its cancel flag is set.
	fCancel = true;
	// Joined before the deletes below, while the members the thread works with still exist.
	// Destroying a std::thread that is still joinable would end the program.
	if (fThread.joinable())
		fThread.join();
	if (QVLayerDocument* owner = layer_document(fDocument))
		owner->RemoveDependentWindow(this);
	delete fExportParams;
	delete fParams;
}


QVRasterIO*
QVRasterIOWin::GetGuiInfo() const
{
	return fView != nullptr ? fView->GetGuiInfo() : nullptr;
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
	// On failure the pointer is cleared too, because the other methods take a non-null fView as a
	// usable view.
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

	// Comes after AddChild, as the options gadget is told here that it is in its window.
	fView->AttachedToWindow();
	QVExportGadgets::CenterOnScreen(this);
	Show();

	// Show starts the window's own message thread, so from here on the gadgets are touched only
	// under the lock.
	if (Lock()) {
		fView->SettingChanged(false);
		// Passes 1, palette changed, so the reduction gadgets are brought in line with the palette
		// the view starts with.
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
	// The view sees each message first and progress handling second; only what both decline
	// reaches the switch.
	if (fView != nullptr && fView->ProcessMessage(message))
		return;
	if (HandleProgress(message))
		return;
	switch (message->what) {
		// Swallowed here, so it does not reach QVWindow.
		case B_CANCEL:
			break;
		case 'brow':
			OpenSavePanel(GetGuiInfo());
			break;
		case 'cncl':
			// During an export this only raises the flag. The window stays until kExportEnded
			// arrives, and _ExportDone then closes it; without an export it closes at once.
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
			std::string path;
			if (fView != nullptr && TakeSaveReply(message, GetGuiInfo(), &path))
				fView->SetFilename(path.c_str());
			// Posted rather than called, so the export starts as a message of its own, after the
			// file name is set.
			PostMessage('save');
			break;
		}
		case 'save':
			_StartExport();
			break;
		case kExportEnded:
		{
			// Starts as false, so an end message without the field counts as a failed write.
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


// Returns false so that closing never destroys the window directly. The posted 'cncl' takes over:
// it quits when idle, and during an export it cancels and lets the window close once the thread
// has ended.
bool
QVRasterIOWin::QuitRequested()
{
	if (fView != nullptr)
		fView->PrepareQuit();
	DeleteSavePanel();
	QVWindow::QuitRequested();
	PostMessage('cncl');
	return false;
}


void
QVRasterIOWin::_StartExport()
{
	// A second 'save' during a running export is ignored, since the thread's path and parameters
	// must not be replaced under it.
	if (fExporting || fView == nullptr)
		return;
	fCancel = false;
	SetProgress(-1, "Exporting\xE2\x80\xA6");
	// Both calls come before Info() is copied below, so whatever they change in it is part of this
	// export.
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
	// A thread left from an earlier try is joined first, because assigning to a joinable
	// std::thread ends the program.
	if (fThread.joinable())
		fThread.join();
	fExporting = true;
	// The thread gets a second copy, since fExportParams stays with the window, which stores it
	// after a successful write.
	QVMessage* params = new QVMessage(*fExportParams);
	fThread = std::thread(&QVRasterIOWin::RunExport, this, fView, fExportPath,
		fDocument, fViewer, params);
}


// Ends in one of three ways: a failed write re-enables the gadgets and keeps the window open, a
// success stores the parameters and quits, and a cancelled export quits without storing anything,
// even if the file was written.
void
QVRasterIOWin::_ExportDone(bool written)
{
	if (fThread.joinable())
		fThread.join();
	fExporting = false;
	QVRasterIO* io = fStill != nullptr ? static_cast<QVRasterIO*>(fStill)
		: fAnim;
	// The flag is tested along with the result so that a cancelled export is not reported as a
	// write error.
	if (!fCancel && !written) {
		// A failed write is shown; the window stays open for another try,
		// and neither the page nor the parameters are written.
		std::string text = "The image could not be written to "
			+ ShownPath(fExportPath) + ".";
		HideProgress();
		SetProgress(-1, text.c_str());
		fView->RestoreEnabled();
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
	// The edges are inclusive, hence the + 1 below: 0 to 319 is 320 pixels wide. Without a view,
	// the -1 edges give a size of 0 by 0.
	const QVRect<int32> canvas = fView != nullptr ? fView->CanvasFrame()
		: QVRect<int32>(0, 0, -1, -1);
	return QVExportPages::WriteStillPage(imagePath,
		canvas.right - canvas.left + 1, canvas.bottom - canvas.top + 1,
		uint32(background));
}
