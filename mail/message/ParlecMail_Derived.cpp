// Messages the mail client writes by itself from another message: the
// automatic reply, forward and redirect of the filters, the byte copy of a
// redirected message, and the return receipt. Each fills a new message of
// the folder "out", writes it and files its summary record there.
#include <strings.h>
#include <time.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Entry.h"
#include "File.h"
#include "List.h"
#include "NodeInfo.h"
#include "ParlecAccounts.h"
#include "ParlecDataCache.h"
#include "ParlecDate.h"
#include "ParlecFile.h"
#include "ParlecGlobals.h"
#include "ParlecMailCodes.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"
#include "ParlecSignatures.h"
#include "ParlecTempFiles.h"
#include "Path.h"
#include "Preferences.h"

// Builds each automatic message by filling the fields of a new one from a source message, writing
// the file and then filing a summary record. The auto_ methods pack their arguments into this
// struct and hand it to Derive, which does the common work; return_receipt composes its own text
// but ends with the same steps. Fields and body must be set before creer_MIME writes them, and
// parse runs before the record is filed. Derive also uses redirect, on a second message, to copy a
// source byte for byte. Once fError is set, these methods return without writing.
struct ParlecMail::Derivation {
  enum Kind { kReply, kForward, kRedirect };
  Kind kind = kReply;
  // Read for replies only, where the value 1 asks for an answer to all recipients.
  int8 mode = 0;
  int8 include = 0;
  int8 quote = 0;
  int8 include_enclosures = 0;
  String to, cc, bcc;
  int8 use_stationery = 0;
  // Borrowed from the caller, so the string must stay alive until Derive returns.
  const char* stationery = nullptr;
};

namespace {

// "%8lx%8lx" of the clock's microseconds: the time stamp that keeps copies
// and forwarded attachments apart.
std::string TimeStamp()
{
  uint64 now = (uint64)parlec_clock_usecs();
  char text[40];
  // Each half is padded with blanks to eight characters, so the stamp is always 16 long and can
  // contain spaces: high half 0x5f3a1 and low half 0x10 give "   5f3a1      10".
  snprintf(text, sizeof(text), "%8lx%8lx", (unsigned long)(now >> 32),
           (unsigned long)(now & 0xFFFFFFFFu));
  return text;
}

bool StartsNoCase(const String& text, const char* prefix)
{
  return strncasecmp(text.Text(), prefix, strlen(prefix)) == 0;
}

// The unfolded value of each header field of that name, joined by "\n".
std::string HeaderValues(const String& header, const char* name)
{
  // Works on a copy of the header, one line at a time; lines are found by '\n', and any '\r' is
  // dropped from the values later.
  std::string text(header.Text(), header.Length());
  std::string values;
  size_t length = strlen(name);
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos)
      end = text.size();
    // The length test comes first so that the ':' is looked up inside this line. The ':' must
    // follow the name directly, so asking for "List" does not match "List-Id:".
    if (end - line > length && strncasecmp(text.c_str() + line, name, length) == 0 &&
        text[line + length] == ':') {
      std::string value = text.substr(line + length + 1, end - line - length - 1);
      // Continuation lines.
      while (end + 1 < text.size() && (text[end + 1] == ' ' || text[end + 1] == '\t')) {
        size_t next = text.find('\n', end + 1);
        if (next == std::string::npos)
          next = text.size();
        // The blank that starts a continuation line is kept and only the line break goes: "a",
        // then " b" on the next line, gives "a b".
        value += text.substr(end + 1, next - end - 1);
        end = next;
      }
      std::string trimmed;
      for (char c : value)
        if (c != '\r')
          trimmed += c;
      size_t first = trimmed.find_first_not_of(" \t");
      size_t last = trimmed.find_last_not_of(" \t");
      values += first == std::string::npos ? std::string() : trimmed.substr(first, last - first + 1);
      // Added even after an empty value, so a field that is present but blank still gives a
      // non-empty result; HasField depends on this.
      values += '\n';
    }
    // `end` has moved past the continuation lines by now, so none of them is taken for a field of
    // its own.
    line = end + 1;
  }
  return values;
}

bool HasField(const String& header, const char* name)
{
  return !HeaderValues(header, name).empty();
}

// Whether an automatic reply to this message must not be sent: it is itself
// automatic, comes from a list or a bulk sender, or has no sender to answer.
bool RefusesAutoReply(const String& header, const String& sender)
{
  std::string submitted = HeaderValues(header, "Auto-Submitted");
  size_t line = 0;
  while (line < submitted.size()) {
    size_t end = submitted.find('\n', line);
    std::string value = submitted.substr(line, end - line);
    // Only the first word counts: "no; x" is read as "no" and lets the reply go on, while
    // "auto-replied" or an empty value refuses it. Without a stop character the whole value is
    // compared.
    size_t stop = value.find_first_of(" \t;(");
    if (strcasecmp(value.substr(0, stop).c_str(), "no") != 0)
      return true;
    line = end + 1;
  }
  std::string precedence = HeaderValues(header, "Precedence");
  // Searched anywhere in the joined values and in either letter case, so one match among several
  // Precedence fields is enough.
  for (const char* word : {"bulk", "list", "junk"})
    if (strcasestr(precedence.c_str(), word) != nullptr)
      return true;
  if (HasField(header, "List-Id"))
    return true;
  if (sender.Length() == 0)
    return true;
  std::string local(sender.Text());
  // Keeps what stands before the '@', or the whole text when there is none, so that a system
  // mailbox is recognised on any host.
  local = local.substr(0, local.find('@'));
  return strcasecmp(local.c_str(), "mailer-daemon") == 0 ||
         strcasecmp(local.c_str(), "mailer_daemon") == 0 ||
         strcasecmp(local.c_str(), "postmaster") == 0;
}

// The account's address for a message it sends: its reply address, else its
// e-mail address.
String AccountSender(const String& account)
{
  // Stays empty when the account gives neither address; the callers then set no sender.
  String address;
  get_reply_to(account.Text(), &address);
  if (address.Length() == 0)
    get_email(account.Text(), &address);
  return address;
}

// The date of a message formatted by the "date_format" preference.
String FormatDate(uint32 date, bool shift, int32 offset)
{
  time_t t = (time_t)date;
  // Sets the C library's zone data from the environment; localtime_r is not required to do this
  // itself.
  tzset();
  if (shift) {
    t += (time_t)offset - timezone;
    if (!timezone_hiver())
      t += 3600;
  }
  struct tm fields;
  if (localtime_r(&t, &fields) == nullptr)
    return String();
  int32 index = preferences != nullptr ? preferences->date_format : 0;
  // The index comes from the preferences, so a value outside 0 to 9 falls back to the first format
  // instead of reading past the table.
  if (index < 0 || index > 9)
    index = 0;
  char text[255];
  // strftime answers 0 when the result does not fit in the buffer, whose content is then
  // undefined; the date becomes empty.
  if (strftime(text, sizeof(text), formats_date[index], &fields) == 0)
    return String();
  String result(text);
  if (preferences != nullptr && preferences->time_zone == 1) {
    char zone[8];
    timezone_string(zone, offset);
    result += zone;
  }
  return result;
}

// Replaces the stationery codes %S, %D, %T, %E and %N of the body.
void ReplaceCodes(String* body, ParlecMail* source)
{
  uint32 start = 0;
  for (;;) {
    // A '%' in last place has no letter after it and ends the scan. With the name Ann, "Hi %n,
    // 100%" becomes "Hi Ann, 100%": the scan resumes at 6, after the name, and stops at the final
    // '%'.
    int32 at = body->Find('%', start);
    if (at < 0 || (uint32)at + 1 >= body->Length())
      break;
    char letter = (char)tolower((unsigned char)body->ByteAt((uint32)at + 1));
    String value;
    bool known = true;
    switch (letter) {
      case 's':
        source->get_subject(&value);
        break;
      case 'd':
        value = parlec_message_date(source);
        break;
      case 't': {
        String to;
        // Only the address part of the To field is kept; the name is split off and dropped.
        if (source->get_to(&to, true)) {
          String name;
          to.coupure_addresse(&name, &value, false);
        }
        break;
      }
      case 'e':
      case 'n': {
        String from, name, email;
        if (source->get_from(&from, false)) {
          from.coupure_addresse(&name, &email, false);
          value = letter == 'e' ? email : name;
        }
        break;
      }
      default:
        known = false;
        break;
    }
    if (!known) {
      // Skips both characters, not just the '%': in "%%s" the pair "%%" is passed over and the "s"
      // stays plain text.
      start = (uint32)at + 2;
      continue;
    }
    body->Replace("", (uint32)at, 2);
    value.nettoyage('%', false);
    body->Insert(value.Text(), (uint32)at);
    // The length is taken after the value was cleaned, so it matches what was inserted and the
    // scan resumes just behind it; inserted text is never searched for codes.
    start = (uint32)at + value.Length();
  }
}

// Appends the entries of a recipient list to text, "," between them; answers
// how many were listed.
int32 AppendEntries(BList* list, String* text)
{
  // Takes over the entries: each String is deleted once copied, and the list is emptied so that no
  // dead pointer stays in it. The caller can fill the same list again.
  int32 count = list->CountItems();
  for (int32 i = 0; i < count; i++) {
    String* entry = static_cast<String*>(list->ItemAt(i));
    // Tests the text and not the index, so a comma also parts the first entry from recipients that
    // were there before the call.
    if (text->Length() > 0)
      *text += ",";
    *text += *entry;
    delete entry;
  }
  list->MakeEmpty();
  return count;
}

// Files the message's summary record in the folder "out"; a recipient count
// of -1 keeps the count of the message's own recipients.
void FileInOutbox(ParlecMail* mail, int32 recipients)
{
  // Without the folder tree or its "out" folder nothing is filed, but the message file itself is
  // already written.
  if (liste_hierarchique == nullptr)
    return;
  FolderData* out = static_cast<FolderData*>(liste_hierarchique->recherche_item_full("out"));
  if (out == nullptr) {
    return;
  }
  ParlecDataCache* record = new ParlecDataCache;
  mail->remplit_cache(record);
  if (recipients >= 0)
    record->comptage_dest = recipients;
  // A successful ajouter hands the record to the folder, which is marked as changed; a refused
  // record still belongs to this function and is deleted.
  if (out->ajouter(record))
    out->modifie = true;
  else
    delete record;
}

}  // namespace

String parlec_message_date(ParlecMail* mail)
{
  uint32 date;
  int32 offset = 0;
  if (mail == nullptr || !mail->get_when(&date))
    return String();
  mail->get_timezoneoffset(&offset);
  // A date is either shifted (time_zone 0) or followed by its zone text (time_zone 1), never both;
  // without preferences it gets neither.
  return FormatDate(date, preferences != nullptr && preferences->time_zone == 0, offset);
}

void parlec_replace_codes(String* text, ParlecMail* source)
{
  if (text != nullptr && source != nullptr)
    ReplaceCodes(text, source);
}

// Fills, writes and files this message according to `how`. The order matters: the account chosen
// in step 3 decides the sender, the own address left out of a reply to all, and the signature, and
// everything is set before the file is written in the last steps.
void ParlecMail::Derive(ParlecMail* source, Derivation* how)
{
  // 1. Stationery.
  std::unique_ptr<ParlecMail> stationery;
  if (how->use_stationery != 0 && how->stationery != nullptr) {
    StationeryData* data = get_stationery(recherche_stationery(how->stationery));
    if (data != nullptr) {
      // Opened as a message of its own and dropped if that fails, so the later tests for null are
      // enough to know that the stationery can be read. It is released on every return.
      stationery = std::make_unique<ParlecMail>(data->reference);
      if (stationery->erreur() != B_OK)
        stationery.reset();
    }
  }

  // 2. Subject.
  String source_subject;
  source->get_subject(&source_subject);
  // A prefix already there, in either letter case, is not doubled. A reply to "Lunch" gets "Re:
  // Lunch"; with a stationery subject "Away" it becomes "Away (was Re: Lunch)".
  String subject;
  if (how->kind == Derivation::kReply)
    subject = StartsNoCase(source_subject, "Re:") ? source_subject : String("Re: ") + source_subject;
  else if (how->kind == Derivation::kForward)
    subject = StartsNoCase(source_subject, "Fwd:") ? source_subject : String("Fwd: ") + source_subject;
  else
    subject = source_subject;
  String stationery_subject;
  if (stationery != nullptr && stationery->get_subject(&stationery_subject) &&
      stationery_subject.Length() > 0)
    subject = subject.Length() > 0 ? stationery_subject + " (was " + subject + ")" : stationery_subject;
  set_subject(subject.Text());

  // 3. Priority, account, label; the account's address as the sender.
  if (preferences != nullptr && preferences->keep_priority != 0) {
    int8 priority = 2;
    source->get_priority(&priority);
    set_priority(priority);
  }
  // A reply on stationery takes the stationery's account; every other message keeps the account of
  // its source.
  String account;
  if (how->kind == Derivation::kReply && stationery != nullptr)
    stationery->get_account(&account);
  else
    source->get_account(&account);
  if (account.Length() > 0)
    set_account(account.Text());
  int8 label;
  if (source->get_label(&label))
    set_label(label);
  String sender = AccountSender(account);
  if (sender.Length() > 0)
    set_from(sender.Text());

  // 4 to 6. Recipients.
  String to = how->to, cc = how->cc, bcc = how->bcc;
  if (how->kind == Derivation::kReply) {
    // The answer goes to the source's reply address, or to its sender when that is missing or
    // empty.
    String address;
    if (!source->get_reply_to(&address, true) || address.Length() == 0)
      source->get_from(&address, true);
    if (how->mode == 1 && (source->compte_to() > 1 || source->compte_cc() >= 1)) {
      String own;
      // The "::" is needed: inside the class a plain get_reply_to finds the member that reads a
      // message, not the function that looks up an account.
      if (::get_reply_to(account.Text(), &own) && own.Length() == 0)
        ::get_email(account.Text(), &own);
      // Field 1 copies the source's To list into `to`, field 2 its Cc list into `cc`, so the
      // recipients keep their roles.
      for (int32 field : {1, 2}) {
        BList list;
        field == 1 ? source->get_to(&list, true, false) : source->get_cc(&list, true, false);
        String& text = field == 1 ? to : cc;
        for (int32 i = 0; i < list.CountItems(); i++) {
          String* entry = static_cast<String*>(list.ItemAt(i));
          // Leaves out the address being answered, which is added once below, and the account's
          // own, so that the user does not write to himself. With To holding a, me and b, and a
          // message from s, `to` ends as "a,b,s".
          if (*entry != address && (own.Length() == 0 || *entry != own)) {
            if (text.Length() > 0)
              text += ",";
            text += *entry;
          }
          delete entry;
        }
      }
    }
    if (address.Length() > 0) {
      if (to.Length() > 0)
        to += ",";
      to += address;
    }
  }

  // 7, 8. The stationery's recipients; stored in lower case.
  if (stationery != nullptr) {
    BList list;
    stationery->get_to(&list, true, false);
    AppendEntries(&list, &to);
    stationery->get_cc(&list, true, false);
    AppendEntries(&list, &cc);
    stationery->get_bcc(&list, true, false);
    AppendEntries(&list, &bcc);
  }
  // Done after all the lists are joined, so that addresses from the caller, the source and the
  // stationery are treated alike.
  to.ToLower();
  cc.ToLower();
  bcc.ToLower();
  if (to.Length() > 0)
    set_to(to.Text(), false, false);
  if (cc.Length() > 0)
    set_cc(cc.Text(), false, false);
  if (bcc.Length() > 0)
    set_bcc(bcc.Text(), false);

  // 9, 10. Date, signature, status, the stationery's enclosures.
  set_when(parlec_clock_seconds());
  String signature;
  ::get_signature(account.Text(), &signature);
  set_signature(signature.Text());
  set_status(3);
  if (stationery != nullptr) {
    String list;
    // The list and its count are separate cache fields and have to be set together.
    if (stationery->get_enclosures(&list)) {
      set_enclosures(list.Text(), false);
      set_nb_enclosures(stationery->compte_enclosures());
    }
  }

  // The source's attachments, or the copy of the whole source message.
  if (how->kind == Derivation::kForward && how->include_enclosures != 0 &&
      dossier_enclosures.InitCheck() == B_OK) {
    entry_ref folder;
    BEntry(dossier_enclosures.VirtualPath().c_str()).GetRef(&folder);
    int32 count = source->compte_mail_enclosures();
    int32 listed = 0;
    for (int32 i = 0; i < count; i++) {
      String name, type;
      int64 size;
      if (!source->get_mail_enclosures(&name, &type, &size, i))
        continue;
      // The stamp keeps attachments of the same name, from this message or another, from meeting
      // in the shared folder.
      std::string stamped = std::string(name.Text()) + TimeStamp();
      String path;
      if (source->extract_mail_enclosures(&folder, stamped.c_str(), &path, i)) {
        // Counts only the files really extracted: of three attachments whose second fails, two are
        // listed and the count is 2. The flag is false for the first path and true for those that
        // follow.
        set_forward_enclosures(escape_enclosure_path(path.Text()).Text(), listed > 0);
        listed++;
      }
    }
    set_nb_forward_enclosures(listed);
  }
  if (how->kind == Derivation::kRedirect && dossier_redirect.InitCheck() == B_OK) {
    entry_ref source_ref = source->GetRef();
    ParlecMail copy(dossier_redirect, "redirect");
    if (copy.erreur() == B_OK) {
      copy.redirect(&source_ref);
      BPath path;
      // Asked after redirect, which renames the copy; a path taken earlier would name a file that
      // is no longer there.
      if (copy.GetPath(&path) == B_OK) {
        set_redirect_enclosures(path.Path(), false);
        set_nb_redirect_enclosures(1);
      }
    }
  }

  // 11. The source text.
  String body;
  // All bits set stands for "no charset known" and is tested for in step 13.
  uint32 charset = 0xFFFFFFFFu;
  if (how->kind != Derivation::kRedirect) {
    String text;
    // Read even when the text is not to be included, because a reply takes its charset from it. If
    // it cannot be read, a reply or forward stops here, neither written nor filed. A redirect
    // skips this, as its source travels as the file made above.
    if (!source->get_content_bloc(0, &text, &charset, false))
      return;
    if (how->include != 0) {
      body = "\n\n";
      body += text;
      body += "\n";
      if (how->quote != 0) {
        int32 width = preferences != nullptr ? preferences->line_length : 72;
        bool empty_lines = preferences != nullptr && preferences->quote_empty_lines != 0;
        // Quoting comes before the stationery is added, so only the source's text gets the '>'
        // marks.
        body.cree_reply(width, '>', true, empty_lines, (int32)charset);
      }
    }
  }

  // 12. The stationery's text, with its codes.
  if (stationery != nullptr) {
    String text;
    // Kept apart from `charset`, which must still hold the source's value for step 13.
    uint32 stationery_charset = 0xFFFFFFFFu;
    if (stationery->get_content_bloc(0, &text, &stationery_charset, false)) {
      body = String("\n") + text + body + "\n\n";
      ReplaceCodes(&body, source);
    }
  }

  // 13. Charset.
  if (how->kind != Derivation::kReply || charset == 0xFFFFFFFFu)
    charset = preferences != nullptr ? (uint32)preferences->text_charset : 'iso1';
  // A reply keeps the charset of the source's text. Forwards, redirects and replies with no known
  // charset use the preference, or 'iso1' without preferences. The text part below is given the
  // same value.
  set_encoding(charset);

  // 14 to 16. Writing and filing.
  fParts.MakeEmpty(true);
  // fParts was emptied just before, so the body is the only part in it when creer_MIME builds the
  // message.
  add_content_bloc(body.Text(), body.Length(), kParlecTextBloc, "text/plain", (int32)charset);
  creer_MIME(fFile, false);
  fParts.MakeEmpty(true);
  // Reads the finished message back before it is filed, so that the summary record is filled from
  // a parsed message.
  parse();
  FileInOutbox(this, -1);
}

void ParlecMail::auto_reply(ParlecMail* source, int8 mode, int8 use_stationery,
                            const char* stationery, int8 include, int8 quote)
{
  if (source == nullptr || fError != B_OK)
    return;
  // No automatic answer to automatic or list mail, nor to nobody: the new
  // file, still empty, goes.
  String header, sender;
  source->get_header(&header);
  // The same choice of address as in Derive, so the address tested here is the one that would be
  // answered.
  if (!source->get_reply_to(&sender, true) || sender.Length() == 0)
    source->get_from(&sender, true);
  if (RefusesAutoReply(header, sender)) {
    // The file is closed before its entry is removed. The error set afterwards makes save_cache
    // and the other methods here return early, and clearing fModified leaves no cache waiting to
    // be saved for a file that is gone.
    BEntry entry(fRef);
    fFile->Unset();
    entry.Remove();
    fError = B_ENTRY_NOT_FOUND;
    fModified = false;
    return;
  }
  // Has to come before Derive, which writes the message. The mark is one that RefusesAutoReply
  // refuses, so two programs applying that test do not answer each other without end.
  set_optional_headers("Auto-Submitted: auto-replied");
  Derivation how;
  how.kind = Derivation::kReply;
  how.mode = mode;
  how.use_stationery = use_stationery;
  how.stationery = stationery;
  how.include = include;
  how.quote = quote;
  // No recipients are passed: for a reply Derive takes them from the source and the stationery.
  Derive(source, &how);
}

void ParlecMail::auto_forward(ParlecMail* source, const char* to, const char* cc, const char* bcc,
                              int8 use_stationery, const char* stationery,
                              int8 include_enclosures, int8 quote)
{
  if (source == nullptr || fError != B_OK)
    return;
  Derivation how;
  how.kind = Derivation::kForward;
  how.to = to != nullptr ? to : "";
  how.cc = cc != nullptr ? cc : "";
  how.bcc = bcc != nullptr ? bcc : "";
  how.use_stationery = use_stationery;
  how.stationery = stationery;
  // A forward always carries the source's text; `quote` only decides whether it is marked as
  // quoted.
  how.include = 1;
  how.quote = quote;
  how.include_enclosures = include_enclosures;
  Derive(source, &how);
}

void ParlecMail::auto_redirect(ParlecMail* source, const char* to, const char* cc,
                               const char* bcc, int8 use_stationery, const char* stationery)
{
  if (source == nullptr || fError != B_OK)
    return;
  Derivation how;
  how.kind = Derivation::kRedirect;
  how.to = to != nullptr ? to : "";
  how.cc = cc != nullptr ? cc : "";
  how.bcc = bcc != nullptr ? bcc : "";
  how.use_stationery = use_stationery;
  how.stationery = stationery;
  // `include` and `quote` keep their zeros, since Derive does not read the source's text for a
  // redirect.
  Derive(source, &how);
}

void ParlecMail::redirect(entry_ref* source_file)
{
  if (source_file == nullptr || fError != B_OK)
    return;
  std::string bytes;
  {
    // The inner block closes the source before this file is written. A source that cannot be
    // opened or read leaves `bytes` empty, and a short read cuts it to what was received.
    ParlecMail source(source_file);
    int64 size = source.erreur() == B_OK ? source.get_size() : 0;
    bytes.resize((size_t)(size > 0 ? size : 0));
    ssize_t read = size > 0 ? source.get_bfile()->ReadAt(0, &bytes[0], bytes.size()) : 0;
    bytes.resize(read > 0 ? (size_t)read : 0);
  }
  // Cut to nothing first, so that no end of a longer earlier content remains behind the copy.
  fFile->SetSize(0);
  fFile->WriteAt(0, bytes.data(), bytes.size());
  BNodeInfo(fFile).SetType("message/rfc822");
  // The stamp lets the same message be redirected several times without two copies sharing a name.
  std::string name = std::string(source_file->name != nullptr ? source_file->name : "") + TimeStamp();
  rename(name.c_str());
}

void ParlecMail::return_receipt(ParlecMail* source)
{
  if (source == nullptr || fError != B_OK)
    return;
  String subject;
  source->get_subject(&subject);
  set_subject((String("Return Receipt - ") + subject).Text());
  String account;
  source->get_account(&account);
  String sender = AccountSender(account);
  if (sender.Length() > 0)
    set_from(sender.Text());
  String address;
  // The receipt goes to the address stored for it in the source, not to the source's sender or
  // reply address.
  if (source->get_return_receipt_email(&address) && address.Length() > 0)
    set_to(address.Text(), false, false);
  set_status(3);
  set_when(parlec_clock_seconds());

  uint32 date;
  // A source without a date is described with the present time.
  if (!source->get_when(&date))
    date = parlec_clock_seconds();
  int32 offset;
  if (!source->get_timezoneoffset(&offset)) {
    // A source without a zone offset gets this machine's; tzset must run first because it is what
    // sets `timezone`.
    tzset();
    offset = (int32)timezone;
  }
  String text("The message you sent on ");
  // Not shifted to the source's zone: the time is given in the local zone, with the zone text for
  // `offset` after it when time_zone is 1.
  String formatted = FormatDate(date, false, offset);
  text += formatted;
  text += " regarding \"";
  text += subject;
  text += "\" has been displayed by ";
  String name;
  ::get_name(account.Text(), &name);
  text += name;
  text += "\n\n";
  String header;
  source->get_header(&header);
  // The body is built with bare '\n' line ends, so the '\r' of the quoted header is removed to
  // match.
  header.nettoyage('\r', false);
  text += header;
  text += "\n";

  uint32 charset = preferences != nullptr ? (uint32)preferences->text_charset : 'iso1';
  set_encoding(charset);
  fParts.MakeEmpty(true);
  // From here the order is that of Derive: one text part, the file written, the parts emptied,
  // then the parse that the summary record needs.
  add_content_bloc(text.Text(), text.Length(), kParlecTextBloc, "text/plain", (int32)charset);
  creer_MIME(fFile, false);
  fParts.MakeEmpty(true);
  parse();
  FileInOutbox(this, 1);
}
