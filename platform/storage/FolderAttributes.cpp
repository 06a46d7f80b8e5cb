// A folder's files with their attributes: from the attribute index where it
// knows a file as it is now, else from the file itself.
#include "FolderAttributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "Directory.h"
#include "PathMapping.h"
#include "TypeConstants.h"
#include "private/AttributeIndex.h"
#include "private/AttributeStore.h"
#include "private/LogWriteVfs.h"
#include "private/StoragePrivate.h"
#include "private/WholeValues.h"

namespace storage_detail {
namespace whole_values {

namespace {

bool IsStringType(type_code type) {
  return type == B_STRING_TYPE || type == B_MIME_STRING_TYPE || type == B_ASCII_TYPE;
}

// Whether the index keys a value of `type` and `size` bytes as an integer
// that holds it whole (the sizes the index's keys take as numbers).
bool WholeInteger(type_code type, size_t size) {
  switch (type) {
    case B_INT8_TYPE:
    case B_CHAR_TYPE:
    case B_UINT8_TYPE:
    case B_BOOL_TYPE:
      return size == 1;
    case B_INT16_TYPE:
    case B_UINT16_TYPE:
      return size == 2;
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
      return size == 4;
    case B_TIME_TYPE:
    case B_INT64_TYPE:
    case B_OFF_T_TYPE:
    case B_SSIZE_T_TYPE:
    case B_UINT64_TYPE:
    case B_SIZE_T_TYPE:
      return size == 4 || size == 8;
    default:
      return false;
  }
}

constexpr char kMark = '=';

}  // namespace

std::string MarkFor(type_code type, const std::string& data) {
  if (IsStringType(type)) {
    size_t zero = data.find('\0');
    if (zero != std::string::npos && zero + 1 != data.size()) return std::string();
  } else if (!WholeInteger(type, data.size())) {
    return std::string();
  } else if ((type == B_UINT64_TYPE || type == B_SIZE_T_TYPE) && data.size() == 8) {
    // Beyond the largest signed number the key is a real, which rounds.
    uint64 value;
    memcpy(&value, data.data(), sizeof(value));
    if (value > static_cast<uint64>(INT64_MAX)) return std::string();
  }
  return kMark + std::to_string(data.size());
}

// The value a marked row gives back from its key column; false when the
// mark or the key is not what MarkFor and the index's keys make.
bool FromKey(type_code type, const std::string& mark, sqlite3_stmt* row, int keyColumn,
             std::string* data) {
  if (mark.size() < 2 || mark[0] != kMark) return false;
  size_t size = 0;
  for (size_t i = 1; i < mark.size(); i++) {
    if (mark[i] < '0' || mark[i] > '9' || size > 1000000000) return false;
    size = size * 10 + static_cast<size_t>(mark[i] - '0');
  }
  int kind = sqlite3_column_type(row, keyColumn);
  if (IsStringType(type)) {
    if (kind != SQLITE_TEXT) return false;
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, keyColumn));
    size_t length = static_cast<size_t>(sqlite3_column_bytes(row, keyColumn));
    if (text == nullptr && length > 0) return false;
    if (size == length + 1) {
      data->assign(text != nullptr ? text : "", length);
      data->push_back('\0');
      return true;
    }
    if (size != length) return false;
    data->assign(text != nullptr ? text : "", length);
    return true;
  }
  if (kind != SQLITE_INTEGER || !WholeInteger(type, size)) return false;
  // The key is the number sign- or zero-extended: its low bytes are the value.
  int64 value = sqlite3_column_int64(row, keyColumn);
  data->resize(size);
  switch (size) {
    case 1: {
      int8 low = static_cast<int8>(value);
      memcpy(&(*data)[0], &low, 1);
      return true;
    }
    case 2: {
      int16 low = static_cast<int16>(value);
      memcpy(&(*data)[0], &low, 2);
      return true;
    }
    case 4: {
      int32 low = static_cast<int32>(value);
      memcpy(&(*data)[0], &low, 4);
      return true;
    }
    case 8:
      memcpy(&(*data)[0], &value, 8);
      return true;
    default:
      return false;
  }
}

}  // namespace whole_values

namespace {

constexpr int64 kSecond = 1000000000;
// About as many attributes as a person file or a message file has.
constexpr size_t kUsualAttributes = 12;

// What the index holds of one node of the folder.
struct Known {
  int64 birth = 0;
  int64 changed = 0;
  bool whole = true;  // every attribute's value could be given back
  std::vector<BNode::Attribute> attributes;
};

// A read-only connection to the index, kept while the database file stays
// the same (and dropped, not closed, in a forked child, whose parent owns
// its locks). The database is read through a mapping of the file rather
// than copied page by page.
class Reader {
public:
  ~Reader() { Drop(true); }

  sqlite3* For(const std::string& database) {
    struct stat st;
    if (stat(database.c_str(), &st) != 0) {
      Drop(true);
      return nullptr;
    }
    if (fPid != getpid()) {
      Drop(false);
    } else if (fDb != nullptr && (fPath != database || fDevice != st.st_dev || fInode != st.st_ino)) {
      Drop(true);
    }
    if (fDb != nullptr) return fDb;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        LogWriteVfsName()) != SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v3(db,
                           "SELECT n.inode, n.birth, n.changed, a.name, a.type, a.value, a.key, "
                           "a.indexonly FROM folders f JOIN nodes n ON n.folder = f.id "
                           "JOIN attrs a ON a.node = n.id "
                           "WHERE f.device = ?1 AND f.inode = ?2 AND n.device = ?1 "
                           "AND (?3 = 0 OR f.birth = 0 OR f.birth = ?3)",
                           -1, SQLITE_PREPARE_PERSISTENT, &fSelect, nullptr) != SQLITE_OK) {
      sqlite3_finalize(fSelect);
      fSelect = nullptr;
      sqlite3_close_v2(db);
      return nullptr;
    }
    fDb = db;
    fPath = database;
    fDevice = st.st_dev;
    fInode = st.st_ino;
    fPid = getpid();
    return fDb;
  }

  sqlite3_stmt* Select() const { return fSelect; }

private:
  void Drop(bool close) {
    if (close && fPid == getpid()) {
      sqlite3_finalize(fSelect);
      sqlite3_close_v2(fDb);
    }
    fSelect = nullptr;
    fDb = nullptr;
    fPid = getpid();
  }

  sqlite3* fDb = nullptr;
  sqlite3_stmt* fSelect = nullptr;
  std::string fPath;
  dev_t fDevice = 0;
  ino_t fInode = 0;
  pid_t fPid = getpid();
};

// The readers not in use, kept between calls so that their pages stay
// mapped and their statements made: a call takes one (or makes one) and
// gives it back.
class Readers {
public:
  std::unique_ptr<Reader> Take() {
    std::lock_guard<std::mutex> hold(fLock);
    if (fPid != getpid()) {
      // A forked child: its parent's connections are not its to use (a
      // reader made by another process leaves its connection unclosed).
      fIdle.clear();
      fPid = getpid();
    }
    if (fIdle.empty()) return std::make_unique<Reader>();
    std::unique_ptr<Reader> reader = std::move(fIdle.back());
    fIdle.pop_back();
    return reader;
  }

  void Give(std::unique_ptr<Reader> reader) {
    std::lock_guard<std::mutex> hold(fLock);
    if (fPid == getpid()) fIdle.push_back(std::move(reader));
  }

private:
  std::mutex fLock;
  std::vector<std::unique_ptr<Reader>> fIdle;
  pid_t fPid = getpid();
};

Readers& IdleReaders() {
  // Left to the process's end: a connection is closed by the thread that
  // took it, never by the exit's destructors while another thread reads.
  static Readers* readers = new Readers;
  return *readers;
}

// The index's rows of the nodes it found in the folder, by inode; empty
// when there is no index or it cannot be read.
std::unordered_map<int64, Known> IndexedIn(const NodeIdentity& folder) {
  std::unordered_map<int64, Known> known;
  std::string root = PathMapping::Root();
  if (attribute_store::SettleForReading(root) != B_OK) return known;
  std::unique_ptr<Reader> reader = IdleReaders().Take();
  struct GiveBack {
    std::unique_ptr<Reader>& reader;
    ~GiveBack() { IdleReaders().Give(std::move(reader)); }
  } giveBack{reader};
  if (reader->For(attribute_index::DatabaseFileFor(root)) == nullptr) return known;
  sqlite3_stmt* select = reader->Select();
  sqlite3_bind_int64(select, 1, folder.device);
  sqlite3_bind_int64(select, 2, folder.inode);
  sqlite3_bind_int64(select, 3, folder.birth);
  int result;
  // A node's rows come together (the join takes node after node): the node
  // is looked up once for them rather than once a row.
  Known* last = nullptr;
  int64 lastInode = 0;
  while ((result = sqlite3_step(select)) == SQLITE_ROW) {
    int64 inode = sqlite3_column_int64(select, 0);
    if (last == nullptr || inode != lastInode) {
      last = &known[inode];
      lastInode = inode;
    }
    Known& node = *last;
    node.birth = sqlite3_column_int64(select, 1);
    node.changed = sqlite3_column_int64(select, 2);
    if (!node.whole) continue;
    // Room for a person's or a message's attributes at the first one.
    if (node.attributes.empty()) node.attributes.reserve(kUsualAttributes);
    BNode::Attribute attribute;
    const void* name = sqlite3_column_blob(select, 3);
    attribute.name.assign(name != nullptr ? static_cast<const char*>(name) : "",
                          static_cast<size_t>(sqlite3_column_bytes(select, 3)));
    attribute.type = static_cast<type_code>(sqlite3_column_int64(select, 4));
    const void* value = sqlite3_column_blob(select, 5);
    std::string stored(value != nullptr ? static_cast<const char*>(value) : "",
                       static_cast<size_t>(sqlite3_column_bytes(select, 5)));
    if (sqlite3_column_int64(select, 7) != 0)
      attribute.value = std::move(stored);  // the index is where this value lives
    else if (!whole_values::FromKey(attribute.type, stored, select, 6, &attribute.value))
      node.whole = false;
    node.attributes.push_back(std::move(attribute));
  }
  sqlite3_reset(select);
  // A listing cut short answers nothing: every file is read instead.
  if (result != SQLITE_DONE) known.clear();
  return known;
}

NodeIdentity IdentityOf(const struct statx& info) {
  NodeIdentity identity;
  identity.device = static_cast<int64>(makedev(info.stx_dev_major, info.stx_dev_minor));
  identity.inode = static_cast<int64>(info.stx_ino);
  if (info.stx_mask & STATX_BTIME)
    identity.birth = static_cast<int64>(info.stx_btime.tv_sec) * kSecond + info.stx_btime.tv_nsec;
  return identity;
}

// Reads a file's attributes from the file, as BNode::ReadAttrs does.
status_t ReadFile(const NodeIdentity& identity, const std::string& virtualPath,
                  const std::string& realPath, std::vector<BNode::Attribute>* attributes) {
  NodeHandle handle;
  handle.identity = identity;
  handle.realPath = realPath.c_str();
  handle.virtualPath = &virtualPath;
  std::vector<std::pair<std::string, AttributeValue>> values;
  status_t status = attribute_store::ReadAll(handle, &values);
  if (status != B_OK) return status;
  for (auto& value : values) {
    BNode::Attribute attribute;
    attribute.name = std::move(value.first);
    attribute.type = value.second.type;
    attribute.value = std::move(value.second.data);
    attributes->push_back(std::move(attribute));
  }
  return B_OK;
}

}  // namespace
}  // namespace storage_detail

using namespace storage_detail;

status_t read_folder_attributes(const BDirectory& folder, std::vector<FolderEntry>* entries) {
  if (entries == nullptr) return B_BAD_VALUE;
  entries->clear();
  if (folder.InitCheck() != B_OK) return B_NO_INIT;
  const std::string& path = folder.VirtualPath();
  std::string real = PathMapping::ToReal(path);
  int fd = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return StatusForErrno(errno);
  NodeIdentity here;
  if (IdentityOfFd(fd, &here) != B_OK) {
    close(fd);
    return B_IO_ERROR;
  }
  // The rows are read before the entries are looked at: a file changed in
  // between has a change time the rows do not have, and is read itself.
  std::unordered_map<int64, Known> known = IndexedIn(here);

  std::vector<std::string> names;
  std::vector<std::string> placed;
  int listing = dup(fd);
  if (listing < 0 || !ListFolderNames(listing, path, &names, &placed)) {
    int error = errno;
    close(fd);
    return StatusForErrno(error);
  }
  std::sort(placed.begin(), placed.end());

  bool readAny = false;
  entries->reserve(names.size());
  for (std::string& name : names) {
    // The entry's paths are made only where it is read from its file (most
    // files' rows are current) or placed elsewhere.
    bool elsewhere = std::binary_search(placed.begin(), placed.end(), name);
    std::string virtualPath, realPath;
    if (elsewhere) {
      virtualPath = JoinVirtual(path, name.c_str());
      realPath = PathMapping::ToReal(virtualPath);
    }
    struct statx info;
    if (statx(elsewhere ? AT_FDCWD : fd, elsewhere ? realPath.c_str() : name.c_str(),
              AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME,
              &info) != 0)
      continue;  // gone since the listing
    FolderEntry entry;
    entry.name = std::move(name);
    entry.inode = static_cast<ino_t>(info.stx_ino);
    entry.kind = static_cast<unsigned char>(IFTODT(info.stx_mode));
    if (S_ISREG(info.stx_mode)) {
      NodeIdentity identity = IdentityOf(info);
      int64 changed = static_cast<int64>(info.stx_ctime.tv_sec) * kSecond + info.stx_ctime.tv_nsec;
      auto row = known.find(identity.inode);
      NodeIdentity rowIdentity{identity.device, identity.inode,
                               row != known.end() ? row->second.birth : 0};
      // Trusted only for the same node unchanged since the index read it
      // (a change of its attributes changes its change time).
      if (!elsewhere && row != known.end() && row->second.whole && row->second.changed != 0 &&
          row->second.changed == changed && rowIdentity.Matches(identity)) {
        entry.attributes = std::move(row->second.attributes);
        // The rows come in name order through the index's key (node, name).
        auto byName = [](const BNode::Attribute& a, const BNode::Attribute& b) { return a.name < b.name; };
        if (!std::is_sorted(entry.attributes.begin(), entry.attributes.end(), byName))
          std::sort(entry.attributes.begin(), entry.attributes.end(), byName);
      } else {
        if (!elsewhere) {
          virtualPath = JoinVirtual(path, entry.name.c_str());
          realPath = real + "/" + entry.name;
        }
        entry.status = ReadFile(identity, virtualPath, realPath, &entry.attributes);
        readAny = true;
      }
    }
    entries->push_back(std::move(entry));
  }
  // Files the index did not know as they are: it looks at the folder as a
  // listing would, so that it knows them next time.
  if (readAny) attribute_store::MeetFolder(fd, path);
  close(fd);
  return B_OK;
}
