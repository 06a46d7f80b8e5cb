// How the attribute index learns what the nodes hold: by reading their
// extended attributes, a folder's entries at a time (when a listing or a
// query's walk meets a folder that changed, and at an index's first opening
// in a process), a node at a time (for the notes of a journal whose process
// died), or by walking the suite's trees (a new index). Also the one move of
// an earlier index's values onto their nodes. Not for programs: the
// attribute store calls it with a session of the index held.
#ifndef PLATFORM_STORAGE_ATTRIBUTE_SCAN_H
#define PLATFORM_STORAGE_ATTRIBUTE_SCAN_H

#include <map>
#include <string>
#include <vector>

#include "private/AttributeIndex.h"
#include "private/IndexJournal.h"

namespace storage_detail {
namespace attribute_scan {

// A folder's change and modification times, and whether they were old
// enough when read to be trusted: a change in the same tick of the kernel's
// coarse clock could leave them equal.
struct FolderStamp {
  int64 changed = 0;
  int64 modified = 0;
  bool settled = false;

  bool operator==(const FolderStamp& other) const {
    return changed == other.changed && modified == other.modified;
  }
};

// The identity and stamp of the folder open at `fd`; false when it cannot
// be read.
bool LookAtFolder(int fd, NodeIdentity* identity, FolderStamp* stamp);

// Whether any entry of the folder open at `fd` has attributes of the suite.
bool FolderHasAttributes(int fd);

// Brings the index's rows of the folder open at `fd` (virtual path `path`)
// up to what its entries hold now: nodes unknown to the index, or changed
// since it read them, are read again; rows of nodes no longer there go
// (those with index-only values stay, in no folder). Inside the session's
// transaction, which the caller holds.
void ScanFolder(attribute_index::Session& session, int fd, const NodeIdentity& identity,
                const FolderStamp& stamp, const std::string& path);

// The row of the folder that holds the node at virtual path `path`, made
// when missing (0 when the folder cannot be read).
int64 FolderOf(attribute_index::Session& session, const std::string& path);

// Makes the node's rows say what its file holds now (the node at virtual
// path `path`, real path `realPath`, changed at `changed`). False, with the
// rows untouched, when the path no longer named the node once its values
// were read. `written`, when given, holds values the caller itself wrote
// on the node since: those the node still lists are taken from there
// rather than read again.
bool ReadNode(attribute_index::Session& session, const NodeIdentity& identity,
              const std::string& path, int64 changed, const std::string& realPath,
              const std::map<std::string, AttributeValue>* written = nullptr);

// Brings the index up to date after the changes a journal noted.
void Replay(attribute_index::Session& session, const std::vector<index_journal::Note>& notes);

// The work of an index's first opening in a process (the store collects the
// journals of processes gone first): a new index walks the suite's trees;
// an earlier index's values are moved onto their nodes; then the folders the
// index knows are looked at again where they changed.
void Start(attribute_index::Session& session);

// Writes the node's index-only values onto it where its file system takes
// them (smallest first); the rest stay in the index.
void MoveOnto(attribute_index::Session& session, int64 node, const NodeIdentity& identity,
              const std::string& realPath);

// Writes to the system log, once per process and file system, that values
// of nodes there are kept in the index alone (`path`, `name`: the first
// one; `error`: why).
void WarnIndexOnly(const NodeIdentity& node, const std::string& path, const std::string& name,
                   int error);

// The warnings are written again, once each (tests).
void ForgetWarnings();

void SetMoveHook(void (*hook)(size_t moved));

}  // namespace attribute_scan
}  // namespace storage_detail

#endif
