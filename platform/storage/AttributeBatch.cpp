// Attribute batches over the attribute store's batch calls.
#include "AttributeBatch.h"

#include "private/AttributeStore.h"

AttributeBatch::AttributeBatch() {
  storage_detail::attribute_store::BeginBatch();
}

AttributeBatch::~AttributeBatch() {
  Commit();
}

status_t AttributeBatch::Commit() {
  if (!fOpen)
    return B_OK;
  fOpen = false;
  return storage_detail::attribute_store::EndBatch();
}
