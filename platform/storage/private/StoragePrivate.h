// Helpers shared by the storage kit's classes; not for programs.
#ifndef PLATFORM_STORAGE_PRIVATE_H
#define PLATFORM_STORAGE_PRIVATE_H

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace storage_detail {

// The status code for a C library errno value.
status_t StatusForErrno(int error);

// Joins a virtual folder and a relative path and normalises the result; an
// absolute `path` stands alone.
std::string JoinVirtual(const std::string& folder, const char* path);

// The leaf name and the parent folder of a normalised virtual path ("/" has
// an empty leaf and no parent).
std::string LeafOf(const std::string& virtualPath);
std::string ParentOf(const std::string& virtualPath);

// Checks the length limits: B_NAME_TOO_LONG for a leaf of 256 bytes or more
// or a path of 1024 bytes or more.
status_t CheckLengths(const std::string& virtualPath);

// The entries of the folder open on `fd` (the descriptor is taken over and
// closed) at `virtualPath`, as the suite lists them: "." and ".." left out,
// the attribute store's own folder left out at the top of the tree, and the
// folders the name space places there added, in name order. `placed` (when
// given) gets those placed names. False, with errno set, when the folder
// cannot be read.
bool ListFolderNames(int fd, const std::string& virtualPath, std::vector<std::string>* names,
                     std::vector<std::string>* placed);

}  // namespace storage_detail

#endif
