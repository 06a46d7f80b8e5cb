// Loading a mail folder into the message list, as the folder loader does it:
// BM_LoadFromSummary reads the folder's summary file into summary records
// and builds the rows from them without opening a message file;
// BM_Rescan opens every message file, rebuilds the summaries and writes the
// summary file. Items are messages.
//
// The folder is $PARLEC_BENCH_ROOT/boot/home/mail/$PARLEC_BENCH_FOLDER when
// both are set (a root made by parlec-import, for instance of 100,000
// messages); else 2,000 messages are made here first.
// links: parlec_folders
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "FolderData.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecHierarchieList.h"
#include "ParlecMailLooper.h"
#include "ParlecBenchFolder.h"
#include "PathMapping.h"

namespace {

class Folder {
public:
  static Folder& Get()
  {
    static Folder folder;
    return folder;
  }

  FolderData* record = nullptr;
  std::string name;
  int32 count = 0;
  std::unique_ptr<ParlecLoaderFolderList> folders;
  std::unique_ptr<ParlecLoaderArchivesList> messages;
  ParlecFoldersListLooper* looper = nullptr;

private:
  Folder()
  {
    name = parlec_bench::UseBenchFolder("folder-load-bench", &fMade);
    liste_hierarchique = new ParlecHierarchieList;
    record = liste_hierarchique->ajouter(name.c_str(), 0);
    if (!fMade.empty())
      Make(2000);
    folders = std::make_unique<ParlecLoaderFolderList>();
    messages = std::make_unique<ParlecLoaderArchivesList>(folders.get());
    looper = new ParlecFoldersListLooper(folders.get(), messages.get());
    // A first rescan writes a trusted summary file.
    looper->mise_a_jour_local_folder(0, 0, name.c_str(), false, true);
    count = record->CountItems();
    messages->effacer_tout(false);
  }

  ~Folder()
  {
    looper->safe_quit();
    messages.reset();
    folders.reset();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    PathMapping::SetRootForTesting(nullptr);
    if (!fMade.empty())
      std::filesystem::remove_all(fMade);
  }

  // Messages of a few threads, finished as fetched mail is.
  void Make(int32 n)
  {
    std::string folder = PathMapping::ToReal("/boot/home/mail/" + name);
    std::filesystem::create_directories(folder);
    for (int32 i = 0; i < n; i++) {
      std::string file = "pending " + std::to_string(i);
      std::ofstream(folder + "/" + file) << "From: Someone <someone" << i % 37
                                         << "@example.org>\nTo: team@example.org\nSubject: "
                                         << (i % 3 != 0 ? "Re: " : "") << "the schedule " << i / 3
                                         << "\nMessage-ID: <" << i << "@example.org>\n"
                                         << (i % 3 != 0 ? "In-Reply-To: <" + std::to_string(i - i % 3) + "@example.org>\n"
                                                        : std::string())
                                         << "Date: Mon, 14 Dec 2026 10:00:00 +0000\n\nThe text of message " << i
                                         << ".\n";
      entry_ref ref;
      BEntry(("/boot/home/mail/" + name + "/" + file).c_str()).GetRef(&ref);
      AttributeBatch batch;
      parlec_finish_message(&ref, -1, record);
    }
    record->sauve_cache(true);
  }

  std::string fMade;
};

void BM_LoadFromSummary(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  for (auto _ : state) {
    state.PauseTiming();
    folder.record->MakeEmpty(true);
    state.ResumeTiming();
    folder.record->charge_cache();
    folder.looper->mise_a_jour_local_folder(0, 0, folder.name.c_str(), true, false);
    state.PauseTiming();
    bool whole = folder.messages->CountItems() == folder.count && progress_state().title.find("Cached") != std::string::npos;
    folder.messages->effacer_tout(false);
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the summary file was not taken");
      break;
    }
  }
  state.SetItemsProcessed((int64_t)state.iterations() * folder.count);
}
BENCHMARK(BM_LoadFromSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rescan(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  for (auto _ : state) {
    folder.looper->mise_a_jour_local_folder(0, 0, folder.name.c_str(), true, true);
    state.PauseTiming();
    bool whole = folder.messages->CountItems() == folder.count;
    folder.messages->effacer_tout(false);
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the rescan lost messages");
      break;
    }
  }
  state.SetItemsProcessed((int64_t)state.iterations() * folder.count);
}
BENCHMARK(BM_Rescan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
