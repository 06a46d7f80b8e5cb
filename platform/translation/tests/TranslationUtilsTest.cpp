// The translators: golden PNG, JPEG, TGA and BMP files read from memory
// streams and virtual paths, malformed input of every kind, and the PNG
// encoder and bitmap streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../storage/tests/TemporaryRoot.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "TranslationUtils.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace {

// Starts from __FILE__, the path the compiler was given for this source, so the data directory
// must still lie beside the source when the tests run.
std::string DataPath(const char* name) {
  std::string path = __FILE__;
  return path.substr(0, path.rfind('/')) + "/data/" + name;
}

// Reads with plain fopen rather than through the storage classes. A file that cannot be opened
// gives an empty vector, so a test that expects NULL has to check the size first, or a missing
// file would look like a refused one.
std::vector<uint8> ReadData(const char* name) {
  std::vector<uint8> bytes;
  FILE* file = fopen(DataPath(name).c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8 buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  fclose(file);
  return bytes;
}

// The stream lives only for this call. The caller owns the bitmap, which is why the tests wrap the
// result in a unique_ptr.
BBitmap* FromMemory(const std::vector<uint8>& bytes) {
  BMemoryIO stream(bytes.data(), bytes.size());
  return BTranslationUtils::GetBitmap(&stream);
}

struct Rgba {
  int red, green, blue, alpha;
};

// The 4 x 3 picture of the golden files, rows top to bottom.
const Rgba kGolden[3][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
    {{0, 0, 0, 255}, {10, 20, 30, 128}, {200, 100, 50, 0}, {128, 128, 128, 255}},
    {{255, 255, 0, 255}, {0, 255, 255, 64}, {255, 0, 255, 255}, {1, 2, 3, 255}},
};

// For bitmaps with four bytes a pixel only, stored as blue, green, red, alpha, hence the swapped
// indices. Rows are stepped by BytesPerRow. Nothing checks x and y, so callers compare the bounds
// first or build a picture of known size.
Rgba PixelAt(const BBitmap& bitmap, int x, int y) {
  const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
  return Rgba{p[2], p[1], p[0], p[3]};
}

// Checks a decoded bitmap against the golden picture, each channel within
// `tolerance`; alpha is the golden one when the format keeps it, else 255.
void ExpectGolden(const BBitmap* bitmap, int tolerance, bool keepsAlpha) {
  // A failed ASSERT returns from this helper, not from the test that called it: the caller goes on
  // with its next statement.
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(B_RGB32, bitmap->ColorSpace());
  // Bounds are inclusive, so a picture of 4 x 3 pixels has the edges 3 and 2.
  ASSERT_TRUE(bitmap->Bounds() == BRect(0, 0, 3, 2));
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 4; x++) {
      Rgba want = kGolden[y][x], got = PixelAt(*bitmap, x, y);
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      EXPECT_NEAR(want.red, got.red, tolerance);
      EXPECT_NEAR(want.green, got.green, tolerance);
      EXPECT_NEAR(want.blue, got.blue, tolerance);
      // Alpha is compared exactly, whatever the tolerance allows for the colours.
      EXPECT_EQ(keepsAlpha ? want.alpha : 255, got.alpha);
    }
  }
}

// What to expect of one data file that holds the golden picture: how far a colour may be off and
// whether its alpha must survive decoding.
struct GoldenFile {
  const char* name;
  int tolerance;
  bool keepsAlpha;
};

// The 16-bit BMP alone needs a tolerance: a channel of five bits loses its low three, which can
// move a value by up to 7. For example, 10 becomes 1 in five bits and comes back as 8.
const GoldenFile kGoldenFiles[] = {
    {"rgb8.png", 0, false},       {"rgba8.png", 0, true},          {"rgb16.png", 0, false},
    {"palette.png", 0, true},     {"bmp24.bmp", 0, false},         {"bmp32_topdown.bmp", 0, false},
    {"bmp8.bmp", 0, false},       {"bmp8_rle.bmp", 0, false},      {"bmp16_565.bmp", 7, false},
    {"tga24.tga", 0, false},      {"tga32_rle.tga", 0, true},      {"tga8_cmap.tga", 0, false},
};

// Kept apart from the golden files because JPEG is lossy: these hold a 16 x 16 picture of four
// flat squares, which ExpectQuarters checks with a wide tolerance.
const char* const kJpegFiles[] = {"quarters.jpg", "quarters_progressive.jpg"};

void ExpectQuarters(const BBitmap* bitmap) {
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(B_RGB32, bitmap->ColorSpace());
  ASSERT_TRUE(bitmap->Bounds() == BRect(0, 0, 15, 15));
  const Rgba quarters[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      // Integer division picks the 8 x 8 square: x 9, y 3 gives 0 * 2 + 1, the green one; x 3, y
      // 12 gives 1 * 2 + 0, the blue one.
      Rgba want = quarters[(y / 8) * 2 + x / 8], got = PixelAt(*bitmap, x, y);
      // Colour edges inside a JPEG block ring a little.
      EXPECT_NEAR(want.red, got.red, 24) << x << "," << y;
      EXPECT_NEAR(want.green, got.green, 24) << x << "," << y;
      EXPECT_NEAR(want.blue, got.blue, 24) << x << "," << y;
      EXPECT_EQ(255, got.alpha);
    }
  }
}

class TranslationUtilsTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    // The base fixture is set up before the directory is made. Install and the tests that write
    // their own files need that directory to exist.
    TemporaryRootTest::SetUp();
    ASSERT_EQ(B_OK, create_directory("/boot/home/pictures", 0755));
  }

  // Copies a data file into the virtual root; answers its virtual path.
  std::string Install(const char* name) {
    std::vector<uint8> bytes = ReadData(name);
    std::string path = std::string("/boot/home/pictures/") + name;
    // B_ERASE_FILE drops old contents, so no tail of a longer file stays behind. The BFile is
    // closed when Install returns, before the caller opens the path.
    BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), file.Write(bytes.data(), bytes.size()));
    return path;
  }
};

// Sends the same bytes through the GetBitmap overloads for streams, paths and entry_refs. Each
// route must give the same picture, so a failure on one route alone points at the way the source
// is opened or read, not at the decoder.
TEST_F(TranslationUtilsTest, GoldenFilesFromEveryKindOfSource) {
  for (const GoldenFile& golden : kGoldenFiles) {
    SCOPED_TRACE(golden.name);
    std::vector<uint8> bytes = ReadData(golden.name);
    // Stops here when a data file is missing, instead of reporting a decoding failure for each
    // route.
    ASSERT_FALSE(bytes.empty());

    std::unique_ptr<BBitmap> fromMemory(FromMemory(bytes));
    ExpectGolden(fromMemory.get(), golden.tolerance, golden.keepsAlpha);

    BMallocIO malloced;
    malloced.Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end, and reading starts from the current position:
    // without the seek there would be no bytes left to decode.
    malloced.Seek(0, SEEK_SET);
    std::unique_ptr<BBitmap> fromMalloc(BTranslationUtils::GetBitmap(&malloced));
    ExpectGolden(fromMalloc.get(), golden.tolerance, golden.keepsAlpha);

    std::string path = Install(golden.name);
    std::unique_ptr<BBitmap> fromPath(BTranslationUtils::GetBitmap(path.c_str()));
    ExpectGolden(fromPath.get(), golden.tolerance, golden.keepsAlpha);

    BFile file(path.c_str(), B_READ_ONLY);
    std::unique_ptr<BBitmap> fromFile(BTranslationUtils::GetBitmap(&file));
    ExpectGolden(fromFile.get(), golden.tolerance, golden.keepsAlpha);

    entry_ref ref;
    ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
    std::unique_ptr<BBitmap> fromRef(BTranslationUtils::GetBitmap(&ref));
    ExpectGolden(fromRef.get(), golden.tolerance, golden.keepsAlpha);
  }
}

TEST_F(TranslationUtilsTest, JpegFiles) {
  for (const char* name : kJpegFiles) {
    SCOPED_TRACE(name);
    // The string Install returns is a temporary that lasts until the end of this full statement,
    // so the pointer from c_str() stays valid throughout GetBitmap.
    std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(Install(name).c_str()));
    ExpectQuarters(bitmap.get());
  }
  std::unique_ptr<BBitmap> gray(FromMemory(ReadData("quarters_gray.jpg")));
  ASSERT_NE(gray, nullptr);
  EXPECT_EQ(B_RGB32, gray->ColorSpace());
  Rgba corner = PixelAt(*gray, 15, 15);
  EXPECT_NEAR(255, corner.red, 8);
  // The level may be off a little, but the three channels must be equal, since a grey JPEG has one
  // sample a pixel to fill them from.
  EXPECT_EQ(corner.red, corner.green);
  EXPECT_EQ(corner.red, corner.blue);
  Rgba first = PixelAt(*gray, 0, 0);
  EXPECT_NEAR(60, first.red, 12);
}

TEST_F(TranslationUtilsTest, WhatCannotBeReadGivesNull) {
  EXPECT_EQ(nullptr, BTranslationUtils::GetBitmap("/boot/home/pictures/missing.png"));
  // This path exists but is a directory, a different failure from the missing file above.
  EXPECT_EQ(nullptr, BTranslationUtils::GetBitmap("/boot/home/pictures"));
  // The casts choose the overload; a bare nullptr would fit more than one pointer type.
  EXPECT_EQ(nullptr, BTranslationUtils::GetBitmap(static_cast<const char*>(nullptr)));
  EXPECT_EQ(nullptr, BTranslationUtils::GetBitmap(static_cast<BPositionIO*>(nullptr)));
  BFile text("/boot/home/pictures/notes.txt", B_WRITE_ONLY | B_CREATE_FILE);
  // The 16 bytes include the newline but not the terminating zero.
  text.Write("just some words\n", 16);
  EXPECT_EQ(nullptr, BTranslationUtils::GetBitmap("/boot/home/pictures/notes.txt"));
  // Empty input.
  EXPECT_EQ(nullptr, FromMemory(std::vector<uint8>()));
}

// Every cut of every good file: the decoders refuse it or give a bitmap of
// the file's size, never read past the input (the sanitizers watch).
TEST_F(TranslationUtilsTest, TruncatedFiles) {
  std::vector<const char*> names;
  for (const GoldenFile& golden : kGoldenFiles) names.push_back(golden.name);
  for (const char* name : kJpegFiles) names.push_back(name);
  for (const char* name : names) {
    std::vector<uint8> bytes = ReadData(name);
    // Length 0 is included and the full length is not, so each pass decodes a file with at least
    // one byte missing.
    for (size_t length = 0; length < bytes.size(); length++) {
      std::vector<uint8> cut(bytes.begin(), bytes.begin() + length);
      std::unique_ptr<BBitmap> bitmap(FromMemory(cut));
      // Both results are accepted, because some formats can still give a picture from a partial
      // file. Only a bitmap that does come back is checked.
      if (bitmap) {
        EXPECT_TRUE(bitmap->IsValid()) << name << " cut at " << length;
        EXPECT_EQ(B_RGB32, bitmap->ColorSpace());
      }
    }
    // PNG checks its chunks: a cut PNG is never taken.
    if (std::string(name).find(".png") != std::string::npos) {
      // A PNG ends with a 12-byte end chunk: length, type and checksum, four bytes each. Cutting
      // 13 bytes removes it and the last checksum byte of the chunk before it.
      std::vector<uint8> cut(bytes.begin(), bytes.end() - 13);
      EXPECT_EQ(nullptr, FromMemory(cut)) << name;
    }
  }
}

// No particular picture is expected of damaged input. The decoders must return, and a bitmap they
// give must be valid.
TEST_F(TranslationUtilsTest, FlippedBytesAndRandomData) {
  // The fixed seed makes each run produce the same damage, so a failure can be repeated. Adding or
  // reordering data files shifts the sequence for the files after them.
  std::mt19937 random(20261213);
  std::vector<const char*> names;
  for (const GoldenFile& golden : kGoldenFiles) names.push_back(golden.name);
  for (const char* name : kJpegFiles) names.push_back(name);
  for (const char* name : names) {
    std::vector<uint8> bytes = ReadData(name);
    for (int round = 0; round < 150; round++) {
      std::vector<uint8> damaged = bytes;
      int flips = 1 + static_cast<int>(random() % 4);
      // One to four bytes are replaced. The same place can be drawn twice, or a byte can get its
      // old value, so now and then a round leaves the file intact.
      for (int i = 0; i < flips; i++) damaged[random() % damaged.size()] = static_cast<uint8>(random());
      std::unique_ptr<BBitmap> bitmap(FromMemory(damaged));
      if (bitmap) {
        EXPECT_TRUE(bitmap->IsValid()) << name;
      }
    }
  }
  // Random bytes behind each signature, so every decoder gets its share.
  const std::vector<std::vector<uint8>> prefixes = {
      {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, {0xFF, 0xD8, 0xFF}, {'B', 'M'},
      {'b', 'i', 't', 's'}, {0, 0, 2}, {0, 1, 9}, {}};
  // The two prefixes that begin with 0 are the starts of Targa headers, which have no signature:
  // type 2 is uncompressed colour, type 9 run-length with a colour map. The empty prefix leaves
  // the format entirely to chance.
  for (const auto& prefix : prefixes) {
    for (int round = 0; round < 200; round++) {
      std::vector<uint8> data = prefix;
      // Between 0 and 299 bytes follow, so a signature with nothing behind it can turn up too.
      size_t length = random() % 300;
      for (size_t i = 0; i < length; i++) data.push_back(static_cast<uint8>(random()));
      std::unique_ptr<BBitmap> bitmap(FromMemory(data));
      if (bitmap) {
        EXPECT_TRUE(bitmap->IsValid());
      }
    }
  }
}

// The CRC-32 that PNG chunks use, worked bit by bit from the lowest: it starts at all ones and is
// inverted at the end. 0 - (crc & 1) is a mask of all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch. The text "123456789" gives 0xCBF43926.
uint32 Crc32(const uint8* data, size_t length) {
  uint32 crc = 0xFFFFFFFF;
  for (size_t i = 0; i < length; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Highest byte first, as in PNG and the common bitmap header; storing into a uint8 keeps the low
// eight bits. 11000 is 0x2AF8 and becomes 00 00 2A F8. The four bytes must already exist, as the
// vector is not grown.
void PutBe32(std::vector<uint8>& bytes, size_t at, uint32 value) {
  bytes[at] = value >> 24;
  bytes[at + 1] = value >> 16;
  bytes[at + 2] = value >> 8;
  bytes[at + 3] = value;
}

// Lowest byte first, as in BMP and Targa: 30000 is 0x7530 and becomes 30 75, followed by zeros
// when size is 4. Size must not exceed 4, since a shift by 32 is undefined for a uint32.
void PutLe(std::vector<uint8>& bytes, size_t at, uint32 value, int size) {
  for (int i = 0; i < size; i++) bytes[at + i] = static_cast<uint8>(value >> (8 * i));
}

// Targa header for a 2 x 2 picture.
std::vector<uint8> TgaHeader(uint8 type, uint8 bits, uint8 descriptor, uint16 mapLength = 0,
                             uint8 mapBits = 0) {
  // The header takes 18 bytes: the colour map's length in entries is at byte 5, width and height
  // at 12 and 14, low byte first. A map length above zero also sets the map flag in byte 1. In the
  // descriptor, 0x20 means rows from the top, 0x10 pixels from the right, and the low four bits
  // count the alpha bits.
  return {0, static_cast<uint8>(mapLength > 0 ? 1 : 0), type, 0, 0,
          static_cast<uint8>(mapLength & 0xff), static_cast<uint8>(mapLength >> 8), mapBits,
          0, 0, 0, 0, 2, 0, 2, 0, bits, descriptor};
}

// A BMP file of the given info header (its size first), palette and pixels.
std::vector<uint8> Bmp(std::vector<uint8> info, const std::vector<uint8>& palette,
                       const std::vector<uint8>& pixels) {
  // Pixels start after the 14-byte file header, the info header and the palette: for the 1-bit
  // case below 14 + 40 + 8 = 62, and its 8 pixel bytes make a file of 70.
  uint32 offset = static_cast<uint32>(14 + info.size() + palette.size());
  uint32 size = offset + static_cast<uint32>(pixels.size());
  // Only the low two bytes of the size and the offset are stored, so files built here must stay
  // below 65,536 bytes.
  std::vector<uint8> file = {'B', 'M', static_cast<uint8>(size), static_cast<uint8>(size >> 8), 0, 0,
                             0, 0, 0, 0, static_cast<uint8>(offset), static_cast<uint8>(offset >> 8), 0, 0};
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// Builds the 40-byte info header. Compression is 0 for none, 1 for RLE8 and 2 for RLE4. The fields
// not set here, such as the image size and the resolution, stay zero.
std::vector<uint8> BmpInfo(int32 width, int32 height, uint16 bits, uint32 compression, uint32 colors) {
  std::vector<uint8> info(40, 0);
  PutLe(info, 0, 40, 4);
  PutLe(info, 4, static_cast<uint32>(width), 4);
  PutLe(info, 8, static_cast<uint32>(height), 4);
  PutLe(info, 12, 1, 2);
  PutLe(info, 14, bits, 2);
  PutLe(info, 16, compression, 4);
  PutLe(info, 32, colors, 4);
  return info;
}

// Layouts the golden files do not show, each as a small picture built here:
// the expected pixels are listed left to right, top to bottom.
TEST_F(TranslationUtilsTest, LessCommonLayouts) {
  struct Case {
    const char* what;
    std::vector<uint8> file;
    std::vector<Rgba> pixels;
    int width;
  };
  std::vector<Case> cases;

  // Rows from the top, so the four grey bytes are in the order of the expected pixels.
  std::vector<uint8> gray = TgaHeader(3, 8, 0x20);
  gray.insert(gray.end(), {0, 85, 170, 255});
  cases.push_back({"grey targa, top-down", gray,
                   {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}, 2});

  std::vector<uint8> sixteen = TgaHeader(2, 16, 0x21);
  // Each pixel is a little-endian word with one alpha bit and five bits each of red, green and
  // blue. 00 FC is 0xFC00: alpha set, red 31, hence opaque red. 1F 00 is 0x001F: blue with the
  // alpha bit clear, hence alpha 0.
  sixteen.insert(sixteen.end(), {0x00, 0xFC, 0x1F, 0x00, 0xE0, 0x83, 0xFF, 0xFF});
  cases.push_back({"16-bit targa with an alpha bit", sixteen,
                   {{255, 0, 0, 255}, {0, 0, 255, 0}, {0, 255, 0, 255}, {255, 255, 255, 255}}, 2});

  std::vector<uint8> mappedRle = TgaHeader(9, 8, 0x20, 2, 24);
  // The map holds blue, then green, both stored as blue, green, red. Packet 0x81 repeats index 1
  // twice; packet 0x01 is followed by two literal indices, 0 and 7. Index 7 lies outside the
  // two-entry map and is expected to give opaque black.
  mappedRle.insert(mappedRle.end(), {255, 0, 0, 0, 255, 0, 0x81, 1, 0x01, 0, 7});
  cases.push_back({"run-length colour-mapped targa", mappedRle,
                   {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}}, 2});

  std::vector<uint8> mirrored = TgaHeader(2, 24, 0x30);
  // The first stored pixel of each row belongs at the right edge: red then green in the file shows
  // as green then red.
  mirrored.insert(mirrored.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
  cases.push_back({"right-to-left targa", mirrored,
                   {{0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 255, 255}}, 2});

  const std::vector<uint8> blackWhite = {0, 0, 0, 0, 255, 255, 255, 0};
  // BMP rows run from the bottom up and are padded to four bytes. 0x80 is the lower row, white
  // then black, and 0x40 the upper row, black then white.
  cases.push_back({"1-bit BMP", Bmp(BmpInfo(2, 2, 1, 0, 2), blackWhite, {0x80, 0, 0, 0, 0x40, 0, 0, 0}),
                   {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}, 2});

  // The older 12-byte header: its size, then width 2, height 1, one plane and 24 bits, each in two
  // bytes. The two pixels take 6 bytes, and two zeros pad the row to 8.
  std::vector<uint8> core = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0};
  cases.push_back({"OS/2 BMP", Bmp(core, {}, {0, 0, 255, 255, 0, 0, 0, 0}),
                   {{255, 0, 0, 255}, {0, 0, 255, 255}}, 2});

  const std::vector<uint8> threeColours = {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  // The run 3, 0x12 alternates the two halves of its byte for three pixels: palette entries 1, 2,
  // 1, that is red, blue, red. The pair 0, 1 ends the picture.
  cases.push_back({"RLE4 BMP", Bmp(BmpInfo(3, 1, 4, 2, 3), threeColours, {3, 0x12, 0, 1}),
                   {{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}, 3});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<BBitmap> bitmap(FromMemory(c.file));
    ASSERT_NE(bitmap, nullptr);
    // The height follows from the pixel list, so a case must list whole rows.
    int height = static_cast<int>(c.pixels.size()) / c.width;
    ASSERT_TRUE(bitmap->Bounds() == BRect(0, 0, c.width - 1, height - 1));
    for (size_t i = 0; i < c.pixels.size(); i++) {
      Rgba want = c.pixels[i], got = PixelAt(*bitmap, static_cast<int>(i) % c.width, static_cast<int>(i) / c.width);
      EXPECT_EQ(want.red, got.red) << i;
      EXPECT_EQ(want.green, got.green) << i;
      EXPECT_EQ(want.blue, got.blue) << i;
      EXPECT_EQ(want.alpha, got.alpha) << i;
    }
  }
}

// Headers that claim huge pictures over a few bytes of data are refused
// before any pixel memory is taken.
TEST_F(TranslationUtilsTest, AbsurdDimensions) {
  std::vector<std::vector<uint8>> cases;

  // The sides fail for different reasons: 100,000 is above the side limit of 32,768, while 30,000
  // is below it but makes 900 million pixels, over the limit of 2^27 (134,217,728). 0x7FFFFFFF is
  // the largest signed 32-bit value.
  for (uint32 side : {100000u, 30000u, 0x7FFFFFFFu}) {
    std::vector<uint8> png = ReadData("rgb8.png");
    PutBe32(png, 16, side);
    PutBe32(png, 20, side);
    // The checksum covers the chunk's type and 13 data bytes, from byte 12 to 28. Were it wrong,
    // the file could be refused for that and the size check would go untested.
    PutBe32(png, 29, Crc32(&png[12], 17));  // keep the header's checksum right
    cases.push_back(png);
  }
  {
    std::vector<uint8> bmp = ReadData("bmp24.bmp");
    // In a BMP the width is at byte 18 and the height at 22, just after the 14-byte file header
    // and the info header's own size.
    PutLe(bmp, 18, 1000000000, 4);
    cases.push_back(bmp);
    PutLe(bmp, 18, 30000, 4);
    // A negative height means rows from the top, and the magnitude of this one does not fit in an
    // int32. The width is set to an allowed value so that the height decides.
    PutLe(bmp, 22, 0x80000000u, 4);  // the most negative height
    cases.push_back(bmp);
    PutLe(bmp, 22, 30000, 4);
    cases.push_back(bmp);
    std::vector<uint8> rle = ReadData("bmp8_rle.bmp");
    PutLe(rle, 18, 20000, 4);
    PutLe(rle, 22, 20000, 4);
    cases.push_back(rle);
  }
  {
    std::vector<uint8> tga = ReadData("tga24.tga");
    PutLe(tga, 12, 65535, 2);
    PutLe(tga, 14, 65535, 2);
    cases.push_back(tga);
    PutLe(tga, 12, 8000, 2);
    PutLe(tga, 14, 8000, 2);
    cases.push_back(tga);  // allowed size, far too little data
    std::vector<uint8> rle = ReadData("tga32_rle.tga");
    // 8000 x 8000 is 64 million pixels, within the limit. Even with the longest runs, 128 pixels a
    // packet, it would take 500,000 packets, so the shortage of data has to be what refuses it.
    PutLe(rle, 12, 8000, 2);
    PutLe(rle, 14, 8000, 2);
    cases.push_back(rle);
  }
  {
    std::vector<uint8> jpeg = ReadData("quarters.jpg");
    // Find the frame header (FF C0) and make its size 65000 x 65000.
    for (size_t i = 2; i + 9 < jpeg.size(); i++) {
      // C0 marks a baseline frame and C2 a progressive one. After the marker come two bytes of
      // length and one of precision, so height and width are at i + 5 and i + 7; 0xFDE8 is 65,000.
      // The loop's bound keeps i + 8 inside the file.
      if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
        jpeg[i + 5] = 0xFD;
        jpeg[i + 6] = 0xE8;
        jpeg[i + 7] = 0xFD;
        jpeg[i + 8] = 0xE8;
        break;
      }
    }
    cases.push_back(jpeg);
  }
  {
    // The common bitmap format with a huge rectangle and one with bytes
    // that do not cover its rows.
    BBitmap small(BRect(0, 0, 3, 3), B_RGB32);
    BMallocIO stream;
    // The stream takes ownership of its bitmap and frees it unless it is detached, so it is given
    // a heap copy, not the local object.
    BBitmapStream source(new BBitmap(&small));
    ASSERT_EQ(B_OK, BTranslatorRoster::Default()->Translate(&source, nullptr, nullptr, &stream,
                                                            B_TRANSLATOR_BITMAP));
    const uint8* raw = static_cast<const uint8*>(stream.Buffer());
    std::vector<uint8> bits(raw, raw + stream.BufferLength());
    std::vector<uint8> huge = bits;
    // The header is big-endian, and byte 12 is the top byte of the right edge, a float. It holds
    // the sign and most of the exponent, so this one byte is enough to make the edge enormous.
    huge[12] = 0x4F;  // right edge about 2e9
    cases.push_back(huge);
    std::vector<uint8> short_rows = bits;
    // Byte 20 holds the bytes per row. This value is -16 when read as signed and over four billion
    // when read as unsigned.
    PutBe32(short_rows, 20, 0xFFFFFFF0u);
    cases.push_back(short_rows);
  }

  for (size_t i = 0; i < cases.size(); i++) {
    std::unique_ptr<BBitmap> bitmap(FromMemory(cases[i]));
    EXPECT_EQ(nullptr, bitmap.get()) << "case " << i;
  }
}

// A picture whose header claims far more pixels than its data could
// describe is refused before its bitmap is taken; a file that ends early
// within that bound is still read.
TEST_F(TranslationUtilsTest, ClaimedSizeAgainstTheData) {
  // Found by fuzzing: 147 bytes claiming 10,500 x 3,073 pixels, which took
  // seconds to allocate and fill.
  std::vector<uint8> found = ReadData("bmp_rle_claims_too_much.bmp");
  // An empty vector would decode to NULL as well, so the size check proves that the data file was
  // really read. The other files loaded for their bad headers are checked the same way.
  ASSERT_EQ(147u, found.size());
  EXPECT_EQ(nullptr, std::unique_ptr<BBitmap>(FromMemory(found)).get());

  const std::vector<uint8> palette = {0, 0, 0, 0, 0, 0, 255, 0};
  // Four red pixels, then the end of the picture: 4 bytes of runs.
  const std::vector<uint8> runs = {4, 1, 0, 1};
  EXPECT_EQ(nullptr, std::unique_ptr<BBitmap>(FromMemory(Bmp(BmpInfo(64, 64, 8, 1, 2), palette, runs))).get())
      << "4 bytes cannot describe 4,096 pixels";

  // Together with the case above this brackets the bound: the same 4 bytes may claim 1,024 pixels
  // but not 4,096.
  std::unique_ptr<BBitmap> bitmap(FromMemory(Bmp(BmpInfo(32, 32, 8, 1, 2), palette, runs)));
  ASSERT_NE(nullptr, bitmap);
  ASSERT_TRUE(bitmap->Bounds() == BRect(0, 0, 31, 31));
  // Bottom-up: the first run fills the start of the last row.
  for (int x = 0; x < 32; x++) {
    // Samples the top row, the row next to the red run and the row with the run itself. Pixels
    // that no run reaches must be black and opaque.
    for (int y : {0, 30, 31}) {
      Rgba got = PixelAt(*bitmap, x, y);
      bool red = y == 31 && x < 4;
      EXPECT_EQ(red ? 255 : 0, got.red) << x << "," << y;
      EXPECT_EQ(0, got.green) << x << "," << y;
      EXPECT_EQ(0, got.blue) << x << "," << y;
      EXPECT_EQ(255, got.alpha) << x << "," << y;
    }
  }

  // Found by fuzzing: a 102-byte JPEG claiming 23,040 x 5,136 pixels.
  std::vector<uint8> jpeg = ReadData("jpeg_claims_too_much.jpg");
  ASSERT_EQ(102u, jpeg.size());
  EXPECT_EQ(nullptr, std::unique_ptr<BBitmap>(FromMemory(jpeg)).get());

  // A PNG of 11,000 x 11,000 pixels (within the size limit) whose data is
  // a few hundred bytes: its rows could never fit in it.
  std::vector<uint8> png = ReadData("rgb8.png");
  // 121 million pixels pass the size limit of 134,217,728, so only the amount of data can refuse
  // the file. The rows need about 363 MB, and deflate packs at best about 1,032 to 1, which leaves
  // some 350 KB.
  PutBe32(png, 16, 11000);
  PutBe32(png, 20, 11000);
  PutBe32(png, 29, Crc32(&png[12], 17));
  EXPECT_EQ(nullptr, std::unique_ptr<BBitmap>(FromMemory(png)).get());
}

// The common bitmap format names its colour space by number: numbers that
// name no colour space, or one the format does not carry, are refused.
TEST_F(TranslationUtilsTest, BitmapWithUnknownColourSpace) {
  // Found by fuzzing: a header whose space is 0x0B08090A.
  std::vector<uint8> found = ReadData("bitmap_unknown_space.bits");
  ASSERT_EQ(172u, found.size());
  EXPECT_EQ(nullptr, std::unique_ptr<BBitmap>(FromMemory(found)).get());

  BBitmap small(BRect(0, 0, 1, 1), B_RGB32);
  BMallocIO stream;
  BBitmapStream source(new BBitmap(&small));
  ASSERT_EQ(B_OK, BTranslatorRoster::Default()->Translate(&source, nullptr, nullptr, &stream,
                                                          B_TRANSLATOR_BITMAP));
  const uint8* raw = static_cast<const uint8*>(stream.Buffer());
  const std::vector<uint8> good(raw, raw + stream.BufferLength());
  struct Case {
    uint32 space;
    bool read;
  } cases[] = {
      {B_RGB32, true},      {B_RGBA32, true},     {B_RGB24, false},     {B_NO_COLOR_SPACE, false},
      {0x4000u, false},     {0x0B08090Au, false}, {0x7FFFFFFFu, false}, {0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8> bytes = good;
    // Each case patches only the colour space, at byte 24, in a fresh copy. B_RGBA32 has the same
    // four bytes a pixel as B_RGB32, so the unchanged row length still fits.
    PutBe32(bytes, 24, c.space);
    std::unique_ptr<BBitmap> bitmap(FromMemory(bytes));
    EXPECT_EQ(c.read, bitmap != nullptr) << std::hex << c.space;
  }
}

TEST_F(TranslationUtilsTest, RosterIdentifiesAndEncodesPng) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  ASSERT_NE(roster, nullptr);
  struct Case {
    const char* name;
    uint32 type;
  } cases[] = {{"rgb8.png", B_PNG_FORMAT}, {"quarters.jpg", B_JPEG_FORMAT},
               {"bmp24.bmp", B_BMP_FORMAT}, {"tga24.tga", B_TGA_FORMAT}};
  for (const Case& c : cases) {
    std::vector<uint8> bytes = ReadData(c.name);
    BMemoryIO stream(bytes.data(), bytes.size());
    translator_info info;
    ASSERT_EQ(B_OK, roster->Identify(&stream, nullptr, &info)) << c.name;
    EXPECT_EQ(c.type, info.type);
    EXPECT_EQ(static_cast<uint32>(B_TRANSLATOR_BITMAP), info.group);
    // Identify must put the position back, or a Translate on the same stream would start in the
    // middle of the file.
    EXPECT_EQ(0, stream.Position());
  }
  const char garbage[] = "plain text, no picture";
  BMemoryIO text(garbage, sizeof(garbage));
  translator_info info;
  EXPECT_EQ(B_NO_TRANSLATOR, roster->Identify(&text, nullptr, &info));
  BMallocIO out;
  EXPECT_EQ(B_NO_TRANSLATOR, roster->Translate(&text, nullptr, nullptr, &out, B_PNG_FORMAT));

  // Each bitmap kind survives a PNG round trip; B_RGB32 drops its fourth
  // byte (written as RGB), the others keep alpha.
  for (color_space space : {B_RGB32, B_RGBA32, B_CMAP8}) {
    SCOPED_TRACE(space);
    BBitmap* bitmap = new BBitmap(BRect(0, 0, 6, 4), space);
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    // 37 is odd, so the bytes run through all 256 values before repeating: 11, 48, 85 and so on.
    // The fourth bytes vary too, which shows up any alpha wrongly kept for B_RGB32.
    for (int32 i = 0; i < bitmap->BitsLength(); i++) bits[i] = static_cast<uint8>(i * 37 + 11);
    // Copied before the stream takes the bitmap over, so the comparison below does not depend on
    // what the stream does with it.
    BBitmap original(bitmap);
    BBitmapStream source(bitmap);
    BMallocIO png;
    ASSERT_EQ(B_OK, roster->Translate(&source, nullptr, nullptr, &png, B_PNG_FORMAT));
    png.Seek(0, SEEK_SET);
    std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(&png));
    ASSERT_NE(decoded, nullptr);
    ASSERT_TRUE(decoded->Bounds() == original.Bounds());
    // PixelAt needs four bytes a pixel, so the original is converted first; a B_CMAP8 bitmap has
    // only one.
    BBitmap expected(original.Bounds(), B_RGBA32);
    ASSERT_EQ(B_OK, expected.ImportBits(&original));
    for (int y = 0; y < 5; y++) {
      for (int x = 0; x < 7; x++) {
        Rgba want = PixelAt(expected, x, y), got = PixelAt(*decoded, x, y);
        EXPECT_EQ(want.red, got.red);
        EXPECT_EQ(want.green, got.green);
        EXPECT_EQ(want.blue, got.blue);
        EXPECT_EQ(space == B_RGB32 ? 255 : want.alpha, got.alpha);
      }
    }
  }

  // Writing PNG to a file of the virtual system.
  BBitmapStream source(new BBitmap(BRect(0, 0, 1, 1), B_RGB32));
  BFile file("/boot/home/pictures/export.png", B_WRITE_ONLY | B_CREATE_FILE);
  ASSERT_EQ(B_OK, roster->Translate(&source, nullptr, nullptr, &file, B_PNG_FORMAT));
  // Closes the file so that it is complete before it is read back through its path.
  file.Unset();
  std::unique_ptr<BBitmap> exported(BTranslationUtils::GetBitmap("/boot/home/pictures/export.png"));
  ASSERT_NE(exported, nullptr);
  // The bitmap's pixels were never set here, so only its size is compared.
  EXPECT_TRUE(exported->Bounds() == BRect(0, 0, 1, 1));
}

TEST_F(TranslationUtilsTest, BitmapStreamHandsOverOnce) {
  BBitmap* bitmap = new BBitmap(BRect(0, 0, 2, 2), B_CMAP8);
  static_cast<uint8*>(bitmap->Bits())[0] = 63;
  BBitmapStream stream(bitmap);
  // BitsLength counts any padding at the end of the rows, so the stream's size does too.
  EXPECT_EQ(static_cast<off_t>(kTranslatorBitmapHeaderSize + bitmap->BitsLength()), stream.Size());
  uint8 magic[4];
  EXPECT_EQ(4, stream.Read(magic, 4));
  EXPECT_EQ('b', magic[0]);
  BBitmap* out = nullptr;
  ASSERT_EQ(B_OK, stream.DetachBitmap(&out));
  // The very same object comes back, not a copy. From here on the test owns it and has to delete
  // it.
  EXPECT_EQ(bitmap, out);
  // A second detach fails and also sets the pointer to NULL, so a caller cannot keep using the
  // earlier address by mistake.
  EXPECT_EQ(B_ERROR, stream.DetachBitmap(&out));
  EXPECT_EQ(nullptr, out);
  delete bitmap;

  // A translator writes into an empty stream; garbage makes no bitmap.
  std::vector<uint8> bytes = ReadData("tga24.tga");
  BMemoryIO input(bytes.data(), bytes.size());
  BBitmapStream target;
  ASSERT_EQ(B_OK, BTranslatorRoster::Default()->Translate(&input, nullptr, nullptr, &target,
                                                          B_TRANSLATOR_BITMAP));
  // No seek is needed after the translation: DetachBitmap works with the position wherever the
  // writing left it.
  ASSERT_EQ(B_OK, target.DetachBitmap(&out));
  ExpectGolden(out, 0, false);
  delete out;
  BBitmapStream junk;
  // The text starts with the format's signature, "bits", but its 15 bytes end before the header's
  // colour space at byte 24. A matching signature alone must not make a bitmap.
  junk.Write("bits and pieces", 15);
  EXPECT_EQ(B_ERROR, junk.DetachBitmap(&out));
}

}  // namespace
