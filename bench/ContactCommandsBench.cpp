// Latency of the contact manager's commands and editors on the headless
// display, over 10,000 generated person files in the Main Address Book.
// No other program does these in a comparable way; the figures are read
// against the aims:
//
// - deleting 1,000 selected contacts ('duse': the question answered, the
//   files removed, the one notice, the rows and the index records gone),
//   aim under 1 s (BM_DeleteSelected);
// - opening the contact editor on a contact until it shows, aim under
//   50 ms (BM_OpenContactEditor);
// - opening the group editor on a group of 1,000 members until it shows
//   them, aim under 200 ms (BM_OpenGroupEditor);
// - refilling the contact list for each key typed in the search field and
//   then erased ("c", "c1", ... "c10009", then back to ""), aim under 16 ms
//   a key (BM_SearchRefill, whose time is one key's).
//
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
// links: parlec_addressbook
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "AddressBookList.h"
#include "AdressBookWindow.h"
#include "AdressesList.h"
#include "Alert.h"
#include "AttributeBatch.h"
#include "FavoriteList.h"
#include "File.h"
#include "HeadlessApplication.h"
#include "NodeInfo.h"
#include "ParlecAddress.h"
#include "ParlecAdressBookList.h"
#include "ParlecAdressesList.h"
#include "ParlecGlobals.h"
#include "ParlecSaisieAdresseWindow.h"
#include "ParlecSaisieGroupeWindow.h"
#include "ParlecShellServices.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "TypeConstants.h"

namespace {

const int kContacts = 10000;
const int kDeleted = 1000;
const int kMembers = 1000;

void Load(benchmark::State& state)
{
  double load[1] = {0};
  if (getloadavg(load, 1) == 1)
    state.counters["load1"] = load[0];
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

std::string PersonPath(int i) { return "/boot/home/people/p" + std::to_string(i); }

void WritePerson(int i)
{
  BFile file(PersonPath(i).c_str(), B_READ_WRITE | B_CREATE_FILE);
  BNodeInfo(&file).SetType(kPersonType);
  std::string nickname = "c" + std::to_string(100000 + i);
  std::string email = nickname + "@example.org";
  file.WriteAttr("META:nickname", B_STRING_TYPE, 0, nickname.c_str(), nickname.size() + 1);
  file.WriteAttr("META:email", B_STRING_TYPE, 0, email.c_str(), email.size() + 1);
  if (i % 10 == 3 && i / 10 < kMembers) {
    const char* group = "Big";
    file.WriteAttr("META:group", B_STRING_TYPE, 0, group, 4);
  }
  int8 favourite = i % 500 == 0 ? 1 : 0;
  file.WriteAttr("META:favorite", B_INT8_TYPE, 0, &favourite, 1);
}

// Waits until `done` holds under the window's lock.
template <class Done>
void WaitFor(BWindow* window, Done done)
{
  for (int tries = 0;; tries++) {
    if (tries == 50000) {
      std::fprintf(stderr, "ContactCommandsBench: a window never got where it was awaited\n");
      abort();
    }
    if (window->Lock()) {
      bool ok = done();
      window->Unlock();
      if (ok)
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The people folder with its contacts and the contact manager showing them.
class Book {
public:
  static Book& Get()
  {
    static Book book;
    return book;
  }

  AdressBookWindow* window = nullptr;

  void Stop()
  {
    if (window != nullptr && window->Lock()) {
      on_quitte = true;
      window->Quit();
      window = nullptr;
    }
    StopHeadlessApplication();
  }

private:
  Book()
  {
    const char* tmp = getenv("TMPDIR");
    fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/contact-commands-bench-XXXXXX";
    if (mkdtemp(&fRoot[0]) == nullptr)
      abort();
    PathMapping::SetRootForTesting(fRoot.c_str());
    create_directory("/boot/home/people", 0755);
    for (int i = 0; i < kContacts; i += 2000) {
      AttributeBatch batch;
      for (int k = i; k < i + 2000; k++)
        WritePerson(k);
    }
    HeadlessApplication("application/x-vnd.contact-commands-bench");
    dossier_adresses.SetTo("/boot/home/people");
    preferences = new Preferences;
    liste_addressbook = new AddressBookList;
    liste_favorite = new FavoriteList;
    liste_adresse = new AdressesList;
    liste_adresse->initialisation();
    window = new AdressBookWindow(QVRect<int32>(50, 50, 650, 450));
    fenetre_addressbook = window;
    window->Lock();
    window->vue_carnets->Select(0, false);
    BMessage clab('clab');
    window->vue_carnets->MessageReceived(&clab);
    window->Unlock();
  }

  ~Book()
  {
    PathMapping::SetRootForTesting(nullptr);
    nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::string fRoot;
};

void BM_DeleteSelected(benchmark::State& state)
{
  Book& book = Book::Get();
  AdressBookWindow* window = book.window;
  BAlert::SetAnswerer([](const BAlert&) { return 1; });
  for (auto _ : state) {
    state.PauseTiming();
    // The deleted contacts come back and every row shows; every tenth of
    // the first 10,000 rows is selected.
    window->Lock();
    for (int i = 0; i < kContacts; i += kContacts / kDeleted) {
      if (!BEntry(PersonPath(i).c_str()).Exists()) {
        WritePerson(i);
        entry_ref ref;
        BEntry(PersonPath(i).c_str()).GetRef(&ref);
        liste_adresse->ajouter(&ref, "Main Address Book");
      }
    }
    window->vue_contacts->mise_a_jour();
    ParlecAdressesList* list = window->vue_contacts;
    int32 last = 0;
    int32 index = 0;
    int32 contact = 0;
    for (QVListItem* row = list->ItemAt(0); row != nullptr; row = row->NextItem(), index++) {
      // Contact rows only: the group row of "Big" stays.
      if (static_cast<ParlecListItemAddress*>(row)->type != 0)
        continue;
      if (contact++ % (kContacts / kDeleted) == 0) {
        row->SetSelect(true);
        last = index;
      }
    }
    list->Select(last, false);
    int32 expected = list->CountItems() - kDeleted;
    window->Unlock();
    state.ResumeTiming();

    window->PostMessage('duse');
    WaitFor(window, [&] { return window->vue_contacts->CountItems() == expected; });
  }
  BAlert::SetAnswerer(nullptr);
  state.counters["contacts"] = kContacts;
  state.counters["deleted"] = kDeleted;
  Load(state);
}
BENCHMARK(BM_DeleteSelected)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenContactEditor(benchmark::State& state)
{
  Book::Get();
  entry_ref ref;
  BEntry(PersonPath(kContacts - 1).c_str()).GetRef(&ref);
  for (auto _ : state) {
    auto* editor = new ParlecSaisieAdresseWindow("Main Address Book");
    BMessage load('maad');
    load.AddRef("ref", &ref);
    editor->PostMessage(&load);
    WaitFor(editor, [&] { return !editor->IsHidden(); });
    state.PauseTiming();
    if (editor->Lock())
      editor->Quit();
    state.ResumeTiming();
  }
  Load(state);
}
BENCHMARK(BM_OpenContactEditor)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_OpenGroupEditor(benchmark::State& state)
{
  Book& book = Book::Get();
  for (auto _ : state) {
    auto* editor = new ParlecSaisieGroupeWindow(book.window, "Main Address Book");
    BMessage load('maad');
    load.AddString("groupe", "Big");
    editor->PostMessage(&load);
    WaitFor(editor, [&] { return !editor->IsHidden(); });
    state.PauseTiming();
    int32 members = 0;
    if (editor->Lock()) {
      members = editor->liste_membres->CountItems();
      editor->Quit();
    }
    state.counters["members"] = members;
    state.ResumeTiming();
  }
  Load(state);
}
BENCHMARK(BM_OpenGroupEditor)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_SearchRefill(benchmark::State& state)
{
  Book& book = Book::Get();
  AdressBookWindow* window = book.window;
  const std::string typed = "c10009";
  std::vector<std::string> texts;
  for (size_t n = 1; n <= typed.size(); n++)
    texts.push_back(typed.substr(0, n));
  for (size_t n = typed.size(); n-- > 0;)
    texts.push_back(typed.substr(0, n));
  ParlecAdressesList* list = window->vue_contacts;
  int32 shown = 0;
  double slowest = 0, total = 0;
  int64_t refills = 0;
  for (auto _ : state) {
    window->Lock();
    for (const std::string& text : texts) {
      const auto start = std::chrono::steady_clock::now();
      // What the field's 'admj' does with the new text.
      list->texte_recherche = text.c_str();
      list->mise_a_jour();
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      slowest = std::max(slowest, took.count());
      total += took.count();
      refills++;
    }
    shown = list->CountItems();
    window->Unlock();
  }
  // The time shown is a whole word typed and erased; per_key_ms is one
  // key's refill on average, slowest_key_ms the longest one.
  state.counters["keys"] = static_cast<double>(texts.size());
  state.counters["per_key_ms"] = refills > 0 ? total / static_cast<double>(refills) : 0;
  state.counters["slowest_key_ms"] = slowest;
  state.counters["rows_at_end"] = shown;
  Load(state);
}
BENCHMARK(BM_SearchRefill)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Book::Get().Stop();
  benchmark::Shutdown();
  return 0;
}
