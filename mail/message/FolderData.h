// FolderData: one local mail folder of the folder tree, with the summary list
// of its messages, its display state (kept as attributes of its directory
// and as a 'DIRC' record of the folder-tree cache) and the marks by which the
// store knows to rebuild its summary list and refresh its row.
#ifndef PARLEC_FOLDER_DATA_H
#define PARLEC_FOLDER_DATA_H

#include "ParlecDataCache.h"
#include "ParlecLeveledList.h"

class BBitmap;
class BEntry;
class BMessage;

// The what code of a folder record in the folder-tree cache file.
const uint32 kParlecFolderWhat = 'DIRC';
// The type code of a folder's 16 x 16 8-bit mini icon (256 bytes).
const uint32 kParlecMiniIconType = 'MICN';

class FolderData : public ParlecLeveledListItem, public ParlecCacheList {
public:
  FolderData() = default;
  FolderData(const char* name, int32 level, int8 open = 0, bool internal = false)
      : ParlecLeveledListItem(name, level), ouvert(open), interne(internal) {}
  ~FolderData() override;

  void PrintToStream() override {}

  // Reads the directory's attributes (missing ones keep the fields) and its
  // mini icon; an unset time stamp takes the directory's modification time.
  void init(BEntry* entry);
  // Writes the display state (not the selection) and the icon attributes.
  void sauve_etat(BEntry* entry);
  // The record as a 'DIRC' message, and back.
  void sauve(BMessage* message) const;
  void charge(const BMessage* message);

  // The summary file "Parlec.cache" of the folder's directory: loading sets
  // cache_perime when the directory changed since the file was written.
  void charge_cache(BEntry* entry);
  void charge_cache();
  // Writes the summary file when forced, when it is missing (and there are
  // records), or when it is out of date; file and directory then take the
  // time stamp as modification time. The content is written whole to a
  // temporary name and renamed into place; when that fails nothing is
  // trusted: the old file (if any) is removed so that the folder is rescanned.
  void sauve_cache(bool force);

  // The folder's directory, from its path in the folder tree below the mail
  // folder.
  bool GetEntry(BEntry* entry) const;

  // Takes the 256 bytes of a mini icon (null: none) and makes the 32-bit
  // icons from it.
  void SetIcon(const uint8* bytes, size_t size);

  BBitmap* bitmap32 = nullptr;
  BBitmap* bitmap32_sombre = nullptr;
  BBitmap* bitmap = nullptr;
  int32 non_lu = 0;
  int32 selection = -1;
  int8 ouvert = 0;
  int8 tri = 0;
  bool interne = false;
  bool enfant_non_lu = false;
  bool tri_reverse = false;
  bool modifie = false;
  bool cache_perime = false;

private:
  void FreeIcons();
};

#endif
