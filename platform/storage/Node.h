// BNode: an open handle on one existing node (file, folder or link) of the
// virtual file system. Attributes come with a later part of the kit.
#ifndef PLATFORM_NODE_H
#define PLATFORM_NODE_H

#include <string>

#include "Statable.h"
#include "SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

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

  bool operator==(const BNode& node) const;
  bool operator!=(const BNode& node) const { return !(*this == node); }
  BNode& operator=(const BNode& node);

protected:
  // Opens the node at a virtual path with open(2) flags; symbolic links are
  // followed. Subclasses pass the flags their kind needs.
  status_t OpenNode(const std::string& virtualPath, int openFlags, mode_t createMode = 0644);
  void CloseNode();

  int fFd;
  status_t fStatus;
  std::string fPath;  // virtual path of the open node
};

#endif
