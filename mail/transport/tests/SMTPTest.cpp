// The SMTP client against an aiosmtpd started by the test (greetings,
// authentication, the MAIL FROM parameters, the recipients, the message
// text byte for byte, blocks of 1460 bytes, a refused message among
// several) and against a scripted server for odd replies.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "File.h"
#include "MailServers.h"
#include "NodeInfo.h"
#include "ParlecSMTP.h"
#include "ParlecSMTPDestList.h"
#include "ParlecStatusLooper.h"
#include "ParlecTempFiles.h"
#include "ScriptedServer.h"
#include "ShownPath.h"
#include "TransportTest.h"

namespace {

const char kSmtpPassword[] = "Smtp-s3cret7";

// A status looper that keeps what it is sent.
class StatusRecorder : public ParlecStatusLooper {
public:
  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> hold(fLock);
    fMessages.push_back(*message);
  }
  std::vector<BMessage> Messages()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fMessages;
  }

private:
  std::mutex fLock;
  std::vector<BMessage> fMessages;
};

class SMTPTest : public TransportTest {
protected:
  void TearDown() override
  {
    if (fStatus != nullptr) {
      parlec_clear_looper_status(fStatus);
      fStatus->Lock();
      fStatus->Quit();
      fStatus = nullptr;
    }
    TransportTest::TearDown();
  }

  void StartServer(std::vector<std::string> options = {})
  {
    if (!SmtpServer::Available())
      GTEST_SKIP() << "aiosmtpd is not installed (tools/setup installs it)";
    fServer = std::make_unique<SmtpServer>(options);
    ASSERT_TRUE(fServer->Start("carol", kSmtpPassword)) << fServer->Log();
  }

  void RecordStatus()
  {
    fStatus = new StatusRecorder;
    fStatus->Run();
    looper_status = fStatus;
  }

  // A connection as the scheduler's send-later worker runs it.
  bool SendLater(const char* account, std::vector<entry_ref> refs, int32* error = nullptr,
                 std::string* text = nullptr)
  {
    ParlecSMTP client(account, nullptr);
    client.charge_parametres();
    bool ok = client.start_connection() && client.hello(0) && client.reset(true);
    if (ok) {
      BList list;
      for (entry_ref& ref : refs)
        list.AddItem(&ref);
      ok = client.send_later(&list);
    }
    char buffer[4096];
    int32 code = client.erreur(buffer);
    if (error != nullptr)
      *error = code;
    if (text != nullptr)
      *text = buffer;
    client.quit();
    EXPECT_TRUE(SyncLooper(fFilters));
    return ok;
  }

  static int32 Status(const entry_ref& ref)
  {
    ParlecMail mail(&ref);
    int32 status = 0;
    mail.get_status(&status);
    return status;
  }

  // The text after the header of a received message.
  static std::string Body(const std::string& text) { return text.substr(text.find("\r\n\r\n") + 4); }

  // Files the client left in the private temporary folder.
  static int TempFilesLeft()
  {
    std::string folder;
    if (!parlec_private_temp_folder(&folder))
      return -1;
    int count = 0;
    for (auto& item : std::filesystem::directory_iterator(Real(folder)))
      count += item.path().filename().string().rfind("Parlec.tmp", 0) == 0;
    return count;
  }

  std::unique_ptr<SmtpServer> fServer;
  StatusRecorder* fStatus = nullptr;
  // What a scripted server got between DATA and the end marker.
  std::string fData;
};

}  // namespace

TEST_F(SMTPTest, SendsTheTextByteForByteWithHeloOrEhlo)
{
  StartServer();
  const std::string body = "Hi\n.dot line\n.\n..two\nend\n";
  for (int8 esmtp : {0, 1}) {
    SCOPED_TRACE(esmtp);
    ParlecMailAccountData* account = AddAccount(esmtp ? "ehlo" : "helo", 0, fServer->Port());
    account->SMTP_esmtp = esmtp;
    entry_ref ref = Outgoing(esmtp ? "m-ehlo" : "m-helo", account->account_name.Text(),
                             "dave@example.net", body);
    EXPECT_TRUE(SendLater(account->account_name.Text(), {ref}));
    EXPECT_EQ(4, Status(ref));
  }
  std::vector<SmtpServer::Received> received = fServer->Messages();
  ASSERT_EQ(2u, received.size());
  for (const SmtpServer::Received& message : received) {
    EXPECT_EQ("Hi\r\n.dot line\r\n.\r\n..two\r\nend\r\n", Body(message.text)) << message.text;
    EXPECT_NE(std::string::npos, message.envelope.find("\"rcpt_tos\": [\"dave@example.net\"]"));
  }
  // HELO offers no SIZE; EHLO learns it and gives the size of the text as
  // sent, its three doubled dots included.
  EXPECT_NE(std::string::npos, received[0].envelope.find("\"mail_options\": []"));
  EXPECT_NE(std::string::npos,
            received[1].envelope.find("SIZE=" + std::to_string(received[1].text.size() + 3)))
      << received[1].envelope;
  std::vector<BMessage> sent = fFilters->Received();
  ASSERT_EQ(2u, sent.size());
  bool outgoing = false;
  EXPECT_EQ(B_OK, sent[0].FindBool("outgoing_mail", &outgoing));
  EXPECT_TRUE(outgoing);
  EXPECT_EQ(0, TempFilesLeft());
}

TEST_F(SMTPTest, AuthenticatesWithLoginOrCramMd5WithoutShowingThePassword)
{
  for (bool cram : {false, true}) {
    SCOPED_TRACE(cram);
    StartServer(cram ? std::vector<std::string>{"--cram-only"} : std::vector<std::string>{});
    std::string name = cram ? "cram" : "login";
    ParlecMailAccountData* account = AddAccount(name, 0, fServer->Port());
    account->SMTP_authentification = 2;
    account->SMTP_authentification_login = "carol";
    account->SMTP_authentification_password = kSmtpPassword;
    entry_ref ref = Outgoing("m-" + name, name, "erin@example.net", "text\n");
    testing::internal::CaptureStdout();
    int32 error = 0; std::string text;
    bool sent = SendLater(name.c_str(), {ref}, &error, &text);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sent) << error << " " << text;
    std::vector<SmtpServer::Received> received = fServer->Messages();
    ASSERT_EQ(1u, received.size());
    EXPECT_NE(std::string::npos, received[0].envelope.find("\"auth\": true"));
    EXPECT_NE(std::string::npos, received[0].envelope.find("\"SIZE=")) << received[0].envelope;
    EXPECT_NE(std::string::npos, received[0].envelope.find("\"AUTH=" + name + "@example.org\""))
        << received[0].envelope;
    ExpectNoSecret(kSmtpPassword, output);
  }
  // A wrong password is refused and logged without the password.
  StartServer();
  ParlecMailAccountData* account = AddAccount("bad", 0, fServer->Port());
  account->SMTP_authentification = 2;
  account->SMTP_authentification_login = "carol";
  account->SMTP_authentification_password = "Wrong-pw5";
  entry_ref ref = Outgoing("m-bad", "bad", "erin@example.net", "text\n");
  int32 error = 0;
  std::string text;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(SendLater("bad", {ref}, &error, &text));
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(4, error);
  EXPECT_EQ(3, Status(ref));
  ExpectNoSecret("Wrong-pw5", output + text);
}

TEST_F(SMTPTest, SendsToEachAddressOnceOrderedByReversedDomain)
{
  StartServer();
  AddAccount("rcpt", 0, fServer->Port());
  entry_ref ref = Outgoing("m-rcpt", "rcpt", "b@beta.org, a@alpha.com, c@sub.alpha.com",
                           "text\n", "a@alpha.com", "z@alpha.com");
  EXPECT_TRUE(SendLater("rcpt", {ref}));
  std::vector<SmtpServer::Received> received = fServer->Messages();
  ASSERT_EQ(1u, received.size());
  EXPECT_NE(std::string::npos,
            received[0].envelope.find("\"rcpt_tos\": [\"a@alpha.com\", \"z@alpha.com\", "
                                      "\"c@sub.alpha.com\", \"b@beta.org\"]"))
      << received[0].envelope;
  // The Bcc address is not in the text.
  EXPECT_EQ(std::string::npos, received[0].text.find("z@alpha.com"));
}

TEST_F(SMTPTest, StreamsTheTextInBlocksOf1460Bytes)
{
  StartServer();
  RecordStatus();
  AddAccount("blocks", 0, fServer->Port())->SMTP_esmtp = 1;
  std::string body;
  for (int i = 0; i < 300; i++)
    body += "line " + std::to_string(i) + " of a long message\n";
  entry_ref ref = Outgoing("m-blocks", "blocks", "f@example.net", body);
  EXPECT_TRUE(SendLater("blocks", {ref}));
  ASSERT_EQ(1u, fServer->Messages().size());
  size_t size = fServer->Messages()[0].text.size();
  int32 blocks = static_cast<int32>((size + 1459) / 1460);
  ASSERT_TRUE(SyncLooper(fStatus));
  // One step per block, however many steps each message to the status
  // looper carries.
  int32 updates = 0;
  int32 first_reset = -1;
  for (const BMessage& message : fStatus->Messages()) {
    int32 value = 0;
    if (message.what == kStatusSmtpUpdate && message.FindInt32("value", &value) == B_OK)
      updates += value;
    if (message.what == kStatusSmtpReset && first_reset < 0)
      message.FindInt32("value", &first_reset);
  }
  EXPECT_EQ(blocks, updates);
  EXPECT_EQ(blocks, first_reset);
}

TEST_F(SMTPTest, ARefusedMessageStaysWaitingAndTheOthersGo)
{
  StartServer();
  AddAccount("later", 0, fServer->Port());
  entry_ref first = Outgoing("m1", "later", "g@example.net", "one\n");
  entry_ref refused = Outgoing("m2", "later", "refuse@example.net", "two\n");
  entry_ref third = Outgoing("m3", "later", "h@example.net", "three\n");
  int32 error = -1;
  EXPECT_FALSE(SendLater("later", {first, refused, third}, &error));
  EXPECT_EQ(0, error);  // the last message went through
  EXPECT_EQ(4, Status(first));
  EXPECT_EQ(3, Status(refused));
  EXPECT_EQ(4, Status(third));
  EXPECT_EQ(2u, fServer->Messages().size());
  std::vector<BMessage> sent = fFilters->Received();
  ASSERT_EQ(2u, sent.size());
  entry_ref ref;
  sent[0].FindRef("ref", &ref);
  EXPECT_EQ(first, ref);
  sent[1].FindRef("ref", &ref);
  EXPECT_EQ(third, ref);
  EXPECT_EQ(0, TempFilesLeft());
}

// --- Scripted servers ------------------------------------------------------------

namespace {

// Plays an SMTP server whose greeting and replies come from the test;
// commands without a reply of their own get "250 OK". `data`, when given,
// receives the lines of the message's text up to the end marker, each with
// its CR LF, as they came. `at_end`, when given, runs at each end marker;
// false drops the connection there, before the message's reply.
void PlaySmtp(ScriptedConnection& connection, const std::string& greeting,
              const std::vector<std::pair<std::string, std::string>>& replies,
              std::string* data = nullptr, const std::function<bool()>& at_end = nullptr)
{
  if (!connection.Send(greeting))
    return;
  std::string line;
  bool inData = false;
  while (connection.ReadLine(&line)) {
    if (inData) {
      if (line == ".") {
        inData = false;
        if (at_end && !at_end())
          return;
        connection.Send("250 Accepted\r\n");
      } else if (data != nullptr) {
        *data += line + "\r\n";
      }
      continue;
    }
    std::string reply = "250 OK\r\n";
    for (const auto& entry : replies)
      if (line.rfind(entry.first, 0) == 0) {
        reply = entry.second;
        break;
      }
    if (line == "DATA" && reply.rfind("354", 0) == 0)
      inData = true;
    connection.Send(reply);
    if (line == "QUIT")
      return;
  }
}

}  // namespace

TEST_F(SMTPTest, ScriptedRepliesEndTheirStepsAsTheirCodesSay)
{
  struct Case {
    const char* name;
    std::string greeting;
    std::vector<std::pair<std::string, std::string>> replies;
    bool sent;
    int32 error;
  } cases[] = {
      // A greeting over two lines is read to its end.
      {"multi", "220-first line\r\n220 second line\r\n", {{"DATA", "354 go\r\n"}}, true, 0},
      // A refusing greeting ends the connection at once, whatever its code.
      {"refused", "550 go away\r\n", {}, false, 2},
      {"busy", "421 busy\r\n", {}, false, 2},
      // A recipient refused for now fails the message.
      {"rcpt", "220 hi\r\n", {{"RCPT", "450 try later\r\n"}}, false, 8},
      // An EHLO answer over several lines, then a refusal of MAIL FROM.
      {"mail", "220 hi\r\n", {{"EHLO", "250-hi\r\n250-SIZE 100\r\n250 DSN\r\n"}, {"MAIL", "553 no\r\n"}},
       false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(
        [&](ScriptedConnection& connection) { PlaySmtp(connection, c.greeting, c.replies); });
    AddAccount(c.name, 0, server.Port())->SMTP_esmtp = 1;
    entry_ref ref = Outgoing(std::string("s-") + c.name, c.name, "i@example.net", "x\n");
    int32 error = -1;
    std::string text;
    EXPECT_EQ(c.sent, SendLater(c.name, {ref}, &error, &text)) << text;
    EXPECT_EQ(c.error, error) << text;
    EXPECT_EQ(c.sent ? 4 : 3, Status(ref));
  }
  EXPECT_EQ(0, TempFilesLeft());
}

// A CR alone is a line end to some servers, so a dot after one begins a
// line: it is doubled, as the other lines' dots are, or CR, ".", CR, LF
// would end the message there and send the rest of it as commands. A
// forwarded message goes into its part as it is, such a CR included.
TEST_F(SMTPTest, ADotAfterACrAloneIsDoubled)
{
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlaySmtp(connection, "220 hi\r\n", {{"DATA", "354 go\r\n"}}, &fData);
  });
  AddAccount("bare", 0, server.Port())->SMTP_esmtp = 1;
  entry_ref ref = Outgoing("s-bare", "bare", "i@example.net", "See below.\n");
  const std::string forwarded = std::string(kIn) + "/forwarded";
  {
    BFile file(forwarded.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    const std::string text = "Subject: f\r\n\r\na\r.\r\nRSET\r\n.b\r\n";
    ASSERT_EQ(static_cast<ssize_t>(text.size()), file.WriteAt(0, text.data(), text.size()));
    ASSERT_EQ(B_OK, BNodeInfo(&file).SetType("message/rfc822"));
    ParlecMail mail(&ref);
    mail.set_enclosures(forwarded.c_str(), false);
  }
  EXPECT_TRUE(SendLater("bare", {ref}));
  // The forwarded part whole, its dots doubled.
  EXPECT_NE(std::string::npos, fData.find("\r\nSubject: f\r\n\r\na\r\n..\r\nRSET\r\n..b\r\n"))
      << fData;
  EXPECT_EQ(4, Status(ref));
}

// An enclosure whose file cannot be read (here a folder, which opens but
// whose reads fail) would go out short: the message is not sent, stays
// waiting, and the error names the enclosure.
TEST_F(SMTPTest, AMessageWhoseEnclosureCannotBeReadIsNotSent)
{
  StartServer();
  AddAccount("encl", 0, fServer->Port())->SMTP_esmtp = 1;
  const std::string folder = std::string(kIn) + "/report.pdf";
  ASSERT_TRUE(std::filesystem::create_directory(Real(folder)));
  entry_ref ref = Outgoing("m-encl", "encl", "g@example.net", "Here it is.\n");
  {
    ParlecMail mail(&ref);
    mail.set_enclosures(folder.c_str(), false);
    mail.set_nb_enclosures(1);
  }
  int32 error = 0;
  std::string text;
  EXPECT_FALSE(SendLater("encl", {ref}, &error, &text));
  EXPECT_EQ(9, error);
  // Its path as the user knows it, not the name space's.
  EXPECT_NE(std::string::npos, text.find("\"" + ShownPath(folder) + "\"")) << text;
  EXPECT_EQ(std::string::npos, text.find("\"" + folder + "\"")) << text;
  EXPECT_EQ(3, Status(ref));
  EXPECT_TRUE(fServer->Messages().empty());
}

TEST_F(SMTPTest, AnAuthRefusedGoesOnUnauthenticatedWithALogLine)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    PlaySmtp(connection, "220 hi\r\n",
             {{"EHLO", "250-hi\r\n250-AUTH CRAM-MD5 LOGIN\r\n250 SIZE 1000\r\n"},
              {"AUTH", "504 not now\r\n"},
              {"DATA", "354 go\r\n"}});
  });
  ParlecMailAccountData* account = AddAccount("noauth", 0, server.Port());
  account->SMTP_authentification = 2;
  account->SMTP_authentification_password = kSmtpPassword;
  entry_ref ref = Outgoing("s-noauth", "noauth", "j@example.net", "x\n");
  EXPECT_TRUE(SendLater("noauth", {ref}));
  EXPECT_NE(std::string::npos, LogText().find("noauth : 504 not now")) << LogText();
  std::vector<std::string> lines = server.Received();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "AUTH LOGIN"));
  EXPECT_EQ(4, Status(ref));
  // The greeting names this machine, not the server.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::string("EHLO ") + host, lines[0].substr(0, 5 + strlen(host)));
  EXPECT_EQ(std::string::npos, lines[0].find("127.0.0.1"));
}

TEST_F(SMTPTest, AMessageWhoseTextFileCannotBeMadeFails)
{
  ScriptedServer server([](ScriptedConnection& connection) { PlaySmtp(connection, "220 hi\r\n", {}); });
  AddAccount("notemp", 0, server.Port());
  entry_ref ref = Outgoing("s-notemp", "notemp", "k@example.net", "x\n");
  // Something that is not the user's folder stands where the private
  // temporary folder goes.
  std::string folder = "/boot/var/tmp/Parlec-" + std::to_string(static_cast<unsigned long>(getuid()));
  std::filesystem::create_directories(Real("/boot/var/tmp"));
  std::filesystem::remove_all(Real(folder));
  std::ofstream(Real(folder)) << "in the way";
  int32 error = 0;
  EXPECT_FALSE(SendLater("notemp", {ref}, &error));
  EXPECT_EQ(9, error);
  EXPECT_EQ(3, Status(ref));
  std::vector<std::string> lines = server.Received();
  EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "DATA"));
}

// The message's text file gone by DATA (here removed by the server as the
// recipient is taken): nothing goes out for it, not even the end marker, and
// the message stays waiting with the error.
TEST_F(SMTPTest, AMessageWhoseTextFileCannotBeReadAtDataIsNotSent)
{
  ScriptedServer server([&](ScriptedConnection& connection) {
    connection.Send("220 hi\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      if (line.rfind("RCPT", 0) == 0) {
        std::string folder;
        if (parlec_private_temp_folder(&folder))
          for (auto& item : std::filesystem::directory_iterator(Real(folder)))
            if (item.path().filename().string().rfind("Parlec.tmp", 0) == 0)
              std::filesystem::remove(item.path());
      }
      connection.Send(line == "DATA" ? "354 go\r\n" : "250 OK\r\n");
      if (line == "QUIT")
        return;
    }
  });
  AddAccount("gone", 0, server.Port())->SMTP_esmtp = 1;
  entry_ref ref = Outgoing("s-gone", "gone", "m@example.net", "x\n");
  int32 error = 0;
  EXPECT_FALSE(SendLater("gone", {ref}, &error));
  EXPECT_EQ(9, error);
  EXPECT_EQ(3, Status(ref));
  std::vector<std::string> lines = server.Received();
  EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "DATA"));
  EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "."));
}

TEST(SMTPDestListTest, SortsByReversedDomainAndMarksDuplicates)
{
  ParlecSMTPDestList list;
  for (const char* address : {"x@b.org", "y@a.b.org", "z@com", "x@b.org", "X@b.org"})
    list.ajouter(address);
  list.trier();
  list.eliminate_duplicate();
  std::vector<std::string> order;
  for (int32 i = 0; i < list.CountItems(); i++)
    order.push_back(std::string(list.Item(i)->email.Text()) + (list.Item(i)->dont_use ? "-" : ""));
  EXPECT_EQ((std::vector<std::string>{"z@com", "x@b.org", "x@b.org-", "X@b.org", "y@a.b.org"}), order);
}

TEST_F(SMTPTest, AReturnReceiptAsksTheServerForANotificationOfTheRecipient)
{
  preferences->return_receipt_sending = 1;
  for (bool announced : {true, false}) {
    SCOPED_TRACE(announced);
    ScriptedServer server([&](ScriptedConnection& connection) {
      PlaySmtp(connection, "220 hi\r\n",
               {{"EHLO", announced ? "250-hi\r\n250 DSN\r\n" : "250 hi\r\n"}, {"DATA", "354 go\r\n"}});
    });
    std::string name = announced ? "dsn" : "nodsn";
    AddAccount(name, 0, server.Port());
    entry_ref ref = Outgoing("r-" + name, name, "l@example.net", "x\n");
    {
      ParlecMail mail(&ref);
      mail.set_return_receipt(1);
    }
    ParlecSMTP client(name.c_str(), nullptr);
    client.charge_parametres();
    ASSERT_TRUE(client.start_connection());
    bool sent = client.hello(1) && client.reset(true) && client.send_now(&ref);
    char text[4096];
    int32 error = client.erreur(text);
    client.quit();
    EXPECT_EQ(announced, sent) << text;
    EXPECT_EQ(announced ? 0 : 5, error);
    if (announced) {
      std::vector<std::string> lines = server.Received();
      EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                       "RCPT TO:<l@example.net> NOTIFY=SUCCESS ORCPT=rfc822;l@example.net"));
    }
  }
}

TEST_F(SMTPTest, AServerKnownToRefuseResetNeverGetsOne)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    PlaySmtp(connection, "220 mail.example.org ESMTP Sendmail AIX4.2/UCB 8.7 ready\r\n",
             {{"RCPT", "550 no such user\r\n"}});
  });
  AddAccount("norset", 0, server.Port());
  entry_ref ref = Outgoing("s-norset", "norset", "m@example.net", "x\n");
  int32 error = 0;
  EXPECT_FALSE(SendLater("norset", {ref}, &error));
  EXPECT_EQ(8, error);
  std::vector<std::string> lines = server.Received();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "QUIT"));
  EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "RSET"));
}

// A message's DATA file is written ahead: the first while the connection is
// opened and greeted, the next while the server stores the one before. Each
// server here fails only once that file is there. A connection that fails
// then marks nothing sent, leaves every message waiting and removes the file
// written ahead; so does a list in which the message written ahead is no
// longer the one sent.
TEST_F(SMTPTest, AFileWrittenAheadIsRemovedWhenItsMessageIsNotSent)
{
  // Only the file written ahead is there: the one of a message sent before
  // it was removed once its end marker had gone.
  auto written_ahead = [] { return WaitForCondition([] { return TempFilesLeft() == 1; }); };
  struct Case {
    const char* name;
    std::function<void(ScriptedConnection&)> play;
    // The messages sent after the first was written ahead, by their index
    // among the case's two.
    std::vector<int> sent_list;
    bool sent;
  };
  const Case cases[] = {
      // The greeting refused while the first message's file is written.
      {"greeting",
       [&](ScriptedConnection& connection) {
         if (written_ahead())
           connection.Send("550 go away\r\n");
       },
       {0, 1},
       false},
      // The connection lost while the server stores the first message, its
      // reply never given, as the second's file is written.
      {"stored",
       [&](ScriptedConnection& connection) {
         PlaySmtp(connection, "220 hi\r\n", {{"DATA", "354 go\r\n"}}, nullptr, [&] {
           written_ahead();
           return false;
         });
       },
       {0, 1},
       false},
      // The list taken after the greeting no longer holds the message
      // written ahead (sent or opened meanwhile): the other goes.
      {"other",
       [&](ScriptedConnection& connection) {
         written_ahead();
         PlaySmtp(connection, "220 hi\r\n", {{"DATA", "354 go\r\n"}});
       },
       {1},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.play);
    AddAccount(c.name, 0, server.Port())->SMTP_esmtp = 1;
    std::vector<entry_ref> refs;
    for (const char* name : {"first", "second"})
      refs.push_back(Outgoing(std::string(c.name) + "-" + name, c.name, "n@example.net", "x\n"));
    {
      ParlecSMTP client(c.name, nullptr);
      client.charge_parametres();
      client.prepare(refs[0]);
      bool sent = client.start_connection() && client.hello(0) && client.reset(true);
      if (sent) {
        BList list;
        for (int index : c.sent_list)
          list.AddItem(&refs[static_cast<size_t>(index)]);
        sent = client.send_later(&list);
      }
      EXPECT_EQ(c.sent, sent);
      client.quit();
    }
    EXPECT_TRUE(SyncLooper(fFilters));
    EXPECT_EQ(3, Status(refs[0]));
    EXPECT_EQ(c.sent ? 4 : 3, Status(refs[1]));
    EXPECT_EQ(c.sent ? 1u : 0u, fFilters->Received().size());
    EXPECT_EQ(0, TempFilesLeft());
  }
}
