// The journal of a process's changes to nodes that the attribute index has
// not taken yet. A write changes the node's extended attributes at once and
// leaves the index's rows to a thread of the process, which takes them in
// groups; should the process die before that thread is done, the index would
// not know what changed. So each change is noted first in a file of the
// process's own, mapped into memory (a note is a copy in memory: the kernel
// keeps the page whatever happens to the process), and the thread lets go of
// the notes once the index holds their changes. Another process that finds
// the journal of a process that is gone (the owner holds a lock on its file
// for as long as it lives) brings the index up to date from the nodes named
// there, and removes it. Not for programs: the attribute store uses it.
//
// The file: a header (magic "VNDJRNL1", the positions of the first note
// kept and of the end, both counted in bytes since the journal began, and
// the size of the ring), then a ring of notes. A note: its size (4 bytes,
// a multiple of 8; a note of kind 0 only fills the ring's end), its kind, the
// node's and another node's identity, and up to two paths.
#ifndef PLATFORM_STORAGE_INDEX_JOURNAL_H
#define PLATFORM_STORAGE_INDEX_JOURNAL_H

#include <functional>
#include <string>
#include <vector>

#include "private/AttributeStore.h"

namespace storage_detail {
namespace index_journal {

struct Note {
  enum class Kind : uint8 {
    Wrote = 1,    // the node at `path` had its attributes changed
    Moved = 2,    // `path` was renamed to `to`, putting `other` (if any) out
    Removed = 3,  // the node's last name `path` was removed
  };
  Kind kind = Kind::Wrote;
  NodeIdentity node;
  NodeIdentity other;
  std::string path;
  std::string to;
};

// This process's journal. Not thread-safe: the store calls it under its
// own lock.
class Journal {
public:
  Journal() = default;
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Makes a new journal in `folder` (the index's folder, made when missing).
  bool Open(const std::string& folder);
  bool IsOpen() const { return fBase != nullptr; }
  const std::string& Folder() const { return fFolder; }
  // Closes the journal; with `remove` (everything noted is indexed) its file
  // goes too.
  void Close(bool remove);
  // Leaves the file and its lock to the parent of a fork(): the child's copy
  // of the mapping goes, and the child starts without a journal.
  void Abandon();

  // Notes a change; answers the note's position, or -1 when the ring has no
  // room left until notes are let go.
  int64 Add(const Note& note);
  // The position of the last note kept when it says that `node` at `path`
  // was written (a node written several times in a row takes one note),
  // else -1.
  int64 LastWrite(const NodeIdentity& node, const std::string& path) const;
  // The position after the last note.
  int64 End() const;
  // Every note before `position` is indexed: they may go.
  void Release(int64 position);

  // The file's name within its folder.
  const std::string& Name() const { return fName; }

private:
  std::string fFolder;
  std::string fName;
  int fFd = -1;
  unsigned char* fBase = nullptr;
  int64 fLastWrite = -1;
  NodeIdentity fLastNode;
  std::string fLastPath;
};

// The journals of other processes in one index folder: those whose owner is
// gone are handed over once and removed.
class Orphans {
public:
  Orphans() = default;
  ~Orphans();
  Orphans(const Orphans&) = delete;
  Orphans& operator=(const Orphans&) = delete;

  // Looks at `folder` (skipping the journal named `own`): the folder is
  // listed again only when a journal was made there since the last look
  // (each journal made counts in a small file of the folder, "journals",
  // that every process maps); each journal of
  // a process that is gone is read, its notes handed to `each` in the order
  // they were made, and the file removed once `each` answers true.
  void Collect(const std::string& folder, const std::string& own,
               const std::function<bool(const std::vector<Note>&)>& each);
  // Forgets the journals known (another tree).
  void Forget();
  // The same in a child of fork(), without the heap: the files are closed
  // and the list of them is left where it is.
  void Abandon();

private:
  struct Known {
    std::string name;
    int fd;
  };
  std::string fFolder;
  // The folder's count of journals made (a file every process maps), and
  // its value when the folder was last listed.
  uint64* fCount = nullptr;
  int fCountFd = -1;
  uint64 fSeen = 0;
  bool fListed = false;
  std::vector<Known> fKnown;
};

// The notes of a journal's bytes (tests read a file with it).
std::vector<Note> Read(const unsigned char* base, size_t size);

}  // namespace index_journal
}  // namespace storage_detail

#endif
