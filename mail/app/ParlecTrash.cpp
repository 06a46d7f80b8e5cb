#include "ParlecTrash.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "AttributeBatch.h"
#include "CString.h"
#include "Entry.h"
#include "FolderData.h"
#include "MailList.h"
#include "AppDefs.h"
#include "Autolock.h"
#include "Messenger.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "ParlecEntry.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMailsWindow.h"
#include "ParlecMainLists.h"
#include "ParlecSmallWindows.h"
#include "ParlecView_file.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVLocale.h"

thread_id thread_vider_poubelle_id = -1;

namespace {

const char kSummaryFile[] = "Parlec.cache";
const char kDeletedMail[] = "Deleted Mail";

// Set from the start of an emptying until its thread ends: two emptyings
// never delete the same folder at once.
std::atomic<bool> emptying{false};
// The running emptying of the command, -1 when none.
std::atomic<thread_id> command_thread{-1};

bool IsSummary(const BEntry& entry)
{
  char name[B_FILE_NAME_LENGTH];
  return entry.GetName(name) == B_OK && strcmp(name, kSummaryFile) == 0;
}

// A sent message is old when its date lies before the limit; one without
// a date is not.
bool IsOldSent(BEntry& entry, int64 limit)
{
  entry_ref ref;
  if (entry.GetRef(&ref) != B_OK)
    return false;
  ParlecMail mail(&ref);
  uint32 when = 0;
  if (!mail.get_when(&when) || when == 0)
    return false;
  return int64(when) < limit;
}

int64 OldSentLimit()
{
  return int64(real_time_clock()) - int64(preferences->diskspace_move_send_mail_days) * 86400;
}

int32 CountOldSent()
{
  int64 limit = OldSentLimit();
  int32 count = 0;
  BDirectory folder(sent_mails);
  folder.Rewind();
  BEntry entry;
  while (folder.GetNextEntry(&entry, false) == B_OK) {
    if (entry.IsFile() && !IsSummary(entry) && IsOldSent(entry, limit))
      count++;
  }
  return count;
}

void MoveOldSent()
{
  int64 limit = OldSentLimit();
  BDirectory folder(sent_mails);
  // The files are gathered first: moving while reading the folder would
  // skip entries.
  std::vector<entry_ref> old;
  folder.Rewind();
  BEntry entry;
  while (folder.GetNextEntry(&entry, false) == B_OK) {
    entry_ref ref;
    if (entry.IsFile() && !IsSummary(entry) && IsOldSent(entry, limit) && entry.GetRef(&ref) == B_OK)
      old.push_back(ref);
  }
  for (entry_ref& ref : old) {
    BEntry file(&ref);
    entry_ref moved;
    deplace_mail_unique(&file, &deleted_mails, &moved, false);
  }
}

int32 CountDeleted()
{
  int32 count = 0;
  BDirectory folder(deleted_mails);
  folder.Rewind();
  BEntry entry;
  while (folder.GetNextEntry(&entry, false) == B_OK)
    if (!IsSummary(entry))
      count++;
  return count;
}

// The Deleted Mail record shows no unread mail any more.
void ResetDeletedRecord()
{
  if (liste_hierarchique == nullptr)
    return;
  auto* record = static_cast<FolderData*>(liste_hierarchique->recherche_item_full(kDeletedMail));
  if (record == nullptr) {
    return;
  }
  record->non_lu = 0;
  record->enfant_non_lu = false;
  liste_hierarchique->sauve_etat();
}

ParlecMailsWindow* MainWindow()
{
  return dynamic_cast<ParlecMailsWindow*>(fenetre_Parlec);
}

// Empties the message list when Deleted Mail (the fourth row) is shown;
// answers the selected row.
int32 ClearShownDeletedMail()
{
  int32 selected = -1;
  ParlecMailsWindow* window = MainWindow();
  if (window != nullptr && window->view != nullptr && window->Lock()) {
    selected = window->view->liste_dossiers->CurrentSelection();
    if (selected == 3)
      window->view->liste_archives->effacer_tout();
    window->Unlock();
  }
  return selected;
}

// What the messages removed so far ask of the database, and how deep the
// removal of folders is (one emptying runs at a time).
thread_local std::vector<MailList::Removal> pending_removals;
thread_local int32 depth = 0;

bool IsReceived(int32 status)
{
  return status == 1 || status == 2 || status == 11 || status == 12 || status == 13;
}

// The summary records of one folder's messages: the folder is looked up
// once, and the records of the removed messages leave its list together
// when the folder is done (taking them out one by one would rebuild the
// list's index of files after each).
struct FolderRecords {
  bool looked = false;
  FolderData* folder = nullptr;
  std::vector<ParlecDataCache*> gone;

  FolderData* Of(entry_ref* ref)
  {
    if (!looked) {
      looked = true;
      if (liste_hierarchique != nullptr)
        folder = liste_hierarchique->mail_folder(ref);
    }
    return folder;
  }

  void Release()
  {
    if (folder == nullptr || gone.empty())
      return;
    BAutolock lock(folder->Locker());
    std::unordered_set<ParlecDataCache*> removed(gone.begin(), gone.end());
    std::vector<ParlecDataCache*> kept;
    for (int32 i = 0; i < folder->CountItems(); i++) {
      ParlecDataCache* record = folder->Record(i);
      if (removed.count(record) == 0)
        kept.push_back(record);
    }
    folder->ParlecList::MakeEmpty(false);
    for (ParlecDataCache* record : kept)
      folder->AddItem(record);
    folder->RefChanged();
    folder->recalcul_total();
    for (ParlecDataCache* record : gone)
      delete record;
    gone.clear();
  }
};

// Removes the files in groups, each in one transaction of the attribute
// store: one transaction per file made the cost of each removal grow with
// the folder. Nothing else happens inside a group, so no other lock is
// taken while it holds the store.
void RemoveFiles(const std::vector<entry_ref>& files)
{
  const size_t kGroup = 256;
  for (size_t first = 0; first < files.size(); first += kGroup) {
    AttributeBatch batch;
    for (size_t i = first; i < files.size() && i < first + kGroup; i++)
      BEntry(&files[i], false).Remove();
  }
}

// Does what a message's removal asks of the database, the folder records
// and its enclosures; the file itself is added to `doomed`.
void RemoveMessage(BEntry& entry, bool quitting, FolderRecords* records, std::vector<entry_ref>* doomed)
{
  entry_ref ref;
  if (entry.GetRef(&ref) != B_OK) {
    entry.Remove();
    return;
  }
  {
    ParlecMail mail(&ref);
    int32 status = 0;
    mail.get_status(&status);
    bool received = IsReceived(status);
    if (preferences->diskspace_delete_file != 0 && received)
      mail.remove_enclosures();
    if (preferences->diskspace_delete_redirect != 0)
      mail.remove_redirect_enclosures(-1);
    if (preferences->diskspace_delete_forward != 0)
      mail.remove_forward_enclosures(-1);
    if (preferences->diskspace_delete_addon != 0)
      mail.remove_addon_enclosures(-1);
    if (received && liste_mails != nullptr) {
      // The database forgets the message once the folder is done, in one
      // pass over its records for all the messages.
      String account, uidl, id;
      mail.get_account(&account);
      const char* owner = account.Text() != nullptr ? account.Text() : "";
      if (mail.get_UIDL(&uidl) && uidl.Length() > 0)
        pending_removals.push_back({true, uidl.Text(), owner});
      else if (mail.get_message_id(&id) && id.Length() > 0)
        pending_removals.push_back({false, id.Text(), owner});
    }
    if (!quitting)
      update_dossier(&ref, status == 1 ? -1 : 0, true);
    if (FolderData* folder = records->Of(&ref)) {
      ParlecDataCache* record = folder->recherche_cache(&ref);
      if (record != nullptr) {
        records->gone.push_back(record);
      }
    }
  }
  doomed->push_back(ref);
}

}  // namespace

void efface_dossier(BDirectory folder, bool quitting)
{
  // The outermost call hands the database what its folders held.
  struct Depth {
    Depth() { depth++; }
    ~Depth()
    {
      if (--depth == 0 && !pending_removals.empty()) {
        if (liste_mails != nullptr)
          liste_mails->enlever_lot(pending_removals);
        pending_removals.clear();
      }
    }
  } level;
  // The entries are gathered first: removing while reading the folder
  // would skip some.
  std::vector<entry_ref> entries;
  folder.Rewind();
  BEntry entry;
  while (folder.GetNextEntry(&entry, false) == B_OK) {
    entry_ref ref;
    if (entry.GetRef(&ref) == B_OK)
      entries.push_back(ref);
  }
  FolderRecords records;
  std::vector<entry_ref> doomed;
  for (entry_ref& ref : entries) {
    BEntry item(&ref, false);
    if (item.IsSymLink()) {
      // A link is removed, never followed: what it points to stays.
      item.Remove();
    } else if (item.IsDirectory()) {
      efface_dossier(BDirectory(&item), quitting);
      ParlecEntry sub(&ref);
      String path;
      sub.GetMailPath(&path, true);
      int32 index = liste_hierarchique != nullptr && path.Text() != nullptr
                        ? liste_hierarchique->recherche_full(path.Text())
                        : -1;
      if (index >= 0)
        liste_hierarchique->supprimer(index);
      item.Remove();
    } else if (IsSummary(item)) {
      item.Remove();
    } else {
      RemoveMessage(item, quitting, &records, &doomed);
    }
  }
  RemoveFiles(doomed);
  records.Release();
}

int32 thread_vider_poubelle(void* argument)
{
  bool* flag = static_cast<bool*>(argument);
  bool quitting = *flag;
  delete flag;
  auto* wait = new ParlecWaitWindow(
      qv_locale_string(4000, "Please wait while emptying the Deleted Mail folder\xE2\x80\xA6"), -1);
  // A quit closes every window while this runs: the wait window is reached
  // through a messenger, which fails quietly once it has gone.
  BMessenger waiting(nullptr, wait);
  if (quitting) {
    efface_dossier(BDirectory(deleted_mails), true);
  } else {
    int32 selected = ClearShownDeletedMail();
    efface_dossier(BDirectory(deleted_mails), false);
    if (liste_hierarchique != nullptr)
      liste_hierarchique->sauve_etat();
    ParlecMailsWindow* window = MainWindow();
    if (!on_quitte && window != nullptr && window->view != nullptr && window->Lock()) {
      ParlecFolderList* tree = window->view->liste_dossiers;
      tree->DeselectAll(true);
      BMessage reload('clfo');
      reload.AddInt32("index", -1);
      reload.AddBool("force", true);
      tree->Invoke(&reload);
      window->view->liste_archives->FullDeselectAll(true);
      tree->init();
      if (selected >= 0)
        tree->Select(selected, true);
      window->Unlock();
    }
  }
  waiting.SendMessage(B_QUIT_REQUESTED);
  if (liste_mails != nullptr)
    liste_mails->sauve_liste(true);
  if (!quitting)
    command_thread = -1;
  emptying = false;
  return 1;
}

void parlec_attendre_vidage_commande()
{
  thread_id thread = command_thread.load();
  if (thread >= 0) {
    status_t result;
    wait_for_thread(thread, &result);
  }
}

bool parlec_vider_poubelle(bool quitting, bool* cancelled)
{
  if (cancelled != nullptr)
    *cancelled = false;
  if (preferences == nullptr || emptying.exchange(true))
    return false;
  auto refuse = [] {
    emptying = false;
    return false;
  };
  if (liste_hierarchique != nullptr)
    liste_hierarchique->sauve_etat();
  int32 old_sent = 0;
  if (quitting && preferences->diskspace_move_send_mail == 1)
    old_sent = CountOldSent();
  if (quitting && preferences->empty_trash_quitting != 1)
    return refuse();
  int32 total = CountDeleted() + old_sent;
  if (total < 1)
    return refuse();

  if (!quitting) {
    ResetDeletedRecord();
  } else {
    int32 answer = 2;  // "Yes"
    if (preferences->ask_confirmation_emptying != 0) {
      char text[512];
      snprintf(text, sizeof(text), "%s %ld %s",
               qv_locale_string(101, "This Deleted Mail folder contains"), long(total),
               qv_locale_string(102, "file(s). Do you want to empty this folder?"));
      auto* alert = new QVAlert(text, qv_locale_string(2, "Cancel"), qv_locale_string(4, "No"),
                                qv_locale_string(3, "Yes"), nullptr,
                                dynamic_cast<QVWindow*>(fenetre_Parlec));
      answer = alert->Go();
    }
    if (answer == 0) {
      if (cancelled != nullptr)
        *cancelled = true;
      return refuse();
    }
    if (answer != 2)
      return refuse();
    ClearShownDeletedMail();
    ResetDeletedRecord();
    if (preferences->diskspace_move_send_mail == 1 && old_sent > 0)
      MoveOldSent();
  }
  bool* flag = new bool(quitting);
  thread_id thread = spawn_thread(thread_vider_poubelle, "thread_vider_poubelle", 10, flag);
  if (thread < 0) {
    delete flag;
    return refuse();
  }
  thread_vider_poubelle_id = thread;
  if (!quitting)
    command_thread = thread;
  resume_thread(thread);
  return true;
}
