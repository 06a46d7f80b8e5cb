// Table-driven charset conversions and the Japanese encoding tests.
#include "UTFLib.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "String.h"

// Table lookups

int32 CharsetStructure::to_unicode(uint16 value, bool strict) const
{
  // Codes are unique and ascending, so a binary search finds the one pair.
  uint32 low = 0, high = count;
  while (low < high) {
    uint32 middle = (low + high) / 2;
    if (code[middle] < value)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < count && code[low] == value)
    return unicode[low];
  return strict ? -1 : value;
}

int32 CharsetStructure::to_charset(uint16 value, bool strict) const
{
  // Unicode values are not sorted and may repeat: the first pair wins.
  for (uint32 i = 0; i < count; i++)
    if (unicode[i] == value)
      return code[i];
  return strict ? -1 : value;
}

namespace {

// The reverse of a table over all 65,536 values, built once per table on
// first use: the code to_charset(value, true) answers, -1 where it has
// none. Scanning the Unicode column per character made converting a long
// text cost one table walk per character.
class ReverseTable {
public:
  explicit ReverseTable(const CharsetStructure* table) : fCodes(new int32[65536])
  {
    for (uint32 v = 0; v < 65536; v++)
      fCodes[v] = -1;
    // Walked backwards so the first pair of a repeated value wins.
    for (uint32 i = table->count; i-- > 0;)
      fCodes[table->unicode[i]] = table->code[i];
  }
  int32 Code(uint16 value) const { return fCodes[value]; }

private:
  std::unique_ptr<int32[]> fCodes;
};

const ReverseTable& ReverseOf(const CharsetStructure* table)
{
  static std::mutex lock;
  static std::map<const CharsetStructure*, std::unique_ptr<ReverseTable>> tables;
  std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<ReverseTable>& reverse = tables[table];
  if (!reverse)
    reverse.reset(new ReverseTable(table));
  return *reverse;
}

// Writes the UTF-8 form of a 16-bit value when it fits; answers the bytes
// written, 0 when it does not fit.
int32 PutUtf8(uint32 value, char* dst, int32 room)
{
  if (value < 0x80) {
    if (room < 1) return 0;
    dst[0] = (char)value;
    return 1;
  }
  if (value < 0x800) {
    if (room < 2) return 0;
    dst[0] = (char)(0xC0 | (value >> 6));
    dst[1] = (char)(0x80 | (value & 0x3F));
    return 2;
  }
  if (room < 3) return 0;
  dst[0] = (char)(0xE0 | (value >> 12));
  dst[1] = (char)(0x80 | ((value >> 6) & 0x3F));
  dst[2] = (char)(0x80 | (value & 0x3F));
  return 3;
}

// The number of ASCII bytes at the start of s, at most max; eight bytes
// are tested at a time.
int32 AsciiRun(const unsigned char* s, int32 max)
{
  int32 run = 0;
  while (run + 8 <= max) {
    uint64 word;
    memcpy(&word, s + run, 8);
    if (word & 0x8080808080808080ull)
      break;
    run += 8;
  }
  while (run < max && s[run] < 0x80)
    run++;
  return run;
}

bool IsContinuation(unsigned char c)
{
  return (c & 0xC0) == 0x80;
}

// One decoding step over UTF-8 input. Answers false when the sequence is
// cut by the end of the source (nothing consumed).
bool GetUtf8(const unsigned char* src, int32 left, uint32* character, int32* consumed)
{
  unsigned char b = src[0];
  int32 n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
            : (b & 0xF8) == 0xF0 ? 4 : 1;
  if (n > left)
    return false;
  if (b < 0x80) {
    *character = b;
    *consumed = 1;
    return true;
  }
  // Lead bytes 10xxxxxx and 11111xxx are malformed.
  if (IsContinuation(b) || b >= 0xF8 || !IsContinuation(src[1])) {
    *character = 0xFFFD;
    *consumed = 1;
    return true;
  }
  if (!(b & 0x20)) {
    *character = ((b & 0x1F) << 6) | (src[1] & 0x3F);
    *consumed = 2;
    return true;
  }
  if (!IsContinuation(src[2])) {
    *character = 0xFFFD;
    *consumed = 2;
    return true;
  }
  if (!(b & 0x10)) {
    *character = (((uint32)(b & 0x0F) << 12) | ((src[1] & 0x3F) << 6) | (src[2] & 0x3F)) & 0xFFFF;
    *consumed = 3;
    return true;
  }
  if (!IsContinuation(src[3])) {
    *character = 0xFFFD;
    *consumed = 3;
    return true;
  }
  uint32 c = ((uint32)(b & 0x07) << 18) | ((src[1] & 0x3F) << 12) | ((src[2] & 0x3F) << 6)
             | (src[3] & 0x3F);
  *character = c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : 0xFFFD;
  *consumed = 4;
  return true;
}

bool BadArguments(const CharsetStructure* table, const char* src, const int32* srcLen,
                  const char* dst, const int32* dstLen)
{
  return table == nullptr || src == nullptr || srcLen == nullptr || dst == nullptr
         || dstLen == nullptr;
}

int32 Finish(int32 consumed, int32 produced, int32* srcLen, int32* dstLen)
{
  *srcLen = consumed;
  *dstLen = produced;
  return produced > 0 ? 0 : -1;
}

// Two-byte sets to UTF-8; offset turns the pair into the table's code.
int32 TwoToUtf8(const CharsetStructure* table, const char* src, int32* srcLen,
                char* dst, int32* dstLen, char substitute, uint16 offset)
{
  if (BadArguments(table, src, srcLen, dst, dstLen))
    return -1;
  const unsigned char* s = (const unsigned char*)src;
  int32 length = *srcLen, capacity = *dstLen, in = 0, out = 0;
  while (in < length) {
    if (s[in] < 0x80) {
      if (out + 1 > capacity)
        break;
      dst[out++] = (char)s[in++];
      continue;
    }
    if (in + 1 >= length)
      break;
    uint16 code = (uint16)(((s[in] << 8) | s[in + 1]) - offset);
    int32 value = table->to_unicode(code, true);
    int32 written;
    if (value < 0) {
      if (out + 1 > capacity)
        break;
      dst[out] = substitute;
      written = 1;
    } else {
      written = PutUtf8((uint32)value, dst + out, capacity - out);
      if (written == 0)
        break;
    }
    out += written;
    in += 2;
  }
  return Finish(in, out, srcLen, dstLen);
}

int32 Utf8ToTwo(const CharsetStructure* table, const char* src, int32* srcLen,
                char* dst, int32* dstLen, char substitute, uint16 offset)
{
  if (BadArguments(table, src, srcLen, dst, dstLen))
    return -1;
  int32 length = *srcLen, capacity = *dstLen, in = 0, out = 0;
  if (length < 1 || capacity < 1)
    return Finish(0, 0, srcLen, dstLen);
  const unsigned char* s = (const unsigned char*)src;
  const ReverseTable& reverse = ReverseOf(table);
  while (in < length) {
    // A run of ASCII bytes is copied as it stands.
    if (s[in] < 0x80) {
      if (out + 1 > capacity)
        break;
      int32 run = AsciiRun(s + in, std::min(length - in, capacity - out));
      memcpy(dst + out, s + in, (size_t)run);
      out += run;
      in += run;
      continue;
    }
    uint32 character;
    int32 consumed;
    if (!GetUtf8(s + in, length - in, &character, &consumed))
      break;
    if (character < 0x80) {
      if (out + 1 > capacity)
        break;
      dst[out++] = (char)character;
    } else {
      int32 code = reverse.Code((uint16)character);
      if (code < 0) {
        if (out + 1 > capacity)
          break;
        dst[out++] = substitute;
      } else {
        if (out + 2 > capacity)
          break;
        uint16 pair = (uint16)(code + offset);
        dst[out++] = (char)(pair >> 8);
        dst[out++] = (char)(pair & 0xFF);
      }
    }
    in += consumed;
  }
  return Finish(in, out, srcLen, dstLen);
}

bool SingleByteNumber(uint32 number)
{
  return number <= 10 || number == 14 || (number >= 16 && number <= 18)
         || (number >= 21 && number <= 23) || number == 103;
}

}  // namespace

int32 one_to_utf8(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char)
{
  if (BadArguments(table, src, srcLen, dst, dstLen))
    return -1;
  const unsigned char* s = (const unsigned char*)src;
  int32 length = *srcLen, capacity = *dstLen, in = 0, out = 0;
  // The 256 values of this conversion, looked up once per call.
  uint32 values[256];
  for (uint32 b = 0; b < 256; b++)
    values[b] = (uint32)table->to_unicode((uint16)b, false);
  bool asciiSame = true;
  for (uint32 b = 0; b < 128 && asciiSame; b++)
    asciiSame = values[b] == b;
  while (in < length) {
    // Where the table keeps ASCII as it is, a run of it is copied whole.
    if (asciiSame && s[in] < 0x80) {
      int32 run = AsciiRun(s + in, std::min(length - in, capacity - out));
      if (run == 0)
        break;
      memcpy(dst + out, s + in, (size_t)run);
      in += run;
      out += run;
      continue;
    }
    uint32 value = values[s[in]];
    int32 written = PutUtf8(value, dst + out, capacity - out);
    if (written == 0)
      break;
    out += written;
    in++;
  }
  return Finish(in, out, srcLen, dstLen);
}

int32 utf8_to_one(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute)
{
  if (BadArguments(table, src, srcLen, dst, dstLen))
    return -1;
  int32 length = *srcLen, capacity = *dstLen, in = 0, out = 0;
  if (length < 1 || capacity < 1)
    return Finish(0, 0, srcLen, dstLen);
  const unsigned char* s = (const unsigned char*)src;
  const ReverseTable& reverse = ReverseOf(table);
  // The codes of the ASCII values, so that a run of them goes byte by byte
  // without decoding.
  int32 ascii[128];
  for (uint32 c = 0; c < 128; c++)
    ascii[c] = reverse.Code((uint16)c);
  bool asciiSame = true;
  for (uint32 c = 0; c < 128 && asciiSame; c++)
    asciiSame = ascii[c] == (int32)c;
  while (in < length && out < capacity) {
    if (s[in] < 0x80) {
      if (asciiSame) {
        int32 run = AsciiRun(s + in, std::min(length - in, capacity - out));
        memcpy(dst + out, s + in, (size_t)run);
        in += run;
        out += run;
        continue;
      }
      int32 code = ascii[s[in++]];
      dst[out++] = code < 0 ? substitute : (char)code;
      continue;
    }
    uint32 character;
    int32 consumed;
    if (!GetUtf8(s + in, length - in, &character, &consumed))
      break;
    int32 code = reverse.Code((uint16)character);
    dst[out++] = code < 0 ? substitute : (char)code;
    in += consumed;
  }
  return Finish(in, out, srcLen, dstLen);
}

int32 two_to_utf8(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute)
{
  return TwoToUtf8(table, src, srcLen, dst, dstLen, substitute, 0);
}

int32 utf8_to_two(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute)
{
  return Utf8ToTwo(table, src, srcLen, dst, dstLen, substitute, 0);
}

int32 twoGB2312_to_utf8(const CharsetStructure* table, const char* src, int32* srcLen,
                        char* dst, int32* dstLen, char substitute)
{
  return TwoToUtf8(table, src, srcLen, dst, dstLen, substitute, 0x8080);
}

int32 utf8_to_twoGB2312(const CharsetStructure* table, const char* src, int32* srcLen,
                        char* dst, int32* dstLen, char substitute)
{
  return Utf8ToTwo(table, src, srcLen, dst, dstLen, substitute, 0x8080);
}

namespace {

typedef int32 (*TableConverter)(const CharsetStructure*, const char*, int32*, char*, int32*, char);

// Converts a buffer by charset number with the converter of its kind: the
// single-byte charsets, Big5 (104) or GB2312 (105).
int32 ConvertBuffer(uint32 number, const char* src, int32* srcLen, char* dst, int32* dstLen,
                    char substitute, TableConverter singleByte, TableConverter big5,
                    TableConverter gb2312)
{
  if (src == nullptr || dst == nullptr || srcLen == nullptr || dstLen == nullptr || number > 105)
    return -1;
  const CharsetStructure* table = charset_structure(number);
  if (SingleByteNumber(number))
    return singleByte(table, src, srcLen, dst, dstLen, substitute);
  if (number == 104)
    return big5(table, src, srcLen, dst, dstLen, substitute);
  if (number == 105)
    return gb2312(table, src, srcLen, dst, dstLen, substitute);
  return -1;
}

}  // namespace

int32 UTFLibconvert_to_utf8(uint32 number, const char* src, int32* srcLen,
                            char* dst, int32* dstLen, char substitute)
{
  return ConvertBuffer(number, src, srcLen, dst, dstLen, substitute, one_to_utf8, two_to_utf8,
                       twoGB2312_to_utf8);
}

int32 UTFLibconvert_from_utf8(uint32 number, const char* src, int32* srcLen,
                              char* dst, int32* dstLen, char substitute)
{
  return ConvertBuffer(number, src, srcLen, dst, dstLen, substitute, utf8_to_one, utf8_to_two,
                       utf8_to_twoGB2312);
}

namespace {

typedef int32 (*BufferConverter)(uint32, const char*, int32*, char*, int32*, char);

int32 ConvertInPlace(BufferConverter convert, uint32 number, BString* text, char substitute)
{
  // Three bytes out per byte in is the worst case either way (a single
  // byte or a two-byte pair becomes at most three UTF-8 bytes).
  int32 length = text->Length();
  std::unique_ptr<char[]> buffer(new char[(size_t)length * 3 + 1]);
  int32 srcLen = length;
  int32 dstLen = length * 3;
  int32 result = convert(number, text->String(), &srcLen, buffer.get(), &dstLen, substitute);
  // Copied by count: a conversion may produce NUL bytes (undefined Windows
  // positions map to U+0000).
  char* target = text->LockBuffer(dstLen);
  if (dstLen > 0)
    memcpy(target, buffer.get(), (size_t)dstLen);
  text->UnlockBuffer(dstLen);
  return result;
}

// Converts a whole string by charset number: UTF-7 (106) and modified
// UTF-7 (107) by their own conversions, the single-byte charsets and the
// two Chinese double-byte ones (104, 105) through a buffer converter.
int32 ConvertStringInPlace(uint32 number, BString* text, char substitute, void (*utf7)(BString*),
                           void (*modifiedUtf7)(BString*), BufferConverter convert)
{
  if (text == nullptr)
    return -1;
  if (number == 106) {
    utf7(text);
    return 0;
  }
  if (number == 107) {
    modifiedUtf7(text);
    return 0;
  }
  if (!SingleByteNumber(number) && number != 104 && number != 105)
    return -1;
  return ConvertInPlace(convert, number, text, substitute);
}

}  // namespace

int32 UTFLibconvert_to_utf8(uint32 number, BString* text, char substitute)
{
  return ConvertStringInPlace(number, text, substitute, UTF7_UTF8, ModifiedUTF7_UTF8,
                              UTFLibconvert_to_utf8);
}

int32 UTFLibconvert_from_utf8(uint32 number, BString* text, char substitute)
{
  return ConvertStringInPlace(number, text, substitute, UTF8_UTF7, UTF8_ModifiedUTF7,
                              UTFLibconvert_from_utf8);
}

// Japanese encoding tests

int32 isSJIS(const char* text, int32 length)
{
  if (text == nullptr)
    return -1;
  const unsigned char* s = (const unsigned char*)text;
  int32 i = 0;
  while (i < length) {
    unsigned char c = s[i];
    if (c < 0x80 || (c >= 0xA0 && c <= 0xDF)) {
      i++;
      continue;
    }
    if (c == 0x80 || c >= 0xF0)
      return 0;
    if (i + 1 >= length)
      return -1;
    unsigned char d = s[i + 1];
    if (d < 0x40 || d > 0xFC)
      return 0;
    if (c <= 0x9F && !((c == 0x8E || c == 0x8F) && d > 0xA0))
      return 1;
    i += 2;
  }
  return -1;
}

int32 isEUCJP(const char* text, int32 length)
{
  if (text == nullptr)
    return -1;
  const unsigned char* s = (const unsigned char*)text;
  int32 i = 0;
  while (i < length) {
    unsigned char c = s[i];
    if (c < 0x80 || c == 0xA0) {
      i++;
      continue;
    }
    if (c == 0xFF)
      return 0;
    if (i + 1 >= length)
      return -1;
    unsigned char d = s[i + 1];
    if (c == 0x8E) {
      if (d < 0xA1 || d > 0xDF)
        return 0;
      i += 2;
      continue;
    }
    if (c == 0x8F) {
      if (d < 0xA1 || d > 0xFE)
        return 0;
      if (i + 2 >= length)
        return -1;
      unsigned char e = s[i + 2];
      if (e < 0xA1 || e > 0xFE)
        return 0;
      i += 3;
      continue;
    }
    if (c >= 0xF0)
      return (d >= 0xA1 && d <= 0xFE) ? 1 : 0;
    if (d < 0xA1 || d > 0xFE)
      return 0;
    i += 2;
  }
  return -1;
}

bool utf8_valid(const char* text, size_t size)
{
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < size) {
    unsigned char c = p[i];
    if (c < 0x80) {
      i++;
      continue;
    }
    size_t more;
    uint32 value;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      value = c & 0x07;
    } else {
      return false;
    }
    if (size - i <= more)
      return false;
    for (size_t k = 1; k <= more; k++) {
      if (!IsContinuation(p[i + k]))
        return false;
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    if ((more == 2 && value < 0x800) || (more == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += more + 1;
  }
  return true;
}
