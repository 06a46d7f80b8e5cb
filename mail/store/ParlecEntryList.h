// ParlecEntryList: file references with their node numbers, sorted so that a
// folder's messages are handled in node-number order.
#ifndef PARLEC_ENTRY_LIST_H
#define PARLEC_ENTRY_LIST_H

#include "Entry.h"
#include "ParlecList.h"

class ParlecEntryListItem : public ParlecListItem {
public:
  ParlecEntryListItem(const entry_ref* ref, int64 node)
      : ref(ref != nullptr ? new entry_ref(*ref) : nullptr), node(node) {}
  ~ParlecEntryListItem() override { delete ref; }

  void PrintToStream() override;

  entry_ref* ref;
  int64 node;
};

class ParlecEntryList : public ParlecList {
public:
  ParlecEntryList() = default;

  ParlecEntryListItem* Item(int32 index) const {
    return static_cast<ParlecEntryListItem*>(ItemAt(index));
  }

  void add(const entry_ref* ref, int64 node);
  // Ascending node number.
  void trier();
  static int comp_ref(const void* a, const void* b);
};

#endif
