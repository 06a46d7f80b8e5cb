// BBitmap storage and colour-space conversion, and the system palette.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "SystemPalette.h"

namespace {

// Checks how BBitmap sizes, clears, fills, converts, copies and locks its pixels, and the palette
// that its 8-bit form indexes. Pixel() finds a pixel's bytes and Same() compares whole colours,
// alpha included. 32-bit pixels lie in memory as blue, green, red, alpha, so tests swap bytes 0
// and 2 when they build an rgb_color. 8-bit results are mostly compared as colours through
// ColorForIndex, because different indices may hold the same colour; only landmarks such as 0, 63
// and 255 are compared as indices.
bool Same(rgb_color a, rgb_color b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Steps by BytesPerRow() and not by the width, so row padding is skipped: in a 3 pixel wide
// B_CMAP8 bitmap with 4-byte rows, pixel (1, 1) is byte 1 * 4 + 1 = 5. It fits only spaces of 1 or
// 4 bytes a pixel and does not check x and y.
const uint8* Pixel(const BBitmap& bitmap, int x, int y) {
  int bpp = bitmap.ColorSpace() == B_CMAP8 ? 1 : 4;
  return static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * bpp;
}

TEST(BitmapTest, LayoutOfEachColourSpace) {
  // Bounds include both edges, so (0, 0, 9, 4) is 10 by 5 pixels: 10 * 4 = 40 bytes a row and 200
  // in all in 32 bits, or 10 padded to 12 and 60 in all in 8 bits.
  struct Case {
    BRect bounds;
    color_space space;
    int32 bytesPerRow;
    int32 length;
  } cases[] = {
      {BRect(0, 0, 9, 4), B_RGB32, 40, 200},
      {BRect(0, 0, 9, 4), B_RGBA32, 40, 200},
      {BRect(0, 0, 9, 4), B_CMAP8, 12, 60},  // rows padded to 4 bytes
      {BRect(0, 0, 15, 15), B_CMAP8, 16, 256},
      {BRect(10, 20, 29, 39), B_RGB32, 80, 1600},
      {BRect(0, 0, 0, 0), B_RGB32, 4, 4},
  };
  for (const Case& c : cases) {
    BBitmap bitmap(c.bounds, c.space);
    ASSERT_EQ(B_OK, bitmap.InitCheck());
    EXPECT_TRUE(bitmap.IsValid());
    EXPECT_EQ(c.space, bitmap.ColorSpace());
    EXPECT_EQ(c.bytesPerRow, bitmap.BytesPerRow());
    EXPECT_EQ(c.length, bitmap.BitsLength());
    // Only the size is kept: (10, 20, 29, 39) becomes (0, 0, 19, 19).
    BRect expected(0, 0, c.bounds.Width(), c.bounds.Height());
    EXPECT_TRUE(bitmap.Bounds() == expected) << "bounds start at the origin";
    std::vector<uint8> zero(c.length, 0);
    EXPECT_EQ(0, memcmp(zero.data(), bitmap.Bits(), c.length));
  }

  BBitmap white(BRect(0, 0, 2, 2), B_BITMAP_CLEAR_TO_WHITE, B_CMAP8);
  // White is palette index 63 in 8 bits, but a byte of 0xff in 32 bits.
  EXPECT_EQ(63, *Pixel(white, 2, 2));
  BBitmap white32(BRect(0, 0, 2, 2), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
  EXPECT_EQ(0xff, Pixel(white32, 1, 1)[0]);

  // The pixels need only 16 bytes a row, but a larger row length that is asked for is kept.
  BBitmap padded(BRect(0, 0, 3, 3), 0, B_RGB32, 32);
  EXPECT_EQ(32, padded.BytesPerRow());
}

TEST(BitmapTest, RefusesWhatItCannotHold) {
  // Bounds or spaces that make no sense give B_BAD_VALUE, while sound bounds that are too large
  // give B_NO_MEMORY: a million by a million pixels of 4 bytes would take 4e12 bytes, far more
  // than an int32 length can hold.
  struct Case {
    BRect bounds;
    color_space space;
    status_t status;
  } cases[] = {
      {BRect(), B_RGB32, B_BAD_VALUE},
      {BRect(0, 0, -5, 10), B_RGB32, B_BAD_VALUE},
      {BRect(0, 0, 9, 9), B_RGB16, B_BAD_VALUE},
      {BRect(0, 0, 9, 9), B_NO_COLOR_SPACE, B_BAD_VALUE},
      {BRect(0, 0, NAN, 9), B_RGB32, B_BAD_VALUE},
      {BRect(0, 0, INFINITY, 9), B_RGB32, B_BAD_VALUE},
      {BRect(0, 0, 999999, 999999), B_RGB32, B_NO_MEMORY},
      {BRect(0, 0, 3e9f, 0), B_CMAP8, B_NO_MEMORY},
  };
  for (const Case& c : cases) {
    BBitmap bitmap(c.bounds, c.space);
    EXPECT_EQ(c.status, bitmap.InitCheck());
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_EQ(nullptr, bitmap.Bits());
    EXPECT_EQ(0, bitmap.BitsLength());
    uint8 data[16] = {};
    bitmap.SetBits(data, sizeof(data), 0, B_CMAP8);  // harmless
  }
  // Ten pixels of 4 bytes need 40 bytes a row, so 20 are refused.
  BBitmap narrow(BRect(0, 0, 9, 0), 0, B_RGB32, 20);
  EXPECT_EQ(B_BAD_VALUE, narrow.InitCheck()) << "rows shorter than the pixels";
}

TEST(BitmapTest, SystemPaletteLandmarks) {
  const color_map* map = system_colors();
  ASSERT_EQ(SystemPalette::Map(), map);
  EXPECT_TRUE(Same(rgb_color{0, 0, 0, 255}, map->color_list[0]));
  EXPECT_TRUE(Same(rgb_color{255, 255, 255, 255}, map->color_list[63]));
  EXPECT_TRUE(Same(B_TRANSPARENT_32_BIT, map->color_list[B_TRANSPARENT_8_BIT]));
  EXPECT_EQ(255, B_TRANSPARENT_8_BIT);

  EXPECT_EQ(0, SystemPalette::IndexForColor(0, 0, 0));
  EXPECT_EQ(63, SystemPalette::IndexForColor(255, 255, 255));
  // With an alpha of 0 the colour does not matter, and the answer is the transparent index.
  EXPECT_EQ(255, SystemPalette::IndexForColor(10, 200, 30, 0));
  EXPECT_EQ(255, SystemPalette::IndexForColor(B_TRANSPARENT_32_BIT));
  // The map is indexed by 5 bits each of red, green and blue, so 0x7fff is white and 0 is black.
  EXPECT_EQ(63, map->index_map[0x7fff]);
  EXPECT_EQ(0, map->index_map[0]);
  EXPECT_EQ(63, map->inversion_map[0]);
  EXPECT_EQ(0, map->inversion_map[63]);

  // Every palette colour maps to an index of that very colour; other colours
  // to a near one.
  for (int i = 0; i < 255; i++) {
    // The loop stops before 255, the transparent entry, whose alpha is not 255.
    rgb_color c = map->color_list[i];
    EXPECT_EQ(255, c.alpha) << i;
    EXPECT_TRUE(Same(c, SystemPalette::ColorForIndex(SystemPalette::IndexForColor(c)))) << i;
  }
  rgb_color nearRed = SystemPalette::ColorForIndex(SystemPalette::IndexForColor(250, 5, 3));
  EXPECT_GT(nearRed.red, 200);
  EXPECT_LT(nearRed.green, 40);
  EXPECT_LT(nearRed.blue, 40);
}

TEST(BitmapTest, PaletteRoundTripThroughThirtyTwoBits) {
  // 16 by 16 pixels give each of the 256 indices one pixel, at y * 16 + x. Rows of 16 bytes need
  // no padding, so the data can be set and compared in one piece.
  BBitmap indexed(BRect(0, 0, 15, 15), B_CMAP8);
  std::vector<uint8> all(256);
  for (int i = 0; i < 256; i++) all[i] = static_cast<uint8>(i);
  indexed.SetBits(all.data(), 256, 0, B_CMAP8);
  EXPECT_EQ(0, memcmp(all.data(), indexed.Bits(), 256));

  for (color_space space : {B_RGB32, B_RGBA32}) {
    BBitmap wide(BRect(0, 0, 15, 15), space);
    ASSERT_EQ(B_OK, wide.ImportBits(&indexed));
    const uint8* white = Pixel(wide, 15, 3);  // index 63
    EXPECT_EQ(255, white[0]);
    EXPECT_EQ(255, white[3]);
    const uint8* transparent = Pixel(wide, 15, 15);  // index 255
    EXPECT_EQ(B_TRANSPARENT_32_BIT.blue, transparent[0]);
    EXPECT_EQ(B_TRANSPARENT_32_BIT.green, transparent[1]);
    EXPECT_EQ(B_TRANSPARENT_32_BIT.red, transparent[2]);
    EXPECT_EQ(0, transparent[3]);

    BBitmap back(BRect(0, 0, 15, 15), B_CMAP8);
    ASSERT_EQ(B_OK, back.ImportBits(&wide));
    const uint8* indices = static_cast<const uint8*>(back.Bits());
    for (int i = 0; i < 256; i++) {
      EXPECT_TRUE(Same(SystemPalette::ColorForIndex(static_cast<uint8>(i)),
                       SystemPalette::ColorForIndex(indices[i])))
          << i;
    }
    // Matching colours are not enough for black, white and transparent: they must come back as
    // these very indices.
    EXPECT_EQ(0, indices[0]);
    EXPECT_EQ(63, indices[63]);
    EXPECT_EQ(255, indices[255]);
  }
}

TEST(BitmapTest, SetBitsReadsRGB32DataAsPackedRGB) {
  // Programs hand 8-bit bitmaps rows of 3-byte red, green, blue pixels
  // marked B_RGB32, one row at a time at the row's offset.
  BBitmap indexed(BRect(0, 0, 2, 1), B_CMAP8);
  // Row 0 is black, white, red; row 1 is blue, the transparent colour, green. The middle pixel of
  // row 1 must give index 255 and not a near grey, although packed data carries no alpha.
  const uint8 row0[] = {0, 0, 0, 255, 255, 255, 255, 0, 0};
  const uint8 row1[] = {0, 0, 255, 0x77, 0x74, 0x77, 0, 255, 0};
  indexed.SetBits(row0, sizeof(row0), 0, B_RGB32);
  // The offset counts bytes in the bitmap, not in the data: the second row starts at byte 4,
  // although a row of data has 9 bytes.
  indexed.SetBits(row1, sizeof(row1), indexed.BytesPerRow(), B_RGB32);
  EXPECT_EQ(0, *Pixel(indexed, 0, 0));
  EXPECT_EQ(63, *Pixel(indexed, 1, 0));
  EXPECT_TRUE(Same(rgb_color{255, 0, 0, 255}, SystemPalette::ColorForIndex(*Pixel(indexed, 2, 0))));
  EXPECT_TRUE(Same(rgb_color{0, 0, 255, 255}, SystemPalette::ColorForIndex(*Pixel(indexed, 0, 1))));
  EXPECT_EQ(B_TRANSPARENT_8_BIT, *Pixel(indexed, 1, 1));
  EXPECT_TRUE(Same(rgb_color{0, 255, 0, 255}, SystemPalette::ColorForIndex(*Pixel(indexed, 2, 1))));

  BBitmap wide(BRect(0, 0, 2, 0), B_RGB32);
  wide.SetBits(row0, sizeof(row0), 0, B_RGB32);
  // A 32-bit bitmap reads the same packed data: red 255, 0, 0 is stored as 0, 0, 255 with an alpha
  // of 255 added.
  const uint8 expected[] = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255};
  EXPECT_EQ(0, memcmp(expected, wide.Bits(), sizeof(expected)));
}

TEST(BitmapTest, SetBitsConvertsOtherSpaces) {
  struct Case {
    color_space source;
    std::vector<uint8> data;
    // The expected pixel as red, green, blue, alpha. B_RGB24 data starts with blue, so 10, 20, 30
    // gives {30, 20, 10, 255}, while the _BIG form keeps the order.
    rgb_color first;
  } cases[] = {
      {B_RGB24, {10, 20, 30}, {30, 20, 10, 255}},
      {B_RGB24_BIG, {10, 20, 30}, {10, 20, 30, 255}},
      {B_RGBA32, {10, 20, 30, 40}, {30, 20, 10, 40}},
      {B_RGBA32_BIG, {40, 10, 20, 30}, {10, 20, 30, 40}},
      {B_CMAP8, {63}, {255, 255, 255, 255}},
      {B_GRAY8, {77}, {77, 77, 77, 255}},
  };
  for (const Case& c : cases) {
    BBitmap bitmap(BRect(0, 0, 1, 1), B_RGBA32);
    // Offset 4 skips one 32-bit pixel, so the single pixel of data lands at (1, 0) and (0, 0) must
    // stay zero.
    bitmap.SetBits(c.data.data(), static_cast<int32>(c.data.size()), 4, c.source);
    const uint8* p = Pixel(bitmap, 1, 0);
    EXPECT_TRUE(Same(c.first, rgb_color{p[2], p[1], p[0], p[3]})) << c.source;
    EXPECT_EQ(0, Pixel(bitmap, 0, 0)[3]) << "bytes before the offset stay";
  }

  // Half-transparent pixels become the transparent index in 8 bits.
  BBitmap indexed(BRect(0, 0, 1, 0), B_CMAP8);
  // Both pixels are white and differ only in alpha: 20 gives the transparent index, 200 gives
  // white.
  const uint8 rgba[] = {255, 255, 255, 20, 255, 255, 255, 200};
  indexed.SetBits(rgba, sizeof(rgba), 0, B_RGBA32);
  EXPECT_EQ(255, *Pixel(indexed, 0, 0));
  EXPECT_EQ(63, *Pixel(indexed, 1, 0));

  // True 32-bit data goes through ImportBits, rows with their own padding.
  BBitmap target(BRect(0, 0, 1, 1), B_RGB32);
  // Each source row has 8 bytes of pixels and 4 of 0xEE, which must not reach the target's 8-byte
  // rows. A row length of 4 is refused below, being shorter than two pixels.
  const uint8 padded[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE,
                          9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(B_OK, target.ImportBits(padded, sizeof(padded), 12, 0, B_RGB32));
  const uint8 packed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(0, memcmp(packed, target.Bits(), sizeof(packed)));
  EXPECT_EQ(B_BAD_VALUE, target.ImportBits(padded, sizeof(padded), 4, 0, B_RGB32));
  BBitmap otherSize(BRect(0, 0, 2, 2), B_RGB32);
  EXPECT_EQ(B_BAD_VALUE, target.ImportBits(&otherSize));
}

TEST(BitmapTest, SetBitsStopsAtTheEnd) {
  BBitmap bitmap(BRect(0, 0, 3, 3), B_CMAP8);
  // Far more data than the 16 bytes of the bitmap. From offset 8 only bytes 8 to 15 may be
  // written: (3, 1) is byte 7 and stays 0, (0, 2) is byte 8 and (3, 3) is byte 15.
  std::vector<uint8> big(1000, 7);
  bitmap.SetBits(big.data(), static_cast<int32>(big.size()), 8, B_CMAP8);
  EXPECT_EQ(0, *Pixel(bitmap, 3, 1));
  EXPECT_EQ(7, *Pixel(bitmap, 0, 2));
  EXPECT_EQ(7, *Pixel(bitmap, 3, 3));
  // Nothing is compared after these four calls; they only have to return. They try an offset past
  // the end, too much packed data, a negative length and a negative offset.
  bitmap.SetBits(big.data(), static_cast<int32>(big.size()), 1000, B_CMAP8);
  bitmap.SetBits(big.data(), static_cast<int32>(big.size()), 0, B_RGB32);
  bitmap.SetBits(big.data(), -5, 0, B_CMAP8);
  bitmap.SetBits(big.data(), 5, -1, B_CMAP8);

  BBitmap wide(BRect(0, 0, 2, 2), B_RGB32);
  // Rows are 12 bytes, so byte 16 is pixel (1, 1). Filling runs on from there to (2, 2), the last
  // pixel, and stops.
  wide.SetBits(big.data(), static_cast<int32>(big.size()), 4 * 4, B_RGB24);
  EXPECT_EQ(7, Pixel(wide, 2, 2)[0]);
}

TEST(BitmapTest, CopiesFlagsAndLocking) {
  BBitmap source(BRect(0, 0, 4, 4), B_RGB32, true);
  EXPECT_TRUE(source.Flags() & B_BITMAP_ACCEPTS_VIEWS);
  static_cast<uint8*>(source.Bits())[5] = 99;
  // The copy takes over the pixels, but not the flag for accepting views.
  BBitmap copy(&source);
  ASSERT_EQ(B_OK, copy.InitCheck());
  EXPECT_EQ(99, static_cast<uint8*>(copy.Bits())[5]);
  EXPECT_FALSE(copy.Flags() & B_BITMAP_ACCEPTS_VIEWS);
  // The cast picks the copying constructor, which must report a null source through InitCheck().
  BBitmap none(static_cast<const BBitmap*>(nullptr));
  EXPECT_NE(B_OK, none.InitCheck());

  EXPECT_FALSE(source.IsLocked());
  // Locks nest: after two calls of Lock() the first Unlock() leaves the bitmap locked, and the
  // second frees it.
  EXPECT_TRUE(source.Lock());
  EXPECT_TRUE(source.Lock());
  EXPECT_TRUE(source.IsLocked());
  source.Unlock();
  EXPECT_TRUE(source.IsLocked());
  source.Unlock();
  EXPECT_FALSE(source.IsLocked());
  EXPECT_EQ(0, source.CountChildren());
  EXPECT_EQ(nullptr, source.ChildAt(0));
}

}  // namespace
