// Checkpoints on a thread of their own: commits that fill a database's
// write-ahead log past the checkpoint size get the log copied back into the
// database without anyone asking, the data stays whole for other
// connections, and a child of fork() taken while copies run can use SQLite
// at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "SqlHelpers.h"
#include "private/Checkpointer.h"
#include "private/LogWriteVfs.h"

namespace {

using sql_test::Exec;
using sql_test::Text;

class CheckpointerTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/checkpointer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fFolder = pattern;
    fPath = fFolder + "/test.db";
    ASSERT_EQ(sqlite3_open_v2(fPath.c_str(), &fWriter,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              storage_detail::LogWriteVfsName()),
              SQLITE_OK);
    Exec(fWriter, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                  "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB);");
    storage_detail::CheckpointInBackground(fWriter);
  }
  void TearDown() override {
    sqlite3_close_v2(fWriter);
    std::system(("rm -rf '" + fFolder + "'").c_str());
  }

  // `count` commits of a row of about a page each.
  void Commit(int count) {
    for (int i = 0; i < count; i++) Exec(fWriter, "INSERT INTO t(v) VALUES(randomblob(3000))");
  }

  off_t DatabaseSize() const {
    struct stat st;
    return stat(fPath.c_str(), &st) == 0 ? st.st_size : -1;
  }

  std::string fFolder;
  std::string fPath;
  sqlite3* fWriter = nullptr;
};

TEST_F(CheckpointerTest, ALogPastTheCheckpointSizeIsCopiedBackWithoutBeingAsked) {
  const off_t before = DatabaseSize();
  // Past SQLite's checkpoint size of 1,000 pages of log; the database file
  // itself only grows when the log is copied into it.
  Commit(1300);
  bool copied = false;
  for (int i = 0; i < 400 && !copied; i++) {
    copied = DatabaseSize() >= before + 900 * 4096;
    if (!copied) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(copied) << "the database stayed at " << DatabaseSize() << " bytes";

  // Commits go on, and every row reads back whole on SQLite's own layer.
  Commit(200);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(fPath.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // As every connection of the store's does: a reader that meets the
  // background copy at the moment it takes the log's locks waits for them
  // instead of failing its statement at once as busy.
  sqlite3_busy_timeout(reader, 10000);
  EXPECT_EQ(Text(reader, "SELECT count(*) FROM t WHERE length(v) = 3000"), "1500");
  EXPECT_EQ(Text(reader, "PRAGMA integrity_check"), "ok");
  sqlite3_close_v2(reader);
}

// SQLite keeps locks of its own (its memory's, its files') while it works:
// a fork taken in the middle of a copy must not leave them held in the
// child, which has no thread to release them.
TEST_F(CheckpointerTest, AChildForkedWhileLogsAreCopiedUsesSQLiteAtOnce) {
  for (int round = 0; round < 25; round++) {
    Commit(120);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sqlite3* db = nullptr;
      bool read = sqlite3_open_v2(fPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  Text(db, "SELECT count(*) FROM t") != "<none>";
      sqlite3_close_v2(db);
      _exit(read ? 0 : 1);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 400 && ended == 0; i++) {
      ended = waitpid(child, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the child of round " << round << " hung";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
  }
  EXPECT_EQ(Text(fWriter, "SELECT count(*) FROM t"), std::to_string(25 * 120));
}

}  // namespace
