// Targa (TGA) decoding: uncompressed and run-length encoded images,
// colour-mapped, true-colour (15, 16, 24, 32 bits) and grey, in any of the
// four row and column orders.
#include <cstring>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "private/ImageCodecs.h"

namespace translation_detail {

namespace {

// Decodes a Targa image held in memory into a new B_RGB32 bitmap. DecodeTga reads and checks the
// header, expands the colour map, refuses data too short for the claimed size, and then walks the
// pixels in file order. Its store lambda turns each pixel's running number into a place in the
// bitmap, and Colour converts map entries and direct pixels alike. Throughout, position stays at
// or below length, so the bytes left can be taken as length - position. TgaHeaderLooksValid
// applies the same header checks without decoding.
uint16 Le16(const uint8* p) { return static_cast<uint16>(p[0] | (p[1] << 8)); }

struct TgaHeader {
  uint8 idLength;
  uint8 mapType;
  uint8 imageType;
  uint16 mapFirst;
  uint16 mapLength;
  uint8 mapEntryBits;
  uint16 width;
  uint16 height;
  uint8 pixelBits;
  uint8 descriptor;
};

// The size in the file. sizeof(TgaHeader) would not do: the struct leaves out the image origin and
// may contain padding.
const size_t kHeaderSize = 18;

bool ReadHeader(const uint8* data, size_t length, TgaHeader* header) {
  if (length < kHeaderSize) return false;
  header->idLength = data[0];
  header->mapType = data[1];
  header->imageType = data[2];
  header->mapFirst = Le16(data + 3);
  header->mapLength = Le16(data + 5);
  header->mapEntryBits = data[7];
  // Bytes 8 to 11, the image origin, are skipped.
  header->width = Le16(data + 12);
  header->height = Le16(data + 14);
  header->pixelBits = data[16];
  header->descriptor = data[17];
  return true;
}

// Whether a header describes an image this decoder can read.
bool HeaderMakesSense(const TgaHeader& h) {
  if (h.mapType > 1 || h.width == 0 || h.height == 0) return false;
  if ((h.descriptor & 0xC0) != 0) return false;  // interleaving was never used
  // Types 9, 10 and 11 are the run-length encoded forms of 1, 2 and 3.
  switch (h.imageType) {
    case 1:
    case 9:
      return h.mapType == 1 && h.pixelBits == 8 && h.mapLength > 0 &&
             (h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 ||
              h.mapEntryBits == 32);
    case 2:
    case 10:
      // A true-colour file may still carry a colour map; DecodeTga steps over it.
      return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
    case 3:
    case 11:
      return h.pixelBits == 8;
    default:
      return false;
  }
}

// A colour from `bits` bits of little-endian data, as blue, green, red, alpha.
void Colour(const uint8* p, int bits, bool useAlpha, uint8* out) {
  switch (bits) {
    case 15:
    case 16: {
      uint16 v = Le16(p);
      uint8 r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Repeating the top bits at the bottom spreads 5 bits over the full range: 31 gives 248 | 7
      // = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
      out[0] = static_cast<uint8>((b << 3) | (b >> 2));
      out[1] = static_cast<uint8>((g << 3) | (g >> 2));
      out[2] = static_cast<uint8>((r << 3) | (r >> 2));
      // Only a 16-bit value has an alpha bit, and it counts only when the caller asks for it;
      // otherwise the pixel is opaque.
      out[3] = (bits == 16 && useAlpha) ? ((v & 0x8000) ? 255 : 0) : 255;
      break;
    }
    case 24:
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = 255;
      break;
    case 32:
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = useAlpha ? p[3] : 255;
      break;
    // The 8-bit case: one grey value for all three colours.
    default:
      out[0] = out[1] = out[2] = p[0];
      out[3] = 255;
      break;
  }
}

}  // namespace

bool TgaHeaderLooksValid(const uint8* data, size_t length) {
  TgaHeader header;
  return ReadHeader(data, length, &header) && HeaderMakesSense(header);
}

BBitmap* DecodeTga(const uint8* data, size_t length, status_t* status) {
  *status = B_ILLEGAL_DATA;
  TgaHeader h;
  // The null test must come first, since ReadHeader checks only the length.
  if (data == nullptr || !ReadHeader(data, length, &h) || !HeaderMakesSense(h)) return nullptr;
  if (!SizeAllowed(h.width, h.height)) {
    *status = B_NO_MEMORY;
    return nullptr;
  }
  // The image ID, up to 255 bytes, lies between the header and the colour map.
  size_t position = kHeaderSize + h.idLength;
  bool mapped = h.imageType == 1 || h.imageType == 9;
  bool rle = h.imageType >= 9;
  // The low four bits count the alpha bits; with 0, pixels of 16 or 32 bits are made opaque.
  int alphaBits = h.descriptor & 0x0F;

  // The colour map, expanded to blue, green, red, alpha.
  std::vector<uint8> map;
  if (h.mapType == 1) {
    // Rounded up to whole bytes, so a 15-bit entry takes 2.
    size_t entryBytes = (h.mapEntryBits + 7) / 8;
    size_t mapBytes = entryBytes * h.mapLength;
    // position is tested first, so that the subtraction cannot wrap.
    if (position > length || mapBytes > length - position) return nullptr;
    if (mapped) {
      map.resize(static_cast<size_t>(h.mapLength) * 4);
      for (size_t i = 0; i < h.mapLength; i++)
        Colour(data + position + i * entryBytes, h.mapEntryBits, h.mapEntryBits == 32 || alphaBits > 0,
               &map[i * 4]);
    }
    position += mapBytes;
  }
  if (position > length) return nullptr;

  size_t pixelBytes = (h.pixelBits + 7) / 8;
  size_t pixels = static_cast<size_t>(h.width) * h.height;
  // Refuse inputs far too short for their claimed size before taking memory:
  // a run packet covers at most 128 pixels.
  size_t minimum = rle ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
  // At 640 x 480 in 24 bits, raw data needs 921600 bytes. Encoded data needs at least 2400 packets
  // of 4 bytes, 9600 in all.
  if (minimum > length - position) return nullptr;

  std::unique_ptr<BBitmap> bitmap(
      new BBitmap(BRect(0, 0, h.width - 1.0f, h.height - 1.0f), B_RGB32));
  if (bitmap->InitCheck() != B_OK) {
    *status = bitmap->InitCheck();
    return nullptr;
  }
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  int32 bytesPerRow = bitmap->BytesPerRow();
  bool topDown = (h.descriptor & 0x20) != 0;
  bool rightToLeft = (h.descriptor & 0x10) != 0;
  bool useAlpha = (h.pixelBits == 32 && alphaBits > 0) || (h.pixelBits == 16 && alphaBits > 0);

  // index counts pixels in file order. In a 4 x 3 image stored from the bottom and left to right,
  // index 1 is x 1, y 0 in the file and lands at x 1, y 2.
  auto store = [&](size_t index, const uint8* in) {
    size_t y = index / h.width, x = index % h.width;
    if (!topDown) y = h.height - 1 - y;
    if (rightToLeft) x = h.width - 1 - x;
    uint8* out = bits + y * bytesPerRow + x * 4;
    if (mapped) {
      // Pixel values count from mapFirst: with mapFirst 16, the value 20 takes entry 4 of the map.
      size_t entry = in[0];
      // Indices outside the map are black rather than a read past it.
      if (entry < h.mapFirst || entry - h.mapFirst >= h.mapLength) {
        out[0] = out[1] = out[2] = 0;
        out[3] = 255;
      } else {
        memcpy(out, &map[(entry - h.mapFirst) * 4], 4);
      }
    } else {
      Colour(in, h.pixelBits, useAlpha, out);
    }
  };

  size_t index = 0;
  while (index < pixels) {
    if (!rle) {
      // Needs no length check of its own, as the minimum above covered every raw pixel.
      store(index++, data + position);
      position += pixelBytes;
      continue;
    }
    if (position >= length) return nullptr;
    // The top bit marks a run and the low seven bits hold the count less one: 0x83 is one value
    // for 4 pixels, 0x03 is 4 separate pixels.
    uint8 packet = data[position++];
    size_t count = (packet & 0x7F) + 1;
    // Packets may cross row ends, but one that runs past the last pixel is cut there to stay
    // inside the bitmap.
    if (count > pixels - index) count = pixels - index;
    if (packet & 0x80) {
      if (pixelBytes > length - position) return nullptr;
      for (size_t i = 0; i < count; i++) store(index++, data + position);
      position += pixelBytes;
    } else {
      if (count * pixelBytes > length - position) return nullptr;
      for (size_t i = 0; i < count; i++) {
        store(index++, data + position);
        position += pixelBytes;
      }
    }
  }
  *status = B_OK;
  return bitmap.release();
}

}  // namespace translation_detail
