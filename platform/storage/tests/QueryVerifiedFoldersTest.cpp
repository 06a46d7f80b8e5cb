// Queries that answer from what an earlier query found in a folder: the
// results stay those of a check on disk through deletions, replacements,
// additions and renames, a folder changed within the last two seconds is
// always checked on disk, and a slow reader still has entries removed
// meanwhile skipped. The query clock is the test's, so that a folder's times
// can be made to look old without waiting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Query.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "private/QueryFolderCache.h"

using storage_detail::ForgetVerifiedFolders;
using storage_detail::QueryEntryChecksForTesting;
using storage_detail::SetQueryClockForTesting;

namespace {

constexpr int64 kSecond = 1000000000;
const char kFolder[] = "/boot/home/mail/in";
const char kNewPredicate[] = "MAIL:status == \"[nN][eE][wW]\"";

std::atomic<int64> sNow{0};
int64 TestNow() { return sNow.load(); }

// A result as handed out: the ref's fields and its path.
struct Result {
  std::string path;
  dev_t device;
  ino_t directory;
  std::string name;

  bool operator==(const Result& other) const {
    return path == other.path && device == other.device && directory == other.directory &&
           name == other.name;
  }
};

std::ostream& operator<<(std::ostream& out, const Result& result) { return out << result.path; }

class QueryVerifiedFoldersTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ForgetVerifiedFolders();
    SetQueryClockForTesting(TestNow);
    for (const char* folder : {"/boot", "/boot/home", "/boot/home/mail", kFolder})
      ASSERT_EQ(mkdir(Real(folder).c_str(), 0755), 0);
  }

  void TearDown() override {
    SetQueryClockForTesting(nullptr);
    ForgetVerifiedFolders();
    TemporaryRootTest::TearDown();
  }

  static std::string In(const char* leaf) { return std::string(kFolder) + "/" + leaf; }

  static void Message(const std::string& path, const char* status) {
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
    ASSERT_EQ(BNodeInfo(&file).SetType("text/x-email"), B_OK);
    ASSERT_EQ(file.WriteAttr("MAIL:status", B_STRING_TYPE, 0, status, strlen(status) + 1),
              static_cast<ssize_t>(strlen(status) + 1));
  }

  // The folder's change time on disk, in nanoseconds.
  int64 FolderChanged() const {
    struct stat st;
    EXPECT_EQ(stat(Real(kFolder).c_str(), &st), 0);
    return static_cast<int64>(st.st_ctim.tv_sec) * kSecond + st.st_ctim.tv_nsec;
  }

  static int64 RealNow() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64>(now.tv_sec) * kSecond + now.tv_nsec;
  }

  // Starts the query for new messages on the boot volume.
  static void FetchNew(BQuery& query) {
    BVolume volume;
    ASSERT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
    ASSERT_EQ(query.SetVolume(&volume), B_OK);
    ASSERT_EQ(query.SetPredicate(kNewPredicate), B_OK);
    ASSERT_EQ(query.Fetch(), B_OK);
  }

  // Runs the query for new messages: its results in order, and how many of
  // its results were looked up on disk.
  static std::vector<Result> Run(int64* checks = nullptr) {
    BQuery query;
    FetchNew(query);
    int64 before = QueryEntryChecksForTesting();
    std::vector<Result> results;
    entry_ref ref;
    while (query.GetNextRef(&ref) == B_OK)
      results.push_back(Result{BPath(&ref).Path(), ref.device, ref.directory, ref.name});
    if (checks != nullptr) *checks = QueryEntryChecksForTesting() - before;
    return results;
  }

  static std::vector<std::string> Paths(const std::vector<Result>& results) {
    std::vector<std::string> paths;
    for (const Result& result : results) paths.push_back(result.path);
    return paths;
  }
};

// A settled folder's second run looks nothing up and answers the same; each
// change of the folder's entries is seen by the next run, which checks on
// disk again, and the run after that answers from memory once more. A file
// renamed behind the layer's back is found under its new name from the run
// after the one whose walk of its folder taught the index where it went.
TEST_F(QueryVerifiedFoldersTest, ChangesOfASettledFolderAreSeen) {
  for (const char* leaf : {"m1", "m2", "m3", "m4"}) Message(In(leaf), "New");
  Message(In("m5"), "Read");
  // Every stamp the test makes is long settled by this clock.
  sNow = RealNow() + 3600 * kSecond;

  int64 checks = 0;
  std::vector<Result> first = Run(&checks);
  EXPECT_EQ(Paths(first), (std::vector<std::string>{In("m1"), In("m2"), In("m3"), In("m4")}));
  EXPECT_EQ(checks, 4);
  EXPECT_EQ(Run(&checks), first);
  EXPECT_EQ(checks, 0);

  struct Step {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> expected;
    // What the next run finds, where the first one's walk taught the index
    // something (empty: the same), and then looked up once more.
    std::vector<std::string> next = {};
  };
  const Step steps[] = {
      {"removed behind the layer's back", [&] { ASSERT_EQ(unlink(Real(In("m2")).c_str()), 0); },
       {In("m1"), In("m3"), In("m4")}},
      {"replaced by another file under the same name",
       [&] {
         WriteReal(In("m3.new"), "other");
         ASSERT_EQ(rename(Real(In("m3.new")).c_str(), Real(In("m3")).c_str()), 0);
       },
       {In("m1"), In("m4")}},
      {"added", [&] { Message(In("m6"), "New"); }, {In("m1"), In("m4"), In("m6")}},
      {"renamed through the layer",
       [&] { ASSERT_EQ(BEntry(In("m4").c_str()).Rename(In("m7").c_str()), B_OK); },
       {In("m1"), In("m6"), In("m7")}},
      // The first run's walk finds the file under its new name.
      {"renamed behind the layer's back",
       [&] { ASSERT_EQ(rename(Real(In("m1")).c_str(), Real(In("m0")).c_str()), 0); },
       {In("m6"), In("m7")},
       {In("m0"), In("m6"), In("m7")}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    std::vector<Result> changed = Run(&checks);
    EXPECT_EQ(Paths(changed), step.expected);
    EXPECT_GT(checks, 0);
    if (!step.next.empty()) {
      changed = Run(&checks);
      EXPECT_EQ(Paths(changed), step.next);
      EXPECT_EQ(checks, 1);
    }
    EXPECT_EQ(Run(&checks), changed);
    EXPECT_EQ(checks, 0);
  }
}

// While a folder's change time is less than two seconds old by the clock,
// every run looks each result up, and nothing found then is believed later.
TEST_F(QueryVerifiedFoldersTest, RecentlyChangedFolderIsAlwaysChecked) {
  for (const char* leaf : {"m1", "m2", "m3"}) Message(In(leaf), "New");
  const int64 changed = FolderChanged();

  int64 checks = 0;
  for (int64 age : {int64(0), kSecond, 2 * kSecond - 1}) {
    SCOPED_TRACE(age);
    sNow = changed + age;
    for (int run = 0; run < 2; run++) {
      EXPECT_EQ(Run(&checks).size(), 3u);
      EXPECT_EQ(checks, 3);
    }
  }
  // Settled now: the first run still looks up what the unsettled ones saw.
  sNow = changed + 2 * kSecond;
  EXPECT_EQ(Run(&checks).size(), 3u);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(Run(&checks).size(), 3u);
  EXPECT_EQ(checks, 0);

  // Changed again: unsettled until two seconds past the new change.
  Message(In("m4"), "New");
  const int64 changedAgain = FolderChanged();
  ASSERT_NE(changedAgain, changed);
  sNow = changedAgain + kSecond;
  for (int run = 0; run < 2; run++) {
    EXPECT_EQ(Run(&checks).size(), 4u);
    EXPECT_EQ(checks, 4);
  }
}

// A reader that takes its results slowly has the folder looked at again
// before what is remembered of it is believed.
TEST_F(QueryVerifiedFoldersTest, SlowReaderSkipsEntriesRemovedMeanwhile) {
  for (const char* leaf : {"m1", "m2", "m3"}) Message(In(leaf), "New");
  sNow = RealNow() + 3600 * kSecond;
  ASSERT_EQ(Run().size(), 3u);

  BQuery query;
  ASSERT_NO_FATAL_FAILURE(FetchNew(query));
  entry_ref ref;
  ASSERT_EQ(query.GetNextRef(&ref), B_OK);
  EXPECT_STREQ(ref.name, "m1");
  ASSERT_EQ(unlink(Real(In("m2")).c_str()), 0);
  sNow = sNow + kSecond;
  ASSERT_EQ(query.GetNextRef(&ref), B_OK);
  EXPECT_STREQ(ref.name, "m3");
  EXPECT_EQ(query.GetNextRef(&ref), B_ENTRY_NOT_FOUND);
}

// Queries on several threads share the memory of folders and agree.
TEST_F(QueryVerifiedFoldersTest, QueriesOnSeveralThreadsAgree) {
  ASSERT_EQ(mkdir(Real("/boot/home/mail/old").c_str(), 0755), 0);
  std::vector<std::string> expected;
  for (int i = 0; i < 20; i++) {
    std::string path = std::string(i % 2 ? kFolder : "/boot/home/mail/old") + "/m" +
                       std::to_string(10 + i);
    Message(path, "New");
    expected.push_back(path);
  }
  std::sort(expected.begin(), expected.end());
  sNow = RealNow() + 3600 * kSecond;

  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&, t] {
      for (int run = 0; run < 20; run++) {
        if (run == 10 && t == 0) ForgetVerifiedFolders();
        if (Paths(Run()) != expected) wrong[t]++;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
