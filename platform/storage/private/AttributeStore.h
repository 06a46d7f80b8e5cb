// The attribute store of the virtual volume: one SQLite database that holds
// every attribute of every node, indexed by attribute name and value so that
// queries can answer from the index. Not for programs: BNode, BEntry and
// BQuery call it.
//
// Rows are keyed by the node's virtual path and carry the node's identity
// (device, inode and birth time). A row is trusted only while the file at its
// path is still that node: a file replaced behind the layer's back does not
// inherit the old one's attributes. When a lookup by path misses, the rows are
// looked for by identity and re-keyed, which heals a rename or move that was
// interrupted between the file operation and the row update.
//
// Each call is one transaction in a WAL journal (or one savepoint of a
// batch's transaction), so a process killed at any moment leaves every value
// either old or new. One connection per process
// serves every thread under one lock.
#ifndef PLATFORM_STORAGE_ATTRIBUTE_STORE_H
#define PLATFORM_STORAGE_ATTRIBUTE_STORE_H

#include <sys/types.h>

#include <string>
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
// The identity of entry `leaf` of an open folder (links not followed).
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

namespace attribute_store {

// Checks an attribute name: B_BAD_VALUE for null or empty, B_NAME_TOO_LONG
// beyond B_ATTR_NAME_LENGTH bytes.
status_t CheckName(const char* name);

status_t Read(const std::string& path, const NodeIdentity& node, const char* name,
              AttributeValue* value);
// Offset 0 replaces the whole value; a later offset writes into the old
// value, filling any gap with zero bytes.
status_t Write(const std::string& path, const NodeIdentity& node, const char* name,
               type_code type, off_t offset, const void* data, size_t length);
status_t Remove(const std::string& path, const NodeIdentity& node, const char* name);
// The node's attribute names in byte order.
status_t ListNames(const std::string& path, const NodeIdentity& node,
                   std::vector<std::string>* names);

// Keeps rows in step after the layer renamed `from` to `to` (rows below a
// folder move with it; rows of a clobbered target go) or removed `path`.
void EntryMoved(const std::string& from, const std::string& to);
void EntryRemoved(const std::string& path);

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
