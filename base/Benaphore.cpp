// Benaphore: the count says whether a thread must wait, so the kernel
// semaphore is used only when threads contend.
#include "Benaphore.h"

#include <algorithm>

Benaphore::Benaphore() : fCount(0), fSemaphore(-1) {}

Benaphore::~Benaphore()
{
  if (fSemaphore >= 0)
    delete_sem(fSemaphore);
}

void Benaphore::Reset(int32 count, const char* name)
{
  atomic_set(&fCount, count);
  if (fSemaphore >= 0)
    delete_sem(fSemaphore);
  fSemaphore = create_sem(0, name);
  fRef = SemaphoreRef(fSemaphore);
}

void Benaphore::Free()
{
  if (fSemaphore >= 0)
    delete_sem(fSemaphore);
  fSemaphore = -1;
}

status_t Benaphore::Acquire()
{
  if (atomic_add(&fCount, -1) > 0)
    return B_OK;
  return fRef.Acquire(1, 0, 0);
}

status_t Benaphore::Acquire(int32 units)
{
  int32 before = atomic_add(&fCount, -units);
  if (before >= units)
    return B_OK;
  // Wait for what the count lacked for this caller.
  return fRef.Acquire(std::min(units, units - before), 0, 0);
}

status_t Benaphore::Release()
{
  if (atomic_add(&fCount, 1) >= 0)
    return B_OK;
  return fRef.Release(1);
}

status_t Benaphore::Release(int32 units)
{
  int32 before = atomic_add(&fCount, units);
  if (before >= 0)
    return B_OK;
  return fRef.Release(std::min(units, -before));
}

status_t Benaphore::GetCount(int32* count)
{
  *count = atomic_get(&fCount);
  return B_OK;
}
