// Type codes of typed data (message fields, attributes, clipboard data):
// four-character codes whose first character is the most significant byte.
#ifndef PLATFORM_TYPE_CONSTANTS_H
#define PLATFORM_TYPE_CONSTANTS_H

#include "SupportDefs.h"

namespace platform_detail {
// The code of four characters, 'LONG' style, spelled without a multi-character
// literal (which compilers warn about).
constexpr type_code FourCharCode(const char (&code)[5])
{
  // The parameter accepts only an array of five chars, so a literal must have four characters plus
  // its terminator, which is not used. Each char goes through uint8 first, since a negative char
  // would otherwise spread its sign over the higher bytes, and is widened before the shift so that
  // 24 places fit in unsigned arithmetic. "LONG" is 0x4C, 0x4F, 0x4E, 0x47 and gives 0x4C4F4E47.
  return (static_cast<type_code>(static_cast<uint8>(code[0])) << 24) |
         (static_cast<type_code>(static_cast<uint8>(code[1])) << 16) |
         (static_cast<type_code>(static_cast<uint8>(code[2])) << 8) |
         static_cast<type_code>(static_cast<uint8>(code[3]));
}
}  // namespace platform_detail

// The fixed underlying type keeps the codes unsigned and 32 bits wide. They are compile-time
// constants, so they can serve as case labels, where two equal spellings would clash.
enum : type_code {
  // An ordinary code, 0x414E5954, not zero and not a bit mask: comparing it with another code for
  // equality does not match.
  B_ANY_TYPE = platform_detail::FourCharCode("ANYT"),
  B_ASCII_TYPE = platform_detail::FourCharCode("TEXT"),
  B_BOOL_TYPE = platform_detail::FourCharCode("BOOL"),
  B_CHAR_TYPE = platform_detail::FourCharCode("CHAR"),
  B_COLOR_8_BIT_TYPE = platform_detail::FourCharCode("CLRB"),
  B_DOUBLE_TYPE = platform_detail::FourCharCode("DBLE"),
  B_FLOAT_TYPE = platform_detail::FourCharCode("FLOT"),
  B_GRAYSCALE_8_BIT_TYPE = platform_detail::FourCharCode("GRYB"),
  // The integer spellings do not follow the constants' names: 8, 16, 32 and 64 bits are BYTE,
  // SHRT, LONG and LLNG, so LONG means 32 bits whatever the width of the compiler's long.
  B_INT8_TYPE = platform_detail::FourCharCode("BYTE"),
  B_INT16_TYPE = platform_detail::FourCharCode("SHRT"),
  B_INT32_TYPE = platform_detail::FourCharCode("LONG"),
  B_INT64_TYPE = platform_detail::FourCharCode("LLNG"),
  B_LARGE_ICON_TYPE = platform_detail::FourCharCode("ICON"),
  B_MESSAGE_TYPE = platform_detail::FourCharCode("MSGG"),
  B_MESSENGER_TYPE = platform_detail::FourCharCode("MSNG"),
  B_MIME_TYPE = platform_detail::FourCharCode("MIME"),
  // Differs from B_MIME_TYPE in the last byte alone, 0x53 against 0x45.
  B_MIME_STRING_TYPE = platform_detail::FourCharCode("MIMS"),
  B_MINI_ICON_TYPE = platform_detail::FourCharCode("MICN"),
  B_MONOCHROME_1_BIT_TYPE = platform_detail::FourCharCode("MNOB"),
  B_OBJECT_TYPE = platform_detail::FourCharCode("OPTR"),
  B_OFF_T_TYPE = platform_detail::FourCharCode("OFFT"),
  B_PATTERN_TYPE = platform_detail::FourCharCode("PATN"),
  B_POINTER_TYPE = platform_detail::FourCharCode("PNTR"),
  B_POINT_TYPE = platform_detail::FourCharCode("BPNT"),
  B_RAW_TYPE = platform_detail::FourCharCode("RAWT"),
  B_RECT_TYPE = platform_detail::FourCharCode("RECT"),
  B_REF_TYPE = platform_detail::FourCharCode("RREF"),
  B_RGB_32_BIT_TYPE = platform_detail::FourCharCode("RGBB"),
  B_RGB_COLOR_TYPE = platform_detail::FourCharCode("RGBC"),
  B_SIZE_T_TYPE = platform_detail::FourCharCode("SIZT"),
  B_SSIZE_T_TYPE = platform_detail::FourCharCode("SSZT"),
  B_STRING_TYPE = platform_detail::FourCharCode("CSTR"),
  B_TIME_TYPE = platform_detail::FourCharCode("TIME"),
  B_UINT8_TYPE = platform_detail::FourCharCode("UBYT"),
  B_UINT16_TYPE = platform_detail::FourCharCode("USHT"),
  B_UINT32_TYPE = platform_detail::FourCharCode("ULNG"),
  B_UINT64_TYPE = platform_detail::FourCharCode("ULLG"),
  B_VECTOR_ICON_TYPE = platform_detail::FourCharCode("VICN")
};

#endif
