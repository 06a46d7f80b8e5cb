// QVThread over the kernel kit's threads.
#include "QVThread.h"

#include <cstdio>

#include "OS.h"

int32 QVThread::KernelPriority(qv_thread_priority priority)
{
  switch (priority) {
    case QV_THREAD_PRIORITY_LOW:
      return B_LOW_PRIORITY;
    case QV_THREAD_PRIORITY_REAL_TIME:
      return B_REAL_TIME_PRIORITY;
    default:
      return B_NORMAL_PRIORITY;
  }
}

int32 QVThread::Create(void* entry, void* data, qv_thread_priority priority, const char* name)
{
  auto function = reinterpret_cast<thread_func>(entry);
  // The kernel's result goes back unchanged, so a caller must test for a negative value before
  // passing it to the methods that take an unsigned id.
  return spawn_thread(function, name != nullptr ? name : "QVThread", KernelPriority(priority), data);
}

bool QVThread::Resume(uint32 thread)
{
  return resume_thread(static_cast<thread_id>(thread)) == B_OK;
}

bool QVThread::Suspend(uint32 thread)
{
  return suspend_thread(static_cast<thread_id>(thread)) == B_OK;
}

bool QVThread::Wait(uint32 thread, int32* exitValue)
{
  status_t value = B_OK;
  // Two results come back: the call's status says whether the wait worked, and value holds what
  // the thread returned. A thread that ends with an error code still makes this true.
  if (wait_for_thread(static_cast<thread_id>(thread), &value) != B_OK)
    return false;
  if (exitValue != nullptr)
    *exitValue = value;
  return true;
}

bool QVThread::Terminate(uint32 thread)
{
  thread_info self;
  thread_info target;
  if (get_thread_info(find_thread(nullptr), &self) != B_OK ||
      get_thread_info(static_cast<thread_id>(thread), &target) != B_OK)
    return false;
  if (self.team != target.team) {
    std::printf("Fatal! Trying to terminate an alien thread! Thread %08x\n", static_cast<unsigned>(thread));
    std::fflush(stdout);
    return false;
  }
  // The thread is stopped where it stands, without unwinding its stack, so locks it holds and
  // memory it owns are not released by its destructors.
  return kill_thread(static_cast<thread_id>(thread)) == B_OK;
}

bool QVThread::Delete(uint32 /*thread*/)
{
  return true;
}

uint32 QVThread::CurrentID()
{
  return static_cast<uint32>(find_thread(nullptr));
}
