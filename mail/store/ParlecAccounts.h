// Account records and account lists: the mail accounts (POP3 or IMAP for
// receiving plus an SMTP server) in ParlecMultiAccounts and the news accounts
// in ParlecNewsAccounts, both settings list files of the settings folder.
// Accounts are found by name through the free accessors below, which work on
// the global lists.
//
// The lists are used from the protocol threads and the windows at once: each
// operation takes the list's lock, and a caller that walks the records holds
// it with Lock()/Unlock(). The files hold passwords: they are created for
// their owner only (0600) in a settings folder of mode 0700.
#ifndef PARLEC_ACCOUNTS_H
#define PARLEC_ACCOUNTS_H

#include <stddef.h>

#include <mutex>

#include "CString.h"
#include "Message.h"
#include "ParlecList.h"

class BMenu;
class ParlecCycle;

class ParlecMailAccountData : public ParlecListItem {
public:
  ParlecMailAccountData() = default;

  void charge(BMessage* record);
  void sauve(BMessage* record) const;
  void Compose(String* out) const;
  // Every field but the optional headers; passwords are never printed.
  void PrintToStream() override;

  int8 type = 0;
  String account_name, name, organization, account, email, reply_to, password;
  // Ports 1 to 65535; the file keeps them under 16-bit keys.
  String POP3_server;
  uint16 POP3_port = 110;
  String IMAP_server;
  uint16 IMAP_port = 143;
  String SMTP_server;
  uint16 SMTP_port = 25;
  int8 SMTP_esmtp = 0;
  String SMTP_domain;
  int8 POP3_server_mode = 0;
  int8 POP3_delete_after = 0;
  int8 POP3_leave_on_server_days = 0;
  int8 POP3_remove_permanently_on_server = 0;
  int8 POP3_authentication = 0;
  int8 POP3_dont_mark_previously_downloaded_mail_as_read = 0;
  int32 message_limit = 1;
  int32 message_limit_number = 500;
  int32 message_size_limit = 0;
  int32 message_size_limit_number = 100;
  int8 SMTP_authentification = 0;
  String SMTP_authentification_login, SMTP_authentification_password;
  String IMAP_root;
  int8 par_default = 1;
  int8 get = 1;
  int8 put = 1;
  int8 active = 1;
  int32 timeout = 180;
  String default_domain;
  String signature;
  int8 signature_creating = 1;
  int8 signature_replying = 1;
  String optional_header;
};

class ParlecNewsAccountData : public ParlecListItem {
public:
  ParlecNewsAccountData() = default;

  void charge(BMessage* record);
  void sauve(BMessage* record) const;
  void Compose(String* out) const;
  void PrintToStream() override;

  String account_name, name, organization, email, reply_to;
  String NNTP_server;
  uint16 NNTP_port = 119;
  int8 NNTP_authentification = 0;
  String NNTP_authentification_login, NNTP_authentification_password;
  int8 get = 1;
  int8 put = 1;
  int8 active = 1;
  int8 par_default = 1;
  int32 timeout = 180;
  String signature;
  int8 signature_creating = 1;
  int8 signature_replying = 1;
  int32 message_limit = 1;
  int32 message_limit_number = 500;
  String optional_header;
};

struct ParlecListFormat;

// What both account lists share: the records found by name, the lock, and
// loading and saving their file. After loading, only the first record that
// has the default flag keeps it.
template <class Data>
class ParlecAccountRecords : public ParlecList {
public:
  void Lock() { fLock.lock(); }
  void Unlock() { fLock.unlock(); }

  void charge_liste();
  // False when the file could not be written; the previous file then stays.
  bool sauve_liste();

  Data* Record(int32 index) const { return static_cast<Data*>(ItemAt(index)); }
  // The first account of that name, or null (the caller holds the lock).
  Data* Find(const char* name) const;

  // Adds the name of every active account, in list order, to the cycle and
  // selects the default account's label (the first when no active account
  // is the default). With `warn`, a missing active default is told in an
  // alert.
  void construit_popup(ParlecCycle* cycle, bool warn);

protected:
  ParlecAccountRecords(const ParlecListFormat& format, const char* class_name)
      : fFormat(format), fClassName(class_name) {}

private:
  const ParlecListFormat& fFormat;
  const char* fClassName;
  std::recursive_mutex fLock;
};

// Loads its file when made, saves it when destroyed.
class ParlecMailAccountsList : public ParlecAccountRecords<ParlecMailAccountData> {
public:
  ParlecMailAccountsList();
  ~ParlecMailAccountsList() override;

  // Appends an account made from the platform's mail settings (not saved).
  void init_from_BeOSMail();
  // One item per active account whose get (or put) flag matches.
  void construit_menu(BMenu* menu, uint32 what, bool get, bool put);

  static ParlecMailAccountData* get_account_data(long index);
  static ParlecMailAccountData* get_account(const char* name);
};

class ParlecNewsAccountsList : public ParlecAccountRecords<ParlecNewsAccountData> {
public:
  ParlecNewsAccountsList();
  ~ParlecNewsAccountsList() override;

  // One item per active account whose get (or put) flag matches, as for
  // mail: the Connections menu's news submenus.
  void construit_menu(BMenu* menu, uint32 what, bool get, bool put);
};

// Mail account accessors on liste_mail_accounts. Each clears its out
// parameter, then copies the field of the first account of that name and
// answers true; for an unknown name it answers false. Texts go into a String, or into a buffer of `size`
// bytes that is never written past (a longer text is cut).
bool get_name(const char* name, char* out, size_t size);
bool get_name(const char* name, String* out);
bool get_organization(const char* name, char* out, size_t size);
bool get_organization(const char* name, String* out);
bool get_account(const char* name, char* out, size_t size);
bool get_account(const char* name, String* out);
bool get_password(const char* name, char* out, size_t size);
bool get_password(const char* name, String* out);
bool get_email(const char* name, char* out, size_t size);
bool get_email(const char* name, String* out);
bool get_reply_to(const char* name, char* out, size_t size);
bool get_reply_to(const char* name, String* out);
bool get_POP3_server(const char* name, char* out, size_t size);
bool get_POP3_server(const char* name, String* out);
bool get_IMAP_server(const char* name, char* out, size_t size);
bool get_IMAP_server(const char* name, String* out);
bool get_SMTP_server(const char* name, char* out, size_t size);
bool get_SMTP_server(const char* name, String* out);
bool get_SMTP_domain(const char* name, char* out, size_t size);
bool get_SMTP_domain(const char* name, String* out);
bool get_SMTP_authentification_login(const char* name, char* out, size_t size);
bool get_SMTP_authentification_login(const char* name, String* out);
bool get_SMTP_authentification_password(const char* name, char* out, size_t size);
bool get_SMTP_authentification_password(const char* name, String* out);
bool get_IMAP_root(const char* name, char* out, size_t size);
bool get_IMAP_root(const char* name, String* out);
bool get_default_domain(const char* name, char* out, size_t size);
bool get_default_domain(const char* name, String* out);
bool get_signature(const char* name, char* out, size_t size);
bool get_signature(const char* name, String* out);

bool get_POP3_port(const char* name, uint16* out);
bool get_IMAP_port(const char* name, uint16* out);
bool get_SMTP_port(const char* name, uint16* out);
bool get_SMTP_esmtp(const char* name, signed char* out);
bool get_SMTP_authentification(const char* name, signed char* out);
bool get_server_mode(const char* name, signed char* out);
bool get_delete_after(const char* name, signed char* out);
bool get_leave_on_server_days(const char* name, signed char* out);
bool get_remove_permanently_on_server(const char* name, signed char* out);
bool get_POP3_authentication(const char* name, signed char* out);
bool get_dont_mark(const char* name, signed char* out);
bool get_get(const char* name, signed char* out);
bool get_put(const char* name, signed char* out);
bool get_active(const char* name, signed char* out);
bool get_default(const char* name, signed char* out);
bool get_timeout(const char* name, int32* out);
bool get_sign_creating(const char* name, signed char* out);
bool get_sign_replying(const char* name, signed char* out);
bool get_message_limit(const char* name, int32* out);
bool get_message_limit_number(const char* name, int32* out);
bool get_message_size_limit(const char* name, int32* out);
bool get_message_size_limit_number(const char* name, int32* out);
bool get_optional_headers(const char* name, String* out);
// Leaves `out` untouched when the account is unknown.
bool get_account_type(const char* name, signed char* out);

void set_get(const char* name, signed char value);
void set_put(const char* name, signed char value);
// The first account whose default flag is exactly 1.
bool get_default_mail_account(char* out, size_t size);
bool get_default_mail_account(String* out);
int32 get_mail_account_index(const char* name);
ParlecMailAccountData* get_account_data(long index);
ParlecMailAccountData* get_account(const char* name);
bool get_account_name(long index, char* out, size_t size);
bool get_account_name(long index, String* out);
int32 count_mail_account();

// News account accessors on liste_news_accounts.
bool get_news_name(const char* name, char* out, size_t size);
bool get_news_name(const char* name, String* out);
bool get_news_reply_to(const char* name, char* out, size_t size);
bool get_news_reply_to(const char* name, String* out);
bool get_news_signature(const char* name, char* out, size_t size);
bool get_news_signature(const char* name, String* out);
bool get_news_sign_creating(const char* name, signed char* out);
bool get_news_sign_replying(const char* name, signed char* out);
bool get_news_optional_headers(const char* name, String* out);
bool get_default_news_account(char* out, size_t size);
bool get_default_news_account(String* out);
int32 get_news_account_index(const char* name);
ParlecNewsAccountData* get_news_account(const char* name);
bool get_news_account_name(long index, char* out, size_t size);
bool get_news_account_name(long index, String* out);
int32 count_news_account();

#endif
