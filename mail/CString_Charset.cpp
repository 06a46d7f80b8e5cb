// Charset detection on String: charset and transfer-encoding names read from
// received text, and the choice of the narrowest charset to send a text in.
#include "CString.h"

#include <cstring>

#include "ParlecCharsets.h"

namespace {

struct NamedCharset {
  const char* name;
  uint32 code;
};

// Tested in this order after the ISO-8859 family; the first found decides.
const NamedCharset kNames[] = {
  {"iso-2022-jp", 'jis '}, {"euc-jp", 'euc '}, {"euc-kr", 'euck'},
  {"KOI8-R", 'koi8'}, {"utf-7", 'utf7'}, {"utf-8", 'utf8'},
  {"Windows-1251", 'w251'}, {"Windows-1252", 'w252'}, {"dos-866", 'd866'},
  {"gb2312", 'GB23'}, {"big5", 'BIG5'}, {"x-mac-roman", 'macr'},
};

}  // namespace

uint32 String::find_charset() const
{
  static const char kIso[] = "iso-8859-";
  int32 iso = Findn(kIso, 0, -1);
  if (iso >= 0) {
    uint32 at = (uint32)iso + (uint32)strlen(kIso);
    char first = (*this)[at];
    char second = (*this)[at + 1];
    int32 n = 0;
    if (first >= '0' && first <= '9') {
      n = first - '0';
      if (second == '0' || second == '5')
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
      case 15: return 'is15';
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
