// Kernel semaphore and thread wrappers with a same-team check.
#include "ParlecSemaphore.h"

#include <stdio.h>

// Wraps kernel semaphore and thread calls, turning status codes into simple answers such as true,
// 0 or 1. Delete and Terminate first compare the target's team with the caller's through own_team
// and refuse when they differ. A thread from Create does not run until Resume is called.
sem_id ParlecSemaphore::Create(int32 count, const char* name) {
  sem_id sem = create_sem(count, name != nullptr ? name : "ParlecSemaphore");
  return sem < 0 ? 0 : sem;
}

int32 ParlecSemaphore::Acquire(sem_id sem, int32 timeout_ms) {
  // Held in 64 bits because the microseconds do not fit in 32: 2147483646 ms becomes
  // 2147483646000.
  int64 ms = timeout_ms < 0 ? int64(2147483646) : int64(timeout_ms);
  status_t result = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, ms * 1000);
  if (result == B_OK) return 1;
  // B_WOULD_BLOCK is the answer for a time-out of 0, so both count as timed out.
  if (result == B_TIMED_OUT || result == B_WOULD_BLOCK) return 2;
  return 0;
}

bool ParlecSemaphore::Release(sem_id sem) { return release_sem(sem) == B_OK; }

static bool own_team(team_id* team) {
  thread_info info;
  if (get_thread_info(find_thread(nullptr), &info) != B_OK) return false;
  *team = info.team;
  return true;
}

bool ParlecSemaphore::Delete(sem_id sem) {
  team_id mine;
  sem_info info;
  if (!own_team(&mine) || get_sem_info(sem, &info) != B_OK) return false;
  // get_sem_info finds semaphores of other teams too, hence the comparison.
  if (info.team != mine) {
    printf("Fatal! Trying to delete an alien semaphore! semaphore %08lx\n", (unsigned long)sem);
    return false;
  }
  return delete_sem(sem) == B_OK;
}

thread_id ParlecThread::Create(void* entry, void* data, int32 priority, const char* name) {
  return spawn_thread(reinterpret_cast<thread_func>(entry), name != nullptr ? name : "ParlecThread",
                      priority, data);
}

bool ParlecThread::Resume(thread_id thread) { return resume_thread(thread) == B_OK; }

bool ParlecThread::Suspend(thread_id thread) { return suspend_thread(thread) == B_OK; }

bool ParlecThread::Wait(thread_id thread, int32* exit_value) {
  status_t value;
  if (wait_for_thread(thread, &value) != B_OK) return false;
  // Written only after a successful wait; null means the caller does not need it.
  if (exit_value != nullptr) *exit_value = value;
  return true;
}

bool ParlecThread::Terminate(thread_id thread) {
  team_id mine;
  thread_info info;
  if (!own_team(&mine) || get_thread_info(thread, &info) != B_OK) return false;
  if (info.team != mine) {
    printf("Fatal! Trying to terminate an alien thread! Thread %08lx\n", (unsigned long)thread);
    return false;
  }
  return kill_thread(thread) == B_OK;
}

thread_id ParlecThread::CurrentID() { return find_thread(nullptr); }
