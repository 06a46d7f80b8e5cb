// The IMAP accounts' entries (liste_imap): one per mail account of the IMAP
// kind, holding the account's subscribed folder tree, its live IMAP client
// (none until connected), its subscription window, and its local mirror:
// below "IMAP mail", a folder per account with one sub-folder per folder
// of the tree, into which the IMAP folder loader writes a header-only file
// per message. The mirror holds data of the current run only.
//
// Every part of a mirror path (the account name, each server folder name)
// goes through the safe-name mapping, and a path is checked to stay below
// "IMAP mail" before anything is created, renamed or deleted; deletion never
// follows links. The protocol keeps the server's names.
#ifndef PARLEC_IMAP_LIST_H
#define PARLEC_IMAP_LIST_H

#include <string>

#include "CString.h"
#include "List.h"
#include "SupportDefs.h"

class BDirectory;
class ParlecIMAP;
class ParlecIMAPFoldersList;
class ParlecIMAPSubscribeWindow;

class ParlecIMAPListItem {
public:
  explicit ParlecIMAPListItem(const char* nom);
  ~ParlecIMAPListItem();

  ParlecIMAPListItem(const ParlecIMAPListItem&) = delete;
  ParlecIMAPListItem& operator=(const ParlecIMAPListItem&) = delete;

  // Makes the client when there is none and opens it: settings, connect,
  // capabilities, login; true when logged in.
  bool start_connection();
  // CLOSE, LOGOUT, and the client goes.
  void stop_connection();
  // Whether the entry has a logged-in client.
  bool connected() const;

  // The tree: "INBOX", then the subscribed folders (when logged in); the
  // mirror emptied and made again; folders marked.
  void charge_subscribed_dossiers();
  void charge_subscribed_dossiers(ParlecIMAPFoldersList* tree);
  // Brings the tree and the mirror in line with LSUB; true when something
  // changed, false without a client.
  bool refresh_folders_list();

  void creer_hierarchie();
  // The mirror folder of a slash path, or of a name below a parent path
  // (the account folder when empty).
  bool creer_dossier(const char* path);
  bool creer_dossier(const char* parent, const char* name);
  // Deletes the mirror folder of a path of the tree with all it holds;
  // false (nothing deleted) when the tree has no such path.
  bool supprimer_dossier(const char* path);
  // Renames the mirror folder of a path to a new leaf name, never over an
  // existing entry.
  bool renommer_dossier(const char* path, const char* name);
  // Empties the account folder (it stays).
  void nettoyer_hierarchie();
  // Deletes the files of a folder, and its sub-folders unless files_only.
  static void nettoyer_hierarchie(BDirectory directory, bool files_only);

  // The real path of the mirror folder of a slash path of the tree (the
  // account folder for null); empty when it would leave "IMAP mail".
  std::string mirror_path(const char* path) const;
  // The same as a directory of the virtual root; false when it is not there.
  bool mirror_directory(const char* path, BDirectory* directory) const;

  // Makes the folder-loading looper hand 'loif' to the IMAP loader, and frees
// the summary records of the last IMAP folder loaded (the message list
// must show none of them).
void parlec_install_imap_folder_loader();
void parlec_imap_free_loaded_records();

// Shows the subscription window, made on first use.
  void subscribe_folders();

  void effacer_dossiers() {}
  void sauve_dossiers() {}
  void charge_dossiers() {}
  void PrintToStream() const;

  ParlecIMAPFoldersList* liste_dossiers;
  String nom;
  ParlecIMAP* imap = nullptr;
  ParlecIMAPSubscribeWindow* fenetre_subscribe = nullptr;
};

class ParlecIMAPList : public BList {
public:
  ParlecIMAPList() : BList(20) {}
  ~ParlecIMAPList() override;

  ParlecIMAPList(const ParlecIMAPList&) = delete;
  ParlecIMAPList& operator=(const ParlecIMAPList&) = delete;

  ParlecIMAPListItem* Entry(int32 index) const { return static_cast<ParlecIMAPListItem*>(ItemAt(index)); }
  // Appends an entry and makes its account folder.
  ParlecIMAPListItem* ajouter(const char* nom);
  // The entry of that account, or null.
  ParlecIMAPListItem* recherche(const char* nom) const;
  void PrintToStream() const;
};

extern ParlecIMAPList* liste_imap;

// The account folder's real path below "IMAP mail" (empty when "IMAP mail"
// is not set up).
std::string parlec_imap_root();

// Start-up: the entries of the IMAP accounts of liste_mail_accounts; quit:
// every entry goes (its mirror left empty).
void parlec_imap_start();
void parlec_imap_quit();

// Makes the folder-loading looper hand 'loif' to the IMAP loader, and frees
// the summary records of the last IMAP folder loaded (the message list
// must show none of them).
void parlec_install_imap_folder_loader();
void parlec_imap_free_loaded_records();

// Shows the subscription window of an entry (the window lies in this
// layer; a test may replace it).
extern void (*parlec_imap_open_subscribe)(ParlecIMAPListItem* entry);

#endif
