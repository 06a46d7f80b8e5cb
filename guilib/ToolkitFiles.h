// Helpers of the toolkit for the files it reads from the user's settings
// folder: whole-file reads through the storage kit and the check that a
// settings value is fit to become one folder name of a path.
#ifndef TESSALINE_TOOLKIT_FILES_H
#define TESSALINE_TOOLKIT_FILES_H

#include <string>

namespace tessaline_detail {

// The folder every settings file of the toolkit lives in.
extern const char* const kSettingsFolder;   // "/boot/home/config/settings"
extern const char* const kVandoralFolder;   // kSettingsFolder + "/Vandoral"

// Reads the whole file at a virtual path; false when it cannot be opened or
// read. A file larger than `limit` bytes is refused rather than loaded.
bool ReadWholeFile(const std::string& path, std::string* contents,
	size_t limit = size_t(64) << 20);

// True for a name that stays one folder level when put in a path: not
// empty, not "." or "..", and without "/", ".." or control characters.
bool IsSafePathComponent(const char* name);

// Opens the folder `parent`/`name`, creating it when it is missing and the
// parent opens. Failures are ignored: callers cope with a missing folder.
void EnsureFolder(const std::string& parent, const char* name);

}  // namespace tessaline_detail

#endif
