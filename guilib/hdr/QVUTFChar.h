// QVUTFChar: one UTF-8 character of the text gadgets, packed into 32 bits
// (byte k of the sequence in bits 8k to 8k+7), with the escapement the font
// gave it, cached so that positions are found without measuring again.
#ifndef QVUTFCHAR_H
#define QVUTFCHAR_H

#include "SupportDefs.h"

struct QVUTFChar {
  uint32 bytes = 0;
  // Escapement in ems; -1 until measured.
  float width = -1.0f;

  QVUTFChar() = default;
  QVUTFChar(uint32 packed, float escapement = -1.0f) : bytes(packed), width(escapement) {}

  // Characters compare by their bytes alone.
  bool operator==(const QVUTFChar& other) const { return bytes == other.bytes; }
  bool operator!=(const QVUTFChar& other) const { return bytes != other.bytes; }

  // Bytes of the character: the length its lead byte announces, less any
  // bytes a cut sequence did not bring (they are stored as zero).
  int32 ByteLength() const;
  // Writes the character's bytes to `out` (room for 4); answers how many.
  int32 CopyBytes(char* out) const;

  // The length a lead byte announces: 1 for 0x00-0xBF, 2 for 0xC0-0xDF,
  // 3 for 0xE0-0xEF, 4 for 0xF0-0xFF.
  static int32 LeadLength(uint8 lead)
  {
    return int32((0xE5000000u >> ((lead >> 3) & 0x1E)) & 3) + 1;
  }
  // Packs the character at `text`, reading no more than `available` bytes
  // (at least 1), and answers the bytes it took: a sequence cut by the end
  // of the text is taken as far as it goes and never read past.
  static int32 Read(const char* text, int32 available, QVUTFChar* out);
};

#endif
