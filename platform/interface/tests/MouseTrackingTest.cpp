// A view that follows the pointer in a loop inside MouseDown, as click and
// drag detection does: GetMouse tells of the release that waits in the
// window's queue meanwhile, and the release is still handled afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "EventInjector.h"
#include "PlatformTest.h"
#include "View.h"
#include "Window.h"

namespace {

// Loops on GetMouse from MouseDown until no button is held (at most two
// seconds) and keeps what it read; keeps the releases handled afterwards.
class TrackingView : public BView {
public:
  explicit TrackingView(BRect frame) : BView(frame, "tracking", B_FOLLOW_NONE, 0) {}

  void MouseDown(BPoint) override {
    bigtime_t deadline = system_time() + 2000000;
    uint32 buttons = 1;
    BPoint where;
    while (buttons != 0 && system_time() < deadline) {
      snooze(5000);
      GetMouse(&where, &buttons, false);
      samples.push_back(where);
    }
    released = buttons == 0;
    releasedAt = where;
  }

  void MouseUp(BPoint where) override { ups.push_back(where); }

  bool released = false;
  BPoint releasedAt;
  std::vector<BPoint> samples;
  std::vector<BPoint> ups;
};

class MouseTrackingTest : public PlatformTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(EventInjector::UseHeadlessDisplay());
    PlatformTest::SetUp();
    fWindow = new BWindow(BRect(100, 100, 299, 199), "tracking", B_TITLED_WINDOW, 0);
    fView = new TrackingView(BRect(10, 10, 109, 59));
    fWindow->AddChild(fView);
    fWindow->Show();
    fInput = std::make_unique<EventInjector>(fWindow);
    ASSERT_TRUE(fInput->Sync());
  }

  void TearDown() override {
    if (fWindow != nullptr && fWindow->Lock()) fWindow->Quit();
    PlatformTest::TearDown();
  }

  BWindow* fWindow = nullptr;
  TrackingView* fView = nullptr;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(MouseTrackingTest, LoopInMouseDownSeesTheQueuedRelease) {
  // All three are queued before the window gets to the press.
  ASSERT_TRUE(fWindow->Lock());
  fInput->MouseDown(BPoint(20, 20));
  fInput->MouseMoved(BPoint(40, 25), B_PRIMARY_MOUSE_BUTTON);
  fInput->MouseUp(BPoint(45, 30));
  fWindow->Unlock();
  ASSERT_TRUE(fInput->Sync());

  ASSERT_TRUE(fWindow->Lock());
  EXPECT_TRUE(fView->released);
  // In the view's coordinates: window (45,30) is view (35,20).
  EXPECT_EQ(fView->releasedAt, BPoint(35, 20));
  // The release still reached the view afterwards.
  ASSERT_EQ(fView->ups.size(), 1u);
  EXPECT_EQ(fView->ups[0], BPoint(35, 20));
  fWindow->Unlock();
}

// Reads the pointer once from MouseDown, after the test has let another
// window handle its own pointer news meanwhile.
class PressReadingView : public BView {
public:
  explicit PressReadingView(BRect frame) : BView(frame, "reading", B_FOLLOW_NONE, 0) {}

  void MouseDown(BPoint) override {
    pressing = true;
    const bigtime_t deadline = system_time() + 10000000;
    while (!otherDone.load() && system_time() < deadline) snooze(1000);
    GetMouse(&where, &buttons, false);
  }

  std::atomic<bool> pressing{false};
  std::atomic<bool> otherDone{false};
  BPoint where;
  uint32 buttons = 0;
};

// The two tests below press at (20, 80) of the window, (10, 10) of the view
// that reads the pointer; each checks what the view read and lets go.
class PressOrderTest : public MouseTrackingTest {
protected:
  void ExpectPressRead(const PressReadingView& view) {
    ASSERT_TRUE(fWindow->Lock());
    EXPECT_EQ(view.where, BPoint(10, 10));
    EXPECT_EQ(view.buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
    fWindow->Unlock();
    ASSERT_EQ(fInput->MouseUp(BPoint(20, 80)), B_OK);
    ASSERT_TRUE(fInput->Sync());
  }
};

// The pointer moves from one window onto another and presses there at
// once: the window it left hears of that in its own thread, possibly
// after the press has begun in the other. That older news must not undo
// the press: the pressed view reads the press's place and button.
TEST_F(PressOrderTest, OlderNewsOfAnotherWindowLeavesThePressAlone) {
  BWindow* left = new BWindow(BRect(400, 100, 599, 199), "left", B_TITLED_WINDOW, 0);
  left->Show();
  EventInjector leftInput(left);
  ASSERT_TRUE(leftInput.Sync());
  auto* view = new PressReadingView(BRect(10, 70, 109, 95));
  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddChild(view);
  fWindow->Unlock();

  // What a display tells the window the pointer has left, stamped before
  // the press that follows it.
  BMessage leaving(B_MOUSE_MOVED);
  leaving.AddInt64("when", system_time());
  leaving.AddPoint("where", BPoint(-1, -1));
  leaving.AddInt32("buttons", 0);
  snooze(1000);
  ASSERT_EQ(fInput->MouseDown(BPoint(20, 80)), B_OK);
  // The press is being handled (the view waits in MouseDown) when the
  // window left gets to its news.
  const bigtime_t deadline = system_time() + 10000000;
  while (!view->pressing.load() && system_time() < deadline) snooze(1000);
  ASSERT_TRUE(view->pressing.load());
  ASSERT_EQ(left->PostMessage(&leaving), B_OK);
  ASSERT_TRUE(leftInput.Sync());
  view->otherDone = true;
  ASSERT_TRUE(fInput->Sync());

  ExpectPressRead(*view);
  if (left->Lock()) left->Quit();
}

}  // namespace

// The other way round: a window slow to get to its press finds that another
// window has already told of a later move (a window the pointer crosses as
// the display settles after the click). The press is still what the
// pressed view reads: its place and its button.
TEST_F(PressOrderTest, ALaterMoveOfAnotherWindowLeavesThePressAlone) {
  BWindow* other = new BWindow(BRect(400, 100, 599, 199), "other", B_TITLED_WINDOW, 0);
  other->Show();
  EventInjector otherInput(other);
  ASSERT_TRUE(otherInput.Sync());
  auto* view = new PressReadingView(BRect(10, 70, 109, 95));
  view->otherDone = true;
  ASSERT_TRUE(fWindow->Lock());
  fWindow->AddChild(view);
  fWindow->Unlock();

  // The press, stamped now, is handled after the other window's move,
  // stamped a moment later.
  BMessage press(B_MOUSE_DOWN);
  press.AddInt64("when", system_time());
  BMessage later(B_MOUSE_MOVED);
  later.AddInt64("when", system_time() + 1000);
  later.AddPoint("where", BPoint(50, 50));
  later.AddInt32("buttons", 0);
  ASSERT_EQ(other->PostMessage(&later), B_OK);
  ASSERT_TRUE(otherInput.Sync());
  press.AddPoint("where", BPoint(20, 80));
  press.AddInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
  press.AddInt32("clicks", 1);
  press.AddInt32("modifiers", 0);
  ASSERT_EQ(fWindow->PostMessage(&press), B_OK);
  ASSERT_TRUE(fInput->Sync());

  ExpectPressRead(*view);
  if (other->Lock()) other->Quit();
}
