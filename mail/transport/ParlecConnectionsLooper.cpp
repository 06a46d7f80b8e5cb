// The connection scheduler: its codes, the check timer, stops and
// time-outs. The workers are in ParlecConnectionsLooper_Workers.cpp, the
// new-mail notification in ParlecConnectionsLooper_Notification.cpp.
#include "ParlecConnectionsLooper.h"

#include <stdio.h>

#include <atomic>

#include "BTimer.h"
#include "MailList.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooperPrivate.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecPOP3.h"
#include "ParlecSMTP.h"
#include "ParlecStatusLooper.h"
#include "ParlecTransportServices.h"
#include "Preferences.h"
#include "QVLocale.h"
#include "SocketIPS.h"

// Runs mail checks and sends on worker threads, driven by the messages this looper receives. A
// start method claims its direction under transfer_lock, stamps a parameter block with a new
// generation and spawns the worker. Stops and time-outs set a stop flag and close the client's
// socket, and an end message carrying the generation resets the status display. The busy and stop
// flags, the client pointers and the message in flight are shared with other threads, so they are
// changed under transfer_lock.
ParlecConnectionsLooper* looper_connection = nullptr;
ParlecPOP3* connection_POP3 = nullptr;
ParlecSMTP* connection_SMTP = nullptr;
// Holds back the timer's 'rmct' message only; the timer keeps running, and 'rmca' is relayed
// regardless.
bool dont_call_timer = false;

namespace connections_private {
// Each claimed start raises its counter, and send_later and send_now share one. If worker 4's end
// message is handled after check 5 has started, the numbers differ and check 5 is left alone.
int32 check_generation = 0;
int32 send_generation = 0;
}  // namespace connections_private

using namespace connections_private;

// Created on first use, so it is ready whatever the initialisation order of other files. The mutex
// is not recursive: code holding it must not call the parlec_fetch functions, which take it
// themselves.
std::mutex& transfer_lock()
{
  static std::mutex lock;
  return lock;
}

void parlec_fetch_account(const char* account)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (looper_connection != nullptr)
    looper_connection->account_en_cours = account != nullptr ? account : "";
}

// Notes the message in flight so that Stop can take its record back. Null arguments become empty
// strings, which Stop treats as no key.
void parlec_fetch_begins(const char* account, const char* uidl, const char* id)
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (looper_connection == nullptr)
    return;
  looper_connection->account_en_cours = account != nullptr ? account : "";
  looper_connection->uidl_en_cours = uidl != nullptr ? uidl : "";
  looper_connection->id_en_cours = id != nullptr ? id : "";
}

bool parlec_fetch_stored(const char* id, const char* uidl, const char* account)
{
  // The record and the end of the message in flight go together: a stop
  // either comes before (and the message is fetched again) or after.
  std::lock_guard<std::mutex> hold(transfer_lock());
  // A message known by no key (a server without unique-ids, which deletes
  // what it hands out) leaves no record to keep.
  bool keyed = (id != nullptr && id[0] != 0) || (uidl != nullptr && uidl[0] != 0);
  // When the record cannot be written, the message stays marked as in flight and the caller gets
  // false. A message without keys skips this step and counts as stored.
  if (keyed && liste_mails != nullptr && !liste_mails->enregistrer(id, uidl, account))
    return false;
  // The message stored may be one that came before the one in flight now
  // (its flush to the disk ran while the next arrived): only its own end
  // clears the message in flight.
  if (looper_connection != nullptr && looper_connection->uidl_en_cours == (uidl != nullptr ? uidl : "") &&
      looper_connection->id_en_cours == (id != nullptr ? id : "")) {
    looper_connection->uidl_en_cours = "";
    looper_connection->id_en_cours = "";
  }
  return true;
}

// Clears the message in flight without comparing keys or writing a record; the account stays set.
void parlec_fetch_ends()
{
  std::lock_guard<std::mutex> hold(transfer_lock());
  if (looper_connection == nullptr)
    return;
  looper_connection->uidl_en_cours = "";
  looper_connection->id_en_cours = "";
}

ParlecConnectionsLooper::ParlecConnectionsLooper() : BLooper("ParlecConnectionsLooper", 10, 100)
{
  ArmCheckTimer();
  timer_nntp = new BTimer("nntp_connection_timer", 300000000LL, this, 'coin');
  // The loop starts last, so no message is handled before both timers are set up.
  Run();
}

// Does not wait for the workers. Clearing the global pointer under the lock makes later
// parlec_fetch calls skip the looper's fields.
ParlecConnectionsLooper::~ParlecConnectionsLooper()
{
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    forced_stop_pop3 = forced_stop_smtp = forced_stop_nntp = true;
    // Workers still running stop at their next account; closing their
    // sockets ends what they wait for now.
    if (connection_POP3 != nullptr && connection_POP3->Socket() != nullptr)
      connection_POP3->Socket()->Close();
    if (connection_SMTP != nullptr && connection_SMTP->Socket() != nullptr)
      connection_SMTP->Socket()->Close();
    if (looper_connection == this)
      looper_connection = nullptr;
  }
  delete timer_nntp;
  delete timer;
}

// Quit needs the looper locked and deletes it, so the pointer must not be used after this call.
void ParlecConnectionsLooper::safe_quit()
{
  if (!Lock())
    return;
  QuitRequested();
  Quit();
}

// Replaces the timer, so a changed interval takes effect at once; 'brpf' calls this for that. An
// interval of 10 minutes becomes 600000000 microseconds. With an interval below 1, or without
// preferences, timer stays null and no automatic check is made.
void ParlecConnectionsLooper::ArmCheckTimer()
{
  delete timer;
  timer = nullptr;
  int32 minutes = 0;
  if (preferences != nullptr) {
    preferences->Lock();
    minutes = preferences->check_mail_every;
    preferences->Unlock();
  }
  if (minutes >= 1) {
    timer = new BTimer("Parlec BTimer", static_cast<int64>(minutes) * 60000000LL, this, 'rmct');
    timer->Start();
  }
}

namespace {

void PostStatus(uint32 what)
{
  if (ParlecStatusLooper* looper = looper_status)
    looper->PostMessage(what);
}

// spawn_thread creates the thread suspended, so it must be resumed. A negative result means that
// no thread took the data, and the caller still has to free it.
thread_id Spawn(thread_func function, const char* name, void* data)
{
  thread_id thread = spawn_thread(function, name, 10, data);
  if (thread >= 0)
    resume_thread(thread);
  return thread;
}

}  // namespace

void ParlecConnectionsLooper::StartCheck(BMessage* message)
{
  // A check asked for by hand also restarts the interval, so the automatic one does not follow
  // right behind it.
  if (timer != nullptr)
    timer->Restart();
  auto* block = new Param_POP3_send_now;
  const char* account;
  if (message->FindString("account_name", &account) == B_OK)
    block->account_name = account;
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    // Testing and setting the flag under one hold of the lock lets one check through; a request
    // that comes while it is set is dropped, not queued.
    if (check_mail_en_cours) {
      delete block;
      return;
    }
    check_mail_en_cours = true;
    // A stop flag left from an earlier check would end this one too. With the old client pointer
    // gone, a late time-out of that client matches nothing.
    forced_stop_pop3 = false;
    connection_POP3 = nullptr;
    block->generation = ++check_generation;
  }
  PostStatus(kStatusPop3Active);
  // Without a worker nobody else would release the claim, and every later check would be refused.
  if (Spawn(&ParlecConnectionsLooper::get, "pop3_get", block) < 0) {
    delete block;
    std::lock_guard<std::mutex> hold(transfer_lock());
    check_mail_en_cours = false;
  }
}

// Works like StartCheck but for the sending side. It shares its busy flag and generation with
// StartSendNow, so a queue run and a single send exclude each other.
void ParlecConnectionsLooper::StartSendLater(BMessage* message)
{
  auto* block = new Param_SMTP_send_now;
  const char* account;
  if (message->FindString("account_name", &account) == B_OK)
    block->account_name = account;
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    if (send_mail_en_cours) {
      delete block;
      return;
    }
    send_mail_en_cours = true;
    forced_stop_smtp = false;
    connection_SMTP = nullptr;
    block->generation = ++send_generation;
  }
  PostStatus(kStatusSmtpActive);
  if (Spawn(&ParlecConnectionsLooper::send_later, "send_later", block) < 0) {
    delete block;
    std::lock_guard<std::mutex> hold(transfer_lock());
    send_mail_en_cours = false;
  }
}

void ParlecConnectionsLooper::StartSendNow(BMessage* message)
{
  entry_ref ref;
  if (message->FindRef("ref", &ref) != B_OK)
    return;
  auto* block = new Param_SMTP_send_now;
  block->ref = ref;
  {
    // The account is read from the message before the lock is taken, so file access does not hold
    // up other threads, and the ParlecMail object is gone before the worker starts.
    ParlecMail mail(&ref);
    mail.get_account(&block->account_name);
  }
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    if (send_mail_en_cours) {
      delete block;
      return;
    }
    send_mail_en_cours = true;
    forced_stop_smtp = false;
    connection_SMTP = nullptr;
    block->generation = ++send_generation;
  }
  PostStatus(kStatusSmtpActive);
  if (Spawn(&ParlecConnectionsLooper::send_now, "send_now", block) < 0) {
    delete block;
    std::lock_guard<std::mutex> hold(transfer_lock());
    send_mail_en_cours = false;
  }
}

void ParlecConnectionsLooper::LogTimeout(const char* protocol, int32 index)
{
  String name;
  get_account_name(index, &name);
  char text[512];
  snprintf(text, sizeof text, " %s : %s", protocol,
           qv_locale_string(2010, "The server is not responding"));
  add_log(name.Text(), text, 0);
}

// Does nothing when no transfer of that kind is running. The busy flag stays set here, so a new
// start is refused until it has been cleared elsewhere.
void ParlecConnectionsLooper::Stop(uint32 what)
{
  if (what == kStopPop3) {
    {
      std::lock_guard<std::mutex> hold(transfer_lock());
      if (!check_mail_en_cours)
        return;
      // Set before the socket is closed, so a worker woken by the failed read can already find the
      // flag.
      forced_stop_pop3 = true;
      if (connection_POP3 != nullptr) {
        // The message in flight is forgotten, so that the next check
        // fetches it again.
        if (liste_mails != nullptr && uidl_en_cours.Length() > 0)
          liste_mails->enlever_uidl(uidl_en_cours.Text(), account_en_cours.Text(), true, true);
        else if (liste_mails != nullptr && id_en_cours.Length() > 0)
          liste_mails->enlever_id(id_en_cours.Text(), account_en_cours.Text(), true, true);
        uidl_en_cours = "";
        id_en_cours = "";
        if (connection_POP3->Socket() != nullptr)
          connection_POP3->Socket()->Close();
      }
    }
    // The display is reset after the lock is released.
    reset_status_pop3(0);
    status_pop3("idle");
    status_account_pop3("");
    return;
  }
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    if (!send_mail_en_cours)
      return;
    forced_stop_smtp = true;
    if (connection_SMTP != nullptr && connection_SMTP->Socket() != nullptr)
      connection_SMTP->Socket()->Close();
  }
  reset_status_smtp(0);
  status_smtp("idle");
  status_account_smtp("");
}

void ParlecConnectionsLooper::EndCheck(int32 generation)
{
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    // The end of a worker that a newer one replaced changes nothing.
    if (generation != check_generation || check_mail_en_cours)
      return;
    uidl_en_cours = "";
    id_en_cours = "";
    account_en_cours = "";
    connection_POP3 = nullptr;
  }
  status_pop3("idle");
  status_account_pop3("");
  reset_status_pop3(0);
  PostStatus(kStatusPop3Stopped);
}

void ParlecConnectionsLooper::EndSend(int32 generation)
{
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    if (generation != send_generation || send_mail_en_cours)
      return;
    connection_SMTP = nullptr;
  }
  status_smtp("idle");
  status_account_smtp("");
  reset_status_smtp(0);
  PostStatus(kStatusSmtpStopped);
}

void ParlecConnectionsLooper::MessageReceived(BMessage* message)
{
  const char* account = nullptr;
  bool hasAccount = message->FindString("account_name", &account) == B_OK;
  // Generations start at 1, so a message without the field carries a number that no worker was
  // given.
  int32 generation = 0;
  message->FindInt32("generation", &generation);
  switch (message->what) {
    case 'brpf':
      ArmCheckTimer();
      break;
    case 'chek':
    case 'rmgm':
      StartCheck(message);
      break;
    case 'rmsm':
    case 'sepm':
      StartSendLater(message);
      break;
    case 'send':
      StartSendNow(message);
      break;
    case 'mexg': {
      // Two separate messages, so the check and the send each pass their own busy test and one can
      // go ahead while the other is refused.
      BMessage check('rmgm'), send('rmsm');
      if (hasAccount) {
        check.AddString("account_name", account);
        send.AddString("account_name", account);
      }
      PostMessage(&check);
      PostMessage(&send);
      break;
    }
    case 'mext':
      // The send is posted first, but its worker is not waited for, so the check may overlap it.
      PostMessage('sepm');
      PostMessage('chek');
      break;
    case 'rmca':
      transport_services().accounts_relay(message);
      break;
    case 'rmct':
      if (!dont_call_timer)
        transport_services().accounts_relay(message);
      break;
    case kPop3ConnectionTimeout:
    case kSmtpConnectionTimeout: {
      bool pop3 = message->what == kPop3ConnectionTimeout;
      // A time-out of a client that is no longer the one at work is stale.
      int64 client = 0;
      message->FindInt64("client", &client);
      int32 index;
      {
        std::lock_guard<std::mutex> hold(transfer_lock());
        int64 current = pop3 ? (connection_POP3 != nullptr ? connection_POP3->serial : 0)
                             : (connection_SMTP != nullptr ? connection_SMTP->serial : 0);
        // Serials start at 1, so 0 stands for no client, and a message without the field cannot
        // match.
        if (current == 0 || current != client)
          break;
        // Read under the same hold as the comparison, so the index belongs to the client that
        // timed out.
        index = pop3 ? index_pop3 : index_smtp;
      }
      LogTimeout(pop3 ? "POP3" : "SMTP", index);
      PostMessage(pop3 ? kStopPop3 : kStopSmtp);
      break;
    }
    case kStopPop3:
    case kStopSmtp:
      Stop(message->what);
      break;
    case kCheckEnded:
      EndCheck(generation);
      break;
    case kNewsSendReceive:
    case kNewsReceive:
    case kNewsSend:
      StartNews(message);
      break;
    case kStopNntp:
      StopNews();
      break;
    case kNewsExchangeEnded:
      EndNews();
      break;
    case kSendLaterEnded:
    case kSendNowEnded:
      EndSend(generation);
      break;
    default:
      BLooper::MessageReceived(message);
  }
}

// Numbers clients from 1 on, without repeats even when several threads ask at once. A pointer
// would not do to recognise a stale time-out, because a new client can get the address of a
// deleted one.
int64 connections_private::next_client_serial()
{
  static std::atomic<int64> serial{0};
  return ++serial;
}
