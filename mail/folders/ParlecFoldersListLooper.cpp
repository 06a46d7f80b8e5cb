// The folder-loading looper.
#include "ParlecFoldersListLooper.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Autolock.h"
#include "Directory.h"
#include "Entry.h"
#include "Message.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "ParlecEntryList.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "QVAlert.h"
#include "QVLocale.h"

namespace {

// Rows are collected in lists that grow by this many at a time.
const int32 kRowStep = 148;
// The rows handed to the list under one lock of the window: small enough
// that no window update waits long for a large folder.
const int32 kChunkRows = 1000;
// Progress is reported once per this many rows.
const int32 kProgressStep = 25;
// The message status of a file still being written by a download.
const int32 kStatusUnfinished = 10;

// Falls back on the fixed path when dossier_files has not been initialised, so callers get a
// directory object either way and check the result with InitCheck() themselves.
BDirectory MailFolder()
{
  if (dossier_files.InitCheck() == B_OK)
    return dossier_files;
  return BDirectory("/boot/home/mail");
}

// The directory of the folder at index_reel of the folder tree.
BDirectory FolderDirectory(int32 index_reel)
{
  String path;
  if (liste_hierarchique != nullptr)
    liste_hierarchique->chemin_inverse(index_reel, &path);
  BDirectory mail = MailFolder();
  return BDirectory(&mail, path.Text());
}

// Joins the localised text, the folder name and a UTF-8 ellipsis: "Loading Folder : " with "in"
// gives "Loading Folder : in…". A null name is left out.
std::string Title(uint32 id, const char* text, const char* nom)
{
  return std::string(qv_locale_string(id, text)) + (nom != nullptr ? nom : "") + "\xE2\x80\xA6";
}

// Reports the count to the progress display each time count / 25 grows.
void ReportCount(int32 count)
{
  // At count 25 the quotients are 1 and 0, so it reports; at 26 both are 1, so it does not. This
  // relies on callers raising the count by one between calls.
  if (count / kProgressStep != (count - 1) / kProgressStep)
    update_progress(count);
}

// A null folder gives an empty path, which DropFolder takes to mean the top level of the mail
// folder.
std::string SlashPath(ParlecLeveledListItem* folder)
{
  String path;
  if (folder != nullptr)
    liste_hierarchique->chemin_inverse(folder, &path);
  return path.Text();
}

// Both stay null until a transport installs its loader, and MessageReceived ignores the matching
// request while they are null.
ParlecNewsFolderLoader news_folder_loader = nullptr;
ParlecImapFolderLoader imap_folder_loader = nullptr;

}  // namespace

void parlec_set_news_folder_loader(ParlecNewsFolderLoader loader)
{
  news_folder_loader = loader;
}

void parlec_set_imap_folder_loader(ParlecImapFolderLoader loader)
{
  imap_folder_loader = loader;
}

// Run() starts the thread only after both view pointers are set, so no request can be handled
// before they are usable.
ParlecFoldersListLooper::ParlecFoldersListLooper(ParlecLoaderFolderList* folders, ParlecLoaderArchivesList* messages)
    : BLooper("ParlecFoldersListLooper", 10, 100), folder_list(folders), message_list(messages)
{
  Run();
}

// Quit() needs the looper locked and destroys the object, so nothing may touch the looper after
// this call. A failed Lock() means there is no running looper left to stop.
void ParlecFoldersListLooper::safe_quit()
{
  if (!Lock()) {
    return;
  }
  QuitRequested();
  Quit();
}

// Runs in the looper's own thread, so a long load or drop holds back the requests behind it and
// two of them never overlap.
void ParlecFoldersListLooper::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kParlecLoadImapFolder:
      if (imap_folder_loader != nullptr)
        imap_folder_loader(this, message);
      return;
    case kParlecLoadLocalFolder: {
      const char* nom = nullptr;
      int32 index;
      int32 index_reel;
      // All three fields are required. A request lacking one returns here, before the message list
      // has been emptied.
      if (message->FindInt32("index", &index) != B_OK || message->FindInt32("index_reel", &index_reel) != B_OK ||
          message->FindString("nom", &nom) != B_OK)
        return;
      bool sort = true;
      bool force = false;
      message->FindBool("sort", &sort);
      message->FindBool("force", &force);
      mise_a_jour_local_folder(index, index_reel, nom, sort, force);
      return;
    }
    case kParlecLoadNewsFolder:
      if (news_folder_loader != nullptr)
        news_folder_loader(this, message);
      return;
    case kParlecDropMessages:
      DropMessages(message);
      return;
    case kParlecDropFolder:
      DropFolder(message);
      return;
    default:
      BLooper::MessageReceived(message);
  }
}

// Empties the message list, then fills it from the summary records or, failing that, from a scan
// of the directory. Both ways meet at the end, where the list is sorted if it still needs it and
// the folder's selection is restored.
void ParlecFoldersListLooper::mise_a_jour_local_folder(int32 index, int32 index_reel, const char* nom, bool sort,
                                                       bool force)
{
  // The old rows and the preview go first, under a short lock of their own, so the window is not
  // held while files are read.
  if (message_list->Lock()) {
    message_list->FullDeselectAll(false);
    if (message_list->preview() != nullptr)
      message_list->preview()->clear(true);
    message_list->effacer_tout(false);
    message_list->Unlock();
  }
  // ajoute_lignes reads fSortRows and sets fRowsInOrder. The latter is cleared here so that the
  // result of an earlier load cannot suppress the sort at the end.
  fSortRows = sort;
  fRowsInOrder = false;
  bool rebuild = (modifiers() & B_CONTROL_KEY) != 0 || force;
  // A rebuild skips the cache call altogether, and with it the clearing of cache_perime done
  // there. An answer of 1 means the rows are already in the list, so the whole scan is passed
  // over.
  if (rebuild || charge_cache_local_folder(index, index_reel, nom) != 1) {
    BDirectory directory = FolderDirectory(index_reel);
    // This counts every directory entry, sub-folders and the summary file included, so the
    // progress total can exceed the number of rows finally made.
    int32 entries = directory.InitCheck() == B_OK ? directory.CountEntries() : 0;
    init_progress(Title(2122, "Loading Folder : ", nom).c_str(), entries, true, false);
    FolderData* folder = liste_hierarchique != nullptr ? liste_hierarchique->retourne_item(index_reel) : nullptr;
    if (folder == nullptr) {
      close_progress();
      return;
    }
    folder->MakeEmpty(true);

    ParlecEntryList files;
    BEntry entry;
    if (directory.InitCheck() == B_OK) {
      directory.Rewind();
      while (directory.GetNextEntry(&entry) == B_OK) {
        if (check_stop_progress()) {
          close_progress();
          // The emptied summaries must not be taken for the folder's content
          // the next time it is shown: it is scanned again then.
          folder->cache_perime = true;
          return;
        }
        struct stat st;
        // Only regular files can be messages; sub-folders and entries that cannot be examined are
        // passed over.
        if (entry.GetStat(&st) != B_OK || !S_ISREG(st.st_mode))
          continue;
        entry_ref ref;
        if (entry.GetRef(&ref) == B_OK)
          files.add(&ref, (int64)st.st_ino);
      }
    }
    // The directory walk is complete before the first message is opened, so the files are read in
    // the list's sorted order rather than in the order the directory gave them.
    files.trier();

    ParlecRowList* rows = new ParlecRowList(nullptr, kRowStep);
    int32 count = 0;
    for (int32 i = 0; i < files.CountItems(); i++) {
      const entry_ref* ref = files.Item(i)->ref;
      if (ref->name == nullptr || parlec_is_summary_file(ref->name))
        continue;
      ParlecMail mail(ref);
      if (mail.erreur() != B_OK)
        continue;
      int32 status = 0;
      // Only a status that was read and equals 10 hides the message. A file without a readable
      // status is still listed.
      if (mail.get_status(&status) && status == kStatusUnfinished)
        continue;
      auto* row = new ParlecStringItemArchiveFile(ref, &mail);
      // On success the folder keeps the summary record and the row merely points to it. When the
      // folder refuses the record, nobody else holds it, so record and row are both deleted here.
      if (!folder->ajouter(row->cache)) {
        delete row->cache;
        delete row;
        continue;
      }
      rows->AddItem(row);
      row->cache->fichier = ref->name;
      count++;
      ReportCount(count);
    }

    // The total counts the accepted rows, not the files found, and is set before sauve_cache runs.
    folder->total = rows->CountItems();
    folder->modifie = true;
    // The summary file is written before the rows show, under the folder's
    // own lock rather than the window's.
    folder->sauve_cache(rebuild);
    if (ajoute_lignes(rows))
      message_list->mise_a_jour_dossier(index);
    delete rows;
  }

  // Reached after a cache load as well as after a scan. If the window cannot be locked, the
  // progress display must still be closed.
  if (!message_list->Lock()) {
    close_progress();
    return;
  }
  // A sort under the window's lock is needed only when ajoute_lignes could not order the rows
  // beforehand; otherwise a redraw is enough.
  if (message_list->CountItems() > 0 && sort && !fRowsInOrder)
    message_list->Sort(-1);
  else
    message_list->RedrawSelf();
  message_list->FullDeselectAll(false);
  // The selection kept in the folder's record is restored only after the rows are in their final
  // order, and the jump comes last because it scrolls to that selection.
  FolderData* folder = liste_hierarchique != nullptr ? liste_hierarchique->retourne_item(index_reel) : nullptr;
  if (folder != nullptr)
    message_list->Select(folder->selection, true);
  message_list->JumpToSelected();
  message_list->Unlock();
  close_progress();
}

// Makes one row per summary record without opening any message file. An answer of 0 leaves the
// message list untouched, so the caller can go on to scan.
int32 ParlecFoldersListLooper::charge_cache_local_folder(int32 index, int32 index_reel, const char* nom)
{
  BDirectory directory = FolderDirectory(index_reel);
  if (directory.InitCheck() != B_OK || !BEntry(&directory, kParlecSummaryFile).Exists())
    return 0;
  FolderData* folder = liste_hierarchique != nullptr ? liste_hierarchique->retourne_item(index_reel) : nullptr;
  if (folder == nullptr)
    return 0;
  // The mark works once: it is cleared here because the caller scans the folder next, and a scan
  // the user stops sets it again.
  if (folder->cache_perime) {
    folder->cache_perime = false;
    return 0;
  }
  ParlecRowList* rows = new ParlecRowList(nullptr, kRowStep);
  {
    // The folder stays locked while its records are walked. The block ends before ajoute_lignes
    // locks the window, so this method never holds both locks at once.
    BAutolock lock(folder->Locker());
    init_progress(Title(2123, "Loading Cached Folder : ", nom).c_str(), folder->CountItems(), false, false);
    for (int32 i = 0; i < folder->CountItems(); i++) {
      ParlecDataCache* record = folder->Record(i);
      auto* row = new ParlecStringItemArchiveFile;
      // The record is shared with the folder, which goes on owning it, while the row gets its own
      // copy of the entry_ref, or a blank one when the record has none.
      row->cache = record;
      row->ref = record->ref != nullptr ? new entry_ref(*record->ref) : new entry_ref;
      row->mise_a_jour_cache();
      rows->AddItem(row);
      ReportCount(rows->CountItems());
    }
  }
  close_progress();
  folder->total = rows->CountItems();
  folder->modifie = true;
  if (ajoute_lignes(rows))
    message_list->mise_a_jour_dossier(index);
  delete rows;
  return 1;
}

// Takes over every row, whatever the outcome: each ends up in the message list or deleted, and the
// caller frees only the empty container. With 2500 rows the chunks cover 0 to 999, 1000 to 1999
// and 2000 to 2499, and the window is unlocked between them.
bool ParlecFoldersListLooper::ajoute_lignes(ParlecRowList* rows)
{
  // Sorted before they go in, so that no sort of the whole list runs with
  // the window locked.
  fRowsInOrder = fSortRows && message_list->SortRows(rows);
  const int32 total = rows->CountItems();
  bool added = true;
  int32 start = 0;
  // The body runs once even for an empty list, so an empty folder also goes through AddList and
  // reports success. That is why the step of the chunk is held to at least 1.
  do {
    const int32 end = std::min(total, start + kChunkRows);
    ParlecRowList chunk(nullptr, std::max<int32>(1, end - start));
    for (int32 i = start; i < end; i++)
      chunk.AddItem(rows->ItemAt(i));
    // After one failed lock no further lock is tried, and the remaining chunks are deleted. Chunks
    // added before the failure stay in the list.
    if (added && message_list->Lock()) {
      // The first chunk shows at once: it holds the first screen of rows.
      message_list->AddList(&chunk, -1, start == 0);
      message_list->Unlock();
    } else {
      added = false;
      for (int32 i = 0; i < chunk.CountItems(); i++)
        delete chunk.ItemAt(i);
    }
    start = end;
  } while (start < total);
  // The rows now belong to the message list or are gone, so the pointers must be dropped before
  // the caller deletes the container.
  rows->MakeEmpty();
  return added;
}

void ParlecFoldersListLooper::DropMessages(BMessage* message)
{
  // The target has to be read before RollOverItem(-1) clears the highlight. Dropping messages on
  // the folder already selected changes nothing.
  int32 target = folder_list->RolledOverItem();
  if (target < 0 || target >= folder_list->CountItems())
    return;
  int32 current = folder_list->CurrentSelection();
  folder_list->RollOverItem(-1, nullptr);
  if (current == target)
    return;
  // The refs are counted first because the progress display needs its total before the first file
  // is handled.
  int32 n = 0;
  entry_ref ref;
  while (message->FindRef("refs", n, &ref) == B_OK)
    n++;
  std::string path = SlashPath(folder_list->FolderAt(target));
  bool copy = false;
  message->FindBool("mod_option", &copy);
  if (n == 0)
    return;

  message_list->FullDeselectAll(true);
  BMessage report(kParlecMailReport);
  if (copy)
    init_progress(qv_locale_string(1914, "Copying\xE2\x80\xA6"), n, true, false);
  else
    init_progress(qv_locale_string(1913, "Filing\xE2\x80\xA6"), n, true, false);
  for (int32 i = 0; i < n; i++) {
    // Stopping leaves the remaining messages where they are; those already handled stay handled,
    // and the report is still sent.
    if (check_stop_progress())
      break;
    message->FindRef("refs", i, &ref);
    // Both calls return an entry_ref that is freed here. They share one report, which goes to the
    // windows once after the loop.
    entry_ref* done = copy ? archiveur.copie_vers(ref, path.c_str(), true, false, &report, false, false)
                           : archiveur.archive_vers(ref, path.c_str(), true, false, &report, false, false);
    delete done;
    update_progress(i);
  }
  close_progress();
  maj_fenetre_mail_rapport(&report);
  message->MakeEmpty();
  folder_list->RedrawSelf();
}

void ParlecFoldersListLooper::FolderMoveAlert(uint32 id, const char* text)
{
  (new QVAlert(qv_locale_string(id, text), qv_locale_string(3, "Yes"), nullptr, nullptr, nullptr, fenetre_Parlec))
      ->Go();
}

// A drop on a row puts the folder inside that row's folder; a drop on the mark between rows puts
// it beside the marked one. The disk is changed first and the tree only afterwards, so a refused
// move leaves the tree as it was.
void ParlecFoldersListLooper::DropFolder(BMessage* message)
{
  if (liste_hierarchique == nullptr)
    return;
  const char* old_path = nullptr;
  bool has_folder = message->FindString("folder", &old_path) == B_OK;
  int32 rolled = folder_list->RolledOverItem();
  bool onto_row = has_folder && rolled >= 0 && rolled < folder_list->CountItems();
  int32 current = folder_list->CurrentSelection();
  std::string parent_path;
  FolderData* dragged = nullptr;
  if (onto_row) {
    folder_list->RollOverItem(-1, nullptr);
    if (current == rolled)
      return;
    dragged = folder_list->FolderAt(current);
    FolderData* target = folder_list->FolderAt(rolled);
    if (dragged == nullptr || target == nullptr)
      return;
    parent_path = SlashPath(target);
  } else {
    int32 mark = folder_list->MarkedItem();
    if (mark < 0)
      return;
    // A mark below the last row is treated as row 0: with 12 rows, mark 12 becomes 0, and the
    // first row's parent becomes the destination.
    if (mark == folder_list->CountItems())
      mark = 0;
    folder_list->MarkItem(-1, nullptr);
    if (current == mark)
      return;
    dragged = folder_list->FolderAt(current);
    FolderData* marked = folder_list->FolderAt(mark);
    if (dragged == nullptr || marked == nullptr)
      return;
    // The tree is locked while the parent is looked up. A marked folder without a parent gives an
    // empty path, the top level.
    BAutolock tree(liste_hierarchique->Locker());
    parent_path = SlashPath(liste_hierarchique->SuperItem(marked));
  }
  if (old_path == nullptr)
    return;
  // With parent path "Work" and folder "Old" this gives "Work/Old"; a drop between top-level rows
  // gives plain "Old".
  std::string new_path = parent_path;
  if (onto_row || !parent_path.empty())
    new_path += "/";
  new_path += dragged->nom.Text();
  std::string source_path = old_path;
  // A folder dropped where it already lies ends quietly here. Further on, the existence test would
  // find the folder itself and show the alert about a duplicate name.
  if (new_path == source_path)
    return;

  BDirectory mail = MailFolder();
  BEntry existing(&mail, new_path.c_str());
  BEntry source(&mail, source_path.c_str());
  if (existing.Exists()) {
    FolderMoveAlert(26, "Impossible to move this folder, an item with the same name already exists");
    return;
  }
  if (!source.Exists()) {
    FolderMoveAlert(27, "Impossible to move this folder");
    return;
  }
  BDirectory parent = parent_path.empty() ? mail : BDirectory(&mail, parent_path.c_str());
  if (parent.InitCheck() != B_OK || source.MoveTo(&parent, nullptr, false) != B_OK) {
    FolderMoveAlert(27, "Impossible to move this folder");
    return;
  }

  // The index is saved before DeselectAll clears the selection, since the Select call below is
  // worked out from it.
  int32 selected = folder_list->CurrentSelection();
  folder_list->DeselectAll(true);
  {
    // One lock covers both searches and the move, because the indexes found hold only while the
    // tree is unchanged. The destination is the place right after the parent's own index.
    BAutolock tree(liste_hierarchique->Locker());
    liste_hierarchique->deplacer_sous_branche(liste_hierarchique->recherche_full(source_path.c_str()),
                                              liste_hierarchique->recherche_full(parent_path.c_str()) + 1, true,
                                              !onto_row);
  }
  check_filters_fileto(source_path.c_str(), new_path.c_str(), true);
  folder_list->init();
  folder_list->RedrawSelf();
  folder_list->Select(selected - 1, true);
  folder_list->JumpToSelected();
}
