// A checkpoint copies the pages of the write-ahead log back into the
// database and syncs both files, which takes milliseconds on a real disk.
// SQLite runs it on the thread whose commit filled the log, so one call in
// some dozens would wait for the disk. Here the committing thread
// only asks for it: one thread of the process opens a connection of its own
// on the database, copies what the log holds without stopping writers or
// readers (SQLite's passive checkpoint), and closes it again, so that it
// keeps no file of a volume open between checkpoints.
#include "private/Checkpointer.h"

#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "private/ForkChild.h"
#include "private/LogWriteVfs.h"

namespace storage_detail {

namespace {

// SQLite's own size for a checkpoint, in pages of the log.
constexpr int kCheckpointPages = 1000;
// The size at which the committing thread copies the log itself.
constexpr int kWriterCheckpointPages = 8 * kCheckpointPages;

struct Checkpointer {
  // Guards `pending`, `requested` and `started`.
  std::mutex lock;
  std::condition_variable wake;
  // The databases whose logs are to be copied, by path.
  std::vector<std::string> pending;
  // The size of each database's log at its last request, in pages: a log
  // that keeps growing while its copy runs is asked for again only once it
  // has grown by a part of the checkpoint size.
  std::map<std::string, int> requested;
  bool started = false;
  // Set from the thread's start until it first holds `lock`: a thread
  // starting allocates (the C library asks for its stack and CPU set), so
  // a fork waits for it to get that far.
  bool starting = false;
  std::condition_variable running;
  // Held while a checkpoint runs, and across fork(), so that a child never
  // starts with SQLite's own locks held by this thread's work.
  std::mutex working;
};

// Made on first use and never destroyed: the thread may still wait on it
// while the process exits. A child of fork() makes it anew (the thread is
// not in the child, and its wait is part of the parent's state).
Checkpointer* gCheckpointer = nullptr;
std::once_flag gOnce;

void Copy(const std::string& path) {
  // A database (or a log) that went meanwhile is not made again, nor is its
  // folder filled while it is being removed.
  struct stat st;
  if (stat((path + "-wal").c_str(), &st) != 0) return;
  sqlite3* db = nullptr;
  // A connection knows the database's log once it has read the database.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      LogWriteVfsName()) == SQLITE_OK &&
      sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  sqlite3_close_v2(db);
}

void Loop(Checkpointer* c) {
  std::unique_lock<std::mutex> hold(c->lock);
  c->starting = false;
  c->running.notify_all();
  for (;;) {
    c->wake.wait(hold, [c] { return !c->pending.empty(); });
    std::string path = std::move(c->pending.front());
    c->pending.erase(c->pending.begin());
    hold.unlock();
    {
      std::lock_guard<std::mutex> work(c->working);
      Copy(path);
    }
    hold.lock();
  }
}

Checkpointer* Shared() {
  std::call_once(gOnce, [] {
    // The file layer's fork handlers are installed first, so that a fork
    // waits for a running copy before it takes the layer's list of logs,
    // which the copy may need.
    LogWriteVfsName();
    gCheckpointer = new Checkpointer();
    pthread_atfork(
        [] {
          gCheckpointer->working.lock();
          std::unique_lock<std::mutex> hold(gCheckpointer->lock);
          gCheckpointer->running.wait(hold, [] { return !gCheckpointer->starting; });
          hold.release();
        },
        [] {
          gCheckpointer->lock.unlock();
          gCheckpointer->working.unlock();
        },
        // The child's state is made anew where the parent's was, which is
        // left as it is (see ForkChild.h).
        [] { platform_detail::RemakeInChild(*gCheckpointer); });
  });
  return gCheckpointer;
}

// Asks the thread for a checkpoint of the database at `path`, whose log
// holds `pages`, starting the thread when it is not running; false when it
// cannot start.
bool Request(const char* path, int pages) {
  if (path == nullptr || *path == '\0') return false;
  Checkpointer* c = Shared();
  std::lock_guard<std::mutex> hold(c->lock);
  if (std::find(c->pending.begin(), c->pending.end(), path) != c->pending.end()) return true;
  auto last = c->requested.find(path);
  if (last != c->requested.end() && pages >= last->second &&
      pages < last->second + kCheckpointPages / 4)
    return true;
  if (!c->started) {
    try {
      c->starting = true;
      std::thread(Loop, c).detach();
    } catch (const std::system_error&) {
      c->starting = false;
      return false;
    }
    c->started = true;
  }
  c->pending.emplace_back(path);
  c->requested[path] = pages;
  c->wake.notify_one();
  return true;
}

int AfterCommit(void*, sqlite3* db, const char* name, int pages) {
  if (pages < kCheckpointPages) return SQLITE_OK;
  if (pages >= kWriterCheckpointPages || !Request(sqlite3_db_filename(db, name), pages))
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

}  // namespace

void CheckpointInBackground(sqlite3* db) { sqlite3_wal_hook(db, AfterCommit, nullptr); }

void SetUpCheckpointer() { Shared(); }

}  // namespace storage_detail
