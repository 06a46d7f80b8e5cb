// QVSemaphore over the kernel kit's semaphores.
#include "QVSemaphore.h"

#include <cstdio>

#include "OS.h"

uint32 QVSemaphore::Create(int32 count, const char* name)
{
  sem_id semaphore = create_sem(count, name != nullptr ? name : "QVSemaphore");
  // Kernel errors are negative, so every refusal folds into the one value 0 before the id becomes
  // unsigned.
  return semaphore > 0 ? static_cast<uint32>(semaphore) : 0;
}

bool QVSemaphore::Delete(uint32 semaphore)
{
  thread_info thread;
  sem_info target;
  if (get_thread_info(find_thread(nullptr), &thread) != B_OK ||
      get_sem_info(static_cast<sem_id>(semaphore), &target) != B_OK)
    return false;
  if (thread.team != target.team) {
    std::printf("Fatal! Trying to delete an alien semaphore! semaphore %08x\n", static_cast<unsigned>(semaphore));
    std::fflush(stdout);
    return false;
  }
  return delete_sem(static_cast<sem_id>(semaphore)) == B_OK;
}

int32 QVSemaphore::Acquire(uint32 semaphore, int32 milliseconds)
{
  if (milliseconds < 0)
    milliseconds = kLongestWait;
  // The kernel counts in microseconds. The widening comes before the multiplication, since
  // 2147483646 * 1000 does not fit in 32 bits.
  bigtime_t timeout = static_cast<bigtime_t>(milliseconds) * 1000;
  switch (acquire_sem_etc(static_cast<sem_id>(semaphore), 1, B_RELATIVE_TIMEOUT, timeout)) {
    case B_OK:
      return QV_ACQUIRE_OK;
    case B_TIMED_OUT:
      return QV_ACQUIRE_TIMED_OUT;
    // An interrupted wait or a deleted semaphore ends here. So does a wait of 0 ms that finds no
    // unit, which the kernel reports as B_WOULD_BLOCK and not as a timeout.
    default:
      return QV_ACQUIRE_FAILED;
  }
}

bool QVSemaphore::Release(uint32 semaphore)
{
  return release_sem(static_cast<sem_id>(semaphore)) == B_OK;
}
