// The folders of a program's own files: beside the executable in a build
// tree, P/share/vandoral and P/lib/vandoral for an executable in P/bin of an
// installed tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "AppFiles.h"
#include "PathMapping.h"
#include "TemporaryRoot.h"

namespace {

class AppFilesTest : public TemporaryRootTest {
protected:
  void Make(const std::string& folder) {
    size_t at = 0;
    while ((at = folder.find('/', at + 1)) != std::string::npos) mkdir(folder.substr(0, at).c_str(), 0755);
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
  }
};

TEST_F(AppFilesTest, AnExecutableInTheBinOfAnInstalledTreeFindsItsFilesThere) {
  std::string tree = fRealRoot + "/opt/suite";
  Make(tree + "/bin");
  Make(tree + "/lib/vandoral");
  Make(fRealRoot + "/build/bin");
  Make(fRealRoot + "/build/lib");
  Make(fRealRoot + "/other/tools");
  Make(fRealRoot + "/other/lib/vandoral");

  std::string data = "unchanged", lib = "unchanged";
  ASSERT_TRUE(AppFiles::InstalledFolders(tree + "/bin", &data, &lib));
  EXPECT_EQ(tree + "/share/vandoral", data);
  EXPECT_EQ(tree + "/lib/vandoral", lib);

  // A build tree's bin (its libraries directly in lib) and a folder of
  // another name keep their files beside the executable.
  data = lib = "unchanged";
  for (const std::string& folder : {fRealRoot + "/build/bin", fRealRoot + "/other/tools",
                                    fRealRoot + "/missing/bin", std::string("bin"), std::string()}) {
    EXPECT_FALSE(AppFiles::InstalledFolders(folder, &data, &lib)) << folder;
    EXPECT_EQ("unchanged", data) << folder;
    EXPECT_EQ("unchanged", lib) << folder;
  }
}

TEST_F(AppFilesTest, InTheBuildTreeTheFilesLieInTheProgramsFolder) {
  EXPECT_EQ(PathMapping::AppFolder(), AppFiles::DataFolder());
  EXPECT_EQ(PathMapping::AppFolder(), AppFiles::LibFolder());
}

}  // namespace
