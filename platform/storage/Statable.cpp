// The stat-based questions of nodes and entries.
#include "Statable.h"

#include <fcntl.h>

// Answers each question about a node from one call to GetStat, which the derived class supplies;
// no result is kept here between calls. The yes/no questions turn a failed GetStat into false,
// while the getters reject a null pointer, pass the failure status on and write their result only
// on success. Setting the time goes through the virtual SetTimes, which refuses unless a derived
// class overrides it.
BStatable::~BStatable() = default;

bool BStatable::IsFile() const {
  struct stat st;
  return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const {
  struct stat st;
  return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

// Can be true only when the derived GetStat describes the link itself, as lstat does, not its
// target.
bool BStatable::IsSymLink() const {
  struct stat st;
  return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BStatable::GetNodeRef(node_ref* ref) const {
  if (ref == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t status = GetStat(&st);
  if (status != B_OK) return status;
  ref->device = st.st_dev;
  ref->node = st.st_ino;
  return B_OK;
}

status_t BStatable::GetSize(off_t* size) const {
  if (size == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t status = GetStat(&st);
  if (status != B_OK) return status;
  *size = st.st_size;
  return B_OK;
}

status_t BStatable::GetModificationTime(time_t* mtime) const {
  if (mtime == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t status = GetStat(&st);
  if (status != B_OK) return status;
  *mtime = st.st_mtime;
  return B_OK;
}

// Linux keeps no creation time in struct stat; the change time stands in.
status_t BStatable::GetCreationTime(time_t* ctime) const {
  if (ctime == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t status = GetStat(&st);
  if (status != B_OK) return status;
  *ctime = st.st_ctime;
  return B_OK;
}

status_t BStatable::GetPermissions(mode_t* permissions) const {
  if (permissions == nullptr) return B_BAD_VALUE;
  struct stat st;
  status_t status = GetStat(&st);
  if (status != B_OK) return status;
  *permissions = st.st_mode & ~S_IFMT;
  return B_OK;
}

status_t BStatable::SetModificationTime(time_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT in tv_nsec is what keeps the access time; utimensat then ignores tv_sec.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = mtime;
  times[1].tv_nsec = 0;
  return SetTimes(times);
}

status_t BStatable::SetTimes(const struct timespec*) { return B_UNSUPPORTED; }
