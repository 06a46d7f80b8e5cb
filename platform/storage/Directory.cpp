// BDirectory over the real folder behind a virtual path.
#include "Directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Entry.h"
#include "File.h"
#include "PathMapping.h"
#include "private/AttributeStore.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

BDirectory::BDirectory() = default;

// The copy opens the same folder but not the same position: the assignment resets the listing, so
// iteration over the copy starts at the first name.
BDirectory::BDirectory(const BDirectory& dir) : BNode(), BEntryList() { *this = dir; }

BDirectory::BDirectory(const entry_ref* ref) { SetTo(ref); }

BDirectory::BDirectory(const BEntry* entry) { SetTo(entry); }

BDirectory::BDirectory(const char* path) { SetTo(path); }

BDirectory::BDirectory(const BDirectory* dir, const char* path) { SetTo(dir, path); }

BDirectory::~BDirectory() = default;

BDirectory& BDirectory::operator=(const BDirectory& dir) {
  // Self-assignment returns before the reset, so it also keeps the place in the listing.
  if (this == &dir) return *this;
  BNode::operator=(dir);
  fNames.clear();
  fNext = 0;
  fListed = false;
  return *this;
}

// The SetTo() forms end here once their arguments are accepted. The old listing is dropped before
// the open, so names of the former folder are not handed out whatever the outcome.
status_t BDirectory::OpenFolder(const std::string& virtualPath) {
  fNames.clear();
  fNext = 0;
  fListed = false;
  status_t status = OpenNode(virtualPath, O_RDONLY | O_DIRECTORY);
  if (status == B_NOT_A_DIRECTORY || status == B_IS_A_DIRECTORY) fStatus = B_NOT_A_DIRECTORY;
  return fStatus;
}

status_t BDirectory::SetTo(const entry_ref* ref) {
  // The link is followed, so a ref to a symbolic link opens the folder it points to.
  BEntry entry(ref, true);
  if (entry.InitCheck() != B_OK) {
    Unset();
    // The status is stored after Unset(), so that the reason for the failure is what remains in
    // fStatus.
    return fStatus = entry.InitCheck();
  }
  return SetTo(&entry);
}

status_t BDirectory::SetTo(const BEntry* entry) {
  if (entry == nullptr || entry->InitCheck() != B_OK) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return OpenFolder(entry->VirtualPath());
}

status_t BDirectory::SetTo(const char* path) {
  if (path == nullptr || path[0] == '\0') {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  return OpenFolder(PathMapping::Normalize(path));
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path) {
  if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
    Unset();
    return fStatus = B_BAD_VALUE;
  }
  // The joined path is built before OpenFolder() changes anything, so `dir` may be this same
  // object, as when stepping down into a sub-folder.
  return OpenFolder(JoinVirtual(dir->VirtualPath(), path));
}

status_t BDirectory::GetEntry(BEntry* entry) const {
  if (entry == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  return entry->SetTo(fPath.c_str());
}

bool BDirectory::IsRootDirectory() const { return fStatus == B_OK && fPath == "/"; }

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const {
  if (path == nullptr || entry == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  status_t status = entry->SetTo(JoinVirtual(fPath, path).c_str(), traverse);
  if (status != B_OK) return status;
  // Setting an entry can succeed for a name that does not exist, so existence is asked separately,
  // and a missing entry is handed back unset.
  if (!entry->Exists()) {
    entry->Unset();
    return B_ENTRY_NOT_FOUND;
  }
  return B_OK;
}

// Expects the result of lstat(); after stat() a link would be judged by its target. Sockets, pipes
// and devices count as files.
static bool MatchesFlavor(const struct stat& st, int32 nodeFlags) {
  if (S_ISDIR(st.st_mode)) return (nodeFlags & B_DIRECTORY_NODE) != 0;
  if (S_ISLNK(st.st_mode)) return (nodeFlags & B_SYMLINK_NODE) != 0;
  return (nodeFlags & B_FILE_NODE) != 0;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const {
  if (path == nullptr || fStatus != B_OK) return false;
  // The prefix compared below includes the slash, so "/a/b" does not claim "/a/bc". Entries deeper
  // down count as contained too.
  std::string target = JoinVirtual(fPath, path);
  // An absolute path counts when it lies below this folder.
  if (fPath != "/" && target.compare(0, fPath.size() + 1, fPath + "/") != 0) return false;
  // This matters for the root, which skips the prefix test; elsewhere the folder itself already
  // fails that test for want of the slash.
  if (target == fPath) return false;
  struct stat st;
  if (lstat(PathMapping::ToReal(target).c_str(), &st) != 0) return false;
  return MatchesFlavor(st, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const {
  if (entry == nullptr || entry->InitCheck() != B_OK) return false;
  return Contains(entry->VirtualPath().c_str(), nodeFlags);
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const {
  if (path == nullptr || st == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  if (lstat(PathMapping::ToReal(JoinVirtual(fPath, path)).c_str(), st) != 0)
    return StatusForErrno(errno);
  return B_OK;
}

namespace storage_detail {

// Takes over `fd`: closedir() closes it after a listing, and the failure path closes it by hand.
// Callers must not use or close it afterwards.
bool ListFolderNames(int fd, const std::string& virtualPath, std::vector<std::string>* names,
                     std::vector<std::string>* placed) {
  names->clear();
  if (placed != nullptr) placed->clear();
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    // close() may change errno, so the reason fdopendir() failed is saved across it for the
    // caller.
    int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  // The attribute store's folder at the top of the suite's tree is no entry.
  bool atTreeTop = PathMapping::ToReal(virtualPath) == PathMapping::Root();
  while (struct dirent* item = readdir(dir)) {
    if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
    if (atTreeTop && strcmp(item->d_name, kStoreFolderName) == 0) continue;
    names->emplace_back(item->d_name);
  }
  closedir(dir);
  // Folders the name space places here ("home" in "/boot") are entries
  // whether or not the real folder holds such a name.
  std::vector<std::string> mapped = PathMapping::MappedNames(virtualPath);
  for (const std::string& name : mapped)
    if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
  std::sort(names->begin(), names->end());
  if (placed != nullptr) *placed = std::move(mapped);
  return true;
}

}  // namespace storage_detail

std::vector<std::string> BDirectory::ReadNames(std::vector<std::string>* mapped) const {
  std::vector<std::string> names;
  if (mapped != nullptr) mapped->clear();
  if (fStatus != B_OK) return names;
  // Opening "." anew gives a descriptor with a read position of its own. A dup() of fFd would
  // share its position, so a second listing could start at the end; and closedir() would close fFd
  // itself if that were passed.
  int fd = openat(fFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  // The index learns of entries that got attributes behind its back.
  attribute_store::MeetFolder(fd, fPath);
  // This comes last because it closes `fd`, which MeetFolder() needs open.
  ListFolderNames(fd, fPath, &names, mapped);
  return names;
}

bool BDirectory::NextName(std::string* name, struct stat* st) {
  // The names are a snapshot: entries added later do not appear until Rewind(). fListed is
  // separate from the list because an empty folder that has been read must not be read again at
  // each call.
  if (!fListed) {
    fNames = ReadNames(&fPlaced);
    fNext = 0;
    fListed = true;
  }
  // Entries removed since the listing are passed over. An entry of the real
  // folder is looked at through the open folder (one step, not the whole
  // path again); one the name space places here lies elsewhere.
  while (fNext < fNames.size()) {
    const std::string& candidate = fNames[fNext++];
    // The binary search relies on fPlaced being in byte order.
    bool placed = std::binary_search(fPlaced.begin(), fPlaced.end(), candidate);
    int looked = placed
                     ? lstat(PathMapping::ToReal(JoinVirtual(fPath, candidate.c_str())).c_str(), st)
                     : fstatat(fFd, candidate.c_str(), st, AT_SYMLINK_NOFOLLOW);
    if (looked == 0) {
      *name = candidate;
      return true;
    }
  }
  return false;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse) {
  if (entry == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_FILE_ERROR;
  std::string name;
  struct stat st;
  if (!NextName(&name, &st)) {
    // At the end the entry is unset, so a caller that ignores the status does not go on with the
    // previous one.
    entry->Unset();
    return B_ENTRY_NOT_FOUND;
  }
  // The entry's folder is this open one and the entry was just seen in it:
  // only a link to follow needs another look.
  if (traverse && S_ISLNK(st.st_mode)) return entry->SetTo(JoinVirtual(fPath, name.c_str()).c_str(), traverse);
  return entry->SetToListed(JoinVirtual(fPath, name.c_str()));
}

status_t BDirectory::GetNextRef(entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_FILE_ERROR;
  std::string name;
  struct stat entry;
  if (!NextName(&name, &entry)) return B_ENTRY_NOT_FOUND;
  struct stat st;
  // The ref names the folder and the leaf, so device and inode are those of this open folder, not
  // of the entry that NextName() looked at.
  if (fstat(fFd, &st) == 0) {
    ref->device = st.st_dev;
    ref->directory = st.st_ino;
  } else {
    ref->device = -1;
    ref->directory = -1;
  }
  ref->folder = fPath;
  return ref->set_name(name.c_str());
}

int32 BDirectory::GetNextDirents(struct dirent* buffer, size_t length, int32 count) {
  // Room for a whole struct dirent is required, however short the name, and a larger `count` still
  // yields one entry.
  if (buffer == nullptr || length < sizeof(struct dirent) || count < 1) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_FILE_ERROR;
  std::string name;
  struct stat st;
  if (!NextName(&name, &st)) return 0;
  memset(buffer, 0, sizeof(struct dirent));
  buffer->d_ino = st.st_ino;
  // IFTODT() shifts the file type bits of the mode down to the d_type values: a folder's 0040000
  // becomes 4, which is DT_DIR.
  buffer->d_type = static_cast<unsigned char>(IFTODT(st.st_mode));
  snprintf(buffer->d_name, sizeof(buffer->d_name), "%s", name.c_str());
  buffer->d_reclen = sizeof(struct dirent);
  return 1;
}

// Only discards the snapshot; the next call that asks for an entry reads the folder again.
status_t BDirectory::Rewind() {
  if (fStatus != B_OK) return B_FILE_ERROR;
  fNames.clear();
  fPlaced.clear();
  fNext = 0;
  fListed = false;
  return B_OK;
}

int32 BDirectory::CountEntries() {
  if (fStatus != B_OK) return B_FILE_ERROR;
  // Reads the folder afresh rather than using fNames, so the count may differ from what a running
  // iteration hands out.
  return static_cast<int32>(ReadNames().size());
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir) {
  if (path == nullptr || path[0] == '\0') return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  std::string target = JoinVirtual(fPath, path);
  status_t status = CheckLengths(target);
  if (status != B_OK) return status;
  // mkdir() makes one level, so the parent must exist; create_directory() is the call that fills
  // in missing parents. The process's umask still applies to the mode.
  if (mkdir(PathMapping::ToReal(target).c_str(), 0755) != 0) return StatusForErrno(errno);
  // The result is now that of opening the new folder: an error here does not mean that it was not
  // made.
  if (dir != nullptr) return dir->SetTo(target.c_str());
  return B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists) {
  if (path == nullptr || path[0] == '\0') return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  std::string target = JoinVirtual(fPath, path);
  uint32 mode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE;
  if (failIfExists) mode |= B_FAIL_IF_EXISTS;
  // Without a `file` from the caller the scratch object does the opening, and its destructor ends
  // that use on return.
  BFile scratch;
  BFile* opened = file != nullptr ? file : &scratch;
  return opened->SetTo(target.c_str(), mode);
}

status_t create_directory(const char* path, mode_t mode) {
  if (path == nullptr || path[0] == '\0') return B_BAD_VALUE;
  std::string target = PathMapping::Normalize(path);
  // Lengths are checked before the loop, so a path refused for them leaves no folders behind. A
  // failure inside the loop leaves the levels already made.
  status_t status = CheckLengths(target);
  if (status != B_OK) return status;
  std::string partial;
  size_t i = 1;
  // Each round takes one more component: for "/a/b" the partial paths are "/a" and "/a/b", after
  // which i is 5 and past the size of 4. For "/" the single round finds the root itself.
  while (i <= target.size()) {
    size_t j = target.find('/', i);
    if (j == std::string::npos) j = target.size();
    partial = target.substr(0, j);
    // Each level is mapped from its full virtual path, because the name space may place a folder
    // somewhere other than under its parent's real folder.
    std::string real = PathMapping::ToReal(partial);
    struct stat st;
    // stat() follows links, so a link to a folder serves as a level. EEXIST from mkdir() is
    // accepted because another process may have made the folder since this look.
    if (stat(real.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
    } else if (mkdir(real.c_str(), mode) != 0 && errno != EEXIST) {
      return StatusForErrno(errno);
    }
    i = j + 1;
  }
  return B_OK;
}
