// Atomic replacement of a file's contents: temporary file, checked writes,
// fsync, rename.
#include "AtomicFile.h"
#include "TemporaryFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform_detail {

namespace {

// Writes all of `size` bytes, going on after short writes. A write that
// takes nothing at all would never end the loop: it counts as a full disk.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& realPath, const void* data, size_t size,
                         mode_t mode) {
  const size_t slash = realPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : realPath.substr(0, slash);
  // The temporary file is noted in the process's list of files in flight,
  // so that the program's next start removes it after a kill.
  std::string temporary;
  int fd = CreateTemporary(realPath, &temporary);
  if (fd < 0) return false;
  bool done = fchmod(fd, mode) == 0 &&
              WriteAll(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
  int error = done ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), realPath.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  TemporaryGone(temporary);
  if (error != 0) {
    errno = error;
    return false;
  }
  int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
  return true;
}

}  // namespace platform_detail
