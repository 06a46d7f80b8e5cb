// A toolkit program for the configuration program's tests, run in a process
// of its own on the test's message bus:
//   SettingsPeer <signature> <report-to signature>
// It shows a window whose content is a label in the toolkit's normal font
// and tells the program named second the window's smallest size: 'RDY!' once
// its window is laid out, then 'SIZE' after every settings-changed message
// it handled (by reading the settings file again and laying out its windows
// anew, as every toolkit program does). 'BYE!' ends it.
#include <cstdio>

#include "Message.h"
#include "Messenger.h"
#include "QVApplication.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVLabel.h"
#include "QVWindow.h"

namespace {

const uint32 kReady = 'RDY!';
const uint32 kSize = 'SIZE';
const uint32 kBye = 'BYE!';

class PeerApp : public QVApplication {
public:
	PeerApp(const char* signature, const char* reportTo)
		:
		QVApplication(signature, "SettingsPeer.catalog"),
		fReportTo(reportTo)
	{
	}

	void ReadyToRun() override
	{
		fWindow = new QVWindow(QVRect<int32>(50, 50, 149, 99), "Settings peer",
			B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0, 0);
		QVContainer* container = new QVContainer(QVRect<int32>(0, 0, 99, 49), "view");
		QVControl* root = new QVControl(nullptr, 0);
		QVLabel* label = new QVLabel(nullptr, 0);
		label->SetLabel("The settings of every toolkit program", false);
		root->AddChild(label, nullptr);
		container->SetContent(root);
		fWindow->AddChild(container, nullptr);
		fWindow->Show();
		Report(kReady);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kBye) {
			Quit();
			return;
		}
		QVApplication::MessageReceived(message);
		if (message->what == QV_SETTINGS_CHANGED)
			Report(kSize);
	}

private:
	// Sends the window's smallest size once the window has handled all it
	// was sent so far.
	void Report(uint32 what)
	{
		BMessage reply;
		BMessenger(nullptr, fWindow).SendMessage(B_PULSE, &reply);
		BMessage report(what);
		if (fWindow->Lock()) {
			float minWidth, maxWidth, minHeight, maxHeight;
			fWindow->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
			fWindow->Unlock();
			report.AddFloat("width", minWidth);
			report.AddFloat("height", minHeight);
		}
		if (BMessenger(fReportTo).SendMessage(&report) != B_OK)
			fprintf(stderr, "SettingsPeer: cannot report\n");
	}

	const char* fReportTo;
	QVWindow* fWindow = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: SettingsPeer <signature> <report-to signature>\n");
		return 2;
	}
	PeerApp app(argv[1], argv[2]);
	if (app.InitCheck() != B_OK)
		return 1;
	app.Run();
	return 0;
}
