// The table of charset codes and its lookups. Pure functions over constant
// data; any thread may call them.
#include "ParlecCharsets.h"

#include "QVLocale.h"

namespace {

// Answers questions about a charset code from one constant table: its label, MIME name, conversion
// number, menu position and body encoding. Most lookups go through FindRow and fall back to a
// fixed default when the code has no row, so callers get a usable answer for unknown input. The
// way back, from a conversion number or a menu position to a code, uses a switch, the iconv list
// and the menu array instead. These tables repeat the same codes and numbers, so a charset added
// to one usually needs an entry in the others.
struct CharsetRow {
  uint32 code;
  // 0 marks a row without a menu label; text_charset then answers "" and does not ask for a
  // localized string.
  uint32 labelId;
  const char* label;
  const char* mimeName;
  // Not unique: 'usas', 'iso1', 'utf8' and 'deft' share 0, so a code cannot always be recovered
  // from its number.
  int32 number;
  // Index of the code in kMenu. Rows without a menu item hold 0, which is also the real position
  // of 'usas'.
  int32 menuPosition;
  uint32 preferred;
  uint32 body;
};

const CharsetRow kRows[] = {
  {'usas', 2351, "US-ASCII (7 bits)", "US-ASCII", 0, 0, 'coqp', '8bit'},
  {'iso1', 2352, "Western (ISO-8859-1)", "iso-8859-1", 0, 1, 'coqp', '8bit'},
  {'iso2', 2353, "Central European (ISO-8859-2)", "iso-8859-2", 1, 6, 'coqp', '8bit'},
  {'iso3', 2354, "Latin 3 (ISO-8859-3)", "iso-8859-3", 2, 31, 'coqp', '8bit'},
  {'iso4', 2355, "Baltic (ISO-8859-4)", "iso-8859-4", 3, 32, 'coqp', '8bit'},
  {'iso5', 2356, "Cyrillic (ISO-8859-5)", "iso-8859-5", 4, 16, 'coqp', '8bit'},
  {'iso6', 2357, "Arabic (ISO-8859-6)", "iso-8859-6", 5, 26, 'coqp', '8bit'},
  {'iso7', 2358, "Greek (ISO-8859-7)", "iso-8859-7", 6, 20, 'coqp', '8bit'},
  {'iso8', 2359, "Hebrew (ISO-8859-8)", "iso-8859-8", 7, 24, 'coqp', '8bit'},
  {'iso9', 2360, "Turkish (ISO-8859-9)", "iso-8859-9", 8, 22, 'coqp', '8bit'},
  {'is10', 2361, "Scandinavian (ISO-8859-10)", "iso-8859-10", 9, 33, 'coqp', '8bit'},
  {'is15', 2362, "Western (ISO-8859-15)", "iso-8859-15", 23, 2, 'coqp', '8bit'},
  {'sjis', 2363, "Japanese (SJIS)", "iso-2022-jp", 11, 8, 'ba64', '7bit'},
  {'euc ', 2364, "Japanese (EUC)", "EUC-JP", 12, 9, 'ba64', '7bit'},
  {'jis ', 2365, "Japanese (JIS)", "iso-2022-jp", 13, 8, 'ba64', '7bit'},
  {'koi8', 2366, "Cyrillic (KOI8-R)", "KOI8-R", 16, 18, 'coqp', '8bit'},
  {'utf7', 2367, "Unicode (UTF7)", "utf-7", 106, 28, 'coqp', '8bit'},
  {'utf8', 2368, "Unicode (UTF8)", "utf-8", 0, 29, 'coqp', '8bit'},
  {'w251', 2369, "MS-Windows Codepage 1251", "Windows-1251", 17, 17, 'coqp', '8bit'},
  {'w252', 2370, "MS-Windows Codepage 1252", "Windows-1252", 14, 4, 'coqp', '8bit'},
  {'d866', 2371, "DOS-866", "dos-866", 18, 34, 'coqp', '8bit'},
  {'euck', 2372, "Korean (EUC)", "EUC-KR", 20, 14, 'ba64', '7bit'},
  {'BIG5', 2373, "Traditional Chinese (Big5)", "big5", 104, 11, 'ba64', '8bit'},
  {'GB23', 2374, "Simplified Chinese (GB2312)", "gb2312", 105, 12, 'ba64', '8bit'},
  {'macr', 2375, "Western (Mac Roman)", "x-mac-roman", 10, 3, 'coqp', '8bit'},
  {'deft', 0, "", "iso-8859-1", 0, 0, 'coqp', '8bit'},
  // Charsets read from received mail without a menu item of their own.
  // Those without a table of ours convert through iconv.
  {'is13', 0, "", "iso-8859-13", 21, 0, 'coqp', '8bit'},
  {'is14', 0, "", "iso-8859-14", 22, 0, 'coqp', '8bit'},
  {'w250', 0, "", "windows-1250", 103, 0, 'coqp', '8bit'},
  {'shjs', 0, "", "Shift_JIS", kIconvShiftJis, 0, 'ba64', '8bit'},
  {'w253', 0, "", "windows-1253", kIconvWindows1253, 0, 'coqp', '8bit'},
  {'w254', 0, "", "windows-1254", kIconvWindows1254, 0, 'coqp', '8bit'},
  {'w255', 0, "", "windows-1255", kIconvWindows1255, 0, 'coqp', '8bit'},
  {'w256', 0, "", "windows-1256", kIconvWindows1256, 0, 'coqp', '8bit'},
  {'w257', 0, "", "windows-1257", kIconvWindows1257, 0, 'coqp', '8bit'},
  {'w258', 0, "", "windows-1258", kIconvWindows1258, 0, 'coqp', '8bit'},
  {'is16', 0, "", "iso-8859-16", kIconvIso8859_16, 0, 'coqp', '8bit'},
  {'koiu', 0, "", "KOI8-U", kIconvKoi8U, 0, 'coqp', '8bit'},
  {'gb18', 0, "", "GB18030", kIconvGb18030, 0, 'ba64', '8bit'},
  // UTF-16 text is read as such, but a reply goes out as UTF-8: its MIME
  // name is that of UTF-8 and the text is not converted before sending.
  {'u16 ', 0, "", "utf-8", kIconvUtf16, 0, 'coqp', '8bit'},
  {'u16b', 0, "", "utf-8", kIconvUtf16BE, 0, 'coqp', '8bit'},
  {'u16l', 0, "", "utf-8", kIconvUtf16LE, 0, 'coqp', '8bit'},
};

struct IconvCharset {
  int32 number;
  uint32 code;
  const char* name;
};

// Each number and code pair repeats a row of kRows. That lets 'koiu' go out through be_charset as
// kIconvKoi8U and come back as 'koiu' through parlec_charset.
const IconvCharset kIconvCharsets[] = {
  {kIconvShiftJis, 'shjs', "SHIFT_JIS"}, {kIconvWindows1253, 'w253', "WINDOWS-1253"},
  {kIconvWindows1254, 'w254', "WINDOWS-1254"}, {kIconvWindows1255, 'w255', "WINDOWS-1255"},
  {kIconvWindows1256, 'w256', "WINDOWS-1256"}, {kIconvWindows1257, 'w257', "WINDOWS-1257"},
  {kIconvWindows1258, 'w258', "WINDOWS-1258"}, {kIconvIso8859_16, 'is16', "ISO-8859-16"},
  {kIconvKoi8U, 'koiu', "KOI8-U"}, {kIconvGb18030, 'gb18', "GB18030"},
  {kIconvUtf16, 'u16 ', "UTF-16"}, {kIconvUtf16BE, 'u16b', "UTF-16BE"},
  {kIconvUtf16LE, 'u16l', "UTF-16LE"},
};

// Linear scan for an exact code, null when there is none. The row is constant static data, so the
// pointer stays valid and is not freed.
const CharsetRow* FindRow(uint32 code)
{
  for (const CharsetRow& row : kRows)
    if (row.code == code)
      return &row;
  return nullptr;
}

// The encoding menu, position by position; 0 marks a separator. Position 8
// is labelled with the JIS text and stands for 'sjis'.
const uint32 kMenu[kEncodingMenuCount] = {
  'usas', 'iso1', 'is15', 'macr', 'w252', 0, 'iso2', 0, 'jis ', 'euc ',
  0, 'BIG5', 'GB23', 0, 'euck', 0, 'iso5', 'w251', 'koi8', 0,
  'iso7', 0, 'iso9', 0, 'iso8', 0, 'iso6', 0, 'utf7', 'utf8',
  0, 'iso3', 'iso4', 'is10', 'd866',
};

}  // namespace

const char* text_charset(uint32 code)
{
  const CharsetRow* row = FindRow(code);
  // An unknown code and a known one without a label both give an empty string, never null.
  if (row == nullptr || row->labelId == 0)
    return "";
  return qv_locale_string(row->labelId, row->label);
}

const char* ch_mime_charset(uint32 code)
{
  const CharsetRow* row = FindRow(code);
  return row ? row->mimeName : "iso-8859-1";
}

int32 be_charset(uint32 code)
{
  // 255 is a request to detect, not a charset code, and has no row; without this test it would
  // fall through to 0 and the request would be lost.
  if (code == kJapaneseAutoDetect)
    return (int32)kJapaneseAutoDetect;
  const CharsetRow* row = FindRow(code);
  return row ? row->number : 0;
}

// Inverse of be_charset where the number allows it. Numbers found neither here nor in the iconv
// list, such as 15 or 19, give 'iso1'.
uint32 parlec_charset(int32 number)
{
  switch (number) {
    case 0: return 'iso1';
    case 1: return 'iso2';
    case 2: return 'iso3';
    case 3: return 'iso4';
    case 4: return 'iso5';
    case 5: return 'iso6';
    case 6: return 'iso7';
    case 7: return 'iso8';
    case 8: return 'iso9';
    case 9: return 'is10';
    case 10: return 'macr';
    case 11: return 'sjis';
    case 12: return 'euc ';
    // The row with number 13 is 'jis ', but the answer is 'sjis': be_charset('jis ') gives 13, and
    // 13 comes back as 'sjis', whose own number is 11.
    case 13: return 'sjis';
    case 14: return 'w252';
    case 16: return 'koi8';
    case 17: return 'w251';
    case 18: return 'd866';
    case 20: return 'euck';
    case 23: return 'is15';
    case 21: return 'is13';
    case 22: return 'is14';
    case 103: return 'w250';
    case 104: return 'BIG5';
    case 105: return 'GB23';
    case 106: return 'utf7';
    default:
      // The iconv numbers start at 200, above the cases listed before, so the two ranges cannot
      // clash.
      for (const IconvCharset& charset : kIconvCharsets)
        if (charset.number == number)
          return charset.code;
      return 'iso1';
  }
}

const char* iconv_charset_name(int32 number)
{
  for (const IconvCharset& charset : kIconvCharsets)
    if (charset.number == number)
      return charset.name;
  return nullptr;
}

// 'sjis' and 'jis ' both give 8, since they share one menu item. An unknown code gives 0, the
// position of 'usas'.
int32 text_charset_v(uint32 code)
{
  const CharsetRow* row = FindRow(code);
  return row ? row->menuPosition : 0;
}

uint32 text_charset_v2(int32 position)
{
  // Must come before the range test: 255 lies outside the 35 positions and would otherwise turn
  // into 'iso1'.
  if (position == (int32)kJapaneseAutoDetect)
    return kJapaneseAutoDetect;
  // Separators are treated like positions out of range: position 5 holds 0 in kMenu and so gives
  // 'iso1'.
  if (position < 0 || position >= kEncodingMenuCount || kMenu[position] == 0)
    return 'iso1';
  if (position == 8)
    return 'sjis';
  return kMenu[position];
}

// The codes listed for base64 are the same ones whose row has 'ba64' as preferred; keep both in
// step when adding a charset.
uint32 best_encoding_for_charset(uint32 code)
{
  switch (code) {
    case 'sjis': case 'jis ': case 'euc ': case 'euck': case 'BIG5': case 'GB23':
    case 'shjs': case 'gb18':
      return CODING_BASE64;
    default:
      return CODING_QUOTED_PRINTABLE;
  }
}

// Unlike best_encoding_for_charset, this reads the row: 'BIG5' gives '8bit' here but base64 there.
// A code without a row gives 7 bits.
uint32 charset2encoding(uint32 code)
{
  const CharsetRow* row = FindRow(code);
  return row ? row->body : CODING_7_BITS;
}

// The menu's code table, for the menu builder.
uint32 parlec_encoding_menu_code(int32 position)
{
  // 0 stands for a separator as well as a position out of range, so a caller must keep within
  // kEncodingMenuCount to tell them apart.
  if (position < 0 || position >= kEncodingMenuCount)
    return 0;
  return kMenu[position];
}
