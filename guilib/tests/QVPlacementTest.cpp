// Where pickers and torn-off pages open: beside their gadget, inside the
// (headless, 1024 x 768) screen with room for the window manager's frame.
#include <gtest/gtest.h>

#include "PlatformTest.h"
#include "QVRect.h"
#include "Window.h"
#include "../private/QVPlacement.h"

namespace {

class QVPlacementTest : public PlatformTest {
protected:
  void SetUp() override
  {
    PlatformTest::SetUp();
    // 200 x 150 content, titled: 24 pixels of title bar above, 4 around.
    fWindow = new BWindow(BRect(0, 0, 199, 149), "picker", B_FLOATING_WINDOW_LOOK,
                          B_FLOATING_APP_WINDOW_FEEL, 0);
  }
  void TearDown() override
  {
    if (fWindow->Lock()) fWindow->Quit();
    PlatformTest::TearDown();
  }
  BPoint Beside(QVRect<int32> anchor)
  {
    fWindow->Lock();
    qv_place_beside(fWindow, anchor);
    BPoint at = fWindow->Frame().LeftTop();
    fWindow->Unlock();
    return at;
  }

  BWindow* fWindow = nullptr;
};

TEST_F(QVPlacementTest, PickerOpensBesideItsGadgetInsideTheScreen)
{
  const struct {
    const char* name;
    QVRect<int32> anchor;
    BPoint expected;
  } cases[] = {
      {"below, left edges lined up", QVRect<int32>(100, 100, 140, 118), BPoint(100, 145)},
      {"above when there is no room below", QVRect<int32>(300, 700, 340, 718),
       BPoint(300, 700 - 2 - 4 - 150)},
      {"pulled in from the right edge", QVRect<int32>(950, 100, 990, 118),
       BPoint(1023 - 4 - 199, 145)},
      {"pulled in from the left edge", QVRect<int32>(-30, 100, 10, 118), BPoint(4, 145)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Beside(c.anchor));
  }
}

TEST_F(QVPlacementTest, AWindowOffTheScreenIsMovedInTheLeastDistance)
{
  fWindow->Lock();
  fWindow->MoveTo(900, 700);
  qv_keep_on_screen(fWindow);
  EXPECT_EQ(BPoint(1023 - 4 - 199, 767 - 4 - 149), fWindow->Frame().LeftTop());
  fWindow->MoveTo(300, 5);
  qv_keep_on_screen(fWindow);
  EXPECT_EQ(BPoint(300, 24), fWindow->Frame().LeftTop());
  // A window that fits stays where it is.
  fWindow->MoveTo(400, 300);
  qv_keep_on_screen(fWindow);
  EXPECT_EQ(BPoint(400, 300), fWindow->Frame().LeftTop());
  fWindow->Unlock();
}

}  // namespace
