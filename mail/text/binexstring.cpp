// BinHex 4.0 coding of a file's data fork, and the file-level functions.
#include "binexstring.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CString.h"
#include "DataIO.h"
#include "MailFiles.h"

namespace {

// Packs a file's bytes into BinHex text and unpacks such text into a new file. When encoding,
// DwBinhex sends header, data fork and resource fork, each followed by its CRC, through one
// DwBinhexEncodeCtx, which codes runs first and then turns three bytes into four characters.
// Decoding goes the other way through DwBinhexDecodeCtx and stops at the first bad character, bad
// length or CRC mismatch. Fields must be set before Encode, and the text before Decode. The
// file-level functions add the type lookup, name cleaning and exclusive file creation around the
// coder.
const char kBinhexChars[] =
  "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
const char kPreamble[] = "(This file must be converted with BinHex 4.0)";
// Shorter than the preamble that is written, so text with another version number after "BinHex" is
// still recognised.
const char kPreambleSearch[] = "(This file must be converted with BinHex";

// The three markers are negative so they can't collide with the character values 0 to 63.
const int kSkip = -2;
const int kEnd = -3;
const int kInvalid = -1;

struct BinhexTable {
  int value[256];
  BinhexTable()
  {
    for (int i = 0; i < 256; i++)
      value[i] = kInvalid;
    for (int i = 0; i < 64; i++)
      value[(unsigned char)kBinhexChars[i]] = i;
    // None of these characters belongs to the alphabet, so marking them after the loop overwrites
    // no character value.
    value[0] = value['\t'] = value['\n'] = value['\r'] = value[' '] = kSkip;
    value[':'] = kEnd;
  }
};

const BinhexTable& Table()
{
  static const BinhexTable table;
  return table;
}

struct CrcTable {
  uint16 value[256];
  CrcTable()
  {
    for (int i = 0; i < 256; i++) {
      // The index byte enters at the top and is shifted out bit by bit. For i = 1, seven shifts
      // give 0x8000; the eighth drops that bit and leaves 0x1021. The cast discards the bit
      // shifted past 16.
      uint16 crc = (uint16)(i << 8);
      for (int k = 0; k < 8; k++)
        crc = (uint16)((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
      value[i] = crc;
    }
  }
};

// Adds one byte to a running CRC that starts at 0. The high byte of the old CRC, combined with b,
// selects the table entry, and the low byte moves up.
uint16 Crc(uint16 crc, unsigned char b)
{
  static const CrcTable table;
  return (uint16)((crc << 8) ^ table.value[((crc >> 8) ^ b) & 0xFF]);
}

// Packs four characters with the first in the highest byte, whatever the machine's byte order:
// "TEXT" gives 0x54455854. Needs four readable bytes.
uint32 Code(const char* four)
{
  return ((uint32)(unsigned char)four[0] << 24) | ((uint32)(unsigned char)four[1] << 16)
         | ((uint32)(unsigned char)four[2] << 8) | (uint32)(unsigned char)four[3];
}

// The inverse of Code. It writes five bytes, the last a NUL.
void Chars(uint32 code, char* four)
{
  four[0] = (char)(code >> 24);
  four[1] = (char)(code >> 16);
  four[2] = (char)(code >> 8);
  four[3] = (char)code;
  four[4] = 0;
}

struct Signature {
  const char* mime;
  const char* type;
  const char* creator;
};

// Searched from the top in both directions, so order matters where a MIME type repeats: image/jpeg
// yields "JPEG", while both "JPEG" and "JFIF" lead back to image/jpeg.
const Signature signature_database[] = {
  {"text/plain", "TEXT", "ttxt"},
  {"audio/x-aiff", "AIFF", "SCPL"},
  {"audio/x-aifc", "AIFC", "SCPL"},
  {"audio/x-au", "ULAW", "SCPL"},
  {"audio/x-midi", "Midi", "ttxt"},
  {"audio/x-mod", "STrk", "SCPL"},
  {"audio/x-8svx", "8svc", "SCPL"},
  {"audio/x-8svx", "8svc", "SCPL"},
  {"audio/x-voc", "VOC ", "SCPL"},
  {"audio/x-wave", "WAVE", "SCPL"},
  {"image/x-bmp", "BMPp", "GKON"},
  {"application/x-gzip", "GZIP", "GZIP"},
  {"image/gif", "GIFf", "GKON"},
  {"image/jpeg", "JPEG", "GKON"},
  {"image/jpeg", "JFIF", "GKON"},
  {"video/quicktime", "MooV", "ttxt"},
  {"application/x-tar", "ZIVU", "SITx"},
  {"application/tiff", "TIFF", "GKON"},
  {"application/targa", "TGAf", "GKON"},
  {"application/png", "PNGf", "GKON"},
  {"application/zip", "pZIP", "SITx"},
};

bool DecodeFile(const char* path, DwBinhex* binhex)
{
  std::string contents;
  if (!parlec_private::ReadWholeFile(path, &contents))
    return false;
  binhex->SetBinhexChars(DwString(contents.data(), contents.size()));
  return binhex->Decode() == 0;
}

// A file name from the sender made safe: no path separators or colons, no
// "..", no control characters, no ".hqx" ending, never empty.
std::string CleanName(const char* stored)
{
  String name(stored ? stored : "");
  name.nettoyage_nom_fichier();
  std::string text(name.Text());
  size_t hqx = text.find(".hqx");
  if (hqx != std::string::npos)
    text.erase(hqx);
  for (char& c : text)
    if ((unsigned char)c < 0x20 || c == 0x7F)
      c = '_';
  // Each pass removes two dots and inserts none, so the loop ends: "...." becomes "_.." and then
  // "__".
  for (size_t at = text.find(".."); at != std::string::npos; at = text.find(".."))
    text.replace(at, 2, "_");
  // Guarantees a usable name, which lets parlec_binhexname use an empty result to mean failure.
  if (text.empty() || text == ".")
    text = "binhex_file";
  return text;
}

}  // namespace

// Encoding state

DwBinhexEncodeCtx::DwBinhexEncodeCtx()
  : fRunCount(1), fLastByte(-1), fPendingCount(0), fLineLength(0)
{
}

void DwBinhexEncodeCtx::PutChar(int value)
{
  // The break is written before the next character rather than after the 64th, so a full last line
  // isn't followed by an empty one.
  if (fLineLength >= 64) {
    append('\n');
    fLineLength = 0;
  }
  append(kBinhexChars[value & 0x3F]);
  fLineLength++;
}

// Writes out complete groups of three and keeps the zero to two bytes left over. The bytes 54 45
// 58 (hex) split into 21, 4, 21, 24 and come out as "9%9B".
void DwBinhexEncodeCtx::WriteGroups()
{
  while (fPendingCount >= 3) {
    unsigned char b0 = fPending[0], b1 = fPending[1], b2 = fPending[2];
    PutChar(b0 >> 2);
    PutChar(((b0 & 0x03) << 4) | (b1 >> 4));
    PutChar(((b1 & 0x0F) << 2) | (b2 >> 6));
    PutChar(b2 & 0x3F);
    memmove(fPending, fPending + 3, (size_t)(fPendingCount - 3));
    fPendingCount -= 3;
  }
}

// Has no bounds check. The 8-byte buffer suffices because WriteGroups leaves at most two bytes and
// one EncodeChar call adds at most four.
void DwBinhexEncodeCtx::AddPending(int c)
{
  fPending[fPendingCount++] = (unsigned char)c;
}

void DwBinhexEncodeCtx::EncodeChar(int c)
{
  c &= 0xFF;
  // The count stops at 255 because it must fit in one byte. The next equal byte closes the run and
  // starts a new one.
  if (c == fLastByte && fRunCount <= 254) {
    fRunCount++;
    return;
  }
  // The run's first byte was already written when it arrived, so only the repetition is added
  // here. Two 0x41 become 41 41, since a marker would be no shorter; five become 41 90 05, where
  // the count includes the first byte.
  if (fRunCount == 2) {
    AddPending(fLastByte);
    if (fLastByte == 0x90)
      AddPending(0x00);
  } else if (fRunCount >= 3) {
    AddPending(0x90);
    AddPending(fRunCount);
  }
  AddPending(c);
  // 0x90 is the run marker, so a literal one is followed by a zero count. Three of them in a row
  // become 90 00 90 03.
  if (c == 0x90)
    AddPending(0x00);
  fRunCount = 1;
  fLastByte = c;
  WriteGroups();
}

// Must run once after the last byte and before the closing ':'. Otherwise an open run and the last
// one or two bytes would be lost.
void DwBinhexEncodeCtx::Finalize()
{
  if (fRunCount == 2) {
    AddPending(fLastByte);
    if (fLastByte == 0x90)
      AddPending(0x00);
    WriteGroups();
  } else if (fRunCount >= 3) {
    AddPending(0x90);
    AddPending(fRunCount);
    WriteGroups();
  }
  fRunCount = 1;
  fLastByte = -1;
  // A partial group is filled with zero bits and gets one character more than it has bytes: 54
  // gives "9!", and 54 45 gives "9%8".
  if (fPendingCount == 1) {
    PutChar(fPending[0] >> 2);
    PutChar((fPending[0] & 0x03) << 4);
  } else if (fPendingCount == 2) {
    unsigned char b0 = fPending[0], b1 = fPending[1];
    PutChar(b0 >> 2);
    PutChar(((b0 & 0x03) << 4) | (b1 >> 4));
    PutChar((b1 & 0x0F) << 2);
  }
  fPendingCount = 0;
}

// Decoding state

DwBinhexDecodeCtx::DwBinhexDecodeCtx(const DwString& text, size_t start)
  : DwString(text), fPosition(start), fRepeatCount(1), fLastByte(-1), fIndex(0),
    fAvailable(0), fError(false)
{
}

// Returns the next byte before run expansion, or -1 at the closing ':', at the end of the text or
// on an invalid character. It refills fBytes from up to four characters, skipping line breaks and
// blanks.
int DwBinhexDecodeCtx::GetChar()
{
  if (fIndex < fAvailable)
    return fBytes[fIndex++];
  if (fError)
    return -1;
  int values[4];
  int count = 0;
  while (count < 4 && fPosition < length()) {
    int v = Table().value[(unsigned char)(*this)[fPosition]];
    if (v == kSkip) {
      fPosition++;
      continue;
    }
    // The position stays on the ':', so later calls stop there again and nothing after it is read.
    if (v == kEnd)
      break;
    if (v == kInvalid) {
      fError = true;
      return -1;
    }
    values[count++] = v;
    fPosition++;
  }
  // One character carries only six bits, too few for a byte.
  if (count < 2)
    return -1;
  for (int i = count; i < 4; i++)
    values[i] = 0;
  fBytes[0] = (unsigned char)((values[0] << 2) | (values[1] >> 4));
  fBytes[1] = (unsigned char)(((values[1] & 0x0F) << 4) | (values[2] >> 2));
  fBytes[2] = (unsigned char)(((values[2] & 0x03) << 6) | values[3]);
  // Four characters give three bytes, three give two and two give one, so the zero filling never
  // comes out as data.
  fAvailable = count - 1;
  fIndex = 1;
  return fBytes[0];
}

int DwBinhexDecodeCtx::DecodeChar()
{
  // Serves the rest of a run before reading on.
  if (fRepeatCount >= 2) {
    fRepeatCount--;
    return fLastByte;
  }
  int c = GetChar();
  if (c < 0)
    return -1;
  if (c == 0x90) {
    int n = GetChar();
    // A marker needs a count after it, a count of 1 is refused, and a real run needs an earlier
    // byte to repeat.
    if (n < 0 || n == 1 || (n >= 2 && fLastByte < 0)) {
      fError = true;
      return -1;
    }
    if (n == 0) {
      fLastByte = 0x90;
      return 0x90;
    }
    // The earlier byte was already delivered once and this call delivers it again. For 41 90 05,
    // the count of 4 then serves three more, making five in all.
    fRepeatCount = n - 1;
    return fLastByte;
  }
  fLastByte = c;
  return c;
}

// The coder

DwBinhex::DwBinhex()
{
  Initialize();
}

DwBinhex::~DwBinhex() = default;

void DwBinhex::Initialize()
{
  memset(fFileName, 0, sizeof fFileName);
  memset(fFileType, 0, sizeof fFileType);
  memset(fFileCreator, 0, sizeof fFileCreator);
  fFlag1 = fFlag2 = 0;
  fDataFork.clear();
  fResourceFork.clear();
  fBinhexChars.clear();
}

void DwBinhex::SetFileName(const char* name)
{
  // Clearing the whole array and copying at most 63 characters keeps the name NUL-terminated;
  // longer names are cut.
  memset(fFileName, 0, sizeof fFileName);
  if (name)
    strncpy(fFileName, name, sizeof fFileName - 1);
}

// The character forms copy raw bytes: the getters need room for five, and the setters need four
// readable ones and supply the NUL themselves.
void DwBinhex::FileType(char* type) const { memcpy(type, fFileType, 5); }
uint32 DwBinhex::FileType() const { return Code(fFileType); }
void DwBinhex::SetFileType(const char* type) { memcpy(fFileType, type, 4); fFileType[4] = 0; }
void DwBinhex::SetFileType(uint32 type) { Chars(type, fFileType); }
void DwBinhex::FileCreator(char* creator) const { memcpy(creator, fFileCreator, 5); }
uint32 DwBinhex::FileCreator() const { return Code(fFileCreator); }
void DwBinhex::SetFileCreator(const char* creator) { memcpy(fFileCreator, creator, 4); fFileCreator[4] = 0; }
void DwBinhex::SetFileCreator(uint32 creator) { Chars(creator, fFileCreator); }

void DwBinhex::Encode()
{
  DwBinhexEncodeCtx ctx;
  ctx.append(kPreamble);
  ctx.append('\n');
  ctx.append(':');
  ctx.SetLineLength(1);

  uint16 crc = 0;
  auto put = [&](int b) {
    crc = Crc(crc, (unsigned char)b);
    ctx.EncodeChar(b);
  };
  auto putLength = [&](size_t n) {
    put((int)((n >> 24) & 0xFF));
    put((int)((n >> 16) & 0xFF));
    put((int)((n >> 8) & 0xFF));
    put((int)(n & 0xFF));
  };
  // The CRC bytes bypass put so they don't enter the sum, which restarts at 0 for the next
  // section. An empty fork therefore has the CRC 00 00.
  auto putCrc = [&]() {
    uint16 value = crc;
    ctx.EncodeChar(value >> 8);
    ctx.EncodeChar(value & 0xFF);
    crc = 0;
  };

  size_t nameLength = strlen(fFileName);
  // Header order is fixed and Decode reads it the same way: name length, name, a zero byte, type,
  // creator, two flags, both fork lengths with the high byte first, then the CRC.
  put((int)nameLength);
  for (size_t i = 0; i < nameLength; i++)
    put((unsigned char)fFileName[i]);
  put(0);
  for (int i = 0; i < 4; i++)
    put((unsigned char)fFileType[i]);
  for (int i = 0; i < 4; i++)
    put((unsigned char)fFileCreator[i]);
  put(fFlag1);
  put(fFlag2);
  putLength(fDataFork.length());
  putLength(fResourceFork.length());
  putCrc();

  for (size_t i = 0; i < fDataFork.length(); i++)
    put((unsigned char)fDataFork[i]);
  putCrc();
  for (size_t i = 0; i < fResourceFork.length(); i++)
    put((unsigned char)fResourceFork[i]);
  putCrc();

  ctx.Finalize();
  ctx.append(':');
  ctx.append('\n');
  fBinhexChars = ctx;
}

int DwBinhex::Decode()
{
  // Initialize also clears the text, so it is saved first and put back.
  DwString text = fBinhexChars;
  Initialize();
  fBinhexChars = text;

  size_t preamble = text.find(kPreambleSearch);
  if (preamble == DwString::npos)
    return -1;
  size_t colon = text.find(':', preamble + strlen(kPreambleSearch));
  if (colon == DwString::npos)
    return -1;
  DwBinhexDecodeCtx ctx(text, colon + 1);

  uint16 crc = 0;
  bool failed = false;
  // Failure is remembered in a flag, so the header can be read in fixed-size loops and tested once
  // before any value is used.
  auto get = [&]() {
    int c = ctx.DecodeChar();
    if (c < 0)
      failed = true;
    else
      crc = Crc(crc, (unsigned char)c);
    return c;
  };
  auto getLength = [&]() {
    uint32 n = 0;
    for (int i = 0; i < 4; i++)
      n = (n << 8) | (uint32)(get() & 0xFF);
    return n;
  };
  // Reads the stored CRC directly from the decoder, so those bytes don't change the sum, and
  // resets it for the next section.
  auto checkCrc = [&]() {
    uint16 expected = crc;
    int high = ctx.DecodeChar();
    int low = ctx.DecodeChar();
    crc = 0;
    return high >= 0 && low >= 0 && (uint16)((high << 8) | low) == expected;
  };

  int nameLength = get();
  // 63 characters plus a NUL fill the 64-byte name array, so this limit protects the loop below.
  if (failed || nameLength < 1 || nameLength > 63)
    return -1;
  char name[64] = {0};
  for (int i = 0; i < nameLength; i++)
    name[i] = (char)get();
  if (get() != 0)
    return -1;
  char type[5] = {0}, creator[5] = {0};
  for (int i = 0; i < 4; i++)
    type[i] = (char)get();
  for (int i = 0; i < 4; i++)
    creator[i] = (char)get();
  int flag1 = get();
  int flag2 = get();
  uint32 dataLength = getLength();
  uint32 resourceLength = getLength();
  if (failed || !checkCrc())
    return -1;
  // Fields are stored only once the header's CRC matches; until then the object stays cleared.
  SetFileName(name);
  SetFileType(type);
  SetFileCreator(creator);
  fFlag1 = (uint8)flag1;
  fFlag2 = (uint8)flag2;

  // Fork lengths come from the sender: bytes are appended one by one, so
  // a false length ends at the end of the text, never in a huge allocation.
  std::string fork;
  for (uint32 i = 0; i < dataLength && !failed; i++)
    fork += (char)get();
  if (failed || !checkCrc())
    return -1;
  fDataFork = DwString(fork.data(), fork.size());

  fork.clear();
  for (uint32 i = 0; i < resourceLength && !failed; i++)
    fork += (char)get();
  // A failure here still returns -1, although the data fork has already been stored.
  if (failed || !checkCrc())
    return -1;
  fResourceFork = DwString(fork.data(), fork.size());
  return 0;
}

// Signatures

bool convert_type(uint32 type, char* mime)
{
  for (const Signature& entry : signature_database) {
    if (Code(entry.type) == type) {
      if (mime)
        strcpy(mime, entry.mime);
      return true;
    }
  }
  if (mime)
    mime[0] = 0;
  return false;
}

// Matches the exact, case-sensitive MIME type. The record is filled with an empty type and
// four-space codes first, so callers can use it even when the answer is false.
bool convert_mimetype(const char* mime, record* out)
{
  if (out == nullptr)
    return false;
  out->mime[0] = 0;
  out->type = Code("    ");
  out->creator = Code("    ");
  if (mime == nullptr)
    return false;
  for (const Signature& entry : signature_database) {
    if (strcmp(entry.mime, mime) == 0) {
      strncpy(out->mime, entry.mime, sizeof out->mime - 1);
      out->mime[sizeof out->mime - 1] = 0;
      out->type = Code(entry.type);
      out->creator = Code(entry.creator);
      return true;
    }
  }
  return false;
}

// File-level functions

bool parlec_encode_binhex(BPositionIO* out, const char* path, const char* name,
                          const char* mimeType)
{
  std::string contents;
  if (!parlec_private::ReadWholeFile(path, &contents))
    return false;
  record signature;
  convert_mimetype(mimeType, &signature);
  DwBinhex binhex;
  binhex.SetDataFork(DwString(contents.data(), contents.size()));
  binhex.SetFileName(name ? name : "");
  binhex.SetFileType(signature.type);
  binhex.SetFileCreator(signature.creator);
  binhex.Encode();
  if (out)
    out->Write(binhex.BinhexChars().data(), binhex.BinhexChars().length());
  return true;
}

// Decodes the whole file, both forks included, just to obtain the name, so a damaged fork also
// leaves the name empty.
void parlec_binhexname(const char* path, char* name)
{
  if (name == nullptr)
    return;
  name[0] = 0;
  DwBinhex binhex;
  if (!DecodeFile(path, &binhex))
    return;
  std::string cleaned = CleanName(binhex.FileName());
  strncpy(name, cleaned.c_str(), 63);
  name[63] = 0;
}

bool parlec_binhexdecode(const char* path, const char* directory, char* name, char* mimeType)
{
  if (name)
    name[0] = 0;
  if (mimeType)
    mimeType[0] = 0;
  DwBinhex binhex;
  if (directory == nullptr || !DecodeFile(path, &binhex))
    return false;

  std::string base = CleanName(binhex.FileName());
  std::string folder = parlec_private::RealPath(directory);
  if (folder.empty())
    return false;
  if (folder.back() != '/')
    folder += '/';

  // Never overwrite: try "name", then "name 1", "name 2"... before the
  // extension, creating the file exclusively.
  std::string stem = base, extension;
  size_t dot = base.rfind('.');
  // A dot in first place doesn't start an extension. "a.tar.gz" is retried as "a.tar 1.gz", and
  // ".profile" as ".profile 1".
  if (dot != std::string::npos && dot > 0) {
    stem = base.substr(0, dot);
    extension = base.substr(dot);
  }
  int fd = -1;
  std::string chosen;
  for (int attempt = 0; attempt < 1000 && fd < 0; attempt++) {
    chosen = attempt == 0 ? base : stem + " " + std::to_string(attempt) + extension;
    // O_EXCL makes the existence test and the creation one step, so a file that appears in between
    // isn't overwritten. Only EEXIST leads to another name; other errors end the search.
    fd = open((folder + chosen).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno != EEXIST)
      return false;
  }
  if (fd < 0)
    return false;
  const DwString& fork = binhex.DataFork();
  size_t written = 0;
  // write may take only part of the data, so the loop continues from what was accepted and retries
  // after an interrupting signal.
  while (written < fork.length()) {
    ssize_t n = write(fd, fork.data() + written, fork.length() - written);
    if (n <= 0) {
      if (n < 0 && errno == EINTR)
        continue;
      break;
    }
    written += (size_t)n;
  }
  // close can report a late write error, so it counts towards success. On failure the partial file
  // is removed.
  bool ok = close(fd) == 0 && written == fork.length();
  if (!ok) {
    unlink((folder + chosen).c_str());
    return false;
  }
  if (name) {
    strncpy(name, chosen.c_str(), 255);
    name[255] = 0;
  }
  char mime[256];
  if (convert_type(binhex.FileType(), mime) && mimeType)
    strcpy(mimeType, mime);
  return true;
}
