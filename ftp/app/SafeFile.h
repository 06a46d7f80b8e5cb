// Writing Drovi's files safely: the whole content goes to a temporary file in
// the same folder, every write is checked, the file is synced and then
// renamed over the old one, so a failed save leaves the old file whole.
// Files are created readable by their owner only, since they hold passwords.
#ifndef DROVI_SAFE_FILE_H
#define DROVI_SAFE_FILE_H

#include <string>

#include "SupportDefs.h"

namespace safe_file {

// Replaces the file at the virtual path with `bytes` (mode 0600). False when
// any step fails; the old file, if any, is then untouched, and errno tells
// why.
bool Replace(const std::string& virtualPath, const std::string& bytes);

// Reads the whole regular file at the virtual path; false when it cannot be
// read or is not a regular file (a pipe, a device, a folder). On failure
// `error` (when given) receives errno, ENOENT for a missing file, or EINVAL
// for a file that is not a regular file.
bool ReadAll(const std::string& virtualPath, std::string* bytes, int* error = nullptr);

// Why a file operation failed, for the user: the system's text for errno
// ("No space left on device"), or "it is not a regular file" for EINVAL.
std::string Reason(int error);

// Creates the virtual folder and its missing parents; the folder itself is
// kept private to its owner (0700).
bool MakePrivateFolder(const std::string& virtualFolder);

// The longest start of `text` of at most `limit` bytes that does not end
// inside a UTF-8 sequence.
size_t Utf8Cut(const char* text, size_t limit);

}  // namespace safe_file

#endif
