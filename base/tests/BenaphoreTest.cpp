// Benaphore: units taken without the kernel while they last, waits for what
// the count lacks, and releases that wake exactly the waiting units.
#include <gtest/gtest.h>

#include <atomic>

#include "Benaphore.h"
#include "OS.h"

namespace {

// Each test puts a Benaphore into a known count, starts a Taker thread that acquires more than is
// free, and reads the count after every step. The order matters: wait until the kernel reports the
// thread as waiting, check the count, release, then join to get the status that Acquire returned.
// A count below zero is the number of units still owed to waiters.
struct Taker {
  Benaphore* benaphore;
  int32 units;
  // Starts at 1, which is neither B_OK nor a negative error code, so reading 1 means Acquire has
  // not returned yet.
  std::atomic<status_t> result{1};
  thread_id thread;

  Taker(Benaphore* b, int32 n) : benaphore(b), units(n)
  {
    thread = spawn_thread(Run, "taker", B_NORMAL_PRIORITY, this);
    resume_thread(thread);
  }
  static int32 Run(void* data)
  {
    auto* self = static_cast<Taker*>(data);
    self->result = self->units == 1 ? self->benaphore->Acquire() : self->benaphore->Acquire(self->units);
    return 0;
  }
  bool Waiting() const
  {
    thread_info info;
    return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
  }
  void WaitUntilWaiting() const
  {
    // Ten seconds in microseconds. The loop gives up without reporting, so a thread that never
    // waits cannot hang the test here.
    bigtime_t deadline = system_time() + 10000000;
    while (!Waiting() && system_time() < deadline)
      snooze(1000);
  }
  status_t Join()
  {
    // The thread writes result through this object, so join before reading the final status and
    // before the Taker goes out of scope.
    wait_for_thread(thread, nullptr);
    return result;
  }
};

int32 CountOf(Benaphore& benaphore)
{
  int32 count = 0;
  EXPECT_EQ(B_OK, benaphore.GetCount(&count));
  return count;
}

TEST(BenaphoreTest, SecondAcquireWaitsForRelease)
{
  Benaphore benaphore;
  benaphore.Reset(1, "one");
  EXPECT_EQ(B_OK, benaphore.Acquire());
  EXPECT_EQ(0, CountOf(benaphore));

  Taker taker(&benaphore, 1);
  taker.WaitUntilWaiting();
  EXPECT_EQ(-1, CountOf(benaphore));
  EXPECT_EQ(1, taker.result.load());
  EXPECT_EQ(B_OK, benaphore.Release());
  EXPECT_EQ(B_OK, taker.Join());
  EXPECT_EQ(0, CountOf(benaphore));
}

TEST(BenaphoreTest, MultiUnitAcquireWaitsForBothReleases)
{
  Benaphore benaphore;
  benaphore.Reset(0, "two");
  Taker taker(&benaphore, 2);
  taker.WaitUntilWaiting();
  EXPECT_EQ(-2, CountOf(benaphore));

  EXPECT_EQ(B_OK, benaphore.Release());
  EXPECT_EQ(-1, CountOf(benaphore));
  EXPECT_TRUE(taker.Waiting());
  EXPECT_EQ(B_OK, benaphore.Release());
  EXPECT_EQ(B_OK, taker.Join());
  EXPECT_EQ(0, CountOf(benaphore));
}

TEST(BenaphoreTest, WaitsOnlyForTheMissingUnits)
{
  Benaphore benaphore;
  benaphore.Reset(3, "units");
  EXPECT_EQ(B_OK, benaphore.Acquire(2));
  EXPECT_EQ(1, CountOf(benaphore));

  // Wants 3 with 1 free: waits for the 2 it lacks.
  Taker taker(&benaphore, 3);
  taker.WaitUntilWaiting();
  EXPECT_EQ(-2, CountOf(benaphore));
  // -2 + 1 leaves -1, so the taker is still one unit short.
  EXPECT_EQ(B_OK, benaphore.Release(1));
  EXPECT_TRUE(taker.Waiting());
  EXPECT_EQ(B_OK, benaphore.Release(5));  // wakes the last unit, keeps 4
  EXPECT_EQ(B_OK, taker.Join());
  EXPECT_EQ(4, CountOf(benaphore));
}

TEST(BenaphoreTest, WithoutSemaphoreWaitsFail)
{
  Benaphore fresh;
  EXPECT_EQ(B_BAD_SEM_ID, fresh.Acquire());

  Benaphore freed;
  freed.Reset(0, "freed");
  Taker taker(&freed, 1);
  taker.WaitUntilWaiting();
  // Freeing under a waiting thread must end its wait with an error instead of leaving it blocked.
  freed.Free();
  EXPECT_EQ(B_BAD_SEM_ID, taker.Join());
}

TEST(BenaphoreTest, ResetReplacesTheSemaphore)
{
  Benaphore benaphore;
  benaphore.Reset(0, "first");
  benaphore.Reset(2, "second");
  EXPECT_EQ(2, CountOf(benaphore));
  EXPECT_EQ(B_OK, benaphore.Acquire(2));
  EXPECT_EQ(B_OK, benaphore.Release(2));
  EXPECT_EQ(2, CountOf(benaphore));
}

}  // namespace
