// The string slider and its crystal slider: the new slider's range and
// text, numbers typed past the range, snapping of the knob, the drag and
// the empty range that must not divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVStringSlider.h"
#include "QVValueString.h"

namespace {

class CountingStringSlider : public QVStringSlider {
public:
  CountingStringSlider() : QVStringSlider(nullptr, 0) {}
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return QVStringSlider::Invoke(message);
  }
  int fInvokes = 0;
};

class CountingCrystal : public QVCrystalSlider {
public:
  CountingCrystal() : QVCrystalSlider(nullptr, 0) {}
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return QVCrystalSlider::Invoke(message);
  }
  int fInvokes = 0;
};

class QVStringSliderTest : public OffscreenGadgetFixture {
protected:
  // A crystal slider whose inner track is exactly 100 pixels (frame type 3
  // takes two pixels a side).
  CountingCrystal* Crystal() { return Place(new CountingCrystal(), QVRect<int32>(8, 10, 112, 26)); }

  void Type(CountingStringSlider* slider, const char* text)
  {
    slider->String()->SetText(text, false);
    BMessage entered('STRG');
    slider->MessageReceived(&entered);
  }
};

TEST_F(QVStringSliderTest, NewSliderShowsItsValueInTheEntry)
{
  auto* slider = new CountingStringSlider();
  fRoot->AddChild(slider, nullptr);
  EXPECT_EQ(0, slider->MinValue());
  EXPECT_EQ(100, slider->MaxValue());
  EXPECT_EQ(50, slider->CurrentValue());
  EXPECT_STREQ("50", slider->String()->Text());
  EXPECT_EQ(std::string("Slider"), slider->GadgetType());
}

TEST_F(QVStringSliderTest, TypedNumbersAreHeldToTheRange)
{
  auto* slider = new CountingStringSlider();
  fRoot->AddChild(slider, nullptr);
  const struct {
    const char* typed;
    float value;
    const char* shown;
  } cases[] = {{"150", 100, "100"}, {"-5", 0, "0"}, {"20*2", 40, "20*2"}, {"12.5", 12.5f, "12.5"}};
  int invokes = 0;
  for (const auto& c : cases) {
    Type(slider, c.typed);
    EXPECT_FLOAT_EQ(c.value, slider->CurrentValue()) << c.typed;
    EXPECT_STREQ(c.shown, slider->String()->Text()) << c.typed;
    EXPECT_EQ(++invokes, slider->fInvokes) << c.typed;
  }
  // The knob went to the end with 150.
  Type(slider, "150");
  EXPECT_FLOAT_EQ(slider->Slider()->RealOffset(), 0.0f + (slider->Slider()->Frame().right -
                                                          slider->Slider()->Frame().left -
                                                          slider->Slider()->FrameRect().left -
                                                          slider->Slider()->FrameRect().right));
}

TEST_F(QVStringSliderTest, KnobMovesInModulaSteps)
{
  CountingCrystal* crystal = Crystal();
  crystal->SetModulaValue(1);
  crystal->SetCurrentValue(2.74f, false);
  EXPECT_FLOAT_EQ(2.74f, crystal->RawValue());
  EXPECT_FLOAT_EQ(2, crystal->CurrentValue());
  EXPECT_FLOAT_EQ(2, crystal->RealOffset());
  crystal->SetCurrentValue(2.75f, false);
  EXPECT_FLOAT_EQ(3, crystal->RealOffset());
  // Past the ends the value is held to the range.
  crystal->SetCurrentValue(500, false);
  EXPECT_FLOAT_EQ(100, crystal->CurrentValue());
  crystal->SetCurrentValue(-500, false);
  EXPECT_FLOAT_EQ(0, crystal->CurrentValue());
}

TEST_F(QVStringSliderTest, DragFollowsThePointerAndReportsChanges)
{
  CountingCrystal* crystal = Crystal();
  // inner left is 10: a press beside the knob (value 50, at x 60) makes the
  // knob centre jump under the pointer.
  EXPECT_TRUE(crystal->MouseDown(QVPoint<int32>(30, 15), 1, 1));
  crystal->MouseHold(QVPoint<int32>(30, 15), 1);
  EXPECT_NEAR(20, crystal->CurrentValue(), 0.11);
  EXPECT_EQ(1, crystal->fInvokes);
  // The same point again is no step.
  crystal->MouseHold(QVPoint<int32>(30, 15), 1);
  EXPECT_EQ(1, crystal->fInvokes);
  // Past either end the value is pinned.
  crystal->MouseHold(QVPoint<int32>(300, 15), 1);
  EXPECT_FLOAT_EQ(100, crystal->CurrentValue());
  crystal->MouseHold(QVPoint<int32>(-300, 15), 1);
  EXPECT_FLOAT_EQ(0, crystal->CurrentValue());
  EXPECT_EQ(3, crystal->fInvokes);
}

TEST_F(QVStringSliderTest, NewPressReportsAValueSetBetweenDrags)
{
  CountingCrystal* crystal = Crystal();
  crystal->MouseDown(QVPoint<int32>(30, 15), 1, 1);
  crystal->MouseHold(QVPoint<int32>(30, 15), 1);
  const float dragged = crystal->CurrentValue();
  EXPECT_EQ(1, crystal->fInvokes);
  // The program moves the knob away; a new drag back to the same point
  // must bring the value back and report it.
  crystal->SetCurrentValue(90, false);
  crystal->MouseDown(QVPoint<int32>(30, 15), 1, 1);
  crystal->MouseHold(QVPoint<int32>(30, 15), 1);
  EXPECT_FLOAT_EQ(dragged, crystal->CurrentValue());
  EXPECT_EQ(2, crystal->fInvokes);
}

TEST_F(QVStringSliderTest, EmptyRangeKeepsTheKnobAtTheStart)
{
  CountingCrystal* crystal = Crystal();
  crystal->SetMinValue(40, false);
  crystal->SetMaxValue(40, false);
  crystal->SetCurrentValue(40, false);
  EXPECT_EQ(0, crystal->RealOffset());
  ASSERT_NO_FATAL_FAILURE(Draw(crystal));
  crystal->MouseDown(QVPoint<int32>(80, 15), 1, 1);
  crystal->MouseHold(QVPoint<int32>(80, 15), 1);
  EXPECT_FLOAT_EQ(40, crystal->CurrentValue());
  EXPECT_TRUE(std::isfinite(crystal->RawValue()));
}

TEST_F(QVStringSliderTest, DrawsTheValuePartDarkAndTheRestLight)
{
  CountingCrystal* crystal = Crystal();
  crystal->SetCurrentValue(25, false);
  ASSERT_NO_FATAL_FAILURE(Draw(crystal));
  EXPECT_TRUE(Same(PenColor(QV_PEN_HALFDARK), Pixel(12, 12)));
  EXPECT_TRUE(Same(PenColor(QV_PEN_HALFSHINE), Pixel(100, 12)));
}

TEST_F(QVStringSliderTest, PublishesTheSnappedValue)
{
  auto* slider = new QVStringSlider("Test slider value", 0);
  fRoot->AddChild(slider, nullptr);
  EventLog peer("Test slider value");
  slider->SetValue(33.36f, true);
  BMessage message('SLDR');
  slider->FillDataMessage(&message);
  EXPECT_NEAR(33.3, peer.DS_FloatData(), 1e-4);
  EXPECT_EQ(33, peer.DS_IntegerData());
  void* source = nullptr;
  EXPECT_EQ(B_OK, message.FindPointer("Source", &source));
  EXPECT_EQ(slider, source);
}

}  // namespace
