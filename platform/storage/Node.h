// BNode: an open handle on one existing node (file, folder or link) of the
// virtual file system, and its attributes: named, typed values of any size,
// kept on the node itself (see the attribute store). The attributes belong
// to the node, not to its name: after the node is renamed, moved or copied
// whole, it still has them.
#ifndef PLATFORM_NODE_H
#define PLATFORM_NODE_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "Statable.h"
#include "SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

// The type and size of one attribute.
struct attr_info {
  uint32 type;
  off_t size;
};

namespace storage_detail {
struct NodeIdentity;
struct NodeHandle;
}

class BNode : public BStatable {
public:
  BNode();
  BNode(const entry_ref* ref);
  BNode(const BEntry* entry);
  BNode(const char* path);
  BNode(const BDirectory* dir, const char* path);
  BNode(const BNode& node);
  ~BNode() override;

  status_t InitCheck() const;
  status_t GetStat(struct stat* st) const override;

  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  status_t SetTo(const char* path);
  status_t SetTo(const BDirectory* dir, const char* path);
  void Unset();

  status_t Sync();

  // Reads up to `length` bytes of the attribute from `offset` (whatever its
  // type); answers the number of bytes read, or B_ENTRY_NOT_FOUND.
  ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                   size_t length) const;
  // Writes the attribute, creating it. At offset 0 the bytes replace the old
  // value; further on they go into it. Answers the number of bytes written.
  ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                    size_t length);
  status_t RemoveAttr(const char* name);
  status_t GetAttrInfo(const char* name, attr_info* info) const;
  // The names, one by one in byte order, into a buffer of
  // B_ATTR_NAME_LENGTH + 1 bytes; B_ENTRY_NOT_FOUND after the last. The list
  // is read at the first call after opening or RewindAttrs().
  status_t RewindAttrs();
  status_t GetNextAttrName(char* buffer);
  // Every attribute with its type and value, names in byte order, in one
  // read of the attribute store (for code that reads all of a node's
  // attributes, instead of one call per attribute).
  struct Attribute {
    std::string name;
    type_code type = 0;
    std::string value;
  };
  status_t ReadAttrs(std::vector<Attribute>* attributes) const;

  bool operator==(const BNode& node) const;
  bool operator!=(const BNode& node) const { return !(*this == node); }
  BNode& operator=(const BNode& node);

protected:
  friend class BNodeInfo;  // reads the node's path (picture)

  // Opens the node at a virtual path with open(2) flags; symbolic links are
  // followed. Subclasses pass the flags their kind needs.
  // With O_CREAT and without O_EXCL, the node tells whether this open made
  // the file, which then has no attributes yet.
  status_t OpenNode(const std::string& virtualPath, int openFlags, mode_t createMode = 0644);
  void CloseNode();
  status_t SetTimes(const struct timespec times[2]) override;

  int fFd;
  status_t fStatus;
  std::string fPath;  // virtual path of the open node

private:
  // The node's identity for the attribute store, read from the descriptor
  // at the first attribute call and kept: a descriptor names the same node
  // for as long as it is open. fInode is -1 until it is known. A node opened
  // with O_PATH (a plain BNode) then also opens its file or folder for
  // reading, which the calls on extended attributes need; where it cannot,
  // they go through the descriptor's /proc path.
  status_t GetIdentity(storage_detail::NodeIdentity* identity) const;
  // How the store reaches the node for one call; `procPath` (64 bytes)
  // holds the /proc path when needed.
  status_t GetHandle(storage_detail::NodeHandle* handle, char* procPath) const;

  std::vector<std::string> fAttrNames;
  size_t fNextAttr = 0;
  bool fAttrsListed = false;
  bool fPathOnly = false;  // fFd is an O_PATH descriptor
  bool fUntyped = false;   // made by this node's open and not typed since
  mutable int fAttrFd = -1;
  mutable int64 fDevice = -1;
  mutable int64 fInode = -1;
  mutable int64 fBirth = 0;
};

#endif
