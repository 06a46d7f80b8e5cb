// BNodeInfo: the file-type attribute of a node, the MIME type that queries
// see as "BEOS:TYPE".
#ifndef PLATFORM_NODE_INFO_H
#define PLATFORM_NODE_INFO_H

#include "StorageDefs.h"
#include "SupportDefs.h"

class BBitmap;
class BNode;

// The sizes of a node's icon: 32 x 32 and 16 x 16 pixels.
enum icon_size { B_LARGE_ICON = 32, B_MINI_ICON = 16 };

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
  // Fills a B_CMAP8 bitmap of the size's square with the picture of the
  // node's kind (folder, program, file, volume, link). B_BAD_VALUE for no
  // bitmap or one of another size or colour space.
  status_t GetTrackerIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;

private:
  BNode* fNode;
  status_t fStatus;
};

#endif
