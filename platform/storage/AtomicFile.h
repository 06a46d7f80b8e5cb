// Replacing a file's contents so that a crash or a full disk never leaves it
// short or empty.
#ifndef PLATFORM_ATOMIC_FILE_H
#define PLATFORM_ATOMIC_FILE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform_detail {

// Replaces the file at a real path by `size` bytes of `data`: they go to a
// temporary file in the same folder (with permissions `mode`), which is
// flushed to disk and then renamed over the old file; the folder is flushed
// too, so that the rename itself survives a crash. On failure the old file is
// left as it was, no temporary file stays behind, the result is false and
// errno tells why. A temporary file that a kill leaves is removed at the
// program's next start (TemporaryFiles.h).
bool ReplaceFileContents(const std::string& realPath, const void* data, size_t size,
                         mode_t mode);

}  // namespace platform_detail

#endif
