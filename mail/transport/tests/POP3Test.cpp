// The POP3 client against a dovecot started by the test (logins, listings,
// the database of fetched mail, server actions, age and size limits, the
// message limit) and against a scripted server for what real servers never
// do (no UIDL and no TOP, APOP without a time stamp, a refused RETR, a cut
// in the middle of a message, a full disk, silence).
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "FileSizeLimit.h"
#include "MailServers.h"
#include "ParlecPOP3.h"
#include "ScriptedServer.h"
#include "SocketIPS.h"
#include "TransportTest.h"

namespace {

const char kPassword[] = "s3cret-Pw9";

std::string Message(int n, int body_lines = 3)
{
  std::string text = "From: Sender " + std::to_string(n) + " <sender@example.org>\r\n"
                     "To: alice@example.org\r\n"
                     "Subject: Message " + std::to_string(n) + "\r\n"
                     "Message-Id: <m" + std::to_string(n) + "@example.org>\r\n"
                     "\r\n";
  for (int i = 1; i <= body_lines; i++)
    text += "line " + std::to_string(i) + " of message " + std::to_string(n) + "\r\n";
  return text;
}

class POP3Test : public TransportTest {
protected:
  struct Outcome {
    int32 fetched = -2;
    int32 error = 0;
    std::string text;
    bool quit = false;
  };

  // One session as the scheduler runs it: the steps in order, QUIT after a
  // failure, the incoming-mail looper given time to finish the messages.
  Outcome Session(const char* account)
  {
    Outcome outcome;
    ParlecPOP3 client(account, nullptr);
    client.charge_parametres();
    bool ok = client.start_connection() && client.capa() && client.authorization() &&
              client.listage() && client.purge_serveur_avant();
    if (ok) {
      outcome.fetched = client.recuperation();
      ok = outcome.fetched >= 0 && client.purge_serveur_apres();
    }
    char text[4096];
    outcome.error = client.erreur(text);
    outcome.text = text;
    outcome.quit = client.quit();
    EXPECT_TRUE(SyncLooper(looper_mail));
    return outcome;
  }

  void StartDovecot(int messages)
  {
    if (!DovecotServer::Available())
      GTEST_SKIP() << "dovecot is not installed (tools/setup installs it)";
    fDovecot = std::make_unique<DovecotServer>();
    fDovecot->AddUser("alice", kPassword);
    for (int i = 1; i <= messages; i++)
    {
      fMaildir.push_back(Message(i));
      fDovecot->AddMessage("alice", Message(i));
    }
    ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  }

  // The message files of the maildir that are still on the server.
  int OnServer() const
  {
    int count = 0;
    for (const char* sub : {"/new", "/cur"})
      for (auto& item : std::filesystem::directory_iterator(fDovecot->Maildir("alice") + sub)) {
        (void)item;
        count++;
      }
    return count;
  }

  // The texts put into the maildir.
  std::vector<std::string> fMaildir;
  // The subjects of the messages in "in", as the incoming-mail looper named
  // their files.
  std::vector<std::string> Inbox() { return Files(kIn); }

  std::unique_ptr<DovecotServer> fDovecot;
};

}  // namespace

TEST_F(POP3Test, FetchesNewMailWithUserAndApopAndStoresItAsTheServerHasIt)
{
  StartDovecot(3);
  for (int8 authentication : {0, 1}) {
    SCOPED_TRACE(authentication);
    ParlecMailAccountData* account =
        AddAccount(authentication == 0 ? "user" : "apop", fDovecot->Port(), 0, "alice", kPassword);
    account->POP3_authentication = authentication;
    testing::internal::CaptureStdout();
    Outcome outcome = Session(account->account_name.Text());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(3, outcome.fetched) << outcome.text;
    EXPECT_EQ(0, outcome.error);
    EXPECT_TRUE(outcome.quit);
    EXPECT_EQ("", output) << "the session's steps are not printed";
  }
  // Both accounts fetched all three: six files, each equal to its maildir
  // file, each recorded once per account.
  std::vector<std::string> names = Inbox();
  ASSERT_EQ(6u, names.size());
  std::map<std::string, int> seen;
  for (const std::string& name : names) {
    std::string text = ReadVirtual(std::string(kIn) + "/" + name);
    auto match = std::find_if(fMaildir.begin(), fMaildir.end(),
                              [&](const std::string& sent) { return sent == text; });
    EXPECT_NE(fMaildir.end(), match) << name;
    seen[text]++;
    entry_ref ref;
    BEntry((std::string(kIn) + "/" + name).c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    int32 status = 0;
    EXPECT_TRUE(mail.get_status(&status));
    EXPECT_EQ(1, status);
    int8 loaded = -1;
    EXPECT_TRUE(mail.get_content_loaded(&loaded));
    EXPECT_EQ(1, loaded);
  }
  EXPECT_EQ(3u, seen.size());
  EXPECT_EQ(6, liste_mails->CountItems());
  EXPECT_EQ(3, OnServer());
  // Known unique-ids are skipped: a second check fetches nothing.
  EXPECT_EQ(0, Session("user").fetched);
  EXPECT_EQ(6u, Inbox().size());
}

// A message of several megabytes is written in many blocks, the disk asked
// to start writing the first ones while the rest arrives: the file still
// holds the message as the server has it, its dots undoubled.
TEST_F(POP3Test, AMessageOfSeveralMegabytesIsStoredAsTheServerHasIt)
{
  if (!DovecotServer::Available())
    GTEST_SKIP() << "dovecot is not installed (tools/setup installs it)";
  std::string text = Message(1, 0);
  for (int i = 0; text.size() < 3 * 1024 * 1024 + 777; i++)
    text += (i % 97 == 0 ? ".a line that starts with a dot, " : "a line of a long message, ") +
            std::to_string(i) + "\r\n";
  fDovecot = std::make_unique<DovecotServer>();
  fDovecot->AddUser("alice", kPassword);
  fDovecot->AddMessage("alice", text);
  ASSERT_TRUE(fDovecot->Start()) << fDovecot->Log();
  AddAccount("long", fDovecot->Port(), 0, "alice", kPassword);
  Outcome outcome = Session("long");
  EXPECT_EQ(1, outcome.fetched) << outcome.text;
  ASSERT_EQ(std::vector<std::string>{"Message 1"}, Inbox());
  EXPECT_TRUE(ReadVirtual(std::string(kIn) + "/Message 1") == text);
}

TEST_F(POP3Test, AnEmptyMailboxFetchesNothingAndSaysQuit)
{
  StartDovecot(0);
  AddAccount("empty", fDovecot->Port(), 0, "alice", kPassword);
  Outcome outcome = Session("empty");
  EXPECT_EQ(0, outcome.fetched);
  EXPECT_TRUE(outcome.quit);
  EXPECT_TRUE(Inbox().empty());
}

TEST_F(POP3Test, ARefusedLoginIsLoggedWithoutThePasswordAndAsksForAnother)
{
  StartDovecot(1);
  ParlecMailAccountData* account = AddAccount("wrong", fDovecot->Port(), 0, "alice", "not-the-Pw7");
  // The user gives up at the prompt: one log line, the server's answer.
  testing::internal::CaptureStdout();
  Outcome outcome = Session("wrong");
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(5, outcome.error);
  std::string log = LogText();
  EXPECT_NE(std::string::npos, log.find("wrong : -ERR")) << log;
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_EQ((std::vector<std::string>{"wrong"}), PasswordAsks());
  ExpectNoSecret("not-the-Pw7", output);
  EXPECT_TRUE(Inbox().empty());
  EXPECT_STREQ("not-the-Pw7", account->password.Text());

  // Another wrong one, then the right one: the mail comes, and the account
  // keeps the password that worked.
  AnswerPasswords({"still-wrong-Pw8", kPassword});
  testing::internal::CaptureStdout();
  outcome = Session("wrong");
  output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(1, outcome.fetched) << outcome.text;
  EXPECT_EQ(3u, PasswordAsks().size());
  log = LogText();
  EXPECT_EQ(3, std::count(log.begin(), log.end(), '\n')) << log;
  ExpectNoSecret("still-wrong-Pw8", output);
  ExpectNoSecret(kPassword, output);
  EXPECT_STREQ(kPassword, account->password.Text());
  EXPECT_EQ(1u, Inbox().size());

  // An account without a password asks before it logs in.
  ParlecMailAccountData* bare = AddAccount("bare", fDovecot->Port(), 0, "alice", "");
  AnswerPasswords({kPassword});
  outcome = Session("bare");
  EXPECT_EQ(0, outcome.error) << outcome.text;
  EXPECT_EQ(4u, PasswordAsks().size());
  EXPECT_STREQ(kPassword, bare->password.Text());
}

TEST_F(POP3Test, LeavesMailOnTheServerForTheDaysAsked)
{
  StartDovecot(2);
  ParlecMailAccountData* account = AddAccount("days", fDovecot->Port(), 0, "alice", kPassword);
  ASSERT_EQ(2, Session("days").fetched);
  ASSERT_EQ(2, liste_mails->CountItems());
  // Message 2 (listed first) was fetched 3 days 23 hours ago, message 1
  // four days ago.
  int32 now = static_cast<int32>(time(nullptr));
  std::map<std::string, int32> ages;
  for (int32 i = 0; i < liste_mails->CountItems(); i++)
    ages[liste_mails->retourne(i)->UIDL.Text()] = 0;
  int32 index = 0;
  for (auto& entry : ages)
    entry.second = index++ == 0 ? now - 4 * 86400 : now - (3 * 86400 + 23 * 3600);
  for (int32 i = 0; i < liste_mails->CountItems(); i++)
    liste_mails->retourne(i)->date = ages[liste_mails->retourne(i)->UIDL.Text()];
  std::string older = ages.begin()->first;

  account->POP3_delete_after = 1;
  account->POP3_leave_on_server_days = 3;
  Outcome outcome = Session("days");
  EXPECT_EQ(0, outcome.fetched);
  EXPECT_EQ(1, OnServer());
  ASSERT_EQ(1, liste_mails->CountItems());
  EXPECT_NE(older, liste_mails->retourne(0)->UIDL.Text());
}

TEST_F(POP3Test, ServerActionsDeleteFetchAgainOrBoth)
{
  StartDovecot(3);
  ParlecMailAccountData* account = AddAccount("actions", fDovecot->Port(), 0, "alice", kPassword);
  account->POP3_remove_permanently_on_server = 1;
  ASSERT_EQ(3, Session("actions").fetched);
  ASSERT_EQ(3, liste_mails->CountItems());
  std::vector<std::string> uidls;
  for (int32 i = 0; i < 3; i++)
    uidls.push_back(liste_mails->retourne(i)->UIDL.Text());
  std::sort(uidls.begin(), uidls.end());
  for (int32 i = 0; i < 3; i++) {
    MailsData* record = liste_mails->retourne(i);
    record->dele = static_cast<int8>(
        1 + (std::find(uidls.begin(), uidls.end(), record->UIDL.Text()) - uidls.begin()));
  }
  // Action 1 deletes the first message; 2 fetches the second again and
  // keeps it; 3 fetches the third again and deletes it.
  Outcome outcome = Session("actions");
  EXPECT_EQ(2, outcome.fetched) << outcome.text;
  EXPECT_EQ(5u, Inbox().size());
  EXPECT_EQ(1, OnServer());
  ASSERT_EQ(2, liste_mails->CountItems());
  for (int32 i = 0; i < 2; i++) {
    EXPECT_NE(uidls[0], liste_mails->retourne(i)->UIDL.Text());
    EXPECT_EQ(0, liste_mails->retourne(i)->dele);
  }
}

TEST_F(POP3Test, LargeMessagesComeAsTheirTopAndStayOnTheServer)
{
  if (!DovecotServer::Available())
    GTEST_SKIP() << "dovecot is not installed";
  fDovecot = std::make_unique<DovecotServer>();
  fDovecot->AddUser("alice", kPassword);
  std::string big = Message(1, 200);
  fDovecot->AddMessage("alice", big);
  fDovecot->AddMessage("alice", Message(2));
  ASSERT_TRUE(fDovecot->Start());
  ParlecMailAccountData* account = AddAccount("limit", fDovecot->Port(), 0, "alice", kPassword);
  account->message_size_limit = 1;
  account->message_size_limit_number = 1;
  account->POP3_server_mode = 2;
  EXPECT_EQ(2, Session("limit").fetched);
  std::string top = big.substr(0, big.find("line 11 "));
  bool found = false;
  for (const std::string& name : Inbox()) {
    entry_ref ref;
    BEntry((std::string(kIn) + "/" + name).c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    int8 loaded = -1;
    mail.get_content_loaded(&loaded);
    if (ReadVirtual(std::string(kIn) + "/" + name) == top) {
      found = true;
      EXPECT_EQ(0, loaded);
    } else {
      EXPECT_EQ(1, loaded);
    }
  }
  EXPECT_TRUE(found);
  // Mode 2 deleted the small message after the retrieval, not the big one.
  EXPECT_EQ(1, OnServer());
}

TEST_F(POP3Test, DownloadingOnlyTheFirstFetchesTheNewestMessages)
{
  StartDovecot(8);
  ParlecMailAccountData* account = AddAccount("first", fDovecot->Port(), 0, "alice", kPassword);
  account->message_limit = 1;
  account->message_limit_number = 5;
  AlertScript alerts;
  alerts.Expect("You have 8 unread messages on the", 2);
  EXPECT_EQ(5, Session("first").fetched);
  std::vector<std::string> expected;
  for (int n : {4, 5, 6, 7, 8})
    expected.push_back("Message " + std::to_string(n));
  EXPECT_EQ(expected, Inbox());
  EXPECT_EQ(1u, alerts.Shown().size());
}

// --- A scripted server -----------------------------------------------------------

namespace {

const char kHangUp = '\x04';

// Answers POP3 commands from a table; CAPA, when the table has no answer
// for it, as a server that takes one command at a time; "+OK" to everything
// else. An empty answer makes the server hang up without a word, an answer
// ending in kHangUp after its text.
void PlayPop3(ScriptedConnection& connection, const std::string& greeting,
              const std::map<std::string, std::string>& answers)
{
  connection.Send(greeting);
  std::string line;
  while (connection.ReadLine(&line)) {
    auto answer = answers.find(line);
    if (answer == answers.end())
      answer = answers.find(line.substr(0, line.find(' ')));
    if (answer != answers.end() && answer->second.empty())
      return;
    std::string text = answer != answers.end() ? answer->second
                       : line == "CAPA"        ? Pop3Capabilities()
                                               : "+OK\r\n";
    if (!text.empty() && text.back() == kHangUp) {
      text.pop_back();
      connection.Send(text);
      return;
    }
    connection.Send(text);
    if (line == "QUIT")
      return;
  }
}

}  // namespace

TEST_F(POP3Test, ScriptedServersGiveTheirErrors)
{
  const std::string list = "+OK\r\n1 40\r\n.\r\n";
  const std::string message = "+OK\r\nSubject: x\r\n\r\nbody\r\n.\r\n";
  struct Case {
    const char* name;
    std::string greeting;
    int8 authentication;
    std::map<std::string, std::string> answers;
    int32 error;
    bool logged;
  } cases[] = {
      // No UIDL and no TOP: the account cannot leave mail on the server.
      {"no-uidl", "+OK ready\r\n", 0,
       {{"STAT", "+OK 1 40\r\n"}, {"LIST", list}, {"UIDL", "-ERR no\r\n"}, {"TOP", "-ERR no\r\n"}},
       8, true},
      // No UIDL and headers without X-UIDL and Message-Id.
      {"no-keys", "+OK ready\r\n", 0,
       {{"STAT", "+OK 1 40\r\n"}, {"LIST", list}, {"UIDL", "-ERR no\r\n"},
        {"TOP 1 0", "+OK\r\nSubject: x\r\n.\r\n"}},
       8, true},
      // APOP without a time stamp in the greeting: nothing is sent.
      {"apop", "+OK ready\r\n", 1, {}, 2, true},
      // A reply that holds "+OK" without starting with it is a refusal.
      {"not-ok", "+OK ready\r\n", 0, {{"PASS", "-ERR not +OK\r\n"}}, 5, true},
      // A refused RETR leaves no file and no record.
      {"refused", "+OK ready\r\n", 0,
       {{"STAT", "+OK 1 40\r\n"}, {"LIST", list}, {"UIDL", "+OK\r\n1 abc\r\n.\r\n"},
        {"RETR", "-ERR locked\r\n"}},
       11, false},
      // The server hangs up in the middle of the message.
      {"cut", "+OK ready\r\n", 0,
       {{"STAT", "+OK 1 40\r\n"}, {"LIST", list}, {"UIDL", "+OK\r\n1 abc\r\n.\r\n"},
        {"RETR", std::string("+OK\r\nSubject: x\r\n\r\npart") + kHangUp}},
       20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(
        [&](ScriptedConnection& connection) { PlayPop3(connection, c.greeting, c.answers); });
    ParlecMailAccountData* account = AddAccount(c.name, server.Port(), 0, "alice", kPassword);
    account->POP3_authentication = c.authentication;
    account->timeout = 5;
    Outcome outcome = Session(c.name);
    EXPECT_EQ(c.error, outcome.error) << outcome.text;
    EXPECT_TRUE(Inbox().empty());
    EXPECT_EQ(0, liste_mails->CountItems());
    EXPECT_EQ(c.logged, LogText().find(std::string(c.name) + " : ") != std::string::npos)
        << LogText();
    if (c.authentication == 1) {
      for (const std::string& line : server.Received())
        EXPECT_EQ(std::string::npos, line.find("APOP")) << line;
    }
  }
  EXPECT_EQ(std::string::npos, LogText().find(kPassword));
}

// The messages that came whole before a refused or cut one (the newest come
// first) are stored and recorded, their flush to the disk maybe still
// running when the failure came; the failed one and those after it stay on
// the server for the next check.
TEST_F(POP3Test, MessagesBeforeAFailedOneAreKeptAndRecorded)
{
  const std::string list = "+OK\r\n1 40\r\n2 40\r\n3 40\r\n4 40\r\n.\r\n";
  const std::string uidls = "+OK\r\n1 u1\r\n2 u2\r\n3 u3\r\n4 u4\r\n.\r\n";
  auto whole = [](int n) {
    return "+OK\r\nSubject: kept " + std::to_string(n) + "\r\n\r\nbody\r\n.\r\n";
  };
  struct Case {
    const char* name;
    std::string second;
    int32 error;
  } cases[] = {
      {"refused-second", "-ERR locked\r\n", 11},
      {"cut-second", std::string("+OK\r\nSubject: x\r\n\r\npart") + kHangUp, 20},
  };
  // Also from a server that takes the commands ahead: the client has sent
  // RETR 1 before the failure, and reads its answer only to drop it.
  for (bool pipelining : {false, true}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (pipelining ? "-pipelining" : "");
      SCOPED_TRACE(name);
      ScriptedServer server([&](ScriptedConnection& connection) {
        PlayPop3(connection, "+OK ready\r\n",
                 {{"CAPA", Pop3Capabilities(pipelining)}, {"STAT", "+OK 4 160\r\n"}, {"LIST", list},
                  {"UIDL", uidls}, {"RETR 1", whole(1)}, {"RETR 2", c.second}, {"RETR 3", whole(3)},
                  {"RETR 4", whole(4)}});
      });
      AddAccount(name, server.Port(), 0, "alice", kPassword)->timeout = 5;
      Outcome outcome = Session(name.c_str());
      EXPECT_EQ(c.error, outcome.error) << outcome.text;
      EXPECT_EQ((std::vector<std::string>{"kept 3", "kept 4"}), Inbox());
      std::vector<std::string> recorded;
      for (int32 i = 0; i < liste_mails->CountItems(); i++)
        if (liste_mails->retourne(i)->account == name.c_str())
          recorded.push_back(liste_mails->retourne(i)->UIDL.Text());
      std::sort(recorded.begin(), recorded.end());
      EXPECT_EQ((std::vector<std::string>{"u3", "u4"}), recorded);
      if (!pipelining) {
        for (const std::string& line : server.Received())
          EXPECT_NE("RETR 1", line);
      }
      for (const std::string& file : Inbox())
        std::filesystem::remove(Real(std::string(kIn) + "/" + file));
    }
  }
}

TEST_F(POP3Test, AServerThatAllowsPipeliningGetsTheRetrsAndDelesAhead)
{
  // The server answers the first RETR only once it holds all five: a client
  // that waited for each answer would wait until its time-out and fetch
  // nothing. The account deletes what it fetches: each DELE comes after
  // its message is recorded, and all five answers are read before QUIT.
  const int kCount = 5;
  std::string list = "+OK\r\n", uidls = "+OK\r\n";
  for (int n = 1; n <= kCount; n++) {
    list += std::to_string(n) + " 40\r\n";
    uidls += std::to_string(n) + " p" + std::to_string(n) + "\r\n";
  }
  std::atomic<bool> held_all{false};
  std::vector<std::string> after;
  ScriptedServer server([&](ScriptedConnection& connection) {
    connection.Send("+OK ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      if (line == "CAPA") {
        connection.Send(Pop3Capabilities(true));
      } else if (line == "STAT") {
        connection.Send("+OK " + std::to_string(kCount) + " 200\r\n");
      } else if (line == "LIST" || line == "UIDL") {
        connection.Send((line == "LIST" ? list : uidls) + ".\r\n");
      } else if (line.rfind("RETR ", 0) == 0) {
        // The newest first: RETR 5 down to RETR 1, sent together.
        std::vector<std::string> retrs{line};
        while (static_cast<int>(retrs.size()) < kCount && connection.ReadLine(&line))
          retrs.push_back(line);
        held_all = static_cast<int>(retrs.size()) == kCount;
        for (const std::string& retr : retrs)
          connection.Send("+OK\r\nSubject: piped " + retr.substr(5) + "\r\n\r\nbody\r\n.\r\n");
      } else {
        after.push_back(line);
        connection.Send("+OK\r\n");
        if (line == "QUIT")
          return;
      }
    }
  });
  ParlecMailAccountData* account = AddAccount("piped", server.Port(), 0, "alice", kPassword);
  account->timeout = 20;
  account->POP3_server_mode = 1;
  Outcome outcome = Session("piped");
  EXPECT_TRUE(held_all.load());
  EXPECT_EQ(kCount, outcome.fetched) << outcome.text;
  EXPECT_TRUE(outcome.quit);
  std::vector<std::string> inbox = Inbox();
  std::sort(inbox.begin(), inbox.end());
  EXPECT_EQ((std::vector<std::string>{"piped 1", "piped 2", "piped 3", "piped 4", "piped 5"}), inbox);
  EXPECT_EQ(kCount, liste_mails->CountItems());
  // Every message deleted once, then QUIT, whose answer came after theirs.
  std::vector<std::string> deleted;
  for (const std::string& line : after)
    if (line.rfind("DELE", 0) == 0)
      deleted.push_back(line);
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ((std::vector<std::string>{"DELE 1", "DELE 2", "DELE 3", "DELE 4", "DELE 5"}), deleted);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ("QUIT", after.back());
}

TEST_F(POP3Test, KeepsLongUniqueIdsAndUnstuffsDots)
{
  std::string uidl(300, 'u');
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayPop3(connection, "+OK <1.2@host>\r\n",
             {{"STAT", "+OK 1 40\r\n"},
              {"LIST", "+OK\r\n1 40\r\n.\r\n"},
              {"UIDL", "+OK\r\n1 " + uidl + "\r\n.\r\n"},
              {"RETR", "+OK\r\nSubject: dots\r\n\r\n..a\r\n. b\r\n..\r\nend\r\n.\r\n"}});
  });
  ParlecMailAccountData* account = AddAccount("dots", server.Port(), 0, "alice", kPassword);
  account->POP3_authentication = 1;
  Outcome outcome = Session("dots");
  EXPECT_EQ(1, outcome.fetched) << outcome.text;
  ASSERT_EQ(1, liste_mails->CountItems());
  EXPECT_EQ(uidl, liste_mails->retourne(0)->UIDL.Text());
  ASSERT_EQ(1u, Inbox().size());
  EXPECT_EQ("Subject: dots\r\n\r\n.a\r\n b\r\n.\r\nend\r\n",
            ReadVirtual(std::string(kIn) + "/" + Inbox()[0]));
  // The APOP digest went out, not the password.
  bool apop = false;
  for (const std::string& line : server.Received()) {
    EXPECT_EQ(std::string::npos, line.find(kPassword));
    apop |= line.rfind("APOP alice ", 0) == 0 && line.size() == 11 + 32;
  }
  EXPECT_TRUE(apop);
}

TEST_F(POP3Test, AFullDiskEndsTheSessionWithoutAFileOrAQuit)
{
  std::string body;
  for (int i = 0; i < 4000; i++)
    body += "a line of text that fills the small disk " + std::to_string(i) + "\r\n";
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayPop3(connection, "+OK ready\r\n",
             {{"STAT", "+OK 1 40\r\n"},
              {"LIST", "+OK\r\n1 40\r\n.\r\n"},
              {"UIDL", "+OK\r\n1 abc\r\n.\r\n"},
              {"RETR", "+OK\r\nSubject: big\r\n\r\n" + body + ".\r\n"}});
  });
  AddAccount("full", server.Port(), 0, "alice", kPassword);
  AlertScript alerts;
  alerts.Expect("Your disk is full!!!");
  Outcome outcome;
  {
    FileSizeLimit limit(64 * 1024);
    outcome = Session("full");
  }
  EXPECT_EQ(9, outcome.error);
  EXPECT_FALSE(outcome.quit);
  EXPECT_TRUE(Inbox().empty());
  EXPECT_EQ(0, liste_mails->CountItems());
  for (const std::string& line : server.Received())
    EXPECT_NE("QUIT", line);
}

TEST_F(POP3Test, ASilentServerEndsTheSessionAfterTheTimeOut)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    connection.Send("+OK ready\r\n");
    connection.ReadToEnd();
  });
  ParlecMailAccountData* account = AddAccount("silent", server.Port(), 0, "alice", kPassword);
  account->timeout = 1;
  Outcome outcome = Session("silent");
  EXPECT_EQ(20, outcome.error);
  EXPECT_STREQ("Error while receiving data from a socket", outcome.text.c_str());
  EXPECT_FALSE(outcome.quit);
}

TEST_F(POP3Test, AStatusLineMarksMailReadUnlessTheAccountSaysNot)
{
  for (int8 dont_mark : {0, 1}) {
    SCOPED_TRACE(dont_mark);
    ScriptedServer server([&](ScriptedConnection& connection) {
      PlayPop3(connection, "+OK ready\r\n",
               {{"STAT", "+OK 1 40\r\n"},
                {"LIST", "+OK\r\n1 40\r\n.\r\n"},
                {"UIDL", "+OK\r\n1 read-before\r\n.\r\n"},
                {"RETR", "+OK\r\nSubject: seen " + std::to_string(dont_mark) +
                             "\r\nStatus: RO\r\n\r\ntext\r\n.\r\n"}});
    });
    std::string name = "mark" + std::to_string(dont_mark);
    AddAccount(name, server.Port(), 0, "alice", kPassword)
        ->POP3_dont_mark_previously_downloaded_mail_as_read = dont_mark;
    EXPECT_EQ(1, Session(name.c_str()).fetched);
    entry_ref ref;
    BEntry((std::string(kIn) + "/seen " + std::to_string(dont_mark)).c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    int32 status = 0;
    EXPECT_TRUE(mail.get_status(&status));
    EXPECT_EQ(dont_mark == 0 ? 2 : 1, status);
    String subject;
    mail.get_subject(&subject);
    EXPECT_EQ("seen " + std::to_string(dont_mark), std::string(subject.Text()));
  }
}

// What a check killed mid-way leaves in "in", and what the next start makes
// of it: a file of a fetch under its first name is whole once its record
// was written (finished and shown), and else a part or unrecorded (removed,
// fetched again); a file renamed as whole is recorded and finished.
TEST_F(POP3Test, TheNextStartFinishesWhatWasRecordedAndRemovesTheRest)
{
  struct Left {
    const char* prefix;
    std::string subject;
    const char* uidl;  // "" for a file whose text never came whole
    bool record;
  };
  const Left left[] = {
      {".fetching-", "recorded", "u1", true},
      {".fetching-", "not recorded", "u2", false},
      {".fetching-", "a part", "", false},
      {".fetched-", "whole unrecorded", "u4", false},
  };
  for (const Left& file : left) {
    ParlecMail mail(BDirectory(kIn), ParlecMail::temporary_name(file.prefix).Text());
    ASSERT_EQ(B_OK, mail.erreur());
    const std::string text = "Subject: " + file.subject + "\r\n\r\nbody\r\n";
    mail.set_content(text.c_str(), 0, 0);
    mail.set_status(10);
    if (file.uidl[0] != 0) {
      mail.set_account("Work");
      mail.set_UIDL(file.uidl);
    }
    if (file.record)
      ASSERT_TRUE(liste_mails->enregistrer("", file.uidl, "Work"));
  }
  EXPECT_EQ(2, parlec_recover_fetched_messages());
  EXPECT_EQ((std::vector<std::string>{"recorded", "whole unrecorded"}), Inbox());
  std::vector<std::string> recorded;
  for (int32 i = 0; i < liste_mails->CountItems(); i++)
    recorded.push_back(liste_mails->retourne(i)->UIDL.Text());
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ((std::vector<std::string>{"u1", "u4"}), recorded);
}
