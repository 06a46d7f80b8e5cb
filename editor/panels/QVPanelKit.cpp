// The panel kit's maker.
#include "QVPanelKit.h"

#include "Message.h"
#include "QVCanvasPanel.h"
#include "QVDocumentCreator.h"
#include "QVPreferenceWindow.h"


QVNewDocumentDialog*
QVPanelKit::MakeDocumentCreator(BLooper* dispatcher)
{
	(void)dispatcher;
	return new QVDocumentCreator();
}


BWindow*
QVPanelKit::MakeCanvasPanel(BHandler* target)
{
	QVCanvasPanelWindow* window = new QVCanvasPanelWindow();
	BMessage request('Cnvs');
	window->SetMessage(&request);
	window->SetTarget(target);
	return window;
}


BWindow*
QVPanelKit::MakePreferences()
{
	return new QVPreferenceWindow(QVPoint<int32>(0, 0));
}


void
QVPanelKit::Install()
{
	static QVPanelKit kit;
	QVPanelMaker::SetCurrent(&kit);
}
