// Whole-file reads and path checks shared by the settings, catalog and icon
// readers of the toolkit.
#include "ToolkitFiles.h"

#include <cstring>

#include "Directory.h"
#include "File.h"
#include "StorageDefs.h"

namespace tessaline_detail {

// Loads files into strings under a size limit, vets names before they become one level of a path,
// and creates a folder below an existing parent.
const char* const kSettingsFolder = "/boot/home/config/settings";
const char* const kVandoralFolder = "/boot/home/config/settings/Vandoral";

bool ReadWholeFile(const std::string& path, std::string* contents, size_t limit)
{
	contents->clear();
	BFile file(path.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return false;
	off_t size = 0;
	// The sign is tested before the cast, which would turn a negative size into a huge one.
	if (file.GetSize(&size) != B_OK || size < 0 || uint64(size) > limit)
		return false;
	contents->resize(size_t(size));
	size_t done = 0;
	while (done < contents->size()) {
		ssize_t got = file.Read(&(*contents)[done], contents->size() - done);
		// On a read error the string keeps its full size with only part filled, so callers must
		// ignore it after false.
		if (got < 0)
			return false;
		if (got == 0)
			break;
		done += size_t(got);
	}
	// A file that shrank while being read keeps what was there.
	contents->resize(done);
	return true;
}

bool IsSafePathComponent(const char* name)
{
	if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0)
		return false;
	// This refuses ".." anywhere, so "a..b" fails as well.
	if (std::strstr(name, "..") != nullptr)
		return false;
	// Unsigned bytes keep UTF-8 names valid: as negative chars, bytes from 0x80 up would fall
	// below 0x20.
	for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name);
		*c != '\0'; c++) {
		if (*c == '/' || *c < 0x20 || *c == 0x7F)
			return false;
	}
	return true;
}

void EnsureFolder(const std::string& parent, const char* name)
{
	const std::string path = parent + "/" + name;
	BDirectory folder(path.c_str());
	if (folder.InitCheck() == B_OK)
		return;
	BDirectory above(parent.c_str());
	if (above.InitCheck() != B_OK)
		return;
	above.CreateDirectory(name, nullptr);
}

}  // namespace tessaline_detail
