// Tests of the container view in a real window on the headless display:
// layout and the window's size, held updates, clicks and the hold and click
// threads, the key filters, the input-method protocol, drops, and what the
// container forgets when a gadget leaves the tree.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "EventInjector.h"
#include "Journey.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "MouseScript.h"
#include "PlatformTest.h"
#include "QVButton.h"
#include "QVContainer.h"
#include "Screen.h"
#include "QVControl.h"
#include "QVInputMethodClient.h"
#include "QVPreferences.h"
#include "QVWindow.h"
#include "ToolkitTestRoot.h"
#include "WindowFixture.h"

// Reads the hold loop's cycle count (a friend of the container).
class QVContainerTestAccess {
public:
  static int32 HoldCycles(QVContainer* container) { return container->fHoldCycles.load(); }
};

namespace {

// A gadget of a fixed size range (pixel counts) that records what reaches
// it.
class Probe : public QVControl {
public:
  Probe(const char* name, QVPoint<int32> min, QVPoint<int32> max)
      : QVControl(name, 0), fMin(min), fMax(max)
  {
  }

  QVPoint<int32> MinSize() override { return fMin; }
  QVPoint<int32> MaxSize() override { return fMax; }
  void RenderPass1(bool refresh) override
  {
    fPass1++;
    QVControl::RenderPass1(refresh);
  }

  bool MouseDown(QVPoint<int32> point, uint32, int32 clicks) override
  {
    std::lock_guard<std::mutex> lock(fLock);
    fClicks.push_back(clicks);
    fLastPress = point;
    return true;
  }
  bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag) override
  {
    {
      std::lock_guard<std::mutex> lock(fLock);
      fLastMove = point;
    }
    return QVControl::MouseMoved(point, transit, drag);
  }
  void MouseHold(QVPoint<int32> point, uint32) override
  {
    if (Container() != nullptr) {
      std::lock_guard<std::mutex> lock(fLock);
      fHoldCycles.push_back(QVContainerTestAccess::HoldCycles(Container()));
      BWindow* window = Container()->Window();
      if (window != nullptr && find_thread(nullptr) == window->Thread())
        fWindowThreadHolds.push_back(point);
    }
    fHolds++;
    // A copy, so that the hook may clear itself.
    std::function<void(Probe*)> hook = fOnHold;
    if (hook) hook(this);
  }
  void MouseUp(QVPoint<int32>) override { fUps++; }
  bool KeyDown(const char* bytes, uint32 modifiers, uint32 key) override
  {
    fKeysOffered++;
    if (!fTakes.empty() && fTakes == bytes) return true;
    return QVControl::KeyDown(bytes, modifiers, key);
  }
  bool MessageDropped(BMessage* message, QVPoint<int32> point) override
  {
    fDrops++;
    fDropPoint = point;
    fDropWhat = message->what;
    return true;
  }
  void MessageReceived(BMessage* message) override
  {
    if (message->what == 'shct')
      fShortCuts++;
    else
      QVControl::MessageReceived(message);
  }

  std::vector<int32> Clicks()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fClicks;
  }
  QVPoint<int32> LastPress()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fLastPress;
  }
  QVPoint<int32> LastMove()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fLastMove;
  }
  std::vector<int32> HoldCycles()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fHoldCycles;
  }
  // The points of the holds given in the window's own thread (by its
  // events rather than by the hold thread).
  std::vector<QVPoint<int32>> WindowThreadHolds()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fWindowThreadHolds;
  }

  QVPoint<int32> fMin;
  QVPoint<int32> fMax;
  std::atomic<int32> fPass1{0};
  std::atomic<int32> fHolds{0};
  std::atomic<int32> fUps{0};
  std::atomic<int32> fKeysOffered{0};
  std::atomic<int32> fShortCuts{0};
  std::atomic<int32> fDrops{0};
  std::vector<QVPoint<int32>> fWindowThreadHolds;
  QVPoint<int32> fDropPoint;
  uint32 fDropWhat = 0;
  std::string fTakes;
  // Runs in the hold thread, with the window locked, after each MouseHold.
  std::function<void(Probe*)> fOnHold;

private:
  std::mutex fLock;
  std::vector<int32> fClicks;
  std::vector<int32> fHoldCycles;
  QVPoint<int32> fLastPress{-1, -1};
  QVPoint<int32> fLastMove{-1, -1};
};

// A root gadget that counts the layouts it goes through.
class CountingRoot : public QVControl {
public:
  CountingRoot() : QVControl("root", 0) {}
  void RenderPass1(bool refresh) override
  {
    fPass1++;
    QVControl::RenderPass1(refresh);
  }
  std::atomic<int32> fPass1{0};
};

// The text entry gadget as far as the container sees it.
class FakeString : public Probe, public QVInputMethodClient {
public:
  explicit FakeString(const char* name)
      : Probe(name, QVPoint<int32>(60, 20), QVPoint<int32>(60, 20))
  {
  }
  const char* GadgetType() override { return "String"; }
  void InitInputMethod() override { fInits++; }
  void SetSelection(int32 mode, int32 start, int32 end) override
  {
    fModes.push_back(mode);
    fStart = start;
    fEnd = end;
  }
  int32 SelectionStart() const override { return fStart; }
  int32 SelectionEnd() const override { return fEnd; }
  int32 InputLength() override { return 3; }
  float InputGetLocation(int32 index) override { return 2.5f + 7.0f * float(index); }

  int32 fInits = 0;
  std::vector<int32> fModes;
  int32 fStart = 1;
  int32 fEnd = 2;
};

// Collects the input method's side of the protocol.
class InputMethodServer : public BLooper {
public:
  InputMethodServer() : BLooper("input method") {}
  void MessageReceived(BMessage* message) override
  {
    if (message->what != B_INPUT_METHOD_EVENT) return BLooper::MessageReceived(message);
    std::lock_guard<std::mutex> lock(fLock);
    fReceived.push_back(*message);
  }
  std::vector<BMessage> Received()
  {
    std::lock_guard<std::mutex> lock(fLock);
    return fReceived;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fReceived;
};

QVPoint<int32> Pixels(int32 x, int32 y)
{
  return QVPoint<int32>(x, y);
}

}  // namespace

class QVContainerTest : public PlatformTest {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fScratch.IsValid());
    // A short hold time keeps the hold loop's cycles quick.
    ASSERT_NO_FATAL_FAILURE(fScratch.WriteFile("/boot/home/config/settings/Tessaline_settings",
                                               "MOUSEHOLDTIME = 1000\nBUBBLEHELPUSED = 0\n"));
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    ASSERT_EQ(1000, qv_preferences->MouseHoldTime());
    PlatformTest::SetUp();
    fTree = new QVControl("root", 0);
  }

  void TearDown() override
  {
    CloseWindow();
    PlatformTest::TearDown();
    delete qv_preferences;
    qv_preferences = nullptr;
  }

  Probe* AddProbe(const char* name, int32 w, int32 h, QVBase* parent = nullptr)
  {
    auto* probe = new Probe(name, Pixels(w, h), Pixels(w, h));
    (parent != nullptr ? parent : fTree)->AddChild(probe, nullptr);
    return probe;
  }

  // A shown window of `frame` whose container holds the tree.
  void OpenWindow(QVRect<int32> frame)
  {
    fWindow = fTree->CreateWindow(frame, "Container test", B_TITLED_WINDOW_LOOK,
                                  B_NORMAL_WINDOW_FEEL, 0);
    ASSERT_NE(fWindow, nullptr);
    fContainer = dynamic_cast<QVContainer*>(fWindow->ChildAt(0));
    ASSERT_NE(fContainer, nullptr);
    Show();
  }

  void Show() { ShowWindow(fWindow); }

  void CloseWindow()
  {
    if (fWindow == nullptr) {
      delete fTree;
      fTree = nullptr;
      return;
    }
    QuitWindowAndWait(fWindow);
    fWindow = nullptr;
    fContainer = nullptr;
    fTree = nullptr;
  }

  // Runs `step` in this thread with the window locked, as the window's
  // thread would.
  template <typename F>
  void Locked(F step)
  {
    ASSERT_TRUE(fWindow->Lock());
    step();
    fWindow->Unlock();
  }

  bool Sync() { return SyncLooper(fWindow); }

  ScratchRoot fScratch{"container-root"};
  QVControl* fTree = nullptr;  // owned by the container once in a window
  QVWindow* fWindow = nullptr;
  QVContainer* fContainer = nullptr;
};

// --- layout ------------------------------------------------------------------------

TEST_F(QVContainerTest, WindowTakesTheContentsSizesAndLimits)
{
  // Three leaves side by side (step 4): minimum width 9 + 19 + 29 + 2 * 4,
  // maximum height the smallest leaf maximum.
  auto* a = new Probe("a", Pixels(10, 10), Pixels(100, 50));
  auto* b = new Probe("b", Pixels(20, 10), Pixels(100, 60));
  auto* c = new Probe("c", Pixels(30, 10), Pixels(100, 70));
  fTree->AddChild(a, nullptr);
  fTree->AddChild(b, nullptr);
  fTree->AddChild(c, nullptr);
  // Narrower than the minimum and higher than the maximum.
  OpenWindow(QVRect<int32>(100, 100, 139, 199));

  Locked([&] {
    EXPECT_EQ(65, fTree->CurrentMinSize().x);
    EXPECT_EQ(9, fTree->CurrentMinSize().y);
    EXPECT_EQ(3 * 99 + 8, fTree->CurrentMaxSize().x);
    EXPECT_EQ(49, fTree->CurrentMaxSize().y);
    BRect bounds = fWindow->Bounds();
    EXPECT_EQ(65.0f, bounds.Width());
    EXPECT_EQ(49.0f, bounds.Height());
    float minW, maxW, minH, maxH;
    fWindow->GetSizeLimits(&minW, &maxW, &minH, &maxH);
    EXPECT_EQ(65.0f, minW);
    EXPECT_EQ(305.0f, maxW);
    EXPECT_EQ(9.0f, minH);
    EXPECT_EQ(49.0f, maxH);
    EXPECT_EQ(65.0f, fContainer->Bounds().Width());
    EXPECT_EQ(49.0f, fContainer->Bounds().Height());
    // The content fills the view.
    QVRect<int32> root = fTree->Frame();
    EXPECT_EQ(0, root.left);
    EXPECT_EQ(65, root.right);
    EXPECT_EQ(49, root.bottom);
    EXPECT_EQ(0, fContainer->DoingLayout());
  });
  EXPECT_STREQ("Container test", fContainer->Name());
}

// Content that asks for more than the screen (a font of thousands of
// points) gets a window as large as the screen, not one of gigabytes.
TEST_F(QVContainerTest, WindowsStayWithinTheScreen)
{
  AddProbe("huge", 30347, 7618);
  OpenWindow(QVRect<int32>(0, 0, 99, 99));
  Locked([&] {
    const BRect screen = BScreen(fWindow).Frame();
    BRect bounds = fWindow->Bounds();
    EXPECT_LE(bounds.Width(), screen.Width());
    EXPECT_LE(bounds.Height(), screen.Height());
    EXPECT_GT(bounds.Width(), 0.0f);
    float minW, maxW, minH, maxH;
    fWindow->GetSizeLimits(&minW, &maxW, &minH, &maxH);
    EXPECT_LE(minW, screen.Width());
    EXPECT_LE(minH, screen.Height());
    EXPECT_EQ(bounds.Width(), fContainer->Bounds().Width());
  });
}

TEST_F(QVContainerTest, WindowOffModeLeavesTheWindowAlone)
{
  AddProbe("a", 10, 10);
  fWindow = new QVWindow(QVRect<int32>(100, 100, 299, 199), "Off", B_TITLED_WINDOW_LOOK,
                         B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
  fContainer = fTree->CreateView(QVRect<int32>(0, 0, 199, 99), "view", 0);
  fContainer->SetWindowOffMode();
  fWindow->AddChild(fContainer);
  Show();
  Locked([&] {
    // The view follows its content; the window keeps its size and limits.
    EXPECT_EQ(9.0f, fContainer->Bounds().Width());
    EXPECT_EQ(199.0f, fWindow->Bounds().Width());
    EXPECT_EQ(99.0f, fWindow->Bounds().Height());
    float minW, maxW, minH, maxH;
    fWindow->GetSizeLimits(&minW, &maxW, &minH, &maxH);
    EXPECT_NE(9.0f, maxW);
  });
}

TEST_F(QVContainerTest, HeldUpdatesGiveOneLayout)
{
  delete fTree;
  auto* leaf = new CountingRoot();
  fTree = leaf;
  AddProbe("leaf", 10, 10);
  OpenWindow(QVRect<int32>(0, 0, 99, 99));
  Locked([&] {
    int32 before = leaf->fPass1;
    fContainer->DisableUpdate();
    EXPECT_EQ(2, fContainer->DoingLayout());
    fContainer->ResetLayout(nullptr, false);
    fContainer->ResetLayout(leaf, true);
    fContainer->ResizeLayout(nullptr);
    EXPECT_EQ(before, leaf->fPass1.load());
    fContainer->EnableUpdate();
    EXPECT_EQ(before + 1, leaf->fPass1.load());
    EXPECT_EQ(0, fContainer->DoingLayout());
    // Nothing is left pending.
    fContainer->EnableUpdate();
    EXPECT_EQ(before + 1, leaf->fPass1.load());
  });
}

TEST_F(QVContainerTest, SettingsChangedLaysOutAgain)
{
  delete fTree;
  auto* leaf = new CountingRoot();
  fTree = leaf;
  AddProbe("leaf", 10, 10);
  OpenWindow(QVRect<int32>(0, 0, 99, 99));
  int32 before = leaf->fPass1;
  BMessage changed(QV_SETTINGS_CHANGED);
  ASSERT_EQ(B_OK, fWindow->PostMessage(&changed));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(before + 1, leaf->fPass1.load());
}

TEST_F(QVContainerTest, ResizingTheWindowRelaysOutWithoutMeasuringAgain)
{
  delete fTree;
  auto* root = new CountingRoot();
  fTree = root;
  auto* leaf = new Probe("leaf", Pixels(10, 10), Pixels(400, 300));
  fTree->AddChild(leaf, nullptr);
  OpenWindow(QVRect<int32>(0, 0, 99, 49));
  int32 measured = root->fPass1;
  Locked([&] { fWindow->ResizeTo(199, 79); });
  ASSERT_TRUE(Sync());
  Locked([&] {
    EXPECT_EQ(199.0f, fContainer->Bounds().Width());
    QVRect<int32> frame = fTree->Frame();
    EXPECT_EQ(199, frame.right - frame.left);
    EXPECT_EQ(79, frame.bottom - frame.top);
    EXPECT_EQ(199, leaf->Frame().right);
  });
  EXPECT_EQ(measured, root->fPass1.load());
}

// --- clicks -------------------------------------------------------------------------

TEST_F(QVContainerTest, ClickCountFollowsDistanceAndTime)
{
  // A long double-click time, so that quick clicks always count together.
  set_click_speed(3000000);
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  struct Step {
    BPoint where;
    int32 clicks;
    uint32 buttons = B_PRIMARY_MOUSE_BUTTON;
  } steps[] = {
      {BPoint(20, 20), 1},  // first click
      {BPoint(22, 18), 2},  // within 2 pixels
      {BPoint(22, 18), 3},
      {BPoint(25, 18), 1},  // 3 pixels away
      // Another button on the same spot starts a count of its own.
      {BPoint(25, 18), 1, B_SECONDARY_MOUSE_BUTTON},
      {BPoint(25, 18), 2, B_SECONDARY_MOUSE_BUTTON},
      {BPoint(25, 18), 1},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(B_OK, injector.Click(step.where, step.buttons));
    ASSERT_TRUE(injector.Sync());
    EXPECT_EQ(step.clicks, target->Clicks().back()) << step.where.x;
  }
}

// The pointer state the program's windows share follows the newest pointer
// event any window has handled: when the pointer leaves a pop-up for the
// window behind it, that window may handle its move before the pop-up
// handles the move and press that came first. The pop-up's gadgets still
// get them where they happened, not where the pointer went afterwards.
TEST_F(QVContainerTest, MovesAndPressesAreTakenWhereTheyHappened)
{
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  auto* behind = new BWindow(BRect(200, 200, 299, 299), "behind", B_TITLED_WINDOW_LOOK,
                             B_NORMAL_WINDOW_FEEL, 0);
  ShowWindow(behind, false);
  EventInjector injector(fWindow);
  EventInjector behindInjector(behind);
  const BPoint moves[] = {BPoint(30, 12), BPoint(31, 25)};
  for (const BPoint& where : moves) {
    SCOPED_TRACE(where.y);
    // This window is busy while its move and press wait; the window
    // behind handles a later move first.
    ASSERT_TRUE(fWindow->Lock());
    ASSERT_EQ(B_OK, injector.MouseMoved(where));
    ASSERT_EQ(B_OK, injector.MouseDown(where));
    ASSERT_EQ(B_OK, behindInjector.MouseMoved(BPoint(5, 5)));
    ASSERT_TRUE(behindInjector.Sync());
    fWindow->Unlock();
    ASSERT_TRUE(injector.Sync());
    EXPECT_EQ(QVPoint<int32>(int32(where.x), int32(where.y)), target->LastMove());
    EXPECT_EQ(QVPoint<int32>(int32(where.x), int32(where.y)), target->LastPress());
    ASSERT_EQ(B_OK, injector.MouseUp(where));
    ASSERT_TRUE(injector.Sync());
  }
  QuitWindowAndWait(behind);
}

TEST_F(QVContainerTest, ClickThreadResetsTheCountAfterTheDoubleClickTime)
{
  set_click_speed(50000);
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.Click(BPoint(20, 20)));
  ASSERT_TRUE(injector.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return fContainer->ClickCount() == 0; }));
  ASSERT_EQ(B_OK, injector.Click(BPoint(20, 20)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(1, target->Clicks().back());
}

// Presses count together by the times they happened at, not by when the
// window got to them: a double click whose second press is handled after
// the double-click time (the window was busy) is still one, and two
// presses far apart in time that a busy window handles together are two
// single clicks.
TEST_F(QVContainerTest, ClicksCountByTheTimesOfThePresses)
{
  set_click_speed(100000);
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  BMessenger window(fWindow);
  // A press and its release as the display sends them, at `when`.
  auto click = [&](bigtime_t when) {
    for (uint32 what : {uint32(B_MOUSE_DOWN), uint32(B_MOUSE_UP)}) {
      BMessage message(what);
      message.AddPoint("where", BPoint(20, 20));
      message.AddInt32("buttons", what == B_MOUSE_DOWN ? B_PRIMARY_MOUSE_BUTTON : 0);
      message.AddInt32("clicks", 1);
      message.AddInt32("modifiers", 0);
      message.AddInt64("when", when);
      if (window.SendMessage(&message) != B_OK) return false;
    }
    return true;
  };
  // Times in the past, so that the program's idea of the pointer, which
  // follows the newest event, is left alone for the tests after.
  const bigtime_t start = system_time() - 10000000;
  // Two presses a second apart, handled one just after the other.
  ASSERT_TRUE(fWindow->Lock());
  ASSERT_TRUE(click(start));
  ASSERT_TRUE(click(start + 1000000));
  fWindow->Unlock();
  ASSERT_TRUE(Sync());
  // A double click whose second press is handled after the click thread's
  // time ran out.
  ASSERT_TRUE(click(start + 2000000));
  ASSERT_TRUE(Sync());
  ASSERT_TRUE(WaitForCondition([&] { return fContainer->ClickCount() == 0; }));
  ASSERT_TRUE(click(start + 2030000));
  ASSERT_TRUE(Sync());
  const std::vector<int32> clicks = target->Clicks();
  ASSERT_EQ(4u, clicks.size());
  EXPECT_EQ(1, clicks[0]);
  EXPECT_EQ(1, clicks[1]) << "slow clicks handled together";
  EXPECT_EQ(1, clicks[2]);
  EXPECT_EQ(2, clicks[3]) << "a double click handled late";
}

// --- the hold thread --------------------------------------------------------------

// A release handled before the hold thread had a look with the button down
// (a quick click, or a window too busy to let the thread in) still gives
// the gadget one hold where it was pressed, before its MouseUp, as a press
// held a moment longer does: a slider or a colour wheel takes its value
// there. The repeating kind (an arrow) gets none.
TEST_F(QVContainerTest, AReleaseBeforeTheFirstHoldStillGivesOneHold)
{
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  for (int32 type : {0, 2, 1}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(fWindow->Lock());
    target->SetHoldType(type);
    target->fWindowThreadHolds.clear();
    fWindow->Unlock();
    const int32 holds = target->fHolds.load();
    const int32 ups = target->fUps.load();
    {
      // The press finds the button down; the hold thread's first look
      // finds it up already, the release still in the window's queue.
      MouseScript pointer({{BPoint(12, 14), B_PRIMARY_MOUSE_BUTTON}, {BPoint(12, 14), 0}});
      ASSERT_EQ(B_OK, injector.Click(BPoint(12, 14)));
      ASSERT_TRUE(injector.Sync());
    }
    EXPECT_EQ(ups + 1, target->fUps.load());
    if (type == 1) {
      EXPECT_EQ(holds, target->fHolds.load());
      continue;
    }
    EXPECT_EQ(holds + 1, target->fHolds.load());
    const std::vector<QVPoint<int32>> points = target->WindowThreadHolds();
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(QVPoint<int32>(12, 14), points[0]);
  }
}

TEST_F(QVContainerTest, HoldTypeOneRepeatsAfterTwentyFiveCyclesThenEverySixth)
{
  Probe* target = AddProbe("target", 80, 40);
  target->SetHoldType(1);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  int32 base = QVContainerTestAccess::HoldCycles(fContainer);
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
  ASSERT_TRUE(WaitForCondition([&] { return target->fHolds.load() >= 3; }));
  ASSERT_EQ(B_OK, injector.MouseUp(BPoint(10, 10)));
  ASSERT_TRUE(injector.Sync());
  std::vector<int32> cycles = target->HoldCycles();
  ASSERT_GE(cycles.size(), 3u);
  EXPECT_EQ(base + 26, cycles[0]);
  EXPECT_EQ(base + 32, cycles[1]);
  EXPECT_EQ(base + 38, cycles[2]);
  EXPECT_EQ(1, target->fUps.load());
  EXPECT_EQ(nullptr, fContainer->HoldTarget());
}

TEST_F(QVContainerTest, HoldTypeZeroRepeatsEveryCycle)
{
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  int32 base = QVContainerTestAccess::HoldCycles(fContainer);
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(target, fContainer->HoldTarget());
  ASSERT_TRUE(WaitForCondition([&] { return target->fHolds.load() >= 3; }));
  ASSERT_EQ(B_OK, injector.MouseUp(BPoint(10, 10)));
  ASSERT_TRUE(injector.Sync());
  std::vector<int32> cycles = target->HoldCycles();
  ASSERT_GE(cycles.size(), 3u);
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(base + int32(i) + 1, cycles[i]);
  EXPECT_EQ(1, target->fUps.load());
  // No repeat after the release.
  int32 holds = target->fHolds;
  ASSERT_TRUE(Sync());
  EXPECT_EQ(holds, target->fHolds.load());
}

// A move with the button held is a hold step in the window's thread at once,
// so a drag never depends on the hold thread running before the release;
// a repeating hold (an arrow) keeps to the hold thread's pace.
TEST_F(QVContainerTest, AMoveWithTheButtonHeldIsAHoldStepAtOnce)
{
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  for (int32 type : {0, 1}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(fWindow->Lock());
    target->SetHoldType(type);
    target->fWindowThreadHolds.clear();
    fWindow->Unlock();
    ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
    ASSERT_EQ(B_OK, injector.MouseMoved(BPoint(30, 12), B_PRIMARY_MOUSE_BUTTON));
    ASSERT_TRUE(injector.Sync());
    const std::vector<QVPoint<int32>> holds = target->WindowThreadHolds();
    if (type == 0) {
      ASSERT_EQ(1u, holds.size());
      EXPECT_EQ(QVPoint<int32>(30, 12), holds[0]);
    } else {
      EXPECT_TRUE(holds.empty());
    }
    ASSERT_EQ(B_OK, injector.MouseUp(BPoint(30, 12)));
    ASSERT_TRUE(injector.Sync());
  }
  EXPECT_EQ(2, target->fUps.load());
}

TEST_F(QVContainerTest, ReleaseOutsideGivesExactlyOneMouseUp)
{
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
  ASSERT_TRUE(WaitForCondition([&] { return target->fHolds.load() >= 1; }));
  // The buttons come up far outside the view: the hold thread sees it.
  ASSERT_EQ(B_OK, injector.MouseMoved(BPoint(300, 300), 0));
  ASSERT_TRUE(WaitForCondition([&] { return target->fUps.load() == 1; }));
  // The window's own release comes later and finds nothing held.
  ASSERT_EQ(B_OK, injector.MouseUp(BPoint(300, 300)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(1, target->fUps.load());
  EXPECT_EQ(nullptr, fContainer->HoldTarget());
  // The next click starts a new hold.
  ASSERT_EQ(B_OK, injector.Click(BPoint(10, 10)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(2, target->fUps.load());
}

TEST_F(QVContainerTest, HandingTheHeldButtonOnEndsTheFirstGadgetsHold)
{
  Probe* first = AddProbe("first", 40, 40);
  Probe* second = AddProbe("second", 40, 40);
  first->fOnHold = [second](Probe* self) {
    self->fOnHold = nullptr;
    second->LaunchMouseHold();
  };
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
  ASSERT_TRUE(WaitForCondition([&] { return second->fHolds.load() >= 2; }));
  EXPECT_EQ(1, first->fUps.load());
  ASSERT_EQ(B_OK, injector.MouseUp(BPoint(10, 10)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(1, second->fUps.load());
  EXPECT_EQ(1, first->fUps.load());
}

TEST_F(QVContainerTest, DetachingWhileHeldEndsTheHoldThread)
{
  Probe* target = AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
  ASSERT_TRUE(WaitForCondition([&] { return target->fHolds.load() >= 1; }));
  QVContainer* container = fContainer;
  Locked([&] {
    EXPECT_TRUE(fWindow->RemoveChild(container));
    EXPECT_EQ(nullptr, container->HoldTarget());
    delete container;
  });
  fContainer = nullptr;
  fTree = nullptr;
}

TEST_F(QVContainerTest, AGadgetMayDetachItsContainerFromItsMouseHold)
{
  Probe* target = AddProbe("target", 80, 40);
  std::atomic<bool> detached{false};
  target->fOnHold = [&detached](Probe* self) {
    self->fOnHold = nullptr;
    self->Container()->RemoveSelf();
    detached = true;
  };
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(10, 10)));
  ASSERT_TRUE(WaitForCondition([&] { return detached.load(); }));
  // The hold thread let go of the window: the window still answers.
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(0, fWindow->CountChildren());
  EXPECT_EQ(1, target->fHolds.load());
  // Deleting the container joins the thread that ended by itself.
  Locked([&] { delete fContainer; });
  fContainer = nullptr;
  fTree = nullptr;
}

// --- keys -----------------------------------------------------------------------------

// The container on a display whose seat a journey holds, which gives a
// window the keys at a press as a window manager does.
class QVContainerFocusTest : public QVContainerTest {
protected:
  void SetUp() override
  {
    fJourney = std::make_unique<Journey>();
    QVContainerTest::SetUp();
  }

  void TearDown() override
  {
    QVContainerTest::TearDown();
    fJourney.reset();
  }

  std::unique_ptr<Journey> fJourney;
};

// A press that waited in the window's queue while its thread was busy (it
// was opening a window, as a double click on a message opens a composer)
// leaves the keys with the window that came up meanwhile: the display gave
// the pressed window the keys when the press was made, and taking them
// again when the press is read would put it back in front of the new one.
TEST_F(QVContainerFocusTest, APressReadLateLeavesTheKeysWithAWindowOpenedMeanwhile)
{
  Journey& user = *fJourney;
  AddProbe("target", 80, 40);
  OpenWindow(QVRect<int32>(0, 0, 79, 39));
  ASSERT_TRUE(user.WaitFor([&] { return user.Focused() == fWindow; }, "the window with the keys"));

  QVControl* otherTree = new QVControl("other", 0);
  otherTree->AddChild(new Probe("other target", Pixels(80, 40), Pixels(80, 40)), nullptr);
  QVWindow* other = otherTree->CreateWindow(QVRect<int32>(200, 200, 279, 239), "Other",
                                            B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  ASSERT_NE(nullptr, other);
  ASSERT_TRUE(fWindow->Lock());
  EventInjector injector(fWindow);
  EXPECT_EQ(B_OK, injector.MouseDown(BPoint(20, 20)));
  EXPECT_EQ(B_OK, injector.MouseUp(BPoint(20, 20)));
  other->Show();
  fWindow->Unlock();

  EXPECT_TRUE(user.WaitFor([&] { return user.Focused() == other; }, "the new window with the keys"));
  ASSERT_TRUE(user.Settle());
  EXPECT_EQ(other, user.Focused()) << "the press read late took the keys back";
  EXPECT_TRUE(user.Read(other, [&] { return other->IsActive(); }));
  EXPECT_FALSE(user.Read(fWindow, [&] { return fWindow->IsActive(); }));
  QuitWindowAndWait(other);
}

class QVContainerKeyTest : public QVContainerTest {
protected:
  void OpenNavigable()
  {
    for (const char* name : {"a", "b", "c"}) {
      Probe* probe = AddProbe(name, 20, 20);
      probe->SetNavigable(true);
      fProbes.push_back(probe);
    }
    OpenWindow(QVRect<int32>(0, 0, 99, 29));
    Locked([&] {
      EXPECT_EQ(fContainer, fWindow->CurrentFocus());
      // Attaching gives the root the focus; start from none.
      EXPECT_EQ(fTree, fContainer->QVFocus());
      fContainer->QVMakeFocus(nullptr);
    });
  }

  QVControl* Focus()
  {
    QVControl* focus = nullptr;
    Locked([&] { focus = fContainer->QVFocus(); });
    return focus;
  }

  std::vector<Probe*> fProbes;
};

TEST_F(QVContainerKeyTest, TabMovesTheFocusAndWraps)
{
  OpenNavigable();
  EventInjector injector(fWindow);
  struct Step {
    uint32 modifiers;
    int expected;
  } steps[] = {{0, 0}, {0, 1}, {0, 2}, {0, 0}, {B_SHIFT_KEY, 2}, {B_SHIFT_KEY, 1}};
  for (const Step& step : steps) {
    ASSERT_EQ(B_OK, injector.PressKey("\t", step.modifiers));
    ASSERT_TRUE(injector.Sync());
    EXPECT_EQ(fProbes[step.expected], Focus()) << step.expected;
  }
}

TEST_F(QVContainerKeyTest, ShiftTabWithoutFocusAlsoMovesForward)
{
  OpenNavigable();
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.PressKey("\t", B_SHIFT_KEY));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(fProbes[0], Focus());
}

TEST_F(QVContainerKeyTest, ShortcutFiresThroughTheFilter)
{
  OpenNavigable();
  Probe* handler = fProbes[2];
  Locked([&] {
    BMessage shortcut('shct');
    fProbes[1]->AddShortCut(&shortcut, "s", B_COMMAND_KEY, 0, handler);
    fContainer->QVMakeFocus(fProbes[0]);
  });
  EventInjector injector(fWindow);
  ASSERT_EQ(B_OK, injector.KeyDown("s", B_COMMAND_KEY));
  ASSERT_TRUE(injector.Sync());
  ASSERT_TRUE(WaitForCondition([&] { return handler->fShortCuts.load() == 1; }));
  // Taken by the shortcut: the focused gadget never saw it.
  EXPECT_EQ(0, fProbes[0]->fKeysOffered.load());
  // Without the modifier it is an ordinary key for the focus chain.
  ASSERT_EQ(B_OK, injector.KeyDown("s"));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(1, fProbes[0]->fKeysOffered.load());
  EXPECT_EQ(1, handler->fShortCuts.load());
}

TEST_F(QVContainerKeyTest, KeysGoUpTheFocusChainAndToTheDefaultGadget)
{
  OpenNavigable();
  Probe* group = AddProbe("group", 20, 20);
  Probe* inner = nullptr;
  Probe* button = fProbes[2];
  button->fTakes = "\n";
  Locked([&] {
    inner = AddProbe("inner", 10, 10, group);
    fContainer->MakeDefault(button);
    fContainer->QVMakeFocus(inner);
  });
  EventInjector injector(fWindow);
  // Nobody takes "x": inner, the default, the group, the default again,
  // the root, the default a third time; then the view ignores it.
  ASSERT_EQ(B_OK, injector.KeyDown("x"));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(1, inner->fKeysOffered.load());
  EXPECT_EQ(1, group->fKeysOffered.load());
  EXPECT_EQ(3, button->fKeysOffered.load());
  EXPECT_EQ(inner, Focus());
  // Enter is taken by the default gadget at the first step.
  ASSERT_EQ(B_OK, injector.KeyDown("\n"));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(2, inner->fKeysOffered.load());
  EXPECT_EQ(1, group->fKeysOffered.load());
  EXPECT_EQ(4, button->fKeysOffered.load());
  // Without a focus gadget only the default gadget is asked.
  Locked([&] { fContainer->QVMakeFocus(nullptr); });
  ASSERT_EQ(B_OK, injector.KeyDown("y"));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(2, inner->fKeysOffered.load());
  EXPECT_EQ(5, button->fKeysOffered.load());
}

// A button that counts its presses instead of sending a message.
class CountingButton : public QVButton {
public:
  explicit CountingButton(const char* label) : QVButton(label, 0) { SetLabel(label, false); }
  status_t Invoke(BMessage*) override
  {
    fPresses++;
    return B_OK;
  }
  std::atomic<int32> fPresses{0};
};

// Escape no gadget took presses the window's enabled, shown Cancel button,
// as in a dialog; never another button, never with a modifier held.
TEST_F(QVContainerKeyTest, EscapeNoGadgetTookPressesTheCancelButton)
{
  auto* ok = new CountingButton("OK");
  auto* cancel = new CountingButton("Cancel");
  Probe* group = AddProbe("group", 20, 20);
  group->AddChild(ok, nullptr);
  group->AddChild(cancel, nullptr);
  OpenNavigable();
  Locked([&] {
    fContainer->MakeDefault(ok);
    fContainer->QVMakeFocus(fProbes[0]);
  });
  EventInjector injector(fWindow);
  struct Case {
    const char* what;
    uint32 modifiers;
    std::function<void()> before;
    int32 presses;
  } cases[] = {
      {"a bare Escape", 0, [] {}, 1},
      {"Escape with Ctrl", B_COMMAND_KEY, [] {}, 0},
      {"Escape with Shift", B_SHIFT_KEY, [] {}, 0},
      {"Escape the focused gadget takes", 0, [&] { fProbes[0]->fTakes = "\x1b"; }, 0},
      {"Escape past a disabled Cancel", 0,
       [&] {
         fProbes[0]->fTakes.clear();
         Locked([&] { cancel->SetEnabled(false, false); });
       },
       0},
      {"Escape past a hidden Cancel", 0,
       [&] {
         Locked([&] {
           cancel->SetEnabled(true, false);
           cancel->Hide(true);
         });
       },
       0},
  };
  for (const Case& c : cases) {
    c.before();
    const int32 before = cancel->fPresses.load();
    ASSERT_EQ(B_OK, injector.PressKey("\x1b", c.modifiers));
    ASSERT_TRUE(injector.Sync());
    EXPECT_EQ(c.presses, cancel->fPresses.load() - before) << c.what;
    EXPECT_EQ(0, ok->fPresses.load()) << c.what;
  }
}

// The native text view wrapper passes the key focus on when the container
// view gains the platform focus.
class NativeTextView : public Probe {
public:
  NativeTextView() : Probe("text view", QVPoint<int32>(20, 20), QVPoint<int32>(20, 20)) {}
  const char* GadgetType() override { return "BTextView"; }
};

TEST_F(QVContainerKeyTest, FocusMovesOnFromANativeTextView)
{
  auto* native = new NativeTextView();
  native->SetNavigable(true);
  fTree->AddChild(native, nullptr);
  OpenNavigable();
  Locked([&] {
    fContainer->QVMakeFocus(native);
    fContainer->MakeFocus(true);
    EXPECT_EQ(fProbes[0], fContainer->QVFocus());
  });
}

// --- input method ----------------------------------------------------------------------

TEST_F(QVContainerTest, InputMethodBranchDrivesTheTextEntryGadget)
{
  auto* entry = new FakeString("entry");
  fTree->AddChild(entry, nullptr);
  Probe* other = AddProbe("other", 20, 20);
  OpenWindow(QVRect<int32>(0, 0, 99, 29));
  auto* server = new InputMethodServer();
  server->Run();
  BMessenger serverMessenger(nullptr, server);
  auto post = [&](int32 opcode, bool replyTo) {
    BMessage event(B_INPUT_METHOD_EVENT);
    event.AddInt32("be:opcode", opcode);
    if (replyTo) event.AddMessenger("be:reply_to", serverMessenger);
    if (opcode == B_INPUT_METHOD_CHANGED) event.AddString("be:string", "abc");
    ASSERT_EQ(B_OK, fWindow->PostMessage(&event));
    ASSERT_TRUE(Sync());
  };

  // Not a text entry gadget: no composition starts.
  Locked([&] { fContainer->QVMakeFocus(other); });
  post(B_INPUT_METHOD_STARTED, true);
  post(B_INPUT_METHOD_CHANGED, false);
  EXPECT_EQ(0, entry->fInits);
  EXPECT_TRUE(entry->fModes.empty());

  Locked([&] { fContainer->QVMakeFocus(entry); });
  post(B_INPUT_METHOD_STARTED, true);
  EXPECT_EQ(1, entry->fInits);
  post(B_INPUT_METHOD_CHANGED, false);
  ASSERT_EQ(1u, entry->fModes.size());
  EXPECT_EQ(4, entry->fModes[0]);
  EXPECT_EQ(1, entry->fStart);
  EXPECT_EQ(2, entry->fEnd);
  const char* text = nullptr;
  Locked([&] { EXPECT_EQ(B_OK, fContainer->CurrentMessage()->FindString("be:string", &text)); });

  post(B_INPUT_METHOD_LOCATION_REQUEST, false);
  ASSERT_TRUE(WaitForCondition([&] { return server->Received().size() == 1; }));
  BMessage reply = server->Received()[0];
  int32 opcode = -1;
  EXPECT_EQ(B_OK, reply.FindInt32("be:opcode", &opcode));
  EXPECT_EQ(B_INPUT_METHOD_LOCATION_REQUEST, opcode);
  QVRect<int32> frame;
  BPoint origin;
  Locked([&] {
    frame = entry->Frame();
    origin = fContainer->ConvertToScreen(BPoint(0, 0));
  });
  for (int32 i = 0; i < 3; i++) {
    BPoint where;
    ASSERT_EQ(B_OK, reply.FindPoint("be:location_reply", i, &where));
    EXPECT_EQ(origin.x + frame.left + int32(2.5f + 7.0f * float(i)), where.x) << i;
    EXPECT_EQ(origin.y + frame.bottom, where.y);
  }
  float height = 0;
  EXPECT_EQ(B_OK, reply.FindFloat("be:height_reply", &height));
  font_height metrics;
  qv_preferences->Font(0).GetHeight(&metrics);
  EXPECT_FLOAT_EQ(metrics.ascent + metrics.descent + metrics.leading, height);

  post(B_INPUT_METHOD_STOPPED, false);
  ASSERT_EQ(2u, entry->fModes.size());
  EXPECT_EQ(1, entry->fModes[1]);
  // Stopped: further changes do not reach the gadget.
  post(B_INPUT_METHOD_CHANGED, false);
  EXPECT_EQ(2u, entry->fModes.size());

  // The container ends a composition by telling the input method.
  Locked([&] { fContainer->StopInputMethod(); });
  ASSERT_TRUE(WaitForCondition([&] { return server->Received().size() == 2; }));
  EXPECT_EQ(B_OK, server->Received()[1].FindInt32("be:opcode", &opcode));
  EXPECT_EQ(B_INPUT_METHOD_STOPPED, opcode);
  // Only once: the messenger is forgotten.
  Locked([&] { fContainer->StopInputMethod(); });
  ASSERT_TRUE(SyncLooper(server));
  EXPECT_EQ(2u, server->Received().size());
  if (server->Lock()) server->Quit();
}

// --- drops -------------------------------------------------------------------------------

TEST_F(QVContainerTest, DropsGoToTheShownGadgetUnderThePoint)
{
  Probe* left = AddProbe("left", 40, 30);
  Probe* right = AddProbe("right", 40, 30);
  OpenWindow(QVRect<int32>(0, 0, 99, 29));
  EventInjector injector(fWindow);
  BMessage payload('DATA');
  QVRect<int32> rightFrame;
  Locked([&] { rightFrame = right->Frame(); });
  ASSERT_EQ(B_OK, injector.Drop(payload, BPoint(rightFrame.left + 3, 7)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(1, right->fDrops.load());
  EXPECT_EQ(uint32('DATA'), right->fDropWhat);
  EXPECT_EQ(rightFrame.left + 3, right->fDropPoint.x);
  EXPECT_EQ(7, right->fDropPoint.y);

  // Hidden, without a new layout: the drop at its place goes to nobody.
  Locked([&] { left->Hide(true); });
  ASSERT_EQ(B_OK, injector.Drop(payload, BPoint(5, 5)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(0, left->fDrops.load());
  EXPECT_EQ(1, right->fDrops.load());
}

// --- gadgets leaving the tree -------------------------------------------------------------

TEST_F(QVContainerTest, RemovalClearsFocusDefaultHoldTargetAndLinks)
{
  // A plain group, sized from the gadget inside it.
  auto* group = new QVControl("group", 0);
  fTree->AddChild(group, nullptr);
  Probe* inside = AddProbe("inside", 20, 20, group);
  Probe* other = AddProbe("other", 40, 30);
  OpenWindow(QVRect<int32>(0, 0, 99, 29));
  EventInjector injector(fWindow);
  // A held button on the inner gadget.
  ASSERT_EQ(B_OK, injector.MouseDown(BPoint(5, 5)));
  ASSERT_TRUE(WaitForCondition([&] { return inside->fHolds.load() >= 1; }));
  Locked([&] {
    EXPECT_EQ(inside, fContainer->HoldTarget());
    fContainer->QVMakeFocus(inside);
    fContainer->MakeDefault(inside);
    other->SetNextControl(inside);
    other->SetPreviousControl(group);
    // Removing the group takes the inner gadget out of the tree too.
    EXPECT_EQ(group, fTree->RemoveChild(group));
    EXPECT_EQ(nullptr, fContainer->QVFocus());
    EXPECT_EQ(nullptr, fContainer->DefaultGadget());
    EXPECT_EQ(nullptr, fContainer->HoldTarget());
    EXPECT_EQ(nullptr, other->NextControl());
    EXPECT_EQ(nullptr, other->PreviousControl());
  });
  // The hold thread stops repeating on the removed gadget, and the release
  // does not reach it.
  ASSERT_EQ(B_OK, injector.MouseUp(BPoint(5, 5)));
  ASSERT_TRUE(injector.Sync());
  EXPECT_EQ(0, inside->fUps.load());
  delete group;

  // A whole content replaced: its gadgets are forgotten too.
  Locked([&] {
    fContainer->QVMakeFocus(other);
    fContainer->MakeDefault(other);
    auto* replacement = new QVControl("replacement", 0);
    fContainer->SetContent(replacement);
    EXPECT_EQ(nullptr, fContainer->QVFocus());
    EXPECT_EQ(nullptr, fContainer->DefaultGadget());
    EXPECT_EQ(nullptr, other->Container());
    fContainer->SetContent(fTree);
    delete replacement;
  });
}
