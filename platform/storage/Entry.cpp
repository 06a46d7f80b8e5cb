// entry_ref and BEntry over the virtual file system.
#include "Entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Directory.h"
#include "Path.h"
#include "PathMapping.h"
#include "StorageDefs.h"
#include "private/AttributeStore.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

// Turns a path, a folder with a path, or a reference into one virtual path, and runs the file
// system calls on the real path behind it. Each SetTo overload clears the entry, builds a virtual
// path and hands it to SetToPath, which stores path and status. Later calls depend on that status
// and translate the stored path afresh, so no descriptor is held and the entry may vanish between
// two calls. Rename and MoveTo share MoveEntry, which tells the attribute store of the move, and
// they change the stored path only after success.
entry_ref::entry_ref() : device(-1), directory(-1), name(nullptr) {}

// The folder stays empty here, so BEntry::SetTo refuses such a reference with B_BAD_VALUE.
entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf)
    : device(dev), directory(dir), name(nullptr) {
  // set_name frees the old name first, which is why the initialiser list has to make it null.
  set_name(leaf);
}

entry_ref::entry_ref(const entry_ref& other)
    : device(other.device), directory(other.directory), name(nullptr), folder(other.folder) {
  set_name(other.name);
}

entry_ref::~entry_ref() { free(name); }

// Keeps a private copy of the leaf. The old copy is released before the new one is made, so leaf
// must not point into the current name. A null leaf just clears the name and counts as success.
status_t entry_ref::set_name(const char* leaf) {
  free(name);
  name = nullptr;
  if (leaf == nullptr) return B_OK;
  name = strdup(leaf);
  return name != nullptr ? B_OK : B_NO_MEMORY;
}

bool entry_ref::operator==(const entry_ref& other) const {
  if (device != other.device || directory != other.directory) return false;
  // Exactly one null name means different entries; past this test both are null or both are set,
  // as strcmp needs.
  if ((name == nullptr) != (other.name == nullptr)) return false;
  if (name != nullptr && strcmp(name, other.name) != 0) return false;
  // References without inode numbers are told apart by their folders.
  if (device == static_cast<dev_t>(-1) && folder != other.folder) return false;
  return true;
}

entry_ref& entry_ref::operator=(const entry_ref& other) {
  // Without this test, set_name would free the very string it is about to copy.
  if (this == &other) return *this;
  device = other.device;
  directory = other.directory;
  folder = other.folder;
  set_name(other.name);
  return *this;
}

status_t get_ref_for_path(const char* path, entry_ref* ref) {
  if (path == nullptr || ref == nullptr) return B_BAD_VALUE;
  // Links are not followed, so a reference to a symbolic link names the link itself. The entry may
  // be missing as long as its folder exists.
  BEntry entry(path);
  status_t status = entry.InitCheck();
  if (status != B_OK) return status;
  return entry.GetRef(ref);
}

BEntry::BEntry() : fStatus(B_NO_INIT) {}

// A constructor cannot return the status of SetTo; the caller learns it from InitCheck.
BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fStatus(B_NO_INIT) {
  SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT) { SetTo(ref, traverse); }

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT) { SetTo(path, traverse); }

BEntry::BEntry(const BEntry& entry) : BStatable(), fPath(entry.fPath), fStatus(entry.fStatus) {}

BEntry::~BEntry() = default;

BEntry& BEntry::operator=(const BEntry& item) {
  fPath = item.fPath;
  fStatus = item.fStatus;
  return *this;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse) {
  Unset();
  if (dir == nullptr) return fStatus = B_BAD_VALUE;
  // An absolute path does not use the folder's path, so it is taken before the folder's own status
  // is looked at; the pointer must still not be null.
  if (path != nullptr && path[0] == '/') return SetToPath(PathMapping::Normalize(path), traverse);
  if (dir->InitCheck() != B_OK) return fStatus = B_BAD_VALUE;
  return SetToPath(JoinVirtual(dir->VirtualPath(), path), traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse) {
  Unset();
  if (ref == nullptr || ref->name == nullptr || ref->folder.empty()) return fStatus = B_BAD_VALUE;
  return SetToPath(JoinVirtual(ref->folder, ref->name), traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse) {
  Unset();
  if (path == nullptr || path[0] == '\0') return fStatus = B_BAD_VALUE;
  return SetToPath(PathMapping::Normalize(path), traverse);
}

// Expects the caller to have called Unset: fPath is assigned only at the very end, so a failure on
// the way leaves it empty with the error in fStatus.
status_t BEntry::SetToPath(const std::string& virtualPath, bool traverse) {
  std::string path = virtualPath;
  status_t status = CheckLengths(path);
  if (status != B_OK) return fStatus = status;

  // Each round replaces the path by the target of the link it names. A relative target counts from
  // the link's folder: with /x/a pointing to b, the next round looks at /x/b.
  for (int links = 0; traverse; links++) {
    std::string real = PathMapping::ToReal(path);
    struct stat st;
    // A missing entry ends the loop without an error, since an entry may be absent; the folder
    // check below still applies.
    if (lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    // Tested only once another link is found, so B_MAX_SYMLINKS links in a row still resolve and
    // one more fails. This also ends a circle of links.
    if (links >= B_MAX_SYMLINKS) return fStatus = B_LINK_LIMIT;
    std::vector<char> target(B_PATH_NAME_LENGTH);
    ssize_t length = readlink(real.c_str(), target.data(), target.size() - 1);
    if (length < 0) return fStatus = StatusForErrno(errno);
    // readlink writes no closing zero, so the string is built from the returned length.
    std::string link(target.data(), static_cast<size_t>(length));
    std::string linkVirtual;
    // An absolute target is a real path, reached by its virtual path; one
    // that no virtual path reaches (below the real "/boot") is read as a
    // virtual path.
    if (link[0] == '/')
      path = PathMapping::ToVirtual(link, &linkVirtual) ? linkVirtual : PathMapping::Normalize(link);
    else
      path = JoinVirtual(ParentOf(path), link.c_str());
  }

  if (path != "/") {
    struct stat st;
    std::string parent = PathMapping::ToReal(ParentOf(path));
    // stat rather than lstat, because the folder may itself be reached through a symbolic link.
    if (stat(parent.c_str(), &st) != 0) return fStatus = StatusForErrno(errno);
    if (!S_ISDIR(st.st_mode)) return fStatus = B_NOT_A_DIRECTORY;
  }
  fPath = path;
  return fStatus = B_OK;
}

status_t BEntry::SetToListed(const std::string& virtualPath) {
  Unset();
  status_t status = CheckLengths(virtualPath);
  if (status != B_OK) return fStatus = status;
  fPath = virtualPath;
  return fStatus = B_OK;
}

void BEntry::Unset() {
  fPath.clear();
  fStatus = B_NO_INIT;
}

status_t BEntry::InitCheck() const { return fStatus; }

bool BEntry::Exists() const {
  if (fStatus != B_OK) return false;
  struct stat st;
  // lstat looks at the name itself, so a link whose target is gone still exists.
  return lstat(PathMapping::ToReal(fPath).c_str(), &st) == 0;
}

status_t BEntry::GetStat(struct stat* st) const {
  if (fStatus != B_OK) return B_NO_INIT;
  if (st == nullptr) return B_BAD_VALUE;
  if (lstat(PathMapping::ToReal(fPath).c_str(), st) != 0) return StatusForErrno(errno);
  return B_OK;
}

status_t BEntry::GetPath(BPath* path) const {
  if (path == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const {
  if (ref == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  // The root has no folder above it, so it is described as the leaf "." within "/".
  std::string parent = fPath == "/" ? "/" : ParentOf(fPath);
  std::string leaf = fPath == "/" ? "." : LeafOf(fPath);
  struct stat st;
  // The numbers are those of the folder, not of the entry. If the folder is gone they become -1,
  // which makes operator== compare the folder paths instead, and the call still succeeds.
  if (stat(PathMapping::ToReal(parent).c_str(), &st) == 0) {
    ref->device = st.st_dev;
    ref->directory = st.st_ino;
  } else {
    ref->device = -1;
    ref->directory = -1;
  }
  ref->folder = parent;
  return ref->set_name(leaf.c_str());
}

status_t BEntry::GetName(char* buffer) const {
  if (buffer == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  std::string leaf = fPath == "/" ? "/" : LeafOf(fPath);
  // Cuts a longer name to fit and always ends it with a zero; the buffer must hold
  // B_FILE_NAME_LENGTH bytes.
  snprintf(buffer, B_FILE_NAME_LENGTH, "%s", leaf.c_str());
  return B_OK;
}

status_t BEntry::GetParent(BEntry* entry) const {
  if (entry == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  if (fPath == "/") return B_ENTRY_NOT_FOUND;
  return entry->SetTo(ParentOf(fPath).c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const {
  if (dir == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  if (fPath == "/") return B_ENTRY_NOT_FOUND;
  return dir->SetTo(ParentOf(fPath).c_str());
}

static status_t MoveEntry(const std::string& from, const std::string& to, bool clobber) {
  std::string realFrom = PathMapping::ToReal(from);
  std::string realTo = PathMapping::ToReal(to);
  struct stat st;
  if (lstat(realFrom.c_str(), &st) != 0) return StatusForErrno(errno);
  // Comes after the lstat, so a missing entry fails even when moved onto itself, and before the
  // clobber test, which would otherwise find the entry in its own way.
  if (from == to) return B_OK;
  NodeIdentity moved;
  // The identity is read before the rename, because afterwards the old path no longer leads to the
  // node.
  IdentityOfPath(from, &moved);
  // The node a rename replaces leaves the file system with its last name;
  // one with other names keeps its attributes.
  NodeIdentity replaced;
  struct stat target;
  if (lstat(realTo.c_str(), &target) == 0) {
    if (!clobber) return B_FILE_EXISTS;
    // A folder's link count does not tell whether it survives, as it commonly exceeds 1 through
    // "." and subfolders. A file with a count of 2 keeps another name, so replaced stays unset for
    // it.
    if (S_ISDIR(target.st_mode) || target.st_nlink <= 1) IdentityOfPath(to, &replaced);
  }
  if (rename(realFrom.c_str(), realTo.c_str()) != 0) return StatusForErrno(errno);
  // The attributes belong to the node and went with it; the index's paths,
  // which queries use, follow.
  attribute_store::EntryMoved(from, to, moved, replaced);
  return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber) {
  if (path == nullptr || path[0] == '\0') return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  if (fPath == "/") return B_NOT_ALLOWED;
  std::string target = JoinVirtual(ParentOf(fPath), path);
  status_t status = CheckLengths(target);
  if (status != B_OK) return status;
  status = MoveEntry(fPath, target, clobber);
  // A failed rename leaves the entry naming its old place.
  if (status == B_OK) fPath = target;
  return status;
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber) {
  if (dir == nullptr || dir->InitCheck() != B_OK) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  if (fPath == "/") return B_NOT_ALLOWED;
  // A null or empty path keeps the present leaf: /a/x moved into /b becomes /b/x.
  std::string leaf = path != nullptr && path[0] != '\0' ? std::string(path) : LeafOf(fPath);
  std::string target = JoinVirtual(dir->VirtualPath(), leaf.c_str());
  status_t status = CheckLengths(target);
  if (status != B_OK) return status;
  status = MoveEntry(fPath, target, clobber);
  if (status == B_OK) fPath = target;
  return status;
}

status_t BEntry::Remove() {
  if (fStatus != B_OK) return B_NO_INIT;
  if (fPath == "/") return B_NOT_ALLOWED;
  std::string real = PathMapping::ToReal(fPath);
  struct stat st;
  if (lstat(real.c_str(), &st) != 0) return StatusForErrno(errno);
  NodeIdentity node;
  // Identity and link count are both taken before the removal, while the path still leads to the
  // node.
  IdentityOfPath(fPath, &node);
  // rmdir fails on a folder that is not empty; a symbolic link is unlinked itself and its target
  // stays.
  int result = S_ISDIR(st.st_mode) ? rmdir(real.c_str()) : unlink(real.c_str());
  if (result != 0) return StatusForErrno(errno);
  // A node with other names (hard links) keeps its attributes.
  if (S_ISDIR(st.st_mode) || st.st_nlink <= 1) attribute_store::NodeRemoved(node, fPath);
  // Path and status are kept, so the entry remains initialised and can name something created
  // there later.
  return B_OK;
}

status_t BEntry::SetTimes(const struct timespec times[2]) {
  if (fStatus != B_OK) return B_NO_INIT;
  std::string real = PathMapping::ToReal(fPath);
  // Sets a symbolic link's own times, in line with GetStat, which also reads the link and not its
  // target.
  if (utimensat(AT_FDCWD, real.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    return StatusForErrno(errno);
  return B_OK;
}

bool BEntry::operator==(const BEntry& item) const {
  // Two entries that are not set are equal even if they failed for different reasons. Otherwise
  // paths decide, so two hard links to one node differ.
  if (fStatus != B_OK && item.fStatus != B_OK) return true;
  return fStatus == item.fStatus && fPath == item.fPath;
}
