// Loading an IMAP folder into the message list: the folder is selected on
// the account's session, the mirror's files are thrown away, and each
// message's flags and header are fetched (one FETCH per batch of messages)
// into a header-only message file with its row, named after its number. A message whose flags or header
// can't be read is skipped; a failed SELECT keeps the mirror as it was and
// writes a log line. The
// summary records of the rows belong to this loader, not to a folder: they
// go when the next IMAP folder is loaded (after the list has let go of
// them) or at quit.
#include <stdio.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ParlecIMAPList.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "QVList.h"
#include "SocketIPS.h"

namespace {

const int32 kProgressStep = 25;
// Messages whose flags and headers one FETCH asks for.
const int32 kFetchBatch = 500;

std::mutex records_lock;
std::vector<ParlecDataCache*> records;

void FreeRecords()
{
  std::lock_guard<std::mutex> hold(records_lock);
  for (ParlecDataCache* record : records)
    delete record;
  records.clear();
}

thread_local BMessage* current_request = nullptr;

void LoadRequest(ParlecFoldersListLooper* looper, BMessage* request)
{
  int32 index = 0;
  int32 index_reel = 0;
  if (request->FindInt32("index", &index) != B_OK || request->FindInt32("index_reel", &index_reel) != B_OK)
    return;
  const char* nom = "";
  request->FindString("nom", &nom);
  bool sort = true;
  bool force = false;
  request->FindBool("sort", &sort);
  request->FindBool("force", &force);
  current_request = request;
  looper->mise_a_jour_imap_folder(index, index_reel, nom, sort, force);
  current_request = nullptr;
}

}  // namespace

void parlec_install_imap_folder_loader()
{
  parlec_set_imap_folder_loader(LoadRequest);
}

void parlec_imap_free_loaded_records()
{
  FreeRecords();
}

void ParlecFoldersListLooper::mise_a_jour_imap_folder(int32 index, int32 /*index_reel*/, const char* nom, bool sort,
                                                      bool)
{
  ParlecLoaderArchivesList* list = MessageList();
  if (list->Lock()) {
    list->FullDeselectAll(false);
    if (list->preview() != nullptr)
      list->preview()->clear(true);
    list->effacer_tout(false);
    list->Unlock();
  }
  // The list holds none of the last load's records any more.
  FreeRecords();

  void* account_pointer = nullptr;
  void* folder_pointer = nullptr;
  if (current_request == nullptr || current_request->FindPointer("account", &account_pointer) != B_OK ||
      current_request->FindPointer("folder", &folder_pointer) != B_OK || account_pointer == nullptr ||
      folder_pointer == nullptr) {
    return;
  }
  auto* account = static_cast<ParlecIMAPListItem*>(account_pointer);
  auto* folder = static_cast<ParlecIMAPFoldersListItem*>(folder_pointer);
  if (account->liste_dossiers->IndexOf(folder) < 0)
    return;
  String path;
  account->liste_dossiers->chemin_inverse(folder, &path);
  String server_name;
  account->liste_dossiers->chemin_inverse_serveur(folder, &server_name, true);

  int32 exists = 0;
  int32 recent = 0;
  int32 unseen = 0;
  if (account->imap == nullptr || !account->imap->select(server_name.Text(), &exists, &recent, &unseen)) {
    std::string text = std::string("cannot open the IMAP folder ") + server_name.Text();
    add_log(account->nom.Text(), text.c_str(), 0);
    return;
  }
  BDirectory directory;
  if (!account->mirror_directory(path.Text(), &directory))
    return;

  auto* rows = new ParlecRowList(nullptr, 148);
  init_progress((std::string("Loading IMAP Folder : ") + (nom != nullptr ? nom : "") + "\xE2\x80\xA6").c_str(),
                exists, true, false);
  ParlecIMAPListItem::nettoyer_hierarchie(directory, true);
  std::vector<ParlecDataCache*> loaded;
  // The flags, sizes and headers come in one FETCH per batch of messages;
  // a batch the server refuses is asked again message by message.
  std::vector<ParlecIMAPSummary> batch;
  std::unordered_map<int32, size_t> in_batch;
  bool batched = false;
  // The attribute writes of a run of messages (up to the next progress
  // step) go in one transaction of the attribute store instead of one per
  // message. Other threads wait for the store meanwhile, so the run ends
  // before anything that may wait: the server, the progress display.
  std::unique_ptr<AttributeBatch> attributes;
  for (int32 n = 1; n <= exists; n++) {
    if ((n - 1) % kFetchBatch == 0) {
      attributes.reset();
      batched = account->imap->fetch_summaries(n, std::min(exists, n + kFetchBatch - 1), &batch);
      if (!batched && (account->imap->Socket() == nullptr || account->imap->Socket()->deconnecte()))
        break;
      in_batch.clear();
      for (size_t i = 0; i < batch.size(); i++)
        in_batch[batch[i].number] = i;
    }
    ParlecIMAPSummary summary;
    bool read;
    if (batched) {
      // A message the reply left out is skipped.
      auto found = in_batch.find(n);
      read = found != in_batch.end();
      if (read)
        summary = batch[found->second];
    } else {
      attributes.reset();
      std::vector<ParlecIMAPSummary> one;
      read = account->imap->fetch_summaries(n, n, &one) && one.size() == 1;
      if (read)
        summary = one[0];
    }
    // Without its unique id a message could not be acted on later.
    read = read && summary.has_status && summary.has_header && summary.uid != 0;
    const int32 flags = summary.flags;
    String header = summary.header;
    if (!read) {
      if (account->imap->Socket() == nullptr || account->imap->Socket()->deconnecte())
        break;
      continue;
    }
    header += "\r\n";
    // One name per message: the mirror was emptied, so no name is taken (a
    // single base name would make the message object try its numbered
    // variants one by one, and give up after a thousand).
    char name[32];
    snprintf(name, sizeof name, "imap_%lu", static_cast<unsigned long>(summary.uid));
    if (!attributes)
      attributes = std::make_unique<AttributeBatch>();
    {
      // The message object goes (and writes what it keeps) inside the run.
      ParlecMail mail(directory, name);
      mail.set_content(header.Text(), 0, 0);
      mail.set_location(1);
      mail.set_content_loaded(0);
      int32 status = (flags & 1) != 0 ? 2 : 1;
      if ((flags & 2) != 0)
        status = 11;
      if ((flags & 8) != 0)
        status = 14;
      mail.set_account(account->nom.Text());
      mail.re_parse(true);
      mail.set_status(status);
      // The row shows the message as the server has it: its whole size and
      // the attachments of its body, though only its header is here.
      mail.set_server_size(static_cast<int32>(std::min<int64>(summary.size, INT32_MAX)));
      if (summary.attachments >= 0)
        mail.set_nb_mail_enclosures(summary.attachments);
      mail.set_number(static_cast<int32>(summary.uid));
      entry_ref ref = mail.GetRef();
      auto* row = new ParlecStringItemArchiveFile(&ref, &mail);
      // The message is reached on the server by its unique id.
      row->imap_number = static_cast<int32>(summary.uid);
      if (row->cache != nullptr) {
        row->cache->number = static_cast<int32>(summary.uid);
        row->cache->fichier = ref.name != nullptr ? ref.name : "";
        loaded.push_back(row->cache);
      }
      rows->AddItem(row);
    }
    int32 k = n - 1;
    if (k / kProgressStep != (k - 1) / kProgressStep) {
      attributes.reset();
      update_progress(k);
    }
  }
  attributes.reset();
  {
    std::lock_guard<std::mutex> hold(records_lock);
    records.insert(records.end(), loaded.begin(), loaded.end());
  }
  if (list->Lock()) {
    list->AddList(rows, -1, false);
    list->mise_a_jour_dossier(index);
    list->Unlock();
    delete rows;
  } else {
    for (int32 i = 0; i < rows->CountItems(); i++)
      delete rows->ItemAt(i);
    delete rows;
  }
  if (list->Lock()) {
    if (list->CountItems() == 0 || !sort)
      list->RedrawSelf();
    else
      list->Sort(-1);
    list->FullDeselectAll(false);
    list->Select(0, true);
    list->JumpToSelected();
    list->Unlock();
  }
  close_progress();
}
