// Vellumix's start and quit on the headless display, in a scratch root,
// with the pictures, add-ons and palettes beside this program (the build's
// bin folder):
//
// BM_StartToReady: from building the application to the end of its
// start-up (tool strips and tool set, filter add-ons, palettes, the five
// panels; aim: under 1 s).
// BM_QuitWithoutDocuments: from the quit request to the end of the loop,
// no document open (aim: under 0.5 s).
// BM_OpenPictures/N: one 'vxRo' of N small pictures, to all N documents
// open (aim: linear in N, checked by the reported complexity).
// links: vellumixshell
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Display.h"
#include "Entry.h"
#include "Messenger.h"
#include "OS.h"
#include "PathMapping.h"
#include "QVAppDispatcher.h"
#include "QVLayerDocument.h"
#include "QVVellumix.h"
#include "VellumixGlobals.h"

namespace {

using Clock = std::chrono::steady_clock;

double
Seconds(Clock::duration d)
{
	return std::chrono::duration<double>(d).count();
}

// A scratch root of its own, and a picture to open, made once.
struct Root {
	Root()
	{
		Display::UseHeadless();
		char pattern[] = "/tmp/vellumix-start-bench-XXXXXX";
		folder = mkdtemp(pattern);
		PathMapping::SetRootForTesting(folder.c_str());
		const std::string program = QVVellumix::HelpPath(
			PathMapping::ToReal(PathMapping::AppFolder()), "lib");
		picture = "/boot/home/picture.tga";
		std::filesystem::create_directories(
			PathMapping::ToReal("/boot/home"));
		std::filesystem::copy_file(program + "/Vellumix_tool_off.tga",
			PathMapping::ToReal(picture),
			std::filesystem::copy_options::overwrite_existing);
	}

	~Root() { std::filesystem::remove_all(folder); }

	std::string folder;
	std::string picture;
};

Root&
TheRoot()
{
	static Root root;
	return root;
}

// One running editor.
struct Running {
	Running()
	{
		start = Clock::now();
		app = new QVVellumix();
		thread = std::thread([this] { app->Run(); });
		while (!app->IsReady())
			snooze(1000);
		ready = Clock::now();
	}

	Clock::duration Quit()
	{
		const Clock::time_point asked = Clock::now();
		BMessage reply;
		BMessenger(app).SendMessage(B_QUIT_REQUESTED, &reply);
		thread.join();
		const Clock::duration took = Clock::now() - asked;
		delete app;
		return took;
	}

	QVVellumix* app;
	std::thread thread;
	Clock::time_point start;
	Clock::time_point ready;
};

// Closes every open document, the new one the last close brings aside.
void
CloseDocuments(QVAppDispatcher* dispatcher)
{
	dispatcher->PrepareToQuit();
	while (true) {
		if (!dispatcher->Lock())
			return;
		QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(
			dispatcher->Documents()->ItemAt(0));
		if (document != nullptr)
			dispatcher->DeleteDocument(document);
		dispatcher->Unlock();
		if (document == nullptr)
			return;
	}
}

void
BM_StartToReady(benchmark::State& state)
{
	TheRoot();
	for (auto _ : state) {
		Running running;
		state.SetIterationTime(Seconds(running.ready - running.start));
		state.PauseTiming();
		running.Quit();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_StartToReady)->UseManualTime()->Unit(benchmark::kMillisecond)
	->Iterations(5);

void
BM_QuitWithoutDocuments(benchmark::State& state)
{
	TheRoot();
	for (auto _ : state) {
		Running running;
		CloseDocuments(dynamic_cast<QVAppDispatcher*>(qv_dispatcher));
		state.SetIterationTime(Seconds(running.Quit()));
	}
}
BENCHMARK(BM_QuitWithoutDocuments)->UseManualTime()
	->Unit(benchmark::kMillisecond)->Iterations(5);

void
BM_OpenPictures(benchmark::State& state)
{
	Root& root = TheRoot();
	Running running;
	QVAppDispatcher* dispatcher = dynamic_cast<QVAppDispatcher*>(qv_dispatcher);
	entry_ref ref;
	get_ref_for_path(root.picture.c_str(), &ref);
	BMessage open('vxRo');
	for (int64 i = 0; i < state.range(0); i++)
		open.AddRef("refs", &ref);
	for (auto _ : state) {
		BMessage reply;
		const Clock::time_point start = Clock::now();
		BMessenger(dispatcher).SendMessage(&open, &reply);
		state.SetIterationTime(Seconds(Clock::now() - start));
		CloseDocuments(dispatcher);
	}
	state.SetComplexityN(state.range(0));
	running.Quit();
}
BENCHMARK(BM_OpenPictures)->Arg(25)->Arg(50)->Arg(100)->UseManualTime()
	->Iterations(5)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
