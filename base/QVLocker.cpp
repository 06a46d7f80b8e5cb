// QVLocker: recursive per thread over a LockWord.
#include "QVLocker.h"

#include "QVSemaphore.h"

QVLocker::QVLocker() : fCount(0), fLocked(false), fOwner(0), fLock("QVLocker") {}

QVLocker::~QVLocker()
{
  Kill();
}

// The holder takes the lock again without the lock word. Only the holder
// can find itself as owner while the lock is held, so the test is stable.
bool QVLocker::Reenter(uint32 self)
{
  if (fLocked.load(std::memory_order_acquire) && fOwner.load(std::memory_order_relaxed) == self) {
    fCount.store(fCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
  }
  return false;
}

// Just took the lock: owner and count first, then the locked flag.
void QVLocker::TakeOver(uint32 self)
{
  fOwner.store(self, std::memory_order_relaxed);
  fCount.store(1, std::memory_order_relaxed);
  fLocked.store(true, std::memory_order_release);
}

bool QVLocker::Lock()
{
  // A killed lock stays unusable, also for the thread that held it.
  if (fLock.IsDead())
    return false;
  uint32 self = static_cast<uint32>(LockWord::CurrentThread());
  if (Reenter(self))
    return true;
  if (fLock.Acquire() != B_OK)
    return false;
  TakeOver(self);
  return true;
}

int32 QVLocker::LockWithTimeout(int32 milliseconds)
{
  if (fLock.IsDead())
    return QV_ACQUIRE_FAILED;
  uint32 self = static_cast<uint32>(LockWord::CurrentThread());
  if (Reenter(self))
    return QV_ACQUIRE_OK;
  // A negative time waits as long as the semaphores' longest wait.
  bigtime_t timeout = static_cast<bigtime_t>(milliseconds < 0 ? QVSemaphore::kLongestWait : milliseconds) * 1000;
  switch (fLock.Acquire(timeout)) {
    case B_OK:
      TakeOver(self);
      return QV_ACQUIRE_OK;
    case B_TIMED_OUT:
      return QV_ACQUIRE_TIMED_OUT;
    default:
      return QV_ACQUIRE_FAILED;
  }
}

void QVLocker::Unlock()
{
  if (!fLocked.load(std::memory_order_acquire) ||
      fOwner.load(std::memory_order_relaxed) != static_cast<uint32>(LockWord::CurrentThread()))
    return;
  int32 count = fCount.load(std::memory_order_relaxed) - 1;
  fCount.store(count, std::memory_order_relaxed);
  if (count > 0)
    return;
  // The owner field keeps the last owner's id.
  fLocked.store(false, std::memory_order_release);
  fLock.Release();
}

void QVLocker::Kill()
{
  fLock.Kill();
}
