// Benaphore: the count says whether a thread must wait, so the kernel
// semaphore is used only when threads contend.
#include "Benaphore.h"

#include <sched.h>
#include <sys/single_threaded.h>

#include <algorithm>

namespace {

// A waiter tries this often for its units before it sleeps on the
// semaphore: a holder gives them back within a short critical section, and
// taking them at once spares the sleep and the wake-up.
constexpr int kTries = 50;
constexpr int kPausingTries = 20;
constexpr int kPolls = 8;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
  for (int i = 0; i < 16; i++)
    __builtin_ia32_pause();
#endif
}

// The platform's atomic addition; while the process has a single thread
// (the C library tells), a plain one does the same without the locked
// instruction, and the creation of a second thread orders it before that
// thread's first look.
inline int32 AddToCount(vint32* count, int32 units)
{
  if (__libc_single_threaded) {
    int32 before = *count;
    *count = before + units;
    return before;
  }
  return atomic_add(count, units);
}

}  // namespace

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

status_t Benaphore::Wait(int32 units)
{
  // A release for a waiter adds to the count before it releases the
  // semaphore: look at the semaphore when the count moved.
  int32 seen = atomic_get(&fCount);
  for (int i = 0; i < kTries; i++) {
    status_t status = fRef.Acquire(units, B_RELATIVE_TIMEOUT, 0);
    if (status != B_WOULD_BLOCK)
      return status;
    for (int j = 0; j < kPolls && atomic_get(&fCount) == seen; j++) {
      if (i < kPausingTries)
        Pause();
      else
        sched_yield();
    }
    seen = atomic_get(&fCount);
  }
  return fRef.Acquire(units, 0, 0);
}

status_t Benaphore::Acquire()
{
  if (AddToCount(&fCount, -1) > 0)
    return B_OK;
  return Wait(1);
}

status_t Benaphore::Acquire(int32 units)
{
  int32 before = AddToCount(&fCount, -units);
  if (before >= units)
    return B_OK;
  // Wait for what the count lacked for this caller.
  return Wait(std::min(units, units - before));
}

status_t Benaphore::Release()
{
  if (AddToCount(&fCount, 1) >= 0)
    return B_OK;
  return fRef.Release(1);
}

status_t Benaphore::Release(int32 units)
{
  int32 before = AddToCount(&fCount, units);
  if (before >= 0)
    return B_OK;
  return fRef.Release(std::min(units, -before));
}

status_t Benaphore::GetCount(int32* count)
{
  *count = atomic_get(&fCount);
  return B_OK;
}
