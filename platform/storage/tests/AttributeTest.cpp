// Attributes of files and folders: values of any type and size, listing,
// removal, the file-type attribute, and rows that follow renames and moves
// but not a file replaced behind the layer's back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "NodeInfo.h"
#include "StorageDefs.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "private/AttributeStore.h"

namespace {

class AttributeTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(mkdir(Real("/mail").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/mail/in").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Real("/mail/out").c_str(), 0755), 0);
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

  static std::vector<std::string> Names(BNode* node) {
    std::vector<std::string> names;
    char name[B_ATTR_NAME_LENGTH + 1];
    node->RewindAttrs();
    while (node->GetNextAttrName(name) == B_OK) names.push_back(name);
    return names;
  }
};

TEST_F(AttributeTest, ValuesOfAnyTypeAndSizeRoundTripOnFilesAndFolders) {
  MakeFile("/mail/in/m1");
  for (const char* path : {"/mail/in/m1", "/mail/in"}) {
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
  MakeFile("/mail/prefs");
  BNode node("/mail/prefs");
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
  BNode folder("/mail");
  EXPECT_TRUE(Names(&folder).empty());
}

TEST_F(AttributeTest, NamesAndValuesOfAnyBytesAreData) {
  MakeFile("/mail/in/hostile");
  MakeFile("/mail/in/other");
  BNode node("/mail/in/hostile");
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

  BNode other("/mail/in/other");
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
  ASSERT_EQ(mkdir(Real("/mail/in/sub").c_str(), 0755), 0);
  MakeFile("/mail/in/a");
  MakeFile("/mail/in/sub/b");
  {
    BNode a("/mail/in/a");
    WriteString(&a, "MAIL:subject", "first");
    BNode b("/mail/in/sub/b");
    WriteString(&b, "MAIL:subject", "second");
    BNode sub("/mail/in/sub");
    WriteString(&sub, "folder", "mark");
  }

  BEntry a("/mail/in/a");
  ASSERT_EQ(a.Rename("renamed"), B_OK);
  EXPECT_EQ(ReadString("/mail/in/renamed", "MAIL:subject"), "first");

  BDirectory out("/mail/out");
  ASSERT_EQ(a.MoveTo(&out), B_OK);
  EXPECT_EQ(ReadString("/mail/out/renamed", "MAIL:subject"), "first");

  // A whole folder moves the rows of everything below it.
  BEntry sub("/mail/in/sub");
  ASSERT_EQ(sub.MoveTo(&out, "moved"), B_OK);
  EXPECT_EQ(ReadString("/mail/out/moved", "folder"), "mark");
  EXPECT_EQ(ReadString("/mail/out/moved/b", "MAIL:subject"), "second");

  // A new file at an old path starts with no attributes.
  MakeFile("/mail/in/a");
  EXPECT_EQ(ReadString("/mail/in/a", "MAIL:subject"), "<missing>");

  // Clobbering a target drops its attributes; removing drops the entry's.
  MakeFile("/mail/out/c");
  {
    BNode c("/mail/out/c");
    WriteString(&c, "MAIL:subject", "third");
  }
  BEntry c("/mail/out/c");
  EXPECT_EQ(c.Rename("renamed"), B_FILE_EXISTS);
  ASSERT_EQ(c.Rename("renamed", true), B_OK);
  EXPECT_EQ(ReadString("/mail/out/renamed", "MAIL:subject"), "third");
  ASSERT_EQ(c.Remove(), B_OK);
  MakeFile("/mail/out/renamed");
  EXPECT_EQ(ReadString("/mail/out/renamed", "MAIL:subject"), "<missing>");
}

TEST_F(AttributeTest, FileReplacedOutsideTheLayerDoesNotInheritAttributes) {
  MakeFile("/mail/in/m");
  {
    BNode node("/mail/in/m");
    WriteString(&node, "MAIL:status", "New");
  }
  // Another program writes a new file and renames it over the old one.
  WriteReal("/mail/in/m.tmp", "replacement");
  ASSERT_EQ(rename(Real("/mail/in/m.tmp").c_str(), Real("/mail/in/m").c_str()), 0);
  EXPECT_EQ(ReadString("/mail/in/m", "MAIL:status"), "<missing>");
  BNode node("/mail/in/m");
  EXPECT_TRUE(Names(&node).empty());
  WriteString(&node, "MAIL:status", "Read");
  EXPECT_EQ(ReadString("/mail/in/m", "MAIL:status"), "Read");
  EXPECT_EQ(Names(&node), std::vector<std::string>{"MAIL:status"});
}

// A rename whose row update never happened (the process died in between)
// still finds the attributes, by the node's identity.
TEST_F(AttributeTest, RowsLeftBehindByAnInterruptedMoveAreFoundAgain) {
  ASSERT_EQ(mkdir(Real("/mail/in/box").c_str(), 0755), 0);
  MakeFile("/mail/in/m");
  MakeFile("/mail/in/box/inner");
  MakeFile("/mail/out/m");
  {
    BNode m("/mail/in/m");
    WriteString(&m, "MAIL:subject", "moved");
    BNode inner("/mail/in/box/inner");
    WriteString(&inner, "MAIL:subject", "inner");
    BNode target("/mail/out/m");
    WriteString(&target, "MAIL:subject", "clobbered");
  }
  ASSERT_EQ(rename(Real("/mail/in/m").c_str(), Real("/mail/out/m").c_str()), 0);
  ASSERT_EQ(rename(Real("/mail/in/box").c_str(), Real("/mail/out/box").c_str()), 0);

  EXPECT_EQ(ReadString("/mail/out/m", "MAIL:subject"), "moved");
  EXPECT_EQ(ReadString("/mail/out/box/inner", "MAIL:subject"), "inner");
  MakeFile("/mail/in/m");
  EXPECT_EQ(ReadString("/mail/in/m", "MAIL:subject"), "<missing>");
}

TEST_F(AttributeTest, FileTypeAttribute) {
  MakeFile("/mail/in/m");
  BNode node("/mail/in/m");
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

  std::string tooLong(B_MIME_TYPE_LENGTH, 't');
  EXPECT_EQ(info.SetType(tooLong.c_str()), B_BAD_VALUE);
  ASSERT_EQ(info.SetType(nullptr), B_OK);
  EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(info.SetType(nullptr), B_OK);

  BNode unset;
  BNodeInfo none(&unset);
  EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(none.GetType(type), B_NO_INIT);
}

TEST_F(AttributeTest, ModificationTimeOfFilesAndFolders) {
  MakeFile("/mail/in/m");
  const time_t when = 946684800;  // 2000-01-01
  BNode file("/mail/in/m");
  EXPECT_EQ(file.SetModificationTime(when), B_OK);
  BEntry folder("/mail/in");
  EXPECT_EQ(folder.SetModificationTime(when + 60), B_OK);
  struct stat st;
  ASSERT_EQ(stat(Real("/mail/in/m").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, when);
  ASSERT_EQ(stat(Real("/mail/in").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, when + 60);
  BNode unset;
  EXPECT_EQ(unset.SetModificationTime(when), B_NO_INIT);
}

TEST_F(AttributeTest, StoreIsHiddenFromListingsOfTheVolume) {
  MakeFile("/mail/in/m");
  BNode node("/mail/in/m");
  WriteString(&node, "x", "y");
  struct stat st;
  ASSERT_EQ(stat(storage_detail::attribute_store::DatabasePath().c_str(), &st), 0);
  BDirectory root("/");
  std::vector<std::string> names;
  BEntry entry;
  while (root.GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"mail"});
  EXPECT_EQ(root.CountEntries(), 1);
}

// Moving files around a volume that has never had an attribute makes no
// database.
TEST_F(AttributeTest, VolumeWithoutAttributesKeepsNoStore) {
  MakeFile("/mail/in/m");
  BEntry entry("/mail/in/m");
  ASSERT_EQ(entry.Rename("n"), B_OK);
  ASSERT_EQ(entry.Remove(), B_OK);
  BNode folder("/mail");
  char byte;
  EXPECT_EQ(folder.ReadAttr("x", B_ANY_TYPE, 0, &byte, 1), B_ENTRY_NOT_FOUND);
  struct stat st;
  EXPECT_NE(stat(Real(std::string("/") + storage_detail::kStoreFolderName).c_str(), &st), 0);
}

}  // namespace
