// QVLocker: recursive per thread over a semaphore of count 1.
#include "QVLocker.h"

#include "QVSemaphore.h"
#include "QVThread.h"

QVLocker::QVLocker() : fCount(0), fLocked(false), fSemaphore(QVSemaphore::Create(1, "QVLocker")), fOwner(0) {}

QVLocker::~QVLocker()
{
  Kill();
}

// The holder takes the lock again without the semaphore. Only the holder
// can find itself as owner while the lock is held, so the test is stable.
bool QVLocker::Reenter()
{
  if (fLocked.load(std::memory_order_acquire) &&
      fOwner.load(std::memory_order_relaxed) == QVThread::CurrentID()) {
    fCount.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  return false;
}

// Just took the semaphore: owner and count first, then the locked flag.
void QVLocker::TakeOver()
{
  fOwner.store(QVThread::CurrentID(), std::memory_order_relaxed);
  fCount.store(1, std::memory_order_relaxed);
  fLocked.store(true, std::memory_order_release);
}

bool QVLocker::Lock()
{
  return LockWithTimeout(-1) == QV_ACQUIRE_OK;
}

int32 QVLocker::LockWithTimeout(int32 milliseconds)
{
  // A killed lock stays unusable, also for the thread that held it.
  uint32 semaphore = fSemaphore.load(std::memory_order_acquire);
  if (semaphore == 0)
    return QV_ACQUIRE_FAILED;
  if (Reenter())
    return QV_ACQUIRE_OK;
  int32 result = QVSemaphore::Acquire(semaphore, milliseconds);
  if (result == QV_ACQUIRE_OK)
    TakeOver();
  return result;
}

void QVLocker::Unlock()
{
  if (!fLocked.load(std::memory_order_acquire) ||
      fOwner.load(std::memory_order_relaxed) != QVThread::CurrentID())
    return;
  if (fCount.fetch_sub(1, std::memory_order_relaxed) - 1 > 0)
    return;
  // The owner field keeps the last owner's id.
  fLocked.store(false, std::memory_order_release);
  QVSemaphore::Release(fSemaphore.load(std::memory_order_acquire));
}

void QVLocker::Kill()
{
  uint32 semaphore = fSemaphore.exchange(0);
  if (semaphore != 0)
    QVSemaphore::Delete(semaphore);
}
