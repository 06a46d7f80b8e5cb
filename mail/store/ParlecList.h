// ParlecList: the mail client's owning list. It holds pointers to items derived
// from ParlecListItem and deletes them when it is emptied with deletion or
// destroyed; everything else (adding, removing, moving) only moves pointers.
#ifndef PARLEC_LIST_H
#define PARLEC_LIST_H

#include "List.h"
#include "SupportDefs.h"

class ParlecListItem {
public:
  ParlecListItem() = default;
  virtual ~ParlecListItem() = default;
  // Debugging output to standard output; nothing by default.
  virtual void PrintToStream() {}
};

class ParlecList : public BList {
public:
  ParlecList() : BList(20) {}
  ~ParlecList() override;

  ParlecList(const ParlecList&) = delete;
  ParlecList& operator=(const ParlecList&) = delete;

  virtual void PrintToStream();
  // With true deletes every item in index order; in both cases empties the list.
  virtual void MakeEmpty(bool delete_items);
  using BList::MakeEmpty;
};

#endif
