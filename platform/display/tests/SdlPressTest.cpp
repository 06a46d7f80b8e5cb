// Presses on a real X server with a window manager: the window pressed
// takes the pointer until the buttons go up, whichever window has the keys.
// A press in a pop-up that never takes the focus (a menu's window) stays
// with the pop-up, and the window with the keys hears nothing of it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Journey.h"
#include "PlatformTest.h"
#include "View.h"
#include "Window.h"
#include "XSession.h"

namespace {

// A window that keeps the mouse messages it gets, with their points (in
// the window's coordinates).
class MouseLog : public BWindow {
public:
  MouseLog(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags)
      : BWindow(frame, title, look, feel, flags) {
    AddChild(new BView(Bounds(), "inside", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
  }

  void DispatchMessage(BMessage* message, BHandler* handler) override {
    if (message->what == B_MOUSE_DOWN || message->what == B_MOUSE_UP ||
        message->what == B_MOUSE_MOVED) {
      BPoint where;
      int32 buttons = 0;
      message->FindPoint("where", &where);
      message->FindInt32("buttons", &buttons);
      std::lock_guard<std::mutex> guard(fLock);
      fSeen.push_back(Seen{message->what, where, buttons});
    }
    BWindow::DispatchMessage(message, handler);
  }

  struct Seen {
    uint32 what;
    BPoint where;
    int32 buttons;
  };

  std::vector<Seen> Take() {
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<Seen> seen;
    seen.swap(fSeen);
    return seen;
  }

  BView* Inside() { return ChildAt(0); }

private:
  std::mutex fLock;
  std::vector<Seen> fSeen;
};

std::string Describe(const std::vector<MouseLog::Seen>& seen) {
  std::string text;
  for (const MouseLog::Seen& s : seen) {
    const char* name = s.what == B_MOUSE_DOWN ? "down" : s.what == B_MOUSE_UP ? "up" : "moved";
    text += std::string(name) + "(" + std::to_string(static_cast<int>(s.where.x)) + "," +
            std::to_string(static_cast<int>(s.where.y)) + ") ";
  }
  return text;
}

class SdlPressTest : public PlatformTest {
protected:
  bool WantsHeadlessDisplay() const override { return false; }

  void SetUp() override {
    XSession::StartForTest();
    if (IsSkipped() || HasFatalFailure()) return;
    fJourney = std::make_unique<Journey>();
    PlatformTest::SetUp();
    ASSERT_TRUE(fJourney->OnXServer());
  }

  void TearDown() override {
    if (!fJourney) return;
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    PlatformTest::TearDown();
    fJourney.reset();
  }

  MouseLog* Open(BRect frame, const char* title, window_look look, window_feel feel,
                 uint32 flags) {
    auto* window = new MouseLog(frame, title, look, feel, flags);
    fWindows.push_back(window);
    window->Show();
    return window;
  }

  std::unique_ptr<Journey> fJourney;
  std::vector<BWindow*> fWindows;
};

}  // namespace

// The presses and releases among what a window got, and the moves with a
// button held when `held` is set.
std::vector<MouseLog::Seen> Presses(const std::vector<MouseLog::Seen>& seen, bool held = false) {
  std::vector<MouseLog::Seen> presses;
  for (const MouseLog::Seen& s : seen)
    if (s.what != B_MOUSE_MOVED || (held && s.buttons != 0)) presses.push_back(s);
  return presses;
}

// The user clicks and drags in a pop-up standing over the window that has
// the keys, and in that window: each time the window pressed gets the
// press, the moves and the release at the points pressed, even when the
// pointer left it while the button was down, and the other window gets
// nothing while the button is down (no move, no release). The window with
// the keys keeps them.
TEST_F(SdlPressTest, TheWindowPressedTakesThePointerUntilTheRelease) {
  Journey& user = *fJourney;
  MouseLog* main = Open(BRect(100, 100, 499, 399), "Main", B_TITLED_WINDOW_LOOK,
                        B_NORMAL_WINDOW_FEEL, 0);
  ASSERT_EQ(main, user.Window("Main"));
  ASSERT_TRUE(user.Click(main->Inside(), BPoint(20, 20)));
  ASSERT_EQ(main, user.Focused());
  MouseLog* popUp = Open(BRect(250, 200, 369, 319), "PopUp", B_NO_BORDER_WINDOW_LOOK,
                         B_FLOATING_ALL_WINDOW_FEEL,
                         B_AVOID_FOCUS | B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE);
  ASSERT_EQ(popUp, user.Window("PopUp"));

  struct Case {
    const char* what;
    MouseLog* pressed;
    BPoint from;
    BPoint to;  // the same point for a click
  };
  const std::vector<Case> cases = {
      {"a click in the pop-up", popUp, BPoint(30, 40), BPoint(30, 40)},
      {"a drag in the pop-up", popUp, BPoint(60, 50), BPoint(90, 100)},
      {"a drag out of the pop-up onto the window", popUp, BPoint(60, 50), BPoint(-80, 90)},
      {"a drag in the window", main, BPoint(20, 250), BPoint(120, 280)},
      {"a drag out of the window", main, BPoint(20, 250), BPoint(440, 280)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MouseLog* other = c.pressed == main ? popUp : main;
    ASSERT_TRUE(user.MoveTo(c.pressed->Inside(), c.from));
    main->Take();
    popUp->Take();
    if (c.from == c.to)
      ASSERT_TRUE(user.Click(c.pressed->Inside(), c.from));
    else
      ASSERT_TRUE(user.Drag(c.pressed->Inside(), c.from, c.to));
    const std::vector<MouseLog::Seen> inOther = other->Take();
    const std::vector<MouseLog::Seen> inPressed = c.pressed->Take();
    // The pointer may come over the other window once the button is up.
    EXPECT_TRUE(Presses(inOther, true).empty()) << Describe(inOther);
    const std::vector<MouseLog::Seen> presses = Presses(inPressed);
    ASSERT_EQ(2u, presses.size()) << Describe(inPressed);
    EXPECT_EQ(B_MOUSE_DOWN, presses[0].what);
    EXPECT_EQ(c.from, presses[0].where);
    EXPECT_EQ(B_MOUSE_UP, presses[1].what);
    EXPECT_EQ(c.to, presses[1].where);
    EXPECT_EQ(main, user.Focused());
  }
}
