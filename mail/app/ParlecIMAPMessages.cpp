// The commands on the messages of an IMAP folder act on the server: Delete
// marks them \Deleted and expunges them, File and Copy to a local folder
// bring the whole messages into that folder (in one UID FETCH per 1,000
// messages, each streamed into its own file and named by its subject once
// whole, as fetched mail is) and File then deletes them on the server, and a drop on
// another IMAP folder of the same account copies or moves them there on the
// server. The mirror follows: the rows and header-only files of the
// messages that left the folder go. Nothing is copied locally that the user
// did not ask for. Every step runs in the calling window's thread and waits
// for the server, as the folder commands do; a refusal writes the server's
// answer to the log and changes nothing more.
#include "ParlecIMAPMessages.h"

#include <dirent.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "ParlecArchive.h"
#include "ParlecDataCache.h"
#include "ParlecFolderRows.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecMainLists.h"
#include "ParlecMultiListItem.h"
#include "ParlecFolderViews.h"
#include "ParlecWindow.h"

namespace {

using Selected = ParlecIMAPMessage;

// The name of a copy while its text arrives: hidden, and the copy's status
// says unfinished, so that no folder lists it; a kill leaves it so.
const char kCopyingPrefix[] = ".copying-";
const int32 kStatusUnfinished = 10;

// The IMAP folder row the list shows, or null.
ParlecStringItemIMAPFolder* ShownFolder(ParlecArchivesList* list)
{
  if (list == nullptr || list->liste_dossiers == nullptr)
    return nullptr;
  return list->liste_dossiers->ligne_imap_montree();
}

// The selected rows (the current one when none is selected) with their
// unique ids.
std::vector<Selected> SelectedMessages(ParlecArchivesList* list)
{
  std::vector<Selected> out;
  const int32 current = list->FullCurrentSelection();
  for (int32 i = 0; i < list->FullCountItems(); i++) {
    auto* row = dynamic_cast<ParlecMultiListItem*>(list->FullItemAt(i));
    if (row == nullptr || (!row->IsSelected() && i != current) || row->cache == nullptr ||
        row->cache->ref == nullptr || row->number <= 0)
      continue;
    out.push_back({static_cast<uint32>(row->number), *row->cache->ref, row->cache->status});
  }
  return out;
}

void LogError(ParlecIMAPListItem* account, const char* what)
{
  char text[255] = "";
  if (account->imap != nullptr)
    account->imap->erreur(text);
  std::string line = std::string(what) + (text[0] != 0 ? std::string(" : ") + text : "");
  add_log(account->nom.Text(), line.c_str(), 0);
}

// The folder shown must be the mailbox selected on the account's session:
// the loader selected it, but a folder command may have selected another.
bool SelectShown(ParlecIMAPListItem* account, ParlecIMAPFoldersListItem* folder, String* server_name)
{
  account->liste_dossiers->chemin_inverse_serveur(folder, server_name, true);
  if (!account->connected()) {
    add_log(account->nom.Text(), "not connected to the IMAP server", 0);
    return false;
  }
  if (account->imap->selected == server_name->Text())
    return true;
  int32 exists = 0, recent = 0, unseen = 0;
  if (!account->imap->select(server_name->Text(), &exists, &recent, &unseen)) {
    LogError(account, "cannot open the IMAP folder");
    return false;
  }
  return true;
}

// The messages left the folder on the server: their rows and mirror files
// go.
void RemoveFromMirror(ParlecArchivesList* list, const std::vector<Selected>& gone)
{
  for (const Selected& message : gone) {
    list->mise_a_jour(&message.ref, -1);
    BEntry(&message.ref).Remove();
  }
  list->affiche_nb_items();
  list->RedrawSelf();
}

// The copy of the message, whose whole text is in its file, made a local
// message: its fields, and last its subject's name, which shows it in its
// folder; false (the copy to be removed) when a field or the name could
// not be written.
bool FinishCopy(ParlecIMAPListItem* account, const Selected& message, ParlecMail* copy, entry_ref* done)
{
  String subject;
  {
    ParlecMail mirror(&message.ref);
    mirror.get_subject(&subject);
  }
  // The copy's fields in one transaction of the attribute store.
  AttributeBatch fields;
  copy->re_parse(true);
  copy->set_location(0);
  copy->set_content_loaded(1);
  copy->set_account(account->nom.Text());
  copy->set_status(message.status > 0 ? message.status : 1);
  copy->flush_cache();
  if (copy->erreur() != B_OK || copy->write_error() != B_OK ||
      !copy->rename(subject.Length() > 0 ? subject.Text() : "imap message"))
    return false;
  *done = copy->GetRef();
  return true;
}

}  // namespace

bool parlec_imap_messages(ParlecMultiList* shown, uint32 code, const char* destination)
{
  auto* list = dynamic_cast<ParlecArchivesList*>(shown);
  ParlecStringItemIMAPFolder* row = ShownFolder(list);
  if (row == nullptr || row->account == nullptr || row->folder == nullptr)
    return false;
  if (code != 'dmai' && code != 'fiai' && code != 'coai')
    return false;
  ParlecIMAPListItem* account = row->account;
  std::vector<Selected> messages = SelectedMessages(list);
  if (messages.empty())
    return true;
  String server_name;
  if (!SelectShown(account, row->folder, &server_name))
    return true;
  std::vector<uint32> uids;
  for (const Selected& message : messages)
    uids.push_back(message.uid);

  ParlecBusyCursor busy;
  if (code == 'dmai') {
    if (!account->imap->uid_delete(uids)) {
      LogError(account, "cannot delete the messages on the IMAP server");
      return true;
    }
    RemoveFromMirror(list, messages);
    return true;
  }

  // File and Copy into a local folder of the tree.
  if (destination == nullptr || liste_hierarchique == nullptr ||
      liste_hierarchique->recherche_full(destination) < 0)
    return true;
  BMessage notice('marc');
  const std::vector<uint32> done = parlec_imap_copy_to_local(account, messages, destination, &notice);
  const std::unordered_set<uint32> done_set(done.begin(), done.end());
  std::vector<Selected> copied;
  for (const Selected& message : messages) {
    if (done_set.count(message.uid) != 0)
      copied.push_back(message);
  }
  if (!notice.IsEmpty())
    maj_fenetre_mail_rapport(&notice);
  if (code == 'fiai' && !copied.empty()) {
    uids.clear();
    for (const Selected& message : copied)
      uids.push_back(message.uid);
    if (account->imap->uid_delete(uids))
      RemoveFromMirror(list, copied);
    else
      LogError(account, "cannot delete the messages on the IMAP server");
  }
  return true;
}

std::vector<uint32> parlec_imap_copy_to_local(ParlecIMAPListItem* account, const std::vector<Selected>& messages,
                                              const char* destination, BMessage* notice)
{
  std::vector<uint32> copied;
  BDirectory mail = dossier_files.InitCheck() == B_OK ? dossier_files : BDirectory("/boot/home/mail");
  BDirectory target(&mail, destination);
  std::unordered_map<uint32, const Selected*> waiting;
  std::vector<uint32> uids;
  for (const Selected& message : messages) {
    waiting[message.uid] = &message;
    uids.push_back(message.uid);
  }
  if (target.InitCheck() == B_OK && account->imap != nullptr && !uids.empty()) {
    // The message whose text is arriving, in its file under a temporary
    // name.
    std::unique_ptr<ParlecMail> copy;
    entry_ref copy_ref;
    auto open = [&](uint32) -> ParlecMail* {
      copy = std::make_unique<ParlecMail>(target, ParlecMail::temporary_name(kCopyingPrefix).Text());
      if (copy->erreur() != B_OK) {
        copy.reset();
        return nullptr;
      }
      copy->set_status(kStatusUnfinished);
      copy_ref = copy->GetRef();
      return copy.get();
    };
    auto finished = [&](uint32 uid, ParlecMail* text, bool whole) {
      if (text == nullptr)
        return;
      auto asked = waiting.find(uid);
      entry_ref done;
      if (whole && asked != waiting.end() && FinishCopy(account, *asked->second, copy.get(), &done)) {
        copy.reset();
        update_dossier(&done, asked->second->status == 1 ? 1 : 0, true);
        notice->AddRef("refs", &done);
        notice->AddInt32("etat", 1);
        copied.push_back(uid);
        // A second text of the same message makes no second copy.
        waiting.erase(asked);
        return;
      }
      copy.reset();
      BEntry(&copy_ref).Remove();
    };
    account->imap->uid_contents(uids, open, finished);
    if (copy != nullptr) {
      copy.reset();
      BEntry(&copy_ref).Remove();
    }
  }
  for (size_t i = 0; i < waiting.size(); i++)
    LogError(account, "cannot copy a message from the IMAP server");
  return copied;
}

namespace {

// Removes the unfinished copies of a folder and of every folder below it.
int32 RemoveUnfinishedCopies(BDirectory* folder, int depth)
{
  int32 removed = 0;
  std::vector<std::string> below;
  struct dirent item;
  folder->Rewind();
  while (folder->GetNextDirents(&item, sizeof item, 1) == 1) {
    if (item.d_type == DT_DIR) {
      if (strcmp(item.d_name, ".") != 0 && strcmp(item.d_name, "..") != 0)
        below.push_back(item.d_name);
    } else if (item.d_type == DT_REG && ParlecMail::is_temporary_name(item.d_name, kCopyingPrefix) &&
               BEntry(folder, item.d_name).Remove() == B_OK) {
      removed++;
    }
  }
  // Links are not followed, and the depth is bounded, so that no loop of
  // folders walks for ever.
  for (const std::string& name : below) {
    BDirectory child(folder, name.c_str());
    if (depth < 64 && child.InitCheck() == B_OK)
      removed += RemoveUnfinishedCopies(&child, depth + 1);
  }
  return removed;
}

}  // namespace

int32 parlec_imap_remove_unfinished_copies()
{
  BDirectory mail = dossier_files.InitCheck() == B_OK ? dossier_files : BDirectory("/boot/home/mail");
  if (mail.InitCheck() != B_OK)
    return 0;
  return RemoveUnfinishedCopies(&mail, 0);
}

bool parlec_imap_drop(ParlecArchivesList* list, ParlecStringItemIMAPFolder* target, bool copy)
{
  ParlecStringItemIMAPFolder* source = ShownFolder(list);
  if (source == nullptr || target == nullptr || source->account == nullptr || target->folder == nullptr)
    return false;
  // Only between folders of one account: the server copies itself.
  if (source->account != target->account || source->folder == target->folder)
    return true;
  ParlecIMAPListItem* account = source->account;
  std::vector<Selected> messages = SelectedMessages(list);
  if (messages.empty())
    return true;
  String server_name;
  if (!SelectShown(account, source->folder, &server_name))
    return true;
  String target_name;
  account->liste_dossiers->chemin_inverse_serveur(target->folder, &target_name, true);
  std::vector<uint32> uids;
  for (const Selected& message : messages)
    uids.push_back(message.uid);
  ParlecBusyCursor busy;
  if (copy) {
    if (!account->imap->uid_copy(uids, target_name.Text()))
      LogError(account, "cannot copy the messages on the IMAP server");
    return true;
  }
  if (!account->imap->uid_move(uids, target_name.Text())) {
    LogError(account, "cannot move the messages on the IMAP server");
    return true;
  }
  RemoveFromMirror(list, messages);
  return true;
}
