// links: drovi_engine drovi_test_support
// Tree copies of the session window against the tests' vsftpd on loopback:
// a tree of 10,000 files in 500 folders downloaded (the "<" tree button)
// and uploaded (the ">" tree button), each pass timing in turn the same copy
// by lftp's "mirror" and "mirror -R" (as it comes, and lean: doing no more
// than the tree buttons do), wall time of the whole copy. The aim is at most
// lftp's time. Then the transfers window's refresh pass with 50 detached
// downloads running at once: the time of one pass over 500 ms is the
// refresh thread's share of one core (aim: under 2 %).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// lftp's mirror against the bench's server, one file at a time (--parallel=1,
// one data connection at a time, as the session window copies). Its time
// includes starting the program, logging on and quitting, a few
// milliseconds of a pass. As it comes, mirror does more than the tree
// buttons: down, an MDTM for every entry to give the copies the server's
// times; up, a SITE UTIME and a SITE CHMOD for every file. "Lean" turns
// those off: then both sides send CWD, TYPE, PASV and LIST per folder and
// PASV and RETR or STOR per file, lftp up listing each new folder twice
// (LIST and NLST, to compare) where the ">" button lists it once, full.
int RunLftp(const std::string& script, bool lean)
{
	std::string settings = "set ftp:use-mlsd no; set ftp:passive-mode yes; ";
	if (lean) {
		settings += "set ftp:use-mdtm no; set ftp:use-mdtm-overloaded no; "
					"set ftp:use-site-utime no; set ftp:use-site-utime2 no; ";
	}
	return RunProgram({"lftp", "-u", "anonymous,bench@", "-p", Server().PortText(), "-e",
		settings + script + "; quit", "127.0.0.1"});
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	size_t n = values.size();
	if (n == 0)
		return 0;
	return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The sides of a tree row, each timed once per pass: the session window,
// lftp's mirror as it comes and lean. Every pass starts from the same state
// for each side (no copy at the target, the server's tree and the local
// source in the page cache, the session's listing cache empty), and the side
// that goes first moves on by one every pass, so that a slow spell of the
// machine falls on each side alike. The row reports the median of each side
// and the ratios of the medians; the time column is the session window's.
enum Side { kOurs, kLftp, kLean, kSides };

class Passes {
public:
	// Runs one pass: copy(side) copies the tree and returns false on a
	// failure; check(side) compares and removes the copy, untimed.
	template <typename Copy, typename Check>
	bool Run(benchmark::State& state, Copy copy, Check check)
	{
		double ours = 0;
		for (int turn = 0; turn < kSides; turn++) {
			Side side = static_cast<Side>((fPass + turn) % kSides);
			auto start = std::chrono::steady_clock::now();
			bool copied = copy(side);
			std::chrono::duration<double, std::milli> took
				= std::chrono::steady_clock::now() - start;
			if (!copied || !check(side)) {
				state.SkipWithError(side == kOurs ? "our copy failed or differs"
					: "lftp's copy failed or differs");
				return false;
			}
			fMillis[side].push_back(took.count());
			if (side == kOurs)
				ours = took.count();
		}
		fPass++;
		state.SetIterationTime(ours / 1000);
		return true;
	}

	void Report(benchmark::State& state) const
	{
		double ours = Median(fMillis[kOurs]);
		double lftp = Median(fMillis[kLftp]);
		double lean = Median(fMillis[kLean]);
		state.counters["ours_ms"] = ours;
		state.counters["lftp_ms"] = lftp;
		state.counters["ratio"] = lftp > 0 ? ours / lftp : 0;
		state.counters["lean_ms"] = lean;
		state.counters["ratio_lean"] = lean > 0 ? ours / lean : 0;
		state.SetItemsProcessed(state.iterations() * kFiles);
	}

private:
	int fPass = 0;
	std::vector<double> fMillis[kSides];
};

std::string LftpMirror(Side side)
{
	return side == kLean ? "mirror --parallel=1 --no-perms " : "mirror --parallel=1 ";
}

// The session window's listing cache emptied and its host pane listed
// again, so that the next copy lists every folder from the server.
void ForgetHost(FTPWindow* window)
{
	window->Lock();
	window->cache.MakeEmpty();
	window->Unlock();
	RunCode(window, FTPWindow::kReloadHost);
}

// The "<" tree button on the server's tree, and lftp's mirror of it.
void BM_TreeDown(benchmark::State& state)
{
	Server();
	std::string work = Scratch().Path() + "/boot/home/work";
	std::string lftpTarget = Scratch().Path() + "/lftp-down";
	App();
	FTPWindow* window = OpenSession();
	if (window == nullptr) {
		state.SkipWithError("logon failed");
		return;
	}
	auto copy = [&](Side side) {
		if (side != kOurs)
			return RunLftp(LftpMirror(side) + "tree " + lftpTarget, side == kLean) == 0;
		if (!SelectRow(window, window->HostDirList(), "tree"))
			return false;
		RunCode(window, FTPWindow::kDownloadTree);
		return true;
	};
	auto check = [&](Side side) {
		std::string target = side == kOurs ? work + "/tree" : lftpTarget;
		bool same = SameTree(Server().Root() + "/tree", target);
		RunProgram({"rm", "-rf", target});
		if (side == kOurs) {
			RunCode(window, FTPWindow::kReloadLocal);
			ForgetHost(window);
		}
		return same;
	};
	Passes passes;
	for (auto _ : state) {
		if (!passes.Run(state, copy, check))
			break;
	}
	window->PostMessage(FTPWindow::kQuickLogout);
	passes.Report(state);
}
BENCHMARK(BM_TreeDown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The ">" tree button on a local copy of the tree, and lftp's reverse
// mirror of the same local folder.
void BM_TreeUp(benchmark::State& state)
{
	Server();
	std::string source = Scratch().Path() + "/boot/home/work/source";
	RunProgram({"rm", "-rf", source});
	RunProgram({"cp", "-r", Server().Root() + "/tree", source});
	App();
	FTPWindow* window = OpenSession();
	if (window == nullptr) {
		state.SkipWithError("logon failed");
		return;
	}
	RunCode(window, FTPWindow::kReloadLocal);
	auto copy = [&](Side side) {
		if (side != kOurs)
			return RunLftp(LftpMirror(side) + "-R " + source + " lftp-up", side == kLean) == 0;
		if (!SelectRow(window, window->LocalDirList(), "source"))
			return false;
		RunCode(window, FTPWindow::kUploadTree);
		return true;
	};
	auto check = [&](Side side) {
		std::string target = Server().Root() + (side == kOurs ? "/source" : "/lftp-up");
		bool same = SameTree(source, target);
		RunProgram({"rm", "-rf", target});
		if (side == kOurs)
			ForgetHost(window);
		return same;
	};
	Passes passes;
	for (auto _ : state) {
		if (!passes.Run(state, copy, check))
			break;
	}
	window->PostMessage(FTPWindow::kQuickLogout);
	passes.Report(state);
}
BENCHMARK(BM_TreeUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
