// The folder tree of an IMAP account: adding folders below their parents
// (missing ancestors made as folders), server paths and folder marks.
#include "ParlecIMAPFoldersList.h"

#include <stdio.h>

#include <string>

// Keeps a mailbox tree as a flat list in which a branch follows its parent, so an item's place and
// level together say whose child it is. ajouter looks up the new path and its parent with
// recherche_full, makes missing ancestors by calling itself, and fills nom_complet, which later
// lookups compare. chemin_inverse_serveur climbs from an item through SuperItem, and
// recherche_full_encode builds on it. verification_dossier_mailbox has to run after the items are
// in place, since it reads the marks off neighbouring levels.
void ParlecIMAPFoldersListItem::PrintToStream()
{
  std::string indent(level > 0 ? static_cast<size_t>(level) * 4 : 0, ' ');
  printf("--\n");
  printf("%snom = -%s-\n", indent.c_str(), nom.Text());
  printf("%snom_encode = -%s-\n", indent.c_str(), nom_encode.Text());
  printf("%snom_complet = -%s-\n", indent.c_str(), nom_complet.Text());
  printf("%slevel = %ld\n", indent.c_str(), static_cast<long>(level));
  printf("%sis_folder = %d\n", indent.c_str(), is_folder);
  printf("%sis_subscribed = %d\n", indent.c_str(), is_subscribed);
}

ParlecIMAPFoldersList::~ParlecIMAPFoldersList()
{
  effacer_tout();
}

void ParlecIMAPFoldersList::effacer_tout()
{
  MakeEmpty(true);
}

void ParlecIMAPFoldersList::PrintToStream()
{
  for (int32 i = 0; i < CountItems(); i++)
    Folder(i)->PrintToStream();
}

int32 ParlecIMAPFoldersList::ajouter(const char* nom, const char* parent, int32 level, bool flag, int32 index,
                                     int8 is_folder, int8 is_subscribed)
{
  if (nom == nullptr)
    return -1;
  std::string parent_path = parent != nullptr ? parent : "";
  std::string full = parent_path.empty() ? std::string(nom) : parent_path + "/" + nom;
  if (recherche_full(full.c_str()) >= 0)
    return -1;

  int32 at = -1;
  if (parent_path.empty()) {
    // A place outside the list means the end: with 3 items, both -1 and 7 give 3.
    at = index < 0 || index > CountItems() ? CountItems() : index;
  } else {
    int32 parent_index = recherche_full(parent_path.c_str());
    if (parent_index < 0) {
      // The ancestors first, each as a folder below the path before it.
      std::string before;
      int32 depth = 0;
      size_t start = 0;
      for (;;) {
        size_t slash = parent_path.find('/', start);
        std::string component = parent_path.substr(start, slash == std::string::npos ? std::string::npos
                                                                                      : slash - start);
        std::string here = before.empty() ? component : before + "/" + component;
        // Top down: each ancestor's parent is there already, so no call
        // goes looking for ancestors again.
        if (recherche_full(here.c_str()) < 0 && ajouter(component.c_str(), before.c_str(), depth, flag, -1, 1, 0) < 0)
          return -1;
        before = here;
        depth++;
        if (slash == std::string::npos)
          break;
        start = slash + 1;
      }
      // A path whose parts can't make a parent (an empty first part)
      // adds nothing.
      parent_index = recherche_full(parent_path.c_str());
      if (parent_index < 0)
        return -1;
    }
    // After the last item of the parent's branch.
    int32 parent_level = Item(parent_index)->level;
    // With A (level 0), B (1), D (0) and a new C below A, at starts at 1, passes B and stops at D,
    // so C goes in at 2 with level 1. Stopping earlier would split a branch.
    at = parent_index + 1;
    while (at < CountItems() && Item(at)->level > parent_level)
      at++;
    level = parent_level + 1;
  }
  auto* item = new ParlecIMAPFoldersListItem(nom, parent_path.empty() ? 0 : level, is_folder, is_subscribed);
  AddItem(item, at);
  // The constructor leaves nom_complet unset. It must be filled before returning, or
  // recherche_full would miss the item and let a duplicate in.
  chemin_inverse(item, &item->nom_complet);
  return at;
}

void ParlecIMAPFoldersList::chemin_inverse_serveur(ParlecIMAPFoldersListItem* item, String* out,
                                                   bool with_item) const
{
  if (out == nullptr)
    return;
  *out = "";
  if (item == nullptr)
    return;
  std::string path = with_item ? item->nom_encode.Text() : "";
  // Names are put in front while climbing: for 2020 below Work below INBOX the path grows from
  // "2020" to "Work/2020" to "INBOX/Work/2020". Without the item it starts empty, and the first
  // parent goes in without a slash.
  for (ParlecIMAPFoldersListItem* parent = SuperItem(item); parent != nullptr; parent = SuperItem(parent))
    path = path.empty() ? std::string(parent->nom_encode.Text()) : std::string(parent->nom_encode.Text()) + "/" + path;
  *out = path.c_str();
}

int32 ParlecIMAPFoldersList::recherche_full(const char* path) const
{
  if (path == nullptr)
    return -1;
  for (int32 i = 0; i < CountItems(); i++) {
    if (Folder(i)->nom_complet == path)
      return i;
  }
  return -1;
}

int32 ParlecIMAPFoldersList::recherche_full_encode(const char* path) const
{
  if (path == nullptr)
    return -1;
  for (int32 i = 0; i < CountItems(); i++) {
    String candidate;
    chemin_inverse_serveur(Folder(i), &candidate, true);
    if (candidate == path)
      return i;
  }
  return -1;
}

void ParlecIMAPFoldersList::verification_dossier_mailbox()
{
  for (int32 i = 0; i < CountItems(); i++) {
    // In depth-first order a first child comes right after its parent, so one look ahead is
    // enough. Levels 0, 1, 1, 0 mark the first item alone. Marks are set here but not taken back.
    if (i + 1 < CountItems() && Item(i + 1)->level == Item(i)->level + 1)
      Folder(i)->is_folder = 1;
  }
}
