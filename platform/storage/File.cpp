// BFile over a file descriptor of the real file behind a virtual path.
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Directory.h"
#include "Entry.h"
#include "PathMapping.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

// Opens the real file behind a virtual path and passes reads, writes and seeks to its descriptor.
// The SetTo overloads check their arguments and build a virtual path for OpenFile, which turns the
// mode into open flags, refuses folders and records the mode once all has succeeded. The transfer
// methods test the status first, then the recorded mode, then their arguments, and turn a failed
// system call into a status code. Read and Write share the descriptor's position with Seek, while
// ReadAt and WriteAt leave it alone.
BFile::BFile() : fMode(0) {}

BFile::BFile(const entry_ref* ref, uint32 openMode) : fMode(0) { SetTo(ref, openMode); }

BFile::BFile(const BEntry* entry, uint32 openMode) : fMode(0) { SetTo(entry, openMode); }

BFile::BFile(const char* path, uint32 openMode) : fMode(0) { SetTo(path, openMode); }

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : fMode(0) {
  SetTo(dir, path, openMode);
}

BFile::~BFile() = default;

status_t BFile::OpenFile(const std::string& virtualPath, uint32 openMode) {
  Unset();
  fMode = 0;
  int flags = static_cast<int>(openMode & O_ACCMODE);
  // The access modes are 0, 1 and 2 on Linux, so both bits set (3) is none of them.
  if (flags == O_ACCMODE) return fStatus = B_BAD_VALUE;
  if (openMode & B_CREATE_FILE) flags |= O_CREAT;
  // O_EXCL has a defined meaning only together with O_CREAT, so failing on an existing file
  // implies creating.
  if (openMode & B_FAIL_IF_EXISTS) flags |= O_CREAT | O_EXCL;
  if (openMode & B_ERASE_FILE) flags |= O_TRUNC;
  // B_OPEN_AT_END moves the start position only; O_APPEND would also force
  // every WriteAt to the end.
  status_t status = OpenNode(virtualPath, flags, 0644);
  if (status != B_OK) return status;
  // open(2) refuses a folder for writing or creating (EISDIR) itself; only
  // one opened for reading alone needs a look.
  struct stat st;
  // Keeping O_CREAT in the mask limits the check to plain reading: B_READ_ONLY with B_CREATE_FILE
  // leaves that bit set and skips the fstat.
  if ((flags & (O_ACCMODE | O_CREAT)) == O_RDONLY &&
      (fstat(fFd, &st) != 0 || S_ISDIR(st.st_mode))) {
    Unset();
    // Set after Unset so that the reason for the refusal is what remains in the status.
    return fStatus = B_IS_A_DIRECTORY;
  }
  if ((openMode & B_OPEN_AT_END) && lseek(fFd, 0, SEEK_END) < 0) {
    // errno is read before Unset, whose own calls could change it.
    status = StatusForErrno(errno);
    Unset();
    return fStatus = status;
  }
  fMode = openMode;
  return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode) {
  // open(2) itself tells a missing folder or one that is not a folder.
  if (ref == nullptr || ref->name == nullptr || ref->folder.empty()) {
    // A bad argument also gives up the file opened before, so the object never goes on serving the
    // old one after a failed SetTo.
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return OpenFile(JoinVirtual(ref->folder, ref->name), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode) {
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return OpenFile(entry->VirtualPath(), openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode) {
  if (path == nullptr || path[0] == '\0') {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return OpenFile(PathMapping::Normalize(path), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode) {
  // The folder must be initialised even when the path is absolute, unlike in BEntry::SetTo.
  if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return OpenFile(JoinVirtual(dir->VirtualPath(), path), openMode);
}

bool BFile::IsReadable() const {
  if (fStatus != B_OK) return false;
  uint32 access = fMode & O_ACCMODE;
  // The access part is a number, not a set of flags (reading alone is 0), so it is compared whole
  // instead of tested by bit.
  return access == B_READ_ONLY || access == B_READ_WRITE;
}

bool BFile::IsWritable() const {
  if (fStatus != B_OK) return false;
  uint32 access = fMode & O_ACCMODE;
  return access == B_WRITE_ONLY || access == B_READ_WRITE;
}

// Moves the position by the number of bytes read, which may be fewer than asked for; 0 means the
// end of the file.
ssize_t BFile::Read(void* buffer, size_t size) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (!IsReadable()) return B_PERMISSION_DENIED;
  // A null buffer is accepted when no bytes are asked for.
  if (buffer == nullptr && size > 0) return B_BAD_VALUE;
  ssize_t result = read(fFd, buffer, size);
  return result < 0 ? StatusForErrno(errno) : result;
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (!IsReadable()) return B_PERMISSION_DENIED;
  if (position < 0 || (buffer == nullptr && size > 0)) return B_BAD_VALUE;
  ssize_t result = pread(fFd, buffer, size, position);
  return result < 0 ? StatusForErrno(errno) : result;
}

ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (!IsWritable()) return B_PERMISSION_DENIED;
  if (buffer == nullptr && size > 0) return B_BAD_VALUE;
  // May take fewer bytes than offered, so a caller has to compare the result with size.
  ssize_t result = write(fFd, buffer, size);
  return result < 0 ? StatusForErrno(errno) : result;
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (!IsWritable()) return B_PERMISSION_DENIED;
  if (position < 0 || (buffer == nullptr && size > 0)) return B_BAD_VALUE;
  ssize_t result = pwrite(fFd, buffer, size, position);
  return result < 0 ? StatusForErrno(errno) : result;
}

off_t BFile::Seek(off_t position, uint32 seekMode) {
  if (fStatus != B_OK) return B_FILE_ERROR;
  // The mode goes to lseek unchanged. A position past the end is allowed, and a later write there
  // leaves a gap that reads as zeros.
  off_t result = lseek(fFd, position, static_cast<int>(seekMode));
  return result < 0 ? StatusForErrno(errno) : result;
}

off_t BFile::Position() const {
  if (fStatus != B_OK) return B_FILE_ERROR;
  // A move by 0 from the current place returns the position without changing it.
  off_t result = lseek(fFd, 0, SEEK_CUR);
  return result < 0 ? StatusForErrno(errno) : result;
}

status_t BFile::SetSize(off_t size) {
  if (fStatus != B_OK) return B_FILE_ERROR;
  if (size < 0) return B_BAD_VALUE;
  if (!IsWritable()) return B_PERMISSION_DENIED;
  // Growing the file fills it with zeros. The position stays where it was: at 100, cutting the
  // file to 10 bytes leaves it at 100.
  if (ftruncate(fFd, size) != 0) return StatusForErrno(errno);
  return B_OK;
}

// The class name is needed: an unqualified call would call this method again without end.
status_t BFile::GetSize(off_t* size) const { return BStatable::GetSize(size); }

status_t BFile::StartWriting(off_t position, off_t size) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (position < 0 || size < 0) return B_BAD_VALUE;
  // Only queues the dirty pages of the range for writing; the metadata and
  // the pages' arrival on the disk are Sync's.
  if (sync_file_range(fFd, position, size, SYNC_FILE_RANGE_WRITE) != 0 && errno != ESPIPE &&
      errno != EINVAL && errno != ENOSYS)
    return StatusForErrno(errno);
  // Also reached after ESPIPE, EINVAL and ENOSYS, so B_OK does not prove that any writing has
  // started.
  return B_OK;
}
