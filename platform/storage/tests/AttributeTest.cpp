// Attributes of files and folders: values of any type and size, listing,
// removal, the file-type attribute, and rows that follow renames and moves
// but not a file replaced behind the layer's back.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Query.h"
#include "VolumeRoster.h"
#include "StorageDefs.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "private/AttributeIndex.h"
#include "private/AttributeStore.h"

namespace {

class AttributeTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(mkdir(Real("/boot").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/boot/mail").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/boot/mail/in").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/boot/mail/out").c_str(), 0755), 0);
  }

  void MakeFile(const std::string& path) {
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
  }

  static void WriteString(BNode* node, const char* name, const std::string& value) {
    ASSERT_EQ(node->WriteAttr(name, B_STRING_TYPE, 0, value.c_str(), value.size() + 1),
              static_cast<ssize_t>(value.size() + 1));
  }

  // The string attribute, or "<missing>".
  static std::string ReadString(const std::string& path, const char* name) {
    BNode node(path.c_str());
    if (node.InitCheck() != B_OK) return "<no node>";
    attr_info info;
    if (node.GetAttrInfo(name, &info) != B_OK) return "<missing>";
    std::vector<char> buffer(static_cast<size_t>(info.size) + 1, '\0');
    ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, buffer.data(), info.size);
    if (read != info.size) return "<short read>";
    return std::string(buffer.data());
  }

  // Runs `work` in a child of fork(): true when it answered true there.
  static bool InChild(const std::function<bool()>& work) {
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  static std::vector<std::string> Names(BNode* node) {
    std::vector<std::string> names;
    char name[B_ATTR_NAME_LENGTH + 1];
    node->RewindAttrs();
    while (node->GetNextAttrName(name) == B_OK) names.push_back(name);
    return names;
  }
};

TEST_F(AttributeTest, ValuesOfAnyTypeAndSizeRoundTripOnFilesAndFolders) {
  MakeFile("/boot/mail/in/m1");
  for (const char* path : {"/boot/mail/in/m1", "/boot/mail/in"}) {
    SCOPED_TRACE(path);
    BNode node(path);
    ASSERT_EQ(node.InitCheck(), B_OK);

    int32 when = 1234567;
    ASSERT_EQ(node.WriteAttr("MAIL:when", B_TIME_TYPE, 0, &when, sizeof(when)), 4);
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
    ASSERT_EQ(node.WriteAttr("big", 'ZIPS', 0, big.data(), big.size()),
              static_cast<ssize_t>(big.size()));
    ASSERT_EQ(node.WriteAttr("empty", B_RAW_TYPE, 0, nullptr, 0), 0);

    attr_info info;
    ASSERT_EQ(node.GetAttrInfo("big", &info), B_OK);
    EXPECT_EQ(info.type, static_cast<uint32>('ZIPS'));
    EXPECT_EQ(info.size, static_cast<off_t>(big.size()));
    std::string back(big.size(), 'x');
    EXPECT_EQ(node.ReadAttr("big", B_ANY_TYPE, 0, &back[0], back.size()),
              static_cast<ssize_t>(big.size()));
    EXPECT_EQ(back, big);

    int32 readWhen = 0;
    EXPECT_EQ(node.ReadAttr("MAIL:when", B_TIME_TYPE, 0, &readWhen, sizeof(readWhen)), 4);
    EXPECT_EQ(readWhen, when);
    ASSERT_EQ(node.GetAttrInfo("empty", &info), B_OK);
    EXPECT_EQ(info.size, 0);

    // A read from an offset, past the end, and into a short buffer.
    char part[4] = {};
    EXPECT_EQ(node.ReadAttr("big", B_ANY_TYPE, 10, part, sizeof(part)), 4);
    EXPECT_EQ(std::string(part, 4), big.substr(10, 4));
    EXPECT_EQ(node.ReadAttr("big", B_ANY_TYPE, big.size() + 5, part, sizeof(part)), 0);
    EXPECT_EQ(node.ReadAttr("missing", B_ANY_TYPE, 0, part, sizeof(part)), B_ENTRY_NOT_FOUND);

    // Rewriting at offset 0 replaces the value and its type; a later offset
    // writes into it and fills a gap with zeros.
    ASSERT_EQ(node.WriteAttr("big", B_STRING_TYPE, 0, "abc", 3), 3);
    ASSERT_EQ(node.WriteAttr("big", B_STRING_TYPE, 5, "xy", 2), 2);
    ASSERT_EQ(node.GetAttrInfo("big", &info), B_OK);
    EXPECT_EQ(info.type, B_STRING_TYPE);
    ASSERT_EQ(info.size, 7);
    char small[7];
    ASSERT_EQ(node.ReadAttr("big", B_ANY_TYPE, 0, small, sizeof(small)), 7);
    EXPECT_EQ(std::string(small, 7), std::string("abc\0\0xy", 7));
  }
}

TEST_F(AttributeTest, ManyAttributesAreListedInByteOrderAndRemoved) {
  MakeFile("/boot/mail/prefs");
  BNode node("/boot/mail/prefs");
  std::vector<std::string> expected;
  for (int i = 0; i < 350; i++) {
    char name[32];
    snprintf(name, sizeof(name), "PREF:%03d", 349 - i);
    int32 value = i;
    ASSERT_EQ(node.WriteAttr(name, B_INT32_TYPE, 0, &value, sizeof(value)), 4);
    expected.insert(expected.begin(), name);
  }
  EXPECT_EQ(Names(&node), expected);

  EXPECT_EQ(node.RemoveAttr("PREF:007"), B_OK);
  EXPECT_EQ(node.RemoveAttr("PREF:007"), B_ENTRY_NOT_FOUND);
  expected.erase(expected.begin() + 7);
  EXPECT_EQ(Names(&node), expected);

  // A node with no attributes lists none.
  BNode folder("/boot/mail");
  EXPECT_TRUE(Names(&folder).empty());
}

TEST_F(AttributeTest, AllAttributesAreReadAtOnce) {
  MakeFile("/boot/mail/person");
  BNode node("/boot/mail/person");
  ASSERT_EQ(node.WriteAttr("META:name", B_STRING_TYPE, 0, "Ann", 4), 4);
  int8 flag = 1;
  ASSERT_EQ(node.WriteAttr("META:favorite", B_INT8_TYPE, 0, &flag, 1), 1);
  std::string big(70000, 'x');
  ASSERT_EQ(node.WriteAttr("BIG", B_RAW_TYPE, 0, big.data(), big.size()), (ssize_t)big.size());
  std::vector<BNode::Attribute> attributes;
  ASSERT_EQ(node.ReadAttrs(&attributes), B_OK);
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0].name, "BIG");
  EXPECT_EQ(attributes[0].value, big);
  EXPECT_EQ(attributes[1].name, "META:favorite");
  EXPECT_EQ(attributes[1].type, (type_code)B_INT8_TYPE);
  EXPECT_EQ(attributes[1].value, std::string(1, '\1'));
  EXPECT_EQ(attributes[2].value, std::string("Ann", 4));

  BNode bare("/boot/mail");
  attributes.resize(2);
  EXPECT_EQ(bare.ReadAttrs(&attributes), B_OK);
  EXPECT_TRUE(attributes.empty());
  BNode none;
  EXPECT_EQ(none.ReadAttrs(&attributes), B_FILE_ERROR);
}

TEST_F(AttributeTest, NamesAndValuesOfAnyBytesAreData) {
  MakeFile("/boot/mail/in/hostile");
  MakeFile("/boot/mail/in/other");
  BNode node("/boot/mail/in/hostile");
  std::string longest(B_ATTR_NAME_LENGTH, 'n');
  const std::vector<std::string> names = {
      "') OR 1=1 --", "\"; DROP TABLE attrs; --", "\x01\x02\xff\xfe", "caf\xc3\xa9 %_*?[",
      longest};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string value = name + std::string("\0tail", 5);
    ASSERT_EQ(node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, value.data(), value.size()),
              static_cast<ssize_t>(value.size()));
    std::string back(value.size(), '-');
    ASSERT_EQ(node.ReadAttr(name.c_str(), B_ANY_TYPE, 0, &back[0], back.size()),
              static_cast<ssize_t>(value.size()));
    EXPECT_EQ(back, value);
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Names(&node), sorted);

  BNode other("/boot/mail/in/other");
  EXPECT_TRUE(Names(&other).empty());

  // Names that cannot be stored, and sizes that are refused whole.
  std::string tooLong(B_ATTR_NAME_LENGTH + 1, 'n');
  char byte = 1;
  EXPECT_EQ(node.WriteAttr(tooLong.c_str(), B_RAW_TYPE, 0, &byte, 1), B_NAME_TOO_LONG);
  EXPECT_EQ(node.WriteAttr("", B_RAW_TYPE, 0, &byte, 1), B_BAD_VALUE);
  EXPECT_EQ(node.WriteAttr(nullptr, B_RAW_TYPE, 0, &byte, 1), B_BAD_VALUE);
  EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, 0, &byte, SIZE_MAX), B_BAD_VALUE);
  EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, 0, &byte,
                           storage_detail::kMaxAttributeSize + 1),
            B_BAD_VALUE);
  EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, INT64_MAX, &byte, 1), B_BAD_VALUE);
  EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, -1, &byte, 1), B_BAD_VALUE);
  attr_info info;
  EXPECT_EQ(node.GetAttrInfo("huge", &info), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(node.ReadAttr(tooLong.c_str(), B_RAW_TYPE, 0, &byte, 1), B_NAME_TOO_LONG);

  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

TEST_F(AttributeTest, AttributesFollowRenamesAndFolderMoves) {
  ASSERT_EQ(mkdir(Real("/boot/mail/in/sub").c_str(), 0755), 0);
  MakeFile("/boot/mail/in/a");
  MakeFile("/boot/mail/in/sub/b");
  {
    BNode a("/boot/mail/in/a");
    WriteString(&a, "MAIL:subject", "first");
    BNode b("/boot/mail/in/sub/b");
    WriteString(&b, "MAIL:subject", "second");
    BNode sub("/boot/mail/in/sub");
    WriteString(&sub, "folder", "mark");
  }

  BEntry a("/boot/mail/in/a");
  ASSERT_EQ(a.Rename("renamed"), B_OK);
  EXPECT_EQ(ReadString("/boot/mail/in/renamed", "MAIL:subject"), "first");

  BDirectory out("/boot/mail/out");
  ASSERT_EQ(a.MoveTo(&out), B_OK);
  EXPECT_EQ(ReadString("/boot/mail/out/renamed", "MAIL:subject"), "first");

  // A whole folder moves the rows of everything below it.
  BEntry sub("/boot/mail/in/sub");
  ASSERT_EQ(sub.MoveTo(&out, "moved"), B_OK);
  EXPECT_EQ(ReadString("/boot/mail/out/moved", "folder"), "mark");
  EXPECT_EQ(ReadString("/boot/mail/out/moved/b", "MAIL:subject"), "second");

  // A new file at an old path starts with no attributes.
  MakeFile("/boot/mail/in/a");
  EXPECT_EQ(ReadString("/boot/mail/in/a", "MAIL:subject"), "<missing>");

  // Clobbering a target drops its attributes; removing drops the entry's.
  MakeFile("/boot/mail/out/c");
  {
    BNode c("/boot/mail/out/c");
    WriteString(&c, "MAIL:subject", "third");
  }
  BEntry c("/boot/mail/out/c");
  EXPECT_EQ(c.Rename("renamed"), B_FILE_EXISTS);
  ASSERT_EQ(c.Rename("renamed", true), B_OK);
  EXPECT_EQ(ReadString("/boot/mail/out/renamed", "MAIL:subject"), "third");
  ASSERT_EQ(c.Remove(), B_OK);
  MakeFile("/boot/mail/out/renamed");
  EXPECT_EQ(ReadString("/boot/mail/out/renamed", "MAIL:subject"), "<missing>");
}

// Attributes belong to the node: an open file renamed and moved to another
// folder (by the layer or behind its back) still reads and writes its own,
// listings and queries see them at its new path, and a new file at its old
// name keeps its own.
TEST_F(AttributeTest, AnOpenFileKeepsItsAttributesWhateverItsNameBecomes) {
  MakeFile("/boot/mail/in/m");
  BFile open("/boot/mail/in/m", B_READ_WRITE);
  ASSERT_EQ(open.InitCheck(), B_OK);
  WriteString(&open, "MAIL:subject", "before");
  auto readOpen = [&open](const char* name) {
    char buffer[64] = {};
    ssize_t read = open.ReadAttr(name, B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
    return read < 0 ? std::string("<missing>") : std::string(buffer);
  };

  BEntry entry("/boot/mail/in/m");
  ASSERT_EQ(entry.Rename("renamed"), B_OK);
  EXPECT_EQ(readOpen("MAIL:subject"), "before");
  BDirectory out("/boot/mail/out");
  ASSERT_EQ(entry.MoveTo(&out), B_OK);
  EXPECT_EQ(readOpen("MAIL:subject"), "before");
  // A new file takes the old name, with attributes of its own.
  MakeFile("/boot/mail/in/m");
  {
    BNode newcomer("/boot/mail/in/m");
    WriteString(&newcomer, "MAIL:subject", "newcomer");
  }

  WriteString(&open, "MAIL:subject", "after");
  WriteString(&open, "MAIL:status", "Read");
  EXPECT_EQ(readOpen("MAIL:subject"), "after");
  EXPECT_EQ(Names(&open), (std::vector<std::string>{"MAIL:status", "MAIL:subject"}));
  EXPECT_EQ(ReadString("/boot/mail/out/renamed", "MAIL:subject"), "after");
  EXPECT_EQ(ReadString("/boot/mail/out/renamed", "MAIL:status"), "Read");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "newcomer");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:status"), "<missing>");
  EXPECT_EQ(QueryPaths("MAIL:status == \"Read\""),
            std::vector<std::string>{"/boot/mail/out/renamed"});
  EXPECT_EQ(QueryPaths("MAIL:subject == \"*e*\""),
            (std::vector<std::string>{"/boot/mail/in/m", "/boot/mail/out/renamed"}));

  // Another program moves it back: the open file still has its attributes,
  // and its next write shows queries where it is.
  ASSERT_EQ(rename(Real("/boot/mail/out/renamed").c_str(), Real("/boot/mail/in/back").c_str()),
            0);
  EXPECT_EQ(readOpen("MAIL:status"), "Read");
  WriteString(&open, "MAIL:flag", "set");
  EXPECT_EQ(QueryPaths("MAIL:flag == \"set\""), std::vector<std::string>{"/boot/mail/in/back"});
  EXPECT_EQ(QueryPaths("MAIL:status == \"Read\""), std::vector<std::string>{"/boot/mail/in/back"});
  ASSERT_EQ(open.RemoveAttr("MAIL:flag"), B_OK);
  EXPECT_EQ(ReadString("/boot/mail/in/back", "MAIL:flag"), "<missing>");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "newcomer");
}

// A file outside the suite's tree (any other real folder, on this file
// system or another) keeps its attributes in the same store, and queries
// find it by its own path.
TEST_F(AttributeTest, FilesOutsideTheTreeHaveAttributesAndAreFound) {
  std::vector<std::string> folders{fRealRoot + "/elsewhere"};
  ASSERT_EQ(mkdir(folders[0].c_str(), 0755), 0);
  std::string shm = "/dev/shm/vandoral-attrs-XXXXXX";
  if (access("/dev/shm", W_OK) == 0 && mkdtemp(&shm[0]) != nullptr) folders.push_back(shm);
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    std::string path = folder + "/photo.png";
    MakeFile(path);
    {
      BNode node(path.c_str());
      WriteString(&node, "META:keywords", "holiday " + folder);
    }
    EXPECT_EQ(ReadString(path, "META:keywords"), "holiday " + folder);
    EXPECT_EQ(QueryPaths(("META:keywords == \"holiday " + folder + "\"").c_str()),
              std::vector<std::string>{path});
    BEntry entry(path.c_str());
    ASSERT_EQ(entry.Rename("renamed.png"), B_OK);
    EXPECT_EQ(ReadString(folder + "/renamed.png", "META:keywords"), "holiday " + folder);
  }
  if (folders.size() > 1) {
    std::string cleanup = "rm -rf '" + folders[1] + "'";
    ASSERT_EQ(system(cleanup.c_str()), 0);
  }
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

// Hard links are one node: their attributes are the same, and removing one
// name keeps them for the other.
TEST_F(AttributeTest, HardLinksShareTheirNodesAttributes) {
  MakeFile("/boot/mail/in/m");
  ASSERT_EQ(link(Real("/boot/mail/in/m").c_str(), Real("/boot/mail/out/m").c_str()), 0);
  {
    BNode node("/boot/mail/in/m");
    WriteString(&node, "MAIL:subject", "shared");
  }
  EXPECT_EQ(ReadString("/boot/mail/out/m", "MAIL:subject"), "shared");
  BEntry first("/boot/mail/in/m");
  ASSERT_EQ(first.Remove(), B_OK);
  EXPECT_EQ(ReadString("/boot/mail/out/m", "MAIL:subject"), "shared");
  BEntry second("/boot/mail/out/m");
  ASSERT_EQ(second.Remove(), B_OK);
  MakeFile("/boot/mail/out/m");
  EXPECT_EQ(ReadString("/boot/mail/out/m", "MAIL:subject"), "<missing>");
}

// A database written when rows were keyed by path is brought to rows keyed
// by node: the attributes stay with their files, and where a hard link left
// two rows of one node, the one at the node's current path wins and keeps
// the other's attributes of names it lacks.
TEST_F(AttributeTest, ADatabaseOfPathKeyedRowsIsUpgraded) {
  MakeFile("/boot/mail/in/m");
  MakeFile("/boot/mail/in/h");
  ASSERT_EQ(link(Real("/boot/mail/in/h").c_str(), Real("/boot/mail/out/h").c_str()), 0);
  struct stat m, h;
  ASSERT_EQ(lstat(Real("/boot/mail/in/m").c_str(), &m), 0);
  ASSERT_EQ(lstat(Real("/boot/mail/in/h").c_str(), &h), 0);
  ASSERT_EQ(mkdir(Real("/.attributes").c_str(), 0700), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Real("/.attributes/volume.db").c_str(), &db), SQLITE_OK);
  std::string sql =
      "CREATE TABLE nodes(id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE,"
      " device INTEGER NOT NULL, inode INTEGER NOT NULL, birth INTEGER NOT NULL);"
      "CREATE INDEX nodes_by_inode ON nodes(inode);"
      "CREATE TABLE attrs(id INTEGER PRIMARY KEY, node INTEGER NOT NULL, name BLOB NOT NULL,"
      " type INTEGER NOT NULL, value BLOB NOT NULL, key, UNIQUE(node, name));"
      "CREATE INDEX attrs_by_value ON attrs(name, key, node);"
      "INSERT INTO nodes VALUES(1, CAST('/boot/mail/in/m' AS BLOB), " +
      std::to_string(m.st_dev) + ", " + std::to_string(m.st_ino) + ", 0);" +
      "INSERT INTO nodes VALUES(2, CAST('/boot/mail/out/h' AS BLOB), " +
      std::to_string(h.st_dev) + ", " + std::to_string(h.st_ino) + ", 0);" +
      "INSERT INTO nodes VALUES(3, CAST('/boot/mail/in/gone' AS BLOB), " +
      std::to_string(h.st_dev) + ", " + std::to_string(h.st_ino) + ", 0);" +
      "INSERT INTO attrs(node, name, type, value, key) VALUES"
      " (1, CAST('MAIL:subject' AS BLOB), 1129534546, CAST('kept' || char(0) AS BLOB), 'kept'),"
      " (2, CAST('MAIL:subject' AS BLOB), 1129534546, CAST('link' || char(0) AS BLOB), 'link'),"
      " (3, CAST('MAIL:subject' AS BLOB), 1129534546, CAST('lost' || char(0) AS BLOB), 'lost'),"
      " (3, CAST('MAIL:status' AS BLOB), 1129534546, CAST('Read' || char(0) AS BLOB), 'Read');";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "kept");
  EXPECT_EQ(ReadString("/boot/mail/in/h", "MAIL:subject"), "link");
  EXPECT_EQ(ReadString("/boot/mail/out/h", "MAIL:status"), "Read");
  EXPECT_EQ(QueryPaths("MAIL:subject == \"*\""),
            (std::vector<std::string>{"/boot/mail/in/m", "/boot/mail/out/h"}));
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

TEST_F(AttributeTest, FileReplacedOutsideTheLayerDoesNotInheritAttributes) {
  MakeFile("/boot/mail/in/m");
  {
    BNode node("/boot/mail/in/m");
    WriteString(&node, "MAIL:status", "New");
  }
  // Another program writes a new file and renames it over the old one.
  WriteReal("/boot/mail/in/m.tmp", "replacement");
  ASSERT_EQ(rename(Real("/boot/mail/in/m.tmp").c_str(), Real("/boot/mail/in/m").c_str()), 0);
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:status"), "<missing>");
  BNode node("/boot/mail/in/m");
  EXPECT_TRUE(Names(&node).empty());
  WriteString(&node, "MAIL:status", "Read");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:status"), "Read");
  EXPECT_EQ(Names(&node), std::vector<std::string>{"MAIL:status"});
}

// A rename whose row update never happened (the process died in between)
// still finds the attributes, by the node's identity.
TEST_F(AttributeTest, RowsLeftBehindByAnInterruptedMoveAreFoundAgain) {
  ASSERT_EQ(mkdir(Real("/boot/mail/in/box").c_str(), 0755), 0);
  MakeFile("/boot/mail/in/m");
  MakeFile("/boot/mail/in/box/inner");
  MakeFile("/boot/mail/out/m");
  {
    BNode m("/boot/mail/in/m");
    WriteString(&m, "MAIL:subject", "moved");
    BNode inner("/boot/mail/in/box/inner");
    WriteString(&inner, "MAIL:subject", "inner");
    BNode target("/boot/mail/out/m");
    WriteString(&target, "MAIL:subject", "clobbered");
  }
  ASSERT_EQ(rename(Real("/boot/mail/in/m").c_str(), Real("/boot/mail/out/m").c_str()), 0);
  ASSERT_EQ(rename(Real("/boot/mail/in/box").c_str(), Real("/boot/mail/out/box").c_str()), 0);

  EXPECT_EQ(ReadString("/boot/mail/out/m", "MAIL:subject"), "moved");
  EXPECT_EQ(ReadString("/boot/mail/out/box/inner", "MAIL:subject"), "inner");
  MakeFile("/boot/mail/in/m");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "<missing>");
}

// Nodes moved behind the layer's back, a file by itself and another with
// its folder, and a new file at the first one's old name: each node still
// reads its own values, and queries find the moved ones where they are once
// a listing has met their folders (or, for an open node, at its next write;
// see above). The new file is not taken for the old one.
TEST_F(AttributeTest, NodesMovedBehindTheLayersBackAreFoundWhereTheyAreOnceMet) {
  ASSERT_EQ(mkdir(Real("/boot/mail/in/box").c_str(), 0755), 0);
  MakeFile("/boot/mail/in/m");
  MakeFile("/boot/mail/in/box/inner");
  {
    BNode inner("/boot/mail/in/box/inner");
    WriteString(&inner, "MAIL:subject", "inner");
  }
  BNode open("/boot/mail/in/m");
  WriteString(&open, "MAIL:subject", "moved");
  EXPECT_EQ(QueryPaths("MAIL:subject == \"*\""),
            (std::vector<std::string>{"/boot/mail/in/box/inner", "/boot/mail/in/m"}));

  ASSERT_EQ(rename(Real("/boot/mail/in/m").c_str(), Real("/boot/mail/out/m").c_str()), 0);
  ASSERT_EQ(rename(Real("/boot/mail/in/box").c_str(), Real("/boot/mail/out/box").c_str()), 0);
  MakeFile("/boot/mail/in/m");

  char buffer[16] = {};
  ASSERT_EQ(open.ReadAttr("MAIL:subject", B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1), 6);
  EXPECT_STREQ(buffer, "moved");
  EXPECT_EQ(ReadString("/boot/mail/out/box/inner", "MAIL:subject"), "inner");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "<missing>");

  for (const char* folder : {"/boot/mail/in", "/boot/mail/out", "/boot/mail/out/box"}) {
    BDirectory listed(folder);
    BEntry entry;
    while (listed.GetNextEntry(&entry) == B_OK) {
    }
  }
  EXPECT_EQ(QueryPaths("MAIL:subject == \"*\""),
            (std::vector<std::string>{"/boot/mail/out/box/inner", "/boot/mail/out/m"}));
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "<missing>");
}

// Inside a batch the first write to a node puts its row's path right and
// the node's later writes of the batch take it as checked: nodes moved
// behind the layer's back before the batch, written in turns with each
// other and with a node the batch makes, are all found where they are.
TEST_F(AttributeTest, ABatchPutsEachMovedNodesRowRightAtItsFirstWrite) {
  for (const std::string leaf : {"a", "b"}) {
    MakeFile("/boot/mail/in/" + leaf);
    BNode node(("/boot/mail/in/" + leaf).c_str());
    WriteString(&node, "MAIL:subject", leaf);
    ASSERT_EQ(rename(Real("/boot/mail/in/" + leaf).c_str(), Real("/boot/mail/out/" + leaf).c_str()),
              0);
  }
  MakeFile("/boot/mail/in/fresh");
  {
    AttributeBatch batch;
    BNode a("/boot/mail/out/a");
    BNode b("/boot/mail/out/b");
    BNode fresh("/boot/mail/in/fresh");
    WriteString(&a, "MAIL:status", "New");
    WriteString(&fresh, "MAIL:subject", "fresh");
    WriteString(&a, "MAIL:from", "x");
    WriteString(&b, "MAIL:status", "Read");
    WriteString(&fresh, "MAIL:status", "New");
    WriteString(&b, "MAIL:from", "y");
  }
  EXPECT_EQ(QueryPaths("MAIL:subject == \"*\""),
            (std::vector<std::string>{"/boot/mail/in/fresh", "/boot/mail/out/a", "/boot/mail/out/b"}));
  EXPECT_EQ(ReadString("/boot/mail/out/a", "MAIL:from"), "x");
  EXPECT_EQ(ReadString("/boot/mail/out/b", "MAIL:from"), "y");
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

// A node written, moved behind the layer's back and written again where it
// is now, all while the index thread is held off (this thread holds the
// index), so that one round of the thread takes both writes: the first names
// a place the node has left and no open descriptor leads to it any more, the
// second the place it has now, which the node's row must end up with.
TEST_F(AttributeTest, ARoundThatMeetsAMovedNodesOldPlaceFirstKeepsItsNewOne) {
  // The index is made (and its first walk of the tree done) beforehand.
  MakeFile("/boot/mail/in/other");
  {
    BNode other("/boot/mail/in/other");
    WriteString(&other, "MAIL:subject", "other");
  }
  storage_detail::attribute_store::Settle();
  MakeFile("/boot/mail/in/moved");
  {
    storage_detail::attribute_index::Session hold(PathMapping::Root(), false);
    {
      BNode there("/boot/mail/in/moved");
      WriteString(&there, "MAIL:subject", "moved");
    }
    ASSERT_EQ(rename(Real("/boot/mail/in/moved").c_str(), Real("/boot/mail/out/moved").c_str()),
              0);
    BNode here("/boot/mail/out/moved");
    WriteString(&here, "MAIL:status", "New");
  }
  EXPECT_EQ(QueryPaths("MAIL:subject == \"moved\""),
            std::vector<std::string>{"/boot/mail/out/moved"});
  EXPECT_EQ(QueryPaths("MAIL:status == \"New\""), std::vector<std::string>{"/boot/mail/out/moved"});
}

// A file removed while a node holds it open, and a new file made at once
// (which the file system may give the same inode number): the new file has
// no attributes, and once it has some the old node does not read them.
TEST_F(AttributeTest, ANewFileInARemovedOnesPlaceHasNoneOfItsAttributes) {
  MakeFile("/boot/mail/in/old");
  BNode held("/boot/mail/in/old");
  WriteString(&held, "MAIL:subject", "old");
  struct stat before;
  ASSERT_EQ(stat(Real("/boot/mail/in/old").c_str(), &before), 0);
  ASSERT_EQ(unlink(Real("/boot/mail/in/old").c_str()), 0);
  MakeFile("/boot/mail/in/new");
  struct stat after;
  ASSERT_EQ(stat(Real("/boot/mail/in/new").c_str(), &after), 0);
  if (after.st_ino != before.st_ino) std::printf("the new file has another inode number\n");

  char buffer[16] = {};
  EXPECT_EQ(held.ReadAttr("MAIL:subject", B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1), 4);
  EXPECT_STREQ(buffer, "old");
  EXPECT_EQ(ReadString("/boot/mail/in/new", "MAIL:subject"), "<missing>");
  {
    BNode fresh("/boot/mail/in/new");
    EXPECT_TRUE(Names(&fresh).empty());
    WriteString(&fresh, "MAIL:subject", "new");
  }
  EXPECT_EQ(ReadString("/boot/mail/in/new", "MAIL:subject"), "new");
  memset(buffer, 0, sizeof(buffer));
  ssize_t read = held.ReadAttr("MAIL:subject", B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
  EXPECT_NE(std::string(buffer, read > 0 ? static_cast<size_t>(read) : 0), std::string("new", 4));
  EXPECT_EQ(QueryPaths("MAIL:subject == \"*\""), std::vector<std::string>{"/boot/mail/in/new"});
}

// A child of fork() works on the store through a connection of its own; the
// parent's, open before, goes on working and sees what the child wrote.
TEST_F(AttributeTest, AForkedChildAndItsParentBothUseTheStore) {
  MakeFile("/boot/mail/in/m");
  BNode node("/boot/mail/in/m");
  WriteString(&node, "MAIL:subject", "parent");
  EXPECT_TRUE(InChild([] {
    if (ReadString("/boot/mail/in/m", "MAIL:subject") != "parent") return false;
    BNode mine("/boot/mail/in/m");
    const char value[] = "child";
    return mine.WriteAttr("MAIL:status", B_STRING_TYPE, 0, value, sizeof(value)) ==
           static_cast<ssize_t>(sizeof(value));
  }));
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:status"), "child");
  WriteString(&node, "MAIL:subject", "parent again");
  EXPECT_EQ(ReadString("/boot/mail/in/m", "MAIL:subject"), "parent again");
  EXPECT_EQ(storage_detail::attribute_store::IntegrityCheck(), "ok");
}

// A value too large for the node's extended attributes, given by another
// process (a forked child) while this one knows which nodes have values the
// index alone holds: a round of this process's index thread that follows
// (a rename through the layer) does not keep that knowledge as current.
TEST_F(AttributeTest, AnotherProcesssIndexOnlyValueIsListedAfterThisProcesssNextRound) {
  MakeFile("/boot/mail/in/m");
  MakeFile("/boot/mail/in/other");
  BNode node("/boot/mail/in/m");
  WriteString(&node, "MAIL:subject", "parent");
  {
    BNode other("/boot/mail/in/other");
    WriteString(&other, "MAIL:subject", "other");
  }
  EXPECT_EQ(QueryPaths("MAIL:subject == \"parent\""), std::vector<std::string>{"/boot/mail/in/m"});
  EXPECT_EQ(Names(&node), std::vector<std::string>{"MAIL:subject"});
  const std::string big(300000, 'b');
  ASSERT_TRUE(InChild([&big] {
    BNode mine("/boot/mail/in/m");
    return mine.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()) ==
           static_cast<ssize_t>(big.size());
  }));
  BEntry other("/boot/mail/in/other");
  ASSERT_EQ(other.Rename("/boot/mail/out/other"), B_OK);
  EXPECT_EQ(QueryPaths("MAIL:subject == \"other\""), std::vector<std::string>{"/boot/mail/out/other"});
  EXPECT_EQ(Names(&node), (std::vector<std::string>{"MAIL:subject", "big"}));
  std::string back(big.size(), 'x');
  EXPECT_EQ(node.ReadAttr("big", B_RAW_TYPE, 0, &back[0], back.size()),
            static_cast<ssize_t>(big.size()));
  EXPECT_EQ(back, big);
}

// A node that has read its values reads them again at once; values that
// changed since, written by this process (in a batch or not) or by
// another, are read as they are now.
TEST_F(AttributeTest, ReadsAgainSeeEveryChangeMadeSince) {
  MakeFile("/boot/mail/in/m");
  BNode node("/boot/mail/in/m");
  WriteString(&node, "MAIL:subject", "first");
  auto read = [&node](const char* name) {
    char buffer[64] = {};
    ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
    return read < 0 ? std::string("<missing>") : std::string(buffer);
  };
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(read("MAIL:subject"), "first");
    EXPECT_EQ(read("MAIL:status"), "<missing>");
  }

  BNode other("/boot/mail/in/m");
  WriteString(&other, "MAIL:subject", "second");
  EXPECT_EQ(read("MAIL:subject"), "second");
  {
    AttributeBatch batch;
    WriteString(&other, "MAIL:status", "batched");
    EXPECT_EQ(read("MAIL:status"), "batched");
    ASSERT_EQ(other.RemoveAttr("MAIL:subject"), B_OK);
    EXPECT_EQ(read("MAIL:subject"), "<missing>");
  }
  EXPECT_EQ(read("MAIL:subject"), "<missing>");
  EXPECT_EQ(read("MAIL:status"), "batched");

  for (const char* value : {"from a child", "again from a child"}) {
    ASSERT_TRUE(InChild([value] {
      BNode mine("/boot/mail/in/m");
      return mine.WriteAttr("MAIL:status", B_STRING_TYPE, 0, value, strlen(value) + 1) ==
             static_cast<ssize_t>(strlen(value) + 1);
    }));
    EXPECT_EQ(read("MAIL:status"), value);
    EXPECT_EQ(read("MAIL:status"), value);
  }
}

TEST_F(AttributeTest, FileTypeAttribute) {
  MakeFile("/boot/mail/in/m");
  BNode node("/boot/mail/in/m");
  BNodeInfo info(&node);
  ASSERT_EQ(info.InitCheck(), B_OK);
  char type[B_MIME_TYPE_LENGTH];
  EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
  ASSERT_EQ(info.SetType("text/x-email"), B_OK);
  ASSERT_EQ(info.GetType(type), B_OK);
  EXPECT_STREQ(type, "text/x-email");

  attr_info attr;
  ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &attr), B_OK);
  EXPECT_EQ(attr.type, B_MIME_STRING_TYPE);
  EXPECT_EQ(attr.size, 13);

  // The desktop's programs find the type in the file's extended
  // attribute, in lower case; it goes with the type.
  auto desktopType = [&]() {
    char value[B_MIME_TYPE_LENGTH] = {};
    ssize_t size = getxattr(Real("/boot/mail/in/m").c_str(), "user.mime_type", value,
                            sizeof(value) - 1);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(size));
  };
  EXPECT_EQ(desktopType(), "text/x-email");
  ASSERT_EQ(info.SetType("image/x-Vandoral-VellumixDocument"), B_OK);
  EXPECT_EQ(desktopType(), "image/x-vandoral-vellumixdocument");
  ASSERT_EQ(info.GetType(type), B_OK);
  EXPECT_STREQ(type, "image/x-Vandoral-VellumixDocument");

  std::string tooLong(B_MIME_TYPE_LENGTH, 't');
  EXPECT_EQ(info.SetType(tooLong.c_str()), B_BAD_VALUE);
  ASSERT_EQ(info.SetType(nullptr), B_OK);
  EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(desktopType(), "(none)");
  EXPECT_EQ(info.SetType(nullptr), B_OK);

  // Through a file open for reading alone, renamed since: both copies of
  // the type go to the open node itself.
  {
    BFile file("/boot/mail/in/m", B_READ_ONLY);
    BNodeInfo fileInfo(&file);
    ASSERT_EQ(rename(Real("/boot/mail/in/m").c_str(), Real("/boot/mail/in/renamed").c_str()), 0);
    ASSERT_EQ(fileInfo.SetType("Text/Plain"), B_OK);
    char value[B_MIME_TYPE_LENGTH] = {};
    ssize_t size = getxattr(Real("/boot/mail/in/renamed").c_str(), "user.mime_type", value,
                            sizeof(value) - 1);
    EXPECT_EQ(std::string(value, static_cast<size_t>(std::max<ssize_t>(size, 0))), "text/plain");
    ASSERT_EQ(fileInfo.GetType(type), B_OK);
    EXPECT_STREQ(type, "Text/Plain");
  }

  BNode unset;
  BNodeInfo none(&unset);
  EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(none.GetType(type), B_NO_INIT);
}

TEST_F(AttributeTest, ModificationTimeOfFilesAndFolders) {
  MakeFile("/boot/mail/in/m");
  const time_t when = 946684800;  // 2000-01-01
  BNode file("/boot/mail/in/m");
  EXPECT_EQ(file.SetModificationTime(when), B_OK);
  BEntry folder("/boot/mail/in");
  EXPECT_EQ(folder.SetModificationTime(when + 60), B_OK);
  struct stat st;
  ASSERT_EQ(stat(Real("/boot/mail/in/m").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, when);
  ASSERT_EQ(stat(Real("/boot/mail/in").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, when + 60);
  BNode unset;
  EXPECT_EQ(unset.SetModificationTime(when), B_NO_INIT);
}

TEST_F(AttributeTest, StoreIsHiddenFromListingsOfTheTree) {
  MakeFile("/boot/mail/in/m");
  BNode node("/boot/mail/in/m");
  WriteString(&node, "x", "y");
  // The index thread makes the database.
  storage_detail::attribute_store::Settle();
  struct stat st;
  ASSERT_EQ(stat(storage_detail::attribute_store::DatabasePath().c_str(), &st), 0);
  BDirectory top(fRealRoot.c_str());
  ASSERT_EQ(top.InitCheck(), B_OK);
  std::vector<std::string> names;
  BEntry entry;
  while (top.GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"boot"});
  EXPECT_EQ(top.CountEntries(), 1);
}

// Moving files around a volume that has never had an attribute makes no
// database.
TEST_F(AttributeTest, VolumeWithoutAttributesKeepsNoStore) {
  MakeFile("/boot/mail/in/m");
  BEntry entry("/boot/mail/in/m");
  ASSERT_EQ(entry.Rename("n"), B_OK);
  ASSERT_EQ(entry.Remove(), B_OK);
  BNode folder("/boot/mail");
  char byte;
  EXPECT_EQ(folder.ReadAttr("x", B_ANY_TYPE, 0, &byte, 1), B_ENTRY_NOT_FOUND);
  struct stat st;
  EXPECT_NE(stat(Real(std::string("/") + storage_detail::kStoreFolderName).c_str(), &st), 0);
}

// A file the index does not know yet is read whole at its first writes:
// the index holds what the file held before (written straight on its
// extended attributes) and the last of what each write made of a value.
TEST_F(AttributeTest, AFileNewToTheIndexKeepsWhatItHeldAndTheLastOfEachWrite) {
  EXPECT_TRUE(QueryPaths("(MAIL:from==\"behind\")").empty());  // the index is made now
  for (int i = 0; i < 20; i++) {
    const std::string path = "/boot/mail/in/n" + std::to_string(i);
    MakeFile(path);
    const char stored[] = "CSTRbehind";  // the type code, then the text and its zero
    ASSERT_EQ(
        setxattr(Real(path).c_str(), "user.vandoral.MAIL:from", stored, sizeof(stored), 0), 0);
    AttributeBatch batch;
    BNode node(path.c_str());
    WriteString(&node, "MAIL:subject", "first");
    WriteString(&node, "MAIL:status", "gone");
    WriteString(&node, "MAIL:subject", "last");
    ASSERT_EQ(node.RemoveAttr("MAIL:status"), B_OK);
    WriteString(&node, "MAIL:reply", "removed, then written again");
    ASSERT_EQ(node.RemoveAttr("MAIL:reply"), B_OK);
    WriteString(&node, "MAIL:reply", "again");
  }
  EXPECT_EQ(QueryPaths("(MAIL:from==\"behind\")").size(), 20u);
  EXPECT_EQ(QueryPaths("(MAIL:subject==\"last\")").size(), 20u);
  EXPECT_TRUE(QueryPaths("(MAIL:subject==\"first\")").empty());
  EXPECT_TRUE(QueryPaths("(MAIL:status==\"gone\")").empty());
  EXPECT_EQ(QueryPaths("(MAIL:reply==\"again\")").size(), 20u);
}

}  // namespace

// The index thread reads a node new to it whole; a file renamed by the
// layer while that read is under way keeps every attribute written before,
// in the index as on the file, and queries find it at its new name.
TEST_F(AttributeTest, FilesRenamedAsTheirFirstWritesAreIndexedKeepEveryAttribute) {
  constexpr int kFiles = 1000;
  for (int i = 0; i < kFiles; i++) {
    const std::string path = "/boot/mail/in/.new-" + std::to_string(i);
    MakeFile(path);
    {
      BNode node(path.c_str());
      WriteString(&node, "MAIL:subject", "s" + std::to_string(i));
      WriteString(&node, "BEOS:TYPE", "text/x-email");
      WriteString(&node, "MAIL:status", "New");
    }
    BEntry entry(path.c_str());
    ASSERT_EQ(entry.Rename(("m" + std::to_string(i)).c_str()), B_OK);
  }
  EXPECT_EQ(QueryPaths("(BEOS:TYPE==\"text/x-email\")").size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(QueryPaths("(MAIL:status==\"New\")").size(), static_cast<size_t>(kFiles));
}
