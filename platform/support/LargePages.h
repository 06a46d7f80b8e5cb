// Memory for large pictures and pools. Fresh memory costs a page fault at
// its first touch of each page; blocks of several megabytes are mapped
// 2 MB-aligned and advised for the system's large pages, so that filling
// them takes a few faults rather than thousands. The advice is only a hint:
// the memory is the same when the system declines it.
#ifndef PLATFORM_LARGE_PAGES_H
#define PLATFORM_LARGE_PAGES_H

#include <cstddef>

// `bytes` of zero-filled memory, 2 MB-aligned when at least 2 MB, aligned
// for any type otherwise; null when there is none. Any thread.
void* AllocateLargePages(size_t bytes);

// Releases memory from AllocateLargePages; null is ignored.
void FreeLargePages(void* memory);

#endif
