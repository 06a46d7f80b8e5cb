/*
 * Runs mail imports and exports in a looper's own thread, one request message at a time. An import
 * lets MailImportExportList turn the mailbox into message files, then import_liste finishes them
 * one by one under the progress display. An export goes the other way: export_liste collects the
 * selected rows' files under the window's lock, and the list writes them out in the chosen format.
 * The folder tree and the message list are shared with other threads, so each is locked while it
 * is used.
 */
#include "ParlecImportExportMailLooper.h"

#include <cstdio>

#include "Application.h"
#include "Autolock.h"
#include "Entry.h"
#include "FolderData.h"
#include "MailImportExportList.h"
#include "Message.h"
#include "ParlecAccounts.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecMultiList.h"
#include "ParlecMultiListItem.h"
#include "QVLocale.h"
#include "Window.h"

ParlecImportExportMailLooper::ParlecImportExportMailLooper() : BLooper("ParlecAddressLooper", 10, 100)
{
  // The thread starts here, so the creator has only to post requests.
  Run();
}

ParlecImportExportMailLooper::~ParlecImportExportMailLooper() = default;

// To be used in place of delete. The looper is locked while it handles a message, so Lock waits
// for a running import to end. Quit needs that lock and destroys the object, so nothing may follow
// it.
void ParlecImportExportMailLooper::safe_quit()
{
  if (!Lock())
    return;
  QuitRequested();
  Quit();
}

void ParlecImportExportMailLooper::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case kParlecImportMail: {
      init_progress(qv_locale_string(1960, "Importing (Counting Mail)\xE2\x80\xA6"), 51, true, false);
      // Stop is off while import_format reads the mailbox; it is import_liste that polls it, so it
      // comes on just before that call.
      enable_stop(false);
      const char* path = "";
      int32 type = -1;
      int32 account = -1;
      entry_ref ref;
      message->FindString("path_dir", &path);
      message->FindInt32("type", &type);
      message->FindInt32("account", &account);
      message->FindRef("ref", &ref);
      MailImportExportList list;
      // A missing or unknown type skips the reading. The list is then empty, and import_liste
      // merely closes the progress display and posts 'relo'.
      if (type >= 0 && type <= 7) {
        list.import_format(type, &ref, path);
        close_progress();
        const char* texts[] = {"Importing Qualcomm Eudora for MacOS\xE2\x80\xA6",
                               "Importing Qualcomm Eudora for Win9x/98/NT\xE2\x80\xA6",
                               "Importing Netscape Navigator\xE2\x80\xA6",
                               "Importing Netscape Communicator\xE2\x80\xA6",
                               "Importing Microsoft Mail & News\xE2\x80\xA6",
                               "Importing Microsoft Outlook\xE2\x80\xA6",
                               "Importing mbox\xE2\x80\xA6",
                               "Importing Pegasus\xE2\x80\xA6"};
        // The text numbers run parallel to the table: type 6 is 1961 + 6 = 1967, the mbox text. A
        // new format needs an entry in both and a wider range check.
        init_progress(qv_locale_string(uint32(1961 + type), texts[type]), list.CountItems(), true, false);
      }
      enable_stop(true);
      import_liste(&list, account, type == 0);
      return;
    }
    case kParlecExportMail: {
      MailImportExportList list;
      void* pointer = nullptr;
      message->FindPointer("liste_archives", &pointer);
      // The message carries a bare pointer, so the list view must still exist when the request is
      // handled.
      export_liste(&list, static_cast<ParlecMultiList*>(pointer));
      int32 type = -1;
      int32 platform = 0;
      entry_ref directory;
      const char* name = nullptr;
      message->FindInt32("type", &type);
      message->FindInt32("plateforme", &platform);
      message->FindRef("ref", &directory);
      message->FindString("name", &name);
      // Without a file name or a line-end code from 0 to 2 nothing is written; an unknown type
      // falls through to the default and writes nothing either.
      if (name == nullptr || platform < 0 || platform > 2)
        return;
      switch (type) {
        case 0: list.export_eudora_MacOS(&directory, name, platform, &list); break;
        case 1: list.export_eudora_Win(&directory, name, platform, &list); break;
        case 2: list.export_netscape_nav(&directory, name, platform, &list); break;
        case 3: list.export_netscape_comm(&directory, name, platform, &list); break;
        case 4: list.export_mn(&directory, name, platform, &list); break;
        case 5: list.export_outlook(&directory, name, platform, &list); break;
        case 6: list.export_mbox(&directory, name, platform, &list); break;
        case 7: list.export_pegasus(&directory, name, platform, &list); break;
        default: break;
      }
      return;
    }
    default:
      BLooper::MessageReceived(message);
      return;
  }
}

void ParlecImportExportMailLooper::import_liste(MailImportExportList* list, int32 account, bool mac)
{
  // Without an account named, the messages keep none.
  String account_name;
  if (account >= 0)
    get_account_name(account, &account_name);
  int32 finished = 0;
  bool stopped = false;
  for (int32 i = 0; i < list->CountItems() && !stopped; i++) {
    update_progress(i);
    ParlecMail mail(list->Ref(i));
    if (account_name.Length() > 0)
      mail.set_account(account_name.Text());
    mail.set_status(1);
    mail.re_parse(false);
    String subject;
    mail.get_subject(&subject);
    // The file is renamed after its subject only when the mail reports no error; otherwise it
    // keeps the name it was imported under.
    if (mail.erreur() == B_OK)
      mail.rename(subject.Text());
    if (mac) {
      mail.preload_cache(nullptr);
      parlec_mark_mac_roman(&mail);
    }
    // Read after the rename, because an entry_ref holds the file's name and an earlier one would
    // be out of date.
    entry_ref location = mail.GetRef();
    if (liste_hierarchique != nullptr) {
      BAutolock lock(liste_hierarchique->Locker());
      if (FolderData* folder = liste_hierarchique->mail_folder(&location)) {
        auto* record = new ParlecDataCache;
        mail.remplit_cache(record);
        // The folder takes over the record only when it accepts it; a refused one must be freed
        // here.
        if (!folder->ajouter(record))
          delete record;
      }
    }
    // Stop is polled after a message is complete, so that message stays. With five messages and
    // Stop seen at i = 2, finished is 3 and files 3 and 4 are removed.
    finished = i + 1;
    stopped = check_stop_progress();
  }
  // Stopped: the messages not finished go.
  for (int32 i = finished; stopped && i < list->CountItems(); i++) {
    // These messages were never renamed, so their refs in the list still name the right files.
    BEntry entry(list->Ref(i));
    if (entry.Exists())
      entry.Remove();
  }
  close_progress();
  if (be_app != nullptr)
    be_app->PostMessage('relo');
}

void ParlecImportExportMailLooper::export_liste(MailImportExportList* list, ParlecMultiList* messages)
{
  if (messages == nullptr)
    return;
  // The rows belong to the main window's thread.
  BWindow* window = messages->Window();
  // The lock covers the whole walk, so rows and selection cannot change under it. A list without a
  // window is read unlocked.
  if (window != nullptr && !window->Lock())
    return;
  QVListView* rows = messages;
  for (int32 i = 0; i < rows->CountItems(); i++) {
    auto* row = dynamic_cast<ParlecMultiListItem*>(rows->ItemAt(i));
    if (row == nullptr || !rows->IsItemSelected(i))
      continue;
    const entry_ref* ref = row->cache != nullptr && row->cache->ref != nullptr ? row->cache->ref : row->ref;
    // The ref is copied because the export runs after the unlock, when the row may be gone.
    if (ref != nullptr)
      list->AddItem(new entry_ref(*ref));
  }
  if (window != nullptr)
    window->Unlock();
}
