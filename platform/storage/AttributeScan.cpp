// The index learning what nodes hold from their extended attributes.
#include "private/AttributeScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "PathMapping.h"
#include "SysLog.h"
#include "private/FileAttributes.h"
#include "private/StoragePrivate.h"

namespace storage_detail {
namespace attribute_scan {

using attribute_index::Flag;
using attribute_index::FolderRecord;
using attribute_index::NodeRecord;
using attribute_index::Session;

namespace {

constexpr int64 kSecond = 1000000000;
// How old a folder's change time must be before its stamp is trusted: far
// above the kernel's stamping tick.
constexpr int64 kSettledAge = 2 * kSecond;
// A walk or a move commits after this many nodes, so that its work is kept
// should it be interrupted, and other users of the index get a turn.
constexpr size_t kNodesPerCommit = 2000;
// The system log's level for warnings.
constexpr int32 kLogWarning = 4;

std::atomic<void (*)(size_t)> sMoveHook{nullptr};

int64 Nanoseconds(const struct statx_timestamp& time) {
  return static_cast<int64>(time.tv_sec) * kSecond + time.tv_nsec;
}

NodeIdentity IdentityFrom(const struct statx& info) {
  NodeIdentity identity;
  identity.device = static_cast<int64>(makedev(info.stx_dev_major, info.stx_dev_minor));
  identity.inode = static_cast<int64>(info.stx_ino);
  if (info.stx_mask & STATX_BTIME) identity.birth = Nanoseconds(info.stx_btime);
  return identity;
}

constexpr unsigned kEntryFields = STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME;

// The real path of an open descriptor, empty when unknown.
std::string RealPathOf(int fd) {
  char link[64];
  snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  char buffer[PATH_MAX + 1];
  ssize_t length = readlink(link, buffer, sizeof(buffer) - 1);
  if (length <= 0 || buffer[0] != '/') return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string Join(const std::string& folder, const char* leaf) {
  return (folder == "/" ? std::string() : folder) + "/" + leaf;
}

// The names of a folder's entries (without "." and ".."); the suite's index
// folder at the top of the tree is none.
std::vector<std::string> EntriesOf(int fd, const std::string& realFolder) {
  std::vector<std::string> names;
  int listing = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return names;
  }
  bool atTreeTop = realFolder == PathMapping::Root() ||
                   (realFolder == "/" && PathMapping::Root().empty());
  while (struct dirent* item = readdir(dir)) {
    if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
    if (atTreeTop && strcmp(item->d_name, kStoreFolderName) == 0) continue;
    names.emplace_back(item->d_name);
  }
  closedir(dir);
  return names;
}

// Reads the node's attributes from its file and makes its rows say the
// same; `moving` also moves its index-only values onto it. False when the
// file could not be read as the node: the path no longer names it once its
// values are read (renamed or removed meanwhile, some values maybe unread),
// and then the rows are left as they were.
bool Reindex(Session& session, const NodeIdentity& identity, const std::string& path,
             int64 folder, int64 changed, const std::string& realPath, bool moving,
             const std::map<std::string, AttributeValue>* written = nullptr) {
  file_attributes::Place place{-1, realPath.c_str(), true};
  std::vector<std::pair<std::string, AttributeValue>> values;
  if (written == nullptr) {
    if (file_attributes::GetAll(place, &values) == file_attributes::Outcome::Failed) return false;
  } else {
    // The node's names, then only the values the caller did not write.
    std::vector<std::string> names;
    if (file_attributes::List(place, &names) == file_attributes::Outcome::Failed) return false;
    for (std::string& name : names) {
      auto known = written->find(name);
      AttributeValue value;
      if (known != written->end())
        value = known->second;
      else if (file_attributes::Get(place, name, &value) != file_attributes::Outcome::Done)
        continue;
      values.emplace_back(std::move(name), std::move(value));
    }
  }
  NodeIdentity there;
  if (IdentityAt(AT_FDCWD, realPath.c_str(), &there) != B_OK || !there.Matches(identity))
    return false;
  NodeRecord record;
  int64 id = session.FindNode(identity, &record);
  if (values.empty() && id == 0) return true;
  if (id == 0) {
    id = session.MakeNode(identity, path, folder);
    if (id == 0) return false;
  } else if (record.path != path) {
    // A node with several names (hard links) keeps the one its row has.
    NodeIdentity there;
    if (record.path.empty() || IdentityOfPath(record.path, &there) != B_OK ||
        !there.Matches(identity))
      session.SetNodePlace(id, path, folder);
  }
  std::map<std::string, bool> known;
  for (const auto& row : session.Attributes(id)) known.emplace(row.first, row.second);
  std::set<std::string> onNode;
  for (const auto& value : values) {
    auto row = known.find(value.first);
    if (row != known.end() && row->second) {
      // The index's own value stays what reads answer: the node's copy is
      // either the old value a move to the index has yet to take off, or a
      // new one whose write has yet to make the index let go of its own
      // (and, interrupted, leaves the old value, as an interrupted write
      // does).
      onNode.insert(value.first);
      continue;
    }
    session.PutAttribute(id, value.first, value.second.type, value.second.data, false);
    onNode.insert(value.first);
  }
  session.SetNodeChanged(id, changed);
  for (const auto& row : known)
    if (!row.second && onNode.count(row.first) == 0) session.DropAttribute(id, row.first);
  if (moving && record.indexOnly > 0) MoveOnto(session, id, identity, realPath);
  return true;
}

}  // namespace

bool ReadNode(Session& session, const NodeIdentity& identity, const std::string& path,
              int64 changed, const std::string& realPath,
              const std::map<std::string, AttributeValue>* written) {
  return Reindex(session, identity, path, FolderOf(session, path), changed, realPath, false,
                 written);
}

namespace {

struct Entry {
  std::string name;
  NodeIdentity identity;
  int64 changed;
  bool folder;
};

// The entries of a folder that may have attributes (files and folders),
// with their identities.
std::vector<Entry> LookAtEntries(int fd, const std::string& realFolder) {
  std::vector<Entry> entries;
  for (std::string& name : EntriesOf(fd, realFolder)) {
    struct statx info;
    if (statx(fd, name.c_str(), AT_SYMLINK_NOFOLLOW, kEntryFields, &info) != 0) continue;
    bool folder = S_ISDIR(info.stx_mode);
    if (!folder && !S_ISREG(info.stx_mode)) continue;
    entries.push_back({std::move(name), IdentityFrom(info), Nanoseconds(info.stx_ctime), folder});
  }
  return entries;
}

}  // namespace

bool LookAtFolder(int fd, NodeIdentity* identity, FolderStamp* stamp) {
  // The clock is read before the folder: a stamp settled by then was
  // settled when the entries were read after it.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct statx info;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME | STATX_CTIME | STATX_MTIME, &info) != 0)
    return false;
  *identity = IdentityFrom(info);
  stamp->changed = Nanoseconds(info.stx_ctime);
  stamp->modified = Nanoseconds(info.stx_mtime);
  int64 clock = static_cast<int64>(now.tv_sec) * kSecond + now.tv_nsec;
  stamp->settled = (info.stx_mask & (STATX_CTIME | STATX_MTIME)) == (STATX_CTIME | STATX_MTIME) &&
                   stamp->changed <= clock - kSettledAge;
  return true;
}

bool FolderHasAttributes(int fd) {
  std::string real = RealPathOf(fd);
  if (real.empty()) return false;
  for (const Entry& entry : LookAtEntries(fd, real)) {
    std::string path = Join(real, entry.name.c_str());
    if (file_attributes::HasAny({-1, path.c_str(), true})) return true;
  }
  return false;
}

namespace {

// ScanFolder's work, also handing out the entries that are folders.
void Scan(Session& session, int fd, const NodeIdentity& identity, const FolderStamp& stamp,
          const std::string& path, bool moving, std::vector<std::string>* subfolders) {
  std::string real = RealPathOf(fd);
  if (real.empty()) return;
  int64 folder = session.FindFolder(identity);
  std::unordered_map<int64, NodeRecord> rows;
  if (folder != 0)
    for (NodeRecord& record : session.NodesIn(folder)) rows.emplace(record.identity.inode, record);
  for (const Entry& entry : LookAtEntries(fd, real)) {
    if (entry.folder && subfolders != nullptr) subfolders->push_back(entry.name);
    std::string entryPath = Join(path, entry.name.c_str());
    std::string entryReal = Join(real, entry.name.c_str());
    auto row = rows.find(entry.identity.inode);
    if (row != rows.end() && row->second.identity.Matches(entry.identity)) {
      NodeRecord known = row->second;
      rows.erase(row);
      if (known.changed == entry.changed && known.path == entryPath &&
          !(moving && known.indexOnly > 0))
        continue;
    } else if (!file_attributes::HasAny({-1, entryReal.c_str(), true})) {
      // A node without attributes on it, unless the index holds values of
      // its own for it (it was moved here behind the index's back).
      if (!attribute_index::MayHaveIndexOnly(session.Root(), entry.identity, false) ||
          session.FindNode(entry.identity) == 0)
        continue;
    }
    if (folder == 0) folder = session.MakeFolder(identity, path);
    Reindex(session, entry.identity, entryPath, folder, entry.changed, entryReal, moving);
  }
  // Rows of nodes no longer here: gone, or moved behind the index's back
  // (found again where a listing meets them). Index-only values stay.
  for (const auto& row : rows) session.DropNode(row.second.id, true);
  if (folder == 0) return;
  if (session.NodesIn(folder).empty())
    session.DropFolder(folder);
  else
    session.SetFolderStamp(folder, path, stamp.changed, stamp.modified, stamp.settled);
}

// Walks the folders below `real` (a folder of virtual path `path`), on its
// file system only, scanning each.
void Walk(Session& session, const std::string& realTop, bool moving,
          std::set<std::pair<int64, int64>>* visited, size_t* sinceCommit) {
  struct stat top;
  if (stat(realTop.c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) return;
  std::vector<std::string> pending{realTop};
  std::string index = PathMapping::Root() + "/" + kStoreFolderName;
  while (!pending.empty()) {
    std::string real = std::move(pending.back());
    pending.pop_back();
    if (real == index) continue;
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (real == realTop ? 0 : O_NOFOLLOW);
    int fd = open(real.c_str(), flags);
    if (fd < 0) continue;
    NodeIdentity identity;
    FolderStamp stamp;
    std::string path;
    if (LookAtFolder(fd, &identity, &stamp) &&
        static_cast<dev_t>(identity.device) == top.st_dev &&
        visited->insert({identity.device, identity.inode}).second &&
        PathMapping::ToVirtual(real, &path)) {
      std::vector<std::string> subfolders;
      Scan(session, fd, identity, stamp, path, moving, &subfolders);
      *sinceCommit += subfolders.size() + 1;
      for (const std::string& name : subfolders) pending.push_back(Join(real, name.c_str()));
      if (*sinceCommit >= kNodesPerCommit) {
        session.Commit();
        session.Begin();
        *sinceCommit = 0;
      }
    }
    close(fd);
  }
}

// Drops the rows of a folder the index knew and that is gone from its path.
void DropFolderRows(Session& session, const FolderRecord& folder) {
  for (const NodeRecord& node : session.NodesIn(folder.id)) session.DropNode(node.id, true);
  session.DropFolder(folder.id);
}

// Looks again at each folder the index knows, where it changed.
void CheckFolders(Session& session) {
  for (const FolderRecord& record : session.Folders()) {
    std::string real = PathMapping::ToReal(record.path);
    int fd = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    NodeIdentity identity;
    FolderStamp stamp;
    bool there = fd >= 0 && LookAtFolder(fd, &identity, &stamp);
    if (there && identity.Matches(record.identity) && record.settled &&
        stamp.changed == record.changed && stamp.modified == record.modified) {
      close(fd);
      continue;
    }
    if (!session.Begin()) {
      if (fd >= 0) close(fd);
      return;
    }
    // Another folder at the path (a restored backup, say) is scanned anew.
    if (!there || !identity.Matches(record.identity)) DropFolderRows(session, record);
    if (there) Scan(session, fd, identity, stamp, record.path, false, nullptr);
    session.Commit();
    if (fd >= 0) close(fd);
  }
}

// Moves the index-only values of every node that has some, from where an
// interrupted move stopped.
void MoveRemaining(Session& session) {
  int64 after = session.GetFlag(Flag::MovedUpTo);
  for (;;) {
    std::vector<NodeRecord> nodes = session.NodesWithIndexOnly(after, 200);
    if (nodes.empty()) break;
    if (!session.Begin()) return;
    for (const NodeRecord& node : nodes) {
      std::string real = PathMapping::ToReal(node.path);
      NodeIdentity there;
      if (IdentityAt(AT_FDCWD, real.c_str(), &there) == B_OK && there.Matches(node.identity))
        MoveOnto(session, node.id, node.identity, real);
    }
    after = nodes.back().id;
    session.SetFlag(Flag::MovedUpTo, after);
    if (session.Commit() != B_OK) return;
  }
  if (!session.Begin()) return;
  session.SetFlag(Flag::Moving, 0);
  session.Commit();
}

}  // namespace

void ScanFolder(Session& session, int fd, const NodeIdentity& identity, const FolderStamp& stamp,
                const std::string& path) {
  Scan(session, fd, identity, stamp, path, false, nullptr);
}

int64 FolderOf(Session& session, const std::string& path) {
  std::string parent = ParentOf(path);
  if (parent.empty()) return 0;
  struct statx info;
  if (statx(AT_FDCWD, PathMapping::ToReal(parent).c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0)
    return 0;
  return session.MakeFolder(IdentityFrom(info), parent);
}

void Replay(Session& session, const std::vector<index_journal::Note>& notes) {
  using Kind = index_journal::Note::Kind;
  // The nodes written, each with the path it has after the later moves.
  std::vector<std::pair<NodeIdentity, std::string>> written;
  auto same = [](const NodeIdentity& a, const NodeIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
  };
  for (const index_journal::Note& note : notes) {
    switch (note.kind) {
      case Kind::Wrote: {
        auto found = std::find_if(written.begin(), written.end(),
                                  [&](const auto& w) { return same(w.first, note.node); });
        if (found != written.end())
          found->second = note.path;
        else
          written.emplace_back(note.node, note.path);
        break;
      }
      case Kind::Moved: {
        int64 folder = session.FindNode(note.node) != 0 ? FolderOf(session, note.to) : 0;
        session.Moved(note.path, note.to, note.node, folder, note.other);
        for (auto& w : written) {
          const std::string& from = note.path;
          if (w.second == from ||
              (w.second.size() > from.size() && w.second.compare(0, from.size(), from) == 0 &&
               w.second[from.size()] == '/'))
            w.second = note.to + w.second.substr(from.size());
        }
        break;
      }
      case Kind::Removed: {
        int64 id = session.FindNode(note.node);
        if (id != 0) session.DropNode(id, false);
        int64 folder = session.FindFolder(note.node);
        if (folder != 0) session.DropFolder(folder);
        written.erase(std::remove_if(written.begin(), written.end(),
                                     [&](const auto& w) { return same(w.first, note.node); }),
                      written.end());
        break;
      }
    }
  }
  for (const auto& w : written) {
    std::string real = PathMapping::ToReal(w.second);
    struct statx info;
    if (statx(AT_FDCWD, real.c_str(), AT_SYMLINK_NOFOLLOW, kEntryFields, &info) != 0) continue;
    NodeIdentity there = IdentityFrom(info);
    if (!there.Matches(w.first)) continue;
    Reindex(session, there, w.second, FolderOf(session, w.second), Nanoseconds(info.stx_ctime), real,
            false);
  }
}

void Start(Session& session) {
  bool moving = session.GetFlag(Flag::Moving) != 0;
  if (session.GetFlag(Flag::Walked) == 0) {
    // A new index, or one whose database went: everything the suite's trees
    // hold is read. Nodes elsewhere are met again by listings.
    if (!session.Begin()) return;
    std::set<std::pair<int64, int64>> visited;
    size_t sinceCommit = 0;
    // The suite's tree ("/boot"), and the home and settings folders, which
    // may lie elsewhere.
    for (const char* top : {"/boot", "/boot/home", "/boot/home/config"})
      Walk(session, PathMapping::ToReal(top), moving, &visited, &sinceCommit);
    session.SetFlag(Flag::Walked, 1);
    if (session.Commit() != B_OK) return;
    if (moving) MoveRemaining(session);
    return;
  }
  if (moving) MoveRemaining(session);
  CheckFolders(session);
}

void MoveOnto(Session& session, int64 node, const NodeIdentity& identity,
              const std::string& realPath) {
  std::vector<std::pair<std::string, AttributeValue>> values;
  if (session.AllIndexOnly(identity, &values) != B_OK || values.empty()) return;
  // The small ones first: the more attributes travel with the node.
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
    return a.second.data.size() < b.second.data.size();
  });
  file_attributes::Place place{-1, realPath.c_str(), true};
  for (const auto& value : values) {
    int error = 0;
    file_attributes::Outcome outcome = file_attributes::Set(
        place, value.first, value.second.type, value.second.data.data(), value.second.data.size(),
        &error);
    if (outcome == file_attributes::Outcome::Done)
      session.PutAttribute(node, value.first, value.second.type, value.second.data, false);
    else
      WarnIndexOnly(identity, realPath, value.first, error);
  }
  static std::atomic<size_t> moved{0};
  if (void (*hook)(size_t) = sMoveHook.load()) hook(++moved);
}

namespace {

std::mutex sWarnedLock;
std::set<std::pair<int64, int>> sWarned;

}  // namespace

void ForgetWarnings() {
  std::lock_guard<std::mutex> hold(sWarnedLock);
  sWarned.clear();
}

void WarnIndexOnly(const NodeIdentity& node, const std::string& path, const std::string& name,
                   int error) {
  {
    std::lock_guard<std::mutex> hold(sWarnedLock);
    if (!sWarned.insert({node.device, error}).second) return;
  }
  std::string why = error != 0 ? strerror(error) : "not kept";
  std::string text = "Attributes of files on device " + std::to_string(major(node.device)) + ":" +
                     std::to_string(minor(node.device)) +
                     " are kept in the attribute index alone, and do not travel with copies of "
                     "the files (the first: \"" +
                     name + "\" of " + path + ": " + why + ")";
  log_syslog(B_LOG_USER | kLogWarning, text.c_str());
}

void SetMoveHook(void (*hook)(size_t moved)) { sMoveHook.store(hook); }

}  // namespace attribute_scan
}  // namespace storage_detail
