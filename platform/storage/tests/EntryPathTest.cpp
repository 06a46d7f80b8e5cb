// BPath, BEntry, entry_ref and BNode over the virtual file system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "Path.h"
#include "TemporaryRoot.h"

namespace {

// Exercises path, entry and reference handling against a scratch tree whose virtual paths start at
// "/boot". Before a test runs, SetUp gives it a mail folder holding a four-byte letter, so tests
// may rename or delete freely. Most checks go through virtual paths, while Real() gives the host
// path when a test needs plain stat or symlink calls. The tests move from path text to entries,
// then to references built from them, and end with changes on disk and link resolution.
class EntryPathTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    // The folder must exist before the letter is written into it. A fatal failure here makes gtest
    // skip the test body.
    ASSERT_EQ(B_OK, create_directory("/boot/home/mail", 0755));
    WriteReal("/boot/home/mail/letter", "text");
  }
};

TEST_F(EntryPathTest, PathSetToAppendLeafAndParent) {
  // Rows cover joining and normalising. In "/boot/home/" plus "./mail/../config" the trailing
  // slash and "." vanish and ".." cancels "mail", giving "/boot/home/config". In "/boot/../.." the
  // second ".." stays at "/", so adding "etc" gives "/etc".
  struct Case {
    const char* dir;
    const char* leaf;
    status_t status;
    const char* path;
    const char* leafName;
  } cases[] = {
      {"/boot/home", nullptr, B_OK, "/boot/home", "home"},
      {"/boot/home", "config/settings", B_OK, "/boot/home/config/settings", "settings"},
      {"/boot/home/", "./mail/../config", B_OK, "/boot/home/config", "config"},
      {"/boot/../..", "etc", B_OK, "/etc", "etc"},
      {"/", nullptr, B_OK, "/", ""},
      {"/boot", "/abs", B_BAD_VALUE, nullptr, nullptr},
      {"", nullptr, B_BAD_VALUE, nullptr, nullptr},
      {nullptr, nullptr, B_BAD_VALUE, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    BPath path(c.dir, c.leaf);
    SCOPED_TRACE(c.dir == nullptr ? "(null)" : c.dir);
    EXPECT_EQ(c.status, path.InitCheck());
    // A null expected path marks a refused row, where both getters must return null. The root row
    // differs: its leaf is an empty string, which EXPECT_STREQ tells apart from null.
    if (c.path == nullptr) {
      EXPECT_EQ(nullptr, path.Path());
      EXPECT_EQ(nullptr, path.Leaf());
    } else {
      EXPECT_STREQ(c.path, path.Path());
      EXPECT_STREQ(c.leafName, path.Leaf());
    }
  }

  BPath path("/boot/home");
  EXPECT_EQ(B_OK, path.Append("config"));
  EXPECT_EQ(B_OK, path.Append("settings/Vandoral"));
  EXPECT_STREQ("/boot/home/config/settings/Vandoral", path.Path());
  EXPECT_EQ(B_BAD_VALUE, path.Append("/absolute"));
  EXPECT_STREQ("/boot/home/config/settings/Vandoral", path.Path()) << "a refused append keeps the path";

  BPath parent;
  EXPECT_EQ(B_OK, path.GetParent(&parent));
  EXPECT_STREQ("/boot/home/config/settings", parent.Path());
  BPath root("/");
  EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
  EXPECT_TRUE(BPath("/boot/x/..") == "/boot");
  EXPECT_TRUE(BPath("/a") != BPath("/b"));

  // The string holds B_FILE_NAME_LENGTH characters before its terminator, so a leaf of exactly
  // that length is already too long.
  std::string longLeaf(B_FILE_NAME_LENGTH, 'x');
  EXPECT_EQ(B_NAME_TOO_LONG, BPath("/boot", longLeaf.c_str()).InitCheck());
  // Built from nine-character pieces, so each component is short and the total length is what gets
  // refused.
  std::string longPath;
  while (longPath.size() < B_PATH_NAME_LENGTH) longPath += "/abcdefgh";
  EXPECT_EQ(B_NAME_TOO_LONG, BPath(longPath.c_str()).InitCheck());
}

TEST_F(EntryPathTest, EntriesMayBeMissingButNotTheirFolder) {
  BEntry existing("/boot/home/mail/letter");
  EXPECT_EQ(B_OK, existing.InitCheck());
  EXPECT_TRUE(existing.Exists());
  EXPECT_TRUE(existing.IsFile());
  off_t size;
  EXPECT_EQ(B_OK, existing.GetSize(&size));
  EXPECT_EQ(4, size);

  // A missing leaf in an existing folder is a valid entry: InitCheck succeeds, and the absence
  // shows up in Exists and GetStat.
  BEntry missing("/boot/home/mail/draft");
  EXPECT_EQ(B_OK, missing.InitCheck());
  EXPECT_FALSE(missing.Exists());
  struct stat st;
  EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.GetStat(&st));

  BEntry orphan("/boot/home/nowhere/draft");
  EXPECT_EQ(B_ENTRY_NOT_FOUND, orphan.InitCheck());
  // The letter is a file, so using it as a folder gives a different error from a folder that is
  // absent.
  BEntry underFile("/boot/home/mail/letter/x");
  EXPECT_EQ(B_NOT_A_DIRECTORY, underFile.InitCheck());

  BEntry root("/");
  EXPECT_TRUE(root.IsDirectory());
  BEntry parent;
  EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
  EXPECT_EQ(B_OK, existing.GetParent(&parent));
  BPath path(&parent);
  EXPECT_STREQ("/boot/home/mail", path.Path());
}

TEST_F(EntryPathTest, RefsRoundTrip) {
  entry_ref ref;
  ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/mail/letter", &ref));
  EXPECT_STREQ("letter", ref.name);
  struct stat st;
  // A reference stores the device and inode of the containing folder, not of the file, hence the
  // stat on "mail".
  ASSERT_EQ(0, stat(Real("/boot/home/mail").c_str(), &st));
  EXPECT_EQ(st.st_ino, ref.directory);
  EXPECT_EQ(st.st_dev, ref.device);

  entry_ref copy(ref);
  EXPECT_TRUE(copy == ref);
  entry_ref assigned;
  assigned = ref;
  EXPECT_TRUE(assigned == ref);
  // Device and directory still match here, so the name alone must make the two references unequal.
  assigned.set_name("other");
  EXPECT_TRUE(assigned != ref);

  BPath path(&ref);
  EXPECT_STREQ("/boot/home/mail/letter", path.Path());
  BEntry entry(&ref);
  EXPECT_TRUE(entry.Exists());
  BNode node(&ref);
  EXPECT_EQ(B_OK, node.InitCheck());
  EXPECT_TRUE(node.IsFile());

  // These numbers come from no lookup, so the reference cannot be turned back into a folder.
  entry_ref unresolvable(1, 2, "x");
  EXPECT_EQ(B_BAD_VALUE, BEntry(&unresolvable).InitCheck());
}

TEST_F(EntryPathTest, RenameMoveAndRemove) {
  BEntry entry("/boot/home/mail/letter");
  WriteReal("/boot/home/mail/taken", "");
  EXPECT_EQ(B_FILE_EXISTS, entry.Rename("taken"));
  // After a successful rename the same object follows the file to its new name, which the later
  // moves rely on.
  EXPECT_EQ(B_OK, entry.Rename("renamed"));
  BPath path(&entry);
  EXPECT_STREQ("/boot/home/mail/renamed", path.Path());
  EXPECT_TRUE(entry.Exists());
  EXPECT_FALSE(BEntry("/boot/home/mail/letter").Exists());

  BDirectory home("/boot/home");
  EXPECT_EQ(B_OK, entry.MoveTo(&home));
  EXPECT_TRUE(BEntry("/boot/home/renamed").Exists());
  EXPECT_EQ(B_OK, entry.MoveTo(&home, "final"));
  EXPECT_TRUE(BEntry("/boot/home/final").Exists());
  // An absolute path lets Rename move the file between folders, here from "/boot/home/final". The
  // true argument permits replacing "taken", which the first Rename refused to do.
  EXPECT_EQ(B_OK, entry.Rename("/boot/home/mail/taken", true));
  EXPECT_TRUE(BEntry("/boot/home/mail/taken").Exists());

  EXPECT_EQ(B_OK, entry.Remove());
  EXPECT_FALSE(entry.Exists());
  EXPECT_EQ(B_ENTRY_NOT_FOUND, entry.Remove());
  BEntry folder("/boot/home/mail");
  // The folder is empty by now: the letter was moved out and came back as "taken", which was just
  // removed.
  EXPECT_EQ(B_OK, folder.Remove());
  EXPECT_EQ(B_NOT_ALLOWED, BEntry("/").Remove());
}

TEST_F(EntryPathTest, LinksAreFollowed) {
  // An absolute target below "/boot" names the suite's tree (the real
  // "/boot" is out of reach); a relative one may lead anywhere.
  ASSERT_EQ(0, symlink("/boot/home/mail/letter", Real("/boot/home/link").c_str()));
  // Without the second argument the entry stands for the link itself, not its target.
  BEntry plain("/boot/home/link");
  EXPECT_TRUE(plain.IsSymLink());
  BEntry followed("/boot/home/link", true);
  BPath path(&followed);
  EXPECT_STREQ("/boot/home/mail/letter", path.Path());
  EXPECT_TRUE(followed.IsFile());

  // Extra ".." steps at the top stay there, so their number need not match the depth of the link's
  // folder.
  ASSERT_EQ(0, symlink("../../../../../../etc", Real("/boot/home/up").c_str()));
  BEntry up("/boot/home/up", true);
  BPath upPath(&up);
  EXPECT_STREQ("/etc", upPath.Path());

  // The link names itself, so following it can never finish and must end in the link limit error.
  ASSERT_EQ(0, symlink("loop", Real("/boot/home/loop").c_str()));
  EXPECT_EQ(B_LINK_LIMIT, BEntry("/boot/home/loop", true).InitCheck());
}

}  // namespace
