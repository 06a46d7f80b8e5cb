// BLocker over a LockWord. The holder's id and nesting count are atomics:
// the re-entry test reads them without the lock, and only the holder writes
// them, so that a thread finds its own id there only while it holds the lock.
#include "Locker.h"

namespace {
const char* const kDefaultName = "some BLocker";
}

BLocker::BLocker() : fLock(kDefaultName) {}
BLocker::BLocker(const char* name) : fLock(name != nullptr ? name : kDefaultName) {}
BLocker::BLocker(bool /*benaphoreStyle*/) : fLock(kDefaultName) {}
BLocker::BLocker(const char* name, bool /*benaphoreStyle*/) : fLock(name != nullptr ? name : kDefaultName) {}

BLocker::~BLocker() = default;

status_t BLocker::InitCheck() const
{
  return fLock.InitCheck();
}

bool BLocker::Lock()
{
  return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
  thread_id self = LockWord::CurrentThread();
  if (fOwner.load(std::memory_order_relaxed) == self) {
    fNesting.store(fNesting.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return B_OK;
  }
  status_t status = fLock.Acquire(timeout);
  if (status != B_OK)
    return status;
  fNesting.store(1, std::memory_order_relaxed);
  fOwner.store(self, std::memory_order_relaxed);
  return B_OK;
}

void BLocker::Unlock()
{
  if (fOwner.load(std::memory_order_relaxed) != LockWord::CurrentThread())
    return;
  int32 nesting = fNesting.load(std::memory_order_relaxed) - 1;
  fNesting.store(nesting, std::memory_order_relaxed);
  if (nesting > 0)
    return;
  fOwner.store(-1, std::memory_order_relaxed);
  fLock.Release();
}

bool BLocker::IsLocked() const
{
  return fOwner.load(std::memory_order_relaxed) == LockWord::CurrentThread();
}

thread_id BLocker::LockingThread() const
{
  return fOwner.load(std::memory_order_relaxed);
}

int32 BLocker::CountLocks() const
{
  return fOwner.load(std::memory_order_relaxed) >= 0 ? fNesting.load(std::memory_order_relaxed) : 0;
}

int32 BLocker::CountLockRequests() const
{
  return fLock.CountRequests();
}

sem_id BLocker::Sem() const
{
  return fLock.Sem();
}
