// ParlecHierarchieList: the tree of the local mail folders below
// /boot/home/mail, in depth-first order. Besides the tree it finds the folder
// of a message file and updates single fields of the message's summary
// record when the message changes.
#ifndef PARLEC_HIERARCHIE_LIST_H
#define PARLEC_HIERARCHIE_LIST_H

#include "FolderData.h"
#include "ParlecLeveledList.h"

class ParlecHierarchieList : public ParlecLeveledList {
public:
  ParlecHierarchieList() = default;

  FolderData* Folder(int32 index) const { return static_cast<FolderData*>(ItemAt(index)); }

  // Appends a folder record at the end of the tree (the list owns it).
  FolderData* ajouter(const char* name, int32 level);

  // The folder holding the message file, or null.
  FolderData* mail_folder(entry_ref* ref);

  bool update_cache_status(entry_ref* ref, int32 status);
  bool update_cache_priority(entry_ref* ref, int8 priority);
  bool update_cache_date(entry_ref* ref, uint32 date);
  bool update_cache_timezoneoffset(entry_ref* ref, int32 offset);
  bool update_cache_label(entry_ref* ref, int8 label);
  bool update_cache_enclosures(entry_ref* ref, int32 count);
  bool update_cache_size(entry_ref* ref, int64 size);

private:
  // The summary record of ref, or null after printing the operation's error.
  ParlecDataCache* FindRecord(entry_ref* ref, const char* operation);
};

// The one folder tree of the mail client; null until the store builds it.
extern ParlecHierarchieList* liste_hierarchique;

#endif
