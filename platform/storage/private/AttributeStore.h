// The attribute store: one SQLite database in the suite's own tree that holds
// every attribute of every node the programs give attributes, wherever the
// node lies (the suite's folders, the home folder, any other file system the
// user reaches), indexed by attribute name and value so that queries can
// answer from the index. Not for programs: BNode, BEntry and BQuery call it.
// One database serves every file system because most of them cannot hold
// one of their own (read-only ones, other users' folders, removable media).
//
// Rows are keyed by the node's identity (device, inode and birth time), so
// that attributes follow the node whatever its path becomes: an open node
// renamed or moved, by the layer or behind its back, keeps them, and a new
// node at the old name starts without any. A row of the same inode but
// another birth time is an earlier node's, removed behind the layer's back:
// it is not trusted. Each row also carries the node's last known virtual
// path, which queries answer with and check against the node on disk; the
// layer's renames, moves and attribute writes keep it current.
//
// Each call is one transaction in a WAL journal (or one savepoint of a
// batch's transaction), so a process killed at any moment leaves every value
// either old or new. One connection per process
// serves every thread under one lock. A node's repeated reads of a value
// are answered from memory for as long as no process has committed to the
// database since the value was read.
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

// A node's current virtual path for the store, worked out only when the store
// needs it: a row whose path still names the node has no use for it. Made
// from a known path, or from a function that finds it (an open node asks the
// kernel where its descriptor is now). Empty when unknown or when the node
// has no name left.
class NodePath {
public:
  NodePath(const std::string& path) : fPath(path), fKnown(true) {}
  NodePath(std::string (*find)(const void* context), const void* context)
      : fFind(find), fContext(context) {}

  // False for a path known to be empty: the caller asks for no repair.
  bool Wanted() const { return !fKnown || !fPath.empty(); }

  const std::string& Get() const {
    if (!fKnown) {
      fPath = fFind(fContext);
      fKnown = true;
    }
    return fPath;
  }

private:
  std::string (*fFind)(const void*) = nullptr;
  const void* fContext = nullptr;
  mutable std::string fPath;
  mutable bool fKnown = false;
};

namespace attribute_store {

// Checks an attribute name: B_BAD_VALUE for null or empty, B_NAME_TOO_LONG
// beyond B_ATTR_NAME_LENGTH bytes.
status_t CheckName(const char* name);

// Every call names its node by identity, so that a caller working on one
// node (an open BNode, a batch of writes) finds the same row each time
// whatever the node's path; the row is found through the unique index on
// (device, inode). `path`, where given, is the node's virtual path as it is
// now: a row whose own path no longer names the node takes it, so that
// queries find the node there. It is asked for only then, and when a row is
// made.
status_t Read(const NodeIdentity& node, const NodePath& path, const char* name,
              AttributeValue* value);
// Offset 0 replaces the whole value; a later offset writes into the old
// value, filling any gap with zero bytes.
status_t Write(const NodeIdentity& node, const NodePath& path, const char* name,
               type_code type, off_t offset, const void* data, size_t length);
status_t Remove(const NodeIdentity& node, const char* name);
// The node's attribute names in byte order.
status_t ListNames(const NodeIdentity& node, const NodePath& path,
                   std::vector<std::string>* names);
// Every attribute of the node, names in byte order, in one read.
status_t ReadAll(const NodeIdentity& node, const NodePath& path,
                 std::vector<std::pair<std::string, AttributeValue>>* values);

// Keeps rows in step after the layer renamed `from` to `to`: the rows of
// `node` and of the entries below the old path take the new paths, and the
// rows of `replaced`, the node the rename put out of the file system (inode
// -1 when none), go.
void EntryMoved(const std::string& from, const std::string& to, const NodeIdentity& node,
                const NodeIdentity& replaced);
// After the layer removed the node's last name.
void NodeRemoved(const NodeIdentity& node);
// The node was copied to a new one (to another file system) and removed: its
// attributes belong to the copy.
void NodeReplaced(const NodeIdentity& from, const NodeIdentity& to);

// Runs "SELECT path, device, inode, birth FROM ..." completed by `tail`, with
// every value bound from `parameters`. The columns of a node row are n.path,
// n.device, n.inode and n.birth; of an attribute row node, name, type, value
// and key (the comparable form of the value: an integer or real for numeric
// types, the text before the first zero byte for string types, else null).
status_t Select(const std::string& tail, const std::vector<QueryParameter>& parameters,
                std::vector<QueryHit>* hits);

// Whether any row of attribute `name` has a numeric key, and any a text key.
status_t KeyKinds(const std::string& name, bool* hasNumbers, bool* hasTexts);

// A batch of the calling thread (nested ones join the outer one): until it
// ends, its calls are savepoints of one transaction, committed by the end of
// the outermost batch, and other threads wait for the store. EndBatch
// answers B_BAD_VALUE outside a batch and B_IO_ERROR when the commit failed
// (nothing of the batch is then kept).
void BeginBatch();
status_t EndBatch();

// The real path of the database file, and its integrity check ("ok" when sound).
std::string DatabasePath();
std::string IntegrityCheck();

}  // namespace attribute_store
}  // namespace storage_detail

#endif
