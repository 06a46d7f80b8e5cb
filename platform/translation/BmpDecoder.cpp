// Windows and OS/2 bitmap (BMP) decoding: 1, 4, 8, 16, 24 and 32 bits per
// pixel, run-length encoded 4 and 8 bits, bit-field masks, bottom-up and
// top-down rows.
#include <cstring>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "private/ImageCodecs.h"

namespace translation_detail {

namespace {

uint16 Le16(const uint8* p) { return static_cast<uint16>(p[0] | (p[1] << 8)); }
uint32 Le32(const uint8* p) {
  return static_cast<uint32>(p[0]) | (static_cast<uint32>(p[1]) << 8) |
         (static_cast<uint32>(p[2]) << 16) | (static_cast<uint32>(p[3]) << 24);
}

enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// A colour channel described by a mask: where it sits and how wide it is.
struct Channel {
  uint32 mask = 0;
  int shift = 0;
  int bits = 0;

  void Set(uint32 m) {
    mask = m;
    shift = 0;
    bits = 0;
    if (m == 0) return;
    while (!(m & 1)) {
      m >>= 1;
      shift++;
    }
    while (m & 1) {
      m >>= 1;
      bits++;
    }
  }

  uint8 Extract(uint32 value, uint8 fallback) const {
    if (bits == 0) return fallback;
    uint32 v = (value & mask) >> shift;
    if (bits >= 8) return static_cast<uint8>(v >> (bits - 8));
    // Spread a narrow channel over the whole byte.
    uint32 result = 0;
    for (int filled = 0; filled < 8; filled += bits) result = (result << bits) | v;
    return static_cast<uint8>(result >> ((8 + bits - 1) / bits * bits - 8));
  }
};

}  // namespace

BBitmap* DecodeBmp(const uint8* data, size_t length, status_t* status) {
  *status = B_ILLEGAL_DATA;
  if (data == nullptr || length < 26 || data[0] != 'B' || data[1] != 'M') return nullptr;
  size_t pixelOffset = Le32(data + 10);
  size_t headerSize = Le32(data + 14);
  if (headerSize < 12 || headerSize > length - 14) return nullptr;
  const uint8* header = data + 14;

  int64 width, height;
  int bitCount;
  uint32 compression = kRgb;
  uint32 colorsUsed = 0;
  size_t paletteEntryBytes = 4;
  if (headerSize == 12) {  // OS/2 core header
    width = Le16(header + 4);
    height = static_cast<int16>(Le16(header + 6));
    bitCount = Le16(header + 10);
    paletteEntryBytes = 3;
  } else {
    if (headerSize < 40) return nullptr;
    width = static_cast<int32>(Le32(header + 4));
    height = static_cast<int32>(Le32(header + 8));
    bitCount = Le16(header + 14);
    compression = Le32(header + 16);
    colorsUsed = Le32(header + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return nullptr;
  if (!SizeAllowed(width, height)) {
    *status = B_NO_MEMORY;
    return nullptr;
  }

  Channel red, green, blue, alpha;
  bool masks = compression == kBitFields || compression == kAlphaBitFields;
  if (masks) {
    if (bitCount != 16 && bitCount != 32) return nullptr;
    // The masks follow a 40-byte header, or sit inside a longer one.
    size_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
    if (headerSize == 40) {
      if (14 + 40 + maskBytes > length) return nullptr;
    } else if (headerSize < 40 + maskBytes) {
      return nullptr;
    }
    red.Set(Le32(header + 40));
    green.Set(Le32(header + 44));
    blue.Set(Le32(header + 48));
    if (compression == kAlphaBitFields || headerSize >= 56) alpha.Set(Le32(header + 52));
  } else if (compression == kRgb && bitCount == 16) {
    red.Set(0x7C00);
    green.Set(0x03E0);
    blue.Set(0x001F);
  } else if (compression == kRgb && bitCount == 32) {
    red.Set(0x00FF0000);
    green.Set(0x0000FF00);
    blue.Set(0x000000FF);
  } else if (compression == kRle8) {
    if (bitCount != 8) return nullptr;
  } else if (compression == kRle4) {
    if (bitCount != 4) return nullptr;
  } else if (compression != kRgb) {
    return nullptr;
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return nullptr;

  // The palette, as blue, green, red, alpha.
  std::vector<uint8> palette;
  if (bitCount <= 8) {
    size_t entries = colorsUsed == 0 || colorsUsed > (1u << bitCount) ? (1u << bitCount) : colorsUsed;
    size_t start = 14 + headerSize + (headerSize == 40 && masks ? 12 : 0);
    size_t available = start < length ? (length - start) / paletteEntryBytes : 0;
    if (available < entries) entries = available;
    if (entries == 0) return nullptr;
    palette.resize(entries * 4);
    for (size_t i = 0; i < entries; i++) {
      const uint8* p = data + start + i * paletteEntryBytes;
      palette[i * 4 + 0] = p[0];
      palette[i * 4 + 1] = p[1];
      palette[i * 4 + 2] = p[2];
      palette[i * 4 + 3] = 255;
    }
  }
  if (pixelOffset >= length) return nullptr;

  bool rle = compression == kRle8 || compression == kRle4;
  size_t rowBytes = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  if (!rle && rowBytes * static_cast<size_t>(height) > length - pixelOffset) {
    // Many writers pad the last row short; allow that much and no more.
    size_t needed = rowBytes * static_cast<size_t>(height - 1) +
                    (static_cast<size_t>(width) * bitCount + 7) / 8;
    if (needed > length - pixelOffset) return nullptr;
  }
  // An encoded run of 255 pixels takes two bytes, so any encoder's picture
  // holds at least a byte per 256 pixels. A file claiming far more pixels
  // than its runs could describe would cost a huge bitmap for nothing.
  if (rle && static_cast<size_t>(width) * static_cast<size_t>(height) / 256 > length - pixelOffset)
    return nullptr;

  std::unique_ptr<BBitmap> bitmap(
      new BBitmap(BRect(0, 0, width - 1.0f, height - 1.0f), B_RGB32));
  if (bitmap->InitCheck() != B_OK) {
    *status = bitmap->InitCheck();
    return nullptr;
  }
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  int32 bytesPerRow = bitmap->BytesPerRow();
  size_t paletteEntries = palette.size() / 4;
  auto target = [&](int64 x, int64 y) {
    int64 row = topDown ? y : height - 1 - y;
    return bits + row * bytesPerRow + x * 4;
  };
  auto putIndex = [&](int64 x, int64 y, size_t index) {
    uint8* out = target(x, y);
    if (index < paletteEntries) {
      memcpy(out, &palette[index * 4], 4);
    } else {
      out[0] = out[1] = out[2] = 0;
      out[3] = 255;
    }
  };

  if (rle) {
    // Pixels the runs skip stay black, as the format says of skipped areas.
    // A short file may claim a large picture, so the rows are filled by
    // copying one black row rather than pixel by pixel.
    static const uint8 kBlack[4] = {0, 0, 0, 255};
    for (int64 x = 0; x < width; x++) memcpy(bits + x * 4, kBlack, 4);
    for (int64 y = 1; y < height; y++) memcpy(bits + y * bytesPerRow, bits, width * 4);
    const uint8* p = data + pixelOffset;
    const uint8* end = data + length;
    int64 x = 0, y = 0;
    bool four = compression == kRle4;
    while (p + 2 <= end && y < height) {
      uint8 count = p[0], value = p[1];
      p += 2;
      if (count > 0) {
        for (int i = 0; i < count && x < width; i++, x++) {
          size_t index = four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
          putIndex(x, y, index);
        }
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        y++;
      } else if (value == 1) {  // end of bitmap
        break;
      } else if (value == 2) {  // delta
        if (p + 2 > end) break;
        x += p[0];
        y += p[1];
        p += 2;
      } else {  // a literal run of `value` pixels, padded to 16 bits
        size_t bytes = four ? (value + 1) / 2 : value;
        if (bytes > static_cast<size_t>(end - p)) break;
        for (int i = 0; i < value; i++) {
          size_t index = four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i];
          if (x < width) putIndex(x, y, index);
          x++;
        }
        p += (bytes + 1) & ~size_t(1);
        if (p > end) p = end;
      }
    }
    *status = B_OK;
    return bitmap.release();
  }

  for (int64 y = 0; y < height; y++) {
    size_t rowStart = pixelOffset + static_cast<size_t>(y) * rowBytes;
    const uint8* row = data + rowStart;
    size_t available = length - rowStart;  // rowStart < length by the checks above
    for (int64 x = 0; x < width; x++) {
      uint8* out = target(x, y);
      size_t bitOffset = static_cast<size_t>(x) * bitCount;
      if ((bitOffset + bitCount + 7) / 8 > available) break;
      switch (bitCount) {
        case 1:
          putIndex(x, y, (row[bitOffset / 8] >> (7 - bitOffset % 8)) & 1);
          break;
        case 4:
          putIndex(x, y, (row[bitOffset / 8] >> (bitOffset % 8 == 0 ? 4 : 0)) & 0x0F);
          break;
        case 8:
          putIndex(x, y, row[x]);
          break;
        case 24:
          out[0] = row[x * 3];
          out[1] = row[x * 3 + 1];
          out[2] = row[x * 3 + 2];
          out[3] = 255;
          break;
        case 16:
        case 32: {
          uint32 v = bitCount == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
          out[0] = blue.Extract(v, 0);
          out[1] = green.Extract(v, 0);
          out[2] = red.Extract(v, 0);
          out[3] = alpha.Extract(v, 255);
          break;
        }
      }
    }
  }
  *status = B_OK;
  return bitmap.release();
}

}  // namespace translation_detail
