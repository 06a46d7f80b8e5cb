// Bubble help: the waiter opens the bubble window after the configured time
// when the pointer rests on a control of the active window, cancels on exit,
// click and destruction, closes a shown bubble when the pointer moves or a
// quit request arrives, keeps its own copy of the help text, and places the
// bubble below and right of the pointer, clear of its control, inside the
// screen, and never takes the focus from its window.
#include <gtest/gtest.h>

#include <string>

#include "AppDefs.h"
#include "Bitmap.h"
#include "EventInjector.h"
#include "Messenger.h"
#include "OS.h"
#include "PixelProbe.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVControlBubbleWindow.h"
#include "QVPreferences.h"
#include "QVWindow.h"
#include "Screen.h"
#include "ToolkitTestRoot.h"
#include "WindowFixture.h"

namespace {

const char kWaiterName[] = "bubble_waiter";

// What a test sees of the bubble window, read under its lock.
struct BubbleView {
  // Bubble windows that exist, and those of them that are shown.
  int32 count = 0;
  int32 shown = 0;
  BRect frame;
  std::string text;
};

// The bubble windows of the application. A window is looked at only while
// it is locked (through its address alone, which also tells that it still
// exists).
BubbleView LookForBubbles()
{
  BubbleView view;
  for (int32 i = 0; i < be_app->CountWindows(); i++) {
    BWindow* window = be_app->WindowAt(i);
    if (window == nullptr || !LockWindow(window)) continue;
    if (std::string(window->Title()) == "BubbleHelp"
        && dynamic_cast<QVControlBubbleWindow*>(window) != nullptr) {
      view.count++;
      if (!window->IsHidden() && view.shown++ == 0) {
        view.frame = window->Frame();
        auto* container = dynamic_cast<QVContainer*>(window->ChildAt(0));
        QVControl* root = container != nullptr ? container->Content() : nullptr;
        QVControl* label = root != nullptr ? root->ChildAt(0) : nullptr;
        if (label != nullptr) view.text = label->Label();
      }
    }
    window->Unlock();
  }
  return view;
}

bool BubbleShown()
{
  return LookForBubbles().shown > 0;
}

// No bubble window exists, shown or not.
bool NoBubble()
{
  return LookForBubbles().count == 0;
}

// The shown bubble window, or NULL. Only for tests in which nothing closes
// the bubble while they look at it.
BWindow* ShownBubbleWindow()
{
  BWindow* bubble = nullptr;
  for (int32 i = 0; i < be_app->CountWindows() && bubble == nullptr; i++) {
    BWindow* window = be_app->WindowAt(i);
    if (window != nullptr && LockWindow(window)) {
      if (std::string(window->Title()) == "BubbleHelp" && !window->IsHidden()) bubble = window;
      window->Unlock();
    }
  }
  return bubble;
}

bool WaiterRunning()
{
  return find_thread(kWaiterName) >= 0;
}

class BubbleHelpTest : public PlatformTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fScratch.IsValid());
    WriteSettings(1, 50000);
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    PlatformTest::SetUp();
  }

  void TearDown() override
  {
    CloseWindow();
    // Every bubble has closed before the application goes.
    EXPECT_TRUE(WaitForCondition(NoBubble));
    PlatformTest::TearDown();
    delete qv_preferences;
    qv_preferences = nullptr;
  }

  void WriteSettings(int32 used, int32 time)
  {
    fScratch.WriteFile("/boot/home/config/settings/Tessaline_settings",
                       "BUBBLEHELPUSED = " + std::to_string(used)
                           + "\nBUBBLEHELPTIME = " + std::to_string(time) + "\n");
  }

  // Changes the settings the way the configuration program does.
  void SetBubbleHelp(int32 used, int32 time)
  {
    WriteSettings(used, time);
    qv_preferences->ScanPreferences();
  }

  // A shown, active window at `where` whose tree holds one control with
  // the given help text (none when NULL).
  void OpenWindow(BPoint where, const char* help, bool activate = true)
  {
    fTreeRoot = new QVControl("root", 0);
    fControl = new QVControl("control", 0);
    if (help != nullptr) fControl->SetBubbleHelp(help);
    // The control fills a window of 200 x 100 pixels.
    fControl->SetUserMinSize(QVPoint<int32>(200, 100));
    fControl->SetUserMaxSize(QVPoint<int32>(200, 100));
    fTreeRoot->AddChild(fControl, nullptr);
    fWindow = fTreeRoot->CreateWindow(
        QVRect<int32>(int32(where.x), int32(where.y), int32(where.x) + 199, int32(where.y) + 99),
        "Bubble test", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    ASSERT_NE(fWindow, nullptr);
    ShowWindow(fWindow, activate);
  }

  void CloseWindow()
  {
    if (fWindow == nullptr) return;
    // The window deletes its tree, and with it the control, which ends its
    // bubble first.
    QuitWindowAndWait(fWindow);
    fWindow = nullptr;
    fControl = nullptr;
    fTreeRoot = nullptr;
  }

  // Moves the pointer to `where` (window coordinates) through the window's
  // own event handling, so the pointer position is the one the window saw.
  void MovePointer(BPoint where)
  {
    EventInjector injector(fWindow);
    ASSERT_EQ(injector.MouseMoved(where), B_OK);
    ASSERT_TRUE(injector.Sync());
  }

  // The pointer enters the control at `where`: the container passes the
  // entered transit down to it.
  void Enter(BPoint where)
  {
    MovePointer(where);
  }

  // The pointer leaves the window, and with it the control.
  void Leave()
  {
    MovePointer(BPoint(260, 30));
  }

  void Click(BPoint where)
  {
    EventInjector injector(fWindow);
    ASSERT_EQ(injector.Click(where), B_OK);
    ASSERT_TRUE(injector.Sync());
  }

  // The control's MouseMoved with the entered transit, called in this
  // thread with the window locked as the window thread would.
  void EnterDirectly(BPoint where)
  {
    ASSERT_TRUE(fWindow->Lock());
    fControl->MouseMoved(QVPoint<int32>(int32(where.x), int32(where.y)), 0, nullptr);
    fWindow->Unlock();
  }

  ScratchRoot fScratch{"bubble-root"};
  QVWindow* fWindow = nullptr;
  QVControl* fTreeRoot = nullptr;
  QVControl* fControl = nullptr;
};

TEST_F(BubbleHelpTest, ShowsAfterTheWaitBelowTheControlAndClosesOnAOnePixelMove)
{
  OpenWindow(BPoint(300, 200), "Saves the <b>file</b>");
  const bigtime_t entered = system_time();
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  EXPECT_GE(system_time() - entered, 50000);

  BubbleView bubble = LookForBubbles();
  EXPECT_EQ(bubble.count, 1);
  EXPECT_EQ(bubble.shown, 1);
  EXPECT_EQ(bubble.text, "Saves the <b>file</b>");
  // Pointer on the screen at (340, 230), the control at (300, 200) to
  // (499, 299): the bubble starts right of the pointer, below the control.
  EXPECT_EQ(bubble.frame.left, 342);
  EXPECT_EQ(bubble.frame.top, 302);

  // The bubble stays while the pointer rests; one pixel of movement closes it.
  MovePointer(BPoint(41, 30));
  EXPECT_TRUE(WaitForCondition(NoBubble));
}

TEST_F(BubbleHelpTest, KeepsClearOfTheControlInsideTheScreenNearItsEdges)
{
  // The headless screen is 1024 x 768. The control is 200 x 100.
  struct Case {
    const char* name;
    BPoint window;
    BPoint pointer;
    bool above;      // no room below the control: the bubble goes above it
    bool rightEdge;  // the bubble ends at the screen's right edge
  } cases[] = {
      {"bottom edge", BPoint(300, 660), BPoint(40, 30), true, false},
      {"right edge", BPoint(820, 200), BPoint(190, 30), false, true},
      {"bottom right corner", BPoint(824, 668), BPoint(190, 90), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow(c.window, "A help text long enough to need some room");
    Enter(c.pointer);
    ASSERT_TRUE(WaitForCondition(BubbleShown));
    BRect frame = LookForBubbles().frame;
    const float control_top = c.window.y, control_bottom = c.window.y + 99;
    if (c.above)
      EXPECT_LT(frame.bottom, control_top);
    else
      EXPECT_GT(frame.top, control_bottom);
    if (c.rightEdge)
      EXPECT_EQ(frame.right, 1023);
    else
      EXPECT_EQ(frame.left, c.window.x + c.pointer.x + 2);
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_LE(frame.bottom, 767);
    CloseWindow();
    EXPECT_TRUE(WaitForCondition(NoBubble));
  }
}

TEST_F(BubbleHelpTest, TheBubbleNeverTakesTheFocusFromItsWindow)
{
  OpenWindow(BPoint(300, 200), "help");
  ASSERT_TRUE(fWindow->Lock());
  BView* focus = fWindow->CurrentFocus();
  fWindow->Unlock();
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  BWindow* bubble = ShownBubbleWindow();
  ASSERT_NE(bubble, nullptr);
  // Asking the bubble to become active, as a display would on showing it,
  // changes nothing.
  ASSERT_TRUE(bubble->Lock());
  bubble->Activate(true);
  EXPECT_FALSE(bubble->IsActive());
  bubble->Unlock();
  BMessage activated(B_WINDOW_ACTIVATED);
  activated.AddBool("active", true);
  bubble->PostMessage(&activated);
  ASSERT_TRUE(SyncLooper(bubble));
  ASSERT_TRUE(bubble->Lock());
  EXPECT_FALSE(bubble->IsActive());
  bubble->Unlock();

  MovePointer(BPoint(41, 30));
  ASSERT_TRUE(WaitForCondition(NoBubble));
  ASSERT_TRUE(fWindow->Lock());
  EXPECT_TRUE(fWindow->IsActive());
  EXPECT_EQ(fWindow->CurrentFocus(), focus);
  fWindow->Unlock();
}

TEST_F(BubbleHelpTest, LeavingOrClickingBeforeTheTimeCancelsWithoutAWindow)
{
  // A wait long enough that the bubble cannot be due before the cancel.
  SetBubbleHelp(1, 10000000);
  OpenWindow(BPoint(300, 200), "help");

  Enter(BPoint(40, 30));
  EXPECT_TRUE(WaiterRunning());
  Leave();
  EXPECT_TRUE(WaitForCondition([] { return !WaiterRunning(); }));
  EXPECT_TRUE(NoBubble());

  Enter(BPoint(40, 30));
  EXPECT_TRUE(WaiterRunning());
  Click(BPoint(40, 30));
  EXPECT_TRUE(WaitForCondition([] { return !WaiterRunning(); }));
  EXPECT_TRUE(NoBubble());
}

TEST_F(BubbleHelpTest, HidingTheWindowUnderThePointerEndsItsBubble)
{
  // A bubble waited for: the window hidden under the resting pointer
  // cancels it.
  SetBubbleHelp(1, 10000000);
  OpenWindow(BPoint(300, 200), "help");
  Enter(BPoint(40, 30));
  EXPECT_TRUE(WaiterRunning());
  ASSERT_TRUE(fWindow->Lock());
  fWindow->Hide();
  fWindow->Unlock();
  EXPECT_TRUE(WaitForCondition([] { return !WaiterRunning(); }));
  EXPECT_TRUE(NoBubble());

  // A bubble shown: the window hidden under the resting pointer closes it.
  SetBubbleHelp(1, 0);
  ShowWindow(fWindow, true);
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  ASSERT_TRUE(fWindow->Lock());
  fWindow->Hide();
  fWindow->Unlock();
  EXPECT_TRUE(WaitForCondition(NoBubble));
}

TEST_F(BubbleHelpTest, AClickClosesAShownBubble)
{
  SetBubbleHelp(1, 0);
  OpenWindow(BPoint(300, 200), "help");
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  Click(BPoint(40, 30));
  EXPECT_TRUE(WaitForCondition(NoBubble));
}

TEST_F(BubbleHelpTest, ReenteringWhilePendingRestartsTheWait)
{
  SetBubbleHelp(1, 10000000);
  OpenWindow(BPoint(300, 200), "help");
  Enter(BPoint(40, 30));
  thread_id first = find_thread(kWaiterName);
  ASSERT_GE(first, 0);
  EnterDirectly(BPoint(40, 30));
  thread_id second = find_thread(kWaiterName);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  Leave();
  EXPECT_TRUE(WaitForCondition([] { return !WaiterRunning(); }));
}

TEST_F(BubbleHelpTest, TimesBelowOneStepShowAtOnce)
{
  // 99 microseconds make steps of 0 microseconds.
  for (int32 time : {0, 99}) {
    SCOPED_TRACE(time);
    SetBubbleHelp(1, time);
    OpenWindow(BPoint(300, 200), "help");
    Enter(BPoint(40, 30));
    EXPECT_TRUE(WaitForCondition(BubbleShown));
    CloseWindow();
    EXPECT_TRUE(WaitForCondition(NoBubble));
  }
}

TEST_F(BubbleHelpTest, NothingStartsWithoutTextWhenSwitchedOffOrInactive)
{
  struct Case {
    const char* name;
    const char* help;
    int32 used;
    bool active;
  };
  const Case cases[] = {
      {"no help text", nullptr, 1, true},
      {"empty help text", "", 1, true},
      {"bubble help off", "help", 0, true},
      {"inactive window", "help", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBubbleHelp(c.used, 10000000);
    OpenWindow(BPoint(300, 200), c.help, c.active);
    Enter(BPoint(40, 30));
    EXPECT_FALSE(WaiterRunning());
    CloseWindow();
  }
  EXPECT_TRUE(NoBubble());
}

TEST_F(BubbleHelpTest, DestroyingTheControlClosesItsShownBubble)
{
  SetBubbleHelp(1, 0);
  OpenWindow(BPoint(300, 200), "help");
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  ASSERT_TRUE(fWindow->Lock());
  fTreeRoot->RemoveChild(fControl);
  delete fControl;
  fControl = nullptr;
  // The waiter has ended before the control was gone.
  EXPECT_FALSE(WaiterRunning());
  fWindow->Unlock();
  EXPECT_TRUE(WaitForCondition(NoBubble));
}

TEST_F(BubbleHelpTest, TheWaiterKeepsTheTextItStartedWith)
{
  SetBubbleHelp(1, 100000);
  OpenWindow(BPoint(300, 200), "first text");
  Enter(BPoint(40, 30));
  // Replaced (and the old text freed) while the waiter counts.
  ASSERT_TRUE(fWindow->Lock());
  fControl->SetBubbleHelp("second text");
  fWindow->Unlock();
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  EXPECT_EQ(LookForBubbles().text, "first text");
}

TEST_F(BubbleHelpTest, AQuitRequestFromElsewhereClosesTheBubbleSafely)
{
  SetBubbleHelp(1, 0);
  OpenWindow(BPoint(300, 200), "help");
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  // As the application would ask each of its windows: the request is
  // refused while the waiter watches the window, which then closes itself.
  BWindow* bubble = ShownBubbleWindow();
  ASSERT_NE(bubble, nullptr);
  BMessenger messenger(nullptr, bubble);
  BMessage reply;
  ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
  bool accepted = true;
  EXPECT_EQ(reply.FindBool("result", &accepted), B_OK);
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(WaitForCondition(NoBubble));
  // The waiter has left on its own; ending it afterwards is harmless.
  EXPECT_TRUE(WaitForCondition([] { return !WaiterRunning(); }));
}

TEST_F(BubbleHelpTest, TheBubbleDrawsItsTextOnPaleYellowAndAClickOnItClosesIt)
{
  SetBubbleHelp(1, 0);
  OpenWindow(BPoint(300, 200), "Bubble");
  Enter(BPoint(40, 30));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  BWindow* bubble = ShownBubbleWindow();
  ASSERT_NE(bubble, nullptr);

  // The root's border around the label is pale yellow, and the label's
  // text is drawn in dark pixels on the same background.
  const rgb_color yellow = {255, 255, 196, 255};
  EXPECT_TRUE(WaitForCondition(
      [&] { return PixelProbe::SameColor(PixelProbe::WindowPixel(bubble, 1, 1), yellow); }));
  auto darkPixels = [&] {
    std::unique_ptr<BBitmap> copy = PixelProbe::CopyWindow(bubble);
    if (!copy) return 0;
    BRect bounds = copy->Bounds();
    int32 dark = 0;
    for (int32 y = 0; y <= int32(bounds.bottom); y++) {
      for (int32 x = 0; x <= int32(bounds.right); x++) {
        rgb_color c = PixelProbe::BitmapPixel(copy.get(), x, y);
        if (c.red + c.green + c.blue < 300) dark++;
      }
    }
    return int(dark);
  };
  EXPECT_TRUE(WaitForCondition([&] { return darkPixels() > 0; }));

  // A click on the bubble invokes its label, whose message the bubble
  // window drops; the button going down closes the bubble.
  EventInjector injector(bubble);
  ASSERT_EQ(injector.MouseDown(BPoint(5, 5)), B_OK);
  EXPECT_TRUE(WaitForCondition(NoBubble));
  // The button goes up again, so no button stays held for later tests.
  EventInjector release(fWindow);
  ASSERT_EQ(release.MouseUp(BPoint(40, 30)), B_OK);
  ASSERT_TRUE(release.Sync());
}

TEST_F(BubbleHelpTest, PlacementStaysOnTheScreen)
{
  SetBubbleHelp(1, 0);
  BRect screen = BScreen().Frame();
  const float screenWidth = screen.right - screen.left;
  const float screenHeight = screen.bottom - screen.top;

  // Near the top-left corner the bubble has room right of the pointer and
  // below the control.
  OpenWindow(BPoint(0, 0), "help");
  Enter(BPoint(5, 5));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  BubbleView bubble = LookForBubbles();
  EXPECT_EQ(bubble.frame.left, 7);
  EXPECT_EQ(bubble.frame.top, 102);
  CloseWindow();
  ASSERT_TRUE(WaitForCondition(NoBubble));

  // A pointer beyond the right and bottom edges (a window partly off the
  // screen) pulls the bubble back inside, above the control.
  OpenWindow(BPoint(screenWidth - 20, screenHeight - 20), "help");
  Enter(BPoint(150, 80));
  ASSERT_TRUE(WaitForCondition(BubbleShown));
  bubble = LookForBubbles();
  const float width = bubble.frame.right - bubble.frame.left;
  const float height = bubble.frame.bottom - bubble.frame.top;
  EXPECT_EQ(bubble.frame.left, float(int32(screenWidth - width)));
  EXPECT_EQ(bubble.frame.top, float(int32(screenHeight - 20 - height - 2)));
}

}  // namespace
