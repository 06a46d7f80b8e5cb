// The platform's text conversions over iconv.
#include "UTF8.h"

#include <iconv.h>
#include <cerrno>
#include <cstring>

namespace {

const char* IconvName(uint32 encoding)
{
  static const char* const kNames[] = {
    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
    "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10",
    "MACINTOSH", "SHIFT_JIS", "EUC-JP", "ISO-2022-JP", "CP1252",
    "UCS-2BE", "KOI8-R", "CP1251", "CP866", "CP437", "EUC-KR",
    "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
  };
  if (encoding >= sizeof kNames / sizeof kNames[0])
    return nullptr;
  return kNames[encoding];
}

// Owns one conversion descriptor.
class Converter {
public:
  Converter(const char* to, const char* from) : fCd(iconv_open(to, from)) {}
  ~Converter() { if (Valid()) iconv_close(fCd); }
  bool Valid() const { return fCd != (iconv_t)-1; }
  iconv_t Get() const { return fCd; }
private:
  iconv_t fCd;
};

// Length of the UTF-8 sequence at src (1 for a byte that starts none), and
// whether it is complete within the bytes left.
size_t Utf8SequenceLength(const unsigned char* src, size_t left, bool* complete)
{
  unsigned char b = src[0];
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
             : (b & 0xF8) == 0xF0 ? 4 : 1;
  *complete = true;
  for (size_t i = 1; i < n; i++) {
    if (i >= left) {
      *complete = false;
      return n;
    }
    if ((src[i] & 0xC0) != 0x80)
      return 1;  // malformed: only the lead byte is replaced
  }
  return n;
}

status_t Convert(const char* to, const char* from, bool fromUtf8,
                 const char* src, int32* srcLen, char* dst, int32* dstLen,
                 int32* state, char substitute)
{
  if (src == nullptr || srcLen == nullptr || dst == nullptr || dstLen == nullptr
      || *srcLen < 0 || *dstLen < 0)
    return B_BAD_VALUE;
  Converter converter(to, from);
  if (!converter.Valid())
    return B_ERROR;

  char* in = const_cast<char*>(src);
  size_t inLeft = (size_t)*srcLen;
  char* out = dst;
  size_t outLeft = (size_t)*dstLen;
  bool jisSource = !fromUtf8 && strcmp(from, "ISO-2022-JP") == 0;
  bool jisTarget = fromUtf8 && strcmp(to, "ISO-2022-JP") == 0;
  // A JIS text cut between two calls goes on in the mode it was left in:
  // *state is 1 while the source is in two-byte mode.
  if (jisSource && state && *state == 1) {
    char escape[] = "\x1B$B";
    char* e = escape;
    size_t eLeft = 3;
    iconv(converter.Get(), &e, &eLeft, &out, &outLeft);
  }
  // A JIS target keeps room for the sequence that returns to ASCII.
  size_t reserve = jisTarget ? (outLeft < 3 ? outLeft : 3) : 0;
  outLeft -= reserve;

  while (inLeft > 0) {
    size_t result = iconv(converter.Get(), &in, &inLeft, &out, &outLeft);
    if (result != (size_t)-1)
      break;
    if (errno == E2BIG)
      break;
    if (errno == EINVAL)
      break;  // a character cut by the end of the source
    // EILSEQ: an invalid or unconvertible character becomes the substitute.
    size_t skip = 1;
    if (fromUtf8) {
      bool complete;
      skip = Utf8SequenceLength((const unsigned char*)in, inLeft, &complete);
      if (!complete)
        break;
    }
    if (outLeft < 1)
      break;
    *out++ = substitute;
    outLeft--;
    in += skip;
    inLeft -= skip;
  }
  // Return a stateful target to its initial shift state.
  outLeft += reserve;
  iconv(converter.Get(), nullptr, nullptr, &out, &outLeft);

  *srcLen = (int32)(in - src);
  *dstLen = (int32)(out - dst);
  if (state) {
    int32 mode = jisSource && state ? *state : 0;
    if (jisSource) {
      // The last escape sequence consumed decides the mode left in.
      for (const char* p = src; p + 1 < in; p++) {
        if (*p == 0x1B && p[1] == '$')
          mode = 1;
        else if (*p == 0x1B && p[1] == '(')
          mode = 0;
      }
    }
    *state = mode;
  }
  return B_OK;
}

}  // namespace

status_t convert_to_utf8(uint32 srcEncoding, const char* src, int32* srcLen,
                         char* dst, int32* dstLen, int32* state, char substitute)
{
  const char* name = IconvName(srcEncoding);
  if (name == nullptr)
    return B_ERROR;
  return Convert("UTF-8", name, false, src, srcLen, dst, dstLen, state, substitute);
}

status_t convert_from_utf8(uint32 dstEncoding, const char* src, int32* srcLen,
                           char* dst, int32* dstLen, int32* state, char substitute)
{
  const char* name = IconvName(dstEncoding);
  if (name == nullptr)
    return B_ERROR;
  return Convert(name, "UTF-8", true, src, srcLen, dst, dstLen, state, substitute);
}
