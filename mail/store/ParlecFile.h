// ParlecFile: a platform file read and written as text lines and
// length-prefixed strings. Lines are read one byte per Read, so the position
// after a read is exactly behind the line end.
#ifndef PARLEC_FILE_H
#define PARLEC_FILE_H

#include <stddef.h>

#include "CString.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"

class ParlecFile : public BFile {
public:
  ParlecFile() = default;
  ParlecFile(BDirectory* dir, const char* name, uint32 open_mode) : BFile(dir, name, open_mode) {}
  ParlecFile(const char* path, uint32 open_mode) : BFile(path, open_mode) {}
  explicit ParlecFile(entry_ref ref) : BFile(&ref, B_READ_ONLY) {}

  // One line ended by LF, CR or CR LF, without its end. False at the end of
  // the data or on a NUL byte (what was read stays in the line).
  bool charge_ligne_multi(String* line);
  // The same into a buffer of `size` bytes; a longer line is cut to fit, the
  // rest of it is still consumed.
  bool charge_ligne_multi(char* line, size_t size);
  // Up to `delimiter` (consumed, not kept); false at the end or on NUL.
  bool charge_ligne(String* text, char delimiter);
  bool charge_ligne(char* text, char delimiter, size_t size);
  // A length-prefixed string into a buffer of `size` bytes, NUL added; the
  // count read, or -1 when the string is missing or does not fit.
  int32 charge_chaine(char* text, size_t size);
  bool charge_chaine(String* text);
  ssize_t ecrit_chaine(const char* text);
  // The line and its end (a lone CR when null) in one write.
  ssize_t sauve_ligne(const char* line, const char* line_end = nullptr);

private:
  // The next byte; false at the end of the data.
  bool NextByte(char* c);
};

#endif
