// Parlec's start and its folder display on the headless display, over a
// generated root:
//
// BM_StartToMainWindow: from building the application to the main window
// shown and drawn, with 1,000 folders and the folder-tree cache of an
// earlier start (aim: under 1 s).
// BM_SelectLargeFolder: selecting a folder whose summary file lists its
// messages, to the first screenful of rows ("first_screen_ms", aim 250 ms)
// and to every row (the iteration time, aim 1.5 s); "longest_lock_ms" is
// the longest the main window stayed locked while the loader filled the
// list, which is the longest any window update had to wait (aim 16 ms).
// BM_DrawScreenful: drawing the rows a screen shows (aim 16 ms).
//
// The folder has $PARLEC_BENCH_MESSAGES messages (100,000 by default).
// links: parlec_app
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AttributeBatch.h"
#include "Display.h"
#include "Entry.h"
#include "FolderData.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecApp.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecFolderRows.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMailLooper.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecView_file.h"
#include "ParlecBenchRoot.h"
#include "PathMapping.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

using parlec_bench::Sync;

// A scratch root with 1,000 folders (50 with 19 sub-folders each) and one
// large folder "Big" whose summary file lists its messages.
class Root : public parlec_bench::AppRoot {
public:
  static Root& Get()
  {
    static Root root;
    return root;
  }

  int32 messages = 0;

private:
  Root()
    : AppRoot("parlec-start-bench")
  {
    const std::string mail = MakeFolderTree();
    const char* wanted = getenv("PARLEC_BENCH_MESSAGES");
    messages = wanted != nullptr ? atoi(wanted) : 100000;
    std::filesystem::create_directories(mail + "/Big");
    for (int32 i = 0; i < messages; i++)
      std::ofstream(mail + "/Big/message " + std::to_string(i))
          << "From: Someone <someone" << i % 37 << "@example.org>\nTo: team@example.org\nSubject: "
          << "the schedule " << i / 3 << "\nMessage-ID: <" << i
          << "@example.org>\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n\nThe text.\n";
    // A first start writes the folder-tree cache; selecting "Big" once
    // makes its summary file.
    ParlecApp* app = Start();
    Select(app, "Big");
    Stop(app);
  }

public:
  static ParlecMailsWindow* Window() { return dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec); }

  // The visible row of the top-level folder of that name.
  static int32 RowOf(const char* name)
  {
    ParlecFolderList* tree = Window()->view->liste_dossiers;
    for (int32 i = 0; i < tree->CountItems(); i++) {
      FolderData* folder = dynamic_cast<ParlecStringItemLocalFolderFile*>(tree->ItemAt(i))->folder;
      if (std::string(folder->nom.Text()) == name)
        return i;
    }
    return -1;
  }

  // Selects the folder and waits for every row; answers the time to the
  // first screenful and the longest the window stayed locked meanwhile.
  std::pair<double, double> Select(ParlecApp*, const char* name)
  {
    ParlecMailsWindow* window = Window();
    ParlecView_file* view = window->view;
    window->Lock();
    int32 row = RowOf(name);
    int32 screenful = 1 + (view->liste_archives->Frame().bottom - view->liste_archives->Frame().top) / 17;
    ParlecFolderList::selection_delay = 1000;
    Clock::time_point start = Clock::now();
    view->liste_dossiers->Select(row, true);
    window->Unlock();
    double first = -1, longest = 0;
    for (;;) {
      Clock::time_point asked = Clock::now();
      window->Lock();
      double waited = Milliseconds(Clock::now() - asked);
      int32 rows = view->liste_archives->CountItems();
      window->Unlock();
      longest = std::max(longest, waited);
      if (first < 0 && rows >= std::min(screenful, messages))
        first = Milliseconds(Clock::now() - start);
      if (rows >= messages)
        break;
      if (Clock::now() - start > std::chrono::seconds(900)) {
        std::fprintf(stderr, "ParlecStartBench: %s (row %d) shows %d of %d messages\n", name,
                     int(row), int(rows), int(messages));
        std::exit(1);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return {first, longest};
  }

  // Selects another folder, so that the next selection loads again.
  void Leave()
  {
    ParlecMailsWindow* window = Window();
    window->Lock();
    window->view->liste_dossiers->Select(0, true);
    window->Unlock();
    for (;;) {
      window->Lock();
      bool left = window->view->liste_archives->CountItems() < messages;
      window->Unlock();
      if (left)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Sync(window);
  }

private:
  thread_id fThread = -1;
};

void BM_StartToMainWindow(benchmark::State& state)
{
  Root& root = Root::Get();
  for (auto _ : state) {
    ParlecApp* app = root.Start();
    // The main window has drawn what its construction showed.
    Sync(Root::Window());
    state.PauseTiming();
    root.Stop(app);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SelectLargeFolder(benchmark::State& state)
{
  Root& root = Root::Get();
  ParlecApp* app = root.Start();
  Sync(Root::Window());
  root.Leave();
  double first = 0, longest = 0;
  for (auto _ : state) {
    std::pair<double, double> times = root.Select(app, "Big");
    first = std::max(first, times.first);
    longest = std::max(longest, times.second);
    state.PauseTiming();
    root.Leave();
    state.ResumeTiming();
  }
  state.counters["first_screen_ms"] = first;
  state.counters["longest_lock_ms"] = longest;
  state.counters["messages"] = root.messages;
  root.Stop(app);
}
BENCHMARK(BM_SelectLargeFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DrawScreenful(benchmark::State& state)
{
  Root& root = Root::Get();
  ParlecApp* app = root.Start();
  ParlecMailsWindow* window = Root::Window();
  root.Select(app, "Big");
  window->Lock();
  // A window of common size: the list shows some thirty rows.
  window->ResizeTo(900, 700);
  window->Unlock();
  Sync(window);
  ParlecArchivesList* list = window->view->liste_archives;
  for (auto _ : state) {
    window->Lock();
    list->Draw(list->Frame());
    window->Sync();
    window->Unlock();
  }
  state.counters["rows"] = (list->Frame().bottom - list->Frame().top) / 17;
  root.Stop(app);
}
BENCHMARK(BM_DrawScreenful)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
