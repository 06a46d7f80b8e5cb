// BinHex 4.0 for enclosures: the byte string the coder works on, the coder
// with its encoding and decoding states, the table from Macintosh file types
// and creators to MIME types, and the functions the MIME writer and the
// enclosure extraction call. Only the data fork travels. File paths are
// paths of the platform's virtual file system.
#ifndef PARLEC_BINEXSTRING_H
#define PARLEC_BINEXSTRING_H

#include <cstddef>
#include <string>

#include "SupportDefs.h"

class BPositionIO;

// A byte string that may hold zero bytes.
class DwString {
public:
  static const size_t npos = (size_t)-1;

  DwString() = default;
  DwString(const char* bytes, size_t length) : fData(bytes ? bytes : "", bytes ? length : 0) {}
  explicit DwString(const char* text) : fData(text ? text : "") {}

  size_t length() const { return fData.size(); }
  size_t size() const { return fData.size(); }
  const char* data() const { return fData.data(); }
  const char* c_str() const { return fData.c_str(); }
  char operator[](size_t i) const { return i < fData.size() ? fData[i] : 0; }

  DwString& append(char c) { fData += c; return *this; }
  DwString& append(const char* text) { if (text) fData += text; return *this; }
  DwString& append(const char* bytes, size_t n) { fData.append(bytes, n); return *this; }
  DwString& append(size_t n, char c) { fData.append(n, c); return *this; }
  void reserve(size_t n) { fData.reserve(n); }
  void clear() { fData.clear(); }

  size_t find(const char* text, size_t from = 0) const { return fData.find(text, from); }
  size_t find(char c, size_t from = 0) const { return fData.find(c, from); }

private:
  std::string fData;
};

// Collects BinHex text: run-length coding, then three bytes to four
// characters, 64 characters a line.
class DwBinhexEncodeCtx : public DwString {
public:
  DwBinhexEncodeCtx();
  void EncodeChar(int c);
  void Finalize();
  // Lets the ':' that opens the data count as the line's first character.
  void SetLineLength(int length) { fLineLength = length; }

private:
  void AddPending(int c);
  void PutChar(int value);
  void WriteGroups();

  int fRunCount;
  int fLastByte;
  unsigned char fPending[8];
  int fPendingCount;
  int fLineLength;
};

// Reads BinHex text back: characters to bytes, then run expansion.
class DwBinhexDecodeCtx : public DwString {
public:
  explicit DwBinhexDecodeCtx(const DwString& text, size_t start);
  int DecodeChar();
  bool Error() const { return fError; }

private:
  int GetChar();

  size_t fPosition;
  int fRepeatCount;
  int fLastByte;
  unsigned char fBytes[3];
  int fIndex;
  int fAvailable;
  bool fError;
};

class DwBinhex {
public:
  DwBinhex();
  virtual ~DwBinhex();

  void Initialize();

  const char* FileName() const { return fFileName; }
  void SetFileName(const char* name);
  void FileType(char* type) const;      // four characters and a NUL
  uint32 FileType() const;
  void SetFileType(const char* type);
  void SetFileType(uint32 type);
  void FileCreator(char* creator) const;
  uint32 FileCreator() const;
  void SetFileCreator(const char* creator);
  void SetFileCreator(uint32 creator);
  uint8 Flag1() const { return fFlag1; }
  void SetFlag1(uint8 flag) { fFlag1 = flag; }
  uint8 Flag2() const { return fFlag2; }
  void SetFlag2(uint8 flag) { fFlag2 = flag; }
  const DwString& DataFork() const { return fDataFork; }
  void SetDataFork(const DwString& fork) { fDataFork = fork; }
  const DwString& ResourceFork() const { return fResourceFork; }
  void SetResourceFork(const DwString& fork) { fResourceFork = fork; }
  const DwString& BinhexChars() const { return fBinhexChars; }
  void SetBinhexChars(const DwString& text) { fBinhexChars = text; }

  void Encode();
  // 0 on success, -1 on failure (a fork whose CRC fails is emptied).
  int Decode();

private:
  char fFileName[64];
  char fFileType[5];
  char fFileCreator[5];
  uint8 fFlag1;
  uint8 fFlag2;
  DwString fDataFork;
  DwString fResourceFork;
  DwString fBinhexChars;
};

struct record {
  char mime[256];
  uint32 type;
  uint32 creator;
};

bool convert_type(uint32 type, char* mime);
bool convert_mimetype(const char* mime, record* out);

// Encodes the file's data fork under the name; mimeType chooses the file
// type and creator (NULL or unknown: four spaces each). False, with nothing
// written, when the file cannot be read.
bool parlec_encode_binhex(BPositionIO* out, const char* path, const char* name,
                          const char* mimeType = nullptr);

// The stored file name, cleaned as a file name (empty when decoding fails).
// name must hold 64 bytes.
void parlec_binhexname(const char* path, char* name);

// Decodes the BinHex file and writes its data fork as a new file in the
// directory, under the stored name cleaned of path separators, "..", control
// characters and a ".hqx" ending, made unique so no existing file is
// overwritten. name (at least 256 bytes) receives the name used and mimeType
// (256 bytes, may be NULL) the MIME type of the file type, or "". Answers
// false, writing nothing, when decoding fails or the file cannot be made.
bool parlec_binhexdecode(const char* path, const char* directory, char* name,
                         char* mimeType = nullptr);

#endif
