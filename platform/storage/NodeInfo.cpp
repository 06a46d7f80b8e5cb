// BNodeInfo over the node's "BEOS:TYPE" attribute, a MIME string with its
// terminating zero. The attribute store keeps it in the file's
// "user.mime_type" extended attribute, where the desktop's programs look
// for a file's type.
#include "NodeInfo.h"

#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Entry.h"
#include "Node.h"
#include "TrackerIcons.h"
#include "TypeConstants.h"

namespace {
// Reads, writes and removes a node's type through the attribute calls of BNode, and gets its icon
// through the node's path. The BNode is borrowed, not owned: it must outlive this object, and
// SetTo checks it only once. If the node is closed later, the errors come from its own calls.
const char kTypeAttribute[] = "BEOS:TYPE";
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
  // The size counts the stored terminator, if there is one; the spare zero byte ends a value
  // stored without it.
  std::vector<char> buffer(static_cast<size_t>(info.size) + 1, '\0');
  ssize_t read = fNode->ReadAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, buffer.data(),
                                 static_cast<size_t>(info.size));
  if (read < 0) return static_cast<status_t>(read);
  size_t length = strnlen(buffer.data(), static_cast<size_t>(read));
  // A value of exactly B_MIME_TYPE_LENGTH bytes passes the size check, but without a zero among
  // them it leaves no room for the terminator in the caller's buffer.
  if (length >= B_MIME_TYPE_LENGTH) return B_BAD_DATA;
  memcpy(type, buffer.data(), length);
  type[length] = '\0';
  return B_OK;
}

status_t BNodeInfo::SetType(const char* type) {
  if (fStatus != B_OK) return B_NO_INIT;
  if (type == nullptr) {
    status_t status = fNode->RemoveAttr(kTypeAttribute);
    // Removing a type that is not there already has the wanted result, so it counts as success.
    return status == B_ENTRY_NOT_FOUND ? B_OK : status;
  }
  size_t length = strlen(type);
  if (length >= B_MIME_TYPE_LENGTH) return B_BAD_VALUE;
  // The terminator is stored too: "text/plain" is written as 11 bytes.
  ssize_t written = fNode->WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, type, length + 1);
  return written < 0 ? static_cast<status_t>(written) : B_OK;
}

status_t BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const {
  if (icon == nullptr || icon->ColorSpace() != B_CMAP8) return B_BAD_VALUE;
  BRect bounds = icon->Bounds();
  // IntegerWidth is one less than the number of pixels: bounds from 0 to 31 make an icon of 32.
  if (bounds.IntegerWidth() + 1 != which || bounds.IntegerHeight() + 1 != which) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  // The icon is looked up by the path kept at opening, not by the descriptor, so a node moved
  // since then is not followed.
  BEntry entry(fNode->fPath.c_str(), false);
  entry_ref ref;
  status_t status = entry.GetRef(&ref);
  if (status != B_OK) return status;
  return ::GetTrackerIcon(&ref, which == B_LARGE_ICON ? icon : nullptr,
                          which == B_MINI_ICON ? icon : nullptr);
}
