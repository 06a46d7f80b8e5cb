// The file layer that writes each commit to the write-ahead log in one call:
// databases written through it, with commits of one page, of values larger
// than one write, and transactions that spill pages to the log before their
// commit (which rewrites and reads back frames), read back the same through
// SQLite's own layer, whole and consistent; a second connection reading
// between the commits sees each commit whole, and the files on disk recover
// every commit while the writer still has them open. A child of fork()
// leaves its parent's gathered writes to the parent.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "SqlHelpers.h"
#include "private/LogWriteVfs.h"

namespace {

using sql_test::Exec;
using sql_test::Text;

class LogWriteVfsTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/log-write-vfs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fFolder = pattern;
    fPath = fFolder + "/test.db";
  }
  void TearDown() override { std::system(("rm -rf '" + fFolder + "'").c_str()); }

  sqlite3* Open(const char* vfs) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(fPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
              SQLITE_OK);
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    return db;
  }

  std::string fFolder;
  std::string fPath;
};

TEST_F(LogWriteVfsTest, CommitsOfEverySizeReadBackWholeThroughTheDefaultLayer) {
  const char* layer = storage_detail::LogWriteVfsName();
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(storage_detail::LogWriteVfsName(), layer);
  sqlite3* writer = Open(layer);
  sqlite3* reader = Open(nullptr);
  // Autocheckpoints off, so that the reader reads the commits from the log.
  Exec(writer, "PRAGMA wal_autocheckpoint=0; CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB);");
  for (int i = 0; i < 20; i++) {
    Exec(writer, "INSERT INTO t(v) VALUES(randomblob(" + std::to_string(i * 37) + "))");
    EXPECT_EQ(Text(reader, "SELECT count(*) FROM t"), std::to_string(i + 1));
  }
  // Values far larger than one write of the layer beneath.
  Exec(writer, "INSERT INTO t(k, v) VALUES(1000, zeroblob(300000)), (1001, randomblob(700000))");
  EXPECT_EQ(Text(reader, "SELECT length(v) FROM t WHERE k = 1001"), "700000");
  // A transaction larger than the page cache spills pages to the log
  // before its commit and rewrites them there.
  Exec(writer, "PRAGMA cache_size=10; BEGIN; "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
               "INSERT INTO t(k, v) SELECT 2000 + i, randomblob(200) FROM n; "
               "UPDATE t SET v = randomblob(150) WHERE k % 7 = 0; COMMIT;");
  EXPECT_EQ(Text(reader, "SELECT count(*) FROM t"), "3022");
  EXPECT_EQ(Text(reader, "PRAGMA integrity_check"), "ok");
  // What the disk holds already recovers every commit, as after a crash of
  // the writer: a copy of the files without the shared index is opened
  // from the log alone, whose frames' checksums must all be written.
  ASSERT_EQ(std::system(("cp '" + fPath + "' '" + fFolder + "/copy.db' && cp '" + fPath + "-wal' '" +
                         fFolder + "/copy.db-wal'").c_str()),
            0);
  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2((fFolder + "/copy.db").c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Text(copy, "SELECT count(*) FROM t"), "3022");
  EXPECT_EQ(Text(copy, "PRAGMA integrity_check"), "ok");
  sqlite3_close(copy);
  // A transaction rolled back after spilling leaves nothing.
  Exec(writer, "BEGIN; UPDATE t SET v = randomblob(300); ROLLBACK;");
  EXPECT_EQ(Text(reader, "SELECT count(*) FROM t WHERE length(v) = 300"), "0");
  Exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string sum = Text(writer, "SELECT sum(length(v)) || '/' || count(*) FROM t");
  EXPECT_EQ(sqlite3_close(writer), SQLITE_OK);
  EXPECT_EQ(Text(reader, "SELECT sum(length(v)) || '/' || count(*) FROM t"), sum);
  EXPECT_EQ(Text(reader, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(sqlite3_close(reader), SQLITE_OK);
}

// The parent gathers frames of a transaction larger than the page cache,
// forks, rolls the transaction back and commits other rows over the same
// part of the log; only then does the child read the database through the
// layer. The parent's data stays whole: the child does not write the
// frames its copy of the parent's memory still holds.
TEST_F(LogWriteVfsTest, AChildOfForkLeavesItsParentsGatheredWritesAlone) {
  const char* layer = storage_detail::LogWriteVfsName();
  ASSERT_NE(layer, nullptr);
  sqlite3* parent = Open(layer);
  Exec(parent, "PRAGMA wal_autocheckpoint=0; CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB);"
               "PRAGMA cache_size=10; BEGIN;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO t(k, v) SELECT i, randomblob(100) FROM n;");
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fPath.c_str(), &db, SQLITE_OPEN_READWRITE, layer) != SQLITE_OK) _exit(3);
    const std::string count = Text(db, "SELECT count(*) FROM t");
    sqlite3_close(db);
    _exit(count == "300" ? 0 : 4);
  }
  Exec(parent, "ROLLBACK; BEGIN;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
               "INSERT INTO t(k, v) SELECT i, zeroblob(400) FROM n; COMMIT;");
  ASSERT_EQ(write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  sqlite3* reader = Open(nullptr);
  EXPECT_EQ(Text(reader, "SELECT count(*) || '/' || sum(length(v)) FROM t"), "300/120000");
  EXPECT_EQ(Text(reader, "PRAGMA integrity_check"), "ok");
  sqlite3_close(reader);
  sqlite3_close(parent);
  close(go[0]);
  close(go[1]);
}

}  // namespace
