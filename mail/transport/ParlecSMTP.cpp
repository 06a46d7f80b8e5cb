// The SMTP client: the connection steps in the order the scheduler calls
// them, the reply wait, authentication and the sending of one message.
#include "ParlecSMTP.h"

#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "BTimer.h"
#include "File.h"
#include "MD5Digest.h"
#include "ParlecAccounts.h"
#include "ParlecAppServices.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecConnectionsLooperPrivate.h"
#include "ParlecGlobals.h"
#include "ParlecGroupe.h"
#include "ParlecLogWindow.h"
#include "ParlecMail.h"
#include "ParlecMailLooper.h"
#include "ParlecSMTPDestList.h"
#include "ParlecStatusLooper.h"
#include "ParlecTempFiles.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVLocale.h"
#include "SocketIPS.h"
#include "WireLines.h"
#include "encode_decode.h"

namespace {

const char* const kSendFailed = "Error while sending data to a socket";
const char* const kReceiveFailed = "Error while receiving data from a socket";
const int32 kBlock = 1460;

// Greetings of servers that must never receive RSET.
const char* const kNoResetGreetings[] = {"ESMTP Sendmail AIX4.2/UCB 8.7"};

bool ContainsNoCase(const char* text, const char* part)
{
  return strcasestr(text, part) != nullptr;
}

// The reply code of a line: its three leading digits, 0 when it has none.
int32 ReplyCode(const String& line)
{
  const char* text = line.Text();
  if (line.Length() < 3 || !isdigit((unsigned char)text[0]) || !isdigit((unsigned char)text[1]) ||
      !isdigit((unsigned char)text[2]))
    return 0;
  return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

bool IsContinuation(const String& line)
{
  return ReplyCode(line) != 0 && line.Length() > 3 && line.Text()[3] == '-';
}

}  // namespace

struct ParlecSMTP::DataText {
  entry_ref ref;
  // The file's real path, empty once it is removed, and its path in the
  // name space.
  std::string real;
  std::string path;
  // A failure to make it whole: the error of the message's send.
  int32 error = 0;
  std::string error_text;

  ~DataText() { Remove(); }
  void Remove()
  {
    if (!real.empty())
      unlink(real.c_str());
    real.clear();
  }
  void Fail(int32 code, const std::string& text)
  {
    Remove();
    error = code;
    error_text = text;
  }
};

ParlecSMTP::ParlecSMTP(const char* name, BLooper* target_looper)
    : looper(target_looper), account_name(name != nullptr ? name : "")
{
  int32 seconds = 0;
  get_timeout(account_name.Text(), &seconds);
  if (seconds > 0)
    timeout = seconds;
  timer = new BTimer("smtp_connection_timer", static_cast<int64>(timeout) * 1000000, looper,
                     kSmtpConnectionTimeout);
  serial = connections_private::next_client_serial();
  BMessage timed_out(kSmtpConnectionTimeout);
  timed_out.AddInt64("client", serial);
  timer->SetMessage(&timed_out);
}

ParlecSMTP::~ParlecSMTP()
{
  TakePrepared(nullptr);
  fCurrent.reset();
  delete timer;
  delete socket;
}

bool ParlecSMTP::compare(const char* text, const char* part)
{
  return text != nullptr && part != nullptr && strstr(text, part) != nullptr;
}

int32 ParlecSMTP::erreur(char* text, size_t size)
{
  if (text != nullptr && size > 0) {
    strncpy(text, error_text.Text(), size - 1);
    text[size - 1] = 0;
  }
  return error_code;
}

String ParlecSMTP::Masked(const char* text) const
{
  std::string line = text != nullptr ? text : "";
  if (password.Length() > 0) {
    String encoded;
    parlec_encode_base64_buffer(password.Text(), static_cast<int32>(password.Length()), &encoded);
    for (const std::string& secret : {std::string(password.Text()), std::string(encoded.Text())}) {
      if (secret.empty())
        continue;
      for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at))
        line.replace(at, secret.size(), "****");
    }
  }
  return String(line.c_str());
}

void ParlecSMTP::SetError(int32 code, const char* text)
{
  error_code = code;
  error_text = Masked(text);
}

bool ParlecSMTP::Send(const char* command, const char* /*step*/)
{
  if (socket == nullptr || socket->SendString(command) < 1) {
    SetError(20, qv_locale_string(2024, kSendFailed));
    return false;
  }
  return true;
}

bool ParlecSMTP::ReadReply(int32* code, String* last, const char* /*step*/)
{
  String line;
  do {
    if (socket == nullptr || !socket->RecvString(&line, false)) {
      SetError(20, qv_locale_string(2025, kReceiveFailed));
      return false;
    }
  } while (IsContinuation(line) || (ReplyCode(line) == 0 && line.Length() == 0));
  *code = ReplyCode(line);
  *last = line;
  return true;
}

void ParlecSMTP::charge_parametres()
{
  get_SMTP_server(account_name.Text(), &server);
  uint16 value16 = 0;
  if (get_SMTP_port(account_name.Text(), &value16))
    port = value16;
  get_SMTP_esmtp(account_name.Text(), &esmtp);
  get_default_domain(account_name.Text(), &default_domain);
  get_SMTP_authentification(account_name.Text(), &authentication);
  get_SMTP_authentification_login(account_name.Text(), &login);
  get_SMTP_authentification_password(account_name.Text(), &password);
}

bool ParlecSMTP::attendre_reponse(const char* code, String* reply, bool greeting)
{
  *reply = "";
  int32 wanted = atoi(code);
  String line;
  for (;;) {
    if (socket == nullptr || !socket->RecvString(&line, false)) {
      *reply = "";
      return false;
    }
    int32 got = ReplyCode(line);
    if (got == 0)
      continue;  // not a reply line: read on
    if (got == wanted) {
      if (state == 1 && greeting) {
        for (const char* server_greeting : kNoResetGreetings)
          if (compare(line.Text(), server_greeting))
            skip_rset = 1;
      }
      if (state == 2 && !greeting) {
        if (ContainsNoCase(line.Text(), "DSN"))
          dsn_extension = 1;
        if (ContainsNoCase(line.Text(), "SIZE"))
          size_extension = 1;
        if (ContainsNoCase(line.Text(), "AUTH")) {
          if (ContainsNoCase(line.Text(), "LOGIN"))
            auth_mechanism = 1;
          else if (ContainsNoCase(line.Text(), "CRAM-MD5"))
            auth_mechanism = 2;
        }
      }
    }
    if (IsContinuation(line))
      continue;
    if (got == wanted) {
      *reply = "";
      return true;
    }
    // A final line of another code: a refusal ends the wait.
    *reply = line;
    return false;
  }
}

bool ParlecSMTP::start_connection()
{
  {
    // The scheduler reaches the socket from its own thread to stop.
    std::lock_guard<std::mutex> hold(transfer_lock());
    socket = new SocketIPS;
  }
  socket->SetReceiveTimeout(timeout);
  if (timer != nullptr)
    timer->Restart();
  status_smtp("Connecting…");
  status_account_smtp(account_name.Text());
  state = 1;
  // The port is kept in 16 bits: read it unsigned (ports above 32767).
  status_t connected = socket->Connect(server.Text(), static_cast<uint16>(port));
  if (timer != nullptr)
    timer->Stop(false);
  if (connected != 0) {
    SetError(1, qv_locale_string(2001, "Unable to reach the SMTP server"));
    return false;
  }
  String reply;
  if (!attendre_reponse("220 ", &reply, true)) {
    SetError(2, qv_locale_string(2001, "Unable to reach the SMTP server"));
    return false;
  }
  status_smtp("Connected");
  SetError(0, "");
  return true;
}

bool ParlecSMTP::hello(signed char dsn)
{
  state = 2;
  bool greeted = (authentication != 0 || esmtp != 0 || dsn != 0) ? ehlo() : helo();
  if (dsn != 0 && dsn_extension == 0) {
    SetError(5, qv_locale_string(
                    2026, "Delivery Status Notification feature not supported by your SMTP server"));
    return false;
  }
  if (authentication != 0 && greeted)
    return auth();
  return greeted;
}

std::string ParlecSMTP::HelloName() const
{
  char host[256];
  if (gethostname(host, sizeof host) != 0)
    host[0] = 0;
  host[sizeof host - 1] = 0;
  std::string name = host[0] != 0 ? host : "localhost";

  std::string domain;
  BFile network("/boot/home/config/settings/network", B_READ_ONLY);
  if (network.InitCheck() == B_OK) {
    std::string content;
    char chunk[1024];
    ssize_t n;
    while ((n = network.Read(chunk, sizeof chunk)) > 0 && content.size() < (1 << 20))
      content.append(chunk, static_cast<size_t>(n));
    for (const char* key : {"DNS_DOMAIN = ", "DEFAULT_DOMAIN = "}) {
      size_t at = content.find(key);
      if (at == std::string::npos)
        continue;
      size_t start = at + strlen(key);
      size_t end = content.find('\n', start);
      domain = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
      break;
    }
  }
  if (default_domain.Length() > 0)
    domain = default_domain.Text();
  // Only a plain domain name joins the host name.
  while (!domain.empty() && (domain.back() == '\r' || domain.back() == ' '))
    domain.pop_back();
  if (domain.find_first_of(" \t\r\n") != std::string::npos)
    domain.clear();
  if (!domain.empty() && name.find('.') == std::string::npos)
    name += "." + domain;
  return name;
}

bool ParlecSMTP::helo()
{
  return Greet("HELO", "helo()");
}

bool ParlecSMTP::ehlo()
{
  return Greet("EHLO", "ehlo()");
}

bool ParlecSMTP::Greet(const char* verb, const char* caller)
{
  status_smtp(verb);
  std::string command = std::string(verb) + " " + HelloName() + "\r\n";
  if (!Send(command.c_str(), caller))
    return false;
  String reply;
  if (!attendre_reponse("250 ", &reply, false)) {
    SetError(3, command.c_str());
    return false;
  }
  SetError(0, "");
  return true;
}

bool ParlecSMTP::auth()
{
  if (authentication <= 0)
    return true;
  status_smtp("AUTH");
  const char* command;
  if (auth_mechanism == 1) {
    command = "AUTH LOGIN\r\n";
  } else if (auth_mechanism == 2) {
    command = "AUTH CRAM-MD5\r\n";
  } else {
    SetError(4, "Authentication protocol not supported");
    return false;
  }
  if (!Send(command, "auth()"))
    return false;
  int32 code;
  String line;
  if (!ReadReply(&code, &line, "auth()"))
    return false;
  if (code == 334) {
    SetError(0, "");
    String challenge(line.Length() > 4 ? line.Text() + 4 : "");
    challenge.nettoyage_base64();
    return auth_mechanism == 1 ? do_authentification_login(challenge.Text())
                               : do_authentification_md5(challenge.Text());
  }
  // The server refuses: the connection goes on without authentication, and
  // the user learns why from the log.
  SetError(4, line.Text());
  add_log(account_name.Text(), error_text.Text(), 0);
  state = 3;
  return true;
}

bool ParlecSMTP::do_authentification_login(const char* challenge)
{
  LoadCredentials();
  String decoded;
  parlec_decode_base64_buffer(challenge, &decoded);
  if (!ContainsNoCase(decoded.Text(), "User"))
    return false;
  String encoded;
  parlec_encode_base64_buffer(login.Text(), static_cast<int32>(login.Length()), &encoded);
  std::string command = std::string(encoded.Text()) + "\r\n";
  if (!Send(command.c_str(), "do_authentification_login()"))
    return false;
  int32 code;
  String line;
  if (!ReadReply(&code, &line, "do_authentification_login()"))
    return false;
  if (code != 334)
    return false;
  String next(line.Length() > 4 ? line.Text() + 4 : "");
  next.nettoyage_base64();
  parlec_decode_base64_buffer(next.Text(), &decoded);
  if (!ContainsNoCase(decoded.Text(), "Password"))
    return false;
  parlec_encode_base64_buffer(password.Text(), static_cast<int32>(password.Length()), &encoded);
  command = std::string(encoded.Text()) + "\r\n";
  return SendLastStep(&command, "do_authentification_login()");
}

bool ParlecSMTP::do_authentification_md5(const char* challenge)
{
  LoadCredentials();
  String decoded;
  parlec_decode_base64_buffer(challenge, &decoded);
  uint8 digest[16];
  parlec_hmac_md5(password.Text(), password.Length(), decoded.Text(), decoded.Length(), digest);
  char hex[33];
  parlec_md5_hex(digest, hex);
  std::string response = std::string(login.Text()) + " " + hex;
  String encoded;
  parlec_encode_base64_buffer(response.data(), static_cast<int32>(response.size()), &encoded);
  std::string command = std::string(encoded.Text()) + "\r\n";
  return SendLastStep(&command, "do_authentification_md5()");
}

void ParlecSMTP::LoadCredentials()
{
  if (authentication == 1) {
    get_account(account_name.Text(), &login);
    get_password(account_name.Text(), &password);
  }
}

bool ParlecSMTP::SendLastStep(std::string* command, const char* step)
{
  bool sent = Send(command->c_str(), step);
  // The line holds the secret or its digest: it does not outlive the send.
  std::fill(command->begin(), command->end(), '\0');
  if (!sent)
    return false;
  int32 code;
  String line;
  if (!ReadReply(&code, &line, step))
    return false;
  if (code == 235) {
    SetError(0, "");
    return true;
  }
  SetError(4, line.Text());
  return false;
}

bool ParlecSMTP::reset(bool clear)
{
  state = 4;
  if (skip_rset != 0) {
    if (clear)
      SetError(0, "");
    return true;
  }
  status_smtp("RSET");
  if (!Send("RSET\r\n", "reset()"))
    return false;
  String reply;
  if (!attendre_reponse("250 ", &reply, false)) {
    SetError(6, reply.Text());
    return false;
  }
  if (clear)
    SetError(0, "");
  return true;
}

bool ParlecSMTP::ResetAfterFailure()
{
  state = 4;
  if (skip_rset != 0)
    return true;
  status_smtp("RSET");
  // The failure of the message stays the one reported unless RSET fails.
  int32 code = error_code;
  String text = error_text;
  if (!Send("RSET\r\n", "reset()"))
    return false;
  String reply;
  if (!attendre_reponse("250 ", &reply, false)) {
    SetError(6, reply.Text());
    return false;
  }
  error_code = code;
  error_text = text;
  return true;
}

void ParlecSMTP::MakeDataText(DataText* text)
{
  // The message's text for DATA goes into a new file of the user's private
  // temporary folder, readable by the user alone.
  const std::string failed = qv_locale_string(2024, kSendFailed);
  std::string folder;
  if (!parlec_private_temp_folder(&folder)) {
    text->Fail(9, failed);
    return;
  }
  std::string pattern = PathMapping::ToReal(folder) + "/Parlec.tmp.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    text->Fail(9, failed);
    return;
  }
  text->real = name.data();
  fchmod(fd, 0600);
  text->path = folder + text->real.substr(text->real.rfind('/'));
  {
    ParlecMail mail(&text->ref);
    BFile file(text->path.c_str(), B_READ_WRITE);
    if (mail.erreur() != B_OK || file.InitCheck() != B_OK) {
      text->Fail(9, failed);
    } else if (!mail.creer_MIME(&file, true)) {
      // A text that did not all reach the file (a full disk), or that
      // lacks an enclosure which could not be read, is not sent.
      text->Fail(9, mail.unread_enclosure().Length() > 0
                        ? mail.unread_enclosure_text("the message was not sent")
                        : failed);
    }
  }
  // DATA opens the file again and removes it once the text has gone out:
  // no other descriptor may keep its pages then.
  close(fd);
}

void ParlecSMTP::prepare(const entry_ref& ref)
{
  TakePrepared(nullptr);
  auto text = std::make_unique<DataText>();
  text->ref = ref;
  DataText* shared = text.get();
  try {
    fPreparer = std::thread([shared] { MakeDataText(shared); });
  } catch (const std::system_error&) {
    // No thread to spare: the file is made when its message is sent.
    return;
  }
  fPrepared = std::move(text);
}

std::unique_ptr<ParlecSMTP::DataText> ParlecSMTP::TakePrepared(const entry_ref* ref)
{
  if (fPreparer.joinable())
    fPreparer.join();
  std::unique_ptr<DataText> text = std::move(fPrepared);
  if (text != nullptr && (ref == nullptr || !(text->ref == *ref)))
    text.reset();
  return text;
}

bool ParlecSMTP::SendMessage(entry_ref* ref)
{
  current_ref = ref;
  fCurrent = TakePrepared(ref);
  if (fCurrent == nullptr) {
    fCurrent = std::make_unique<DataText>();
    fCurrent->ref = *ref;
    MakeDataText(fCurrent.get());
  }
  if (fCurrent->error != 0) {
    SetError(fCurrent->error, fCurrent->error_text.c_str());
    fCurrent.reset();
    return false;
  }

  bool sent = mail_from() && rcpt_to();
  if (sent) {
    // DATA reads the text from the file and removes it.
    sent = data();
    if (sent) {
      fCurrent.reset();
      BMessage outgoing(kParlecMailReceived);
      outgoing.AddRef("ref", ref);
      outgoing.AddInt32("affiche", 1);
      outgoing.AddInt32("manual", 0);
      outgoing.AddBool("outgoing_mail", true);
      if (looper_filtres != nullptr)
        looper_filtres->PostMessage(&outgoing);
      return true;
    }
  }
  fCurrent.reset();
  ResetAfterFailure();
  return false;
}

bool ParlecSMTP::send_now(entry_ref* ref)
{
  return SendMessage(ref);
}

bool ParlecSMTP::send_later(BList* refs)
{
  bool all = true;
  for (int32 i = 0; refs != nullptr && i < refs->CountItems(); i++) {
    fNext = i + 1 < refs->CountItems() ? static_cast<entry_ref*>(refs->ItemAt(i + 1)) : nullptr;
    if (!SendMessage(static_cast<entry_ref*>(refs->ItemAt(i))))
      all = false;
  }
  fNext = nullptr;
  return all;
}

bool ParlecSMTP::mail_from()
{
  state = 5;
  status_smtp("MAIL FROM");
  String sender;
  get_email(account_name.Text(), &sender);
  int64 size = 0;
  struct stat info;
  if (stat(fCurrent->real.c_str(), &info) == 0)
    size = info.st_size;
  char command[4096];
  if (size_extension != 0 && authentication >= 1)
    snprintf(command, sizeof command, "MAIL FROM:<%s> AUTH=%s SIZE=%lld\r\n", sender.Text(),
             sender.Text(), static_cast<long long>(size));
  else if (size_extension != 0)
    snprintf(command, sizeof command, "MAIL FROM:<%s> SIZE=%lld\r\n", sender.Text(),
             static_cast<long long>(size));
  else if (authentication >= 1)
    snprintf(command, sizeof command, "MAIL FROM:<%s> AUTH=%s\r\n", sender.Text(), sender.Text());
  else
    snprintf(command, sizeof command, "MAIL FROM:<%s>\r\n", sender.Text());
  if (!Send(command, "mail_from()"))
    return false;
  int32 code;
  String line;
  if (!ReadReply(&code, &line, "mail_from()"))
    return false;
  if (code == 250) {
    SetError(0, "");
    return true;
  }
  SetError(7, line.Text());
  return false;
}

namespace {

// Adds every address of one list of the message (String entries).
void AddAddresses(ParlecSMTPDestList* list, BList* entries)
{
  for (int32 i = 0; i < entries->CountItems(); i++) {
    String* entry = static_cast<String*>(entries->ItemAt(i));
    String address = *entry;
    if (address.Find('<') >= 0)
      address.coupure_email();
    if (address.Length() > 0)
      list->ajouter(address.Text());
    delete entry;
  }
  entries->MakeEmpty();
}

// Adds the members of the named groups; a member with several addresses
// adds each, one without an address adds none.
void AddGroups(ParlecSMTPDestList* list, BList* names)
{
  for (int32 i = 0; i < names->CountItems(); i++) {
    String* name = static_cast<String*>(names->ItemAt(i));
    ParlecGroupe group(name->Text());
    if (group.erreur() == 0) {
      for (int32 j = 0; j < group.CountItems(); j++) {
        ParlecAddress person(static_cast<entry_ref*>(group.ItemAt(j)));
        String email;
        if (!person.get_email(&email))
          continue;
        BList pieces;
        email.transforme_liste(&pieces, ",");
        for (int32 k = 0; k < pieces.CountItems(); k++) {
          char* piece = static_cast<char*>(pieces.ItemAt(k));
          String address(piece);
          address.nettoyage_espace(false);
          if (address.Find('<') >= 0)
            address.coupure_email();
          if (address.Length() > 0)
            list->ajouter(address.Text());
          delete[] piece;
        }
      }
    }
    delete name;
  }
  names->MakeEmpty();
}

}  // namespace

bool ParlecSMTP::rcpt_to()
{
  state = 6;
  status_smtp("RCPT TO");
  ParlecSMTPDestList list;
  int8 receipt = 0;
  {
    ParlecMail mail(current_ref);
    BList entries;
    if (mail.get_to(&entries, true, false))
      AddAddresses(&list, &entries);
    if (mail.get_cc(&entries, true, false))
      AddAddresses(&list, &entries);
    if (mail.get_bcc(&entries, true, false))
      AddAddresses(&list, &entries);
    AddAddresses(&list, &entries);
    if (mail.get_group_to(&entries))
      AddGroups(&list, &entries);
    if (mail.get_group_cc(&entries))
      AddGroups(&list, &entries);
    if (mail.get_group_bcc(&entries))
      AddGroups(&list, &entries);
    AddGroups(&list, &entries);
    mail.get_return_receipt(&receipt);
  }
  list.trier();
  list.eliminate_duplicate();

  bool notify = receipt != 0 && preferences != nullptr && preferences->return_receipt_sending != 0;
  for (int32 i = 0; i < list.CountItems(); i++) {
    ParlecSMTPDestListItem* item = list.Item(i);
    if (item->dont_use != 0)
      continue;
    char command[4096];
    if (notify)
      snprintf(command, sizeof command, "RCPT TO:<%s> NOTIFY=SUCCESS ORCPT=rfc822;%s\r\n",
               item->email.Text(), item->email.Text());
    else
      snprintf(command, sizeof command, "RCPT TO:<%s>\r\n", item->email.Text());
    if (!Send(command, "rcpt_to()"))
      return false;
    int32 code;
    String line;
    if (!ReadReply(&code, &line, "rcpt_to()"))
      return false;
    if (code != 250 && code != 251) {
      SetError(8, line.Text());
      return false;
    }
  }
  SetError(0, "");
  return true;
}

bool ParlecSMTP::data()
{
  state = 7;
  // The text's file is opened before DATA: a file that cannot be read
  // would otherwise go out as an empty message and be marked sent.
  int fd = open(fCurrent->real.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0)
      close(fd);
    SetError(9, qv_locale_string(2024, kSendFailed));
    return false;
  }
  const int64 size = info.st_size;
  status_smtp("DATA");
  int32 code;
  String line;
  if (!Send("DATA\r\n", "data() 1") || !ReadReply(&code, &line, "data() 1")) {
    close(fd);
    return false;
  }
  if (code != 354) {
    close(fd);
    SetError(9, line.Text());
    return false;
  }
  // The text goes out as the file holds it, its dots already doubled after
  // each LF, but with every line end made CR LF and a dot after a CR alone
  // doubled too: a server that takes a lone CR for a line end would take
  // CR, ".", CR, LF for the end of the message and the rest for commands.
  // It is read several blocks of 1460 bytes at a time, with a progress
  // step for each block, the steps reaching the status bar at most at the
  // display's pace; the end marker goes with the last of them.
  const int64 kSendBlocks = 44;
  std::unique_ptr<char[]> chunk(new char[kBlock * kSendBlocks]);
  std::string out;
  out.reserve(2 * kBlock * kSendBlocks + 5);
  WireLines lines(false);
  int64 blocks = size / kBlock;
  int32 rest = static_cast<int32>(size % kBlock);
  int64 count = blocks + (rest > 0 ? 1 : 0);
  if (count > 0)
    reset_status_smtp(static_cast<int32>(count));
  ParlecProgressPace pace;
  int32 steps = 0;
  for (int64 i = 0; i < count;) {
    int64 taken = count - i < kSendBlocks ? count - i : kSendBlocks;
    int64 offset = i * kBlock;
    size_t wanted = static_cast<size_t>((i + taken < count || rest == 0) ? taken * kBlock
                                                                          : (taken - 1) * kBlock + rest);
    ssize_t got = pread(fd, chunk.get(), wanted, offset);
    bool sent = got == static_cast<ssize_t>(wanted);
    if (sent) {
      lines.Append(chunk.get(), wanted, &out);
      i += taken;
      steps += static_cast<int32>(taken);
      if (pace.Due()) {
        update_status_smtp(steps);
        steps = 0;
      }
      if (i < count) {
        sent = socket->SendData(out.data(), static_cast<int32>(out.size())) >= 1;
        out.clear();
      }
    }
    if (!sent) {
      SetError(9, qv_locale_string(2024, kSendFailed));
      close(fd);
      return false;
    }
  }
  if (steps > 0)
    update_status_smtp(steps);
  reset_status_smtp(0);
  // The text ends with CR LF before the end marker; the line end is added
  // only when the text lacks it.
  bool body = !out.empty();
  out += lines.Empty() || lines.AtLineStart() ? ".\r\n" : "\r\n.\r\n";
  if (socket->SendData(out.data(), static_cast<int32>(out.size())) < 1) {
    close(fd);
    SetError(body ? 9 : 20, qv_locale_string(2024, kSendFailed));
    return false;
  }
  // Every byte of the text went out: its file is removed now, while the
  // server stores the message, which takes it long for a large one. This
  // descriptor is the file's last (SendMessage closed its own), so closing
  // it frees the file's pages, some milliseconds for a file of megabytes,
  // which would otherwise come after the reply. Whatever the server
  // answers, the message's own file in "out" stays as it was, and a message
  // not taken is written again when it is sent again.
  fCurrent->Remove();
  close(fd);
  // The next message's file is written while the server stores this one.
  if (fNext != nullptr)
    prepare(*fNext);
  if (!ReadReply(&code, &line, "data() 4"))
    return false;
  if (code != 250) {
    SetError(9, line.Text());
    return false;
  }
  {
    ParlecMail mail(current_ref);
    mail.set_status(4);
  }
  SetError(0, "");
  return true;
}

void ParlecSMTP::quit()
{
  status_smtp("QUIT");
  if (!Send("QUIT\r\n", "data() 5"))
    return;
  String line;
  if (socket == nullptr || !socket->RecvString(&line, false)) {
    SetError(20, qv_locale_string(2025, kReceiveFailed));
    return;
  }
  SetError(0, "");
  status_smtp("idle");
  status_account_smtp("");
}
