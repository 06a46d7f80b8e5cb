// ParlecPosixFile: a C stdio stream read as lines, length-prefixed strings and
// raw values. The importers of other mailers' files use it; the paths it takes
// are those of the virtual file system.
#ifndef PARLEC_POSIX_FILE_H
#define PARLEC_POSIX_FILE_H

#include <stdio.h>
#include <sys/types.h>

#include "CString.h"
#include "Directory.h"
#include "Entry.h"

class ParlecPosixFile {
public:
  ParlecPosixFile() = default;
  ParlecPosixFile(const char* path, const char* mode);
  ParlecPosixFile(BDirectory* dir, const char* name, const char* mode);
  explicit ParlecPosixFile(entry_ref ref);
  ~ParlecPosixFile();

  ParlecPosixFile(const ParlecPosixFile&) = delete;
  ParlecPosixFile& operator=(const ParlecPosixFile&) = delete;

  bool charge_ligne_multi(String* line, bool keep_line_end, bool stop_at_nul);
  bool charge_ligne_multi(char* line, size_t size, bool keep_line_end, bool stop_at_nul);
  bool charge_ligne(String* text, char delimiter);
  bool charge_ligne(char* text, char delimiter, size_t size);
  int32 charge_chaine(char* text, size_t size);
  void ecrit_chaine(const char* text);
  void sauve_ligne(const char* line, const char* line_end = nullptr);

  void lire(char* buffer, int32 count, int32 offset);
  bool lire(uint32* value, uint32 count);
  bool lire(int32* value, uint32 count);
  bool lire(int8* value);
  bool lire(uint8* value);
  void bouge_de(int32 offset);

  FILE* fichier = nullptr;

private:
  void Open(const std::string& virtualPath, const char* mode);
  bool Check(const char* operation) const;
  bool NextByte(char* c);
  bool ReadLine(std::string* line, bool keep_line_end, bool stop_at_nul);
};

#endif
