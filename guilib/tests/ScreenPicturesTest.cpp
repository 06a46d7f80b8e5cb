// The pictures the toolkit builds pixel by pixel, on a screen of scale 2:
// the colour wheel and the knob are shown from drawings at the screen's
// pixels, with shading and edges finer than squares of 2 x 2, yet as the
// scale-1 picture enlarged apart from that detail; their own pixels stay
// those of scale 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ColourTestHelpers.h"
#include "Display.h"
#include "HeadlessDisplay.h"
#include "OffscreenGadgetFixture.h"
#include "QVHSVWheel.h"
#include "QVRoundLevel.h"
#include "Screen.h"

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

class ScreenPicturesTest : public OffscreenGadgetFixture {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Display::UseHeadless());
    fDisplay = static_cast<HeadlessDisplay*>(Display::Current());
    fDisplay->SetScale(2);
    OffscreenGadgetFixture::SetUp();
  }
  void TearDown() override
  {
    OffscreenGadgetFixture::TearDown();
    fDisplay->SetScale(1);
  }

  // What the screen shows of the container at scale 2, against its own
  // pixels, over `area`.
  ScreenComparison Shown(QVRect<int32> area)
  {
    std::unique_ptr<BBitmap> larger(fBitmap->LargerPicture(2));
    EXPECT_NE(nullptr, larger);
    if (larger == nullptr) return ScreenComparison();
    return CompareWithEnlarged(*fBitmap, *larger, 2, area);
  }

  // Runs `make` while the screen is of scale 1, as for a program on an
  // ordinary screen.
  template <class Make>
  auto AtScaleOne(Make make)
  {
    fDisplay->SetScale(1);
    auto made = make();
    fDisplay->SetScale(2);
    return made;
  }

  HeadlessDisplay* fDisplay = nullptr;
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

TEST_F(ScreenPicturesTest, TheColourWheelIsComputedAtTheScreensPixels)
{
  ASSERT_EQ(2, BScreen().Scale());
  auto* wheel = Place(new QVHSVWheel(nullptr, 0), QVRect<int32>(0, 0, 127, 127));
  SetFrameLaidOut(wheel, QVRect<int32>(0, 0, 127, 127));
  // Red at 0.8 brightness puts the marker on the rim.
  wheel->SetColor(qv_color(204, 0, 0, 255));
  Draw(wheel);
  // Within the rim every square of screen pixels takes hues and
  // saturations of its own, where the enlarged disc has one colour a square.
  const ScreenComparison inside = Shown(QVRect<int32>(24, 24, 103, 103));
  EXPECT_GT(inside.uneven * 4, inside.squares * 3) << inside.uneven << " of " << inside.squares;
  EXPECT_EQ(0, inside.strays);
  // Over the whole disc with its rim and the background around it (the
  // container's lower rows lie beyond its bitmap).
  const ScreenComparison whole = Shown(QVRect<int32>(0, 0, 127, 117));
  EXPECT_LT(whole.strays * 100, whole.pixels * 3) << whole.strays;

  // The wheel's own pixels are the disc of an ordinary screen.
  auto* plain = AtScaleOne([&] {
    auto* made = Place(new QVHSVWheel(nullptr, 0), QVRect<int32>(0, 0, 127, 127));
    SetFrameLaidOut(made, QVRect<int32>(0, 0, 127, 127));
    made->SetColor(qv_color(204, 0, 0, 255));
    return made;
  });
  EXPECT_EQ(0, DifferingWords(*plain->Bitmap(), *wheel->Bitmap()));
}

TEST_F(ScreenPicturesTest, TheKnobsBallIsShadedAtTheScreensPixels)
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

}  // namespace
