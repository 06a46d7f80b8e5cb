// The virtual root: normalisation, mapping both ways, escape attempts, the
// choice of root from the environment and the program's own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"
#include "PathMapping.h"
#include "TemporaryRoot.h"

namespace {

class PathMappingTest : public TemporaryRootTest {};

TEST_F(PathMappingTest, NormalizeFoldsAndStaysAtTop) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/boot/home/config/settings", "/boot/home/config/settings"},
      {"/boot/home/config/settings/", "/boot/home/config/settings"},
      {"//boot///home/./config", "/boot/home/config"},
      {"/boot/home/mail/../config", "/boot/home/config"},
      {"/boot/../../etc", "/etc"},
      {"/../../../../etc/passwd", "/etc/passwd"},
      {"/..", "/"},
      {"/", "/"},
      {"/boot/home/..hidden/.x", "/boot/home/..hidden/.x"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, PathMapping::Normalize(c.in)) << c.in;
}

TEST_F(PathMappingTest, RealPathsRoundTrip) {
  const char* paths[] = {"/", "/boot", "/boot/home/config/settings/Tessaline_settings",
                         "/boot/home/mail/in box/Message 1"};
  for (const char* path : paths) {
    std::string real = PathMapping::ToReal(std::string(path));
    EXPECT_EQ(std::string(path) == "/" ? fRealRoot : fRealRoot + path, real);
    std::string back;
    ASSERT_TRUE(PathMapping::ToVirtual(real, &back)) << real;
    EXPECT_EQ(path, back);
  }
  std::string out;
  EXPECT_EQ(B_BAD_VALUE, PathMapping::ToReal("", &out));
  EXPECT_EQ(B_BAD_VALUE, PathMapping::ToReal(static_cast<const char*>(nullptr), &out));
}

TEST_F(PathMappingTest, EscapesStayInsideTheRoot) {
  const char* attempts[] = {"/boot/../../etc", "/../etc/passwd", "/boot/home/../../../../..",
                            "/boot/./../.././../tmp", "../../../etc"};
  for (const char* attempt : attempts) {
    std::string real = PathMapping::ToReal(std::string(attempt));
    EXPECT_EQ(0u, real.compare(0, fRealRoot.size(), fRealRoot)) << attempt << " -> " << real;
    EXPECT_EQ(std::string::npos, real.find("/..")) << real;
  }
  // Real paths outside the root have no virtual path.
  std::string out;
  EXPECT_FALSE(PathMapping::ToVirtual("/etc/passwd", &out));
  EXPECT_FALSE(PathMapping::ToVirtual(fRealRoot + "-sibling/x", &out));
  EXPECT_FALSE(PathMapping::ToVirtual(fRealRoot + "/../outside", &out));

  // The storage classes go through the same mapping: a file written at an
  // escaping path lands inside the root.
  ASSERT_EQ(B_OK, create_directory("/etc", 0755));
  BFile file("/boot/../../etc/vandoral-escape-test", B_WRITE_ONLY | B_CREATE_FILE);
  ASSERT_EQ(B_OK, file.InitCheck());
  struct stat st;
  EXPECT_EQ(0, stat(Real("/etc/vandoral-escape-test").c_str(), &st));
  EXPECT_NE(0, stat("/etc/vandoral-escape-test", &st));
}

TEST_F(PathMappingTest, RelativePathsStartAtTheCurrentFolder) {
  // Outside the root the current folder is "/".
  EXPECT_EQ("/boot/x", PathMapping::Normalize("boot/x"));
  ASSERT_EQ(B_OK, create_directory("/boot/home", 0755));
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(0, chdir(Real("/boot/home").c_str()));
  EXPECT_EQ("/boot/home", PathMapping::CurrentFolder());
  EXPECT_EQ("/boot/home/mail", PathMapping::Normalize("mail"));
  EXPECT_EQ("/boot", PathMapping::Normalize(".."));
  BPath path("config");
  EXPECT_STREQ("/boot/home/config", path.Path());
  ASSERT_EQ(0, chdir(saved));
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : fName(name) {
    const char* old = getenv(name);
    fHad = old != nullptr;
    if (fHad) fOld = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (fHad)
      setenv(fName.c_str(), fOld.c_str(), 1);
    else
      unsetenv(fName.c_str());
  }

private:
  std::string fName;
  std::string fOld;
  bool fHad;
};

TEST_F(PathMappingTest, RootComesFromTheEnvironment) {
  {
    ScopedEnv root("VANDORAL_ROOT", (fRealRoot + "/chosen").c_str());
    PathMapping::SetRootForTesting(nullptr);
    EXPECT_EQ(fRealRoot + "/chosen", PathMapping::Root());
    struct stat st;
    EXPECT_EQ(0, stat((fRealRoot + "/chosen").c_str(), &st)) << "the root is made on first use";
  }
  {
    ScopedEnv root("VANDORAL_ROOT", nullptr);
    ScopedEnv data("XDG_DATA_HOME", (fRealRoot + "/data").c_str());
    PathMapping::SetRootForTesting(nullptr);
    EXPECT_EQ(fRealRoot + "/data/vandoral/root", PathMapping::Root());
  }
  {
    ScopedEnv root("VANDORAL_ROOT", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", (fRealRoot + "/home").c_str());
    PathMapping::SetRootForTesting(nullptr);
    EXPECT_EQ(fRealRoot + "/home/.local/share/vandoral/root", PathMapping::Root());
  }
  PathMapping::SetRootForTesting(fRealRoot.c_str());
  EXPECT_EQ(fRealRoot, PathMapping::Root());
}

TEST_F(PathMappingTest, ProgramFolderIsMounted) {
  BPath folder;
  ASSERT_EQ(B_OK, find_directory(B_APP_FOLDER_DIRECTORY, &folder));
  EXPECT_EQ(0, strncmp(folder.Path(), "/boot/apps/", 11)) << folder.Path();

  char exe[4096];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(length, 0);
  exe[length] = '\0';
  std::string leaf = strrchr(exe, '/') + 1;
  BDirectory dir(folder.Path());
  ASSERT_EQ(B_OK, dir.InitCheck());
  EXPECT_TRUE(dir.Contains(leaf.c_str(), B_FILE_NODE));

  // A mount maps both ways and shadows the root below it.
  std::string other = fRealRoot + "/elsewhere";
  ASSERT_EQ(0, mkdir(other.c_str(), 0755));
  PathMapping::Mount("/boot/mnt", other);
  EXPECT_EQ(other + "/x", PathMapping::ToReal(std::string("/boot/mnt/x")));
  std::string back;
  ASSERT_TRUE(PathMapping::ToVirtual(other + "/x", &back));
  EXPECT_EQ("/boot/mnt/x", back);
  EXPECT_EQ(other, PathMapping::ToReal(std::string("/boot/mnt/../mnt/sub/..")));
  EXPECT_EQ(other, PathMapping::ToReal(std::string("/boot/mnt/../../boot/mnt/../mnt")));
  PathMapping::Mount("/boot/mnt", "");
  EXPECT_EQ(fRealRoot + "/boot/mnt/x", PathMapping::ToReal(std::string("/boot/mnt/x")));
}

}  // namespace
