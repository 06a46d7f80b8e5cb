// ParlecSemaphore and ParlecThread: static wrappers over the kernel's
// semaphores and threads that refuse to delete a semaphore, or kill a thread,
// of another team.
#ifndef PARLEC_SEMAPHORE_H
#define PARLEC_SEMAPHORE_H

#include "OS.h"

class ParlecSemaphore {
public:
  // 0 when the kernel refuses.
  static sem_id Create(int32 count, const char* name = nullptr);
  // 1 acquired, 2 timed out, 0 any other error. A negative time-out waits
  // about 24.8 days.
  static int32 Acquire(sem_id sem, int32 timeout_ms);
  static bool Release(sem_id sem);
  static bool Delete(sem_id sem);
};

class ParlecThread {
public:
  // The thread is created suspended.
  static thread_id Create(void* entry, void* data, int32 priority, const char* name = nullptr);
  static bool Resume(thread_id thread);
  static bool Suspend(thread_id thread);
  static bool Wait(thread_id thread, int32* exit_value);
  static bool Terminate(thread_id thread);
  static thread_id CurrentID();
  static bool Delete(thread_id) { return true; }
};

#endif
