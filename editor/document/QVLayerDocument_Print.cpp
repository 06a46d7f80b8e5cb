// The document's page settings with the page set-up dialog, and the windows
// that live with the document.
#include "QVLayerDocument.h"

#include <algorithm>

#include "Message.h"
#include "PrintJob.h"
#include "QVWindow.h"
#include "String.h"


void
QVLayerDocument::SetPagePage(BMessage* settings)
{
	if (settings == fPageSettings)
		return;
	delete fPageSettings;
	fPageSettings = settings;
}


void
QVLayerDocument::SetUpPage()
{
	BString title("Vandoral Vellumix Document ");
	title << (Name() != nullptr ? Name() : "");
	BPrintJob job(title.String());
	if (fPageSettings != nullptr)
		job.SetSettings(new BMessage(*fPageSettings));
	if (job.ConfigPage() == B_OK) {
		BMessage* settings = job.Settings();
		if (settings != nullptr)
			SetPagePage(settings);
	}
}


void
QVLayerDocument::AddDependentWindow(QVWindow* window)
{
	if (window == nullptr || !fDependentLock.Lock())
		return;
	if (std::find(fDependentWindows.begin(), fDependentWindows.end(), window)
			== fDependentWindows.end()) {
		fDependentWindows.push_back(window);
	}
	fDependentLock.Unlock();
}


void
QVLayerDocument::RemoveDependentWindow(QVWindow* window)
{
	if (!fDependentLock.Lock())
		return;
	auto found = std::find(fDependentWindows.begin(), fDependentWindows.end(),
		window);
	if (found != fDependentWindows.end())
		fDependentWindows.erase(found);
	fDependentLock.Unlock();
}


void
QVLayerDocument::_QuitDependentWindows()
{
	// The list is taken whole first: a window removes itself from it while
	// it quits, in its own thread, which Quit() waits for.
	std::vector<QVWindow*> windows;
	if (fDependentLock.Lock()) {
		windows.swap(fDependentWindows);
		fDependentLock.Unlock();
	}
	for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
		if ((*window)->Lock())
			(*window)->Quit();
	}
}
