// BQuery over the attribute store: the predicate is parsed, turned into one
// SQL statement with bound values, and its rows checked against the nodes on
// disk as they are handed out (or against what an earlier check of their
// folder found, while the folder's times show no entry changed since).
#include "Query.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Entry.h"
#include "PathMapping.h"
#include "String.h"
#include "Volume.h"
#include "private/AttributeStore.h"
#include "private/QueryFolderCache.h"
#include "private/QueryPredicate.h"
#include "private/StoragePrivate.h"

using namespace storage_detail;

namespace {

// What the push stack holds: an attribute name, a value (already in
// predicate syntax), or a whole expression.
enum class ItemKind { Attribute, Value, Expression };

struct StackItem {
  ItemKind kind;
  std::string text;
  bool isString;  // for values: a quoted text that patterns may wrap
};

// A text as a quoted predicate value. Pattern characters and backslashes
// pass as they are (callers push patterns); a double quote is escaped.
std::string Quote(const std::string& value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

constexpr int64 kSecond = 1000000000;
// How old a folder's change time must be before its entries are remembered:
// far above the kernel's stamping tick, so that no change can still land
// in the tick the folder was last stamped in.
constexpr int64 kSettledAge = 2 * kSecond;
// A walk looks at a folder's times again before it trusts what it remembers
// once this long has passed since it last looked, so that a slow reader is
// not handed entries removed in the meantime.
constexpr int64 kRecheckAfter = 5 * 1000000;
// Past either bound, every folder is forgotten at once.
constexpr size_t kMaxRememberedEntries = 200000;
constexpr size_t kMaxRememberedFolders = 500;

std::atomic<int64 (*)()> sClockForTesting{nullptr};
std::atomic<int64> sEntryChecks{0};

int64 Nanoseconds(const struct timespec& time) {
  return static_cast<int64>(time.tv_sec) * kSecond + time.tv_nsec;
}

int64 Nanoseconds(const struct statx_timestamp& time) {
  return static_cast<int64>(time.tv_sec) * kSecond + time.tv_nsec;
}

// The time on `clock`, or on the test clock when one is set.
int64 Now(clockid_t clock) {
  int64 (*testClock)() = sClockForTesting.load(std::memory_order_relaxed);
  if (testClock != nullptr) return testClock();
  struct timespec now;
  clock_gettime(clock, &now);
  return Nanoseconds(now);
}

// The wall clock, which folder stamps are in.
int64 RealTimeNow() { return Now(CLOCK_REALTIME); }

// The clock a walk measures time since it last looked at a folder with.
int64 MonotonicNow() { return Now(CLOCK_MONOTONIC_COARSE); }

// A folder's change and modification times: creating, removing or renaming
// an entry in it sets both, and nobody can set the change time by hand.
struct FolderStamp {
  int64 changed = 0;
  int64 modified = 0;

  bool operator==(const FolderStamp& other) const {
    return changed == other.changed && modified == other.modified;
  }
};

struct FolderKeyHash {
  size_t operator()(const NodeIdentity& key) const {
    return std::hash<int64>()(key.inode) ^ (std::hash<int64>()(key.device) << 1) ^
           (std::hash<int64>()(key.birth) << 2);
  }
};

struct FolderKeyEqual {
  bool operator()(const NodeIdentity& a, const NodeIdentity& b) const {
    return a.device == b.device && a.inode == b.inode && a.birth == b.birth;
  }
};

// What a folder's memory says of one of its entries.
enum class Remembered { Unknown, Absent, Present };

// The process's memory of folders whose entries queries checked: for each
// folder (by identity, so a folder renamed keeps it and a new folder at the
// old path starts without), the stamp it had when checked and the entries
// found then, or found missing (rows of nodes removed behind the layer's
// back stay in the index). An entry is only ever recorded under the stamp
// the recording walk saw before it looked the entry up: any later change of
// the folder gives it another stamp, under which the entry is not believed.
// Queries run on several threads; one lock guards it all.
class VerifiedFolders {
public:
  static VerifiedFolders& Get() {
    static VerifiedFolders* folders = new VerifiedFolders;  // outlives every query
    return *folders;
  }

  // A walk reached `folder` and found it stamped `stamp`: what is remembered
  // under another stamp goes. A settled folder is remembered from now on.
  void Reached(const NodeIdentity& folder, const FolderStamp& stamp, bool settled) {
    std::lock_guard<std::mutex> lock(fLock);
    auto found = fFolders.find(folder);
    if (found != fFolders.end() && !(found->second.stamp == stamp)) {
      fEntries -= found->second.entries.size();
      fFolders.erase(found);
      found = fFolders.end();
    }
    if (found != fFolders.end() || !settled) return;
    if (fFolders.size() >= kMaxRememberedFolders) ForgetLocked();
    fFolders[folder].stamp = stamp;
  }

  // What is remembered of `leaf` of a folder stamped `stamp`, and the
  // identity of an entry present.
  Remembered Find(const NodeIdentity& folder, const FolderStamp& stamp, const char* leaf,
                  NodeIdentity* identity) {
    std::lock_guard<std::mutex> lock(fLock);
    auto found = fFolders.find(folder);
    if (found == fFolders.end() || !(found->second.stamp == stamp)) return Remembered::Unknown;
    auto entry = found->second.entries.find(leaf);
    if (entry == found->second.entries.end()) return Remembered::Unknown;
    if (!entry->second.present) return Remembered::Absent;
    *identity = entry->second.identity;
    return Remembered::Present;
  }

  // Remembers what a lookup of `leaf` found (its identity, or nothing when
  // `identity` is null), made after the folder was seen stamped `stamp`.
  void Record(const NodeIdentity& folder, const FolderStamp& stamp, const char* leaf,
              const NodeIdentity* identity) {
    std::lock_guard<std::mutex> lock(fLock);
    auto found = fFolders.find(folder);
    if (found == fFolders.end() || !(found->second.stamp == stamp)) return;
    Entry entry{identity != nullptr, identity != nullptr ? *identity : NodeIdentity()};
    auto inserted = found->second.entries.emplace(leaf, entry);
    if (!inserted.second) {
      inserted.first->second = entry;
      return;
    }
    if (++fEntries > kMaxRememberedEntries) ForgetLocked();
  }

  void Forget() {
    std::lock_guard<std::mutex> lock(fLock);
    ForgetLocked();
  }

private:
  struct Entry {
    bool present;
    NodeIdentity identity;
  };

  struct Folder {
    FolderStamp stamp;
    std::unordered_map<std::string, Entry> entries;
  };

  void ForgetLocked() {
    fFolders.clear();
    fEntries = 0;
  }

  std::mutex fLock;
  std::unordered_map<NodeIdentity, Folder, FolderKeyHash, FolderKeyEqual> fFolders;
  size_t fEntries = 0;
};

}  // namespace

namespace storage_detail {

void SetQueryClockForTesting(int64 (*now)()) { sClockForTesting.store(now); }

int64 QueryEntryChecksForTesting() { return sEntryChecks.load(); }

void ForgetVerifiedFolders() { VerifiedFolders::Get().Forget(); }

}  // namespace storage_detail

struct BQuery::Data {
  std::vector<StackItem> stack;
  bool stackBroken = false;
  std::string predicate;
  bool hasPredicate = false;
  dev_t device = -1;
  bool hasVolume = false;
  bool fetched = false;
  std::vector<QueryHit> hits;
  size_t next = 0;
  // The folder of the last result handed out, open, and its numbers:
  // results come grouped by folder, and checking a leaf in an open folder
  // spares a walk of the whole path for each.
  std::string lastFolder;
  int lastFolderFd = -1;
  dev_t lastDevice = -1;
  ino_t lastDirectory = -1;
  // That folder's identity and stamp when last looked at, whether the stamp
  // was settled then (what is remembered of it may be believed), and when
  // (monotonic clock) it was looked at.
  NodeIdentity folderIdentity;
  FolderStamp folderStamp;
  bool folderSettled = false;
  int64 folderSeenAt = 0;

  ~Data() { CloseFolder(); }

  void CloseFolder() {
    if (lastFolderFd >= 0) close(lastFolderFd);
    lastFolderFd = -1;
    lastFolder.clear();
  }

  status_t Push(ItemKind kind, std::string text, bool isString = false) {
    if (fetched) return B_NOT_ALLOWED;
    stack.push_back(StackItem{kind, std::move(text), isString});
    return B_OK;
  }

  // Turns a finished stack into the predicate text.
  status_t BuildFromStack() {
    if (stack.empty()) return hasPredicate ? B_OK : B_NO_INIT;
    if (stackBroken || stack.size() != 1 || stack[0].kind != ItemKind::Expression)
      return B_BAD_VALUE;
    predicate = stack[0].text;
    hasPredicate = true;
    stack.clear();
    return B_OK;
  }

  // Opens the folder given as the first `length` bytes of `path`, unless it
  // is the one open already.
  bool OpenFolder(const std::string& path, size_t length) {
    if (lastFolderFd >= 0 && length == lastFolder.size() &&
        path.compare(0, length, lastFolder) == 0)
      return true;
    CloseFolder();
    std::string folder = length == 0 ? std::string("/") : path.substr(0, length);
    int fd = open(PathMapping::ToReal(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    lastFolderFd = fd;
    if (!LookAtFolder()) {
      CloseFolder();
      return false;
    }
    // A folder whose entries changed since the index looked is looked at
    // again, so that the next query finds what was copied in.
    attribute_store::MeetFolder(fd, folder);
    lastFolder = std::move(folder);
    lastDevice = static_cast<dev_t>(folderIdentity.device);
    lastDirectory = static_cast<ino_t>(folderIdentity.inode);
    return true;
  }

  // Reads the open folder's identity and stamp, and tells the process's
  // memory of folders what it found.
  bool LookAtFolder() {
    // The clock is read before the folder: a stamp settled by then was
    // settled when the folder was read, and every entry looked up after
    // that is as the stamp says, or the stamp has moved on.
    int64 now = RealTimeNow();
    struct statx info;
    if (statx(lastFolderFd, "", AT_EMPTY_PATH,
              STATX_INO | STATX_BTIME | STATX_CTIME | STATX_MTIME, &info) != 0) {
      folderSettled = false;
      return false;
    }
    folderIdentity.device = static_cast<int64>(makedev(info.stx_dev_major, info.stx_dev_minor));
    folderIdentity.inode = static_cast<int64>(info.stx_ino);
    folderIdentity.birth = (info.stx_mask & STATX_BTIME) ? Nanoseconds(info.stx_btime) : 0;
    folderStamp.changed = Nanoseconds(info.stx_ctime);
    folderStamp.modified = Nanoseconds(info.stx_mtime);
    bool stamped = (info.stx_mask & (STATX_CTIME | STATX_MTIME)) == (STATX_CTIME | STATX_MTIME);
    folderSettled = stamped && folderStamp.changed <= now - kSettledAge;
    folderSeenAt = MonotonicNow();
    if (stamped) VerifiedFolders::Get().Reached(folderIdentity, folderStamp, folderSettled);
    return true;
  }

  // The identity of entry `leaf` of the open folder, false when it has none:
  // what an earlier check found, while the folder's stamp is settled and
  // unchanged, else looked up (and remembered when the stamp is settled; of
  // failures, only a missing entry is certain to stay so).
  bool LeafIdentity(const char* leaf, NodeIdentity* identity) {
    VerifiedFolders& verified = VerifiedFolders::Get();
    if (folderSettled && MonotonicNow() - folderSeenAt > kRecheckAfter && !LookAtFolder())
      folderSettled = false;
    if (folderSettled) {
      Remembered remembered = verified.Find(folderIdentity, folderStamp, leaf, identity);
      if (remembered != Remembered::Unknown) return remembered == Remembered::Present;
    }
    sEntryChecks.fetch_add(1, std::memory_order_relaxed);
    status_t status = IdentityAt(lastFolderFd, leaf, identity);
    if (folderSettled && (status == B_OK || status == B_ENTRY_NOT_FOUND))
      verified.Record(folderIdentity, folderStamp, leaf, status == B_OK ? identity : nullptr);
    return status == B_OK;
  }

  // The next result that still exists as the node the index knows.
  bool NextHit(entry_ref* ref) {
    while (next < hits.size()) {
      const QueryHit& hit = hits[next++];
      size_t slash = hit.path.rfind('/');
      if (slash == std::string::npos || slash + 1 >= hit.path.size()) continue;
      const char* leaf = hit.path.c_str() + slash + 1;
      NodeIdentity current;
      if (!OpenFolder(hit.path, slash) || !LeafIdentity(leaf, &current) ||
          !current.Matches(hit.identity))
        continue;
      ref->device = lastDevice;
      ref->directory = lastDirectory;
      ref->folder = lastFolder;
      ref->set_name(leaf);
      return true;
    }
    return false;
  }
};

BQuery::BQuery() : fData(new Data) {}

BQuery::~BQuery() = default;

status_t BQuery::Clear() {
  fData.reset(new Data);
  return B_OK;
}

status_t BQuery::PushAttr(const char* attrName) {
  if (attrName == nullptr || attrName[0] == '\0') {
    fData->stackBroken = true;
    return B_BAD_VALUE;
  }
  return fData->Push(ItemKind::Attribute, attrName);
}

status_t BQuery::PushUInt32(uint32 value) { return fData->Push(ItemKind::Value, std::to_string(value)); }

status_t BQuery::PushInt32(int32 value) { return fData->Push(ItemKind::Value, std::to_string(value)); }

status_t BQuery::PushUInt64(uint64 value) { return fData->Push(ItemKind::Value, std::to_string(value)); }

status_t BQuery::PushInt64(int64 value) { return fData->Push(ItemKind::Value, std::to_string(value)); }

status_t BQuery::PushFloat(float value) { return PushDouble(value); }

status_t BQuery::PushDouble(double value) {
  char text[64];
  snprintf(text, sizeof(text), "%.17g", value);
  return fData->Push(ItemKind::Value, text);
}

status_t BQuery::PushString(const char* value, bool caseInsensitive) {
  if (value == nullptr) {
    fData->stackBroken = true;
    return B_BAD_VALUE;
  }
  std::string text;
  for (const char* c = value; *c != '\0'; c++) {
    unsigned char byte = static_cast<unsigned char>(*c);
    if (caseInsensitive && isascii(byte) && isalpha(byte)) {
      text += '[';
      text += static_cast<char>(tolower(byte));
      text += static_cast<char>(toupper(byte));
      text += ']';
    } else {
      text += *c;
    }
  }
  return fData->Push(ItemKind::Value, text, true);
}

status_t BQuery::PushOp(query_op op) {
  Data& data = *fData;
  if (data.fetched) return B_NOT_ALLOWED;
  std::vector<StackItem>& stack = data.stack;
  auto fail = [&data]() {
    data.stackBroken = true;
    return B_BAD_VALUE;
  };

  if (op == B_NOT) {
    if (stack.empty() || stack.back().kind != ItemKind::Expression) return fail();
    stack.back().text = "(!" + stack.back().text + ")";
    return B_OK;
  }
  if (op == B_AND || op == B_OR) {
    if (stack.size() < 2 || stack[stack.size() - 1].kind != ItemKind::Expression ||
        stack[stack.size() - 2].kind != ItemKind::Expression)
      return fail();
    std::string right = stack.back().text;
    stack.pop_back();
    stack.back().text = "(" + stack.back().text + (op == B_AND ? "&&" : "||") + right + ")";
    return B_OK;
  }

  const char* symbol = nullptr;
  switch (op) {
    case B_EQ:
    case B_CONTAINS:
    case B_BEGINS_WITH:
    case B_ENDS_WITH: symbol = "=="; break;
    case B_NE: symbol = "!="; break;
    case B_LT: symbol = "<"; break;
    case B_LE: symbol = "<="; break;
    case B_GT: symbol = ">"; break;
    case B_GE: symbol = ">="; break;
    default: return fail();
  }
  if (stack.size() < 2 || stack[stack.size() - 1].kind != ItemKind::Value ||
      stack[stack.size() - 2].kind != ItemKind::Attribute)
    return fail();
  StackItem value = stack.back();
  stack.pop_back();
  std::string text = value.text;
  if (op == B_CONTAINS || op == B_BEGINS_WITH || op == B_ENDS_WITH) {
    if (!value.isString) return fail();
    if (op != B_BEGINS_WITH) text = "*" + text;
    if (op != B_ENDS_WITH) text += "*";
  }
  if (value.isString) text = Quote(text);
  stack.back().kind = ItemKind::Expression;
  stack.back().text = "(" + stack.back().text + symbol + text + ")";
  return B_OK;
}

status_t BQuery::SetPredicate(const char* expression) {
  if (expression == nullptr) return B_BAD_VALUE;
  if (fData->fetched) return B_NOT_ALLOWED;
  fData->stack.clear();
  fData->stackBroken = false;
  fData->predicate = expression;
  fData->hasPredicate = true;
  return B_OK;
}

status_t BQuery::SetVolume(const BVolume* volume) {
  if (volume == nullptr || volume->InitCheck() != B_OK) return B_BAD_VALUE;
  if (fData->fetched) return B_NOT_ALLOWED;
  fData->device = volume->Device();
  fData->hasVolume = true;
  return B_OK;
}

size_t BQuery::PredicateLength() {
  if (fData->BuildFromStack() != B_OK) return 0;
  return fData->predicate.size() + 1;
}

status_t BQuery::GetPredicate(char* buffer, size_t length) {
  if (buffer == nullptr) return B_BAD_VALUE;
  status_t status = fData->BuildFromStack();
  if (status != B_OK) return status;
  if (length < fData->predicate.size() + 1) return B_BAD_VALUE;
  memcpy(buffer, fData->predicate.c_str(), fData->predicate.size() + 1);
  return B_OK;
}

status_t BQuery::GetPredicate(BString* predicate) {
  if (predicate == nullptr) return B_BAD_VALUE;
  status_t status = fData->BuildFromStack();
  if (status != B_OK) return status;
  *predicate = fData->predicate.c_str();
  return B_OK;
}

status_t BQuery::Fetch() {
  Data& data = *fData;
  if (data.fetched) return B_NOT_ALLOWED;
  if (!data.hasVolume) return B_NO_INIT;
  status_t status = data.BuildFromStack();
  if (status != B_OK) return status;
  std::unique_ptr<PredicateNode> root;
  status = ParsePredicate(data.predicate, &root);
  if (status != B_OK) return status;
  std::string tail;
  std::vector<QueryParameter> parameters;
  status = CompilePredicate(*root, &tail, &parameters);
  if (status == B_OK) status = attribute_store::Select(tail, parameters, &data.hits);
  if (status != B_OK) return status;
  // Handed out in path order: the same order on every run, and each folder's
  // results together, so that checking them opens each folder once.
  std::sort(data.hits.begin(), data.hits.end(),
            [](const QueryHit& a, const QueryHit& b) { return a.path < b.path; });
  data.next = 0;
  data.fetched = true;
  return B_OK;
}

status_t BQuery::GetNextRef(entry_ref* ref) {
  if (ref == nullptr) return B_BAD_VALUE;
  if (!fData->fetched) return B_FILE_ERROR;
  return fData->NextHit(ref) ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t BQuery::GetNextEntry(BEntry* entry, bool traverse) {
  if (entry == nullptr) return B_BAD_VALUE;
  entry_ref ref;
  status_t status = GetNextRef(&ref);
  if (status != B_OK) return status;
  return entry->SetTo(&ref, traverse);
}

int32 BQuery::GetNextDirents(struct dirent* buffer, size_t length, int32 count) {
  if (buffer == nullptr || length < sizeof(struct dirent) || count < 1) return B_BAD_VALUE;
  if (!fData->fetched) return B_FILE_ERROR;
  entry_ref ref;
  if (!fData->NextHit(&ref)) return 0;
  memset(buffer, 0, sizeof(struct dirent));
  buffer->d_ino = static_cast<ino_t>(fData->hits[fData->next - 1].identity.inode);
  snprintf(buffer->d_name, sizeof(buffer->d_name), "%s", ref.name);
  buffer->d_reclen = sizeof(struct dirent);
  return 1;
}

status_t BQuery::Rewind() {
  if (!fData->fetched) return B_FILE_ERROR;
  fData->next = 0;
  // The walk starts again: its folders are looked at again.
  fData->CloseFolder();
  return B_OK;
}

// The number of results is not known without checking each one.
int32 BQuery::CountEntries() { return B_ERROR; }
