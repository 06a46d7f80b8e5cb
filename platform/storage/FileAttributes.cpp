// The suite's attributes on the file system's extended attributes.
#include "private/FileAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "StorageDefs.h"
#include "TypeConstants.h"
#include "private/AttributeStore.h"
#include "private/ThreadKept.h"

namespace storage_detail {
namespace file_attributes {

const char kPrefix[] = "user.vandoral.";
static_assert(sizeof(kPrefix) - 1 == kPrefixLength, "the prefix's length");
const char kTypeName[] = "BEOS:TYPE";

namespace {

// The longest name of an extended attribute the system takes.
constexpr size_t kMaxXattrName = 255;

// A buffer of one extended attribute's largest value, one per thread, so
// that a read takes one call whatever the value's size.
struct ValueUse;
char* ValueBuffer() {
  std::vector<char>& buffer = ThreadKept<std::vector<char>, ValueUse>();
  if (buffer.size() < kMaxValueSize) buffer.resize(kMaxValueSize);
  return buffer.data();
}

// The extended attribute's name of an attribute, made on the stack (a
// call per attribute read or written), or false when it would be too long.
class XattrName {
public:
  explicit XattrName(const std::string& name) : XattrName(name.data(), name.size()) {}
  XattrName(const char* name, size_t length) : fFits(kPrefixLength + length <= kMaxXattrName) {
    if (!fFits) return;
    memcpy(fName, kPrefix, kPrefixLength);
    memcpy(fName + kPrefixLength, name, length);
    fName[kPrefixLength + length] = '\0';
  }
  bool Fits() const { return fFits; }
  const char* c_str() const { return fName; }

private:
  bool fFits;
  char fName[kMaxXattrName + 1];
};

ssize_t GetRaw(const Place& place, const char* name, void* buffer, size_t size) {
  if (place.fd >= 0) return fgetxattr(place.fd, name, buffer, size);
  if (place.noFollow) return lgetxattr(place.path, name, buffer, size);
  return getxattr(place.path, name, buffer, size);
}

int SetRaw(const Place& place, const char* name, const void* value, size_t size) {
  if (place.fd >= 0) return fsetxattr(place.fd, name, value, size, 0);
  if (place.noFollow) return lsetxattr(place.path, name, value, size, 0);
  return setxattr(place.path, name, value, size, 0);
}

ssize_t ListRaw(const Place& place, char* buffer, size_t size) {
  if (place.fd >= 0) return flistxattr(place.fd, buffer, size);
  if (place.noFollow) return llistxattr(place.path, buffer, size);
  return listxattr(place.path, buffer, size);
}

int RemoveRaw(const Place& place, const char* name) {
  if (place.fd >= 0) return fremovexattr(place.fd, name);
  if (place.noFollow) return lremovexattr(place.path, name);
  return removexattr(place.path, name);
}

// The desktop's copy of the file's type.
const char kDesktopType[] = "user.mime_type";

// Whether a value of the type attribute is the desktop's copy's text with
// its zero: a MIME string in lower case, with no other zero.
bool DesktopCopyHolds(type_code type, const void* data, size_t length) {
  if (type != B_MIME_STRING_TYPE || length < 2) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (bytes[length - 1] != 0) return false;
  for (size_t i = 0; i + 1 < length; i++)
    if (bytes[i] == 0 || (bytes[i] >= 'A' && bytes[i] <= 'Z')) return false;
  return true;
}

// The outcome of a failed call with `error`.
Outcome Failure(int error, int* errorOut) {
  if (errorOut != nullptr) *errorOut = error;
  if (error == ENODATA) return Outcome::Missing;
  return NotKeptError(error) ? Outcome::NotKept : Outcome::Failed;
}

// A node's names as the system lists them (each ends with a zero).
struct Names {
  const char* data = nullptr;
  size_t size = 0;
};

// Lists every name the node has into a buffer of the thread's own, which
// the next listing on the thread reuses: a walk lists every node it reads,
// so a listing neither allocates nor clears memory. The kernel takes as
// much memory as the size offered, so the first offer is one that holds
// most nodes' names, and a larger one only for a node that needs it.
struct NamesUse;
Outcome AllNames(const Place& place, Names* names, int* error) {
  constexpr size_t kFirstSize = 4096;
  std::vector<char>& buffer = ThreadKept<std::vector<char>, NamesUse>();
  if (buffer.size() < kFirstSize) buffer.resize(kFirstSize);
  size_t offer = kFirstSize;
  for (;;) {
    ssize_t size = ListRaw(place, buffer.data(), offer);
    if (size >= 0) {
      names->data = buffer.data();
      names->size = static_cast<size_t>(size);
      return Outcome::Done;
    }
    if (errno != ERANGE) return Failure(errno, error);
    ssize_t needed = ListRaw(place, nullptr, 0);
    if (needed < 0) return Failure(errno, error);
    offer = static_cast<size_t>(needed) + 256;
    if (buffer.size() < offer) buffer.resize(offer);
  }
}

// Calls `each` with the suite's names (prefix taken off) and the full names.
template <typename Each>
void ForSuiteNames(const Names& names, Each each) {
  for (size_t at = 0; at < names.size;) {
    const char* full = names.data + at;
    size_t length = strnlen(full, names.size - at);
    if (length > kPrefixLength && memcmp(full, kPrefix, kPrefixLength) == 0)
      each(std::string(full + kPrefixLength, length - kPrefixLength), full);
    at += length + 1;
  }
}

// Whether the listed names hold the desktop's copy of the type and not the
// suite's own: the type then is read from the desktop's copy.
bool TypeInDesktopCopyOnly(const Names& names) {
  bool desktop = false;
  for (size_t at = 0; at < names.size;) {
    const char* full = names.data + at;
    size_t length = strnlen(full, names.size - at);
    if (length == kPrefixLength + sizeof(kTypeName) - 1 && memcmp(full, kPrefix, kPrefixLength) == 0 &&
        memcmp(full + kPrefixLength, kTypeName, sizeof(kTypeName) - 1) == 0)
      return false;
    if (length == sizeof(kDesktopType) - 1 && memcmp(full, kDesktopType, length) == 0) desktop = true;
    at += length + 1;
  }
  return desktop;
}

// Reads the type from the desktop's copy: its text and a zero, as a MIME
// string.
Outcome GetDesktopType(const Place& place, AttributeValue* value, int* error) {
  char text[B_MIME_TYPE_LENGTH + 1];
  ssize_t size = GetRaw(place, kDesktopType, text, sizeof(text) - 1);
  if (size < 0) return Failure(errno, error);
  if (size == 0) return Outcome::Missing;
  value->type = B_MIME_STRING_TYPE;
  value->data.assign(text, static_cast<size_t>(size));
  value->data.push_back('\0');
  return Outcome::Done;
}

// Decodes a stored value: the type code, then the bytes.
bool Decode(const char* stored, size_t size, AttributeValue* value) {
  if (size < 4) return false;
  const unsigned char* code = reinterpret_cast<const unsigned char*>(stored);
  value->type = (static_cast<type_code>(code[0]) << 24) | (static_cast<type_code>(code[1]) << 16) |
                (static_cast<type_code>(code[2]) << 8) | static_cast<type_code>(code[3]);
  value->data.assign(stored + 4, size - 4);
  return true;
}

}  // namespace

bool NotKeptError(int error) {
  switch (error) {
    case ENOSPC:
    case E2BIG:
    case ERANGE:
    case EDQUOT:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case EPERM:
    case EACCES:
    case EROFS:
      return true;
    default:
      return false;
  }
}

bool UnsupportedError(int error) {
#if EOPNOTSUPP != ENOTSUP
  if (error == EOPNOTSUPP) return true;
#endif
  return error == ENOTSUP;
}

bool NoRoomError(int error) { return error == ENOSPC || error == E2BIG; }

// Reads a value into `buffer` (kMaxValueSize bytes). The kernel clears as
// much memory as the size asked for on every call, so a size that holds
// most values is asked for first, and the whole only for a larger value.
static ssize_t GetValue(const Place& place, const char* name, char* buffer) {
  constexpr size_t kFirstSize = 1024;
  ssize_t size = GetRaw(place, name, buffer, kFirstSize);
  if (size >= 0 || errno != ERANGE) return size;
  return GetRaw(place, name, buffer, kMaxValueSize);
}

Outcome Get(const Place& place, const std::string& name, AttributeValue* value, int* error) {
  XattrName xattr(name);
  if (!xattr.Fits()) return Outcome::Missing;
  char* buffer = ValueBuffer();
  ssize_t size = GetValue(place, xattr.c_str(), buffer);
  if (size < 0 && errno == ENODATA && name == kTypeName) return GetDesktopType(place, value, error);
  if (size < 0) return Failure(errno, error);
  // A value too short for its type code is no value of the suite's.
  return Decode(buffer, static_cast<size_t>(size), value) ? Outcome::Done : Outcome::Missing;
}

Outcome Set(const Place& place, const std::string& name, type_code type, const void* data,
            size_t length, int* error) {
  return Set(place, name.data(), name.size(), type, data, length, error);
}

Outcome Set(const Place& place, const char* name, size_t nameLength, type_code type,
            const void* data, size_t length, int* error) {
  XattrName xattr(name, nameLength);
  if (!xattr.Fits()) return Failure(ERANGE, error);
  if (length > kMaxValueSize - 4) return Failure(E2BIG, error);
  const bool typeName =
      nameLength == sizeof(kTypeName) - 1 && memcmp(name, kTypeName, nameLength) == 0;
  if (typeName && DesktopCopyHolds(type, data, length)) {
    // The desktop's copy alone; an older copy of the suite's would win, so
    // it goes, unless the node is known to have none.
    if (SetRaw(place, kDesktopType, data, length - 1) != 0) return Failure(errno, error);
    if (!place.untyped && RemoveRaw(place, xattr.c_str()) != 0 && errno != ENODATA)
      return Failure(errno, error);
    return Outcome::Done;
  }
  char* buffer = ValueBuffer();
  buffer[0] = static_cast<char>(type >> 24);
  buffer[1] = static_cast<char>(type >> 16);
  buffer[2] = static_cast<char>(type >> 8);
  buffer[3] = static_cast<char>(type);
  if (length > 0) memcpy(buffer + 4, data, length);
  if (SetRaw(place, xattr.c_str(), buffer, length + 4) != 0) return Failure(errno, error);
  if (typeName) {
    // The desktop's copy in lower case, as the desktop's programs expect;
    // the suite's own copy wins, so a copy that cannot be written loses
    // nothing.
    size_t text = strnlen(static_cast<const char*>(data), length);
    for (size_t i = 0; i < text; i++) {
      char c = buffer[4 + i];
      buffer[4 + i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (text > 0) SetRaw(place, kDesktopType, buffer + 4, text);
  }
  return Outcome::Done;
}

Outcome Remove(const Place& place, const std::string& name, int* error) {
  XattrName xattr(name);
  if (!xattr.Fits()) return Outcome::Missing;
  if (name == kTypeName) {
    // Both copies of the type go.
    int ownError = RemoveRaw(place, xattr.c_str()) == 0 ? 0 : errno;
    int desktopError = RemoveRaw(place, kDesktopType) == 0 ? 0 : errno;
    if (ownError == 0 || desktopError == 0) {
      if (ownError != 0 && ownError != ENODATA) return Failure(ownError, error);
      if (desktopError != 0 && desktopError != ENODATA) return Failure(desktopError, error);
      return Outcome::Done;
    }
    return Failure(ownError != ENODATA ? ownError : desktopError, error);
  }
  return RemoveRaw(place, xattr.c_str()) == 0 ? Outcome::Done : Failure(errno, error);
}

Outcome List(const Place& place, std::vector<std::string>* names, int* error) {
  names->clear();
  Names all;
  Outcome outcome = AllNames(place, &all, error);
  if (outcome != Outcome::Done) return outcome;
  ForSuiteNames(all, [names](std::string name, const char*) { names->push_back(std::move(name)); });
  if (TypeInDesktopCopyOnly(all)) names->emplace_back(kTypeName);
  return Outcome::Done;
}

Outcome ListWithSizes(const Place& place, std::vector<std::pair<std::string, size_t>>* names,
                      int* error) {
  names->clear();
  Names all;
  Outcome outcome = AllNames(place, &all, error);
  if (outcome != Outcome::Done) return outcome;
  ForSuiteNames(all, [&](std::string name, const char* full) {
    ssize_t size = GetRaw(place, full, nullptr, 0);
    if (size >= 0) names->emplace_back(std::move(name), static_cast<size_t>(size));
  });
  if (TypeInDesktopCopyOnly(all)) {
    ssize_t size = GetRaw(place, kDesktopType, nullptr, 0);
    if (size > 0) names->emplace_back(kTypeName, static_cast<size_t>(size));
  }
  return Outcome::Done;
}

Outcome GetAll(const Place& place, std::vector<std::pair<std::string, AttributeValue>>* values,
               int* error) {
  values->clear();
  Names all;
  Outcome outcome = AllNames(place, &all, error);
  if (outcome != Outcome::Done) return outcome;
  char* buffer = ValueBuffer();
  ForSuiteNames(all, [&](std::string name, const char* full) {
    ssize_t size = GetValue(place, full, buffer);
    AttributeValue value;
    if (size >= 0 && Decode(buffer, static_cast<size_t>(size), &value))
      values->emplace_back(std::move(name), std::move(value));
  });
  AttributeValue type;
  if (TypeInDesktopCopyOnly(all) && GetDesktopType(place, &type, nullptr) == Outcome::Done)
    values->emplace_back(kTypeName, std::move(type));
  return Outcome::Done;
}

bool HasAny(const Place& place) {
  Names all;
  if (AllNames(place, &all, nullptr) != Outcome::Done) return false;
  bool found = false;
  ForSuiteNames(all, [&found](const std::string&, const char*) { found = true; });
  return found || TypeInDesktopCopyOnly(all);
}

bool CopyAll(int fromFd, int toFd) {
  Names all;
  Place from{fromFd, nullptr};
  if (AllNames(from, &all, nullptr) != Outcome::Done) return false;
  bool whole = true;
  char* buffer = ValueBuffer();
  static const char kUser[] = "user.";
  for (size_t at = 0; at < all.size;) {
    const char* name = all.data + at;
    size_t length = strnlen(name, all.size - at);
    at += length + 1;
    // Only the user namespace: the others are the system's own.
    if (strncmp(name, kUser, sizeof(kUser) - 1) != 0) continue;
    ssize_t size = fgetxattr(fromFd, name, buffer, kMaxValueSize);
    if (size < 0 || fsetxattr(toFd, name, buffer, static_cast<size_t>(size), 0) != 0) whole = false;
  }
  return whole;
}

}  // namespace file_attributes
}  // namespace storage_detail
