// The loading status window.
#include "QVLoadingStatusWindow.h"

#include "AppDefs.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLabel.h"
#include "QVProgressBar.h"
#include "QVScreen.h"

namespace {

// Shows loading progress in a window of its own. Install registers make_status with the document
// core, and each status it makes is a bridge whose constructor opens the window. The bridge's Step
// and Quit reach the window by message alone, so the counting runs in the window's thread and the
// loading thread never touches the bar.
QVLoadingStatus*
make_status(QVRect<int32> frame, int32 steps, const char* title)
{
	return new QVLoadingStatusBridge(frame, steps, title);
}

} // namespace


QVLoadingStatusWindow::QVLoadingStatusWindow(QVRect<int32> frame,
	int32 count, const char* text)
	:
	QVWindow(frame, "Loading status", B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_CLOSABLE,
		B_CURRENT_WORKSPACE),
	fRoot(nullptr),
	fProgress(nullptr),
	fDone(0)
{
	fRoot = new QVControl(nullptr, 0);
	fRoot->SetOrientation(1);
	fRoot->SetBorder(QVRect<int32>(4, 4, 4, 4));

	QVControl* first = new QVControl(nullptr, 0);
	QVLabel* label = new QVLabel(nullptr, 0);
	label->SetLabel(text != nullptr ? text : "Loading file...", false);
	first->AddChild(label, nullptr);
	first->AddChild(new QVControl(nullptr, 0), nullptr);
	fRoot->AddChild(first, nullptr);

	QVControl* second = new QVControl(nullptr, 0);
	fProgress = new QVProgressBar(nullptr, 0);
	// The range is the item count, so each step moves the bar by one: with a count of 4, the third
	// message sets 3.
	fProgress->SetMaxValue(float(count));
	fProgress->SetValue(0);
	second->AddChild(fProgress, nullptr);
	fRoot->AddChild(second, nullptr);

	const BRect bounds = Bounds();
	QVContainer* container = new QVContainer(QVRect<int32>(0, 0,
		int32(bounds.right), int32(bounds.bottom)), "display");
	container->SetContent(fRoot);
	AddChild(container);

	const QVRect<int32> screen = QVScreen().Frame();
	MoveTo(screen.right * 0.5f - 0.5f * (frame.right - frame.left),
		screen.bottom * 0.5f - 0.5f * (frame.bottom - frame.top));
	// Shown last, because Show starts the window's thread, and MessageReceived there uses
	// fProgress.
	Show();
}


void
QVLoadingStatusWindow::MessageReceived(BMessage* message)
{
	if (message->what == 1) {
		fProgress->SetValue(float(++fDone));
		return;
	}
	QVWindow::MessageReceived(message);
}


void
QVLoadingStatusWindow::Install()
{
	QVLoadingStatus::SetMaker(&make_status);
}


QVLoadingStatusBridge::QVLoadingStatusBridge(QVRect<int32> frame,
	int32 steps, const char* title)
	:
	QVLoadingStatus(frame, steps, title),
	fWindow(new QVLoadingStatusWindow(frame, steps, title))
{
}


void
QVLoadingStatusBridge::Step()
{
	QVLoadingStatus::Step();
	fWindow.SendMessage(uint32(1));
}


void
QVLoadingStatusBridge::Quit()
{
	// The window ends in its own thread. The bridge frees itself here, so it must come from new
	// and must not be used after Quit.
	fWindow.SendMessage(B_QUIT_REQUESTED);
	delete this;
}
