// The plain document window, panels and dispatcher.
#include "QVDocumentWindow.h"

#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVMessage.h"

// Starts out null, so code that posts to it has to test it first.
QVDispatcher* qv_dispatcher = nullptr;

namespace {

// Null selects the plain class in Make().
QVDocumentWindow::Maker sMaker = nullptr;
QVLoadingStatus::Maker sStatusMaker = nullptr;

} // namespace


QVDocumentWindow::QVDocumentWindow(QVDocument* document, QVRect<int32> frame,
	int32 viewer)
	:
	fDocument(document),
	fFrame(frame),
	fViewer(viewer),
	fShown(false),
	fForceClose(false),
	fEventManager(nullptr),
	fSelectedCount(0)
{
	fBackground.SetRGBA(255, 255, 255, 255);
	// A document of another kind, or one without a viewer layer, leaves the event manager null.
	// The manager's constructor reads Viewer() from this window, so fViewer has to be set by then,
	// as the initialiser list ensures.
	QVLayerDocument* layered = dynamic_cast<QVLayerDocument*>(document);
	if (layered != nullptr && layered->ViewerLayer() != nullptr)
		fEventManager = new QVEventManager(layered->ViewerLayer(), this);
}


QVDocumentWindow::~QVDocumentWindow()
{
	delete fEventManager;
}


void
QVDocumentWindow::PostMessage(QVMessage* message)
{
	// If the lock fails the message is dropped. Otherwise it is handled before the call returns,
	// so the caller may pass one from its stack.
	if (message == nullptr || !Lock())
		return;
	MessageReceived(message);
	Unlock();
}


void
QVDocumentWindow::MessageReceived(QVMessage* message)
{
	// The count comes from the event manager, so object modes must be changed before this message
	// is sent.
	if (message != nullptr && message->what == 'qvsn' && fEventManager != nullptr)
		fSelectedCount = fEventManager->CountSelectedObjects();
}


void
QVDocumentWindow::InvalidateRect(QVRect<int32>)
{
}


void
QVDocumentWindow::PrepareToQuit(bool)
{
}


void
QVDocumentWindow::Quit()
{
	// The window must have been allocated with new, and the caller may not touch it afterwards.
	delete this;
}


void
QVDocumentWindow::SetMaker(Maker maker)
{
	sMaker = maker;
}


QVDocumentWindow*
QVDocumentWindow::Make(QVDocument* document, QVRect<int32> frame, int32 viewer)
{
	if (sMaker != nullptr)
		return sMaker(document, frame, viewer);
	return new QVDocumentWindow(document, frame, viewer);
}


void
QVPanelWindow::MessageReceived(QVMessage*)
{
}


QVLoadingStatus::QVLoadingStatus(QVRect<int32>, int32 steps, const char*)
	:
	fSteps(steps),
	fDone(0)
{
}


void
QVLoadingStatus::SetMaker(Maker maker)
{
	sStatusMaker = maker;
}


QVLoadingStatus*
QVLoadingStatus::Make(QVRect<int32> frame, int32 steps, const char* title)
{
	if (sStatusMaker != nullptr)
		return sStatusMaker(frame, steps, title);
	return new QVLoadingStatus(frame, steps, title);
}


void
QVDispatcher::PostMessage(QVMessage*)
{
}
