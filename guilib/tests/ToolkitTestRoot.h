// A fresh, empty virtual root in a temporary folder for the toolkit's tests,
// removed afterwards: ScratchRoot for fixtures of their own (those that also
// need a running application), ToolkitTestRoot as a fixture. Tests write the
// settings, catalog and icon files they need there.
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

// Makes a folder under $TMPDIR (when that is an absolute path) or /tmp and
// uses it as the virtual root for as long as it lives; its destructor goes
// back to the environment's root and removes the folder with all it holds.
class ScratchRoot {
public:
	explicit ScratchRoot(const char* prefix = "tessaline-root")
	{
		const char* tmp = getenv("TMPDIR");
		std::string path = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/"
			+ prefix + "-XXXXXX";
		if (mkdtemp(&path[0]) == nullptr) {
			ADD_FAILURE() << "cannot make the folder " << path;
			return;
		}
		fPath = path;
		PathMapping::SetRootForTesting(fPath.c_str());
	}

	~ScratchRoot()
	{
		if (fPath.empty())
			return;
		PathMapping::SetRootForTesting(nullptr);
		nftw(fPath.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
	}

	ScratchRoot(const ScratchRoot&) = delete;
	ScratchRoot& operator=(const ScratchRoot&) = delete;

	// Whether the folder was made and is the virtual root.
	bool IsValid() const { return !fPath.empty(); }

	// The real folder of the root.
	const std::string& Path() const { return fPath; }

	std::string Real(const std::string& virtualPath) const { return fPath + virtualPath; }

	// Makes the virtual folder and every folder above it.
	void MakeFolders(const std::string& virtualFolder) const
	{
		size_t start = 1;
		while (start <= virtualFolder.size()) {
			size_t end = virtualFolder.find('/', start);
			if (end == std::string::npos)
				end = virtualFolder.size();
			mkdir(Real(virtualFolder.substr(0, end)).c_str(), 0755);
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

private:
	static int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
	{
		remove(path);
		return 0;
	}

	std::string fPath;
};

// Test fixture of the toolkit's file readers: each test runs in a scratch
// root of its own.
class ToolkitTestRoot : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fScratch.IsValid()); }

	std::string Real(const std::string& virtualPath) const { return fScratch.Real(virtualPath); }

	void MakeFolders(const std::string& virtualFolder) const
	{
		fScratch.MakeFolders(virtualFolder);
	}

	void WriteFile(const std::string& virtualPath, const std::string& contents) const
	{
		fScratch.WriteFile(virtualPath, contents);
	}

	bool Exists(const std::string& virtualPath) const { return fScratch.Exists(virtualPath); }

	ScratchRoot fScratch;
};

#endif
