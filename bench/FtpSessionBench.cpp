// links: drovi_engine drovi_test_support
// Speed of the session window against the tests' vsftpd on loopback: going
// into a folder of 100,000 files, from the CWD to both host panes filled and
// sorted (the window open on the headless display), against lftp listing
// the same folder ("cls -1", wall time of the whole program). The aim is
// to stay within 1.5 times lftp's time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Application.h"
#include "Display.h"
#include "FTPWindow.h"
#include "FtpTestServer.h"
#include "HeadlessApplication.h"
#include "LPBListView.h"
#include "Message.h"
#include "Window.h"
#include "TestSupport.h"

namespace {

constexpr int kFiles = 100000;

// What the run set up and removes after the last benchmark: the servers
// and their folders, after the application (HeadlessApplication.h).
FtpTestServer* gServer = nullptr;

// One server with the big folder for the whole run.
FtpTestServer& Server()
{
	static FtpTestServer* server = [] {
		FtpTestServer* s = new FtpTestServer();
		if (!s->Start()) {
			std::fprintf(stderr, "FtpSessionBench: vsftpd did not start\n");
			delete s;
			std::exit(1);
		}
		gServer = s;
		std::string big = s->Root() + "/big";
		mkdir(big.c_str(), 0777);
		char name[64];
		for (int i = 0; i < kFiles; i++) {
			unsigned scrambled = static_cast<unsigned>(i * 2654435761u);
			std::snprintf(name, sizeof name, "/File-%08u.dat", scrambled);
			int fd = open((big + name).c_str(), O_CREAT | O_WRONLY, 0644);
			if (fd >= 0)
				close(fd);
		}
		return s;
	}();
	return *server;
}

BApplication* App()
{
	return HeadlessApplication("application/x-vnd.Drovi-session-bench");
}

// Posts a code that starts a worker and waits for that worker.
void RunCode(FTPWindow* window, uint32 code, const char* prompt)
{
	window->Lock();
	thread_id before = window->commandThread;
	window->Unlock();
	BMessage message(code);
	message.AddString("prompt", prompt);
	window->PostMessage(&message);
	for (;;) {
		window->Lock();
		thread_id now = window->commandThread;
		window->Unlock();
		if (now != before)
			break;
		std::this_thread::yield();
	}
	window->WaitForWorkers();
}

void BM_SessionEnterFolder100k(benchmark::State& state)
{
	FtpTestServer& server = Server();
	App();
	static char host[] = "127.0.0.1", user[] = "anonymous", password[] = "bench@";
	static char title[] = "Drovi: bench";
	FTPWindow* window = new FTPWindow(BRect(60, 60, 520, 585), title, host,
		user, password, nullptr, nullptr, 0, 5000, 1);
	window->Lock();
	window->Show();
	window->Unlock();
	std::string port = server.PortText();
	if (window->Init(nullptr, nullptr, nullptr, const_cast<char*>(port.c_str()), false, nullptr,
			nullptr, nullptr, nullptr, nullptr)
		!= 0) {
		state.SkipWithError("logon failed");
		return;
	}
	for (auto _ : state) {
		RunCode(window, FTPWindow::kHostDirTyped, "big");
		state.PauseTiming();
		window->Lock();
		int32 rows = window->HostFileList()->CountItems();
		window->Unlock();
		if (rows != kFiles)
			state.SkipWithError("the pane does not hold every file");
		RunCode(window, FTPWindow::kHostDirTyped, "..");
		// The next visit must list again, not come from the cache.
		window->Lock();
		window->cache.MakeEmpty();
		window->Unlock();
		state.ResumeTiming();
	}
	window->PostMessage(FTPWindow::kQuickLogout);
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SessionEnterFolder100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LftpListFolder100k(benchmark::State& state)
{
	FtpTestServer& server = Server();
	std::string script = "set ftp:use-mlsd no; cd big; cls -1; quit";
	// Made before the fork: the child of a threaded process must not allocate.
	std::string port = server.PortText();
	for (auto _ : state) {
		pid_t child = fork();
		if (child == 0) {
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 1);
			dup2(null, 2);
			execlp("lftp", "lftp", "-u", "anonymous,bench@", "-p", port.c_str(),
				"-e", script.c_str(), "127.0.0.1", static_cast<char*>(nullptr));
			_exit(127);
		}
		int status = 0;
		waitpid(child, &status, 0);
		if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
			state.SkipWithError("lftp failed");
	}
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LftpListFolder100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stops vsftpd; its folder, with the 100,000 files, goes with it.
void StopServers()
{
	delete gServer;
	gServer = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	StopHeadlessApplication();
	StopServers();
	return 0;
}
