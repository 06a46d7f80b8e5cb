// read_folder_attributes answers what reading each file of the folder gives,
// also after files were copied in, renamed, removed, replaced or given other
// attributes behind the attribute store's back.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Directory.h"
#include "File.h"
#include "FolderAttributes.h"
#include "Node.h"
#include "NodeInfo.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "private/AttributeStore.h"

namespace {

using storage_detail::attribute_store::Settle;

// The tests list a folder twice, once through read_folder_attributes and once by opening its files
// one by one, and require equal results. Both answers are brought into the same record, so entries
// are compared with their order, inode, kind and attributes. The fixture writes files through the
// store, or changes the real files directly with xattr calls, cp, rename and unlink. After a
// change the call under test has to answer first, because listing the folder the other way could
// itself bring the index up to date.
struct Listed {
  std::string name;
  ino_t inode;
  unsigned char kind;
  std::vector<BNode::Attribute> attributes;
};

// Lets gtest compare whole vectors of entries. Attributes are matched by position, so the same
// attributes in another order count as a difference.
bool operator==(const Listed& a, const Listed& b) {
  if (a.name != b.name || a.inode != b.inode || a.kind != b.kind ||
      a.attributes.size() != b.attributes.size())
    return false;
  // The sizes were found equal above, so one index is in range for both lists.
  for (size_t i = 0; i < a.attributes.size(); i++)
    if (a.attributes[i].name != b.attributes[i].name ||
        a.attributes[i].type != b.attributes[i].type ||
        a.attributes[i].value != b.attributes[i].value)
      return false;
  return true;
}

// gtest prints entries through this when a comparison fails. The kind is cast to int because an
// unsigned char would print as a character, and PrintToString escapes zero and other unprintable
// bytes in values.
std::ostream& operator<<(std::ostream& out, const Listed& entry) {
  out << entry.name << " (" << int(entry.kind) << ", " << entry.inode << "):";
  for (const BNode::Attribute& a : entry.attributes)
    out << " " << a.name << "[" << a.type << "]=" << testing::PrintToString(a.value);
  return out;
}

// The folder listed and each file read one by one, as programs did before.
std::vector<Listed> FileByFile(const char* folder) {
  std::vector<Listed> listed;
  BDirectory dir(folder);
  struct dirent item;
  // The buffer has room for one entry, so entries are asked for singly. The loop ends at the first
  // answer other than 1, be it the end of the folder or an error.
  while (dir.GetNextDirents(&item, sizeof(item), 1) == 1) {
    Listed entry{item.d_name, item.d_ino, item.d_type, {}};
    // Folders and symbolic links keep an empty attribute list, so the two listings agree only if
    // read_folder_attributes gives none for them either.
    if (item.d_type == DT_REG) {
      BNode node(&dir, item.d_name);
      // EXPECT rather than ASSERT: the function returns a vector, and ASSERT needs a void
      // function.
      EXPECT_EQ(node.ReadAttrs(&entry.attributes), B_OK) << item.d_name;
    }
    listed.push_back(std::move(entry));
  }
  return listed;
}

std::vector<Listed> AtOnce(const char* folder) {
  std::vector<FolderEntry> entries;
  BDirectory dir(folder);
  EXPECT_EQ(read_folder_attributes(dir, &entries), B_OK);
  std::vector<Listed> listed;
  for (FolderEntry& entry : entries) {
    // Each entry carries its own status beside the result of the whole call, so one unreadable
    // file is reported by name.
    EXPECT_EQ(entry.status, B_OK) << entry.name;
    listed.push_back({entry.name, entry.inode, entry.kind, std::move(entry.attributes)});
  }
  return listed;
}

// The length is strlen + 1, so the closing zero becomes part of the value: "Lyon" gives 5 bytes.
std::string Terminated(const char* text) { return std::string(text, strlen(text) + 1); }

// The bytes of the value as they lie in memory, in the machine's own byte order.
template <typename T>
std::string RawOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

class FolderAttributesTest : public TemporaryRootTest {
protected:
  // The base class goes first, as the folders are made below the root it sets up. The folder sub
  // also puts an entry that is not a regular file into every listing of people.
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(create_directory("/boot/home/people/sub", 0755), B_OK);
    ASSERT_EQ(create_directory("/boot/home/elsewhere", 0755), B_OK);
  }

  void TearDown() override {
    // Settle runs before the base teardown, so the store is dealt with while the test's root is
    // still in place.
    Settle();
    TemporaryRootTest::TearDown();
  }

  // A person file written through the store.
  void Person(const std::string& path, const char* nickname) {
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    // A failing ASSERT in a helper returns from the helper alone; the test that called it goes on.
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
    BNodeInfo(&file).SetType("application/x-person");
    std::string name = std::string(nickname) + " Example";
    file.WriteAttr("META:nickname", B_STRING_TYPE, 0, nickname, strlen(nickname) + 1);
    file.WriteAttr("META:name", B_STRING_TYPE, 0, name.c_str(), name.size() + 1);
    int8 favourite = 1;
    file.WriteAttr("META:favorite", B_INT8_TYPE, 0, &favourite, 1);
  }

  // Sets one of the suite's attributes on a real file behind the store's back.
  void SetBehind(const std::string& virtualPath, const char* name, type_code type,
                 const std::string& value) {
    // The stored form is four bytes of type code, highest byte first, then the value. A code of
    // 0x41424344 is written as 41 42 43 44: the shift is 24 for i = 0 and 0 for i = 3.
    std::string stored(4, '\0');
    for (int i = 0; i < 4; i++) stored[i] = static_cast<char>(type >> (24 - 8 * i));
    stored += value;
    // On the real file the name has a prefix: META:city is kept as user.vandoral.META:city. Flags
    // of 0 let the call create the attribute or replace it.
    ASSERT_EQ(lsetxattr(Real(virtualPath).c_str(), (std::string("user.vandoral.") + name).c_str(),
                        stored.data(), stored.size(), 0),
              0);
  }

  // Copies a file with its extended attributes behind the store's back.
  void CopyBehind(const std::string& from, const std::string& to) {
    // With -a cp carries the extended attributes along. A target that exists is normally written
    // in place, so it keeps its inode while its attributes change. The paths stand in single
    // quotes and so must not contain one.
    ASSERT_EQ(system(("cp -a '" + Real(from) + "' '" + Real(to) + "'").c_str()), 0);
  }
};

// Values of every kind the index keeps, written through the store: what
// the index can give back whole, and what it cannot (a string with a zero
// inside or without its end, raw bytes, a large unsigned number, a real).
TEST_F(FolderAttributesTest, EveryKindOfValueComesBackAsTheFileHoldsIt) {
  Person("/boot/home/people/ann", "Ann");
  BFile file("/boot/home/people/values", B_READ_WRITE | B_CREATE_FILE);
  struct Value {
    const char* name;
    type_code type;
    std::string data;
  } values[] = {
      {"text", B_STRING_TYPE, Terminated("Lyon")},
      {"empty", B_STRING_TYPE, std::string(1, '\0')},
      {"no end", B_STRING_TYPE, "abc"},
      {"zero inside", B_STRING_TYPE, std::string("ab\0cd\0", 6)},
      {"two ends", B_STRING_TYPE, std::string("ab\0\0", 4)},
      {"latin", B_STRING_TYPE, Terminated("J\xf6rg \xe9t\xe9")},
      {"int8", B_INT8_TYPE, RawOf<int8>(-5)},
      {"bool", B_BOOL_TYPE, RawOf<uint8>(1)},
      {"int16", B_INT16_TYPE, RawOf<int16>(-30000)},
      {"uint32", B_UINT32_TYPE, RawOf<uint32>(4000000000u)},
      {"int32 short", B_INT32_TYPE, std::string("\x01\x02", 2)},
      {"time32", B_TIME_TYPE, RawOf<int32>(-1700000000)},
      {"time64", B_TIME_TYPE, RawOf<int64>(1700000000123LL)},
      {"uint64 large", B_UINT64_TYPE, RawOf<uint64>(0xFFFFFFFFFFFFFFF0ULL)},
      {"uint64", B_UINT64_TYPE, RawOf<uint64>(12345)},
      {"double", B_DOUBLE_TYPE, RawOf<double>(-0.0)},
      {"raw", B_RAW_TYPE, std::string("\0\x01\x02", 3)},
  };
  // The byte count must come back whole, else a cut value would be compared with itself and pass.
  // "zero inside" is 6 bytes, which is why the table gives its length explicitly.
  for (const Value& value : values)
    ASSERT_EQ(file.WriteAttr(value.name, value.type, 0, value.data.data(), value.data.size()),
              static_cast<ssize_t>(value.data.size()))
        << value.name;
  // The file is closed before Settle, so nothing is still being written when the folder is read.
  file.Unset();
  Settle();
  std::vector<Listed> atOnce = AtOnce("/boot/home/people");
  EXPECT_EQ(atOnce, FileByFile("/boot/home/people"));
}

// Files changed behind the store's back after the index knew the folder.
TEST_F(FolderAttributesTest, FilesChangedBehindTheStoresBackAreReadAsTheyAre) {
  for (const char* nickname : {"ann", "bob", "carol", "dan", "eve", "fay", "gil"})
    Person(std::string("/boot/home/people/") + nickname, nickname);
  // hal, ida and jo start outside the folder; later steps copy or move them in.
  Person("/boot/home/people/sub/hal", "hal");
  Person("/boot/home/elsewhere/ida", "ida");
  Person("/boot/home/elsewhere/jo", "jo");
  { BFile plain("/boot/home/people/plain", B_READ_WRITE | B_CREATE_FILE); }
  // The target is relative, so it resolves beside the link. The link is listed as an entry of its
  // own without attributes.
  ASSERT_EQ(symlink("ann", Real("/boot/home/people/link").c_str()), 0);
  Settle();
  // The index has read the folder: both ways agree from here. Each time
  // the call answers first: a listing makes the index look at the folder.
  std::vector<Listed> atOnce = AtOnce("/boot/home/people");
  // ASSERT, since the steps below mean nothing unless both ways agree at the start.
  ASSERT_EQ(atOnce, FileByFile("/boot/home/people"));

  struct Change {
    const char* what;
    // The function returns void, which ASSERT needs inside the lambdas.
    std::function<void()> make;
  };
  // The steps build on one another and run in this order. jo, for example, is copied over bob
  // first and moved away two steps later, after which there is no source left to copy.
  std::vector<Change> changes = {
      {"copied in", [&] { CopyBehind("/boot/home/elsewhere/ida", "/boot/home/people/ida"); }},
      {"copied over", [&] { CopyBehind("/boot/home/elsewhere/jo", "/boot/home/people/bob"); }},
      {"renamed", [&] {
         // A rename keeps the inode and the attributes; only the name in the folder is new.
         ASSERT_EQ(rename(Real("/boot/home/people/carol").c_str(), Real("/boot/home/people/cara").c_str()), 0);
       }},
      {"moved in", [&] {
         ASSERT_EQ(rename(Real("/boot/home/elsewhere/jo").c_str(), Real("/boot/home/people/jo").c_str()), 0);
       }},
      {"removed", [&] { ASSERT_EQ(unlink(Real("/boot/home/people/dan").c_str()), 0); }},
      {"replaced", [&] {
         // The file is removed and made again, so the name stays while the file behind it is
         // another one. A file system may even hand out the same inode number again.
         ASSERT_EQ(unlink(Real("/boot/home/people/eve").c_str()), 0);
         WriteReal("/boot/home/people/eve", "");
         SetBehind("/boot/home/people/eve", "META:nickname", B_STRING_TYPE, Terminated("Eve the second"));
       }},
      {"value changed", [&] { SetBehind("/boot/home/people/fay", "META:nickname", B_STRING_TYPE, Terminated("Faye")); }},
      {"value added", [&] { SetBehind("/boot/home/people/gil", "META:city", B_STRING_TYPE, Terminated("Metz")); }},
      {"value removed", [&] {
         // The call goes past the store and so needs the full stored name. ann keeps her other
         // attributes.
         ASSERT_EQ(lremovexattr(Real("/boot/home/people/ann").c_str(), "user.vandoral.META:name"), 0);
       }},
      {"moved out", [&] {
         // This step changes two folders at once: sub loses the entry that people gains.
         ASSERT_EQ(rename(Real("/boot/home/people/sub/hal").c_str(), Real("/boot/home/people/hal").c_str()), 0);
       }},
      {"given attributes", [&] { SetBehind("/boot/home/people/plain", "META:nickname", B_STRING_TYPE, Terminated("P")); }},
  };
  for (const Change& change : changes) {
    // Names the step in failure messages, as the checks below are the same for all of them.
    SCOPED_TRACE(change.what);
    change.make();
    atOnce = AtOnce("/boot/home/people");
    // sub is also read at once before either folder is read file by file, so that neither answer
    // profits from the slower listing.
    std::vector<Listed> sub = AtOnce("/boot/home/people/sub");
    EXPECT_EQ(atOnce, FileByFile("/boot/home/people"));
    EXPECT_EQ(sub, FileByFile("/boot/home/people/sub"));
  }
}

TEST_F(FolderAttributesTest, AMissingFolderIsAnError) {
  // Starts with one entry, so the check for an empty list shows that the failing call cleared it.
  std::vector<FolderEntry> entries(1);
  BDirectory missing("/boot/home/nowhere");
  EXPECT_NE(read_folder_attributes(missing, &entries), B_OK);
  EXPECT_TRUE(entries.empty());
  // A null result pointer is refused with B_BAD_VALUE although the folder exists.
  EXPECT_EQ(read_folder_attributes(BDirectory("/boot/home/people"), nullptr), B_BAD_VALUE);
}

}  // namespace
