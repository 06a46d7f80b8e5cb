// Account records, their list files and the accessors by account name.
#include "ParlecAccounts.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <type_traits>

#include "File.h"
#include "MailSettings.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecGlobals.h"
#include "ParlecListFile.h"
#include "ParlecWidgets.h"
#include "PathMapping.h"
#include "QVAlert.h"
#include "QVLocale.h"

namespace {

const ParlecListFormat kMailAccounts = {"ParlecMultiAccounts", 'ACCE', "PARLEC1.0F1-A",
                                        true, true, true};
const ParlecListFormat kNewsAccounts = {"ParlecNewsAccounts", 'ACNE', "PARLEC1.0F1-N",
                                        true, true, true};

// Holds a list's lock for a scope; a null list holds nothing.
template <class List>
class ListLock {
public:
  // The constructor accepts null, so the look-up helpers below can build the lock first and test
  // the list pointer afterwards. The pointer is kept, and the destructor releases the very list
  // that was locked on every way out of the scope, early returns included.
  explicit ListLock(List* list) : fList(list) {
    if (fList != nullptr) fList->Lock();
  }
  ~ListLock() {
    if (fList != nullptr) fList->Unlock();
  }
  // A copied lock would call Unlock() a second time for a single Lock(), so copying and assigning
  // are ruled out.
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

private:
  List* fList;
};

// Used where a list locks itself through fLock. The mutex is recursive, so a thread that already
// holds it can enter charge_liste or sauve_liste without blocking on itself.
typedef std::lock_guard<std::recursive_mutex> Guard;

// One stored field of a record: its key, its kind and the member it fills.
template <class Record>
struct Field {
  // The kind says which one of the four member pointers below is set; the field() overloads leave
  // the other three null. save_field and load_field switch on it before they go through a pointer,
  // so a new kind needs a pointer, a field() overload and a case in both switches.
  enum Kind { Text, Int8, Int16, Int32 };
  const char* key;
  Kind kind;
  String Record::*text;
  int8 Record::*i8;
  // Ports: 16 bits unsigned in the record, a 16-bit key in the file.
  uint16 Record::*u16;
  int32 Record::*i32;
};

// The four overloads take the kind from the type of the member, so a table line cannot name a kind
// that disagrees with the record. For example, a uint16 port member selects the Int16 overload,
// and a member of a type without an overload does not compile. The values in braces follow the
// order of the struct's members: key, kind, text, i8, u16, i32.
template <class Record>
Field<Record> field(const char* key, String Record::*member) {
  return {key, Field<Record>::Text, member, nullptr, nullptr, nullptr};
}
template <class Record>
Field<Record> field(const char* key, int8 Record::*member) {
  return {key, Field<Record>::Int8, nullptr, member, nullptr, nullptr};
}
template <class Record>
Field<Record> field(const char* key, uint16 Record::*member) {
  return {key, Field<Record>::Int16, nullptr, nullptr, member, nullptr};
}
template <class Record>
Field<Record> field(const char* key, int32 Record::*member) {
  return {key, Field<Record>::Int32, nullptr, nullptr, nullptr, member};
}

// Texts are written only when not empty, numbers always.
template <class Record>
void save_field(const Field<Record>& f, const Record& record, BMessage* message) {
  switch (f.kind) {
    case Field<Record>::Text:
      // An empty text leaves no key in the message. On loading, load_field then finds nothing and
      // the fresh record keeps the value its member was built with.
      if ((record.*f.text).Length() > 0) message->AddString(f.key, (record.*f.text).Text());
      break;
    case Field<Record>::Int8:
      message->AddInt8(f.key, record.*f.i8);
      break;
    case Field<Record>::Int16:
      // The cast keeps the 16 bits and changes only how they are read: port 40000 is stored as
      // -25536, and load_field casts it back to 40000.
      message->AddInt16(f.key, int16(record.*f.u16));
      break;
    case Field<Record>::Int32:
      message->AddInt32(f.key, record.*f.i32);
      break;
  }
}

// A field that is missing, or stored with another type, keeps its value.
template <class Record>
void load_field(const Field<Record>& f, Record* record, BMessage* message) {
  switch (f.kind) {
    case Field<Record>::Text: {
      const char* text;
      if (message->FindString(f.key, &text) == B_OK) record->*f.text = text;
      break;
    }
    case Field<Record>::Int8:
      message->FindInt8(f.key, &(record->*f.i8));
      break;
    case Field<Record>::Int16:
    {
      // The file's key is signed: a port above 32767 reads back negative
      // and is taken back to its unsigned value.
      int16 stored;
      if (message->FindInt16(f.key, &stored) == B_OK) record->*f.u16 = uint16(stored);
      break;
    }
    case Field<Record>::Int32:
      message->FindInt32(f.key, &(record->*f.i32));
      break;
  }
}

typedef ParlecMailAccountData M;
typedef ParlecNewsAccountData N;

// Mail fields in the order they are saved; the server mode and the days
// before deletion are read by their own rule, and "ACCO:leave" is written
// between them.
const Field<M> kMailHead[] = {
    field("ACCO:type", &M::type),
    field("ACCO:account_name", &M::account_name),
    field("ACCO:name", &M::name),
    field("ACCO:organization", &M::organization),
    field("ACCO:account", &M::account),
    field("ACCO:email", &M::email),
    field("ACCO:replyto", &M::reply_to),
    field("ACCO:password", &M::password),
    field("ACCO:pop3_s", &M::POP3_server),
    field("ACCO:pop3_p", &M::POP3_port),
    field("ACCO:imap_s", &M::IMAP_server),
    field("ACCO:imap_p", &M::IMAP_port),
    field("ACCO:smtp_s", &M::SMTP_server),
    field("ACCO:smtp_p", &M::SMTP_port),
    field("ACCO:smtp_esmtp", &M::SMTP_esmtp),
    field("ACCO:smtp_domain", &M::SMTP_domain),
    field("ACCO:smtp_authentification", &M::SMTP_authentification),
    field("ACCO:smtp_authentification_login", &M::SMTP_authentification_login),
    field("ACCO:smtp_authentification_password", &M::SMTP_authentification_password),
};
// These fields are loaded after the server mode has been settled. Fields are looked up by key, so
// the order within a table matters only for the order of writing. A new plain setting needs just
// one line here, which serves both loading and saving; files written before it simply lack the
// key, and the member keeps its initial value.
const Field<M> kMailTail[] = {
    field("ACCO:leave_d", &M::POP3_leave_on_server_days),
    field("ACCO:remove_perm", &M::POP3_remove_permanently_on_server),
    field("ACCO:apop", &M::POP3_authentication),
    field("ACCO:dontmark", &M::POP3_dont_mark_previously_downloaded_mail_as_read),
    field("ACCO:imap_root", &M::IMAP_root),
    field("ACCO:optional_header", &M::optional_header),
    field("ACCO:default", &M::par_default),
    field("ACCO:put", &M::put),
    field("ACCO:get", &M::get),
    field("ACCO:active", &M::active),
    field("ACCO:timeout", &M::timeout),
    field("ACCO:default_domain", &M::default_domain),
    field("ACCO:signature", &M::signature),
    field("ACCO:signature_creating", &M::signature_creating),
    field("ACCO:signature_replying", &M::signature_replying),
    field("ACCO:message_limit", &M::message_limit),
    field("ACCO:message_limit_number", &M::message_limit_number),
    field("ACCO:message_size_limit", &M::message_size_limit),
    field("ACCO:message_size_limit_number", &M::message_size_limit_number),
};

// News records keep their time-out under the mail prefix.
const Field<N> kNewsFields[] = {
    field("ACCN:account_name", &N::account_name),
    field("ACCN:name", &N::name),
    field("ACCN:organization", &N::organization),
    field("ACCN:email", &N::email),
    field("ACCN:replyto", &N::reply_to),
    field("ACCN:nntp_s", &N::NNTP_server),
    field("ACCN:nntp_p", &N::NNTP_port),
    field("ACCN:nntp_authentification", &N::NNTP_authentification),
    field("ACCN:nntp_authentification_login", &N::NNTP_authentification_login),
    field("ACCN:nntp_authentification_password", &N::NNTP_authentification_password),
    field("ACCN:optional_header", &N::optional_header),
    field("ACCN:put", &N::put),
    field("ACCN:get", &N::get),
    field("ACCN:active", &N::active),
    field("ACCN:default", &N::par_default),
    field("ACCO:timeout", &N::timeout),
    field("ACCN:signature", &N::signature),
    field("ACCN:signature_creating", &N::signature_creating),
    field("ACCN:signature_replying", &N::signature_replying),
    field("ACCN:message_limit", &N::message_limit),
    field("ACCN:message_limit_number", &N::message_limit_number),
};

const char* text(uint32 id, const char* def) { return qv_locale_string(id, def); }

// "\t<label> : <value>\n"
void line(String* out, const char* tabs, uint32 id, const char* def, const char* value) {
  *out += tabs;
  *out += text(id, def);
  *out += " : ";
  *out += value;
  *out += "\n";
}

// Formats the number and hands over to the text version, so the layout of a line is defined in one
// place. The temporary String lives until the end of the full expression, which keeps its Text()
// pointer valid during the call.
void line(String* out, const char* tabs, uint32 id, const char* def, int32 value) {
  line(out, tabs, id, def, String(value).Text());
}

// Shared by the mail and news summaries, which is why these labels use one set of identifiers
// while the rest of each summary has its own. The values are shown as plain numbers, not as words.
void flag_lines(String* out, int8 par_default, int8 get, int8 put, int8 active) {
  line(out, "\t", 336, "Default", int32(par_default));
  line(out, "\t", 339, "Get", int32(get));
  line(out, "\t", 340, "Put", int32(put));
  line(out, "\t", 338, "Active", int32(active));
}

// "\t<label>\n"
void flag_line(String* out, const char* tabs, uint32 id, const char* def) {
  *out += tabs;
  *out += text(id, def);
  *out += "\n";
}

void print_text(const char* label, const String& value) {
  printf("%s : %s\n", label, value.Text());
}

// Shows only whether a secret is set, so a password does not end up in the printed output. Any new
// password field belongs here and not in print_text.
void print_secret(const char* label, const String& value) {
  printf("%s : %s\n", label, value.Length() > 0 ? "(set)" : "");
}

// The account files hold passwords: the folder that holds them is kept for
// its owner only.
void protect_settings_folder() {
  // The settings folder is held as a virtual path and must be turned into a real one before the
  // system call. Mode 0700 gives the owner full access and everybody else none. The result of
  // chmod is not looked at, so a folder whose mode cannot be changed does not stop the save.
  const std::string& folder = dossier_settings.VirtualPath();
  if (!folder.empty()) chmod(PathMapping::ToReal(folder).c_str(), 0700);
}

}  // namespace

// --- Mail records ---------------------------------------------------------------

void ParlecMailAccountData::charge(BMessage* record) {
  for (const Field<M>& f : kMailHead) load_field(f, this, record);
  type_code leaveType;
  // Two layouts are understood. When "ACCO:leave" is present and not zero, the mode is 0 whatever
  // "ACCO:delete" says; when it is present but zero, or absent, the mode comes from "ACCO:delete".
  // So a file with leave 1 and delete 2 loads as mode 0, and one with only delete 2 loads as mode
  // 2.
  if (record->GetInfo("ACCO:leave", &leaveType) == B_OK) {
    // Starts at 1 so that a key that exists but cannot be read as an int8 counts as "leave on the
    // server", the choice that deletes nothing after retrieval.
    int8 leave = 1;
    record->FindInt8("ACCO:leave", &leave);
    if (leave != 0)
      POP3_server_mode = 0;
    else
      record->FindInt8("ACCO:delete", &POP3_server_mode);
  } else {
    record->FindInt8("ACCO:delete", &POP3_server_mode);
  }
  // This must come after the mode is known. A record in mode 0 without this key gets the delayed
  // deletion switched on; in the other modes a missing key leaves the member as it was.
  if (record->FindInt8("ACCO:delete_after", &POP3_delete_after) != B_OK && POP3_server_mode == 0)
    POP3_delete_after = 1;
  for (const Field<M>& f : kMailTail) load_field(f, this, record);
}

void ParlecMailAccountData::sauve(BMessage* record) const {
  record->what = 'ACCO';
  for (const Field<M>& f : kMailHead) save_field(f, *this, record);
  record->AddInt8("ACCO:delete", POP3_server_mode);
  record->AddInt8("ACCO:delete_after", POP3_delete_after);
  // Written only for mode 0, to match the rule in charge(): mode 0 gives delete 0 and leave 1 and
  // loads as 0, while mode 2 gives delete 2 without a leave key and loads as 2. Writing leave 1 in
  // another mode would turn it into 0 at the next load.
  if (POP3_server_mode == 0) record->AddInt8("ACCO:leave", 1);
  for (const Field<M>& f : kMailTail) save_field(f, *this, record);
}

// Appends a readable, translated summary of the account to the end of `out`, without clearing what
// is already there. Optional texts get a line only when they are filled in, and neither the
// passwords nor the login names are included. One tab marks a setting and two tabs an option
// beneath a heading line.
void ParlecMailAccountData::Compose(String* out) const {
  *out += text(4158, "Account Name");
  *out += ": ";
  *out += account_name;
  *out += "\n";
  flag_lines(out, par_default, get, put, active);
  if (name.Length() > 0) line(out, "\t", 4104, "Name", name.Text());
  if (organization.Length() > 0) line(out, "\t", 4105, "Organization", organization.Text());
  if (email.Length() > 0) line(out, "\t", 4106, "E-mail address", email.Text());
  if (reply_to.Length() > 0) line(out, "\t", 4107, "Reply to address", reply_to.Text());
  // Only type 0 shows the POP3 block; every other type goes straight on to the SMTP lines.
  if (type == 0) {
    if (POP3_server.Length() > 0) line(out, "\t", 4113, "POP3 server", POP3_server.Text());
    line(out, "\t", 4114, "POP3 port", int32(POP3_port));
    line(out, "\t", 4119, "POP3 Options", "");
    // The modes, as the labels give them: 0 leaves mail on the server, 1 deletes after each
    // message, 2 deletes after all of them. The day count and the removal on "Delete" are shown in
    // mode 0 alone, and any other value prints no line.
    if (POP3_server_mode == 0) {
      flag_line(out, "\t\t", 4121, "Leave mail on the server");
      if (POP3_delete_after != 0) {
        // The braces matter: with round brackets this line would declare a function named days
        // that takes an int32, not a String. With 30 days stored and the default labels, the
        // finished line reads "Remove messages from server after : 30 Days".
        String days{int32(POP3_leave_on_server_days)};
        days += " ";
        days += text(4123, "Days");
        line(out, "\t\t", 4122, "Remove messages from server after", days.Text());
      }
      if (POP3_remove_permanently_on_server != 0)
        flag_line(out, "\t\t", 4124, "Remove messages from server upon \"Delete\"");
    } else if (POP3_server_mode == 1) {
      flag_line(out, "\t\t", 4125, "Delete after retrieving each message");
    } else if (POP3_server_mode == 2) {
      flag_line(out, "\t\t", 4126, "Delete after retrieving all messages");
    }
    line(out, "\t", 4129, "Authentication Mechanism",
         POP3_authentication == 0 ? text(4130, "Passwords") : text(4131, "APOP"));
    // The limit is stored as a switch and a number. The number alone has no effect here: with the
    // switch at 0 it is kept in the record but not shown.
    if (message_limit != 0) {
      String limit(message_limit_number);
      limit += " ";
      limit += text(4134, "Messages");
      line(out, "\t", 4133, "Request confirmation before downloading more than", limit.Text());
    }
    if (message_size_limit != 0) {
      String limit(message_size_limit_number);
      limit += text(4136, "KB");
      limit += " ";
      line(out, "\t", 4135, "Skip messages over", limit.Text());
    }
    if (POP3_dont_mark_previously_downloaded_mail_as_read != 0)
      flag_line(out, "\t", 4137, "Don't mark previously downloaded mail as read");
  }
  if (SMTP_server.Length() > 0) line(out, "\t", 4117, "SMTP server", SMTP_server.Text());
  line(out, "\t", 4118, "SMTP port", int32(SMTP_port));
  line(out, "\t", 4140, "SMTP Options", "");
  // 0 means no authentication and 1 reuses the POP3 settings. Every other value falls to the last
  // label, which stands for credentials of the account's own.
  const char* authentication = SMTP_authentification == 0   ? text(4142, "No authentication needed")
                               : SMTP_authentification == 1 ? text(4143, "Use POP3 account settings")
                                                            : text(4144, "Use : ");
  line(out, "\t\t", 4141, "Authentication Options", authentication);
  if (SMTP_esmtp != 0) flag_line(out, "\t\t", 4148, "Use ESMTP commands");
  if (SMTP_domain.Length() > 0) line(out, "\t\t", 4149, "Domain to Add", SMTP_domain.Text());
  String seconds(timeout);
  seconds += " ";
  seconds += text(4152, "Seconds");
  line(out, "\t", 4151, "Server timeout", seconds.Text());
  if (default_domain.Length() > 0)
    line(out, "\t", 4153, "Default Domain Name", default_domain.Text());
  if (optional_header.Length() > 0)
    line(out, "\t", 4154, "Optional Headers", optional_header.Text());
  if (signature.Length() > 0) line(out, "\t", 4155, "Signature", signature.Text());
  if (signature_creating != 0) flag_line(out, "\t", 4156, "Add Signature to New Messages");
  if (signature_replying != 0) flag_line(out, "\t", 4157, "Add Signature to Replies");
}

// Prints the record to standard output with fixed, untranslated labels, whatever the account type,
// so IMAP and POP3 values both appear even when the account uses only one of them.
void ParlecMailAccountData::PrintToStream() {
  printf("type : %d\n", type);
  print_text("account_name", account_name);
  print_text("name", name);
  print_text("organization", organization);
  print_text("account", account);
  print_text("email", email);
  print_text("reply_to", reply_to);
  print_secret("password", password);
  print_text("POP3_server", POP3_server);
  printf("POP3_port : %d\n", POP3_port);
  print_text("IMAP_server", IMAP_server);
  printf("IMAP_port : %d\n", IMAP_port);
  print_text("SMTP_server", SMTP_server);
  printf("SMTP_port : %d\n", SMTP_port);
  printf("SMTP_esmtp : %d\n", SMTP_esmtp);
  print_text("SMTP_domain", SMTP_domain);
  printf("POP3_server_mode : %d\n", POP3_server_mode);
  printf("POP3_delete_after : %d\n", POP3_delete_after);
  printf("POP3_leave_on_server_days : %d\n", POP3_leave_on_server_days);
  printf("POP3_remove_permanently_on_server : %d\n", POP3_remove_permanently_on_server);
  printf("POP3_authentication : %d\n", POP3_authentication);
  printf("POP3_dont_mark : %d\n", POP3_dont_mark_previously_downloaded_mail_as_read);
  // The cast to long makes the argument match %ld whichever integer type int32 stands for on the
  // platform. The int8 and uint16 members need no cast, since they are promoted to int when passed
  // to printf.
  printf("message_limit : %ld / %ld\n", long(message_limit), long(message_limit_number));
  printf("message_size_limit : %ld / %ld\n", long(message_size_limit),
         long(message_size_limit_number));
  printf("SMTP_authentification : %d\n", SMTP_authentification);
  print_text("SMTP_authentification_login", SMTP_authentification_login);
  print_secret("SMTP_authentification_password", SMTP_authentification_password);
  print_text("IMAP_root", IMAP_root);
  printf("default : %d get : %d put : %d active : %d\n", par_default, get, put, active);
  printf("timeout : %ld\n", long(timeout));
  print_text("default_domain", default_domain);
  print_text("signature", signature);
  printf("signature_creating : %d signature_replying : %d\n", signature_creating,
         signature_replying);
}

// --- News records ---------------------------------------------------------------

void ParlecNewsAccountData::charge(BMessage* record) {
  // News records have no field with a rule of its own, so the one table drives both loading and
  // saving.
  for (const Field<N>& f : kNewsFields) load_field(f, this, record);
}

void ParlecNewsAccountData::sauve(BMessage* record) const {
  record->what = 'ACCN';
  for (const Field<N>& f : kNewsFields) save_field(f, *this, record);
}

// The news counterpart of the mail summary: it also appends to `out`, and it shares flag_lines and
// the "Seconds" label with it. The authentication line tells only whether credentials are used;
// the login itself is left out.
void ParlecNewsAccountData::Compose(String* out) const {
  *out += text(8027, "Account Name");
  *out += ": ";
  *out += account_name;
  *out += "\n";
  flag_lines(out, par_default, get, put, active);
  if (name.Length() > 0) line(out, "\t", 8004, "Name", name.Text());
  if (organization.Length() > 0) line(out, "\t", 8005, "Organization", organization.Text());
  if (email.Length() > 0) line(out, "\t", 8006, "E-mail address", email.Text());
  if (reply_to.Length() > 0) line(out, "\t", 8007, "Reply to address", reply_to.Text());
  if (NNTP_server.Length() > 0) line(out, "\t", 8009, "NNTP server", NNTP_server.Text());
  line(out, "\t", 8010, "NNTP port", int32(NNTP_port));
  line(out, "\t", 8011, "NNTP Options", "");
  line(out, "\t\t", 8012, "Authentication Options",
       NNTP_authentification == 0 ? text(8013, "No authentication needed") : text(8014, "Use : "));
  if (message_limit != 0) {
    String limit(message_limit_number);
    limit += " ";
    limit += text(8019, "Messages");
    line(out, "\t\t", 8018, "Request confirmation before downloading more than", limit.Text());
  }
  String seconds(timeout);
  seconds += " ";
  seconds += text(4152, "Seconds");
  line(out, "\t", 8021, "Server timeout", seconds.Text());
  if (optional_header.Length() > 0)
    line(out, "\t", 8023, "Optional Headers", optional_header.Text());
  if (signature.Length() > 0) line(out, "\t", 8024, "Signature", signature.Text());
  if (signature_creating != 0) flag_line(out, "\t", 8025, "Add Signature to New Messages");
  if (signature_replying != 0) flag_line(out, "\t", 8026, "Add Signature to Replies");
}

void ParlecNewsAccountData::PrintToStream() {
  print_text("account_name", account_name);
  print_text("name", name);
  print_text("organization", organization);
  print_text("email", email);
  print_text("reply_to", reply_to);
  print_text("NNTP_server", NNTP_server);
  printf("NNTP_port : %d\n", NNTP_port);
  printf("NNTP_authentification : %d\n", NNTP_authentification);
  print_text("NNTP_authentification_login", NNTP_authentification_login);
  print_secret("NNTP_authentification_password", NNTP_authentification_password);
  printf("default : %d get : %d put : %d active : %d\n", par_default, get, put, active);
  printf("timeout : %ld\n", long(timeout));
  print_text("signature", signature);
  printf("signature_creating : %d signature_replying : %d\n", signature_creating,
         signature_replying);
  printf("message_limit : %ld / %ld\n", long(message_limit), long(message_limit_number));
}

// --- Lists ---------------------------------------------------------------------

template <class Data>
void ParlecAccountRecords<Data>::charge_liste() {
  // Held over both the loading and the clean-up of the default flags, so another thread that takes
  // the lock cannot see a half-filled list or two defaults.
  Guard guard(fLock);
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty()) return;
  // The function runs once for each record message that Load hands over. Records are added to what
  // the list already holds and nothing is cleared first, so calling this on a filled list would
  // double its accounts; the constructors call it on a new list.
  ParlecListFile::Load(folder, fFormat, fClassName, [this](BMessage* message) {
    Data* record = new Data;
    record->charge(message);
    AddItem(record);
  });
  // Leaves at most one default account, the first one that claims it: flags 0, 1, 1 become 0, 1,
  // 0. If no record claims it, none is chosen here. The correction is made in memory and reaches
  // the file with the next sauve_liste.
  bool seen = false;
  for (int32 i = 0; i < CountItems(); i++) {
    Data* record = Record(i);
    if (seen)
      record->par_default = 0;
    else if (record->par_default != 0)
      seen = true;
  }
}

template <class Data>
bool ParlecAccountRecords<Data>::sauve_liste() {
  // The lock spans the whole save because the count is passed once and the records are then
  // fetched by position. A record removed in between would shift the positions or leave the last
  // one pointing past the end.
  Guard guard(fLock);
  const std::string& folder = dossier_settings.VirtualPath();
  if (folder.empty()) return false;
  // Done before the write, so that the account file is put into a folder whose access has already
  // been narrowed.
  protect_settings_folder();
  return ParlecListFile::Save(folder, fFormat, CountItems(), [this](int32 i, BMessage* record) {
    Record(i)->sauve(record);
  });
}

// Walks the list from the start and returns the first record of that name, so of two accounts with
// the same name only the earlier can be reached this way. It takes no lock itself: the caller must
// hold the list's lock during the call and for as long as it uses the record. A null name finds
// nothing.
template <class Data>
Data* ParlecAccountRecords<Data>::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int32 i = 0; i < CountItems(); i++) {
    Data* record = Record(i);
    if (record != nullptr && record->account_name == name) return record;
  }
  return nullptr;
}

// Fills the cycle with the active accounts and selects the default one. With `warn` set, the user
// is told when no active default exists, either because none is marked or because the marked one
// is disabled.
template <class Data>
void ParlecAccountRecords<Data>::construit_popup(ParlecCycle* cycle, bool warn) {
  if (cycle == nullptr) return;
  int32 chosen = -1;
  int32 added = 0;
  {
    ListLock<ParlecAccountRecords<Data>> lock(this);
    for (int32 i = 0; i < CountItems(); i++) {
      Data* record = Record(i);
      if (record == nullptr || record->active == 0) continue;
      cycle->AddLabel(record->account_name.Text());
      // The selection counts the labels added, not the positions in the list. With a disabled A,
      // an active B and an active default C, the labels are B and C and `chosen` is 1, although C
      // is at position 2.
      if (record->par_default != 0) chosen = added;
      added++;
    }
  }
  // Falls back to the first label when no active account is the default. This happens with or
  // without the warning below.
  cycle->SetCurrentSelection(int32(chosen < 0 ? 0 : chosen));
  if (chosen >= 0 || !warn) return;
  // The alert is shown without the list's lock, so the user may take
  // their time while other threads use the accounts. With no enabled
  // account at all there is no first one to fall back on: the alert says
  // so rather than promise one.
  const char* warning = nullptr;
  if (added > 0)
    warning = text(2027, "The default account is disabled, the first enabled account will be used");
  else if (std::is_same<Data, ParlecNewsAccountData>::value)
    warning = "There is no enabled news account to post this article from: make or enable one in "
              "the preferences.";
  else
    warning = "There is no enabled e-mail account to send this message from: make or enable one in "
              "the preferences.";
  (new QVAlert(warning, text(1, "OK"), nullptr, nullptr, nullptr, nullptr))->Go();
}

// The member functions of the template are defined in this source file, so the two versions in use
// are instantiated here for the other sources to link against. These lines must stay below the
// definitions, because an explicit instantiation covers only the members defined before it.
template class ParlecAccountRecords<ParlecMailAccountData>;
template class ParlecAccountRecords<ParlecNewsAccountData>;

ParlecMailAccountsList::ParlecMailAccountsList()
    : ParlecAccountRecords(kMailAccounts, "ParlecMailAccountsList") {
  charge_liste();
}

// Saves while the records still exist: this body runs before the base class is destroyed. The
// result is dropped, so a caller that must know whether the save worked has to call sauve_liste
// itself beforehand.
ParlecMailAccountsList::~ParlecMailAccountsList() { sauve_liste(); }

// The leading :: picks the free function; without it the name would mean this method, which would
// call itself without end. The free function reads the global liste_mail_accounts, so the answer
// comes from that list whichever object the call is made on.
ParlecMailAccountData* ParlecMailAccountsList::get_account_data(long index) {
  return ::get_account_data(index);
}

ParlecMailAccountData* ParlecMailAccountsList::get_account(const char* name) {
  return ::get_account(name);
}

namespace {

// Refills a menu with one item per active account whose get (or put) flag
// matches, labelled with its name, its message carrying the name.
template <typename List>
void AccountsMenu(List* list, BMenu* menu, uint32 what, bool get, bool put) {
  // The old items are removed first. RemoveItem gives the item back to the caller, so each one is
  // deleted here; taking index 0 until the menu is empty avoids skipping items as the rest move
  // up.
  if (menu == nullptr) return;
  while (menu->CountItems() > 0) delete menu->RemoveItem(int32(0));
  ListLock<List> lock(list);
  for (int32 i = 0; i < list->CountItems(); i++) {
    auto* record = list->Record(i);
    if (record->active == 0) continue;
    // The flags combine as "either": with both get and put requested, an account that has one of
    // them is listed. With neither requested, the menu stays empty.
    if (!((put && record->put != 0) || (get && record->get != 0))) continue;
    // The item takes over the message and the menu takes over the item, so neither is deleted
    // here. Deleting the items at the next refill frees their messages too.
    BMessage* message = new BMessage(what);
    message->AddString("account_name", record->account_name.Text());
    menu->AddItem(new BMenuItem(record->account_name.Text(), message));
  }
}

}  // namespace

ParlecNewsAccountsList::ParlecNewsAccountsList()
    : ParlecAccountRecords(kNewsAccounts, "ParlecNewsAccountsList") {
  charge_liste();
}

ParlecNewsAccountsList::~ParlecNewsAccountsList() { sauve_liste(); }

void ParlecNewsAccountsList::construit_menu(BMenu* menu, uint32 what, bool get, bool put) {
  AccountsMenu(this, menu, what, get, put);
}

// Builds a first mail account from the system's mail settings and adds it to the list. What the
// system does not provide gets fixed starting values. Nothing is written to disk here; the account
// is stored with the next sauve_liste or when the list is destroyed.
void ParlecMailAccountsList::init_from_BeOSMail() {
  mail_pop_account platform;
  get_pop_account(&platform, 0);
  // Zero-filled, so the buffer reads as an empty server name if the call writes nothing into it.
  char smtp[256] = {};
  get_smtp_host(smtp);

  ParlecMailAccountData* record = new ParlecMailAccountData;
  record->type = 0;
  record->account_name = "Main email account";
  record->name = platform.real_name;
  record->account = platform.pop_name;
  String address(platform.reply_to);
  address.coupure_email();
  record->email = address;
  record->reply_to = address;
  record->password = platform.pop_password;
  // The platform settings name a single incoming host, so POP3 and IMAP both start with it. The
  // ports are the standard ones: 110 for POP3, 143 for IMAP and 25 for SMTP.
  record->POP3_server = platform.pop_host;
  record->IMAP_server = platform.pop_host;
  record->POP3_port = 110;
  record->IMAP_port = 143;
  record->SMTP_server = smtp;
  record->SMTP_port = 25;
  record->SMTP_esmtp = 0;
  record->SMTP_authentification = 0;
  // Mode 0 leaves mail on the server, and with delete_after at 0 the 30 days below are only a
  // prepared value: they start to count once the user turns the delayed removal on.
  record->POP3_server_mode = 0;
  record->POP3_delete_after = 0;
  record->POP3_leave_on_server_days = 30;
  record->POP3_remove_permanently_on_server = 0;
  record->POP3_authentication = 0;
  record->POP3_dont_mark_previously_downloaded_mail_as_read = 0;
  record->par_default = record->get = record->put = record->active = 1;
  record->signature = "None";
  record->signature_creating = record->signature_replying = 1;
  // Switch on, number 500: a check that would download more than 500 messages asks first.
  record->message_limit = 1;
  record->message_limit_number = 500;
  record->timeout = 180;

  // The domain comes from the platform's network settings; a key on the last
  // line without a line feed still counts.
  BFile network("/boot/home/config/settings/network", B_READ_ONLY);
  // Without a readable network file the record simply keeps the default domain it was built with.
  if (network.InitCheck() == B_OK) {
    std::string content;
    char chunk[1024];
    ssize_t n;
    // Reading stops at the end of the file, on an error, or once about 1 MiB has been collected,
    // so an unexpectedly large file cannot fill the memory.
    while ((n = network.Read(chunk, sizeof chunk)) > 0 && content.size() < (1 << 20))
      content.append(chunk, size_t(n));
    static const char kKey[] = "DEFAULT_DOMAIN = ";
    size_t at = content.find(kKey);
    if (at != std::string::npos) {
      // For "DEFAULT_DOMAIN = lan" followed by a line feed at the start of the file, the key is 17
      // characters long, so start is 17, end is 20 and the domain is the 3 characters "lan". When
      // there is no line feed, end is npos and substr takes everything up to the end of the
      // content.
      size_t start = at + strlen(kKey);
      size_t end = content.find('\n', start);
      std::string domain = content.substr(start, end == std::string::npos ? end : end - start);
      if (!domain.empty()) record->default_domain = domain.c_str();
    }
  }

  // The record was private to this thread until now, so the lock is needed only for the moment it
  // joins the list, and the file is read without holding up other threads.
  ListLock<ParlecMailAccountsList> lock(this);
  AddItem(record);
}

void ParlecMailAccountsList::construit_menu(BMenu* menu, uint32 what, bool get, bool put) {
  AccountsMenu(this, menu, what, get, put);
}

// --- Accessors -------------------------------------------------------------------

namespace {

// Runs `use` on the account of that name under the list's lock; answers
// false when there is none. The accessor's name is not printed.
template <class List, class Use>
bool with_account(List* list, const char* /*accessor*/, const char* name, Use use) {
  // Find and `use` run under one lock, since Find takes none and the record could otherwise go
  // away between the two. `use` should just copy values in or out, because other threads wait
  // meanwhile. After Unlock the pointer is only compared with null and no longer followed. A
  // missing list gives the same answer as an unknown name.
  if (list != nullptr) {
    list->Lock();
    auto* record = list->Find(name);
    if (record != nullptr) use(*record);
    list->Unlock();
    if (record != nullptr) return true;
  }
  return false;
}

// `size` counts the closing zero, so at most size - 1 bytes of text are copied: "mailbox" into a
// buffer of 5 gives "mail". With a null buffer or a size of 0 nothing is written, not even the
// zero.
void copy_text(const String& value, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  size_t n = value.Length() < size - 1 ? value.Length() : size - 1;
  memcpy(out, value.Text(), n);
  out[n] = '\0';
}

// Runs a String getter and copies its answer, cut to fit, into a buffer of
// `size` bytes.
template <class Get>
bool into_buffer(char* out, size_t size, Get get) {
  // The buffer is written even when the getter answers false: it then receives the empty value, so
  // callers do not read old content. The answer tells whether the account was found, not whether
  // the text fitted.
  String value;
  bool found = get(&value);
  copy_text(value, out, size);
  return found;
}

// Common body of the mail text getters. `out` is reset before the search, so after a false answer
// it does not hold the text of an earlier call. The text is assigned while the lock is held.
bool mail_text(const char* accessor, const char* name, String M::*member, String* out) {
  if (out == nullptr) return false;
  *out = "";
  return with_account(liste_mail_accounts, accessor, name,
                      [&](const M& record) { *out = record.*member; });
}

// The same for numbers, with 0 as the value for "not found"; as 0 is also a valid setting, only
// the return value tells the two apart. The target type is separate from the member's type, so the
// accessors can keep their own parameter types.
template <class T, class Out>
bool mail_value(const char* accessor, const char* name, T M::*member, Out* out) {
  if (out == nullptr) return false;
  *out = 0;
  return with_account(liste_mail_accounts, accessor, name,
                      [&](const M& record) { *out = Out(record.*member); });
}

bool news_text(const char* accessor, const char* name, String N::*member, String* out) {
  if (out == nullptr) return false;
  *out = "";
  return with_account(liste_news_accounts, accessor, name,
                      [&](const N& record) { *out = record.*member; });
}

}  // namespace

// Each use defines two overloads: one fills a String and one a character buffer. The buffer
// version calls the String version, which the String* argument selects. That one is defined after
// it, so its declaration must already be visible from a header when a new getter is added.
#define PARLEC_TEXT_GETTER(accessor, member)                            \
  bool accessor(const char* name, char* out, size_t size) {            \
    return into_buffer(out, size, [&](String* v) { return accessor(name, v); }); \
  }                                                                     \
  bool accessor(const char* name, String* out) {                       \
    return mail_text(#accessor, name, &M::member, out);                \
  }

// The first name is the accessor, the second the member it reads. get_account here fills in the
// `account` member and is a different overload from the one-argument get_account further down,
// which returns the whole record.
PARLEC_TEXT_GETTER(get_name, name)
PARLEC_TEXT_GETTER(get_organization, organization)
PARLEC_TEXT_GETTER(get_account, account)
PARLEC_TEXT_GETTER(get_password, password)
PARLEC_TEXT_GETTER(get_email, email)
PARLEC_TEXT_GETTER(get_reply_to, reply_to)
PARLEC_TEXT_GETTER(get_POP3_server, POP3_server)
PARLEC_TEXT_GETTER(get_IMAP_server, IMAP_server)
PARLEC_TEXT_GETTER(get_SMTP_server, SMTP_server)
PARLEC_TEXT_GETTER(get_SMTP_domain, SMTP_domain)
PARLEC_TEXT_GETTER(get_SMTP_authentification_login, SMTP_authentification_login)
PARLEC_TEXT_GETTER(get_SMTP_authentification_password, SMTP_authentification_password)
PARLEC_TEXT_GETTER(get_IMAP_root, IMAP_root)
PARLEC_TEXT_GETTER(get_default_domain, default_domain)
PARLEC_TEXT_GETTER(get_signature, signature)
#undef PARLEC_TEXT_GETTER

bool get_POP3_port(const char* n, uint16* o) { return mail_value("get_POP3_port", n, &M::POP3_port, o); }
bool get_IMAP_port(const char* n, uint16* o) { return mail_value("get_IMAP_port", n, &M::IMAP_port, o); }
bool get_SMTP_port(const char* n, uint16* o) { return mail_value("get_SMTP_port", n, &M::SMTP_port, o); }
bool get_SMTP_esmtp(const char* n, signed char* o) {
  return mail_value("get_SMTP_esmtp", n, &M::SMTP_esmtp, o);
}
bool get_SMTP_authentification(const char* n, signed char* o) {
  return mail_value("get_SMTP_authentification", n, &M::SMTP_authentification, o);
}
// The value is the mode described in Compose: 0 leaves mail on the server, 1 deletes after each
// message, 2 after all of them. Since an unknown account also gives 0, the return value must be
// checked where the difference matters.
bool get_server_mode(const char* n, signed char* o) {
  return mail_value("get_server_mode", n, &M::POP3_server_mode, o);
}
bool get_delete_after(const char* n, signed char* o) {
  return mail_value("get_delete_after", n, &M::POP3_delete_after, o);
}
// In the summary the number of days counts only in mode 0 with delete_after set, so a caller
// should read those two settings before acting on this one.
bool get_leave_on_server_days(const char* n, signed char* o) {
  return mail_value("get_leave_on_server_days", n, &M::POP3_leave_on_server_days, o);
}
bool get_remove_permanently_on_server(const char* n, signed char* o) {
  return mail_value("get_remove_permanently_on_server", n, &M::POP3_remove_permanently_on_server, o);
}
bool get_POP3_authentication(const char* n, signed char* o) {
  return mail_value("get_POP3_authentication", n, &M::POP3_authentication, o);
}
bool get_dont_mark(const char* n, signed char* o) {
  return mail_value("get_dont_mark", n, &M::POP3_dont_mark_previously_downloaded_mail_as_read, o);
}
bool get_get(const char* n, signed char* o) { return mail_value("get_get", n, &M::get, o); }
bool get_put(const char* n, signed char* o) { return mail_value("get_put", n, &M::put, o); }
bool get_active(const char* n, signed char* o) { return mail_value("get_active", n, &M::active, o); }
bool get_default(const char* n, signed char* o) {
  return mail_value("get_default", n, &M::par_default, o);
}
bool get_timeout(const char* n, int32* o) { return mail_value("get_timeout", n, &M::timeout, o); }
bool get_sign_creating(const char* n, signed char* o) {
  return mail_value("get_sign_creating", n, &M::signature_creating, o);
}
bool get_sign_replying(const char* n, signed char* o) {
  return mail_value("get_sign_replying", n, &M::signature_replying, o);
}
// This is only the on/off switch; the threshold comes from get_message_limit_number. The two calls
// lock separately, so a change by another thread can fall between them. The size limit is split in
// the same way.
bool get_message_limit(const char* n, int32* o) {
  return mail_value("get_message_limit", n, &M::message_limit, o);
}
bool get_message_limit_number(const char* n, int32* o) {
  return mail_value("get_message_limit_number", n, &M::message_limit_number, o);
}
bool get_message_size_limit(const char* n, int32* o) {
  return mail_value("get_message_size_limit", n, &M::message_size_limit, o);
}
bool get_message_size_limit_number(const char* n, int32* o) {
  return mail_value("get_message_size_limit_number", n, &M::message_size_limit_number, o);
}
bool get_optional_headers(const char* n, String* o) {
  return mail_text("get_optional_headers", n, &M::optional_header, o);
}

// Unlike the getters built on mail_value, this one leaves *out as it was when the account is not
// found, because 0 is itself a real type. The caller must check the answer or set a value
// beforehand.
bool get_account_type(const char* name, signed char* out) {
  if (out == nullptr) return false;
  return with_account(liste_mail_accounts, "get_account_type", name,
                      [&](const M& record) { *out = record.type; });
}

// Changes the record in memory only; it reaches the file with the next sauve_liste. An unknown
// name changes nothing, and the caller is not told. set_put works the same way.
void set_get(const char* name, signed char value) {
  with_account(liste_mail_accounts, "set_get", name, [&](M& record) { record.get = value; });
}

void set_put(const char* name, signed char value) {
  with_account(liste_mail_accounts, "set_put", name, [&](M& record) { record.put = value; });
}

namespace {

// The name of the first account that `is_default` accepts.
template <class List, class Test>
bool default_name(List* list, Test is_default, String* out) {
  // Locking before the null test is fine because ListLock ignores a null list. `out` is written
  // only when an account matches.
  ListLock<List> lock(list);
  if (list == nullptr) return false;
  for (int32 i = 0; i < list->CountItems(); i++) {
    if (is_default(*list->Record(i))) {
      *out = list->Record(i)->account_name;
      return true;
    }
  }
  return false;
}

template <class List>
bool index_name(List* list, long index, String* out) {
  // The range test and the read happen under the same lock, so the list cannot shrink between
  // them. The index is compared as a long and narrowed to int32 only once it is known to be in
  // range.
  ListLock<List> lock(list);
  if (list == nullptr || index < 0 || index >= list->CountItems()) return false;
  *out = list->Record(int32(index))->account_name;
  return true;
}

// Returns the position among all accounts, disabled ones included, or -1 when there is no list, no
// name or no match. It therefore matches get_account_name, but not the label numbers of
// construit_popup, which leave disabled accounts out.
template <class List>
int32 index_of(List* list, const char* name) {
  ListLock<List> lock(list);
  if (list == nullptr || name == nullptr) return -1;
  for (int32 i = 0; i < list->CountItems(); i++)
    if (list->Record(i)->account_name == name) return i;
  return -1;
}

// Mail accepts exactly 1 as the default mark, while news accepts any value other than 0.
bool mail_default(const M& record) { return record.par_default == 1; }
bool news_default(const N& record) { return record.par_default != 0; }

}  // namespace

// Only the default mark is tested, not the active flag: a default account that has been disabled
// is still returned. A caller that needs a usable account must check get_active as well.
bool get_default_mail_account(String* out) {
  return out != nullptr && default_name(liste_mail_accounts, mail_default, out);
}

// The buffer is left untouched when there is no default account. The name goes through a local
// String, so the copy into the caller's buffer is made after the lock has been released.
bool get_default_mail_account(char* out, size_t size) {
  String name;
  if (!default_name(liste_mail_accounts, mail_default, &name)) return false;
  copy_text(name, out, size);
  return true;
}

int32 get_mail_account_index(const char* name) { return index_of(liste_mail_accounts, name); }

ParlecMailAccountData* get_account_data(long index) {
  ListLock<ParlecMailAccountsList> lock(liste_mail_accounts);
  if (liste_mail_accounts == nullptr || index < 0 || index >= liste_mail_accounts->CountItems())
    return nullptr;
  return liste_mail_accounts->Record(int32(index));
}

ParlecMailAccountData* get_account(const char* name) {
  ListLock<ParlecMailAccountsList> lock(liste_mail_accounts);
  return liste_mail_accounts != nullptr ? liste_mail_accounts->Find(name) : nullptr;
}

bool get_account_name(long index, String* out) {
  return out != nullptr && index_name(liste_mail_accounts, index, out);
}

bool get_account_name(long index, char* out, size_t size) {
  String name;
  if (!index_name(liste_mail_accounts, index, &name)) return false;
  copy_text(name, out, size);
  return true;
}

// Counts disabled accounts too, and gives 0 when there is no list. The number may be out of date
// once the lock is released; a loop over get_account_name stays within bounds because that
// function tests the index again.
int32 count_mail_account() {
  ListLock<ParlecMailAccountsList> lock(liste_mail_accounts);
  return liste_mail_accounts != nullptr ? liste_mail_accounts->CountItems() : 0;
}

// The news getters are written out by hand but follow the same pattern as the mail ones: the
// buffer version calls the String version and copies the result, cut to fit.
bool get_news_name(const char* n, char* o, size_t s) {
  return into_buffer(o, s, [&](String* v) { return get_news_name(n, v); });
}
bool get_news_name(const char* n, String* o) { return news_text("get_news_name", n, &N::name, o); }
bool get_news_reply_to(const char* n, char* o, size_t s) {
  return into_buffer(o, s, [&](String* v) { return get_news_reply_to(n, v); });
}
bool get_news_reply_to(const char* n, String* o) {
  return news_text("get_news_reply_to", n, &N::reply_to, o);
}
bool get_news_signature(const char* n, char* o, size_t s) {
  return into_buffer(o, s, [&](String* v) { return get_news_signature(n, v); });
}
bool get_news_signature(const char* n, String* o) {
  return news_text("get_news_signature", n, &N::signature, o);
}
bool get_news_optional_headers(const char* n, String* o) {
  return news_text("get_news_optional_headers", n, &N::optional_header, o);
}

// Resets the answer first, so an unknown account reads as "do not sign"; the return value tells
// whether the account exists.
bool get_news_sign_creating(const char* name, signed char* out) {
  if (out == nullptr) return false;
  *out = 0;
  return with_account(liste_news_accounts, "get_news_sign_creating", name,
                      [&](const N& record) { *out = record.signature_creating; });
}

bool get_news_sign_replying(const char* name, signed char* out) {
  if (out == nullptr) return false;
  *out = 0;
  return with_account(liste_news_accounts, "get_news_sign_replying", name,
                      [&](const N& record) { *out = record.signature_replying; });
}

bool get_default_news_account(String* out) {
  return out != nullptr && default_name(liste_news_accounts, news_default, out);
}

// As for mail, a false answer leaves the buffer as it was, so the caller should not read it before
// checking the result.
bool get_default_news_account(char* out, size_t size) {
  String name;
  if (!default_name(liste_news_accounts, news_default, &name)) return false;
  copy_text(name, out, size);
  return true;
}

int32 get_news_account_index(const char* name) { return index_of(liste_news_accounts, name); }

ParlecNewsAccountData* get_news_account(const char* name) {
  ListLock<ParlecNewsAccountsList> lock(liste_news_accounts);
  return liste_news_accounts != nullptr ? liste_news_accounts->Find(name) : nullptr;
}

// Unlike the mail version, this one resets `out` before the search, so an index out of range does
// not leave an older name in it.
bool get_news_account_name(long index, String* out) {
  if (out == nullptr) return false;
  *out = "";
  return index_name(liste_news_accounts, index, out);
}

bool get_news_account_name(long index, char* out, size_t size) {
  // Copying an empty String writes just the closing zero, so the buffer is a valid text even when
  // the index is out of range. copy_text also covers a null buffer or a size of 0.
  copy_text(String(), out, size);
  String name;
  if (!index_name(liste_news_accounts, index, &name)) return false;
  copy_text(name, out, size);
  return true;
}

int32 count_news_account() {
  ListLock<ParlecNewsAccountsList> lock(liste_news_accounts);
  return liste_news_accounts != nullptr ? liste_news_accounts->CountItems() : 0;
}
