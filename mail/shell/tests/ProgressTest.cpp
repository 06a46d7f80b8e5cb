// The progress display: which values the calls forward to the looper, what
// the bar and the Stop symbol show, and how long Stop holds.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "ParlecProgress.h"
#include "QVContainer.h"
#include "QVProgressBar.h"
#include "QVSymbol.h"
#include "QVWindow.h"
#include "ShellTest.h"

namespace {

class ProgressTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    fWindow = new QVWindow(QVRect<int32>(50, 50, 350, 100), "Status", B_TITLED_WINDOW_LOOK,
                           B_NORMAL_WINDOW_FEEL, 0, 0);
    // As in the main window's status area, the gadget is a child of a group.
    fArea = new QVControl(nullptr, 0);
    fStatus = new ParlecProgressStatus();
    fArea->AddChild(fStatus, nullptr);
    auto* container = new QVContainer(QVRect<int32>(0, 0, 300, 50), "view");
    container->SetContent(fArea);
    fWindow->AddChild(container);
    looper_progress->status_gadget = fStatus;
    fWindow->Show();
    ASSERT_TRUE(SyncLooper(fWindow));
  }

  void TearDown() override {
    if (fWindow->Lock()) fWindow->Quit();
    EXPECT_EQ(nullptr, looper_progress);
    ShellTest::TearDown();
  }

  std::deque<int32> Forwarded() {
    EXPECT_TRUE(SyncLooper(looper_progress));
    return looper_progress->UpdatesHandled();
  }

  struct Shown {
    float value, maximum;
    bool stop;
  };
  Shown Display() {
    EXPECT_TRUE(SyncLooper(looper_progress));
    Shown shown{-1, -1, false};
    if (fWindow->Lock()) {
      shown = {fStatus->bar->Value(), fStatus->bar->MaxValue(), fStatus->stop_symbol->IsEnabled()};
      fWindow->Unlock();
    }
    return shown;
  }

  QVWindow* fWindow;
  QVControl* fArea;
  ParlecProgressStatus* fStatus;
};

TEST_F(ProgressTest, SmallUnforcedRunChangesNothing) {
  init_progress("Loading", 30, true, false);
  for (int32 i = 1; i <= 30; i++) update_progress(i);
  EXPECT_TRUE(Forwarded().empty());
  Shown shown = Display();
  EXPECT_EQ(0, shown.value);
  EXPECT_EQ(1.0f, shown.maximum);
  EXPECT_FALSE(shown.stop);
  EXPECT_FALSE(check_stop_progress());
  close_progress();
}

TEST_F(ProgressTest, ForcedRunMovesInStepsOfFive) {
  init_progress("Filing", 30, true, true);
  for (int32 i = 1; i <= 30; i++) update_progress(i);
  EXPECT_EQ((std::deque<int32>{5, 10, 15, 20, 25, 30}), Forwarded());
  Shown shown = Display();
  EXPECT_EQ(30, shown.value);
  EXPECT_EQ(30, shown.maximum);
  EXPECT_TRUE(shown.stop);
  close_progress();
  shown = Display();
  EXPECT_EQ(0, shown.value);
  EXPECT_EQ(1.0f, shown.maximum);
  EXPECT_FALSE(shown.stop);
}

TEST_F(ProgressTest, ValuesGoingDownAreNotForwarded) {
  init_progress("Copying", 100, false, false);
  for (int32 value : {12, 7, 14, 3, 15, 16, 20}) update_progress(value);
  EXPECT_EQ((std::deque<int32>{12, 15, 20}), Forwarded());
  EXPECT_FALSE(Display().stop);
  // A new run starts over with its own maximum.
  init_progress("Again", 200, false, false);
  update_progress(5);
  EXPECT_EQ((std::deque<int32>{12, 15, 20, 5}), Forwarded());
  EXPECT_EQ(200, Display().maximum);
}

TEST_F(ProgressTest, StopHoldsUntilTheNextRun) {
  init_progress("Importing", 100, true, false);
  EXPECT_FALSE(check_stop_progress());
  looper_progress->PostMessage('stop');
  ASSERT_TRUE(SyncLooper(looper_progress));
  EXPECT_TRUE(check_stop_progress());
  close_progress();
  ASSERT_TRUE(SyncLooper(looper_progress));
  EXPECT_TRUE(check_stop_progress());
  init_progress("Importing", 100, true, false);
  EXPECT_FALSE(check_stop_progress());
  ASSERT_TRUE(SyncLooper(looper_progress));
  EXPECT_FALSE(check_stop_progress());
}

TEST_F(ProgressTest, StopCanBeEnabledAndCloseWithoutARunResets) {
  close_progress();
  Shown shown = Display();
  EXPECT_EQ(0, shown.value);
  EXPECT_EQ(1.0f, shown.maximum);
  EXPECT_FALSE(shown.stop);
  init_progress("Batch", 80, false, false);
  EXPECT_FALSE(Display().stop);
  EXPECT_TRUE(enable_stop(true));
  EXPECT_TRUE(Display().stop);
  EXPECT_TRUE(enable_stop(false));
  EXPECT_FALSE(Display().stop);
}

// The gadget goes with its window locked (the main window closing at the
// quit) while the looper waits for that lock to show a new run: the looper
// gives the gadget up instead of holding the window's end until its lock's
// time-out.
TEST_F(ProgressTest, TheGadgetGoesAtOnceWhileTheLooperWaitsForItsWindow) {
  ParlecProgressLooper* looper = looper_progress;
  std::atomic<bool> locked{false}, go{false}, gone{false};
  std::thread closing([&] {
    if (!fWindow->Lock()) return;
    locked = true;
    while (!go.load()) snooze(1000);
    fArea->RemoveChild(fStatus);
    delete fStatus;
    fWindow->Unlock();
    gone = true;
  });
  ASSERT_TRUE(WaitForCondition([&] { return locked.load(); }, 5000000));
  init_progress("Checking", 500, true, false);
  // The looper has taken the run and waits for the window held by the
  // closing thread.
  EXPECT_TRUE(WaitForCondition([&] { return looper->LockingThread() == looper->Thread(); }, 5000000));
  go = true;
  EXPECT_TRUE(WaitForCondition([&] { return gone.load(); }, 5000000));
  closing.join();
  EXPECT_EQ(nullptr, looper_progress);
}

}  // namespace
