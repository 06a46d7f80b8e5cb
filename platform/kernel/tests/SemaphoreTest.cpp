// Semaphores of the kernel kit: counts, timeouts, the order of waiters and
// deletion waking every waiter with an error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include "PlatformTest.h"
#include "KernelTesting.h"
#include "OS.h"

namespace {


// Drives semaphores through the public calls, with helper threads as blocked waiters. An Acquirer
// blocks on its own thread, and the test polls the count until it drops below zero by the units
// asked for. Only then does it release or delete, so the outcome does not hang on how threads are
// scheduled. Results that matter are read after Join(), when the thread is done with the record.
int32 CountOf(sem_id sem)
{
  int32 count = 0;
  EXPECT_EQ(B_OK, get_sem_count(sem, &count));
  return count;
}

// A thread that acquires some units of a semaphore and keeps the result.
struct Acquirer {
  sem_id sem;
  int32 units;
  // 1 marks a call that has not come back yet, and Done() tests for it. It is set before the
  // constructor's body runs, so the new thread cannot have its result overwritten.
  std::atomic<status_t> result{1};
  thread_id thread = -1;

  // The thread keeps a pointer to this object, which therefore must not move and must be joined
  // before it is destroyed.
  Acquirer(sem_id s, int32 n) : sem(s), units(n)
  {
    thread = spawn_thread(Run, "acquirer", B_NORMAL_PRIORITY, this);
    resume_thread(thread);
  }
  static int32 Run(void* data)
  {
    auto* self = static_cast<Acquirer*>(data);
    // With no timeout flag the 0 is not a limit: the call blocks until it is served or the
    // semaphore is deleted.
    self->result = acquire_sem_etc(self->sem, self->units, 0, 0);
    return 0;
  }
  bool Done() const { return result.load() != 1; }
  void Join() { wait_for_thread(thread, nullptr); }
};

TEST(SemaphoreTest, CreateCountAndInfo)
{
  sem_id sem = create_sem(3, "counted");
  ASSERT_GT(sem, 0);
  sem_info info;
  ASSERT_EQ(B_OK, get_sem_info(sem, &info));
  EXPECT_EQ(sem, info.sem);
  EXPECT_EQ(static_cast<team_id>(getpid()), info.team);
  EXPECT_STREQ("counted", info.name);
  EXPECT_EQ(3, info.count);

  EXPECT_EQ(B_OK, acquire_sem_etc(sem, 2, 0, 0));
  EXPECT_EQ(1, CountOf(sem));
  EXPECT_EQ(B_OK, release_sem_etc(sem, 4, B_DO_NOT_RESCHEDULE));
  EXPECT_EQ(5, CountOf(sem));
  EXPECT_EQ(B_OK, delete_sem(sem));

  EXPECT_EQ(B_BAD_VALUE, create_sem(-1, "negative"));
  sem_id unnamed = create_sem(0, nullptr);
  ASSERT_GT(unnamed, 0);
  EXPECT_EQ(B_OK, delete_sem(unnamed));
}

TEST(SemaphoreTest, BadIdsAndValues)
{
  sem_id sem = create_sem(1, "short-lived");
  EXPECT_EQ(B_BAD_VALUE, acquire_sem_etc(sem, 0, 0, 0));
  EXPECT_EQ(B_BAD_VALUE, release_sem_etc(sem, -1, 0));
  // The count is 1, so INT32_MAX more would not fit an int32; the release is refused.
  EXPECT_EQ(B_BAD_VALUE, release_sem_etc(sem, INT32_MAX, 0));
  ASSERT_EQ(B_OK, delete_sem(sem));

  EXPECT_EQ(B_BAD_SEM_ID, acquire_sem(sem));
  EXPECT_EQ(B_BAD_SEM_ID, release_sem(sem));
  EXPECT_EQ(B_BAD_SEM_ID, delete_sem(sem));
  int32 count;
  EXPECT_EQ(B_BAD_SEM_ID, get_sem_count(sem, &count));
  EXPECT_EQ(B_BAD_SEM_ID, acquire_sem(-1));
  // A deleted id is not handed out again soon.
  sem_id next = create_sem(0, "next");
  EXPECT_NE(sem, next);
  delete_sem(next);
}

TEST(SemaphoreTest, Timeouts)
{
  sem_id sem = create_sem(0, "empty");
  struct Case {
    uint32 flags;
    bigtime_t timeout;  // relative to now for B_ABSOLUTE_TIMEOUT
    status_t expected;
    bigtime_t least;    // the least time the call must take
  } cases[] = {
      {B_RELATIVE_TIMEOUT, 0, B_WOULD_BLOCK, 0},
      {B_RELATIVE_TIMEOUT, -5, B_WOULD_BLOCK, 0},
      {B_RELATIVE_TIMEOUT, 30000, B_TIMED_OUT, 30000},
      {B_TIMEOUT, 10000, B_TIMED_OUT, 10000},
      {B_ABSOLUTE_TIMEOUT, -1000, B_TIMED_OUT, 0},
      {B_ABSOLUTE_TIMEOUT, 30000, B_TIMED_OUT, 30000},
  };
  for (const Case& c : cases) {
    bigtime_t start = system_time();
    // An absolute case is turned into a deadline here: -1000 becomes one millisecond before start.
    // Such a past deadline answers B_TIMED_OUT, while a relative timeout of 0 or less answers
    // B_WOULD_BLOCK.
    bigtime_t timeout = (c.flags & B_ABSOLUTE_TIMEOUT) ? start + c.timeout : c.timeout;
    EXPECT_EQ(c.expected, acquire_sem_etc(sem, 1, c.flags, timeout)) << c.flags << " " << c.timeout;
    EXPECT_GE(system_time() - start, c.least);
  }
  // With units there, no timeout matters.
  release_sem(sem);
  EXPECT_EQ(B_OK, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0));
  delete_sem(sem);
}

TEST(SemaphoreTest, ReleaseWakesAWaiter)
{
  sem_id sem = create_sem(0, "handoff");
  Acquirer waiter(sem, 1);
  ASSERT_TRUE(WaitForCondition([&] { return CountOf(sem) == -1; }));
  thread_info info;
  ASSERT_EQ(B_OK, get_thread_info(waiter.thread, &info));
  EXPECT_EQ(B_THREAD_WAITING, info.state);
  EXPECT_EQ(sem, info.sem);

  EXPECT_EQ(B_OK, release_sem(sem));
  waiter.Join();
  EXPECT_EQ(B_OK, waiter.result);
  EXPECT_EQ(0, CountOf(sem));
  sem_info semInfo;
  get_sem_info(sem, &semInfo);
  EXPECT_EQ(waiter.thread, semInfo.latest_holder);
  delete_sem(sem);
}

TEST(SemaphoreTest, WaitersAreServedInOrder)
{
  sem_id sem = create_sem(0, "queue");
  Acquirer first(sem, 2);
  ASSERT_TRUE(WaitForCondition([&] { return CountOf(sem) == -2; }));
  Acquirer second(sem, 1);
  // The count is minus the units all waiters still need: 2 for the first and 1 for the second.
  ASSERT_TRUE(WaitForCondition([&] { return CountOf(sem) == -3; }));

  // One unit is not enough for the first waiter, and the second waits behind it.
  release_sem(sem);
  // The unit moves the count from -3 to -2 but goes to nobody else, although it would satisfy the
  // second waiter. Serving that one first could starve large requests.
  EXPECT_EQ(-2, CountOf(sem));
  EXPECT_FALSE(first.Done());
  EXPECT_FALSE(second.Done());

  release_sem(sem);
  first.Join();
  EXPECT_EQ(B_OK, first.result);
  EXPECT_FALSE(second.Done());
  release_sem(sem);
  second.Join();
  EXPECT_EQ(B_OK, second.result);
  delete_sem(sem);
}

TEST(SemaphoreTest, DeleteWakesEveryWaiterWithAnError)
{
  sem_id sem = create_sem(0, "doomed");
  // Held by pointer because the threads keep the addresses, which must survive the vector's
  // growth.
  std::vector<std::unique_ptr<Acquirer>> waiters;
  for (int i = 0; i < 4; i++)
    waiters.push_back(std::make_unique<Acquirer>(sem, 1 + i % 2));
  // The four waiters ask for 1, 2, 1 and 2 units, 6 in all.
  ASSERT_TRUE(WaitForCondition([&] { return CountOf(sem) == -6; }));

  EXPECT_EQ(B_OK, delete_sem(sem));
  for (auto& waiter : waiters) {
    waiter->Join();
    EXPECT_EQ(B_BAD_SEM_ID, waiter->result);
  }
}

TEST(SemaphoreTest, TimedOutWaiterLeavesTheQueue)
{
  sem_id sem = create_sem(0, "impatient");
  EXPECT_EQ(B_TIMED_OUT, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000));
  // The waiter that gave up took its unit out of the count again; otherwise this would be -1 and
  // the release below would leave nothing to acquire.
  EXPECT_EQ(0, CountOf(sem));
  release_sem(sem);
  EXPECT_EQ(B_OK, acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0));
  delete_sem(sem);
}

TEST(SemaphoreTest, TestingHookChangesTheTeam)
{
  sem_id sem = create_sem(0, "alien");
  ASSERT_EQ(B_OK, platform_testing_set_sem_team(sem, 4242));
  sem_info info;
  ASSERT_EQ(B_OK, get_sem_info(sem, &info));
  EXPECT_EQ(4242, info.team);
  EXPECT_EQ(B_BAD_SEM_ID, platform_testing_set_sem_team(-3, 1));
  delete_sem(sem);
}

}  // namespace
