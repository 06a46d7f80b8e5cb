// Benaphore: a counting lock that enters the kernel only when a thread must
// wait. Usable after Reset().
#ifndef BENAPHORE_H
#define BENAPHORE_H

#include "OS.h"
#include "SemaphoreRef.h"

class Benaphore {
public:
  Benaphore();
  ~Benaphore();

  Benaphore(const Benaphore&) = delete;
  Benaphore& operator=(const Benaphore&) = delete;

  // Sets the count and replaces the semaphore by a new one of count 0.
  void Reset(int32 count, const char* name);
  // Deletes the semaphore; waiting threads return B_BAD_SEM_ID.
  void Free();

  status_t Acquire();
  status_t Acquire(int32 units);
  status_t Release();
  status_t Release(int32 units);
  status_t GetCount(int32* count);

private:
  // Waits on the semaphore for the units; tries for them a little before it
  // sleeps.
  status_t Wait(int32 units);

  vint32 fCount;      // changed only by atomic addition
  sem_id fSemaphore;  // -1 when there is none
  // The semaphore, found once by Reset. Kept after Free: waits on the
  // deleted semaphore fail, as they do by id.
  SemaphoreRef fRef;
};

#endif
