// SemaphoreRef: a kernel semaphore found once by its id, for the locks that
// wait on it and release it often. Acquire and Release behave as
// acquire_sem_etc and release_sem_etc on the id, without looking it up each
// time; after delete_sem they fail with B_BAD_SEM_ID.
#ifndef PLATFORM_SEMAPHORE_REF_H
#define PLATFORM_SEMAPHORE_REF_H

#include <memory>

#include "OS.h"

namespace kernel_private {
struct Semaphore;
}

class SemaphoreRef {
public:
  SemaphoreRef() = default;
  // An empty reference when there is no such semaphore.
  explicit SemaphoreRef(sem_id id);

  bool IsValid() const { return fRecord != nullptr; }

  status_t Acquire(int32 count, uint32 flags, bigtime_t timeout) const;
  status_t Release(int32 count) const;

private:
  std::shared_ptr<kernel_private::Semaphore> fRecord;
};

#endif
