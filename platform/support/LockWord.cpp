// LockWord: the state word holds the lock bit, the chosen waiter's bits and
// the count of threads asleep on the semaphore; every change is one
// compare-and-swap, so the fast paths never take a mutex.
#include "LockWord.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "ThreadSignals.h"

namespace {

// Sleeps while the word holds the expected value, at most until the deadline
// (system_time() microseconds). Returns early on a wake or a signal.
void FutexWait(std::atomic<uint32>* word, uint32 expected, bigtime_t deadline)
{
  struct timespec relative;
  struct timespec* timeout = nullptr;
  if (deadline != B_INFINITE_TIMEOUT) {
    bigtime_t left = deadline - system_time();
    if (left <= 0)
      return;
    relative.tv_sec = static_cast<time_t>(left / 1000000);
    relative.tv_nsec = static_cast<long>(left % 1000000) * 1000;
    timeout = &relative;
  }
  syscall(SYS_futex, reinterpret_cast<uint32*>(word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void FutexWakeAll(std::atomic<uint32>* word)
{
  syscall(SYS_futex, reinterpret_cast<uint32*>(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Counts a thread that waits in AcquireSlow until it leaves, also when it
// is killed in the wait and unwinds, so that the destructor knows when the
// last one has gone. A thread that takes the lock without waiting is not
// counted: it must not be racing the destructor anyway.
struct InsideScope {
  std::atomic<int32>* inside = nullptr;
  void Enter(std::atomic<int32>& count)
  {
    if (inside == nullptr) {
      inside = &count;
      count.fetch_add(1, std::memory_order_acq_rel);
    }
  }
  ~InsideScope()
  {
    if (inside != nullptr)
      inside->fetch_sub(1, std::memory_order_acq_rel);
  }
};

}  // namespace

LockWord::LockWord(const char* name) : fSemaphore(create_sem(0, name != nullptr ? name : "lock"))
{
  if (fSemaphore > 0)
    fRecord = SemaphoreRef(fSemaphore);
  if (!fRecord.IsValid())
    fState.store(kDead, std::memory_order_relaxed);
}

LockWord::~LockWord()
{
  Kill();
  // Threads woken by the kill still look at the word on their way out.
  while (fInside.load(std::memory_order_acquire) != 0)
    sched_yield();
}

__thread thread_id LockWord::sCurrentThread = 0;

thread_id LockWord::FindCurrentThread()
{
  thread_id id = find_thread(nullptr);
  sCurrentThread = id;
  return id;
}

void LockWord::Kill()
{
  uint32 before = fState.fetch_or(kDead, std::memory_order_acq_rel);
  if ((before & kDead) != 0)
    return;
  if (fSemaphore > 0)
    delete_sem(fSemaphore);
  WakeLane();
}

int32 LockWord::CountRequests() const
{
  uint32 state = fState.load(std::memory_order_acquire);
  int32 count = static_cast<int32>(state >> kWaiterShift);
  if ((state & kChosen) != 0)
    count++;
  // A lock handed over belongs to the chosen thread, counted above.
  if ((state & kLocked) != 0 && (state & kHandOff) == 0)
    count++;
  return count;
}

void LockWord::WakeLane()
{
  FutexWakeAll(&fState);
}

bool LockWord::Unregister()
{
  uint32 state = fState.load(std::memory_order_relaxed);
  for (;;) {
    if ((state >> kWaiterShift) == 0)
      return false;
    if (fState.compare_exchange_weak(state, state - kWaiter, std::memory_order_acq_rel, std::memory_order_relaxed))
      return true;
  }
}

bool LockWord::GiveUpRole()
{
  uint32 state = fState.load(std::memory_order_acquire);
  for (;;) {
    if ((state & kHandOff) != 0) {
      if (fState.compare_exchange_weak(state, state & ~(kHandOff | kChosen | kLane), std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        CountAcquisition();
        return true;
      }
      continue;
    }
    uint32 next = state & ~(kChosen | kLane);
    // Nobody would wake the next sleeper while the lock is free: do it here.
    bool wake = (state & kLocked) == 0 && (state >> kWaiterShift) != 0 && (state & kDead) == 0;
    if (wake)
      next = (next - kWaiter) | kChosen;
    if (fState.compare_exchange_weak(state, next, std::memory_order_acq_rel, std::memory_order_relaxed)) {
      if (wake) {
        fChosenAt.store(fAcquisitions.load(std::memory_order_relaxed), std::memory_order_relaxed);
        fRecord.Release(1);
      }
      return false;
    }
  }
}

status_t LockWord::WaitInLane(uint32 state, bigtime_t deadline)
{
  if ((state & kLane) == 0) {
    if (!fState.compare_exchange_strong(state, state | kLane, std::memory_order_acq_rel, std::memory_order_relaxed))
      return B_OK;  // the word changed: look again
    state |= kLane;
  }
  platform_register_thread_waker([](void* word) { FutexWakeAll(static_cast<std::atomic<uint32>*>(word)); },
                                 &fState);
  status_t status = B_OK;
  if (platform_thread_signal_pending())
    status = B_INTERRUPTED;
  else
    FutexWait(&fState, state, deadline);
  platform_unregister_thread_waker();
  return status;
}

status_t LockWord::AcquireSlow(bigtime_t timeout)
{
  InsideScope inside;
  bool limited = timeout != B_INFINITE_TIMEOUT;
  bigtime_t deadline = B_INFINITE_TIMEOUT;
  bool deadlineKnown = !limited;
  bool chosen = false;

  uint32 state = fState.load(std::memory_order_acquire);
  for (;;) {
    if ((state & kDead) != 0)
      return B_BAD_SEM_ID;

    if (chosen) {
      if ((state & kHandOff) != 0) {
        if (fState.compare_exchange_weak(state, state & ~(kHandOff | kChosen | kLane), std::memory_order_acquire,
                                         std::memory_order_acquire)) {
          CountAcquisition();
          return B_OK;
        }
        continue;
      }
      if ((state & kLocked) == 0) {
        if (fState.compare_exchange_weak(state, (state | kLocked) & ~(kChosen | kLane), std::memory_order_acquire,
                                         std::memory_order_acquire)) {
          CountAcquisition();
          return B_OK;
        }
        continue;
      }
      // Beaten to the lock: the next release hands it over.
      if (limited && system_time() >= deadline) {
        if (GiveUpRole())
          return B_OK;
        return B_TIMED_OUT;
      }
      if (WaitInLane(state, deadline) == B_INTERRUPTED) {
        if (GiveUpRole())
          return B_OK;
        // Suspended or ended here; a resumed thread queues again.
        platform_check_thread_signals();
        chosen = false;
      }
      state = fState.load(std::memory_order_acquire);
      continue;
    }

    if ((state & kLocked) == 0) {
      if (fState.compare_exchange_weak(state, state | kLocked, std::memory_order_acquire, std::memory_order_acquire)) {
        CountAcquisition();
        return B_OK;
      }
      continue;
    }
    if (limited && timeout <= 0)
      return B_WOULD_BLOCK;
    if (!deadlineKnown) {
      bigtime_t now = system_time();
      deadline = timeout >= B_INFINITE_TIMEOUT - now ? B_INFINITE_TIMEOUT : now + timeout;
      deadlineKnown = true;
    }
    inside.Enter(fInside);
    if (!fState.compare_exchange_weak(state, state + kWaiter, std::memory_order_acq_rel, std::memory_order_acquire))
      continue;

    // Asleep on the semaphore until a release chooses this thread. A thread
    // killed in the wait takes itself off the count as it unwinds.
    struct Registration {
      LockWord* word;
      bool active = true;
      ~Registration()
      {
        if (active)
          word->Unregister();
      }
    } registration{this};
    status_t status = deadline == B_INFINITE_TIMEOUT
                          ? fRecord.Acquire(1, 0, 0)
                          : fRecord.Acquire(1, B_ABSOLUTE_TIMEOUT, deadline);
    registration.active = false;
    if (status == B_BAD_SEM_ID) {
      // The semaphore is gone: the lock cannot make anyone wait any more.
      fState.fetch_or(kDead, std::memory_order_acq_rel);
      return B_BAD_SEM_ID;
    }
    if (status != B_OK) {
      if (Unregister())
        return B_TIMED_OUT;
      // A release chose this thread as the time ran out; its unit is on the
      // way. Take it and act as the chosen one, whose time is up.
      if (fRecord.Acquire(1, 0, 0) != B_OK) {
        fState.fetch_or(kDead, std::memory_order_acq_rel);
        return B_BAD_SEM_ID;
      }
    }
    chosen = true;
    state = fState.load(std::memory_order_acquire);
  }
}

void LockWord::ReleaseSlow()
{
  uint32 state = fState.load(std::memory_order_relaxed);
  for (;;) {
    if ((state & kChosen) != 0) {
      // A woken waiter is on its way. Hand the lock over when it already
      // lost a race for it, or when it has waited long enough.
      bool handOver = (state & kLane) != 0 ||
                      fAcquisitions.load(std::memory_order_relaxed) - fChosenAt.load(std::memory_order_relaxed) >=
                          kFairnessBound;
      uint32 next = handOver ? (state | kHandOff) : (state & ~kLocked);
      if (!fState.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed))
        continue;
      if ((state & kLane) != 0)
        WakeLane();
      return;
    }
    if ((state >> kWaiterShift) != 0 && (state & kDead) == 0) {
      // Wake the first sleeper; it competes for the lock.
      fChosenAt.store(fAcquisitions.load(std::memory_order_relaxed), std::memory_order_relaxed);
      uint32 next = ((state - kWaiter) | kChosen) & ~kLocked;
      if (!fState.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed))
        continue;
      fRecord.Release(1);
      return;
    }
    if (fState.compare_exchange_weak(state, state & ~kLocked, std::memory_order_release, std::memory_order_relaxed))
      return;
  }
}
