// Type codes of the translation kit: the common bitmap format that every
// image translator reads and writes, and the image file formats it knows.
#ifndef PLATFORM_TRANSLATOR_FORMATS_H
#define PLATFORM_TRANSLATOR_FORMATS_H

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

enum {
  B_TRANSLATOR_BITMAP = 0x62697473,  // 'bits'
  B_PNG_FORMAT = 0x504E4720,         // 'PNG '
  B_JPEG_FORMAT = 0x4A504547,        // 'JPEG'
  B_TGA_FORMAT = 0x54474120,         // 'TGA '
  B_BMP_FORMAT = 0x424D5020          // 'BMP '
};

// Translator groups.
enum {
  B_TRANSLATOR_ANY_TYPE = 0
};

// The header of the common bitmap format: these fields, each stored
// big-endian (the rectangle as four 32-bit floats), then dataSize bytes of
// pixels in rows of rowBytes bytes.
struct TranslatorBitmap {
  uint32 magic;  // B_TRANSLATOR_BITMAP
  BRect bounds;
  uint32 rowBytes;
  color_space colors;
  uint32 dataSize;
};

// Size of the stored header.
inline constexpr size_t kTranslatorBitmapHeaderSize = 32;

#endif
