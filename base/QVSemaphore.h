// QVSemaphore: kernel semaphores with the base library's simple results and a
// guard against deleting another team's semaphore.
#ifndef QVSEMAPHORE_H
#define QVSEMAPHORE_H

#include "SupportDefs.h"

// Results of the timed waits of QVSemaphore and QVLocker.
enum {
  QV_ACQUIRE_FAILED = 0,
  QV_ACQUIRE_OK = 1,
  QV_ACQUIRE_TIMED_OUT = 2
};

class QVSemaphore {
public:
  // A new semaphore with the given count, named "QVSemaphore" when the name
  // is null; its id, or 0 when the kernel refuses.
  static uint32 Create(int32 count, const char* name);
  // Deletes the semaphore when it belongs to the caller's team; otherwise
  // prints a "Fatal! ..." line and leaves it alone. True when deleted.
  static bool Delete(uint32 semaphore);
  // Takes one unit waiting at most the given time (negative: 2147483646 ms).
  // 1 when taken, 2 when the time ran out, 0 on any other outcome.
  static int32 Acquire(uint32 semaphore, int32 milliseconds);
  // Gives back one unit; true on success.
  static bool Release(uint32 semaphore);

  // The longest wait, in milliseconds, that a negative time stands for.
  static constexpr int32 kLongestWait = 2147483646;
};

#endif
