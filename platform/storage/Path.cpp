// BPath over the virtual file system.
#include "Path.h"

#include <cstring>

#include "Directory.h"
#include "Entry.h"
#include "PathMapping.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

// Holds a path as text plus a status, and the text counts only while the status is B_OK. The
// setters for a ref, an entry or a folder each reduce their argument to text and end in the SetTo
// that takes a path and leaf, which normalises, checks lengths and stores. Constructors drop the
// setter's result, so callers learn of a failure from InitCheck().
BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const BPath& path) : fPath(path.fPath), fStatus(path.fStatus) {}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT) { SetTo(ref); }

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT) { SetTo(entry); }

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT) {
  SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT) {
  SetTo(dir, leaf, normalize);
}

BPath::~BPath() = default;

status_t BPath::InitCheck() const { return fStatus; }

status_t BPath::SetTo(const entry_ref* ref) {
  Unset();
  if (ref == nullptr || ref->name == nullptr || ref->folder.empty()) return fStatus = B_BAD_VALUE;
  return SetTo(ref->folder.c_str(), ref->name);
}

status_t BPath::SetTo(const BEntry* entry) {
  Unset();
  if (entry == nullptr || entry->InitCheck() != B_OK) return fStatus = B_BAD_VALUE;
  return SetTo(entry->VirtualPath().c_str());
}

status_t BPath::SetTo(const char* path, const char* leaf, bool) {
  // Cleared before any check, so a failed call leaves no path behind, only its error in fStatus.
  Unset();
  if (path == nullptr || path[0] == '\0') return fStatus = B_BAD_VALUE;
  if (leaf != nullptr && leaf[0] == '/') return fStatus = B_BAD_VALUE;
  std::string result = JoinVirtual(PathMapping::Normalize(path), leaf);
  status_t status = CheckLengths(result);
  if (status != B_OK) return fStatus = status;
  fPath = result;
  return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize) {
  Unset();
  if (dir == nullptr || dir->InitCheck() != B_OK) return fStatus = B_BAD_VALUE;
  std::string folder = dir->VirtualPath();
  return SetTo(folder.c_str(), leaf, normalize);
}

void BPath::Unset() {
  fPath.clear();
  fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize) {
  if (fStatus != B_OK) return B_BAD_VALUE;
  if (path == nullptr || path[0] == '\0') return B_OK;
  if (path[0] == '/') return B_BAD_VALUE;
  // A copy, because SetTo() clears fPath before it reads its arguments. The early returns above
  // keep the old path, but a failure inside SetTo() loses it.
  std::string current = fPath;
  return SetTo(current.c_str(), path, normalize);
}

const char* BPath::Path() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }

const char* BPath::Leaf() const {
  if (fStatus != B_OK) return nullptr;
  size_t slash = fPath.rfind('/');
  // For "/boot/home" the last slash is at 5, so the leaf starts at 6; for "/" the result points at
  // the terminator, an empty string.
  return fPath.c_str() + slash + 1;
}

status_t BPath::GetParent(BPath* path) const {
  if (path == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  if (fPath == "/") {
    path->Unset();
    return B_ENTRY_NOT_FOUND;
  }
  return path->SetTo(ParentOf(fPath).c_str());
}

bool BPath::operator==(const BPath& item) const {
  // Two unset paths are equal even when their error codes differ.
  if (fStatus != B_OK || item.fStatus != B_OK) return fStatus != B_OK && item.fStatus != B_OK;
  return fPath == item.fPath;
}

bool BPath::operator==(const char* path) const {
  if (fStatus != B_OK || path == nullptr) return fStatus != B_OK && path == nullptr;
  // The argument is compared as given, not normalised: "/boot/home/" does not equal a stored
  // "/boot/home".
  return fPath == path;
}

BPath& BPath::operator=(const BPath& item) {
  fPath = item.fPath;
  fStatus = item.fStatus;
  return *this;
}

BPath& BPath::operator=(const char* path) {
  if (path == nullptr)
    Unset();
  else
    SetTo(path);
  return *this;
}
