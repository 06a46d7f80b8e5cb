// The attribute index over SQLite. Every statement binds its values; no
// name, value or path ever becomes part of SQL text.
#include "private/AttributeIndex.h"

#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "StorageDefs.h"
#include "TypeConstants.h"
#include "private/Checkpointer.h"
#include "private/ForkChild.h"
#include "private/LogWriteVfs.h"
#include "private/StoragePrivate.h"
#include "private/WholeValues.h"

namespace storage_detail {
namespace attribute_index {

namespace {

// The schema's version, kept in the database's user_version. Version 0 keyed
// node rows by path; version 2 keyed them by identity and held every value;
// version 3 holds the values of index-only attributes alone (the others
// live on their nodes), and knows the folders it has checked.
constexpr int kSchemaVersion = 3;

// The columns of the node table as version 2 made it, for the upgrade that
// rebuilds it from version 0.
#define NODE_COLUMNS_2                 \
  "(  id INTEGER PRIMARY KEY,"         \
  "  device INTEGER NOT NULL,"         \
  "  inode INTEGER NOT NULL,"          \
  "  birth INTEGER NOT NULL,"          \
  "  path BLOB NOT NULL,"              \
  "  UNIQUE(device, inode));"

// `changed`: the node's change time when the index last read its
// attributes (0 when unknown); `folder`: the folder row it was found in (0
// when none); `indexonly`: how many of its attributes only the index holds.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS nodes("
    "  id INTEGER PRIMARY KEY,"
    "  device INTEGER NOT NULL,"
    "  inode INTEGER NOT NULL,"
    "  birth INTEGER NOT NULL,"
    "  path BLOB NOT NULL,"
    "  changed INTEGER NOT NULL DEFAULT 0,"
    "  folder INTEGER NOT NULL DEFAULT 0,"
    "  indexonly INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(device, inode));"
    "CREATE INDEX IF NOT EXISTS nodes_by_path ON nodes(path);"
    "CREATE INDEX IF NOT EXISTS nodes_by_folder ON nodes(folder);"
    "CREATE INDEX IF NOT EXISTS nodes_with_index_only ON nodes(id) WHERE indexonly > 0;"
    // `value` is the value itself when `indexonly`; otherwise empty, or the
    // mark that the key holds the whole value (see WholeValues.h).
    "CREATE TABLE IF NOT EXISTS attrs("
    "  id INTEGER PRIMARY KEY,"
    "  node INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value BLOB NOT NULL,"
    "  key,"
    "  indexonly INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(node, name));"
    "CREATE INDEX IF NOT EXISTS attrs_by_value ON attrs(name, key, node);"
    "CREATE TABLE IF NOT EXISTS folders("
    "  id INTEGER PRIMARY KEY,"
    "  device INTEGER NOT NULL,"
    "  inode INTEGER NOT NULL,"
    "  birth INTEGER NOT NULL,"
    "  path BLOB NOT NULL,"
    "  changed INTEGER NOT NULL DEFAULT 0,"
    "  modified INTEGER NOT NULL DEFAULT 0,"
    "  settled INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(device, inode));"
    "CREATE TABLE IF NOT EXISTS flags(name TEXT PRIMARY KEY, value INTEGER NOT NULL);";

// Version 2 to 3, before the schema's new tables and indexes are made:
// every value the database holds stays the index's own until the store's
// move has written it to its node. Then the move is marked as pending.
const char kUpgradeFrom2[] =
    "ALTER TABLE nodes ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE nodes ADD COLUMN folder INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE nodes ADD COLUMN indexonly INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE attrs ADD COLUMN indexonly INTEGER NOT NULL DEFAULT 0;"
    "UPDATE attrs SET indexonly = 1;"
    "UPDATE nodes SET indexonly = (SELECT COUNT(*) FROM attrs WHERE attrs.node = nodes.id);";
const char kMovePending[] = "INSERT OR REPLACE INTO flags(name, value) VALUES('moving', 1);";

// The two copies of the WAL index header at the start of the database's
// shared memory, which a writer updates at every commit.
constexpr size_t kIndexHeaderSize = 96;
// Kept for a while; the cache starts over beyond it. Bigger values are
// read from the database each time.
constexpr size_t kMaxCachedValues = 8192;
constexpr size_t kMaxCachedValueSize = 64 * 1024;

// What a read of one index-only attribute found: no row of the node, or the
// row's birth time and (when `found`) the value.
struct CachedValue {
  bool row = false;
  int64 birth = 0;
  bool found = false;
  type_code type = 0;
  std::string data;
};

struct IdentityHash {
  size_t operator()(const std::pair<int64, int64>& key) const {
    return std::hash<int64>()(key.second) ^ (std::hash<int64>()(key.first) << 1);
  }
};

struct IndexState {
  // Held by sessions; the thread of a session may open others inside it.
  std::recursive_mutex lock;
  sqlite3* db = nullptr;
  std::string root;
  // Set in the child of a fork(): the connection is the parent's.
  std::atomic<bool> inherited{false};
  // Prepared statements by the address of their SQL text, which is always a
  // literal: one hash of a pointer finds them.
  std::unordered_map<const char*, sqlite3_stmt*> statements;
  // The depth of the sessions' nested write transactions, and whether an
  // inner one was rolled back (the outer one then rolls back too).
  int transactionDepth = 0;
  bool doomed = false;
  // Whether the store's opening work has still to run on the open index.
  bool startNeeded = false;
  // Index-only values read lately, by node (device and inode) and name,
  // kept while no process has committed to the database since they were
  // read (the WAL index header is unchanged).
  std::unordered_map<std::string, CachedValue> values;
  unsigned char valuesHeader[kIndexHeaderSize];
  bool valuesValid = false;

  // The database's shared memory, mapped while the connection is open.
  const volatile unsigned char* shared = nullptr;

  // The nodes with index-only attributes, as the index of `onlyRoot` listed
  // them under `onlyHeader`, through a connection of their own (asked while
  // the index thread holds the main one); all guarded by `onlyLock`.
  std::mutex onlyLock;
  sqlite3* onlyDb = nullptr;
  // The list's query, prepared once: it runs again after each commit.
  sqlite3_stmt* onlySelect = nullptr;
  const volatile unsigned char* onlyShared = nullptr;
  std::atomic<bool> onlyInherited{false};
  std::string onlyRoot;
  bool onlyLoaded = false;
  bool onlyNoDatabase = false;
  unsigned char onlyHeader[kIndexHeaderSize];
  std::unordered_set<std::pair<int64, int64>, IdentityHash> onlyNodes;

  // The write transaction under way on the main connection: the shared
  // header and the connection's data version as it began (no other
  // connection can commit until it ends), and whether it may have given a
  // node index-only attributes it had none of. A commit that gave none, with
  // no other connection's commit between, leaves the list of such nodes as
  // it was, so the list's header is moved on to the commit's instead of the
  // list being read again at the next write.
  unsigned char beganHeader[kIndexHeaderSize];
  int64 beganVersion = 0;
  bool beganKnown = false;
  bool onlyMayGrow = false;
  // Set (under `onlyLock`) while such a commit is under way: a writer that
  // meets the commit's header before the list's header is moved on still
  // answers from the list, when that was read under the header the
  // transaction began with, instead of reading it again (which would also
  // wait on the shared memory's locks the commit holds).
  bool carrying = false;
};

IndexState& State() {
  static IndexState* state = [] {
    // The file layer's and the checkpoint thread's fork handlers are
    // installed first, so that a fork waits for a session to end before they
    // take their own locks, which a session's commit may need.
    LogWriteVfsName();
    SetUpCheckpointer();
    IndexState* made = new IndexState;  // outlives threads still working at exit
    // A fork waits until no session runs and the list of index-only nodes
    // is not being read: a thread inside SQLite holds its global locks (and
    // the allocator's, where it allocates), which the child would find held
    // for good.
    pthread_atfork(
        [] {
          State().lock.lock();
          State().onlyLock.lock();
        },
        [] {
          State().onlyLock.unlock();
          State().lock.unlock();
        },
        [] {
                     // The lock taken before the fork belongs to the
                     // parent's thread (a recursive lock knows its owner by
                     // thread id), and one another thread held would stay
                     // held: both are made anew.
                     IndexState& s = State();
                     platform_detail::RemakeInChild(s.lock);
                     platform_detail::RemakeInChild(s.onlyLock);
                     s.inherited.store(true, std::memory_order_relaxed);
                     s.onlyInherited.store(true, std::memory_order_relaxed);
                   });
    return made;
  }();
  return *state;
}

// A statement from the connection's cache, reset and cleared on release.
// `sql` is a literal: the cache knows it by its address.
class Statement {
public:
  Statement(IndexState& state, const char* sql) : fStatement(nullptr) {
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
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(fStatement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or an error; false-y statements give an error.
  int Step() { return fStatement != nullptr ? sqlite3_step(fStatement) : SQLITE_ERROR; }
  bool Run() { return Step() == SQLITE_DONE; }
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

void ForgetValues(IndexState& state) {
  state.values.clear();
  state.valuesValid = false;
}

// Closes the connection of the index-only list; called with `onlyLock`.
void ForgetIndexOnly(IndexState& state) {
  if (state.onlyDb != nullptr && !state.onlyInherited.load()) {
    sqlite3_finalize(state.onlySelect);
    sqlite3_close_v2(state.onlyDb);
  }
  state.onlyInherited.store(false);
  state.onlySelect = nullptr;
  state.onlyDb = nullptr;
  state.onlyShared = nullptr;
  state.onlyLoaded = false;
  state.onlyNodes.clear();
}

void CloseDatabase(IndexState& state) {
  ForgetValues(state);
  state.shared = nullptr;
  for (auto& entry : state.statements) sqlite3_finalize(entry.second);
  state.statements.clear();
  if (state.db != nullptr) sqlite3_close_v2(state.db);
  state.db = nullptr;
  state.root.clear();
}

bool Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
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

bool HasTable(sqlite3* db, const char* table) {
  sqlite3_stmt* statement = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1",
                         -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    found = sqlite3_step(statement) == SQLITE_ROW;
  }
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
                 "CREATE TABLE nodes_by_identity" NODE_COLUMNS_2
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
  version = UserVersion(db);
  if (version < kSchemaVersion && HasTable(db, "nodes")) {
    if (version < 2) ok = UpgradeFromPathKeys(db);
    ok = ok && Execute(db, kUpgradeFrom2) && Execute(db, kSchema) && Execute(db, kMovePending);
  }
  std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  ok = ok && Execute(db, kSchema) && Execute(db, mark.c_str());
  if (ok && Execute(db, "COMMIT")) return true;
  Execute(db, "ROLLBACK");
  return false;
}

// Maps the database's shared memory (no system call once mapped); null when
// there is none yet.
const volatile unsigned char* SharedMemory(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2)
    return nullptr;
  volatile void* region = nullptr;
  if (file->pMethods->xShmMap(file, 0, 32 * 1024, 0, &region) != SQLITE_OK || region == nullptr)
    return nullptr;
  return static_cast<const volatile unsigned char*>(region);
}

// Copies the header of the WAL index from `shared`; false when a writer was
// halfway through it.
bool CopyHeader(const volatile unsigned char* shared, unsigned char* header) {
  if (shared == nullptr) return false;
  // Copied a word at a time (the region is page-aligned): every write of an
  // attribute asks, so the copy is kept to a dozen loads.
  static_assert(kIndexHeaderSize % sizeof(uint64_t) == 0, "the header is whole words");
  const volatile uint64_t* words = reinterpret_cast<const volatile uint64_t*>(shared);
  std::atomic_thread_fence(std::memory_order_acquire);
  for (size_t i = 0; i < kIndexHeaderSize / sizeof(uint64_t); i++) {
    uint64_t word = words[i];
    memcpy(header + i * sizeof(word), &word, sizeof(word));
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  return memcmp(header, header + kIndexHeaderSize / 2, kIndexHeaderSize / 2) == 0;
}

// Opens the database of `root`, the current one; called with the state
// locked. A connection inherited across fork() is abandoned, not closed:
// SQLite's locks belong to the parent. Without `create`, a tree that has no
// database yet gives B_ENTRY_NOT_FOUND.
status_t OpenLocked(IndexState& state, const std::string& root, bool create) {
  if (state.inherited.load(std::memory_order_relaxed)) {
    state.inherited.store(false, std::memory_order_relaxed);
    state.statements.clear();
    state.db = nullptr;
    state.root.clear();
    state.transactionDepth = 0;
    state.doomed = false;
    state.shared = nullptr;
    ForgetValues(state);
  }
  if (state.db != nullptr && state.root == root) return B_OK;
  // A transaction keeps the database it began on.
  if (state.transactionDepth > 0) return B_BUSY;
  CloseDatabase(state);

  const std::string file = DatabaseFileFor(root);
  struct stat st;
  if (!create && stat(file.c_str(), &st) != 0) return B_ENTRY_NOT_FOUND;
  std::string folder = file.substr(0, file.rfind('/'));
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return StatusForErrno(errno);
  sqlite3* db = nullptr;
  // The log's writes of a commit go to the disk in one call.
  int result = sqlite3_open_v2(file.c_str(), &db,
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
  state.startNeeded = true;
  state.shared = SharedMemory(db);
  return B_OK;
}

std::string ValueKey(const NodeIdentity& node, const std::string& name) {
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

// Rows whose paths are `path` or lie below it, as a byte range ('0' follows
// '/'), of the node or the folder table.
std::vector<std::pair<int64, std::string>> RowsAtOrBelow(Statement& select,
                                                         const std::string& path) {
  std::vector<std::pair<int64, std::string>> rows;
  std::string low = path == "/" ? "/" : path + "/";
  std::string high = path == "/" ? "0" : path + "0";
  select.BindBlob(1, path);
  select.BindBlob(2, low);
  select.BindBlob(3, high);
  while (select.Step() == SQLITE_ROW) rows.emplace_back(select.Integer(0), select.Blob(1));
  return rows;
}

const char* FlagName(Flag flag) {
  switch (flag) {
    case Flag::Walked: return "walked";
    case Flag::Moving: return "moving";
    case Flag::MovedUpTo: return "moved_up_to";
  }
  return "";
}

NodeRecord NodeFrom(Statement& select, int first) {
  NodeRecord record;
  record.id = select.Integer(first);
  record.identity = {select.Integer(first + 1), select.Integer(first + 2),
                     select.Integer(first + 3)};
  record.path = select.Blob(first + 4);
  record.changed = select.Integer(first + 5);
  record.indexOnly = select.Integer(first + 6);
  return record;
}

}  // namespace

std::string DatabaseFileFor(const std::string& root) {
  return (root == "/" ? std::string() : root) + "/" + kStoreFolderName + "/volume.db";
}

SessionLock::SessionLock() { State().lock.lock(); }

SessionLock::~SessionLock() { State().lock.unlock(); }

Session::Session(const std::string& root, bool create) : fRoot(root) {
  fStatus = OpenLocked(State(), root, create);
}

Session::~Session() = default;

bool Session::NeedsStart() const { return fStatus == B_OK && State().startNeeded; }

void Session::Started() { State().startNeeded = false; }

namespace {

// The main connection's data version: it changes when another connection
// has committed since this one last read.
bool DataVersion(IndexState& state, int64* version) {
  Statement pragma(state, "PRAGMA data_version");
  if (pragma.Step() != SQLITE_ROW) return false;
  *version = pragma.Integer(0);
  return true;
}

// After a commit of the main connection that gave no node index-only
// attributes: when no other connection committed since the transaction
// began, the list of nodes with index-only attributes read under the
// header the transaction began with still holds, under the header of this
// commit.
void CarryIndexOnlyList(IndexState& state) {
  unsigned char header[kIndexHeaderSize];
  int64 version = 0;
  if (!state.beganKnown || state.onlyMayGrow || state.inherited.load() ||
      !CopyHeader(state.shared, header) || !DataVersion(state, &version) ||
      version != state.beganVersion)
    return;
  std::lock_guard<std::mutex> hold(state.onlyLock);
  if (state.onlyLoaded && !state.onlyNoDatabase && !state.onlyInherited.load() &&
      state.onlyRoot == state.root &&
      memcmp(state.onlyHeader, state.beganHeader, kIndexHeaderSize) == 0)
    memcpy(state.onlyHeader, header, kIndexHeaderSize);
}

}  // namespace

bool Session::Begin() {
  if (fStatus != B_OK) return false;
  IndexState& state = State();
  if (state.transactionDepth == 0) {
    Statement begin(state, "BEGIN IMMEDIATE");
    if (!begin.Run()) return false;
    state.doomed = false;
    state.onlyMayGrow = false;
    state.beganKnown = CopyHeader(state.shared, state.beganHeader) &&
                       DataVersion(state, &state.beganVersion);
  }
  state.transactionDepth++;
  return true;
}

status_t Session::Commit() {
  IndexState& state = State();
  if (state.transactionDepth <= 0) return B_BAD_VALUE;
  if (--state.transactionDepth > 0) return state.doomed ? B_IO_ERROR : B_OK;
  if (state.doomed) {
    Statement rollback(state, "ROLLBACK");
    rollback.Run();
    return B_IO_ERROR;
  }
  const bool carries = state.beganKnown && !state.onlyMayGrow && !state.inherited.load();
  if (carries) {
    std::lock_guard<std::mutex> hold(state.onlyLock);
    state.carrying = true;
  }
  Statement commit(state, "COMMIT");
  int result = commit.Step();
  // Once the commit has ended another connection may commit: a writer that
  // meets a header other than the list's reads the list again from then on.
  if (carries) {
    std::lock_guard<std::mutex> hold(state.onlyLock);
    state.carrying = false;
  }
  if (result == SQLITE_DONE) {
    sqlite3_reset(commit.Raw());
    CarryIndexOnlyList(state);
  }
  if (result == SQLITE_DONE) return B_OK;
  Statement rollback(state, "ROLLBACK");
  rollback.Run();
  return result == SQLITE_FULL ? B_DEVICE_FULL : B_IO_ERROR;
}

void Session::Rollback() {
  IndexState& state = State();
  if (state.transactionDepth <= 0) return;
  if (--state.transactionDepth > 0) {
    state.doomed = true;
    return;
  }
  Statement rollback(state, "ROLLBACK");
  rollback.Run();
}

int64 Session::FindNode(const NodeIdentity& node, NodeRecord* record) {
  if (fStatus != B_OK) return 0;
  IndexState& state = State();
  Statement find(state,
                 "SELECT id, device, inode, birth, path, changed, indexonly FROM nodes "
                 "WHERE device = ?1 AND inode = ?2");
  find.Bind(1, node.device);
  find.Bind(2, node.inode);
  if (find.Step() != SQLITE_ROW) return 0;
  NodeRecord found = NodeFrom(find, 0);
  if (!found.identity.Matches(node)) return 0;
  if (record != nullptr) *record = found;
  return found.id;
}

int64 Session::MakeNode(const NodeIdentity& node, const std::string& path, int64 folder) {
  if (fStatus != B_OK) return 0;
  IndexState& state = State();
  int64 id = 0;
  bool stale = false;
  {
    Statement find(state, "SELECT id, birth FROM nodes WHERE device = ?1 AND inode = ?2");
    find.Bind(1, node.device);
    find.Bind(2, node.inode);
    if (find.Step() == SQLITE_ROW) {
      id = find.Integer(0);
      stale = !NodeIdentity{node.device, node.inode, find.Integer(1)}.Matches(node);
    }
  }
  if (id != 0 && !stale) return id;
  if (id != 0) {
    // An earlier node's row: this node starts without its attributes.
    Statement clear(state, "DELETE FROM attrs WHERE node = ?1");
    clear.Bind(1, id);
    if (!clear.Run()) return 0;
    Statement update(state,
                     "UPDATE nodes SET birth = ?1, path = ?2, folder = ?3, changed = 0, "
                     "indexonly = 0 WHERE id = ?4");
    update.Bind(1, node.birth);
    update.BindBlob(2, path);
    update.Bind(3, folder);
    update.Bind(4, id);
    return update.Run() ? id : 0;
  }
  Statement insert(state,
                   "INSERT INTO nodes(device, inode, birth, path, folder) VALUES(?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, node.device);
  insert.Bind(2, node.inode);
  insert.Bind(3, node.birth);
  insert.BindBlob(4, path);
  insert.Bind(5, folder);
  if (!insert.Run()) return 0;
  return sqlite3_last_insert_rowid(state.db);
}

void Session::SetNodePlace(int64 id, const std::string& path, int64 folder) {
  Statement update(State(), "UPDATE nodes SET path = ?1, folder = ?2 WHERE id = ?3");
  update.BindBlob(1, path);
  update.Bind(2, folder);
  update.Bind(3, id);
  update.Run();
}

void Session::SetNodeChanged(int64 id, int64 changed) {
  // Only where it differs: the row is in an index of the node's folder.
  Statement update(State(), "UPDATE nodes SET changed = ?1 WHERE id = ?2 AND changed IS NOT ?1");
  update.Bind(1, changed);
  update.Bind(2, id);
  update.Run();
}

void Session::DropNode(int64 id, bool keepIndexOnly) {
  IndexState& state = State();
  if (keepIndexOnly) {
    Statement attrs(state, "DELETE FROM attrs WHERE node = ?1 AND indexonly = 0");
    attrs.Bind(1, id);
    attrs.Run();
    Statement away(state, "UPDATE nodes SET folder = 0 WHERE id = ?1 AND indexonly > 0");
    away.Bind(1, id);
    away.Run();
    Statement node(state, "DELETE FROM nodes WHERE id = ?1 AND indexonly = 0");
    node.Bind(1, id);
    node.Run();
    return;
  }
  Statement attrs(state, "DELETE FROM attrs WHERE node = ?1");
  attrs.Bind(1, id);
  attrs.Run();
  Statement node(state, "DELETE FROM nodes WHERE id = ?1");
  node.Bind(1, id);
  node.Run();
}

status_t Session::PutAttribute(int64 node, const std::string& name, type_code type,
                               const std::string& data, bool indexOnly) {
  IndexState& state = State();
  bool wasIndexOnly = false;
  {
    Statement select(state, "SELECT indexonly FROM attrs WHERE node = ?1 AND name = ?2");
    select.Bind(1, node);
    select.BindBlob(2, name);
    if (select.Step() == SQLITE_ROW) wasIndexOnly = select.Integer(0) != 0;
  }
  Statement upsert(state,
                   "INSERT INTO attrs(node, name, type, value, key, indexonly) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
                   "ON CONFLICT(node, name) DO UPDATE SET type = excluded.type, "
                   "value = excluded.value, key = excluded.key, indexonly = excluded.indexonly "
                   // A row that holds the same already is left alone: a
                   // folder read again writes most of its rows as they are,
                   // and an update rewrites the row in every index of attrs.
                   "WHERE type IS NOT excluded.type OR value IS NOT excluded.value "
                   "OR key IS NOT excluded.key OR indexonly IS NOT excluded.indexonly");
  upsert.Bind(1, node);
  upsert.BindBlob(2, name);
  upsert.Bind(3, static_cast<int64>(type));
  upsert.BindBlob(4, indexOnly ? data : whole_values::MarkFor(type, data));
  BindKey(upsert, 5, type, data);
  upsert.Bind(6, indexOnly ? 1 : 0);
  if (!upsert.Run()) return B_IO_ERROR;
  if (wasIndexOnly != indexOnly) {
    if (indexOnly) state.onlyMayGrow = true;
    Statement count(state, "UPDATE nodes SET indexonly = indexonly + ?1 WHERE id = ?2");
    count.Bind(1, indexOnly ? 1 : -1);
    count.Bind(2, node);
    if (!count.Run()) return B_IO_ERROR;
  }
  return B_OK;
}

status_t Session::DropAttribute(int64 node, const std::string& name, bool* existed,
                                bool* wasIndexOnly) {
  IndexState& state = State();
  bool found = false, only = false;
  {
    Statement select(state, "SELECT indexonly FROM attrs WHERE node = ?1 AND name = ?2");
    select.Bind(1, node);
    select.BindBlob(2, name);
    if (select.Step() == SQLITE_ROW) {
      found = true;
      only = select.Integer(0) != 0;
    }
  }
  if (existed != nullptr) *existed = found;
  if (wasIndexOnly != nullptr) *wasIndexOnly = only;
  if (!found) return B_OK;
  Statement remove(state, "DELETE FROM attrs WHERE node = ?1 AND name = ?2");
  remove.Bind(1, node);
  remove.BindBlob(2, name);
  if (!remove.Run()) return B_IO_ERROR;
  if (only) {
    Statement count(state, "UPDATE nodes SET indexonly = indexonly - 1 WHERE id = ?1");
    count.Bind(1, node);
    if (!count.Run()) return B_IO_ERROR;
  }
  // A node without attributes keeps no row.
  Statement prune(state,
                  "DELETE FROM nodes WHERE id = ?1 AND NOT EXISTS "
                  "(SELECT 1 FROM attrs WHERE node = ?1)");
  prune.Bind(1, node);
  return prune.Run() ? B_OK : B_IO_ERROR;
}

std::vector<std::pair<std::string, bool>> Session::Attributes(int64 node) {
  std::vector<std::pair<std::string, bool>> names;
  Statement select(State(), "SELECT name, indexonly FROM attrs WHERE node = ?1");
  select.Bind(1, node);
  while (select.Step() == SQLITE_ROW) names.emplace_back(select.Blob(0), select.Integer(1) != 0);
  return names;
}

status_t Session::ReadIndexOnly(const NodeIdentity& node, const std::string& name,
                                AttributeValue* value) {
  if (fStatus != B_OK) return fStatus == B_ENTRY_NOT_FOUND ? B_ENTRY_NOT_FOUND : fStatus;
  IndexState& state = State();
  // Inside a transaction the values may be this thread's own uncommitted
  // ones: they are read from the database.
  std::string key = ValueKey(node, name);
  bool caching = state.transactionDepth == 0;
  if (caching) {
    unsigned char header[kIndexHeaderSize];
    caching = CopyHeader(state.shared, header);
    if (caching && state.valuesValid &&
        memcmp(header, state.valuesHeader, kIndexHeaderSize) == 0) {
      auto found = state.values.find(key);
      if (found != state.values.end()) return Answer(found->second, node, value);
    } else if (caching) {
      ForgetValues(state);
      memcpy(state.valuesHeader, header, kIndexHeaderSize);
      state.valuesValid = true;
    } else {
      ForgetValues(state);
    }
  }
  // The node's row and the value in one statement, which reads one snapshot
  // of the database on its own. The snapshot is no older than the header
  // copied above.
  CachedValue read;
  {
    Statement select(state,
                     "SELECT n.birth, a.type, a.value FROM nodes n "
                     "LEFT JOIN attrs a ON a.node = n.id AND a.name = ?3 AND a.indexonly = 1 "
                     "WHERE n.device = ?1 AND n.inode = ?2");
    if (!select.Ok()) return B_IO_ERROR;
    select.Bind(1, node.device);
    select.Bind(2, node.inode);
    select.BindBlob(3, name);
    int result = select.Step();
    if (result != SQLITE_ROW && result != SQLITE_DONE) return B_IO_ERROR;
    if (result == SQLITE_ROW) {
      read.row = true;
      read.birth = select.Integer(0);
      if (sqlite3_column_type(select.Raw(), 1) != SQLITE_NULL) {
        read.found = true;
        read.type = static_cast<type_code>(select.Integer(1));
        read.data = select.Blob(2);
      }
    }
  }
  status_t status = Answer(read, node, value);
  if (caching && state.valuesValid && read.data.size() <= kMaxCachedValueSize) {
    if (state.values.size() >= kMaxCachedValues) state.values.clear();
    state.values[key] = std::move(read);
  }
  return status;
}

status_t Session::AllIndexOnly(const NodeIdentity& node,
                               std::vector<std::pair<std::string, AttributeValue>>* values) {
  values->clear();
  if (fStatus == B_ENTRY_NOT_FOUND) return B_OK;
  if (fStatus != B_OK) return fStatus;
  int64 id = FindNode(node);
  if (id == 0) return B_OK;
  Statement select(State(),
                   "SELECT name, type, value FROM attrs WHERE node = ?1 AND indexonly = 1");
  select.Bind(1, id);
  int result;
  while ((result = select.Step()) == SQLITE_ROW) {
    AttributeValue value;
    value.type = static_cast<type_code>(select.Integer(1));
    value.data = select.Blob(2);
    values->emplace_back(select.Blob(0), std::move(value));
  }
  return result == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

void Session::Moved(const std::string& from, const std::string& to, const NodeIdentity& node,
                    int64 toFolder, const NodeIdentity& replaced) {
  if (fStatus != B_OK) return;
  IndexState& state = State();
  // The node the rename replaced is gone with its last name.
  if (replaced.inode >= 0 && !(replaced.device == node.device && replaced.inode == node.inode)) {
    int64 gone = FindNode(replaced);
    if (gone != 0) DropNode(gone, false);
    int64 goneFolder = FindFolder(replaced);
    if (goneFolder != 0) DropFolder(goneFolder);
  }
  // The rows at or below the old path follow it (a folder's entries keep
  // their place inside it); the moved node's own row follows whatever path
  // it had.
  std::vector<std::pair<int64, std::string>> nodes, folders;
  {
    Statement select(state,
                     "SELECT id, path FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
    nodes = RowsAtOrBelow(select, from);
  }
  {
    Statement select(state,
                     "SELECT id, path FROM folders WHERE path = ?1 OR (path >= ?2 AND path < ?3)");
    folders = RowsAtOrBelow(select, from);
  }
  for (const auto& row : nodes) {
    Statement repath(state, "UPDATE nodes SET path = ?1 WHERE id = ?2");
    repath.BindBlob(1, to + row.second.substr(from.size()));
    repath.Bind(2, row.first);
    repath.Run();
  }
  for (const auto& row : folders) {
    Statement repath(state, "UPDATE folders SET path = ?1 WHERE id = ?2");
    repath.BindBlob(1, to + row.second.substr(from.size()));
    repath.Bind(2, row.first);
    repath.Run();
  }
  if (node.inode >= 0) {
    Statement repath(state,
                     "UPDATE nodes SET path = ?1, folder = ?4 WHERE device = ?2 AND inode = ?3");
    repath.BindBlob(1, to);
    repath.Bind(2, node.device);
    repath.Bind(3, node.inode);
    repath.Bind(4, toFolder);
    repath.Run();
    Statement folder(state, "UPDATE folders SET path = ?1 WHERE device = ?2 AND inode = ?3");
    folder.BindBlob(1, to);
    folder.Bind(2, node.device);
    folder.Bind(3, node.inode);
    folder.Run();
  }
}

void Session::Replaced(const NodeIdentity& from, const NodeIdentity& to) {
  if (fStatus != B_OK) return;
  int64 id = FindNode(from);
  if (id == 0) return;
  int64 taken = FindNode(to);
  if (taken != 0 && taken != id) DropNode(taken, false);
  // The row's index-only attributes now belong to another inode.
  State().onlyMayGrow = true;
  Statement rekey(State(),
                  "UPDATE nodes SET device = ?1, inode = ?2, birth = ?3, changed = 0 WHERE id = ?4");
  rekey.Bind(1, to.device);
  rekey.Bind(2, to.inode);
  rekey.Bind(3, to.birth);
  rekey.Bind(4, id);
  rekey.Run();
}

int64 Session::FindFolder(const NodeIdentity& folder, FolderRecord* record) {
  if (fStatus != B_OK) return 0;
  Statement find(State(),
                 "SELECT id, birth, path, changed, modified, settled FROM folders "
                 "WHERE device = ?1 AND inode = ?2");
  find.Bind(1, folder.device);
  find.Bind(2, folder.inode);
  if (find.Step() != SQLITE_ROW) return 0;
  NodeIdentity identity{folder.device, folder.inode, find.Integer(1)};
  if (!identity.Matches(folder)) return 0;
  if (record != nullptr) {
    record->id = find.Integer(0);
    record->identity = identity;
    record->path = find.Blob(2);
    record->changed = find.Integer(3);
    record->modified = find.Integer(4);
    record->settled = find.Integer(5) != 0;
  }
  return find.Integer(0);
}

int64 Session::MakeFolder(const NodeIdentity& folder, const std::string& path) {
  if (fStatus != B_OK) return 0;
  IndexState& state = State();
  int64 id = FindFolder(folder);
  if (id != 0) return id;
  {
    // An earlier folder of the same inode: its row goes, and its nodes are
    // in no folder any more.
    Statement find(state, "SELECT id FROM folders WHERE device = ?1 AND inode = ?2");
    find.Bind(1, folder.device);
    find.Bind(2, folder.inode);
    if (find.Step() == SQLITE_ROW) {
      int64 stale = find.Integer(0);
      DropFolder(stale);
    }
  }
  Statement insert(state,
                   "INSERT INTO folders(device, inode, birth, path) VALUES(?1, ?2, ?3, ?4)");
  insert.Bind(1, folder.device);
  insert.Bind(2, folder.inode);
  insert.Bind(3, folder.birth);
  insert.BindBlob(4, path);
  if (!insert.Run()) return 0;
  return sqlite3_last_insert_rowid(state.db);
}

void Session::SetFolderStamp(int64 id, const std::string& path, int64 changed, int64 modified,
                             bool settled) {
  Statement update(State(),
                   "UPDATE folders SET path = ?1, changed = ?2, modified = ?3, settled = ?4 "
                   "WHERE id = ?5");
  update.BindBlob(1, path);
  update.Bind(2, changed);
  update.Bind(3, modified);
  update.Bind(4, settled ? 1 : 0);
  update.Bind(5, id);
  update.Run();
}

void Session::DropFolder(int64 id) {
  IndexState& state = State();
  Statement orphans(state, "UPDATE nodes SET folder = 0 WHERE folder = ?1");
  orphans.Bind(1, id);
  orphans.Run();
  Statement remove(state, "DELETE FROM folders WHERE id = ?1");
  remove.Bind(1, id);
  remove.Run();
}

std::vector<FolderRecord> Session::Folders() {
  std::vector<FolderRecord> folders;
  if (fStatus != B_OK) return folders;
  Statement select(State(),
                   "SELECT id, device, inode, birth, path, changed, modified, settled FROM folders");
  while (select.Step() == SQLITE_ROW) {
    FolderRecord record;
    record.id = select.Integer(0);
    record.identity = {select.Integer(1), select.Integer(2), select.Integer(3)};
    record.path = select.Blob(4);
    record.changed = select.Integer(5);
    record.modified = select.Integer(6);
    record.settled = select.Integer(7) != 0;
    folders.push_back(std::move(record));
  }
  return folders;
}

std::vector<NodeRecord> Session::NodesIn(int64 folder) {
  std::vector<NodeRecord> nodes;
  if (fStatus != B_OK) return nodes;
  Statement select(State(),
                   "SELECT id, device, inode, birth, path, changed, indexonly FROM nodes "
                   "WHERE folder = ?1");
  select.Bind(1, folder);
  while (select.Step() == SQLITE_ROW) nodes.push_back(NodeFrom(select, 0));
  return nodes;
}

std::vector<NodeRecord> Session::NodesWithIndexOnly(int64 after, size_t count) {
  std::vector<NodeRecord> nodes;
  if (fStatus != B_OK) return nodes;
  Statement select(State(),
                   "SELECT id, device, inode, birth, path, changed, indexonly FROM nodes "
                   "WHERE indexonly > 0 AND id > ?1 ORDER BY id LIMIT ?2");
  select.Bind(1, after);
  select.Bind(2, static_cast<int64>(count));
  while (select.Step() == SQLITE_ROW) nodes.push_back(NodeFrom(select, 0));
  return nodes;
}

int64 Session::GetFlag(Flag flag) {
  if (fStatus != B_OK) return 0;
  Statement select(State(), "SELECT value FROM flags WHERE name = ?1");
  select.BindText(1, FlagName(flag));
  return select.Step() == SQLITE_ROW ? select.Integer(0) : 0;
}

void Session::SetFlag(Flag flag, int64 value) {
  if (fStatus != B_OK) return;
  Statement update(State(), "INSERT OR REPLACE INTO flags(name, value) VALUES(?1, ?2)");
  update.BindText(1, FlagName(flag));
  update.Bind(2, value);
  update.Run();
}

status_t Session::Select(const std::string& tail, const std::vector<QueryParameter>& parameters,
                         std::vector<QueryHit>* hits) {
  hits->clear();
  if (fStatus == B_ENTRY_NOT_FOUND) return B_OK;
  if (fStatus != B_OK) return fStatus;
  IndexState& state = State();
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

status_t Session::KeyKinds(const std::string& name, bool* hasNumbers, bool* hasTexts) {
  *hasNumbers = *hasTexts = false;
  if (fStatus == B_ENTRY_NOT_FOUND) return B_OK;
  if (fStatus != B_OK) return fStatus;
  IndexState& state = State();
  // Numbers sort before texts, and the empty text is the smallest text.
  Statement numbers(state, "SELECT EXISTS(SELECT 1 FROM attrs WHERE name = ?1 AND key < '')");
  numbers.BindBlob(1, name);
  *hasNumbers = numbers.Step() == SQLITE_ROW && numbers.Integer(0) != 0;
  Statement texts(state, "SELECT EXISTS(SELECT 1 FROM attrs WHERE name = ?1 AND key >= '')");
  texts.BindBlob(1, name);
  *hasTexts = texts.Step() == SQLITE_ROW && texts.Integer(0) != 0;
  return B_OK;
}

std::string Session::IntegrityCheck() {
  if (fStatus != B_OK) return "cannot open";
  Statement check(State(), "PRAGMA integrity_check");
  if (!check.Ok() || check.Step() != SQLITE_ROW) return "cannot check";
  const unsigned char* text = sqlite3_column_text(check.Raw(), 0);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void CloseForTesting() {
  IndexState& state = State();
  std::lock_guard<std::recursive_mutex> hold(state.lock);
  if (state.transactionDepth == 0) CloseDatabase(state);
  std::lock_guard<std::mutex> only(state.onlyLock);
  ForgetIndexOnly(state);
}

bool MayHaveIndexOnly(const std::string& root, const NodeIdentity& node, bool fresh) {
  IndexState& state = State();
  std::pair<int64, int64> key{node.device, node.inode};
  std::unique_lock<std::mutex> hold(state.onlyLock);
  if (state.onlyInherited.load() || state.onlyRoot != root) {
    ForgetIndexOnly(state);
    state.onlyRoot = root;
  }
  if (state.onlyLoaded) {
    // Listed again only for a fresh answer, and only should a process have
    // committed (or made the database) since.
    if (!fresh) return state.onlyNodes.count(key) > 0;
    unsigned char header[kIndexHeaderSize];
    if (!state.onlyNoDatabase && CopyHeader(state.onlyShared, header) &&
        (memcmp(header, state.onlyHeader, kIndexHeaderSize) == 0 ||
         (state.carrying && memcmp(state.onlyHeader, state.beganHeader, kIndexHeaderSize) == 0)))
      return state.onlyNodes.count(key) > 0;
  }
  state.onlyNodes.clear();
  state.onlyLoaded = true;
  if (state.onlyDb == nullptr) {
    struct stat st;
    state.onlyNoDatabase = stat(DatabaseFileFor(root).c_str(), &st) != 0;
    if (state.onlyNoDatabase) return false;
    // The main connection brings an earlier database up to date first.
    hold.unlock();
    { Session session(root, false); }
    hold.lock();
    if (state.onlyDb != nullptr || state.onlyRoot != root) {
      state.onlyLoaded = false;
      return false;
    }
    if (sqlite3_open_v2(DatabaseFileFor(root).c_str(), &state.onlyDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, LogWriteVfsName()) != SQLITE_OK) {
      sqlite3_close_v2(state.onlyDb);
      state.onlyDb = nullptr;
      state.onlyLoaded = false;
      return false;
    }
    sqlite3_busy_timeout(state.onlyDb, 10000);
    // A first read maps the shared memory.
    Execute(state.onlyDb, "PRAGMA schema_version");
    state.onlyShared = SharedMemory(state.onlyDb);
  }
  state.onlyNoDatabase = false;
  // The header is copied before the list is read: the list is no older.
  if (!CopyHeader(state.onlyShared, state.onlyHeader)) state.onlyLoaded = false;
  if (state.onlySelect == nullptr &&
      sqlite3_prepare_v3(state.onlyDb, "SELECT device, inode FROM nodes WHERE indexonly > 0", -1,
                         SQLITE_PREPARE_PERSISTENT, &state.onlySelect, nullptr) != SQLITE_OK) {
    sqlite3_finalize(state.onlySelect);
    state.onlySelect = nullptr;
    state.onlyLoaded = false;
    return false;
  }
  sqlite3_stmt* select = state.onlySelect;
  int result;
  while ((result = sqlite3_step(select)) == SQLITE_ROW)
    state.onlyNodes.emplace(sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1));
  sqlite3_reset(select);
  // A list cut short is not kept: the next question lists again.
  if (result != SQLITE_DONE) state.onlyLoaded = false;
  return state.onlyNodes.count(key) > 0;
}

void NoteIndexOnly(const std::string& root, const NodeIdentity& node) {
  IndexState& state = State();
  std::lock_guard<std::mutex> hold(state.onlyLock);
  if (state.onlyRoot != root || !state.onlyLoaded) return;
  if (state.onlyNoDatabase)
    state.onlyLoaded = false;  // the database was made since: listed at the next question
  else
    state.onlyNodes.emplace(node.device, node.inode);
}

}  // namespace attribute_index
}  // namespace storage_detail
