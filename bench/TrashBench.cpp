// Emptying Deleted Mail (efface_dossier) with a database of 100,000 fetched
// messages, run by hand: BM_EmptyAtQuit/N removes N received messages (one
// in ten unread, each with its UIDL, account and summary record) as the
// quit does; BM_EmptyCommand/N as the Empty Deleted Mail command does, which
// also keeps the folder counts. Aims: 10,000 messages under 5 s on tmpfs,
// 20,000 at most 2.2 times as long. Items are messages. The scratch root is
// made under $PARLEC_BENCH_TMP (default /tmp) for a run on tmpfs.
// links: parlec_app
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "FolderData.h"
#include "MailList.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "ParlecTrash.h"
#include "PathMapping.h"
#include "Preferences.h"

namespace {

const int32 kDatabase = 100000;
const char kDeleted[] = "/boot/home/mail/Deleted Mail";

class Root {
public:
  Root()
  {
    const char* base = getenv("PARLEC_BENCH_TMP");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/trash-bench-XXXXXX";
    fMade = mkdtemp(pattern.data());
    PathMapping::SetRootForTesting(fMade.c_str());
    std::filesystem::create_directories(PathMapping::ToReal(kDeleted));
    std::filesystem::create_directories(PathMapping::ToReal("/boot/home/mail/Sent Mail"));
    dossier_files.SetTo("/boot/home/mail");
    deleted_mails.SetTo(kDeleted);
    sent_mails.SetTo("/boot/home/mail/Sent Mail");
    preferences = new Preferences;
    preferences->diskspace_delete_file = 1;
    // Two accounts that remove deleted mail from their servers: the
    // database marks the messages' records.
    liste_mail_accounts = new ParlecMailAccountsList;
    for (const char* name : {"home", "work"}) {
      auto* account = new ParlecMailAccountData;
      account->account_name = name;
      account->POP3_remove_permanently_on_server = 1;
      liste_mail_accounts->Lock();
      liste_mail_accounts->AddItem(account);
      liste_mail_accounts->Unlock();
    }
  }

  ~Root()
  {
    delete preferences;
    preferences = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fMade);
  }

  // A fresh folder tree and database, and n received messages in Deleted
  // Mail whose UIDLs are among the database's records.
  FolderData* Fill(int32 n)
  {
    delete liste_hierarchique;
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("Sent Mail", 0);
    FolderData* folder = liste_hierarchique->ajouter("Deleted Mail", 0);
    delete liste_mails;
    liste_mails = new MailList;
    for (int32 i = 0; i < kDatabase; i++) {
      std::string key = std::to_string(i);
      liste_mails->ajouter(("<" + key + "@example.org>").c_str(), ("uidl-" + key).c_str(),
                           i % 2 == 0 ? "home" : "work", 0);
    }
    std::string real = PathMapping::ToReal(kDeleted);
    for (int32 i = 0; i < n; i++) {
      std::string name = "message " + std::to_string(i);
      std::ofstream(real + "/" + name) << "From: Someone <someone@example.org>\nTo: team@example.org\n"
                                       << "Subject: the schedule " << i << "\nMessage-ID: <" << i
                                       << "@example.org>\nDate: Mon, 14 Dec 2026 10:00:00 +0000\n\n"
                                       << "The text of message " << i << ".\n";
      entry_ref ref;
      BEntry((std::string(kDeleted) + "/" + name).c_str()).GetRef(&ref);
      AttributeBatch batch;
      entry_ref finished = parlec_finish_message(&ref, -1, folder);
      ParlecMail mail(&finished);
      mail.set_UIDL(("uidl-" + std::to_string(i)).c_str());
      mail.set_account(i % 2 == 0 ? "home" : "work");
      mail.set_status(i % 10 == 0 ? 1 : 2);
    }
    return folder;
  }

private:
  std::string fMade;
};

Root& TheRoot()
{
  static Root root;
  return root;
}

void Empty(benchmark::State& state, bool quitting)
{
  Root& root = TheRoot();
  int32 n = int32(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FolderData* folder = root.Fill(n);
    state.ResumeTiming();
    efface_dossier(BDirectory(deleted_mails), quitting);
    state.PauseTiming();
    int32 marked = 0;
    for (int32 i = 0; i < liste_mails->CountItems(); i++)
      marked += liste_mails->retourne(i)->dele == 1 ? 1 : 0;
    bool emptied = folder->CountItems() == 0 && marked == n;
    state.ResumeTiming();
    if (!emptied) {
      fprintf(stderr, "records left %ld, database records marked %ld\n", long(folder->CountItems()),
              long(marked));
      state.SkipWithError("the folder or the database kept messages");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_EmptyAtQuit(benchmark::State& state) { Empty(state, true); }
void BM_EmptyCommand(benchmark::State& state) { Empty(state, false); }

}  // namespace

BENCHMARK(BM_EmptyAtQuit)->Arg(1000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyCommand)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
