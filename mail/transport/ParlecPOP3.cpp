// The POP3 client (RFC 1939): the session steps in the order the scheduler
// calls them.
#include "ParlecPOP3.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BTimer.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "MD5Digest.h"
#include "MailList.h"
#include "ParlecAccounts.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecConnectionsLooperPrivate.h"
#include "ParlecGlobals.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "ParlecSmallWindows.h"
#include "ParlecStatusLooper.h"
#include "ParlecTransportServices.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "Screen.h"
#include "SocketIPS.h"

namespace {

const char* const kSendFailed = "Error while sending data to a socket";
const char* const kReceiveFailed = "Error while receiving data from a socket";
// Bytes of a message gathered before they are written to its file.
const size_t kWriteChunk = 64 * 1024;
// Bytes of a message written to its file after which the disk is asked to
// start writing them while the rest arrives: the flush that makes a large
// message stored then waits for its last bytes only. Most messages are
// smaller and are written by their flush alone.
const int64 kWritebackStep = 1024 * 1024;
// Messages flushed to the disk at once, and the most that wait for their
// flush while the next ones arrive.
const size_t kFlushThreads = 8;
const size_t kFlushingMost = 64;
// Fetch commands sent ahead of their answers to a server that allows
// pipelining: enough to keep the link busy while a message is stored, few
// enough that the commands never fill the server's receive buffer.
const int32 kPipelineWindow = 16;

bool StartsWithNoCase(const char* line, const char* word)
{
  return strncasecmp(line, word, strlen(word)) == 0;
}

// The value of a header line found in a TOP answer: what follows the first
// space, without the line end (the whole line when there is no space or at
// most one character follows it).
std::string HeaderValue(const String& line)
{
  std::string text(line.Text(), line.Length());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  size_t space = text.find(' ');
  if (space == std::string::npos || text.size() - space - 1 <= 1)
    return text;
  std::string value = text.substr(space + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
    value.erase(0, 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
    value.pop_back();
  return value;
}

// The errno value a status of the storage kit stands for, for the texts
// the user reads.
int ErrnoOf(status_t status)
{
  switch (status) {
    case B_DEVICE_FULL: return ENOSPC;
    case B_PERMISSION_DENIED: return EACCES;
    case B_READ_ONLY_DEVICE: return EROFS;
    case B_NO_MEMORY: return ENOMEM;
    case B_NAME_TOO_LONG: return ENAMETOOLONG;
    case B_ENTRY_NOT_FOUND: return ENOENT;
    default: return EIO;
  }
}

// The most bytes a message may have on the wire: servers count a size
// their own way (with or without CR, before or after dot-stuffing), so
// twice the announced size and a margin; a server that goes on past that
// is not sending a message.
int64 BodyLimit(int32 announced)
{
  return 2 * static_cast<int64>(announced > 0 ? announced : 0) + 16 * 1024 * 1024;
}

// The header lines that the header parser reads a status from. The
// incoming-mail looper parses the whole header again when it finishes the
// message (and replaces every header attribute then), but it leaves the
// status alone: only these lines need reading while the message arrives.
bool StatusLine(const char* bytes, uint32 length)
{
  return (length >= 7 && strncasecmp(bytes, "Status:", 7) == 0) ||
         (length >= 17 && strncasecmp(bytes, "X-Mozilla-Status:", 17) == 0);
}

}  // namespace

ParlecPOP3::ParlecPOP3(const char* name, BLooper* target_looper)
    : looper(target_looper), account_name(name != nullptr ? name : "")
{
  int32 seconds = 0;
  get_timeout(account_name.Text(), &seconds);
  if (seconds > 0)
    timeout = seconds;
  timer = new BTimer("pop3_connection_timer", static_cast<int64>(timeout) * 1000000, looper,
                     kPop3ConnectionTimeout);
  serial = connections_private::next_client_serial();
  BMessage timed_out(kPop3ConnectionTimeout);
  timed_out.AddInt64("client", serial);
  timer->SetMessage(&timed_out);
}

ParlecPOP3::~ParlecPOP3()
{
  DiscardFlushing();
  effacer_tout();
  delete timer;
  delete socket;
  delete current_ref;
}

void ParlecPOP3::effacer_tout()
{
  for (int32 i = 0; i < messages.CountItems(); i++)
    delete Entry(i);
  messages.MakeEmpty();
}

bool ParlecPOP3::compare(const char* line, const char* word)
{
  return line != nullptr && word != nullptr && strstr(line, word) != nullptr;
}

bool ParlecPOP3::Positive(const String& line) const
{
  return strncmp(line.Text(), "+OK", 3) == 0;
}

int32 ParlecPOP3::erreur(char* buffer, size_t size)
{
  if (buffer != nullptr && size > 0) {
    strncpy(buffer, error_text.Text(), size - 1);
    buffer[size - 1] = 0;
  }
  return error_code;
}

String ParlecPOP3::Masked(const char* text) const
{
  std::string line = text != nullptr ? text : "";
  if (password.Length() > 0) {
    std::string secret = password.Text();
    for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at))
      line.replace(at, secret.size(), "****");
  }
  return String(line.c_str());
}

void ParlecPOP3::SetError(int32 code, const char* text)
{
  error_code = code;
  error_text = Masked(text);
  error_logged = false;
}

void ParlecPOP3::Fail(int32 code, const String& answer)
{
  SetError(code, answer.Text());
  add_log(account_name.Text(), error_text.Text(), 0);
  error_logged = true;
}

bool ParlecPOP3::AskPassword()
{
  String fresh;
  if (!transport_services().ask_password(account_name.Text(), &fresh) || fresh.Length() == 0)
    return false;
  password = fresh;
  asked_password = true;
  return true;
}

// A password the user typed after the stored one was refused (or missing)
// replaces it in the account once the server took it, so the next check
// does not ask again; the accounts file keeps it when it is next written.
void ParlecPOP3::KeepPassword()
{
  if (!asked_password || liste_mail_accounts == nullptr)
    return;
  liste_mail_accounts->Lock();
  if (ParlecMailAccountData* account = liste_mail_accounts->Find(account_name.Text()))
    account->password = password;
  liste_mail_accounts->Unlock();
}

bool ParlecPOP3::Send(const char* command, const char* /*step*/, const char* /*shown*/)
{
  if (socket == nullptr || socket->SendString(command) < 1) {
    SetError(20, qv_locale_string(2024, kSendFailed));
    return false;
  }
  return true;
}

bool ParlecPOP3::Receive(String* line, const char* /*step*/, bool keep_lf)
{
  if (socket == nullptr || !socket->RecvString(line, keep_lf)) {
    if (socket != nullptr && socket->LineTooLong())
      SetError(20, socket->LimitText().c_str());
    else
      SetError(20, qv_locale_string(2025, kReceiveFailed));
    return false;
  }
  return true;
}

void ParlecPOP3::charge_parametres()
{
  parlec_fetch_account(account_name.Text());
  if (liste_mail_accounts == nullptr)
    return;
  liste_mail_accounts->Lock();
  ParlecMailAccountData* data = liste_mail_accounts->Find(account_name.Text());
  if (data != nullptr) {
    server = data->POP3_server;
    login = data->account;
    password = data->password;
  }
  liste_mail_accounts->Unlock();
  if (data == nullptr)
    return;
  uint16 value16 = 0;
  if (get_POP3_port(account_name.Text(), &value16))
    port = value16;
  get_server_mode(account_name.Text(), &server_mode);
  get_delete_after(account_name.Text(), &delete_after);
  get_POP3_authentication(account_name.Text(), &authentication);
  get_leave_on_server_days(account_name.Text(), &leave_days);
  get_message_limit(account_name.Text(), &message_limit);
  get_message_limit_number(account_name.Text(), &message_limit_number);
  get_message_size_limit(account_name.Text(), &message_size_limit);
  get_message_size_limit_number(account_name.Text(), &message_size_limit_number);
  get_dont_mark(account_name.Text(), &dont_mark);
}

bool ParlecPOP3::start_connection()
{
  state = 1;
  {
    // The scheduler reaches the socket from its own thread to stop.
    std::lock_guard<std::mutex> hold(transfer_lock());
    socket = new SocketIPS;
  }
  socket->SetReceiveTimeout(timeout);
  timer->Restart();
  status_pop3("Connecting…");
  status_account_pop3(account_name.Text());
  // The port is kept in 16 bits: read it unsigned, so that ports above
  // 32767 work.
  if (socket->Connect(server.Text(), static_cast<uint16>(port)) != 0) {
    timer->Stop(false);
    SetError(1, qv_locale_string(2000, "Unable to reach the POP3 server"));
    return false;
  }
  timer->Stop(false);
  status_pop3("Connected");
  state = 2;
  if (!Receive(&reply, "start_connection"))
    return false;
  coupure_apop(reply.Text());
  SetError(0, "");
  return true;
}

void ParlecPOP3::coupure_apop(const char* greeting)
{
  apop_timestamp = "";
  if (greeting == nullptr)
    return;
  const char* open = strchr(greeting, '<');
  const char* close = strchr(greeting, '>');
  if (open != nullptr && close != nullptr && close > open)
    apop_timestamp.Set(open, static_cast<uint32>(close - open + 1));
}

bool ParlecPOP3::capa()
{
  apop_possible = apop_timestamp.Length() > 0;
  state = 3;
  pipelining = false;
  // A server without CAPA refuses it, and is then served one command at a
  // time.
  String answer;
  if (!Send("CAPA\r\n", "capa") || !Receive(&answer, "capa"))
    return false;
  if (!Positive(answer))
    return true;
  bool read = ReadListing("capa", [this](const String& line) {
    const char* text = line.Text();
    size_t word = strcspn(text, " \t");
    if (word == strlen("PIPELINING") && strncasecmp(text, "PIPELINING", word) == 0)
      pipelining = true;
  });
  if (!read)
    return false;
  SetError(0, "");
  return true;
}

bool ParlecPOP3::authorization()
{
  if (state != 3) {
    error_code = 19;
    return false;
  }
  String answer;
  if (authentication == 1) {
    if (!apop_possible) {
      Fail(2, String(qv_locale_string(
                  2003, "Password encryption using APOP is not supported by your server")));
      return false;
    }
    status_pop3("APOP");
    std::string stamped = std::string(apop_timestamp.Text()) + password.Text();
    std::string digest = MD5Digest(&stamped[0]);
    std::fill(stamped.begin(), stamped.end(), '\0');
    std::string command = std::string("APOP ") + login.Text() + " " + digest + "\r\n";
    std::string shown = std::string("APOP ") + login.Text() + " ****";
    if (!Send(command.c_str(), "authorization", shown.c_str()))
      return false;
    if (!Receive(&answer, "authorization"))
      return false;
    if (!Positive(answer)) {
      Fail(2, answer);
      return false;
    }
    state = 5;
    SetError(0, "");
    return true;
  }
  if (authentication != 0)
    return false;

  // A refused password is logged once, with the server's answer, and the
  // user is asked for another; the login is tried again with it on the
  // same connection until the server takes one or the user gives none.
  for (;;) {
    status_pop3("USER");
    std::string user = std::string("USER ") + login.Text() + "\r\n";
    if (!Send(user.c_str(), "authorization"))
      return false;
    if (!Receive(&answer, "authorization"))
      return false;
    if (!Positive(answer)) {
      Fail(4, answer);
      return false;
    }
    state = 4;
    // Without a password the user is asked first; no answer sends an
    // empty one, which the server refuses as any other.
    if (password.Length() == 0)
      AskPassword();
    status_pop3("PASS");
    std::string pass = std::string("PASS ") + password.Text() + "\r\n";
    bool sent = Send(pass.c_str(), "authorization", "PASS ****");
    std::fill(pass.begin(), pass.end(), '\0');
    if (!sent)
      return false;
    if (!Receive(&answer, "authorization"))
      return false;
    if (Positive(answer))
      break;
    Fail(5, answer);
    state = 3;
    if (!AskPassword())
      return false;
  }
  state = 5;
  SetError(0, "");
  KeepPassword();
  return true;
}

bool ParlecPOP3::listage()
{
  if (state != 5) {
    SetError(19, "LIST error");
    return false;
  }
  effacer_tout();
  String answer;
  status_pop3("STAT");
  if (!Send("STAT\r\n", "listage") || !Receive(&answer, "listage"))
    return false;
  if (!Positive(answer)) {
    SetError(6, "LIST error");
    return false;
  }
  long count = 0, total = 0;
  sscanf(answer.Text(), "+OK %ld %ld", &count, &total);
  if (count <= 0) {
    SetError(0, "");
    return true;
  }

  status_pop3("LIST");
  if (!Send("LIST\r\n", "listage") || !Receive(&answer, "listage"))
    return false;
  if (!Positive(answer)) {
    error_text = "LIST error";
    return false;
  }
  // The listing ends at its line of a single dot, whatever STAT said.
  bool listed = ReadListing("listage", [this](const String& line) {
    long number = 0, size = 0;
    if (sscanf(line.Text(), "%ld %ld", &number, &size) == 2) {
      auto* entry = new POP3Data;
      entry->numero = static_cast<int32>(number);
      entry->taille = static_cast<int32>(size);
      messages.AddItem(entry, 0);
    }
  });
  if (!listed)
    return false;

  // The unique-ids are asked in every mode: also where the server deletes
  // what is fetched, a message stored by a check that was cut short before
  // its deletion must be known, not fetched twice.
  status_pop3("UIDL");
  if (!Send("UIDL\r\n", "listage") || !Receive(&answer, "listage"))
    return false;
  if (Positive(answer)) {
    // The entries by their number, for the unique-id lines.
    std::unordered_map<long, POP3Data*> by_number;
    for (int32 i = 0; i < messages.CountItems(); i++)
      by_number[Entry(i)->numero] = Entry(i);
    bool read = ReadListing("listage", [&by_number](const String& line) {
      // "number unique-id": the unique-id runs to the next white space and
      // is kept whole, however long.
      const char* text = line.Text();
      char* end = nullptr;
      long number = strtol(text, &end, 10);
      if (end == text)
        return;
      while (*end == ' ' || *end == '\t')
        end++;
      size_t length = strcspn(end, " \t\r\n");
      if (length == 0)
        return;
      auto found = by_number.find(number);
      if (found != by_number.end()) {
        POP3Data* entry = found->second;
        entry->uidl.Set(end, static_cast<uint32>(length));
        entry->id = "";
        entry->recherche_uidl = true;
      }
    });
    if (!read)
      return false;
    SetError(0, "");
    return true;
  }

  // No UIDL: where messages are deleted as they are fetched, nothing is
  // asked more; else the unique-id or the Message-ID from each message's
  // header.
  if (server_mode != 0 && message_size_limit == 0) {
    SetError(0, "");
    return true;
  }
  for (int32 i = 0; i < messages.CountItems(); i++) {
    POP3Data* entry = Entry(i);
    entry->uidl = "";
    entry->id = "";
    char command[64];
    snprintf(command, sizeof command, "TOP %d 0\r\n", static_cast<int>(entry->numero));
    if (!Send(command, "listage") || !Receive(&answer, "listage"))
      return false;
    if (!Positive(answer)) {
      Fail(8, String(qv_locale_string(
                  2023, "The option \"leave on the server\" is not supported by this POP3 server")));
      return false;
    }
    bool found_uidl = false, found_id = false;
    std::string uidl, id;
    for (;;) {
      String line;
      if (!Receive(&line, "listage", true))
        return false;
      if (line == ".\n")
        break;
      if (line.Length() <= 3)
        continue;
      if (!found_uidl && StartsWithNoCase(line.Text(), "X-UIDL")) {
        uidl = HeaderValue(line);
        found_uidl = true;
      } else if (!found_id && StartsWithNoCase(line.Text(), "Message-Id")) {
        id = HeaderValue(line);
        found_id = true;
      }
    }
    entry->recherche_uidl = found_uidl;
    entry->recherche_id = found_id;
    if (found_uidl) {
      entry->uidl = uidl.c_str();
    } else if (found_id) {
      entry->id = id.c_str();
    } else {
      Fail(8, String(qv_locale_string(
                  2023, "The option \"leave on the server\" is not supported by this POP3 server")));
      return false;
    }
  }
  SetError(0, "");
  return true;
}

bool ParlecPOP3::ReadListing(const char* step, const std::function<void(const String&)>& each)
{
  for (;;) {
    String line;
    if (!Receive(&line, step))
      return false;
    if (line == ".")
      return true;
    each(line);
  }
}

bool ParlecPOP3::Dele(int32 numero)
{
  status_pop3("DELE");
  char command[64];
  snprintf(command, sizeof command, "DELE %d\r\n", static_cast<int>(numero));
  if (ahead) {
    // Its answer comes after those of the fetch commands sent before it.
    if (!Send(command, "dele"))
      return false;
    pending.push_back(Pending{false, 0});
    return true;
  }
  String answer;
  return Send(command, "dele") && Receive(&answer, "dele");
}

std::string ParlecPOP3::FetchCommand(int32 index, bool partial) const
{
  char command[64];
  int numero = static_cast<int>(Entry(index)->numero);
  if (partial)
    snprintf(command, sizeof command, "TOP %d 10\r\n", numero);
  else
    snprintf(command, sizeof command, "RETR %d\r\n", numero);
  return command;
}

bool ParlecPOP3::SendAhead(int32 index)
{
  if (next_ahead <= index)
    next_ahead = index;
  // Fetch commands are sent in the order of the entries, batched in one
  // send, so that the server has the next ones while a message arrives.
  std::string batch;
  int32 last = std::min<int32>(messages.CountItems(), index + kPipelineWindow);
  for (; next_ahead < last; next_ahead++) {
    batch += FetchCommand(next_ahead, Entry(next_ahead)->recuperation_partielle);
    pending.push_back(Pending{true, next_ahead});
  }
  return batch.empty() || Send(batch.c_str(), "recuperation_mail");
}

bool ParlecPOP3::ReadPending(bool all)
{
  while (!pending.empty() && (all || !pending.front().fetch)) {
    Pending oldest = pending.front();
    pending.pop_front();
    String answer;
    if (!Receive(&answer, "pending"))
      return false;
    if (!oldest.fetch || !Positive(answer))
      continue;
    // A message no one waits for any more: its text is read to its end.
    for (;;) {
      const std::string* line = socket != nullptr ? socket->RecvLine_raw() : nullptr;
      if (line == nullptr) {
        SetError(20, qv_locale_string(2025, kReceiveFailed));
        return false;
      }
      if (*line == ".\r\n")
        break;
    }
  }
  return true;
}

bool ParlecPOP3::purge_serveur_avant()
{
  if (state != 5) {
    error_code = 19;
    return false;
  }
  if (liste_mails == nullptr) {
    SetError(0, "");
    return true;
  }
  for (int32 i = 0; i < messages.CountItems(); i++) {
    POP3Data* entry = Entry(i);
    if (!entry->recherche_uidl && !entry->recherche_id)
      continue;
    const char* key = entry->recherche_uidl ? entry->uidl.Text() : entry->id.Text();
    long index = -1;
    int8 action = 0;
    {
      // The scheduler may remove a record from its own thread: read it
      // under the database's lock.
      liste_mails->Lock();
      bool known = entry->recherche_uidl
                       ? liste_mails->recherche_uidl(key, account_name.Text(), &index, false)
                       : liste_mails->recherche_id(key, account_name.Text(), &index, false);
      MailsData* record = known ? liste_mails->retourne(index) : nullptr;
      if (record != nullptr)
        action = record->dele;
      liste_mails->Unlock();
      if (record == nullptr)
        continue;
    }
    if (action == 1) {
      if (!Dele(entry->numero))
        return false;
      if (entry->recherche_uidl)
        liste_mails->enlever_uidl(key, account_name.Text(), true, false);
      else
        liste_mails->enlever_id(key, account_name.Text(), true, false);
      entry->ne_pas_recuperer = true;
      continue;
    }
    if (action == 2 || action == 3) {
      entry->ne_pas_recuperer = false;
      entry->recuperation_complete = true;
      entry->effacer_apres = action == 3;
      continue;
    }
    bool kept_partial = message_size_limit != 0 &&
                        static_cast<int64>(entry->taille) > static_cast<int64>(message_size_limit_number) * 1024;
    if (server_mode != 0 && !kept_partial) {
      // The account deletes what it fetches, and this one was stored by a
      // check that ended before deleting it: it goes now, and is not
      // fetched again. (A message too large, of which only the start was
      // fetched, stays on the server as before.)
      if (!Dele(entry->numero))
        return false;
      if (entry->recherche_uidl)
        liste_mails->enlever_uidl(key, account_name.Text(), true, true);
      else
        liste_mails->enlever_id(key, account_name.Text(), true, true);
      entry->ne_pas_recuperer = true;
      continue;
    }
    if (delete_after == 0) {
      entry->ne_pas_recuperer = true;
      continue;
    }
    unsigned long date = 0;
    if (entry->recherche_uidl)
      liste_mails->recherche_uidl(key, account_name.Text(), &date);
    else
      liste_mails->recherche_id(key, account_name.Text(), &date);
    // Whole days since the message was fetched, in signed arithmetic: a
    // record dated after the clock (a clock set back) is young, not old.
    int64 age = static_cast<int64>(time(nullptr)) - static_cast<int64>(static_cast<int32>(date));
    if (age / 86400 > leave_days) {
      if (!Dele(entry->numero))
        return false;
      entry->ne_pas_recuperer = true;
      if (entry->recherche_uidl)
        liste_mails->enlever_uidl(key, account_name.Text(), true, true);
      else
        liste_mails->enlever_id(key, account_name.Text(), true, true);
    } else {
      entry->ne_pas_recuperer = true;
    }
  }
  liste_mails->sauve_liste(true);
  SetError(0, "");
  return true;
}

int32 ParlecPOP3::recuperation()
{
  for (int32 i = messages.CountItems() - 1; i >= 0; i--) {
    if (Entry(i)->ne_pas_recuperer)
      delete static_cast<POP3Data*>(messages.RemoveItem(i));
  }

  if (message_limit != 0 && messages.CountItems() > message_limit_number) {
    char text[512];
    snprintf(text, sizeof text, "%s %d %s", qv_locale_string(1970, "You have"),
             static_cast<int>(messages.CountItems()),
             qv_locale_string(1971, "unread messages on the server. What would you like to do?"));
    char first[256];
    snprintf(first, sizeof first, "%s %d %s", qv_locale_string(1972, "Download only the first"),
             static_cast<int>(message_limit_number), qv_locale_string(1973, "messages"));
    int32 choice = (new QVAlert(text, qv_locale_string(2, "Cancel"),
                                qv_locale_string(1974, "Download everything"), first, nullptr,
                                nullptr))
                       ->Go();
    if (choice == 0) {
      effacer_tout();
    } else if (choice == 2) {
      while (messages.CountItems() > message_limit_number && messages.CountItems() > 0)
        delete static_cast<POP3Data*>(messages.RemoveItem(messages.CountItems() - 1));
    }
  }

  if (message_size_limit != 0) {
    for (int32 i = 0; i < messages.CountItems(); i++) {
      POP3Data* entry = Entry(i);
      if (static_cast<int64>(entry->taille) > static_cast<int64>(message_size_limit_number) * 1024 &&
          !entry->recuperation_complete) {
        entry->recuperation_partielle = true;
        entry->garder_sur_serveur = true;
      }
    }
  }

  int32 count = 0;
  // A server that allows it gets the fetch commands ahead of their answers
  // (and the DELEs with them); a kill at any point still finds each
  // message recorded and stored whole, or neither (see Fetch): only the
  // moment the commands leave changes.
  ahead = pipelining;
  next_ahead = 0;
  pending.clear();
  for (int32 i = 0; i < messages.CountItems(); i++) {
    POP3Data* entry = Entry(i);
    bool ok;
    if (entry->recuperation_partielle) {
      ok = recuperation_mail_partielle(i, &count);
    } else {
      if (entry->recuperation_complete && liste_mails != nullptr) {
        if (entry->recherche_uidl)
          liste_mails->enlever_uidl(entry->uidl.Text(), account_name.Text(), true, false);
        else if (entry->recherche_id)
          liste_mails->enlever_id(entry->id.Text(), account_name.Text(), true, false);
      }
      ok = recuperation_mail(i, &count);
    }
    if (!ok) {
      // The messages that came whole before the failure are kept; the
      // answers still waiting are read before QUIT.
      FinishFlushed(&count, true, false);
      ahead = false;
      return -1;
    }
  }
  bool finished = FinishFlushed(&count, true, true);
  // The answers of the last DELEs.
  if (finished && !ReadPending(true)) {
    error_code = 10;
    finished = false;
  }
  ahead = false;
  return finished ? count : -1;
}

bool ParlecPOP3::recuperation_mail(int32 index, int32* count)
{
  return Fetch(index, count, false);
}

bool ParlecPOP3::recuperation_mail_partielle(int32 index, int32* count)
{
  return Fetch(index, count, true);
}

void ParlecPOP3::DiskFull(int error)
{
  effacer_tout();
  pending.clear();
  ahead = false;
  timer->Stop(false);
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    delete socket;
    socket = nullptr;
    forced_stop_pop3 = false;
  }
  reset_status_pop3(0);
  // The scheduler learns of the end from the worker, which goes on to post
  // its own end code; the database keeps what was fetched so far.
  if (liste_mails != nullptr)
    liste_mails->sauve_liste(true);
  // The user reads why: a full disk by its own words, anything else by the
  // system's text.
  std::string text = error == ENOSPC || error == EDQUOT
                         ? std::string(qv_locale_string(2022, "Your disk is full!!!")) + "\n(" +
                               strerror(error) + ")"
                         : std::string("The message could not be stored: ") +
                               strerror(error != 0 ? error : EIO);
  SetError(9, text.c_str());
  add_log(account_name.Text(), error_text.Text(), 0);
  (new QVAlert(text.c_str(), qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
}

namespace {

// The names of a message while it is fetched: ".fetching-" and sixteen hex
// digits from its first byte until the incoming-mail looper names it by its
// subject; ".fetched-" and the same digits once whole, for a message that
// no record will name.
const char kFetchingPrefix[] = ".fetching-";
const char kFetchedPrefix[] = ".fetched-";

}  // namespace

// The messages written whole and waiting for their flush, and the threads
// that flush them. A flush mostly waits for the disk, which takes several
// at once about as fast as one: the flushes run beside each other and
// beside the next message's download, and the POP3 thread finishes each
// message (steps 2 to 4 below) in the order they came once it is flushed.
struct ParlecPOP3::Flushing {
  struct Message {
    std::unique_ptr<ParlecMail> mail;
    entry_ref ref;
    std::string suffix;
    int32 numero = 0;
    // The keys the message is recorded by ("" where not searched).
    String uidl;
    String id;
    int32 header_length = 0;
    bool partial = false;
    bool effacer_apres = false;
    // Set by a flushing thread under `lock`.
    bool done = false;
    status_t status = B_OK;
  };

  ~Flushing()
  {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    queued.notify_all();
    for (std::thread& thread : threads)
      thread.join();
  }

  // Hands the message, whose file holds all of it and whose fields wait in
  // its parse cache, to a flushing thread.
  void Flush(std::unique_ptr<Message> message)
  {
    {
      std::lock_guard<std::mutex> hold(lock);
      queue.push_back(message.get());
      if (threads.size() < kFlushThreads && threads.size() < queue.size())
        threads.emplace_back([this] { Loop(); });
    }
    waiting.push_back(std::move(message));
    queued.notify_one();
  }

  bool Done(Message* message)
  {
    std::lock_guard<std::mutex> hold(lock);
    return message->done;
  }

  void Wait(Message* message)
  {
    std::unique_lock<std::mutex> hold(lock);
    flushed.wait(hold, [message] { return message->done; });
  }

  // Runs on a flushing thread until the end, the queue emptied first.
  void Loop()
  {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      queued.wait(hold, [this] { return stopping || !queue.empty(); });
      if (queue.empty())
        return;
      Message* message = queue.front();
      queue.pop_front();
      hold.unlock();
      ParlecMail* mail = message->mail.get();
      mail->flush_cache();
      status_t status = mail->write_error();
      BFile* file = mail->get_bfile();
      if (status == B_OK && file != nullptr)
        status = file->Sync();
      hold.lock();
      message->status = status;
      message->done = true;
      flushed.notify_all();
    }
  }

  // Owned and read by the POP3 thread only, oldest first.
  std::deque<std::unique_ptr<Message>> waiting;

  std::mutex lock;
  // A message queued (or the end), and a flush done.
  std::condition_variable queued;
  std::condition_variable flushed;
  // Not taken by a flushing thread yet.
  std::deque<Message*> queue;
  std::vector<std::thread> threads;
  bool stopping = false;
};

// How a fetched message goes from the server into "in", so that a kill at
// any moment loses no message and fetches none twice:
//
//  1. The message is written to ".fetching-N" in "in", with its account,
//     unique-id or Message-ID and status 10 (unfinished, never listed), and
//     flushed to the disk (by a flushing thread, while the next messages
//     arrive; the steps below wait for the flush). A kill here leaves a
//     partial or unflushed file, which the next start removes
//     (parlec_recover_fetched_messages); no record names the message, so it
//     is fetched again.
//  2. The record goes to the database's journal, once the flush is done:
//     from now on a record names the file, which is whole. Only now may the
//     server delete the message (after the journal is flushed to the disk,
//     once for the messages finished together). A kill right after leaves
//     ".fetching-N" and its record: the next start finds the record by the
//     file's own unique-id or Message-ID and finishes the file. A message
//     known by no key (a server without unique-ids that deletes what it
//     hands out) has no record to say so: its file is renamed ".fetched-N"
//     first instead, which the next start records and finishes alike.
//  3. The incoming-mail looper finishes the file: its fields, status 1, and
//     last the rename to its subject, which shows it in "in". A kill before
//     that rename leaves the file as it was, finished at the next start;
//     after it the message is there, recorded, complete.
//
// So a message is either recorded and stored whole, or neither (and still on
// its server); a partial message is never shown.
bool ParlecPOP3::Fetch(int32 index, int32* count, bool partial)
{
  if (state != 5) {
    error_code = 19;
    return false;
  }
  POP3Data* entry = Entry(index);
  if (entry == nullptr)
    return false;
  // The message in flight: a stop forgets this one only.
  parlec_fetch_begins(account_name.Text(), entry->recherche_uidl ? entry->uidl.Text() : "",
                      entry->recherche_id ? entry->id.Text() : "");
  reset_status_pop3(entry->taille);

  const String fetching = ParlecMail::temporary_name(kFetchingPrefix);
  const std::string suffix = fetching.Text() + strlen(kFetchingPrefix);
  auto mail = std::make_unique<ParlecMail>(dossier_inbox, fetching.Text());
  if (mail->erreur() != B_OK) {
    int error = ErrnoOf(mail->erreur());
    if (FinishFlushed(count, true, false))
      DiskFull(error);
    return false;
  }
  mail->set_status(10);
  mail->set_label(0);
  entry_ref ref = mail->GetRef();
  // The partial file goes when the message cannot be had whole; the mail
  // stays on the server and the next check fetches it again.
  auto discard = [&]() {
    mail.reset();
    BEntry(&ref).Remove();
  };
  // The message could not be stored: the ones before it that came whole
  // are finished (or, with their own failure, dropped), and the user told.
  auto stopped = [&](int error) {
    if (FinishFlushed(count, true, false))
      DiskFull(error);
    return false;
  };

  char text[128];
  snprintf(text, sizeof text, "RETR Receiving Mail%d/%d", static_cast<int>(index + 1),
           static_cast<int>(messages.CountItems()));
  status_pop3(text);

  const char* step = partial ? "recuperation_mail_partielle" : "recuperation_mail";
  bool ready = true;
  bool sent = false;
  if (ahead) {
    // The command goes with the next ones; the answers of the DELEs sent
    // before it come first.
    ready = SendAhead(index) && ReadPending(false);
    sent = ready && !pending.empty() && pending.front().index == index;
    if (sent)
      pending.pop_front();
    else if (ready)
      ready = ReadPending(true);  // out of order: what waits is read, this one goes alone
  }
  String answer;
  if (!ready || (!sent && !Send(FetchCommand(index, partial).c_str(), step)) || !Receive(&answer, step)) {
    discard();
    return false;
  }
  if (!Positive(answer)) {
    SetError(11, answer.Text());
    discard();
    return false;
  }

  BFile* file = mail->get_bfile();
  std::string chunk;
  chunk.reserve(kWriteChunk + 4096);
  int64 written = 0;
  // Where the bytes not yet handed to the disk's writing begin.
  int64 writing = 0;
  int64 total = 0;
  int32 header_length = 0;
  int64 kilobytes = 0;
  int write_error = 0;
  auto flush = [&]() {
    if (chunk.empty())
      return true;
    errno = 0;
    ssize_t done = file != nullptr ? file->WriteAt(written, chunk.data(), chunk.size()) : -1;
    if (done < 0 || static_cast<size_t>(done) != chunk.size()) {
      write_error = done < 0 ? ErrnoOf(static_cast<status_t>(done)) : ENOSPC;
      return false;
    }
    written += static_cast<int64>(chunk.size());
    chunk.clear();
    if (written - writing >= kWritebackStep) {
      // Only a head start: the flush still writes whatever this leaves.
      file->StartWriting(writing, written - writing);
      writing = written;
    }
    // The progress goes to the status bar by whole kilobytes, once a
    // written chunk: a message to its looper for every kilobyte would cost
    // more than the kilobyte.
    if (written / 1024 > kilobytes) {
      update_status_pop3(static_cast<int32>((written / 1024 - kilobytes) * 1024));
      kilobytes = written / 1024;
    }
    return true;
  };
  // A body larger than the server announced, by far, is no message: a
  // server that never ends one would fill the disk.
  const int64 limit = BodyLimit(entry->taille);

  bool line_start = true;
  for (;;) {
    // The line is read where the socket keeps it, without a copy of its own;
    // a line longer than the socket's bound comes in pieces.
    bool ended = true;
    const std::string* line = socket != nullptr ? socket->RecvLine_raw(&ended) : nullptr;
    if (line == nullptr) {
      if (socket != nullptr && socket->LineTooLong())
        SetError(20, socket->LimitText().c_str());
      else
        SetError(20, qv_locale_string(2025, kReceiveFailed));
      discard();
      return false;
    }
    const char* bytes = line->data();
    uint32 length = static_cast<uint32>(line->size());
    if (line_start && length == 3 && bytes[0] == '.' && bytes[1] == '\r' && bytes[2] == '\n')
      break;
    if (line_start && length > 0 && bytes[0] == '.') {
      bytes++;
      length--;
    }
    if (line_start && header_length == 0) {
      if (length == 2 && bytes[0] == '\r' && bytes[1] == '\n')
        header_length = static_cast<int32>(total);
      else if (ended && StatusLine(bytes, length))
        mail->parse_header(std::string(bytes, length).c_str(), dont_mark);
    }
    line_start = ended;
    chunk.append(bytes, length);
    total += length;
    if (total > limit) {
      std::string refused = "The server sent more than " + std::to_string(limit / 1024) +
                            " KB for a message it announced as " + std::to_string(entry->taille) +
                            " bytes; the connection was closed.";
      SetError(20, refused.c_str());
      if (socket != nullptr)
        socket->Close();
      discard();
      return false;
    }
    if (chunk.size() >= kWriteChunk && !flush()) {
      discard();
      return stopped(write_error);
    }
  }
  if (!flush()) {
    discard();
    return stopped(write_error);
  }

  reset_status_pop3(0);
  mail->set_account(account_name.Text());
  if (entry->recherche_uidl)
    mail->set_UIDL(entry->uidl.Text());
  if (entry->recherche_id)
    mail->set_message_id(entry->id.Text(), false);
  mail->set_content_loaded(partial ? 0 : 1);
  mail->set_server_size(entry->taille);
  // The fields (the account and unique-id are kept in the parse cache) are
  // written to the file by the flushing thread, just before the flush: the
  // message counts as stored once file and fields are on the disk.
  auto message = std::make_unique<Flushing::Message>();
  message->mail = std::move(mail);
  message->ref = ref;
  message->suffix = suffix;
  message->numero = entry->numero;
  message->uidl = entry->recherche_uidl ? entry->uidl.Text() : "";
  message->id = entry->recherche_id ? entry->id.Text() : "";
  message->header_length = header_length;
  message->partial = partial;
  message->effacer_apres = entry->effacer_apres;
  if (!flushing)
    flushing = std::make_unique<Flushing>();
  flushing->Flush(std::move(message));
  SetError(0, "");
  return FinishFlushed(count, false, true);
}

bool ParlecPOP3::FinishFlushed(int32* count, bool all, bool dele)
{
  if (!flushing)
    return true;
  // The messages finished here that the server deletes: after one flush of
  // the database's journal for all of them.
  std::vector<int32> deletes;
  while (!flushing->waiting.empty()) {
    Flushing::Message* oldest = flushing->waiting.front().get();
    if (!flushing->Done(oldest)) {
      if (!all && flushing->waiting.size() <= kFlushingMost)
        break;
      flushing->Wait(oldest);
    }
    std::unique_ptr<Flushing::Message> message = std::move(flushing->waiting.front());
    flushing->waiting.pop_front();
    entry_ref ref = message->ref;
    message->mail.reset();
    auto failed = [&](int error) {
      BEntry(&ref).Remove();
      DiscardFlushing();
      DiskFull(error);
      return false;
    };
    if (message->status != B_OK)
      return failed(ErrnoOf(message->status));
    if (message->uidl.Length() == 0 && message->id.Length() == 0) {
      // No record will say that the file is whole: its name does.
      BEntry whole(&ref);
      status_t renamed = whole.Rename((kFetchedPrefix + message->suffix).c_str(), false);
      if (renamed == B_OK)
        renamed = whole.GetRef(&ref);
      if (renamed != B_OK)
        return failed(ErrnoOf(renamed));
    }
    if (!parlec_fetch_stored(message->id.Text(), message->uidl.Text(), account_name.Text()))
      return failed(errno);
    (*count)++;
    fetched_count++;

    BMessage arrived(kParlecMailArrived);
    arrived.AddRef("ref", &ref);
    arrived.AddInt32("index_header", message->header_length);
    if (looper_mail != nullptr)
      looper_mail->PostMessage(&arrived);
    if (dele && !message->partial && (message->effacer_apres || server_mode == 1))
      deletes.push_back(message->numero);
  }
  if (deletes.empty())
    return true;
  // The messages may go from the server once their records outlive a power
  // cut.
  if (liste_mails != nullptr && !liste_mails->sync_journal()) {
    DiscardFlushing();
    DiskFull(errno);
    return false;
  }
  for (int32 numero : deletes) {
    if (!Dele(numero)) {
      error_code = 10;
      return false;
    }
  }
  SetError(0, "");
  return true;
}

void ParlecPOP3::DiscardFlushing()
{
  if (!flushing)
    return;
  while (!flushing->waiting.empty()) {
    std::unique_ptr<Flushing::Message> message = std::move(flushing->waiting.front());
    flushing->waiting.pop_front();
    flushing->Wait(message.get());
    entry_ref ref = message->ref;
    message->mail.reset();
    BEntry(&ref).Remove();
  }
}

int32 parlec_recover_fetched_messages()
{
  if (dossier_inbox.InitCheck() != B_OK)
    return 0;
  std::vector<entry_ref> partial, whole;
  BDirectory folder(dossier_inbox);
  folder.Rewind();
  entry_ref ref;
  while (folder.GetNextRef(&ref) == B_OK) {
    if (ParlecMail::is_temporary_name(ref.name, kFetchingPrefix))
      partial.push_back(ref);
    else if (ParlecMail::is_temporary_name(ref.name, kFetchedPrefix))
      whole.push_back(ref);
  }
  // The keys a file of a fetch gives itself (false when it cannot be
  // opened), and what the database holds of that message: -1 no record,
  // else the record's request to the server (0 none).
  auto keys = [](const entry_ref& ref, String* account, String* uidl, String* id) {
    ParlecMail mail(&ref);
    if (mail.erreur() != B_OK)
      return false;
    mail.get_account(account);
    mail.get_UIDL(uidl);
    mail.get_message_id(id);
    return true;
  };
  auto record_of = [](const String& account, const String& uidl, const String& id) {
    if (liste_mails == nullptr || account.Length() == 0 || (uidl.Length() == 0 && id.Length() == 0))
      return -1;
    liste_mails->Lock();
    long index = -1;
    bool known = uidl.Length() > 0 ? liste_mails->recherche_uidl(uidl.Text(), account.Text(), &index, false)
                                   : liste_mails->recherche_id(id.Text(), account.Text(), &index, false);
    MailsData* record = known ? liste_mails->retourne(index) : nullptr;
    int request = record != nullptr ? record->dele : -1;
    liste_mails->Unlock();
    return request;
  };
  // A file under its first name is whole only once its record was written.
  for (const entry_ref& cut : partial) {
    String account, uidl, id;
    if (keys(cut, &account, &uidl, &id) && record_of(account, uidl, id) >= 0)
      whole.push_back(cut);
    else
      BEntry(&cut).Remove();
  }
  int32 finished = 0;
  for (const entry_ref& found : whole) {
    String account, uidl, id;
    if (!keys(found, &account, &uidl, &id))
      continue;
    // A whole message whose record did not reach the journal is recorded
    // now, so that the next check does not fetch it again; one fetched
    // again on the user's request drops its request.
    if (liste_mails != nullptr && account.Length() > 0 && (uidl.Length() > 0 || id.Length() > 0) &&
        record_of(account, uidl, id) != 0)
      liste_mails->enregistrer(uidl.Length() > 0 ? "" : id.Text(), uidl.Text(), account.Text());
    bool done = false;
    entry_ref copy = found;
    parlec_finish_message(&copy, -1, nullptr, &done);
    if (done)
      finished++;
  }
  if (liste_mails != nullptr)
    liste_mails->sauve_liste(false);
  return finished;
}

bool ParlecPOP3::purge_serveur_apres()
{
  if (state != 5) {
    error_code = 19;
    return false;
  }
  if (server_mode == 2) {
    status_pop3("DELE");
    for (int32 i = 0; i < messages.CountItems(); i++) {
      POP3Data* entry = Entry(i);
      if (entry->garder_sur_serveur)
        continue;
      char command[64];
      snprintf(command, sizeof command, "DELE %d\r\n", static_cast<int>(entry->numero));
      String answer;
      if (!Send(command, "purge_serveur_apres") || !Receive(&answer, "purge_serveur_apres"))
        return false;
    }
  }
  SetError(0, "");
  return true;
}

bool ParlecPOP3::quit()
{
  // After a full disk the connection is gone: nothing to say QUIT on.
  if (socket == nullptr)
    return false;
  // After a failed fetch, the answers of the commands sent ahead come
  // before QUIT's.
  if (!ReadPending(true))
    return false;
  status_pop3("QUIT");
  String answer;
  if (!Send("QUIT\r\n", "quit") || !Receive(&answer, "quit"))
    return false;
  status_pop3("idle");
  status_account_pop3("");
  SetError(0, "");
  return true;
}
