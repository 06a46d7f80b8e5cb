// Test fixture of the toolkit's file readers: each test gets a fresh, empty
// virtual root in a temporary folder, removed afterwards, and writes the
// settings, catalog and icon files it needs there.
#ifndef TESSALINE_TESTS_TOOLKIT_TEST_ROOT_H
#define TESSALINE_TESTS_TOOLKIT_TEST_ROOT_H

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PathMapping.h"

class ToolkitTestRoot : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char* tmp = getenv("TMPDIR");
		fRealRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp")
			+ "/tessaline-root-XXXXXX";
		ASSERT_NE(mkdtemp(&fRealRoot[0]), nullptr);
		PathMapping::SetRootForTesting(fRealRoot.c_str());
	}

	void TearDown() override
	{
		PathMapping::SetRootForTesting(nullptr);
		nftw(fRealRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
	}

	std::string Real(const std::string& virtualPath) const
	{
		return fRealRoot + virtualPath;
	}

	// Makes the virtual folder and every folder above it.
	void MakeFolders(const std::string& virtualFolder) const
	{
		std::string path = fRealRoot;
		size_t start = 1;
		while (start <= virtualFolder.size()) {
			size_t end = virtualFolder.find('/', start);
			if (end == std::string::npos)
				end = virtualFolder.size();
			path = fRealRoot + virtualFolder.substr(0, end);
			mkdir(path.c_str(), 0755);
			start = end + 1;
		}
	}

	// Writes a file at a virtual path, making its folders.
	void WriteFile(const std::string& virtualPath, const std::string& contents) const
	{
		MakeFolders(virtualPath.substr(0, virtualPath.rfind('/')));
		FILE* file = fopen(Real(virtualPath).c_str(), "wb");
		ASSERT_NE(file, nullptr) << virtualPath;
		fwrite(contents.data(), 1, contents.size(), file);
		fclose(file);
	}

	bool Exists(const std::string& virtualPath) const
	{
		struct stat st;
		return stat(Real(virtualPath).c_str(), &st) == 0;
	}

	std::string fRealRoot;

private:
	static int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
	{
		remove(path);
		return 0;
	}
};

#endif
