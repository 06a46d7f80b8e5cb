// AttributeBatch: groups the attribute writes, removals and entry moves that
// the calling thread makes through the layer while it lives into one
// transaction of the volume's attribute store, committed when it goes (or at
// Commit). Each call inside still takes effect whole or not at all, and reads
// inside see the batch's own writes; what a batch wrote becomes durable, and
// visible to other threads and processes, at its end. Other threads of the
// process wait for the attribute store meanwhile, so a batch must not wait
// for another thread that uses attributes. Batches nest: an inner one joins
// the outer one.
//
// For work that writes many attributes in a row (an import writes a dozen
// per message file): one transaction per batch instead of one per call.
#ifndef PLATFORM_STORAGE_ATTRIBUTE_BATCH_H
#define PLATFORM_STORAGE_ATTRIBUTE_BATCH_H

#include "SupportDefs.h"

class AttributeBatch {
public:
  AttributeBatch();
  ~AttributeBatch();

  AttributeBatch(const AttributeBatch&) = delete;
  AttributeBatch& operator=(const AttributeBatch&) = delete;

  // Ends the batch early: B_OK when its writes were committed (or an outer
  // batch will commit them), B_DEVICE_FULL (a full disk) or B_IO_ERROR when
  // the commit failed and none of them was kept. Later calls answer B_OK and
  // do nothing.
  status_t Commit();

private:
  bool fOpen = true;
};

#endif
