// The name space: normalisation, the table of the four kinds of path both
// ways with and without a self-contained tree, the one-time move of an
// earlier tree, relative paths from the shell's folder, the choice of folders
// from the environment and the program's own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FindDirectory.h"
#include "Node.h"
#include "Path.h"
#include "PathMapping.h"
#include "ShownPath.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"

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
      {"/boot/home/..", "/boot"},
      {"/boot/home/.", "/boot/home"},
      {"/boot/.../x", "/boot/.../x"},
      {"/.", "/"},
      {"//", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, PathMapping::Normalize(c.in)) << c.in;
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

// The folders of a made-up user: HOME and the XDG folders point into the
// test's temporary folder, and VANDORAL_ROOT is unset, as for a user who
// runs the programs.
class UserFolders {
public:
  UserFolders(const std::string& base, const std::string& home)
      : fRoot("VANDORAL_ROOT", nullptr),
        fHome("HOME", home.c_str()),
        fData("XDG_DATA_HOME", (base + "/data").c_str()),
        fConfig("XDG_CONFIG_HOME", (base + "/cfg").c_str()) {
    mkdir(home.c_str(), 0755);
    PathMapping::SetRootForTesting(nullptr);
  }
  ~UserFolders() { PathMapping::SetRootForTesting(nullptr); }

private:
  ScopedEnv fRoot, fHome, fData, fConfig;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "<missing>";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Listing(const char* virtualFolder) {
  std::vector<std::string> names;
  BDirectory folder(virtualFolder);
  BEntry entry;
  while (folder.GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    names.push_back(name);
  }
  return names;
}

// Each kind of path maps to its real place and back, for a user's session
// and for a self-contained tree.
TEST_F(PathMappingTest, EachKindOfPathMapsBothWays) {
  struct Case {
    std::string virtualPath;
    std::string real;
  };
  std::string outside = fRealRoot + "/outside/file";
  auto check = [](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.virtualPath);
      EXPECT_EQ(PathMapping::ToReal(c.virtualPath), c.real);
      std::string back;
      ASSERT_TRUE(PathMapping::ToVirtual(c.real, &back));
      EXPECT_EQ(back, c.virtualPath);
    }
  };
  {
    SCOPED_TRACE("self-contained");
    std::string tree = fRealRoot;
    check({{"/boot/home/config/settings/Drovi", tree + "/boot/home/config/settings/Drovi"},
           {"/boot/home/Downloads/a.tgz", tree + "/boot/home/Downloads/a.tgz"},
           {"/boot/home", tree + "/boot/home"},
           {"/boot/var/tmp/x", tree + "/boot/var/tmp/x"},
           {"/boot", tree + "/boot"},
           {outside, outside},
           {"/", "/"}});
    EXPECT_EQ(PathMapping::HomeFolder(), tree + "/boot/home");
    EXPECT_EQ(PathMapping::ConfigFolder(), tree + "/boot/home/config");
  }
  {
    SCOPED_TRACE("user");
    UserFolders user(fRealRoot, fRealRoot + "/home");
    std::string home = fRealRoot + "/home";
    std::string tree = fRealRoot + "/data/vandoral/root";
    std::string config = fRealRoot + "/cfg/vandoral";
    check({{"/boot/home/config/settings/Drovi", config + "/settings/Drovi"},
           {"/boot/home/config", config},
           {"/boot/home/Downloads/a.tgz", home + "/Downloads/a.tgz"},
           {"/boot/home", home},
           {"/boot/home/configure", home + "/configure"},
           {"/boot/var/tmp/x", tree + "/boot/var/tmp/x"},
           {"/boot", tree + "/boot"},
           {outside, outside},
           {"/", "/"}});
    EXPECT_EQ(PathMapping::Root(), tree);
    EXPECT_TRUE(Exists(config)) << "the settings folder is made on first use";
    // The real "/boot" is the suite's name; nothing below it has a virtual
    // path.
    EXPECT_FALSE(PathMapping::ToVirtual("/boot/vmlinuz", nullptr));
    EXPECT_FALSE(PathMapping::ToVirtual("relative/path", nullptr));
    // Folders the table places show in listings of their parents.
    EXPECT_EQ(PathMapping::MappedNames("/boot/home"), std::vector<std::string>{"config"});
    ASSERT_EQ(create_directory("/boot/home/Pictures", 0755), B_OK);
    EXPECT_EQ(Listing("/boot/home"), (std::vector<std::string>{"Pictures", "config"}));
    ASSERT_EQ(create_directory("/boot/var", 0755), B_OK);
    EXPECT_EQ(Listing("/boot"), (std::vector<std::string>{"home", "var"}));
    std::vector<std::string> top = Listing("/");
    EXPECT_NE(std::find(top.begin(), top.end(), "boot"), top.end());
    BFile settings("/boot/home/config/settings", B_WRITE_ONLY | B_CREATE_FILE);
    EXPECT_EQ(settings.InitCheck(), B_OK);
    EXPECT_TRUE(Exists(config + "/settings"));
    EXPECT_FALSE(Exists(home + "/config"));
  }
  {
    SCOPED_TRACE("user without XDG folders");
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv root("VANDORAL_ROOT", nullptr);
    ScopedEnv home("HOME", (fRealRoot + "/home").c_str());
    PathMapping::SetRootForTesting(nullptr);
    EXPECT_EQ(PathMapping::Root(), fRealRoot + "/home/.local/share/vandoral/root");
    EXPECT_EQ(PathMapping::ToReal(std::string("/boot/home/config/x")),
              fRealRoot + "/home/.config/vandoral/x");
    // The tree and the settings folder lie in the home folder; their files
    // are still reached by their own virtual paths first.
    std::string back;
    ASSERT_TRUE(PathMapping::ToVirtual(fRealRoot + "/home/.config/vandoral/x", &back));
    EXPECT_EQ(back, "/boot/home/config/x");
    ASSERT_TRUE(
        PathMapping::ToVirtual(fRealRoot + "/home/.local/share/vandoral/root/boot/f", &back));
    EXPECT_EQ(back, "/boot/f");
    PathMapping::SetRootForTesting(nullptr);
  }
  {
    SCOPED_TRACE("VANDORAL_ROOT");
    ScopedEnv root("VANDORAL_ROOT", (fRealRoot + "/chosen").c_str());
    ScopedEnv home("HOME", (fRealRoot + "/home").c_str());
    PathMapping::SetRootForTesting(nullptr);
    EXPECT_EQ(PathMapping::Root(), fRealRoot + "/chosen");
    EXPECT_EQ(PathMapping::HomeFolder(), fRealRoot + "/chosen/boot/home");
    EXPECT_EQ(PathMapping::ToReal(std::string("/boot/home/config/x")),
              fRealRoot + "/chosen/boot/home/config/x");
    EXPECT_EQ(PathMapping::ToReal(outside), outside);
    PathMapping::SetRootForTesting(nullptr);
  }
  PathMapping::SetRootForTesting(fRealRoot.c_str());
}

// A tree of the earlier layout, which kept the home folder inside the
// suite's tree, is moved into the user's home and settings folders at the
// first use, with its attributes, once; names taken already keep the user's
// files, and the earlier ones are kept beside the tree's "boot/home". The
// home folder lies on the same file system, and then where it can on another
// one (/dev/shm), where the files are copied.
// Paths shown to the user are where the files are on the disk, the home
// folder as "~"; the settings folder, which the name space places in the
// home folder, is not in it on the disk.
TEST_F(PathMappingTest, ShownPathsAreRealWithTheHomeAsATilde) {
  UserFolders user(fRealRoot, fRealRoot + "/home");
  const std::string config = fRealRoot + "/cfg/vandoral";
  const struct {
    const char* path;
    std::string shown;
  } cases[] = {
      {"/boot/home", "~"},
      {"/boot/home/", "~/"},
      {"/boot/home/work/", "~/work/"},
      {"/boot/home/config/settings", config + "/settings"},
      {"/usr/share", "/usr/share"},
      {"/", "/"},
      {"", ""},
      {"pics/cut.gif", "pics/cut.gif"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownPath(c.path), c.shown) << c.path;

  // What a user types or a field showed names the same path again.
  const struct {
    std::string shown;
    const char* path;
  } typed[] = {
      {"~", "/boot/home"},
      {"~/work/", "/boot/home/work/"},
      {"~/pics/cut.gif", "/boot/home/pics/cut.gif"},
      {fRealRoot + "/home/pics/cut.gif", "/boot/home/pics/cut.gif"},
      {config + "/settings", "/boot/home/config/settings"},
      {"/boot/home/pics/cut.gif", "/boot/home/pics/cut.gif"},
      {"/usr/share", "/usr/share"},
      {"", ""},
      {"pics/cut.gif", "pics/cut.gif"},
      {"~other/cut.gif", "~other/cut.gif"},
  };
  for (const auto& c : typed) EXPECT_EQ(PathFromShown(c.shown), c.path) << c.shown;

  // The folders above one are those that hold it on the disk: the home
  // folder's own parents, never the suite's tree that the name space puts
  // above it.
  for (const char* folder : {"/boot/home/work", "/boot/home/config/settings"}) {
    const std::vector<std::string> folders = ShownFolders(folder);
    ASSERT_LE(3u, folders.size()) << folder;
    EXPECT_EQ(folder, folders[0]);
    EXPECT_EQ("/", folders.back());
    std::string real = PathMapping::ToReal(folder);
    for (const std::string& above : folders) {
      EXPECT_EQ(real.substr(0, PathMapping::ToReal(above).size()), PathMapping::ToReal(above))
          << above << " does not hold " << folder;
      if (above != folders[0] && above != folders[1])
        EXPECT_NE(0u, above.find("/boot")) << above;
    }
  }
  EXPECT_EQ(ShownFolders("/boot/home")[1], fRealRoot);
  ASSERT_EQ(create_directory("/boot/home/Pictures", 0755), B_OK);
  EXPECT_TRUE(ReallyInFolder("/boot/home", "Pictures"));
  EXPECT_TRUE(ReallyInFolder("/boot/home/", "Pictures"));
  EXPECT_FALSE(ReallyInFolder("/boot/home", "config"));
}

TEST_F(PathMappingTest, AnEarlierTreeIsMovedOnceWithItsAttributes) {
  std::vector<std::string> homes{fRealRoot + "/home"};
  struct stat here, there;
  if (access("/dev/shm", W_OK) == 0 && stat(fRealRoot.c_str(), &here) == 0 &&
      stat("/dev/shm", &there) == 0 && here.st_dev != there.st_dev) {
    std::string pattern = "/dev/shm/vandoral-home-XXXXXX";
    if (mkdtemp(&pattern[0]) != nullptr) homes.push_back(pattern);
  }
  for (const std::string& home : homes) {
    SCOPED_TRACE(home);
    std::string tree = fRealRoot + "/data/vandoral/root";
    std::string config = fRealRoot + "/cfg/vandoral";
    // The earlier layout, written as a self-contained tree.
    PathMapping::SetRootForTesting(tree.c_str());
    ASSERT_EQ(create_directory("/boot/home/config/settings", 0755), B_OK);
    ASSERT_EQ(create_directory("/boot/home/mail/in", 0755), B_OK);
    ASSERT_EQ(create_directory("/boot/home/Downloads", 0755), B_OK);
    ASSERT_EQ(create_directory("/boot/var/tmp", 0755), B_OK);
    WriteFile(tree + "/boot/home/config/settings/prefs", "settings");
    WriteFile(tree + "/boot/home/mail/in/m", "message");
    WriteFile(tree + "/boot/home/Downloads/new.tgz", "download");
    WriteFile(tree + "/boot/home/notes.txt", "earlier notes");
    WriteFile(tree + "/boot/var/tmp/t", "temporary");
    {
      BNode message("/boot/home/mail/in/m");
      ASSERT_EQ(message.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, "hi", 3), 3);
      BNode folder("/boot/home/mail/in");
      ASSERT_EQ(folder.WriteAttr("folder", B_STRING_TYPE, 0, "in", 3), 3);
    }
    // The user's own files, some under the same names.
    mkdir(home.c_str(), 0755);
    ASSERT_EQ(mkdir((home + "/Downloads").c_str(), 0755), 0);
    WriteFile(home + "/Downloads/old.iso", "mine");
    WriteFile(home + "/notes.txt", "my notes");

    testing::internal::CaptureStderr();
    {
      UserFolders user(fRealRoot, home);
      EXPECT_EQ(PathMapping::ToReal(std::string("/boot/home")), home);
      std::string log = testing::internal::GetCapturedStderr();
      EXPECT_NE(log.find("moved"), std::string::npos) << log;
      EXPECT_NE(log.find(tree + "/boot/home.earlier"), std::string::npos) << log;

      EXPECT_EQ(ReadFile(config + "/settings/prefs"), "settings");
      EXPECT_EQ(ReadFile(home + "/mail/in/m"), "message");
      EXPECT_EQ(ReadFile(home + "/Downloads/new.tgz"), "download");
      EXPECT_EQ(ReadFile(home + "/Downloads/old.iso"), "mine");
      EXPECT_EQ(ReadFile(home + "/notes.txt"), "my notes");
      EXPECT_EQ(ReadFile(tree + "/boot/home.earlier/notes.txt"), "earlier notes");
      EXPECT_EQ(ReadFile(tree + "/boot/var/tmp/t"), "temporary");
      EXPECT_FALSE(Exists(tree + "/boot/home"));
      char buffer[8] = {};
      BNode message("/boot/home/mail/in/m");
      EXPECT_EQ(message.ReadAttr("MAIL:subject", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
      EXPECT_STREQ(buffer, "hi");
      BNode folder("/boot/home/mail/in");
      EXPECT_EQ(folder.ReadAttr("folder", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
      EXPECT_STREQ(buffer, "in");
    }
    // Once only: a later start finds nothing to move and says nothing.
    testing::internal::CaptureStderr();
    {
      UserFolders user(fRealRoot, home);
      EXPECT_EQ(PathMapping::ToReal(std::string("/boot/home")), home);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadFile(tree + "/boot/home.earlier/notes.txt"), "earlier notes");

    PathMapping::SetRootForTesting(fRealRoot.c_str());
    std::string cleanup = "rm -rf '" + home + "' '" + fRealRoot + "/data' '" + fRealRoot + "/cfg'";
    ASSERT_EQ(system(cleanup.c_str()), 0);
  }
}

// A file named relative to the shell's folder opens there, wherever that
// folder is.
TEST_F(PathMappingTest, RelativePathsStartAtTheCurrentFolder) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(create_directory("/boot/home", 0755), B_OK);
  ASSERT_EQ(0, chdir(Real("/boot/home").c_str()));
  EXPECT_EQ("/boot/home", PathMapping::CurrentFolder());
  EXPECT_EQ("/boot/home/mail", PathMapping::Normalize("mail"));
  EXPECT_EQ("/boot", PathMapping::Normalize(".."));
  BPath path("config");
  EXPECT_STREQ("/boot/home/config", path.Path());

  std::string shell = fRealRoot + "/shell folder";
  ASSERT_EQ(mkdir(shell.c_str(), 0755), 0);
  WriteFile(shell + "/letter.txt", "hello");
  ASSERT_EQ(0, chdir(shell.c_str()));
  EXPECT_EQ(shell, PathMapping::CurrentFolder());
  BFile file("letter.txt", B_READ_ONLY);
  ASSERT_EQ(file.InitCheck(), B_OK);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 5);
  EXPECT_STREQ(buffer, "hello");
  BEntry entry("letter.txt");
  BPath full(&entry);
  EXPECT_EQ(shell + "/letter.txt", std::string(full.Path()));
  ASSERT_EQ(0, chdir(saved));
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
