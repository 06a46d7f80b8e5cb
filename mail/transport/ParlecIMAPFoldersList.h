// The folder tree of one IMAP account, kept as a flat depth-first list: one
// item per name component, with its name as the server spells it, its
// slash path in the tree, whether it is a folder that holds (or may hold)
// other mailboxes and whether it is subscribed. The IMAP client fills it
// from LIST and LSUB; the account entry keeps the subscribed folders in
// one, the subscription window shows every folder in another.
#ifndef PARLEC_IMAP_FOLDERS_LIST_H
#define PARLEC_IMAP_FOLDERS_LIST_H

#include "CString.h"
#include "ParlecLeveledList.h"

class ParlecIMAPFoldersListItem : public ParlecLeveledListItem {
public:
  ParlecIMAPFoldersListItem(const char* name, int32 level, int8 is_folder, int8 is_subscribed)
      : ParlecLeveledListItem(name, level), nom_encode(name), is_folder(is_folder), is_subscribed(is_subscribed)
  {
  }

  void PrintToStream() override;

  String nom_encode;
  String nom_complet;
  int8 is_folder;
  int8 is_subscribed;
};

class ParlecIMAPFoldersList : public ParlecLeveledList {
public:
  ParlecIMAPFoldersList() = default;
  ~ParlecIMAPFoldersList() override;

  ParlecIMAPFoldersListItem* Folder(int32 index) const
  {
    return static_cast<ParlecIMAPFoldersListItem*>(ItemAt(index));
  }

  // Adds the folder `nom` below the folder whose full path is `parent` (the
  // top level when empty), after the parent's branch, creating missing
  // ancestors as folders; `index` places a top-level folder (-1 appends).
  // The new item's index, or -1 when the path is there already.
  int32 ajouter(const char* nom, const char* parent, int32 level, bool flag, int32 index, int8 is_folder,
                int8 is_subscribed);
  // Index of the first item whose full path (nom_complet) is `path`, or
  // -1: one comparison per item.
  int32 recherche_full(const char* path) const;
  // Index of the first item whose server path is `path`, or -1.
  int32 recherche_full_encode(const char* path) const;
  ParlecIMAPFoldersListItem* SuperItem(ParlecIMAPFoldersListItem* item) const
  {
    return static_cast<ParlecIMAPFoldersListItem*>(ParlecLeveledList::SuperItem(item));
  }
  // The item's server path (with_item) or its parent's (empty at the top).
  void chemin_inverse_serveur(ParlecIMAPFoldersListItem* item, String* out, bool with_item) const;
  // Marks as folders the items that have children.
  void verification_dossier_mailbox();
  void effacer_tout();
  void PrintToStream() override;
};

#endif
