// Attribute batches: many calls in a row, each whole, reads inside seeing
// the batch's writes, nesting, moves inside a batch, a process that ends
// inside a batch keeping what it wrote (found by queries after it), a write
// made as the process ends, and other threads' writes waiting for the batch
// instead of interleaving with it; an ended batch reaching the index
// without a query of the writing process.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AttributeBatch.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "Path.h"
#include "Query.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "VolumeRoster.h"
#include "private/AttributeStore.h"

// Set in a forked child that ends through exit(): the memory of the
// parent's other threads stays behind in it, which the leak checker would
// report at the end.
static bool gForkedChildEnds = false;
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off() { return gForkedChildEnds ? 1 : 0; }
#endif

namespace {

class AttributeBatchTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(mkdir(Real("/boot").c_str(), 0755), 0);
  }

  static void MakeFile(const char* path) {
    BFile file(path, B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
  }

  static void Write(const char* path, const char* name, int32 value) {
    BNode node(path);
    ASSERT_EQ(node.WriteAttr(name, B_INT32_TYPE, 0, &value, sizeof(value)), (ssize_t)sizeof(value));
  }

  // The value, or -1 when missing.
  static int32 Read(const char* path, const char* name) {
    BNode node(path);
    int32 value = -1;
    if (node.ReadAttr(name, B_INT32_TYPE, 0, &value, sizeof(value)) != (ssize_t)sizeof(value)) return -1;
    return value;
  }
};

TEST_F(AttributeBatchTest, WritesRemovalsAndMovesInsideABatch) {
  MakeFile("/boot/a");
  {
    AttributeBatch batch;
    for (int32 i = 0; i < 50; i++) Write("/boot/a", ("n" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(Read("/boot/a", "n7"), 7);
    BNode node("/boot/a");
    EXPECT_EQ(node.RemoveAttr("n7"), B_OK);
    EXPECT_EQ(node.RemoveAttr("n7"), B_ENTRY_NOT_FOUND);
    // A refused call leaves the batch usable.
    EXPECT_LT(node.WriteAttr("", B_INT32_TYPE, 0, "xxxx", 4), 0);
    BEntry entry("/boot/a");
    ASSERT_EQ(entry.Rename("/boot/b"), B_OK);
    Write("/boot/b", "after", 1);
    {
      AttributeBatch inner;
      Write("/boot/b", "inner", 2);
      EXPECT_EQ(inner.Commit(), B_OK);
    }
    EXPECT_EQ(batch.Commit(), B_OK);
    EXPECT_EQ(batch.Commit(), B_OK);
  }
  // Seen from another thread once the batch is over.
  std::vector<int32> seen;
  std::thread reader([&] {
    for (const char* name : {"n0", "n49", "n7", "after", "inner"}) seen.push_back(Read("/boot/b", name));
  });
  reader.join();
  EXPECT_EQ(seen, (std::vector<int32>{0, 49, -1, 1, 2}));
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

// Each write inside a batch reaches its node at once, whole. A process that
// ends inside a batch (or after it) before its index thread has taken its
// writes keeps them all the same, and the next query finds them: they were
// noted in the process's journal.
TEST_F(AttributeBatchTest, AProcessThatEndsInsideABatchKeepsTheWritesItMade) {
  MakeFile("/boot/ended");
  MakeFile("/boot/died");
  Write("/boot/ended", "first", 1);
  for (bool commit : {true, false}) {
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AttributeBatch batch;
      const char* path = commit ? "/boot/ended" : "/boot/died";
      BNode node(path);
      int32 value = 5;
      bool ok = node.WriteAttr("second", B_INT32_TYPE, 0, &value, 4) == 4 &&
                node.WriteAttr("third", B_INT32_TYPE, 0, &value, 4) == 4;
      if (commit && batch.Commit() != B_OK) ok = false;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(Read("/boot/ended", "first"), 1);
  for (const char* path : {"/boot/ended", "/boot/died"}) {
    EXPECT_EQ(Read(path, "second"), 5) << path;
    EXPECT_EQ(Read(path, "third"), 5) << path;
  }
  EXPECT_EQ(QueryPaths("third == 5"), (std::vector<std::string>{"/boot/died", "/boot/ended"}));
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

// A write made while the process ends, after the writing thread's own
// objects are gone (a static object's destructor writes its state, as the
// address book's tree writes its books' flags), reaches its node and the
// index like any other.
TEST_F(AttributeBatchTest, AWriteAtTheProcesssEndReachesItsNodeAndTheIndex) {
  MakeFile("/boot/ending");
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct WritesWhenDestroyed {
      ~WritesWhenDestroyed() {
        BNode node("/boot/ending");
        int32 value = 7;
        node.WriteAttr("closing", B_INT32_TYPE, 0, &value, 4);
      }
    };
    // A write first, so that the thread has made what it keeps between
    // writes; the object made after it is destroyed after it.
    Write("/boot/ending", "before", 3);
    static WritesWhenDestroyed writes;
    gForkedChildEnds = true;
    exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read("/boot/ending", "before"), 3);
  EXPECT_EQ(Read("/boot/ending", "closing"), 7);
  EXPECT_EQ(QueryPaths("closing == 7"), (std::vector<std::string>{"/boot/ending"}));
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

TEST_F(AttributeBatchTest, OtherThreadsWaitForTheBatch) {
  MakeFile("/boot/shared");
  std::atomic<bool> started{false};
  std::thread writer;
  {
    AttributeBatch batch;
    Write("/boot/shared", "value", 1);
    writer = std::thread([&] {
      started = true;
      Write("/boot/shared", "value", 2);
    });
    while (!started) std::this_thread::yield();
    Write("/boot/shared", "value", 3);
    // Whatever the writer reached, it has not interleaved with the batch.
    EXPECT_EQ(Read("/boot/shared", "value"), 3);
  }
  writer.join();
  EXPECT_EQ(Read("/boot/shared", "value"), 2);
}

// The index takes a batch's changes once the batch ends, with nobody in the
// writing process waiting for them: another reader of the database (another
// process, which cannot wait for this process's index thread) finds their
// rows without a query of this process.
TEST_F(AttributeBatchTest, AnEndedBatchReachesTheIndexWithoutAQueryOfItsOwn) {
  MakeFile("/boot/before");
  Write("/boot/before", "batched", 0);
  // The index thread has taken everything and waits for more.
  EXPECT_EQ(QueryPaths("batched == 0"), (std::vector<std::string>{"/boot/before"}));
  {
    AttributeBatch batch;
    for (int i = 0; i < 10; i++) {
      std::string path = "/boot/m" + std::to_string(i);
      MakeFile(path.c_str());
      Write(path.c_str(), "batched", 1);
      Write(path.c_str(), "other", i);
    }
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(storage_detail::attribute_store::DatabasePath().c_str(), &db,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM attrs WHERE name = CAST('batched' AS BLOB)"
                               " AND key = 1",
                               -1, &count, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  // Read again until the rows are there; the limit is only a safety net.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int rows = 0;
  while (rows < 10 && std::chrono::steady_clock::now() < limit) {
    if (sqlite3_step(count) == SQLITE_ROW) rows = sqlite3_column_int(count, 0);
    sqlite3_reset(count);
    if (rows < 10) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  sqlite3_finalize(count);
  sqlite3_close(db);
  EXPECT_EQ(rows, 10) << "the batch's rows never reached the index";
}

}  // namespace
