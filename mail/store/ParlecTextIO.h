// Line and string readers shared by the platform-file and stdio-file classes
// of the mail client. Each takes the source as small functions (next byte,
// step back one byte, block read) so both file kinds read the same way.
#ifndef PARLEC_TEXT_IO_H
#define PARLEC_TEXT_IO_H

#include <stddef.h>
#include <string.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "SupportDefs.h"

namespace parlec_io {

typedef std::function<bool(char*)> NextByte;
typedef std::function<void()> StepBack;
typedef std::function<ssize_t(void*, size_t)> ReadBlock;

enum class NulRule { Fails, EndsLine, Skipped };

struct LineRules {
  NulRule nul = NulRule::Fails;
  bool keep_line_end = false;
  // The result when a CR is the last byte of the data.
  bool cr_at_end = true;
};

// One line ended by LF, CR or CR LF (a CR followed by another byte gives that
// byte back). False at the end of the data; the text read so far stays.
inline bool ReadLineMulti(const NextByte& next, const StepBack& back, std::string* line,
                          LineRules rules = LineRules()) {
  line->clear();
  char c;
  while (next(&c)) {
    if (c == '\0') {
      if (rules.nul == NulRule::Fails) return false;
      if (rules.nul == NulRule::EndsLine) return true;
      continue;
    }
    if (c == '\n') {
      if (rules.keep_line_end) *line += c;
      return true;
    }
    if (c == '\r') {
      if (rules.keep_line_end) *line += c;
      char following;
      if (!next(&following)) return rules.cr_at_end;
      if (following == '\n') {
        if (rules.keep_line_end) *line += following;
      } else if (following != '\0') {
        back();
      }
      return true;
    }
    *line += c;
  }
  return false;
}

// Bytes up to the delimiter (consumed, not kept); false at the end or on NUL.
inline bool ReadUntil(const NextByte& next, char delimiter, std::string* text) {
  text->clear();
  char c;
  while (next(&c)) {
    if (c == delimiter) return true;
    if (c == '\0') return false;
    *text += c;
  }
  return false;
}

// An int32 count in the machine's order, then that many bytes. A count that
// is negative or runs past the data fails; the block is read in steps so a
// huge count cannot allocate more than the data holds.
inline bool ReadCounted(const ReadBlock& read, std::string* text) {
  int32 count = 0;
  if (read(&count, sizeof count) != ssize_t(sizeof count) || count < 0) return false;
  text->clear();
  char chunk[4096];
  while (text->size() < size_t(count)) {
    size_t want = size_t(count) - text->size();
    if (want > sizeof chunk) want = sizeof chunk;
    ssize_t got = read(chunk, want);
    if (got <= 0) return false;
    text->append(chunk, size_t(got));
  }
  return true;
}

// Copies as much of the text as fits with its NUL; nothing for a null or
// empty buffer.
inline void CopyToBuffer(const std::string& text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The line followed by its end; a null end is a lone CR.
inline std::string LineWithEnd(const char* line, const char* line_end) {
  std::string out = line != nullptr ? line : "";
  out += line_end != nullptr ? line_end : "\r";
  return out;
}

}  // namespace parlec_io

#endif
