// links: drovi_engine drovi_test_support
// Tree copies of the session window against the tests' vsftpd on loopback:
// a tree of 10,000 files in 500 folders downloaded (the "<" tree button)
// and uploaded (the ">" tree button), side by side with lftp's "mirror" and
// "mirror -R" on the same trees (wall time of the whole program). The aim
// is to stay within 1.5 times lftp's time. Then the transfers window's
// refresh pass with 50 detached downloads running at once: the time of one
// pass over 500 ms is the refresh thread's share of one core (aim: under
// 2 %).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "Display.h"
#include "FTPWindow.h"
#include "FTPcommand.h"
#include "FtpTestServer.h"
#include "HeadlessApplication.h"
#include "LPBListView.h"
#include "MenuItem.h"
#include "Message.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "TestSupport.h"
#include "XFerWin.h"

namespace {

constexpr int kTop = 20;
constexpr int kBelow = 24;  // 20 + 20 * 24 = 500 folders
constexpr int kFilesPerFolder = 20;  // 10,000 files
constexpr int kFiles = (kTop + kTop * kBelow) * kFilesPerFolder;

void FillFolder(const std::string& folder, unsigned seed)
{
	mkdir(folder.c_str(), 0777);
	char name[64];
	for (int i = 0; i < kFilesPerFolder; i++) {
		std::snprintf(name, sizeof name, "/file-%02d.dat", i);
		WriteFile(folder + name, TestBytes(200 + (seed + i) % 800, seed + i));
	}
}

void MakeTree(const std::string& root)
{
	mkdir(root.c_str(), 0777);
	char name[64];
	for (int t = 0; t < kTop; t++) {
		std::snprintf(name, sizeof name, "/top-%02d", t);
		std::string top = root + name;
		FillFolder(top, t * 1000);
		for (int b = 0; b < kBelow; b++) {
			std::snprintf(name, sizeof name, "/below-%02d", b);
			FillFolder(top + name, t * 1000 + b * 31);
		}
	}
}

// What the run set up and removes after the last benchmark: the servers
// and their folders, after the application (HeadlessApplication.h).
FtpTestServer* gServer = nullptr;
TempDir* gScratch = nullptr;

// One server with the tree for the whole run, and a scratch folder as the
// virtual root of the session windows.
FtpTestServer& Server()
{
	static FtpTestServer* server = [] {
		FtpTestServer* s = new FtpTestServer();
		if (!s->Start()) {
			std::fprintf(stderr, "FtpTreeBench: vsftpd did not start\n");
			delete s;
			std::exit(1);
		}
		gServer = s;
		MakeTree(s->Root() + "/tree");
		return s;
	}();
	return *server;
}

TempDir& Scratch()
{
	static TempDir* dir = [] {
		TempDir* d = new TempDir("drovi-tree-bench");
		gScratch = d;
		PathMapping::SetRootForTesting(d->Path().c_str());
		RunProgram({"mkdir", "-p", d->Path() + "/boot/home/work"});
		return d;
	}();
	return *dir;
}

BApplication* App()
{
	return HeadlessApplication("application/x-vnd.Drovi-tree-bench");
}

// Posts a code and waits until the work it started has ended.
void RunCode(FTPWindow* window, uint32 code, const char* prompt = nullptr)
{
	BMessage message(code);
	if (prompt != nullptr)
		message.AddString("prompt", prompt);
	window->PostMessage(&message);
	for (int round = 0; round < 2; round++) {
		SyncLooper(window);
		window->WaitForWorkers();
		while (window->IsBusy())
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		window->WaitForWorkers();
	}
}

FTPWindow* OpenSession()
{
	static char host[] = "127.0.0.1", user[] = "anonymous", password[] = "bench@";
	static char title[] = "Drovi: bench";
	FTPWindow* window = new FTPWindow(BRect(60, 60, 520, 585), title, host, user, password,
		nullptr, nullptr, 0, 5000, 1);
	window->Lock();
	window->Show();
	window->Unlock();
	std::string port = Server().PortText();
	if (window->Init(nullptr, nullptr, nullptr, const_cast<char*>(port.c_str()), false, nullptr,
			nullptr, nullptr, nullptr, nullptr)
		!= 0)
		return nullptr;
	RunCode(window, FTPWindow::kLocalDirTyped, "/boot/home/work");
	window->Lock();
	bool detached = window->SpawnItem()->IsMarked();
	window->Unlock();
	if (detached)
		RunCode(window, FTPWindow::kToggleSpawn);
	return window;
}

bool SelectRow(FTPWindow* window, BListView* list, const char* text)
{
	for (int tries = 0; tries < 50; tries++) {
		window->Lock();
		int32 rows = list->CountItems();
		window->Unlock();
		if (rows > 0)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	window->Lock();
	list->DeselectAll();
	bool found = false;
	for (int32 i = 0; i < list->CountItems(); i++) {
		BStringItem* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
		if (item != nullptr && strcmp(item->Text(), text) == 0) {
			list->Select(i);
			found = true;
		}
	}
	if (!found) {
		std::fprintf(stderr, "no row %s among %d:", text, static_cast<int>(list->CountItems()));
		for (int32 i = 0; i < list->CountItems(); i++)
			std::fprintf(stderr, " [%s]", static_cast<BStringItem*>(list->ItemAt(i))->Text());
		std::fprintf(stderr, "\n");
	}
	window->Unlock();
	return found;
}

bool SameTree(const std::string& a, const std::string& b)
{
	return RunProgram({"diff", "-r", "-q", a, b}) == 0;
}

int RunLftp(const std::string& script)
{
	return RunProgram({"lftp", "-u", "anonymous,bench@", "-p", Server().PortText(), "-e",
		"set ftp:use-mlsd no; set ftp:passive-mode yes; " + script + "; quit", "127.0.0.1"});
}

void BM_DroviTreeDown(benchmark::State& state)
{
	Server();
	std::string work = Scratch().Path() + "/boot/home/work";
	App();
	FTPWindow* window = OpenSession();
	if (window == nullptr) {
		state.SkipWithError("logon failed");
		return;
	}
	for (auto _ : state) {
		if (!SelectRow(window, window->HostDirList(), "tree")) {
			state.SkipWithError("no tree row");
			break;
		}
		RunCode(window, FTPWindow::kDownloadTree);
		state.PauseTiming();
		if (!SameTree(Server().Root() + "/tree", work + "/tree"))
			state.SkipWithError("the copy differs");
		RunProgram({"rm", "-rf", work + "/tree"});
		RunCode(window, FTPWindow::kReloadLocal);
		// The next copy lists every folder again, not from the cache.
		window->Lock();
		window->cache.MakeEmpty();
		window->Unlock();
		RunCode(window, FTPWindow::kReloadHost);
		state.ResumeTiming();
	}
	window->PostMessage(FTPWindow::kQuickLogout);
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_DroviTreeDown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LftpMirrorDown(benchmark::State& state)
{
	Server();
	std::string target = Scratch().Path() + "/lftp-down";
	for (auto _ : state) {
		if (RunLftp("mirror tree " + target) != 0)
			state.SkipWithError("lftp failed");
		state.PauseTiming();
		if (!SameTree(Server().Root() + "/tree", target))
			state.SkipWithError("the copy differs");
		RunProgram({"rm", "-rf", target});
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LftpMirrorDown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DroviTreeUp(benchmark::State& state)
{
	Server();
	std::string work = Scratch().Path() + "/boot/home/work";
	RunProgram({"rm", "-rf", work + "/source"});
	RunProgram({"cp", "-r", Server().Root() + "/tree", work + "/source"});
	App();
	FTPWindow* window = OpenSession();
	if (window == nullptr) {
		state.SkipWithError("logon failed");
		return;
	}
	RunCode(window, FTPWindow::kReloadLocal);
	for (auto _ : state) {
		if (!SelectRow(window, window->LocalDirList(), "source")) {
			state.SkipWithError("no source row");
			break;
		}
		RunCode(window, FTPWindow::kUploadTree);
		state.PauseTiming();
		if (!SameTree(work + "/source", Server().Root() + "/source"))
			state.SkipWithError("the copy differs");
		RunProgram({"rm", "-rf", Server().Root() + "/source"});
		window->Lock();
		window->cache.MakeEmpty();
		window->Unlock();
		RunCode(window, FTPWindow::kReloadHost);
		state.ResumeTiming();
	}
	window->PostMessage(FTPWindow::kQuickLogout);
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_DroviTreeUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LftpMirrorUp(benchmark::State& state)
{
	Server();
	std::string source = Scratch().Path() + "/lftp-source";
	RunProgram({"rm", "-rf", source});
	RunProgram({"cp", "-r", Server().Root() + "/tree", source});
	for (auto _ : state) {
		if (RunLftp("mirror -R " + source + " lftp-up") != 0)
			state.SkipWithError("lftp failed");
		state.PauseTiming();
		if (!SameTree(source, Server().Root() + "/lftp-up"))
			state.SkipWithError("the copy differs");
		RunProgram({"rm", "-rf", Server().Root() + "/lftp-up"});
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LftpMirrorUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 50 downloads, slowed by the server so that they run through the whole
// measurement, listed in a transfers window whose refresh passes are timed.
void BM_TransfersWindowRefresh50(benchmark::State& state)
{
	static FtpTestServer slow;
	static bool started = [] {
		slow.AddConfig("anon_max_rate=100000\n");
		if (!slow.Start())
			return false;
		// A sparse file far longer than the run.
		int fd = open((slow.Root() + "/long.bin").c_str(), O_CREAT | O_WRONLY, 0644);
		bool ok = fd >= 0 && ftruncate(fd, 1LL << 31) == 0;
		if (fd >= 0)
			close(fd);
		return ok;
	}();
	if (!started) {
		state.SkipWithError("the slow server did not start");
		return;
	}
	App();
	XFerWin* transfers = new XFerWin(BRect(40, 40, 640, 140), "Transfer status");
	constexpr int kTransfers = 50;
	std::string port = slow.PortText();
	std::vector<std::unique_ptr<FTPcommand>> engines;
	std::vector<std::unique_ptr<TempDir>> folders;
	std::vector<std::thread> workers;
	std::atomic<int> running{0};
	for (int i = 0; i < kTransfers; i++) {
		engines.emplace_back(new FTPcommand());
		folders.emplace_back(new TempDir("drovi-refresh-bench"));
		FTPcommand* engine = engines.back().get();
		engine->SetDataPort(9000 + i * 10);
		if (engine->Init("127.0.0.1", port.c_str(), "anonymous", "bench@", nullptr) != 0) {
			state.SkipWithError("a logon failed");
			break;
		}
		transfers->AddEntry(engine, true);
		std::string folder = folders.back()->Slash();
		workers.emplace_back([engine, folder, &running] {
			engine->BINARY();
			running++;
			engine->GETBINARY("long.bin", folder.c_str(), nullptr, FTPcommand::kPassive, false);
		});
	}
	while (running.load() < static_cast<int>(workers.size()))
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	std::this_thread::sleep_for(std::chrono::seconds(1));
	double total = 0;
	int64 passes = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		transfers->Refresh();
		std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		total += took.count();
		passes++;
		state.PauseTiming();
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		state.ResumeTiming();
	}
	// One pass every 500 ms.
	state.counters["core_share_percent"] = passes > 0 ? total / passes / 0.5 * 100 : 0;
	for (auto& engine : engines)
		engine->STOP();
	for (std::thread& worker : workers)
		worker.join();
	for (auto& engine : engines)
		transfers->RemoveEntry(engine.get());
	if (transfers->Lock())
		transfers->Quit();
}
BENCHMARK(BM_TransfersWindowRefresh50)->Unit(benchmark::kMicrosecond)->Iterations(100);

// Stops vsftpd and removes its folder and the scratch root.
void StopServers()
{
	delete gServer;
	gServer = nullptr;
	if (gScratch != nullptr)
		PathMapping::SetRootForTesting(nullptr);
	delete gScratch;
	gScratch = nullptr;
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
