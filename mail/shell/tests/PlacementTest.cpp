// Where the tool windows and the shared menu windows come up: the
// placement rules on show and on a screen change, showing an already
// visible window, hiding a hidden one, and the workspace a window is put on.
#include <gtest/gtest.h>

#include <cstring>

#include "Application.h"
#include "Cursor.h"
#include "ParlecMailWindow.h"
#include "ParlecWindow.h"
#include "Screen.h"
#include "ShellTest.h"

namespace {

// Checks where ParlecWindow and ParlecMailWindow put themselves and in which workspace, and that
// the busy cursor restores its predecessor. Tests create windows through Keep, which records them
// so that TearDown can quit them before the base fixture is torn down. Position rules are checked
// by calling test_position directly or by posting a screen change. Frames and flags are read under
// the window's lock or after a sync wherever the window's own thread may still be changing them.
class PlacementTest : public ShellTest {
protected:
  void TearDown() override {
    // Quit needs the lock held and ends the window, so the pointers in fWindows are dead after
    // this loop.
    for (BWindow* window : fWindows)
      if (window->Lock()) window->Quit();
    ShellTest::TearDown();
  }

  // Hands back the same pointer with its own type, so a test can create, register and use a window
  // in one expression.
  template <class W>
  W* Keep(W* window) {
    fWindows.push_back(window);
    return window;
  }

  std::vector<BWindow*> fWindows;
};

struct Placement {
  const char* what;
  QVRect<int32> frame;
  // Right and bottom edge as coordinates, not sizes: (1023, 767) is a screen of 1024 by 768.
  BPoint limit;
  BPoint tool;  // where a ParlecWindow ends
  BPoint mail;  // where a ParlecMailWindow ends
};

TEST_F(PlacementTest, WindowsComeBackOnScreen) {
  BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  ASSERT_EQ(0, screen.left);
  // A window moves back only when its left or top lies strictly beyond the limit; it then ends 7
  // short of that edge. 1500 > 1023 with width 300 gives 1023 - 300 - 7 = 716, and 900 > 767 with
  // height 100 gives 660. A left of exactly 1023 stays, as does a mere overlap. Only the mail
  // window also corrects negative positions, to 17.
  const Placement cases[] = {
      {"beyond the right edge", {1500, 100, 1800, 300}, {1023, 767}, {716, 100}, {716, 100}},
      {"beyond the bottom edge", {100, 900, 300, 1000}, {1023, 767}, {100, 660}, {100, 660}},
      {"left edge on the limit", {1023, 100, 1323, 300}, {1023, 767}, {1023, 100}, {1023, 100}},
      {"overlapping the right edge", {900, 100, 1200, 300}, {1023, 767}, {900, 100}, {900, 100}},
      {"left of the screen", {-40, 100, 260, 300}, {1023, 767}, {-40, 100}, {17, 100}},
      {"above the screen", {100, -30, 300, 170}, {1023, 767}, {100, -30}, {100, 17}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.what);
    auto* tool = Keep(new ParlecWindow(c.frame, "Tool", 0));
    tool->test_position(c.limit);
    EXPECT_EQ(c.tool, tool->Frame().LeftTop());
    auto* mail = Keep(new ParlecMailWindow(c.frame, "Mail", false, false, B_TITLED_WINDOW_LOOK, 0, 0));
    mail->test_position(c.limit);
    EXPECT_EQ(c.mail, mail->Frame().LeftTop());
  }
}

TEST_F(PlacementTest, ScreenChangePullsBackWindowsBeyondTheNewEdge) {
  auto* tool = Keep(new ParlecWindow(QVRect<int32>(900, 100, 1000, 200), "Tool", 0));
  tool->Show();
  ASSERT_TRUE(SyncLooper(tool));
  BMessage change(B_SCREEN_CHANGED);
  change.AddRect("frame", BRect(0, 0, 799, 599));
  change.AddInt32("mode", B_RGB32);
  tool->PostMessage(&change);
  // PostMessage returns before the message is handled, so the frame is read only after this sync.
  ASSERT_TRUE(SyncLooper(tool));
  ASSERT_TRUE(tool->Lock());
  // Left 900 lies beyond the new edge 799, so it becomes 692; top 100 is inside 599 and stays.
  EXPECT_EQ(BPoint(799 - 100 - 7, 100), tool->Frame().LeftTop());
  tool->Unlock();
}

TEST_F(PlacementTest, ShowingAVisibleToolWindowKeepsTheFocusWhereItIs) {
  auto* front = Keep(new ParlecWindow(QVRect<int32>(10, 10, 100, 100), "Front", 0));
  auto* log = Keep(new ParlecWindow(QVRect<int32>(200, 10, 300, 100), "Log", 0));
  log->Show();
  front->Show();
  ASSERT_TRUE(SyncLooper(log));
  front->Activate(true);
  ASSERT_TRUE(WaitForCondition([&] { return front->IsActive(); }));
  // Workspaces are a bit mask: 4 is the third one. Show(false) must bring the visible window back
  // from there without activating it.
  log->SetWorkspaces(4);
  log->Show(false);
  ASSERT_TRUE(SyncLooper(log));
  EXPECT_FALSE(log->IsHidden());
  EXPECT_EQ(uint32(B_CURRENT_WORKSPACE), log->Workspaces());
  EXPECT_TRUE(front->IsActive());
  log->Show(true);
  EXPECT_TRUE(WaitForCondition([&] { return log->IsActive(); }));
}

TEST_F(PlacementTest, HideAndShowDoNotNest) {
  auto* tool = Keep(new ParlecWindow(QVRect<int32>(10, 10, 100, 100), "Tool", 0));
  tool->Show();
  ASSERT_TRUE(tool->Lock());
  tool->Hide();
  // BWindow counts its hides, so a second one passed through would need a second Show.
  tool->Hide();  // a hidden window is left alone
  tool->Unlock();
  tool->Show();  // one show is enough after two hides
  ASSERT_TRUE(tool->Lock());
  EXPECT_FALSE(tool->IsHidden());
  tool->Unlock();

  auto* mail = Keep(new ParlecMailWindow(QVRect<int32>(10, 10, 200, 200), "Mail", true, true,
                                         B_TITLED_WINDOW_LOOK, 0, 0));
  mail->Show();
  mail->Show();  // a visible window is left as it is
  ASSERT_TRUE(mail->Lock());
  EXPECT_TRUE(mail->root_finished);
  // A second Show that built the content again would leave two children here.
  EXPECT_EQ(1, mail->CountChildren());
  mail->Hide();
  EXPECT_TRUE(mail->IsHidden());
  mail->Unlock();
}

TEST_F(PlacementTest, ShowKeepsTheStartWorkspaceWhileTurnedOff) {
  auto* mail = Keep(new ParlecMailWindow(QVRect<int32>(10, 10, 200, 200), "Mail", false, true,
                                         B_TITLED_WINDOW_LOOK, 0, 2));
  mail->enable_SetWorkspaces(false);
  mail->Show();
  ASSERT_TRUE(SyncLooper(mail));
  EXPECT_EQ(2u, mail->Workspaces());
  mail->enable_SetWorkspaces(true);
  ASSERT_TRUE(mail->Lock());
  // Hidden first because Show leaves a visible window as it is, and the workspace would then stay
  // 2.
  mail->Hide();
  mail->Unlock();
  mail->Show();
  EXPECT_EQ(uint32(B_CURRENT_WORKSPACE), mail->Workspaces());
}

TEST_F(PlacementTest, ToolWindowsAlwaysAskForTheCurrentWorkspaceUnanchored) {
  auto* tool = Keep(new ParlecWindow(QVRect<int32>(10, 10, 100, 100), "Tool",
                                     B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, B_NOT_MOVABLE));
  EXPECT_EQ(uint32(B_NOT_MOVABLE | B_NOT_ANCHORED_ON_ACTIVATE), tool->Flags());
  EXPECT_EQ(B_MODAL_APP_WINDOW_FEEL, tool->Feel());
  EXPECT_EQ(uint32(B_CURRENT_WORKSPACE), tool->Workspaces());
  auto* plain = Keep(new ParlecWindow(QVRect<int32>(10, 10, 100, 100), "Plain", 0));
  EXPECT_EQ(B_TITLED_WINDOW_LOOK, plain->Look());
  EXPECT_EQ(B_NORMAL_WINDOW_FEEL, plain->Feel());
}

}  // namespace

// A command waiting for a server shows the hourglass and gives back the
// cursor shown before it, whichever that was.
TEST_F(PlacementTest, TheBusyCursorGivesBackTheCursorShownBefore) {
  // Two different cursors, so that always restoring one fixed cursor fails in one of the rounds.
  for (const uint8* before : {B_I_BEAM_CURSOR, B_HAND_CURSOR}) {
    be_app->SetCursor(before);
    {
      // Its destructor gives the cursor back, so the block must end before the last comparison.
      ParlecBusyCursor busy;
      const uint8* shown = platform_current_cursor();
      EXPECT_TRUE(BCursor(shown).IsValid());
      EXPECT_NE(0, memcmp(shown, B_HAND_CURSOR, B_CURSOR_DATA_SIZE));
      EXPECT_NE(0, memcmp(shown, B_I_BEAM_CURSOR, B_CURSOR_DATA_SIZE));
    }
    EXPECT_EQ(0, memcmp(platform_current_cursor(), before, B_CURSOR_DATA_SIZE));
  }
}
