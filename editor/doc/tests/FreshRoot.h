// A fresh, empty virtual root for each test, removed afterwards, with helpers
// to read and write the real bytes of a file in it.
#ifndef VELLUMIX_DOC_TESTS_FRESH_ROOT_H
#define VELLUMIX_DOC_TESTS_FRESH_ROOT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PathMapping.h"

class FreshRoot {
public:
	FreshRoot()
	{
		const char* tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp != nullptr && tmp[0] == '/'
			? tmp : "/tmp") + "/vellumix-doc-XXXXXX";
		if (mkdtemp(&pattern[0]) != nullptr)
			fRoot = std::filesystem::canonical(pattern).string();
		// The home folder exists on every system the editor runs on.
		std::error_code ignored;
		std::filesystem::create_directories(fRoot + "/boot/home", ignored);
		PathMapping::SetRootForTesting(fRoot.c_str());
	}

	~FreshRoot()
	{
		PathMapping::SetRootForTesting(nullptr);
		std::error_code ignored;
		for (auto& entry : std::filesystem::recursive_directory_iterator(fRoot,
				ignored)) {
			std::filesystem::permissions(entry.path(),
				std::filesystem::perms::owner_all,
				std::filesystem::perm_options::add, ignored);
		}
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string Real(const std::string& virtualPath) const
	{
		return fRoot + virtualPath;
	}

	std::vector<uint8_t> ReadBytes(const std::string& virtualPath) const
	{
		std::ifstream in(Real(virtualPath), std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
			std::istreambuf_iterator<char>());
	}

	// The bytes of a real file, such as a golden file beside the tests.
	static std::vector<uint8_t> ReadRealBytes(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
			std::istreambuf_iterator<char>());
	}

	void WriteBytes(const std::string& virtualPath,
		const std::vector<uint8_t>& bytes) const
	{
		std::filesystem::create_directories(
			std::filesystem::path(Real(virtualPath)).parent_path());
		std::ofstream out(Real(virtualPath), std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
	}

private:
	std::string fRoot;
};

#endif
