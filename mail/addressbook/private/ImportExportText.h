// Text helpers of the address-book readers and writers.
#ifndef PARLEC_IMPORT_EXPORT_TEXT_H
#define PARLEC_IMPORT_EXPORT_TEXT_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "String.h"
#include "SupportDefs.h"

namespace parlec_import_text {

bool valid_utf8(const char* text, size_t size);
// Leaves valid UTF-8 alone; reads anything else as Windows-1252.
void make_utf8(BString* text);
// The line end of a platform number (LF for a number outside 0 to 2).
std::string line_end(int32 platform);

// One field of a separated-values row: its text, and whether it was quoted.
struct Field {
  std::string text;
  bool quoted = false;
};

// Splits separated values (RFC 4180): a field that begins with a double
// quote runs to the closing quote, "" standing for a quote, and may hold
// separators and line ends. Rows end at LF, CR or CR LF outside quotes.
// Calls `row` for each row; stops at a NUL byte, answering its offset
// (npos when there was none).
size_t split_table(const std::string& text, char separator,
                   const std::function<void(std::vector<Field>&)>& row);

}  // namespace parlec_import_text

#endif
