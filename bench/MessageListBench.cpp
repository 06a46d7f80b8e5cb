// Speed of the message list over a large folder on the headless display,
// run by hand. The folder is $PARLEC_BENCH_ROOT/boot/home/mail/
// $PARLEC_BENCH_FOLDER when both are set (a root made by parlec-import of
// gen_mbox.py --count 100000); else 10,000 messages are made here first.
//
// BM_AddListFirstScreen: rows made from the folder's summary records, given
// to the list in one AddList and the first screen drawn (aim 100 ms).
// BM_Sort/<column>: one sort of every row by Subject (smart sort on, then
// off), When, Size and Address (aim 200 ms each); each starts from the
// When order.
// BM_Thread: the "Threading" column chosen, which builds the conversation
// trees of every row (compared by hand with notmuch search
// --output=threads '*' over the same messages as a maildir).
// BM_AddItem/<n>: n single AddItem calls into an empty list; the time per
// row stays the same when the cost is linear.
// BM_SetStatus: the 'sta1'/'sta2' batch over the first 10,000 messages
// (items are messages; run with the root on tmpfs).
// links: parlec_views
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AttributeBatch.h"
#include "Bitmap.h"
#include "Directory.h"
#include "Entry.h"
#include "FolderData.h"
#include "HeadlessApplication.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMailLooper.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "ParlecMultiListThread.h"
#include "ParlecBenchFolder.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVListColumn.h"
#include "QVPreferences.h"

namespace {

const int kWidth = 900;
const int kHeight = 700;

class Folder {
public:
  static Folder& Get()
  {
    static Folder folder;
    return folder;
  }

  // Rows for every summary record.
  void Fill()
  {
    QVList<QVListItem*> rows(nullptr, 148);
    for (int32 i = 0; i < record->CountItems(); i++) {
      auto* row = new ParlecMultiListItem();
      row->cache = record->Record(i);
      if (row->cache->ref != nullptr)
        row->ref = new entry_ref(*row->cache->ref);
      row->mise_a_jour_cache();
      rows.AddItem(row);
    }
    list->AddList(&rows, -1, false);
  }

  void FirstScreen()
  {
    bitmap->Lock();
    list->Draw(list->Frame());
    bitmap->Unlock();
  }

  // The column with that identifier becomes the sort column, ascending, as
  // a click on its header makes it.
  void SortBy(uint32 id)
  {
    for (int32 i = 0; i < list->CountColumns(); i++) {
      QVListColumn* column = list->ColumnAt(i);
      if (column->ID() == id) {
        column->SetSortOrder(true);
        if (column->Selected())
          column->Sort();
        else
          column->ColumnClicked(true);
        return;
      }
    }
  }

  // The rows without their records, which the folder keeps.
  void Empty()
  {
    for (QVListItem* row = list->QVListView::FullItemAt(0); row != nullptr; row = row->CollapsedTraverse(true))
      static_cast<ParlecMultiListItem*>(row)->cache = nullptr;
    list->effacer_tout(false);
  }

  ~Folder()
  {
    bitmap.reset();  // the container and the list go with it
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    if (!fMade.empty())
      std::filesystem::remove_all(fMade);
  }

  FolderData* record = nullptr;
  std::unique_ptr<BBitmap> bitmap;
  ParlecMultiList* list = nullptr;
  std::string name;

private:
  Folder()
  {
    HeadlessApplication("application/x-vnd.Parlec-list-bench");
    name = parlec_bench::UseBenchFolder("message-list-bench", &fMade);
    preferences = new Preferences;
    qv_preferences = new QVPreferences();
    dossier_files.SetTo("/boot/home/mail");
    liste_hierarchique = new ParlecHierarchieList;
    record = liste_hierarchique->ajouter(name.c_str(), 0);
    if (!fMade.empty())
      Make(10000);
    else
      record->charge_cache();
    bitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true);
    auto* container = new QVContainer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "container");
    bitmap->AddChild(container);
    auto* top = new QVControl("root", 0);
    top->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    top->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    container->SetContent(top);
    list = new ParlecMultiList();
    top->AddChild(list, nullptr);
    list->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    list->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    list->FrameModified(list->Frame(), true);
    list->RenderSetup(false);
    SortBy(6);
  }

  // Messages of a few threads, finished as fetched mail is.
  void Make(int32 n)
  {
    std::string folder = PathMapping::ToReal("/boot/home/mail/" + name);
    std::filesystem::create_directories(folder);
    for (int32 i = 0; i < n; i++) {
      std::string file = "message " + std::to_string(i);
      std::ofstream(folder + "/" + file)
          << "From: Someone <someone" << i % 37 << "@example.org>\nTo: team@example.org\nSubject: "
          << (i % 3 != 0 ? "Re: " : "") << "the schedule " << i / 3 << "\nMessage-ID: <" << i
          << "@example.org>\n"
          << (i % 3 != 0 ? "In-Reply-To: <" + std::to_string(i - i % 3) + "@example.org>\n" : std::string())
          << "Date: Mon, 14 Dec 2026 10:00:00 +0000\n\nThe text of message " << i << ".\n";
      entry_ref ref;
      BEntry(("/boot/home/mail/" + name + "/" + file).c_str()).GetRef(&ref);
      AttributeBatch batch;
      parlec_finish_message(&ref, -1, record);
    }
  }

  std::string fMade;
};

void BM_AddListFirstScreen(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  for (auto _ : state) {
    folder.Fill();
    folder.FirstScreen();
    state.PauseTiming();
    folder.Empty();
    state.ResumeTiming();
  }
  state.counters["rows"] = folder.record->CountItems();
}
BENCHMARK(BM_AddListFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// 41: Subject with the smart sort, 40: without.
void BM_Sort(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  uint32 id = uint32(state.range(0));
  if (id >= 40) {
    preferences->smart_sort = id == 41 ? 1 : 0;
    id = 4;
  }
  folder.Fill();
  for (auto _ : state) {
    state.PauseTiming();
    folder.SortBy(6);
    state.ResumeTiming();
    folder.SortBy(id);
  }
  state.counters["rows"] = folder.list->FullCountItems();
  folder.SortBy(6);
  folder.Empty();
}
BENCHMARK(BM_Sort)->Arg(41)->Arg(40)->Arg(6)->Arg(8)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thread(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  folder.Fill();
  for (auto _ : state) {
    folder.SortBy(10);
    state.PauseTiming();
    folder.SortBy(6);
    state.ResumeTiming();
  }
  state.counters["rows"] = folder.list->FullCountItems();
  folder.Empty();
}
BENCHMARK(BM_Thread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddItem(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  int32 n = std::min(int32(state.range(0)), folder.record->CountItems());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ParlecMultiListItem*> rows;
    for (int32 i = 0; i < n; i++) {
      auto* row = new ParlecMultiListItem();
      row->cache = folder.record->Record(i);
      if (row->cache->ref != nullptr)
        row->ref = new entry_ref(*row->cache->ref);
      row->mise_a_jour_cache();
      rows.push_back(row);
    }
    state.ResumeTiming();
    for (ParlecMultiListItem* row : rows)
      folder.list->AddItem(row, false);
    state.PauseTiming();
    folder.Empty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_AddItem)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetStatus(benchmark::State& state)
{
  Folder& folder = Folder::Get();
  std::vector<entry_ref> refs;
  for (int32 i = 0; i < folder.record->CountItems() && refs.size() < 10000; i++)
    if (folder.record->Record(i)->ref != nullptr)
      refs.push_back(*folder.record->Record(i)->ref);
  bool read = true;
  for (auto _ : state) {
    folder.list->batch->execute(read ? 'sta2' : 'sta1', "", refs);
    folder.list->batch->wait_idle();
    read = !read;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(refs.size()));
}
BENCHMARK(BM_SetStatus)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
