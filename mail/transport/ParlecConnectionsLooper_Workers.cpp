// The scheduler's worker threads: "pop3_get" checks the POP3 accounts,
// "send_now" sends one message, "send_later" sends every waiting message.
// Each reports through the status functions and ends by posting its end
// code with its generation.
#include <stdio.h>

#include <memory>
#include <mutex>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "MailList.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecConnectionsLooperPrivate.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecPOP3.h"
#include "ParlecSMTP.h"
#include "ParlecTransportServices.h"
#include "SocketIPS.h"

using namespace connections_private;

namespace {

bool Stopped(bool* flag)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  return *flag;
}

bool AlreadyLogged(ParlecPOP3* client) { return client->error_logged; }
bool AlreadyLogged(ParlecSMTP*) { return false; }

// Writes the client's failure to the log unless the transfer was stopped
// (a stop or a time-out gives its own line) or the client wrote it already.
template <class Client>
void LogFailure(Client* client, const char* account, bool* stop_flag)
{
  if (Stopped(stop_flag) || AlreadyLogged(client))
    return;
  char text[4096];
  client->erreur(text, sizeof text);
  add_log(account, text, 0);
}

void PostEnd(uint32 what, int32 generation)
{
  BMessage end(what);
  end.AddInt32("generation", generation);
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (looper_connection != nullptr)
    looper_connection->PostMessage(&end);
}

void SetIndex(int32 ParlecConnectionsLooper::*field, int32 index)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (looper_connection != nullptr)
    looper_connection->*field = index;
}

// Ends a worker's run: its flags are cleared only while it is the current
// worker of its kind.
void EndRun(bool* running, bool* stop_flag, int32 generation, const int32* current)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (generation != *current)
    return;
  *stop_flag = false;
  *running = false;
}

}  // namespace

int32 ParlecConnectionsLooper::get(void* data)
{
  std::unique_ptr<Param_POP3_send_now> block(static_cast<Param_POP3_send_now*>(data));
  int32 total = 0;
  bool quitting = false;
  for (int32 i = 0; i < count_mail_account(); i++) {
    if (Stopped(&forced_stop_pop3))
      break;
    SetIndex(&ParlecConnectionsLooper::index_pop3, i);
    String name;
    if (!get_account_name(i, &name))
      continue;
    if (block->account_name.Length() > 0 && name != block->account_name) {
      if (on_quitte) {
        quitting = true;
        break;
      }
      continue;
    }
    signed char active = 0, get = 0, type = -1;
    get_active(name.Text(), &active);
    get_get(name.Text(), &get);
    get_account_type(name.Text(), &type);
    if (type != 0 || get == 0 || active == 0) {
      if (on_quitte) {
        quitting = true;
        break;
      }
      continue;
    }

    auto* client = new ParlecPOP3(name.Text(), looper_connection);
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      connection_POP3 = client;
    }
    client->charge_parametres();
    if (!client->start_connection()) {
      LogFailure(client, name.Text(), &forced_stop_pop3);
    } else {
      bool ok = !Stopped(&forced_stop_pop3) && client->capa() && client->authorization();
      bool listed = ok && client->listage();
      ok = listed && client->purge_serveur_avant();
      int32 fetched = ok ? client->recuperation() : -1;
      // What arrived counts, also when the retrieval ended in a failure or
      // a stop: the new mail is in "in" all the same.
      total += client->fetched_count;
      ok = ok && fetched >= 0 && client->purge_serveur_apres();
      if (ok) {
        client->quit();
      } else {
        if (!listed && client->etat() == 5 && client->Socket() != nullptr)
          client->Socket()->Close();
        LogFailure(client, name.Text(), &forced_stop_pop3);
        client->quit();
      }
    }
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      connection_POP3 = nullptr;
    }
    delete client;
    if (on_quitte) {
      quitting = true;
      break;
    }
  }

  if (quitting) {
    std::lock_guard<std::mutex> hold(transfer_lock());
    if (block->generation == check_generation)
      check_mail_en_cours = false;
    return 0;
  }
  if (total >= 1) {
    bool start;
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      start = !thread_mail_notification_en_cours;
      if (start)
        thread_mail_notification_en_cours = true;
    }
    if (start) {
      thread_id thread = spawn_thread(&ParlecConnectionsLooper::thread_mail_notification,
                                      "thread_mail_notification", 10, nullptr);
      if (thread >= 0) {
        resume_thread(thread);
      } else {
        std::lock_guard<std::mutex> hold(transfer_lock());
        thread_mail_notification_en_cours = false;
      }
    }
  }
  if (liste_mails != nullptr)
    liste_mails->sauve_liste(true);
  EndRun(&check_mail_en_cours, &forced_stop_pop3, block->generation, &check_generation);
  PostEnd(kCheckEnded, block->generation);
  return 0;
}

int32 ParlecConnectionsLooper::send_now(void* data)
{
  std::unique_ptr<Param_SMTP_send_now> block(static_cast<Param_SMTP_send_now*>(data));
  const char* name = block->account_name.Text();
  SetIndex(&ParlecConnectionsLooper::index_smtp, get_mail_account_index(name));
  auto* client = new ParlecSMTP(name, looper_connection);
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    connection_SMTP = client;
  }
  client->charge_parametres();
  // The message's text is written while the connection is opened.
  client->prepare(block->ref);
  if (client->start_connection()) {
    int8 receipt = 0;
    {
      ParlecMail mail(&block->ref);
      mail.get_return_receipt(&receipt);
    }
    bool ok = client->hello(receipt) && client->reset(true) && client->send_now(&block->ref);
    if (!ok)
      LogFailure(client, name, &forced_stop_smtp);
    client->quit();
  } else {
    LogFailure(client, name, &forced_stop_smtp);
  }
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    connection_SMTP = nullptr;
  }
  delete client;
  EndRun(&send_mail_en_cours, &forced_stop_smtp, block->generation, &send_generation);
  PostEnd(kSendNowEnded, block->generation);
  return 0;
}

namespace {

// The messages of the account waiting in "out" (status 3, not open in a
// composer), in folder order; `receipt` tells whether one asks for a
// return receipt.
std::vector<entry_ref> WaitingMessages(const char* account, bool* receipt)
{
  std::vector<entry_ref> waiting;
  *receipt = false;
  BDirectory outbox(dossier_outbox);
  if (outbox.InitCheck() != B_OK)
    return waiting;
  outbox.Rewind();
  entry_ref ref;
  while (outbox.GetNextRef(&ref) == B_OK) {
    ParlecMail mail(&ref);
    if (mail.erreur() != B_OK)
      continue;
    String owner;
    int32 status = 0;
    if (!mail.get_account(&owner) || owner != account || !mail.get_status(&status) || status != 3)
      continue;
    if (transport_services().composer_has(&ref))
      continue;
    int8 asks = 0;
    if (mail.get_return_receipt(&asks) && asks != 0)
      *receipt = true;
    waiting.push_back(ref);
  }
  return waiting;
}

}  // namespace

int32 ParlecConnectionsLooper::send_later(void* data)
{
  std::unique_ptr<Param_SMTP_send_now> block(static_cast<Param_SMTP_send_now*>(data));
  for (int32 i = 0; i < count_mail_account(); i++) {
    if (Stopped(&forced_stop_smtp))
      break;
    SetIndex(&ParlecConnectionsLooper::index_smtp, i);
    String name;
    if (!get_account_name(i, &name))
      continue;
    if (block->account_name.Length() > 0 && name != block->account_name)
      continue;
    signed char put = 0, active = 0;
    get_put(name.Text(), &put);
    get_active(name.Text(), &active);
    if (put == 0 || active == 0)
      continue;
    bool receipt = false;
    std::vector<entry_ref> waiting = WaitingMessages(name.Text(), &receipt);
    if (waiting.empty())
      continue;

    auto* client = new ParlecSMTP(name.Text(), looper_connection);
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      connection_SMTP = client;
    }
    client->charge_parametres();
    // The first message's text is written while the connection is opened
    // and greeted; a connection that fails removes it with the client.
    client->prepare(waiting.front());
    if (client->start_connection()) {
      bool ok = !Stopped(&forced_stop_smtp) && client->hello(receipt ? 1 : 0) && client->reset(true);
      if (ok) {
        // The list is taken again: a message may have been opened or sent
        // meanwhile.
        std::vector<entry_ref> refs = WaitingMessages(name.Text(), &receipt);
        BList list;
        for (entry_ref& ref : refs)
          list.AddItem(&ref);
        ok = client->send_later(&list);
      }
      if (!ok)
        LogFailure(client, name.Text(), &forced_stop_smtp);
      client->quit();
    } else {
      LogFailure(client, name.Text(), &forced_stop_smtp);
    }
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      connection_SMTP = nullptr;
    }
    delete client;
  }
  EndRun(&send_mail_en_cours, &forced_stop_smtp, block->generation, &send_generation);
  PostEnd(kSendLaterEnded, block->generation);
  return 0;
}
