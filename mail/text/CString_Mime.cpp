// The wire forms of String: quoted-printable, header words (RFC 2047), body
// preparation and reading, charset conversion by conversion number, the
// ISO-2022-JP to Shift_JIS mapping and URL unescaping.
#include "CString.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <memory>
#include <string>
#include <vector>

#include "ParlecCharsets.h"
#include "String.h"
#include "UTF8.h"
#include "UTFLib.h"
#include "encode_decode.h"

namespace {

const char kMarker = 0x01;  // written for characters a charset cannot hold

bool ConvertedBeforeEncoding(uint32 charset)
{
  switch (charset) {
    case 'iso1': case 'iso2': case 'iso3': case 'iso4': case 'iso5': case 'iso6':
    case 'iso7': case 'iso8': case 'iso9': case 'is10': case 'is15': case 'euc ':
    case 'euck': case 'GB23': case 'BIG5': case 'd866': case 'usas': case 'koi8':
    case 'jis ': case 'macr': case 'sjis': case 'w251': case 'w252': case 'utf7':
    case 'is13': case 'is14': case 'is16': case 'w250': case 'w253': case 'w254':
    case 'w255': case 'w256': case 'w257': case 'w258': case 'shjs': case 'koiu':
    case 'gb18':
      return true;
    default:
      return false;
  }
}

// The conversion number for text to be sent in a charset. Text labelled
// with the MIME name "iso-2022-jp" (the codes 'sjis' and 'jis ') is sent as
// ISO-2022-JP, never as Shift_JIS bytes under that label.
int32 SendingNumber(uint32 charset)
{
  if (charset == 'sjis')
    return B_JIS_CONVERSION;
  return be_charset(charset);
}

bool PlatformNumber(uint32 number)
{
  return number == B_SJIS_CONVERSION || number == B_EUC_CONVERSION
         || number == B_JIS_CONVERSION || number == B_EUC_KR_CONVERSION;
}

bool CharsetLayerNumber(uint32 number)
{
  return number <= 10 || number == 14 || number == 16 || number == 17 || number == 18
         || (number >= 21 && number <= 23) || (number >= 103 && number <= 107);
}

// A charset name that may be handed to iconv: letters, digits and a few
// separators, nothing that could reach a file name.
bool UsableCharsetName(const char* name)
{
  size_t length = strlen(name);
  if (length == 0 || length > 40)
    return false;
  for (size_t i = 0; i < length; i++) {
    char c = name[i];
    if (!isalnum((unsigned char)c) && c != '-' && c != '_' && c != '.' && c != ':')
      return false;
  }
  return true;
}

// Converts through iconv between UTF-8 and the named charset. Into UTF-8 a
// malformed sequence becomes U+FFFD; out of UTF-8 a character the charset
// cannot hold becomes the marker byte. False when iconv does not know the
// charset.
bool IconvConvert(bool toUtf8, const char* charset, const char* text, uint32 length,
                  String* result)
{
  if (!UsableCharsetName(charset))
    return false;
  iconv_t cd = toUtf8 ? iconv_open("UTF-8", charset) : iconv_open(charset, "UTF-8");
  if (cd == (iconv_t)-1)
    return false;
  std::string out((size_t)length * 4 + 16, '\0');
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  size_t used = 0;
  auto convert = [&](char** from, size_t* fromLeft) {
    char* write = &out[used];
    size_t outLeft = out.size() - used;
    size_t status = iconv(cd, from, fromLeft, &write, &outLeft);
    used = out.size() - outLeft;
    return status;
  };
  while (inLeft > 0) {
    if (convert(&in, &inLeft) != (size_t)-1)
      break;
    if (errno == E2BIG || out.size() - used < 8) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ, or EINVAL for a sequence cut short at the end.
    if (toUtf8) {
      memcpy(&out[used], "\xEF\xBF\xBD", 3);
      used += 3;
      in++;
      inLeft--;
    } else {
      out[used++] = kMarker;
      size_t skip = (size_t)utf8_charlength((unsigned char)*in);
      skip = skip < inLeft ? skip : inLeft;
      in += skip;
      inLeft -= skip;
    }
  }
  // The closing shift of a stateful charset (ISO-2022-JP and the like).
  while (convert(nullptr, nullptr) == (size_t)-1 && errno == E2BIG)
    out.resize(out.size() * 2);
  iconv_close(cd);
  result->Set(out.data(), (uint32)used);
  return true;
}

// Answers the detected Japanese conversion number of a text.
uint32 DetectJapanese(const char* text, uint32 length)
{
  if (isSJIS(text, (int32)length) == 1)
    return B_SJIS_CONVERSION;
  if (isEUCJP(text, (int32)length) == 1)
    return B_EUC_CONVERSION;
  return B_JIS_CONVERSION;
}

// Runs one platform conversion over the whole text into a buffer of four
// bytes per input byte plus one, and sets the result to what it produced.
// For Japanese text read as Shift_JIS or JIS, NUL bytes become spaces.
void PlatformConvert(bool toUtf8, uint32 number, const char* text, uint32 length,
                     char substitute, String* result)
{
  std::unique_ptr<char[]> buffer(new char[(size_t)length * 4 + 1]);
  int32 srcLen = (int32)length;
  int32 dstLen = (int32)length * 4;
  int32 state = 0;
  status_t status = toUtf8
    ? convert_to_utf8(number, text, &srcLen, buffer.get(), &dstLen, &state, substitute)
    : convert_from_utf8(number, text, &srcLen, buffer.get(), &dstLen, &state, substitute);
  if (status != B_OK)
    dstLen = 0;
  if (toUtf8 && (number == B_SJIS_CONVERSION || number == B_JIS_CONVERSION)) {
    for (int32 i = 0; i < dstLen; i++)
      if (buffer[(size_t)i] == 0)
        buffer[(size_t)i] = ' ';
  }
  result->Set(buffer.get(), (uint32)dstLen);
  if (toUtf8 && memchr(result->Text(), 0, result->Length()) != nullptr)
    result->clean_NULL();
}

// Converts through the charset layer. The table conversions run straight
// on the bytes into a worst-case buffer (three UTF-8 bytes per input byte);
// UTF-7 and modified UTF-7 go through the platform string. Answers false
// when the layer reports a failure.
bool CharsetLayerConvert(bool toUtf8, uint32 number, const char* text, uint32 length,
                         String* result)
{
  if (number == 106 || number == 107) {
    BString converted;
    char* buffer = converted.LockBuffer((int32)length);
    memcpy(buffer, text, length);
    converted.UnlockBuffer((int32)length);
    int32 status = toUtf8 ? UTFLibconvert_to_utf8(number, &converted, kMarker)
                          : UTFLibconvert_from_utf8(number, &converted, kMarker);
    if (status != 0)
      return false;
    result->Set(converted.String(), (uint32)converted.Length());
    return true;
  }
  std::unique_ptr<char[]> buffer(new char[(size_t)length * 3 + 1]);
  int32 srcLen = (int32)length;
  int32 dstLen = (int32)length * 3;
  int32 status = toUtf8
    ? UTFLibconvert_to_utf8(number, text, &srcLen, buffer.get(), &dstLen, kMarker)
    : UTFLibconvert_from_utf8(number, text, &srcLen, buffer.get(), &dstLen, kMarker);
  if (status != 0)
    return false;
  result->Set(buffer.get(), (uint32)dstLen);
  return true;
}

bool HasHighByte(const char* text, uint32 length)
{
  return seven_bit_run(text, length, false) < length;
}

// A text this long or longer, of 7-bit bytes without NUL, is copied as it
// stands by a charset that keeps those bytes (KeepsSevenBits) instead of
// going through its converter, which needs a buffer three times the text.
const uint32 kLongText = 4096;

bool SevenBitText(const char* text, uint32 length)
{
  return length >= kLongText && seven_bit_run(text, length, true) == length;
}

// Whether converting with the charset `number` (into UTF-8 with to_utf8,
// else out of it) gives every byte from 1 to 127 back unchanged, in any
// order: then a text of such bytes alone converts to itself. Found once per
// charset and direction by converting them all (a charset that shifts or
// escapes them, as UTF-7 or UTF-16, does not keep them).
bool KeepsSevenBits(uint32 number, bool to_utf8)
{
  static std::mutex lock;
  static std::map<std::pair<uint32, bool>, bool> known;
  std::lock_guard<std::mutex> hold(lock);
  auto found = known.find({number, to_utf8});
  if (found != known.end())
    return found->second;
  std::string bytes;
  for (int round = 0; round < 2; round++)
    for (int c = 1; c < 0x80; c++)
      bytes += (char)c;
  bytes += "\r\n+-~=?\x1B(B\r\n";
  String probe(bytes.data(), (uint32)bytes.size());
  String converted;
  if (to_utf8)
    probe.convertASCII_UTF(&converted, number);
  else
    probe.convertUTF_ASCII(&converted, number);
  bool keeps = converted.Length() == probe.Length() &&
               memcmp(converted.Text(), probe.Text(), probe.Length()) == 0;
  known[{number, to_utf8}] = keeps;
  return keeps;
}

// Whether converting the text with the charset `number` (into UTF-8 with
// to_utf8, else out of it) gives it back as it stands, so that the
// conversion can be skipped: a long text of 7-bit bytes and a charset with a
// converter that keeps them.
bool CopiesAsItStands(const char* text, uint32 length, uint32 number, bool to_utf8)
{
  bool converter = (!to_utf8 && PlatformNumber(number)) || CharsetLayerNumber(number) ||
                   iconv_charset_name((int32)number) != nullptr;
  return converter && SevenBitText(text, length) && KeepsSevenBits(number, to_utf8);
}

uint32 CountMarkers(const String& text)
{
  return (uint32)std::count(text.Text(), text.Text() + text.Length(), kMarker);
}

// Converts a UTF-8 text into the charset it is to be sent in, into result.
// Answers the charset actually used: when the charset cannot hold every
// character of the text (the conversion wrote markers, or US-ASCII text
// holds 8-bit bytes), the text stays UTF-8 and the answer is 'utf8', so
// that nothing is sent as replacement markers.
uint32 ConvertForSending(const String& text, uint32 charset, String* result)
{
  if (!ConvertedBeforeEncoding(charset)) {
    *result = text;
    return charset;
  }
  String converted;
  text.convertUTF_ASCII(&converted, (uint32)SendingNumber(charset));
  bool lost = CountMarkers(converted) > CountMarkers(text)
              || (converted.Length() == 0 && text.Length() > 0)
              || (charset == 'usas' && HasHighByte(converted.Text(), converted.Length()));
  if (lost) {
    *result = text;
    return 'utf8';
  }
  *result = std::move(converted);
  return charset;
}

uint32 HeaderEncoding(uint32 charset, uint32 encoding, signed char use_given_encoding)
{
  if (use_given_encoding == 0)
    return best_encoding_for_charset(charset);
  if (charset == 'utf7' || charset == 'utf8')
    return CODING_QUOTED_PRINTABLE;
  return encoding;
}

// The longest encoded word, "=?", charset, "?Q?", text and "?=" together.
const uint32 kMaxWordLength = 75;

// The Q form of a word's bytes: letters, digits and "!*+-/" stay, a space
// becomes "_", every other byte "=XX", so that the word is safe in a
// display name as well as in a subject.
std::string QEncode(const char* bytes, uint32 length)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (uint32 i = 0; i < length; i++) {
    unsigned char c = (unsigned char)bytes[i];
    if (isalnum(c) && c < 0x80) {
      out += (char)c;
    } else if (c == ' ') {
      out += '_';
    } else if (strchr("!*+-/", c) != nullptr && c != 0) {
      out += (char)c;
    } else {
      out += '=';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

// One encoded word holding the UTF-8 bytes of whole characters.
std::string EncodedWord(const char* utf8, uint32 length, uint32 charset, uint32 encoding)
{
  String piece;
  piece.Set(utf8, length);
  if (ConvertedBeforeEncoding(charset))
    piece.convertUTF_ASCII((uint32)SendingNumber(charset));
  std::string word = std::string("=?") + ch_mime_charset(charset);
  if (encoding == CODING_QUOTED_PRINTABLE) {
    word += "?Q?";
    word += QEncode(piece.Text(), piece.Length());
  } else {
    String encoded;
    parlec_encode_base64_buffer(piece.Text(), (int32)piece.Length(), &encoded);
    word += "?B?";
    word += encoded.Text();
  }
  return word + "?=";
}

// Encodes a UTF-8 text as encoded words of at most 75 characters, each
// holding whole characters (a multibyte character, or an ISO-2022-JP run
// with its escapes, never straddles two words), folded onto continuation
// lines.
std::string EncodedWords(const char* text, uint32 length, uint32 charset, uint32 encoding)
{
  std::string result;
  uint32 start = 0;
  while (start < length) {
    std::string best;
    uint32 bestEnd = start;
    uint32 end = start;
    while (end < length) {
      uint32 next = end + (uint32)utf8_charlength((unsigned char)text[end]);
      if (next > length)
        next = length;
      std::string word = EncodedWord(text + start, next - start, charset, encoding);
      if (word.size() > kMaxWordLength && bestEnd > start)
        break;
      best = std::move(word);
      bestEnd = next;
      end = next;
      if (best.size() > kMaxWordLength)
        break;  // one character that fits no word: it goes alone
    }
    if (!result.empty())
      result += "\n ";
    result += best;
    start = bestEnd;
  }
  return result;
}

}  // namespace

// Quoted-printable

bool String::needs_qp_encode(unsigned char c, bool strict)
{
  if (c >= 0x80 || c == '=')
    return true;
  return strict && (c == '\t' || c == '_');
}

bool String::needs_qp_encode(bool strict) const
{
  for (uint32 i = 0; i < fLength; i++)
    if (needs_qp_encode((unsigned char)fText[i], strict))
      return true;
  return false;
}

// Two passes over the text: the first measures the output, the second
// writes it straight into its exact-size block.
void String::encode_quoted_printable()
{
  static const char kHex[] = "0123456789ABCDEF";
  char* block = nullptr;
  uint32 size = 0;
  for (int pass = 0; pass < 2; pass++) {
    uint32 out = 0;
    int32 column = 0;
    for (uint32 i = 0; i < fLength; i++) {
      unsigned char c = (unsigned char)fText[i];
      if (c == '\n')
        column = 0;
      if (column >= 75) {
        if (block) {
          block[out] = '=';
          block[out + 1] = '\n';
        }
        out += 2;
        column = 0;
      }
      if (c != ' ' && c != '\t' && needs_qp_encode(c, true)) {
        if (block) {
          block[out] = '=';
          block[out + 1] = kHex[c >> 4];
          block[out + 2] = kHex[c & 0x0F];
        }
        out += 3;
        column += 3;
      } else {
        if (block)
          block[out] = (char)c;
        out++;
        column++;
      }
    }
    size = out;
    if (pass == 0)
      block = new char[size + 1];
  }
  Adopt(block, size);
}

namespace {

// Values of the hexadecimal digits, -1 for every other byte.
struct HexDigits {
  int8 value[256];
  HexDigits()
  {
    for (int i = 0; i < 256; i++)
      value[i] = -1;
    for (int i = 0; i < 10; i++)
      value['0' + i] = (int8)i;
    for (int i = 0; i < 6; i++)
      value['a' + i] = value['A' + i] = (int8)(10 + i);
  }
};

// Decodes length bytes of quoted-printable text from in to out and answers
// the number of bytes written. The output is never longer than the input,
// so out may be in itself.
uint32 DecodeQuotedPrintable(const char* in, uint32 length, char* out)
{
  static const HexDigits hex;
  const char* p = in;
  const char* end = in + length;
  char* q = out;
  while (p < end) {
    // Plain bytes, compared with "=" only; the runs between escapes are
    // short, so a byte loop beats a search and a block move.
    char c = *p;
    if (c != '=') {
      *q++ = c;
      p++;
      continue;
    }
    // A soft line break: "=" with CR LF, or with a bare LF as our own
    // encoder writes it before the line ends go out as CR LF.
    if (end - p > 1 && p[1] == '\n') {
      p += 2;
      continue;
    }
    if (end - p <= 2) {
      *q++ = '=';
      p++;
      continue;
    }
    char a = p[1], b = p[2];
    p += 3;
    if (a == '\r' || b == '\n')
      continue;
    int high = hex.value[(unsigned char)a], low = hex.value[(unsigned char)b];
    if ((high | low) >= 0) {
      *q++ = (char)(high * 16 + low);
    } else {
      // Anything else reads as the number parser reads it: blanks first,
      // then digits up to the first non-digit, 0 without any.
      char digits[3] = {a, b, 0};
      *q++ = (char)(strtol(digits, nullptr, 16) & 0xFF);
    }
  }
  return (uint32)(q - out);
}

}  // namespace

void String::decode_quoted_printable(String* result, bool) const
{
  if (result == nullptr)
    return;
  char* block = new char[(size_t)fLength + 1];
  result->Adopt(block, DecodeQuotedPrintable(fText, fLength, block));
}

// Decodes in place: the text only ever shrinks.
void String::decode_quoted_printable(bool)
{
  if (fLength == 0)
    return;
  fLength = DecodeQuotedPrintable(fText, fLength, fText);
  fText[fLength] = 0;
}

void String::conversion_underscore_espace()
{
  std::string out;
  out.reserve(fLength + 8);
  for (uint32 i = 0; i < fLength; i++) {
    if (fText[i] == '_')
      out += "=20";
    else
      out += fText[i];
  }
  Set(out.data(), (uint32)out.size());
}

// Header words

void String::encode_non_ascii(uint32 charset, uint32 encoding, signed char use_given_encoding)
{
  String converted;
  charset = ConvertForSending(*this, charset, &converted);
  uint32 chosen = HeaderEncoding(charset, encoding, use_given_encoding);

  bool needed = false;
  if (chosen == CODING_QUOTED_PRINTABLE) {
    needed = converted.needs_qp_encode(true);
  } else if (chosen == CODING_BASE64) {
    // Eight-bit bytes, and the escape sequences of ISO-2022-JP, which have
    // no place in a raw header.
    for (uint32 i = 0; i < converted.fLength && !needed; i++)
      needed = (unsigned char)converted.fText[i] >= 0x80 || converted.fText[i] == 0x1B;
  }
  if (!needed) {
    *this = std::move(converted);
    return;
  }
  std::string words = EncodedWords(fText, fLength, charset, chosen);
  Set(words.data(), (uint32)words.size());
}

namespace {

bool IsBlank(const char* text, uint32 length)
{
  for (uint32 i = 0; i < length; i++)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
      return false;
  return true;
}

// The decoded bytes of adjacent encoded words in one charset, converted to
// UTF-8 together: a character split between two words comes out whole.
class WordRun {
public:
  bool Continues(uint32 charset, const String& name) const
  {
    if (!fOpen || charset != fCharset)
      return false;
    return charset_code_of_name(name.Text()) != 0
           || strcasecmp(name.Text(), fName.Text()) == 0;
  }

  void Start(uint32 charset, const String& name)
  {
    fOpen = true;
    fCharset = charset;
    fName = name;
    fBytes.clear();
  }

  void Add(const String& bytes) { fBytes.append(bytes.Text(), bytes.Length()); }

  // Appends the run's text to result and closes the run.
  void Flush(String* result)
  {
    if (!fOpen)
      return;
    fOpen = false;
    String bytes;
    bytes.Set(fBytes.data(), (uint32)fBytes.size());
    String decoded;
    if (fCharset == 'utf8') {
      decoded = std::move(bytes);
    } else if (charset_code_of_name(fName.Text()) == 0
               && IconvConvert(true, fName.Text(), bytes.Text(), bytes.Length(), &decoded)) {
      // A charset we have no code for but iconv knows.
    } else {
      bytes.convertASCII_UTF(&decoded, (uint32)be_charset(fCharset));
    }
    decoded.clean_NULL();
    *result += decoded;
  }

private:
  bool fOpen = false;
  uint32 fCharset = 0;
  String fName;
  std::string fBytes;
};

}  // namespace

// White space between two encoded words is dropped; white space between an
// encoded word and plain text stays.
void String::decode_non_ascii()
{
  String result;
  WordRun run;
  uint32 position = 0;
  // Header text sent as UTF-8 without encoded words (RFC 6532) is kept as
  // it is; other 8-bit text outside encoded words is read as ISO-8859-1.
  const bool utf8 = utf8_valid(fText, fLength);
  auto appendLatin1 = [&](uint32 from) {
    run.Flush(&result);
    String rest(fText + from);
    if (!utf8)
      rest.convertASCII_UTF(B_ISO1_CONVERSION);
    result += rest;
  };
  bool afterWord = false;
  for (;;) {
    int32 start = Find("=?", position, -1);
    if (start < 0) {
      appendLatin1(position);
      break;
    }
    const char* before = fText + position;
    uint32 beforeLength = (uint32)start - position;

    int32 question = Find('?', (uint32)start + 2);
    char letter = question < 0 ? 0 : (*this)[(uint32)question + 1];
    bool base64 = letter == 'B' || letter == 'b';
    bool quoted = letter == 'Q' || letter == 'q';
    int32 end = -1;
    if ((base64 || quoted) && (*this)[(uint32)question + 2] == '?')
      end = Find("?=", (uint32)question + 3, -1);
    if (end < 0) {
      run.Flush(&result);
      String text;
      text.Set(before, beforeLength);
      result += text;
      appendLatin1((uint32)start);
      break;
    }
    if (!(afterWord && IsBlank(before, beforeLength))) {
      run.Flush(&result);
      String text;
      text.Set(before, beforeLength);
      result += text;
    }

    String name;
    name.Set(fText + start + 2, (uint32)(question - start - 2));
    name.nettoyage('*', true);  // an RFC 2231 language
    uint32 charset = name.find_charset();
    uint32 textStart = (uint32)question + 3;
    String encoded;
    encoded.Set(fText + textStart, (uint32)end - textStart);
    String decoded;
    if (base64) {
      parlec_decode_base64_buffer(encoded.Text(), &decoded);
    } else {
      encoded.conversion_underscore_espace();
      encoded.decode_quoted_printable(&decoded, true);
    }
    if (!run.Continues(charset, name)) {
      run.Flush(&result);
      run.Start(charset, name);
    }
    run.Add(decoded);
    afterWord = true;
    position = (uint32)end + 2;
  }
  // A decoded value is one header line: control characters (CR and LF
  // among them) become spaces, so an encoded word cannot add header lines.
  for (uint32 i = 0; i < result.fLength; i++) {
    unsigned char c = (unsigned char)result.fText[i];
    if (c < 0x20 || c == 0x7F)
      result.fText[i] = ' ';
  }
  *this = std::move(result);
}

// Bodies

uint32 String::convertUTF_MIME(uint32 charset, uint32 encoding)
{
  return convertUTF_MIME(&charset, encoding);
}

uint32 String::convertUTF_MIME(uint32* charset, uint32 encoding, bool line_ends)
{
  uint32 ignored = 'utf8';
  if (charset == nullptr)
    charset = &ignored;
  // A text that the charset holds as it stands stays in place.
  if (!ConvertedBeforeEncoding(*charset) ||
      !CopiesAsItStands(fText, fLength, (uint32)SendingNumber(*charset), false)) {
    String converted;
    *charset = ConvertForSending(*this, *charset, &converted);
    *this = std::move(converted);
  }
  uint32 used = encoding;
  if (encoding == CODING_BASE64) {
    if (HasHighByte(fText, fLength)) {
      String encoded;
      std::string bytes(fText, fLength);
      // Base64 bodies get CR LF line ends from the encoder's LF below.
      parlec_encode_base64_buffer(bytes.data(), (int32)bytes.size(), &encoded);
      std::string lines;
      for (uint32 i = 0; i < encoded.Length(); i += 76) {
        uint32 n = encoded.Length() - i < 76 ? encoded.Length() - i : 76;
        lines.append(encoded.Text() + i, n);
        lines += '\n';
      }
      Set(lines.data(), (uint32)lines.size());
    } else {
      used = CODING_8_BITS;
    }
  } else if (encoding == CODING_QUOTED_PRINTABLE) {
    if (needs_qp_encode(true))
      encode_quoted_printable();
    else
      used = CODING_8_BITS;
  }
  if (line_ends)
    ajout_crlf();
  return used;
}

uint32 String::convertMIME_UTF(uint32 charset, uint32 encoding)
{
  if (encoding == CODING_QUOTED_PRINTABLE) {
    decode_quoted_printable(true);
  } else if (encoding == CODING_BASE64) {
    String decoded;
    std::string text(fText, fLength);
    parlec_decode_base64_buffer(text.c_str(), &decoded);
    *this = std::move(decoded);
  }
  if (charset == 'usas' || charset == 'utf8')
    return charset;
  uint32 number = convertASCII_UTF((uint32)be_charset(charset));
  return parlec_charset((int32)number);
}

// Charset conversion by number

uint32 String::convertUTF_ASCII(String* result, uint32 number) const
{
  if (result == nullptr)
    return number;
  if (fLength == 0) {
    *result = "";
    return number;
  }
  if (CopiesAsItStands(fText, fLength, number, false)) {
    *result = *this;
    return number;
  }
  if (PlatformNumber(number)) {
    PlatformConvert(false, number, fText, fLength, kMarker, result);
    return number;
  }
  if (CharsetLayerNumber(number)) {
    if (!CharsetLayerConvert(false, number, fText, fLength, result))
      *result = "";
    return number;
  }
  if (const char* name = iconv_charset_name((int32)number)) {
    if (!IconvConvert(false, name, fText, fLength, result))
      *result = "";
    return number;
  }
  *result = *this;
  return number;
}

uint32 String::convertUTF_ASCII(uint32 number)
{
  String result;
  uint32 used = convertUTF_ASCII(&result, number);
  *this = std::move(result);
  return used;
}

uint32 String::convertASCII_UTF(String* result, uint32 number) const
{
  if (result == nullptr)
    return number;
  if (fLength == 0) {
    *result = "";
    return number;
  }
  uint32 used = number;
  if (CopiesAsItStands(fText, fLength, number, true)) {
    *result = *this;
    return number;
  }
  if (CharsetLayerNumber(number)) {
    if (!CharsetLayerConvert(true, number, fText, fLength, result))
      *result = "";
    return number;
  }
  if (const char* name = iconv_charset_name((int32)number)) {
    if (!IconvConvert(true, name, fText, fLength, result))
      *result = "";
    else if (memchr(result->Text(), 0, result->Length()) != nullptr)
      result->clean_NULL();
    return number;
  }
  const char* source = fText;
  uint32 sourceLength = fLength;
  std::unique_ptr<char, decltype(&free)> sjis(nullptr, &free);
  if (number == kJapaneseAutoDetect || number == B_SJIS_CONVERSION || number == B_JIS_CONVERSION) {
    used = DetectJapanese(fText, fLength);
    if (number != kJapaneseAutoDetect)
      number = used;
    if (used == B_SJIS_CONVERSION) {
      // JIS escape sequences mixed into Shift_JIS text become Shift_JIS.
      int32 length = (int32)fLength;
      sjis.reset(jis_to_sjis(fText, &length));
      if (sjis) {
        source = sjis.get();
        sourceLength = (uint32)length;
      }
    }
  }
  if (PlatformNumber(used)) {
    String converted;
    PlatformConvert(true, used, source, sourceLength, B_SUBSTITUTE, &converted);
    *result = std::move(converted);
    return number;
  }
  *result = *this;
  return number;
}

uint32 String::convertASCII_UTF(uint32 number)
{
  if (CopiesAsItStands(fText, fLength, number, true))
    return number;
  String result;
  uint32 used = convertASCII_UTF(&result, number);
  *this = std::move(result);
  return used;
}

// Standard JIS X 0208 to Shift_JIS mapping of the two-byte runs; escape
// sequences switch between ASCII and two-byte mode.
char* jis_to_sjis(const char* text, int32* length)
{
  if (length == nullptr)
    return nullptr;
  int32 n = text && *length > 0 ? *length : 0;
  // Escape sequences are dropped and pairs stay pairs, so the output is
  // never longer than the input.
  char* block = (char*)malloc((size_t)n + 1);
  if (block == nullptr)
    return nullptr;
  int32 out = 0;
  bool twoByte = false;
  int32 i = 0;
  while (i < n) {
    unsigned char c = (unsigned char)text[i];
    if (c == 0x1B && i + 2 < n) {
      if (text[i + 1] == '$') {
        twoByte = true;
        i += 3;
        continue;
      }
      if (text[i + 1] == '(') {
        twoByte = false;
        i += 3;
        continue;
      }
    }
    if (!twoByte || i + 1 >= n) {
      block[out++] = (char)c;
      i++;
      continue;
    }
    unsigned char c1 = c, c2 = (unsigned char)text[i + 1];
    block[out++] = (char)(((c1 + 1) >> 1) + (c1 < 0x5F ? 0x70 : 0xB0));
    if (c1 & 1)
      block[out++] = (char)(c2 + (c2 <= 0x5F ? 0x1F : 0x20));
    else
      block[out++] = (char)(c2 + 0x7E);
    i += 2;
  }
  *length = out;
  return block;
}

// URLs

void String::convertURL_ASCII()
{
  std::string out;
  out.reserve(fLength);
  uint32 i = 0;
  while (i < fLength) {
    char c = fText[i];
    if (c != '%') {
      out += c;
      i++;
      continue;
    }
    if (i + 2 >= fLength) {
      // Fewer than two characters follow: the rest stays as it is.
      out.append(fText + i, fLength - i);
      break;
    }
    // Escapes that are not two hexadecimal digits stay as they are, so no
    // NUL byte is ever produced from "%zz".
    if (!isxdigit((unsigned char)fText[i + 1]) || !isxdigit((unsigned char)fText[i + 2])) {
      out += c;
      i++;
      continue;
    }
    out += (char)(hex(fText[i + 1]) * 16 + hex(fText[i + 2]));
    i += 3;
  }
  Set(out.data(), (uint32)out.size());
}
