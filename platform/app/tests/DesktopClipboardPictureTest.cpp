// Pictures and other data beyond text on the desktop's clipboard, against a
// plain Xlib client standing for another program: a picture committed by
// the program is read there as PNG with its pixels, a PNG another program
// offers is found by Lock as an archived bitmap, and a message of the
// program's own goes out and comes back whole. Large data goes by INCR
// both ways. Runs only on an X display (the desktop clipboard CTest runs it
// under a virtual X server); skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Archivable.h"
#include "Bitmap.h"
#include "Clipboard.h"
#include "DataIO.h"
#include "Display.h"
#include "Looper.h"
#include "Message.h"
#include "PlatformTest.h"
#include "TranslationUtils.h"
#include "TypeConstants.h"
#include "XClipboardClient.h"
#include "private/ImageCodecs.h"

namespace {

const char kMessageTarget[] = "application/x-vandoral-clipboard-message";

// A B_RGB32 picture whose every pixel differs from its neighbours: noise
// from a fixed seed, so that large ones do not compress below the INCR size.
std::unique_ptr<BBitmap> Picture(int32 width, int32 height) {
  auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
  uint32 seed = 12345;
  for (int32 y = 0; y < height; y++) {
    uint8* row = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
    for (int32 x = 0; x < width; x++) {
      for (int channel = 0; channel < 3; channel++) {
        seed = seed * 1103515245u + 12345u;
        row[x * 4 + channel] = uint8(seed >> 16);
      }
      row[x * 4 + 3] = 255;
    }
  }
  return bitmap;
}

// Whether two B_RGB32 pictures show the same colours (alpha left out).
::testing::AssertionResult SamePixels(const BBitmap* expected, const BBitmap* actual) {
  if (actual == nullptr) return ::testing::AssertionFailure() << "no picture";
  if (expected->Bounds() != actual->Bounds())
    return ::testing::AssertionFailure() << "other bounds: " << actual->Bounds().Width() + 1
                                         << " x " << actual->Bounds().Height() + 1;
  const int32 width = int32(expected->Bounds().Width()) + 1;
  const int32 height = int32(expected->Bounds().Height()) + 1;
  for (int32 y = 0; y < height; y++) {
    const uint8* a = static_cast<const uint8*>(expected->Bits()) + y * expected->BytesPerRow();
    const uint8* b = static_cast<const uint8*>(actual->Bits()) + y * actual->BytesPerRow();
    for (int32 x = 0; x < width; x++) {
      if (std::memcmp(a + x * 4, b + x * 4, 3) != 0)
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

std::string Png(const BBitmap& bitmap) {
  BMallocIO file;
  EXPECT_EQ(translation_detail::EncodePng(&bitmap, &file), B_OK);
  return std::string(static_cast<const char*>(file.Buffer()), file.BufferLength());
}

std::unique_ptr<BBitmap> FromPng(const std::string& bytes) {
  BMemoryIO file(bytes.data(), bytes.size());
  return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(&file));
}

class DesktopClipboardPictureTest : public PlatformTest {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "needs an X display";
    setenv("VANDORAL_DISPLAY", "sdl", 1);
    PlatformTest::SetUp();
    ASSERT_NE(Display::Current(), nullptr);
    ASSERT_FALSE(Display::Current()->IsHeadless());
    fLooper = new BLooper("clipboard watcher");
    fLooper->AddHandler(&fCatcher);
    fLooper->Run();
    ASSERT_EQ(be_clipboard->StartWatching(BMessenger(&fCatcher, fLooper)), B_OK);
  }

  void TearDown() override {
    if (fLooper != nullptr && fLooper->Lock()) {
      fLooper->RemoveHandler(&fCatcher);
      fLooper->Quit();
    }
    PlatformTest::TearDown();
  }

  static void Commit(const BMessage& data) {
    ASSERT_TRUE(be_clipboard->Lock());
    be_clipboard->Clear();
    *be_clipboard->Data() = data;
    ASSERT_EQ(be_clipboard->Commit(), B_OK);
    be_clipboard->Unlock();
  }

  // What the next Lock finds.
  static BMessage Locked() {
    BMessage data;
    if (!be_clipboard->Lock()) return data;
    data = *be_clipboard->Data();
    be_clipboard->Unlock();
    return data;
  }

  size_t Changes() {
    SyncLooper(fLooper);
    return fCatcher.Messages().size();
  }

  BLooper* fLooper = nullptr;
  MessageCatcher fCatcher{B_CLIPBOARD_CHANGED};
};

// A copied picture reaches other programs as PNG with its pixels, a small
// one in one piece and a large one by INCR; TARGETS lists it with the
// message itself, and no text.
TEST_F(DesktopClipboardPictureTest, CommittedPictureIsReadAsPng) {
  for (int32 side : {3, 400}) {
    SCOPED_TRACE(side);
    std::unique_ptr<BBitmap> picture = Picture(side, side);
    BMessage archive(B_ARCHIVED_OBJECT);
    ASSERT_EQ(picture->Archive(&archive), B_OK);
    Commit(archive);

    std::vector<std::string> targets;
    ASSERT_TRUE(x_clipboard_client::Targets(&targets));
    EXPECT_NE(std::find(targets.begin(), targets.end(), "image/png"), targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), kMessageTarget), targets.end());
    EXPECT_EQ(std::find(targets.begin(), targets.end(), "UTF8_STRING"), targets.end());

    std::string png;
    std::string type;
    ASSERT_TRUE(x_clipboard_client::Read("image/png", &png, &type));
    EXPECT_EQ(type, "image/png");
    if (side == 400) {
      EXPECT_GT(png.size(), 256u * 1024) << "not large enough for INCR";
    }
    EXPECT_TRUE(SamePixels(picture.get(), FromPng(png).get()));
    std::string text;
    EXPECT_FALSE(x_clipboard_client::Read("UTF8_STRING", &text));
    // The program's own offer is not taken back as something new.
    const size_t changes = Changes();
    EXPECT_EQ(Locked().what, uint32(B_ARCHIVED_OBJECT));
    EXPECT_EQ(Changes(), changes);
  }
}

// A PNG another program copied is found by the next Lock as an archived
// bitmap with its pixels, once; large ones come by INCR in many chunks.
// When that program quits, text copied afterwards is found again.
TEST_F(DesktopClipboardPictureTest, PngOfAnotherProgramIsFoundAsBitmap) {
  for (int32 side : {5, 300}) {
    SCOPED_TRACE(side);
    std::unique_ptr<BBitmap> picture = Picture(side, side);
    const size_t before = Changes();
    {
      x_clipboard_client::Owner owner({{"text/html", "<img>"}, {"image/png", Png(*picture)}},
                                      8192);
      ASSERT_TRUE(owner.Owning());
      BMessage data = Locked();
      EXPECT_EQ(data.what, uint32(B_ARCHIVED_OBJECT));
      std::unique_ptr<BArchivable> object(instantiate_object(&data));
      EXPECT_TRUE(SamePixels(picture.get(), dynamic_cast<BBitmap*>(object.get())));
      EXPECT_EQ(Changes(), before + 1);
      EXPECT_EQ(Locked().what, uint32(B_ARCHIVED_OBJECT));
      EXPECT_EQ(Changes(), before + 1) << "the same picture counted as a change again";
    }
  }
  x_clipboard_client::Owner text({{std::string("UTF8_STRING"), std::string("words")}});
  ASSERT_TRUE(text.Owning());
  const void* found = nullptr;
  ssize_t size = 0;
  BMessage data = Locked();
  ASSERT_EQ(data.FindData("text/plain", B_MIME_TYPE, &found, &size), B_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(found), size_t(size)), "words");
}

// Data of the program's own (several items of one type, as objects copied
// in an editor) leaves as the whole message and, offered back by another
// program once this one lost the clipboard, comes back whole. A commit of
// text alone afterwards leaves it to the display's text clipboard.
TEST_F(DesktopClipboardPictureTest, OwnMessageRoundTripsThroughAnotherProgram) {
  BMessage clip('CLIP');
  clip.AddData("image/x-test-clip", B_MIME_TYPE, "first", 5, false);
  clip.AddData("image/x-test-clip", B_MIME_TYPE, "second one", 10, false);
  Commit(clip);
  std::string flat;
  ASSERT_TRUE(x_clipboard_client::Read(kMessageTarget, &flat));
  std::string png;
  EXPECT_FALSE(x_clipboard_client::Read("image/png", &png)) << "objects are not a picture";

  // The program's clipboard changes meanwhile, then the other program
  // hands the bytes back.
  Commit(BMessage('OTHR'));
  const size_t before = Changes();
  {
    x_clipboard_client::Owner owner({{std::string(kMessageTarget), flat}});
    ASSERT_TRUE(owner.Owning());
    BMessage back = Locked();
    EXPECT_EQ(back.what, uint32('CLIP'));
    const void* item = nullptr;
    ssize_t size = 0;
    ASSERT_EQ(back.FindData("image/x-test-clip", B_MIME_TYPE, 1, &item, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(item), size_t(size)), "second one");
    EXPECT_EQ(Changes(), before + 1);

    // Copying again takes the clipboard from the other program.
    Commit(clip);
    // It hears so from the server in its own time.
    EXPECT_TRUE(WaitForCondition([&] { return owner.Lost(); }, 10000000));
  }
  std::vector<std::string> targets;
  ASSERT_TRUE(x_clipboard_client::Targets(&targets));
  EXPECT_NE(std::find(targets.begin(), targets.end(), kMessageTarget), targets.end());
}

}  // namespace
