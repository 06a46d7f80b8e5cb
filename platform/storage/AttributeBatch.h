// AttributeBatch: groups the attribute writes, removals and entry moves that
// the calling thread makes through the layer while it lives. Each call inside
// reaches its node at once and whole, and says its own failure (a full disk
// as B_DEVICE_FULL); reads inside see the batch's own writes. Other threads
// of the process wait for the attribute store meanwhile, so that their
// writes come before or after the batch, never inside it: a batch must not
// wait for another thread that uses attributes. Batches nest: an inner one
// joins the outer one.
//
// For work that writes many attributes in a row (an import writes a dozen
// per message file): the index takes the batch's changes together.
#ifndef PLATFORM_STORAGE_ATTRIBUTE_BATCH_H
#define PLATFORM_STORAGE_ATTRIBUTE_BATCH_H

#include "SupportDefs.h"

class AttributeBatch {
public:
  AttributeBatch();
  ~AttributeBatch();

  AttributeBatch(const AttributeBatch&) = delete;
  AttributeBatch& operator=(const AttributeBatch&) = delete;

  // Ends the batch early (or leaves it to an outer batch): B_OK, each write
  // having said its own failure at its call. Later calls answer B_OK and do
  // nothing.
  status_t Commit();

private:
  bool fOpen = true;
};

#endif
