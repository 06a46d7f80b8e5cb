/*
 * Supplies the windows and option gadgets that image handlers ask for through the QVExportWindows
 * interface. Install hands one shared object to QVRasterIO, and from then on calls arrive at its
 * virtual methods. The methods that open a window build it first and then ask it for its
 * interface; a refusal ends the window and is returned as false. CreateOptions instead builds a
 * gadget and leaves it in the caller's QVRasterView record.
 */
#include "QVExportWindows.h"

#include "QVExportParams.h"
#include "QVExportWizard.h"
#include "QVJavaScriptIOWin.h"
#include "QVRasterIO.h"
#include "QVRasterIOWin.h"

namespace {

class ExportWindows : public QVExportWindows {
public:
	bool ShowStill(QVRasterStillIO* io, const char* name, QVDocument* doc,
		int32 viewer, QVMessage* params, const char* title,
		int32 flags) override
	{
		QVRasterIOWin* window = new QVRasterIOWin(io, name, doc, viewer,
			params, title, true);
		return _Open(window, flags);
	}

	bool ShowAnim(QVRasterAnimIO* io, const char* name, QVDocument* doc,
		int32 viewer, QVMessage* params, const char* title,
		int32 flags) override
	{
		QVRasterIOWin* window = new QVRasterIOWin(io, name, doc, viewer,
			params, title, true);
		return _Open(window, flags);
	}

	bool CreateOptions(Options kind, QVRasterView& view) override
	{
		if (view.mInfo == nullptr || view.mDoc == nullptr)
			return false;
		switch (kind) {
			case kGifOptions:
				view.fView = static_cast<QVControl*>(new QVGifParams(view, false));
				return true;
			case kAnimGifOptions:
				view.fView = static_cast<QVControl*>(new QVGifParams(view, true));
				return true;
			case kJpegOptions:
				view.fView = static_cast<QVControl*>(new QVJpegParams(view));
				return true;
			case kPngOptions:
				view.fView = static_cast<QVControl*>(new QVPngParams(view));
				return true;
			case kTargaOptions:
				view.fView = static_cast<QVControl*>(new QVTgaParams(view));
				return true;
			case kTranslatorOptions:
				view.fView = static_cast<QVControl*>(
					new QVTranslatorParams(view));
				return true;
		}
		// Reached for a kind that no case names; the record's fView is then left as it was.
		return false;
	}

	bool ShowRollOver(QVJavaScriptIO* io, const char* path, QVDocument* doc,
		int32 viewer, QVMessage* params) override
	{
		QVJavaScriptIOWin* window = new QVJavaScriptIOWin(io, path, doc,
			viewer, params);
		if (window->CreateInterface(127))
			return true;
		// The window is locked first because Quit, as in BLooper, expects its caller to hold the
		// lock.
		window->Lock();
		window->Quit();
		return false;
	}

	bool ShowWizard(QVDocument* doc, int32 viewer) override
	{
		QVExportWizard* wizard = new QVExportWizard(nullptr, doc, viewer);
		if (wizard->HasInterface())
			return true;
		// Never shown: the window ends without running.
		wizard->Lock();
		wizard->Quit();
		return false;
	}

private:
	static bool _Open(QVRasterIOWin* window, int32 flags)
	{
		if (window->CreateInterface(flags))
			return true;
		// Never shown: the window ends without running.
		window->Lock();
		window->Quit();
		return false;
	}
};

}	// namespace


void
QVExportInstall::Install()
{
	// The static object is built on the first call and lives until the program ends, so the
	// pointer kept by QVRasterIO stays valid. A second call passes the same address.
	static ExportWindows sWindows;
	QVRasterIO::SetExportWindows(&sWindows);
}
