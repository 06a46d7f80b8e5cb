// A fresh tree of the suite for one test, removed with its files afterwards.
// The codecs take virtual paths ("/boot/name"); the helpers map them to the
// real files.
#ifndef MAIL_TEST_FILES_H
#define MAIL_TEST_FILES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PathMapping.h"

class MailTestFolder : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/mailtext-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    fFolder = pattern;
    PathMapping::SetRootForTesting(fFolder.c_str());
    std::filesystem::create_directory(fFolder + "/boot");
  }

  void TearDown() override
  {
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fFolder);
  }

  // The virtual path of a file of the test: names are taken in the tree's
  // "/boot", and one that starts with "boot/" from the top.
  static std::string Path(const std::string& name)
  {
    return name.compare(0, 5, "boot/") == 0 ? "/" + name : "/boot/" + name;
  }

  static std::string Real(const std::string& virtualPath) { return PathMapping::ToReal(virtualPath); }

  // Writes a file and answers its virtual path.
  static std::string Write(const std::string& name, const std::string& bytes)
  {
    std::ofstream out(Real(Path(name)), std::ios::binary);
    out << bytes;
    return Path(name);
  }

  static std::string ReadReal(const std::string& realPath)
  {
    std::ifstream in(realPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string Read(const std::string& virtualPath) { return ReadReal(Real(virtualPath)); }

  static bool Exists(const std::string& virtualPath) { return std::filesystem::exists(Real(virtualPath)); }

  // Makes a folder and answers its virtual path.
  static std::string MakeFolder(const std::string& name)
  {
    std::filesystem::create_directory(Real(Path(name)));
    return Path(name);
  }

  std::string fFolder;  // the real root
};

#endif
