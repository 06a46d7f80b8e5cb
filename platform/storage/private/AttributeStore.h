// The attribute store: the attributes the programs give files and folders,
// wherever the node lies. Not for programs: BNode, BEntry, BDirectory and
// BQuery call it.
//
// An attribute lives with its node, as one of the node's extended
// attributes (see FileAttributes.h), so that it goes wherever the node
// goes: renames, moves, copies with cp -a, rsync -X, tar --xattrs and file
// managers, moves to other file systems. The attribute index (see
// AttributeIndex.h), one SQLite database in the suite's tree, lists the
// attributes' keys so that queries answer from it. Where a node's file
// system cannot keep a value (too large, a name too long, no extended
// attributes, no permission), the value is kept in the index alone, with a
// warning written once to the system log; such a value does not travel
// with copies of the node.
//
// A write changes the node at once, then notes the change in the process's
// journal (see IndexJournal.h) and leaves the index's rows to the process's
// index thread, which takes changes in groups: a query waits until the
// thread has taken this process's changes, and first brings in the changes
// of processes that died before theirs were taken. The index learns of
// nodes that got attributes behind its back (files copied in, a restored
// backup) when a listing meets them, when a query's walk reaches their
// folder, and at the first opening of the index in a process, which looks
// again at the folders it knows; a new index (or one whose database was
// deleted) walks the suite's trees once. An index of the earlier kind,
// which held every value itself, has its values moved onto their nodes at
// its first opening, resumed at the next should it be interrupted.
#ifndef PLATFORM_STORAGE_ATTRIBUTE_STORE_H
#define PLATFORM_STORAGE_ATTRIBUTE_STORE_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "SupportDefs.h"

namespace storage_detail {

// What tells one node from another that later took its place.
struct NodeIdentity {
  int64 device = -1;
  int64 inode = -1;
  int64 birth = 0;  // birth time in nanoseconds; 0 where the file system keeps none

  bool Matches(const NodeIdentity& other) const {
    return device == other.device && inode == other.inode &&
           (birth == 0 || other.birth == 0 || birth == other.birth);
  }
};

// The identity of an open file descriptor (O_PATH ones included), or of the
// node at a virtual path (links not followed).
status_t IdentityOfFd(int fd, NodeIdentity* identity);
status_t IdentityOfPath(const std::string& virtualPath, NodeIdentity* identity);
// The identity of entry `leaf` of an open folder, or of a real path with
// AT_FDCWD (links not followed).
status_t IdentityAt(int folderFd, const char* leaf, NodeIdentity* identity);

// The largest attribute value the store keeps; bigger writes are refused.
// Values beyond what the node's file system keeps (64 KB at most, about
// 4 KB for all of a node's attributes on ext4) stay in the index alone.
constexpr size_t kMaxAttributeSize = 32 * 1024 * 1024;

// The folder (at the top of the volume) that holds the database; directory
// listings leave it out.
extern const char kStoreFolderName[];

struct AttributeValue {
  type_code type = 0;
  std::string data;
};

// A parameter bound to a query statement: a number or a text.
struct QueryParameter {
  // Names and paths are bound as blobs, values compared as texts.
  enum class Kind { Integer, Real, Text, Blob } kind = Kind::Text;
  int64 integer = 0;
  double real = 0;
  std::string text;
};

// One row a query found: the node's path and the identity its rows carry.
struct QueryHit {
  std::string path;
  NodeIdentity identity;
};

// How one call reaches a node: its identity, how its extended attributes
// are reached (an open descriptor that takes them, else a real path), and
// the virtual path it was opened at (where the index looks for it first).
struct NodeHandle {
  NodeIdentity identity;
  int fd = -1;
  const char* realPath = nullptr;
  const std::string* virtualPath = nullptr;
  // Made by the caller's open and not typed since (see file_attributes).
  bool untyped = false;
};

namespace attribute_store {

// Checks an attribute name: B_BAD_VALUE for null or empty, B_NAME_TOO_LONG
// beyond B_ATTR_NAME_LENGTH bytes.
status_t CheckName(const char* name);

status_t Read(const NodeHandle& node, const char* name, AttributeValue* value);
// Offset 0 replaces the whole value; a later offset writes into the old
// value, filling any gap with zero bytes. Errors of the disk are answered
// here (B_DEVICE_FULL when neither the node nor the index has room).
status_t Write(const NodeHandle& node, const char* name, type_code type, off_t offset,
               const void* data, size_t length);
status_t Remove(const NodeHandle& node, const char* name);
// The node's attribute names in byte order.
status_t ListNames(const NodeHandle& node, std::vector<std::string>* names);
// Every attribute of the node, names in byte order.
status_t ReadAll(const NodeHandle& node,
                 std::vector<std::pair<std::string, AttributeValue>>* values);

// Keeps the index in step after the layer renamed `from` to `to`: the rows
// of `node` and of the entries below the old path take the new paths, and
// the rows of `replaced`, the node the rename put out of the file system
// (inode -1 when none), go.
void EntryMoved(const std::string& from, const std::string& to, const NodeIdentity& node,
                const NodeIdentity& replaced);
// After the layer removed the node's last name.
void NodeRemoved(const NodeIdentity& node, const std::string& path);
// The node was copied to a new one (to another file system) and removed:
// its index-only attributes belong to the copy (the others went with it).
void NodeReplaced(const NodeIdentity& from, const NodeIdentity& to);

// A listing or a query's walk reached the folder open at `folderFd` (any
// descriptor of it), whose virtual path is `path`: should its entries have
// changed since the index last looked, the index looks again, learning of
// nodes with attributes it does not know and dropping rows of nodes gone.
void MeetFolder(int folderFd, const std::string& path);

// Runs "SELECT path, device, inode, birth FROM ..." completed by `tail`, with
// every value bound from `parameters`. The columns of a node row are n.path,
// n.device, n.inode and n.birth; of an attribute row node, name, type, value
// and key (the comparable form of the value: an integer or real for numeric
// types, the text before the first zero byte for string types, else null).
status_t Select(const std::string& tail, const std::vector<QueryParameter>& parameters,
                std::vector<QueryHit>* hits);

// Waits, as a query does, until the index of the tree at `root` holds every
// change this process made and those of processes gone, for a reader of its
// rows through a connection of its own. B_ENTRY_NOT_FOUND when the tree has
// no index.
status_t SettleForReading(const std::string& root);

// Whether any row of attribute `name` has a numeric key, and any a text key.
status_t KeyKinds(const std::string& name, bool* hasNumbers, bool* hasTexts);

// A batch of the calling thread (nested ones join the outer one): until it
// ends, other threads' writes wait. EndBatch answers B_BAD_VALUE outside a
// batch.
void BeginBatch();
status_t EndBatch();

// Waits until the index holds every change this process made (and the
// changes of processes gone), and lets the process's journal go: before a
// test removes its tree, and when the name space is given another root.
void Settle();

// Settles, then closes the index: the next call opens it as a process
// starting would, running the work of its first opening, and warnings are
// written again (tests).
void RestartForTesting();

// The real path of the database file, and its integrity check ("ok" when sound).
std::string DatabasePath();
std::string IntegrityCheck();

// Called after each node whose values the move of an earlier index wrote
// onto it (tests interrupt the move with it); nullptr for none.
void SetMoveHookForTesting(void (*hook)(size_t moved));

}  // namespace attribute_store
}  // namespace storage_detail

#endif
