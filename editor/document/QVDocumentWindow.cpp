// The plain document window, panels and dispatcher.
#include "QVDocumentWindow.h"

#include "QVMessage.h"

QVDispatcher* qv_dispatcher = nullptr;

namespace {

QVDocumentWindow::Maker sMaker = nullptr;

} // namespace


QVDocumentWindow::QVDocumentWindow(QVDocument* document, QVRect<int32> frame,
	int32 viewer)
	:
	fDocument(document),
	fFrame(frame),
	fViewer(viewer),
	fShown(false),
	fForceClose(false)
{
	fBackground.SetRGBA(255, 255, 255, 255);
}


QVDocumentWindow::~QVDocumentWindow()
{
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
QVDispatcher::PostMessage(QVMessage*)
{
}
