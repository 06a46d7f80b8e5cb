// Line and string reading and writing over a platform file.
#include "ParlecFile.h"

#include <string.h>

#include <string>
#include <vector>

#include "ParlecTextIO.h"

// Joins the platform file to the parlec_io parsers, which see it only through small callbacks for
// reading and stepping back. Each reader collects into a std::string first and then copies into
// the caller's String or sized buffer. The writers produce the matching forms: a count followed by
// text, or a line with its end.
bool ParlecFile::NextByte(char* c) { return Read(c, 1) == 1; }

bool ParlecFile::charge_ligne_multi(String* line) {
  std::string text;
  // The second callback moves the file back one byte, so that a byte read too far can be returned.
  bool result = parlec_io::ReadLineMulti(
      [this](char* c) { return NextByte(c); }, [this] { Seek(-1, SEEK_CUR); }, &text);
  // Set even when the result is false, so the caller still gets an unfinished last line.
  line->Set(text.data(), uint32(text.size()));
  return result;
}

bool ParlecFile::charge_ligne_multi(char* line, size_t size) {
  std::string text;
  bool result = parlec_io::ReadLineMulti(
      [this](char* c) { return NextByte(c); }, [this] { Seek(-1, SEEK_CUR); }, &text);
  parlec_io::CopyToBuffer(text, line, size);
  return result;
}

bool ParlecFile::charge_ligne(String* text, char delimiter) {
  std::string value;
  bool result = parlec_io::ReadUntil([this](char* c) { return NextByte(c); }, delimiter, &value);
  text->Set(value.data(), uint32(value.size()));
  return result;
}

bool ParlecFile::charge_ligne(char* text, char delimiter, size_t size) {
  std::string value;
  bool result = parlec_io::ReadUntil([this](char* c) { return NextByte(c); }, delimiter, &value);
  parlec_io::CopyToBuffer(value, text, size);
  return result;
}

int32 ParlecFile::charge_chaine(char* text, size_t size) {
  std::string value;
  // The NUL needs a place too: 4 characters require `size` 5. The string has been consumed by
  // then, even if it does not fit.
  if (!parlec_io::ReadCounted([this](void* data, size_t n) { return Read(data, n); }, &value) ||
      value.size() + 1 > size)
    return -1;
  memcpy(text, value.data(), value.size());
  text[value.size()] = '\0';
  return int32(value.size());
}

bool ParlecFile::charge_chaine(String* text) {
  std::string value;
  // On failure `text` keeps its old value, unlike in the line readers.
  if (!parlec_io::ReadCounted([this](void* data, size_t n) { return Read(data, n); }, &value))
    return false;
  text->Set(value.data(), uint32(value.size()));
  return true;
}

ssize_t ParlecFile::ecrit_chaine(const char* text) {
  int32 count = text != nullptr ? int32(strlen(text)) : 0;
  // The count goes out as 4 bytes in the machine's byte order, and null is written as an empty
  // string. The result covers the text alone: "abc" adds 7 bytes to the file and returns 3.
  Write(&count, sizeof count);
  return Write(text != nullptr ? text : "", size_t(count));
}

ssize_t ParlecFile::sauve_ligne(const char* line, const char* line_end) {
  std::string out = parlec_io::LineWithEnd(line, line_end);
  return Write(out.data(), out.size());
}
