// File references sorted by node number.
#include "ParlecEntryList.h"

#include <stdio.h>

void ParlecEntryListItem::PrintToStream() {
  if (ref == nullptr) return;
  printf("-----------------\n");
  printf("ref->device : %ld\n", long(ref->device));
  printf("ref->directory : %8lld\n", (long long)ref->directory);
  printf("node : %8lld\n", (long long)node);
  printf("ref->name : -%s-\n", ref->name != nullptr ? ref->name : "");
}

void ParlecEntryList::add(const entry_ref* ref, int64 node) {
  AddItem(new ParlecEntryListItem(ref, node));
}

void ParlecEntryList::trier() {
  if (CountItems() > 0) SortItems(comp_ref);
}

// Compares the whole 64-bit node numbers: node numbers of a large volume do
// not fit in 32 bits, and a difference of their low halves would order them
// wrongly or overflow.
int ParlecEntryList::comp_ref(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 0;
  const ParlecEntryListItem* first = *static_cast<ParlecEntryListItem* const*>(a);
  const ParlecEntryListItem* second = *static_cast<ParlecEntryListItem* const*>(b);
  if (first == nullptr || second == nullptr) return 0;
  if (first->node < second->node) return -1;
  return first->node > second->node ? 1 : 0;
}
