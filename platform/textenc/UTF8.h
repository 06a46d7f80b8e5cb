// Conversions between UTF-8 and the platform's other text encodings, named by
// the conversion constants below.
#ifndef PLATFORM_TEXTENC_UTF8_H
#define PLATFORM_TEXTENC_UTF8_H

#include "InterfaceDefs.h"
#include "SupportDefs.h"

enum {
  B_ISO1_CONVERSION = 0,
  B_ISO2_CONVERSION,
  B_ISO3_CONVERSION,
  B_ISO4_CONVERSION,
  B_ISO5_CONVERSION,
  B_ISO6_CONVERSION,
  B_ISO7_CONVERSION,
  B_ISO8_CONVERSION,
  B_ISO9_CONVERSION,
  B_ISO10_CONVERSION,
  B_MAC_ROMAN_CONVERSION,
  B_SJIS_CONVERSION,
  B_EUC_CONVERSION,
  B_JIS_CONVERSION,
  B_MS_WINDOWS_CONVERSION,
  B_UNICODE_CONVERSION,
  B_KOI8R_CONVERSION,
  B_MS_WINDOWS_1251_CONVERSION,
  B_MS_DOS_866_CONVERSION,
  B_MS_DOS_CONVERSION,
  B_EUC_KR_CONVERSION,
  B_ISO13_CONVERSION,
  B_ISO14_CONVERSION,
  B_ISO15_CONVERSION
};

// The byte written in place of a character the target cannot hold is
// B_SUBSTITUTE (0x1A), the key code of the same name in InterfaceDefs.h: one
// name with one value, so that a file may include both headers.

// Both convert as much of the source as fits into the destination. On
// return *srcLen holds the bytes consumed and *dstLen the bytes produced; a
// character cut by the end of the source stays unconsumed. Characters the
// target cannot hold, and invalid source bytes, become the substitute byte.
// `state` (may be NULL; start with 0) carries the mode of a JIS source from
// one call to the next, so a text may be converted in pieces; JIS output
// always ends in ASCII mode.
// Answers B_OK, B_BAD_VALUE for null arguments, B_ERROR for an unknown
// conversion.
status_t convert_to_utf8(uint32 srcEncoding, const char* src, int32* srcLen,
                         char* dst, int32* dstLen, int32* state,
                         char substitute = B_SUBSTITUTE);

status_t convert_from_utf8(uint32 dstEncoding, const char* src, int32* srcLen,
                           char* dst, int32* dstLen, int32* state,
                           char substitute = B_SUBSTITUTE);

#endif
