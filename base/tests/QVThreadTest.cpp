// QVThread: suspended creation, priority mapping, names, waiting for exit
// values, suspending and terminating, and the guard against terminating
// another team's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "KernelTesting.h"
#include "OS.h"
#include "QVSemaphore.h"
#include "QVThread.h"

namespace {

// The tests create threads through QVThread and observe them through the kernel: InfoOf reads a
// thread's name, priority and state, giving zeroed fields if the lookup fails, and WaitForState
// polls it. A new thread stays suspended until Resume, so a test can inspect it first. PassGate
// then blocks on its Gate's semaphore until the test releases a unit. The Gate lives on the test's
// stack, so its thread must have ended before the test returns.
thread_info InfoOf(int32 thread)
{
  thread_info info{};
  get_thread_info(thread, &info);
  return info;
}

// Gives up silently after ten seconds (10,000,000 microseconds), so a test that depends on the
// state has to check it afterwards.
void WaitForState(int32 thread, thread_state state)
{
  bigtime_t deadline = system_time() + 10000000;
  while (InfoOf(thread).state != state && system_time() < deadline)
    snooze(1000);
}

int32 ReturnNine(void*)
{
  return 9;
}

// Takes one unit of the semaphore, then counts and returns the result.
struct Gate {
  uint32 semaphore = QVSemaphore::Create(0, "gate");
  std::atomic<int32> passed{0};
  std::atomic<uint32> seenId{0};
  ~Gate() { delete_sem(static_cast<sem_id>(semaphore)); }
};

// The id is stored before the wait and the count raised after it, so a thread stopped inside
// Acquire leaves seenId set and passed at 0. The exit value is Acquire's result, 1 for a unit
// taken.
int32 PassGate(void* data)
{
  auto* gate = static_cast<Gate*>(data);
  gate->seenId = QVThread::CurrentID();
  int32 result = QVSemaphore::Acquire(gate->semaphore, -1);
  gate->passed++;
  return result;
}

// A function pointer does not convert to void* implicitly, and Create takes the entry as void*.
void* Entry(int32 (*function)(void*))
{
  return reinterpret_cast<void*>(function);
}

TEST(QVThreadTest, PrioritiesMapToKernelPriorities)
{
  // Values outside 0 to 2, here 7 and -1, fall back to normal priority.
  struct Case {
    qv_thread_priority priority;
    int32 kernel;
  } cases[] = {{0, B_LOW_PRIORITY}, {1, B_NORMAL_PRIORITY}, {2, B_REAL_TIME_PRIORITY}, {7, B_NORMAL_PRIORITY},
               {-1, B_NORMAL_PRIORITY}};
  for (const Case& c : cases) {
    int32 thread = QVThread::Create(Entry(ReturnNine), nullptr, c.priority, "mapped");
    ASSERT_GT(thread, 0);
    EXPECT_EQ(c.kernel, InfoOf(thread).priority) << c.priority;
    EXPECT_EQ(c.kernel, QVThread::KernelPriority(c.priority));
    EXPECT_TRUE(QVThread::Resume(thread));
    EXPECT_TRUE(QVThread::Wait(thread, nullptr));
  }
}

TEST(QVThreadTest, CreatedThreadWaitsForResume)
{
  Gate gate;
  int32 thread = QVThread::Create(Entry(PassGate), &gate, QV_THREAD_PRIORITY_NORMAL, nullptr);
  ASSERT_GT(thread, 0);
  thread_info info = InfoOf(thread);
  EXPECT_STREQ("QVThread", info.name);
  EXPECT_EQ(B_THREAD_SUSPENDED, info.state);
  // Still 0, so PassGate has not run its first statement.
  EXPECT_EQ(0u, gate.seenId.load());

  EXPECT_TRUE(QVThread::Resume(thread));
  QVSemaphore::Release(gate.semaphore);
  int32 exitValue = 0;
  EXPECT_TRUE(QVThread::Wait(thread, &exitValue));
  EXPECT_EQ(1, exitValue);
  EXPECT_EQ(static_cast<uint32>(thread), gate.seenId.load());
  EXPECT_NE(static_cast<uint32>(thread), QVThread::CurrentID());
  // Delete succeeds even though Wait has already seen the thread end, whereas Resume fails on such
  // a thread.
  EXPECT_TRUE(QVThread::Delete(thread));
}

TEST(QVThreadTest, WaitWithoutExitValueStillWaits)
{
  Gate gate;
  int32 thread = QVThread::Create(Entry(PassGate), &gate, QV_THREAD_PRIORITY_NORMAL, "gated");
  QVThread::Resume(thread);
  QVSemaphore::Release(gate.semaphore);
  EXPECT_TRUE(QVThread::Wait(thread, nullptr));
  EXPECT_EQ(1, gate.passed.load());
  // The thread is gone: waiting again fails.
  EXPECT_FALSE(QVThread::Wait(thread, nullptr));
  EXPECT_FALSE(QVThread::Resume(thread));
}

TEST(QVThreadTest, SuspendAndResume)
{
  Gate gate;
  int32 thread = QVThread::Create(Entry(PassGate), &gate, QV_THREAD_PRIORITY_NORMAL, "suspended");
  QVThread::Resume(thread);
  // Suspending after the thread has blocked fixes the place where it stops: inside Acquire.
  WaitForState(thread, B_THREAD_WAITING);
  EXPECT_TRUE(QVThread::Suspend(thread));
  WaitForState(thread, B_THREAD_SUSPENDED);
  EXPECT_EQ(B_THREAD_SUSPENDED, InfoOf(thread).state);
  QVSemaphore::Release(gate.semaphore);
  // A unit is available now, but the suspended thread cannot go on to count it until Resume.
  EXPECT_EQ(0, gate.passed.load());
  EXPECT_TRUE(QVThread::Resume(thread));
  EXPECT_TRUE(QVThread::Wait(thread, nullptr));
  EXPECT_EQ(1, gate.passed.load());
}

TEST(QVThreadTest, TerminateEndsAThreadInAWait)
{
  Gate gate;
  int32 thread = QVThread::Create(Entry(PassGate), &gate, QV_THREAD_PRIORITY_NORMAL, "terminated");
  QVThread::Resume(thread);
  WaitForState(thread, B_THREAD_WAITING);
  EXPECT_TRUE(QVThread::Terminate(thread));
  int32 exitValue = 0;
  EXPECT_TRUE(QVThread::Wait(thread, &exitValue));
  // The exit value comes from the termination, not from PassGate, whose count stays 0 because it
  // never returned from Acquire.
  EXPECT_EQ(B_INTERRUPTED, exitValue);
  EXPECT_EQ(0, gate.passed.load());
  EXPECT_FALSE(QVThread::Terminate(thread));
}

TEST(QVThreadTest, AlienThreadIsNotTerminated)
{
  Gate gate;
  int32 thread = QVThread::Create(Entry(PassGate), &gate, QV_THREAD_PRIORITY_NORMAL, "alien");
  QVThread::Resume(thread);
  ASSERT_EQ(B_OK, platform_testing_set_thread_team(thread, 31337));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(QVThread::Terminate(thread));
  char expected[80];
  std::snprintf(expected, sizeof expected, "Fatal! Trying to terminate an alien thread! Thread %08x\n",
                static_cast<unsigned>(thread));
  EXPECT_EQ(expected, testing::internal::GetCapturedStdout());

  // Still alive: it passes the gate and ends normally.
  QVSemaphore::Release(gate.semaphore);
  int32 exitValue = 0;
  EXPECT_TRUE(QVThread::Wait(thread, &exitValue));
  EXPECT_EQ(1, exitValue);
}

TEST(QVThreadTest, BadIds)
{
  EXPECT_FALSE(QVThread::Resume(0));
  EXPECT_FALSE(QVThread::Suspend(0));
  EXPECT_FALSE(QVThread::Terminate(0));
  EXPECT_FALSE(QVThread::Wait(0, nullptr));
  // Failure to create is a negative value, not 0, which is why the other tests check for an id
  // above 0.
  EXPECT_LT(QVThread::Create(nullptr, nullptr, 1, "no entry"), 0);
}

}  // namespace
