// BLocker and BAutolock: recursion per thread, timeouts, unlocking by a
// thread that does not hold the lock, deleting a lock that threads wait for,
// and the hand-over that keeps waiters from starving.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Autolock.h"
#include "Locker.h"
#include "OS.h"
#include "PlatformTest.h"

namespace {

struct Contender {
  BLocker* locker;
  bigtime_t timeout;
  std::atomic<status_t> result{1};
  thread_id thread;

  Contender(BLocker* l, bigtime_t t) : locker(l), timeout(t)
  {
    thread = spawn_thread(Run, "contender", B_NORMAL_PRIORITY, this);
    resume_thread(thread);
  }
  static int32 Run(void* data)
  {
    auto* self = static_cast<Contender*>(data);
    status_t status = self->locker->LockWithTimeout(self->timeout);
    self->result = status;
    if (status == B_OK)
      self->locker->Unlock();
    return 0;
  }
  status_t Join()
  {
    wait_for_thread(thread, nullptr);
    return result;
  }
};

TEST(LockerTest, HolderTakesTheLockAgain)
{
  BLocker locker("nested");
  ASSERT_EQ(B_OK, locker.InitCheck());
  EXPECT_FALSE(locker.IsLocked());
  EXPECT_EQ(-1, locker.LockingThread());

  ASSERT_TRUE(locker.Lock());
  ASSERT_TRUE(locker.Lock());
  EXPECT_EQ(B_OK, locker.LockWithTimeout(0));
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_EQ(3, locker.CountLocks());
  EXPECT_EQ(find_thread(nullptr), locker.LockingThread());

  locker.Unlock();
  locker.Unlock();
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_EQ(1, locker.CountLocks());
  // Another thread cannot have it yet.
  EXPECT_EQ(B_TIMED_OUT, Contender(&locker, 10000).Join());

  locker.Unlock();
  EXPECT_FALSE(locker.IsLocked());
  EXPECT_EQ(0, locker.CountLocks());
  EXPECT_EQ(B_OK, Contender(&locker, 10000).Join());
}

TEST(LockerTest, UnlockByAnotherThreadChangesNothing)
{
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  thread_id thread = spawn_thread(
      [](void* data) -> int32 {
        auto* l = static_cast<BLocker*>(data);
        l->Unlock();
        return l->IsLocked() ? 1 : 0;
      },
      "intruder", B_NORMAL_PRIORITY, &locker);
  resume_thread(thread);
  status_t value = -1;
  wait_for_thread(thread, &value);
  EXPECT_EQ(0, value);  // not the holder there
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_EQ(1, locker.CountLocks());
  locker.Unlock();
}

TEST(LockerTest, WaiterGetsTheLockWhenItIsGivenBack)
{
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  Contender contender(&locker, B_INFINITE_TIMEOUT);
  while (locker.CountLockRequests() < 2)
    snooze(1000);
  locker.Unlock();
  EXPECT_EQ(B_OK, contender.Join());
}

TEST(LockerTest, KilledWaiterLeavesNoRequestBehind)
{
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  Contender contender(&locker, B_INFINITE_TIMEOUT);
  while (locker.CountLockRequests() < 2)
    snooze(1000);
  thread_info info;
  while (get_thread_info(contender.thread, &info) == B_OK && info.state != B_THREAD_WAITING)
    snooze(1000);
  EXPECT_EQ(B_OK, kill_thread(contender.thread));
  contender.Join();
  EXPECT_EQ(1, locker.CountLockRequests());
  locker.Unlock();
  EXPECT_EQ(0, locker.CountLockRequests());
  EXPECT_TRUE(locker.Lock());
  locker.Unlock();
}

TEST(LockerTest, DeletedSemaphoreFailsWaitersAndLaterLocks)
{
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  Contender contender(&locker, B_INFINITE_TIMEOUT);
  ASSERT_TRUE(WaitForCondition([&] { return locker.CountLockRequests() == 2; }));
  delete_sem(locker.Sem());
  EXPECT_EQ(B_BAD_SEM_ID, contender.Join());
  locker.Unlock();
  EXPECT_FALSE(locker.Lock());
  EXPECT_EQ(B_BAD_SEM_ID, locker.LockWithTimeout(1000));
}

TEST(LockerTest, DeletingTheLockFailsItsWaiters)
{
  auto* locker = new BLocker("doomed");
  ASSERT_TRUE(locker->Lock());
  Contender forever(locker, B_INFINITE_TIMEOUT);
  Contender timed(locker, 60000000);
  ASSERT_TRUE(WaitForCondition([&] { return locker->CountLockRequests() == 3; }));
  // Deleted while held: both waiters wake with the error and touch nothing.
  delete locker;
  EXPECT_EQ(B_BAD_SEM_ID, forever.Join());
  EXPECT_EQ(B_BAD_SEM_ID, timed.Join());
}

// Threads that give up waiting after a short time, among threads that wait
// without limit: the lock still excludes, and is free and usable after.
TEST(LockerTest, TimeoutsAmongContendersLeaveTheLockConsistent)
{
  BLocker locker;
  struct Shared {
    BLocker* locker;
    int64 counter = 0;  // guarded by the locker
    std::atomic<int32> taken{0};
    std::atomic<int32> timedOut{0};
  } shared{&locker};
  auto run = [](void* data) -> int32 {
    auto* s = static_cast<Shared*>(data);
    bool limited = (find_thread(nullptr) & 1) != 0;
    for (int i = 0; i < 3000; i++) {
      status_t status = limited ? s->locker->LockWithTimeout(20 + i % 50) : s->locker->LockWithTimeout(B_INFINITE_TIMEOUT);
      if (status == B_TIMED_OUT) {
        s->timedOut++;
        continue;
      }
      if (status != B_OK)
        return status;
      s->counter++;
      s->taken++;
      s->locker->Unlock();
    }
    return B_OK;
  };
  std::vector<thread_id> threads;
  for (int i = 0; i < 6; i++) {
    threads.push_back(spawn_thread(run, "contender", B_NORMAL_PRIORITY, &shared));
    resume_thread(threads.back());
  }
  for (thread_id thread : threads) {
    status_t value = -1;
    wait_for_thread(thread, &value);
    EXPECT_EQ(B_OK, value);
  }
  EXPECT_EQ(shared.taken.load(), shared.counter);
  EXPECT_EQ(18000, shared.taken.load() + shared.timedOut.load());
  EXPECT_EQ(0, locker.CountLockRequests());
  EXPECT_EQ(B_OK, locker.LockWithTimeout(0));
  EXPECT_EQ(1, locker.CountLockRequests());
  locker.Unlock();
}

// Eight threads queue for a held lock; once it is given back, those that got
// it keep taking it again at once. Every queued thread must still get its
// turn within a bounded number of acquisitions: the woken waiter is handed
// the lock after it loses a race or after kFairnessBound acquisitions, and
// the queue is served in order.
TEST(LockerTest, EightWaitersAllGetTheLockWithinABoundedNumberOfTurns)
{
  constexpr int kThreads = 8;
  struct Shared {
    BLocker locker{"starvation"};
    int64 turns = 0;               // guarded by the locker
    int64 firstTurn[kThreads] = {};  // guarded by the locker
    std::atomic<int32> served{0};
    std::atomic<int32> next{0};
  } shared;
  auto run = [](void* data) -> int32 {
    auto* s = static_cast<Shared*>(data);
    int index = s->next++;
    if (!s->locker.Lock())
      return B_ERROR;
    s->firstTurn[index] = ++s->turns;
    s->served++;
    s->locker.Unlock();
    // Keep competing until everyone was served, with a limit in case the
    // lock starves someone for good.
    for (int64 i = 0; s->served.load() < kThreads && i < 50000000; i++) {
      s->locker.Lock();
      ++s->turns;
      s->locker.Unlock();
    }
    return B_OK;
  };
  ASSERT_TRUE(shared.locker.Lock());
  std::vector<thread_id> threads;
  for (int i = 0; i < kThreads; i++) {
    threads.push_back(spawn_thread(run, "competitor", B_NORMAL_PRIORITY, &shared));
    resume_thread(threads.back());
  }
  ASSERT_TRUE(WaitForCondition([&] { return shared.locker.CountLockRequests() == kThreads + 1; }));
  shared.locker.Unlock();
  for (thread_id thread : threads) {
    status_t value = -1;
    wait_for_thread(thread, &value);
    EXPECT_EQ(B_OK, value);
  }
  const int64 bound = kThreads * (static_cast<int64>(LockWord::kFairnessBound) + 2);
  for (int i = 0; i < kThreads; i++) {
    EXPECT_GT(shared.firstTurn[i], 0) << "thread " << i;
    EXPECT_LE(shared.firstTurn[i], bound) << "thread " << i << " of " << shared.turns << " turns";
  }
}

TEST(AutolockTest, HoldsForTheScope)
{
  BLocker locker;
  {
    BAutolock lock(locker);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(locker.IsLocked());
    {
      BAutolock again(&locker);
      EXPECT_EQ(2, locker.CountLocks());
    }
    EXPECT_EQ(1, locker.CountLocks());
  }
  EXPECT_FALSE(locker.IsLocked());

  BAutolock early(&locker);
  early.Unlock();
  EXPECT_FALSE(locker.IsLocked());
  EXPECT_FALSE(early.IsLocked());

  BAutolock none(static_cast<BLocker*>(nullptr));
  EXPECT_FALSE(none.IsLocked());
}

// Any class with Lock() and Unlock() works, as loopers do.
struct Lockable {
  int locks = 0;
  bool refuse = false;
  bool Lock()
  {
    if (refuse)
      return false;
    locks++;
    return true;
  }
  void Unlock() { locks--; }
};

TEST(AutolockTest, WorksWithOtherLockables)
{
  Lockable target;
  {
    BAutolock lock(&target);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(1, target.locks);
  }
  EXPECT_EQ(0, target.locks);
  target.refuse = true;
  {
    BAutolock lock(&target);
    EXPECT_FALSE(lock.IsLocked());
  }
  EXPECT_EQ(0, target.locks);
}

}  // namespace
