// QVSemaphore: creation names, the 1/2/0 results of timed waits, deletion
// waking a waiter, and the guard against deleting another team's semaphore.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>

#include "KernelTesting.h"
#include "OS.h"
#include "QVSemaphore.h"

namespace {

// The tests call QVSemaphore on the test's own thread and check its effects with kernel calls such
// as get_sem_info. Where a wait has to be in progress, a Waiter runs the acquire on a second
// thread: construct it, call WaitUntilBlocked, act on the semaphore, then call Join for the
// result. That thread writes through a pointer to the Waiter, so Join must come before the Waiter
// leaves scope.
struct Waiter {
  uint32 semaphore;
  int32 milliseconds;
  std::atomic<int32> result{-1};
  thread_id thread;

  Waiter(uint32 s, int32 ms) : semaphore(s), milliseconds(ms)
  {
    thread = spawn_thread(Run, "waiter", B_NORMAL_PRIORITY, this);
    resume_thread(thread);
  }
  static int32 Run(void* data)
  {
    auto* self = static_cast<Waiter*>(data);
    self->result = QVSemaphore::Acquire(self->semaphore, self->milliseconds);
    return 0;
  }
  void WaitUntilBlocked()
  {
    // A blocked thread drives the count below zero: with no units, one waiter makes it -1. The
    // loop also ends when the semaphore no longer exists.
    int32 count = 0;
    while (get_sem_count(static_cast<sem_id>(semaphore), &count) == B_OK && count >= 0)
      snooze(1000);
  }
  int32 Join()
  {
    wait_for_thread(thread, nullptr);
    return result;
  }
};

TEST(QVSemaphoreTest, CreateNamesAndCounts)
{
  uint32 unnamed = QVSemaphore::Create(2, nullptr);
  ASSERT_NE(0u, unnamed);
  sem_info info;
  ASSERT_EQ(B_OK, get_sem_info(static_cast<sem_id>(unnamed), &info));
  EXPECT_STREQ("QVSemaphore", info.name);
  EXPECT_EQ(2, info.count);

  uint32 named = QVSemaphore::Create(0, "pulser");
  ASSERT_EQ(B_OK, get_sem_info(static_cast<sem_id>(named), &info));
  EXPECT_STREQ("pulser", info.name);

  EXPECT_EQ(0u, QVSemaphore::Create(-1, "refused"));
  EXPECT_TRUE(QVSemaphore::Delete(unnamed));
  EXPECT_TRUE(QVSemaphore::Delete(named));
}

TEST(QVSemaphoreTest, AcquireResults)
{
  uint32 semaphore = QVSemaphore::Create(1, "results");
  EXPECT_EQ(1, QVSemaphore::Acquire(semaphore, 100));

  bigtime_t start = system_time();
  EXPECT_EQ(2, QVSemaphore::Acquire(semaphore, 100));
  // Acquire takes milliseconds while system_time counts microseconds, so 100 becomes 100000.
  EXPECT_GE(system_time() - start, 100000);

  // The kernel answers a zero-length wait with "would block", not "timed out".
  EXPECT_EQ(0, QVSemaphore::Acquire(semaphore, 0));

  EXPECT_TRUE(QVSemaphore::Release(semaphore));
  EXPECT_EQ(1, QVSemaphore::Acquire(semaphore, -1));

  ASSERT_TRUE(QVSemaphore::Delete(semaphore));
  start = system_time();
  EXPECT_EQ(0, QVSemaphore::Acquire(semaphore, 1000));
  // Half of the 1000 ms timeout: a dead semaphore has to fail at once instead of waiting the time
  // out.
  EXPECT_LT(system_time() - start, 500000);
  EXPECT_FALSE(QVSemaphore::Release(semaphore));
  EXPECT_FALSE(QVSemaphore::Delete(semaphore));
  EXPECT_EQ(0, QVSemaphore::Acquire(0, 10));
}

TEST(QVSemaphoreTest, LongestWaitEndsWithARelease)
{
  uint32 semaphore = QVSemaphore::Create(0, "long wait");
  Waiter waiter(semaphore, -1);
  waiter.WaitUntilBlocked();
  EXPECT_TRUE(QVSemaphore::Release(semaphore));
  EXPECT_EQ(1, waiter.Join());
  QVSemaphore::Delete(semaphore);
}

TEST(QVSemaphoreTest, DeleteWakesAWaiterWithFailure)
{
  uint32 semaphore = QVSemaphore::Create(0, "doomed");
  // The timeout is far longer than the test, so the wait ends by the deletion, giving 0, and not
  // by expiry, which would give 2.
  Waiter waiter(semaphore, 60000);
  waiter.WaitUntilBlocked();
  EXPECT_TRUE(QVSemaphore::Delete(semaphore));
  EXPECT_EQ(0, waiter.Join());
}

TEST(QVSemaphoreTest, AlienSemaphoreIsNotDeleted)
{
  uint32 semaphore = QVSemaphore::Create(0, "alien");
  ASSERT_EQ(B_OK, platform_testing_set_sem_team(static_cast<sem_id>(semaphore), 31337));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(QVSemaphore::Delete(semaphore));
  char expected[80];
  std::snprintf(expected, sizeof expected, "Fatal! Trying to delete an alien semaphore! semaphore %08x\n",
                semaphore);
  EXPECT_EQ(expected, testing::internal::GetCapturedStdout());

  // Still alive and working.
  EXPECT_TRUE(QVSemaphore::Release(semaphore));
  EXPECT_EQ(1, QVSemaphore::Acquire(semaphore, 0));
  // QVSemaphore::Delete refuses this semaphore while its team is changed, so the kernel call
  // cleans up.
  delete_sem(static_cast<sem_id>(semaphore));
}

}  // namespace
