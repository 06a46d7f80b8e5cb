// Speed of the per-file-type settings at start-up and of the MimeTypes
// page: loading a file of 2,000 records, completing the list from 2,000
// installed types (the shared MIME database of a fixture folder) and
// checking the add-ons, and building the page's tree of 2,000 types. No
// other program does this work; the aim is 50 ms for the start-up steps
// together and 50 ms for the tree.
// links: parlec_settings
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessApplication.h"
#include "ParlecGlobals.h"
#include "ParlecMimeTypesList.h"
#include "ParlecPrefsMimeTypes.h"
#include "PathMapping.h"

namespace {

const int kTypes = 2000;

// A fresh virtual root with a settings folder, a file of kTypes records and
// a shared MIME database of kTypes other types.
class Root {
public:
  Root() {
    char pattern[] = "/tmp/mimetypes-bench-XXXXXX";
    fPath = mkdtemp(pattern);
    PathMapping::SetRootForTesting(fPath.c_str());
    create_directory("/boot/home/config/settings/Vandoral/Parlec", 0755);
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    std::filesystem::create_directories(fPath + "/xdg/mime");
    std::ofstream types(fPath + "/xdg/mime/types");
    for (int i = 0; i < kTypes; i++) types << "application/x-installed-" << i << "\n";
    types.close();
    setenv("XDG_DATA_HOME", (fPath + "/xdg").c_str(), 1);
    setenv("XDG_DATA_DIRS", (fPath + "/none").c_str(), 1);
    ParlecMimeTypesList list;
    const char* supertypes[] = {"image", "text", "audio", "video", "application"};
    for (int i = 0; i < kTypes; i++) {
      list.ajouter((std::string(supertypes[i % 5]) + "/x-type-" + std::to_string(i)).c_str());
      ParlecMimeTypesListItem* record = list.Record(i);
      record->open_mode = i % 3;
      record->open_app_signature = "viewer.desktop";
      record->display_mode = i % 2;
      record->display_addon = "Pictures";
    }
  }  // the list writes its file here
  ~Root() {
    dossier_settings = BDirectory();
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fPath);
  }

private:
  std::string fPath;
};

bool KnowsPictures(const char* name) { return std::string(name) == "Pictures"; }

// Deletes a list without writing it, so that the file stays as it is for
// the next round.
void DropUnsaved(ParlecMimeTypesList* list) {
  BDirectory settings = dossier_settings;
  dossier_settings = BDirectory();
  delete list;
  dossier_settings = settings;
}

void BM_MimeTypesStartUp(benchmark::State& state) {
  Root root;
  ParlecMimeTypesList::addon_loaded = KnowsPictures;
  for (auto _ : state) {
    auto* list = new ParlecMimeTypesList;
    list->charge_liste();
    list->init();
    list->verif_addons();
    benchmark::DoNotOptimize(list->CountItems());
    state.PauseTiming();
    DropUnsaved(list);
    state.ResumeTiming();
  }
  ParlecMimeTypesList::addon_loaded = nullptr;
}
BENCHMARK(BM_MimeTypesStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The three steps alone: 0 loading, 1 completing, 2 checking the add-ons.
void BM_MimeTypesStep(benchmark::State& state) {
  Root root;
  ParlecMimeTypesList::addon_loaded = KnowsPictures;
  for (auto _ : state) {
    state.PauseTiming();
    auto* list = new ParlecMimeTypesList;
    if (state.range(0) > 0) list->charge_liste();
    state.ResumeTiming();
    if (state.range(0) == 0) list->charge_liste();
    if (state.range(0) == 1) list->init();
    if (state.range(0) == 2) list->verif_addons();
    state.PauseTiming();
    DropUnsaved(list);
    state.ResumeTiming();
  }
  ParlecMimeTypesList::addon_loaded = nullptr;
}
BENCHMARK(BM_MimeTypesStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_MimeTypesTree(benchmark::State& state) {
  Root root;
  HeadlessApplication("application/x-vnd.Vandoral-mimetypes-bench");
  ParlecMimeTypesList list;
  list.charge_liste();
  for (auto _ : state) {
    auto* tree = new ParlecPrefsMimeTypesList(&list);
    benchmark::DoNotOptimize(tree->FullCountItems());
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  dossier_settings = BDirectory();
}
BENCHMARK(BM_MimeTypesTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopHeadlessApplication();
  return 0;
}
