// The image decoders and the PNG encoder behind the translation kit. Every
// decoder reads a complete file held in memory, checks each read against the
// input's length and gives a B_RGB32 bitmap (alpha kept in the fourth byte
// where the file has it, else 255), or NULL with a status.
#ifndef PLATFORM_IMAGE_CODECS_H
#define PLATFORM_IMAGE_CODECS_H

#include <cstddef>
#include <vector>

#include "SupportDefs.h"

class BBitmap;
class BPositionIO;

namespace translation_detail {

// Images above these sizes are refused before any pixel memory is taken.
inline constexpr int64 kMaxImageSide = 32768;
inline constexpr int64 kMaxImagePixels = int64(1) << 27;
// Streams longer than this are not read into memory.
inline constexpr int64 kMaxInputBytes = int64(256) << 20;

// Whether a width and height are within the limits above.
bool SizeAllowed(int64 width, int64 height);

// The format of the bytes, from their signature: B_PNG_FORMAT, B_JPEG_FORMAT,
// B_BMP_FORMAT, B_TRANSLATOR_BITMAP, B_TGA_FORMAT (the only one without a
// signature: a header that makes sense), or 0.
uint32 IdentifyImage(const uint8* data, size_t length);

// Whether the bytes start with a Targa header this decoder can read.
bool TgaHeaderLooksValid(const uint8* data, size_t length);

BBitmap* DecodePng(const uint8* data, size_t length, status_t* status);
BBitmap* DecodeJpeg(const uint8* data, size_t length, status_t* status);
BBitmap* DecodeTga(const uint8* data, size_t length, status_t* status);
BBitmap* DecodeBmp(const uint8* data, size_t length, status_t* status);
BBitmap* DecodeTranslatorBitmap(const uint8* data, size_t length, status_t* status);

// Reads a stream from its position to its end (at most kMaxInputBytes:
// B_NO_MEMORY past that).
status_t ReadStream(BPositionIO* stream, std::vector<uint8>* bytes);

// Decodes whatever IdentifyImage finds.
BBitmap* DecodeImage(const uint8* data, size_t length, status_t* status);

// Writes a B_RGB32, B_RGBA32 or B_CMAP8 bitmap as PNG (RGB for B_RGB32,
// RGB with alpha for the others).
status_t EncodePng(const BBitmap* bitmap, BPositionIO* output);

// Writes such a bitmap as baseline JPEG of that quality (1 to 100).
status_t EncodeJpeg(const BBitmap* bitmap, BPositionIO* output, int32 quality);

// Writes such a bitmap as uncompressed Targa, rows from the top: 24 bits a
// pixel for B_RGB32, 32 with alpha for the others.
status_t EncodeTga(const BBitmap* bitmap, BPositionIO* output);

// Writes such a bitmap as a 24-bit BMP.
status_t EncodeBmp(const BBitmap* bitmap, BPositionIO* output);

// Writes a bitmap in the common bitmap format.
status_t WriteTranslatorBitmap(const BBitmap* bitmap, BPositionIO* output);

}  // namespace translation_detail

#endif
