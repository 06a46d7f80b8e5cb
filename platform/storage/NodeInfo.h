// BNodeInfo: the file-type attribute of a node, the MIME type that queries
// see as "BEOS:TYPE".
#ifndef PLATFORM_NODE_INFO_H
#define PLATFORM_NODE_INFO_H

#include "StorageDefs.h"
#include "SupportDefs.h"

class BNode;

class BNodeInfo {
public:
  BNodeInfo();
  BNodeInfo(BNode* node);
  virtual ~BNodeInfo();

  // The node is borrowed; it must outlive this object.
  status_t SetTo(BNode* node);
  status_t InitCheck() const;

  // Copies the type into a buffer of B_MIME_TYPE_LENGTH bytes;
  // B_ENTRY_NOT_FOUND when the node has none.
  virtual status_t GetType(char* type) const;
  // Sets the type; null removes it. B_BAD_VALUE for a type that does not fit
  // in B_MIME_TYPE_LENGTH bytes with its terminator.
  virtual status_t SetType(const char* type);

private:
  BNode* fNode;
  status_t fStatus;
};

#endif
