// The configuration window.
#include "TQWindow.h"

#include "AppDefs.h"
#include "Application.h"

// Closing the window also posts a quit request to the application, if there is one.
TQWindow::TQWindow(QVRect<int32> frame, const char* title)
	:
	QVWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0)
{
}

bool TQWindow::QuitRequested()
{
	if (be_app != nullptr)
		be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
