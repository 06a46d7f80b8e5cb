// The IMAP accounts' entries: connection, the subscribed folder tree, and
// the mirror folders below "IMAP mail", kept inside it whatever the names.
#include "ParlecIMAPList.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "Path.h"
#include "PathMapping.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPSubscribeWindow.h"
#include "ParlecLogWindow.h"
#include "ParlecTransportServices.h"
#include "ParlecNewsGroupList.h"

// Ties each IMAP account to three things: a client session, a tree of subscribed folders and a
// mirror of that tree on disk. parlec_imap_start makes the entries from the mail accounts; an
// entry then logs in, loads its tree from LSUB and rebuilds the mirror, and refresh_folders_list
// later applies the differences. Mirror paths come from mirror_path, which yields an empty string
// when there is no usable place, and the methods that change the disk give up on that. Destroying
// an entry closes its window and session and empties its account folder.
ParlecIMAPList* liste_imap = nullptr;

namespace {

namespace fs = std::filesystem;

// The real path below `base` of a slash path, each part through the
// safe-name mapping; empty when the result is not strictly inside base.
std::string Below(const std::string& base, const std::string& path)
{
  // An empty base is how a failed parlec_imap_root arrives here. Going on would build a path
  // starting at "/", outside the mirror.
  if (base.empty())
    return "";
  std::string out = base;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    out += "/";
    // The path is split before the mapping, so each part is mapped by itself and the slashes
    // between parts stay separators.
    out += parlec_news_safe_name(part.c_str()).Text();
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  std::error_code error;
  fs::path normal = fs::path(out).lexically_normal();
  fs::path root = fs::path(base).lexically_normal();
  fs::path relative = normal.lexically_relative(root);
  // Seen from /m, the path /m/A/B is "A/B" and passes; /m itself is "." and /x is "../x", and both
  // are refused. Callers can therefore delete the result without hitting the base folder.
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == "." || relative.is_absolute())
    return "";
  return normal.string();
}

// Whether every folder from base down to path exists as a real folder (no
// link on the way).
bool PlainFolders(const std::string& base, const std::string& path)
{
  std::error_code error;
  // The walk starts below base, so base itself is not tested. For /m and /m/a/b it looks at /m/a,
  // then /m/a/b, and the first part that is missing, a file or a link ends it with false.
  fs::path relative = fs::path(path).lexically_relative(base);
  fs::path at = base;
  for (const fs::path& part : relative) {
    at /= part;
    fs::file_status status = fs::symlink_status(at, error);
    if (error || status.type() != fs::file_type::directory)
      return false;
  }
  return true;
}

// Removes what a folder holds (files only, or everything), never following
// links: a link is removed as a file.
void Empty(const std::string& folder, bool files_only)
{
  std::error_code error;
  // symlink_status describes the link and not its target, so a link to a folder is not taken for a
  // folder and nothing behind it is listed.
  fs::file_status status = fs::symlink_status(folder, error);
  if (error || status.type() != fs::file_type::directory)
    return;
  // increment writes error anew, so an entry that could not be removed does not stop the loop;
  // failing to open the folder or to move on does.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    fs::file_status entry = it->symlink_status(error);
    if (entry.type() == fs::file_type::directory) {
      if (!files_only)
        fs::remove_all(it->path(), error);
    } else {
      fs::remove(it->path(), error);
    }
  }
}

}  // namespace

void (*parlec_imap_open_subscribe)(ParlecIMAPListItem* entry) = parlec_imap_show_subscribe;

// Goes from the dossier_imap directory to its entry, its virtual path and then its real path. A
// failure at any of these steps gives an empty string, which makes mirror_path empty too, so no
// mirror folder is made or deleted.
std::string parlec_imap_root()
{
  if (dossier_imap.InitCheck() != B_OK)
    return "";
  BEntry entry;
  BPath path;
  std::string real;
  if (dossier_imap.GetEntry(&entry) != B_OK || path.SetTo(&entry) != B_OK ||
      PathMapping::ToReal(path.Path(), &real) != B_OK)
    return "";
  return fs::path(real).lexically_normal().string();
}

// --- The entry ------------------------------------------------------------------------

ParlecIMAPListItem::ParlecIMAPListItem(const char* name)
    : liste_dossiers(new ParlecIMAPFoldersList), nom(name != nullptr ? name : "")
{
}

ParlecIMAPListItem::~ParlecIMAPListItem()
{
  if (fenetre_subscribe != nullptr)
    parlec_imap_close_subscribe(this);
  delete liste_dossiers;
  if (imap != nullptr)
    stop_connection();
  // This can run after the tree is deleted, because it works from nom and the disk and does not
  // read liste_dossiers.
  nettoyer_hierarchie();
}

// Reuses an existing client, reading its settings again. On failure the client is kept, so a
// non-null imap does not mean logged in; connected() tells the two apart.
bool ParlecIMAPListItem::start_connection()
{
  if (imap == nullptr)
    imap = new ParlecIMAP(nom.Text());
  imap->charge_parametres();
  imap->start_connection();
  imap->capability();
  // Without a password the user is asked first.
  bool asked = false;
  if (imap->etat() == 3 && imap->password.Length() == 0) {
    String fresh;
    if (transport_services().ask_password(nom.Text(), &fresh)) {
      imap->password = fresh;
      asked = true;
    }
  }
  bool logged = imap->login();
  // A refused login writes the server's answer to the log once and asks
  // for another password, tried on the same connection, until the server
  // takes one or the user gives none.
  while (!logged) {
    char text[255];
    const int32 code = imap->erreur(text);
    add_log(nom.Text(), text, 0);
    // Another password is asked for only on error code 2 with the client still in state 3. Any
    // other outcome would not be helped by a new password and ends the attempt.
    if (code != 2 || imap->etat() != 3)
      return false;
    String fresh;
    if (!transport_services().ask_password(nom.Text(), &fresh))
      return false;
    imap->password = fresh;
    asked = true;
    logged = imap->login();
  }
  // The password that worked replaces the account's, so the next
  // connection does not ask again.
  if (asked && liste_mail_accounts != nullptr) {
    // The record is looked up by name and written under one lock, so the list can't change in
    // between. An account no longer in the list is passed over.
    liste_mail_accounts->Lock();
    if (ParlecMailAccountData* account = liste_mail_accounts->Find(nom.Text()))
      account->password = imap->password;
    liste_mail_accounts->Unlock();
  }
  return true;
}

void ParlecIMAPListItem::stop_connection()
{
  if (imap == nullptr)
    return;
  imap->close();
  imap->logout();
  delete imap;
  // With the pointer cleared, connected() is false, a second stop does nothing, and the next
  // start_connection makes a new client.
  imap = nullptr;
}

bool ParlecIMAPListItem::connected() const
{
  return imap != nullptr && imap->etat() == 4;
}

// Fills whichever tree it is given, so the same code serves the entry's own tree and the temporary
// one in refresh_folders_list. Without a logged-in client, or when LSUB fails, the tree holds
// INBOX alone.
void ParlecIMAPListItem::charge_subscribed_dossiers(ParlecIMAPFoldersList* tree)
{
  tree->effacer_tout();
  tree->ajouter("INBOX", "", 0, false, 0, 0, 0);
  if (imap != nullptr && imap->etat() == 4) {
    ParlecIMAPFoldersList answer;
    if (imap->lsub(&answer)) {
      // INBOX stays first whether or not it is subscribed: every account
      // has one, and servers list it under LSUB only once it is
      // subscribed, which a new account's INBOX is not. The subscribed
      // folders follow in the server's order.
      for (int32 i = 0; i < answer.CountItems(); i++) {
        ParlecIMAPFoldersListItem* folder = answer.Folder(i);
        String parent;
        answer.chemin_inverse_serveur(folder, &parent, false);
        int32 at = tree->ajouter(folder->nom.Text(), parent.Text(), folder->level, true, -1, folder->is_folder,
                                 folder->is_subscribed);
        // ajouter gives -1 for a path already there, as for INBOX when the server lists it too.
        // The item then stays where it is and takes over the server's subscription mark.
        if (at < 0 && tree->recherche_full(folder->nom_complet.Text()) >= 0)
          tree->Folder(tree->recherche_full(folder->nom_complet.Text()))->is_subscribed = folder->is_subscribed;
      }
    }
  }
  tree->verification_dossier_mailbox();
}

// The order matters: the tree is loaded first, then the old mirror goes, then creer_hierarchie
// makes folders from the new tree.
void ParlecIMAPListItem::charge_subscribed_dossiers()
{
  charge_subscribed_dossiers(liste_dossiers);
  nettoyer_hierarchie();
  creer_hierarchie();
}

// Works in two passes over server paths: folders in fresh but not in the tree are added, then
// folders in the tree but not in fresh are removed. Folders found in both are left alone, mirror
// contents included.
bool ParlecIMAPListItem::refresh_folders_list()
{
  if (imap == nullptr)
    return false;
  ParlecIMAPFoldersList fresh;
  charge_subscribed_dossiers(&fresh);
  liste_dossiers->verification_dossier_mailbox();
  bool changed = false;
  for (int32 i = 0; i < fresh.CountItems(); i++) {
    String path;
    fresh.chemin_inverse_serveur(fresh.Folder(i), &path, true);
    if (liste_dossiers->recherche_full_encode(path.Text()) >= 0)
      continue;
    String parent;
    fresh.chemin_inverse_serveur(fresh.Folder(i), &parent, false);
    int32 level = 0;
    // The number of slashes is the depth: "A/B/C" gives 2.
    for (uint32 c = 0; c < path.Length(); c++)
      level += path.Text()[c] == '/' ? 1 : 0;
    creer_dossier(parent.Text(), fresh.Folder(i)->nom.Text());
    liste_dossiers->ajouter(fresh.Folder(i)->nom.Text(), parent.Text(), level, false, -1, fresh.Folder(i)->is_folder,
                            fresh.Folder(i)->is_subscribed);
    changed = true;
  }
  // i moves on only when the folder stays. After a removal the next item slides into position i
  // and must be looked at as well.
  for (int32 i = 0; i < liste_dossiers->CountItems();) {
    String path;
    liste_dossiers->chemin_inverse_serveur(liste_dossiers->Folder(i), &path, true);
    if (fresh.recherche_full_encode(path.Text()) >= 0) {
      i++;
      continue;
    }
    changed = true;
    // The mirror folder goes before the tree item, because supprimer_dossier refuses a path the
    // tree does not hold.
    supprimer_dossier(liste_dossiers->Folder(i)->nom_complet.Text());
    delete liste_dossiers->Folder(i);
    liste_dossiers->RemoveItem(i);
  }
  liste_dossiers->verification_dossier_mailbox();
  return changed;
}

// Null and "" differ: null gives the account folder, while "" is mapped as a name and gives a
// folder below it.
std::string ParlecIMAPListItem::mirror_path(const char* path) const
{
  std::string root = parlec_imap_root();
  // The account's name is one folder, whatever it holds.
  std::string account = Below(root, parlec_news_safe_name(nom.Text()).Text());
  if (account.empty() || account == root)
    return "";
  if (path == nullptr)
    return account;
  return Below(account, path);
}

bool ParlecIMAPListItem::mirror_directory(const char* path, BDirectory* directory) const
{
  std::string real = mirror_path(path);
  std::string root = parlec_imap_root();
  if (real.empty() || !PlainFolders(root, real))
    return false;
  std::string virtual_path;
  if (!PathMapping::ToVirtual(real, &virtual_path))
    return false;
  return directory->SetTo(virtual_path.c_str()) == B_OK;
}

// The tree lists parents before children, which creer_dossier needs since it makes one level at a
// time.
void ParlecIMAPListItem::creer_hierarchie()
{
  for (int32 i = 0; i < liste_dossiers->CountItems(); i++)
    creer_dossier(liste_dossiers->Folder(i)->nom_complet.Text());
}

bool ParlecIMAPListItem::creer_dossier(const char* path)
{
  std::string root = parlec_imap_root();
  std::string account = mirror_path(nullptr);
  std::string real = mirror_path(path);
  if (real.empty() || account.empty()) {
    return false;
  }
  std::error_code error;
  fs::path parent = fs::path(real).parent_path();
  // The parent must already be there as a real folder. The look at the leaf doesn't follow links,
  // so even a link with a missing target counts as taken. An existing folder gives false too, and
  // creer_hierarchie ignores that.
  if (!PlainFolders(root, parent.string()) || fs::exists(fs::symlink_status(real, error)) ||
      !fs::create_directory(real, error)) {
    return false;
  }
  return true;
}

bool ParlecIMAPListItem::creer_dossier(const char* parent, const char* name)
{
  std::string path = parent != nullptr && parent[0] != 0 ? std::string(parent) + "/" : "";
  // A name with "/" is one folder here: the mapping makes it one part.
  path += parlec_news_safe_name(name).Text();
  return creer_dossier(path.c_str());
}

bool ParlecIMAPListItem::supprimer_dossier(const char* path)
{
  // A folder the server names "" has the path "" and a mirror folder of
  // its own (never the account folder): it goes as any other.
  if (path == nullptr || liste_dossiers->recherche_full(path) < 0)
    return false;
  std::string root = parlec_imap_root();
  std::string real = mirror_path(path);
  // Only the folders above the leaf have to be real ones. The leaf itself may be a file or a link,
  // which is then removed as such below.
  if (real.empty() || !PlainFolders(root, fs::path(real).parent_path().string()))
    return false;
  std::error_code error;
  fs::file_status status = fs::symlink_status(real, error);
  if (status.type() == fs::file_type::directory)
    fs::remove_all(real, error);
  else if (status.type() != fs::file_type::not_found)
    fs::remove(real, error);
  return !error;
}

// Changes the disk alone; the item in liste_dossiers keeps its name and path.
bool ParlecIMAPListItem::renommer_dossier(const char* path, const char* name)
{
  std::string root = parlec_imap_root();
  std::string from = mirror_path(path);
  if (from.empty() || name == nullptr || !PlainFolders(root, from))
    return false;
  std::string to = Below(fs::path(from).parent_path().string(), name);
  std::error_code error;
  // A rename can replace an existing file or empty folder without an error, so a taken name has to
  // be refused beforehand.
  if (to.empty() || fs::exists(fs::symlink_status(to, error)))
    return false;
  fs::rename(from, to, error);
  return !error;
}

void ParlecIMAPListItem::nettoyer_hierarchie()
{
  std::string account = mirror_path(nullptr);
  if (!account.empty() && PlainFolders(parlec_imap_root(), account))
    Empty(account, false);
}

// Works on whichever directory the caller hands over, not just an account folder. With files_only
// the sub-folders stay, along with what they hold.
void ParlecIMAPListItem::nettoyer_hierarchie(BDirectory directory, bool files_only)
{
  BEntry entry;
  BPath path;
  std::string real;
  if (directory.InitCheck() != B_OK || directory.GetEntry(&entry) != B_OK || path.SetTo(&entry) != B_OK ||
      PathMapping::ToReal(path.Path(), &real) != B_OK)
    return;
  Empty(real, files_only);
}

void ParlecIMAPListItem::subscribe_folders()
{
  parlec_imap_open_subscribe(this);
}

void ParlecIMAPListItem::PrintToStream() const
{
  printf("--\n");
  printf("nom = -%s-\n", nom.Text());
}

// --- The list -------------------------------------------------------------------------

ParlecIMAPList::~ParlecIMAPList()
{
  // BList holds bare pointers and does not delete them, so the entries are deleted here, and each
  // empties its own mirror.
  for (int32 i = 0; i < CountItems(); i++)
    delete Entry(i);
  MakeEmpty();
}

// Adds without looking for an entry of the same name; parlec_imap_start asks recherche first. The
// entry is returned even when its account folder could not be made.
ParlecIMAPListItem* ParlecIMAPList::ajouter(const char* nom)
{
  auto* entry = new ParlecIMAPListItem(nom);
  AddItem(entry);
  std::string account = entry->mirror_path(nullptr);
  std::error_code error;
  if (!account.empty() && !fs::exists(fs::symlink_status(account, error)))
    fs::create_directory(account, error);
  return entry;
}

ParlecIMAPListItem* ParlecIMAPList::recherche(const char* nom) const
{
  for (int32 i = 0; i < CountItems(); i++) {
    if (nom != nullptr && Entry(i)->nom == nom)
      return Entry(i);
  }
  return nullptr;
}

void ParlecIMAPList::PrintToStream() const
{
  printf("Il y a %ld comptes IMAP\n", static_cast<long>(CountItems()));
  for (int32 i = 0; i < CountItems(); i++)
    Entry(i)->PrintToStream();
}

// Can be called again: the list is kept, and accounts that have an entry already are skipped. The
// accounts stay locked for the whole walk, as the records are used directly.
void parlec_imap_start()
{
  parlec_install_imap_folder_loader();
  if (liste_imap == nullptr)
    liste_imap = new ParlecIMAPList;
  if (liste_mail_accounts == nullptr)
    return;
  liste_mail_accounts->Lock();
  for (int32 i = 0; i < liste_mail_accounts->CountItems(); i++) {
    ParlecMailAccountData* account = liste_mail_accounts->Record(i);
    if (account->type == 1 && liste_imap->recherche(account->account_name.Text()) == nullptr)
      liste_imap->ajouter(account->account_name.Text());
  }
  liste_mail_accounts->Unlock();
}

void parlec_imap_quit()
{
  delete liste_imap;
  liste_imap = nullptr;
  parlec_imap_free_loaded_records();
}
