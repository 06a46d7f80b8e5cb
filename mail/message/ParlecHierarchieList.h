// ParlecHierarchieList: the tree of the local mail folders below
// /boot/home/mail, in depth-first order, with the standard folders "in",
// "out", "Sent Mail" and "Deleted Mail" first. It is loaded from the
// folder-tree cache file "ParlecDirectoryCache" when that file is trusted and
// rebuilt by a scan of the mail folder otherwise. Besides the tree it finds
// the folder of a message file, updates single fields of the message's
// summary record when the message changes and computes the marks of folders
// whose sub-folders hold unread mail.
#ifndef PARLEC_HIERARCHIE_LIST_H
#define PARLEC_HIERARCHIE_LIST_H

#include <string>

#include "FolderData.h"
#include "Locker.h"
#include "ParlecLeveledList.h"

class BDirectory;
class BMenu;
class BPopUpMenu;

extern const char* const kParlecTreeSignature;

class ParlecHierarchieList : public ParlecLeveledList {
public:
  ParlecHierarchieList() = default;
  // Writes every folder's summary file when needed, then deletes the folders.
  ~ParlecHierarchieList() override;

  FolderData* Folder(int32 index) const { return static_cast<FolderData*>(ItemAt(index)); }

  // Loads the tree from the cache file (nothing with the Control key held).
  void charge_liste();
  // Checks the loaded tree against the mail folder and scans it when the
  // tree is empty, the mail folder changed since the cache file was written
  // or the Control key is held; a scan ends by writing the cache file.
  void init();
  // Counts the folder's messages and takes its sub-folders into the tree,
  // depth first (nothing with sans_sous_dossiers).
  void analyse_folder(FolderData* parent, BDirectory* dir, int32 level, bool sans_sous_dossiers);
  // Writes the cache file: whole, under a temporary name renamed into place.
  void sauve_liste();
  // Every folder's display state as attributes of its directory.
  void sauve_etat();
  // Sorts the tree by name, branch by branch, with the standard folders first.
  void trier_arbre();

  // Appends a folder record at the end of the tree (the list owns it).
  FolderData* ajouter(const char* name, int32 level);
  // Inserts a new folder: at the end for a negative index, else at the first
  // place from index on whose folder has a lower level.
  FolderData* ajouter(const char* name, int32 level, int32 index, int8 open);
  // Adds a new last sub-folder to the folder of the slash path parent.
  FolderData* ajouter(const char* name, const char* parent, int8 open);
  void supprimer(int32 index);
  FolderData* retourne_item(int32 index) const;

  // The folder holding the message file, or null.
  FolderData* mail_folder(entry_ref* ref);

  bool update_cache_status(entry_ref* ref, int32 status);
  bool update_cache_priority(entry_ref* ref, int8 priority);
  bool update_cache_date(entry_ref* ref, uint32 date);
  bool update_cache_timezoneoffset(entry_ref* ref, int32 offset);
  bool update_cache_label(entry_ref* ref, int8 label);
  bool update_cache_enclosures(entry_ref* ref, int32 count);
  bool update_cache_size(entry_ref* ref, int64 size);
  bool update_cache_comptage_dest(entry_ref* ref, int32 count);
  bool update_cache_comptage_adresse_account(entry_ref* ref, const char* text);
  bool update_cache_comptage_adresse_to(entry_ref* ref, const char* text);
  bool update_cache_comptage_adresse_from(entry_ref* ref, const char* text);
  bool update_cache_comptage_adresse_sujet(entry_ref* ref, const char* text);
  bool update_cache_comptage_adresse_fichier(entry_ref* ref, const char* text);
  bool update_cache_comptage_adresse_ref(entry_ref* ref, const entry_ref* value);

  // The unread mail of the folder at *index and its branch (consumed):
  // sets enfant_non_lu (and modifie when it changes) on the way.
  int32 calcul_enfant_non_lu(int32* index);
  // Recomputes the marks of the folder's top-level folder's branch.
  void mise_a_jour_dossier(FolderData* folder);
  void mise_a_jour_dossier(int32 index);

  // Empties the menu (the shared file-to menu popup_fileto for null; nothing
  // when that does not exist either) and fills it with the folder tree, each
  // item carrying a message `what` with the folder's slash path in "texte";
  // the menu ends in the plain font.
  void contruit_popup_menu(BPopUpMenu* menu, uint32 what);
  // Adds the folder at *index to `menu` and advances *index past its branch:
  // a plain item for a folder without sub-folders, else a sub-menu whose
  // first item chooses the folder itself, followed by its sub-folders.
  void ajout_popup_menu(int32* index, BMenu* menu, uint32 what);
  // Removes and deletes every item, emptying sub-menus first.
  static void nettoie_menu(BMenu* menu);

  // The tree's lock: the folder list, the folder loader and the threads
  // that change messages reach the tree from different threads. The tree's
  // own operations take it; it may be taken again by the same thread.
  BLocker* Locker() const { return &fLock; }

  // The real path of the cache file.
  static std::string CachePath();

private:
  // The summary record of ref, or null after printing the operation's error.
  ParlecDataCache* FindRecord(entry_ref* ref, const char* operation);
  template <typename Change>
  bool Update(entry_ref* ref, const char* operation, Change change);
  FolderData* AddScanned(const char* name, int32 level, bool internal, BEntry* entry);

  mutable BLocker fLock{"folder tree"};
};

// The one folder tree of the mail client; null until the store builds it.
extern ParlecHierarchieList* liste_hierarchique;

#endif
