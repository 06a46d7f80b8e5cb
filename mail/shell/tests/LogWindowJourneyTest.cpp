// The log window driven as a person meets it: a line logged while the user
// works in another window shows the log window, hidden or not, without
// taking the keys from that window or covering it. On the headless display
// and on a real X server with a window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Journey.h"
#include "ParlecLogWindow.h"
#include "ShellTest.h"
#include "View.h"
#include "Window.h"
#include "XSession.h"

namespace {

class LogWindowJourneyTest : public ShellJourneyTest {
protected:
  // The user works in the main window while filters write lines: the first
  // line shows the hidden log window and the next ones add to it, each time
  // behind the main window, which keeps the keys; after the user brings the
  // log window forward and goes back to the main window, and after closing
  // it, a new line leaves it behind again.
  void NewLinesLeaveTheLogWindowBehind() {
    Journey& user = *fJourney;
    fMain = new BWindow(BRect(100, 100, 499, 399), "Main", B_TITLED_WINDOW, 0);
    fMain->AddChild(new BView(fMain->Bounds(), "inside", B_FOLLOW_ALL_SIDES, B_WILL_DRAW));
    fMain->Show();
    ASSERT_EQ(fMain, user.Window("Main"));
    BView* inside = user.View(fMain, "inside");
    auto focusedIs = [&](BWindow* window) {
      return user.WaitFor([&] { return user.Focused() == window; }, "the focus moved");
    };
    ASSERT_TRUE(user.Click(inside, BPoint(20, 20)));
    ASSERT_TRUE(focusedIs(fMain));

    // The window manager restacks and moves the focus in its own time: the
    // order is waited for, then told when it never came.
    auto stackingIsRight = [&] {
      const std::vector<BWindow*> order = user.Stacking();
      auto at = [&](BWindow* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
      return user.Focused() == fMain && at(fenetre_log) < static_cast<long>(order.size()) &&
             at(fenetre_log) < at(fMain);
    };
    auto expectMainInFront = [&](const char* when) {
      SCOPED_TRACE(when);
      if (user.WaitFor(stackingIsRight, "the main window in front with the focus")) return;
      EXPECT_EQ(fMain, user.Focused());
      const std::vector<BWindow*> order = user.Stacking();
      auto at = [&](BWindow* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
      ASSERT_LT(at(fenetre_log), static_cast<long>(order.size())) << "the log window is not shown";
      EXPECT_LT(at(fenetre_log), at(fMain)) << "the log window came in front";
    };
    add_log("filter", "moved to Work", 1);
    ASSERT_NE(nullptr, user.Window(fenetre_log->Title()));
    expectMainInFront("the first line");
    add_log("filter", "moved to Family", 1);
    expectMainInFront("a second line");

    // The log window's right part shows beside the main window.
    const BRect logFrame = user.ScreenFrame(fenetre_log);
    ASSERT_TRUE(user.ClickAt(BPoint(logFrame.right - 20, logFrame.top + 40)));
    ASSERT_TRUE(focusedIs(fenetre_log));
    ASSERT_TRUE(user.Click(inside, BPoint(20, 20)));
    ASSERT_TRUE(focusedIs(fMain));
    add_log("filter", "moved to Later", 1);
    expectMainInFront("a line after the user looked at the log");

    ASSERT_TRUE(user.Read(fenetre_log, [&] { return fenetre_log->PostMessage(B_QUIT_REQUESTED) == B_OK; }));
    ASSERT_TRUE(user.WindowGone(fenetre_log->Title()));
    add_log("filter", "moved to Archive", 1);
    ASSERT_NE(nullptr, user.Window(fenetre_log->Title()));
    expectMainInFront("a line after the log window was closed");
  }

};

// The same through a real X server, whose window manager decides the
// stacking and the focus.
class LogWindowOnXTest : public OnXSession<LogWindowJourneyTest> {};

}  // namespace

TEST_F(LogWindowJourneyTest, NewLinesLeaveTheLogWindowBehindTheWindowInUse) {
  NewLinesLeaveTheLogWindowBehind();
}

TEST_F(LogWindowOnXTest, NewLinesLeaveTheLogWindowBehindTheWindowInUse) {
  NewLinesLeaveTheLogWindowBehind();
}
