// BNode over file descriptors of the real files behind virtual paths.
#include "Node.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Directory.h"
#include "Entry.h"
#include "PathMapping.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

BNode::BNode() : fFd(-1), fStatus(B_NO_INIT) {}

BNode::BNode(const entry_ref* ref) : fFd(-1), fStatus(B_NO_INIT) { SetTo(ref); }

BNode::BNode(const BEntry* entry) : fFd(-1), fStatus(B_NO_INIT) { SetTo(entry); }

BNode::BNode(const char* path) : fFd(-1), fStatus(B_NO_INIT) { SetTo(path); }

BNode::BNode(const BDirectory* dir, const char* path) : fFd(-1), fStatus(B_NO_INIT) {
  SetTo(dir, path);
}

BNode::BNode(const BNode& node) : BStatable(), fFd(-1), fStatus(B_NO_INIT) { *this = node; }

BNode::~BNode() { CloseNode(); }

BNode& BNode::operator=(const BNode& node) {
  if (this == &node) return *this;
  Unset();
  if (node.fStatus == B_OK) {
    fFd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
    if (fFd < 0) {
      fStatus = StatusForErrno(errno);
    } else {
      fPath = node.fPath;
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

status_t BNode::OpenNode(const std::string& virtualPath, int openFlags, mode_t createMode) {
  Unset();
  status_t status = CheckLengths(virtualPath);
  if (status != B_OK) return fStatus = status;
  std::string real = PathMapping::ToReal(virtualPath);
  fFd = open(real.c_str(), openFlags | O_CLOEXEC, createMode);
  if (fFd < 0) return fStatus = StatusForErrno(errno);
  fPath = virtualPath;
  return fStatus = B_OK;
}

void BNode::CloseNode() {
  if (fFd >= 0) close(fFd);
  fFd = -1;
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
}

status_t BNode::Sync() {
  if (fStatus != B_OK) return B_NO_INIT;
  if (fsync(fFd) != 0 && errno != EBADF && errno != EINVAL) return StatusForErrno(errno);
  return B_OK;
}

bool BNode::operator==(const BNode& node) const {
  if (fStatus != B_OK && node.fStatus != B_OK) return true;
  if (fStatus != B_OK || node.fStatus != B_OK) return false;
  node_ref a, b;
  return GetNodeRef(&a) == B_OK && node.GetNodeRef(&b) == B_OK && a == b;
}
