// LockWord: the exclusive lock under BLocker and the base library's locker.
//
// Taking and giving back a lock nobody else wants is one atomic operation on
// a word in user space; the kernel is entered only when a thread must wait.
// Waiting threads sleep on a kernel semaphore, first come first served, and
// are woken one at a time: the woken thread (the chosen one) competes with
// running threads for the lock, so a thread that gives the lock back and
// takes it again at once does not sleep. So that no waiter starves, the
// chosen thread gets the lock handed over once it lost a race for it, or
// once kFairnessBound acquisitions were made since it was woken; the threads
// behind it follow in turn.
//
// The lock is not recursive and does not know its holder: BLocker and
// QVLocker keep the holder and the nesting count above it.
#ifndef PLATFORM_LOCK_WORD_H
#define PLATFORM_LOCK_WORD_H

#include <sys/single_threaded.h>

#include <atomic>

#include "OS.h"
#include "SemaphoreRef.h"

class LockWord {
public:
  explicit LockWord(const char* name);
  // Kills the lock, then waits until the threads that were waiting for it
  // have left.
  ~LockWord();

  LockWord(const LockWord&) = delete;
  LockWord& operator=(const LockWord&) = delete;

  // B_OK, or the error of creating the semaphore (the lock is then dead).
  status_t InitCheck() const { return fSemaphore > 0 ? B_OK : fSemaphore; }

  // Takes the lock without waiting when nobody holds or wants it. While the
  // process has a single thread nobody else can look at the word, so plain
  // loads and stores do; the C library tells when that is so, and the
  // creation of the second thread orders everything before it.
  bool TryAcquireFast()
  {
    if (__libc_single_threaded) {
      if (fState.load(std::memory_order_relaxed) != 0)
        return false;
      fState.store(kLocked, std::memory_order_relaxed);
      CountAcquisition();
      return true;
    }
    uint32 expected = 0;
    if (!fState.compare_exchange_strong(expected, kLocked, std::memory_order_acquire,
                                        std::memory_order_relaxed))
      return false;
    CountAcquisition();
    return true;
  }

  // B_OK, or B_BAD_SEM_ID when the lock is dead (killed, or its semaphore
  // deleted while a thread waited on it).
  status_t Acquire() { return TryAcquireFast() ? B_OK : AcquireSlow(B_INFINITE_TIMEOUT); }
  // Waits at most the given microseconds (B_INFINITE_TIMEOUT: without
  // limit): B_OK, B_TIMED_OUT, B_WOULD_BLOCK for a timeout of 0 or less
  // when the lock is held, B_BAD_SEM_ID when the lock is dead.
  status_t Acquire(bigtime_t timeout) { return TryAcquireFast() ? B_OK : AcquireSlow(timeout); }

  // Gives the lock back; called only by the thread that took it.
  void Release()
  {
    if (__libc_single_threaded && fState.load(std::memory_order_relaxed) == kLocked) {
      fState.store(0, std::memory_order_relaxed);
      return;
    }
    uint32 expected = kLocked;
    if (!fState.compare_exchange_strong(expected, 0, std::memory_order_release,
                                        std::memory_order_relaxed))
      ReleaseSlow();
  }

  // Makes every later Acquire fail and wakes the waiting threads, which
  // return B_BAD_SEM_ID. Deletes the semaphore.
  void Kill();
  bool IsDead() const { return (fState.load(std::memory_order_acquire) & kDead) != 0; }

  // Threads holding the lock or waiting for it.
  int32 CountRequests() const;
  sem_id Sem() const { return fSemaphore; }

  // The calling thread's id, as find_thread(nullptr), kept per thread after
  // the first call.
  static thread_id CurrentThread()
  {
    thread_id id = sCurrentThread;
    return id > 0 ? id : FindCurrentThread();
  }

  // Acquisitions that may pass the chosen waiter before the lock is handed
  // over to it.
  static constexpr uint32 kFairnessBound = 1000;

private:
  enum : uint32 {
    kLocked = 1u,     // held, or reserved for the chosen waiter (kHandOff)
    kChosen = 2u,     // a waiter was woken and has not taken the lock yet
    kHandOff = 4u,    // the lock belongs to the chosen waiter
    kLane = 8u,       // the chosen waiter sleeps on the word itself
    kDead = 16u,      // killed: every Acquire fails
    kWaiterShift = 5, // the rest counts the threads asleep on the semaphore
    kWaiter = 1u << kWaiterShift
  };

  // Each acquisition counts one; written only by the holder.
  void CountAcquisition()
  {
    fAcquisitions.store(fAcquisitions.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  static thread_id FindCurrentThread();
  // The process's threads start with the platform loaded, so its static TLS
  // block holds this.
  static __thread thread_id sCurrentThread __attribute__((tls_model("initial-exec")));

  status_t AcquireSlow(bigtime_t timeout);
  void ReleaseSlow();
  // Takes one sleeper off the count; false when a release has already woken
  // it (its semaphore unit is on the way).
  bool Unregister();
  // The chosen thread leaves without the lock: passes the role on when the
  // lock is free. True when the lock was handed over to it meanwhile (it
  // holds the lock then).
  bool GiveUpRole();
  // The chosen thread, beaten to the lock, waits for the hand-over.
  status_t WaitInLane(uint32 state, bigtime_t deadline);
  void WakeLane();

  std::atomic<uint32> fState{0};
  std::atomic<uint32> fAcquisitions{0};
  std::atomic<uint32> fChosenAt{0};  // fAcquisitions when a waiter was chosen
  std::atomic<int32> fInside{0};     // threads in AcquireSlow
  sem_id fSemaphore;
  // Found once, so that waits and wake-ups skip the lookup by id.
  SemaphoreRef fRecord;
};

#endif
