// Reading and writing a stdio stream as lines, strings and raw values.
#include "ParlecPosixFile.h"

#include <string.h>

#include <string>

#include "ParlecTextIO.h"
#include "Path.h"
#include "PathMapping.h"

// Opens a stdio stream on a path of the virtual file system and reads or writes it as lines,
// counted strings and raw values. The constructors that take a path, an entry or a ref end in
// Open; when that fails fichier stays null, and the public methods test for this before touching
// the stream. Line reading is handed to the parlec_io readers, which get their bytes through
// NextByte. The object owns the stream and closes it when destroyed.
ParlecPosixFile::ParlecPosixFile(const char* path, const char* mode) {
  if (path != nullptr) Open(path, mode);
}

ParlecPosixFile::ParlecPosixFile(BDirectory* dir, const char* name, const char* mode) {
  if (dir == nullptr || name == nullptr) return;
  BEntry entry(dir, name);
  if (entry.InitCheck() == B_OK) Open(entry.VirtualPath(), mode);
}

ParlecPosixFile::ParlecPosixFile(entry_ref ref) {
  BEntry entry(&ref);
  if (entry.InitCheck() == B_OK) Open(entry.VirtualPath(), "r");
}

ParlecPosixFile::~ParlecPosixFile() {
  if (fichier != nullptr) fclose(fichier);
}

void ParlecPosixFile::Open(const std::string& virtualPath, const char* mode) {
  std::string real;
  if (PathMapping::ToReal(virtualPath.c_str(), &real) != B_OK || mode == nullptr) return;
  fichier = fopen(real.c_str(), mode);
}

bool ParlecPosixFile::Check(const char* /*operation*/) const {
  if (fichier != nullptr) return true;
  return false;
}

bool ParlecPosixFile::NextByte(char* c) {
  // Kept as an int so that a byte of 0xFF is not taken for EOF.
  int value = fgetc(fichier);
  if (value == EOF) return false;
  *c = char(value);
  return true;
}

bool ParlecPosixFile::ReadLine(std::string* line, bool keep_line_end, bool stop_at_nul) {
  parlec_io::LineRules rules;
  rules.nul = stop_at_nul ? parlec_io::NulRule::EndsLine : parlec_io::NulRule::Skipped;
  rules.keep_line_end = keep_line_end;
  // A file ending in "abc" and a CR gives the text but answers false, as at the end of the data.
  rules.cr_at_end = false;
  // The step back serves a CR followed by an ordinary byte: for a, CR, b the b goes back to the
  // stream and opens the next line.
  return parlec_io::ReadLineMulti([this](char* c) { return NextByte(c); },
                                  [this] { fseek(fichier, -1, SEEK_CUR); }, line, rules);
}

bool ParlecPosixFile::charge_ligne_multi(String* line, bool keep_line_end, bool stop_at_nul) {
  if (!Check("charge_ligne_multi")) return false;
  std::string text;
  bool result = ReadLine(&text, keep_line_end, stop_at_nul);
  // Set even when the result is false: a last line without a line end arrives that way, so callers
  // must look at the text too.
  line->Set(text.data(), uint32(text.size()));
  return result;
}

bool ParlecPosixFile::charge_ligne_multi(char* line, size_t size, bool keep_line_end,
                                         bool stop_at_nul) {
  if (!Check("charge_ligne_multi")) return false;
  std::string text;
  bool result = ReadLine(&text, keep_line_end, stop_at_nul);
  parlec_io::CopyToBuffer(text, line, size);
  return result;
}

bool ParlecPosixFile::charge_ligne(String* text, char delimiter) {
  if (!Check("charge_ligne")) return false;
  std::string value;
  bool result = parlec_io::ReadUntil([this](char* c) { return NextByte(c); }, delimiter, &value);
  text->Set(value.data(), uint32(value.size()));
  return result;
}

bool ParlecPosixFile::charge_ligne(char* text, char delimiter, size_t size) {
  if (!Check("charge_ligne")) return false;
  std::string value;
  bool result = parlec_io::ReadUntil([this](char* c) { return NextByte(c); }, delimiter, &value);
  parlec_io::CopyToBuffer(value, text, size);
  return result;
}

int32 ParlecPosixFile::charge_chaine(char* text, size_t size) {
  if (!Check("charge_chaine")) return -1;
  std::string value;
  auto read = [this](void* data, size_t n) { return ssize_t(fread(data, 1, n, fichier)); };
  // The NUL needs room as well: a text of 10 bytes fits a buffer of 11, not one of 10. When the
  // buffer is too small, the stream has already moved past the text.
  if (!parlec_io::ReadCounted(read, &value) || value.size() + 1 > size) return -1;
  memcpy(text, value.data(), value.size());
  text[value.size()] = '\0';
  return int32(value.size());
}

void ParlecPosixFile::ecrit_chaine(const char* text) {
  if (!Check("ecrit_chaine")) return;
  // The count comes first as an int32 in the machine's order, the form charge_chaine reads; null
  // is written as a count of 0.
  int32 count = text != nullptr ? int32(strlen(text)) : 0;
  fwrite(&count, sizeof count, 1, fichier);
  if (count > 0) fwrite(text, 1, size_t(count), fichier);
}

void ParlecPosixFile::sauve_ligne(const char* line, const char* line_end) {
  if (!Check("sauve_ligne")) return;
  std::string out = parlec_io::LineWithEnd(line, line_end);
  fwrite(out.data(), 1, out.size(), fichier);
}

void ParlecPosixFile::lire(char* buffer, int32 count, int32 offset) {
  if (fichier == nullptr || buffer == nullptr || count <= 0) return;
  // An offset of -1 reads on from the current position.
  if (offset != -1) fseek(fichier, offset, SEEK_SET);
  size_t got = fread(buffer, 1, size_t(count), fichier);
  (void)got;
}

bool ParlecPosixFile::lire(uint32* value, uint32 count) {
  // A count below 4 fills just the first bytes in memory and leaves the others as they were, so
  // value needs a known starting content.
  if (fichier == nullptr || count > sizeof *value) return false;
  return fread(value, 1, count, fichier) == count;
}

bool ParlecPosixFile::lire(int32* value, uint32 count) {
  if (fichier == nullptr || count > sizeof *value) return false;
  return fread(value, 1, count, fichier) == count;
}

bool ParlecPosixFile::lire(int8* value) {
  if (fichier == nullptr) return false;
  return fread(value, 1, 1, fichier) == 1;
}

bool ParlecPosixFile::lire(uint8* value) {
  if (fichier == nullptr) return false;
  return fread(value, 1, 1, fichier) == 1;
}

void ParlecPosixFile::bouge_de(int32 offset) {
  if (fichier != nullptr) fseek(fichier, offset, SEEK_CUR);
}
