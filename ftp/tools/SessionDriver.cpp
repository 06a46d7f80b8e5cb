// drovi-session-driver: opens one session window against a given host, port
// and user, as the connection form would, lists both sides, goes into a
// host folder and back with "..", and then either stays open for looking at
// it (on the display the environment chooses) or, with --headless-dir,
// writes the window's pixels to session.png there and logs out.
//
//   drovi-session-driver --host H --port P --user U [--password W]
//       [--dir FOLDER] [--local FOLDER] [--exchange FOLDER] [--active] [--report]
//       [--headless-dir DIR]
//
// --local starts the local pane in a folder (a virtual path, "/boot/home/..."
// for the user's own folders). --exchange then fetches every file of the
// host's first folder into it ("<All"), goes into FOLDER here and sends
// every file of it to the host's folder ("All>"), as the buttons would, with
// the transfers on the session's own connection.
// --report prints "ready" once the session is idle and drawn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Application.h"
#include "DemoSnapshot.h"
#include "FTPWindow.h"
#include "Messenger.h"
#include "OS.h"

namespace {

struct Options {
	std::string host = "127.0.0.1";
	std::string port = "21";
	std::string user = "anonymous";
	std::string password = "drovi@";
	std::string dir;
	std::string local;
	std::string exchange;
	std::string headlessDir;
	bool report = false;
	bool active = false;
};

Options gOptions;

class DriverApplication : public BApplication {
public:
	DriverApplication() : BApplication("application/x-vnd.Drovi-session-driver") {}

	void ReadyToRun() override
	{
		fStarter = spawn_thread(StartingFTP, "StartingFTP", 10, this);
		resume_thread(fStarter);
	}

	void MessageReceived(BMessage* message) override
	{
		// The session window's end: the driver ends with it.
		if (message->what == 'EndW') {
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		BApplication::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		if (fStarter >= 0) {
			wait_for_thread(fStarter, nullptr);
			fStarter = -1;
		}
		return BApplication::QuitRequested();
	}

private:
	static int32 StartingFTP(void* data)
	{
		static_cast<DriverApplication*>(data)->Drive();
		return 0;
	}

	// Posts a code that starts a worker and waits until that worker is done.
	void Post(FTPWindow* window, uint32 code, const char* prompt)
	{
		thread_id before = -1;
		if (window->Lock()) {
			before = window->commandThread;
			window->Unlock();
		}
		BMessage message(code);
		message.AddString("prompt", prompt);
		window->PostMessage(&message);
		for (int tries = 0; tries < 1000; tries++) {
			thread_id now = before;
			if (window->Lock()) {
				now = window->commandThread;
				window->Unlock();
			}
			if (now != before)
				break;
			snooze(10000);
		}
		Settle(window);
	}

	// Waits until the window is idle before the next step, which a busy
	// window would ignore: no worker and no detached transfer runs, and what
	// they posted to the window (a refresh of a listing, which also clears
	// the list's selection) has been handled. A message sent to the window
	// and answered (unanswered, it comes back as B_NO_REPLY) shows that
	// everything posted before it was handled; a handled message that
	// started another worker makes another round.
	void Settle(FTPWindow* window)
	{
		for (int tries = 0; tries < 6000; tries++) {
			window->WaitForWorkers();
			if (window->IsBusy() || FTPWindow::DetachedTransfers() > 0) {
				snooze(10000);
				continue;
			}
			thread_id before = -1;
			if (window->Lock()) {
				before = window->commandThread;
				window->Unlock();
			}
			BMessage sync('sync');
			BMessage reply;
			if (BMessenger(window).SendMessage(&sync, &reply) != B_OK)
				return;
			thread_id now = before;
			if (window->Lock()) {
				now = window->commandThread;
				window->Unlock();
			}
			if (now == before && !window->IsBusy())
				return;
		}
	}

	void Drive()
	{
		std::string title = "Drovi: " + gOptions.host;
		// The window keeps the host, user and password it is given; the
		// driver holds them for as long as it runs.
		FTPWindow* window = new FTPWindow(BRect(60, 60, 520, 585), &title[0], &gOptions.host[0],
			&gOptions.user[0], &gOptions.password[0], nullptr, nullptr, 0, 5000,
			gOptions.active ? 0 : 1);
		window->Lock();
		window->Show();
		window->Unlock();
		std::string port = gOptions.port;
		std::string local = gOptions.local;
		if (window->Init(nullptr, local.empty() ? nullptr : &local[0], nullptr,
				const_cast<char*>(port.c_str()), false,
				nullptr, nullptr, nullptr, nullptr, nullptr)
			!= 0) {
			std::fprintf(stderr, "drovi-session-driver: the logon failed\n");
			return;
		}
		if (!gOptions.dir.empty()) {
			Post(window, FTPWindow::kHostDirTyped, gOptions.dir.c_str());
			Post(window, FTPWindow::kHostDirTyped, "..");
		}
		if (!gOptions.exchange.empty()) {
			window->PostMessage(FTPWindow::kToggleSpawn);
			Post(window, FTPWindow::kDownloadAll, "");
			Post(window, FTPWindow::kLocalDirTyped, gOptions.exchange.c_str());
			Post(window, FTPWindow::kUploadAll, "");
			Post(window, FTPWindow::kReloadHost, "");
		}
		if (window->Lock()) {
			window->UpdateIfNeeded();
			if (!gOptions.headlessDir.empty()) {
				std::string path = gOptions.headlessDir + "/session.png";
				if (!demo_snapshot::WritePng(window->_BackingStore(), path))
					std::fprintf(stderr, "drovi-session-driver: cannot write %s\n", path.c_str());
			}
			window->Unlock();
		}
		if (gOptions.report) {
			std::printf("ready\n");
			std::fflush(stdout);
		}
		if (!gOptions.headlessDir.empty())
			window->PostMessage(FTPWindow::kQuickLogout);
	}

	thread_id fStarter = -1;
};

bool ParseOptions(int argc, char** argv)
{
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		auto value = [&](std::string& into) {
			if (i + 1 >= argc)
				return false;
			into = argv[++i];
			return true;
		};
		if (arg == "--report")
			gOptions.report = true;
		else if (arg == "--active")
			gOptions.active = true;
		else if (arg == "--host" ? !value(gOptions.host)
				 : arg == "--port" ? !value(gOptions.port)
				 : arg == "--user" ? !value(gOptions.user)
				 : arg == "--password" ? !value(gOptions.password)
				 : arg == "--dir" ? !value(gOptions.dir)
				 : arg == "--local" ? !value(gOptions.local)
				 : arg == "--exchange" ? !value(gOptions.exchange)
				 : arg == "--headless-dir" ? !value(gOptions.headlessDir)
				 : true)
			return false;
	}
	return true;
}

}  // namespace

int main(int argc, char** argv)
{
	if (!ParseOptions(argc, argv)) {
		std::fprintf(stderr,
			"usage: drovi-session-driver --host H --port P --user U [--password W] [--dir D]"
			" [--local D] [--exchange D] [--active] [--report]"
			" [--headless-dir DIR]\n");
		return 2;
	}
	if (!gOptions.headlessDir.empty())
		setenv("VANDORAL_DISPLAY", "headless", 1);
	auto app = std::make_unique<DriverApplication>();
	app->Run();
	return 0;
}
