// The NNTP session.
#include "ParlecNNTP.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Entry.h"
#include "File.h"
#include "OS.h"
#include "ParlecAccounts.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecMailLooper.h"
#include "ParlecNewsGroupList.h"
#include "ParlecTempFiles.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "SocketIPS.h"
#include "WireLines.h"

namespace {

const char kSendFailed[] = "Error while sending data to a socket";
const char kArticleNotWritten[] = "The article could not be written whole for posting; it stays pending";
const char kReceiveFailed[] = "Error while receiving data from a socket";
const char kUnreachable[] = "Unable to reach the NNTP server";
// Posted articles go out in blocks of this size.
const int32 kPostBlock = 1460;
// The GROUP command line, name included, fits this buffer.
const size_t kGroupLine = 1000;

// Whether a value sent inside a command line could end that line early.
bool BreaksLine(const char* value)
{
  return value == nullptr || strpbrk(value, "\r\n") != nullptr;
}

bool BreaksLine(const String& value)
{
  return memchr(value.Text(), 0, value.Length()) != nullptr || BreaksLine(value.Text());
}

// The count that runs from text to the next blank (or the end).
bool Count(const char* text, int32* value)
{
  const char* end = strchr(text, ' ');
  return parlec_news_count(text, end != nullptr ? end : text + strlen(text), value);
}

}  // namespace

ParlecNNTPAnswerList::~ParlecNNTPAnswerList()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete Line(i);
  MakeEmpty();
}

ParlecNNTPXoverResultList::~ParlecNNTPXoverResultList()
{
  for (int32 i = 0; i < CountItems(); i++)
    delete Record(i);
  MakeEmpty();
}

ParlecNNTP::ParlecNNTP(const char* account) : account(account != nullptr ? account : "")
{
  error_text[0] = 0;
}

ParlecNNTP::~ParlecNNTP()
{
  delete socket;
}

bool ParlecNNTP::HasCode(const char* line, const char* code)
{
  if (line == nullptr || code == nullptr)
    return false;
  size_t length = strlen(code);
  if (strncmp(line, code, length) != 0)
    return false;
  char after = line[length];
  if (length < 3)
    return isdigit(static_cast<unsigned char>(after)) != 0;
  return after == 0 || after == ' ' || after == '\t';
}

String ParlecNNTP::Bracketed(const char* id)
{
  String text(id != nullptr ? id : "");
  if (text.Length() > 0 && (text[0] == '<' || text[text.Length() - 1] == '>'))
    return text;
  return String("<") + text + ">";
}

void ParlecNNTP::SetError(int32 code, const char* text)
{
  error_code = code;
  if (text != nullptr) {
    strncpy(error_text, text, sizeof error_text - 1);
    error_text[sizeof error_text - 1] = 0;
  }
}

int32 ParlecNNTP::erreur(char* text)
{
  if (text != nullptr)
    strcpy(text, error_text);
  return error_code;
}

bool ParlecNNTP::Send(const char* command, const char* /*trace*/)
{
  if (socket == nullptr || socket->SendString(command) <= 0) {
    SetError(20, kSendFailed);
    return false;
  }
  return true;
}

bool ParlecNNTP::Receive(String* line)
{
  return socket != nullptr && socket->RecvString(line, false);
}

bool ParlecNNTP::ReceiveLine(String* line, const char* /*trace*/)
{
  if (Receive(line))
    return true;
  if (socket != nullptr && socket->LineTooLong())
    SetError(20, socket->LimitText().c_str());
  else
    SetError(20, qv_locale_string(2025, kReceiveFailed));
  return false;
}

void ParlecNNTP::charge_parametres()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  ParlecNewsAccountData* data = get_news_account(account.Text());
  if (data == nullptr)
    return;
  server = data->NNTP_server;
  port = data->NNTP_port;
  timeout = data->timeout;
}

bool ParlecNNTP::start_connection()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  // A reconnection: the lost socket goes first.
  if (socket != nullptr) {
    socket->Close();
    delete socket;
  }
  socket = new SocketIPS;
  socket->SetReceiveTimeout(timeout);
  // The account keeps the port in 16 signed bits: ports above 32767 come
  // back negative.
  if (socket->Connect(server.Text(), static_cast<uint16>(port)) != 0) {
    SetError(1, kUnreachable);
    return false;
  }
  if (!Receive(&greeting)) {
    SetError(20, kReceiveFailed);
    return false;
  }
  // 201: reading is allowed, posting is not (the server refuses POST then).
  if (!HasCode(greeting.Text(), "200") && !HasCode(greeting.Text(), "201")) {
    SetError(1, kUnreachable);
    return false;
  }
  SetError(0, "");
  analyse_help();
  return authentification();
}

void ParlecNNTP::analyse_help()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!Send("HELP\r\n", "analyse_help() 1"))
    return;
  ParlecNNTPAnswerList lines;
  if (!attente(&lines, "100", false))
    return;
  for (int32 i = 0; i < lines.CountItems(); i++) {
    String* line = lines.Line(i);
    if (line->Length() == 0)
      break;
    if ((*line)[0] == '.')
      continue;
    if (line->Findn("xover", 0, 0) >= 0)
      xover_supported = true;
    if (line->Findn("authinfo", 0, 0) >= 0)
      authinfo = true;
  }
}

bool ParlecNNTP::authentification()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  ParlecNewsAccountData* data = get_news_account(account.Text());
  if (data == nullptr) {
    SetError(3, nullptr);
    return false;
  }
  if (data->NNTP_authentification == 0)
    return true;
  if (!authinfo)
    return false;
  String login = data->NNTP_authentification_login;
  String password = data->NNTP_authentification_password;
  // A line end inside a value would end the command there and send the
  // rest as a command of its own.
  if (BreaksLine(login) || BreaksLine(password)) {
    SetError(3, nullptr);
    return false;
  }
  String line;
  if (!Send((String("AUTHINFO USER ") + login + "\r\n").Text(), "authentification() 1"))
    return false;
  if (Receive(&line) && HasCode(line.Text(), "38")) {
    // The trace names the step only: the password is never printed.
    if (!Send((String("AUTHINFO PASS ") + password + "\r\n").Text(), "authentification() 2"))
      return false;
    if (Receive(&line) && HasCode(line.Text(), "28"))
      return true;
  }
  SetError(3, nullptr);
  return false;
}

bool ParlecNNTP::logout()
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!Send("QUIT\r\n", "logout() 1"))
    return false;
  String line;
  if (!Receive(&line)) {
    SetError(20, kReceiveFailed);
    return false;
  }
  SetError(0, "");
  return true;
}

bool ParlecNNTP::attente(ParlecNNTPAnswerList* lines, const char* code, bool)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  String line;
  if (!Receive(&line) || !HasCode(line.Text(), code))
    return false;
  for (;;) {
    if (!Receive(&line)) {
      SetError(20, kReceiveFailed);
      return false;
    }
    if (line == ".")
      return true;
    lines->AddItem(new String(line));
  }
}

// --- LIST ------------------------------------------------------------------

bool ParlecNNTP::ReadGroups(ParlecNewsGroupList* groups, int32 max, bool* done, const char* trace)
{
  int32 count = 0;
  String line;
  for (;;) {
    if (!ReceiveLine(&line, trace))
      return false;
    if (counting)
      bytes_count += line.Length();
    if (line == ".") {
      if (done != nullptr)
        *done = true;
      return true;
    }
    if (strchr(line.Text(), ' ') != nullptr)
      groups->AddItem(new ParlecNewsGroupListItem(line.Text()));
    count++;
    if (max != -1 && count >= max)
      return true;
  }
}

bool ParlecNNTP::list(ParlecNewsGroupList* groups, int32 max, bool* done)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (done != nullptr)
    *done = false;
  if (!Send("LIST\r\n", "list() 1"))
    return false;
  String line;
  if (!ReceiveLine(&line, "list() 1"))
    return false;
  // Only a 215 reply is followed by the list.
  if (!HasCode(line.Text(), "215"))
    return false;
  if (!ReadGroups(groups, max, done, "list() 2"))
    return false;
  SetError(0, "");
  return true;
}

bool ParlecNNTP::list_continue(ParlecNewsGroupList* groups, int32 max, bool* done)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (done != nullptr)
    *done = false;
  return ReadGroups(groups, max, done, "list_continue() 2");
}

// --- GROUP, STAT, NEXT, LAST ----------------------------------------------------

bool ParlecNNTP::group(const char* name, int32* count, int32* first, int32* last)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (BreaksLine(name) || strlen(name) + 9 > kGroupLine) {
    SetError(3, nullptr);
    return false;
  }
  char command[kGroupLine];
  snprintf(command, sizeof command, "GROUP %s\r\n", name);
  if (!Send(command, "group() 1"))
    return false;
  String line;
  if (!Receive(&line)) {
    SetError(20, kReceiveFailed);
    return false;
  }
  if (!HasCode(line.Text(), "211"))
    return false;
  // "211 count first last name": each number is followed by a blank. A
  // number that is no count refuses the reply there and is not used.
  const char* field = line.Text() + 4;
  int32* out[3] = {count, first, last};
  for (int32* number : out) {
    const char* blank = strchr(field, ' ');
    int32 value = 0;
    if (blank == nullptr)
      return false;
    if (!Count(field, &value)) {
      return false;
    }
    if (number != nullptr)
      *number = value;
    field = blank + 1;
  }
  return true;
}

bool ParlecNNTP::Position(const char* command, const char* trace, int32* number, String* id)
{
  if (!Send(command, trace))
    return false;
  String line;
  if (!Receive(&line) || !HasCode(line.Text(), "223"))
    return false;
  // "223 number <id>", with or without text after the id.
  const char* field = line.Text() + 4;
  const char* blank = strchr(field, ' ');
  int32 value = 0;
  if (blank == nullptr || !Count(field, &value))
    return false;
  if (number != nullptr)
    *number = value;
  field = blank + 1;
  const char* end = strchr(field, ' ');
  size_t length = end != nullptr ? static_cast<size_t>(end - field) : strlen(field);
  if (length == 0)
    return false;
  if (id != nullptr)
    id->Set(field, static_cast<uint32>(length));
  return true;
}

bool ParlecNNTP::last(int32* number, String* id)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return Position("LAST\r\n", "last() 1", number, id);
}

bool ParlecNNTP::next(int32* number, String* id)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  return Position("NEXT\r\n", "next() 1", number, id);
}

bool ParlecNNTP::stat(int32* number, String* id, int32 n)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (id != nullptr)
    *id = "";
  char command[64];
  if (n == -1)
    strcpy(command, "STAT\r\n");
  else
    snprintf(command, sizeof command, "STAT %ld\r\n", static_cast<long>(n));
  return Position(command, "stat() 1", number, id);
}

// --- ARTICLE, BODY -----------------------------------------------------------------

void ParlecNNTP::DiskFull()
{
  (new QVAlert(qv_locale_string(2022, "Your disk is full!!!"), qv_locale_string(1, "OK"), nullptr, nullptr, nullptr,
               nullptr))
      ->Go();
  error_code = 18;
}

bool ParlecNNTP::Store(const LineSink& sink, ParlecGroupeNNTPStatus* status, int32 size)
{
  if (status != nullptr)
    g_reset_status_nntp(status, size);
  bool in_header = true;
  int64 offset = 0;
  int64 reported = 0;
  // A line longer than the socket's bound comes in pieces, each written as
  // it comes; only a line's first piece can end the article or be stuffed.
  bool line_start = true;
  for (;;) {
    bool ended = true;
    const std::string* raw = socket != nullptr ? socket->RecvLine_raw(&ended) : nullptr;
    if (raw == nullptr) {
      SetError(20, kReceiveFailed);
      return false;
    }
    const char* text = raw->data();
    int32 length = static_cast<int32>(raw->size());
    bool first_piece = line_start;
    line_start = ended;
    if (first_piece && length == 3 && memcmp(text, ".\r\n", 3) == 0)
      return true;
    // A header line too long for one piece is stored, not parsed.
    bool header_line = in_header && first_piece && ended;
    if (first_piece && length == 2 && memcmp(text, "\r\n", 2) == 0)
      in_header = false;
    // Dot-unstuffing: ".." becomes ".", ".x" becomes "x".
    if (first_piece && length > 0 && text[0] == '.') {
      text++;
      length--;
    }
    if (!sink(text, length, offset, header_line)) {
      DiskFull();
      return false;
    }
    offset += length;
    // The bar moves by each whole kilobyte received, also when one long
    // line crosses several at once.
    if (status != nullptr && offset / 1024 > reported) {
      g_update_status_nntp(status, static_cast<int32>((offset / 1024 - reported) * 1024));
      reported = offset / 1024;
    }
  }
}

bool ParlecNNTP::receive_buffer(ParlecMail* mail, ParlecGroupeNNTPStatus* status, int32 size)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  std::string line;
  auto sink = [&](const char* text, int32 length, int64 offset, bool in_header) {
    line.assign(text, static_cast<size_t>(length));
    if (in_header && !(length == 2 && text[0] == '\r'))
      mail->parse_header(line.c_str(), true);
    // set_content answers true when the write failed.
    return !mail->set_content(line.c_str(), length, static_cast<int32>(offset));
  };
  if (!Store(sink, status, size))
    return false;
  mail->set_content_loaded(1);
  return true;
}

bool ParlecNNTP::Retrieve(const char* command, const char* trace, ParlecMail* mail, ParlecGroupeNNTPStatus* status,
                          int32 size)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!Send(command, trace))
    return false;
  String line;
  if (!Receive(&line) || !HasCode(line.Text(), "22"))
    return false;
  return receive_buffer(mail, status, size);
}

static String NumberCommand(const char* verb, int32 number)
{
  String command(verb);
  if (number != -1) {
    command += " ";
    command += number;
  }
  command += "\r\n";
  return command;
}

static String IdCommand(const char* verb, const char* id)
{
  return String(verb) + " " + ParlecNNTP::Bracketed(id) + "\r\n";
}

bool ParlecNNTP::article(ParlecMail* mail, int32 number)
{
  return Retrieve(NumberCommand("ARTICLE", number).Text(), "article() 1", mail, nullptr, -1);
}

bool ParlecNNTP::article(ParlecMail* mail, const char* id)
{
  if (BreaksLine(id))
    return false;
  return Retrieve(IdCommand("ARTICLE", id).Text(), "article() 1", mail, nullptr, -1);
}

bool ParlecNNTP::article_progress(ParlecMail* mail, ParlecGroupeNNTPStatus* status, int32 size, int32 number)
{
  return Retrieve(NumberCommand("ARTICLE", number).Text(), "article_progress() 1", mail, status, size);
}

bool ParlecNNTP::article_progress(ParlecMail* mail, ParlecGroupeNNTPStatus* status, int32 size, const char* id)
{
  if (BreaksLine(id))
    return false;
  return Retrieve(IdCommand("ARTICLE", id).Text(), "article_progress() 1", mail, status, size);
}

bool ParlecNNTP::body(ParlecMail* mail, int32 number)
{
  return Retrieve(NumberCommand("BODY", number).Text(), "body() 1", mail, nullptr, -1);
}

bool ParlecNNTP::body(ParlecMail* mail, const char* id)
{
  if (BreaksLine(id))
    return false;
  return Retrieve(IdCommand("BODY", id).Text(), "body() 1", mail, nullptr, -1);
}

bool ParlecNNTP::article(BFile* file, const char* id)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (BreaksLine(id) || !Send(IdCommand("ARTICLE", id).Text(), "article() 1"))
    return false;
  String line;
  if (!Receive(&line) || !HasCode(line.Text(), "22"))
    return false;
  file->SetSize(0);
  auto sink = [&](const char* text, int32 length, int64 offset, bool) {
    return file->WriteAt(offset, text, static_cast<size_t>(length)) == length;
  };
  return Store(sink, nullptr, -1);
}

// --- HEAD, HELP --------------------------------------------------------------------

bool ParlecNNTP::Head(const char* command, String* header)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  *header = "";
  if (!Send(command, "head() 1"))
    return false;
  ParlecNNTPAnswerList lines;
  if (!attente(&lines, "22", false))
    return false;
  for (int32 i = 0; i < lines.CountItems(); i++) {
    String* line = lines.Line(i);
    if (line->Length() == 0)
      break;
    // A line the server began with a dot came with that dot doubled.
    const char* text = line->Text();
    *header += text[0] == '.' ? text + 1 : text;
    *header += "\r\n";
  }
  return true;
}

bool ParlecNNTP::head(String* header, const char* id)
{
  if (BreaksLine(id)) {
    *header = "";
    return false;
  }
  return Head(IdCommand("HEAD", id).Text(), header);
}

bool ParlecNNTP::head(String* header, int32 number)
{
  return Head(NumberCommand("HEAD", number).Text(), header);
}

bool ParlecNNTP::help(String* text, bool with_greeting)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!Send("HELP\r\n", "help() 1"))
    return false;
  ParlecNNTPAnswerList lines;
  if (attente(&lines, "100", false)) {
    for (int32 i = 0; i < lines.CountItems(); i++) {
      String* line = lines.Line(i);
      if (line->Length() == 0)
        break;
      if ((*line)[0] == '.')
        continue;
      *text += *line;
      *text += "\n";
    }
  }
  if (with_greeting)
    *text = greeting + "\n" + *text;
  return true;
}

// --- POST -------------------------------------------------------------------------

bool ParlecNNTP::post(BList* refs)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  std::string folder;
  for (int32 i = 0; refs != nullptr && i < refs->CountItems(); i++) {
    auto* ref = static_cast<entry_ref*>(refs->ItemAt(i));
    if (ref == nullptr)
      continue;
    // A new file of the user's private folder: nothing else can be made to
    // stand in its place.
    std::string path;
    if (!parlec_private_temp_folder(&folder) || !parlec_create_exclusive(folder, "Parlec_news.tmp", &path)) {
      SetError(9, kArticleNotWritten);
      return false;
    }
    bool posted = false;
    {
      BFile file(path.c_str(), B_READ_WRITE);
      ParlecMail mail(ref);
      // The writer's wire copy has its dots stuffed already. A text that
      // did not all reach the file (a full disk) is not posted: the server
      // would take the short text for the article.
      if (file.InitCheck() == B_OK && mail.erreur() == B_OK && mail.creer_MIME(&file, true))
        posted = post(&file, false);
      else if (mail.unread_enclosure().Length() > 0)
        SetError(9, mail.unread_enclosure_text("the article stays pending").c_str());
      else
        SetError(9, kArticleNotWritten);
    }
    BEntry(path.c_str()).Remove();
    if (!posted)
      return false;
    parlec_news_article_posted(ref);
  }
  return true;
}

void parlec_news_article_posted(const entry_ref* ref)
{
  {
    ParlecMail mail(ref);
    if (mail.erreur() != B_OK)
      return;
    mail.set_status(4);
  }
  if (looper_filtres == nullptr)
    return;
  BMessage outgoing(kParlecMailReceived);
  outgoing.AddRef("ref", ref);
  outgoing.AddInt32("affiche", 1);
  outgoing.AddInt32("manual", 0);
  outgoing.AddBool("outgoing_mail", true);
  looper_filtres->PostMessage(&outgoing);
}

bool ParlecNNTP::post(BFile* file, bool stuff_dots)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!Send("POST\r\n", "post()"))
    return false;
  String line;
  if (!Receive(&line) || HasCode(line.Text(), "440"))
    return false;
  if (!HasCode(line.Text(), "340"))
    return false;

  // The article's lines go out with CR LF ends, a leading "." doubled, and
  // exactly one line end before the terminating line.
  std::string out;
  out.reserve(2 * kPostBlock);
  WireLines lines(stuff_dots);
  auto flush = [&](bool all, const char* /*trace*/) {
    size_t sent = 0;
    while (out.size() - sent >= static_cast<size_t>(kPostBlock) || (all && sent < out.size())) {
      int32 piece = static_cast<int32>(std::min(out.size() - sent, static_cast<size_t>(kPostBlock)));
      if (socket == nullptr || socket->SendData(out.data() + sent, piece) != piece) {
        SetError(4, qv_locale_string(2024, kSendFailed));
        return false;
      }
      sent += static_cast<size_t>(piece);
    }
    out.erase(0, sent);
    return true;
  };
  char buffer[16 * 1024];
  off_t position = 0;
  for (;;) {
    ssize_t count = file->ReadAt(position, buffer, sizeof buffer);
    if (count <= 0)
      break;
    position += count;
    lines.Append(buffer, static_cast<size_t>(count), &out);
    if (!flush(false, "post() 2"))
      return false;
  }
  if (!flush(true, "post() 3"))
    return false;
  const char* terminator = lines.AtLineStart() ? ".\r\n" : "\r\n.\r\n";
  if (socket == nullptr || socket->SendString(terminator) <= 0) {
    SetError(20, qv_locale_string(2024, kSendFailed));
    return false;
  }
  if (!ReceiveLine(&line, "post() 5"))
    return false;
  if (!HasCode(line.Text(), "240"))
    return false;
  SetError(0, "");
  return true;
}

// --- XOVER ------------------------------------------------------------------------

bool ParlecNNTP::xover(int32 number, ParlecMailHeader* header)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!xover_supported)
    return false;
  char command[64];
  snprintf(command, sizeof command, "XOVER %ld\r\n", static_cast<long>(number));
  if (!Send(command, "xover() 1"))
    return false;
  String line;
  if (!ReceiveLine(&line, "xover() 1"))
    return false;
  if (!HasCode(line.Text(), "224"))
    return false;
  if (!ReceiveLine(&line, "xover() 2"))
    return false;
  // An empty range answers the terminating line at once.
  if (line == ".")
    return false;
  // A line whose numbers are no counts is bad input: not used.
  bool accepted = header->ProcessNNTPXoverHeader(line.Text());
  // The answer is read to its terminating line, past any line more than
  // the one asked for: what is left of it would be taken for the answer
  // to the next command.
  do {
    if (!ReceiveLine(&line, "xover() 3"))
      return false;
  } while (line != ".");
  return accepted;
}

bool ParlecNNTP::ReadOverviews(ParlecNNTPXoverResultList* records, int32 max, bool* done, const char* /*trace*/)
{
  int32 count = 0;
  for (;;) {
    const std::string* line = socket != nullptr ? socket->RecvLine_raw() : nullptr;
    if (line == nullptr) {
      SetError(20, qv_locale_string(2025, kReceiveFailed));
      return false;
    }
    if (line->size() == 3 && (*line)[0] == '.') {
      if (done != nullptr)
        *done = true;
      return true;
    }
    // The raw line ends with CR LF, which is no part of the last field.
    std::string text(line->data(), line->size() - 2);
    auto* record = new ParlecMailHeader;
    if (!record->ProcessNNTPXoverHeader(text.c_str())) {
      // An article number or count that is no count (one past 2^31, a
      // negative one) is bad input: the line is left out.
      delete record;
      continue;
    }
    records->AddItem(record);
    count++;
    if (max != -1 && count >= max)
      return true;
  }
}

bool ParlecNNTP::xover(int32 first, int32 last, ParlecNNTPXoverResultList* records, int32 max, bool* done)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (!xover_supported)
    return false;
  if (done != nullptr)
    *done = false;
  char command[64];
  snprintf(command, sizeof command, "XOVER %ld-%ld\r\n", static_cast<long>(first), static_cast<long>(last));
  if (!Send(command, "xover() 1"))
    return false;
  String line;
  if (!ReceiveLine(&line, "xover() 1"))
    return false;
  // No overview for the range (420 and the like): nothing follows the
  // status line, so nothing is left to read.
  if (!HasCode(line.Text(), "224")) {
    if (done != nullptr)
      *done = true;
    return true;
  }
  return ReadOverviews(records, max, done, "xover() 2");
}

bool ParlecNNTP::xover_continue(ParlecNNTPXoverResultList* records, int32 max, bool* done)
{
  std::lock_guard<std::recursive_mutex> hold(fLock);
  if (done != nullptr)
    *done = false;
  return ReadOverviews(records, max, done, "xover_continue() 2");
}

// --- Stopwatch ------------------------------------------------------------------------

void ParlecNNTP::start_timer()
{
  bytes_count = 0;
  start_time = system_time();
  counting = true;
}

void ParlecNNTP::stop_timer()
{
  counting = false;
}
