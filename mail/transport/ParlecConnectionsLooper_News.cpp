// The news worker of the scheduler: for each news account it posts the
// articles waiting in "out" and brings the subscribed newsgroups of the
// account's server up to date in their folders, headers only (listed from
// their header records, without a file each) or whole articles as each
// group asks.
#include <cstdio>
#include <mutex>
#include <string>

#include "Autolock.h"
#include "Directory.h"
#include "Entry.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecDataCache.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"
#include "ParlecStatusLooper.h"
#include "ParlecTransportServices.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "SocketIPS.h"

ParlecNNTP* connection_NNTP = nullptr;

namespace {

// The account's waiting articles: news (location 2) from this account,
// pending (status 3), open in no composer.
bool Waiting(const entry_ref& ref, const char* account)
{
  ParlecMail mail(&ref);
  if (mail.erreur() != B_OK)
    return false;
  int32 status = 0;
  String owner;
  if (!mail.get_status(&status) || status != 3 || mail.get_location() != 2)
    return false;
  mail.get_account(&owner);
  return owner == account && !transport_services().composer_has(&ref);
}

void SetConnection(ParlecNNTP* session)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  connection_NNTP = session;
}

// Files the article just made in its group's summaries.
void Summarise(ParlecMail* mail, ParlecNewsGroupListItem* group)
{
  mail->re_parse(true);
  auto* record = new ParlecDataCache;
  mail->remplit_cache(record);
  if (record->ref == nullptr) {
    record->ref = new entry_ref(mail->GetRef());
  }
  entry_ref ref = mail->GetRef();
  if (ref.name != nullptr)
    record->fichier = ref.name;
  if (!group->ajouter(record))
    delete record;
}

void FetchGroup(ParlecNNTP* session, ParlecNewsListItem* server, ParlecNewsGroupListItem* group,
                ParlecNewsAccountData* account)
{
  std::lock_guard<std::recursive_mutex> hold(session->Lock());
  int32 count = 0, first = 0, last = 0;
  if (!session->group(group->nom.Text(), &count, &first, &last))
    return;
  group->index_first = first;
  group->index_last = last;

  int32 current = 0;
  String id;
  bool first_fetch = group->article_max <= 0;
  bool positioned = session->stat(&current, &id, group->article_max > 0 ? group->article_max : -1);
  int32 wanted = group->index_last - group->article_max;
  int32 limit = account != nullptr ? account->message_limit_number : 0;
  if (account != nullptr && account->message_limit != 0 && wanted > limit) {
    char text[1024];
    snprintf(text, sizeof text, "%s %ld %s %s.\n%s", qv_locale_string(1980, "You have"), static_cast<long>(wanted),
             qv_locale_string(1981, "unread messages on the server "), group->nom.Text(),
             qv_locale_string(1982, "What would you like to do?"));
    char partial[256];
    snprintf(partial, sizeof partial, "%s %ld %s", qv_locale_string(1983, "Download only the first"),
             static_cast<long>(limit), qv_locale_string(1984, "messages"));
    int32 answer = (new QVAlert(text, qv_locale_string(2, "Cancel"), qv_locale_string(1985, "Download everything"),
                                partial, nullptr, nullptr))
                       ->Go();
    if (answer == 0 || answer < 0)
      return;
    if (answer == 2) {
      session->stat(&current, &id, group->index_last - limit);
      wanted = limit;
      first_fetch = false;
    }
  }

  BDirectory folder;
  bool listed = false;
  if (parlec_news_group_folder(server->nom.Text(), group->nom.Text(), &folder, true)) {
    reset_status_nntp(wanted);
    int32 steps = 0;
    int32 highest = group->article_max;
    auto shown = [&]() {
      steps++;
      String status("Receiving headers ");
      status += steps;
      status += "/";
      status += wanted;
      status_nntp(status.Text());
      if (steps / 5 != (steps - 1) / 5) {
        reset_status_nntp(wanted);
        update_status_nntp(steps);
      }
    };
    auto store = [&]() {
      if (current > highest)
        highest = current;
      String name = parlec_news_bare_id(id.Text());
      // An article already in the folder or listed (fetched by a run that
      // ended before its group was saved) is not fetched a second time.
      if (parlec_news_article_listed(group, folder, name.Text())) {
      } else if (group->options_synchro == 1) {
        // Headers only, without an overview: the article is listed from
        // the header HEAD gives, with no file; opening it makes the file,
        // as for a loaded group.
        ParlecMailHeader header;
        String text;
        if (session->head(&text, id.Text()) &&
            parlec_news_header_from_head(text.Text(), current, id.Text(), &header) &&
            parlec_news_list_article(group, folder, &header, server->nom.Text(), 0) != nullptr)
          listed = true;
      } else {
        ParlecMail mail(folder, name.Text());
        if (session->article(&mail, -1)) {
          mail.set_content_loaded(1);
          mail.set_location(2);
          mail.set_status(1);
          mail.set_number(current);
          mail.set_message_id(id.Text(), false);
          mail.set_account(server->nom.Text());
          Summarise(&mail, group);
        } else {
          // Nothing whole came: no half article stays in the folder.
          BEntry(&folder, mail.GetRef().name).Remove();
        }
      }
      shown();
    };
    if (group->options_synchro == 1 && session->is_xover_supported()) {
      // Headers only: one XOVER for the whole range of new articles (the
      // first fetch from the group's first article, a partial one from
      // the first of those asked for), each listed from its overview
      // record with no file. An article already listed is not listed a
      // second time.
      int32 from = first_fetch ? first : group->article_max + 1;
      if (wanted < group->index_last - group->article_max)
        from = group->index_last - wanted + 1;
      ParlecNNTPXoverResultList records;
      bool done = false;
      if (from >= 1 && from <= group->index_last)
        session->xover(from, group->index_last, &records, -1, &done);
      for (int32 i = 0; i < records.CountItems(); i++) {
        ParlecMailHeader* header = records.Record(i);
        // The highest number seen, listed already or not.
        if (header->nb > highest)
          highest = header->nb;
        if (parlec_news_list_article(group, folder, header, server->nom.Text(), 0) != nullptr)
          listed = true;
        shown();
      }
    } else {
      // A group never fetched stands on its first article after a plain
      // STAT: that one is new too, NEXT only gives those after it.
      if (first_fetch && positioned)
        store();
      while (session->next(&current, &id))
        store();
    }
    // The highest article seen: a read that failed half-way never takes
    // the group back below what it already had.
    group->article_max = highest;
  }

  // Duplicates: the same article number twice keeps the first record.
  {
    BAutolock lock(group->Locker());
    group->trier_nb();
    for (int32 i = 1; i < group->CountItems();) {
      ParlecDataCache* previous = group->Record(i - 1);
      ParlecDataCache* record = group->Record(i);
      if (record->number >= 0 && record->number == previous->number && record->ref != nullptr &&
          parlec_news_discard_article(record->ref)) {
        group->supprimer(record);
        delete record;
        continue;
      }
      i++;
    }
  }
  // The articles listed without a file live in the group's summaries
  // alone: they go to disk before the new highest article does, so that a
  // run that ends without a quit neither loses nor fetches them again.
  if (listed)
    group->sauve_cache(server->nom.Text(), true);
  status_account_nntp("");
  status_nntp("idle");
  reset_status_nntp(0);
  // The group's new highest article goes to disk with its articles.
  if (liste_news_cache != nullptr)
    liste_news_cache->sauve_liste();
}

}  // namespace

int32 ParlecConnectionsLooper::news_exchange(void* data)
{
  auto* block = static_cast<Param_NNTP*>(data);
  int32 accounts = count_news_account();
  for (int32 i = 0; i < accounts; i++) {
    if (looper_connection != nullptr)
      looper_connection->index_nntp = i;
    String name;
    if (!get_news_account_name(i, &name))
      continue;
    if (block->account_name.Length() > 0 && !(block->account_name == name))
      continue;
    ParlecNewsAccountData* account = get_news_account(name.Text());
    if (account == nullptr)
      continue;
    status_account_nntp(name.Text());
    ParlecNNTP* session = nullptr;

    if (block->put && account->put != 0 && account->active != 0) {
      BList refs;
      dossier_outbox.Rewind();
      entry_ref ref;
      while (dossier_outbox.GetNextRef(&ref) == B_OK) {
        if (Waiting(ref, name.Text()))
          refs.AddItem(new entry_ref(ref));
      }
      if (refs.CountItems() > 0) {
        session = new ParlecNNTP(name.Text());
        SetConnection(session);
        session->charge_parametres();
        bool connected = session->start_connection();
        bool posted = connected && session->post(&refs);
        if (!posted && !forced_stop_nntp) {
          char text[255];
          session->erreur(text);
          add_log(name.Text(), text, 0);
        }
        if (!connected) {
          // A posting connection that failed is dropped: fetching makes its own.
          SetConnection(nullptr);
          delete session;
          session = nullptr;
        }
      }
      for (int32 j = 0; j < refs.CountItems(); j++)
        delete static_cast<entry_ref*>(refs.ItemAt(j));
    }

    if (block->get && account->get != 0 && account->active != 0 && !forced_stop_nntp) {
      bool connected = session != nullptr;
      if (session == nullptr) {
        session = new ParlecNNTP(name.Text());
        SetConnection(session);
        session->charge_parametres();
        connected = session->start_connection();
      }
      ParlecNewsListItem* server = liste_news_cache != nullptr ? liste_news_cache->recherche(name.Text()) : nullptr;
      if (connected && server != nullptr && server->groups != nullptr) {
        for (int32 g = 0; g < server->groups->CountItems() && !forced_stop_nntp; g++) {
          ParlecNewsGroupListItem* group = server->groups->Group(g);
          if (group == nullptr || group->subscribed == 0 || group->options_synchro <= 0)
            continue;
          FetchGroup(session, server, group, account);
        }
      }
    }

    if (session != nullptr) {
      session->logout();
      SetConnection(nullptr);
      delete session;
    }
  }
  forced_stop_nntp = false;
  if (looper_connection != nullptr)
    looper_connection->PostMessage(kNewsExchangeEnded);
  delete block;
  return 0;
}

void ParlecConnectionsLooper::StartNews(BMessage* message)
{
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    if (nntp_en_cours)
      return;
    nntp_en_cours = true;
    forced_stop_nntp = false;
  }
  auto* block = new Param_NNTP;
  const char* account;
  if (message->FindString("account_name", &account) == B_OK)
    block->account_name = account;
  block->put = message->what != 'rngm';
  block->get = message->what != 'rnsm';
  thread_id thread = spawn_thread(news_exchange, "news_exchange", 10, block);
  if (thread < 0) {
    delete block;
    std::lock_guard<std::mutex> hold(transfer_lock());
    nntp_en_cours = false;
    return;
  }
  resume_thread(thread);
}

void ParlecConnectionsLooper::StopNews()
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (!nntp_en_cours)
    return;
  forced_stop_nntp = true;
  if (connection_NNTP != nullptr && connection_NNTP->Socket() != nullptr)
    connection_NNTP->Socket()->Close();
}

void ParlecConnectionsLooper::EndNews()
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  nntp_en_cours = false;
}
