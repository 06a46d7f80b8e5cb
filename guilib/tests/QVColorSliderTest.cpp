// The hue conversions and the colour slider family: ramps of every kind,
// the knob's place, pressing and dragging, and what the slider publishes.
#include <gtest/gtest.h>

#include <cmath>

#include "ColourTestHelpers.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVColorSlider.h"
#include "QVHSVColor.h"

namespace {

TEST(HSVConversionTest, PrimaryAndSecondaryHuesInDegrees)
{
  struct Case {
    uint8 r, g, b;
    int degrees;
  };
  // Magenta's hue is 5/6 in single precision, just below 300 degrees.
  const Case cases[] = {{255, 0, 0, 0},     {255, 255, 0, 60},   {0, 255, 0, 120},
                        {0, 255, 255, 180}, {0, 0, 255, 240},    {255, 0, 255, 299}};
  for (const Case& c : cases) {
    float h, s, v;
    RGBToHSV(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, &h, &s, &v);
    EXPECT_EQ(c.degrees, int(h * 360.0)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(1.0f, s);
    EXPECT_EQ(1.0f, v);
  }
  float h = -1, s = -1, v = -1;
  RGBToHSV(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, &h, &s, &v);
  EXPECT_EQ(0.0f, h);
  EXPECT_EQ(0.0f, s);
  EXPECT_EQ(128 / 255.0f, v);
}

TEST(HSVConversionTest, EveryHueWritesAllThreeChannels)
{
  // Just below 1, h x 6 rounds to 6 in single precision: still red.
  const float hues[] = {std::nextafter(1.0f, 0.0f), 1.0f, -0.5f, 0.0f, 0.5f};
  const float expected[][3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 1}};
  for (int i = 0; i < 5; i++) {
    float r = -1, g = -1, b = -1;
    HSVToRGB(hues[i], 1, 1, &r, &g, &b);
    EXPECT_NEAR(expected[i][0], r, 1e-5) << hues[i];
    EXPECT_NEAR(expected[i][1], g, 1e-5) << hues[i];
    EXPECT_NEAR(expected[i][2], b, 1e-5) << hues[i];
  }
  float r, g, b;
  HSVToRGB(0.3f, 0, 0.25f, &r, &g, &b);
  EXPECT_EQ(0.25f, r);
  EXPECT_EQ(0.25f, g);
  EXPECT_EQ(0.25f, b);
}

class QVColorSliderTest : public OffscreenGadgetFixture {
protected:
  // A horizontal slider at its fixed size: ramp origin at x = 17.
  template <class Slider>
  Slider* Horizontal(Slider* slider)
  {
    Place(slider, QVRect<int32>(10, 10, 152, 25));
    SetFrameLaidOut(slider, QVRect<int32>(10, 10, 152, 25));
    return slider;
  }
  static constexpr int32 kOrigin = 17;
};

TEST_F(QVColorSliderTest, FixedSizeFollowsTheKnobs)
{
  QVColorSlider slider(nullptr, 0);
  EXPECT_EQ(QVPoint<int32>(143, 16), slider.MinSize());
  EXPECT_EQ(slider.MinSize(), slider.MaxSize());
  slider.SetOrientation(1);
  EXPECT_EQ(QVPoint<int32>(16, 143), slider.MinSize());
  EXPECT_STREQ("ColorSlider", QVHueColorSlider().GadgetType());
}

TEST_F(QVColorSliderTest, PlainRampFadesFromTheValueZeroColour)
{
  auto* slider = Horizontal(new QVColorSlider(nullptr, 0));
  slider->SetFadingColors(qv_color(255, 0, 0, 255), qv_color(0, 0, 255, 255));
  QVRaster* raster = slider->Raster();
  ASSERT_NE(nullptr, raster);
  EXPECT_EQ(QVRect<int32>(0, 0, 127, 5), raster->Bounds());
  EXPECT_EQ(0xFF0000FFu, RasterWord(raster, 0, 0));
  EXPECT_EQ(0xFFFF0000u, RasterWord(raster, 127, 5));
  // Halfway: 64/127 of the way, truncated.
  EXPECT_EQ(0xFF800000u | 0x7E, RasterWord(raster, 64, 3));

  // Colours that differ only in alpha leave the ramp alone.
  static_cast<uint32*>(raster->Bits())[0] = 0x12345678;
  slider->SetFadingColors(qv_color(255, 0, 0, 10), qv_color(0, 0, 255, 20));
  EXPECT_EQ(0x12345678u, RasterWord(raster, 0, 0));
}

TEST_F(QVColorSliderTest, HueRampIsRedAtBothEndsAndGreyWithoutSaturation)
{
  auto* hue = Horizontal(new QVHueColorSlider());
  QVRaster* raster = hue->Raster();
  EXPECT_EQ(0xFFFF0000u, RasterWord(raster, 0, 0));
  EXPECT_EQ(0xFFFF0000u, RasterWord(raster, 127, 0));
  hue->fixedSaturation = 0;
  hue->fixedValue = 0.5f;
  hue->UpdateBitmap();
  for (int32 x = 0; x < 128; x += 9) EXPECT_EQ(0xFF7F7F7Fu, RasterWord(raster, x, 2)) << x;

  auto* saturation = Horizontal(new QVSatColorSlider());
  saturation->fixedHue = 2.0f / 3;
  saturation->UpdateBitmap();
  EXPECT_EQ(0xFFFFFFFFu, RasterWord(saturation->Raster(), 0, 0));
  EXPECT_EQ(0xFF0000FFu, RasterWord(saturation->Raster(), 127, 0));

  auto* value = Horizontal(new QVValColorSlider());
  EXPECT_EQ(0xFF000000u, RasterWord(value->Raster(), 0, 0));
  EXPECT_EQ(0xFFFF0000u, RasterWord(value->Raster(), 127, 0));
}

TEST_F(QVColorSliderTest, AlphaRampShowsACheckerboardThroughTheFade)
{
  auto* alpha = Horizontal(new QVAlphaColorSlider());
  alpha->SetFadingColors(qv_color(255, 0, 0, 255), qv_color(255, 0, 0, 0));
  QVRaster* raster = alpha->Raster();
  // Transparent end: the white and black cells of 3 x 3 pixels.
  EXPECT_EQ(0x00FEFEFEu, RasterWord(raster, 0, 0));
  EXPECT_EQ(0x00FEFEFEu, RasterWord(raster, 0, 2));
  EXPECT_EQ(0x00000000u, RasterWord(raster, 0, 3));
  // Opaque end: the colour itself, as (C x 255) >> 8.
  EXPECT_EQ(0xFFFE0000u, RasterWord(raster, 127, 0));
}

TEST_F(QVColorSliderTest, CMYKRampDerivesRedGreenBlueFromTheInks)
{
  auto* black = Horizontal(new QVCMYKColorSlider());
  black->SetFadingColors(qv_color(0, 0, 0, 255, 255), qv_color(0, 0, 0, 0, 255));
  EXPECT_EQ(0xFFFFFFFFu, RasterWord(black->Raster(), 0, 0));
  EXPECT_EQ(0xFF000000u, RasterWord(black->Raster(), 127, 0));
}

TEST_F(QVColorSliderTest, PressOnTheKnobSnapsAndTheFirstHoldSends)
{
  auto* slider = Horizontal(new InvokeCounter<QVColorSlider>(nullptr, 0));
  slider->SetValue(0.5f);
  // The knob of value 0.5 starts at frame left + 63 (pixel 63 of 127); a
  // press on its left edge is a knob press, not a jump of the track.
  ASSERT_TRUE(slider->MouseDown(QVPoint<int32>(10 + 63, 30), 1, 1));
  EXPECT_FLOAT_EQ(63 / 127.0f, slider->Value());
  EXPECT_EQ(0, slider->fInvokes);
  slider->MouseHold(QVPoint<int32>(10 + 63, 30), 1);
  EXPECT_EQ(1, slider->fInvokes);
  EXPECT_FLOAT_EQ(63 / 127.0f, slider->Value());
  slider->MouseHold(QVPoint<int32>(10 + 63, 30), 1);
  EXPECT_EQ(1, slider->fInvokes);

  // Past either end the value stops at 0 or 1.
  slider->MouseHold(QVPoint<int32>(400, 12), 1);
  EXPECT_EQ(1.0f, slider->Value());
  slider->MouseHold(QVPoint<int32>(-50, 12), 1);
  EXPECT_EQ(0.0f, slider->Value());
  EXPECT_EQ(3, slider->fInvokes);
  slider->MouseUp(QVPoint<int32>(-50, 12));
  slider->MouseHold(QVPoint<int32>(100, 12), 1);
  EXPECT_EQ(3, slider->fInvokes);
}

TEST_F(QVColorSliderTest, APressReportsAValueEvenWhereTheLastDragEnded)
{
  auto* slider = Horizontal(new InvokeCounter<QVColorSlider>(nullptr, 0));
  // A press on the track puts the knob's centre under the pointer.
  ASSERT_TRUE(slider->MouseDown(QVPoint<int32>(kOrigin + 40, 12), 1, 1));
  slider->MouseHold(QVPoint<int32>(kOrigin + 40, 12), 1);
  slider->MouseUp(QVPoint<int32>(kOrigin + 40, 12));
  EXPECT_FLOAT_EQ(40 / 127.0f, slider->Value());
  EXPECT_EQ(1, slider->fInvokes);

  // The program moves the slider; the user drags back to where it was.
  slider->SetValue(0.9f);
  ASSERT_TRUE(slider->MouseDown(QVPoint<int32>(kOrigin + 40, 12), 1, 1));
  slider->MouseHold(QVPoint<int32>(kOrigin + 40, 12), 1);
  EXPECT_EQ(2, slider->fInvokes);
}

TEST_F(QVColorSliderTest, DisabledOrMissedPressesAreNotTaken)
{
  auto* slider = Horizontal(new QVColorSlider(nullptr, 0));
  slider->SetValue(1.0f);
  // Below the ramp frame and away from the knob.
  EXPECT_FALSE(slider->MouseDown(QVPoint<int32>(30, 24), 1, 1));
  slider->SetEnabled(false, false);
  EXPECT_FALSE(slider->MouseDown(QVPoint<int32>(kOrigin + 10, 12), 1, 1));
}

TEST_F(QVColorSliderTest, PublishesTheValueTruncatedAndAsAFloat)
{
  auto* slider = Horizontal(new QVColorSlider("colour slider test", 0));
  EventLog peer("colour slider test");
  ASSERT_TRUE(slider->MouseDown(QVPoint<int32>(kOrigin + 100, 12), 1, 1));
  slider->MouseHold(QVPoint<int32>(kOrigin + 100, 12), 1);
  EXPECT_FLOAT_EQ(100 / 127.0f, float(peer.DS_FloatData()));
  EXPECT_EQ(0, peer.DS_IntegerData());
  slider->MouseHold(QVPoint<int32>(kOrigin + 127, 12), 1);
  EXPECT_EQ(1, peer.DS_IntegerData());
}

TEST_F(QVColorSliderTest, DrawsTheRampInsideItsFrame)
{
  auto* slider = Horizontal(new QVColorSlider(nullptr, 0));
  slider->SetFadingColors(qv_color(255, 0, 0, 255), qv_color(0, 0, 255, 255));
  Draw(slider);
  // Ramp pixel 0 lies at (origin, top + 2), pixel 127 at (origin + 127).
  EXPECT_TRUE(Same(rgb_color{0, 0, 255, 255}, Pixel(kOrigin, 13)));
  EXPECT_TRUE(Same(rgb_color{255, 0, 0, 255}, Pixel(kOrigin + 127, 13)));
}

}  // namespace
