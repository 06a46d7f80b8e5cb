// The suite's attributes as the file system's extended attributes: where a
// node's attributes live, so that they go wherever the node goes (copies
// made with cp -a, rsync -X, tar --xattrs, file managers, moves to other
// file systems). Not for programs: the attribute store calls it.
//
// Each attribute is one extended attribute of the "user." namespace, named
// "user.vandoral." followed by the attribute's name, whose value is the
// attribute's type code (four bytes, most significant first, so that
// 'CSTR' reads as "CSTR" in a listing) followed by the attribute's bytes.
// Extended attributes of other names are other programs' and are left alone.
//
// The file's type, "BEOS:TYPE", is kept where the desktop's programs look
// for it, in "user.mime_type" (the type's text, lower case, no zero), and
// only where that loses something (capitals, another type code) also in
// "user.vandoral.BEOS:TYPE" as any other attribute; that one wins when
// both are there (files typed before the desktop's copy stood for the type
// have both). So a typed file takes one extended attribute for its type.
#ifndef PLATFORM_STORAGE_FILE_ATTRIBUTES_H
#define PLATFORM_STORAGE_FILE_ATTRIBUTES_H

#include <string>
#include <utility>
#include <vector>

#include "SupportDefs.h"

namespace storage_detail {

struct AttributeValue;

namespace file_attributes {

// The prefix of the suite's extended attribute names.
extern const char kPrefix[];
constexpr size_t kPrefixLength = 14;
// The largest value a file system takes in one extended attribute.
constexpr size_t kMaxValueSize = 65536;

// How a node's extended attributes are reached: an open descriptor (not an
// O_PATH one) or, where there is none, a real path, whose last link is
// followed unless `noFollow`.
struct Place {
  int fd = -1;
  const char* path = nullptr;
  bool noFollow = false;
  // The node is known to have no "user.vandoral.BEOS:TYPE" (it was made by
  // the caller's open and not typed since): a type written in the desktop's
  // attribute alone then has no older copy of the suite's to take away.
  bool untyped = false;
};

// What a call found, beside success: the attribute is missing, the value
// cannot be kept on this node (it does not fit, the name is too long, the
// file system has no extended attributes, the node may not have them, the
// user may not write them, ...), or another error of the system (`error`).
enum class Outcome { Done, Missing, NotKept, Failed };

// Reads one attribute. NotKept covers a node whose attributes cannot be
// read (no support, no permission): the caller looks elsewhere.
Outcome Get(const Place& place, const std::string& name, AttributeValue* value,
            int* error = nullptr);
// Writes one attribute whole.
Outcome Set(const Place& place, const std::string& name, type_code type, const void* data,
            size_t length, int* error = nullptr);
// The same for a name of `nameLength` bytes, as a caller that has measured
// it holds it (a write of the store: no text is made of it).
Outcome Set(const Place& place, const char* name, size_t nameLength, type_code type,
            const void* data, size_t length, int* error = nullptr);
Outcome Remove(const Place& place, const std::string& name, int* error = nullptr);
// The names of the suite's attributes the node has, in no order.
Outcome List(const Place& place, std::vector<std::string>* names, int* error = nullptr);
// Every attribute of the suite the node has, with the bytes each value
// takes on the node (type code included), in no order.
Outcome ListWithSizes(const Place& place, std::vector<std::pair<std::string, size_t>>* names,
                      int* error = nullptr);
// Every attribute of the suite the node has, in no order.
Outcome GetAll(const Place& place, std::vector<std::pair<std::string, AttributeValue>>* values,
               int* error = nullptr);
// Whether the node has any attribute of the suite.
bool HasAny(const Place& place);

// Whether an errno of a write means the value cannot be kept on this node
// (as opposed to a failure of the disk or the system): no room left in the
// node's extended attributes, a value or name too large, no support, no
// permission, a read-only file system.
bool NotKeptError(int error);
// Whether an errno means the node's file system has no extended attributes.
bool UnsupportedError(int error);
// Whether an errno of a write means the node's room for extended
// attributes is full (the value might fit once others left).
bool NoRoomError(int error);

// The name of the file's type attribute, which is kept as described above.
extern const char kTypeName[];

// Copies every extended attribute of the suite from one node to another
// (both open); false when one could not be copied.
bool CopyAll(int fromFd, int toFd);

}  // namespace file_attributes
}  // namespace storage_detail

#endif
