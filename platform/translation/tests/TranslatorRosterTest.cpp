// The built-in translators as a program that drives them by id sees them:
// the roster's list, their formats and settings, writing each format from a
// bitmap stream and reading it back, golden files written again byte for
// byte, and what each translator refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Message.h"
#include "Rect.h"
#include "TranslationUtils.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "View.h"

namespace {

std::vector<uint8> ReadFileData(const char* name) {
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/')) + "/data/" + name;
  std::vector<uint8> bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8 buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  fclose(file);
  return bytes;
}

std::vector<uint8> Contents(BMallocIO& io) {
  const uint8* data = static_cast<const uint8*>(io.Buffer());
  return std::vector<uint8>(data, data + io.BufferLength());
}

// A smooth picture (JPEG keeps it close) with varying alpha.
BBitmap* MakePicture(color_space space) {
  BBitmap* bitmap = new BBitmap(BRect(0, 0, 15, 9), space);
  uint8* bits = static_cast<uint8*>(bitmap->Bits());
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 16; x++) {
      uint8* p = bits + y * bitmap->BytesPerRow() + x * 4;
      p[0] = static_cast<uint8>(x * 12);
      p[1] = static_cast<uint8>(y * 20);
      p[2] = static_cast<uint8>(100 + x * 4);
      p[3] = static_cast<uint8>(55 + y * 20);
    }
  return bitmap;
}

struct Translator {
  translator_id id;
  const char* name;
  uint32 type;
  const char* mime;
};

const Translator kTranslators[] = {{1, "PNG Images", B_PNG_FORMAT, "image/png"},
                                   {2, "JPEG Images", B_JPEG_FORMAT, "image/jpeg"},
                                   {3, "Targa Images", B_TGA_FORMAT, "image/x-targa"},
                                   {4, "BMP Images", B_BMP_FORMAT, "image/bmp"}};

TEST(TranslatorRoster, ListsEachTranslatorWithItsFormats) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  translator_id* ids = nullptr;
  int32 count = 0;
  ASSERT_EQ(B_OK, roster->GetAllTranslators(&ids, &count));
  std::unique_ptr<translator_id[]> owned(ids);
  ASSERT_EQ(4, count);
  for (int32 i = 0; i < count; i++) {
    const Translator& want = kTranslators[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(want.id, ids[i]);
    const char* name = nullptr;
    const char* info = nullptr;
    int32 version = 0;
    ASSERT_EQ(B_OK, roster->GetTranslatorInfo(ids[i], &name, &info, &version));
    EXPECT_STREQ(want.name, name);
    EXPECT_GT(version, 0);
    const translation_format* formats = nullptr;
    int32 formatCount = 0;
    ASSERT_EQ(B_OK, roster->GetOutputFormats(ids[i], &formats, &formatCount));
    ASSERT_EQ(2, formatCount);
    EXPECT_EQ(static_cast<uint32>(B_TRANSLATOR_BITMAP), formats[0].type);
    EXPECT_STREQ("image/x-be-bitmap", formats[0].MIME);
    EXPECT_EQ(want.type, formats[1].type);
    EXPECT_EQ(static_cast<uint32>(B_TRANSLATOR_BITMAP), formats[1].group);
    EXPECT_STREQ(want.mime, formats[1].MIME);
  }
  const char* name = nullptr;
  const translation_format* formats = nullptr;
  EXPECT_EQ(B_NO_TRANSLATOR, roster->GetTranslatorInfo(99, &name, nullptr, nullptr));
  EXPECT_EQ(B_NO_TRANSLATOR, roster->GetOutputFormats(99, &formats, &count));
  BMessage settings;
  EXPECT_EQ(B_NO_TRANSLATOR, roster->GetConfigurationMessage(0, &settings));
}

// Each translator writes its format from the common bitmap format; the
// result reads back as the picture. B_RGB32 loses its fourth byte; Targa
// and PNG keep the alpha of B_RGBA32, BMP and JPEG drop it.
TEST(TranslatorRoster, WritesEachFormatFromABitmapStream) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  for (const Translator& translator : kTranslators) {
    for (color_space space : {B_RGB32, B_RGBA32}) {
      SCOPED_TRACE(testing::Message() << translator.name << " space " << space);
      std::unique_ptr<BBitmap> original(MakePicture(space));
      BBitmapStream source(new BBitmap(original.get()));
      BMallocIO written;
      ASSERT_EQ(B_OK, roster->Translate(translator.id, &source, nullptr, &written, translator.type));
      written.Seek(0, SEEK_SET);
      translator_info info;
      ASSERT_EQ(B_OK, roster->Identify(&written, nullptr, &info));
      EXPECT_EQ(translator.type, info.type);
      EXPECT_EQ(translator.id, info.translator);
      std::unique_ptr<BBitmap> back(BTranslationUtils::GetBitmap(&written));
      ASSERT_NE(back, nullptr);
      ASSERT_TRUE(back->Bounds() == original->Bounds());
      const bool lossy = translator.type == B_JPEG_FORMAT;
      const bool keepsAlpha = space == B_RGBA32 &&
                              (translator.type == B_PNG_FORMAT || translator.type == B_TGA_FORMAT);
      for (int y = 0; y < 10; y++)
        for (int x = 0; x < 16; x++) {
          const uint8* want = static_cast<const uint8*>(original->Bits()) + y * original->BytesPerRow() + x * 4;
          const uint8* got = static_cast<const uint8*>(back->Bits()) + y * back->BytesPerRow() + x * 4;
          for (int c = 0; c < 3; c++) EXPECT_NEAR(want[c], got[c], lossy ? 20 : 0) << x << "," << y;
          EXPECT_EQ(keepsAlpha ? want[3] : 255, got[3]) << x << "," << y;
        }
    }
  }
}

// A translator reads what a bitmap stream holds: after bytes were written
// over the laid-out bitmap, the written pixel comes out, not the bitmap the
// stream was made with; a stream read from its middle is no picture.
TEST(TranslatorRoster, WritesWhatABitmapStreamHolds) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  std::unique_ptr<BBitmap> original(MakePicture(B_RGBA32));
  BBitmapStream source(new BBitmap(original.get()));
  const uint8 pixel[4] = {1, 2, 3, 4};
  ASSERT_EQ(4, source.WriteAt(kTranslatorBitmapHeaderSize, pixel, 4));
  BMallocIO written;
  ASSERT_EQ(B_OK, roster->Translate(1, &source, nullptr, &written, B_PNG_FORMAT));
  written.Seek(0, SEEK_SET);
  std::unique_ptr<BBitmap> back(BTranslationUtils::GetBitmap(&written));
  ASSERT_NE(back, nullptr);
  const uint8* got = static_cast<const uint8*>(back->Bits());
  const uint8* want = static_cast<const uint8*>(original->Bits());
  EXPECT_EQ(0, memcmp(pixel, got, 4));
  EXPECT_EQ(0, memcmp(want + 4, got + 4, 4));

  BBitmapStream middle(new BBitmap(original.get()));
  ASSERT_EQ(8, middle.Seek(8, SEEK_SET));
  BMallocIO nothing;
  EXPECT_NE(B_OK, roster->Translate(1, &middle, nullptr, &nothing, B_PNG_FORMAT));
}

// Golden files made by an independent writer come out byte for byte when
// read and written again by their translator; a Targa file of either row
// order is written with its rows from the top.
TEST(TranslatorRoster, WritesGoldenFilesAgain) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  struct Golden {
    const char* name;
    const char* written;
    translator_id id;
    uint32 type;
  } goldens[] = {{"bmp24.bmp", "bmp24.bmp", 4, B_BMP_FORMAT},
                 {"tga24.tga", "tga24_topdown.tga", 3, B_TGA_FORMAT},
                 {"tga24_topdown.tga", "tga24_topdown.tga", 3, B_TGA_FORMAT}};
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(golden.name);
    std::vector<uint8> bytes = ReadFileData(golden.name);
    ASSERT_FALSE(bytes.empty());
    BMemoryIO source(bytes.data(), bytes.size());
    BMallocIO written;
    ASSERT_EQ(B_OK, roster->Translate(golden.id, &source, nullptr, &written, golden.type));
    EXPECT_EQ(ReadFileData(golden.written), Contents(written));
  }
}

TEST(TranslatorRoster, RefusesOtherFormatsAndBadOutput) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  std::vector<uint8> png = ReadFileData("rgb8.png");
  // The JPEG translator neither writes PNG nor reads it.
  BMemoryIO source(png.data(), png.size());
  BMallocIO out;
  EXPECT_EQ(B_NO_TRANSLATOR, roster->Translate(2, &source, nullptr, &out, B_PNG_FORMAT));
  EXPECT_EQ(B_NO_TRANSLATOR, roster->Translate(2, &source, nullptr, &out, B_JPEG_FORMAT));
  EXPECT_EQ(0, source.Position());
  EXPECT_EQ(B_NO_TRANSLATOR, roster->Translate(99, &source, nullptr, &out, B_PNG_FORMAT));
  EXPECT_EQ(B_BAD_VALUE, roster->Translate(1, &source, nullptr, nullptr, B_PNG_FORMAT));
  // Its own format into the common bitmap format is fine.
  std::vector<uint8> jpeg = ReadFileData("quarters.jpg");
  BMemoryIO jpegSource(jpeg.data(), jpeg.size());
  BBitmapStream bitmap;
  ASSERT_EQ(B_OK, roster->Translate(2, &jpegSource, nullptr, &bitmap, B_TRANSLATOR_BITMAP));
  BBitmap* detached = nullptr;
  ASSERT_EQ(B_OK, bitmap.DetachBitmap(&detached));
  std::unique_ptr<BBitmap> owned(detached);
  EXPECT_TRUE(owned->Bounds() == BRect(0, 0, 15, 15));

  // A stream that refuses writes makes the translation fail.
  std::unique_ptr<BBitmap> picture(MakePicture(B_RGB32));
  for (const Translator& translator : kTranslators) {
    SCOPED_TRACE(translator.name);
    BBitmapStream stream(new BBitmap(picture.get()));
    char tiny[8];
    BMemoryIO full(tiny, sizeof(tiny));
    EXPECT_NE(B_OK, roster->Translate(translator.id, &stream, nullptr, &full, translator.type));
  }
}

TEST(TranslatorRoster, JpegQualityIsASettingWithAView) {
  BTranslatorRoster* roster = BTranslatorRoster::Default();
  BMessage settings;
  ASSERT_EQ(B_OK, roster->GetConfigurationMessage(2, &settings));
  int32 quality = 0;
  ASSERT_EQ(B_OK, settings.FindInt32("quality", &quality));
  EXPECT_EQ(90, quality);
  ASSERT_EQ(B_OK, roster->GetConfigurationMessage(1, &settings));
  EXPECT_TRUE(settings.IsEmpty());

  // The quality given with the translation wins.
  std::unique_ptr<BBitmap> picture(MakePicture(B_RGB32));
  size_t sizes[2];
  int32 qualities[2] = {5, 100};
  for (int i = 0; i < 2; i++) {
    BMessage mine;
    mine.AddInt32("quality", qualities[i]);
    BBitmapStream stream(new BBitmap(picture.get()));
    BMallocIO out;
    ASSERT_EQ(B_OK, roster->Translate(2, &stream, &mine, &out, B_JPEG_FORMAT));
    sizes[i] = out.BufferLength();
  }
  EXPECT_LT(sizes[0], sizes[1]);

  BView* view = nullptr;
  BRect extent;
  ASSERT_EQ(B_OK, roster->MakeConfigurationView(2, &settings, &view, &extent));
  ASSERT_NE(view, nullptr);
  EXPECT_GT(extent.Width(), 0);
  delete view;
  view = nullptr;
  EXPECT_EQ(B_ERROR, roster->MakeConfigurationView(1, &settings, &view, &extent));
  EXPECT_EQ(nullptr, view);
}

}  // namespace
