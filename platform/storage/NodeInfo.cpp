// BNodeInfo over the node's "BEOS:TYPE" attribute, stored as a MIME string
// with its terminating zero. The type is also given to the file's
// "user.mime_type" extended attribute, where the desktop's programs look
// for a file's type.
#include "NodeInfo.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Entry.h"
#include "Node.h"
#include "PathMapping.h"
#include "TrackerIcons.h"
#include "TypeConstants.h"

namespace {
const char kTypeAttribute[] = "BEOS:TYPE";
const char kDesktopTypeAttribute[] = "user.mime_type";

// Keeps the desktop's copy of the type in step, MIME types being written in
// lower case there; a file system without user attributes simply has none.
// `fd` is a descriptor of the node that takes extended attributes, or -1 to
// reach the node by its path.
void SetDesktopType(int fd, const std::string& virtualPath, const char* type) {
  std::string real;
  if (fd < 0) {
    real = PathMapping::ToReal(virtualPath);
    if (real.empty()) return;
  }
  if (type == nullptr) {
    if (fd >= 0)
      fremovexattr(fd, kDesktopTypeAttribute);
    else
      removexattr(real.c_str(), kDesktopTypeAttribute);
    return;
  }
  std::string lower(type);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (fd >= 0)
    fsetxattr(fd, kDesktopTypeAttribute, lower.data(), lower.size(), 0);
  else
    setxattr(real.c_str(), kDesktopTypeAttribute, lower.data(), lower.size(), 0);
}
}  // namespace

BNodeInfo::BNodeInfo() : fNode(nullptr), fStatus(B_NO_INIT) {}

BNodeInfo::BNodeInfo(BNode* node) : fNode(nullptr), fStatus(B_NO_INIT) { SetTo(node); }

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node) {
  fNode = nullptr;
  if (node == nullptr || node->InitCheck() != B_OK) return fStatus = B_BAD_VALUE;
  fNode = node;
  return fStatus = B_OK;
}

status_t BNodeInfo::InitCheck() const { return fStatus; }

status_t BNodeInfo::GetType(char* type) const {
  if (type == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  attr_info info;
  status_t status = fNode->GetAttrInfo(kTypeAttribute, &info);
  if (status != B_OK) return status;
  if (info.size <= 0 || info.size > B_MIME_TYPE_LENGTH) return B_BAD_DATA;
  std::vector<char> buffer(static_cast<size_t>(info.size) + 1, '\0');
  ssize_t read = fNode->ReadAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, buffer.data(),
                                 static_cast<size_t>(info.size));
  if (read < 0) return static_cast<status_t>(read);
  size_t length = strnlen(buffer.data(), static_cast<size_t>(read));
  if (length >= B_MIME_TYPE_LENGTH) return B_BAD_DATA;
  memcpy(type, buffer.data(), length);
  type[length] = '\0';
  return B_OK;
}

status_t BNodeInfo::SetType(const char* type) {
  if (fStatus != B_OK) return B_NO_INIT;
  // The node's own descriptor where it takes extended attributes (asked
  // after the store's call, which opens one for a node opened by path only):
  // no second walk of the path.
  auto desktopTypeFd = [this]() {
    if (fNode->fAttrFd >= 0) return fNode->fAttrFd;
    return fNode->fPathOnly ? -1 : fNode->fFd;
  };
  if (type == nullptr) {
    status_t status = fNode->RemoveAttr(kTypeAttribute);
    if (status == B_OK || status == B_ENTRY_NOT_FOUND)
      SetDesktopType(desktopTypeFd(), fNode->fPath, nullptr);
    return status == B_ENTRY_NOT_FOUND ? B_OK : status;
  }
  size_t length = strlen(type);
  if (length >= B_MIME_TYPE_LENGTH) return B_BAD_VALUE;
  ssize_t written = fNode->WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, type, length + 1);
  if (written < 0) return static_cast<status_t>(written);
  SetDesktopType(desktopTypeFd(), fNode->fPath, type);
  return B_OK;
}

status_t BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const {
  if (icon == nullptr || icon->ColorSpace() != B_CMAP8) return B_BAD_VALUE;
  BRect bounds = icon->Bounds();
  if (bounds.IntegerWidth() + 1 != which || bounds.IntegerHeight() + 1 != which) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  BEntry entry(fNode->fPath.c_str(), false);
  entry_ref ref;
  status_t status = entry.GetRef(&ref);
  if (status != B_OK) return status;
  return ::GetTrackerIcon(&ref, which == B_LARGE_ICON ? icon : nullptr,
                          which == B_MINI_ICON ? icon : nullptr);
}
