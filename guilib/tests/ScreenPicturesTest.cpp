// The pictures the toolkit builds pixel by pixel, on screens of scale 2 to
// 4: the colour wheel, the knob, the channel selector and the icons of the
// font and file rows are shown from drawings at the screen's pixels, with
// shading and slanted edges finer than squares of whole pixels, yet as the
// scale-1 picture enlarged apart from that detail; their own pixels stay
// those of scale 1. The whole-pixel drawing they share is checked alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ColourTestHelpers.h"
#include "Display.h"
#include "Entry.h"
#include "HeadlessDisplay.h"
#include "Node.h"
#include "NodeInfo.h"
#include "OffscreenGadgetFixture.h"
#include "QVEntryItem.h"
#include "QVFontItem.h"
#include "QVHSVWheel.h"
#include "QVRoundLevel.h"
#include "RGBASelector.h"
#include "Screen.h"
#include "SystemPalette.h"
#include "../private/QVScreenPictures.h"

namespace {

// How a drawing at `scale` stands against the scale-1 picture `small` over
// `area` (in the picture's pixels, inclusive).
struct ScreenComparison {
  // Squares of scale x scale screen pixels, and those not of one colour: a
  // picture drawn small and enlarged has none.
  int32 squares = 0;
  int32 uneven = 0;
  int32 pixels = 0;
  // Screen pixels with a channel outside what the picture's pixel and its
  // eight neighbours span: a shifted, lost or wrong drawing has them.
  int32 strays = 0;
};

ScreenComparison CompareWithEnlarged(const BBitmap& small, const BBitmap& larger, int32 scale,
                                     QVRect<int32> area)
{
  ScreenComparison result;
  const int32 width = small.Bounds().IntegerWidth() + 1;
  const int32 height = small.Bounds().IntegerHeight() + 1;
  for (int32 y = area.top; y <= area.bottom; y++) {
    for (int32 x = area.left; x <= area.right; x++) {
      uint8 low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
      for (int32 ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ny++) {
        for (int32 nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); nx++) {
          const uint32 word = BitmapWord(&small, nx, ny);
          for (int32 c = 0; c < 3; c++) {
            low[c] = std::min(low[c], uint8(word >> (8 * c)));
            high[c] = std::max(high[c], uint8(word >> (8 * c)));
          }
        }
      }
      const uint32 corner = RGBOf(BitmapWord(&larger, x * scale, y * scale));
      bool even = true;
      for (int32 sy = 0; sy < scale; sy++) {
        for (int32 sx = 0; sx < scale; sx++) {
          const uint32 word = RGBOf(BitmapWord(&larger, x * scale + sx, y * scale + sy));
          even = even && word == corner;
          for (int32 c = 0; c < 3; c++) {
            const uint8 channel = uint8(word >> (8 * c));
            if (channel < low[c] || channel > high[c]) {
              result.strays++;
              break;
            }
          }
        }
      }
      result.squares++;
      result.pixels += scale * scale;
      result.uneven += !even;
    }
  }
  return result;
}

// Each test runs on screens of scale 2, 3 and 4.
class ScreenPicturesTest : public OffscreenGadgetFixture,
                           public ::testing::WithParamInterface<int32> {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Display::UseHeadless());
    fDisplay = static_cast<HeadlessDisplay*>(Display::Current());
    fScale = GetParam();
    fDisplay->SetScale(fScale);
    OffscreenGadgetFixture::SetUp();
  }
  void TearDown() override
  {
    OffscreenGadgetFixture::TearDown();
    fDisplay->SetScale(1);
  }

  // What the screen shows of the container, against its own pixels, over
  // `area`.
  ScreenComparison Shown(QVRect<int32> area)
  {
    std::unique_ptr<BBitmap> larger(fBitmap->LargerPicture(fScale));
    EXPECT_NE(nullptr, larger);
    if (larger == nullptr) return ScreenComparison();
    return CompareWithEnlarged(*fBitmap, *larger, fScale, area);
  }

  // Runs `make` while the screen is of scale 1, as for a program on an
  // ordinary screen.
  template <class Make>
  auto AtScaleOne(Make make)
  {
    fDisplay->SetScale(1);
    auto made = make();
    fDisplay->SetScale(fScale);
    return made;
  }

  HeadlessDisplay* fDisplay = nullptr;
  int32 fScale = 2;
};

// The number of pixels in which two pictures of one size differ.
int32 DifferingWords(const BBitmap& a, const BBitmap& b)
{
  int32 differing = 0;
  for (int32 y = 0; y <= a.Bounds().IntegerHeight(); y++)
    for (int32 x = 0; x <= a.Bounds().IntegerWidth(); x++)
      differing += BitmapWord(&a, x, y) != BitmapWord(&b, x, y);
  return differing;
}

TEST_P(ScreenPicturesTest, TheColourWheelIsComputedAtTheScreensPixels)
{
  ASSERT_EQ(fScale, BScreen().Scale());
  // The largest disc, cut off by the container's last rows, and a smaller
  // one as a layout gives it (discs of odd and even sides).
  for (const int32 side : {128, 110, 111}) {
    SCOPED_TRACE("side " + std::to_string(side));
    const QVRect<int32> frame(0, 0, side, side);
    const auto place = [&] {
      auto* made = Place(new QVHSVWheel(nullptr, 0), frame);
      SetFrameLaidOut(made, frame);
      // Red at 0.8 brightness puts the marker on the rim.
      made->SetColor(qv_color(204, 0, 0, 255));
      return made;
    };
    QVHSVWheel* wheel = place();
    Draw(wheel);
    // Within the rim every square of screen pixels takes hues and
    // saturations of its own, where the enlarged disc has one colour a
    // square.
    const int32 inner = side / 5;
    const ScreenComparison inside = Shown(QVRect<int32>(inner, inner, side - inner, side - inner));
    EXPECT_GT(inside.uneven * 4, inside.squares * 3) << inside.uneven << " of " << inside.squares;
    EXPECT_EQ(0, inside.strays);
    const int32 bottom = std::min(side, int32(kHeight - 3));
    const ScreenComparison whole = Shown(QVRect<int32>(0, 0, side, bottom));
    EXPECT_LT(whole.strays * 100, whole.pixels * 3) << whole.strays;

    // Away from the marker the disc's pixels meet the background nowhere:
    // the rims lie between them all round, as at scale 1.
    float markX, markY;
    wheel->CalcPos(markX, markY, float(side), float(side));
    std::unique_ptr<BBitmap> larger(fBitmap->LargerPicture(fScale));
    ASSERT_NE(nullptr, larger);
    const uint32 background = RGBOf(BitmapWord(larger.get(), fScale * side + 1, 0));
    const auto rgb = [](rgb_color c) { return uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue; };
    const uint32 rims[] = {rgb(PenColor(QV_PEN_HALFDARK)), rgb(PenColor(QV_PEN_SHINE)),
                           rgb(PenColor(QV_PEN_DARK))};
    int32 discPixels = 0, specks = 0;
    for (int32 y = 1; y < fScale * bottom; y++) {
      for (int32 x = 1; x < fScale * side + 1; x++) {
        if (std::fabs(float(x) / fScale - markX) < 8 && std::fabs(float(y) / fScale - markY) < 8)
          continue;
        const uint32 word = RGBOf(BitmapWord(larger.get(), x, y));
        if (word == background || std::find(std::begin(rims), std::end(rims), word) != std::end(rims))
          continue;
        discPixels++;
        specks += RGBOf(BitmapWord(larger.get(), x - 1, y)) == background ||
                  RGBOf(BitmapWord(larger.get(), x + 1, y)) == background ||
                  RGBOf(BitmapWord(larger.get(), x, y - 1)) == background ||
                  RGBOf(BitmapWord(larger.get(), x, y + 1)) == background;
      }
    }
    EXPECT_GT(discPixels, fScale * fScale * side * side / 2);
    EXPECT_EQ(0, specks);

    // The wheel's own pixels are the disc of an ordinary screen.
    QVHSVWheel* plain = AtScaleOne(place);
    EXPECT_EQ(0, DifferingWords(*plain->Bitmap(), *wheel->Bitmap()));
    fRoot->RemoveChild(plain);
    fRoot->RemoveChild(wheel);
    delete plain;
    delete wheel;
  }
}

TEST_P(ScreenPicturesTest, TheKnobsBallIsShadedAtTheScreensPixels)
{
  auto* knob = Place(new QVRoundLevel("knob", 0), QVRect<int32>(10, 10, 41, 41));
  knob->SetMinValue(0);
  knob->SetMaxValue(100);
  knob->SetCurrentValue(0);
  Draw(knob);
  // The ball left of its dimple (which sits at the lower left for the
  // smallest value) and above it: its shading and outline step by screen
  // pixels.
  const ScreenComparison ball = Shown(QVRect<int32>(10, 10, 41, 26));
  EXPECT_GT(ball.uneven * 2, ball.squares) << ball.uneven << " of " << ball.squares;
  EXPECT_EQ(0, ball.strays);
  const ScreenComparison whole = Shown(QVRect<int32>(10, 10, 41, 41));
  EXPECT_LT(whole.strays * 100, whole.pixels * 3) << whole.strays;

  auto* plain = AtScaleOne([&] {
    auto* made = Place(new QVRoundLevel("plain", 0), QVRect<int32>(50, 10, 81, 41));
    made->SetMinValue(0);
    made->SetMaxValue(100);
    made->SetCurrentValue(0);
    made->UpdateBitmap();
    return made;
  });
  EXPECT_EQ(0, DifferingWords(*plain->Bitmap(), *knob->Bitmap()));
}

TEST_P(ScreenPicturesTest, TheChannelMarksAreDrawnAtTheScreensPixelsEnabledOrNot)
{
  auto* selector = Place(new RGBASelector(), QVRect<int32>(10, 10, 65, 29));
  selector->SetRGBA(true, true, true, true);
  const QVRect<int32> strip = selector->CutFrame(selector->Frame());
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    selector->SetEnabled(enabled, false);
    Draw(selector);
    const ScreenComparison marks = Shown(strip);
    EXPECT_GT(marks.uneven, 8);
    EXPECT_LT(marks.strays * 100, marks.pixels * 3) << marks.strays;
  }
  // The dimmed pixels of the disabled look cover whole squares of screen
  // pixels, as they cover whole pixels at scale 1.
  std::unique_ptr<BBitmap> larger(fBitmap->LargerPicture(fScale));
  ASSERT_NE(nullptr, larger);
  for (int32 y = strip.top; y <= strip.bottom; y++) {
    for (int32 x = strip.left; x <= strip.right; x++) {
      if ((x - strip.left + y - strip.top) % 2 == 0) continue;
      for (int32 i = 0; i < fScale * fScale; i++)
        ASSERT_EQ(0xCCCCCCu, RGBOf(BitmapWord(larger.get(), fScale * x + i % fScale,
                                              fScale * y + i / fScale)))
            << x << "," << y;
    }
  }
}

TEST_P(ScreenPicturesTest, TheFontRowsLetterIsDrawnAtTheScreensPixels)
{
  QVFontItem item("DejaVu Sans", true);
  item.SetFontStyle("Book");
  auto* row = Place(new QVControl("row", 0), QVRect<int32>(0, 0, 200, 16));
  ASSERT_TRUE(row->Lock());
  item.RenderSetup(row);
  item.DrawItem(row, QVRect<int32>(0, 0, 200, 16), QVPoint<int32>(0, 0), nullptr, 0);
  row->Sync();
  row->Unlock();
  // The icon stands at the row's left, before the name.
  const ScreenComparison letter = Shown(QVRect<int32>(4, 1, 19, 16));
  EXPECT_GT(letter.uneven, 8);
  EXPECT_LT(letter.strays * 100, letter.pixels * 3) << letter.strays;
}

TEST_P(ScreenPicturesTest, AFileRowsIconIsDrawnAtTheScreensPixels)
{
  WriteFile("/boot/home/notes", "some text");
  BEntry entry("/boot/home/notes");
  entry_ref ref;
  ASSERT_EQ(B_OK, entry.GetRef(&ref));
  QVEntryItem item(ref);
  ASSERT_NE(nullptr, item.Icon());
  std::unique_ptr<BBitmap> larger(item.Icon()->LargerPicture(fScale));
  ASSERT_NE(nullptr, larger);
  // The icon reads as the file's own: each pixel the colour of the 8-bit
  // icon's index, the transparent one transparent.
  BBitmap mapped(BRect(0, 0, 15, 15), B_CMAP8);
  BNode node(&ref);
  BNodeInfo info(&node);
  ASSERT_EQ(B_OK, info.GetTrackerIcon(&mapped, B_MINI_ICON));
  ASSERT_EQ(mapped.Bounds(), item.Icon()->Bounds());
  for (int32 y = 0; y < 16; y++) {
    for (int32 x = 0; x < 16; x++) {
      const uint8 index = static_cast<const uint8*>(mapped.Bits())[y * mapped.BytesPerRow() + x];
      const rgb_color color = SystemPalette::ColorForIndex(index);
      const uint32 expected = uint32(color.alpha) << 24 | uint32(color.red) << 16 |
                              uint32(color.green) << 8 | color.blue;
      ASSERT_EQ(expected, BitmapWord(item.Icon(), x, y)) << x << "," << y;
    }
  }
  // The page's folded corner steps by screen pixels.
  const ScreenComparison icon =
      CompareWithEnlarged(*item.Icon(), *larger, fScale, QVRect<int32>(0, 0, 15, 15));
  EXPECT_GT(icon.uneven, 2);
  EXPECT_LT(icon.strays * 100, icon.pixels * 3) << icon.strays;
}

// A picture of whole pixels: a block, a slanted line and the transparent
// index around them.
std::unique_ptr<BBitmap> BlockAndSlant()
{
  auto picture = std::make_unique<BBitmap>(BRect(0, 0, 11, 11), B_CMAP8);
  uint8* bits = static_cast<uint8*>(picture->Bits());
  std::memset(bits, B_TRANSPARENT_8_BIT, size_t(picture->BitsLength()));
  for (int32 y = 1; y <= 4; y++)
    for (int32 x = 1; x <= 5; x++) bits[y * picture->BytesPerRow() + x] = 0;
  for (int32 i = 0; i < 6; i++) bits[(6 + i) * picture->BytesPerRow() + 5 + i] = 0;
  return picture;
}

INSTANTIATE_TEST_SUITE_P(DenseScreens, ScreenPicturesTest, ::testing::Values(2, 3, 4));

TEST(ScreenPixelArtTest, StraightEdgesStayAndSlantsStepByScreenPixels)
{
  const std::unique_ptr<BBitmap> picture = BlockAndSlant();
  EXPECT_EQ(nullptr, tessaline_detail::PixelArtForScreen(picture.get(), 1));
  const uint32 clear = uint32(B_TRANSPARENT_32_BIT.alpha) << 24 |
                       uint32(B_TRANSPARENT_32_BIT.red) << 16 |
                       uint32(B_TRANSPARENT_32_BIT.green) << 8 | B_TRANSPARENT_32_BIT.blue;
  for (const int32 scale : {2, 3, 4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    std::unique_ptr<BBitmap> copy(tessaline_detail::PixelArtForScreen(picture.get(), scale));
    ASSERT_NE(nullptr, copy);
    std::unique_ptr<BBitmap> larger(copy->LargerPicture(scale));
    ASSERT_NE(nullptr, larger);
    EXPECT_EQ(0xFF000000u, BitmapWord(copy.get(), 1, 1));
    EXPECT_EQ(clear, BitmapWord(copy.get(), 0, 0));
    // The block's edges, away from its corners, and its inside are the
    // picture enlarged; the transparent ground stays transparent.
    for (int32 y = 2 * scale; y < 4 * scale; y++) {
      EXPECT_EQ(0xFF000000u, BitmapWord(larger.get(), scale, y));
      EXPECT_EQ(clear, BitmapWord(larger.get(), scale - 1, y));
    }
    for (int32 x = 2 * scale; x < 5 * scale; x++) {
      EXPECT_EQ(0xFF000000u, BitmapWord(larger.get(), x, 5 * scale - 1));
      EXPECT_EQ(clear, BitmapWord(larger.get(), x, 5 * scale));
    }
    // Along the slant each stair is filled in at its screen pixel next to
    // the line, and no further: the line runs smooth and keeps its width,
    // each of its pixels its colour at its centre.
    for (int32 i = 1; i < 5; i++) {
      const int32 x = 5 + i, y = 6 + i;
      SCOPED_TRACE("slant pixel " + std::to_string(i));
      EXPECT_EQ(0xFF000000u, BitmapWord(larger.get(), x * scale + scale / 2, y * scale + scale / 2));
      EXPECT_EQ(0xFF000000u, BitmapWord(larger.get(), (x + 1) * scale, y * scale + scale - 1));
      EXPECT_EQ(clear, BitmapWord(larger.get(), (x + 1) * scale + scale - 1, y * scale));
      EXPECT_EQ(0xFF000000u, BitmapWord(larger.get(), x * scale + scale - 1, (y + 1) * scale));
      EXPECT_EQ(clear, BitmapWord(larger.get(), x * scale, (y + 1) * scale + scale - 1));
    }
  }
}

}  // namespace
