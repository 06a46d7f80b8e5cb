// Parlec's quit and its add-on scan on the headless display, run by hand,
// over a scratch root with 1,000 folders, a database of 100,000 fetched
// messages and 50 add-ons (copies of the module named by
// $PARLEC_BENCH_ADDON, for instance the tests' libparlec_test_addon_Ready.so;
// without it the add-ons folder stays empty), made under $PARLEC_BENCH_TMP
// (default /tmp):
//
// BM_Quit: from the quit request to the application's end, which saves
// the folder tree, the database and the add-on lists (aim: under 1 s).
// BM_ScanAddOns: scanning the text and enclosure add-ons of the folder
// (aim: under 200 ms for 50).
// links: parlec_app
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Display.h"
#include "MailList.h"
#include "Messenger.h"
#include "OS.h"
#include "ParlecAddOnLists.h"
#include "ParlecApp.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecGlobals.h"
#include "ParlecBenchRoot.h"
#include "PathMapping.h"

namespace {

const char kAddOns[] = "/boot/home/config/add-ons/Vandoral/Parlec";

using parlec_bench::Sync;

class Root : public parlec_bench::AppRoot {
public:
  static Root& Get()
  {
    static Root root;
    return root;
  }

  // Starts the application with a database of 100,000 records.
  ParlecApp* Start()
  {
    ParlecApp* app = AppRoot::Start();
    if (liste_mails != nullptr && liste_mails->CountItems() < 100000) {
      for (int32 i = 0; i < 100000; i++) {
        std::string key = std::to_string(i);
        liste_mails->ajouter(("<" + key + "@example.org>").c_str(), ("uidl-" + key).c_str(), "home", 0);
      }
    }
    return app;
  }

  int32 addons = 0;

private:
  Root()
    : AppRoot("parlec-quit-bench")
  {
    MakeFolderTree();
    const std::string folder = PathMapping::ToReal(kAddOns);
    std::filesystem::create_directories(folder);
    if (const char* module = getenv("PARLEC_BENCH_ADDON")) {
      for (; addons < 50; addons++)
        std::filesystem::copy_file(module, folder + "/addon" + std::to_string(addons) + ".so");
    }
    // A first start writes the folder-tree cache and the database.
    Stop(Start());
  }
};

void BM_Quit(benchmark::State& state)
{
  Root& root = Root::Get();
  for (auto _ : state) {
    state.PauseTiming();
    ParlecApp* app = root.Start();
    state.ResumeTiming();
    root.Stop(app);
  }
  state.counters["addons"] = root.addons;
}
BENCHMARK(BM_Quit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ScanAddOns(benchmark::State& state)
{
  Root& root = Root::Get();
  ParlecApp* app = root.Start();
  for (auto _ : state) {
    state.PauseTiming();
    TextAddOnList* text = liste_text_addons;
    EnclosureAddOnList* enclosure = liste_enclosures_addons;
    state.ResumeTiming();
    app->scan_text_addons();
    app->scan_enclosure_addons();
    state.PauseTiming();
    // The scan made new lists; the application's own go back in place
    // for its quit.
    delete liste_text_addons;
    delete liste_enclosures_addons;
    liste_text_addons = text;
    liste_enclosures_addons = enclosure;
    state.ResumeTiming();
  }
  state.counters["addons"] = root.addons;
  root.Stop(app);
}
BENCHMARK(BM_ScanAddOns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
