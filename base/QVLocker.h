// QVLocker: a lock that the thread holding it may take again (recursive per
// thread). Lists, the data registry and the toolkit share their state under
// it, so an uncontended lock stays in user space; its semaphore is used only
// while threads wait (LockWord.h).
#ifndef QVLOCKER_H
#define QVLOCKER_H

#include <atomic>

#include "LockWord.h"
#include "SupportDefs.h"

class QVLocker {
public:
  QVLocker();
  virtual ~QVLocker();

  QVLocker(const QVLocker&) = delete;
  QVLocker& operator=(const QVLocker&) = delete;

  // Takes the lock without a time limit; true when the caller holds it.
  bool Lock();
  // Takes the lock waiting at most the given time: 1 when the caller holds
  // it, 2 when the time ran out, 0 on failure (the lock was killed).
  int32 LockWithTimeout(int32 milliseconds);
  // Gives the lock back once; does nothing for a thread that does not hold it.
  void Unlock();

  bool IsLocked() const { return fLocked.load(std::memory_order_acquire); }
  int32 CountLock() const { return fCount.load(std::memory_order_acquire); }

  // Kills the lock: every later Lock fails, and threads waiting in Lock
  // return false.
  void Kill();

private:
  bool Reenter(uint32 self);
  void TakeOver(uint32 self);

  // Written only by the thread that holds (or has just taken) the lock; read
  // without it by the re-entry test, hence atomics.
  std::atomic<int32> fCount;
  std::atomic<bool> fLocked;
  std::atomic<uint32> fOwner;
  LockWord fLock;
};

#endif
