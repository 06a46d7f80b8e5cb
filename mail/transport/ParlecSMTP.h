// ParlecSMTP: sends waiting mail of one account over one SMTP connection
// (RFC 5321 with the SIZE, DSN and AUTH extensions). It connects, reads the
// greeting, says HELO or EHLO, authenticates with AUTH LOGIN or CRAM-MD5
// when the account asks for it, and sends one message (send_now) or a list
// (send_later), each through MAIL FROM, RCPT TO and DATA, with RSET after a
// refused message. A sent message gets status 4 and goes to the filters
// looper as outgoing mail. The scheduler calls the steps from its worker
// thread; a stop closes the socket from the scheduler's thread. A message's
// text for DATA may be written on a thread of the client's own while the
// connection is opened or while the server stores the message before.
#ifndef PARLEC_SMTP_H
#define PARLEC_SMTP_H

#include <stddef.h>

#include <memory>
#include <string>
#include <thread>

#include "CString.h"
#include "Entry.h"
#include "List.h"
#include "Looper.h"
#include "SupportDefs.h"

class BTimer;
class SocketIPS;

// The connection timer's code.
const uint32 kSmtpConnectionTimeout = 'cois';

class ParlecSMTP {
public:
  ParlecSMTP(const char* account_name, BLooper* looper);
  ~ParlecSMTP();

  ParlecSMTP(const ParlecSMTP&) = delete;
  ParlecSMTP& operator=(const ParlecSMTP&) = delete;

  void charge_parametres();
  bool start_connection();
  bool hello(signed char dsn);
  bool reset(bool clear);
  bool send_now(entry_ref* ref);
  // Sends every message of the list (entry_ref pointers the caller owns);
  // true only when all went.
  bool send_later(BList* refs);
  // Starts writing the DATA file of `ref` (its wire copy) on the client's
  // own thread, so that it is made while the connection is opened and
  // greeted; the send of that message takes it, and a file no send takes is
  // removed when the next one is started or the client goes. A message
  // whose file cannot be made whole is refused at its send, before MAIL
  // FROM, as when its file is made there.
  void prepare(const entry_ref& ref);
  void quit();
  int32 erreur(char* text, size_t size = 4096);
  SocketIPS* Socket() const { return socket; }

  static bool compare(const char* text, const char* part);

  bool helo();
  bool ehlo();
  bool auth();
  bool do_authentification_login(const char* challenge);
  bool do_authentification_md5(const char* challenge);
  bool mail_from();
  bool rcpt_to();
  bool data();
  // Reads a reply (its continuation lines included) and answers whether its
  // code is `code`; a final line of another code (a 4xx or 5xx refusal)
  // ends the wait with that line in `reply`.
  bool attendre_reponse(const char* code, String* reply, bool greeting);

  // The HELO and EHLO argument: this machine's host name, with the domain of
  // the network settings or the account's default domain when known.
  std::string HelloName() const;
  // HELO or EHLO with this host's name; a final 250 is success. `caller`
  // names the step in a failure's log line.
  bool Greet(const char* verb, const char* caller);

  // This client among all of the program, named by its connection timer's
  // message ("client"), so that a late time-out of an earlier client is
  // told apart.
  int64 serial;
  entry_ref* current_ref = nullptr;
  BTimer* timer = nullptr;
  int8 skip_rset = 0;
  String error_text;
  int32 error_code = 0;
  int32 state = 0;
  BLooper* looper;
  String account_name;
  SocketIPS* socket = nullptr;
  String server;
  int16 port = 25;
  String default_domain;
  int8 authentication = 0;
  String login;
  String password;
  int8 esmtp = 0;
  int8 size_extension = 0;
  int8 dsn_extension = 0;
  int8 auth_mechanism = 0;
  int32 timeout = 180;

private:
  // The DATA file of one message, removed with it.
  struct DataText;
  // Writes the file; runs on the worker's thread or the client's own.
  static void MakeDataText(DataText* text);
  // The prepared file once it is written, when it is that of `ref`; one of
  // another message (or any, for a null ref) is removed.
  std::unique_ptr<DataText> TakePrepared(const entry_ref* ref);

  bool SendMessage(entry_ref* ref);
  // Sends a command; on failure error 20.
  bool Send(const char* command, const char* step);
  // One reply, continuation lines read through: its code (0 when the last
  // line has none) and its last line.
  bool ReadReply(int32* code, String* last, const char* step);
  // The account's stored login and password, when it keeps them.
  void LoadCredentials();
  // Sends the last line of a login exchange, then clears it; 235 accepts.
  bool SendLastStep(std::string* command, const char* step);
  void SetError(int32 code, const char* text);
  String Masked(const char* text) const;
  bool ResetAfterFailure();

  // The file the message in hand's text is written to for DATA (a private
  // file, removed after the message).
  std::unique_ptr<DataText> fCurrent;
  // The file being written ahead, and the thread writing it, which only
  // that file's record is shared with until it is joined.
  std::unique_ptr<DataText> fPrepared;
  std::thread fPreparer;
  // The message send_later sends after the one in hand: its file is
  // written while the server stores the one in hand.
  const entry_ref* fNext = nullptr;
};

#endif
