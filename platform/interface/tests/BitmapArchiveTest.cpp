// Bitmaps written into messages and rebuilt by instantiate_object, and the
// archives that are refused: unknown classes, short or missing pixels,
// unsupported colour spaces, huge bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Archivable.h"
#include "Bitmap.h"
#include "Message.h"
#include "TypeConstants.h"

namespace {

// Turns bitmaps into archive messages and checks that instantiate_object either rebuilds them or
// returns null. The round trip compares layout and bytes with the source. The refusal test takes
// one good archive, spoils a single field in a copy for each case and expects null. It ends by
// rebuilding an unspoiled copy, which shows that the refusals come from the spoiled fields and not
// from the archive itself.
BMessage Archived(const BBitmap& bitmap) {
  BMessage archive('ARCV');
  EXPECT_EQ(bitmap.Archive(&archive), B_OK);
  return archive;
}

TEST(BitmapArchiveTest, RoundTripKeepsPaddedRowsAndPixels) {
  // 3 pixels of 4 bytes with rows padded to 16 bytes.
  BBitmap source(BRect(0, 0, 2, 1), 0, B_RGBA32, 16);
  ASSERT_EQ(source.InitCheck(), B_OK);
  uint8* bits = static_cast<uint8*>(source.Bits());
  // The 32 bytes get the values 0, 7, 14 up to 217, all different, so a shifted or dropped byte
  // shows. The padding is filled too and takes part in the comparison below.
  for (int32 i = 0; i < source.BitsLength(); i++) bits[i] = uint8(i * 7);
  BMessage archive = Archived(source);

  std::unique_ptr<BArchivable> object(instantiate_object(&archive));
  BBitmap* copy = dynamic_cast<BBitmap*>(object.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ColorSpace(), B_RGBA32);
  EXPECT_EQ(copy->BytesPerRow(), 16);
  EXPECT_EQ(copy->Bounds(), source.Bounds());
  ASSERT_EQ(copy->BitsLength(), source.BitsLength());
  EXPECT_EQ(memcmp(copy->Bits(), source.Bits(), size_t(source.BitsLength())), 0);
}

TEST(BitmapArchiveTest, RefusesWhatItCannotRebuild) {
  BBitmap source(BRect(0, 0, 3, 3), B_RGB32);
  const BMessage good = Archived(source);

  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer. Each one edits
    // the message in place.
    void (*spoil)(BMessage*);
  } cases[] = {
      {"unknown class", [](BMessage* m) { m->ReplaceString("class", "BView"); }},
      {"no class", [](BMessage* m) { m->RemoveName("class"); }},
      {"short bits",
       [](BMessage* m) {
         // The 4 by 4 bitmap needs 4 * 4 * 4 = 64 bytes, so 8 are too few.
         uint8 few[8] = {};
         m->RemoveName("bits");
         m->AddData("bits", B_RAW_TYPE, few, sizeof(few));
       }},
      {"no bits", [](BMessage* m) { m->RemoveName("bits"); }},
      {"bits of another type",
       [](BMessage* m) {
         // 64 bytes is the right length, which leaves the type code as the only thing wrong.
         uint8 bytes[64] = {};
         m->RemoveName("bits");
         m->AddData("bits", B_INT32_TYPE, bytes, sizeof(bytes));
       }},
      {"unsupported colour space", [](BMessage* m) { m->ReplaceInt32("color_space", B_RGB16); }},
      {"no colour space", [](BMessage* m) { m->ReplaceInt32("color_space", 33562632); }},
      {"rows narrower than the pixels", [](BMessage* m) { m->ReplaceInt32("bytes_per_row", 2); }},
      {"negative row", [](BMessage* m) { m->ReplaceInt32("bytes_per_row", -16); }},
      {"huge bounds", [](BMessage* m) { m->ReplaceRect("bounds", BRect(0, 0, 1e9f, 1e9f)); }},
      {"inverted bounds", [](BMessage* m) { m->ReplaceRect("bounds", BRect(5, 5, 1, 1)); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so that one spoiled field does not carry over into the
    // next case.
    BMessage archive(good);
    c.spoil(&archive);
    std::unique_ptr<BArchivable> object(instantiate_object(&archive));
    EXPECT_EQ(object, nullptr) << c.what;
  }
  BMessage intact(good);
  std::unique_ptr<BArchivable> object(instantiate_object(&intact));
  EXPECT_NE(object, nullptr);
  EXPECT_EQ(instantiate_object(nullptr), nullptr);
}

}  // namespace
