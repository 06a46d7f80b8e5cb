// BLocker and BAutolock: recursion per thread, timeouts, and unlocking by a
// thread that does not hold the lock.
#include <gtest/gtest.h>

#include <atomic>

#include "Autolock.h"
#include "Locker.h"
#include "OS.h"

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

TEST(LockerTest, DeletedSemaphoreMakesLockFail)
{
  BLocker locker;
  delete_sem(locker.Sem());
  EXPECT_FALSE(locker.Lock());
  EXPECT_EQ(B_BAD_SEM_ID, locker.LockWithTimeout(1000));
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
