// Clocks and sleeping of the kernel kit. system_time() is the monotonic
// clock that every timed wait of the layer measures its deadlines against.
#include "OS.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "KernelTesting.h"
#include "ThreadSignals.h"
#include "private/KernelPrivate.h"

namespace kernel_private {

// A deadline this far away is as good as none.
constexpr bigtime_t kFarAway = 1000000000000000LL;  // about 31 years

void WaitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
               bigtime_t deadline)
{
  if (deadline == B_INFINITE_TIMEOUT || deadline - system_time() > kFarAway) {
    condition.wait(lock);
    return;
  }
  condition.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline)));
}

bigtime_t DeadlineAfter(bigtime_t timeout)
{
  bigtime_t now = system_time();
  if (timeout >= B_INFINITE_TIMEOUT - now)
    return B_INFINITE_TIMEOUT;
  return now + timeout;
}

}  // namespace kernel_private

using namespace kernel_private;

bigtime_t system_time(void)
{
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint32 real_time_clock(void)
{
  return static_cast<uint32>(std::time(nullptr));
}

bigtime_t real_time_clock_usecs(void)
{
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

std::atomic<platform_snooze_hook> sSnoozeHook{nullptr};

}  // namespace

void platform_testing_set_snooze_hook(platform_snooze_hook hook)
{
  sSnoozeHook.store(hook);
}

status_t snooze(bigtime_t microseconds)
{
  if (platform_snooze_hook hook = sSnoozeHook.load()) {
    if (hook(microseconds)) {
      platform_check_thread_signals();
      return B_OK;
    }
  }
  return snooze_until(DeadlineAfter(microseconds > 0 ? microseconds : 0), B_SYSTEM_TIMEBASE);
}

status_t snooze_until(bigtime_t time, int /*timeBase*/)
{
  Thread* self = CurrentThread();
  platform_check_thread_signals();
  std::unique_lock<std::mutex> lock(self->lock);
  self->state = B_THREAD_ASLEEP;
  for (;;) {
    // Requests are posted under this lock and notify this condition.
    if (self->killRequested || self->suspendRequested) {
      lock.unlock();
      platform_check_thread_signals();
      lock.lock();
      continue;
    }
    if (system_time() >= time)
      break;
    WaitUntil(self->condition, lock, time);
  }
  self->state = B_THREAD_RUNNING;
  return B_OK;
}
