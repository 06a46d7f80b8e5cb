// links: parlec_transport parlec_transport_test_servers
// Speed of the news transport on the tests' INN server over loopback:
// - the overview of a group of 100,000 articles: the protocol read alone
//   (XOVER into overview records) and the whole load of the group into its
//   folder (message files, summaries, summary file), each against Python's
//   nntplib NNTP.over() reading the same range in the same run;
// - LIST of 100,000 groups into a newsgroup list, against nntplib's
//   NNTP.list() in the same run; and Refresh in the subscription window
//   until its rows are shown (its connection, the LIST, the merge with the
//   records in memory, the sort and the rows), against nntplib's
//   connection and NNTP.list();
// - the news cache file's save and load of that list.
// PARLEC_NEWS_BENCH_ARTICLES and PARLEC_NEWS_BENCH_GROUPS set other sizes.
// Run by hand: feeding the server takes a minute.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Directory.h"
#include "HeadlessApplication.h"
#include "NewsServers.h"
#include "ParlecAccounts.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecGlobals.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecNewsWindows.h"
#include "ParlecWrappers.h"
#include "PathMapping.h"
#include "PeerRatio.h"
#include "Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;

// An unset variable gives the fallback; a set one goes through atoi, so "5000" gives 5000 and text
// without leading digits gives 0, not the fallback.
int Setting(const char* name, int fallback)
{
  const char* text = getenv(name);
  return text != nullptr ? atoi(text) : fallback;
}

// The pair that Resolve hands out. Both stay null until BM_OverviewIntoFolderAgainstNntplib sets
// them, and row_group points into the server's group list, so it has to be taken again whenever
// that list is rebuilt.
ParlecNewsListItem* row_server = nullptr;
ParlecNewsGroupListItem* row_group = nullptr;

// Answers the same server and group whatever row is asked for, so a news folder can be loaded
// without a folder list that has rows in it. The Harness constructor registers it.
bool Resolve(int32, ParlecNewsListItem** server, ParlecNewsGroupListItem** group)
{
  *server = row_server;
  *group = row_group;
  return true;
}

// The surroundings shared by the benchmarks: a scratch root, the global lists and preferences, and
// one fed INN server. There is a single instance, so the slow feeding is paid once per run.
class Harness {
public:
  static Harness& Get()
  {
    // Built on the first call and destroyed at program exit. The benchmarks call Get() ahead of
    // their loops, which keeps the set-up out of the measured passes.
    static Harness harness;
    return harness;
  }

  // False when INN is not available, did not start or could not be fed. Check it before Port(),
  // which dereferences fServer, null in the first of these cases.
  bool Ready() const { return fReady; }
  int Port() const { return fServer->Port(); }
  int Articles() const { return fArticles; }
  const std::string& Work() const { return fWork; }

  // The time nntplib's NNTP.over() takes for the range, measured inside
  // Python (the interpreter's start is not counted).
  double NntplibOver(int first, int last) const
  {
    std::string script = fWork + "/over.py";
    // The stream is a temporary, destroyed at the end of the statement, so the script is flushed
    // and closed before Python opens it.
    std::ofstream(script) << "import sys, time, warnings\n"
                             "warnings.simplefilter('ignore')\n"
                             "import nntplib\n"
                             "s = nntplib.NNTP('127.0.0.1', int(sys.argv[1]))\n"
                             "s.group('alt.big')\n"
                             "t = time.perf_counter()\n"
                             "resp, lines = s.over((int(sys.argv[2]), int(sys.argv[3])))\n"
                             "print(time.perf_counter() - t, len(lines))\n"
                             "s.quit()\n";
    std::string command = "python3 " + script + " " + std::to_string(Port()) + " " + std::to_string(first) + " " +
                          std::to_string(last);
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    int lines = 0;
    if (pipe != nullptr) {
      // Both fields must be read. If only the time arrives, or nothing because the script stopped
      // on an error, the result is -1 rather than a half-read answer.
      if (fscanf(pipe, "%lf %d", &seconds, &lines) != 2)
        seconds = -1;
      // Waits for the interpreter to end, so it does not run on beside the next timed stretch.
      pclose(pipe);
    }
    return seconds;
  }

  // The time nntplib's NNTP.list() takes for the server's groups, measured
  // inside Python like NntplibOver; with the connection (the server's
  // greeting comes once the reader has read its list of groups) when
  // `connecting`.
  double NntplibList(bool connecting = false) const
  {
    // The script always takes its first clock reading before connecting. With the argument "list"
    // it reads the clock again once connected, which leaves only LIST in the result; with
    // "connect" the first reading stands.
    std::string script = fWork + "/list.py";
    std::ofstream(script) << "import sys, time, warnings\n"
                             "warnings.simplefilter('ignore')\n"
                             "import nntplib\n"
                             "t = time.perf_counter()\n"
                             "s = nntplib.NNTP('127.0.0.1', int(sys.argv[1]))\n"
                             "if sys.argv[2] == 'list': t = time.perf_counter()\n"
                             "resp, groups = s.list()\n"
                             "print(time.perf_counter() - t, len(groups))\n"
                             "s.quit()\n";
    std::string command =
        "python3 " + script + " " + std::to_string(Port()) + (connecting ? " connect" : " list");
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    int groups = 0;
    if (pipe != nullptr) {
      if (fscanf(pipe, "%lf %d", &seconds, &groups) != 2)
        seconds = -1;
      pclose(pipe);
    }
    return seconds;
  }

private:
  Harness()
  {
    char pattern[] = "/tmp/news-bench-XXXXXX";
    fWork = mkdtemp(pattern);
    fArticles = Setting("PARLEC_NEWS_BENCH_ARTICLES", 100000);
    int groups = Setting("PARLEC_NEWS_BENCH_GROUPS", 100000);
    HeadlessApplication("application/x-vnd.Vandoral-NewsBench");
    // Set before the first "/boot" path is used, so that the settings and news folders created
    // below land in the scratch folder and not in the user's own. The next line therefore needs
    // the real path, while create_directory gets virtual ones.
    PathMapping::SetRootForTesting((fWork + "/root").c_str());
    std::filesystem::create_directories(fWork + "/root/boot");
    create_directory("/boot/home/config/settings/Vandoral/Parlec/ParlecBox", 0700);
    create_directory("/boot/home/mail/news", 0700);
    chemin_mail_etc = "/boot/home/config/settings/Vandoral/Parlec/";
    dossier_news.SetTo("/boot/home/mail/news");
    preferences = new Preferences;
    preferences->news_offline = 0;
    preferences->diskspace_newsgroup = 0;
    liste_news_accounts = new ParlecNewsAccountsList;
    liste_news_cache = new ParlecNewsList;

    std::vector<std::string> names;
    // With the default size these run from bench.group.0 to bench.group.99999. They give LIST its
    // length; the articles go to alt.big instead.
    for (int i = 0; i < groups; i++)
      names.push_back("bench.group." + std::to_string(i));
    if (!mail_servers::InnServer::Available())
      return;
    fServer = std::make_unique<mail_servers::InnServer>(false, names);
    // The && keeps Feed from being called on a server that did not start, and fReady stays false
    // if either step fails.
    fReady = fServer->Ready() && fServer->Feed("alt.big", fArticles);

    auto* account = new ParlecNewsAccountData;
    account->account_name = "bench";
    account->NNTP_server = "127.0.0.1";
    account->NNTP_port = static_cast<int16>(fServer->Port());
    account->message_limit = 0;
    account->timeout = 600;
    liste_news_accounts->AddItem(account);
    // The same name as the account's. Session() and each recherche("bench") depend on it.
    liste_news_cache->ajouter("bench");
    parlec_set_news_row_resolver(Resolve);
  }

  ~Harness()
  {
    // The list goes while the virtual root is still in place, and the root is reset only after the
    // server and the application have stopped. The folder is removed last, by its real path, which
    // no longer needs the mapping.
    delete liste_news_cache;
    liste_news_cache = nullptr;
    fServer.reset();
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    // With an error code remove_all reports a failure instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(fWork, error);
  }

  std::string fWork;
  int fArticles = 0;
  bool fReady = false;
  std::unique_ptr<mail_servers::InnServer> fServer;
};

// Opens a new connection to the "bench" account. The parameters are loaded first because
// start_connection is given no address or port here. The caller ends the session with logout().
std::unique_ptr<ParlecNNTP> Session()
{
  auto session = std::make_unique<ParlecNNTP>("bench");
  session->charge_parametres();
  session->start_connection();
  return session;
}

void BM_OverviewReadAgainstNntplib(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("INN did not start");
    return;
  }
  // Both sums run over all passes. The benchmark's own time also includes connecting, logging out
  // and the Python run, so the comparison rests on these two sums alone.
  Clock::duration ours{};
  double theirs = 0;
  int32 records = 0;
  for (auto _ : state) {
    auto session = Session();
    int32 count, first, last;
    session->group("alt.big", &count, &first, &last);
    ParlecNNTPXoverResultList list;
    bool done = false;
    auto start = Clock::now();
    // Asks for 1 to Articles(), the very range given to nntplib below, and not for the first and
    // last numbers that group() answered.
    session->xover(1, harness.Articles(), &list, -1, &done);
    ours += Clock::now() - start;
    records = list.CountItems();
    session->logout();
    theirs += harness.NntplibOver(1, harness.Articles());
  }
  state.counters["records"] = records;
  ReportPeerRatio(state, std::chrono::duration<double>(ours), std::chrono::duration<double>(theirs), "nntplib_ms");
}
BENCHMARK(BM_OverviewReadAgainstNntplib)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OverviewIntoFolderAgainstNntplib(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("INN did not start");
    return;
  }
  ParlecLoaderFolderList folders;
  ParlecLoaderArchivesList messages(&folders);
  auto* looper = new ParlecFoldersListLooper(&folders, &messages);
  row_server = liste_news_cache->recherche("bench");
  Clock::duration ours{};
  double theirs = 0;
  int32 rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Takes out the records and the hierarchy of earlier use, then builds a list with alt.big as
    // its only group. row_group is read back from that list, not set to the local `group`, which
    // ends with the pass.
    row_server->groups->MakeEmpty(true);
    row_server->nettoyer_hierarchie(nullptr);
    ParlecNewsGroupListItem group;
    group.nom = "alt.big";
    group.subscribed = 1;
    row_server->groups->ajouter(&group, -1);
    row_server->creer_hierarchie();
    row_group = row_server->groups->Group(0);
    state.ResumeTiming();
    auto start = Clock::now();
    looper->mise_a_jour_news_folder(0, 0);
    ours += Clock::now() - start;
    rows = messages.CountItems();
    theirs += harness.NntplibOver(1, harness.Articles());
  }
  // Comes before `folders` and `messages` go out of scope, since the looper was given pointers to
  // both.
  looper->safe_quit();
  state.counters["rows"] = rows;
  ReportPeerRatio(state, std::chrono::duration<double>(ours), std::chrono::duration<double>(theirs), "nntplib_ms");
}
// One pass only: the loop does not clear the message files from the news folder, so a second pass
// would start from what the first one left.
BENCHMARK(BM_OverviewIntoFolderAgainstNntplib)->Iterations(1)->Unit(benchmark::kMillisecond);

// The newsgroup list of the server, read once for the cache benchmarks.
ParlecNewsGroupList& Listed()
{
  // Filled by BM_List100kGroups and still empty if that benchmark is filtered out, in which case
  // BM_NewsCacheSave works with 0 groups.
  static ParlecNewsGroupList groups;
  return groups;
}

void BM_List100kGroups(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("INN did not start");
    return;
  }
  Clock::duration ours{};
  double theirs = 0;
  for (auto _ : state) {
    auto session = Session();
    // Emptied before each pass and not after it, so the count is that of one LIST and the last
    // pass's records remain for BM_NewsCacheSave.
    Listed().MakeEmpty(true);
    bool done = false;
    auto start = Clock::now();
    session->list(&Listed(), -1, &done);
    ours += Clock::now() - start;
    session->logout();
    theirs += harness.NntplibList();
  }
  state.counters["groups"] = Listed().CountItems();
  ReportPeerRatio(state, std::chrono::duration<double>(ours), std::chrono::duration<double>(theirs), "nntplib_ms");
}
BENCHMARK(BM_List100kGroups)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_List100kGroupsIntoSubscriptionWindow(benchmark::State& state)
{
  Harness& harness = Harness::Get();
  if (!harness.Ready()) {
    state.SkipWithError("INN did not start");
    return;
  }
  ParlecNewsListItem* server = liste_news_cache->recherche("bench");
  Clock::duration ours{};
  double theirs = 0;
  int32 rows = 0;
  for (auto _ : state) {
    // No record in memory, as on the first load of a server.
    server->groups->MakeEmpty(true);
    auto* window = new ParlecNewsSubscribeWindow(server);
    window->Show();
    // Started after the window is built and shown, so only the refresh is counted.
    auto start = Clock::now();
    window->PostMessage('nref');
    // Until the rows are in and Refresh is enabled again.
    for (bool loaded = false; !loaded;) {
      if (window->Lock()) {
        // Rows alone could be seen while the refresh is still at work, and an enabled button alone
        // before the window has handled the message, so both are required. The lock is given up
        // between looks to let the window's thread go on; the pause of 1,000 microseconds limits
        // the precision to about a millisecond.
        loaded = window->liste_full->CountItems() > 0 && window->bouton_refresh->IsEnabled();
        rows = window->liste_full->CountItems();
        window->Unlock();
      }
      if (!loaded)
        snooze(1000);
    }
    ours += Clock::now() - start;
    // Quit needs the window locked, and it deletes the window along with its lock. That is why no
    // Unlock follows and the pointer must not be used again.
    if (window->Lock())
      window->Quit();
    // Refresh opens its own connection, so the peer's time includes connecting too.
    theirs += harness.NntplibList(true);
  }
  state.counters["rows"] = rows;
  ReportPeerRatio(state, std::chrono::duration<double>(ours), std::chrono::duration<double>(theirs), "nntplib_ms");
}
BENCHMARK(BM_List100kGroupsIntoSubscriptionWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_NewsCacheSave(benchmark::State& state)
{
  Harness::Get();
  ParlecNewsListItem* server = liste_news_cache->recherche("bench");
  server->groups->MakeEmpty(true);
  // Fills the server's entry before the loop, so that only the writing is timed.
  for (int32 i = 0; i < Listed().CountItems(); i++)
    server->groups->ajouter(Listed().Group(i), -1);
  for (auto _ : state)
    liste_news_cache->sauve_liste();
  state.counters["groups"] = server->groups->CountItems();
  // CachePath() is a virtual path; std::filesystem needs the real one.
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(PathMapping::ToReal(ParlecNewsList::CachePath())));
}
BENCHMARK(BM_NewsCacheSave)->Iterations(3)->Unit(benchmark::kMillisecond);

// Reads the file that BM_NewsCacheSave left, so it has to run after it. `server` is looked up once
// and read after the loads, which relies on charge_liste keeping that entry and filling it again.
void BM_NewsCacheLoad(benchmark::State& state)
{
  Harness::Get();
  ParlecNewsListItem* server = liste_news_cache->recherche("bench");
  for (auto _ : state) {
    state.PauseTiming();
    server->groups->MakeEmpty(true);
    state.ResumeTiming();
    liste_news_cache->charge_liste();
  }
  state.counters["groups"] = server->groups->CountItems();
}
BENCHMARK(BM_NewsCacheLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
