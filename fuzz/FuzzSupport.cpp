/*
 * Makes one temporary folder per process and deletes it at exit. Virtual paths become real ones by
 * putting gRoot in front. fuzz_use_private_root has to run first, since with gRoot still empty a
 * virtual path would name the real folder.
 */
#include "FuzzSupport.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "PathMapping.h"

namespace {

std::string gRoot;

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
	remove(path);
	return 0;
}

int RemoveInside(const char* path, const struct stat*, int, struct FTW* walk)
{
	// Level 0 is the starting folder itself, which stays.
	if (walk->level > 0)
		remove(path);
	return 0;
}

void RemoveRoot()
{
	// FTW_DEPTH visits contents before their folder, as remove needs an empty one; FTW_PHYS keeps
	// the walk from following links.
	if (!gRoot.empty())
		nftw(gRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

void MakeFolders(const std::string& realFolder)
{
	// For "/tmp/a/b" this makes /tmp, /tmp/a, then the whole path when no slash is left. Folders
	// that exist already just make mkdir fail, which is ignored.
	for (size_t slash = realFolder.find('/', 1); ; slash = realFolder.find('/', slash + 1)) {
		mkdir(realFolder.substr(0, slash).c_str(), 0755);
		if (slash == std::string::npos)
			break;
	}
}

}  // namespace

void fuzz_use_private_root()
{
	if (!gRoot.empty())
		return;
	const char* tmp = getenv("TMPDIR");
	std::string path = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp")
		+ "/suite-fuzz-XXXXXX";
	if (mkdtemp(&path[0]) == nullptr) {
		perror("mkdtemp");
		abort();
	}
	gRoot = path;
	// The root also serves as the home folder, so that nothing reaches the
	// real one.
	setenv("VANDORAL_ROOT", gRoot.c_str(), 1);
	PathMapping::SetRootForTesting(gRoot.c_str());
	atexit(RemoveRoot);
}

const std::string& fuzz_root()
{
	return gRoot;
}

bool fuzz_write_file(const std::string& virtualPath, const uint8_t* data, size_t size)
{
	std::string real = gRoot + virtualPath;
	MakeFolders(real.substr(0, real.rfind('/')));
	FILE* file = fopen(real.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool whole = size == 0 || fwrite(data, 1, size, file) == size;
	// fclose writes out buffered bytes, so its failure counts too.
	return fclose(file) == 0 && whole;
}

void fuzz_empty_folder(const std::string& virtualFolder)
{
	std::string real = gRoot + virtualFolder;
	MakeFolders(real);
	nftw(real.c_str(), RemoveInside, 16, FTW_DEPTH | FTW_PHYS);
}
