// BNode over file descriptors of the real files behind virtual paths; the
// attributes live on the nodes, through the attribute store.
#include "Node.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Directory.h"
#include "Entry.h"
#include "PathMapping.h"
#include "StorageDefs.h"
#include "private/AttributeStore.h"
#include "private/FileAttributes.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

// Keeps one descriptor on a real file and serves stat, sync, time and attribute calls through it.
// Each SetTo overload reduces its argument to a virtual path and ends in OpenNode, which drops the
// old node before opening the new one. Attribute calls first check fStatus, then have GetHandle
// describe the node to the attribute store, which does the reading and writing. The identity that
// GetHandle needs is found once and cached until CloseNode, so descriptors and cache must be reset
// together.
BNode::BNode() : fFd(-1), fStatus(B_NO_INIT) {}

BNode::BNode(const entry_ref* ref) : fFd(-1), fStatus(B_NO_INIT) { SetTo(ref); }

BNode::BNode(const BEntry* entry) : fFd(-1), fStatus(B_NO_INIT) { SetTo(entry); }

BNode::BNode(const char* path) : fFd(-1), fStatus(B_NO_INIT) { SetTo(path); }

BNode::BNode(const BDirectory* dir, const char* path) : fFd(-1), fStatus(B_NO_INIT) {
  SetTo(dir, path);
}

// The members are set before the assignment because operator= begins with Unset, which closes
// whatever descriptor fFd holds.
BNode::BNode(const BNode& node) : BStatable(), fFd(-1), fStatus(B_NO_INIT) { *this = node; }

BNode::~BNode() { CloseNode(); }

BNode& BNode::operator=(const BNode& node) {
  // Without this test, Unset would close the very descriptor that is about to be duplicated.
  if (this == &node) return *this;
  Unset();
  if (node.fStatus == B_OK) {
    // The duplicate can be closed independently of the source but shares its file offset. The
    // cached identity, the attribute descriptor and fUntyped are not copied: the copy finds its
    // identity anew at its first attribute call.
    fFd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
    if (fFd < 0) {
      fStatus = StatusForErrno(errno);
    } else {
      fPath = node.fPath;
      fPathOnly = node.fPathOnly;
      fStatus = B_OK;
    }
  }
  return *this;
}

status_t BNode::InitCheck() const { return fStatus; }

status_t BNode::GetStat(struct stat* st) const {
  if (fStatus != B_OK) return B_NO_INIT;
  if (st == nullptr) return B_BAD_VALUE;
  if (fstat(fFd, st) != 0) return StatusForErrno(errno);
  return B_OK;
}

// Since Unset runs first, a failed open leaves the node closed with the error in fStatus, and
// virtualPath must not be a reference to this node's own fPath, which Unset clears.
status_t BNode::OpenNode(const std::string& virtualPath, int openFlags, mode_t createMode) {
  Unset();
  status_t status = CheckLengths(virtualPath);
  if (status != B_OK) return fStatus = status;
  std::string real = PathMapping::ToReal(virtualPath);
  const bool mayCreate = (openFlags & O_CREAT) != 0;
  if (mayCreate && (openFlags & O_EXCL) == 0 && (openFlags & O_ACCMODE) != O_RDONLY) {
    // Made here, or opened as it is: a file this open makes is known to
    // have no attributes, which spares its first type a call. Should the
    // file come and go between the tries, it is opened as open(2) would.
    // (Only for writing: open(2) refuses a folder then, with or without
    // O_CREAT.)
    for (int tries = 0; tries < 3 && fFd < 0; tries++) {
      // With O_EXCL, success proves that this call made the file, the only case in this branch
      // that sets fUntyped.
      fFd = open(real.c_str(), openFlags | O_EXCL | O_CLOEXEC, createMode);
      if (fFd >= 0) {
        fUntyped = true;
        break;
      }
      if (errno != EEXIST) break;
      // O_CREAT is taken out so that a file that has vanished shows up as ENOENT and leads to
      // another try, instead of being created without this code knowing it.
      fFd = open(real.c_str(), (openFlags & ~O_CREAT) | O_CLOEXEC);
      if (fFd < 0 && errno != ENOENT) break;
    }
    // A link to a missing target gets here: O_EXCL answers EEXIST for the link and the plain open
    // ENOENT for its target, three times over. The last open then creates the target, and fUntyped
    // stays false because nothing proves who made the file.
    if (fFd < 0 && (errno == EEXIST || errno == ENOENT))
      fFd = open(real.c_str(), openFlags | O_CLOEXEC, createMode);
  } else {
    fFd = open(real.c_str(), openFlags | O_CLOEXEC, createMode);
    fUntyped = fFd >= 0 && mayCreate;
  }
  if (fFd < 0) return fStatus = StatusForErrno(errno);
  fPath = virtualPath;
  fPathOnly = (openFlags & O_PATH) != 0;
  return fStatus = B_OK;
}

// The cached identity goes with the descriptors; a kept fInode would make the next node's
// attribute calls use the old node's identity. fPath, fStatus and the name list are left to Unset.
void BNode::CloseNode() {
  if (fFd >= 0) close(fFd);
  if (fAttrFd >= 0) close(fAttrFd);
  fFd = -1;
  fAttrFd = -1;
  fPathOnly = false;
  fUntyped = false;
  fDevice = -1;
  fInode = -1;
  fBirth = 0;
}

// Needs an open fFd, which the attribute calls ensure by testing fStatus first.
status_t BNode::GetIdentity(NodeIdentity* identity) const {
  if (fInode < 0) {
    status_t status = IdentityOfFd(fFd, identity);
    if (status != B_OK) return status;
    fDevice = identity->device;
    fInode = identity->inode;
    fBirth = identity->birth;
    if (fPathOnly) {
      // Files and folders only: opening anything else for reading may do
      // something (a pipe waits, a device acts), and they have no
      // attributes of their own anyway.
      struct stat st;
      char link[64];
      // Opening through the /proc link reaches the node itself, even when it has been renamed or
      // replaced at its path since. A failure here is not reported: fAttrFd stays -1 and GetHandle
      // uses the /proc path instead.
      snprintf(link, sizeof(link), "/proc/self/fd/%d", fFd);
      if (fstat(fFd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        fAttrFd = open(link, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    return B_OK;
  }
  identity->device = fDevice;
  identity->inode = fInode;
  identity->birth = fBirth;
  return B_OK;
}

// The handle only borrows: it points at fPath and perhaps at procPath, so both must outlive it,
// which is why callers declare the buffer beside the handle. The readable fAttrFd is preferred,
// then the /proc path for an O_PATH node, and otherwise fFd itself.
status_t BNode::GetHandle(NodeHandle* handle, char* procPath) const {
  status_t status = GetIdentity(&handle->identity);
  if (status != B_OK) return status;
  handle->virtualPath = &fPath;
  handle->untyped = fUntyped;
  if (fAttrFd >= 0) {
    handle->fd = fAttrFd;
  } else if (fPathOnly) {
    snprintf(procPath, 64, "/proc/self/fd/%d", fFd);
    handle->realPath = procPath;
  } else {
    handle->fd = fFd;
  }
  return B_OK;
}

status_t BNode::SetTo(const entry_ref* ref) {
  BEntry entry(ref);
  return SetTo(&entry);
}

status_t BNode::SetTo(const BEntry* entry) {
  Unset();
  if (entry == nullptr || entry->InitCheck() != B_OK) return fStatus = B_BAD_VALUE;
  return OpenNode(entry->VirtualPath(), O_PATH);
}

status_t BNode::SetTo(const char* path) {
  Unset();
  if (path == nullptr || path[0] == '\0') return fStatus = B_BAD_VALUE;
  return OpenNode(PathMapping::Normalize(path), O_PATH);
}

status_t BNode::SetTo(const BDirectory* dir, const char* path) {
  Unset();
  if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) return fStatus = B_BAD_VALUE;
  return OpenNode(JoinVirtual(dir->VirtualPath(), path), O_PATH);
}

void BNode::Unset() {
  CloseNode();
  fPath.clear();
  fStatus = B_NO_INIT;
  // Drops the names listed for the old node. Its B_FILE_ERROR result is expected here, as fStatus
  // has just been reset.
  RewindAttrs();
}

status_t BNode::Sync() {
  if (fStatus != B_OK) return B_NO_INIT;
  // fsync gives EBADF for an O_PATH descriptor and EINVAL for files that cannot be synchronized;
  // neither counts as an error here.
  if (fsync(fFd) != 0 && errno != EBADF && errno != EINVAL) return StatusForErrno(errno);
  return B_OK;
}

// Two closed nodes are equal, and a closed one never equals an open one. Open nodes are compared
// by node_ref rather than by path, and a failure to get either reference gives false.
bool BNode::operator==(const BNode& node) const {
  if (fStatus != B_OK && node.fStatus != B_OK) return true;
  if (fStatus != B_OK || node.fStatus != B_OK) return false;
  node_ref a, b;
  return GetNodeRef(&a) == B_OK && node.GetNodeRef(&b) == B_OK && a == b;
}

status_t BNode::SetTimes(const struct timespec times[2]) {
  if (fStatus != B_OK) return B_NO_INIT;
  // The descriptor may be an O_PATH one, which futimens() refuses; its
  // /proc link names the node itself, wherever it has moved.
  char link[64];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fFd);
  if (utimensat(AT_FDCWD, link, times, 0) != 0) return StatusForErrno(errno);
  return B_OK;
}

// Fetches the whole value from the store and copies out the part asked for; the type argument is
// ignored.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
                        size_t length) const {
  if (fStatus != B_OK) return B_FILE_ERROR;
  if ((buffer == nullptr && length > 0) || offset < 0) return B_BAD_VALUE;
  NodeHandle handle;
  char procPath[64];
  status_t status = GetHandle(&handle, procPath);
  if (status != B_OK) return status;
  AttributeValue value;
  status = attribute_store::Read(handle, name, &value);
  if (status != B_OK) return status;
  // Must come before the subtraction below, which would wrap for an offset past the end. With a
  // value of 10 bytes, offset 8 and length 5 give min(5, 2) = 2 bytes, and offset 10 gives 0.
  if (static_cast<uint64>(offset) >= value.data.size()) return 0;
  size_t count = std::min(length, value.data.size() - static_cast<size_t>(offset));
  if (count > 0) memcpy(buffer, value.data.data() + offset, count);
  return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length) {
  if (fStatus != B_OK) return B_FILE_ERROR;
  NodeHandle handle;
  char procPath[64];
  status_t status = GetHandle(&handle, procPath);
  if (status != B_OK) return status;
  status = attribute_store::Write(handle, name, type, offset, buffer, length);
  // Typed now (or maybe, should the write have failed halfway); a node
  // typed before has nothing to learn from the name.
  if (fUntyped && name != nullptr && strcmp(name, file_attributes::kTypeName) == 0) fUntyped = false;
  if (status != B_OK) return status;
  return static_cast<ssize_t>(length);
}

status_t BNode::RemoveAttr(const char* name) {
  if (fStatus != B_OK) return B_FILE_ERROR;
  NodeHandle handle;
  char procPath[64];
  status_t status = GetHandle(&handle, procPath);
  if (status != B_OK) return status;
  return attribute_store::Remove(handle, name);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const {
  if (fStatus != B_OK) return B_FILE_ERROR;
  if (info == nullptr) return B_BAD_VALUE;
  NodeHandle handle;
  char procPath[64];
  status_t status = GetHandle(&handle, procPath);
  if (status != B_OK) return status;
  AttributeValue value;
  status = attribute_store::Read(handle, name, &value);
  if (status != B_OK) return status;
  info->type = value.type;
  info->size = static_cast<off_t>(value.data.size());
  return B_OK;
}

status_t BNode::ReadAttrs(std::vector<Attribute>* attributes) const {
  if (attributes == nullptr) return B_BAD_VALUE;
  // Emptied before the status checks, so a failed call leaves no attributes of an earlier node in
  // the caller's list.
  attributes->clear();
  if (fStatus != B_OK) return B_FILE_ERROR;
  NodeHandle handle;
  char procPath[64];
  status_t status = GetHandle(&handle, procPath);
  if (status != B_OK) return status;
  std::vector<std::pair<std::string, AttributeValue>> values;
  status = attribute_store::ReadAll(handle, &values);
  if (status != B_OK) return status;
  for (auto& value : values) {
    Attribute attribute;
    attribute.name = std::move(value.first);
    attribute.type = value.second.type;
    attribute.value = std::move(value.second.data);
    attributes->push_back(std::move(attribute));
  }
  return B_OK;
}

status_t BNode::RewindAttrs() {
  fAttrNames.clear();
  fNextAttr = 0;
  fAttrsListed = false;
  return fStatus == B_OK ? B_OK : B_FILE_ERROR;
}

// Walks a list taken at the first call, so names added or removed later do not show until
// RewindAttrs. Past the end, each further call gives B_ENTRY_NOT_FOUND again.
status_t BNode::GetNextAttrName(char* buffer) {
  if (buffer == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_FILE_ERROR;
  if (!fAttrsListed) {
    NodeHandle handle;
    char procPath[64];
    status_t status = GetHandle(&handle, procPath);
    if (status == B_OK) status = attribute_store::ListNames(handle, &fAttrNames);
    if (status != B_OK) return status;
    fNextAttr = 0;
    // Set only after a successful listing, so a failed one is tried again at the next call.
    fAttrsListed = true;
  }
  if (fNextAttr >= fAttrNames.size()) return B_ENTRY_NOT_FOUND;
  const std::string& next = fAttrNames[fNextAttr++];
  // Names are at most B_ATTR_NAME_LENGTH bytes; the store refuses longer ones.
  size_t size = std::min(next.size(), static_cast<size_t>(B_ATTR_NAME_LENGTH));
  memcpy(buffer, next.data(), size);
  buffer[size] = '\0';
  return B_OK;
}
