// The owning list of the mail client.
#include "ParlecList.h"

// Empties the list either by deleting each item first or by dropping the pointers only;
// destruction takes the deleting way.
ParlecList::~ParlecList() { MakeEmpty(true); }

void ParlecList::PrintToStream() {
  for (int32 i = 0; i < CountItems(); i++) static_cast<ParlecListItem*>(ItemAt(i))->PrintToStream();
}

void ParlecList::MakeEmpty(bool delete_items) {
  if (delete_items) {
    for (int32 i = 0; i < CountItems(); i++) delete static_cast<ParlecListItem*>(ItemAt(i));
  }
  BList::MakeEmpty();
}
