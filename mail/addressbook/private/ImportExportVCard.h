// The vcc parser, shared by the record and the import list.
#ifndef PARLEC_IMPORT_EXPORT_VCARD_H
#define PARLEC_IMPORT_EXPORT_VCARD_H

#include <cstddef>
#include <mutex>
#include <string>

typedef struct VObject VObject;

namespace parlec_vcard {

// Stands for an escaped ";" of a value while the parser reads the card.
const char kEscapedSemicolon = '\x01';

// The parser keeps its state in globals: every call of it and of the card
// writers holds this lock.
std::mutex& parser_lock();
// The cards of a text (a list linked by nextVObjectInList), null for none;
// the parser's first complaint goes to *error.
VObject* parse(const char* text, size_t size, std::string* error);

}  // namespace parlec_vcard

#endif
