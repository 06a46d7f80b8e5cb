// Opens the export window of the GIF handler ("Export to GIF Image") over a
// small picture document, as the Export menu does, for the display test.
// It writes the window's pixels once drawn (--png), waits for the file
// GO-size to appear, presses "Update Size" and writes the pixels again
// (--sized-png), reporting "size TEXT"; then waits for GO-save, saves the
// picture with its page into the folder --save names (a path of the virtual
// file system) and reports "saved" once the window has closed.
//
// With --wizard it opens the export wizard over the same document instead,
// writes its pixels once its first export is prepared (--png), reports
// "ready", waits for GO-next, adds a second export (PNG) and writes the
// pixels again (--sized-png), reporting "added N" with the number of
// exports, and ends when GO-save appears.
#include <unistd.h>

#include <string>
#include <thread>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "QVApplication.h"
#include "QVCycle.h"
#include "QVExportWizard.h"
#include "QVCheckBox.h"
#include "QVExportWindows.h"
#include "QVLayerDocument.h"
#include "QVRaster.h"
#include "QVRasterFilters.h"
#include "QVRasterIOView.h"
#include "QVRasterIOWin.h"

namespace {

using demo_snapshot::Report;

struct Options {
	std::string png;
	std::string sizedPng;
	std::string go;
	std::string save;
	bool wizard = false;
};
Options gOptions;

// A 64 x 48 picture: four coloured quarters, the lower right transparent.
class PictureDocument : public QVLayerDocument {
public:
	PictureDocument()
		: QVLayerDocument("picture", QVRect<int32>(0, 0, 63, 47),
			qv_color(255, 255, 255, 255))
	{
	}

	QVRaster* ExportRaster(int32) override
	{
		QVRaster* raster = QVRasterIO::AllocRaster(CanvasFrame(), false);
		if (raster == nullptr)
			return nullptr;
		const uint32 quarters[4] = { 0xFFE03020u, 0xFF20A040u, 0xFF3050D0u,
			0x00000000u };
		for (int32 y = 0; y < raster->Height(); y++) {
			uint32* row = reinterpret_cast<uint32*>(
				static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow());
			for (int32 x = 0; x < raster->Width(); x++)
				row[x] = quarters[(y >= 24 ? 2 : 0) + (x >= 32 ? 1 : 0)];
		}
		return raster;
	}
};


void
WaitForFile(const std::string& path)
{
	while (access(path.c_str(), F_OK) != 0)
		snooze(100000);
}


class ExportWindowDemo : public QVApplication {
public:
	ExportWindowDemo()
		:
		QVApplication("application/x-vnd.Vellumix-ExportWindowDemo",
			"VellumixExportWindowDemo")
	{
	}

	~ExportWindowDemo() override
	{
		if (fSteps.joinable())
			fSteps.join();
	}

	void ReadyToRun() override
	{
		QVExportInstall::Install();
		if (gOptions.wizard) {
			_OpenWizard();
			return;
		}
		QVRasterFilters* registry = QVRasterFilters::Instantiate();
		QVRasterStillIO* gif = nullptr;
		for (uint32 i = 0; i < registry->CountFilters(); i++) {
			if (std::string(registry->FilterAt(i)->MenuName()) == "GIF")
				gif = dynamic_cast<QVRasterStillIO*>(registry->FilterAt(i));
		}
		if (gif == nullptr || !gif->ShowExport(nullptr, &fDocument, 0, nullptr)) {
			Report("no export window");
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		// The window runs in its own thread and may be held locked while
		// it draws for the first time: the search passes over it then, so
		// look again until it shows (a minute at most).
		const bigtime_t end = system_time() + 60000000;
		while ((fWindow = dynamic_cast<QVRasterIOWin*>(
					demo_snapshot::FindShownWindow("Export to GIF Image")))
				== nullptr && system_time() < end)
			snooze(20000);
		if (fWindow == nullptr) {
			Report("no export window");
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		_Snapshot(gOptions.png);
		Report("ready");
		fSteps = std::thread([this] { _Steps(); });
	}

private:
	void _OpenWizard()
	{
		fWizard = new QVExportWizard(nullptr, &fDocument, 0);
		// Its first export is added by a message it posts to itself.
		demo_snapshot::SyncWindow(fWizard);
		_Snapshot(gOptions.png, fWizard);
		Report("ready");
		fSteps = std::thread([this] {
			WaitForFile(gOptions.go + "-next");
			if (fWizard->Lock()) {
				QVCycle* cycle = fWizard->ExportCycle();
				cycle->SetCurrentSelection(cycle->FindLabel("PNG"));
				fWizard->Unlock();
			}
			fWizard->PostMessage('exad');
			_Snapshot(gOptions.sizedPng, fWizard);
			if (fWizard->Lock()) {
				Report("added " + std::to_string(fWizard->CountExports()));
				fWizard->Unlock();
			}
			WaitForFile(gOptions.go + "-save");
			BMessenger window(fWizard);
			fWizard->PostMessage('clos');
			while (window.IsValid())
				snooze(50000);
			PostMessage(B_QUIT_REQUESTED);
		});
	}

	void _Snapshot(const std::string& path, BWindow* window = nullptr)
	{
		if (window == nullptr)
			window = fWindow;
		demo_snapshot::SyncWindow(window);
		if (!path.empty() && window->Lock()) {
			demo_snapshot::WritePng(window->_BackingStore(), path);
			window->Unlock();
		}
	}

	void _Steps()
	{
		WaitForFile(gOptions.go + "-size");
		// As the "Update Size" button sends it: to the options view.
		BMessage size('size');
		fWindow->PostMessage(&size, fWindow->OptionsView());
		_Snapshot(gOptions.sizedPng);
		if (fWindow->Lock()) {
			Report(std::string("size ") + fWindow->OptionsView()->SizeText());
			fWindow->Unlock();
		}

		WaitForFile(gOptions.go + "-save");
		BMessenger window(fWindow);
		if (fWindow->Lock()) {
			fWindow->OptionsView()->SetFilename(
				(gOptions.save + "/picture.gif").c_str());
			fWindow->OptionsView()->HtmlBox()->SetValue(true);
			fWindow->Unlock();
		}
		fWindow->PostMessage('save');
		while (window.IsValid())
			snooze(50000);
		Report("saved");
		PostMessage(B_QUIT_REQUESTED);
	}

	PictureDocument fDocument;
	QVRasterIOWin* fWindow = nullptr;
	QVExportWizard* fWizard = nullptr;
	std::thread fSteps;
};

}	// namespace


int
main(int argc, char** argv)
{
	using namespace demo_program;
	ReadOptions(argc, argv,
		{ValueOption("--png", &gOptions.png),
			ValueOption("--sized-png", &gOptions.sizedPng),
			ValueOption("--go", &gOptions.go),
			ValueOption("--save", &gOptions.save),
			FlagOption("--wizard", &gOptions.wizard)});
	ExportWindowDemo app;
	app.Run();
	return 0;
}
