// The connection scheduler: requests while a transfer runs, the accounts a
// check or a send skips, stops, the check timer, the relay through the
// accounts window, and a whole check against dovecot.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "BTimer.h"
#include "MailServers.h"
#include "ParlecConnectionsLooper.h"
#include "ParlecPOP3.h"
#include "ParlecStatusLooper.h"
#include "Preferences.h"
#include "ScriptedServer.h"
#include "TransportTest.h"

namespace {

const char kSchedulerPassword[] = "Sched-pw3";

class SchedulerStatusRecorder : public ParlecStatusLooper {
public:
  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> hold(fLock);
    fWhats.push_back(message->what);
  }
  std::vector<uint32> Whats()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fWhats;
  }
  int Count(uint32 what)
  {
    std::lock_guard<std::mutex> hold(fLock);
    return static_cast<int>(std::count(fWhats.begin(), fWhats.end(), what));
  }

private:
  std::mutex fLock;
  std::vector<uint32> fWhats;
};

class SchedulerTest : public TransportTest {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    fStatus = new SchedulerStatusRecorder;
    fStatus->Run();
    looper_status = fStatus;
  }

  void TearDown() override
  {
    if (looper_connection != nullptr) {
      // Let running workers end before the globals go.
      looper_connection->PostMessage(kStopPop3);
      looper_connection->PostMessage(kStopSmtp);
      WaitIdle();
      ParlecConnectionsLooper* looper = looper_connection;
      looper->safe_quit();
    }
    parlec_clear_looper_status(fStatus);
    if (fStatus->Lock()) {
      // Its end would take the other loopers: the fixture ends them itself.
      fStatus->Quit();
    }
    TransportTest::TearDown();
  }

  void StartScheduler() { looper_connection = new ParlecConnectionsLooper; }

  static bool CheckRunning()
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    return check_mail_en_cours;
  }
  static bool SendRunning()
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    return send_mail_en_cours;
  }

  // Waits until no check or send runs and the scheduler handled its codes.
  void WaitIdle()
  {
    // The requests posted so far have started their workers.
    if (looper_connection != nullptr) {
      EXPECT_TRUE(SyncLooper(looper_connection));
    }
    EXPECT_TRUE(WaitForCondition([] { return !CheckRunning() && !SendRunning(); }, 30000000));
    // A worker clears its flag before it posts its end code: once the
    // workers are gone, their end codes wait in the scheduler's queue.
    EXPECT_TRUE(WaitForCondition(
        [] {
          return find_thread("pop3_get") < 0 && find_thread("send_later") < 0 &&
                 find_thread("send_now") < 0;
        },
        30000000));
    if (looper_connection != nullptr) {
      EXPECT_TRUE(SyncLooper(looper_connection));
    }
    EXPECT_TRUE(SyncLooper(fStatus));
  }

  SchedulerStatusRecorder* fStatus = nullptr;
};

// A POP3 server that counts its connections and holds each one after the
// greeting until the client goes.
struct HoldingPop3 {
  std::atomic<int> connections{0};
  ScriptedServer server{[this](ScriptedConnection& connection) {
                          connections++;
                          connection.Send("+OK ready\r\n");
                          connection.ReadToEnd();
                        },
                        4};
};

}  // namespace

TEST_F(SchedulerTest, ACheckDuringACheckOnlyRestartsTheTimerAndAStopLogsNothing)
{
  preferences->check_mail_every = 5;
  StartScheduler();
  ASSERT_NE(nullptr, looper_connection->timer);
  HoldingPop3 pop3;
  AddAccount("held", pop3.server.Port(), 0, "alice", kSchedulerPassword);
  looper_connection->PostMessage('chek');
  ASSERT_TRUE(WaitForCondition([&] { return pop3.connections == 1; }));
  looper_connection->PostMessage('chek');
  looper_connection->PostMessage('rmgm');
  ASSERT_TRUE(SyncLooper(looper_connection));
  EXPECT_TRUE(CheckRunning());
  EXPECT_TRUE(looper_connection->timer->IsRunning());
  looper_connection->PostMessage(kStopPop3);
  WaitIdle();
  EXPECT_EQ(1, pop3.connections.load());
  EXPECT_EQ(1, fStatus->Count(kStatusPop3Active));
  EXPECT_EQ(1, fStatus->Count(kStatusPop3Stopped));
  EXPECT_EQ("", LogText());
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    EXPECT_FALSE(forced_stop_pop3);
    EXPECT_EQ(nullptr, connection_POP3);
  }
}

TEST_F(SchedulerTest, ChecksSkipImapInactiveAndNotGettingAccounts)
{
  StartScheduler();
  EXPECT_EQ(nullptr, looper_connection->timer);
  // No account at all: the check ends at once.
  looper_connection->PostMessage('chek');
  WaitIdle();
  EXPECT_EQ(1, fStatus->Count(kStatusPop3Stopped));

  HoldingPop3 pop3;
  AddAccount("imap", pop3.server.Port(), 0)->type = 1;
  AddAccount("off", pop3.server.Port(), 0)->get = 0;
  AddAccount("inactive", pop3.server.Port(), 0)->active = 0;
  looper_connection->PostMessage('chek');
  WaitIdle();
  // An account name that no account has.
  BMessage named('chek');
  named.AddString("account_name", "nobody");
  looper_connection->PostMessage(&named);
  WaitIdle();
  EXPECT_EQ(0, pop3.connections.load());
  EXPECT_EQ(3, fStatus->Count(kStatusPop3Stopped));
}

TEST_F(SchedulerTest, SendLaterConnectsOnlyForWaitingMessagesNotOpenInAComposer)
{
  StartScheduler();
  std::atomic<int> connections{0};
  ScriptedServer server(
      [&](ScriptedConnection& connection) {
        connections++;
        connection.Send("220 hi\r\n");
        std::string line;
        bool data = false;
        while (connection.ReadLine(&line)) {
          if (data) {
            if (line == ".") {
              data = false;
              connection.Send("250 ok\r\n");
            }
            continue;
          }
          data = line == "DATA";
          connection.Send(data ? "354 go\r\n" : line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
          if (line == "QUIT")
            return;
        }
      },
      2);
  AddAccount("sender", 0, server.Port());
  AddAccount("lazy", 0, server.Port())->put = 0;
  Outgoing("lazy-mail", "lazy", "x@example.net", "x\n");
  looper_connection->PostMessage('sepm');
  WaitIdle();
  EXPECT_EQ(0, connections.load());

  entry_ref open = Outgoing("open-mail", "sender", "y@example.net", "y\n");
  transport_services().composer_has = [&](const entry_ref* ref) { return *ref == open; };
  looper_connection->PostMessage('rmsm');
  WaitIdle();
  EXPECT_EQ(0, connections.load());

  entry_ref waiting = Outgoing("waiting-mail", "sender", "z@example.net", "z\n");
  looper_connection->PostMessage('sepm');
  WaitIdle();
  EXPECT_EQ(1, connections.load());
  ParlecMail sent(&waiting);
  int32 status = 0;
  sent.get_status(&status);
  EXPECT_EQ(4, status);
  ParlecMail kept(&open);
  kept.get_status(&status);
  EXPECT_EQ(3, status);
  EXPECT_EQ(3, fStatus->Count(kStatusSmtpStopped));
}

TEST_F(SchedulerTest, TheTimerArmsFromThePreferencesAndIsIgnoredWhenQuitting)
{
  preferences->check_mail_every = 0;
  StartScheduler();
  EXPECT_EQ(nullptr, looper_connection->timer);
  preferences->check_mail_every = 5;
  looper_connection->PostMessage('brpf');
  ASSERT_TRUE(SyncLooper(looper_connection));
  ASSERT_NE(nullptr, looper_connection->timer);
  EXPECT_TRUE(looper_connection->timer->IsRunning());
  EXPECT_EQ(300000000, looper_connection->timer->Duration());

  dont_call_timer = true;
  looper_connection->PostMessage('rmct');
  ASSERT_TRUE(SyncLooper(looper_connection));
  EXPECT_TRUE(transport_services_record().empty());

  // Not quitting: the firing goes to the accounts window, whose answer
  // sends and checks everything.
  dont_call_timer = false;
  looper_connection->PostMessage('rmct');
  ASSERT_TRUE(SyncLooper(looper_connection));
  WaitIdle();
  EXPECT_EQ(std::vector<std::string>{"accounts_relay rmct"}, transport_services_record());
  EXPECT_EQ(1, fStatus->Count(kStatusPop3Active));
  EXPECT_EQ(1, fStatus->Count(kStatusSmtpActive));
}

// Without the accounts window and the composers, the transport's requests
// to them say that they are missing, by name, where their defaults noted
// the request and answered for them: the relay passed the check on as if
// the window had, and "no composer has it" let an open message be sent.
TEST_F(SchedulerTest, TheAccountsRelayAndTheComposersAnswerAreMissingUntilInstalled)
{
  reset_transport_services();
  EXPECT_TRUE(transport_services().ask_password.installed());
  StartScheduler();
  {
    AlertScript alerts;
    alerts.Expect("missing service: accounts_relay");
    looper_connection->PostMessage('rmca');
    WaitIdle();
  }
  EXPECT_EQ(0, fStatus->Count(kStatusPop3Active));
  EXPECT_EQ(0, fStatus->Count(kStatusSmtpActive));
  EXPECT_TRUE(transport_services_record().empty());

  entry_ref open = Outgoing("open-mail", "sender", "y@example.net", "y\n");
  AlertScript alerts;
  alerts.Expect("missing service: composer_has");
  EXPECT_FALSE(transport_services().composer_has(&open));
}

TEST_F(SchedulerTest, StaleTimeOutsAndEndCodesChangeNothing)
{
  StartScheduler();
  HoldingPop3 pop3;
  AddAccount("held", pop3.server.Port(), 0);
  looper_connection->PostMessage('chek');
  ASSERT_TRUE(WaitForCondition([&] { return pop3.connections == 1; }));
  BMessage stale('coip');
  stale.AddInt64("client", 0);
  looper_connection->PostMessage(&stale);
  ASSERT_TRUE(SyncLooper(looper_connection));
  EXPECT_TRUE(CheckRunning());
  EXPECT_EQ("", LogText());
  // Nor does the end code of an earlier worker.
  BMessage ended(kCheckEnded);
  ended.AddInt32("generation", 0);
  looper_connection->PostMessage(&ended);
  ASSERT_TRUE(SyncLooper(looper_connection));
  EXPECT_TRUE(CheckRunning());
  ASSERT_TRUE(SyncLooper(fStatus));
  EXPECT_EQ(0, fStatus->Count(kStatusPop3Stopped));
  // The time-out of the client at work: one log line, then the stop.
  int64 serial = 0;
  {
    std::lock_guard<std::mutex> hold(transfer_lock());
    ASSERT_NE(nullptr, connection_POP3);
    serial = connection_POP3->serial;
  }
  BMessage current('coip');
  current.AddInt64("client", serial);
  looper_connection->PostMessage(&current);
  WaitIdle();
  EXPECT_EQ("held :  POP3 : The server is not responding\n", LogText());
}

TEST_F(SchedulerTest, AStopDuringAFetchForgetsOnlyTheMessageInFlight)
{
  StartScheduler();
  std::atomic<bool> cut{false};
  ScriptedServer server([&](ScriptedConnection& connection) {
    connection.Send("+OK ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      if (line == "CAPA")
        connection.Send(Pop3Capabilities());
      else if (line == "STAT")
        connection.Send("+OK 2 80\r\n");
      else if (line == "LIST")
        connection.Send("+OK\r\n1 40\r\n2 40\r\n.\r\n");
      else if (line == "UIDL")
        connection.Send("+OK\r\n1 first\r\n2 second\r\n.\r\n");
      else if (line == "RETR 2")
        connection.Send("+OK\r\nSubject: two\r\n\r\ntwo\r\n.\r\n");
      else if (line == "RETR 1") {
        // Half a message, then silence until the client goes.
        connection.Send("+OK\r\nSubject: one\r\n\r\nhal");
        cut = true;
        connection.ReadToEnd();
        return;
      } else
        connection.Send("+OK\r\n");
    }
  });
  AddAccount("stopped", server.Port(), 0, "alice", kSchedulerPassword);
  looper_connection->PostMessage('chek');
  ASSERT_TRUE(WaitForCondition([&] { return cut.load(); }));
  ASSERT_TRUE(WaitForCondition([] {
    std::lock_guard<std::mutex> hold(transfer_lock());
    return looper_connection->uidl_en_cours == "first";
  }));
  looper_connection->PostMessage(kStopPop3);
  WaitIdle();
  // The message fetched before stays; the one in flight left nothing.
  ASSERT_EQ(1, liste_mails->CountItems());
  EXPECT_STREQ("second", liste_mails->retourne(0)->UIDL.Text());
  EXPECT_EQ(1u, Files(kIn).size());
  EXPECT_EQ("", LogText());
}

TEST_F(SchedulerTest, ACheckFetchesNewMailOnceAndNotifies)
{
  if (!DovecotServer::Available())
    GTEST_SKIP() << "dovecot is not installed";
  DovecotServer dovecot;
  dovecot.AddUser("alice", kSchedulerPassword);
  for (int i = 1; i <= 3; i++)
    dovecot.AddMessage("alice", "Subject: End to end " + std::to_string(i) + "\r\n\r\nbody\r\n");
  ASSERT_TRUE(dovecot.Start());
  AddAccount("home", dovecot.Port(), 0, "alice", kSchedulerPassword);
  preferences->notify_text_log = 1;
  preferences->notify_text_log_string = "New mail";
  StartScheduler();
  looper_connection->PostMessage('chek');
  WaitIdle();
  ASSERT_TRUE(WaitForCondition([] {
    std::lock_guard<std::mutex> hold(transfer_lock());
    return !thread_mail_notification_en_cours;
  }));
  ASSERT_TRUE(SyncLooper(looper_mail));
  EXPECT_EQ((std::vector<std::string>{"End to end 1", "End to end 2", "End to end 3"}), Files(kIn));
  EXPECT_EQ(3, liste_mails->CountItems());
  EXPECT_NE(std::string::npos, LogText().find("notification : New mail"));

  looper_connection->PostMessage('chek');
  WaitIdle();
  EXPECT_EQ(3u, Files(kIn).size());
  EXPECT_EQ(3, liste_mails->CountItems());
  std::string log = LogText();
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
}

TEST_F(SchedulerTest, ARefusedPasswordGivesOneLogLine)
{
  if (!DovecotServer::Available())
    GTEST_SKIP() << "dovecot is not installed";
  DovecotServer dovecot;
  dovecot.AddUser("alice", kSchedulerPassword);
  dovecot.AddMessage("alice", "Subject: Waiting\r\n\r\nbody\r\n");
  ASSERT_TRUE(dovecot.Start());
  AddAccount("home", dovecot.Port(), 0, "alice", "not-it-Pw1");
  StartScheduler();
  looper_connection->PostMessage('chek');
  WaitIdle();
  std::string log = LogText();
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_NE(std::string::npos, log.find("home : -ERR")) << log;
  EXPECT_EQ((std::vector<std::string>{"home"}), PasswordAsks());
  EXPECT_TRUE(Files(kIn).empty());
  // The next check is asked again and given the right password.
  AnswerPasswords({kSchedulerPassword});
  looper_connection->PostMessage('chek');
  WaitIdle();
  ASSERT_TRUE(SyncLooper(looper_mail));
  EXPECT_EQ((std::vector<std::string>{"Waiting"}), Files(kIn));
}
