// BEntryList: the interface of anything that hands out entries one by one (a
// folder now, a query later).
#ifndef PLATFORM_ENTRY_LIST_H
#define PLATFORM_ENTRY_LIST_H

#include <dirent.h>

#include "SupportDefs.h"

class BEntry;
struct entry_ref;

class BEntryList {
public:
  BEntryList();
  virtual ~BEntryList();

  // Each answers B_ENTRY_NOT_FOUND (or 0 entries) after the last entry.
  virtual status_t GetNextEntry(BEntry* entry, bool traverse = false) = 0;
  virtual status_t GetNextRef(entry_ref* ref) = 0;
  virtual int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT32_MAX) = 0;
  virtual status_t Rewind() = 0;
  virtual int32 CountEntries() = 0;
};

#endif
