// The attribute index: one SQLite database in the suite's tree that lists,
// for every node the programs give attributes wherever it lies, its
// attributes' names and comparable keys, so that queries answer from it.
// The values themselves live with the nodes, as extended attributes; the
// index holds a value only where the node's file system could not keep it
// (too large, a name too long, no support, no permission): such an
// attribute is "index-only", and for it the index is where it lives.
// Not for programs: the attribute store uses it.
//
// Rows are keyed by the node's identity (device, inode and birth time), and
// carry the node's last known virtual path (which queries answer with and
// check on disk), the folder it was found in (a row of the folder table,
// which keeps what a scan of the folder found), and the node's change time
// when the index last read its attributes. A row of the same inode but
// another birth time is an earlier node's: it is not trusted.
//
// One connection per process serves every thread: a Session holds it.
#ifndef PLATFORM_STORAGE_ATTRIBUTE_INDEX_H
#define PLATFORM_STORAGE_ATTRIBUTE_INDEX_H

#include <string>
#include <utility>
#include <vector>

#include "private/AttributeStore.h"

namespace storage_detail {
namespace attribute_index {

// A folder whose entries the index has checked: its identity and path, and
// its change and modification times when checked. `settled` says the times
// were old enough when read that no change could have landed in the same
// tick unseen.
struct FolderRecord {
  int64 id = 0;
  NodeIdentity identity;
  std::string path;
  int64 changed = 0;
  int64 modified = 0;
  bool settled = false;
};

// A node row as a folder's scan compares it with the entries.
struct NodeRecord {
  int64 id = 0;
  NodeIdentity identity;
  std::string path;
  int64 changed = 0;
  int64 indexOnly = 0;  // how many of its attributes only the index holds
};

// The flags the index keeps between starts.
enum class Flag {
  // Set once a walk of the trees has indexed every node found there; a new
  // index (or one whose database went) has none.
  Walked,
  // Set while the values of an earlier index, which kept every value, are
  // being moved onto their nodes; the node id the move has reached.
  Moving,
  MovedUpTo,
};

// Takes the index's lock for a session before anything else of it is
// made (a fork waits for the lock, and nothing a session allocates may be
// under way then).
class SessionLock {
protected:
  SessionLock();
  ~SessionLock();
};

class Session : private SessionLock {
public:
  // Opens the index of the tree at `root` (the real path) and takes it for
  // the calling thread; with `create` a missing database is made. Sessions
  // of one thread nest.
  Session(const std::string& root, bool create);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // B_OK; B_ENTRY_NOT_FOUND when there is no database and none was to be
  // made; another error when it could not be opened.
  status_t Status() const { return fStatus; }
  const std::string& Root() const { return fRoot; }
  // Whether the opening work of this process has still to run on it (the
  // index was opened for the first time since the process started or
  // switched trees): the store runs it, then calls Started().
  bool NeedsStart() const;
  void Started();

  // A write transaction; Commit answers B_IO_ERROR (or B_DEVICE_FULL) and
  // rolls back when the commit fails. Nested ones join the outer one.
  bool Begin();
  status_t Commit();
  void Rollback();

  // The row of `node`, 0 when none (or an earlier node's). `record` gets the
  // row's fields.
  int64 FindNode(const NodeIdentity& node, NodeRecord* record = nullptr);
  // The row of `node`, made (or taken over from an earlier node of the same
  // inode, emptied) when missing; 0 on failure.
  int64 MakeNode(const NodeIdentity& node, const std::string& path, int64 folder);
  void SetNodePlace(int64 id, const std::string& path, int64 folder);
  void SetNodeChanged(int64 id, int64 changed);
  // Drops the node's rows; with `keepIndexOnly`, a node that has index-only
  // attributes keeps those (and its row, no longer in any folder).
  void DropNode(int64 id, bool keepIndexOnly);
  // Makes the row of one attribute say what the node holds: its key, and
  // its value too when `indexOnly`.
  status_t PutAttribute(int64 node, const std::string& name, type_code type,
                        const std::string& data, bool indexOnly);
  // Drops one attribute's row; `existed` and `wasIndexOnly` say what it was.
  status_t DropAttribute(int64 node, const std::string& name, bool* existed = nullptr,
                         bool* wasIndexOnly = nullptr);
  // The names of the node's rows, each with whether it is index-only.
  std::vector<std::pair<std::string, bool>> Attributes(int64 node);
  // An index-only attribute of the node; B_ENTRY_NOT_FOUND when the index
  // holds no value of that name for it. Values read lately are answered
  // from memory while no process has committed since.
  status_t ReadIndexOnly(const NodeIdentity& node, const std::string& name, AttributeValue* value);
  // Every index-only attribute of the node.
  status_t AllIndexOnly(const NodeIdentity& node,
                        std::vector<std::pair<std::string, AttributeValue>>* values);

  // Keeps rows in step after `from` was renamed to `to`: the rows of `node`
  // and of the nodes and folders below the old path take the new paths,
  // `node` joins the folder `toFolder`, and the rows of `replaced` (inode -1
  // when none) go.
  void Moved(const std::string& from, const std::string& to, const NodeIdentity& node,
             int64 toFolder, const NodeIdentity& replaced);
  // The node was copied to another and removed: its rows are the copy's.
  void Replaced(const NodeIdentity& from, const NodeIdentity& to);

  // Folder rows.
  int64 FindFolder(const NodeIdentity& folder, FolderRecord* record = nullptr);
  int64 MakeFolder(const NodeIdentity& folder, const std::string& path);
  void SetFolderStamp(int64 id, const std::string& path, int64 changed, int64 modified,
                      bool settled);
  void DropFolder(int64 id);
  std::vector<FolderRecord> Folders();
  std::vector<NodeRecord> NodesIn(int64 folder);
  // Nodes that have index-only attributes, from id `after` on, at most
  // `count`, in id order.
  std::vector<NodeRecord> NodesWithIndexOnly(int64 after, size_t count);

  int64 GetFlag(Flag flag);
  void SetFlag(Flag flag, int64 value);

  // Runs "SELECT path, device, inode, birth FROM ..." completed by `tail`
  // (see attribute_store::Select).
  status_t Select(const std::string& tail, const std::vector<QueryParameter>& parameters,
                  std::vector<QueryHit>* hits);
  status_t KeyKinds(const std::string& name, bool* hasNumbers, bool* hasTexts);
  std::string IntegrityCheck();

private:
  std::string fRoot;
  status_t fStatus = B_NO_INIT;
};

// Whether the node may have index-only attributes, as far as the index of
// `root` said when last asked; `fresh` asks again should any process have
// committed since. False where there is no index. Asked through a
// connection of its own, so that it never waits for the index thread.
bool MayHaveIndexOnly(const std::string& root, const NodeIdentity& node, bool fresh);
// This process has just given the node an index-only attribute.
void NoteIndexOnly(const std::string& root, const NodeIdentity& node);

// Closes the connection: the next session opens the index as a new process
// would (tests).
void CloseForTesting();

// The real path of the database of the tree at `root`.
std::string DatabaseFileFor(const std::string& root);

}  // namespace attribute_index
}  // namespace storage_detail

#endif
