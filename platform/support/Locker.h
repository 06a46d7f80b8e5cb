// BLocker: a lock that the thread holding it may take again, counted per
// nesting. Taking and giving back a lock nobody else wants stays in user
// space; a kernel semaphore is used only while threads wait (LockWord.h).
#ifndef PLATFORM_LOCKER_H
#define PLATFORM_LOCKER_H

#include <atomic>

#include "LockWord.h"
#include "OS.h"

class BLocker {
public:
  BLocker();
  explicit BLocker(const char* name);
  // Both styles behave alike: every BLocker takes the user-space fast path
  // of a benaphore and waits on its semaphore only under contention. The
  // flag is accepted for the callers that choose a style.
  explicit BLocker(bool benaphoreStyle);
  BLocker(const char* name, bool benaphoreStyle);
  // Threads waiting for the lock return B_BAD_SEM_ID (Lock: false).
  virtual ~BLocker();

  BLocker(const BLocker&) = delete;
  BLocker& operator=(const BLocker&) = delete;

  status_t InitCheck() const;

  // True when the caller holds the lock afterwards.
  bool Lock();
  // B_OK, B_TIMED_OUT (B_WOULD_BLOCK for a zero timeout), or B_BAD_SEM_ID
  // when the lock is unusable. Timeout in microseconds.
  status_t LockWithTimeout(bigtime_t timeout);
  // Gives the lock back once; ignored from a thread that does not hold it.
  void Unlock();

  // True when the calling thread holds the lock.
  bool IsLocked() const;
  thread_id LockingThread() const;
  // How many times the holder has taken the lock.
  int32 CountLocks() const;
  // Threads holding or waiting for the lock.
  int32 CountLockRequests() const;
  // The semaphore waiting threads sleep on. Deleting it makes the threads
  // waiting on it, and every later Lock that would have to wait, fail.
  sem_id Sem() const;

private:
  LockWord fLock;
  // Written by the holder only; read by others for the queries.
  std::atomic<thread_id> fOwner{-1};
  std::atomic<int32> fNesting{0};
};

#endif
