/*
 * Carries progress from an export handler to the window's gadgets and runs the export itself. The
 * handler calls the progress methods, which funnel into _Post; that applies the change directly in
 * the window's thread or posts it as a message, which HandleProgress unpacks. Both routes end in
 * _ApplyProgress, so the gadgets are changed by the window's own thread while its loop runs.
 * RunExport finishes by posting kExportEnded, and the cancel flag is the state that both threads
 * share.
 */
#include "QVExportHost.h"

#include <pthread.h>

#include "Entry.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "Path.h"
#include "QVContainer.h"
#include "QVRasterIOView.h"
#include "QVProgressBar.h"
#include "QVStatusText.h"

namespace {

// Posted by the export thread: a progress change.
const uint32 kProgress = 'Xprg';

}	// namespace


QVExportHost::QVExportHost(const char* title, uint32 flags)
	:
	QVWindow(QVRect<int32>(0, 0, 32, 32), title, B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, flags, B_CURRENT_WORKSPACE),
	fCancel(false)
{
}


QVExportHost::~QVExportHost()
{
	delete fSavePanel;
}


const char*
QVExportHost::StatusText() const
{
	return fStatus != nullptr ? fStatus->Label() : nullptr;
}


void
QVExportHost::OpenSavePanel(QVRasterIO* io)
{
	// The panel is made once and kept. Message, folder, name and target are set again on each
	// call, since the handler may differ or have remembered a new place.
	if (fSavePanel == nullptr) {
		fSavePanel = new BFilePanel(B_SAVE_PANEL, nullptr, nullptr, 0, false,
			nullptr, nullptr, true, true);
	}
	BMessage reply('rply');
	fSavePanel->SetMessage(&reply);
	if (io != nullptr && io->LastFolder().length > 0)
		fSavePanel->SetPanelDirectory(io->LastFolder().data);
	if (io != nullptr && io->LastFileName().length > 0)
		fSavePanel->SetSaveText(io->LastFileName().data);
	fSavePanel->SetTarget(BMessenger(this));
	fSavePanel->Show();
}


void
QVExportHost::DeleteSavePanel()
{
	delete fSavePanel;
	fSavePanel = nullptr;
}


bool
QVExportHost::TakeSaveReply(BMessage* message, QVRasterIO* io,
	std::string* path)
{
	const char* name = nullptr;
	entry_ref directory;
	if (message->FindString("name", &name) != B_OK
		|| message->FindRef("directory", &directory) != B_OK)
		return false;
	BPath folder(&directory);
	*path = folder.Path() != nullptr ? folder.Path() : "";
	if (io != nullptr) {
		// The folder is remembered before the slash is added below. "/boot/home" and "a.gif" give
		// the path "/boot/home/a.gif", while the handler keeps "/boot/home".
		io->LastFolder().use(path->c_str());
		io->LastFileName().use(name);
	}
	if (path->empty() || path->back() != '/')
		*path += '/';
	*path += name;
	return true;
}


bool
QVExportHost::HandleProgress(BMessage* message)
{
	if (message->what != kProgress)
		return false;
	// These starting values mean "leave as it is", so a field absent from the message changes
	// nothing.
	int32 step = -1;
	int32 total = -1;
	int32 show = 0;
	const char* text = nullptr;
	message->FindInt32("step", &step);
	message->FindInt32("total", &total);
	message->FindInt32("show", &show);
	message->FindString("text", &text);
	_ApplyProgress(step, text, total, show);
	return true;
}


void
QVExportHost::_ApplyProgress(int32 step, const char* text, int32 total,
	int32 show)
{
	if (fProgressBar == nullptr || fStatus == nullptr)
		return;
	// Must come before the step is applied, because a new total also sets the bar back to 0 and
	// would wipe out a step set earlier.
	if (total >= 0) {
		fProgressBar->SetMaxValue(float(total));
		fProgressBar->SetValue(0);
	}
	// A positive value shows the bar, a negative one hides it and 0 leaves it alone. The layout is
	// redone only when the visibility really changes.
	if (show > 0 && fProgressBar->IsHidden()) {
		fProgressBar->Hide(false);
		Relayout();
	} else if (show < 0 && !fProgressBar->IsHidden()) {
		fProgressBar->Hide(true);
		Relayout();
	}
	if (step >= 0)
		fProgressBar->SetValue(float(step));
	if (text != nullptr)
		fStatus->SetLabel(text, true);
}


void
QVExportHost::Relayout()
{
	if (fOuter != nullptr && fOuter->Container() != nullptr)
		fOuter->Container()->ResetLayout(nullptr, true);
}


void
QVExportHost::_Post(int32 step, const char* text, int32 total, int32 show)
{
	// In the window's thread (previews, size estimates) the change is made
	// at once; from the export thread it travels as a message.
	if (find_thread(nullptr) == Thread() || Thread() < 0) {
		// A negative Thread() means that the window's loop is not running, so a posted message
		// would not be handled yet.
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
QVExportHost::StartProgress(int32 total)
{
	_Post(-1, "Starting\xE2\x80\xA6", total, 1);
}


void
QVExportHost::SetProgress(int32 step, const char* text)
{
	_Post(step, text, -1, 0);
}


void
QVExportHost::TerminateProgress()
{
	_Post(-1, "Ending\xE2\x80\xA6", -1, 0);
}


void
QVExportHost::HideProgress()
{
	// Empties the status text and leaves the bar at 0 of 1 as it hides it, so no old reading shows
	// up later.
	_Post(0, "", 1, -1);
}


bool
QVExportHost::CancelRequested()
{
	return fCancel;
}


void
QVExportHost::RunExport(QVRasterIOView* view, const std::string& path,
	QVDocument* doc, int32 viewer, QVMessage* params)
{
	// This names the calling thread, so RunExport has to be called on the export thread and not on
	// the window's.
	pthread_setname_np(pthread_self(), "gif_exporter");
	bool written = false;
	// The still handler is preferred. With neither handler present, written stays false and the
	// end is reported all the same.
	if (view->StillIO() != nullptr) {
		written = view->StillIO()->Write(path.c_str(), nullptr, doc, viewer,
			params, this);
	} else if (view->AnimIO() != nullptr) {
		int32 first = 0;
		int32 last = 0;
		params->FindInt32("ra_1stframe", &first);
		params->FindInt32("ra_lastframe", &last);
		QVRasterList* frames = view->RasterList();
		written = view->AnimIO()->Write(path.c_str(),
			frames->CountItems() > 0 ? frames : nullptr, doc, viewer, first,
			last, params, this);
	}
	// The parameters belong to this method from the call on, so the caller must not use them
	// afterwards. They are freed before the end is posted.
	delete params;
	BMessage done(kExportEnded);
	done.AddBool("written", written);
	PostMessage(&done);
}
