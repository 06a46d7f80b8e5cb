// BLocker: a lock that the thread holding it may take again, counted per
// nesting, over one kernel semaphore.
#ifndef PLATFORM_LOCKER_H
#define PLATFORM_LOCKER_H

#include <atomic>

#include "OS.h"

class BLocker {
public:
  BLocker();
  explicit BLocker(const char* name);
  explicit BLocker(bool benaphoreStyle);
  BLocker(const char* name, bool benaphoreStyle);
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
  sem_id Sem() const;

private:
  void Init(const char* name);

  sem_id fSemaphore;
  std::atomic<thread_id> fOwner;
  std::atomic<int32> fNesting;
  std::atomic<int32> fRequests;
};

#endif
