// Format detection, the common bitmap format, and dispatch to the decoders.
#include "private/ImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "DataIO.h"
#include "TranslatorFormats.h"

namespace translation_detail {

namespace {

// Recognises image data by its leading bytes, passes it to the matching decoder, and reads and
// writes the common bitmap format, whose header is eight big-endian 32-bit fields ahead of the
// pixel rows. DecodeImage relies on IdentifyImage for the choice; ReadStream gathers a stream into
// the kind of byte buffer the decoders take. DecodeTranslatorBitmap and WriteTranslatorBitmap must
// agree on each field offset. On failure a decoder here returns null and leaves the reason in
// *status; on success the caller owns the bitmap.
uint32 Be32(const uint8* p) {
  return (static_cast<uint32>(p[0]) << 24) | (static_cast<uint32>(p[1]) << 16) |
         (static_cast<uint32>(p[2]) << 8) | p[3];
}

float BeFloat(const uint8* p) {
  uint32 bits = Be32(p);
  float value;
  // Copying the bits avoids the aliasing trouble of a pointer cast; 0x3F800000 gives 1.0.
  memcpy(&value, &bits, sizeof(value));
  return value;
}

void PutBe32(uint8* p, uint32 value) {
  p[0] = static_cast<uint8>(value >> 24);
  p[1] = static_cast<uint8>(value >> 16);
  p[2] = static_cast<uint8>(value >> 8);
  p[3] = static_cast<uint8>(value);
}

void PutBeFloat(uint8* p, float value) {
  uint32 bits;
  memcpy(&bits, &value, sizeof(bits));
  PutBe32(p, bits);
}

// Takes the colour space as stored, so that a number naming no colour space
// is refused before it is ever held as one.
int32 BytesPerPixel(uint32 space) {
  switch (space) {
    case B_RGB32:
    case B_RGBA32: return 4;
    case B_CMAP8: return 1;
    // Zero marks a colour space not handled here, which the decoder reports as B_NO_TRANSLATOR.
    default: return 0;
  }
}

}  // namespace

bool SizeAllowed(int64 width, int64 height) {
  // Both sides are bounded before they are multiplied, so the product is formed only from values
  // up to kMaxImageSide.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

uint32 IdentifyImage(const uint8* data, size_t length) {
  if (data == nullptr) return 0;
  static const uint8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (length >= 8 && memcmp(data, kPng, 8) == 0) return B_PNG_FORMAT;
  if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return B_JPEG_FORMAT;
  if (length >= 2 && data[0] == 'B' && data[1] == 'M') return B_BMP_FORMAT;
  if (length >= 4 && Be32(data) == B_TRANSLATOR_BITMAP) return B_TRANSLATOR_BITMAP;
  // Tried last: TGA has no signature at its start, so its header can only be judged by
  // plausibility, and the firm signatures must win.
  if (TgaHeaderLooksValid(data, length)) return B_TGA_FORMAT;
  return 0;
}

BBitmap* DecodeTranslatorBitmap(const uint8* data, size_t length, status_t* status) {
  *status = B_ILLEGAL_DATA;
  if (data == nullptr || length < kTranslatorBitmapHeaderSize || Be32(data) != B_TRANSLATOR_BITMAP)
    return nullptr;
  BRect bounds(BeFloat(data + 4), BeFloat(data + 8), BeFloat(data + 12), BeFloat(data + 16));
  uint32 rowBytes = Be32(data + 20);
  uint32 storedSpace = Be32(data + 24);
  uint32 dataSize = Be32(data + 28);
  int32 bpp = BytesPerPixel(storedSpace);
  if (bpp == 0) {
    *status = B_NO_TRANSLATOR;
    return nullptr;
  }
  color_space space = static_cast<color_space>(storedSpace);
  // NaN and infinity have to go first, since the size comparisons and integer casts below need
  // finite numbers.
  if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
      !std::isfinite(bounds.bottom) || !bounds.IsValid())
    return nullptr;
  // Bounds are inclusive: left 0 and right 9 give a Width() of 9 but 10 pixels.
  double width = std::floor(bounds.Width()) + 1, height = std::floor(bounds.Height()) + 1;
  // The doubles are compared with the limit before the casts, because casting one too large for
  // int64 is undefined.
  if (width > kMaxImageSide || height > kMaxImageSide ||
      !SizeAllowed(static_cast<int64>(width), static_cast<int64>(height))) {
    *status = B_NO_MEMORY;
    return nullptr;
  }
  int64 w = static_cast<int64>(width), h = static_cast<int64>(height);
  // A row must hold its pixels, the rows must fit in dataSize, and dataSize in the bytes after the
  // header; together these keep the copy below inside data. For 10 by 4 pixels in B_RGB32,
  // rowBytes must be at least 40, and dataSize at least 160 with such rows.
  if (rowBytes < w * bpp || static_cast<uint64>(rowBytes) * h > dataSize ||
      dataSize > length - kTranslatorBitmapHeaderSize)
    return nullptr;
  // The new bitmap starts at 0,0 whatever origin was stored; only the size is kept.
  std::unique_ptr<BBitmap> bitmap(new BBitmap(BRect(0, 0, w - 1.0f, h - 1.0f), space));
  if (bitmap->InitCheck() != B_OK) {
    *status = bitmap->InitCheck();
    return nullptr;
  }
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  // Copied row by row because the stored row length may differ from the bitmap's own; padding is
  // left behind.
  for (int64 y = 0; y < h; y++)
    memcpy(bits + y * bitmap->BytesPerRow(), data + kTranslatorBitmapHeaderSize + y * rowBytes,
           static_cast<size_t>(w * bpp));
  *status = B_OK;
  return bitmap.release();
}

status_t WriteTranslatorBitmap(const BBitmap* bitmap, BPositionIO* output) {
  if (bitmap == nullptr || output == nullptr || bitmap->InitCheck() != B_OK) return B_BAD_VALUE;
  uint8 header[kTranslatorBitmapHeaderSize];
  BRect bounds = bitmap->Bounds();
  PutBe32(header, B_TRANSLATOR_BITMAP);
  PutBeFloat(header + 4, bounds.left);
  PutBeFloat(header + 8, bounds.top);
  PutBeFloat(header + 12, bounds.right);
  PutBeFloat(header + 16, bounds.bottom);
  // The pixels go out in one block with their row padding, so the header must give the bitmap's
  // real row length.
  PutBe32(header + 20, static_cast<uint32>(bitmap->BytesPerRow()));
  PutBe32(header + 24, static_cast<uint32>(bitmap->ColorSpace()));
  PutBe32(header + 28, static_cast<uint32>(bitmap->BitsLength()));
  ssize_t written = output->Write(header, sizeof(header));
  // A negative count is an error code and is passed on; a short write becomes B_IO_ERROR.
  if (written != static_cast<ssize_t>(sizeof(header))) return written < 0 ? static_cast<status_t>(written) : static_cast<status_t>(B_IO_ERROR);
  written = output->Write(bitmap->Bits(), bitmap->BitsLength());
  if (written != bitmap->BitsLength()) return written < 0 ? static_cast<status_t>(written) : static_cast<status_t>(B_IO_ERROR);
  return B_OK;
}

status_t ReadStream(BPositionIO* stream, std::vector<uint8>* bytes) {
  if (stream == nullptr || bytes == nullptr) return B_BAD_VALUE;
  bytes->clear();
  // A stream that knows its length is read into room made once: growing
  // the buffer chunk by chunk copied a large picture's bytes many times.
  const off_t here = stream->Position();
  // A negative position skips the size estimate, and the reading below works without it.
  if (here >= 0) {
    const off_t end = stream->Seek(0, SEEK_END);
    // Reading starts where the caller left the stream, not at its beginning, so the position must
    // be put back.
    stream->Seek(here, SEEK_SET);
    if (end > here)
      bytes->reserve(static_cast<size_t>(std::min<off_t>(end - here, kMaxInputBytes)) + 1);
  }
  const size_t kChunk = 64 * 1024;
  for (;;) {
    size_t used = bytes->size();
    // A stream of exactly kMaxInputBytes is accepted; only a successful read of one more byte
    // refuses it.
    if (used >= static_cast<size_t>(kMaxInputBytes)) {
      // One more byte means the stream is longer than allowed.
      uint8 probe;
      ssize_t more = stream->Read(&probe, 1);
      if (more > 0) {
        bytes->clear();
        return B_NO_MEMORY;
      }
      return more < 0 ? static_cast<status_t>(more) : B_OK;
    }
    size_t want = std::min(kChunk, static_cast<size_t>(kMaxInputBytes) - used);
    // The buffer grows by a full chunk to read into and is then cut to what arrived: 100 bytes got
    // leave used + 100.
    bytes->resize(used + want);
    ssize_t got = stream->Read(bytes->data() + used, want);
    if (got < 0) {
      bytes->clear();
      return static_cast<status_t>(got);
    }
    bytes->resize(used + static_cast<size_t>(got));
    // Only a read of zero bytes ends the stream; a short read just leads to another round.
    if (got == 0) return B_OK;
  }
}

BBitmap* DecodeImage(const uint8* data, size_t length, status_t* status) {
  switch (IdentifyImage(data, length)) {
    case B_PNG_FORMAT: return DecodePng(data, length, status);
    case B_JPEG_FORMAT: return DecodeJpeg(data, length, status);
    case B_BMP_FORMAT: return DecodeBmp(data, length, status);
    case B_TRANSLATOR_BITMAP: return DecodeTranslatorBitmap(data, length, status);
    case B_TGA_FORMAT: return DecodeTga(data, length, status);
    // Null data also ends here, since IdentifyImage answers 0 for it.
    default:
      *status = B_NO_TRANSLATOR;
      return nullptr;
  }
}

}  // namespace translation_detail
