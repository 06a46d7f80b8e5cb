// Scroll bars and scroll views: value arithmetic within the range, the
// target following the bar and the bar the target, arrows with hold repeat,
// page clicks, knob drags, the user's settings, and the scroll view's frame
// for each border.
#include <gtest/gtest.h>

#include "EventInjector.h"
#include "PlatformTest.h"
#include "ShownWindowTest.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "Window.h"

namespace {

class ScrollBarTest : public ShownWindowTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fWindow = new BWindow(BRect(0, 0, 199, 199), "Bars", B_TITLED_WINDOW, 0);
    fTarget = new BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_NONE, B_WILL_DRAW);
    fScroll = new BScrollView("scroll", fTarget, B_FOLLOW_NONE, 0, true, true, B_PLAIN_BORDER);
    fWindow->AddChild(fScroll);
    fBar = fScroll->ScrollBar(B_VERTICAL);
    fBar->SetRange(0, 400);
    fBar->SetProportion(0.2f);
    fBar->SetSteps(10, 90);
    ASSERT_TRUE(ShowWindow());
  }

  // A point of the vertical bar in window coordinates.
  BPoint BarPoint(BPoint local) {
    fWindow->Lock();
    BPoint point = fScroll->ConvertToParent(fBar->ConvertToParent(local));
    fWindow->Unlock();
    return point;
  }
  float Value() {
    fWindow->Lock();
    float value = fBar->Value();
    fWindow->Unlock();
    return value;
  }

  BView* fTarget = nullptr;
  BScrollView* fScroll = nullptr;
  BScrollBar* fBar = nullptr;
};

TEST_F(ScrollBarTest, ValueStaysInRangeAndMovesTheTarget) {
  fWindow->Lock();
  struct Case {
    float set;
    float expected;
  } cases[] = {{50, 50}, {-20, 0}, {1000, 400}, {12.4f, 12}};
  for (const Case& c : cases) {
    fBar->SetValue(c.set);
    EXPECT_EQ(fBar->Value(), c.expected) << c.set;
    EXPECT_EQ(fTarget->Bounds().top, c.expected) << c.set;
  }
  // A smaller range pulls the value (and the target) in.
  fBar->SetValue(300);
  fBar->SetRange(0, 100);
  EXPECT_EQ(fBar->Value(), 100);
  EXPECT_EQ(fTarget->Bounds().top, 100);
  // The target scrolling by itself moves the bar, not the other way round.
  fTarget->ScrollTo(0, 30);
  EXPECT_EQ(fBar->Value(), 30);
  fTarget->ScrollBy(7, 0);
  EXPECT_EQ(fScroll->ScrollBar(B_HORIZONTAL)->Value(), 0);  // its range is empty
  EXPECT_EQ(fTarget->ScrollBar(B_HORIZONTAL), fScroll->ScrollBar(B_HORIZONTAL));
  fWindow->Unlock();
}

TEST_F(ScrollBarTest, ArrowsStepAndRepeatWhileHeld) {
  fWindow->Lock();
  BRect down = fBar->_ArrowFrame(1);
  BRect up = fBar->_ArrowFrame(0);
  fWindow->Unlock();
  fInput->Click(BarPoint(down.LeftTop() + BPoint(3, 3)));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Value(), 10);
  fInput->Click(BarPoint(up.LeftTop() + BPoint(3, 3)));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Value(), 0);

  // Held down, the arrow goes on stepping until the button is released.
  fInput->MouseDown(BarPoint(down.LeftTop() + BPoint(3, 3)));
  EXPECT_TRUE(WaitForCondition([this] { return Value() >= 40; }));
  fInput->MouseUp(BarPoint(down.LeftTop() + BPoint(3, 3)));
  ASSERT_TRUE(fInput->Sync());
  float released = Value();
  // Nothing more arrives once the button is up: the repeater is gone.
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Value(), released);
}

TEST_F(ScrollBarTest, TrackClicksPageAndTheKnobDrags) {
  fWindow->Lock();
  BRect knob = fBar->_KnobFrame();
  BRect down = fBar->_ArrowFrame(1);
  fWindow->Unlock();
  // The knob's length follows the proportion of the track.
  EXPECT_GT(knob.Height(), 12);
  fInput->Click(BarPoint(BPoint(5, down.top - 3)));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Value(), 90);

  fWindow->Lock();
  fBar->SetValue(0);
  knob = fBar->_KnobFrame();
  fWindow->Unlock();
  BPoint grab(5, knob.top + 2);
  fInput->MouseDown(BarPoint(grab), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BarPoint(grab + BPoint(0, 20)), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseMoved(BarPoint(BPoint(5, 1000)), B_PRIMARY_MOUSE_BUTTON);
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Value(), 400);  // dragged past the end: the end
  fInput->MouseMoved(BarPoint(grab), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(BarPoint(grab));
  ASSERT_TRUE(fInput->Sync());
  EXPECT_EQ(Value(), 0);
  fWindow->Lock();
  EXPECT_EQ(fTarget->Bounds().top, 0);
  fWindow->Unlock();
}

TEST_F(ScrollBarTest, SettingsRoundTripAndBoundTheKnob) {
  scroll_bar_info saved;
  ASSERT_EQ(get_scroll_bar_info(&saved), B_OK);
  EXPECT_EQ(get_scroll_bar_info(nullptr), B_BAD_VALUE);
  scroll_bar_info info = saved;
  info.proportional = false;
  info.min_knob_size = 30;
  info.double_arrows = true;
  ASSERT_EQ(set_scroll_bar_info(&info), B_OK);
  scroll_bar_info read;
  get_scroll_bar_info(&read);
  EXPECT_FALSE(read.proportional);
  EXPECT_TRUE(read.double_arrows);
  EXPECT_EQ(read.min_knob_size, 30);
  fWindow->Lock();
  EXPECT_EQ(fBar->_KnobFrame().IntegerHeight() + 1, 30);
  fWindow->Unlock();
  set_scroll_bar_info(&saved);
}

TEST(ScrollViewFrameTest, GrowsByBorderAndBars) {
  struct Case {
    border_style border;
    bool horizontal, vertical;
    BRect frame;
  } cases[] = {
      {B_NO_BORDER, false, false, BRect(10, 10, 59, 39)},
      {B_PLAIN_BORDER, false, true, BRect(9, 9, 60 + B_V_SCROLL_BAR_WIDTH, 40)},
      {B_FANCY_BORDER, true, true,
       BRect(8, 8, 61 + B_V_SCROLL_BAR_WIDTH, 41 + B_H_SCROLL_BAR_HEIGHT)},
  };
  for (const Case& c : cases) {
    BView* target = new BView(BRect(10, 10, 59, 39), "t", B_FOLLOW_NONE, 0);
    BScrollView scroll("s", target, B_FOLLOW_NONE, 0, c.horizontal, c.vertical, c.border);
    EXPECT_EQ(scroll.Frame(), c.frame) << c.border;
    EXPECT_EQ(scroll.ScrollBar(B_HORIZONTAL) != nullptr, c.horizontal);
    EXPECT_EQ(scroll.ScrollBar(B_VERTICAL) != nullptr, c.vertical);
    EXPECT_EQ(target->Parent(), &scroll);
    // The target keeps its size, inside the border.
    EXPECT_EQ(target->Frame().Width(), 49);
    if (c.vertical) {
      EXPECT_EQ(scroll.ScrollBar(B_VERTICAL)->Target(), target);
      EXPECT_GT(scroll.ScrollBar(B_VERTICAL)->Frame().left, target->Frame().right);
    }
  }
}

}  // namespace
