// The connection scheduler: every request to check or send mail (and to
// exchange news) reaches this looper as a message. It refuses a request of
// a kind already running and otherwise starts a worker thread for it:
// "pop3_get" checks the POP3 accounts, "send_now" sends one message,
// "send_later" sends every waiting message. It owns the check timer, turns
// the connection time-outs of the clients into stops, stops a transfer by
// closing its worker's socket, and starts the new-mail notification.
//
// One mutex (transfer_lock) guards the transfer flags, the connection_*
// pointers and the three strings of the message in flight. Every worker
// carries a generation number, which its end code repeats: an end code of a
// worker that a newer one replaced is ignored.
#ifndef PARLEC_CONNECTIONS_LOOPER_H
#define PARLEC_CONNECTIONS_LOOPER_H

#include <mutex>

#include "CString.h"
#include "Entry.h"
#include "Looper.h"
#include "SupportDefs.h"

class BTimer;
class ParlecNNTP;
class ParlecPOP3;
class ParlecSMTP;
class SocketIPS;

// Blocks handed to the workers, owned and deleted by the worker.
struct Param_POP3_send_now {
  String account_name;
  entry_ref ref;
  int32 generation = 0;
};
struct Param_SMTP_send_now {
  String account_name;
  entry_ref ref;
  int32 generation = 0;
};
struct Param_NNTP {
  String account_name;
  bool put = false;
  bool get = false;
};

class ParlecConnectionsLooper : public BLooper {
public:
  // Named "ParlecConnectionsLooper", priority 10, a queue of 100; arms the
  // check timer when "Check mail every" is 1 or more, and runs.
  ParlecConnectionsLooper();
  // Sets every stop flag, then deletes the timers.
  ~ParlecConnectionsLooper() override;

  void MessageReceived(BMessage* message) override;
  void safe_quit();

  static int32 get(void* data);
  static int32 send_now(void* data);
  static int32 send_later(void* data);
  static int32 thread_mail_notification(void* data);
  static int32 start_alert(void* data);
  // The news worker ('rnca' posts and fetches, 'rngm' fetches, 'rnsm'
  // posts; "account_name" names one account). It owns its Param_NNTP.
  static int32 news_exchange(void* data);

  // The message the POP3 client is fetching (its unique-id, or its
  // Message-ID when it has none) and the account whose mail is being
  // fetched; guarded by transfer_lock.
  String uidl_en_cours;
  String id_en_cours;
  String account_en_cours;
  BTimer* timer_nntp = nullptr;
  int32 index_smtp = -1;
  int32 index_pop3 = -1;
  int32 index_nntp = -1;
  // The check timer; null when checking at intervals is off.
  BTimer* timer = nullptr;

private:
  void ArmCheckTimer();
  void StartCheck(BMessage* message);
  void StartSendLater(BMessage* message);
  void StartSendNow(BMessage* message);
  void Stop(uint32 what);
  void LogTimeout(const char* protocol, int32 index);
  void EndCheck(int32 generation);
  void EndSend(int32 generation);
  void StartNews(BMessage* message);
  void StopNews();
  void EndNews();
};

extern ParlecConnectionsLooper* looper_connection;
// The client each worker uses at this moment, or null (transfer_lock).
extern ParlecPOP3* connection_POP3;
extern ParlecSMTP* connection_SMTP;
extern ParlecNNTP* connection_NNTP;
// Set when the application or the main window starts to quit: the check
// timer then starts nothing.
extern bool dont_call_timer;

// The lock of the flags, the connection pointers and the message in flight.
std::mutex& transfer_lock();

// Called by the POP3 client around each message it fetches: the message in
// flight (its key) and, once stored, nothing.
void parlec_fetch_begins(const char* account, const char* uidl, const char* id);
void parlec_fetch_ends();
// The account whose mail the POP3 client fetches.
void parlec_fetch_account(const char* account);

// End codes of the workers.
enum : uint32 {
  kCheckEnded = 'fche',
  kSendLaterEnded = 'fsel',
  kSendNowEnded = 'fsen',
  kNewsExchangeEnded = 'fnex',
};

// The news codes: exchange, fetch, post, stop.
enum : uint32 {
  kNewsSendReceive = 'rnca',
  kNewsReceive = 'rngm',
  kNewsSend = 'rnsm',
  kStopNntp = 'sntp',
};

#endif
