// The folder tree's look-up of a message's folder and its updates of single
// summary fields.
#include "ParlecHierarchieList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Entry.h"
#include "Path.h"

// The update methods take the lists as they stand, so callers must test this pointer before using
// it.
ParlecHierarchieList* liste_hierarchique = nullptr;

FolderData* ParlecHierarchieList::ajouter(const char* name, int32 level)
{
  FolderData* folder = new FolderData(name, level);
  AddItem(static_cast<ParlecLeveledListItem*>(folder));
  return folder;
}

// Turns the file's path into the folder's path in the tree. "/boot/home/mail/in/work/msg" loses
// the mail prefix and then its last component, and "in/work" is looked up.
FolderData* ParlecHierarchieList::mail_folder(entry_ref* ref)
{
  if (ref == nullptr)
    return nullptr;
  // The file must still exist on disk. Once it has been deleted or moved away, its old ref finds
  // no folder, and the update methods fail.
  BEntry entry(ref);
  if (entry.InitCheck() != B_OK || !entry.Exists())
    return nullptr;
  BPath path;
  if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
    return nullptr;
  std::string full = path.Path();
  // A path on a volume mounted under another name has its first component replaced by "/boot":
  // "/Data/home/mail/in/msg" is cut at the second slash and becomes "/boot/home/mail/in/msg".
  if (full.find("/boot/") == std::string::npos) {
    size_t second = full.find('/', 1);
    if (second == std::string::npos)
      return nullptr;
    full = "/boot" + full.substr(second);
  }
  static const char kMail[] = "/boot/home/mail/";
  if (full.compare(0, strlen(kMail), kMail) != 0)
    return nullptr;
  full.erase(0, strlen(kMail));
  // No slash left means the file lies directly in the mail folder, which has no entry in the tree.
  size_t last = full.rfind('/');
  if (last == std::string::npos)
    return nullptr;
  full.erase(last);
  ParlecLeveledListItem* item = recherche_item_full(full.c_str());
  return item != nullptr ? static_cast<FolderData*>(item) : nullptr;
}

// The number printed tells the two failures apart: 2 when no folder was found, 1 when the folder
// holds no record of the file.
ParlecDataCache* ParlecHierarchieList::FindRecord(entry_ref* ref, const char* operation)
{
  FolderData* folder = mail_folder(ref);
  if (folder == nullptr) {
    printf("erreur ParlecHierarchieList::%s 2\n", operation);
    return nullptr;
  }
  ParlecDataCache* record = folder->recherche_cache(ref);
  if (record == nullptr)
    printf("erreur ParlecHierarchieList::%s 1\n", operation);
  return record;
}

// Status and direction change together, so that sens keeps agreeing with status. Only the record
// in memory is changed here; the folder's own counts and marks stay as they are.
bool ParlecHierarchieList::update_cache_status(entry_ref* ref, int32 status)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_status");
  if (record == nullptr)
    return false;
  record->status = status;
  record->sens = parlec_direction_of_status(status);
  return true;
}

bool ParlecHierarchieList::update_cache_priority(entry_ref* ref, int8 priority)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_priority");
  if (record == nullptr)
    return false;
  record->priority = priority;
  return true;
}

bool ParlecHierarchieList::update_cache_date(entry_ref* ref, uint32 date)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_date");
  if (record == nullptr)
    return false;
  record->date = date;
  return true;
}

bool ParlecHierarchieList::update_cache_timezoneoffset(entry_ref* ref, int32 offset)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_timezoneoffset");
  if (record == nullptr)
    return false;
  record->timezoneoffset = offset;
  return true;
}

bool ParlecHierarchieList::update_cache_label(entry_ref* ref, int8 label)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_label");
  if (record == nullptr)
    return false;
  record->label = label;
  return true;
}

bool ParlecHierarchieList::update_cache_enclosures(entry_ref* ref, int32 count)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_enclosures");
  if (record == nullptr)
    return false;
  record->enclosures = count;
  return true;
}

bool ParlecHierarchieList::update_cache_size(entry_ref* ref, int64 size)
{
  ParlecDataCache* record = FindRecord(ref, "update_cache_size");
  if (record == nullptr)
    return false;
  record->size = size;
  return true;
}
