// BAutolock: holds a lock for the life of a scope. Works with BLocker and
// with every class that has bool Lock() and void Unlock() (loopers, windows).
#ifndef PLATFORM_AUTOLOCK_H
#define PLATFORM_AUTOLOCK_H

#include "Locker.h"

class BAutolock {
public:
  explicit BAutolock(BLocker* locker)
      : fTarget(locker), fUnlock(&UnlockAs<BLocker>), fLocked(locker != nullptr && locker->Lock()) {}
  explicit BAutolock(BLocker& locker) : BAutolock(&locker) {}

  template <class Lockable>
  explicit BAutolock(Lockable* lockable)
      : fTarget(lockable), fUnlock(&UnlockAs<Lockable>), fLocked(lockable != nullptr && lockable->Lock()) {}

  ~BAutolock() { Unlock(); }

  BAutolock(const BAutolock&) = delete;
  BAutolock& operator=(const BAutolock&) = delete;

  bool IsLocked() const { return fLocked; }

  // Gives the lock back before the end of the scope.
  void Unlock()
  {
    if (fLocked) {
      fLocked = false;
      fUnlock(fTarget);
    }
  }

private:
  template <class Lockable>
  static void UnlockAs(void* target) { static_cast<Lockable*>(target)->Unlock(); }

  void* fTarget;
  void (*fUnlock)(void*);
  bool fLocked;
};

#endif
