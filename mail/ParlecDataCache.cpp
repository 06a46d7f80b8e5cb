// The summary records of a folder and the list that owns them.
#include "ParlecDataCache.h"

#include "OS.h"

// The codes 1, 2, 11, 12 and 13 give 1, so status 12 yields 1 and status 5 yields 0.
int32 parlec_direction_of_status(int32 status)
{
  switch (status) {
    case 1:
    case 2:
    case 11:
    case 12:
    case 13:
      return 1;
    default:
      return 0;
  }
}

ParlecCacheList::ParlecCacheList() : modification_date((int32)real_time_clock()) {}

// False means the list did not take the record, so it still belongs to the caller.
bool ParlecCacheList::ajouter(ParlecDataCache* record)
{
  if (record == nullptr)
    return false;
  // Two records are duplicates when their refs are equal. A record without a ref cannot be
  // compared and is added unchecked.
  if (record->ref != nullptr) {
    for (int32 i = 0; i < CountItems(); i++) {
      ParlecDataCache* held = Record(i);
      if (held->ref != nullptr && *held->ref == *record->ref) {
        held->fichier = record->ref->name != nullptr ? record->ref->name : "";
        return false;
      }
    }
  }
  AddItem(record);
  modification_date = (int32)real_time_clock();
  total = CountItems();
  return true;
}

// Ownership of the removed record passes back to the caller.
bool ParlecCacheList::supprimer(ParlecDataCache* record)
{
  bool removed = RemoveItem(record);
  total = CountItems();
  return removed;
}

// Records without a ref are never matched.
ParlecDataCache* ParlecCacheList::recherche_cache(const entry_ref* ref)
{
  if (ref == nullptr)
    return nullptr;
  for (int32 i = 0; i < CountItems(); i++) {
    ParlecDataCache* held = Record(i);
    if (held->ref != nullptr && *held->ref == *ref) {
      held->fichier = ref->name != nullptr ? ref->name : "";
      return held;
    }
  }
  return nullptr;
}
