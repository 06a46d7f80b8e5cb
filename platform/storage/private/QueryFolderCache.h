// What a query remembers of the folders whose results it checked on disk:
// hooks for the tests and benchmarks of that memory. Not for programs.
//
// A query hands out only results that still exist as the nodes the index
// knows. Once a folder's entries have been checked, the process keeps the
// identities found there along with the folder's change and modification
// times; a later query finding both times unchanged answers from memory,
// since no entry of the folder can have been added, removed or renamed
// without changing them. Times less than two seconds old are never trusted:
// the kernel stamps coarsely, so a change in the same tick could leave them
// equal.
#ifndef PLATFORM_STORAGE_QUERY_FOLDER_CACHE_H
#define PLATFORM_STORAGE_QUERY_FOLDER_CACHE_H

#include "SupportDefs.h"

namespace storage_detail {

// The clock folder times are compared against, in nanoseconds since the
// epoch, which also measures how long a walk has stayed in one folder;
// nullptr restores the system's clocks.
void SetQueryClockForTesting(int64 (*now)());

// How many results the process's queries have checked on disk, one lookup
// of the entry each, since it started.
int64 QueryEntryChecksForTesting();

// Forgets every folder verified so far.
void ForgetVerifiedFolders();

}  // namespace storage_detail

#endif
