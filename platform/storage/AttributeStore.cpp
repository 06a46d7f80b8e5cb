// The attribute store: values on the nodes' extended attributes, and the
// index kept in step by a thread of the process.
//
// A write takes the store's write lock (a batch holds it throughout), notes
// the change in the process's journal, changes the node, and queues the
// change for the index thread, so that the queue's order is the order in
// which the nodes changed. The thread takes what is queued in rounds, each
// one transaction of the index, after gathering for a moment unless someone
// waits; then it lets the journal's notes of what it took go. Where the node
// has values the index alone holds, the index is written at once instead,
// after the queue: what the index holds and what the node holds never
// cross.
#include "private/AttributeStore.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "PathMapping.h"
#include "StorageDefs.h"
#include "SysLog.h"
#include "private/AttributeIndex.h"
#include "private/AttributeScan.h"
#include "private/FileAttributes.h"
#include "private/ForkChild.h"
#include "private/IndexJournal.h"
#include "private/StoragePrivate.h"
#include "private/ThreadKept.h"

namespace storage_detail {

const char kStoreFolderName[] = ".attributes";

namespace {

using attribute_index::Session;
using platform_detail::RemakeInChild;
using attribute_scan::FolderStamp;
using index_journal::Note;
namespace fa = file_attributes;

// One change the index thread is to take.
struct Change {
  enum class Kind { Set, Remove, Moved, Removed } kind = Kind::Set;
  std::string root;
  NodeIdentity node;
  NodeIdentity other;   // Moved: the node the rename put out, if any
  std::string path;     // Set, Remove: where the node was opened; Moved: from; Removed: its path
  std::string to;       // Moved
  int fd = -1;          // Set: the writer's descriptor (which may be closed by then)
  std::string name;     // Set, Remove
  type_code type = 0;   // Set
  std::string data;     // Set
  int64 note = -1;      // the journal's note that covers it
  uint64 sequence = 0;

  // Every field as made, the texts' memory kept.
  void Reset(Kind to_kind) {
    kind = to_kind;
    root.clear();
    node = NodeIdentity();
    other = NodeIdentity();
    path.clear();
    to.clear();
    fd = -1;
    name.clear();
    type = 0;
    data.clear();
    note = -1;
    sequence = 0;
  }

  // Exchanges every field with `with`: the texts trade their memory, with
  // none of the moves of a swap through a third change (one per write).
  void Swap(Change& with) {
    std::swap(kind, with.kind);
    root.swap(with.root);
    std::swap(node, with.node);
    std::swap(other, with.other);
    path.swap(with.path);
    to.swap(with.to);
    std::swap(fd, with.fd);
    name.swap(with.name);
    std::swap(type, with.type);
    data.swap(with.data);
    std::swap(note, with.note);
    std::swap(sequence, with.sequence);
  }
};


// The text of the root a write is made under, kept by its thread.
struct RootUse;

// The changes one round takes at most, and how long the thread gathers
// changes before a round when nobody waits for it.
constexpr size_t kRoundLimit = 4096;
// How many spent changes are kept for reuse, and the largest value whose
// memory a kept one keeps.
constexpr size_t kSpareLimit = 1024;
constexpr size_t kSpareValueSize = 4096;
constexpr auto kGatherTime = std::chrono::milliseconds(2);
// How long the thread stays awake after a round for more changes.
constexpr auto kLingerTime = std::chrono::milliseconds(4);
// How many changes a batch queues before it wakes the thread anyway: a long
// batch is indexed as it goes, and its notes (a few hundred bytes at most
// each) never fill the journal's ring before the thread lets them go.
constexpr size_t kBatchHandOver = 256;
// A value this size or smaller makes room for itself on its node by moving
// larger values to the index: small values (a message's status, a contact's
// name) are the ones that must travel.
constexpr size_t kMaxEvictions = 4;
constexpr int32 kLogError = 3;

struct IdentityHash {
  size_t operator()(const NodeIdentity& key) const {
    return std::hash<int64>()(key.inode) ^ (std::hash<int64>()(key.device) << 1) ^
           (std::hash<int64>()(key.birth) << 2);
  }
};

struct IdentityEqual {
  bool operator()(const NodeIdentity& a, const NodeIdentity& b) const {
    return a.device == b.device && a.inode == b.inode && a.birth == b.birth;
  }
};

struct StoreState {
  // Taken by every write and held by a batch throughout, so that other
  // threads' writes come before or after a batch, never inside it.
  std::mutex writeLock;
  std::atomic<std::thread::id> batchOwner{std::thread::id()};
  int batchDepth = 0;
  // The change of the write under way (see NewChange).
  Change making;

  // Guards the queue, the journal and the thread's state. Never held while
  // the index's lock is taken, nor taken while it is held. The index thread
  // allocates only with one or the other held, so that a fork (which waits
  // for both) never finds it inside the allocator.
  std::mutex queueLock;
  std::condition_variable wake;   // for the thread
  std::condition_variable ended;  // for those waiting for a round
  // A list, whose making takes nothing from the heap (see the child of
  // fork() below).
  std::list<Change> queue;
  // Changes the thread is done with, kept with their memory for the next
  // ones: a write then takes nothing from the heap, and nothing it took is
  // given back by another thread (see Queue).
  std::list<Change> spare;
  uint64 queued = 0;  // the sequence of the last change queued
  uint64 tried = 0;   // the sequence of the last change a round tried
  int waiting = 0;    // callers waiting for a round
  bool running = false;
  // Set by the thread, under the lock, while it sleeps with nothing queued;
  // read without the lock where a false answer needs nothing done (see
  // EndBatch).
  std::atomic<bool> idle{false};
  // Set from the thread's start until it first holds the queue's lock: a
  // thread starting allocates (the C library asks for its stack and CPU
  // set), so a fork waits for it to get that far.
  bool starting = false;
  std::condition_variable started;
  // Set at exit: the writers take their changes to the index themselves.
  bool stopped = false;
  std::thread thread;
  index_journal::Journal journal;
  std::string journalRoot;
  // The journal's root and file name, for those who collect other
  // processes' journals with the index's lock held.
  std::mutex journalNameLock;
  std::string journalNameRoot;
  std::string journalName;
  // The first note of a round that could not commit, kept for whoever
  // replays the journal (-1 when none).
  int64 keptNote = -1;
  // The note of the write under way, whose change is not queued yet: a
  // round that ends meanwhile (the write made room on its node first)
  // must not let it go.
  int64 writingNote = -1;
  // The note NoteWrite adds, kept with its path's memory.
  Note writeNote;

  // Folders whose entries a listing found as the index holds them, with
  // their stamp then (settled stamps only).
  std::mutex metLock;
  std::string metRoot;
  std::unordered_map<NodeIdentity, FolderStamp, IdentityHash, IdentityEqual> met;

  // Guarded by the index's session lock.
  index_journal::Orphans orphans;
};

void StopAtExit();

StoreState& State() {
  static StoreState* state = [] {
    StoreState* made = new StoreState;  // outlives threads still working at exit
    // A fork waits until the index thread is past its start and not at its
    // queue; the child makes every lock anew.
    pthread_atfork(
        [] {
          StoreState& s = State();
          std::unique_lock<std::mutex> hold(s.queueLock);
          s.started.wait(hold, [&s] { return !s.starting; });
          hold.release();
        },
        [] { State().queueLock.unlock(); },
        [] {
          // Only the forking thread lives on in the child: locks other threads
          // held are made anew, the index thread is the parent's, and so are the
          // journal and its lock. Nothing is freed here (see ForkChild.h): what
          // the parent had queued or kept is left where it is.
          StoreState& s = State();
          RemakeInChild(s.queueLock);
          RemakeInChild(s.wake);
          RemakeInChild(s.ended);
          RemakeInChild(s.started);
          RemakeInChild(s.metLock);
          RemakeInChild(s.journalNameLock);
          RemakeInChild(s.journalNameRoot);
          RemakeInChild(s.journalName);
          if (s.batchOwner.load() != std::this_thread::get_id()) {
            RemakeInChild(s.writeLock);
            s.batchOwner.store(std::thread::id());
            s.batchDepth = 0;
          }
          // Another thread may have been filling the change of its write.
          RemakeInChild(s.making);
          RemakeInChild(s.queue);
          RemakeInChild(s.spare);
          s.waiting = 0;
          s.running = false;
          s.idle = false;
          s.starting = false;
          s.tried = s.queued;
          // The parent's thread object is not this process's to join.
          RemakeInChild(s.thread);
          s.journal.Abandon();
          RemakeInChild(s.journalRoot);
          s.keptNote = -1;
          s.writingNote = -1;
          s.orphans.Abandon();
        });
    return made;
  }();
  return *state;
}

// The change the write under way is making, reset to `kind`; called with
// the write lock held, which guards it. Its texts keep the memory of an
// earlier change (Queue swaps it with a spent one).
Change& NewChange(Change::Kind kind) {
  Change& change = State().making;
  change.Reset(kind);
  return change;
}

bool InBatch(const StoreState& state) {
  return state.batchOwner.load() == std::this_thread::get_id();
}

// The write lock for one call; the thread of a batch holds it already.
class WriteGuard {
public:
  explicit WriteGuard(StoreState& state) : fState(state), fTaken(!InBatch(state)) {
    if (fTaken) fState.writeLock.lock();
  }
  ~WriteGuard() {
    if (fTaken) fState.writeLock.unlock();
  }
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

private:
  StoreState& fState;
  bool fTaken;
};

fa::Place PlaceOf(const NodeHandle& node) {
  return fa::Place{node.fd, node.realPath, false, node.untyped};
}

// The path of a node opened at none.
const std::string kNoPath;

std::string VirtualPathOf(const NodeHandle& node) {
  return node.virtualPath != nullptr ? *node.virtualPath : std::string();
}

NodeIdentity IdentityFromStatx(const struct statx& info) {
  NodeIdentity identity;
  identity.device = static_cast<int64>(makedev(info.stx_dev_major, info.stx_dev_minor));
  identity.inode = static_cast<int64>(info.stx_ino);
  if (info.stx_mask & STATX_BTIME)
    identity.birth = static_cast<int64>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
  return identity;
}

// ---- the index's first opening, and the journals of processes gone ----

// Brings in the journals of processes that died before their changes were
// indexed; the session's lock guards the list of journals.
void CollectOrphans(Session& session) {
  if (session.Status() != B_OK) return;
  StoreState& state = State();
  std::string own;
  {
    std::lock_guard<std::mutex> hold(state.journalNameLock);
    if (state.journalNameRoot == session.Root()) own = state.journalName;
  }
  std::string folder = ParentOf(attribute_index::DatabaseFileFor(session.Root()));
  state.orphans.Collect(folder, own, [&session](const std::vector<Note>& notes) {
    if (!session.Begin()) return false;
    attribute_scan::Replay(session, notes);
    return session.Commit() == B_OK;
  });
}

// Runs the work of the index's first opening in this process.
void StartIfNeeded(Session& session) {
  if (!session.NeedsStart()) return;
  // Marked first: the work below opens sessions of its own.
  session.Started();
  CollectOrphans(session);
  attribute_scan::Start(session);
}

// ---- the index thread ----

// Where the node of a change is now, as a virtual path: where it was opened
// when it is still there, else where the writer's descriptor (if still open
// and still the node's) says, else where its row says when that still holds
// it, else where it was opened. `changed` gets its change time when found.
std::string PlaceNow(Session& session, const Change& change, int64* changed) {
  struct statx info;
  auto there = [&](const std::string& real) {
    return statx(AT_FDCWD, real.c_str(), AT_SYMLINK_NOFOLLOW,
                 STATX_INO | STATX_BTIME | STATX_CTIME, &info) == 0 &&
           IdentityFromStatx(info).Matches(change.node);
  };
  auto found = [&](const std::string& path) {
    *changed = static_cast<int64>(info.stx_ctime.tv_sec) * 1000000000 + info.stx_ctime.tv_nsec;
    return path;
  };
  if (!change.path.empty() && there(PathMapping::ToReal(change.path))) return found(change.path);
  if (change.fd >= 0) {
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", change.fd);
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink(link, buffer, sizeof(buffer) - 1);
    std::string path;
    if (length > 0 && buffer[0] == '/' &&
        PathMapping::ToVirtual(std::string(buffer, static_cast<size_t>(length)), &path) &&
        there(PathMapping::ToReal(path)))
      return found(path);
  }
  attribute_index::NodeRecord record;
  if (session.FindNode(change.node, &record) != 0 && !record.path.empty() &&
      there(PathMapping::ToReal(record.path)))
    return found(record.path);
  *changed = 0;
  return change.path;
}

// Takes changes of one tree into its index in one transaction.
status_t ApplyRun(const std::vector<Change>& changes, size_t first, size_t end) {
  const std::string& root = changes[first].root;
  bool create = false;
  for (size_t i = first; i < end; i++)
    if (changes[i].kind == Change::Kind::Set) create = true;
  Session session(root, create);
  if (session.Status() == B_ENTRY_NOT_FOUND) return B_OK;
  if (session.Status() != B_OK) return session.Status();
  StartIfNeeded(session);
  if (!session.Begin()) return B_IO_ERROR;
  // Each node's row is found (and its place worked out) once a round.
  struct Known {
    int64 id;
    std::string path;
    int64 changed;
  };
  std::unordered_map<NodeIdentity, Known, IdentityHash, IdentityEqual> rows;
  // Nodes the round read whole from their files: their changes of the
  // round are in what was read.
  std::unordered_map<NodeIdentity, bool, IdentityHash, IdentityEqual> readWhole;
  std::unordered_map<std::string, int64> folders;
  // Each node's changes in the round, in order, and where the round's
  // moves are: a node read whole takes the round's later writes from here
  // (up to a move, after which its changes are taken one by one again).
  std::unordered_map<NodeIdentity, std::vector<size_t>, IdentityHash, IdentityEqual> byNode;
  std::vector<size_t> moves;
  for (size_t i = first; i < end; i++) {
    if (changes[i].kind == Change::Kind::Moved)
      moves.push_back(i);
    else
      byNode[changes[i].node].push_back(i);
  }
  auto writtenFrom = [&](size_t at) {
    std::map<std::string, AttributeValue> written;
    auto move = std::upper_bound(moves.begin(), moves.end(), at);
    size_t until = move != moves.end() ? *move : end;
    for (size_t k : byNode[changes[at].node]) {
      if (k < at) continue;
      if (k >= until) break;
      const Change& later = changes[k];
      if (later.kind == Change::Kind::Set)
        written[later.name] = AttributeValue{later.type, later.data};
      else if (later.kind == Change::Kind::Remove)
        written.erase(later.name);  // read from the node, should it hold the name again
      else
        break;
    }
    return written;
  };
  auto folderOf = [&](const std::string& path) {
    std::string parent = ParentOf(path);
    auto found = folders.find(parent);
    if (found != folders.end()) return found->second;
    int64 folder = attribute_scan::FolderOf(session, path);
    folders.emplace(parent, folder);
    return folder;
  };
  // Whether the node of `change` is no longer at `known`, the path its row has.
  auto leftPlace = [](const Change& change, const std::string& known) {
    NodeIdentity there;
    return IdentityOfPath(known, &there) != B_OK || !there.Matches(change.node);
  };
  for (size_t i = first; i < end; i++) {
    const Change& change = changes[i];
    switch (change.kind) {
      case Change::Kind::Set: {
        if (readWhole.count(change.node) != 0) break;
        auto row = rows.find(change.node);
        if (row == rows.end()) {
          int64 changed = 0;
          std::string path = PlaceNow(session, change, &changed);
          attribute_index::NodeRecord record;
          int64 id = session.FindNode(change.node, &record);
          if (id == 0 && changed != 0) {
            // A node new to the index (or one it lost track of) is read
            // whole: it may hold more than this round wrote. What the round
            // wrote is taken as written, so that only the rest is read.
            std::map<std::string, AttributeValue> written = writtenFrom(i);
            if (attribute_scan::ReadNode(session, change.node, path, changed,
                                         PathMapping::ToReal(path), &written)) {
              readWhole.emplace(change.node, true);
              break;
            }
            // Renamed or removed while it was read: the round's writes are
            // taken one by one, and the row keeps no change time, so that
            // the next look at its folder reads what else it holds.
            changed = 0;
          }
          if (id == 0) {
            id = session.MakeNode(change.node, path, folderOf(path));
          } else if (record.path != path && leftPlace(change, record.path)) {
            // A node with several names keeps the one its row has.
            session.SetNodePlace(id, path, folderOf(path));
          }
          if (id == 0) break;
          row = rows.emplace(change.node, Known{id, path, changed}).first;
        } else if (change.path != row->second.path && !change.path.empty()) {
          // The round's first change of the node may have named a place
          // it had left (moved behind the layer's back) and found it
          // nowhere; a later one opened where it is now puts the row there.
          NodeIdentity now;
          if (IdentityOfPath(change.path, &now) == B_OK && now.Matches(change.node) &&
              leftPlace(change, row->second.path)) {
            session.SetNodePlace(row->second.id, change.path, folderOf(change.path));
            row->second.path = change.path;
          }
        }
        if (session.PutAttribute(row->second.id, change.name, change.type, change.data, false) !=
            B_OK) {
          // The row may have gone (the last attribute removed): made again.
          rows.erase(row);
        }
        break;
      }
      case Change::Kind::Remove: {
        if (readWhole.count(change.node) != 0) break;
        int64 id = session.FindNode(change.node);
        if (id != 0) session.DropAttribute(id, change.name);
        // A node left without rows is made again by a later write.
        rows.erase(change.node);
        break;
      }
      case Change::Kind::Moved: {
        int64 folder = session.FindNode(change.node) != 0 ? folderOf(change.to) : 0;
        session.Moved(change.path, change.to, change.node, folder, change.other);
        rows.clear();
        readWhole.clear();
        break;
      }
      case Change::Kind::Removed: {
        int64 id = session.FindNode(change.node);
        if (id != 0) session.DropNode(id, false);
        int64 folder = session.FindFolder(change.node);
        if (folder != 0) session.DropFolder(folder);
        rows.erase(change.node);
        break;
      }
    }
  }
  // The change times read as the round began hold every write it took.
  for (const auto& row : rows)
    if (row.second.changed != 0) session.SetNodeChanged(row.second.id, row.second.changed);
  return session.Commit();
}

// Takes the first `count` changes into the index, each tree's in one
// transaction.
status_t Apply(const std::vector<Change>& changes, size_t count) {
  status_t status = B_OK;
  for (size_t first = 0; first < count;) {
    size_t end = first + 1;
    while (end < count && changes[end].root == changes[first].root) end++;
    status_t result = ApplyRun(changes, first, end);
    if (result != B_OK && status == B_OK) status = result;
    first = end;
  }
  return status;
}

void LogIndexFailure(status_t status) {
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  std::string text = std::string("The attribute index could not take changes (") +
                     (status == B_DEVICE_FULL ? "the disk is full" : "the database failed") +
                     "); it is brought up to date at the next start.";
  log_syslog(B_LOG_USER | kLogError, text.c_str());
}

void Loop(StoreState* state) {
  std::unique_lock<std::mutex> hold(state->queueLock);
  state->starting = false;
  state->started.notify_all();
  // The round's changes, kept from round to round with their memory: each
  // is exchanged with one of the queue, whose place then goes to the spare
  // ones with this round's old memory.
  std::vector<Change> round;
  bool afterRound = false;
  for (;;) {
    // After a round the thread stays awake for a moment before it sleeps:
    // the writes that come meanwhile (the next message of a fetch, the
    // next batch) are queued without a wake, which would cost each of
    // them a system call. Whoever waits for the index wakes it anyway.
    if (afterRound && state->queue.empty() && state->running)
      state->wake.wait_for(hold, kLingerTime, [state] {
        return !state->queue.empty() || !state->running || state->waiting > 0;
      });
    afterRound = false;
    if (state->queue.empty() && state->running) {
      state->idle = true;
      state->wake.wait(hold, [state] { return !state->queue.empty() || !state->running; });
      state->idle = false;
    }
    if (state->queue.empty()) break;
    // Gathers while nobody waits, so that a run of writes is one round.
    if (state->waiting == 0 && state->queue.size() < kRoundLimit)
      state->wake.wait_for(hold, kGatherTime, [state] {
        return state->waiting > 0 || state->queue.size() >= kRoundLimit || !state->running;
      });
    size_t count = std::min(state->queue.size(), kRoundLimit);
    if (round.size() < count) round.resize(count);
    for (size_t i = 0; i < count; i++) {
      round[i].Swap(state->queue.front());
      Change& spent = state->queue.front();
      if (spent.data.capacity() > kSpareValueSize) std::string().swap(spent.data);
      if (state->spare.size() < kSpareLimit)
        state->spare.splice(state->spare.end(), state->queue, state->queue.begin());
      else
        state->queue.pop_front();
    }
    hold.unlock();
    status_t status = Apply(round, count);
    hold.lock();
    if (status != B_OK) {
      LogIndexFailure(status);
      for (size_t i = 0; i < count; i++) {
        const Change& change = round[i];
        if (change.note >= 0 && (state->keptNote < 0 || change.note < state->keptNote))
          state->keptNote = change.note;
      }
    }
    state->tried = round[count - 1].sequence;
    int64 release = state->queue.empty() ? state->journal.End() : state->queue.front().note;
    for (int64 kept : {state->keptNote, state->writingNote})
      if (kept >= 0 && (release < 0 || release > kept)) release = kept;
    state->journal.Release(release);
    state->ended.notify_all();
    afterRound = true;
  }
}

// Starts the thread; false when it cannot run (the writers then take their
// changes themselves). Called with the queue locked.
bool StartThread(StoreState& state) {
  if (state.running) return true;
  if (state.stopped) return false;
  static std::once_flag registered;
  std::call_once(registered, [] { atexit(StopAtExit); });
  try {
    if (state.thread.joinable()) state.thread.join();
    state.running = true;
    state.starting = true;
    state.thread = std::thread(Loop, &state);
  } catch (const std::system_error&) {
    state.running = false;
    state.starting = false;
    return false;
  }
  return true;
}

// Waits until every change queued so far has been tried. Called without
// the queue's lock.
void Drain() {
  StoreState& state = State();
  std::unique_lock<std::mutex> hold(state.queueLock);
  if (!state.running || state.tried >= state.queued) return;
  uint64 target = state.queued;
  state.waiting++;
  state.wake.notify_one();
  state.ended.wait(hold, [&state, target] { return state.tried >= target || !state.running; });
  state.waiting--;
}

// Lets the journal go once everything it noted is indexed (its file then
// goes too); with failures kept for replay it stays for another process.
void CloseJournal(StoreState& state) {
  state.journal.Close(state.keptNote < 0 && state.queue.empty());
  state.journalRoot.clear();
  state.keptNote = -1;
  std::lock_guard<std::mutex> hold(state.journalNameLock);
  state.journalNameRoot.clear();
  state.journalName.clear();
}

// Notes a change in the journal of `root` (opened, after the journal of
// another tree is done with, when needed) and queues it; with `change`
// null, only notes. Called with the write lock held.
int64 NoteChange(const std::string& root, const Note& note) {
  StoreState& state = State();
  std::unique_lock<std::mutex> hold(state.queueLock);
  if (state.stopped) return -1;
  if (note.kind == Note::Kind::Wrote) {
    int64 last = state.journal.LastWrite(note.node, note.path);
    if (last >= 0 && state.journalRoot == root) return state.writingNote = last;
  }
  if (state.journalRoot != root) {
    if (state.journal.IsOpen()) {
      // The other tree's changes are taken first.
      hold.unlock();
      Drain();
      hold.lock();
      CloseJournal(state);
    }
    std::string folder = ParentOf(attribute_index::DatabaseFileFor(root));
    // A second try: another process may have taken the file being made
    // for a dead one's.
    if (!state.journal.Open(folder) && !state.journal.Open(folder)) return -1;
    state.journalRoot = root;
    std::lock_guard<std::mutex> name(state.journalNameLock);
    state.journalNameRoot = root;
    state.journalName = state.journal.Name();
  }
  int64 position = state.journal.Add(note);
  if (position < 0 && state.running) {
    // The ring is full: one round lets notes go.
    hold.unlock();
    Drain();
    hold.lock();
    position = state.journal.Add(note);
  }
  if (note.kind == Note::Kind::Wrote) state.writingNote = position;
  return position;
}

// Notes that the node at `path` is being written (see NoteChange). A node
// written several times in a row keeps its first note, which is found
// without making a new one: a message's attributes are written one call
// after another.
// With the tree's journal open (every write but a tree's first), the note
// is found or added under one taking of the lock, through a note the state
// keeps with its memory: a message's first write takes nothing from the heap.
int64 NoteWrite(const std::string& root, const NodeIdentity& node, const std::string& path) {
  StoreState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.queueLock);
    if (state.stopped) return -1;
    if (state.journalRoot == root) {
      int64 last = state.journal.LastWrite(node, path);
      if (last >= 0) return state.writingNote = last;
      if (state.journal.IsOpen()) {
        Note& note = state.writeNote;
        note.node = node;
        note.path.assign(path);
        int64 position = state.journal.Add(note);
        if (position >= 0) return state.writingNote = position;
        // The ring is full: NoteChange lets notes go first.
      }
    }
  }
  return NoteChange(root, Note{Note::Kind::Wrote, node, {}, path, {}});
}

// Ends the write under way: its note is the queue's now (Queue ends it
// then, under the lock it takes anyway), or not needed.
class WritingNote {
public:
  ~WritingNote() {
    if (fQueued) return;
    StoreState& state = State();
    std::lock_guard<std::mutex> hold(state.queueLock);
    state.writingNote = -1;
  }
  void Queued() { fQueued = true; }

private:
  bool fQueued = false;
};

// Queues a change for the thread, or takes it at once when there is none;
// with `writing`, the change is the one of the write under way, which ends.
// The change goes into a spent one's place in the list, and takes that
// one's memory in exchange: `change` is left with texts of no meaning.
void Queue(Change& change, WritingNote* writing = nullptr) {
  StoreState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.queueLock);
    if (writing != nullptr) {
      state.writingNote = -1;
      writing->Queued();
    }
    if (StartThread(state)) {
      if (state.spare.empty()) state.spare.emplace_back();
      auto place = state.spare.begin();
      place->Swap(change);
      place->sequence = ++state.queued;
      state.queue.splice(state.queue.end(), state.spare, place);
      // A batch's changes are handed over as the batch ends (or once
      // kBatchHandOver are queued), not one wake of the thread per round:
      // whoever waits for the index wakes it anyway (see Drain).
      if (state.idle && (!InBatch(state) || state.queue.size() >= kBatchHandOver))
        state.wake.notify_one();
      return;
    }
  }
  std::vector<Change> one;
  one.push_back(change);
  status_t status = Apply(one, 1);
  if (status != B_OK) LogIndexFailure(status);
}

void StopAtExit() {
  StoreState& state = State();
  Drain();
  std::unique_lock<std::mutex> hold(state.queueLock);
  state.stopped = true;
  if (state.running) {
    state.running = false;
    state.wake.notify_one();
    std::thread thread = std::move(state.thread);
    hold.unlock();
    if (thread.joinable()) thread.join();
    hold.lock();
  }
  CloseJournal(state);
}

// Whether moves and removals in the tree at `root` concern an index: there
// is one, or this process has changes on their way to one.
bool IndexInUse(const std::string& root) {
  StoreState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.queueLock);
    if (state.journalRoot == root && state.journal.IsOpen()) return true;
  }
  struct stat st;
  return stat(attribute_index::DatabaseFileFor(root).c_str(), &st) == 0;
}

// ---- values the index alone holds ----

// Keeps a value in the index alone, then takes the node's copy (if any) off
// it; answers what the caller answers.
status_t KeepInIndex(const std::string& root, const NodeHandle& node, const std::string& name,
                     type_code type, const std::string& data, int error) {
  // What is queued goes first: an older change must not follow this one.
  Drain();
  std::string path = VirtualPathOf(node);
  status_t status;
  {
    Session session(root, true);
    if (session.Status() != B_OK) return session.Status();
    StartIfNeeded(session);
    if (!session.Begin()) return B_IO_ERROR;
    int64 id = session.MakeNode(node.identity, path, attribute_scan::FolderOf(session, path));
    status = id != 0 ? session.PutAttribute(id, name, type, data, true) : B_IO_ERROR;
    if (status == B_OK)
      status = session.Commit();
    else
      session.Rollback();
  }
  if (status != B_OK) return error == ENOSPC || status == B_DEVICE_FULL ? B_DEVICE_FULL : status;
  attribute_index::NoteIndexOnly(root, node.identity);
  fa::Remove(PlaceOf(node), name);
  attribute_scan::WarnIndexOnly(node.identity, path, name, error);
  return B_OK;
}

// Moves values larger than `size` bytes off the node into the index, the
// largest first, until a value of that size fits; false when it cannot.
bool MakeRoom(const std::string& root, const NodeHandle& node, const std::string& name,
              type_code type, const std::string& data) {
  std::vector<std::pair<std::string, size_t>> sizes;
  if (fa::ListWithSizes(PlaceOf(node), &sizes) != fa::Outcome::Done) return false;
  std::sort(sizes.begin(), sizes.end(),
            [](const auto& a, const auto& b) { return a.second > b.second; });
  size_t evicted = 0;
  for (const auto& candidate : sizes) {
    if (evicted >= kMaxEvictions || candidate.second <= data.size() + 4) break;
    // The type stays: the desktop's programs read it from the node.
    if (candidate.first == name || candidate.first == fa::kTypeName) continue;
    AttributeValue value;
    if (fa::Get(PlaceOf(node), candidate.first, &value) != fa::Outcome::Done) continue;
    if (KeepInIndex(root, node, candidate.first, value.type, value.data, ENOSPC) != B_OK)
      return false;
    evicted++;
    if (fa::Set(PlaceOf(node), name, type, data.data(), data.size()) == fa::Outcome::Done)
      return true;
  }
  return false;
}

// Merges the index's own values into what the node holds, in name order;
// the index's win. A node may hold hundreds of each (a settings file), so
// the names are found by halving, not one by one.
template <typename T, typename Name>
void MergeIndexOnly(std::vector<T>* onNode, std::vector<T>&& indexOnly, Name nameOf) {
  auto byName = [&](const T& a, const T& b) { return nameOf(a) < nameOf(b); };
  std::sort(onNode->begin(), onNode->end(), byName);
  const size_t held = onNode->size();
  for (T& item : indexOnly) {
    auto end = onNode->begin() + static_cast<std::ptrdiff_t>(held);
    auto same = std::lower_bound(onNode->begin(), end, item, byName);
    if (same != end && nameOf(*same) == nameOf(item))
      *same = std::move(item);
    else
      onNode->push_back(std::move(item));
  }
  auto added = onNode->begin() + static_cast<std::ptrdiff_t>(held);
  std::sort(added, onNode->end(), byName);
  std::inplace_merge(onNode->begin(), added, onNode->end(), byName);
}

// Reads a value: the index's own where it has one, else the node's.
status_t ReadValue(const std::string& root, const NodeHandle& node, const std::string& name,
                   AttributeValue* value) {
  bool indexOnly = attribute_index::MayHaveIndexOnly(root, node.identity, false);
  if (indexOnly) {
    Session session(root, false);
    if (session.ReadIndexOnly(node.identity, name, value) == B_OK) return B_OK;
  }
  int error = 0;
  switch (fa::Get(PlaceOf(node), name, value, &error)) {
    case fa::Outcome::Done:
      return B_OK;
    case fa::Outcome::Failed:
      return StatusForErrno(error);
    case fa::Outcome::Missing:
    case fa::Outcome::NotKept:
      break;
  }
  // The index may have taken a value since it was last asked.
  if (!indexOnly && attribute_index::MayHaveIndexOnly(root, node.identity, true)) {
    Session session(root, false);
    return session.ReadIndexOnly(node.identity, name, value);
  }
  return B_ENTRY_NOT_FOUND;
}

// Checks an attribute name (see CheckName) and gives its length.
status_t CheckedName(const char* name, size_t* length) {
  if (name == nullptr || name[0] == '\0') return B_BAD_VALUE;
  *length = strlen(name);
  return *length > B_ATTR_NAME_LENGTH ? B_NAME_TOO_LONG : B_OK;
}

}  // namespace

status_t IdentityOfFd(int fd, NodeIdentity* identity) {
  struct statx info;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0)
    return StatusForErrno(errno);
  *identity = IdentityFromStatx(info);
  return B_OK;
}

status_t IdentityOfPath(const std::string& virtualPath, NodeIdentity* identity) {
  struct statx info;
  std::string real = PathMapping::ToReal(virtualPath);
  if (statx(AT_FDCWD, real.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0)
    return StatusForErrno(errno);
  *identity = IdentityFromStatx(info);
  return B_OK;
}

status_t IdentityAt(int folderFd, const char* leaf, NodeIdentity* identity) {
  struct statx info;
  if (statx(folderFd, leaf, AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0)
    return StatusForErrno(errno);
  *identity = IdentityFromStatx(info);
  return B_OK;
}

namespace attribute_store {

status_t CheckName(const char* name) {
  size_t length;
  return CheckedName(name, &length);
}

status_t Read(const NodeHandle& node, const char* name, AttributeValue* value) {
  status_t status = CheckName(name);
  if (status != B_OK) return status;
  return ReadValue(PathMapping::Root(), node, name, value);
}

status_t Write(const NodeHandle& node, const char* name, type_code type, off_t offset,
               const void* data, size_t length) {
  size_t nameLength = 0;
  status_t status = CheckedName(name, &nameLength);
  if (status != B_OK) return status;
  if (data == nullptr && length > 0) return B_BAD_VALUE;
  if (offset < 0 || length > kMaxAttributeSize ||
      static_cast<uint64>(offset) > kMaxAttributeSize - length)
    return B_BAD_VALUE;
  // The name space is made ready before any lock: its first use may move
  // files, which writes through the store.
  std::string& root = ThreadKept<std::string, RootUse>();
  PathMapping::Root(&root);
  StoreState& state = State();
  WriteGuard guard(state);

  // The whole value: the caller's bytes, or the old value with them
  // written in at the offset.
  const char* bytes = length > 0 ? static_cast<const char*>(data) : "";
  size_t size = length;
  std::string value;
  if (offset > 0) {
    AttributeValue old;
    if (ReadValue(root, node, name, &old) == B_OK) value = std::move(old.data);
    size_t end = static_cast<size_t>(offset) + length;
    if (value.size() < end) value.resize(end, '\0');
    if (length > 0)
      value.replace(static_cast<size_t>(offset), length, static_cast<const char*>(data), length);
    bytes = value.data();
    size = value.size();
  }

  const std::string& path = node.virtualPath != nullptr ? *node.virtualPath : kNoPath;
  // Asked fresh: another process may have given the node an index-only
  // value, which this write must take over at once.
  bool indexOnly = attribute_index::MayHaveIndexOnly(root, node.identity, true);
  WritingNote writing;
  int64 note = -1;
  if (!indexOnly) note = NoteWrite(root, node.identity, path);
  int error = 0;
  fa::Outcome outcome = fa::Set(PlaceOf(node), name, nameLength, type, bytes, size, &error);
  if (outcome == fa::Outcome::NotKept && fa::NoRoomError(error) &&
      MakeRoom(root, node, name, type, std::string(bytes, size)))
    outcome = fa::Outcome::Done;
  if (outcome == fa::Outcome::Failed) return StatusForErrno(error);
  if (outcome == fa::Outcome::NotKept)
    return KeepInIndex(root, node, name, type, std::string(bytes, size), error);
  if (!indexOnly) {
    Change& change = NewChange(Change::Kind::Set);
    change.root = root;
    change.node = node.identity;
    change.path = path;
    change.fd = node.fd;
    change.name.assign(name, nameLength);
    change.type = type;
    change.data.assign(bytes, size);
    change.note = note;
    Queue(change, &writing);
    return B_OK;
  }
  // A node with values of the index's own: the index is written at once.
  Drain();
  Session session(root, true);
  if (session.Status() != B_OK) return session.Status();
  StartIfNeeded(session);
  if (!session.Begin()) return B_IO_ERROR;
  int64 id = session.MakeNode(node.identity, path, attribute_scan::FolderOf(session, path));
  if (id == 0 || session.PutAttribute(id, name, type, std::string(bytes, size), false) != B_OK) {
    session.Rollback();
    return B_IO_ERROR;
  }
  return session.Commit();
}

status_t Remove(const NodeHandle& node, const char* name) {
  status_t status = CheckName(name);
  if (status != B_OK) return status;
  std::string root = PathMapping::Root();
  StoreState& state = State();
  WriteGuard guard(state);
  const std::string path = VirtualPathOf(node);
  bool indexOnly = attribute_index::MayHaveIndexOnly(root, node.identity, true);
  WritingNote writing;
  int64 note = -1;
  if (!indexOnly) note = NoteWrite(root, node.identity, path);
  int error = 0;
  fa::Outcome outcome = fa::Remove(PlaceOf(node), name, &error);
  if (outcome == fa::Outcome::Failed) return StatusForErrno(error);
  if (!indexOnly && outcome == fa::Outcome::Done) {
    Change& change = NewChange(Change::Kind::Remove);
    change.root = root;
    change.node = node.identity;
    change.path = path;
    change.name = name;
    change.note = note;
    Queue(change, &writing);
    return B_OK;
  }
  if (!indexOnly && !attribute_index::MayHaveIndexOnly(root, node.identity, true))
    return outcome == fa::Outcome::Done ? B_OK : B_ENTRY_NOT_FOUND;
  Drain();
  Session session(root, false);
  if (session.Status() != B_OK)
    return outcome == fa::Outcome::Done ? B_OK : B_ENTRY_NOT_FOUND;
  if (!session.Begin()) return B_IO_ERROR;
  bool existed = false;
  int64 id = session.FindNode(node.identity);
  if (id != 0 && session.DropAttribute(id, name, &existed) != B_OK) {
    session.Rollback();
    return B_IO_ERROR;
  }
  status = session.Commit();
  if (status != B_OK) return status;
  return outcome == fa::Outcome::Done || existed ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t ListNames(const NodeHandle& node, std::vector<std::string>* names) {
  names->clear();
  std::string root = PathMapping::Root();
  int error = 0;
  fa::Outcome outcome = fa::List(PlaceOf(node), names, &error);
  if (outcome == fa::Outcome::Failed) return StatusForErrno(error);
  if (attribute_index::MayHaveIndexOnly(root, node.identity, true)) {
    std::vector<std::pair<std::string, AttributeValue>> values;
    {
      Session session(root, false);
      status_t status = session.AllIndexOnly(node.identity, &values);
      if (status != B_OK) return status;
    }
    std::vector<std::string> more;
    for (auto& value : values) more.push_back(std::move(value.first));
    MergeIndexOnly(names, std::move(more), [](const std::string& n) -> const std::string& { return n; });
  } else {
    std::sort(names->begin(), names->end());
  }
  return B_OK;
}

status_t ReadAll(const NodeHandle& node,
                 std::vector<std::pair<std::string, AttributeValue>>* values) {
  values->clear();
  std::string root = PathMapping::Root();
  int error = 0;
  fa::Outcome outcome = fa::GetAll(PlaceOf(node), values, &error);
  if (outcome == fa::Outcome::Failed) return StatusForErrno(error);
  auto nameOf = [](const std::pair<std::string, AttributeValue>& v) -> const std::string& {
    return v.first;
  };
  if (attribute_index::MayHaveIndexOnly(root, node.identity, true)) {
    std::vector<std::pair<std::string, AttributeValue>> more;
    {
      Session session(root, false);
      status_t status = session.AllIndexOnly(node.identity, &more);
      if (status != B_OK) return status;
    }
    MergeIndexOnly(values, std::move(more), nameOf);
  } else {
    std::sort(values->begin(), values->end(),
              [&](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
  }
  return B_OK;
}

void EntryMoved(const std::string& from, const std::string& to, const NodeIdentity& node,
                const NodeIdentity& replaced) {
  std::string root = PathMapping::Root();
  StoreState& state = State();
  WriteGuard guard(state);
  if (!IndexInUse(root)) return;
  int64 note = NoteChange(root, Note{Note::Kind::Moved, node, replaced, from, to});
  Change& change = NewChange(Change::Kind::Moved);
  change.root = root;
  change.node = node;
  change.other = replaced;
  change.path = from;
  change.to = to;
  change.note = note;
  Queue(change);
}

void NodeRemoved(const NodeIdentity& node, const std::string& path) {
  std::string root = PathMapping::Root();
  StoreState& state = State();
  WriteGuard guard(state);
  if (!IndexInUse(root)) return;
  int64 note = NoteChange(root, Note{Note::Kind::Removed, node, {}, path, {}});
  Change& change = NewChange(Change::Kind::Removed);
  change.root = root;
  change.node = node;
  change.path = path;
  change.note = note;
  Queue(change);
}

void NodeReplaced(const NodeIdentity& from, const NodeIdentity& to) {
  std::string root = PathMapping::Root();
  Drain();
  Session session(root, false);
  if (session.Status() != B_OK || !session.Begin()) return;
  session.Replaced(from, to);
  session.Commit();
}

void MeetFolder(int folderFd, const std::string& path) {
  NodeIdentity identity;
  FolderStamp stamp;
  if (!attribute_scan::LookAtFolder(folderFd, &identity, &stamp)) return;
  std::string root = PathMapping::Root();
  StoreState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.metLock);
    if (state.metRoot != root) {
      state.met.clear();
      state.metRoot = root;
    }
    auto found = state.met.find(identity);
    if (found != state.met.end() && found->second == stamp) return;
  }
  auto remember = [&]() {
    if (!stamp.settled) return;
    std::lock_guard<std::mutex> hold(state.metLock);
    if (state.metRoot == root) state.met[identity] = stamp;
  };
  std::unique_ptr<Session> session(new Session(root, false));
  if (session->Status() == B_ENTRY_NOT_FOUND) {
    // No index: one is made only for a folder with attributes in it, and
    // its first opening reads everything the trees hold.
    if (!attribute_scan::FolderHasAttributes(folderFd)) return remember();
    session.reset();
    session.reset(new Session(root, true));
  }
  if (session->Status() != B_OK) return;
  StartIfNeeded(*session);
  attribute_index::FolderRecord record;
  if (session->FindFolder(identity, &record) != 0 && record.settled &&
      record.changed == stamp.changed && record.modified == stamp.modified)
    return remember();
  if (!session->Begin()) return;
  attribute_scan::ScanFolder(*session, folderFd, identity, stamp, path);
  if (session->Commit() == B_OK) remember();
}

status_t Select(const std::string& tail, const std::vector<QueryParameter>& parameters,
                std::vector<QueryHit>* hits) {
  hits->clear();
  std::string root = PathMapping::Root();
  Drain();
  // A query makes the index when there is none: its first opening reads
  // what the trees hold.
  Session session(root, true);
  if (session.Status() != B_OK) return session.Status();
  StartIfNeeded(session);
  CollectOrphans(session);
  return session.Select(tail, parameters, hits);
}

status_t SettleForReading(const std::string& root) {
  Drain();
  Session session(root, false);
  if (session.Status() != B_OK) return session.Status();
  StartIfNeeded(session);
  CollectOrphans(session);
  return B_OK;
}

status_t KeyKinds(const std::string& name, bool* hasNumbers, bool* hasTexts) {
  std::string root = PathMapping::Root();
  Drain();
  Session session(root, true);
  if (session.Status() != B_OK) return session.Status();
  StartIfNeeded(session);
  CollectOrphans(session);
  return session.KeyKinds(name, hasNumbers, hasTexts);
}

void BeginBatch() {
  StoreState& state = State();
  if (InBatch(state)) {
    state.batchDepth++;
    return;
  }
  state.writeLock.lock();
  state.batchOwner.store(std::this_thread::get_id());
  state.batchDepth = 1;
}

status_t EndBatch() {
  StoreState& state = State();
  if (!InBatch(state)) return B_BAD_VALUE;
  if (--state.batchDepth > 0) return B_OK;
  state.batchOwner.store(std::thread::id());
  state.writeLock.unlock();
  // The batch's changes go to the thread now (see Queue). A thread that
  // is not asleep needs no word, nor the lock taken for one: they were
  // queued before, and it looks at the queue under the lock before it
  // sleeps.
  if (!state.idle.load()) return B_OK;
  std::lock_guard<std::mutex> hold(state.queueLock);
  if (state.idle && !state.queue.empty()) state.wake.notify_one();
  return B_OK;
}

void Settle() {
  StoreState& state = State();
  Drain();
  std::string root;
  {
    std::lock_guard<std::mutex> hold(state.queueLock);
    root = state.journalRoot;
    if (state.queue.empty()) CloseJournal(state);
  }
  if (!root.empty()) {
    Session session(root, false);
    CollectOrphans(session);
  }
}

void RestartForTesting() {
  Settle();
  StoreState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.metLock);
    state.met.clear();
  }
  {
    Session session(PathMapping::Root(), false);
    state.orphans.Forget();
    attribute_index::CloseForTesting();
  }
  attribute_scan::ForgetWarnings();
}

std::string DatabasePath() { return attribute_index::DatabaseFileFor(PathMapping::Root()); }

std::string IntegrityCheck() {
  std::string root = PathMapping::Root();
  Drain();
  Session session(root, true);
  if (session.Status() != B_OK) return "cannot open";
  return session.IntegrityCheck();
}

void SetMoveHookForTesting(void (*hook)(size_t moved)) { attribute_scan::SetMoveHook(hook); }

}  // namespace attribute_store
}  // namespace storage_detail
