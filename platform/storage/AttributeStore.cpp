// The attribute store over SQLite. Every statement binds its values; no
// name, value or path ever becomes part of SQL text.
#include "private/AttributeStore.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "PathMapping.h"
#include "StorageDefs.h"
#include "TypeConstants.h"
#include "private/Checkpointer.h"
#include "private/LogWriteVfs.h"
#include "private/StoragePrivate.h"

namespace storage_detail {

const char kStoreFolderName[] = ".attributes";

namespace {

// The schema's version, kept in the database's user_version. Version 0 keyed
// node rows by path (a path was unique, an identity was not); version 2 keys
// them by identity and keeps the path beside it.
constexpr int kSchemaVersion = 2;

// The columns of the node table, for its creation and for the upgrade that
// rebuilds it.
#define NODE_COLUMNS                   \
  "(  id INTEGER PRIMARY KEY,"         \
  "  device INTEGER NOT NULL,"         \
  "  inode INTEGER NOT NULL,"          \
  "  birth INTEGER NOT NULL,"          \
  "  path BLOB NOT NULL,"              \
  "  UNIQUE(device, inode));"

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS nodes" NODE_COLUMNS
    "CREATE INDEX IF NOT EXISTS nodes_by_path ON nodes(path);"
    "CREATE TABLE IF NOT EXISTS attrs("
    "  id INTEGER PRIMARY KEY,"
    "  node INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value BLOB NOT NULL,"
    "  key,"
    "  UNIQUE(node, name));"
    "CREATE INDEX IF NOT EXISTS attrs_by_value ON attrs(name, key, node);";

// The two copies of the WAL index header at the start of the database's
// shared memory, which a writer updates at every commit.
constexpr size_t kIndexHeaderSize = 96;
// Kept for a while; the cache starts over beyond it. Bigger values are
// read from the database each time.
constexpr size_t kMaxCachedValues = 8192;
constexpr size_t kMaxCachedValueSize = 64 * 1024;

// What a read of one attribute of one node found: no row of the node, or
// the row's birth time and (when `found`) the value.
struct CachedValue {
  bool row = false;
  int64 birth = 0;
  bool found = false;
  type_code type = 0;
  std::string data;
};

struct StoreState {
  std::mutex lock;
  sqlite3* db = nullptr;
  std::string root;
  // Set in the child of a fork(): the connection is the parent's.
  std::atomic<bool> inherited{false};
  // Prepared statements by the address of their SQL text, which is always a
  // literal: one hash of a pointer finds them.
  std::unordered_map<const char*, sqlite3_stmt*> statements;
  // A batch: its thread holds `lock` from its start to its end, and its
  // calls run as savepoints of one transaction, begun by the first of them.
  std::atomic<std::thread::id> batchOwner{std::thread::id()};
  int batchDepth = 0;
  bool batchBegun = false;
  // The row (and its node) whose path the batch has checked already: a
  // batch writes a node's attributes one after the other, and its thread
  // holds the store meanwhile, so the first of them checks the row's path
  // for the rest (a row is found by its node, so the row names the node).
  // 0 when none.
  int64 batchCheckedRow = 0;
  // Values read lately, by node (device and inode) and name, kept while no
  // process has committed to the database since they were read: the header
  // of the WAL index in shared memory, which every commit changes, is still
  // the one copied before they were read. A read answered from here takes
  // no read transaction, whose locks cost system calls.
  std::unordered_map<std::string, CachedValue> values;
  unsigned char valuesHeader[kIndexHeaderSize];
  bool valuesValid = false;
};

StoreState& State() {
  static StoreState state;
  // A child of fork() learns it here rather than asking for its pid at every
  // call.
  static const bool watching = pthread_atfork(nullptr, nullptr, [] {
    State().inherited.store(true, std::memory_order_relaxed);
  }) == 0;
  (void)watching;
  return state;
}

bool InBatch(const StoreState& state) {
  return state.batchOwner.load() == std::this_thread::get_id();
}

// The store's lock for one call; the thread of a batch holds it already. The
// name space is made ready before the lock is taken: its first use may move
// an earlier layout's files, and that move writes through the store. The
// root it answers is the one the call opens the store of.
class StoreLock {
public:
  explicit StoreLock(StoreState& state) : fState(state), fTaken(!InBatch(state)) {
    if (fTaken) {
      fRoot = PathMapping::Root();
      fState.lock.lock();
    }
  }
  ~StoreLock() {
    if (fTaken) fState.lock.unlock();
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // The root the name space had when the lock was taken (asked for now
  // inside a batch, whose thread reached the name space before).
  std::string Root() const { return fTaken ? fRoot : PathMapping::Root(); }

private:
  StoreState& fState;
  bool fTaken;
  std::string fRoot;
};

// A statement from the connection's cache, reset and cleared on release.
// `sql` is a literal: the cache knows it by its address.
class Statement {
public:
  Statement(StoreState& state, const char* sql) : fStatement(nullptr) {
    auto found = state.statements.find(sql);
    if (found != state.statements.end()) {
      fStatement = found->second;
    } else if (sqlite3_prepare_v2(state.db, sql, -1, &fStatement, nullptr) == SQLITE_OK) {
      state.statements[sql] = fStatement;
    } else {
      fStatement = nullptr;
    }
  }
  ~Statement() {
    if (fStatement != nullptr) {
      sqlite3_reset(fStatement);
      sqlite3_clear_bindings(fStatement);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return fStatement != nullptr; }
  void Bind(int index, int64 value) { sqlite3_bind_int64(fStatement, index, value); }
  void BindBlob(int index, const std::string& bytes) {
    sqlite3_bind_blob(fStatement, index, bytes.empty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void BindBlob(int index, const void* data, size_t length) {
    sqlite3_bind_blob(fStatement, index, length == 0 ? "" : data, static_cast<int>(length),
                      SQLITE_TRANSIENT);
  }
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(fStatement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return sqlite3_step(fStatement); }
  int64 Integer(int column) { return sqlite3_column_int64(fStatement, column); }
  std::string Blob(int column) {
    const void* data = sqlite3_column_blob(fStatement, column);
    int size = sqlite3_column_bytes(fStatement, column);
    if (data == nullptr || size <= 0) return std::string();
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
  }
  sqlite3_stmt* Raw() { return fStatement; }

private:
  sqlite3_stmt* fStatement;
};

void ForgetValues(StoreState& state) {
  state.values.clear();
  state.valuesValid = false;
}

void CloseDatabase(StoreState& state) {
  ForgetValues(state);
  for (auto& entry : state.statements) sqlite3_finalize(entry.second);
  state.statements.clear();
  if (state.db != nullptr) sqlite3_close_v2(state.db);
  state.db = nullptr;
}

bool Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string DatabaseFileFor(const std::string& root) {
  return (root == "/" ? std::string() : root) + "/" + kStoreFolderName + "/volume.db";
}

int UserVersion(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    version = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  return version;
}

bool HasNodesTable(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'nodes'",
                         -1, &statement, nullptr) == SQLITE_OK)
    found = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

// Turns a database whose node rows were keyed by path into one keyed by
// identity, inside the caller's transaction. Where hard links or a node
// replaced behind the layer's back left several rows of one identity, the
// row whose path still holds the node is kept (else the newest), and it
// takes over the others' attributes of names it lacks.
bool UpgradeFromPathKeys(sqlite3* db) {
  struct Row {
    int64 id;
    std::string path;
    NodeIdentity identity;
  };
  std::map<std::pair<int64, int64>, std::vector<Row>> groups;
  {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, path, device, inode, birth FROM nodes WHERE (device, inode) "
                           "IN (SELECT device, inode FROM nodes GROUP BY device, inode "
                           "HAVING COUNT(*) > 1) ORDER BY id DESC",
                           -1, &select, nullptr) != SQLITE_OK) {
      sqlite3_finalize(select);
      return false;
    }
    while (sqlite3_step(select) == SQLITE_ROW) {
      Row row;
      row.id = sqlite3_column_int64(select, 0);
      const void* bytes = sqlite3_column_blob(select, 1);
      int size = sqlite3_column_bytes(select, 1);
      if (bytes != nullptr && size > 0) row.path.assign(static_cast<const char*>(bytes), size);
      row.identity = {sqlite3_column_int64(select, 2), sqlite3_column_int64(select, 3),
                      sqlite3_column_int64(select, 4)};
      groups[{row.identity.device, row.identity.inode}].push_back(row);
    }
    sqlite3_finalize(select);
  }
  for (const auto& group : groups) {
    const std::vector<Row>& rows = group.second;
    size_t keep = 0;
    for (size_t i = 0; i < rows.size(); i++) {
      NodeIdentity current;
      if (IdentityOfPath(rows[i].path, &current) == B_OK && current.Matches(rows[i].identity)) {
        keep = i;
        break;
      }
    }
    for (size_t i = 0; i < rows.size(); i++) {
      if (i == keep) continue;
      std::string keeper = std::to_string(rows[keep].id);
      std::string other = std::to_string(rows[i].id);
      // Ids are numbers the database made; no outside text reaches this SQL.
      std::string sql = "UPDATE OR IGNORE attrs SET node = " + keeper + " WHERE node = " + other +
                        "; DELETE FROM attrs WHERE node = " + other +
                        "; DELETE FROM nodes WHERE id = " + other + ";";
      if (!Execute(db, sql.c_str())) return false;
    }
  }
  return Execute(db,
                 "CREATE TABLE nodes_by_identity" NODE_COLUMNS
                 "INSERT INTO nodes_by_identity(id, device, inode, birth, path) "
                 "  SELECT id, device, inode, birth, path FROM nodes;"
                 "DROP TABLE nodes;"
                 "ALTER TABLE nodes_by_identity RENAME TO nodes;");
}

// Makes the schema, or brings an older one up to date, in one transaction.
bool PrepareSchema(sqlite3* db) {
  int version = UserVersion(db);
  if (version == kSchemaVersion) return Execute(db, kSchema);
  if (version < 0 || version > kSchemaVersion || !Execute(db, "BEGIN IMMEDIATE")) return false;
  bool ok = true;
  if (UserVersion(db) < kSchemaVersion && HasNodesTable(db)) ok = UpgradeFromPathKeys(db);
  std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  ok = ok && Execute(db, kSchema) && Execute(db, mark.c_str());
  if (ok && Execute(db, "COMMIT")) return true;
  Execute(db, "ROLLBACK");
  return false;
}

// Opens the database of `root`, the current one; called with the state
// locked. A connection inherited across fork() is abandoned, not closed:
// SQLite's locks belong to the parent.
// Without `create`, a volume that has no database yet gives B_ENTRY_NOT_FOUND
// (so that moving files around does not make one).
status_t OpenLocked(StoreState& state, const std::string& root, bool create = true) {
  if (state.inherited.load(std::memory_order_relaxed)) {
    state.inherited.store(false, std::memory_order_relaxed);
    state.statements.clear();
    state.db = nullptr;
    state.batchBegun = false;
    ForgetValues(state);
  }
  // A batch keeps what it wrote on the volume it wrote it to.
  if (state.batchBegun && state.db != nullptr && state.root != root) {
    if (!Execute(state.db, "COMMIT")) Execute(state.db, "ROLLBACK");
    state.batchBegun = false;
  }
  if (state.db != nullptr && state.root == root) return B_OK;
  CloseDatabase(state);
  state.batchCheckedRow = 0;

  struct stat st;
  if (!create && stat(DatabaseFileFor(root).c_str(), &st) != 0) return B_ENTRY_NOT_FOUND;
  std::string folder = (root == "/" ? std::string() : root) + "/" + kStoreFolderName;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return StatusForErrno(errno);
  sqlite3* db = nullptr;
  // The log's writes of a commit go to the disk in one call.
  int result = sqlite3_open_v2(DatabaseFileFor(root).c_str(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               LogWriteVfsName());
  if (result != SQLITE_OK) {
    if (db != nullptr) sqlite3_close_v2(db);
    return B_IO_ERROR;
  }
  // Writers of other processes (or a crashed one's recovery) may hold the
  // lock for a moment; waiting is better than failing the call.
  sqlite3_busy_timeout(db, 10000);
  // WAL commits are atomic against a killed process; NORMAL synchronisation
  // leaves the flushing to sync() and checkpoints.
  if (!Execute(db, "PRAGMA journal_mode=WAL;") || !Execute(db, "PRAGMA synchronous=NORMAL;") ||
      !PrepareSchema(db)) {
    sqlite3_close_v2(db);
    return B_IO_ERROR;
  }
  // A commit that fills the log leaves copying it back to another thread.
  CheckpointInBackground(db);
  state.db = db;
  state.root = root;
  return B_OK;
}

// Copies the header of the database's WAL index (from the shared memory
// the connection has mapped; no system call); false when there is none yet
// or a writer was halfway through it.
bool IndexHeader(StoreState& state, unsigned char* header) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(state.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2)
    return false;
  volatile void* region = nullptr;
  if (file->pMethods->xShmMap(file, 0, 32 * 1024, 0, &region) != SQLITE_OK || region == nullptr)
    return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  const volatile unsigned char* shared = static_cast<const volatile unsigned char*>(region);
  for (size_t i = 0; i < kIndexHeaderSize; i++) header[i] = shared[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  return memcmp(header, header + kIndexHeaderSize / 2, kIndexHeaderSize / 2) == 0;
}

std::string ValueKey(const NodeIdentity& node, const char* name) {
  std::string key(2 * sizeof(int64), '\0');
  memcpy(&key[0], &node.device, sizeof(int64));
  memcpy(&key[sizeof(int64)], &node.inode, sizeof(int64));
  key += name;
  return key;
}

// What a read that found `read` answers the node.
status_t Answer(const CachedValue& read, const NodeIdentity& node, AttributeValue* value) {
  // No row, or an earlier node's: none for this node.
  if (!read.row || !NodeIdentity{node.device, node.inode, read.birth}.Matches(node))
    return B_ENTRY_NOT_FOUND;
  if (!read.found) return B_ENTRY_NOT_FOUND;
  value->type = read.type;
  value->data = read.data;
  return B_OK;
}

// Runs a statement without parameters or rows (the transaction steps) from
// the connection's cache, so that it is parsed once.
bool Run(StoreState& state, const char* sql) {
  Statement statement(state, sql);
  return statement.Ok() && statement.Step() == SQLITE_DONE;
}

// Why the last statement failed, for the caller: a full disk is said as
// such, anything else is an input/output error.
status_t FailureOf(sqlite3* db) {
  return db != nullptr && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL ? B_DEVICE_FULL
                                                                                 : B_IO_ERROR;
}

// A transaction on the locked store; rolled back unless committed. Inside a
// batch it is a savepoint of the batch's transaction, so that each call
// still takes effect whole or not at all.
class Transaction {
public:
  Transaction(StoreState& state, bool write) : fState(state), fSavepoint(InBatch(state)) {
    if (!fSavepoint) {
      fOpen = Run(state, write ? "BEGIN IMMEDIATE" : "BEGIN");
      return;
    }
    if (!state.batchBegun) {
      if (!Run(state, "BEGIN IMMEDIATE")) {
        fOpen = false;
        return;
      }
      state.batchBegun = true;
    }
    fOpen = Run(state, "SAVEPOINT attribute_call");
  }
  ~Transaction() {
    if (fOpen) Abandon();
  }
  bool Ok() const { return fOpen; }
  status_t Commit() {
    if (!fOpen) return B_IO_ERROR;
    fOpen = false;
    if (Run(fState, fSavepoint ? "RELEASE attribute_call" : "COMMIT")) return B_OK;
    status_t failure = FailureOf(fState.db);
    Abandon();
    return failure;
  }

private:
  void Abandon() {
    if (fSavepoint) {
      // A path the call put right may be undone with it.
      fState.batchCheckedRow = 0;
      Run(fState, "ROLLBACK TO attribute_call");
      Run(fState, "RELEASE attribute_call");
    } else {
      Run(fState, "ROLLBACK");
    }
  }

  StoreState& fState;
  bool fSavepoint;
  bool fOpen;
};

NodeIdentity IdentityFromStatx(const struct statx& info) {
  NodeIdentity identity;
  identity.device = static_cast<int64>(makedev(info.stx_dev_major, info.stx_dev_minor));
  identity.inode = static_cast<int64>(info.stx_ino);
  if (info.stx_mask & STATX_BTIME)
    identity.birth = static_cast<int64>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
  return identity;
}

bool IsStringType(type_code type) {
  return type == B_STRING_TYPE || type == B_MIME_STRING_TYPE || type == B_ASCII_TYPE;
}

template <typename T>
T LoadAs(const std::string& data) {
  T value;
  memcpy(&value, data.data(), sizeof(T));
  return value;
}

// Binds the comparable form of a value, or null for types queries cannot
// compare.
void BindKey(Statement& statement, int index, type_code type, const std::string& data) {
  sqlite3_stmt* raw = statement.Raw();
  if (IsStringType(type)) {
    size_t end = data.find('\0');
    statement.BindText(index, end == std::string::npos ? data : data.substr(0, end));
    return;
  }
  size_t size = data.size();
  switch (type) {
    case B_INT8_TYPE:
    case B_CHAR_TYPE:
      if (size == 1) return statement.Bind(index, LoadAs<int8>(data));
      break;
    case B_UINT8_TYPE:
    case B_BOOL_TYPE:
      if (size == 1) return statement.Bind(index, LoadAs<uint8>(data));
      break;
    case B_INT16_TYPE:
      if (size == 2) return statement.Bind(index, LoadAs<int16>(data));
      break;
    case B_UINT16_TYPE:
      if (size == 2) return statement.Bind(index, LoadAs<uint16>(data));
      break;
    case B_INT32_TYPE:
      if (size == 4) return statement.Bind(index, LoadAs<int32>(data));
      break;
    case B_UINT32_TYPE:
      if (size == 4) return statement.Bind(index, LoadAs<uint32>(data));
      break;
    case B_TIME_TYPE:
    case B_INT64_TYPE:
    case B_OFF_T_TYPE:
    case B_SSIZE_T_TYPE:
      // Times were 32-bit on the original platform and are 64-bit here; both
      // sizes read as signed numbers.
      if (size == 4) return statement.Bind(index, LoadAs<int32>(data));
      if (size == 8) return statement.Bind(index, LoadAs<int64>(data));
      break;
    case B_UINT64_TYPE:
    case B_SIZE_T_TYPE: {
      if (size == 4) return statement.Bind(index, LoadAs<uint32>(data));
      if (size != 8) break;
      uint64 value = LoadAs<uint64>(data);
      if (value <= static_cast<uint64>(INT64_MAX))
        return statement.Bind(index, static_cast<int64>(value));
      sqlite3_bind_double(raw, index, static_cast<double>(value));
      return;
    }
    case B_FLOAT_TYPE:
      if (size == 4) {
        sqlite3_bind_double(raw, index, LoadAs<float>(data));
        return;
      }
      break;
    case B_DOUBLE_TYPE:
      if (size == 8) {
        sqlite3_bind_double(raw, index, LoadAs<double>(data));
        return;
      }
      break;
    default:
      break;
  }
  sqlite3_bind_null(raw, index);
}

void DeleteNodeRows(StoreState& state, int64 id) {
  Statement attrs(state, "DELETE FROM attrs WHERE node = ?1");
  attrs.Bind(1, id);
  attrs.Step();
  Statement node(state, "DELETE FROM nodes WHERE id = ?1");
  node.Bind(1, id);
  node.Step();
}

// Whether a row's path still names the node: then the row has the path
// queries need, and the node's own (which takes the kernel longer to tell)
// is not asked for. A node with several names keeps the one its row has.
bool StillAt(const std::string& rowPath, const NodeIdentity& node) {
  NodeIdentity there;
  return !rowPath.empty() && IdentityOfPath(rowPath, &there) == B_OK && there.Matches(node);
}

// Whether a row that had `rowPath` should take the node's current path.
bool Moved(const std::string& rowPath, const NodeIdentity& node, const NodePath& path) {
  return path.Wanted() && !StillAt(rowPath, node) && !path.Get().empty() && path.Get() != rowPath;
}

// The row of the node, inside a transaction; 0 when there is none. A row of
// the same device and inode but another birth time belongs to an earlier
// node whose inode this one took after it was removed behind the layer's
// back: it counts as none, and with `create` it is emptied and taken over.
// With `create` a missing row is made, and a row whose path no longer names
// the node takes `path` (where not empty), so that queries find the node
// where it is now. `rowPath`, where given, receives the path the row had.
int64 FindNode(StoreState& state, const NodeIdentity& node, bool create,
               const NodePath& path = NodePath(std::string()), std::string* rowPath = nullptr) {
  int64 id = 0;
  bool stale = false;
  std::string stored;
  {
    Statement find(state, "SELECT id, birth, path FROM nodes WHERE device = ?1 AND inode = ?2");
    find.Bind(1, node.device);
    find.Bind(2, node.inode);
    if (find.Step() == SQLITE_ROW) {
      id = find.Integer(0);
      NodeIdentity identity{node.device, node.inode, find.Integer(1)};
      stale = !identity.Matches(node);
      stored = find.Blob(2);
    }
  }
  if (rowPath != nullptr) *rowPath = stored;
  if (!create) return stale ? 0 : id;

  // Inside a batch, a row this batch has made or checked keeps its path.
  const bool batch = InBatch(state);
  auto checked = [&](int64 row) {
    if (batch) state.batchCheckedRow = row;
    return row;
  };
  if (id != 0 && stale) {
    Statement clear(state, "DELETE FROM attrs WHERE node = ?1");
    clear.Bind(1, id);
    if (clear.Step() != SQLITE_DONE) return 0;
    Statement update(state, "UPDATE nodes SET birth = ?1, path = ?2 WHERE id = ?3");
    update.Bind(1, node.birth);
    update.BindBlob(2, path.Get());
    update.Bind(3, id);
    return update.Step() == SQLITE_DONE ? checked(id) : 0;
  }
  if (id != 0) {
    if (batch && state.batchCheckedRow == id) return id;
    if (Moved(stored, node, path)) {
      Statement repath(state, "UPDATE nodes SET path = ?1 WHERE id = ?2");
      repath.BindBlob(1, path.Get());
      repath.Bind(2, id);
      if (repath.Step() != SQLITE_DONE) return 0;
    }
    return checked(id);
  }
  Statement insert(state, "INSERT INTO nodes(device, inode, birth, path) VALUES(?1, ?2, ?3, ?4)");
  insert.Bind(1, node.device);
  insert.Bind(2, node.inode);
  insert.Bind(3, node.birth);
  insert.BindBlob(4, path.Get());
  if (insert.Step() != SQLITE_DONE) return 0;
  return checked(sqlite3_last_insert_rowid(state.db));
}

// Runs `body` with the node's row id (0 when it has none) in a read
// transaction. A row whose path is not the node's current one (a rename
// behind the layer's back, or one interrupted before its rows followed)
// takes the current path afterwards, so that queries find the node again.
template <typename Body>
status_t WithNodeForReading(const NodeIdentity& node, const NodePath& path, Body body) {
  StoreState& state = State();
  StoreLock guard(state);
  status_t status = OpenLocked(state, guard.Root(), false);
  if (status == B_ENTRY_NOT_FOUND) return body(state, 0);
  if (status != B_OK) return status;
  int64 id = 0;
  std::string rowPath;
  {
    Transaction read(state, false);
    if (!read.Ok()) return B_IO_ERROR;
    id = FindNode(state, node, false, NodePath(std::string()), &rowPath);
    status = body(state, id);
    read.Commit();
  }
  if (id != 0 && Moved(rowPath, node, path)) {
    Transaction write(state, true);
    if (write.Ok() && FindNode(state, node, true, path) != 0) write.Commit();
  }
  return status;
}

// Rows whose paths are `path` or lie below it, as a byte range ('0' follows
// '/').
std::vector<std::pair<int64, std::string>> RowsAtOrBelow(StoreState& state,
                                                         const std::string& path) {
  std::vector<std::pair<int64, std::string>> rows;
  std::string low = path == "/" ? "/" : path + "/";
  std::string high = path == "/" ? "0" : path + "0";
  Statement select(state,
                   "SELECT id, path FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
  select.BindBlob(1, path);
  select.BindBlob(2, low);
  select.BindBlob(3, high);
  while (select.Step() == SQLITE_ROW) rows.emplace_back(select.Integer(0), select.Blob(1));
  return rows;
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
  if (name == nullptr || name[0] == '\0') return B_BAD_VALUE;
  if (strlen(name) > B_ATTR_NAME_LENGTH) return B_NAME_TOO_LONG;
  return B_OK;
}

status_t Read(const NodeIdentity& node, const NodePath& path, const char* name,
              AttributeValue* value) {
  status_t status = CheckName(name);
  if (status != B_OK) return status;
  StoreState& state = State();
  StoreLock guard(state);
  status = OpenLocked(state, guard.Root(), false);
  if (status == B_ENTRY_NOT_FOUND) return B_ENTRY_NOT_FOUND;
  if (status != B_OK) return status;

  // A batch's own writes are not committed yet: its reads go to the
  // database. Others answer from the values read lately while no commit
  // has happened since, unless the row's path is to be checked.
  std::string key;
  bool caching = !InBatch(state);
  if (caching) {
    unsigned char header[kIndexHeaderSize];
    caching = IndexHeader(state, header);
    key = ValueKey(node, name);
    if (caching && state.valuesValid &&
        memcmp(header, state.valuesHeader, kIndexHeaderSize) == 0) {
      auto found = state.values.find(key);
      if (found != state.values.end() && !path.Wanted())
        return Answer(found->second, node, value);
    } else if (caching) {
      ForgetValues(state);
      memcpy(state.valuesHeader, header, kIndexHeaderSize);
      state.valuesValid = true;
    } else {
      ForgetValues(state);
    }
  }

  // The node's row and the value in one statement, which reads one snapshot
  // of the database on its own: no transaction of its own is needed. The
  // snapshot is no older than the header copied above.
  CachedValue read;
  std::string rowPath;
  {
    Statement select(state,
                     "SELECT n.birth, n.path, a.type, a.value FROM nodes n "
                     "LEFT JOIN attrs a ON a.node = n.id AND a.name = ?3 "
                     "WHERE n.device = ?1 AND n.inode = ?2");
    if (!select.Ok()) return B_IO_ERROR;
    select.Bind(1, node.device);
    select.Bind(2, node.inode);
    select.BindBlob(3, name, strlen(name));
    int result = select.Step();
    if (result != SQLITE_ROW && result != SQLITE_DONE) return B_IO_ERROR;
    if (result == SQLITE_ROW) {
      read.row = true;
      read.birth = select.Integer(0);
      rowPath = select.Blob(1);
      if (sqlite3_column_type(select.Raw(), 2) != SQLITE_NULL) {
        read.found = true;
        read.type = static_cast<type_code>(select.Integer(2));
        read.data = select.Blob(3);
      }
    }
  }
  status = Answer(read, node, value);
  // A row of this node whose path no longer names it takes its current
  // one, as in WithNodeForReading (once the read has ended). That commit
  // changes the header, which leaves the values read so far behind.
  if (read.row && NodeIdentity{node.device, node.inode, read.birth}.Matches(node) &&
      Moved(rowPath, node, path)) {
    Transaction write(state, true);
    if (write.Ok() && FindNode(state, node, true, path) != 0) write.Commit();
  }
  if (caching && state.valuesValid && read.data.size() <= kMaxCachedValueSize) {
    if (state.values.size() >= kMaxCachedValues) state.values.clear();
    state.values[key] = std::move(read);
  }
  return status;
}

status_t ListNames(const NodeIdentity& node, const NodePath& path,
                   std::vector<std::string>* names) {
  names->clear();
  return WithNodeForReading(node, path, [&](StoreState& state, int64 id) -> status_t {
    if (id == 0) return B_OK;
    Statement select(state, "SELECT name FROM attrs WHERE node = ?1 ORDER BY name");
    select.Bind(1, id);
    int result;
    while ((result = select.Step()) == SQLITE_ROW) names->push_back(select.Blob(0));
    return result == SQLITE_DONE ? B_OK : B_IO_ERROR;
  });
}

status_t ReadAll(const NodeIdentity& node, const NodePath& path,
                 std::vector<std::pair<std::string, AttributeValue>>* values) {
  values->clear();
  return WithNodeForReading(node, path, [&](StoreState& state, int64 id) -> status_t {
    if (id == 0) return B_OK;
    Statement select(state, "SELECT name, type, value FROM attrs WHERE node = ?1 ORDER BY name");
    select.Bind(1, id);
    int result;
    while ((result = select.Step()) == SQLITE_ROW) {
      AttributeValue value;
      value.type = static_cast<type_code>(select.Integer(1));
      value.data = select.Blob(2);
      values->emplace_back(select.Blob(0), std::move(value));
    }
    return result == SQLITE_DONE ? B_OK : B_IO_ERROR;
  });
}

status_t Write(const NodeIdentity& node, const NodePath& path, const char* name,
               type_code type, off_t offset, const void* data, size_t length) {
  status_t status = CheckName(name);
  if (status != B_OK) return status;
  if (data == nullptr && length > 0) return B_BAD_VALUE;
  if (offset < 0 || length > kMaxAttributeSize ||
      static_cast<uint64>(offset) > kMaxAttributeSize - length)
    return B_BAD_VALUE;

  StoreState& state = State();
  StoreLock guard(state);
  status = OpenLocked(state, guard.Root());
  if (status != B_OK) return status;
  Transaction write(state, true);
  if (!write.Ok()) return B_IO_ERROR;
  int64 id = FindNode(state, node, true, path);
  if (id == 0) return B_IO_ERROR;

  std::string value;
  if (offset > 0) {
    Statement select(state, "SELECT value FROM attrs WHERE node = ?1 AND name = ?2");
    select.Bind(1, id);
    select.BindBlob(2, name, strlen(name));
    if (select.Step() == SQLITE_ROW) value = select.Blob(0);
    size_t end = static_cast<size_t>(offset) + length;
    if (value.size() < end) value.resize(end, '\0');
    if (length > 0) value.replace(static_cast<size_t>(offset), length, static_cast<const char*>(data), length);
  } else if (length > 0) {
    value.assign(static_cast<const char*>(data), length);
  }

  Statement upsert(state,
                   "INSERT INTO attrs(node, name, type, value, key) VALUES(?1, ?2, ?3, ?4, ?5) "
                   "ON CONFLICT(node, name) DO UPDATE SET type = excluded.type, "
                   "value = excluded.value, key = excluded.key");
  upsert.Bind(1, id);
  upsert.BindBlob(2, name, strlen(name));
  upsert.Bind(3, static_cast<int64>(type));
  upsert.BindBlob(4, value);
  BindKey(upsert, 5, type, value);
  if (upsert.Step() != SQLITE_DONE) return FailureOf(state.db);
  return write.Commit();
}

status_t Remove(const NodeIdentity& node, const char* name) {
  status_t status = CheckName(name);
  if (status != B_OK) return status;
  StoreState& state = State();
  StoreLock guard(state);
  status = OpenLocked(state, guard.Root(), false);
  if (status != B_OK) return status;
  Transaction write(state, true);
  if (!write.Ok()) return B_IO_ERROR;
  int64 id = FindNode(state, node, false);
  if (id == 0) return B_ENTRY_NOT_FOUND;
  {
    Statement remove(state, "DELETE FROM attrs WHERE node = ?1 AND name = ?2");
    remove.Bind(1, id);
    remove.BindBlob(2, name, strlen(name));
    if (remove.Step() != SQLITE_DONE) return B_IO_ERROR;
  }
  if (sqlite3_changes(state.db) == 0) return B_ENTRY_NOT_FOUND;
  // A node without attributes keeps no row.
  Statement prune(state,
                  "DELETE FROM nodes WHERE id = ?1 AND NOT EXISTS "
                  "(SELECT 1 FROM attrs WHERE node = ?1)");
  prune.Bind(1, id);
  if (prune.Step() != SQLITE_DONE) return B_IO_ERROR;
  return write.Commit();
}

void EntryMoved(const std::string& from, const std::string& to, const NodeIdentity& node,
                const NodeIdentity& replaced) {
  StoreState& state = State();
  StoreLock guard(state);
  if (OpenLocked(state, guard.Root(), false) != B_OK) return;
  Transaction write(state, true);
  if (!write.Ok()) return;
  // The node the rename replaced is gone with its last name.
  if (replaced.inode >= 0 && !(replaced.device == node.device && replaced.inode == node.inode)) {
    int64 gone = FindNode(state, replaced, false);
    if (gone != 0) DeleteNodeRows(state, gone);
  }
  // The rows at or below the old path follow it (a folder's entries keep
  // their place inside it); the moved node's own row follows whatever path
  // it had.
  for (const auto& row : RowsAtOrBelow(state, from)) {
    Statement repath(state, "UPDATE nodes SET path = ?1 WHERE id = ?2");
    repath.BindBlob(1, to + row.second.substr(from.size()));
    repath.Bind(2, row.first);
    if (repath.Step() != SQLITE_DONE) return;
  }
  if (node.inode >= 0) {
    Statement repath(state, "UPDATE nodes SET path = ?1 WHERE device = ?2 AND inode = ?3");
    repath.BindBlob(1, to);
    repath.Bind(2, node.device);
    repath.Bind(3, node.inode);
    if (repath.Step() != SQLITE_DONE) return;
  }
  write.Commit();
}

void NodeRemoved(const NodeIdentity& node) {
  StoreState& state = State();
  StoreLock guard(state);
  if (OpenLocked(state, guard.Root(), false) != B_OK) return;
  Transaction write(state, true);
  if (!write.Ok()) return;
  int64 id = FindNode(state, node, false);
  if (id != 0) DeleteNodeRows(state, id);
  write.Commit();
}

void NodeReplaced(const NodeIdentity& from, const NodeIdentity& to) {
  StoreState& state = State();
  StoreLock guard(state);
  if (OpenLocked(state, guard.Root(), false) != B_OK) return;
  Transaction write(state, true);
  if (!write.Ok()) return;
  int64 id = FindNode(state, from, false);
  if (id == 0) return;
  int64 taken = FindNode(state, to, false);
  if (taken != 0 && taken != id) DeleteNodeRows(state, taken);
  Statement rekey(state, "UPDATE nodes SET device = ?1, inode = ?2, birth = ?3 WHERE id = ?4");
  rekey.Bind(1, to.device);
  rekey.Bind(2, to.inode);
  rekey.Bind(3, to.birth);
  rekey.Bind(4, id);
  if (rekey.Step() != SQLITE_DONE) return;
  write.Commit();
}

status_t Select(const std::string& tail, const std::vector<QueryParameter>& parameters,
                std::vector<QueryHit>* hits) {
  hits->clear();
  StoreState& state = State();
  StoreLock guard(state);
  status_t status = OpenLocked(state, guard.Root(), false);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status != B_OK) return status;
  std::string sql = "SELECT n.path, n.device, n.inode, n.birth FROM " + tail;
  sqlite3_stmt* statement = nullptr;
  // A statement SQLite cannot take (too deep for its parser) is a predicate
  // the store cannot answer.
  if (sqlite3_prepare_v2(state.db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return B_BAD_VALUE;
  }
  int index = 1;
  for (const QueryParameter& parameter : parameters) {
    switch (parameter.kind) {
      case QueryParameter::Kind::Integer:
        sqlite3_bind_int64(statement, index, parameter.integer);
        break;
      case QueryParameter::Kind::Real:
        sqlite3_bind_double(statement, index, parameter.real);
        break;
      case QueryParameter::Kind::Text:
        sqlite3_bind_text(statement, index, parameter.text.data(),
                          static_cast<int>(parameter.text.size()), SQLITE_TRANSIENT);
        break;
      case QueryParameter::Kind::Blob:
        sqlite3_bind_blob(statement, index, parameter.text.empty() ? "" : parameter.text.data(),
                          static_cast<int>(parameter.text.size()), SQLITE_TRANSIENT);
        break;
    }
    index++;
  }
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    QueryHit hit;
    const void* path = sqlite3_column_blob(statement, 0);
    int size = sqlite3_column_bytes(statement, 0);
    if (path != nullptr && size > 0)
      hit.path.assign(static_cast<const char*>(path), static_cast<size_t>(size));
    hit.identity.device = sqlite3_column_int64(statement, 1);
    hit.identity.inode = sqlite3_column_int64(statement, 2);
    hit.identity.birth = sqlite3_column_int64(statement, 3);
    hits->push_back(std::move(hit));
  }
  sqlite3_finalize(statement);
  return result == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

status_t KeyKinds(const std::string& name, bool* hasNumbers, bool* hasTexts) {
  StoreState& state = State();
  StoreLock guard(state);
  *hasNumbers = *hasTexts = false;
  status_t status = OpenLocked(state, guard.Root(), false);
  if (status == B_ENTRY_NOT_FOUND) return B_OK;
  if (status != B_OK) return status;
  // Numbers sort before texts, and the empty text is the smallest text.
  Statement numbers(state, "SELECT EXISTS(SELECT 1 FROM attrs WHERE name = ?1 AND key < '')");
  numbers.BindBlob(1, name);
  *hasNumbers = numbers.Step() == SQLITE_ROW && numbers.Integer(0) != 0;
  Statement texts(state, "SELECT EXISTS(SELECT 1 FROM attrs WHERE name = ?1 AND key >= '')");
  texts.BindBlob(1, name);
  *hasTexts = texts.Step() == SQLITE_ROW && texts.Integer(0) != 0;
  return B_OK;
}

void BeginBatch() {
  StoreState& state = State();
  if (InBatch(state)) {
    state.batchDepth++;
    return;
  }
  state.lock.lock();
  state.batchOwner.store(std::this_thread::get_id());
  state.batchDepth = 1;
  state.batchBegun = false;
  state.batchCheckedRow = 0;
}

status_t EndBatch() {
  StoreState& state = State();
  if (!InBatch(state)) return B_BAD_VALUE;
  if (--state.batchDepth > 0) return B_OK;
  status_t status = B_OK;
  if (state.batchBegun && state.db != nullptr && !Execute(state.db, "COMMIT")) {
    status = FailureOf(state.db);
    Execute(state.db, "ROLLBACK");
  }
  state.batchBegun = false;
  state.batchCheckedRow = 0;
  state.batchOwner.store(std::thread::id());
  state.lock.unlock();
  return status;
}

std::string DatabasePath() { return DatabaseFileFor(PathMapping::Root()); }

std::string IntegrityCheck() {
  StoreState& state = State();
  StoreLock guard(state);
  if (OpenLocked(state, guard.Root()) != B_OK) return "cannot open";
  Statement check(state, "PRAGMA integrity_check");
  if (!check.Ok() || check.Step() != SQLITE_ROW) return "cannot check";
  const unsigned char* text = sqlite3_column_text(check.Raw(), 0);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace attribute_store
}  // namespace storage_detail
