// Picture buttons, tool-bar buttons and the picture shadow: sizes by mode
// and picture, pictures read from files (and the disabled picture derived
// from them), what is drawn, and the shadow's blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DrawingFixture.h"
#include "QVPictureButton.h"
#include "QVRaster.h"
#include "QVToolBarIcon.h"
#include "TgaImage.h"

namespace {

// Size tests set a button's label, picture and mode and compare its smallest and largest size with
// hand-made sums. Drawing tests place a gadget under the fixture's root, draw it on a cleared
// bitmap and judge the result by counting pixels of a telling colour. The shadow tests need no
// gadget: they fill a raster, run the blend on it and read single pixels back. Place has to come
// before drawing, since it gives the gadget its frame, its clip rectangle and its render setup.
const uint32 kGreen = 0xFF00FF00u;

// A raster of w x h pixels, every one `word`.
std::unique_ptr<QVRaster> Solid(int32 w, int32 h, uint32 word)
{
  // The rectangle's edges are inclusive, so an 8 x 6 raster spans 0..7 and 0..5. That is where the
  // 7 and 5 in the expected sizes below come from.
  auto raster = std::make_unique<QVRaster>(QVRect<int32>(0, 0, w - 1, h - 1));
  for (int32 y = 0; y < h; y++) {
    // Rows are stepped by BytesPerRow rather than by width, so padding at a row's end does no
    // harm.
    auto* row =
        reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits()) + y * raster->BytesPerRow());
    for (int32 x = 0; x < w; x++) row[x] = word;
  }
  return raster;
}

// Reads one 32-bit pixel. Neither coordinate is checked, so the caller must stay inside the
// raster.
uint32 Word(QVRaster* raster, int32 x, int32 y)
{
  return reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits()) +
                                   y * raster->BytesPerRow())[x];
}

class QVPictureButtonTest : public DrawingFixture {
protected:
  void MakeSettings() override
  {
    // Label text is blue, enabled or disabled, on a white button, so Bluish finds the label and
    // neither the background nor the green picture.
    WriteFile("/boot/home/config/settings/Tessaline_settings",
              "QV_PEN_BG_BUTTON = 255,255,255,255\n"
              "QV_PEN_TEXT = 0,0,255,255\n"
              "QV_PEN_DISABLEDTEXT = 0,0,255,255\n");
    DrawingFixture::MakeSettings();
    // An 8 x 6 green picture.
    WriteFile("/boot/home/green.tga", MakeTga24(8, 6, [](int, int) { return 0x00FF00u; }));
    WriteFile("/boot/home/broken.tga", "not a picture");
  }

  // A template, so that the caller gets its own button type back and can go on calling that type's
  // methods.
  template <class Button>
  Button* Place(Button* button)
  {
    fRoot->AddChild(button, nullptr);
    button->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    button->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fBitmap->Lock();
    button->RenderSetup(false);
    fBitmap->Unlock();
    return button;
  }

  // Starts from white, so a later count sees this drawing alone and nothing left from an earlier
  // one. It returns void because ASSERT_TRUE requires that.
  void DrawGadget(QVControl* gadget)
  {
    Clear(rgb_color{255, 255, 255, 255});
    ASSERT_TRUE(gadget->Lock());
    gadget->Draw(gadget->Frame());
    gadget->Unlock();
  }

  int Count(bool (*test)(rgb_color))
  {
    int n = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        if (test(Pixel(x, y))) n++;
    return n;
  }
  // White passes green > 200 but fails on red and blue, so the background is not counted.
  static bool Green(rgb_color c) { return c.green > 200 && c.red < 50 && c.blue < 50; }
  // The margin of 40 also takes in softened letter edges: half blue on white, about (127, 127,
  // 255), passes, while white and greys fail.
  static bool Bluish(rgb_color c) { return c.blue > c.red + 40; }
};

TEST_F(QVPictureButtonTest, ToolBarSizesFollowModeAndPicture)
{
  auto* icon = Place(new QVToolBarIcon(nullptr, 0));
  icon->SetLabel("Send", false);
  fBitmap->Lock();
  // Place ran the setup before there was a label, so it runs again before the text is measured.
  icon->RenderSetup(false);
  fBitmap->Unlock();
  QVPoint<int32> text = icon->StringSize("Send", nullptr, nullptr);
  auto picture = Solid(8, 6, kGreen);
  // With a text of 20 x 10, mode 2 with the picture gives max(32, 15) = 32 by 13 + 10 = 23, and
  // mode 4 gives 41 by 4 + max(9, 16) = 20. Mode 1 ignores the picture, and modes 3 and 5 have no
  // size.
  struct Case {
    qv_toolbaricon_mode mode;
    bool picture;
    QVPoint<int32> size;
  } cases[] = {
      {0, true, {4 + 7 + 4, 4 + 5 + 4}},
      {0, false, {4 + 4, 4 + 4}},
      {1, true, {4 + text.x + 8, 4 + text.y + 6}},
      {2, true, {std::max(4 + text.x + 8, 4 + 7 + 4), 4 + 5 + 4 + text.y}},
      {2, false, {std::max(4 + text.x + 8, 4 + 4), 4 + 4 + text.y}},
      {4, true, {4 + 7 + 4 + 2 + text.x + 4, 4 + std::max(5 + 4, text.y + 6)}},
      {4, false, {4 + 4 + 2 + text.x + 4, 4 + std::max(4, text.y + 6)}},
      {3, true, {0, 0}},
      {5, true, {0, 0}},
  };
  // One icon goes through all cases, so its size must follow each change and keep nothing of the
  // previous mode or picture.
  for (const Case& c : cases) {
    icon->SetMode(c.mode);
    icon->SetBitmap(c.picture ? picture.get() : nullptr);
    EXPECT_EQ(c.size, icon->MinSize()) << c.mode << c.picture;
    EXPECT_EQ(c.size, icon->MaxSize()) << c.mode << c.picture;
  }
}

// The label beside the picture: the whole picture at the left, centred
// vertically, the label right of it after a gap, both inside the frame.
TEST_F(QVPictureButtonTest, LabelBesideThePictureIsDrawnAtItsRight)
{
  auto picture = Solid(8, 6, kGreen);
  auto* icon = Place(new QVToolBarIcon(nullptr, 0));
  icon->SetLabel("HI", false);
  icon->SetBitmap(picture.get());
  icon->SetMode(QV_TOOLBARICON_PICTURE_BESIDE_TEXT);
  fBitmap->Lock();
  icon->RenderSetup(false);
  fBitmap->Unlock();
  QVPoint<int32> size = icon->MinSize();
  ASSERT_LE(size.x, kWidth);
  ASSERT_LE(size.y, kHeight);
  // Place gave the icon the whole bitmap; the checks below need it at exactly its minimum size.
  icon->SetFrame(QVRect<int32>(0, 0, size.x - 1, size.y - 1));
  DrawGadget(icon);

  // Starts inside out, so the first Add sets all four edges. With a count of 0 the edges mean
  // nothing.
  struct Box {
    int left = kWidth, top = kHeight, right = -1, bottom = -1, count = 0;
    void Add(int x, int y)
    {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      count++;
    }
  } green, blue;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      if (Green(Pixel(x, y))) green.Add(x, y);
      if (Bluish(Pixel(x, y))) blue.Add(x, y);
    }
  EXPECT_EQ(48, green.count);
  EXPECT_EQ(2 + 1, green.left);
  // For a height of 20 this is 2 + 10 / 2 = 7: the picture fills rows 7..12, with seven rows free
  // above and below.
  EXPECT_EQ(2 + (size.y - 4 - 6) / 2, green.top);
  ASSERT_GT(blue.count, 0);
  // Counts the free columns between the two: a picture ending at column 10 lets the label start at
  // 15 or later.
  EXPECT_GE(blue.left - green.right - 1, 4);
  EXPECT_LT(blue.right, size.x - 2);
  EXPECT_GE(blue.top, 2);
  EXPECT_LT(blue.bottom, size.y - 2);
  // Top plus bottom is twice the centre, so 6 allows the centres to lie three pixels apart.
  EXPECT_LE(std::abs((blue.top + blue.bottom) - (green.top + green.bottom)), 6);
}

TEST_F(QVPictureButtonTest, FilePictureBringsAStippledDisabledPictureOnce)
{
  auto* icon = Place(new QVToolBarIcon(nullptr, 0));
  icon->SetBitmap("/boot/home/green.tga");
  ASSERT_NE(nullptr, icon->Bitmap());
  QVRaster* disabled = icon->DisabledBitmap();
  ASSERT_NE(nullptr, disabled);
  // These four pixels show the stipple: the picture's own colour where x + y is even, opaque white
  // where it is odd.
  EXPECT_EQ(Word(icon->Bitmap(), 0, 0), Word(disabled, 0, 0));
  EXPECT_EQ(0xFFFFFFFFu, Word(disabled, 1, 0));
  EXPECT_EQ(0xFFFFFFFFu, Word(disabled, 0, 1));
  EXPECT_EQ(Word(icon->Bitmap(), 1, 1), Word(disabled, 1, 1));
  icon->SetBitmap("/boot/home/green.tga");
  // Loading the same file again must keep the disabled raster already there, hence the comparison
  // of pointers.
  EXPECT_EQ(disabled, icon->DisabledBitmap());

  // An unreadable file leaves no picture: the frame only.
  icon->SetBitmap("/boot/home/broken.tga");
  EXPECT_EQ(nullptr, icon->Bitmap());
  EXPECT_EQ(QVPoint<int32>(8, 8), icon->MinSize());
  auto* button = Place(new QVPictureButton(nullptr, 0));
  button->SetBitmap("/boot/home/missing.tga");
  EXPECT_EQ(nullptr, button->Bitmap());
  EXPECT_EQ(QVPoint<int32>(8, 8), button->MinSize());
}

TEST_F(QVPictureButtonTest, DisabledButtonsShowTheNormalPictureWhenTheyHaveNoOther)
{
  auto picture = Solid(8, 6, kGreen);
  auto* icon = Place(new QVToolBarIcon(nullptr, 0));
  icon->SetBitmap(picture.get());
  icon->SetEnabled(false, false);
  DrawGadget(icon);
  // All 8 x 6 = 48 pixels stay green: a picture given as a raster brings no stippled one with it.
  EXPECT_EQ(48, Count(Green));
  auto other = Solid(8, 6, 0xFF808080u);
  icon->SetDisabledBitmap(other.get());
  DrawGadget(icon);
  EXPECT_EQ(0, Count(Green));
}

TEST_F(QVPictureButtonTest, PictureButtonNeverDrawsItsLabel)
{
  auto picture = Solid(8, 6, kGreen);
  auto* button = Place(new QVPictureButton(nullptr, 0));
  button->SetLabel("HIH", false);
  button->SetBitmap(picture.get());
  // The same 15 x 13 as an icon showing its picture alone, so the label adds nothing to the size.
  EXPECT_EQ(QVPoint<int32>(4 + 7 + 4, 4 + 5 + 4), button->MinSize());
  DrawGadget(button);
  EXPECT_EQ(48, Count(Green));
  EXPECT_EQ(0, Count(Bluish));
}

TEST(CreateShadowTest, OpaquePictureIsUnchanged)
{
  auto raster = Solid(6, 5, 0xFF336699u);
  create_shadow(raster.get());
  for (int32 y = 0; y < 5; y++)
    for (int32 x = 0; x < 6; x++) EXPECT_EQ(0xFF336699u, Word(raster.get(), x, y));
}

TEST(CreateShadowTest, TransparentBorderDarkensBelowAndRightOnly)
{
  // A 3 x 3 opaque white square in the middle of a transparent 7 x 7.
  auto raster = Solid(7, 7, 0);
  // Covers columns and rows 2..4, leaving a transparent border two pixels wide for the shadow to
  // fall on.
  for (int32 y = 2; y <= 4; y++)
    for (int32 x = 2; x <= 4; x++)
      reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits()) +
                                y * raster->BytesPerRow())[x] = 0xFFFFFFFFu;
  create_shadow(raster.get());
  // The square itself stays.
  EXPECT_EQ(0xFFFFFFFFu, Word(raster.get(), 3, 3));
  // Right of and below the square: black shadow.
  uint32 right = Word(raster.get(), 5, 3);
  // The top byte is the alpha, the shadow's strength; the lower 24 bits are its colour and must be
  // 0 for black.
  uint32 below = Word(raster.get(), 3, 5);
  EXPECT_GT(right >> 24, 0u);
  EXPECT_EQ(0u, right & 0xFFFFFFu);
  EXPECT_GT(below >> 24, 0u);
  // More shadow right of the square than left of it, where only the blur
  // reaches.
  EXPECT_GT(right >> 24, Word(raster.get(), 1, 3) >> 24);
  // The top row and left column never receive shadow.
  for (int32 i = 0; i < 7; i++) {
    EXPECT_EQ(0u, Word(raster.get(), i, 0));
    EXPECT_EQ(0u, Word(raster.get(), 0, i));
  }
}

}  // namespace
