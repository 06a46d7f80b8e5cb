// Base64, uuencode and quoted-printable file decoding for enclosures, and the
// base64 buffer forms for header words, text parts and authentication.
#include "encode_decode.h"

#include <cstring>
#include <string>
#include <vector>

#include "CString.h"
#include "DataIO.h"
#include "MailFiles.h"

namespace {

const char kBase64[] =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Ranks of the base64 alphabet; every other byte, '=' included, is outside.
const uint8 kOutside = 0x80;

struct RankTable {
  uint8 rank[256];
  RankTable()
  {
    for (int i = 0; i < 256; i++)
      rank[i] = kOutside;
    for (int i = 0; i < 64; i++)
      rank[(unsigned char)kBase64[i]] = (uint8)i;
  }
};

const RankTable& Table()
{
  static const RankTable table;
  return table;
}

// Base64 decoding as MIME asks of decoders: characters outside the alphabet
// (blanks, line ends, any other byte) are skipped and take no place in a
// group, and the padding that completes a group ends the data. The state is
// kept across calls so that a file decodes as one stream.
class Base64Decoder {
public:
  // Decodes count characters into out, which has room for count / 4 * 3 + 3
  // bytes; answers the number of bytes written.
  size_t Decode(const char* text, size_t count, char* out)
  {
    const uint8* rank = Table().rank;
    const unsigned char* in = (const unsigned char*)text;
    const unsigned char* end = in + count;
    char* start = out;
    while (in < end && !fEnded) {
      // Whole groups of four alphabet characters go three bytes at a time.
      if (fPosition == 0) {
        while (end - in >= 4) {
          uint32 a = rank[in[0]], b = rank[in[1]], c = rank[in[2]], d = rank[in[3]];
          if ((a | b | c | d) & kOutside)
            break;
          uint32 v = (a << 18) | (b << 12) | (c << 6) | d;
          out[0] = (char)(v >> 16);
          out[1] = (char)(v >> 8);
          out[2] = (char)v;
          out += 3;
          in += 4;
        }
        if (in == end)
          break;
      }
      unsigned char ch = *in++;
      if (ch == '=') {
        // A pad after two or three characters of a group; once the group
        // is complete the data ends. A stray pad elsewhere is skipped.
        if (fPosition >= 2 && fPosition + ++fPads >= 4)
          fEnded = true;
        continue;
      }
      uint32 v = rank[ch];
      if (v & kOutside)
        continue;
      fPads = 0;
      fBits = (fBits << 6) | v;
      switch (fPosition) {
        case 0: break;
        case 1: *out++ = (char)(fBits >> 4); break;
        case 2: *out++ = (char)(fBits >> 2); break;
        case 3: *out++ = (char)fBits; break;
      }
      fPosition = (fPosition + 1) & 3;
    }
    return (size_t)(out - start);
  }

private:
  uint32 fBits = 0;
  int fPosition = 0;
  int fPads = 0;
  bool fEnded = false;
};

// Decodes count characters as one stream into a new block that the string
// adopts.
void DecodeBase64(const char* text, size_t count, String* bytes)
{
  char* block = new char[count / 4 * 3 + 4];
  Base64Decoder decoder;
  bytes->Adopt(block, (uint32)decoder.Decode(text, count, block));
}

// Size of the base64 text of count bytes: groups of four characters, a line
// end before every 20th group when lineEnd is given, and one at the end.
size_t EncodedSize(size_t count, size_t lineEndLength)
{
  size_t groups = (count + 2) / 3;
  size_t size = groups * 4;
  if (lineEndLength > 0)
    size += (groups > 0 ? (groups - 1) / 19 : 0) * lineEndLength + lineEndLength;
  return size;
}

// The two characters of every 12-bit value, so that three bytes take two
// look-ups.
struct PairTable {
  char pair[4096][2];
  PairTable()
  {
    for (int i = 0; i < 4096; i++) {
      pair[i][0] = kBase64[i >> 6];
      pair[i][1] = kBase64[i & 0x3F];
    }
  }
};

// Writes the base64 text of count bytes at out, which has room for
// EncodedSize bytes; lines of 76 characters when lineEnd is given.
void EncodeBase64(const unsigned char* bytes, size_t count, const char* lineEnd, char* out)
{
  static const PairTable pairs;
  size_t lineEndLength = lineEnd ? strlen(lineEnd) : 0;
  // Groups per line: 19 with line ends, otherwise all in one run.
  const size_t lineGroups = lineEndLength > 0 ? 19 : (size_t)-1;
  size_t i = 0;
  size_t group = 0;
  while (i + 3 <= count) {
    if (group > 0 && group % lineGroups == 0) {
      memcpy(out, lineEnd, lineEndLength);
      out += lineEndLength;
    }
    size_t run = (count - i) / 3;
    size_t toLineEnd = lineGroups - group % lineGroups;
    if (run > toLineEnd)
      run = toLineEnd;
    for (size_t k = 0; k < run; k++, i += 3) {
      uint32 v = ((uint32)bytes[i] << 16) | ((uint32)bytes[i + 1] << 8) | bytes[i + 2];
      memcpy(out, pairs.pair[v >> 12], 2);
      memcpy(out + 2, pairs.pair[v & 0xFFF], 2);
      out += 4;
    }
    group += run;
  }
  size_t left = count - i;
  if (left > 0) {
    if (group > 0 && group % lineGroups == 0) {
      memcpy(out, lineEnd, lineEndLength);
      out += lineEndLength;
    }
    uint32 v = (uint32)bytes[i] << 16;
    if (left == 2)
      v |= (uint32)bytes[i + 1] << 8;
    out[0] = kBase64[v >> 18];
    out[1] = kBase64[(v >> 12) & 0x3F];
    out[2] = left == 2 ? kBase64[(v >> 6) & 0x3F] : '=';
    out[3] = '=';
    out += 4;
  }
  if (lineEndLength > 0)
    memcpy(out, lineEnd, lineEndLength);
}

// Reads the source file of a decoding whole and opens its destination for
// writing; NULL when either fails.
FILE* ReadSourceOpenDestination(const char* source, const char* destination, std::string* contents)
{
  if (!parlec_private::ReadWholeFile(source, contents) || destination == nullptr)
    return nullptr;
  return parlec_private::OpenFile(destination, "wb");
}

// Writes the bytes to an opened file and closes it; false when either fails.
bool WriteAndClose(FILE* out, const char* bytes, size_t count)
{
  bool written = fwrite(bytes, 1, count, out) == count;
  return fclose(out) == 0 && written;
}

void WriteOut(BPositionIO* out, const std::string& text)
{
  if (out && !text.empty())
    out->Write(text.data(), text.size());
}

// Splits a text into lines; the last line counts whether or not a line
// end follows it. Line ends (LF, CR LF) are removed.
std::vector<std::string> SplitLines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t stop = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return lines;
}

int UuValue(char c)
{
  return (c - 0x20) & 0x3F;
}

char UuChar(int value)
{
  return value == 0 ? '`' : (char)(0x20 + value);
}

}  // namespace

void init_mm_decode_table()
{
  Table();
}

bool parlec_encode_base64(BPositionIO* out, const char* path, const char*, bool crlf)
{
  FILE* file = path != nullptr ? parlec_private::OpenFile(path, "rb") : nullptr;
  if (file == nullptr)
    return false;
  // The file goes through in blocks of whole lines (57 bytes each), so
  // that the blocks' texts, each ending with a line end, join into the
  // text of the whole file without holding it in memory.
  const char* lineEnd = crlf ? "\r\n" : "\n";
  const size_t kBlock = 57 * 16384;
  std::vector<unsigned char> block(kBlock);
  std::vector<char> text(EncodedSize(kBlock, strlen(lineEnd)));
  bool any = false;
  for (;;) {
    size_t n = fread(block.data(), 1, kBlock, file);
    if (n == 0 && (any || ferror(file)))
      break;
    any = true;
    const size_t size = EncodedSize(n, strlen(lineEnd));
    EncodeBase64(block.data(), n, lineEnd, text.data());
    if (out != nullptr)
      out->Write(text.data(), size);
    if (n < kBlock)
      break;
  }
  // A read error ends the text where it stopped and is told to the
  // caller, whose message would otherwise carry a short file.
  const bool whole = !ferror(file);
  fclose(file);
  return whole;
}

bool parlec_uuencode(BPositionIO* out, const char* path, const char* name, bool crlf)
{
  if (path == nullptr)
    return false;
  FILE* file = parlec_private::OpenFile(path, "rb");
  if (file == nullptr)
    return false;
  const char* lineEnd = crlf ? "\r\n" : "\n";
  if (name == nullptr)
    name = "";
  std::string text = strchr(name, ' ') ? std::string("begin 644 \"") + name + "\""
                                        : std::string("begin 644 ") + name;
  text += lineEnd;
  unsigned char chunk[45];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
    text += (char)(0x20 + n);
    for (size_t i = 0; i < n; i += 3) {
      unsigned char b0 = chunk[i];
      unsigned char b1 = i + 1 < n ? chunk[i + 1] : 0;
      unsigned char b2 = i + 2 < n ? chunk[i + 2] : 0;
      text += UuChar(b0 >> 2);
      text += UuChar(((b0 & 0x03) << 4) | (b1 >> 4));
      text += UuChar(((b1 & 0x0F) << 2) | (b2 >> 6));
      text += UuChar(b2 & 0x3F);
    }
    text += lineEnd;
  }
  const bool whole = !ferror(file);
  if (!whole)
    fprintf(stderr, "uuencode : read error\n");
  fclose(file);
  text += '`';
  text += lineEnd;
  text += "end";
  text += lineEnd;
  WriteOut(out, text);
  return whole;
}

bool parlec_encode_base64_buffer(const char* bytes, int32 count, String* text)
{
  if (text == nullptr)
    return true;
  size_t n = bytes && count > 0 ? (size_t)count : 0;
  size_t size = EncodedSize(n, 0);
  char* block = new char[size + 1];
  EncodeBase64((const unsigned char*)bytes, n, nullptr, block);
  text->Adopt(block, (uint32)size);
  return true;
}

void mm_decode_line_buffer(const char* text, int32, String* bytes)
{
  if (bytes != nullptr)
    DecodeBase64(text ? text : "", text ? strlen(text) : 0, bytes);
}

void mm_decode_line_fichier(const char* line, int32, FILE* destination)
{
  if (line == nullptr || destination == nullptr)
    return;
  String bytes;
  DecodeBase64(line, strlen(line), &bytes);
  fwrite(bytes.Text(), 1, bytes.Length(), destination);
}

bool parlec_decode_base64_buffer(const char* text, String* bytes)
{
  if (bytes != nullptr)
    DecodeBase64(text ? text : "", text ? strlen(text) : 0, bytes);
  return true;
}

bool parlec_decode_base64(const char* source, const char* destination)
{
  std::string contents;
  FILE* out = ReadSourceOpenDestination(source, destination, &contents);
  if (out == nullptr)
    return false;
  // One decoder for the whole file: groups may straddle line ends.
  String bytes;
  DecodeBase64(contents.data(), contents.size(), &bytes);
  return WriteAndClose(out, bytes.Text(), bytes.Length());
}

bool parlec_decode_uu(const char* source, const char* destination)
{
  std::string contents;
  FILE* out = ReadSourceOpenDestination(source, destination, &contents);
  if (out == nullptr)
    return false;
  std::vector<std::string> lines = SplitLines(contents);
  size_t index = 0;
  while (index < lines.size() && lines[index].compare(0, 6, "begin ") != 0)
    index++;
  if (index == lines.size()) {
    fclose(out);
    return false;
  }
  bool ended = false;
  std::string bytes;
  for (index++; index < lines.size() && !ended; index++) {
    const std::string& line = lines[index];
    if (line == "end") {
      ended = true;
      break;
    }
    if (line.empty())
      continue;
    int count = UuValue(line[0]);
    if (count == 0) {
      ended = true;
      break;
    }
    for (size_t i = 1; count > 0; i += 4) {
      // Characters missing at the end of a short line read as 0 (the
      // space and the grave accent both stand for 0).
      int v[4];
      for (int k = 0; k < 4; k++)
        v[k] = i + k < line.size() ? UuValue(line[i + k]) : 0;
      unsigned char out3[3] = {
        (unsigned char)((v[0] << 2) | (v[1] >> 4)),
        (unsigned char)(((v[1] & 0x0F) << 4) | (v[2] >> 2)),
        (unsigned char)(((v[2] & 0x03) << 6) | v[3])};
      for (int k = 0; k < 3 && count > 0; k++, count--)
        bytes += (char)out3[k];
    }
  }
  bool written = WriteAndClose(out, bytes.data(), bytes.size());
  return ended && written;
}

bool parlec_decode_qt(const char* source, const char* destination)
{
  std::string contents;
  FILE* out = ReadSourceOpenDestination(source, destination, &contents);
  if (out == nullptr)
    return false;
  String text(contents.data(), (uint32)contents.size());
  text.decode_quoted_printable(true);
  return WriteAndClose(out, text.Text(), text.Length());
}
