// What lets the attribute index give back a value from its comparable key
// (see AttributeIndex.h): the index keeps the key of every attribute, and
// where that key holds the whole value, a mark saying so in the row's value
// column, which is otherwise empty for values kept on the node. Not for
// programs: the index writes the marks and read_folder_attributes reads
// them.
#ifndef PLATFORM_STORAGE_WHOLE_VALUES_H
#define PLATFORM_STORAGE_WHOLE_VALUES_H

#include <string>

#include "SupportDefs.h"

namespace storage_detail {
namespace whole_values {

// The mark for a value of `type` whose key gives it back byte for byte: a
// string whose only zero byte (if any) ends it, or an integer of its type's
// size. Empty for any other value.
std::string MarkFor(type_code type, const std::string& data);

}  // namespace whole_values
}  // namespace storage_detail

#endif
