// The rotary knob: turning by the pointer's angle, the gap at the bottom
// that pins the ends, values set by the program, the dimple's place and
// the background of its transparent corners.
#include <gtest/gtest.h>

#include <cmath>

#include "Bitmap.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "PixelProbe.h"
#include "QVRoundLevel.h"

namespace {

class CountingKnob : public QVRoundLevel {
public:
  explicit CountingKnob(const char* name = nullptr) : QVRoundLevel(name, 0) {}
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return QVRoundLevel::Invoke(message);
  }
  int fInvokes = 0;
};

class QVRoundLevelTest : public OffscreenGadgetFixture {
protected:
  // Frame (40, 20, 71, 51): the centre is (55, 35).
  CountingKnob* Knob(const char* name = nullptr)
  {
    return Place(new CountingKnob(name), QVRect<int32>(40, 20, 71, 51));
  }

  // Where the dimple is darkest-marked: the pixel of the bitmap in the
  // mark pen nearest to the middle of the marked area.
  bool MarkAt(const CountingKnob* knob, int x, int y)
  {
    return Same(PenColor(QV_PEN_MARK), PixelProbe::BitmapPixel(const_cast<BBitmap*>(knob->Bitmap()), x, y));
  }
};

TEST_F(QVRoundLevelTest, TurningFollowsThePointerAngle)
{
  CountingKnob* knob = Knob();
  EXPECT_TRUE(knob->MouseDown(QVPoint<int32>(55, 35), 1, 1));
  const struct {
    int32 dx, dy;
    float value;
  } cases[] = {
      {0, -10, 32},   // straight up: half the range
      {-3, 10, 0},    // in the gap, left of straight down: the minimum
      {3, 10, 64},    // right of it: the maximum
      {10, 0, 51.2f}, // right: a quarter turn past the top
      {-10, 0, 12.8f}, // left: a quarter turn before it
  };
  int invokes = 0;
  for (const auto& c : cases) {
    knob->MouseHold(QVPoint<int32>(55 + c.dx, 35 + c.dy), 1);
    EXPECT_NEAR(c.value, knob->CurrentValue(), 0.01) << c.dx << "," << c.dy;
    EXPECT_EQ(++invokes, knob->fInvokes);
  }
  // The same point again is no step; a move that leaves the clamped value
  // as it is still invokes.
  knob->MouseHold(QVPoint<int32>(55 - 10, 35), 1);
  EXPECT_EQ(invokes, knob->fInvokes);
  knob->MouseHold(QVPoint<int32>(55 + 4, 35 + 10), 1);
  knob->MouseHold(QVPoint<int32>(55 + 5, 35 + 10), 1);
  EXPECT_EQ(invokes + 2, knob->fInvokes);
  EXPECT_FLOAT_EQ(64, knob->CurrentValue());
}

TEST_F(QVRoundLevelTest, ProgramValuesAreNotClampedAndStepsDoNothing)
{
  CountingKnob* knob = Knob("Test knob value");
  EventLog peer("Test knob value");
  knob->SetCurrentValue(100);
  EXPECT_FLOAT_EQ(100, knob->CurrentValue());
  EXPECT_FLOAT_EQ(100, peer.DS_FloatData());
  EXPECT_EQ(100, peer.DS_IntegerData());
  EXPECT_EQ(0, knob->fInvokes);
  knob->IncValue(true);
  knob->DecValue(false);
  EXPECT_FLOAT_EQ(100, knob->CurrentValue());
  knob->MouseHold(QVPoint<int32>(55, 25), 1);
  EXPECT_NEAR(32, knob->CurrentValue(), 0.01);

  knob->SetMaxValue(128);
  BMessage range;
  ASSERT_EQ(0, peer.DS_MessageData(&range));
  float maximum = 0;
  EXPECT_EQ(B_OK, range.FindFloat("MaxValue", &maximum));
  EXPECT_FLOAT_EQ(128, maximum);
}

TEST_F(QVRoundLevelTest, DimpleSitsAtTheValuesAngle)
{
  CountingKnob* knob = Knob();
  // rx = ry = (31 - 14) / 2 = 8 around (15, 15) in the bitmap.
  const struct {
    float value;
    double degrees;
  } cases[] = {{0, 118.8}, {32, 268.8}, {64, 418.8}};
  for (const auto& c : cases) {
    knob->SetCurrentValue(c.value);
    knob->UpdateBitmap();
    const double a = c.degrees * M_PI / 180;
    const int x = int(15 + 8 * std::cos(a));
    const int y = int(15 + 8 * std::sin(a));
    EXPECT_TRUE(MarkAt(knob, x, y)) << c.value;
  }
  // 32 is near the top, 0 lower left and 64 lower right: the mark is not
  // at the other places.
  knob->SetCurrentValue(32);
  knob->UpdateBitmap();
  EXPECT_FALSE(MarkAt(knob, int(15 + 8 * std::cos(118.8 * M_PI / 180)),
                      int(15 + 8 * std::sin(118.8 * M_PI / 180))));
}

TEST_F(QVRoundLevelTest, CornersShowTheParentsBackground)
{
  CountingKnob* knob = Knob();
  knob->UpdateBitmap();
  // The root has the default background pen.
  auto* parent = static_cast<QVToolKit*>(fRoot);
  const rgb_color expected = parent->BackgroundPen() >= 0 ? PenColor(parent->BackgroundPen())
                                                          : parent->BackgroundColor().RGBColor();
  EXPECT_TRUE(Same(expected, PixelProbe::BitmapPixel(const_cast<BBitmap*>(knob->Bitmap()), 0, 0)));

  fRoot->SetBackgroundColor(qv_color(10, 200, 30, 255));
  knob->UpdateBitmap();
  EXPECT_TRUE(Same(rgb_color{10, 200, 30, 255},
                   PixelProbe::BitmapPixel(const_cast<BBitmap*>(knob->Bitmap()), 0, 0)));
  // The ball itself is opaque grey.
  const rgb_color middle = PixelProbe::BitmapPixel(const_cast<BBitmap*>(knob->Bitmap()), 20, 8);
  EXPECT_EQ(middle.red, middle.blue);
  EXPECT_EQ(middle.green, middle.blue);
}

}  // namespace
