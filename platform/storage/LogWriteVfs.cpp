// SQLite writes a commit to the write-ahead log a frame at a time, each
// frame as two writes (its 24-byte header, then its page), so a commit that
// changes twenty pages makes forty system calls. This layer sits over
// SQLite's default file layer and gathers the writes to a log that follow
// one another in the file, and writes them in one call (or a few) when the
// commit's last frame (the one whose header carries the database size) is
// complete, before any other call on the log (a read, a sync, a size, ...),
// when a write goes elsewhere in the file, when 1 MB is gathered, and when
// the database's shared index is about to show a commit to readers or a
// write transaction ends (SQLite calls the database file's barrier and
// unlock then; a commit that rewrote frames of its own ends with header
// writes and no page after them). The commit's last write therefore still
// returns any error of the disk, and nothing of a commit is visible before
// it is whole in the file. A process that dies with frames gathered loses a
// commit nobody could see yet, as if it had died before writing it. Other
// files pass straight through.
#include "private/LogWriteVfs.h"

#include <pthread.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace storage_detail {

namespace {

constexpr int kFrameHeaderSize = 24;
constexpr int kMaxGathered = 1 << 20;
// The default layer writes less than 128 KB in one call; what is gathered
// goes to it in pieces of this size.
constexpr int kMaxPiece = 120 * 1024;

// What a file of the layer keeps beside the real one.
struct FileState {
  // Taken around the gathered writes, which a barrier of another
  // connection to the same database may flush from its thread.
  std::mutex lock;
  // The database's path (the log's own database for a log).
  std::string database;
  bool log = false;
  // The writes gathered: `size` bytes from file offset `start`.
  char* data = nullptr;
  int size = 0;
  int capacity = 0;
  sqlite3_int64 start = 0;
  // The last write was the header of a commit's last frame.
  bool commitHeader = false;
  // The process it was opened in, counted by forks: a child of fork()
  // abandons its parent's connections, and their gathered writes are the
  // parent's to make.
  unsigned generation = 0;
};

struct LogFile {
  sqlite3_file base;
  sqlite3_file* real;
  FileState* state;
};

constexpr int kRealOffset = (sizeof(LogFile) + 15) & ~15;

sqlite3_vfs* gReal = nullptr;

// The logs open in this process, for the barriers of their databases.
std::mutex gLogsLock;
std::atomic<unsigned> gGeneration{0};
std::vector<LogFile*>& Logs() {
  static std::vector<LogFile*>* logs = new std::vector<LogFile*>();
  return *logs;
}

LogFile* Of(sqlite3_file* file) { return reinterpret_cast<LogFile*>(file); }
const sqlite3_io_methods* Real(LogFile* f) { return f->real->pMethods; }

// Writes what is gathered, with the state locked; it is dropped whatever
// the outcome, since a failed write fails the transaction that made it.
int FlushLocked(LogFile* f) {
  FileState* state = f->state;
  if (state->size == 0) return SQLITE_OK;
  const int size = state->size;
  state->size = 0;
  state->commitHeader = false;
  for (int done = 0; done < size; done += kMaxPiece) {
    const int piece = size - done < kMaxPiece ? size - done : kMaxPiece;
    int rc = Real(f)->xWrite(f->real, state->data + done, piece, state->start + done);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int Flush(LogFile* f) {
  if (!f->state->log) return SQLITE_OK;
  std::lock_guard<std::mutex> hold(f->state->lock);
  return FlushLocked(f);
}

// Flushes every log of the database open in the process. Called from the
// database file's barrier and unlocks, which cannot report an error: a
// write that fails here fails again at the log's next call, or was of
// frame headers rewritten in place, which only a recovery reads.
void FlushLogsOf(const std::string& database) {
  std::lock_guard<std::mutex> hold(gLogsLock);
  const unsigned generation = gGeneration.load(std::memory_order_relaxed);
  for (LogFile* f : Logs()) {
    if (f->state->generation == generation && f->state->database == database) Flush(f);
  }
}

int Close(sqlite3_file* file) {
  LogFile* f = Of(file);
  if (f->state->log) {
    std::lock_guard<std::mutex> hold(gLogsLock);
    std::vector<LogFile*>& logs = Logs();
    for (size_t i = 0; i < logs.size(); i++) {
      if (logs[i] == f) {
        logs.erase(logs.begin() + static_cast<long>(i));
        break;
      }
    }
  }
  int flushed = Flush(f);
  int closed = Real(f)->xClose(f->real);
  free(f->state->data);
  delete f->state;
  f->state = nullptr;
  return flushed != SQLITE_OK ? flushed : closed;
}

// Flushes the gathered writes, then calls the real file's `method`.
template <typename Method, typename... Arguments>
int FlushThen(sqlite3_file* file, Method method, Arguments... arguments) {
  LogFile* f = Of(file);
  int rc = Flush(f);
  return rc != SQLITE_OK ? rc : (Real(f)->*method)(f->real, arguments...);
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return FlushThen(file, &sqlite3_io_methods::xRead, buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  LogFile* f = Of(file);
  FileState* state = f->state;
  if (!state->log) return Real(f)->xWrite(f->real, buffer, amount, offset);
  std::lock_guard<std::mutex> hold(state->lock);
  const bool endsCommit = state->commitHeader;
  int rc = SQLITE_OK;
  if (state->size > 0 &&
      (offset != state->start + state->size || amount > kMaxGathered - state->size)) {
    rc = FlushLocked(f);
    if (rc != SQLITE_OK) return rc;
  }
  // SQLite writes a log a frame header or a page at a time (64 KB at most).
  if (amount > kMaxGathered) return Real(f)->xWrite(f->real, buffer, amount, offset);
  if (state->size + amount > state->capacity) {
    int capacity = state->capacity == 0 ? 64 * 1024 : state->capacity;
    while (capacity < state->size + amount) capacity *= 2;
    char* grown = static_cast<char*>(realloc(state->data, static_cast<size_t>(capacity)));
    if (grown == nullptr) {
      rc = FlushLocked(f);
      return rc != SQLITE_OK ? rc : Real(f)->xWrite(f->real, buffer, amount, offset);
    }
    state->data = grown;
    state->capacity = capacity;
  }
  if (state->size == 0) state->start = offset;
  memcpy(state->data + state->size, buffer, static_cast<size_t>(amount));
  state->size += amount;
  // A frame header's second word is the database's size in pages after the
  // commit for a commit's last frame, 0 for the others.
  if (amount == kFrameHeaderSize) {
    const unsigned char* header = static_cast<const unsigned char*>(buffer);
    state->commitHeader = (header[4] | header[5] | header[6] | header[7]) != 0;
    return SQLITE_OK;
  }
  state->commitHeader = false;
  return endsCommit ? FlushLocked(f) : SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return FlushThen(file, &sqlite3_io_methods::xTruncate, size);
}

int Sync(sqlite3_file* file, int flags) { return FlushThen(file, &sqlite3_io_methods::xSync, flags); }

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return FlushThen(file, &sqlite3_io_methods::xFileSize, size);
}

int Lock(sqlite3_file* file, int level) { return FlushThen(file, &sqlite3_io_methods::xLock, level); }

int Unlock(sqlite3_file* file, int level) {
  return FlushThen(file, &sqlite3_io_methods::xUnlock, level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
  LogFile* f = Of(file);
  return Real(f)->xCheckReservedLock(f->real, out);
}

int FileControl(sqlite3_file* file, int op, void* argument) {
  return FlushThen(file, &sqlite3_io_methods::xFileControl, op, argument);
}

int SectorSize(sqlite3_file* file) {
  LogFile* f = Of(file);
  return Real(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file* file) {
  LogFile* f = Of(file);
  return Real(f)->xDeviceCharacteristics(f->real);
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  LogFile* f = Of(file);
  if (Real(f)->iVersion < 2 || Real(f)->xShmMap == nullptr) return SQLITE_IOERR;
  return Real(f)->xShmMap(f->real, region, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  LogFile* f = Of(file);
  if (Real(f)->iVersion < 2 || Real(f)->xShmLock == nullptr) return SQLITE_IOERR;
  if ((flags & SQLITE_SHM_UNLOCK) != 0) FlushLogsOf(f->state->database);
  return Real(f)->xShmLock(f->real, offset, count, flags);
}

void ShmBarrier(sqlite3_file* file) {
  LogFile* f = Of(file);
  FlushLogsOf(f->state->database);
  if (Real(f)->iVersion >= 2 && Real(f)->xShmBarrier != nullptr) Real(f)->xShmBarrier(f->real);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  LogFile* f = Of(file);
  if (Real(f)->iVersion < 2 || Real(f)->xShmUnmap == nullptr) return SQLITE_OK;
  return Real(f)->xShmUnmap(f->real, deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  LogFile* f = Of(file);
  *out = nullptr;
  if (Real(f)->iVersion < 3 || Real(f)->xFetch == nullptr) return SQLITE_OK;
  return Real(f)->xFetch(f->real, offset, amount, out);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  LogFile* f = Of(file);
  if (Real(f)->iVersion < 3 || Real(f)->xUnfetch == nullptr) return SQLITE_OK;
  return Real(f)->xUnfetch(f->real, offset, pointer);
}

const sqlite3_io_methods kMethods = {
    3,         Close,     Read,     Write,    Truncate,          Sync,
    FileSize,  Lock,      Unlock,   CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch,
    Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  LogFile* f = Of(file);
  memset(f, 0, sizeof(LogFile));
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
  int rc = gReal->xOpen(gReal, name, f->real, flags, outFlags);
  // A file the real layer did not open has no methods, so SQLite does not
  // close it.
  if (f->real->pMethods == nullptr) return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
  f->state = new FileState();
  f->state->generation = gGeneration.load(std::memory_order_relaxed);
  f->state->log = (flags & SQLITE_OPEN_WAL) != 0;
  if (f->state->log)
    f->state->database = sqlite3_filename_database(name);
  else if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr)
    f->state->database = name;
  f->base.pMethods = &kMethods;
  if (f->state->log) {
    std::lock_guard<std::mutex> hold(gLogsLock);
    Logs().push_back(f);
  }
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return gReal->xDelete(gReal, name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return gReal->xAccess(gReal, name, flags, out);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gReal->xFullPathname(gReal, name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }

void DlError(sqlite3_vfs*, int size, char* out) { gReal->xDlError(gReal, size, out); }

void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return gReal->xDlSym(gReal, handle, symbol);
}

void DlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }

int Randomness(sqlite3_vfs*, int size, char* out) { return gReal->xRandomness(gReal, size, out); }

int Sleep(sqlite3_vfs*, int microseconds) { return gReal->xSleep(gReal, microseconds); }

int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }

int GetLastError(sqlite3_vfs*, int size, char* out) {
  return gReal->xGetLastError != nullptr ? gReal->xGetLastError(gReal, size, out) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  if (gReal->iVersion >= 2 && gReal->xCurrentTimeInt64 != nullptr)
    return gReal->xCurrentTimeInt64(gReal, out);
  double days = 0;
  int rc = gReal->xCurrentTime(gReal, &days);
  *out = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

sqlite3_vfs gVfs;

}  // namespace

const char* LogWriteVfsName() {
  static const char* const name = []() -> const char* {
    gReal = sqlite3_vfs_find(nullptr);
    if (gReal == nullptr) return nullptr;
    // The list's lock is not held across a fork, and the child starts a
    // generation of its own.
    pthread_atfork([] { gLogsLock.lock(); }, [] { gLogsLock.unlock(); },
                   [] {
                     gGeneration.fetch_add(1, std::memory_order_relaxed);
                     gLogsLock.unlock();
                   });
    memset(&gVfs, 0, sizeof(gVfs));
    gVfs.iVersion = 2;
    gVfs.szOsFile = kRealOffset + gReal->szOsFile;
    gVfs.mxPathname = gReal->mxPathname;
    gVfs.zName = "vandoral-log-writes";
    gVfs.xOpen = Open;
    gVfs.xDelete = Delete;
    gVfs.xAccess = Access;
    gVfs.xFullPathname = FullPathname;
    gVfs.xDlOpen = DlOpen;
    gVfs.xDlError = DlError;
    gVfs.xDlSym = DlSym;
    gVfs.xDlClose = DlClose;
    gVfs.xRandomness = Randomness;
    gVfs.xSleep = Sleep;
    gVfs.xCurrentTime = CurrentTime;
    gVfs.xGetLastError = GetLastError;
    gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
    return sqlite3_vfs_register(&gVfs, 0) == SQLITE_OK ? gVfs.zName : nullptr;
  }();
  return name;
}

}  // namespace storage_detail
