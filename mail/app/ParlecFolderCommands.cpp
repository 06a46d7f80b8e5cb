// The folder tree's commands on local folders: add a folder and a
// sub-folder, rename, delete (or move into Deleted Mail), properties,
// copying the shown layout to every folder and marking a list as read.
// Each keeps the directory below the mail folder, the folder's record in
// liste_hierarchique and the tree's rows in step; a rename or a delete
// repoints the filters that file into the folder.
//
// The four standard folders head the tree and the records marked internal
// are the program's own: no command renames, deletes or nests below them,
// whichever way the code arrives.
#include <cstdio>
#include <cstring>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "FolderData.h"
#include "Message.h"
#include "ParlecApp.h"
#include "ParlecArchive.h"
#include "ParlecFolderRows.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecLocalFolderInfoWindow.h"
#include "ParlecMail.h"
#include "ParlecMainLists.h"
#include "ParlecMultiListItem.h"
#include "ParlecNode.h"
#include "ParlecSaisieFolderWindow.h"
#include "ParlecSmallWindows.h"
#include "QVAlert.h"
#include "QVListColumn.h"
#include "QVLocale.h"

namespace {

void Alert(const char* text)
{
  (new QVAlert(text, qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
}

void FolderExists(const char* first, const char* name)
{
  // snprintf cuts an overlong message at 599 characters and ends it with a null, so a long folder
  // name shortens the text instead of running past the buffer.
  char text[600];
  std::snprintf(text, sizeof text, "%s %s %s", first, name, qv_locale_string(20, "already exists!!!"));
  Alert(text);
}

void CannotCreate()
{
  Alert(qv_locale_string(25, "Impossible to create this folder (Name already used by Mail/Folder)"));
}

void CannotRename(const char* name)
{
  char text[600];
  std::snprintf(text, sizeof text, "The folder can't be renamed to %s.", name);
  Alert(text);
}

// Asks for a folder name, starting from `initial`. It is true only when the dialog returns 1 and a
// non-empty name came back, so callers treat a cancel and an empty answer alike. The callers pass
// a buffer of kParlecFolderNameSize bytes.
bool AskName(const char* initial, char* name)
{
  // Cleared first, so that a buffer the dialog leaves untouched reads as an empty name.
  name[0] = 0;
  return parlec_ask_folder_name(initial, name) == 1 && name[0] != 0;
}

// The folder's path below the mail folder, built from the names the records hold at that moment. A
// caller that is about to change `nom` must take the old path first. A null text becomes an empty
// string, because std::string can't be built from a null pointer.
std::string PathOf(FolderData* folder)
{
  String path;
  liste_hierarchique->chemin_inverse(folder, &path);
  return path.Text() != nullptr ? path.Text() : "";
}

// A rename passes the new path and true; a delete, or a move into Deleted Mail, passes an empty
// path and false.
void RepointFilters(const std::string& old_path, const std::string& new_path, bool renamed)
{
  check_filters_fileto(old_path.c_str(), new_path.c_str(), renamed);
}

// Renames the folder's directory (its path below the mail folder) to a
// new last name, never over an existing entry.
bool RenameDirectory(const std::string& old_path, const char* name)
{
  BEntry entry(&dossier_files, old_path.c_str());
  if (!entry.Exists())
    return false;
  // A relative name stays in the entry's own folder.
  return entry.Rename(name, false) == B_OK;
}

// The entries of a folder's directory but its summary file.
int32 CountEntries(const std::string& path, bool* exists)
{
  BDirectory dir(&dossier_files, path.c_str());
  *exists = dir.InitCheck() == B_OK;
  // Zero alone is ambiguous: `exists` tells a directory that is empty from one that can't be
  // opened.
  if (!*exists)
    return 0;
  int32 count = 0;
  BEntry entry;
  dir.Rewind();
  while (dir.GetNextEntry(&entry) == B_OK) {
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    // The summary file doesn't count as content, so a folder that holds nothing else is deleted
    // without a question.
    if (std::strcmp(name, kParlecSummaryFile) != 0)
      count++;
  }
  return count;
}

// A name that Deleted Mail does not hold yet: the name itself, then
// name_2, name_3, ...
std::string FreeName(BDirectory* folder, const char* name)
{
  // The loop has no upper limit and ends at the first name that is free.
  for (int32 attempt = 1;; attempt++) {
    String candidate = ParlecMail::candidate_name(name, attempt);
    if (!folder->Contains(candidate.Text()))
      return candidate.Text();
  }
}

}  // namespace

bool ParlecFolderList::folder_refused(int32 row)
{
  // Rows 0 to 3 are the standard folders. The test also catches -1, the index when nothing is
  // selected, before ItemAt is asked for a row.
  if (row <= 3)
    return true;
  // A row of another kind, such as a news server or newsgroup, gives a null cast and is refused as
  // well.
  auto* item = dynamic_cast<ParlecStringItemLocalFolderFile*>(ItemAt(row));
  return item == nullptr || item->folder->interne;
}

// The selection is passed as a row number and applied after init(), not kept as a row pointer
// across it. A negative number selects nothing.
void ParlecFolderList::rebuild(int32 select, bool jump)
{
  init();
  RedrawSelf();
  if (select >= 0) {
    Select(select, true);
    if (jump)
      JumpToSelected();
  }
}

void ParlecFolderList::forget_shown(FolderData* going)
{
  // The message rows point at the summary records of the folder shown:
  // they go before its record does.
  if (liste_archives == nullptr || going == nullptr)
    return;
  FolderData* shown = liste_archives->shown;
  if (shown == nullptr)
    return;
  // The records form a flat list in which a folder's descendants follow it directly with a higher
  // level. For a folder at index 5 with level 1, followed by levels 2, 3 and 1, the scan covers
  // indexes 6 and 7 and stops at 8. A folder that isn't in the list matches only itself.
  int32 at = liste_hierarchique->IndexOf(going);
  int32 shown_at = liste_hierarchique->IndexOf(shown);
  bool inside = shown == going;
  for (int32 i = at + 1; !inside && at >= 0 && i < liste_hierarchique->CountItems() &&
                         liste_hierarchique->Folder(i)->level > going->level;
       i++)
    inside = i == shown_at;
  if (!inside)
    return;
  liste_archives->FullDeselectAll(false);
  liste_archives->effacer_tout();
  liste_archives->shown = nullptr;
}

// Returns true when the code belongs to this method, even if the command was cancelled or refused,
// and false for a code it doesn't know.
bool ParlecFolderList::local_command(BMessage* message)
{
  uint32 code = message->what;
  // Without the folder list the seven codes are still claimed but do nothing, since the cases
  // below use the list unchecked.
  if (liste_hierarchique == nullptr)
    return code == 'alfo' || code == 'aslf' || code == 'sifo' || code == 'dflf' || code == 'pofo' ||
           code == 'csfo' || code == 'mfar';
  int32 selection = CurrentSelection();
  FolderData* folder = SelectedFolder();
  char name[kParlecFolderNameSize];

  switch (code) {
    case 'alfo': {
      if (!AskName(qv_locale_string(16, "New Folder"), name))
        return true;
      // A new folder goes to the top level, so its name is also its full path.
      if (liste_hierarchique->recherche_full(name) >= 0) {
        FolderExists(qv_locale_string(18, "The folder"), name);
        return true;
      }
      BDirectory made;
      if (dossier_files.CreateDirectory(name, &made) != B_OK) {
        CannotCreate();
        return true;
      }
      // The record is added once the directory exists, so a failed creation leaves no record
      // without a directory.
      liste_hierarchique->ajouter(name, 0, -1, 0);
      rebuild(selection, true);
      return true;
    }
    case 'aslf': {
      if (folder == nullptr || folder_refused(selection))
        return true;
      if (!AskName(qv_locale_string(17, "New Sub-Folder"), name))
        return true;
      std::string parent = PathOf(folder);
      std::string path = parent + "/" + name;
      if (liste_hierarchique->recherche_full(path.c_str()) >= 0) {
        FolderExists(qv_locale_string(19, "The sub-folder"), name);
        return true;
      }
      BDirectory parent_dir(&dossier_files, parent.c_str());
      if (parent_dir.InitCheck() == B_OK) {
        BDirectory made;
        if (parent_dir.CreateDirectory(name, &made) == B_OK) {
          liste_hierarchique->ajouter(name, parent.c_str(), 1);
          // The parent opens, so that the row selected below is the new
          // sub-folder's.
          folder->ouvert = 1;
        }
        else
          CannotCreate();
      }
      DeselectAll(true);
      rebuild(selection + 1, true);
      return true;
    }
    case 'sifo': {
      if (folder == nullptr || folder_refused(selection))
        return true;
      if (!AskName(folder->nom.Text(), name))
        return true;
      std::string old_path = PathOf(folder);
      size_t slash = old_path.rfind('/');
      // Keeps the parent part with its slash and replaces the last name: "Work/Old" renamed to
      // "New" gives "Work/New", while a top-level "Old" has no slash and gives just "New".
      std::string new_path = (slash == std::string::npos ? std::string() : old_path.substr(0, slash + 1)) + name;
      if (liste_hierarchique->recherche_full(new_path.c_str()) >= 0) {
        FolderExists(qv_locale_string(18, "The sub-folder"), name);
        return true;
      }
      // The directory is renamed first. If that fails, the filters and the record keep the old
      // name, which is still the one on disk.
      if (RenameDirectory(old_path, name)) {
        RepointFilters(old_path, new_path, true);
        folder->nom = name;
        liste_hierarchique->sauve_liste();
      } else {
        CannotRename(name);
      }
      rebuild(selection, false);
      return true;
    }
    case 'dflf':
      supprimer_dossier();
      return true;
    case 'pofo': {
      if (folder == nullptr)
        return true;
      // Path and name are copied before the dialog opens, because it works on the record itself
      // and may change `nom`.
      std::string old_path = PathOf(folder);
      String old_name = folder->nom;
      int8 result = 0;
      parlec_local_folder_info(folder, &result);
      // With any other result nothing is renamed or saved.
      if (result == 1 || result == 2) {
        std::string new_path = PathOf(folder);
        if (new_path != old_path) {
          if (RenameDirectory(old_path, folder->nom.Text())) {
            RepointFilters(old_path, new_path, true);
          } else {
            // The record keeps the name its directory has.
            std::string wanted = folder->nom.Text();
            folder->nom = old_name;
            CannotRename(wanted.c_str());
          }
        }
        // The icon is an attribute of the directory.
        BEntry entry;
        if (result == 2 && folder->GetEntry(&entry))
          folder->sauve_etat(&entry);
        liste_hierarchique->sauve_liste();
      }
      RedrawSelf();
      return true;
    }
    case 'csfo':
      copie_parametres();
      return true;
    case 'mfar':
      marque_lus();
      return true;
    default:
      return false;
  }
}

// Deletes the selected folder in one of two ways: an empty one is removed from the disk and the
// list, one with content moves into Deleted Mail with its sub-folders after a question. The path
// is taken at the start, because the later steps need it after the record has been renamed or
// removed.
void ParlecFolderList::supprimer_dossier()
{
  int32 selection = CurrentSelection();
  FolderData* folder = SelectedFolder();
  if (folder == nullptr) {
    DeselectAll(true);
    return;
  }
  if (folder_refused(selection))
    return;
  std::string path = PathOf(folder);
  bool exists = false;
  int32 count = CountEntries(path, &exists);
  if (count > 0) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "This folder contains %ld file(s) or folder(s). Do you want to remove these files?", (long)count);
    // Go() gives the index of the button, so 1 is "Yes"; any other answer leaves the folder alone.
    if ((new QVAlert(text, "No", "Yes", nullptr, nullptr, nullptr))->Go() != 1)
      return;
  }
  DeselectAll(false);
  int32 index = liste_hierarchique->recherche_full(path.c_str());
  if (count == 0) {
    if (index >= 0) {
      BDirectory dir(&dossier_files, path.c_str());
      // The summary file goes first, since a directory can be removed only when it is empty.
      BEntry cache(&dir, kParlecSummaryFile);
      if (dir.InitCheck() == B_OK && cache.Exists())
        cache.Remove();
      BEntry entry(&dossier_files, path.c_str());
      status_t status = entry.Remove();
      // When the directory was already missing, Remove() fails, but the record is dropped all the
      // same.
      if (status == B_OK || !exists) {
        // This must come before supprimer(): it finds the folder's descendants through its place
        // in the list.
        forget_shown(folder);
        liste_hierarchique->supprimer(index);
        RepointFilters(path, "", false);
      } else {
        std::fprintf(stderr, "Parlec: the folder %s could not be removed: %s\n", path.c_str(),
                     strerror_status(status));
      }
    }
  } else if (index >= 0) {
    // Deleted Mail may hold an entry of that name already: the folder takes
    // a free one there.
    std::string target = FreeName(&deleted_mails, folder->nom.Text());
    BEntry entry(&dossier_files, path.c_str());
    status_t status = entry.MoveTo(&deleted_mails, target.c_str(), false);
    int32 trash = liste_hierarchique->recherche_full("Deleted Mail");
    if (status == B_OK && trash >= 0) {
      // The record takes the name used on disk before its branch moves. If Deleted Mail already
      // holds "Old", directory and record both become "Old_2".
      folder->nom = target.c_str();
      liste_hierarchique->deplacer_sous_branche(index, trash + 1, true, false);
      RepointFilters(path, "", false);
    } else if (status != B_OK) {
      std::fprintf(stderr, "Parlec: the folder %s could not be moved to Deleted Mail: %s\n", path.c_str(),
                   strerror_status(status));
    }
  }
  init();
  RedrawSelf();
  shown_index = -1;
  int32 row = selection;
  // When the last row went, the selection moves up to the new last one: row 9 with 9 rows left
  // becomes row 8.
  if (row >= CountItems())
    row = CountItems() - 1;
  Select(row, true);
  JumpToSelected();
}

// Gives every other local folder the sort column, the sort order and the ten column settings of
// the list as shown. The sort goes into the folder records, the columns onto each directory.
void ParlecFolderList::copie_parametres()
{
  FolderData* selected = SelectedFolder();
  if (selected == nullptr || liste_archives == nullptr)
    return;
  auto* wait = new ParlecWaitWindow(qv_locale_string(4001, "Please wait while copying folder settings\xE2\x80\xA6"), -1);
  ParlecColonneInfo infos[10];
  for (int32 i = 0; i < 10; i++)
    liste_archives->recuperer_info_colonne(i, &infos[i]);
  // A negative value means no sort column; the order is then stored as false.
  int32 sort_column = liste_archives->SelectedColumn();
  bool order = false;
  if (sort_column >= 0 && selected->tri >= 0 && liste_archives->ColumnAt(selected->tri) != nullptr)
    order = liste_archives->ColumnAt(selected->tri)->SortOrder();
  for (int32 i = 0; i < FullCountItems(); i++) {
    // The full index also reaches the rows under collapsed folders. Rows that aren't local folders
    // are skipped, as is the selected folder, which is the source.
    auto* row = dynamic_cast<ParlecStringItemLocalFolderFile*>(FullItemAt(i));
    if (row == nullptr || row->folder == selected)
      continue;
    row->folder->tri = int8(sort_column);
    row->folder->tri_reverse = sort_column >= 0 ? order : false;
    ParlecNode node(&dossier_files, PathOf(row->folder).c_str());
    // A folder whose directory can't be opened gets the new sort but no column settings.
    if (node.InitCheck() == B_OK) {
      for (int32 c = 0; c < 10; c++)
        ecrire_info_dossier(&node, c, infos[c]);
    }
  }
  liste_hierarchique->sauve_liste();
  // A window must be locked by the caller before Quit() is called on it.
  if (wait->Lock()) {
    wait->QuitRequested();
    wait->Quit();
  }
}

// Turns status 1 into 2 for each message in the list and leaves other statuses as they are. The
// changes are collected into one notice, sent once at the end.
void ParlecFolderList::marque_lus()
{
  QVListItem* row = ItemAt(CurrentSelection());
  bool local = dynamic_cast<ParlecStringItemLocalFolderFile*>(row) != nullptr;
  bool group = dynamic_cast<ParlecStringItemNewsGroup*>(row) != nullptr;
  if ((!local && !group) || liste_archives == nullptr)
    return;
  BMessage notice('marc');
  int32 changed = 0;
  // Every row, the replies of collapsed threads included, whatever the
  // sort column.
  QVListView* rows = liste_archives;
  for (int32 i = 0; i < rows->FullCountItems(); i++) {
    auto* item = dynamic_cast<ParlecMultiListItem*>(rows->FullItemAt(i));
    if (item == nullptr || item->ref == nullptr)
      continue;
    ParlecMail mail(item->ref);
    int32 status = 0;
    if (mail.erreur() == B_OK && mail.get_status(&status) && status == 1) {
      mail.set_status(2);
      // "refs" and "etat" run in parallel: the entry at a given index in one belongs to the same
      // index in the other, so both are added together.
      notice.AddRef("refs", item->ref);
      notice.AddInt32("etat", 0);
      changed++;
    }
  }
  if (changed > 0)
    ParlecApp::maj_fenetre_mail(&notice, false, false);
}
