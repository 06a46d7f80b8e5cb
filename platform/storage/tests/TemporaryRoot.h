// Test fixture that gives each test a fresh, empty virtual root in a
// temporary folder and removes it afterwards.
#ifndef PLATFORM_STORAGE_TESTS_TEMPORARY_ROOT_H
#define PLATFORM_STORAGE_TESTS_TEMPORARY_ROOT_H

#include <gtest/gtest.h>

#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Entry.h"
#include "Path.h"
#include "PathMapping.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"

class TemporaryRootTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                          "/vandoral-root-XXXXXX";
    fRealRoot = pattern;
    ASSERT_NE(mkdtemp(&fRealRoot[0]), nullptr);
    char* resolved = realpath(fRealRoot.c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    fRealRoot = resolved;
    free(resolved);
    PathMapping::SetRootForTesting(fRealRoot.c_str());
  }

  void TearDown() override {
    PathMapping::SetRootForTesting(nullptr);
    nftw(fRealRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  // The real path of a virtual path under this test's root.
  std::string Real(const std::string& virtualPath) const { return fRealRoot + virtualPath; }

  // Writes a real file (making no folders).
  void WriteReal(const std::string& virtualPath, const std::string& contents) const {
    FILE* file = fopen(Real(virtualPath).c_str(), "wb");
    ASSERT_NE(file, nullptr) << virtualPath;
    fwrite(contents.data(), 1, contents.size(), file);
    fclose(file);
  }

  // The paths a query of the boot volume finds, in order.
  static std::vector<std::string> QueryPaths(const char* predicate) {
    BVolume volume;
    EXPECT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
    BQuery query;
    query.SetVolume(&volume);
    query.SetPredicate(predicate);
    EXPECT_EQ(query.Fetch(), B_OK) << predicate;
    std::vector<std::string> paths;
    BEntry entry;
    while (query.GetNextEntry(&entry) == B_OK) {
      BPath path;
      entry.GetPath(&path);
      paths.push_back(path.Path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::string fRealRoot;

private:
  static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
  }
};

#endif
