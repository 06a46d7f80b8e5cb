// The scroll bar: its children for single and double arrows, the arrow
// symbols that follow its orientation, arrow steps and slider moves that
// reach the owner as one message each, and its place inside a list view.
#include <gtest/gtest.h>

#include "EventInjector.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "OffscreenGadgetFixture.h"
#include "QVArrowSlider.h"
#include "QVSlider.h"
#include "QVSymbol.h"
#include "WindowFixture.h"

namespace {

// Checks a scroll bar first as a bare object, then in a shown window. The bare tests read its
// children, symbols, orientation and border straight after construction or a setter. The window
// tests share one bar whose target is the fixture's catcher; they drive it by injected clicks or a
// direct key call, wait for the number of caught messages to grow and then read the value.
// Expected values build on each other within a test, so the order of its steps matters.
constexpr uint32 kScrolled = 'scrl';

// Sets the platform's double-arrow setting for as long as it lives.
class DoubleArrows {
public:
  explicit DoubleArrows(bool on)
  {
    // The old settings are saved before the change so that the destructor can put them back.
    // Declare the guard before the bar it is meant for, so that the setting is in force when the
    // bar builds its children.
    get_scroll_bar_info(&fSaved);
    scroll_bar_info info = fSaved;
    info.double_arrows = on;
    set_scroll_bar_info(&info);
  }
  ~DoubleArrows() { set_scroll_bar_info(&fSaved); }

private:
  scroll_bar_info fSaved;
};

// Gives null when the child is not a symbol, as for the slider's own index, so pass only arrow
// indexes before using the result.
QVSymbol* Arrow(QVArrowSlider& bar, int32 index)
{
  return dynamic_cast<QVSymbol*>(bar.ChildAt(index));
}

TEST(QVArrowSliderParts, ChildrenFollowTheDoubleArrowSetting)
{
  {
    // The inner scope ends this guard before the next one starts, so the second saves the original
    // settings and not the single-arrow ones.
    DoubleArrows single(false);
    QVArrowSlider bar(nullptr, 0);
    ASSERT_EQ(3, bar.CountChilds());
    EXPECT_EQ(bar.Slider(), bar.ChildAt(1));
    EXPECT_EQ(uint32(QVArrowSlider::kBack), Arrow(bar, 0)->Command());
    EXPECT_EQ(uint32(QVArrowSlider::kForward), Arrow(bar, 2)->Command());
  }
  DoubleArrows twice(true);
  QVArrowSlider bar(nullptr, 0);
  ASSERT_EQ(5, bar.CountChilds());
  // The 0 only holds the slider's place at index 2; the loop skips it.
  const uint32 expected[] = {QVArrowSlider::kBack, QVArrowSlider::kForward, 0,
                             QVArrowSlider::kBack, QVArrowSlider::kForward};
  for (int32 i = 0; i < 5; i++) {
    if (i == 2) {
      EXPECT_EQ(bar.Slider(), bar.ChildAt(2));
      continue;
    }
    ASSERT_NE(nullptr, Arrow(bar, i)) << i;
    EXPECT_EQ(expected[i], Arrow(bar, i)->Command()) << i;
    EXPECT_FALSE(Arrow(bar, i)->Navigable());
    EXPECT_EQ(1, Arrow(bar, i)->HoldType());
  }
  EXPECT_TRUE(bar.Navigable());
  EXPECT_STREQ("Slider", bar.GadgetType());
  EXPECT_FLOAT_EQ(0.00000001f, bar.ModulaValue());
}

TEST(QVArrowSliderParts, OrientationChoosesTheArrowsAndTheSlidersDirection)
{
  DoubleArrows twice(true);
  QVArrowSlider bar(nullptr, 0);
  EXPECT_EQ(QV_SYMBOL_ARROW_LEFT, Arrow(bar, 0)->Symbol());
  EXPECT_EQ(QV_SYMBOL_ARROW_RIGHT, Arrow(bar, 1)->Symbol());
  EXPECT_EQ(QV_SYMBOL_ARROW_LEFT, Arrow(bar, 3)->Symbol());
  EXPECT_EQ(QV_SYMBOL_ARROW_RIGHT, Arrow(bar, 4)->Symbol());
  bar.SetOrientation(1);
  EXPECT_EQ(1, bar.Slider()->Orientation());
  EXPECT_EQ(QV_SYMBOL_ARROW_UP, Arrow(bar, 0)->Symbol());
  EXPECT_EQ(QV_SYMBOL_ARROW_DOWN, Arrow(bar, 4)->Symbol());
  // The bar keeps 7 as given, but its slider gets 1 and the arrows stay vertical.
  bar.SetOrientation(7);
  EXPECT_EQ(7, bar.Orientation());
  EXPECT_EQ(1, bar.Slider()->Orientation());
  EXPECT_EQ(QV_SYMBOL_ARROW_UP, Arrow(bar, 0)->Symbol());
}

class ListLike : public QVControl {
public:
  ListLike() : QVControl(nullptr, 0) {}
  const char* GadgetType() override { return "ListView"; }
};

TEST(QVArrowSliderParts, InsideAListViewTheBarHasNoFrameOrBorder)
{
  ListLike list;
  auto* bar = new QVArrowSlider(nullptr, 0);
  // The border is 1 on each side until the bar has its list parent and RenderSetup has run.
  EXPECT_EQ(QVRect<int32>(1, 1, 1, 1), bar->Border());
  list.AddChild(bar, nullptr);
  bar->RenderSetup(false);
  EXPECT_EQ(QV_FRAME_NONE, bar->FrameType());
  EXPECT_EQ(QVRect<int32>(0, 0, 0, 0), bar->Border());
}

// The bar in a shown window, reporting to the catcher.
class QVArrowSliderTest : public WindowFixture {
protected:
  QVArrowSliderTest() : WindowFixture("scroll-bar", "catcher", kScrolled) {}

  void SetUp() override
  {
    WindowFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    auto* root = new QVControl(nullptr, 0);
    fBar = new QVArrowSlider("scroll bar value", 0);
    fBar->SetMessage(kScrolled);
    fBar->SetTarget(&fCatcher, fLooper);
    root->AddChild(fBar, nullptr);
    OpenWindow(QVRect<int32>(50, 50, 249, 79), "scroll bar", root);
    InWindow([&] {
      fBar->SetMaxValue(100, false);
      fBar->SetSmallStep(10);
      fBar->SetLargeStep(40);
      // A knob of a quarter of the range leaves free track beside it for the paging click.
      fBar->SetViewValue(0.25f, false);
    });
  }

  // The middle of child `index` in window coordinates.
  BPoint Middle(int32 index)
  {
    QVRect<int32> frame;
    InWindow([&] { frame = fBar->ChildAt(index)->Frame(); });
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  }

  size_t Reports()
  {
    // The window goes first because handling input there is what sends the message; the looper
    // then delivers it to the catcher before the count is read.
    SyncLooper(fWindow);
    SyncLooper(fLooper);
    return fCatcher.Messages().size();
  }

  QVArrowSlider* fBar = nullptr;
};

TEST_F(QVArrowSliderTest, ArrowClicksStepAndReportOnceEach)
{
  EventInjector input(fWindow);
  // The last child is a forward arrow in both layouts: index 2 with single arrows, 4 with double.
  const int32 last = [&] {
    int32 n = 0;
    InWindow([&] { n = fBar->CountChilds() - 1; });
    return n;
  }();
  ASSERT_EQ(B_OK, input.Click(Middle(last)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return Reports() == 1; }));
  float value = -1;
  InWindow([&] { value = fBar->CurrentValue(); });
  EXPECT_FLOAT_EQ(10, value);
  std::vector<BMessage> messages = fCatcher.Messages();
  void* source = nullptr;
  EXPECT_EQ(B_OK, messages[0].FindPointer("Source", &source));
  EXPECT_EQ(fBar, source);
  // A subscriber of the same name reads the value the bar has published, here 0 + 10.
  QVDataSubscriber peer("scroll bar value", 0);
  EXPECT_EQ(10, peer.DS_IntegerData());

  // At the minimum the back arrow keeps the value and still reports.
  InWindow([&] { fBar->SetCurrentValue(0, true); });
  ASSERT_EQ(B_OK, input.Click(Middle(0)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return Reports() == 2; }));
  InWindow([&] { value = fBar->CurrentValue(); });
  EXPECT_FLOAT_EQ(0, value);
}

TEST_F(QVArrowSliderTest, KeysAndTrackPagesReportThroughTheBar)
{
  const char right[] = {0x1D, 0};
  bool taken = false;
  InWindow([&] { taken = fBar->KeyDown(right, 0, 0); });
  EXPECT_TRUE(taken);
  ASSERT_TRUE(WaitForCondition([&] { return Reports() == 1; }));
  // A click on the track right of the knob pages by the large step.
  QVRect<int32> knob;
  // Read after the key step, since the knob moves with the value and the click is aimed 3 pixels
  // past its right edge.
  InWindow([&] { knob = fBar->Slider()->KnobRect(); });
  EventInjector input(fWindow);
  ASSERT_EQ(B_OK, input.Click(BPoint(knob.right + 3, (knob.top + knob.bottom) / 2)));
  ASSERT_TRUE(input.Sync());
  // The key gave the first report, so the track click has to add at least two more.
  ASSERT_TRUE(WaitForCondition([&] { return Reports() >= 3; }));
  float value = -1;
  InWindow([&] { value = fBar->CurrentValue(); });
  // The key's small step leads from 0 to 10, and one page of 40 makes 50.
  EXPECT_FLOAT_EQ(50, value);
  // Everything visible: the knob fills the track, the arrows still step.
  InWindow([&] {
    fBar->SetViewValue(1, true);
    knob = fBar->Slider()->KnobRect();
    const QVRect<int32> inner = fBar->Slider()->CutFrame(fBar->Slider()->Frame());
    EXPECT_EQ(inner.left, knob.left);
    EXPECT_EQ(inner.right, knob.right);
  });
}

}  // namespace
