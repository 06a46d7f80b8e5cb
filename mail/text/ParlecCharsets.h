// Charset codes of the mail client (four-character constants such as 'iso1'),
// the transfer-encoding codes, and the lookups from a charset code to its
// label, MIME name, conversion number, menu position and encodings.
#ifndef PARLEC_CHARSETS_H
#define PARLEC_CHARSETS_H

#include "SupportDefs.h"

class BMenu;

// Transfer encodings.
enum : uint32 {
  CODING_BASE64 = 'ba64',
  CODING_7_BITS = '7bit',
  CODING_8_BITS = '8bit',
  CODING_QUOTED_PRINTABLE = 'coqp',
  CODING_RAW = 'corw',
  CODING_UUENCODE = 'uuen',
  CODING_BINHEX = 'bhqx',
};

// The value that asks the conversion to UTF-8 to detect the Japanese form.
const uint32 kJapaneseAutoDetect = 255;

// Conversion numbers of the charsets that convert through iconv.
enum : int32 {
  kIconvShiftJis = 200,
  kIconvWindows1253,
  kIconvWindows1254,
  kIconvWindows1255,
  kIconvWindows1256,
  kIconvWindows1257,
  kIconvWindows1258,
  kIconvIso8859_16,
  kIconvKoi8U,
  kIconvGb18030,
  kIconvUtf16,
  kIconvUtf16BE,
  kIconvUtf16LE,
};

// The iconv name of a conversion number, or null for the numbers that
// convert through our own tables or the platform.
const char* iconv_charset_name(int32 number);

// The charset code of a charset name or one of its usual aliases, compared
// without letter case, dashes and underscores; 0 for a name not known.
uint32 charset_code_of_name(const char* name);

// Number of positions of the encoding menu, separators included.
const int32 kEncodingMenuCount = 35;

const char* text_charset(uint32 code);
const char* ch_mime_charset(uint32 code);
int32 be_charset(uint32 code);
uint32 parlec_charset(int32 number);
int32 text_charset_v(uint32 code);
uint32 text_charset_v2(int32 position);
uint32 best_encoding_for_charset(uint32 code);
uint32 charset2encoding(uint32 code);

// The encoding menu: 35 items (separators included) whose messages carry
// the what code and an int32 "index" with the item's position.
void init_encoding_menu(BMenu* menu, uint32 what);
void mark_menu(BMenu* menu, uint32 code);

#endif
