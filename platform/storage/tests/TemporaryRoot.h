// Test fixture that gives each test a fresh, empty virtual root in a
// temporary folder and removes it afterwards.
#ifndef PLATFORM_STORAGE_TESTS_TEMPORARY_ROOT_H
#define PLATFORM_STORAGE_TESTS_TEMPORARY_ROOT_H

#include <gtest/gtest.h>

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PathMapping.h"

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

  std::string fRealRoot;

private:
  static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
  }
};

#endif
