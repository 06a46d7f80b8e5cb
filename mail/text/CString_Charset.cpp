// Charset detection on String: charset and transfer-encoding names read from
// received text, and the choice of the narrowest charset to send a text in.
#include "CString.h"

#include <cstring>
#include <string>

#include "ParlecCharsets.h"

namespace {

struct NamedCharset {
  const char* name;
  uint32 code;
};

// Charset names and their usual aliases, compared after folding: ASCII
// letters in lower case, everything but letters and digits left out (so
// "ISO_8859-1", "iso8859-1" and "ISO-8859-1" are one name).
const NamedCharset kAliases[] = {
  {"usascii", 'usas'}, {"ascii", 'usas'}, {"ansix341968", 'usas'}, {"us", 'usas'},
  {"iso88591", 'iso1'}, {"latin1", 'iso1'}, {"l1", 'iso1'}, {"cp819", 'iso1'},
  {"iso88592", 'iso2'}, {"latin2", 'iso2'}, {"l2", 'iso2'},
  {"iso88593", 'iso3'}, {"latin3", 'iso3'}, {"l3", 'iso3'},
  {"iso88594", 'iso4'}, {"latin4", 'iso4'}, {"l4", 'iso4'},
  {"iso88595", 'iso5'}, {"cyrillic", 'iso5'},
  {"iso88596", 'iso6'}, {"arabic", 'iso6'},
  {"iso88597", 'iso7'}, {"greek", 'iso7'}, {"greek8", 'iso7'},
  {"iso88598", 'iso8'}, {"hebrew", 'iso8'}, {"iso88598i", 'iso8'},
  {"iso88599", 'iso9'}, {"latin5", 'iso9'}, {"l5", 'iso9'},
  {"iso885910", 'is10'}, {"latin6", 'is10'}, {"l6", 'is10'},
  {"iso885913", 'is13'}, {"latin7", 'is13'}, {"l7", 'is13'},
  {"iso885914", 'is14'}, {"latin8", 'is14'}, {"l8", 'is14'},
  {"iso885915", 'is15'}, {"latin9", 'is15'}, {"l9", 'is15'},
  {"iso885916", 'is16'}, {"latin10", 'is16'}, {"l10", 'is16'},
  {"iso2022jp", 'jis '}, {"csiso2022jp", 'jis '},
  {"eucjp", 'euc '}, {"xeucjp", 'euc '}, {"cseucpkdfmtjapanese", 'euc '},
  {"shiftjis", 'shjs'}, {"sjis", 'shjs'}, {"xsjis", 'shjs'}, {"mskanji", 'shjs'},
  {"csshiftjis", 'shjs'},
  {"euckr", 'euck'}, {"cseuckr", 'euck'},
  {"koi8r", 'koi8'}, {"cskoi8r", 'koi8'}, {"koi8", 'koi8'},
  {"koi8u", 'koiu'},
  {"utf7", 'utf7'}, {"unicode11utf7", 'utf7'},
  {"utf8", 'utf8'}, {"unicode11utf8", 'utf8'},
  {"utf16", 'u16 '}, {"utf16be", 'u16b'}, {"utf16le", 'u16l'},
  {"windows1250", 'w250'}, {"cp1250", 'w250'}, {"xcp1250", 'w250'}, {"win1250", 'w250'},
  {"windows1251", 'w251'}, {"cp1251", 'w251'}, {"xcp1251", 'w251'}, {"win1251", 'w251'},
  {"windows1252", 'w252'}, {"cp1252", 'w252'}, {"xcp1252", 'w252'}, {"win1252", 'w252'},
  {"windows1253", 'w253'}, {"cp1253", 'w253'}, {"xcp1253", 'w253'}, {"win1253", 'w253'},
  {"windows1254", 'w254'}, {"cp1254", 'w254'}, {"xcp1254", 'w254'}, {"win1254", 'w254'},
  {"windows1255", 'w255'}, {"cp1255", 'w255'}, {"xcp1255", 'w255'}, {"win1255", 'w255'},
  {"windows1256", 'w256'}, {"cp1256", 'w256'}, {"xcp1256", 'w256'}, {"win1256", 'w256'},
  {"windows1257", 'w257'}, {"cp1257", 'w257'}, {"xcp1257", 'w257'}, {"win1257", 'w257'},
  {"windows1258", 'w258'}, {"cp1258", 'w258'}, {"xcp1258", 'w258'}, {"win1258", 'w258'},
  {"dos866", 'd866'}, {"cp866", 'd866'}, {"ibm866", 'd866'}, {"866", 'd866'},
  {"gb2312", 'GB23'}, {"csgb2312", 'GB23'}, {"euccn", 'GB23'}, {"xeuccn", 'GB23'},
  {"gb18030", 'gb18'}, {"gbk", 'gb18'}, {"cp936", 'gb18'},
  {"big5", 'BIG5'}, {"csbig5", 'BIG5'}, {"cnbig5", 'BIG5'}, {"xxbig5", 'BIG5'},
  {"cp950", 'BIG5'},
  {"xmacroman", 'macr'}, {"macroman", 'macr'}, {"macintosh", 'macr'}, {"mac", 'macr'},
};

// Names searched anywhere in a text that holds no charset name of its own,
// in this order after the ISO-8859 family; the first found decides.
const NamedCharset kNames[] = {
  {"iso-2022-jp", 'jis '}, {"euc-jp", 'euc '}, {"euc-kr", 'euck'},
  {"KOI8-R", 'koi8'}, {"utf-7", 'utf7'}, {"utf-8", 'utf8'},
  {"Windows-1251", 'w251'}, {"Windows-1252", 'w252'}, {"dos-866", 'd866'},
  {"gb2312", 'GB23'}, {"big5", 'BIG5'}, {"x-mac-roman", 'macr'},
};

// The charset name a text holds: the value of a "charset=" parameter, or
// else the whole text (the charset of a header word), without quotes,
// blanks and an RFC 2231 language.
std::string CharsetName(const char* text)
{
  const char* parameter = cistrstr(text, "charset=");
  const char* start = parameter ? parameter + 8 : text;
  while (*start == ' ' || *start == '\t' || *start == '"' || *start == '\'')
    start++;
  const char* stops = parameter ? " \t\"';*,\r\n" : "*";
  const char* end = start;
  while (*end && strchr(stops, *end) == nullptr)
    end++;
  while (end > start && strchr(" \t\"'\r\n", end[-1]) != nullptr)
    end--;
  return std::string(start, (size_t)(end - start));
}

std::string FoldName(const std::string& name)
{
  std::string folded;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z')
      folded += (char)(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      folded += c;
  }
  return folded;
}

}  // namespace

uint32 charset_code_of_name(const char* name)
{
  if (name == nullptr)
    return 0;
  std::string folded = FoldName(name);
  for (const NamedCharset& alias : kAliases)
    if (folded == alias.name)
      return alias.code;
  return 0;
}

uint32 String::find_charset() const
{
  // A charset named as such is read as itself, aliases included.
  uint32 named = charset_code_of_name(CharsetName(fText).c_str());
  if (named != 0)
    return named;

  static const char kIso[] = "iso-8859-";
  int32 iso = Findn(kIso, 0, -1);
  if (iso >= 0) {
    uint32 at = (uint32)iso + (uint32)strlen(kIso);
    char first = (*this)[at];
    char second = (*this)[at + 1];
    int32 n = 0;
    if (first >= '0' && first <= '9') {
      n = first - '0';
      if (second >= '0' && second <= '9')
        n = n * 10 + (second - '0');
    }
    switch (n) {
      case 2: return 'iso2';
      case 3: return 'iso3';
      case 4: return 'iso4';
      case 5: return 'iso5';
      case 6: return 'iso6';
      case 7: return 'iso7';
      case 8: return 'iso8';
      case 9: return 'iso9';
      case 10: return 'is10';
      case 13: return 'is13';
      case 14: return 'is14';
      case 15: return 'is15';
      case 16: return 'is16';
      default: return 'iso1';
    }
  }
  for (const NamedCharset& named : kNames)
    if (Findn(named.name, 0, -1) >= 0)
      return named.code;
  return 'usas';
}

uint32 String::find_encoding() const
{
  if (Findn("7bit", 0, -1) >= 0)
    return CODING_7_BITS;
  if (Findn("8bit", 0, -1) >= 0)
    return CODING_8_BITS;
  if (Findn("quoted-printable", 0, -1) >= 0)
    return CODING_QUOTED_PRINTABLE;
  return CODING_7_BITS;
}

int32 String::test_best_Be_charset(uint32 number) const
{
  String converted;
  convertUTF_ASCII(&converted, number);
  for (uint32 i = 0; i < converted.Length(); i++)
    if (converted.Text()[i] == 0x01)
      return (int32)i;
  return -1;
}

// The whole converted text is checked: a charset that loses a character
// anywhere in the text is not chosen.
uint32 String::best_Be_charset() const
{
  if (contient_UTF8_3bytes() && test_best_Be_charset(13) < 0)
    return 13;
  static const uint32 kCandidates[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16};
  for (uint32 number : kCandidates)
    if (test_best_Be_charset(number) < 0)
      return number;
  return 0;
}
