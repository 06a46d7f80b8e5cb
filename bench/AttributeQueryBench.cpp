// Queries over 100,000 message files (10 % with status "New", dates spread
// over ten years): the case-free status pattern, the old-message predicate
// and a query with no hit, each fetched and walked to the last ref.
//
// Two comparisons:
// - SQL on the store's own database, two ways. BM_Sql… is the selection
//   written by hand as the plain join one would write; the ratio to it says
//   what the predicate layer costs or saves overall. BM_Sql…AsRun is the
//   statement the layer runs for the predicate (an IN list of the spellings
//   of a case-free word, a range read as a sorted list of nodes), reading
//   the same columns; the ratio to it says what the layer adds over the SQL
//   it runs: parsing, sorting by path, and the check of each hit on disk.
//   A query checks a hit on disk unless an earlier query checked it in a
//   folder whose times have not changed since and were at least two seconds
//   old then. The mailbox is made just before the first benchmark, so its
//   set-up waits until its folders' times are that old: BM_Query… then show
//   the steady state of a user's repeated queries, and
//   BM_QueryStatusPatternFirstRun, whose every run starts with that memory
//   forgotten, the first query after the program starts (each hit looked up
//   on disk and remembered).
// - a plain scan: what a program would do without the index, now that the
//   attributes are the files' extended attributes: every folder listed and
//   each file's attributes read and compared (BM_Scan…).
// - a peer: notmuch search over the same 100,000 messages written as mail
//   files (the status in a header it indexes, the date in "Date:"), listing
//   the files of the hits (BM_Notmuch…). notmuch runs as its own program,
//   so its time holds a process start and the opening of its Xapian
//   database (what BM_NotmuchNoHit measures: about 6 ms); its index is
//   made once before the timing. Skipped when notmuch is not installed.
// links: platform PkgConfig::SQLITE3
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <ftw.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "PathMapping.h"
#include "Query.h"
#include "TypeConstants.h"
#include "VolumeRoster.h"
#include "private/AttributeStore.h"
#include "private/QueryFolderCache.h"

namespace {

const int kFiles = 100000;
const int kFolders = 100;
const int32 kNewest = 1700000000;
const int32 kTenYears = 10 * 365 * 86400;
// Half of the messages are older than this.
const int32 kLimit = kNewest - kTenYears / 2;

const char kStatusPredicate[] = "MAIL:status == \"[nN][eE][wW]\"";
const std::string kDatePredicate = "((BEOS:TYPE==\"text/x-email\") && (MAIL:when <\"" +
                                   std::to_string(kLimit) + "\"))";
const char kNoHitPredicate[] = "MAIL:status == \"Nothing\"";

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// The mailbox, made once in a temporary virtual root that is removed at exit.
class Mailbox {
public:
  static Mailbox& Get() {
    static Mailbox mailbox;
    return mailbox;
  }

  sqlite3* Database() const { return fDatabase; }

private:
  Mailbox() {
    const char* tmp = getenv("TMPDIR");
    fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vandoral-bench-XXXXXX";
    if (mkdtemp(&fRoot[0]) == nullptr) abort();
    PathMapping::SetRootForTesting(fRoot.c_str());
    create_directory("/boot/home/mail", 0755);
    uint32 seed = 2026;
    for (int i = 0; i < kFiles; i++) {
      char path[64];
      if (i % (kFiles / kFolders) == 0) {
        snprintf(path, sizeof(path), "/boot/home/mail/f%03d", i / (kFiles / kFolders));
        create_directory(path, 0755);
      }
      snprintf(path, sizeof(path), "/boot/home/mail/f%03d/m%06d", i / (kFiles / kFolders), i);
      BFile file(path, B_READ_WRITE | B_CREATE_FILE);
      BNodeInfo info(&file);
      info.SetType("text/x-email");
      const char* status = i % 10 == 0 ? "New" : (i % 10 < 6 ? "Read" : "Sent");
      file.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, strlen(status) + 1);
      seed = seed * 1103515245 + 12345;
      int32 when = kNewest - static_cast<int32>((seed >> 1) % kTenYears);
      file.WriteAttr("MAIL:when", B_TIME_TYPE, 0, &when, sizeof(when));
    }
    // The index holds every write, and has met each folder once settled (as
    // the mail program listing them would), so that queries start from
    // folders it knows.
    storage_detail::attribute_store::Settle();
    WaitUntilSettled();
    for (int folder = 0; folder < kFolders; folder++) {
      char path[64];
      snprintf(path, sizeof(path), "/boot/home/mail/f%03d", folder);
      BDirectory listed(path);
      BEntry entry;
      while (listed.GetNextEntry(&entry) == B_OK) {
      }
    }
    std::string database = storage_detail::attribute_store::DatabasePath();
    if (sqlite3_open_v2(database.c_str(), &fDatabase, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      abort();
  }

  // Waits until the last folder changed is two seconds old (and a little),
  // so that queries may trust what they find in every folder.
  void WaitUntilSettled() const {
    struct timespec newest = {0, 0};
    for (int folder = 0; folder < kFolders; folder++) {
      char path[64];
      snprintf(path, sizeof(path), "/boot/home/mail/f%03d", folder);
      struct stat st;
      if (stat((fRoot + path).c_str(), &st) != 0) abort();
      if (st.st_ctim.tv_sec > newest.tv_sec ||
          (st.st_ctim.tv_sec == newest.tv_sec && st.st_ctim.tv_nsec > newest.tv_nsec))
        newest = st.st_ctim;
    }
    struct timespec until = {newest.tv_sec + 2, newest.tv_nsec + 100000000};
    if (until.tv_nsec >= 1000000000) {
      until.tv_sec++;
      until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }

  ~Mailbox() {
    sqlite3_close_v2(fDatabase);
    nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::string fRoot;
  sqlite3* fDatabase = nullptr;
};

void RunQuery(benchmark::State& state, const std::string& predicate, bool forget = false) {
  Mailbox::Get();
  BVolume volume;
  BVolumeRoster().GetBootVolume(&volume);
  int64_t found = 0;
  for (auto _ : state) {
    if (forget) {
      state.PauseTiming();
      storage_detail::ForgetVerifiedFolders();
      state.ResumeTiming();
    }
    BQuery query;
    query.SetVolume(&volume);
    query.SetPredicate(predicate.c_str());
    if (query.Fetch() != B_OK) state.SkipWithError("fetch failed");
    entry_ref ref;
    found = 0;
    while (query.GetNextRef(&ref) == B_OK) found++;
    benchmark::DoNotOptimize(ref.name);
  }
  state.counters["refs"] = static_cast<double>(found);
}

// Runs a statement whose parameters are bound by `bind`, reading every path.
template <typename Bind>
void RunSql(benchmark::State& state, const char* sql, Bind bind) {
  sqlite3* db = Mailbox::Get().Database();
  int64_t found = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    bind(statement);
    found = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(statement, 0));
      found++;
    }
    sqlite3_finalize(statement);
  }
  state.counters["refs"] = static_cast<double>(found);
}

void BindName(sqlite3_stmt* statement, int index, const char* name) {
  sqlite3_bind_blob(statement, index, name, static_cast<int>(strlen(name)), SQLITE_STATIC);
}

void BM_QueryStatusPattern(benchmark::State& state) { RunQuery(state, kStatusPredicate); }

void BM_QueryStatusPatternFirstRun(benchmark::State& state) {
  RunQuery(state, kStatusPredicate, true);
}

void BM_SqlStatusPattern(benchmark::State& state) {
  RunSql(state,
         "SELECT n.path FROM attrs a JOIN nodes n ON n.id = a.node "
         "WHERE a.name = ?1 AND a.key GLOB '[nN][eE][wW]'",
         [](sqlite3_stmt* statement) { BindName(statement, 1, "MAIL:status"); });
}

void BM_SqlStatusPatternAsRun(benchmark::State& state) {
  RunSql(state,
         "SELECT n.path, n.device, n.inode, n.birth FROM attrs a0 JOIN nodes n ON n.id = a0.node "
         "WHERE a0.name = ?1 AND a0.key IN ('new', 'neW', 'nEw', 'nEW', 'New', 'NeW', 'NEw', 'NEW')",
         [](sqlite3_stmt* statement) { BindName(statement, 1, "MAIL:status"); });
}

void BM_QueryOldMessages(benchmark::State& state) { RunQuery(state, kDatePredicate); }

void BM_SqlOldMessages(benchmark::State& state) {
  RunSql(state,
         "SELECT n.path FROM attrs t JOIN attrs w ON w.node = t.node JOIN nodes n ON n.id = t.node "
         "WHERE t.name = ?1 AND t.key = 'text/x-email' AND w.name = ?2 AND w.key < ?3",
         [](sqlite3_stmt* statement) {
           BindName(statement, 1, "BEOS:TYPE");
           BindName(statement, 2, "MAIL:when");
           sqlite3_bind_int64(statement, 3, kLimit);
         });
}

void BM_SqlOldMessagesAsRun(benchmark::State& state) {
  RunSql(state,
         "SELECT n.path, n.device, n.inode, n.birth FROM nodes n CROSS JOIN attrs t ON t.node = n.id "
         "WHERE n.id IN (SELECT w.node FROM attrs w WHERE w.name = ?2 AND w.key < ?3) "
         "AND t.name = ?1 AND t.key = 'text/x-email'",
         [](sqlite3_stmt* statement) {
           BindName(statement, 1, "BEOS:TYPE");
           BindName(statement, 2, "MAIL:when");
           sqlite3_bind_int64(statement, 3, kLimit);
         });
}

void BM_QueryNoHit(benchmark::State& state) { RunQuery(state, kNoHitPredicate); }

void BM_SqlNoHit(benchmark::State& state) {
  RunSql(state,
         "SELECT n.path FROM attrs a JOIN nodes n ON n.id = a.node "
         "WHERE a.name = ?1 AND a.key = 'Nothing'",
         [](sqlite3_stmt* statement) { BindName(statement, 1, "MAIL:status"); });
}

// Lists every mail folder and reads the attributes the predicate needs from
// each file (as the store keeps them: the type code, then the value);
// `accept` judges a file by its reader.
template <typename Accept>
void RunScan(benchmark::State& state, Accept accept) {
  const std::string mail = PathMapping::ToReal("/boot/home/mail");
  int64_t found = 0;
  char value[256];
  for (auto _ : state) {
    found = 0;
    for (int folder = 0; folder < kFolders; folder++) {
      char name[16];
      snprintf(name, sizeof(name), "/f%03d", folder);
      std::string path = mail + name;
      DIR* dir = opendir(path.c_str());
      if (dir == nullptr) continue;
      while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string file = path + "/" + entry->d_name;
        auto read = [&](const char* attribute) -> ssize_t {
          return lgetxattr(file.c_str(), attribute, value, sizeof(value) - 1);
        };
        if (accept(read, value)) found++;
      }
      closedir(dir);
    }
  }
  state.counters["refs"] = static_cast<double>(found);
}

void BM_ScanStatusPattern(benchmark::State& state) {
  Mailbox::Get();
  RunScan(state, [](auto read, char* value) {
    ssize_t size = read("user.vandoral.MAIL:status");
    return size == 8 && strncasecmp(value + 4, "new", 4) == 0;
  });
}

void BM_ScanOldMessages(benchmark::State& state) {
  Mailbox::Get();
  RunScan(state, [](auto read, char* value) {
    // A message's type is kept in the desktop's type attribute.
    ssize_t size = read("user.mime_type");
    if (size != 12 || memcmp(value, "text/x-email", 12) != 0) return false;
    if (read("user.vandoral.MAIL:when") != 8) return false;
    int32 when;
    memcpy(&when, value + 4, sizeof(when));
    return when < kLimit;
  });
}

// notmuch over the same messages: the mail files, its configuration and
// its index, made once in the mailbox's temporary root.
class NotmuchBox {
public:
  static NotmuchBox& Get() {
    static NotmuchBox box;
    return box;
  }

  bool Ready() const { return fReady; }

  // Runs "notmuch search --output=files <terms>" and counts the lines.
  int64_t Search(const std::string& terms) const {
    std::string command = "NOTMUCH_CONFIG='" + fConfig + "' notmuch search --output=files '" + terms + "'";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return -1;
    int64_t lines = 0;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), out) != nullptr) lines++;
    return pclose(out) == 0 ? lines : -1;
  }

private:
  NotmuchBox() {
    if (system("command -v notmuch > /dev/null 2>&1") != 0) return;
    const char* tmp = getenv("TMPDIR");
    fRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vandoral-notmuch-XXXXXX";
    if (mkdtemp(&fRoot[0]) == nullptr) return;
    const std::string mail = fRoot + "/mail";
    mkdir(mail.c_str(), 0755);
    // The same statuses and dates as the store's messages.
    uint32 seed = 2026;
    for (int i = 0; i < kFiles; i++) {
      char path[160];
      if (i % (kFiles / kFolders) == 0) {
        snprintf(path, sizeof(path), "%s/f%03d", mail.c_str(), i / (kFiles / kFolders));
        mkdir(path, 0755);
      }
      snprintf(path, sizeof(path), "%s/f%03d/m%06d", mail.c_str(), i / (kFiles / kFolders), i);
      const char* status = i % 10 == 0 ? "New" : (i % 10 < 6 ? "Read" : "Sent");
      seed = seed * 1103515245 + 12345;
      time_t when = kNewest - static_cast<int32>((seed >> 1) % kTenYears);
      char date[64];
      struct tm utc;
      gmtime_r(&when, &utc);
      strftime(date, sizeof(date), "%a, %d %b %Y %H:%M:%S +0000", &utc);
      FILE* file = fopen(path, "w");
      if (file == nullptr) return;
      fprintf(file,
              "From: sender%d@example.org\nTo: reader@example.org\nSubject: message %d\n"
              "Date: %s\nMessage-ID: <m%06d@example.org>\nX-Status: %s\n\nBody of message %d.\n",
              i % 97, i, date, i, status, i);
      fclose(file);
    }
    fConfig = fRoot + "/config";
    FILE* config = fopen(fConfig.c_str(), "w");
    if (config == nullptr) return;
    fprintf(config,
            "[database]\npath=%s\n[new]\ntags=\n[maildir]\nsynchronize_flags=false\n"
            "[index]\nheader.Status=X-Status\n",
            mail.c_str());
    fclose(config);
    std::string index = "NOTMUCH_CONFIG='" + fConfig + "' notmuch new --quiet > /dev/null 2>&1";
    fReady = system(index.c_str()) == 0;
  }

  ~NotmuchBox() {
    if (!fRoot.empty()) nftw(fRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::string fRoot;
  std::string fConfig;
  bool fReady = false;
};

void RunNotmuch(benchmark::State& state, const std::string& terms) {
  NotmuchBox& box = NotmuchBox::Get();
  if (!box.Ready()) {
    state.SkipWithError("notmuch is not installed or could not index");
    return;
  }
  int64_t found = 0;
  for (auto _ : state) {
    found = box.Search(terms);
    if (found < 0) state.SkipWithError("notmuch search failed");
  }
  state.counters["refs"] = static_cast<double>(found);
}

// Terms of the status header are stored lower-cased: the search is
// case-free, as the pattern is.
void BM_NotmuchStatusPattern(benchmark::State& state) { RunNotmuch(state, "Status:new"); }
void BM_NotmuchOldMessages(benchmark::State& state) {
  RunNotmuch(state, "date:..@" + std::to_string(kLimit - 1));
}
void BM_NotmuchNoHit(benchmark::State& state) { RunNotmuch(state, "Status:nothing"); }

BENCHMARK(BM_QueryStatusPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryStatusPatternFirstRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlStatusPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlStatusPatternAsRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryOldMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlOldMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlOldMessagesAsRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryNoHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlNoHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanStatusPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanOldMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotmuchStatusPattern)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchOldMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotmuchNoHit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
