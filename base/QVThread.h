// QVThread: kernel threads started by the base library, with mapped
// priorities and a guard against terminating another team's thread.
#ifndef QVTHREAD_H
#define QVTHREAD_H

#include "SupportDefs.h"

// 0 low, 2 real-time, every other value normal (the programs pass 1).
typedef int32 qv_thread_priority;

enum {
  QV_THREAD_PRIORITY_LOW = 0,
  QV_THREAD_PRIORITY_NORMAL = 1,
  QV_THREAD_PRIORITY_REAL_TIME = 2
};

class QVThread {
public:
  // Spawns a suspended thread that will run entry(data) once resumed. The
  // entry is a kernel thread function, int32 (*)(void*), passed as a
  // pointer. Named "QVThread" when the name is null. Returns the new id, or
  // the kernel's negative error code.
  static int32 Create(void* entry, void* data, qv_thread_priority priority, const char* name);
  static bool Resume(uint32 thread);
  static bool Suspend(uint32 thread);
  // Waits until the thread ends; stores its exit value when the pointer is
  // not null. False when the wait fails.
  static bool Wait(uint32 thread, int32* exitValue);
  // Kills the thread when it belongs to the caller's team; otherwise prints
  // a "Fatal! ..." line and leaves it alone. True when killed.
  static bool Terminate(uint32 thread);
  // Nothing to free for a finished thread: returns true.
  static bool Delete(uint32 thread);
  static uint32 CurrentID();

  // The kernel priority for a priority of the base library.
  static int32 KernelPriority(qv_thread_priority priority);
};

#endif
