// ParlecPOP3: fetches the new mail of one POP3 account in one session. It
// connects, logs in with USER and PASS or with APOP, lists the messages,
// decides from the fetched-message database which are new, which are to be
// deleted on the server and which are to be fetched again, downloads each
// new message into a hidden file of "in", records it in the database the
// moment it is whole, hands it to the incoming-mail looper (which shows it)
// and deletes messages on the server as the account asks; Fetch says why a
// kill at any point loses nothing and doubles nothing. The scheduler calls
// the steps in order from its worker thread; a stop closes the socket from
// the scheduler's thread.
#ifndef PARLEC_POP3_H
#define PARLEC_POP3_H

#include <stddef.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "CString.h"
#include "Entry.h"
#include "List.h"
#include "Looper.h"
#include "SupportDefs.h"

class BTimer;
class SocketIPS;

// One message on the server.
class POP3Data {
public:
  int32 numero = 0;
  int32 taille = 0;
  String uidl;
  bool recherche_uidl = false;
  String id;
  bool recherche_id = false;
  bool ne_pas_recuperer = false;
  bool recuperation_partielle = false;
  bool recuperation_complete = false;
  bool effacer_apres = false;
  bool garder_sur_serveur = false;
};

// The connection timer's code, posted to the scheduler when a connect
// takes longer than the account's time-out.
const uint32 kPop3ConnectionTimeout = 'coip';

class ParlecPOP3 {
public:
  ParlecPOP3(const char* account_name, BLooper* looper);
  ~ParlecPOP3();

  ParlecPOP3(const ParlecPOP3&) = delete;
  ParlecPOP3& operator=(const ParlecPOP3&) = delete;

  void charge_parametres();
  bool start_connection();
  bool capa();
  bool authorization();
  bool listage();
  bool purge_serveur_avant();
  // The number of messages fetched, or -1.
  int32 recuperation();
  bool purge_serveur_apres();
  bool quit();

  // Copies the error text into buffer (of `size` bytes) and answers the code.
  int32 erreur(char* buffer, size_t size = 4096);
  int32 etat() const { return state; }
  // The connection, null before start_connection and after a full disk.
  SocketIPS* Socket() const { return socket; }
  void effacer_tout();
  static bool compare(const char* line, const char* word);
  void coupure_apop(const char* greeting);
  bool recuperation_mail(int32 index, int32* count);
  bool recuperation_mail_partielle(int32 index, int32* count);

  // This client among all of the program, named by its connection timer's
  // message ("client"), so that a late time-out of an earlier client is
  // told apart.
  int64 serial;
  entry_ref* current_ref = nullptr;
  BTimer* timer = nullptr;
  String error_text;
  String reply;
  String apop_timestamp;
  int32 error_code = 0;
  int32 state = 0;
  BLooper* looper;
  String account_name;
  SocketIPS* socket = nullptr;
  bool apop_possible = false;
  // The server's CAPA answer named PIPELINING (RFC 2449): the fetch sends
  // its RETR and DELE commands ahead of their answers.
  bool pipelining = false;
  String server;
  String login;
  String password;
  int16 port = 110;
  int8 authentication = 0;
  int8 server_mode = 0;
  int8 delete_after = 0;
  int8 leave_days = 0;
  int8 dont_mark = 0;
  int32 message_limit = 0;
  int32 message_limit_number = 0;
  int32 message_size_limit = 0;
  int32 message_size_limit_number = 0;
  int32 timeout = 180;
  // The messages stored in this session, also when a later step failed.
  int32 fetched_count = 0;
  // The present error has its line in the log already (the server's answer
  // to a refused login): the scheduler writes no second one.
  bool error_logged = false;
  // The password was typed by the user during this session.
  bool asked_password = false;
  BList messages;

private:
  POP3Data* Entry(int32 index) const { return static_cast<POP3Data*>(messages.ItemAt(index)); }
  bool Positive(const String& line) const;
  // Sends a command; on failure error 20 with the send text.
  bool Send(const char* command, const char* step, const char* shown = nullptr);
  bool Receive(String* line, const char* step, bool keep_lf = false);
  // The lines of a multi-line answer up to its line of a single dot, each
  // given to `each`; false when the connection failed.
  bool ReadListing(const char* step, const std::function<void(const String&)>& each);
  void SetError(int32 code, const char* text);
  void Fail(int32 code, const String& reply);
  // Asks the user for the password; false when none was given.
  bool AskPassword();
  void KeepPassword();
  bool Dele(int32 numero);
  bool Fetch(int32 index, int32* count, bool partial);
  // The command that fetches the entry: TOP for a partial fetch, else RETR.
  std::string FetchCommand(int32 index, bool partial) const;
  // With pipelining, while the fetch runs (recuperation): the commands sent
  // whose answers are not read yet, oldest first, and the next entry whose
  // fetch command is not sent. Without, the queue stays empty and each
  // command waits for its answer.
  struct Pending {
    bool fetch;  // a RETR or TOP (an answer of many lines), else a DELE
    int32 index;
  };
  std::deque<Pending> pending;
  int32 next_ahead = 0;
  bool ahead = false;
  // Sends the fetch commands of the entries from `index` on that the window
  // has room for; false when a send failed.
  bool SendAhead(int32 index);
  // Reads the answers of the DELEs sent before the oldest fetch command
  // waiting, or with `all` every answer waiting (a fetch's whole text is
  // read and dropped: the message stays unrecorded on the server); false
  // when the connection failed.
  bool ReadPending(bool all);
  // The messages written whole whose flush to the disk runs while the next
  // ones arrive, oldest first (see Fetch).
  struct Flushing;
  // Finishes the waiting messages in order, each once it is on the disk:
  // all of them with `all`, else those flushed already and the oldest
  // while too many wait. `dele` deletes them from the server where the
  // account asks (not after a failure: the connection may be gone). False
  // after a message could not be finished (DiskFull said why).
  bool FinishFlushed(int32* count, bool all, bool dele);
  // Forgets the waiting messages and removes their files: they were not
  // recorded, so the next check fetches them again.
  void DiscardFlushing();
  std::unique_ptr<Flushing> flushing;
  // Ends the session after a message could not be stored: closes the
  // connection, saves the database and tells the user why (`error`, an
  // errno value: the disk full among others).
  void DiskFull(int error);
  // The text with the password masked, for what the user or a log sees.
  String Masked(const char* text) const;
};

// At the program's start, before any check: the messages that a check
// killed on the way left in "in". A partial download goes; a message that
// came whole is recorded as fetched (when its record was lost with the
// program) and finished as new mail is. Answers how many were finished.
int32 parlec_recover_fetched_messages();

#endif
