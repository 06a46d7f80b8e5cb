// The journal of changes the attribute index has not taken yet.
#include "private/IndexJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "private/ForkChild.h"

namespace storage_detail {
namespace index_journal {

namespace {

const char kMagic[8] = {'V', 'N', 'D', 'J', 'R', 'N', 'L', '1'};
const char kPrefix[] = "journal-";
const char kMaking[] = "making-";
constexpr size_t kHeaderSize = 64;
// Room for some thousands of notes: a writer waits for the index only when
// that many changes are not indexed yet.
constexpr size_t kRingSize = 256 * 1024;
constexpr size_t kFileSize = kHeaderSize + kRingSize;
// A note's fixed part: size, kind (and padding), six numbers, two lengths.
constexpr size_t kNoteFixed = 4 + 4 + 6 * 8 + 2 + 2;

// The header's fields, at fixed offsets in the mapping.
struct Header {
  char magic[8];
  uint64 head;
  uint64 tail;
  uint64 ringSize;
};
static_assert(sizeof(Header) <= kHeaderSize, "the header fits");

Header* HeaderOf(unsigned char* base) { return reinterpret_cast<Header*>(base); }

uint64 Load(const uint64* at) { return __atomic_load_n(at, __ATOMIC_ACQUIRE); }
void Store(uint64* at, uint64 value) { __atomic_store_n(at, value, __ATOMIC_RELEASE); }

size_t Aligned(size_t size) { return (size + 7) & ~static_cast<size_t>(7); }

void PutNumber(unsigned char* at, int64 value) { memcpy(at, &value, sizeof(value)); }
int64 GetNumber(const unsigned char* at) {
  int64 value;
  memcpy(&value, at, sizeof(value));
  return value;
}

// The count of journals ever made in a folder, in a small file there that
// every process maps: a process that keeps other journals in view lists
// the folder again only when it has changed (a folder's times are too
// coarse to tell two journals made in the same tick).
const char kCountName[] = "journals";

uint64* MapCount(const std::string& folder, int* fd) {
  *fd = open((folder + "/" + kCountName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (*fd < 0) return nullptr;
  struct stat st;
  // The blocks are taken now rather than at the first store through the
  // mapping: a store into a page a full file system cannot give ends the
  // process with SIGBUS, where a refused allocation here only goes without.
  if (fstat(*fd, &st) != 0 || (st.st_size < 8 && posix_fallocate(*fd, 0, 8) != 0)) {
    close(*fd);
    *fd = -1;
    return nullptr;
  }
  void* base = mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, *fd, 0);
  if (base == MAP_FAILED) {
    close(*fd);
    *fd = -1;
    return nullptr;
  }
  return static_cast<uint64*>(base);
}

void UnmapCount(uint64* count, int fd) {
  if (count != nullptr) munmap(count, 8);
  if (fd >= 0) close(fd);
}

}  // namespace

Journal::~Journal() { Close(false); }

bool Journal::Open(const std::string& folder) {
  Close(false);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Made under a name others pass over, locked, then given its name: no
  // other process ever sees it unlocked and takes it for an orphan.
  std::random_device random;
  char leaf[64];
  snprintf(leaf, sizeof(leaf), "%s%d-%08x", kPrefix, static_cast<int>(getpid()),
           static_cast<unsigned>(random()));
  std::string name = leaf;
  std::string making = folder + "/" + kMaking + name;
  int fd = open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  void* base = MAP_FAILED;
  // The whole file is allocated before it is mapped, as the count above:
  // on a full disk the journal is not made instead of ending the process.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && posix_fallocate(fd, 0, kFileSize) == 0)
    base = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED || rename(making.c_str(), (folder + "/" + name).c_str()) != 0) {
    if (base != MAP_FAILED) munmap(base, kFileSize);
    unlink(making.c_str());
    close(fd);
    return false;
  }
  fBase = static_cast<unsigned char*>(base);
  Header* header = HeaderOf(fBase);
  memcpy(header->magic, kMagic, sizeof(kMagic));
  header->ringSize = kRingSize;
  Store(&header->head, 0);
  Store(&header->tail, 0);
  int countFd = -1;
  uint64* count = MapCount(folder, &countFd);
  if (count != nullptr) __atomic_add_fetch(count, 1, __ATOMIC_ACQ_REL);
  UnmapCount(count, countFd);
  fFd = fd;
  fFolder = folder;
  fName = name;
  fLastWrite = -1;
  return true;
}

void Journal::Close(bool remove) {
  if (fBase == nullptr) return;
  if (remove) unlink((fFolder + "/" + fName).c_str());
  munmap(fBase, kFileSize);
  close(fFd);
  fBase = nullptr;
  fFd = -1;
  fLastWrite = -1;
}

void Journal::Abandon() {
  if (fBase == nullptr) return;
  munmap(fBase, kFileSize);
  // The parent keeps its own descriptor, and with it the lock.
  close(fFd);
  fBase = nullptr;
  fFd = -1;
  fLastWrite = -1;
}

int64 Journal::Add(const Note& note) {
  if (fBase == nullptr) return -1;
  size_t pathLength = std::min<size_t>(note.path.size(), 0xffff);
  size_t toLength = std::min<size_t>(note.to.size(), 0xffff);
  size_t size = Aligned(kNoteFixed + pathLength + toLength);
  if (size > kRingSize / 4) return -1;
  Header* header = HeaderOf(fBase);
  uint64 head = Load(&header->head);
  uint64 tail = Load(&header->tail);
  size_t offset = tail % kRingSize;
  // A note never wraps: the rest of the ring is filled when it is short.
  size_t filler = offset + size > kRingSize ? kRingSize - offset : 0;
  if (tail + filler + size - head > kRingSize) return -1;
  unsigned char* ring = fBase + kHeaderSize;
  if (filler > 0) {
    uint32 fill = static_cast<uint32>(filler);
    memcpy(ring + offset, &fill, 4);
    ring[offset + 4] = 0;
    tail += filler;
    offset = 0;
  }
  unsigned char* at = ring + offset;
  uint32 length = static_cast<uint32>(size);
  memcpy(at, &length, 4);
  at[4] = static_cast<unsigned char>(note.kind);
  at[5] = at[6] = at[7] = 0;
  PutNumber(at + 8, note.node.device);
  PutNumber(at + 16, note.node.inode);
  PutNumber(at + 24, note.node.birth);
  PutNumber(at + 32, note.other.device);
  PutNumber(at + 40, note.other.inode);
  PutNumber(at + 48, note.other.birth);
  uint16 lengths[2] = {static_cast<uint16>(pathLength), static_cast<uint16>(toLength)};
  memcpy(at + 56, lengths, 4);
  memcpy(at + kNoteFixed, note.path.data(), pathLength);
  memcpy(at + kNoteFixed + pathLength, note.to.data(), toLength);
  // Counted only once whole.
  Store(&header->tail, tail + size);
  if (note.kind == Note::Kind::Wrote) {
    fLastWrite = static_cast<int64>(tail);
    fLastNode = note.node;
    fLastPath = note.path;
  } else {
    fLastWrite = -1;
  }
  return static_cast<int64>(tail);
}

int64 Journal::LastWrite(const NodeIdentity& node, const std::string& path) const {
  if (fBase == nullptr || fLastWrite < 0) return -1;
  if (static_cast<uint64>(fLastWrite) < Load(&HeaderOf(fBase)->head)) return -1;
  if (!(fLastNode.device == node.device && fLastNode.inode == node.inode &&
        fLastNode.birth == node.birth) ||
      fLastPath != path)
    return -1;
  return fLastWrite;
}

int64 Journal::End() const {
  if (fBase == nullptr) return 0;
  return static_cast<int64>(Load(&HeaderOf(fBase)->tail));
}

void Journal::Release(int64 position) {
  if (fBase == nullptr || position < 0) return;
  Header* header = HeaderOf(fBase);
  uint64 tail = Load(&header->tail);
  uint64 target = std::min<uint64>(static_cast<uint64>(position), tail);
  if (target > Load(&header->head)) Store(&header->head, target);
}

std::vector<Note> Read(const unsigned char* base, size_t size) {
  std::vector<Note> notes;
  if (size < kHeaderSize || memcmp(base, kMagic, sizeof(kMagic)) != 0) return notes;
  Header header;
  memcpy(&header, base, sizeof(header));
  uint64 ringSize = header.ringSize;
  if (ringSize == 0 || ringSize > size - kHeaderSize || header.tail < header.head ||
      header.tail - header.head > ringSize)
    return notes;
  const unsigned char* ring = base + kHeaderSize;
  for (uint64 position = header.head; position < header.tail;) {
    size_t offset = position % ringSize;
    if (offset + 8 > ringSize) break;
    uint32 length;
    memcpy(&length, ring + offset, 4);
    if (length < 8 || length % 8 != 0 || offset + length > ringSize) break;
    unsigned char kind = ring[offset + 4];
    position += length;
    if (kind == 0) continue;
    if (length < kNoteFixed || kind > static_cast<unsigned char>(Note::Kind::Removed)) break;
    const unsigned char* at = ring + offset;
    uint16 lengths[2];
    memcpy(lengths, at + 56, 4);
    if (kNoteFixed + lengths[0] + lengths[1] > length) break;
    Note note;
    note.kind = static_cast<Note::Kind>(kind);
    note.node = {GetNumber(at + 8), GetNumber(at + 16), GetNumber(at + 24)};
    note.other = {GetNumber(at + 32), GetNumber(at + 40), GetNumber(at + 48)};
    note.path.assign(reinterpret_cast<const char*>(at + kNoteFixed), lengths[0]);
    note.to.assign(reinterpret_cast<const char*>(at + kNoteFixed + lengths[0]), lengths[1]);
    notes.push_back(std::move(note));
  }
  return notes;
}

Orphans::~Orphans() { Forget(); }

void Orphans::Forget() {
  for (const Known& known : fKnown) close(known.fd);
  fKnown.clear();
  fFolder.clear();
  UnmapCount(fCount, fCountFd);
  fCount = nullptr;
  fCountFd = -1;
  fSeen = 0;
  fListed = false;
}

void Orphans::Abandon() {
  for (const Known& known : fKnown) close(known.fd);
  platform_detail::RemakeInChild(fKnown);
  platform_detail::RemakeInChild(fFolder);
  UnmapCount(fCount, fCountFd);
  fCount = nullptr;
  fCountFd = -1;
  fSeen = 0;
  fListed = false;
}

void Orphans::Collect(const std::string& folder, const std::string& own,
                      const std::function<bool(const std::vector<Note>&)>& each) {
  if (folder != fFolder) {
    Forget();
    fFolder = folder;
  }
  if (fCount == nullptr) fCount = MapCount(folder, &fCountFd);
  uint64 count = fCount != nullptr ? __atomic_load_n(fCount, __ATOMIC_ACQUIRE) : 0;
  if (!fListed || fCount == nullptr || count != fSeen) {
    fListed = true;
    fSeen = count;
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
      while (struct dirent* item = readdir(dir)) {
        if (strncmp(item->d_name, kPrefix, sizeof(kPrefix) - 1) == 0 && own != item->d_name) {
          names.emplace_back(item->d_name);
        } else if (strncmp(item->d_name, kMaking, sizeof(kMaking) - 1) == 0) {
          // A journal whose maker died before naming it: nothing was noted.
          std::string making = folder + "/" + item->d_name;
          int fd = open(making.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
          if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(making.c_str());
          if (fd >= 0) close(fd);
        }
      }
      closedir(dir);
    }
    std::vector<Known> known;
    for (const std::string& name : names) {
      auto found = std::find_if(fKnown.begin(), fKnown.end(),
                                [&name](const Known& k) { return k.name == name; });
      if (found != fKnown.end()) {
        known.push_back(*found);
        found->fd = -1;
        continue;
      }
      int fd = open((folder + "/" + name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd >= 0) known.push_back({name, fd});
    }
    for (const Known& gone : fKnown)
      if (gone.fd >= 0) close(gone.fd);
    fKnown = std::move(known);
  }
  for (size_t i = 0; i < fKnown.size();) {
    Known& known = fKnown[i];
    // Its owner holds the lock for as long as it lives.
    if (flock(known.fd, LOCK_EX | LOCK_NB) != 0) {
      i++;
      continue;
    }
    struct stat st;
    std::vector<Note> notes;
    bool read = fstat(known.fd, &st) == 0;
    if (read && st.st_size > 0) {
      void* base = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, known.fd, 0);
      if (base != MAP_FAILED) {
        notes = Read(static_cast<const unsigned char*>(base), static_cast<size_t>(st.st_size));
        munmap(base, static_cast<size_t>(st.st_size));
      } else {
        read = false;
      }
    }
    if (!read || !each(notes)) {
      // Tried again at the next look.
      flock(known.fd, LOCK_UN);
      i++;
      continue;
    }
    unlink((folder + "/" + known.name).c_str());
    close(known.fd);
    fKnown.erase(fKnown.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace index_journal
}  // namespace storage_detail
