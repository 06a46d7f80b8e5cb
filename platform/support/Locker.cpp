// BLocker over a kernel semaphore of count 1. The holder's id and nesting
// count are atomics: the re-entry test reads them without the semaphore.
#include "Locker.h"

namespace {
const char* const kDefaultName = "some BLocker";
}

BLocker::BLocker() { Init(kDefaultName); }
BLocker::BLocker(const char* name) { Init(name); }
BLocker::BLocker(bool /*benaphoreStyle*/) { Init(kDefaultName); }
BLocker::BLocker(const char* name, bool /*benaphoreStyle*/) { Init(name); }

void BLocker::Init(const char* name)
{
  fOwner = -1;
  fNesting = 0;
  fRequests = 0;
  fSemaphore = create_sem(1, name != nullptr ? name : kDefaultName);
}

BLocker::~BLocker()
{
  if (fSemaphore > 0)
    delete_sem(fSemaphore);
}

status_t BLocker::InitCheck() const
{
  return fSemaphore > 0 ? B_OK : fSemaphore;
}

bool BLocker::Lock()
{
  return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
  thread_id self = find_thread(nullptr);
  if (fOwner.load(std::memory_order_acquire) == self) {
    fNesting.fetch_add(1);
    return B_OK;
  }
  // Counts this request until the lock is taken; also when the thread is
  // killed in the wait and unwinds.
  struct Request {
    std::atomic<int32>& requests;
    bool granted = false;
    ~Request()
    {
      if (!granted)
        requests.fetch_sub(1);
    }
  } request{fRequests};
  fRequests.fetch_add(1);
  status_t status = timeout == B_INFINITE_TIMEOUT
                        ? acquire_sem(fSemaphore)
                        : acquire_sem_etc(fSemaphore, 1, B_RELATIVE_TIMEOUT, timeout);
  if (status != B_OK)
    return status;
  request.granted = true;
  fNesting.store(1);
  fOwner.store(self, std::memory_order_release);
  return B_OK;
}

void BLocker::Unlock()
{
  if (fOwner.load(std::memory_order_acquire) != find_thread(nullptr))
    return;
  if (fNesting.fetch_sub(1) > 1)
    return;
  fOwner.store(-1, std::memory_order_release);
  fRequests.fetch_sub(1);
  release_sem(fSemaphore);
}

bool BLocker::IsLocked() const
{
  return fOwner.load(std::memory_order_acquire) == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const
{
  return fOwner.load(std::memory_order_acquire);
}

int32 BLocker::CountLocks() const
{
  return fOwner.load(std::memory_order_acquire) >= 0 ? fNesting.load() : 0;
}

int32 BLocker::CountLockRequests() const
{
  return fRequests.load();
}

sem_id BLocker::Sem() const
{
  return fSemaphore;
}
