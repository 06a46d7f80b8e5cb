// Loading a newsgroup into the message list: the articles already known
// (from the summaries when the group's summary file exists, else from its
// folder), then, unless news is offline, the headers of the new articles
// (or of one gap below them) from the server, by overview when it offers
// it and else one by one with HEAD and NEXT; duplicates go, the rows reach
// the list and the summary file is written. An article is listed from its
// summary record alone, built from its overview line or from the header
// HEAD gives: its file is made when it is first opened, changed or moved
// (MakeArticle), so that a group of a hundred thousand articles loads
// without a hundred thousand files.
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "AppDefs.h"
#include "Autolock.h"
#include "Directory.h"
#include "Entry.h"
#include "InterfaceDefs.h"
#include "OS.h"
#include "ParlecAccounts.h"
#include "ParlecDate.h"
#include "ParlecDataCache.h"
#include "ParlecFolderViews.h"
#include "ParlecFoldersListLooper.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecNewsFolderLoader.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecStatusLooper.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVList.h"
#include "QVLocale.h"
#include "SocketIPS.h"

namespace {

const int32 kRowStep = 4;
const int32 kProgressStep = 25;
const int32 kOverviewBatch = 10;

ParlecNewsRowResolver row_resolver = nullptr;

void ShowReceived(int32 received, int32 wanted)
{
  String text("Receiving headers ");
  text += received;
  text += "/";
  text += wanted;
  status_nntp(text.Text());
  update_status_nntp(received);
}

void ReportCount(int32 count)
{
  if (count / kProgressStep != (count - 1) / kProgressStep)
    update_progress(count);
}

std::string Title(const char* prefix, const char* name)
{
  return std::string(prefix) + (name != nullptr ? name : "") + "\xE2\x80\xA6";
}

uint32 Cutoff()
{
  int32 days = preferences != nullptr ? preferences->diskspace_newsgroup_days : 0;
  return static_cast<uint32>(real_time_clock()) - static_cast<uint32>(days) * 86400u;
}

bool Expires()
{
  return preferences != nullptr && preferences->diskspace_newsgroup == 1;
}

// A row of the message list over a summary record of the group.
ParlecStringItemArchiveFile* RecordRow(ParlecDataCache* record)
{
  auto* row = new ParlecStringItemArchiveFile;
  row->cache = record;
  row->ref = record->ref != nullptr ? new entry_ref(*record->ref) : new entry_ref;
  row->mise_a_jour_cache();
  return row;
}

// Writes the file of an article that its group lists from the overview
// alone: the header the load used to write, rebuilt from its summary
// record, with the record's state, as the first opening or change of the
// article needs it. The group's lock is held.
bool WriteArticle(ParlecNewsListItem* server, ParlecNewsGroupListItem* group, ParlecDataCache* record)
{
  BDirectory folder;
  if (!parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, true))
    return false;
  ParlecMailHeader header;
  parlec_news_record_header(record, &header);
  ParlecMail mail(folder, record->fichier.Text());
  if (mail.erreur() != B_OK)
    return false;
  entry_ref made = mail.GetRef();
  if (made.name == nullptr || strcmp(made.name, record->fichier.Text()) != 0) {
    // Another file took the name meanwhile: this one is not the article's.
    BEntry(&made).Remove();
    return false;
  }
  // A header that does not all reach the file (a full disk) makes no
  // article: the file would pass for the article's from then on.
  String text = ParlecMail::news_header_text(group->nom.Text(), &header);
  if (!mail.set_content(&text, false)) {
    BEntry(&made).Remove();
    return false;
  }
  mail.set_location(2);
  mail.set_content_loaded(record->content_loaded);
  mail.set_status(record->status);
  mail.set_number(record->number);
  mail.set_newsgroup(group->nom.Text(), false);
  mail.set_account(server->nom.Text());
  mail.parse_new_header(text.Text(), text.Length());
  if (record->label != 0)
    mail.set_label(record->label);
  if (record->priority != 2)
    mail.set_priority(record->priority);
  if (mail.write_error() != B_OK) {
    BEntry(&made).Remove();
    return false;
  }
  return true;
}

// The maker of absent articles' files (parlec_set_absent_message_maker):
// the group whose summaries hold ref writes its article.
bool MakeArticle(const entry_ref* ref)
{
  if (liste_news_cache == nullptr || ref == nullptr || ref->name == nullptr)
    return false;
  for (int32 i = 0; i < liste_news_cache->CountItems(); i++) {
    ParlecNewsListItem* server = liste_news_cache->Entry(i);
    if (server == nullptr || server->groups == nullptr)
      continue;
    for (int32 g = 0; g < server->groups->CountItems(); g++) {
      ParlecNewsGroupListItem* group = server->groups->Group(g);
      if (group == nullptr || group->CountItems() == 0)
        continue;
      BAutolock lock(group->Locker());
      ParlecDataCache* record = group->recherche_cache(ref);
      if (record == nullptr)
        continue;
      if (BEntry(ref).Exists())
        return true;
      return WriteArticle(server, group, record);
    }
  }
  return false;
}

void DeleteRows(ParlecRowList* rows)
{
  for (int32 i = 0; i < rows->CountItems(); i++)
    delete rows->ItemAt(i);
  delete rows;
}

// One load: the looper's request for a group of a server.
class NewsLoad {
public:
  NewsLoad(ParlecFoldersListLooper* looper, ParlecNewsListItem* server, ParlecNewsGroupListItem* group, int32 index)
      : looper(looper), server(server), group(group), index(index), cutoff(Cutoff())
  {
  }

  void Run(bool next);

private:
  void Rescan(const char* operation);
  ParlecNNTP* Connect();
  void NewArticles(ParlecNNTP* session);
  void NextGap(ParlecNNTP* session);
  void ByOverview(ParlecNNTP* session, int32 first, int32 last, int32 wanted);
  void OneByOne(ParlecNNTP* session, int32 number, String id, int32 wanted, int32 limit, bool next);
  // Lists one article from its header record (an overview line, or the
  // header HEAD gave) with its row and record, without a file.
  void List(const ParlecMailHeader* header);
  void Finish(bool control);

  ParlecFoldersListLooper* looper;
  ParlecNewsListItem* server;
  ParlecNewsGroupListItem* group;
  int32 index;
  uint32 cutoff;
  ParlecRowList* rows = nullptr;
  BDirectory folder;
};

void NewsLoad::List(const ParlecMailHeader* header)
{
  // The file is made when the article is first opened or changed
  // (MakeArticle). One already listed, or whose file is here (a load cut
  // short before its group was saved), is not listed a second time.
  ParlecDataCache* record =
      parlec_news_list_article(group, folder, header, server->nom.Text(), Expires() ? cutoff : 0);
  if (record != nullptr)
    rows->AddItem(RecordRow(record));
}

void NewsLoad::Rescan(const char* /*operation*/)
{
  group->MakeEmpty(true);
  if (!parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, false)) {
    String path;
    server->chemin_newsgroup(group, &path);
    return;
  }
  init_progress(Title("Loading NewsGroup : ", group->nom.Text()).c_str(), folder.CountEntries(), true, false);
  folder.Rewind();
  BEntry entry;
  int32 count = 0;
  while (folder.GetNextEntry(&entry, false) == B_OK) {
    if (check_stop_progress()) {
      close_progress();
      DeleteRows(rows);
      rows = nullptr;
      return;
    }
    count++;
    ReportCount(count);
    struct stat st;
    char name[B_FILE_NAME_LENGTH];
    if (entry.GetStat(&st) != B_OK || !S_ISREG(st.st_mode) || entry.GetName(name) != B_OK ||
        parlec_is_summary_file(name))
      continue;
    entry_ref ref;
    entry.GetRef(&ref);
    ParlecMail mail(&ref);
    if (mail.erreur() != B_OK)
      continue;
    uint32 when = 0;
    if (Expires() && mail.get_when(&when) && when < cutoff) {
      entry.Remove();
      continue;
    }
    if (mail.need_reparsing()) {
      mail.re_parse(true);
      mail.set_status(1);
    }
    auto* row = new ParlecStringItemArchiveFile(&ref, &mail);
    if (!group->ajouter(row->cache)) {
      delete row->cache;
      delete row;
      continue;
    }
    rows->AddItem(row);
    row->cache->fichier = name;
  }
  // The articles listed from the overview and never opened have no file
  // to be found: their summaries are kept.
  if (group->charge_cache_absent(server->nom.Text()) > 0) {
    BAutolock lock(group->Locker());
    for (int32 i = 0; i < group->CountItems(); i++) {
      ParlecDataCache* record = group->Record(i);
      if (record->ref != nullptr && !BEntry(record->ref).Exists())
        rows->AddItem(RecordRow(record));
    }
  }
  close_progress();
}

ParlecNNTP* NewsLoad::Connect()
{
  if (server->connection == nullptr) {
    auto* session = new ParlecNNTP(server->nom.Text());
    server->connection = session;
    session->charge_parametres();
    std::lock_guard<std::recursive_mutex> hold(session->Lock());
    if (!session->start_connection())
      return nullptr;
    return session;
  }
  ParlecNNTP* session = server->connection;
  std::lock_guard<std::recursive_mutex> hold(session->Lock());
  if (session->Socket() == nullptr || session->Socket()->deconnecte()) {
    if (!session->start_connection())
      return nullptr;
  }
  return session;
}

void NewsLoad::ByOverview(ParlecNNTP* session, int32 first, int32 last, int32 wanted)
{
  ParlecNNTPXoverResultList records;
  bool done = false;
  // A failed read ends the batches: nothing more can be read on the session.
  bool reading = session->xover(first, last, &records, kOverviewBatch, &done);
  ParlecProgressPace received;
  while (reading && !done) {
    reading = session->xover_continue(&records, kOverviewBatch, &done);
    if (received.Due())
      ShowReceived(records.CountItems(), wanted);
  }
  if (received.Held())
    ShowReceived(records.CountItems(), wanted);
  reset_status_nntp(records.CountItems());
  ParlecProgressPace stored;
  for (int32 i = 0; i < records.CountItems(); i++) {
    ParlecMailHeader* header = records.Record(i);
    List(header);
    // The highest number seen, expired or not.
    if (header->nb > group->article_max)
      group->article_max = header->nb;
    if (stored.Due())
      update_status_nntp(i);
  }
  if (stored.Held())
    update_status_nntp(records.CountItems() - 1);
}

void NewsLoad::OneByOne(ParlecNNTP* session, int32 number, String id, int32 wanted, int32 limit, bool next)
{
  int32 steps = 0;
  int32 highest = group->article_max;
  for (;;) {
    // Without an overview each article's header comes by HEAD, and the
    // article is listed from it as from an overview line.
    String text;
    ParlecMailHeader header;
    if (!parlec_news_article_listed(group, folder, parlec_news_bare_id(id.Text()).Text()) && session->head(&text, id.Text()) &&
        parlec_news_header_from_head(text.Text(), number, id.Text(), &header)) {
      List(&header);
      if (number > highest)
        highest = number;
    }
    if (limit >= 0 && steps + 1 >= limit)
      break;
    if (!session->next(&number, &id))
      break;
    steps++;
    String status("Receiving headers ");
    status += next ? steps : steps + 1;
    status += "/";
    status += wanted;
    status_nntp(status.Text());
    int32 shown = next ? steps - 1 : steps;
    if (shown >= 0 && shown / 5 != (shown - 1) / 5) {
      reset_status_nntp(wanted);
      update_status_nntp(shown);
    }
  }
  if (!next)
    group->article_max = highest;
}

void NewsLoad::NewArticles(ParlecNNTP* session)
{
  std::lock_guard<std::recursive_mutex> hold(session->Lock());
  int32 count = 0, low = 0, high = 0;
  if (!session->group(group->nom.Text(), &count, &low, &high)) {
    if (session->Socket() != nullptr && session->Socket()->deconnecte() && !session->start_connection())
      return;
    session->group(group->nom.Text(), &count, &low, &high);
  }
  group->index_first = low;
  group->index_last = high;

  // The first article after the last one fetched; the search ends at the
  // group's last article.
  int32 number = 0;
  String id;
  bool found = false;
  if (group->article_max <= 0) {
    found = session->stat(&number, &id, -1);
  } else if (group->index_last <= group->article_max) {
    found = session->stat(&number, &id, group->article_max);
  } else {
    for (int32 n = group->article_max + 1; n <= group->index_last && !found; n++) {
      found = session->stat(&number, &id, n);
      if (!found && session->Socket() != nullptr && session->Socket()->deconnecte())
        break;
    }
  }
  if (!found)
    return;
  int32 wanted = group->index_last - group->article_max;
  if (group->index_last <= group->article_max)
    wanted = 0;
  bool download = true;

  ParlecNewsAccountData* account = get_news_account(server->nom.Text());
  if (account != nullptr && account->message_limit != 0 && wanted > account->message_limit_number) {
    int32 max = account->message_limit_number;
    char text[1024];
    snprintf(text, sizeof text, "%s %ld %s %s. %s", qv_locale_string(1980, "You have"), static_cast<long>(wanted),
             qv_locale_string(1981, "unread messages on the server "), server->nom.Text(),
             qv_locale_string(1982, "What would you like to do?"));
    char partial[256];
    snprintf(partial, sizeof partial, "%s %ld %s", qv_locale_string(1983, "Download only the first"),
             static_cast<long>(max), qv_locale_string(1984, "messages"));
    int32 answer = (new QVAlert(text, qv_locale_string(2, "Cancel"), qv_locale_string(1985, "Download everything"),
                                partial, nullptr, nullptr))
                       ->Go();
    if (answer <= 0) {
      download = false;
      wanted = 0;
    } else if (answer == 2) {
      int32 n = 0;
      String at;
      if (session->stat(&n, &at, group->index_last - max)) {
        number = n;
        id = at;
      }
      wanted = max;
    }
  }
  if (!download || wanted < 1)
    return;
  if (!parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, true))
    return;
  reset_status_nntp(wanted);
  if (session->is_xover_supported())
    ByOverview(session, number, number + wanted, wanted);
  else
    OneByOne(session, number, id, wanted, -1, false);
}

void NewsLoad::NextGap(ParlecNNTP* session)
{
  std::lock_guard<std::recursive_mutex> hold(session->Lock());
  int32 count = 0, low = 0, high = 0;
  session->group(group->nom.Text(), &count, &low, &high);
  group->index_first = low;
  group->index_last = high;
  int32 start = 0;
  int32 wanted = 0;
  {
    BAutolock lock(group->Locker());
    if (!group->find_hole(group->index_last, &start, &wanted) || wanted <= 0)
      return;
  }
  int32 number = start;
  String id;
  session->stat(&number, &id, start);
  if (!parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, true))
    return;
  reset_status_nntp(wanted);
  if (session->is_xover_supported())
    ByOverview(session, start, start + wanted, wanted);
  else
    OneByOne(session, number, id, wanted, wanted, true);
}

void NewsLoad::Finish(bool control)
{
  status_account_nntp("");
  status_nntp("idle");
  reset_status_nntp(0);
  {
    BAutolock lock(group->Locker());
    group->trier_nb();
    for (int32 i = 1; i < group->CountItems();) {
      ParlecDataCache* previous = group->Record(i - 1);
      ParlecDataCache* record = group->Record(i);
      if (record->number >= 0 && record->number == previous->number && record->ref != nullptr &&
          parlec_news_discard_article(record->ref)) {
        for (int32 r = 0; r < rows->CountItems(); r++) {
          auto* row = static_cast<ParlecLoaderRow*>(rows->ItemAt(r));
          if (row->ref != nullptr && *row->ref == *record->ref) {
            rows->RemoveItem(r);
            delete row;
            break;
          }
        }
        group->supprimer(record);
        delete record;
        continue;
      }
      i++;
    }
  }
  ParlecLoaderArchivesList* list = looper->MessageList();
  if (list->Lock()) {
    list->AddList(rows, -1, false);
    list->mise_a_jour_dossier(index);
    group->sauve_cache(server->nom.Text(), control);
    list->Unlock();
    delete rows;
  } else {
    DeleteRows(rows);
  }
  rows = nullptr;
  // The group's new highest article goes to disk with the headers, so that
  // a run that ends without a quit does not fetch them again.
  if (liste_news_cache != nullptr)
    liste_news_cache->sauve_liste();
  if (list->Lock()) {
    if (list->CountItems() == 0)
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

void NewsLoad::Run(bool next)
{
  ParlecLoaderArchivesList* list = looper->MessageList();
  if (list->Lock()) {
    list->FullDeselectAll(false);
    if (list->preview() != nullptr)
      list->preview()->clear(true);
    list->effacer_tout(false);
    list->Unlock();
  }
  rows = new ParlecRowList(nullptr, kRowStep);
  bool control = (modifiers() & B_CONTROL_KEY) != 0;
  if (control || looper->charge_cache_news_folder(rows, server, group) != 1) {
    Rescan(next ? "mise_a_jour_news_folder_next" : "mise_a_jour_news_folder");
    if (rows == nullptr)
      return;
  }
  bool offline = preferences != nullptr && preferences->news_offline != 0;
  if (!offline) {
    ParlecNNTP* session = Connect();
    if (session != nullptr) {
      status_account_nntp(server->nom.Text());
      if (next)
        NextGap(session);
      else
        NewArticles(session);
    }
  }
  Finish(control);
}

bool ResolveRow(BMessage* request, int32 index_reel, ParlecNewsListItem** server, ParlecNewsGroupListItem** group)
{
  void* server_pointer = nullptr;
  void* group_pointer = nullptr;
  if (request != nullptr && request->FindPointer("server", &server_pointer) == B_OK &&
      request->FindPointer("group", &group_pointer) == B_OK && server_pointer != nullptr &&
      group_pointer != nullptr) {
    *server = static_cast<ParlecNewsListItem*>(server_pointer);
    *group = static_cast<ParlecNewsGroupListItem*>(group_pointer);
    return true;
  }
  return row_resolver != nullptr && row_resolver(index_reel, server, group) && *server != nullptr &&
         *group != nullptr;
}

// The request in flight, for the two members called with indexes only.
thread_local BMessage* current_request = nullptr;

void LoadRequest(ParlecFoldersListLooper* looper, BMessage* request)
{
  int32 index = 0;
  int32 index_reel = 0;
  if (request->FindInt32("index", &index) != B_OK || request->FindInt32("index_reel", &index_reel) != B_OK)
    return;
  bool next = false;
  request->FindBool("next", &next);
  current_request = request;
  if (next)
    looper->mise_a_jour_news_folder_next(index, index_reel);
  else
    looper->mise_a_jour_news_folder(index, index_reel);
  current_request = nullptr;
}

}  // namespace

void parlec_set_news_row_resolver(ParlecNewsRowResolver resolver)
{
  row_resolver = resolver;
}

void parlec_install_news_folder_loader()
{
  parlec_set_news_folder_loader(LoadRequest);
  // The loader lists articles without their files; opening one makes it.
  parlec_set_absent_message_maker(MakeArticle);
}

void ParlecFoldersListLooper::mise_a_jour_news_folder(int32 index, int32 index_reel)
{
  ParlecNewsListItem* server = nullptr;
  ParlecNewsGroupListItem* group = nullptr;
  if (!ResolveRow(current_request, index_reel, &server, &group)) {
    ParlecLoaderArchivesList* list = MessageList();
    if (list->Lock()) {
      list->effacer_tout(false);
      list->Unlock();
    }
    return;
  }
  NewsLoad(this, server, group, index).Run(false);
}

void ParlecFoldersListLooper::mise_a_jour_news_folder_next(int32 index, int32 index_reel)
{
  ParlecNewsListItem* server = nullptr;
  ParlecNewsGroupListItem* group = nullptr;
  if (!ResolveRow(current_request, index_reel, &server, &group)) {
    ParlecLoaderArchivesList* list = MessageList();
    if (list->Lock()) {
      list->effacer_tout(false);
      list->Unlock();
    }
    return;
  }
  NewsLoad(this, server, group, index).Run(true);
}

int32 ParlecFoldersListLooper::charge_cache_news_folder(ParlecRowList* rows, ParlecNewsListItem* server,
                                                        ParlecNewsGroupListItem* group)
{
  // A summary file found out of date when it was read is no list of the
  // folder: the folder is scanned.
  BDirectory folder;
  if (group->summary_stale || !parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, false) ||
      !BEntry(&folder, kParlecSummaryFile).Exists())
    return 0;
  uint32 cutoff = Cutoff();
  BAutolock lock(group->Locker());
  init_progress(Title(qv_locale_string(2123, "Loading Cached Folder : "), group->nom.Text()).c_str(),
                group->CountItems(), false, false);
  int32 count = 0;
  for (int32 i = 0; i < group->CountItems();) {
    ParlecDataCache* record = group->Record(i);
    if (Expires() && record->date < cutoff) {
      if (group->supprimer(record)) {
        if (record->ref != nullptr)
          BEntry(record->ref).Remove();
        delete record;
      } else {
        i++;
      }
      continue;
    }
    rows->AddItem(RecordRow(record));
    count++;
    ReportCount(count);
    i++;
  }
  close_progress();
  return 1;
}
