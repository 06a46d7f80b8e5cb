// Temporary files that a kill could leave behind. A file is written under a
// temporary name beside the one it replaces and renamed over it once whole;
// a program killed in between leaves the temporary file, which nothing else
// would ever remove. So each process notes the temporary files it makes in a
// list of its own before it makes them, and the next start of the same
// program removes those that its dead earlier runs left.
//
// The lists are files "<program>.<process id>" in the folder "in-flight" of
// the suite's temporary folder (/boot/var/tmp); a running process holds a
// lock on its own, so that another instance of the program never takes the
// files of one that still runs. A file is removed only when its name is the
// name of a temporary file ("<name>.XXXXXX", six letters and digits), it is a
// regular file and the user owns it.
#ifndef PLATFORM_TEMPORARY_FILES_H
#define PLATFORM_TEMPORARY_FILES_H

#include <string>

namespace platform_detail {

// Creates a new file beside the real path `target`, named "<target>.XXXXXX"
// with six random letters and digits and noted in this process's list first.
// Answers its descriptor (read and write, close-on-exec, readable by its
// owner only until the caller sets its mode) and sets *path; -1 with errno
// when it cannot be made (nothing is left then).
int CreateTemporary(const std::string& target, std::string* path);

// The temporary file at `path` was renamed into place or removed.
void TemporaryGone(const std::string& path);

// Whether a leaf name has the form of a temporary file's name: at least one
// byte, a dot and six letters and digits.
bool IsTemporaryName(const std::string& leaf);

// Removes the temporary files that earlier runs of this program (the same
// executable name) noted and did not live to remove, then their lists. Once
// per process: the application's start calls it, and so does the first
// CreateTemporary; later calls do nothing.
void RemoveStaleTemporaries();

// For tests: the same walk, every time it is called.
void RemoveStaleTemporariesNow();

}  // namespace platform_detail

#endif
