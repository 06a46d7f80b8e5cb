// The slider and the text slider: knob geometry, values and their snapping,
// publishing, paging and dragging with the mouse, arrow keys, and the
// degenerate ranges that must not divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "InterfaceDefs.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVSlider.h"
#include "QVTextSlider.h"

namespace {

template <class Base>
class Counting : public Base {
public:
  Counting() : Base(nullptr, 0) {}
  status_t Invoke(BMessage* message) override
  {
    fInvokes++;
    return Base::Invoke(message);
  }
  int fInvokes = 0;
};

using CountingSlider = Counting<QVSlider>;

// Text ink of the default (black) text pen, also where glyph edges blend.
bool Dark(rgb_color c)
{
  return c.red + c.green + c.blue < 250;
}

class QVSliderTest : public OffscreenGadgetFixture {
protected:
  // A horizontal slider whose inner track is exactly 100 pixels
  // (inner.right - inner.left), frame type 5 taking one pixel a side.
  CountingSlider* TrackSlider()
  {
    return Place(new CountingSlider(), QVRect<int32>(10, 10, 112, 26));
  }
};

TEST_F(QVSliderTest, KnobLengthFollowsTheViewShareWithinTheTrack)
{
  CountingSlider* slider = TrackSlider();
  // inner = (11, 11, 111, 25): track 100.
  slider->SetViewValue(0.5f, false);
  QVRect<int32> knob = slider->KnobRect();
  EXPECT_EQ(11, knob.left);
  EXPECT_EQ(61, knob.right);
  slider->SetCurrentValue(255, false);
  knob = slider->KnobRect();
  EXPECT_EQ(61, knob.left);
  EXPECT_EQ(111, knob.right);
  EXPECT_EQ(11, knob.top);
  EXPECT_EQ(25, knob.bottom);

  // Too small a share gives the platform's smallest knob, above 1 the track.
  scroll_bar_info info;
  ASSERT_EQ(B_OK, get_scroll_bar_info(&info));
  slider->SetViewValue(0.01f, false);
  knob = slider->KnobRect();
  EXPECT_EQ(info.min_knob_size, knob.right - knob.left);
  slider->SetViewValue(3, false);
  knob = slider->KnobRect();
  EXPECT_EQ(100, knob.right - knob.left);
}

TEST_F(QVSliderTest, VerticalKnobRunsDownTheTrack)
{
  auto* slider = Place(new CountingSlider(), QVRect<int32>(10, 5, 26, 107));
  slider->SetOrientation(1);
  slider->SetCurrentValue(255, false);
  QVRect<int32> knob = slider->KnobRect();
  EXPECT_EQ(56, knob.top);
  EXPECT_EQ(106, knob.bottom);
  EXPECT_EQ(11, knob.left);
  EXPECT_EQ(25, knob.right);
}

TEST_F(QVSliderTest, SetCurrentValueClampsAndPublishesOnlyChanges)
{
  auto* slider = Place(new QVSlider("slider value", 0), QVRect<int32>(10, 10, 112, 26));
  EventLog peer("slider value");
  slider->SetCurrentValue(300, false);
  EXPECT_EQ(255, slider->RawValue());
  EXPECT_EQ(255, peer.DS_FloatData());
  EXPECT_EQ(255, peer.DS_IntegerData());
  const size_t events = peer.fEvents.size();
  EXPECT_GT(events, 0u);
  slider->SetCurrentValue(255, false);
  EXPECT_EQ(events, peer.fEvents.size());
  // A raw, unsnapped value is published; the snapped one on invocation.
  slider->SetCurrentValue(0.37f, false);
  EXPECT_FLOAT_EQ(0.37f, float(peer.DS_FloatData()));
  EXPECT_FLOAT_EQ(0.3f, slider->CurrentValue());
  slider->Invoke(nullptr);
  EXPECT_FLOAT_EQ(0.3f, float(peer.DS_FloatData()));
  EXPECT_EQ(uint32(DS_INTEGER_DATA | DS_FLOAT_DATA), peer.fEvents.back());
}

TEST_F(QVSliderTest, ModulaSnapsFromThreeQuartersAndNotAtAllWhenNotPositive)
{
  QVSlider slider(nullptr, 0);
  struct Case {
    float modula, raw, expected;
  } cases[] = {
      {1, 2.74f, 2}, {1, 2.75f, 3}, {0.1f, 0.37f, 0.3f}, {0.1f, 0.38f, 0.4f},
      {1, -2.75f, -3}, {0, 2.74f, 2.74f}, {-1, 2.74f, 2.74f},
      // The scroll bar's modula: the value stays as it is.
      {0.00000001f, 123.456f, 123.456f},
  };
  for (const Case& c : cases) {
    slider.SetModulaValue(c.modula);
    slider.SetMinValue(-10, false);
    slider.SetCurrentValue(c.raw, false);
    EXPECT_NEAR(c.expected, slider.CurrentValue(), 1e-4) << c.modula << " " << c.raw;
  }
}

TEST_F(QVSliderTest, RangeAndViewTravelInTheAttributesMessage)
{
  QVSlider slider("slider range", 0);
  QVSlider follower("slider range", 0);
  slider.SetMaxValue(1000, false);
  slider.SetViewValue(0.25f, false);
  slider.SetMinValue(-5, false);
  EXPECT_EQ(1000, follower.MaxValue());
  EXPECT_EQ(0.25f, follower.ViewValue());
  EXPECT_EQ(-5, follower.MinValue());
  BMessage message;
  ASSERT_EQ(0, slider.DS_MessageData(&message));
  float value = 0;
  EXPECT_EQ(B_OK, message.FindFloat("MaxValue", &value));
  EXPECT_EQ(1000, value);
}

TEST_F(QVSliderTest, TrackClickPagesToTheRangeEndAndRepeatsWhileHeld)
{
  CountingSlider* slider = TrackSlider();
  slider->SetCurrentValue(250, false);
  // Right of the knob.
  EXPECT_TRUE(slider->MouseDown(QVPoint<int32>(20, 18), B_PRIMARY_MOUSE_BUTTON, 1));
  slider->MouseUp(QVPoint<int32>(20, 18));
  slider->SetCurrentValue(10, false);
  slider->fInvokes = 0;
  QVRect<int32> knob = slider->KnobRect();
  const QVPoint<int32> right(knob.right + 5, 18);
  EXPECT_TRUE(slider->MouseDown(right, B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(74, slider->RawValue());
  EXPECT_EQ(1, slider->HoldType());
  slider->MouseHold(right, B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(138, slider->RawValue());
  slider->MouseHold(right, B_PRIMARY_MOUSE_BUTTON);
  slider->MouseHold(right, B_PRIMARY_MOUSE_BUTTON);
  slider->MouseHold(right, B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(255, slider->RawValue());
  EXPECT_EQ(5, slider->fInvokes);
  // Outside the track a hold does nothing.
  slider->MouseHold(QVPoint<int32>(200, 100), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(5, slider->fInvokes);
  slider->MouseUp(right);
  EXPECT_EQ(6, slider->fInvokes);

  // Left of the knob pages down, to the minimum at most.
  slider->SetCurrentValue(30, false);
  knob = slider->KnobRect();
  EXPECT_TRUE(slider->MouseDown(QVPoint<int32>(knob.left - 1, 18), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(0, slider->RawValue());
}

TEST_F(QVSliderTest, DraggingTheKnobMapsItsEdgeOntoTheRange)
{
  CountingSlider* slider = TrackSlider();
  slider->SetModulaValue(1);
  // Grab the knob (11..61) at x 36: grab offset 25 to its right edge.
  EXPECT_TRUE(slider->MouseDown(QVPoint<int32>(36, 18), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(0, slider->HoldType());
  EXPECT_EQ(0, slider->fInvokes);
  // Right edge at 86: (100 - 75) / 50 of the way from the maximum.
  slider->MouseHold(QVPoint<int32>(61, 18), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_NEAR(255 - 0.5f * 255, slider->RawValue(), 1e-3);
  EXPECT_EQ(1, slider->fInvokes);
  // Not moving reports nothing; past the track's end gives the maximum.
  slider->MouseHold(QVPoint<int32>(61, 18), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(1, slider->fInvokes);
  slider->MouseHold(QVPoint<int32>(200, 18), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(255, slider->RawValue());
  slider->MouseHold(QVPoint<int32>(-100, 18), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(0, slider->RawValue());
  EXPECT_EQ(3, slider->fInvokes);
  slider->MouseUp(QVPoint<int32>(-100, 18));
  EXPECT_EQ(4, slider->fInvokes);

  // Without continuous reports only the release reports.
  slider->SetContinous(false);
  slider->fInvokes = 0;
  QVRect<int32> knob = slider->KnobRect();
  slider->MouseDown(QVPoint<int32>(knob.left + 2, 18), B_PRIMARY_MOUSE_BUTTON, 1);
  slider->MouseHold(QVPoint<int32>(knob.left + 30, 18), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(0, slider->fInvokes);
  slider->MouseUp(QVPoint<int32>(knob.left + 30, 18));
  EXPECT_EQ(1, slider->fInvokes);
}

TEST_F(QVSliderTest, DegenerateKnobsAndRangesNeverDivideByZero)
{
  CountingSlider* slider = TrackSlider();
  // An empty range: the knob at the start, a drag leaves the maximum.
  slider->SetMinValue(50, false);
  slider->SetMaxValue(50, false);
  slider->SetCurrentValue(50, false);
  QVRect<int32> knob = slider->KnobRect();
  EXPECT_EQ(11, knob.left);
  slider->MouseDown(QVPoint<int32>(knob.left + 2, 18), B_PRIMARY_MOUSE_BUTTON, 1);
  slider->MouseHold(QVPoint<int32>(knob.left + 20, 18), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(50, slider->RawValue());
  slider->MouseUp(QVPoint<int32>(knob.left + 20, 18));

  // A knob filling the track although the view share is below 1: the
  // value cannot move and stays a number.
  slider->SetMinValue(0, false);
  slider->SetMaxValue(255, false);
  slider->SetCurrentValue(100, false);
  slider->SetViewValue(0.999999f, false);
  scroll_bar_info info;
  ASSERT_EQ(B_OK, get_scroll_bar_info(&info));
  scroll_bar_info big = info;
  big.min_knob_size = 50;
  ASSERT_EQ(B_OK, set_scroll_bar_info(&big));
  auto* narrow = Place(new CountingSlider(), QVRect<int32>(10, 40, 50, 56));
  narrow->SetViewValue(0.2f, false);
  narrow->SetCurrentValue(100, false);
  knob = narrow->KnobRect();
  narrow->MouseDown(QVPoint<int32>(knob.left + 2, 48), B_PRIMARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(knob.left, 11);
  EXPECT_EQ(knob.right, 49);
  // The knob's right edge stays inside the track.
  narrow->MouseHold(QVPoint<int32>(knob.left + 1, 48), B_PRIMARY_MOUSE_BUTTON);
  EXPECT_EQ(100, narrow->RawValue());
  narrow->MouseUp(QVPoint<int32>(knob.left + 1, 48));
  ASSERT_EQ(B_OK, set_scroll_bar_info(&info));

  // View exactly 1: presses are taken but change nothing.
  slider->SetViewValue(1, false);
  slider->fInvokes = 0;
  EXPECT_TRUE(slider->MouseDown(QVPoint<int32>(100, 18), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(100, slider->RawValue());
  EXPECT_EQ(0, slider->fInvokes);
}

TEST_F(QVSliderTest, ArrowKeysStepOnlyWithoutModifiersAndWhenEnabled)
{
  CountingSlider* slider = TrackSlider();
  slider->SetCurrentValue(100, false);
  const char left[] = {0x1C, 0};
  const char right[] = {0x1D, 0};
  const char up[] = {0x1E, 0};
  EXPECT_TRUE(slider->KeyDown(right, 0, 0));
  EXPECT_EQ(116, slider->RawValue());
  EXPECT_TRUE(slider->KeyDown(left, 0, 0));
  EXPECT_TRUE(slider->KeyDown(left, 0, 0));
  EXPECT_EQ(84, slider->RawValue());
  EXPECT_FALSE(slider->KeyDown(right, 0x1, 0));
  EXPECT_FALSE(slider->KeyDown(up, 0, 0));
  EXPECT_EQ(3, slider->fInvokes);
  slider->SetEnabled(false, false);
  EXPECT_FALSE(slider->KeyDown(right, 0, 0));
  EXPECT_FALSE(slider->MouseDown(QVPoint<int32>(100, 18), B_PRIMARY_MOUSE_BUTTON, 1));
  EXPECT_EQ(84, slider->RawValue());
}

TEST_F(QVSliderTest, DrawingShowsTrackKnobAndGrip)
{
  CountingSlider* slider = TrackSlider();
  Draw(slider);
  // The track right of the knob, the knob's face and its grip.
  EXPECT_TRUE(Same(PenColor(QV_PEN_BG_SLIDER), Pixel(90, 18)));
  EXPECT_TRUE(Same(PenColor(QV_PEN_BG_BUTTON), Pixel(20, 15)));
  const QVRect<int32> knob = slider->KnobRect();
  const int32 cx = knob.left + 2 + (knob.right - knob.left - 4) / 2;
  EXPECT_FALSE(Same(PenColor(QV_PEN_BG_BUTTON), Pixel(cx - 1, 18)));

  // The grip is two grooves across the travel with a ridge between them:
  // symmetric, left to right and top to bottom, so it reads as a mark and
  // not as a letter.
  for (int32 vertical = 0; vertical <= 1; vertical++) {
    slider->SetOrientation(vertical);
    Draw(slider);
    const QVRect<int32> r = slider->KnobRect();
    const QVRect<int32> inside(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    const int32 gx = inside.left + (inside.right - inside.left) / 2 - 1;
    const int32 gy = inside.top + (inside.bottom - inside.top) / 2 - 1;
    for (int32 i = 0; i < 3; i++) {
      for (int32 j = 0; j < 3; j++) {
        // i runs along the travel, j across it.
        const int32 x = vertical ? gx + j : gx + i;
        const int32 y = vertical ? gy + i : gy + j;
        const qv_pen want = i == 1 ? QV_PEN_SHINE : QV_PEN_DARK;
        EXPECT_TRUE(Same(PenColor(want), Pixel(x, y)))
            << (vertical ? "vertical " : "horizontal ") << x << "," << y;
      }
    }
  }
}

TEST_F(QVSliderTest, TextSliderShowsThePaddedValueOnAWideEnoughKnob)
{
  auto* slider = Place(new Counting<QVTextSlider>(), QVRect<int32>(10, 10, 200, 40));
  char text[256];
  slider->StringHook(1.5f, text, sizeof text);
  EXPECT_STREQ(" 1.5", text);
  const QVPoint<int32> size = slider->StringSize("8888.8", nullptr, nullptr, -1, 0, false);
  EXPECT_GE(slider->MinKnobSize().x, size.x + 8);
  EXPECT_GE(slider->MinKnobSize().y, size.y + 8);
  EXPECT_STREQ("Slider", slider->GadgetType());
  slider->SetCurrentValue(12.5f, false);
  Draw(slider);
  // Text ink on the knob.
  const QVRect<int32> knob = slider->KnobRect();
  int ink = 0;
  for (int32 y = knob.top + 2; y < knob.bottom - 2; y++)
    for (int32 x = knob.left + 2; x < knob.right - 2; x++)
      if (Dark(Pixel(x, y))) ink++;
  EXPECT_GT(ink, 5);
}

TEST_F(QVSliderTest, SizesFollowTheKnobAndAnotherSliderParent)
{
  QVSlider lone(nullptr, 0);
  scroll_bar_info info;
  ASSERT_EQ(B_OK, get_scroll_bar_info(&info));
  EXPECT_EQ(QVPoint<int32>(2 * info.min_knob_size + 2, 15), lone.MinSize());
  EXPECT_EQ(QVPoint<int32>(65538, 65538), lone.MaxSize());
  CountingSlider* placed = TrackSlider();
  EXPECT_EQ(QVPoint<int32>(65538, 15), placed->MaxSize());
  placed->SetOrientation(1);
  EXPECT_EQ(QVPoint<int32>(15, 2 * info.min_knob_size + 2), placed->MinSize());
  EXPECT_EQ(QVPoint<int32>(15, 65538), placed->MaxSize());
}

}  // namespace
