// Helpers shared by the storage kit's classes.
#include "private/StoragePrivate.h"

#include <cerrno>

#include "PathMapping.h"
#include "StorageDefs.h"

namespace storage_detail {

// Takes a positive errno value, with 0 as success. Some errors share a status (EACCES and EPERM,
// EMFILE and ENFILE), so the errno cannot be recovered from the result, and an unlisted one
// becomes B_ERROR.
status_t StatusForErrno(int error) {
  switch (error) {
    case 0: return B_OK;
    case ENOENT: return B_ENTRY_NOT_FOUND;
    case EEXIST: return B_FILE_EXISTS;
    case EACCES:
    case EPERM: return B_PERMISSION_DENIED;
    case ENOTDIR: return B_NOT_A_DIRECTORY;
    case EISDIR: return B_IS_A_DIRECTORY;
    case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
    case ENAMETOOLONG: return B_NAME_TOO_LONG;
    case ENOSPC: return B_DEVICE_FULL;
    case EROFS: return B_READ_ONLY_DEVICE;
    case EMFILE:
    case ENFILE: return B_NO_MORE_FDS;
    case EXDEV: return B_CROSS_DEVICE_LINK;
    case ELOOP: return B_LINK_LIMIT;
    case ENOMEM: return B_NO_MEMORY;
    case EINVAL: return B_BAD_VALUE;
    case EBADF: return B_FILE_ERROR;
    case EIO: return B_IO_ERROR;
    case EBUSY: return B_BUSY;
    case EINTR: return B_INTERRUPTED;
    default: return B_ERROR;
  }
}

std::string JoinVirtual(const std::string& folder, const char* path) {
  if (path == nullptr || path[0] == '\0') return PathMapping::Normalize(folder);
  // An absolute path replaces the folder instead of being appended to it.
  if (path[0] == '/') return PathMapping::Normalize(path);
  return PathMapping::Normalize(folder + "/" + path);
}

// A path ending in a slash, "/" included, gives an empty leaf.
std::string LeafOf(const std::string& virtualPath) {
  size_t slash = virtualPath.rfind('/');
  if (slash == std::string::npos) return virtualPath;
  return virtualPath.substr(slash + 1);
}

// "/boot/home" gives "/boot" and "/boot" gives "/"; "/" itself or a path without a slash gives an
// empty string, which ends a climb.
std::string ParentOf(const std::string& virtualPath) {
  size_t slash = virtualPath.rfind('/');
  if (slash == std::string::npos || virtualPath == "/") return std::string();
  if (slash == 0) return "/";
  return virtualPath.substr(0, slash);
}

status_t CheckLengths(const std::string& virtualPath) {
  // The limit counts the terminator, so 1023 bytes pass and 1024 fail.
  if (virtualPath.size() >= B_PATH_NAME_LENGTH) return B_NAME_TOO_LONG;
  // The leaf's length, without a copy of it (every opening checks).
  size_t slash = virtualPath.rfind('/');
  // For "/boot/home" the size is 10 and the last slash at 5, so the leaf is 4 bytes.
  size_t leaf = slash == std::string::npos ? virtualPath.size() : virtualPath.size() - slash - 1;
  if (leaf >= B_FILE_NAME_LENGTH) return B_NAME_TOO_LONG;
  return B_OK;
}

}  // namespace storage_detail
