// drovi-driver: the Drovi program on the headless display, for the display
// smoke test's reference pictures. Without a file it waits for the
// connection-form window and writes form.png; with a Quick-Launch file it
// waits until the session that file starts is logged on and idle and writes
// session.png. Then it quits.
//
//   drovi-driver --headless-dir DIR [QUICK-LAUNCH-FILE]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AppKitPrivate.h"
#include "DemoSnapshot.h"
#include "FTPWindow.h"
#include "OS.h"
#include "OstrelApplication.h"
#include "OstrelWindow.h"

namespace {

std::string gHeadlessDir;
bool gWithFile = false;

class DriverApplication : public OstrelApplication {
public:
	DriverApplication() : OstrelApplication(0) {}

	void ReadyToRun() override
	{
		OstrelApplication::ReadyToRun();
		fWatcher = spawn_thread(Watch, "watcher", 10, this);
		resume_thread(fWatcher);
	}

	bool QuitRequested() override
	{
		if (fWatcher >= 0 && find_thread(nullptr) != fWatcher) {
			status_t result;
			wait_for_thread(fWatcher, &result);
			fWatcher = -1;
		}
		return true;
	}

	int Result() const { return fResult; }

private:
	static bool Snapshot(BWindow* window, const char* name)
	{
		if (!window->Lock())
			return false;
		window->UpdateIfNeeded();
		bool written = demo_snapshot::WritePng(window->_BackingStore(), gHeadlessDir + "/" + name);
		window->Unlock();
		return written;
	}

	FTPWindow* Session()
	{
		for (int32 i = 0; i < CountWindows(); i++) {
			FTPWindow* window = dynamic_cast<FTPWindow*>(WindowAt(i));
			if (window != nullptr)
				return window;
		}
		return nullptr;
	}

	static int32 Watch(void* data)
	{
		static_cast<DriverApplication*>(data)->Drive();
		return 0;
	}

	void Drive()
	{
		OstrelWindow* form = FormWindow();
		if (!gWithFile) {
			// Once the window has answered, the settings are loaded.
			BMessage sync(app_private::kSyncCode);
			BMessage reply;
			BMessenger(nullptr, form).SendMessage(&sync, &reply);
			fResult = Snapshot(form, "form.png") ? 0 : 1;
			form->PostMessage(B_QUIT_REQUESTED);
			return;
		}
		FTPWindow* session = nullptr;
		for (int tries = 0; tries < 600; tries++) {
			session = Session();
			if (session != nullptr && session->LoggedOn() && !session->IsBusy())
				break;
			session = nullptr;
			snooze(100000);
		}
		if (session == nullptr) {
			std::fprintf(stderr, "drovi-driver: no session became idle\n");
			fResult = 1;
			form->PostMessage(B_QUIT_REQUESTED);
			return;
		}
		session->WaitForWorkers();
		fResult = Snapshot(session, "session.png") ? 0 : 1;
		// The messenger is made before the logout is asked for: the session
		// window may quit and be deleted as soon as the message is posted.
		BMessenger alive(session);
		session->PostMessage(FTPWindow::kQuickLogout);
		while (alive.IsValid())
			snooze(50000);
		form->PostMessage(B_QUIT_REQUESTED);
	}

	thread_id fWatcher = -1;
	int fResult = 1;
};

}  // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> args = {"Drovi"};
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (arg == "--headless-dir" && i + 1 < argc)
			gHeadlessDir = argv[++i];
		else
			args.push_back(arg);
	}
	if (gHeadlessDir.empty()) {
		std::fprintf(stderr, "usage: drovi-driver --headless-dir DIR [QUICK-LAUNCH-FILE]\n");
		return 2;
	}
	gWithFile = args.size() > 1;
	setenv("VANDORAL_DISPLAY", "headless", 1);
	app_private::SetCommandLine(args);
	auto app = std::make_unique<DriverApplication>();
	app->Run();
	return app->Result();
}
