// The mouse wheel over a scroll view's content: it scrolls the view under
// the pointer, down and up as turned, sideways with Shift held, and
// sideways too in a view that scrolls only that way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "AppDefs.h"
#include "EventInjector.h"
#include "Journey.h"
#include "PlatformTest.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "View.h"
#include "Window.h"

namespace {

class WheelJourneyTest : public PlatformTest {
protected:
  void SetUp() override {
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
  }

  void TearDown() override {
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    PlatformTest::TearDown();
    fJourney.reset();
  }

  // A scroll view around a content view at `left`, with the bars asked for.
  BScrollView* AddScrolled(float left, const char* name, bool horizontal, bool vertical) {
    auto* content = new BView(BRect(0, 0, 149, 119), name, B_FOLLOW_NONE, B_WILL_DRAW);
    auto* scrolled = new BScrollView("scroller", content, B_FOLLOW_NONE, 0, horizontal, vertical);
    scrolled->MoveTo(left, 10);
    fWindow->AddChild(scrolled);
    for (orientation direction : {B_HORIZONTAL, B_VERTICAL})
      if (BScrollBar* bar = scrolled->ScrollBar(direction)) bar->SetRange(0, 1000);
    return scrolled;
  }

  std::unique_ptr<Journey> fJourney;
  BWindow* fWindow = nullptr;
};

}  // namespace

TEST_F(WheelJourneyTest, TheWheelScrollsTheViewUnderThePointer) {
  Journey& user = *fJourney;
  fWindow = new BWindow(BRect(100, 100, 499, 299), "Wheel", B_TITLED_WINDOW, 0);
  BScrollView* both = AddScrolled(10, "both", true, true);
  BScrollView* sideways = AddScrolled(200, "sideways", true, false);
  fWindow->Show();
  ASSERT_EQ(fWindow, user.Window("Wheel"));

  struct Case {
    const char* name;
    BScrollView* scrolled;
    float down;
    bool shift;
    float vertical;    // the bars' values after the turn (-1: no such bar)
    float horizontal;
  };
  // The cases follow each other: each starts from the one before.
  const Case cases[] = {
      {"down", both, 2, false, 1, 0},
      {"back up", both, -2, false, 0, 0},
      {"shift turns it sideways", both, 2, true, 0, 1},
      {"the other view, which scrolls only sideways", sideways, 3, false, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BView* content = c.scrolled->Target();
    ASSERT_NE(nullptr, content);
    if (c.shift) {
      // Shift held while the wheel turns and the window takes the turn.
      ASSERT_TRUE(user.MoveTo(content, BPoint(50, 50)));
      platform_set_modifiers(B_SHIFT_KEY);
      EventInjector(fWindow).Wheel(0, c.down);
      ASSERT_TRUE(user.Settle());
      platform_set_modifiers(0);
    } else {
      ASSERT_TRUE(user.Wheel(content, BPoint(50, 50), c.down));
    }
    auto value = [&](orientation direction) {
      return user.Read(fWindow, [&] {
        BScrollBar* bar = c.scrolled->ScrollBar(direction);
        return bar != nullptr ? bar->Value() : -1.0f;
      });
    };
    // Positive values only tell that the bar moved, not by how much.
    EXPECT_EQ(c.vertical, std::min(value(B_VERTICAL), 1.0f));
    EXPECT_EQ(c.horizontal, std::min(value(B_HORIZONTAL), 1.0f));
  }
  // The first view kept its place while the other scrolled.
  EXPECT_EQ(0, user.Read(fWindow, [&] { return both->ScrollBar(B_VERTICAL)->Value(); }));
}
