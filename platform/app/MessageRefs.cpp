// Entry references in messages. A reference is kept as B_REF_TYPE data: the
// device and folder inode (64 bits each), then the folder's virtual path and
// the leaf name, each as a 32-bit length followed by its bytes. The virtual
// path is what lets the receiver find the entry again.
#include <cstring>
#include <string>

#include "Entry.h"
#include "Message.h"
#include "TypeConstants.h"

namespace {

void PutBytes(std::string* out, const void* data, size_t size) {
  out->append(static_cast<const char*>(data), size);
}

void PutText(std::string* out, const std::string& text) {
  uint32 length = static_cast<uint32>(text.size());
  PutBytes(out, &length, sizeof length);
  out->append(text);
}

// Reads a length-prefixed text at *offset of data; false when it runs past
// the end.
bool GetText(const char* data, size_t size, size_t* offset, std::string* text) {
  uint32 length;
  if (size - *offset < sizeof length) return false;
  std::memcpy(&length, data + *offset, sizeof length);
  *offset += sizeof length;
  if (size - *offset < length) return false;
  text->assign(data + *offset, length);
  *offset += length;
  return true;
}

}  // namespace

status_t BMessage::AddRef(const char* name, const entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  std::string bytes;
  int64 device = ref->device;
  int64 directory = static_cast<int64>(ref->directory);
  PutBytes(&bytes, &device, sizeof device);
  PutBytes(&bytes, &directory, sizeof directory);
  PutText(&bytes, ref->folder);
  PutText(&bytes, ref->name != nullptr ? ref->name : "");
  return AddData(name, B_REF_TYPE, bytes.data(), static_cast<ssize_t>(bytes.size()), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const {
  if (ref == nullptr) return B_BAD_VALUE;
  const void* data = nullptr;
  ssize_t size = 0;
  status_t status = FindData(name, B_REF_TYPE, index, &data, &size);
  if (status != B_OK) return status;
  const char* bytes = static_cast<const char*>(data);
  size_t length = static_cast<size_t>(size);
  int64 device, directory;
  if (length < sizeof device + sizeof directory) return B_BAD_DATA;
  std::memcpy(&device, bytes, sizeof device);
  std::memcpy(&directory, bytes + sizeof device, sizeof directory);
  size_t offset = sizeof device + sizeof directory;
  std::string folder, leaf;
  if (!GetText(bytes, length, &offset, &folder) || !GetText(bytes, length, &offset, &leaf))
    return B_BAD_DATA;
  entry_ref result(static_cast<dev_t>(device), static_cast<ino_t>(directory), leaf.c_str());
  result.folder = folder;
  *ref = result;
  return B_OK;
}
