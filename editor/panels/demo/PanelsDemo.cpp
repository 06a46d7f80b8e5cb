// The panels' demo: a window "Pencil Panel" holding the pencil brush
// settings gadget, and with --canvas the canvas size window showing a 100 by
// 100 canvas at 0, 0 with a light grey background. It reports the pencil
// preview's centre and the size slider's number entry on standard output
// ("preview X Y", "size X Y", then "ready"), and "preview changed" each time
// a setting re-renders the preview.
//
// Options: --png OUT writes the pencil window's pixels once drawn;
// --canvas-png OUT the canvas window's; --quit-when-drawn ends after that.
// --fill shows the fill editor's page (a window "Fill Editor"), and
// --fill-png OUT writes its pixels once drawn.
#include <string>

#include "DemoProgram.h"
#include "DemoSnapshot.h"
#include "DemoWindows.h"
#ifdef VELLUMIX_FILL_EDITOR_PAGE
#include "FillEditorPage.h"
#endif
#include "Message.h"
#include "QVApplication.h"
#include "QVCanvasPanel.h"
#include "QVContainer.h"
#include "QVPencilPanel.h"
#include "QVStringSlider.h"
#include "QVValueString.h"
#include "QVWindow.h"

namespace {

using demo_program::Point;
using demo_snapshot::Report;
using demo_windows::centre;

struct Options {
	std::string png;
	std::string canvasPng;
	bool canvas = false;
	bool fill = false;
	std::string fillPng;
	bool quitWhenDrawn = false;
};
Options gOptions;

// The pencil panel that tells the demo of each re-rendering.
class DemoPencilPanel : public QVPencilPanel {
public:
	void MessageReceived(BMessage* message) override
	{
		QVPencilPanel::MessageReceived(message);
		if (message != nullptr && (message->what == 'SIZE'
				|| message->what == 'WIDT' || message->what == 'ROTA'))
			Report("preview changed");
	}
};


class PanelsDemo : public QVApplication {
public:
	PanelsDemo()
		:
		QVApplication("application/x-vnd.Vellumix-PanelsDemo",
			"VellumixPanelsDemo")
	{
	}

	void ReadyToRun() override
	{
		DemoPencilPanel* panel = new DemoPencilPanel();
		BWindow* window = panel->CreateWindow(QVRect<int32>(60, 60, 500, 300),
			"Pencil Panel", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		demo_windows::ShowEndingDemo(window);
		demo_windows::WritePixels(window, gOptions.png);
		if (window->Lock()) {
			const QVPoint<int32> preview = centre(panel->Preview()->Frame());
			const QVPoint<int32> size
				= centre(panel->SizeSlider()->String()->Frame());
			window->Unlock();
			Report("preview " + Point(preview.x, preview.y));
			Report("size " + Point(size.x, size.y));
		}
		if (gOptions.canvas) {
			QVCanvasPanelWindow* canvas = new QVCanvasPanelWindow();
			canvas->SetMessage('Cnvs');
			canvas->SetFrame(QVRect<int32>(0, 0, 99, 99));
			canvas->SetColor(qv_color(220, 220, 220, 255));
			if (canvas->Lock()) {
				// Beside the pencil panel rather than over it.
				canvas->MoveTo(640, 60);
				canvas->Show();
				canvas->Unlock();
			}
			demo_windows::WritePixels(canvas, gOptions.canvasPng);
		}
#ifdef VELLUMIX_FILL_EDITOR_PAGE
		if (gOptions.fill)
			ShowFillEditorPage(gOptions.fillPng);
#endif
		Report("ready");
		if (gOptions.quitWhenDrawn)
			PostMessage(B_QUIT_REQUESTED);
	}
};

} // namespace


int
main(int argc, char** argv)
{
	using namespace demo_program;
	ReadOptions(argc, argv,
		{ValueOption("--png", &gOptions.png),
			ValueOption("--canvas-png", &gOptions.canvasPng),
			FlagOption("--canvas", &gOptions.canvas),
			FlagOption("--fill", &gOptions.fill),
			ValueOption("--fill-png", &gOptions.fillPng),
			FlagOption("--quit-when-drawn", &gOptions.quitWhenDrawn)});
	PanelsDemo app;
	app.Run();
	return 0;
}
