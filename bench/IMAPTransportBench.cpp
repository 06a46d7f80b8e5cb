// links: parlec_app parlec_transport parlec_transport_test_servers
// Speed of the IMAP client against the programs a user would run instead,
// on dovecot over loopback, in the same run (run by hand): a folder of
// 10,000 generated messages (median 8 KB) loaded into the message list
// (SELECT, FETCH FAST and RFC822.HEADER per message, one mirror file and one
// row per message) and then every message copied into a local folder as
// Mail ▸ Copy does with every row selected (parlec_imap_copy_to_local: one
// UID FETCH of RFC822 per 1,000 messages, each streamed into its own file
// and named by its subject once whole, the folder's count kept),
// against fetchmail -p IMAP --all --keep --bsmtp, mbsync (isync, a private
// configuration, into a fresh maildir) and curl fetching every message over
// one connection. PARLEC_IMAP_BENCH_MESSAGES sets another number; the work
// folder is made under $PARLEC_BENCH_TMP (default /tmp).
//
// By default dovecot keeps its mail under /tmp and syncs it to disk as it
// is configured out of the box. With PARLEC_IMAP_BENCH_SERVER_TMPFS set to
// a folder on tmpfs (such as /dev/shm), its mail lies there instead and it
// syncs nothing (mail_fsync = never): the same server for every program,
// which leaves the clients' own costs.
//
// Every program starts from the same mailbox: no message seen (a program
// running after another one had marked every message would be spared the
// server's work for \Seen). On dovecot's maildir each `FETCH n RFC822` that
// sets \Seen costs the server a rename of the message file and a rewrite of
// its list of message names synced to disk, before the tagged answer; a
// `STORE +FLAGS (\Seen)` costs the rename only. With PARLEC_IMAP_BENCH_SEEN
// set, every program starts from a mailbox whose every message is seen
// already (":2,S" names in the maildir), so that no fetch changes a flag:
// the server's work for \Seen is left out for all of them alike.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Directory.h"
#include "HeadlessApplication.h"
#include "MailServers.h"
#include "Messenger.h"
#include "ParlecAccounts.h"
#include "ParlecArchive.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecIMAPMessages.h"
#include "ParlecDataCache.h"
#include "ParlecMail.h"
#include "PathMapping.h"
#include "MailBenchPeers.h"
#include "PeerRatio.h"
#include "Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
const char kPassword[] = "bench-pw";

int Messages()
{
  const char* text = getenv("PARLEC_IMAP_BENCH_MESSAGES");
  return text != nullptr ? atoi(text) : 10000;
}

// Whether every message is seen before each program runs.
bool AllSeen()
{
  const char* text = getenv("PARLEC_IMAP_BENCH_SEEN");
  return text != nullptr && text[0] != '\0' && text[0] != '0';
}

// The tmpfs folder that dovecot's mail goes to, "" for the default server.
std::string ServerTmpfs()
{
  const char* text = getenv("PARLEC_IMAP_BENCH_SERVER_TMPFS");
  return text != nullptr ? text : "";
}

using mail_bench::Generated;
using mail_bench::Run;

void SyncLooper(BLooper* looper)
{
  BMessage reply;
  BMessenger(looper).SendMessage(B_PULSE, &reply);
}

class Harness {
public:
  static Harness& Get()
  {
    static Harness harness;
    return harness;
  }

  bool Ready() const { return fReady; }
  int Port() const { return fDovecot.ImapPort(); }
  const std::string& Work() const { return fWork; }
  size_t Copied() const { return fCopied; }
  int Count() const { return fCount; }

  // Ours: connect, load INBOX into the list, download every message;
  // *load gets the time of the load alone.
  int32 LoadAndDownload(Clock::duration* load_time)
  {
    auto start = Clock::now();
    ParlecIMAPListItem* entry = liste_imap->Entry(0);
    entry->start_connection();
    entry->charge_subscribed_dossiers();
    BMessage load(kParlecLoadImapFolder);
    load.AddInt32("index", 0);
    load.AddInt32("index_reel", 0);
    load.AddString("nom", "INBOX");
    load.AddPointer("account", entry);
    load.AddPointer("folder", entry->liste_dossiers->ItemAt(0));
    fLooper->PostMessage(&load);
    SyncLooper(fLooper);
    int32 rows = fMessages->CountItems();
    *load_time += Clock::now() - start;
    std::error_code error;
    std::filesystem::remove_all(PathMapping::ToReal("/boot/home/mail/bodies"), error);
    create_directory("/boot/home/mail/bodies", 0700);
    // Every row, as the list's selection hands them to Copy.
    std::vector<ParlecIMAPMessage> messages;
    for (int32 i = 0; i < rows; i++) {
      ParlecLoaderRow* row = fMessages->ItemAt(i);
      if (row != nullptr && row->cache != nullptr && row->cache->ref != nullptr && row->imap_number > 0)
        messages.push_back({static_cast<uint32>(row->imap_number), *row->cache->ref, row->cache->status});
    }
    BMessage notice('marc');
    fCopied = parlec_imap_copy_to_local(entry, messages, "bodies", &notice).size();
    entry->stop_connection();
    return rows;
  }

private:
  Harness()
  {
    const char* base = getenv("PARLEC_BENCH_TMP");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/imap-bench-XXXXXX";
    fWork = mkdtemp(pattern.data());
    fCount = Messages();
    HeadlessApplication("application/x-vnd.Vandoral-IMAPBench");
    PathMapping::SetRootForTesting((fWork + "/root").c_str());
    std::filesystem::create_directories(fWork + "/root/boot");
    create_directory("/boot/home/config/settings/Vandoral/Parlec", 0700);
    create_directory("/boot/home/mail/IMAP mail", 0700);
    dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
    dossier_imap.SetTo("/boot/home/mail/IMAP mail");
    preferences = new Preferences;
    liste_mail_accounts = new ParlecMailAccountsList;
    // The local folder the messages are copied into, with the tree's count
    // of its unread messages (nothing to redraw here).
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("bodies", 0);
    update_dossier_redraw = [] {};

    fDovecot.EnableImap();
    fDovecot.SetSyncing(ServerTmpfs().empty());
    fDovecot.AddUser("alice", kPassword);
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> sizes(2000, 14000);  // median 8 KB
    for (int i = 1; i <= fCount; i++)
      fDovecot.AddFlaggedMessage("alice", "", Generated(i, sizes(random)), AllSeen() ? "S" : "");
    // INBOX subscribed, as a user's account lists it.
    fReady = fDovecot.Start() && fDovecot.Imap("alice", kPassword, {"a SUBSCRIBE INBOX"});

    auto* account = new ParlecMailAccountData;
    account->type = 1;
    account->account_name = "alice";
    account->account = "alice";
    account->password = kPassword;
    account->IMAP_server = "127.0.0.1";
    account->IMAP_port = static_cast<int16>(fDovecot.ImapPort());
    account->timeout = 120;
    liste_mail_accounts->AddItem(account);
    parlec_imap_start();
    fFolders = new ParlecLoaderFolderList;
    fMessages = new ParlecLoaderArchivesList(fFolders);
    fLooper = new ParlecFoldersListLooper(fFolders, fMessages);
  }

  ~Harness()
  {
    fLooper->safe_quit();
    delete fMessages;
    delete fFolders;
    parlec_imap_quit();
    update_dossier_redraw.reset();
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    std::error_code error;
    std::filesystem::remove_all(fWork, error);
  }

  std::string fWork;
  int fCount = 0;
  size_t fCopied = 0;
  bool fReady = false;
  DovecotServer fDovecot{ServerTmpfs().empty() ? "/tmp" : ServerTmpfs()};
  ParlecLoaderFolderList* fFolders = nullptr;
  ParlecLoaderArchivesList* fMessages = nullptr;
  ParlecFoldersListLooper* fLooper = nullptr;
};

void BM_ImapFolderAgainstFetchmailMbsyncCurl(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("dovecot did not start");
    return;
  }
  std::string port = std::to_string(harness.Port());
  std::string rc = harness.Work() + "/fetchmailrc";
  std::ofstream(rc) << "set no syslog\npoll 127.0.0.1 service " << port << " protocol imap user alice password \""
                    << kPassword << "\" sslproto '' no mimedecode\n";
  chmod(rc.c_str(), 0600);
  std::string maildir = harness.Work() + "/mbsync";
  std::string mbsyncrc = harness.Work() + "/mbsyncrc";
  std::ofstream(mbsyncrc) << "IMAPAccount bench\nHost 127.0.0.1\nPort " << port << "\nUser alice\nPass " << kPassword
                          << "\nSSLType None\nAuthMechs LOGIN\n\nIMAPStore remote\nAccount bench\n\n"
                          << "MaildirStore local\nPath " << maildir << "/\nInbox " << maildir << "/INBOX\n\n"
                          << "Channel bench\nFar :remote:\nNear :local:\nPatterns INBOX\nCreate Near\n"
                          << "Sync Pull\nSyncState *\n";
  std::string curl_config = harness.Work() + "/curl.conf";
  {
    std::ofstream out(curl_config);
    out << "user = \"alice:" << kPassword << "\"\n";
    for (int i = 1; i <= harness.Count(); i++)
      out << "url = \"imap://127.0.0.1:" << port << "/INBOX;MAILINDEX=" << i << "\"\noutput = \"" << harness.Work()
          << "/curl/" << i << "\"\n";
  }
  std::filesystem::create_directories(harness.Work() + "/curl");
  std::string bsmtp = harness.Work() + "/fetchmail.bsmtp";
  // Puts the mailbox back as every program finds it: no message seen (or,
  // with PARLEC_IMAP_BENCH_SEEN, every message seen).
  auto reset_flags = [&] {
    Run({"curl", "-s", "--user", std::string("alice:") + kPassword, "imap://127.0.0.1:" + port + "/INBOX", "-X",
         AllSeen() ? "STORE 1:* +FLAGS (\\Seen)" : "STORE 1:* -FLAGS (\\Seen)"});
  };
  Clock::duration ours{}, load{}, fetchmail{}, mbsync{}, curl{};
  int32 rows = 0;
  for (auto _ : state) {
    reset_flags();
    auto start = Clock::now();
    rows = harness.LoadAndDownload(&load);
    ours += Clock::now() - start;

    std::filesystem::remove(bsmtp);
    reset_flags();
    start = Clock::now();
    Run({"fetchmail", "-p", "IMAP", "--all", "--keep", "--bsmtp", bsmtp, "-f", rc, "--idfile",
         harness.Work() + "/fetchids", "--nosyslog", "--silent"});
    fetchmail += Clock::now() - start;

    std::filesystem::remove_all(maildir);
    std::filesystem::create_directories(maildir);
    reset_flags();
    start = Clock::now();
    Run({"mbsync", "-c", mbsyncrc, "-q", "bench"});
    mbsync += Clock::now() - start;

    reset_flags();
    start = Clock::now();
    Run({"curl", "-s", "--config", curl_config});
    curl += Clock::now() - start;
  }
  state.counters["rows"] = rows;
  state.counters["copied"] = static_cast<double>(harness.Copied());
  state.counters["server_tmpfs_nosync"] = ServerTmpfs().empty() ? 0 : 1;
  state.counters["all_seen"] = AllSeen() ? 1 : 0;
  ReportPeerRatio(state, ours, fetchmail, "fetchmail_ms");
  const double passes = static_cast<double>(state.iterations());
  auto ms = [&](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / passes; };
  state.counters["load_ms"] = ms(load);
  state.counters["mbsync_ms"] = ms(mbsync);
  state.counters["curl_ms"] = ms(curl);
  state.counters["ratio_mbsync"] = ms(ours) / ms(mbsync);
  state.counters["ratio_curl"] = ms(ours) / ms(curl);
}
BENCHMARK(BM_ImapFolderAgainstFetchmailMbsyncCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
