// Replacing a file's contents: the new bytes and permissions arrive whole,
// and a replacement that fails leaves the old file and no temporary file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "TemporaryRoot.h"

namespace {

// While set, every write to a file other than the standard ones takes no
// byte and reports no error, as a device at its end may.
std::atomic<bool> gWritesTakeNothing{false};

}  // namespace

// Stands in for the C library's write in this test program, the platform
// library's calls included.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (gWritesTakeNothing.load() && fd > 2) return 0;
  return syscall(SYS_write, fd, data, size);
}

namespace {

using platform_detail::ReplaceFileContents;

class AtomicFileTest : public TemporaryRootTest {
protected:
  std::string Contents(const std::string& realPath) {
    std::ifstream in(realPath, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  // The names in a folder of the root, the root's "boot" aside: the
  // platform keeps its list of temporary files in flight there.
  std::vector<std::string> Names(const std::string& realFolder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(realFolder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "boot") names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }
};

TEST_F(AtomicFileTest, ReplacesContentsAndPermissions) {
  const std::string path = Real("/settings");
  WriteReal("/settings", "a much longer old text than the new one");
  ASSERT_TRUE(ReplaceFileContents(path, "new", 3, 0600));
  EXPECT_EQ(Contents(path), "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A file that did not exist yet, and an empty one.
  ASSERT_TRUE(ReplaceFileContents(Real("/fresh"), "", 0, 0644));
  EXPECT_EQ(Contents(Real("/fresh")), "");
  ASSERT_EQ(stat(Real("/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Names(Real("")).size(), 2u) << "a temporary file was left behind";
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporary) {
  // A folder where the file should be cannot be replaced by a file.
  ASSERT_EQ(mkdir(Real("/taken").c_str(), 0755), 0);
  WriteReal("/taken/inside", "kept");
  errno = 0;
  EXPECT_FALSE(ReplaceFileContents(Real("/taken"), "new", 3, 0644));
  EXPECT_NE(errno, 0);
  EXPECT_EQ(Contents(Real("/taken/inside")), "kept");
  EXPECT_EQ(Names(Real("")), std::vector<std::string>{"taken"});

  // A folder that does not exist.
  errno = 0;
  EXPECT_FALSE(ReplaceFileContents(Real("/missing/file"), "new", 3, 0644));
  EXPECT_EQ(errno, ENOENT);
}

// A write that takes nothing ends the replacement as a full disk instead of
// trying again for ever.
TEST_F(AtomicFileTest, WriteThatTakesNothingFails) {
  WriteReal("/settings", "old");
  gWritesTakeNothing = true;
  errno = 0;
  const bool replaced = ReplaceFileContents(Real("/settings"), "new", 3, 0644);
  const int error = errno;
  gWritesTakeNothing = false;
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(Contents(Real("/settings")), "old");
  EXPECT_EQ(Names(Real("")), std::vector<std::string>{"settings"});
}

}  // namespace
