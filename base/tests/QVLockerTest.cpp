// QVLocker: recursion per thread, timed locking, unlocking by a stranger and
// killing the lock while threads wait for it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "PlatformTest.h"
#include "OS.h"
#include "QVLocker.h"
#include "QVSemaphore.h"
#include "QVThread.h"

namespace {


// Runs a function on a thread of its own and keeps its result.
struct Runner {
  std::function<int32()> body;
  std::atomic<int32> result{-100};
  int32 thread;

  explicit Runner(std::function<int32()> f) : body(std::move(f))
  {
    thread = QVThread::Create(reinterpret_cast<void*>(&Run), this, QV_THREAD_PRIORITY_NORMAL, "runner");
    QVThread::Resume(thread);
  }
  static int32 Run(void* data)
  {
    auto* self = static_cast<Runner*>(data);
    self->result = self->body();
    return 0;
  }
  bool Waiting() const
  {
    thread_info info;
    return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
  }
  int32 Join()
  {
    QVThread::Wait(thread, nullptr);
    return result;
  }
};

// Destroyed after the main thread's thread-local objects, as process-wide
// objects with a lock are; its destructor must still work.
QVLocker gProcessWideLocker;

TEST(QVLockerTest, ProcessWideLockerWorks)
{
  ASSERT_TRUE(gProcessWideLocker.Lock());
  EXPECT_TRUE(gProcessWideLocker.IsLocked());
  gProcessWideLocker.Unlock();
}

TEST(QVLockerTest, HolderTakesTheLockAgain)
{
  QVLocker locker;
  EXPECT_FALSE(locker.IsLocked());
  EXPECT_EQ(0, locker.CountLock());
  ASSERT_TRUE(locker.Lock());
  ASSERT_TRUE(locker.Lock());
  EXPECT_EQ(1, locker.LockWithTimeout(0));
  EXPECT_EQ(3, locker.CountLock());
  locker.Unlock();
  locker.Unlock();
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_EQ(1, locker.CountLock());

  bigtime_t start = system_time();
  Runner other([&] { return locker.LockWithTimeout(10); });
  EXPECT_EQ(2, other.Join());
  EXPECT_GE(system_time() - start, 10000);

  locker.Unlock();
  EXPECT_FALSE(locker.IsLocked());
  EXPECT_EQ(0, locker.CountLock());
  Runner again([&] {
    int32 result = locker.LockWithTimeout(1000);
    locker.Unlock();
    return result;
  });
  EXPECT_EQ(1, again.Join());
}

TEST(QVLockerTest, UnlockFromAnotherThreadChangesNothing)
{
  QVLocker locker;
  ASSERT_TRUE(locker.Lock());
  Runner stranger([&] {
    locker.Unlock();
    return 0;
  });
  stranger.Join();
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_EQ(1, locker.CountLock());

  // Unlocking a free lock changes nothing either.
  locker.Unlock();
  locker.Unlock();
  EXPECT_FALSE(locker.IsLocked());
  EXPECT_TRUE(locker.Lock());
  locker.Unlock();
}

TEST(QVLockerTest, KilledLockFailsForEveryone)
{
  QVLocker locker;
  locker.Kill();
  EXPECT_FALSE(locker.Lock());
  EXPECT_EQ(0, locker.LockWithTimeout(50));

  // Also for the thread that held it when it was killed.
  QVLocker held;
  ASSERT_TRUE(held.Lock());
  held.Kill();
  EXPECT_FALSE(held.Lock());
  EXPECT_EQ(0, held.LockWithTimeout(0));
}

TEST(QVLockerTest, KillWakesWaitersWithFailure)
{
  QVLocker locker;
  ASSERT_TRUE(locker.Lock());
  Runner waiter([&] { return locker.Lock() ? 1 : 0; });
  Runner timed([&] { return locker.LockWithTimeout(-1); });
  ASSERT_TRUE(WaitForCondition([&] { return waiter.Waiting() && timed.Waiting(); }));
  locker.Kill();
  EXPECT_EQ(0, waiter.Join());
  EXPECT_EQ(0, timed.Join());
}

TEST(QVLockerTest, ExcludesOtherThreads)
{
  QVLocker locker;
  int32 counter = 0;  // guarded by the locker; the sanitizers watch it
  auto work = [&] {
    for (int i = 0; i < 2000; i++) {
      if (!locker.Lock())
        return -1;
      locker.Lock();  // nested
      int32 seen = counter;
      counter = seen + 1;
      locker.Unlock();
      locker.Unlock();
    }
    return 0;
  };
  Runner a(work);
  Runner b(work);
  Runner c(work);
  EXPECT_EQ(0, a.Join());
  EXPECT_EQ(0, b.Join());
  EXPECT_EQ(0, c.Join());
  EXPECT_EQ(6000, counter);
}

}  // namespace
