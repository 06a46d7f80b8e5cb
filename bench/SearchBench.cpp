// Mail search over 100,000 messages in 50 folders (SEARCH_BENCH_MESSAGES
// changes the number): the search engine answers From contains, Subject
// contains, a date range, status New and a combination through the query of
// the attribute index, timed to its end ('fini') and to its first hit, beside
// notmuch search --output=files with the same terms over the same messages
// as mail files (indexed once, not timed). A body "contains" goes through
// the folder walk, beside grep -rlF over the same files. The result list
// takes 10,000 hits by date, flat and threaded.
//
// The messages are written as the intake leaves them (file, mail type and
// the attributes the index answers), each also as a plain mail file for the
// peers. notmuch and grep run as programs of their own: their times hold a
// process start. SQLite's full-text index (FTS5) over the same subjects and
// senders, made in memory before the timing, is timed in process: the cost
// of a MATCH alone.
// links: parlec_search PkgConfig::SQLITE3
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Looper.h"
#include "NodeInfo.h"
#include "ParlecGlobals.h"
#include "ParlecListSearchResult.h"
#include "ParlecSearchLooper.h"
#include "ParlecSearcher.h"
#include "PathMapping.h"
#include "QVListColumn.h"
#include "Preferences.h"
#include "TypeConstants.h"

namespace {

const int kFolders = 50;
// Upper end of the message dates, in seconds since the epoch. The dates reach back two kYear from
// here, which covers the days the date range benchmarks ask for.
const int32 kNewest = 1780000000;
const int32 kYear = 365 * 86400;

int Messages()
{
  const char* count = getenv("SEARCH_BENCH_MESSAGES");
  // atoi gives 0 for text that is not a number, so an unset, zero, negative or unreadable setting
  // falls back to 100000.
  int n = count != nullptr ? atoi(count) : 0;
  return n > 0 ? n : 100000;
}

// Callback for the nftw walk in ~Mailbox. It returns 0 even when remove fails, because any other
// value would stop the walk and leave the rest of the tree behind.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
  remove(path);
  return 0;
}

// What a result window receives: the time of the first hit and the end.
class Receiver : public BLooper {
public:
  // Run starts the looper's thread. It stands in the constructor body, after the fields below have
  // their initial values, so no message can meet an unset fDone or fHits.
  Receiver() : BLooper("bench receiver") { Run(); }
  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> hold(fLock);
    // The test on `what` comes first, so the counter moves for 'ajou' alone. Only the message that
    // finds it at 0 stamps fFirst.
    if (message->what == 'ajou' && fHits++ == 0)
      fFirst = std::chrono::steady_clock::now();
    if (message->what == 'fini') {
      fDone = true;
      fChanged.notify_all();
    }
  }
  void Wait()
  {
    // The predicate covers a 'fini' that came before this call: fDone is then already true and the
    // wait returns at once. There is no time limit, so a search has to send 'fini' for the
    // benchmark to go on.
    std::unique_lock<std::mutex> hold(fLock);
    fChanged.wait(hold, [&] { return fDone; });
  }
  std::mutex fLock;
  std::condition_variable fChanged;
  bool fDone = false;
  int64_t fHits = 0;
  std::chrono::steady_clock::time_point fFirst;
};

// The messages, the FTS5 table and the notmuch index that the benchmarks share. The first Get
// builds them all, so callers fetch the box before their timing loop; the static object is
// destroyed at program exit, which removes the files.
class Mailbox {
public:
  static Mailbox& Get()
  {
    static Mailbox box;
    return box;
  }
  bool NotmuchReady() const { return fNotmuch; }
  sqlite3* Fts() const { return fFts; }
  std::string Files() const { return fRoot + "/plain"; }

  int64_t Notmuch(const std::string& terms) const
  {
    // The variable set before the command holds for that one process. The terms stand between
    // single quotes in the shell line, so they must not contain one themselves.
    std::string command =
        "NOTMUCH_CONFIG='" + fConfig + "' notmuch search --output=files '" + terms + "'";
    return Lines(command);
  }
  // Runs a shell command and counts its output lines, one per file found; -1 means that the shell
  // could not be started. A line longer than the 4095 characters fgets takes at once would count
  // more than once.
  static int64_t Lines(const std::string& command)
  {
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
      return -1;
    int64_t lines = 0;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), out) != nullptr)
      lines++;
    // Waits for the program to exit, so the time of a pass covers its whole run.
    pclose(out);
    return lines;
  }

private:
  Mailbox()
  {
    const char* tmp = getenv("TMPDIR");
    fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vandoral-search-XXXXXX";
    // mkdtemp writes the final name over the X's inside fRoot itself. All later paths, Files()
    // included, are built from fRoot and so must come after this.
    if (mkdtemp(&fRoot[0]) == nullptr)
      abort();
    PathMapping::SetRootForTesting(fRoot.c_str());
    preferences = new Preferences;
    create_directory("/boot/home/mail", 0755);
    dossier_files.SetTo("/boot/home/mail");
    const std::string plain = Files();
    mkdir(plain.c_str(), 0755);
    const int count = Messages();
    // Taken by i % 5, so a fifth of the messages are New: 20,000 of 100,000.
    const char* statuses[] = {"New", "Read", "Read", "Sent", "Read"};
    sqlite3_stmt* insert = nullptr;
    // One transaction, opened here and committed after the loop, holds all the inserts. If the
    // table cannot be made, `insert` stays null, the loop skips the rows and RunFts later reports
    // the missing index.
    if (sqlite3_open(":memory:", &fFts) == SQLITE_OK &&
        sqlite3_exec(fFts, "CREATE VIRTUAL TABLE mail USING fts5(subject, sender); BEGIN", nullptr,
                     nullptr, nullptr) == SQLITE_OK)
      sqlite3_prepare_v2(fFts, "INSERT INTO mail(rowid, subject, sender) VALUES (?, ?, ?)", -1,
                         &insert, nullptr);
    // A fixed seed gives each message the same date in every run, so hit counts can be compared
    // between runs.
    uint32 seed = 2026;
    for (int i = 0; i < count; i++) {
      const int folder = i % kFolders;
      char path[96], real[512];
      snprintf(path, sizeof(path), "/boot/home/mail/f%02d", folder);
      create_directory(path, 0755);
      snprintf(real, sizeof(real), "%s/f%02d", plain.c_str(), folder);
      mkdir(real, 0755);
      snprintf(real + strlen(real), sizeof(real) - strlen(real), "/cur");
      // These directory calls repeat for every message; once the folder exists they fail and the
      // result is ignored.
      mkdir(real, 0755);
      seed = seed * 1103515245 + 12345;
      // The shift drops the lowest bit, which in this generator merely alternates, and keeps the
      // value within int32. The remainder puts the date less than two years before kNewest.
      const int32 when = kNewest - (int32)((seed >> 1) % (2 * kYear));
      char date[64];
      // gmtime_r needs a time_t, while the attribute below is written from the 32-bit `when`. Both
      // come from the same second, so the Date header and MAIL:when agree.
      time_t moment = when;
      struct tm utc;
      gmtime_r(&moment, &utc);
      strftime(date, sizeof(date), "%a, %d %b %Y %H:%M:%S +0000", &utc);
      const std::string from = "Sender " + std::to_string(i % 997) + " <s" + std::to_string(i % 997) +
                               "@example.org>";
      // Every 50th subject is an Offer, 2,000 of 100,000. Since 50 is a multiple of 5 these are
      // all New as well, and i % kFolders puts them all in f00.
      const std::string subject = (i % 50 == 0 ? "Offer " : "Report ") + std::to_string(i);
      const char* status = statuses[i % 5];
      // The same text goes to both copies of the message. The empty line ends the headers; the
      // search word stands in the body of every 100th message, 1,000 of 100,000.
      std::string text = "From: " + from + "\nTo: reader@example.org\nSubject: " + subject +
                         "\nDate: " + date + "\nMessage-ID: <m" + std::to_string(i) +
                         "@example.org>\nX-Status: " + status + "\n\nBody of message " +
                         std::to_string(i) + (i % 100 == 0 ? " with the word zanzibar.\n" : ".\n");
      snprintf(path, sizeof(path), "/boot/home/mail/f%02d/m%06d", folder, i);
      BFile file(path, B_READ_WRITE | B_CREATE_FILE);
      file.Write(text.data(), text.size());
      BNodeInfo(&file).SetType("text/x-email");
      // String attributes are written with their closing null, hence the + 1.
      file.WriteAttr("MAIL:from", B_STRING_TYPE, 0, from.c_str(), from.size() + 1);
      file.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, subject.c_str(), subject.size() + 1);
      file.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, strlen(status) + 1);
      file.WriteAttr("MAIL:when", B_TIME_TYPE, 0, &when, sizeof(when));
      if (insert != nullptr) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, subject.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement must be reset before it can be bound and stepped again for the next message.
        sqlite3_reset(insert);
      }
      // A maildir file name with an empty flag list after "2,".
      snprintf(real, sizeof(real), "%s/f%02d/cur/m%06d:2,", plain.c_str(), folder, i);
      if (FILE* out = fopen(real, "w")) {
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
      }
    }
    if (insert != nullptr) {
      sqlite3_finalize(insert);
      sqlite3_exec(fFts, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Without notmuch the constructor ends here with fNotmuch false, and the notmuch benchmarks
    // skip themselves. Setup that the others need has to stand above this line.
    if (system("command -v notmuch > /dev/null 2>&1") != 0)
      return;
    fConfig = fRoot + "/notmuch-config";
    if (FILE* config = fopen(fConfig.c_str(), "w")) {
      // The index section lets a query name the X-Status header as "Status:". The empty tags and
      // the disabled flag synchronisation keep notmuch from tagging messages on its own account.
      fprintf(config,
              "[database]\npath=%s\n[new]\ntags=\n[maildir]\nsynchronize_flags=false\n"
              "[index]\nheader.Status=X-Status\n",
              plain.c_str());
      fclose(config);
      std::string index = "NOTMUCH_CONFIG='" + fConfig + "' notmuch new --quiet > /dev/null 2>&1";
      fNotmuch = system(index.c_str()) == 0;
    }
  }

  ~Mailbox()
  {
    sqlite3_close(fFts);
    // FTW_DEPTH visits a directory after its contents, as remove takes only empty directories.
    // FTW_PHYS does not follow symbolic links, so the walk stays inside fRoot.
    nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::string fRoot;
  std::string fConfig;
  bool fNotmuch = false;
  sqlite3* fFts = nullptr;
};

// One condition of a search, handed to ParlecSearcher in this order. The codes in each benchmark
// are meant to pick the same messages as the notmuch terms of its peer.
struct Criterion {
  int8 field, test, op;
  const char* text;
};

// Builds the request once, then has a new engine answer a copy of it in each pass. The counters
// show the last pass, except that first_hit_ms keeps the last pass that had a hit.
void RunSearch(benchmark::State& state, std::initializer_list<Criterion> criteria)
{
  Mailbox::Get();
  ParlecSearcherDescription description("recherche");
  for (const Criterion& c : criteria)
    description.add_searcher(new ParlecSearcher(c.field, c.test, c.op, c.text));
  BMessage search('seme');
  description.sauve(&search);
  // The names f00 to f49, padded to two digits as the mailbox constructor made them.
  for (int i = 0; i < kFolders; i++)
    search.AddString("SEARCH:folders", ("f" + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str());
  int64_t hits = 0;
  double first = 0;
  for (auto _ : state) {
    auto* receiver = new Receiver;
    // Taken after the receiver exists and before the engine does, so first_hit_ms includes
    // starting the engine but not the receiver.
    auto start = std::chrono::steady_clock::now();
    auto* engine = new ParlecSearchLooper(BMessenger(receiver));
    BMessage copy(search);
    BMessenger(engine).SendMessage(&copy);
    receiver->Wait();
    hits = receiver->fHits;
    if (hits > 0)
      first = std::chrono::duration<double, std::milli>(receiver->fFirst - start).count();
    // A running BLooper is ended by Quit under its lock, not by delete. Quit destroys the object,
    // so the hits and the first time are read before it.
    receiver->Lock();
    receiver->Quit();
  }
  state.counters["hits"] = (double)hits;
  state.counters["first_hit_ms"] = first;
}

void RunNotmuch(benchmark::State& state, const std::string& terms)
{
  Mailbox& box = Mailbox::Get();
  if (!box.NotmuchReady()) {
    state.SkipWithError("notmuch is not installed or could not index");
    return;
  }
  int64_t hits = 0;
  for (auto _ : state)
    hits = box.Notmuch(terms);
  state.counters["hits"] = (double)hits;
}

// A MATCH over the full-text index, every row read.
void RunFts(benchmark::State& state, const char* match)
{
  sqlite3* db = Mailbox::Get().Fts();
  sqlite3_stmt* statement = nullptr;
  if (db == nullptr ||
      sqlite3_prepare_v2(db, "SELECT rowid FROM mail WHERE mail MATCH ?", -1, &statement,
                         nullptr) != SQLITE_OK) {
    state.SkipWithError("no FTS5 index");
    return;
  }
  int64_t hits = 0;
  for (auto _ : state) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so `match` must outlive the
    // statement; the callers pass string literals.
    sqlite3_bind_text(statement, 1, match, -1, SQLITE_STATIC);
    hits = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
      hits++;
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  state.counters["hits"] = (double)hits;
}

const std::string kAfter = std::to_string(kNewest - kYear / 4);

// The "@" keeps s170 to s179 out. Sender 17 wrote the messages with i % 997 == 17, which are 101
// of 100,000.
void BM_SearchFrom(benchmark::State& state) { RunSearch(state, {{0, 2, 0, "s17@"}}); }
void BM_NotmuchFrom(benchmark::State& state) { RunNotmuch(state, "from:s17@example.org"); }
void BM_SearchSubject(benchmark::State& state) { RunSearch(state, {{4, 2, 0, "offer"}}); }
void BM_NotmuchSubject(benchmark::State& state) { RunNotmuch(state, "subject:offer"); }
void BM_SearchStatusNew(benchmark::State& state) { RunSearch(state, {{9, 0, 0, "0"}}); }
void BM_NotmuchStatusNew(benchmark::State& state) { RunNotmuch(state, "Status:new"); }
void BM_SearchDateRange(benchmark::State& state)
{
  RunSearch(state, {{7, 11, 0, "1/1/2026"}, {7, 10, 0, "3/1/2026"}});
}
// A notmuch range includes both end days, so this one names the days strictly between 1 January
// and 1 March.
void BM_NotmuchDateRange(benchmark::State& state) { RunNotmuch(state, "date:2026-01-02..2026-02-28"); }
void BM_SearchCombined(benchmark::State& state)
{
  RunSearch(state, {{4, 2, 1, "offer"}, {9, 0, 0, "0"}, {0, 2, 0, "s17@"}});
}
void BM_NotmuchCombined(benchmark::State& state)
{
  // Of 100,000 messages 2,000 are offers and 20 are New from s17; 2 are both, which leaves 2,018
  // hits.
  RunNotmuch(state, "subject:offer or (Status:new and from:s17@example.org)");
}
// FTS5 matches whole tokens, so s17 does not find s170 and needs no "@" after it.
void BM_Fts5From(benchmark::State& state) { RunFts(state, "sender:s17"); }
void BM_Fts5Subject(benchmark::State& state) { RunFts(state, "subject:offer"); }
void BM_WalkBody(benchmark::State& state) { RunSearch(state, {{5, 2, 0, "zanzibar"}}); }
// With -l grep prints each matching file once, so lines are hits. The excluded directory is
// notmuch's own database, which lies under the same folder.
void BM_GrepBody(benchmark::State& state)
{
  Mailbox& box = Mailbox::Get();
  int64_t hits = 0;
  for (auto _ : state)
    hits = Mailbox::Lines("grep -rlF --exclude-dir=.notmuch zanzibar '" + box.Files() + "'");
  state.counters["hits"] = (double)hits;
}
void BM_NotmuchBody(benchmark::State& state) { RunNotmuch(state, "zanzibar"); }

// 10,000 hits into the result list by date; `threaded` sorts by the
// Threading column, where every tenth hit answers the one before it.
void RunList(benchmark::State& state, bool threaded)
{
  Mailbox::Get();
  std::vector<entry_ref> refs;
  // The paths repeat the constructor's naming. The second bound keeps to files that exist when
  // fewer than 10,000 messages were made.
  for (int i = 0; i < 10000 && i < Messages(); i++) {
    char path[96];
    snprintf(path, sizeof(path), "/boot/home/mail/f%02d/m%06d", i % kFolders, i);
    entry_ref ref;
    BEntry(path).GetRef(&ref);
    refs.push_back(ref);
  }
  for (auto _ : state) {
    ParlecListSearchResult list;
    // Clears the default selection first, so that just the column chosen below is selected before
    // the hits go in. They arrive by number, which has no relation to their dates.
    list.DeselectAllColumns();
    for (int32 i = 0; i < list.CountColumns(); i++)
      if (list.ColumnAt(i)->ID() == (threaded ? 10u : 6u))
        list.ColumnAt(i)->SetSelected(true);
    for (entry_ref& ref : refs)
      list.mise_a_jour(&ref, 1);
    benchmark::DoNotOptimize(list.FullCountItems());
  }
}
void BM_ListFlat(benchmark::State& state) { RunList(state, false); }
void BM_ListThreaded(benchmark::State& state) { RunList(state, true); }

// Wall time, because the search runs in other threads, and the peers in other processes, whose
// work the CPU time of this thread would leave out.
BENCHMARK(BM_SearchFrom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchFrom)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSubject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchSubject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchStatusNew)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchStatusNew)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchDateRange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchDateRange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchCombined)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchCombined)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fts5From)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fts5Subject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GrepBody)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchBody)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListFlat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListThreaded)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
