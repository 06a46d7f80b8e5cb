// Zero-filled blocks, large ones on 2 MB boundaries advised for large pages.
// Just below each block lies a note of what to release for it, so that it
// is released by its address alone.
#include "LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const size_t kLargePage = size_t(2) << 20;

// What FreeLargePages releases: the mapping, or with length 0 a block of
// the heap.
struct Release {
  void* start;
  size_t length;
};
// The note's room before a block; keeps heap blocks aligned for any type.
const size_t kNoteRoom = 16;
static_assert(sizeof(Release) <= kNoteRoom, "the note fits its room");

#if defined(__SANITIZE_ADDRESS__)
// Under the address checker large blocks come from the heap too, so that
// it still catches reads and writes past a picture's end.
const bool kFromTheHeap = true;
#else
const bool kFromTheHeap = false;
#endif

Release* NoteOf(void* memory) {
  return reinterpret_cast<Release*>(static_cast<unsigned char*>(memory) - kNoteRoom);
}

}  // namespace

void* AllocateLargePages(size_t bytes) {
  if (bytes < kLargePage) {
    // Small blocks gain nothing from large pages.
    void* block = calloc(1, bytes + kNoteRoom);
    if (block == nullptr) return nullptr;
    void* memory = static_cast<unsigned char*>(block) + kNoteRoom;
    *NoteOf(memory) = Release{block, 0};
    return memory;
  }
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (bytes > SIZE_MAX - 2 * kLargePage) return nullptr;
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  // A large page longer than asked, so that an aligned block fits with one
  // small page before it for the note; the rest is given back.
  const size_t length = rounded + kLargePage;
  if (kFromTheHeap) {
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, length) != 0) return nullptr;
    memset(block, 0, length);
    void* memory = static_cast<unsigned char*>(block) + kLargePage;
    *NoteOf(memory) = Release{block, 0};
    return memory;
  }
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + page + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t kept = aligned - page;
  if (kept > start) munmap(mapped, kept - start);
  const uintptr_t end = aligned + rounded;
  if (start + length > end) munmap(reinterpret_cast<void*>(end), start + length - end);
  void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  *NoteOf(memory) = Release{reinterpret_cast<void*>(kept), end - kept};
  return memory;
}

void FreeLargePages(void* memory) {
  if (memory == nullptr) return;
  const Release note = *NoteOf(memory);
  if (note.length == 0)
    free(note.start);
  else
    munmap(note.start, note.length);
}
