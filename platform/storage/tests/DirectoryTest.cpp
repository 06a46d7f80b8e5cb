// BDirectory listing order and operations, create_directory and
// find_directory.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"
#include "PathMapping.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"

namespace {

class DirectoryTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    ASSERT_EQ(B_OK, create_directory("/boot/home/folder", 0755));
    for (const char* name : {"b", "a", "C", "10", "9", "a b"}) WriteReal(std::string("/boot/home/folder/") + name, name);
    ASSERT_EQ(B_OK, create_directory("/boot/home/folder/sub", 0755));
  }
};

const std::vector<std::string> kSorted = {"10", "9", "C", "a", "a b", "b", "sub"};

TEST_F(DirectoryTest, EntriesComeSortedByName) {
  BDirectory dir("/boot/home/folder");
  ASSERT_EQ(B_OK, dir.InitCheck());
  EXPECT_EQ(7, dir.CountEntries());

  std::vector<std::string> names;
  BEntry entry;
  while (dir.GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(B_OK, entry.GetName(name));
    names.push_back(name);
    // Counting leaves the iteration where it is.
    EXPECT_EQ(7, dir.CountEntries());
  }
  EXPECT_EQ(kSorted, names);
  EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextEntry(&entry));
  EXPECT_EQ(B_NO_INIT, entry.InitCheck());

  ASSERT_EQ(B_OK, dir.Rewind());
  names.clear();
  entry_ref ref;
  while (dir.GetNextRef(&ref) == B_OK) {
    names.push_back(ref.name);
    BPath path(&ref);
    EXPECT_EQ("/boot/home/folder/" + names.back(), path.Path());
  }
  EXPECT_EQ(kSorted, names);

  ASSERT_EQ(B_OK, dir.Rewind());
  names.clear();
  struct dirent item;
  while (dir.GetNextDirents(&item, sizeof(item)) == 1) names.push_back(item.d_name);
  EXPECT_EQ(kSorted, names);
}

TEST_F(DirectoryTest, FindContainsAndCreate) {
  BDirectory dir("/boot/home/folder");
  EXPECT_TRUE(dir.Contains("a"));
  EXPECT_TRUE(dir.Contains("a", B_FILE_NODE));
  EXPECT_FALSE(dir.Contains("a", B_DIRECTORY_NODE));
  EXPECT_TRUE(dir.Contains("sub", B_DIRECTORY_NODE));
  EXPECT_FALSE(dir.Contains("missing"));
  EXPECT_TRUE(dir.Contains("/boot/home/folder/sub"));
  EXPECT_FALSE(dir.Contains("/boot/home"));

  BEntry entry;
  EXPECT_EQ(B_OK, dir.FindEntry("a b", &entry));
  BPath path;
  ASSERT_EQ(B_OK, entry.GetPath(&path));
  EXPECT_STREQ("/boot/home/folder/a b", path.Path());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.FindEntry("missing", &entry));

  BDirectory made;
  EXPECT_EQ(B_OK, dir.CreateDirectory("new", &made));
  EXPECT_EQ(B_OK, made.InitCheck());
  EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("new", nullptr));
  EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("a", nullptr));

  BFile file;
  EXPECT_EQ(B_OK, made.CreateFile("inside", &file));
  EXPECT_EQ(4, file.Write("data", 4));
  EXPECT_EQ(B_FILE_EXISTS, made.CreateFile("inside", nullptr, true));
  EXPECT_EQ(B_OK, made.CreateFile("inside", &file, false));
  off_t size = -1;
  EXPECT_EQ(B_OK, file.GetSize(&size));
  EXPECT_EQ(0, size) << "an existing file is erased";
  struct stat st;
  EXPECT_EQ(0, stat(Real("/boot/home/folder/new/inside").c_str(), &st));

  BDirectory notFolder("/boot/home/folder/a");
  EXPECT_EQ(B_NOT_A_DIRECTORY, notFolder.InitCheck());
  BDirectory missing("/boot/home/missing");
  EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.InitCheck());
  BDirectory root("/");
  EXPECT_TRUE(root.IsRootDirectory());
  BDirectory relative(&dir, "sub");
  EXPECT_EQ(B_OK, relative.InitCheck());
}

TEST_F(DirectoryTest, EntriesRemovedWhileListingArePassedOver) {
  BDirectory dir("/boot/home/folder");
  BEntry entry;
  ASSERT_EQ(B_OK, dir.GetNextEntry(&entry));  // "10"; the list is read now
  ASSERT_EQ(B_OK, BEntry("/boot/home/folder/9").Remove());
  ASSERT_EQ(B_OK, dir.GetNextEntry(&entry));
  char name[B_FILE_NAME_LENGTH];
  entry.GetName(name);
  EXPECT_STREQ("C", name);
}

// A real folder mounted at "/boot/home/folder/placed" for as long as it
// lives, over a file of that name in the real folder, which it hides.
class PlacedFolder {
public:
  explicit PlacedFolder(const std::string& real) {
    PathMapping::Mount("/boot/home/folder/placed", real);
  }
  ~PlacedFolder() { PathMapping::Mount("/boot/home/folder/placed", ""); }
};

// Each dirent says its entry's kind and inode as the entry itself has them:
// a link stays a link, and a folder the name space places here is that
// folder, whatever the real folder holds under the same name.
TEST_F(DirectoryTest, DirentsSayEachEntrysKindAndInode) {
  ASSERT_EQ(0, symlink("a", Real("/boot/home/folder/link").c_str()));
  WriteReal("/boot/home/folder/placed", "a file the placed folder hides");
  const std::string elsewhere = Real("/elsewhere");
  ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
  PlacedFolder placed(elsewhere);

  std::map<std::string, std::pair<unsigned char, ino_t>> listed;
  BDirectory dir("/boot/home/folder");
  struct dirent item;
  while (dir.GetNextDirents(&item, sizeof(item)) == 1)
    listed[item.d_name] = {item.d_type, item.d_ino};
  EXPECT_EQ(9u, listed.size());
  const struct {
    const char* name;
    unsigned char type;
    std::string real;
  } cases[] = {
      {"a", DT_REG, Real("/boot/home/folder/a")},
      {"sub", DT_DIR, Real("/boot/home/folder/sub")},
      {"link", DT_LNK, Real("/boot/home/folder/link")},
      {"placed", DT_DIR, elsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat st;
    ASSERT_EQ(0, lstat(c.real.c_str(), &st));
    ASSERT_EQ(1u, listed.count(c.name));
    EXPECT_EQ(c.type, listed[c.name].first);
    EXPECT_EQ(st.st_ino, listed[c.name].second);
  }
}

// A node opened or made by its name in an open folder is the one the
// joined path names, a name the name space places elsewhere and a path of
// several steps included. The node then has the joined path: the index
// finds it there.
TEST_F(DirectoryTest, NodesOpenedByNameInAFolderAreTheOnesTheirPathsName) {
  WriteReal("/boot/home/folder/placed", "a file the placed folder hides");
  const std::string elsewhere = Real("/elsewhere");
  ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
  PlacedFolder placed(elsewhere);
  BDirectory dir("/boot/home/folder");
  ASSERT_EQ(B_OK, dir.InitCheck());

  // The placed folder, not the real file it hides.
  BFile hidden(&dir, "placed", B_READ_WRITE | B_CREATE_FILE);
  EXPECT_EQ(B_IS_A_DIRECTORY, hidden.InitCheck());
  BNode node(&dir, "placed");
  struct stat st, real;
  ASSERT_EQ(B_OK, node.GetStat(&st));
  ASSERT_EQ(0, stat(elsewhere.c_str(), &real));
  EXPECT_EQ(real.st_ino, st.st_ino);
  BFile inside;
  ASSERT_EQ(B_OK, dir.CreateFile("placed/inside", &inside, true));
  EXPECT_EQ(0, stat((elsewhere + "/inside").c_str(), &real));

  // A plain name, and the name space's answers for the node made by it.
  BFile made;
  ASSERT_EQ(B_OK, dir.CreateFile("made", &made, true));
  EXPECT_EQ(0, stat(Real("/boot/home/folder/made").c_str(), &real));
  EXPECT_EQ(B_FILE_EXISTS, BFile(&dir, "made", B_READ_WRITE | B_FAIL_IF_EXISTS).InitCheck());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, BFile(&dir, "missing", B_READ_ONLY).InitCheck());
  EXPECT_EQ(B_IS_A_DIRECTORY, BFile(&dir, "sub", B_READ_ONLY).InitCheck());
  const int32 value = 7;
  ASSERT_EQ(4, made.WriteAttr("TEST:value", B_INT32_TYPE, 0, &value, sizeof(value)));
  EXPECT_EQ(std::vector<std::string>{"/boot/home/folder/made"}, QueryPaths("TEST:value == 7"));

  // Names that are no plain name of an entry.
  BFile up(&dir, "../folder/a", B_READ_ONLY);
  EXPECT_EQ(B_OK, up.InitCheck());
  EXPECT_EQ(B_IS_A_DIRECTORY, BFile(&dir, ".", B_READ_ONLY).InitCheck());
  EXPECT_EQ(B_NAME_TOO_LONG, BFile(&dir, std::string(B_FILE_NAME_LENGTH, 'x').c_str(),
                                   B_READ_WRITE | B_CREATE_FILE).InitCheck());
}

// A folder open in the program goes by its path: once the folder was
// removed and made again under its name (a backup restored, a folder
// emptied by another program), or moved away and another made in its
// place, what the program makes in it goes to the folder now at that path.
TEST_F(DirectoryTest, FilesMadeInAnOpenFolderGoWhereItsPathNowLeads) {
  ASSERT_EQ(B_OK, create_directory("/boot/home/box", 0755));
  BDirectory box("/boot/home/box");
  ASSERT_EQ(B_OK, box.InitCheck());
  const std::string real = Real("/boot/home/box");
  ASSERT_EQ(0, rmdir(real.c_str()));
  ASSERT_EQ(0, mkdir(real.c_str(), 0755));
  BFile remade;
  ASSERT_EQ(B_OK, box.CreateFile("after-remaking", &remade, true));
  struct stat st;
  EXPECT_EQ(0, stat((real + "/after-remaking").c_str(), &st));

  ASSERT_EQ(0, rename(real.c_str(), Real("/boot/home/box.old").c_str()));
  ASSERT_EQ(0, mkdir(real.c_str(), 0755));
  BFile moved(&box, "after-moving", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  ASSERT_EQ(B_OK, moved.InitCheck());
  EXPECT_EQ(0, stat((real + "/after-moving").c_str(), &st));
  EXPECT_NE(0, stat(Real("/boot/home/box.old/after-moving").c_str(), &st));
}

TEST_F(DirectoryTest, CreateDirectoryMakesEveryLevel) {
  EXPECT_EQ(B_OK, create_directory("/boot/home/config/settings/Vandoral/Catalogs", 0755));
  EXPECT_EQ(B_OK, create_directory("/boot/home/config/settings/Vandoral/Catalogs", 0755));
  struct stat st;
  EXPECT_EQ(0, stat(Real("/boot/home/config/settings/Vandoral/Catalogs").c_str(), &st));
  EXPECT_EQ(B_NOT_A_DIRECTORY, create_directory("/boot/home/folder/a/below", 0755));
  EXPECT_EQ(B_BAD_VALUE, create_directory("", 0755));
}

TEST_F(DirectoryTest, FindDirectoryAnswersVirtualPaths) {
  struct Case {
    directory_which which;
    const char* path;
  } cases[] = {
      {B_USER_DIRECTORY, "/boot/home"},
      {B_USER_CONFIG_DIRECTORY, "/boot/home/config"},
      {B_USER_SETTINGS_DIRECTORY, "/boot/home/config/settings"},
      {B_USER_ADDONS_DIRECTORY, "/boot/home/config/add-ons"},
      {B_COMMON_ETC_DIRECTORY, "/boot/home/config/etc"},
      {B_COMMON_SETTINGS_DIRECTORY, "/boot/home/config/settings"},
      {B_DESKTOP_DIRECTORY, "/boot/home/Desktop"},
      {B_APPS_DIRECTORY, "/boot/apps"},
  };
  for (const Case& c : cases) {
    BPath path;
    ASSERT_EQ(B_OK, find_directory(c.which, &path)) << c.path;
    EXPECT_STREQ(c.path, path.Path());
    char buffer[B_PATH_NAME_LENGTH];
    ASSERT_EQ(B_OK, find_directory(c.which, 0, false, buffer, sizeof(buffer)));
    EXPECT_STREQ(c.path, buffer);
  }
  EXPECT_EQ(3006, B_USER_SETTINGS_DIRECTORY);
  EXPECT_EQ(2008, B_COMMON_ETC_DIRECTORY);
  EXPECT_EQ(3002, B_USER_ADDONS_DIRECTORY);

  // Asking to create makes the folder under the root; without, nothing is made.
  BPath path;
  struct stat st;
  ASSERT_EQ(B_OK, find_directory(B_USER_ADDONS_DIRECTORY, &path, false));
  EXPECT_NE(0, stat(Real("/boot/home/config/add-ons").c_str(), &st));
  ASSERT_EQ(B_OK, find_directory(B_USER_ADDONS_DIRECTORY, &path, true));
  EXPECT_EQ(0, stat(Real("/boot/home/config/add-ons").c_str(), &st));

  char small[8];
  EXPECT_EQ(B_BUFFER_OVERFLOW, find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, small, sizeof(small)));
  EXPECT_EQ(B_BAD_VALUE, find_directory(static_cast<directory_which>(12345), &path));
  EXPECT_EQ(B_BAD_VALUE, find_directory(B_USER_DIRECTORY, nullptr));
}

}  // namespace
