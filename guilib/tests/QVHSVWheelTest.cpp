// The colour wheel and the wheel page: the disc's mapping of points to hue
// and saturation and back, painting at a brightness, picking by mouse and
// arrow keys, and the page's brightness slider.
#include <gtest/gtest.h>

#include <cmath>

#include "ColourTestHelpers.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVColorSlider.h"
#include "QVHSVView.h"
#include "QVHSVWheel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The hue at a screen angle (degrees counter-clockwise, y up), in degrees.
double HueAtAngle(double degrees)
{
  const double a = degrees * kPi / 180;
  return QVHSVWheel::CalcHue(float(std::cos(a) * 40), float(std::sin(a) * 40)) * 360.0;
}

TEST(QVHSVWheelMappingTest, PureHuesSitAtTheirScreenAngles)
{
  const double table[][2] = {{60, 0},   {120, 60},      {180, 120},   {240, 180},
                             {300, 240}, {0, 300},      {15, 308.79}, {20, 315},
                             {45, 351.21}};
  for (const auto& row : table) {
    const double hue = std::fmod(HueAtAngle(row[0]), 360.0);
    // Red may come out as 0 or 360 depending on the angle's rounding.
    const double distance = std::min(std::fabs(hue - row[1]), 360 - std::fabs(hue - row[1]));
    EXPECT_LT(distance, 0.02) << row[0];
  }
}

TEST(QVHSVWheelMappingTest, SaturationGrowsSlowlyNearTheCentre)
{
  EXPECT_NEAR(0.0, QVHSVWheel::CalcSaturation(0, 0, 128, 128), 1e-6);
  EXPECT_NEAR(0.2929, QVHSVWheel::CalcSaturation(32, 0, 128, 128), 1e-4);
  EXPECT_NEAR(1.0, QVHSVWheel::CalcSaturation(0, -64, 128, 128), 1e-6);
  EXPECT_NEAR(1.606, QVHSVWheel::CalcSaturation(64, 64, 128, 128), 1e-3);
}

class QVHSVWheelTest : public OffscreenGadgetFixture {
protected:
  InvokeCounter<QVHSVWheel>* PlaceWheel()
  {
    auto* wheel = Place(new InvokeCounter<QVHSVWheel>(nullptr, 0), QVRect<int32>(0, 0, 127, 127));
    SetFrameLaidOut(wheel, QVRect<int32>(0, 0, 127, 127));
    return wheel;
  }
};

TEST_F(QVHSVWheelTest, StartsWhiteAndOpaque)
{
  QVHSVWheel wheel(nullptr, 0);
  EXPECT_EQ(qv_color(255, 255, 255, 255), wheel.Color());
  EXPECT_EQ(QVPoint<int32>(128, 128), wheel.MinSize());
  EXPECT_EQ(wheel.MinSize(), wheel.MaxSize());
}

TEST_F(QVHSVWheelTest, MarkerOfRedIsOnTheRimAtSixtyDegreesAndGreyAtTheCentre)
{
  auto* wheel = PlaceWheel();
  wheel->SetColor(qv_color(255, 0, 0, 255));
  float x, y;
  const float side = 127;
  wheel->CalcPos(x, y, side, side);
  const double dx = x - side / 2;
  const double dy = side / 2 - y;
  EXPECT_NEAR(side / 2, std::hypot(dx, dy), 0.01);
  EXPECT_NEAR(60.0, std::atan2(dy, dx) * 180 / kPi, 0.01);

  wheel->SetColor(qv_color(90, 90, 90, 255));
  wheel->CalcPos(x, y, side, side);
  EXPECT_NEAR(side / 2, x, 0.01);
  EXPECT_NEAR(side / 2, y, 0.01);
  EXPECT_EQ(0, wheel->fInvokes);
}

TEST_F(QVHSVWheelTest, BrightnessRepaintsTheDiscAndHueOnlyMovesTheMarker)
{
  auto* wheel = PlaceWheel();
  const BBitmap* bitmap = wheel->Bitmap();
  // The disc's centre pixel is white at full brightness.
  EXPECT_EQ(0xFFFFFFFFu, BitmapWord(bitmap, 63, 63));
  wheel->SetValue(0.5f);
  EXPECT_EQ(0xFF7F7F7Fu, BitmapWord(bitmap, 63, 63));
  const uint32 rim = BitmapWord(bitmap, 63, 20);
  wheel->SetHue(0.5f);
  wheel->SetSaturation(1);
  EXPECT_EQ(rim, BitmapWord(bitmap, 63, 20));
  EXPECT_EQ(0.5f, wheel->Value());
}

TEST_F(QVHSVWheelTest, PicksAtTheCentreAndBeyondTheRim)
{
  auto* wheel = PlaceWheel();
  ASSERT_TRUE(wheel->MouseDown(QVPoint<int32>(60, 60), 1, 1));
  wheel->CalcColor(63.5f, 63.5f, 127, 127);
  EXPECT_NEAR(0.0f, wheel->Saturation(), 1e-4);
  // Far out at 60 degrees: saturation 1 and red.
  wheel->CalcColor(63.5f + 100 * 0.5f, 63.5f - 100 * 0.866f, 127, 127);
  EXPECT_EQ(1.0f, wheel->Saturation());
  const qv_color red = wheel->Color();
  EXPECT_EQ(255, red.R());
  EXPECT_LT(red.G() + red.B(), 40);
  EXPECT_EQ(2, wheel->fInvokes);
}

TEST_F(QVHSVWheelTest, HoldingStillPicksOnceAndEachPressPicksAgain)
{
  auto* wheel = PlaceWheel();
  ASSERT_TRUE(wheel->MouseDown(QVPoint<int32>(30, 40), 1, 1));
  wheel->MouseHold(QVPoint<int32>(30, 40), 1);
  wheel->MouseHold(QVPoint<int32>(30, 40), 1);
  EXPECT_EQ(1, wheel->fInvokes);
  wheel->MouseUp(QVPoint<int32>(30, 40));
  // The program sets another colour; a press at the same point reports.
  wheel->SetColor(qv_color(0, 0, 255, 255));
  ASSERT_TRUE(wheel->MouseDown(QVPoint<int32>(30, 40), 1, 1));
  wheel->MouseHold(QVPoint<int32>(30, 40), 1);
  EXPECT_EQ(2, wheel->fInvokes);
  EXPECT_NE(qv_color(0, 0, 255, 255), wheel->Color());

  wheel->SetEnabled(false, false);
  EXPECT_FALSE(wheel->MouseDown(QVPoint<int32>(30, 40), 1, 1));
}

TEST_F(QVHSVWheelTest, ArrowKeysAtTheRimKeepFullSaturation)
{
  auto* wheel = PlaceWheel();
  wheel->SetColor(qv_color(255, 0, 0, 255));
  const char right[] = {29, 0};
  EXPECT_TRUE(wheel->KeyDown(right, 0, 0));
  EXPECT_EQ(1.0f, wheel->Saturation());
  EXPECT_EQ(1, wheel->fInvokes);
  // With Shift the arrow is not the wheel's.
  const char up[] = {30, 0};
  EXPECT_FALSE(wheel->KeyDown(up, 0x1, 0));
  EXPECT_EQ(1, wheel->fInvokes);
}

TEST_F(QVHSVWheelTest, ViewKeepsItsOwnColourAndFollowsTheSlider)
{
  auto* view = Place(new InvokeCounter<QVHSVView>(nullptr, 0), QVRect<int32>(0, 0, 150, 142));
  view->SetColor(qv_color(255, 0, 0, 200));
  EXPECT_EQ(qv_color(255, 0, 0, 200), view->Color());
  EXPECT_EQ(0.0f, view->Slider()->Value());
  // The ramp runs from red at full brightness (top) to black.
  EXPECT_EQ(255, view->Slider()->MinColor().R());
  EXPECT_EQ(0, view->Slider()->MaxColor().R());

  view->Slider()->SetValue(0.25f);
  BMessage moved('SLID');
  view->MessageReceived(&moved);
  EXPECT_EQ(0.75f, view->Value());
  EXPECT_EQ(0.75f, view->Wheel()->Value());
  EXPECT_EQ(1, view->fInvokes);
  view->MessageReceived(&moved);
  EXPECT_EQ(1, view->fInvokes);

  // The wheel's own hue does not count until the wheel reports a pick.
  view->Wheel()->SetHue(0.5f);
  EXPECT_EQ(191, view->Color().R());
  BMessage picked('WHEE');
  view->MessageReceived(&picked);
  EXPECT_EQ(0, view->Color().R());
  EXPECT_EQ(2, view->fInvokes);
}

}  // namespace
