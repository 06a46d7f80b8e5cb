// The one-shot timer: it posts once per start, never after a stop, and a
// stop right after a start cancels the run.
#include <gtest/gtest.h>

#include "BTimer.h"
#include "Looper.h"
#include "ParlecSemaphore.h"
#include "PlatformTest.h"

namespace {

// Timers under test aim at fCatcher, which lives in a looper running its own thread. A tick
// therefore travels from the timer through the looper's queue to the catcher, and the tests count
// it through Ticks().
class BTimerTest : public PlatformTest {
protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fLooper = new BLooper("timer target");
    fCatcher = new MessageCatcher('tick');
    fLooper->AddHandler(fCatcher);
    fLooper->Run();
  }

  void TearDown() override {
    // Quit() has to be called with the looper locked and disposes of the looper itself, so just
    // the detached catcher is deleted here.
    fLooper->Lock();
    fLooper->RemoveHandler(fCatcher);
    fLooper->Quit();
    delete fCatcher;
    PlatformTest::TearDown();
  }

  size_t Ticks() {
    // A tick may still be queued when the timer reports that it has finished, so the looper is
    // synchronised before the messages are counted.
    SyncLooper(fLooper);
    return fCatcher->Messages().size();
  }

  BLooper* fLooper = nullptr;
  MessageCatcher* fCatcher = nullptr;
};

}  // namespace

TEST_F(BTimerTest, PostsOnceAfterItsDuration) {
  BTimer timer("test timer", 30000, fCatcher, 'tick');
  bigtime_t start = system_time();
  timer.Start();
  ASSERT_TRUE(WaitForCondition([&] { return timer.IsFinished(); }));
  // Both values are in microseconds, so this is 30 ms. There is a lower bound alone, as scheduling
  // can delay the tick by an unknown amount.
  EXPECT_GE(system_time() - start, 30000);
  EXPECT_EQ(1u, Ticks());
  EXPECT_FALSE(timer.IsRunning());
}

TEST_F(BTimerTest, StopBeforeFiringPostsNothing) {
  BTimer timer("stopped", 60000000, fCatcher, 'tick');
  timer.Start();
  timer.Stop(false);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_FALSE(timer.IsFinished());
  // A stop at once after the start still cancels the run.
  BTimer quick("quick", 0, fCatcher, 'tick');
  // How far a run gets before its stop depends on scheduling, so the pair is repeated.
  for (int i = 0; i < 20; i++) {
    quick.SetDuration(20000);
    quick.Start();
    quick.Stop(false);
  }
  EXPECT_EQ(0u, Ticks());
}

TEST_F(BTimerTest, RestartCancelsTheOldRunAndPostsOnce) {
  BTimer timer("restarted", 60000000, fCatcher, 'tick');
  timer.Start();
  timer.SetDuration(20000);
  timer.Restart();
  ASSERT_TRUE(WaitForCondition([&] { return timer.IsFinished(); }));
  EXPECT_EQ(1u, Ticks());
  // StartAndWait returns after the message is posted.
  timer.StartAndWait();
  // The catcher keeps earlier messages: one from Restart() plus one from StartAndWait() makes 2.
  EXPECT_EQ(2u, Ticks());
}

TEST_F(BTimerTest, WithoutTargetOrAfterDestructionNothingArrives) {
  {
    BTimer timer("no target", 1000, nullptr, 'tick');
    timer.StartAndWait();
    EXPECT_TRUE(timer.IsFinished());
  }
  {
    BTimer armed("destroyed", 60000000, fCatcher, 'tick');
    // The block ends with 60 seconds still to run, so the destructor meets an armed timer.
    armed.Start();
  }
  EXPECT_EQ(0u, Ticks());
  BTimer changed("changed", 1000, fCatcher, 'tick');
  BMessage other('tick');
  other.AddInt32("n", 7);
  // The replacement has the same 'tick' code, so the field "n" is what tells it from the message
  // given to the constructor.
  changed.SetMessage(&other);
  changed.StartAndWait();
  ASSERT_EQ(1u, Ticks());
  int32 n = 0;
  EXPECT_EQ(B_OK, fCatcher->Messages()[0].FindInt32("n", &n));
  EXPECT_EQ(7, n);
}

TEST(ParlecSemaphoreTest, AcquireAnswersAcquiredOrTimedOut) {
  sem_id empty = ParlecSemaphore::Create(0);
  ASSERT_GT(empty, 0);
  bigtime_t start = system_time();
  // The time-out is in milliseconds while system_time() counts microseconds, hence 10 against
  // 10000. The results are 2 for a time-out, 1 for acquired and 0 for a semaphore that no longer
  // exists.
  EXPECT_EQ(2, ParlecSemaphore::Acquire(empty, 10));
  EXPECT_GE(system_time() - start, 10000);
  EXPECT_TRUE(ParlecSemaphore::Release(empty));
  EXPECT_EQ(1, ParlecSemaphore::Acquire(empty, 10));
  EXPECT_TRUE(ParlecSemaphore::Delete(empty));
  EXPECT_EQ(0, ParlecSemaphore::Acquire(empty, 10));
  EXPECT_FALSE(ParlecSemaphore::Delete(empty));
}

TEST(ParlecThreadTest, RunsWaitsAndTerminatesItsOwnThreads) {
  static int32 (*const body)(void*) = [](void* data) -> int32 {
    return *static_cast<int32*>(data) + 1;
  };
  int32 value = 41;
  thread_id thread = ParlecThread::Create(reinterpret_cast<void*>(body), &value, B_NORMAL_PRIORITY);
  ASSERT_GT(thread, 0);
  EXPECT_TRUE(ParlecThread::Resume(thread));
  int32 exitValue = 0;
  EXPECT_TRUE(ParlecThread::Wait(thread, &exitValue));
  EXPECT_EQ(42, exitValue);

  sem_id never = ParlecSemaphore::Create(0);
  static int32 (*const waiter)(void*) = [](void* data) -> int32 {
    acquire_sem(*static_cast<sem_id*>(data));
    return 0;
  };
  thread_id blocked = ParlecThread::Create(reinterpret_cast<void*>(waiter), &never, B_NORMAL_PRIORITY);
  EXPECT_TRUE(ParlecThread::Resume(blocked));
  // The thread waits on a semaphore that nothing releases, so it cannot end by itself. The
  // semaphore is deleted after the wait, because deleting it earlier would wake the thread.
  EXPECT_TRUE(ParlecThread::Terminate(blocked));
  EXPECT_TRUE(ParlecThread::Wait(blocked, nullptr));
  ParlecSemaphore::Delete(never);
  EXPECT_EQ(find_thread(nullptr), ParlecThread::CurrentID());
}
