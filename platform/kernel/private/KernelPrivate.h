// Internals shared by the sources of the kernel kit: the thread record and
// the time helpers. Not part of the kit's interface.
#ifndef PLATFORM_KERNEL_PRIVATE_H
#define PLATFORM_KERNEL_PRIVATE_H

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "OS.h"
#include "ThreadSignals.h"

namespace kernel_private {

// One thread known to the layer: spawned by spawn_thread, or adopted the first
// time a thread of other origin (the main thread) asks for its id.
struct Thread {
  thread_id id = 0;
  bool adopted = false;
  thread_func func = nullptr;
  void* data = nullptr;

  // Requests posted by other threads; read without the lock at cancellation
  // points, written under it.
  std::atomic<bool> killRequested{false};
  std::atomic<bool> suspendRequested{false};

  // Guards everything below. The condition is notified on start, exit, kill,
  // suspend, resume and when a waker call ends.
  std::mutex lock;
  std::condition_variable condition;
  team_id team = 0;
  char name[B_OS_NAME_LENGTH] = {};
  int32 priority = B_NORMAL_PRIORITY;
  bool started = false;
  bool exited = false;
  status_t exitValue = B_INTERRUPTED;
  thread_state state = B_THREAD_SUSPENDED;
  sem_id waitingOn = -1;
  platform_thread_waker waker = nullptr;
  void* wakerCookie = nullptr;
  int32 wakerCalls = 0;
};

// The calling thread's record; adopts the thread when the layer did not
// spawn it.
Thread* CurrentThread();
team_id CurrentTeam();

// Marks what the calling thread blocks on, for get_thread_info.
void SetThreadState(Thread* thread, thread_state state, sem_id sem);

// Registers a waker for the calling thread for the life of a scope.
class WakerScope {
public:
  WakerScope(platform_thread_waker waker, void* cookie) { platform_register_thread_waker(waker, cookie); }
  ~WakerScope() { platform_unregister_thread_waker(); }
  WakerScope(const WakerScope&) = delete;
  WakerScope& operator=(const WakerScope&) = delete;
};

// Waits on a condition variable until a system_time() deadline
// (B_INFINITE_TIMEOUT: without limit). Deadlines decades away wait without
// limit too, which keeps the clock arithmetic from overflowing. May return
// early; callers test their condition and the deadline again.
void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
               bigtime_t deadline);

// now + timeout, saturated to B_INFINITE_TIMEOUT.
bigtime_t DeadlineAfter(bigtime_t timeout);

// acquire_sem_etc and release_sem_etc on a semaphore record found before
// (SemaphoreRef.h). The record outlives delete_sem while it is referenced;
// waits on a deleted one fail with B_BAD_SEM_ID, as by id.
struct Semaphore;
status_t AcquireSemaphore(Semaphore* semaphore, int32 count, uint32 flags, bigtime_t timeout);
status_t ReleaseSemaphore(Semaphore* semaphore, int32 count);

// Counts for get_system_info.
int32 CountThreads();
int32 CountSemaphores();
constexpr int32 kMaxThreads = 8192;
constexpr int32 kMaxSemaphores = 65536;

}  // namespace kernel_private

#endif
