// The mail client's own charset layer: mapping tables between 21 charsets and
// Unicode, the converters over them, UTF-7 and modified UTF-7, and the tests
// that tell Shift_JIS from EUC-JP. Conversions are selected by the
// conversion numbers of the charset codes (0 to 23 as the platform numbers
// its conversions, 103 to 107 the mail client's own).
#ifndef PARLEC_UTFLIB_H
#define PARLEC_UTFLIB_H

#include <cstddef>

#include "SupportDefs.h"

class BString;
class BPositionIO;

// One mapping table: pairs (code, Unicode value) in ascending code order,
// both columns ending with 0xFFFF.
struct CharsetStructure {
  const uint16* unicode;  // table_charset_unicode_<set>
  const uint16* code;     // table_unicode_charset_<set>
  uint32 count;

  // The value of the pair with that code; without one -1 when strict, else
  // the code itself.
  int32 to_unicode(uint16 code, bool strict) const;
  // The code of the first pair with that value; without one -1 when
  // strict, else the value itself.
  int32 to_charset(uint16 value, bool strict) const;
};

// The table of a conversion number, NULL when it has none.
const CharsetStructure* charset_structure(uint32 number);

extern const CharsetStructure structure_charset_unicode_ISO8859_1;
extern const CharsetStructure structure_charset_unicode_ISO8859_2;
extern const CharsetStructure structure_charset_unicode_ISO8859_3;
extern const CharsetStructure structure_charset_unicode_ISO8859_4;
extern const CharsetStructure structure_charset_unicode_ISO8859_5;
extern const CharsetStructure structure_charset_unicode_ISO8859_6;
extern const CharsetStructure structure_charset_unicode_ISO8859_7;
extern const CharsetStructure structure_charset_unicode_ISO8859_8;
extern const CharsetStructure structure_charset_unicode_ISO8859_9;
extern const CharsetStructure structure_charset_unicode_ISO8859_10;
extern const CharsetStructure structure_charset_unicode_MAC_ROMAN;
extern const CharsetStructure structure_charset_unicode_MS_1252;
extern const CharsetStructure structure_charset_unicode_KOI8R;
extern const CharsetStructure structure_charset_unicode_MS_1251;
extern const CharsetStructure structure_charset_unicode_MS_CP866;
extern const CharsetStructure structure_charset_unicode_ISO8859_13;
extern const CharsetStructure structure_charset_unicode_ISO8859_14;
extern const CharsetStructure structure_charset_unicode_ISO8859_15;
extern const CharsetStructure structure_charset_unicode_MS_1250;
extern const CharsetStructure structure_charset_unicode_BIG5;
extern const CharsetStructure structure_charset_unicode_GB2312;

// Buffer converters. On return *srcLen holds the bytes consumed and *dstLen
// the bytes produced (never more than its value on entry). The result is 0
// when at least one byte was produced, -1 otherwise.
int32 one_to_utf8(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute);
int32 utf8_to_one(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute);
int32 two_to_utf8(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute);
int32 utf8_to_two(const CharsetStructure* table, const char* src, int32* srcLen,
                  char* dst, int32* dstLen, char substitute);
int32 twoGB2312_to_utf8(const CharsetStructure* table, const char* src, int32* srcLen,
                        char* dst, int32* dstLen, char substitute);
int32 utf8_to_twoGB2312(const CharsetStructure* table, const char* src, int32* srcLen,
                        char* dst, int32* dstLen, char substitute);

int32 UTFLibconvert_to_utf8(uint32 number, const char* src, int32* srcLen,
                            char* dst, int32* dstLen, char substitute);
int32 UTFLibconvert_from_utf8(uint32 number, const char* src, int32* srcLen,
                              char* dst, int32* dstLen, char substitute);

// In place on a platform string. The work buffer holds the worst case (three
// UTF-8 bytes per source byte), so no text is dropped. Answers the buffer
// form's result, 0 for UTF-7 (106) and modified UTF-7 (107), -1 for an
// unknown number (text unchanged).
int32 UTFLibconvert_to_utf8(uint32 number, BString* text, char substitute);
int32 UTFLibconvert_from_utf8(uint32 number, BString* text, char substitute);

// UTF-7 (RFC 2152) and the mail client's modified form ('&' as the shift
// character, no space set). The modified form is not the IMAP mailbox-name
// encoding and is not used for it.
void UTF7_UTF8(BString* text);
void UTF8_UTF7(BString* text);
void ModifiedUTF7_UTF8(BString* text);
void UTF8_ModifiedUTF7(BString* text);

// The run state of one UTF-7 conversion.
struct Utf7State {
  bool inRun = false;
  uint32 bits = 0;
  int32 bitCount = 0;
};

int32 utf7_getc(BPositionIO* in, Utf7State* state);
void utf7_putc(int32 c, BPositionIO* out, Utf7State* state);
void utf7_finish(BPositionIO* out, Utf7State* state);
int32 modified_utf7_getc(BPositionIO* in, Utf7State* state);
void modified_utf7_putc(int32 c, BPositionIO* out, Utf7State* state);
void modified_utf7_finish(BPositionIO* out, Utf7State* state);

// The next character of a UTF-8 stream (U+0080 for a malformed sequence),
// -1 at the end; and the writing of one character as UTF-8.
int32 utf_getc(BPositionIO* in);
void utf_putc(int32 c, BPositionIO* out);

// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or
// values past U+10FFFF, no sequence cut by the end.
bool utf8_valid(const char* text, size_t size);

// 1: certainly that encoding, 0: cannot be, -1: undecided at the end.
int32 isSJIS(const char* text, int32 length);
int32 isEUCJP(const char* text, int32 length);

#endif
