// The IMAP client against a scripted server (every command line byte for
// byte, the state checks, refusals, literals, truncated and lying replies,
// a silent server), the mailbox names both ways, and the folder tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ParlecIMAP.h"
#include "ParlecIMAPFoldersList.h"
#include "ScriptedServer.h"
#include "SocketIPS.h"
#include "TransportTest.h"

namespace {

// Greets, then answers each command line with what `answer` gives (a tagged
// "1 OK" when it gives nothing); an answer "(hang)" stays silent.
ScriptedServer::Script Imap(std::function<std::string(const std::string&)> answer = nullptr)
{
  // The callback is captured by value because the script runs after Imap has returned, when the
  // parameter no longer exists.
  return [answer](ScriptedConnection& connection) {
    connection.Send("* OK ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      std::string reply = answer ? answer(line) : "";
      if (reply == "(hang)") {
        connection.ReadToEnd();
        return;
      }
      // The marker itself is not sent. For "only ten b(close)" the client gets the text up to
      // "only ten b", then the script ends and no further command is answered, which plays a reply
      // cut short.
      size_t close = reply.find("(close)");
      if (close != std::string::npos) {
        connection.Send(reply.substr(0, close));
        return;
      }
      // The fixed tag works because the client puts the tag 1 on each command, as the expected
      // lines in the tests show. An answer function can therefore return "" for the commands a
      // test does not care about.
      connection.Send(reply.empty() ? "1 OK done\r\n" : reply);
    }
  };
}

class IMAPTest : public TransportTest {
protected:
  // With `login` false the client is left just after the greeting, so a test can check the steps
  // before login. A failed ASSERT here leaves only this helper, not the test that called it.
  void Open(ParlecIMAP* client, int port, bool login = true)
  {
    client->host = "127.0.0.1";
    // The cast keeps the low 16 bits, so a port above 32767 turns negative: 40000 becomes -25536,
    // which read back as an unsigned 16-bit number is 40000 again.
    client->port = static_cast<int16>(port);
    client->login_name = "alice";
    // The password holds a quote and a backslash so that the login line has to escape both.
    // CommandLinesByteForByte expects the exact result.
    client->password = "p\"w\\";
    client->timeout = 2;
    ASSERT_TRUE(client->start_connection());
    if (login) {
      ASSERT_TRUE(client->capability());
      ASSERT_TRUE(client->login());
    }
  }
};

TEST_F(IMAPTest, CommandLinesByteForByte)
{
  ScriptedServer server(Imap([](const std::string& line) -> std::string {
    // LSUB answers one folder, while LIST gets the plain OK without any. The folder count at the
    // end of the test depends on this difference.
    if (line == "1 LSUB \"mail\" \"*\"")
      return "* LSUB () \"/\" mail/work\r\n1 OK done\r\n";
    if (line.rfind("1 SELECT", 0) == 0)
      return "* 172 EXISTS\r\n* 1 RECENT\r\n* OK [UNSEEN 12] first\r\n1 OK [READ-WRITE] done\r\n";
    return "";
  }));
  ParlecIMAP client("acct");
  // subscribe, unsubscribe, the create calls, rename and delete put this root before the name,
  // even before INBOX. select does not: it is given "mail/work" in full and sends "INBOX" as it
  // stands.
  client.root = "mail";
  // The session's commands and answers are not echoed on the terminal.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Open(&client, server.Port());
  ParlecIMAPFoldersList folders;
  EXPECT_TRUE(client.lsub(&folders));
  EXPECT_TRUE(client.list(&folders));
  EXPECT_TRUE(client.close());  // nothing selected: nothing sent
  EXPECT_TRUE(client.subscribe("work"));
  EXPECT_TRUE(client.unsubscribe("INBOX"));
  // A folder is created with a "/" after its name and a mailbox without one, which is the only
  // difference between the two CREATE lines expected below.
  EXPECT_TRUE(client.create_folder("work"));
  EXPECT_TRUE(client.create_mailbox("a \"b\" c"));
  EXPECT_TRUE(client.rename_mailbox("R&D", "Archive"));
  EXPECT_TRUE(client.delete_mailbox("old"));
  // The starting values differ from the 172, 1 and 12 of the reply, so a number that select failed
  // to fill in would show.
  int32 exists = 5, recent = 9, unseen = 9;
  EXPECT_TRUE(client.select("mail/work", &exists, &recent, &unseen));
  EXPECT_EQ(172, exists);
  EXPECT_EQ(1, recent);
  EXPECT_EQ(12, unseen);
  // mail/work is still selected here. select closes it first, which is why the expected lines hold
  // a close between the two SELECT commands that the test never asks for.
  EXPECT_TRUE(client.select("INBOX", &exists, &recent, &unseen));
  EXPECT_TRUE(client.expunge());
  EXPECT_TRUE(client.close());
  EXPECT_TRUE(client.close());
  EXPECT_TRUE(client.logout());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  std::vector<std::string> wanted = {"1 CAPABILITY",
                                     "1 login \"alice\" \"p\\\"w\\\\\"",
                                     "1 LSUB \"mail\" \"*\"",
                                     "1 LIST \"mail/\" \"*\"",
                                     "1 SUBSCRIBE \"mail/work\"",
                                     "1 UNSUBSCRIBE \"mail/INBOX\"",
                                     "1 CREATE \"mail/work/\"",
                                     "1 CREATE \"mail/a \\\"b\\\" c\"",
                                     "1 RENAME \"mail/R&D\" \"mail/Archive\"",
                                     "1 DELETE \"mail/old\"",
                                     "1 SELECT \"mail/work\"",
                                     "1 close",
                                     "1 SELECT \"INBOX\"",
                                     "1 expunge",
                                     "1 close",
                                     "1 close",
                                     "1 LOGOUT"};
  // The whole log is compared, in order, so this also proves that the close before any SELECT sent
  // nothing.
  EXPECT_EQ(wanted, server.Received());
  // LSUB had given one folder, and the LIST after it gave none. Zero shows that a listing replaces
  // what the list held and does not add to it.
  EXPECT_EQ(0, folders.CountItems());
  char text[255];
  EXPECT_EQ(0, client.erreur(text));
}

TEST_F(IMAPTest, WrongStateSendsNothing)
{
  ScriptedServer server(Imap());
  ParlecIMAP client("acct");
  ParlecIMAPFoldersList folders;
  int32 n = 0;
  // Before a connection exists even capability is refused; the call has to return false and not
  // try to write.
  EXPECT_FALSE(client.subscribe("a"));
  EXPECT_FALSE(client.lsub(&folders));
  EXPECT_FALSE(client.capability());
  Open(&client, server.Port(), false);
  EXPECT_EQ(2, client.etat());
  // login is refused until capability has been answered, so the order is start_connection,
  // capability, login, and only then the mailbox commands.
  EXPECT_FALSE(client.login());
  EXPECT_FALSE(client.select("INBOX", &n, &n, &n));
  EXPECT_FALSE(client.create_mailbox("a"));
  ASSERT_TRUE(client.capability());
  // capability belongs to one state only: once answered, it is refused a second time.
  EXPECT_FALSE(client.capability());
  // One line in the log for all the calls above proves that each refused call stopped before
  // writing to the server.
  EXPECT_EQ(std::vector<std::string>{"1 CAPABILITY"}, server.Received());
}

TEST_F(IMAPTest, RefusalsAndUnsafeNames)
{
  ScriptedServer server(Imap([](const std::string& line) -> std::string {
    if (line.rfind("1 login", 0) == 0)
      return "1 NO [AUTHENTICATIONFAILED] bad\r\n";
    return "";
  }), 2);
  {
    // The block ends the first client before the second one connects to the same server.
    ParlecIMAP client("acct");
    testing::internal::CaptureStdout();
    Open(&client, server.Port(), false);
    ASSERT_TRUE(client.capability());
    EXPECT_FALSE(client.login());
    std::string output = testing::internal::GetCapturedStdout();
    char text[255];
    // The server's answer, which names no password.
    EXPECT_EQ(2, client.erreur(text));
    // The text is the server's line without its tag, so "1 NO ..." becomes "NO ...".
    EXPECT_STREQ("NO [AUTHENTICATIONFAILED] bad", text);
    // A refused login leaves etat at 3, one past the 2 that WrongStateSendsNothing sees on a fresh
    // connection, so the answered capability still counts.
    EXPECT_EQ(3, client.etat());
    EXPECT_EQ(std::string::npos, output.find("p\"w")) << output;
  }

  // Line ends in a credential: refused before anything is sent.
  ParlecIMAP other("acct");
  Open(&other, server.Port(), false);
  ASSERT_TRUE(other.capability());
  // Sent as it is, this password would end the login line early and turn "1 LOGOUT" into a command
  // of its own.
  other.password = "x\r\n1 LOGOUT";
  // The count is taken after the greeting and capability, so that only a line sent by login could
  // change it.
  size_t before = server.Received().size();
  EXPECT_FALSE(other.login());
  EXPECT_EQ(before, server.Received().size());

  // Quoting cannot carry a line end, so ajuste_nom_dossier answers false and the caller must not
  // send the name.
  String name("a\r\nb");
  EXPECT_FALSE(ParlecIMAP::ajuste_nom_dossier(&name));
}

TEST_F(IMAPTest, NoToSubscribeKeepsTheError)
{
  ScriptedServer server(Imap([](const std::string& line) -> std::string {
    if (line.rfind("1 SUBSCRIBE", 0) == 0)
      return "1 NO no such mailbox\r\n";
    if (line.rfind("1 SELECT", 0) == 0)
      return "1 NO no\r\n";
    return "";
  }));
  ParlecIMAP client("acct");
  Open(&client, server.Port());
  EXPECT_FALSE(client.subscribe("a"));
  char text[255];
  // A refused SUBSCRIBE is told by the return value alone: the error number stays 0, unlike a
  // refused login, which sets 2.
  EXPECT_EQ(0, client.erreur(text));
  int32 n = 0;
  EXPECT_FALSE(client.select("a", &n, &n, &n));
  EXPECT_TRUE(client.close());  // the refused SELECT selected nothing
}

TEST_F(IMAPTest, FetchStatusHeaderAndContent)
{
  // The message holds a line that looks like the tagged end and one that looks like an untagged
  // answer. Only a reader that counts the bytes of the literal gets past both.
  const std::string body = "Subject: x\r\n\r\n1 OK this line is the message's\r\n* 2 EXISTS too\r\n";
  // `body` is captured by reference. It is declared before the server, so it outlives the script
  // that reads it.
  ScriptedServer server(Imap([&body](const std::string& line) -> std::string {
    if (line == "1 FETCH 1 FAST")
      return "* 1 FETCH (FLAGS (\\Seen \\Answered) INTERNALDATE \"01-Jan-2020 00:00:00 +0000\" "
             "RFC822.SIZE 4286)\r\n1 OK\r\n";
    if (line == "1 FETCH 2 FAST")
      return "* 2 FETCH (FLAGS (\\Draft) RFC822.SIZE 1)\r\n1 OK\r\n";
    if (line == "1 FETCH 1 RFC822.HEADER") {
      // The header too holds a false "1 OK" line, and the braces announce its exact byte count,
      // including the blank line at the end.
      std::string header = "From: a@b\r\n1 OK header line\r\nX: y\r\n\r\n";
      return "* 1 FETCH (RFC822.HEADER {" + std::to_string(header.size()) + "}\r\n" + header + ")\r\n1 OK\r\n";
    }
    if (line == "1 FETCH 1 RFC822")
      return "* 1 FETCH (RFC822 {" + std::to_string(body.size()) + "}\r\n" + body + ")\r\n1 OK\r\n";
    if (line == "1 FETCH 1 RFC822.SIZE")
      return "* 1 FETCH (RFC822.SIZE 77)\r\n1 OK\r\n";
    return "";
  }));
  ParlecIMAP client("acct");
  Open(&client, server.Port());
  int32 flags = 0;
  int64 size = 0;
  EXPECT_TRUE(client.get_status(1, &flags, &size));
  // The flags are bits: \Seen is 1 and \Answered is 2, together 3. \Draft, in the next message, is
  // 16.
  EXPECT_EQ(3, flags);
  EXPECT_EQ(4286, size);
  EXPECT_TRUE(client.get_status(2, &flags, &size));
  EXPECT_EQ(16, flags);
  // get_size sends a FETCH of its own. The 77 differs from the sizes in the two status replies, so
  // a value kept from them would be noticed.
  EXPECT_TRUE(client.get_size(1, &size));
  EXPECT_EQ(77, size);
  String header;
  EXPECT_TRUE(client.fetch_header(1, &header));
  // The blank line that ends the header is not part of the result: the reply ends in two line
  // ends, the text in one.
  EXPECT_STREQ("From: a@b\r\n1 OK header line\r\nX: y\r\n", header.Text());
  {
    // The inner block destroys the mail object before its file is read back.
    ParlecMail mail(BDirectory(kIn), "m");
    EXPECT_TRUE(client.get_content(1, &mail));
  }
  EXPECT_EQ(body, ReadVirtual(std::string(kIn) + "/m"));
}

// One FETCH over a range: the command line; literals that look like reply
// lines; items after a literal; a reply out of order; an untagged
// answer that is no FETCH; a message left out of the reply.
TEST_F(IMAPTest, FetchSummariesOfARangeInOneCommand)
{
  // Read line by line, this header would end the reply early or add a message 9 marked \Deleted.
  // Read by its byte count it is plain text.
  const std::string first = "From: a@b\r\n1 OK not the end\r\n* 9 FETCH (FLAGS (\\Deleted))\r\n\r\n";
  const std::string third = "Subject: three\r\n\r\n";
  ScriptedServer server(Imap([&](const std::string& line) -> std::string {
    // Message 3 comes before 1, and 4 is missing. Message 1 has a file name sent as a literal
    // inside its structure and its FLAGS after the header literal, so parsing must go on after
    // each literal. Message 2 has neither uid, structure nor header.
    if (line == "1 FETCH 1:4 (UID FLAGS INTERNALDATE RFC822.SIZE BODYSTRUCTURE RFC822.HEADER)")
      return "* 3 FETCH (UID 17 FLAGS (\\Answered) RFC822.SIZE 30 BODYSTRUCTURE (\"TEXT\" \"PLAIN\" "
             "(\"CHARSET\" \"us-ascii\") NIL NIL \"7BIT\" 4 1 NIL NIL NIL NIL) RFC822.HEADER {" +
             std::to_string(third.size()) + "}\r\n" + third + ")\r\n* 4 EXISTS\r\n" +
             "* 1 FETCH (UID 9 RFC822.SIZE 4286 BODYSTRUCTURE ((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 2 1 "
             "NIL NIL NIL NIL)(\"APPLICATION\" \"PDF\" (\"NAME\" {5}\r\na.pdf) NIL NIL \"BASE64\" 40 NIL "
             "(\"ATTACHMENT\" (\"FILENAME\" \"a.pdf\")) NIL NIL) \"MIXED\") RFC822.HEADER {" +
             std::to_string(first.size()) + "}\r\n" + first + " FLAGS (\\Seen \\Answered))\r\n" +
             "* 2 FETCH (FLAGS (\\Draft) RFC822.SIZE 1)\r\n1 OK done\r\n";
    if (line.rfind("1 FETCH 5:", 0) == 0)
      return "1 NO no such messages\r\n";
    return "";
  }));
  ParlecIMAP client("acct");
  Open(&client, server.Port());
  std::vector<ParlecIMAPSummary> summaries;
  ASSERT_TRUE(client.fetch_summaries(1, 4, &summaries));
  // The EXISTS line gives no entry and neither does the missing message 4. Entries stand in the
  // order of the reply, here 3, 1, 2, so a caller must go by `number` and never by the index.
  ASSERT_EQ(3u, summaries.size());
  EXPECT_EQ(3, summaries[0].number);
  EXPECT_EQ(2, summaries[0].flags);
  EXPECT_EQ(30, summaries[0].size);
  EXPECT_STREQ("Subject: three\r\n", summaries[0].header.Text());
  EXPECT_EQ(1, summaries[1].number);
  EXPECT_EQ(3, summaries[1].flags);
  EXPECT_EQ(4286, summaries[1].size);
  EXPECT_TRUE(summaries[1].has_status && summaries[1].has_header);
  EXPECT_STREQ("From: a@b\r\n1 OK not the end\r\n* 9 FETCH (FLAGS (\\Deleted))\r\n", summaries[1].header.Text());
  EXPECT_EQ(2, summaries[2].number);
  EXPECT_EQ(16, summaries[2].flags);
  // Flags and size are enough for has_status. has_header stays false, which tells a header that
  // was not sent from one that is empty.
  EXPECT_TRUE(summaries[2].has_status);
  EXPECT_FALSE(summaries[2].has_header);
  // The unique ids, and the attachments of the body structures (a name
  // given as a literal included); none given, none known.
  EXPECT_EQ(17u, summaries[0].uid);
  EXPECT_EQ(9u, summaries[1].uid);
  EXPECT_EQ(0u, summaries[2].uid);
  // A single plain text part counts as 0 attachments, which is a known answer, while -1 below
  // means that no structure came.
  EXPECT_EQ(0, summaries[0].attachments);
  EXPECT_EQ(1, summaries[1].attachments);
  EXPECT_EQ(-1, summaries[2].attachments);

  EXPECT_FALSE(client.fetch_summaries(5, 9, &summaries));
  // The vector still held the three summaries of the first call, so a refused FETCH must empty it
  // and not leave old entries to be taken for new ones.
  EXPECT_TRUE(summaries.empty());
  // A range that is none sends nothing.
  size_t before = server.Received().size();
  // The first range ends before it begins, and the second starts at 0, while IMAP message numbers
  // start at 1.
  EXPECT_FALSE(client.fetch_summaries(3, 2, &summaries));
  EXPECT_FALSE(client.fetch_summaries(0, 2, &summaries));
  EXPECT_EQ(before, server.Received().size());
}

// Messages of a range in one FETCH, each into the file given for its
// number: a literal that looks like reply lines, the flags after a
// literal, answers out of order and a message the server left out; a
// message whose file is refused is read and dropped; a reply cut inside
// a message tells that message as part only.
TEST_F(IMAPTest, ARangeOfMessagesGoesEachIntoItsOwnFile)
{
  // The last line looks like the opening of another message's literal. Taken for one, it would
  // swallow three bytes of what follows.
  const std::string one = "Subject: one\r\n\r\n1 OK not the end\r\n* 2 FETCH (RFC822 {3}\r\n";
  const std::string three = "Subject: three\r\n\r\nthree\r\n";
  // This is the message whose file is refused. Its 200018 bytes must still be read to the last
  // one, or the client would look for the tagged line in the middle of them.
  const std::string two = "Subject: two\r\n\r\n" + std::string(200000, 'x') + "\r\n";
  ScriptedServer server(Imap([&](const std::string& line) -> std::string {
    // The bracket of the FETCH is left open, so that each use can close it at once or add further
    // items first.
    auto literal = [](int n, const std::string& text) {
      return "* " + std::to_string(n) + " FETCH (RFC822 {" + std::to_string(text.size()) + "}\r\n" + text;
    };
    if (line == "1 FETCH 1:4 RFC822")
      return literal(3, three) + " FLAGS (\\Seen))\r\n* 4 EXISTS\r\n" + literal(1, one) + ")\r\n" +
             literal(2, two) + ")\r\n1 OK done\r\n";
    // Message 5 is complete. Message 6 announces 500 bytes but sends 11 before the connection
    // ends.
    if (line == "1 FETCH 5:6 RFC822")
      return literal(5, one) + ")\r\n* 6 FETCH (RFC822 {500}\r\nonly a part(close)";
    return "";
  }));
  ParlecIMAP client("acct");
  Open(&client, server.Port());
  // The vector owns the mail objects while get_contents works with the plain pointers that `open`
  // returns. Growing the vector moves the unique_ptrs, not the objects, so earlier pointers stay
  // valid.
  std::vector<std::unique_ptr<ParlecMail>> files;
  std::vector<std::string> told;
  // A null pointer refuses the file for that message only; the transfer goes on with the next one.
  auto open = [&](int32 n) -> ParlecMail* {
    if (n == 2)
      return nullptr;
    files.push_back(std::make_unique<ParlecMail>(BDirectory(kIn), ("m" + std::to_string(n)).c_str()));
    return files.back().get();
  };
  // `finished` is also called for a refused message, then with a null mail, so it must not use the
  // pointer unchecked.
  auto finished = [&](int32 n, ParlecMail* mail, bool whole) {
    told.push_back(std::to_string(n) + (whole ? " whole" : " part") + (mail == nullptr ? " dropped" : ""));
  };
  ASSERT_TRUE(client.get_contents(1, 4, open, finished));
  // The calls follow the order of the reply. Message 4, which the server left out, is never told,
  // so a caller has to work out for itself which numbers are missing.
  EXPECT_EQ((std::vector<std::string>{"3 whole", "1 whole", "2 whole dropped"}), told);
  // The mail objects are destroyed before their files are read.
  files.clear();
  EXPECT_EQ(three, ReadVirtual(std::string(kIn) + "/m3"));
  EXPECT_EQ(one, ReadVirtual(std::string(kIn) + "/m1"));

  told.clear();
  client.Socket()->SetReceiveTimeout(1);
  EXPECT_FALSE(client.get_contents(5, 6, open, finished));
  // The call as a whole fails, yet message 5 was already delivered complete. The caller can keep
  // it and needs to discard only what was told as part.
  EXPECT_EQ((std::vector<std::string>{"5 whole", "6 part"}), told);
  char text[255];
  EXPECT_EQ(20, client.erreur(text));
  // A range that is none sends nothing.
  EXPECT_FALSE(client.get_contents(3, 2, open, finished));
  EXPECT_FALSE(client.get_contents(0, 2, open, finished));
}

TEST_F(IMAPTest, TruncatedLyingAndSilentRepliesFail)
{
  struct Case {
    const char* name;
    std::string reply;
  };
  // The first two cases send the same 10 of 100 announced bytes, but only the first closes the
  // connection. The third announces a size far beyond 32 bits, the fourth lacks the tagged line,
  // and the last closes without a byte.
  const Case cases[] = {
      {"cut in a literal", "* 1 FETCH (RFC822 {100}\r\nonly ten b(close)"},
      {"lying literal", "* 1 FETCH (RFC822 {100}\r\nonly ten b"},
      {"huge literal", "* 1 FETCH (RFC822 {99999999999999}\r\n)\r\n1 OK\r\n"},
      {"silence", "* 1 FETCH (FLAGS ())\r\n"},
      {"closed", "(close)"},
  };
  // Each case gets its own server and client, since a broken reply leaves the connection unfit for
  // the next case.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScriptedServer server(Imap([&test](const std::string& line) -> std::string {
      // Only the FETCH gets the bad reply; the commands before it get the plain OK, so that Open
      // succeeds.
      if (line.rfind("1 FETCH", 0) != 0)
        return "";
      return test.reply;
    }));
    ParlecIMAP client("acct");
    Open(&client, server.Port());
    // After the lying literal and the silence the connection stays open, and nothing but this
    // timeout ends the wait.
    client.Socket()->SetReceiveTimeout(1);
    ParlecMail mail(BDirectory(kIn), "t");
    // The failure is the client's error for the program to show, not a
    // line on the terminal.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(client.get_content(1, &mail));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    char text[255];
    // All five failures give the same number, 20, which differs from the 2 of a login refused by
    // the server.
    EXPECT_EQ(20, client.erreur(text));
  }
}

TEST_F(IMAPTest, ListLinesGiveFolders)
{
  ScriptedServer server(Imap([](const std::string& line) -> std::string {
    // The third name comes as a literal of 5 bytes, "R&D x", on the line after its announcement,
    // so one folder can span two lines of the reply.
    if (line.rfind("1 LIST", 0) == 0)
      return "* LIST (\\HasNoChildren) \"/\" INBOX\r\n* OK [ALERT] hello\r\n"
             "* LIST () \"/\" {5}\r\nR&D x\r\n* LIST () \"/\" \"lists/a\"\r\n1 OK\r\n";
    return "";
  }));
  ParlecIMAP client("acct");
  Open(&client, server.Port());
  ParlecIMAPFoldersList folders;
  ASSERT_TRUE(client.list(&folders));
  std::vector<std::string> names;
  for (int32 i = 0; i < folders.CountItems(); i++)
    names.push_back(folders.Folder(i)->nom_complet.Text());
  EXPECT_EQ((std::vector<std::string>{"INBOX", "[ALERT] hello", "R&D x", "lists", "lists/a"}), names);
  // "lists" is not in the reply. It was added as the missing parent of "lists/a", in front of it
  // and marked as a folder.
  EXPECT_EQ(1, folders.Folder(3)->is_folder);
  // Folders that come from LIST are not marked as subscribed.
  EXPECT_EQ(0, folders.Folder(4)->is_subscribed);
}

TEST(IMAPNames, QuotingAndTakingApart)
{
  struct Quoted {
    const char* in;
    const char* out;
  };
  // The name is changed in place: it gets quotes around it and a backslash before each inner quote
  // or backslash. The ampersand passes unchanged.
  for (const Quoted& test : {Quoted{"R&D", "\"R&D\""}, Quoted{"a \"b\" c", "\"a \\\"b\\\" c\""},
                             Quoted{"INBOX", "\"INBOX\""}, Quoted{"back\\slash", "\"back\\\\slash\""}}) {
    String name(test.in);
    EXPECT_TRUE(ParlecIMAP::ajuste_nom_dossier(&name));
    EXPECT_STREQ(test.out, name.Text());
  }
  struct Line {
    const char* line;
    const char* name;
    const char* parent;
    int32 level;
    bool folder;
  };
  // Only "/" splits a name. "mail/work/2024" gives the name 2024, the parent mail/work and level
  // 2, while "INBOX.Sent" stays whole although its separator is a dot. A final "/" is removed and
  // makes the result true, and a leading "~/" is dropped without counting as a level.
  const Line lines[] = {
      {"* LIST (\\HasNoChildren) \"/\" INBOX", "INBOX", "", 0, false},
      {"* LSUB () \"/\" mail/work/2024", "2024", "mail/work", 2, false},
      {"* LIST () \"/\" mail/", "mail", "", 0, true},
      {"* LIST () \"/\" \"Sent Items\"", "Sent Items", "", 0, false},
      {"* LIST () \"/\" \"say \\\"hi\\\"\"", "say \"hi\"", "", 0, false},
      {"* LIST () \"/\" ~/Mail/box", "box", "Mail", 1, false},
      {"* LIST () \".\" INBOX.Sent", "INBOX.Sent", "", 0, false},
      {"* LIST () NIL INBOX", "INBOX", "", 0, false},
      {"* LIST () \"/\" \"lists/\"", "lists", "", 0, true},
  };
  for (const Line& test : lines) {
    SCOPED_TRACE(test.line);
    // The call replaces the line with the bare name, so it works on a copy.
    String line(test.line);
    String parent;
    // Starting at -1 shows whether the level is really set for top-level names, where 0 is
    // expected.
    int32 level = -1;
    EXPECT_EQ(test.folder, ParlecIMAP::preparation_nom_dossier(&line, &parent, &level));
    EXPECT_STREQ(test.name, line.Text());
    EXPECT_STREQ(test.parent, parent.Text());
    EXPECT_EQ(test.level, level);
  }
}

TEST(IMAPFoldersList, ParentsDuplicatesOrderAndPaths)
{
  ParlecIMAPFoldersList tree;
  tree.ajouter("INBOX", "", 0, false, -1, 0, 0);
  // Neither a nor a/b exists yet. Both are added first, at 1 and 2, so c lands at 3, the index
  // returned.
  EXPECT_EQ(3, tree.ajouter("c", "a/b", 2, false, -1, 0, 1));
  ASSERT_EQ(4, tree.CountItems());
  EXPECT_STREQ("a", tree.Folder(1)->nom_complet.Text());
  // A parent made on the way is a folder and not subscribed, whatever was passed for the child: c
  // itself is subscribed.
  EXPECT_EQ(1, tree.Folder(1)->is_folder);
  EXPECT_EQ(0, tree.Folder(1)->is_subscribed);
  EXPECT_STREQ("a/b", tree.Folder(2)->nom_complet.Text());
  EXPECT_EQ(1, tree.Folder(2)->level);
  EXPECT_STREQ("a/b/c", tree.Folder(3)->nom_complet.Text());
  EXPECT_EQ(1, tree.Folder(3)->is_subscribed);
  // A full path already in the list is refused with -1, even though the subscribed argument
  // differs this time, and the list keeps its length.
  EXPECT_EQ(-1, tree.ajouter("c", "a/b", 2, false, -1, 0, 0));
  EXPECT_EQ(4, tree.CountItems());
  // Siblings in the order added, after the parent's earlier branch; a
  // sub-folder may share a top-level name.
  EXPECT_EQ(4, tree.ajouter("d", "a", 1, false, -1, 0, 0));
  // The list is now INBOX, a, a/b, a/b/c, a/d, a/INBOX. The duplicate test goes by the full path,
  // so this INBOX does not clash with the first.
  EXPECT_EQ(5, tree.ajouter("INBOX", "a", 1, false, -1, 0, 0));
  String path;
  // The last argument decides whether the folder's own name ends the path; with false only its
  // parents are given.
  tree.chemin_inverse_serveur(tree.Folder(3), &path, true);
  EXPECT_STREQ("a/b/c", path.Text());
  tree.chemin_inverse_serveur(tree.Folder(3), &path, false);
  EXPECT_STREQ("a/b", path.Text());
  // A top-level folder has no parents, so the path must be emptied and not keep the "a/b" of the
  // call before.
  tree.chemin_inverse_serveur(tree.Folder(0), &path, false);
  EXPECT_STREQ("", path.Text());
  EXPECT_EQ(4, tree.recherche_full_encode("a/d"));
  tree.verification_dossier_mailbox();
  EXPECT_EQ(0, tree.Folder(3)->is_folder);
  tree.effacer_tout();
  EXPECT_EQ(0, tree.CountItems());
  // Clearing a list that is already empty must be harmless.
  tree.effacer_tout();
}

}  // namespace

TEST(IMAPStructure, AttachmentsAreCountedAsTheMessageReaderCountsThem)
{
  const struct {
    const char* fetched;
    // -1 means that the items hold no body structure, so the number is not known; 0 means that
    // there is one without attachments.
    int32 attachments;
  } cases[] = {
      {"(FLAGS ())", -1},
      {"(BODYSTRUCTURE (\"TEXT\" \"PLAIN\" (\"CHARSET\" \"utf-8\") NIL NIL \"8BIT\" 10 1 NIL NIL NIL))", 0},
      // Alternatives of one text are no attachment.
      {"(BODYSTRUCTURE ((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)(\"TEXT\" \"HTML\" NIL NIL NIL \"7BIT\" 1 1) "
       "\"ALTERNATIVE\"))",
       0},
      // A picture inside, a text with a file name, and a forwarded message.
      {"(BODYSTRUCTURE ((\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1)(\"IMAGE\" \"PNG\" NIL NIL NIL \"BASE64\" 9) "
       "(\"TEXT\" \"PLAIN\" (\"NAME\" \"notes.txt\") NIL NIL \"7BIT\" 3 1)(\"MESSAGE\" \"RFC822\" NIL NIL NIL "
       "\"7BIT\" 40 (NIL \"s\" NIL NIL NIL NIL NIL NIL NIL NIL) (\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 1 1) 3) "
       "\"MIXED\" (\"BOUNDARY\" \"b\") NIL NIL NIL))",
       3},
      // A text made an attachment by its disposition's file name alone.
      {"(UID 4 BODYSTRUCTURE (\"TEXT\" \"PLAIN\" NIL NIL NIL \"7BIT\" 5 1 NIL (\"ATTACHMENT\" (\"FILENAME\" \"x.txt\")) "
       "NIL NIL))",
       1},
      // A subject that says BODYSTRUCTURE is not the item.
      {"(ENVELOPE (NIL \"BODYSTRUCTURE (x\") BODYSTRUCTURE (\"IMAGE\" \"GIF\" NIL NIL NIL \"BASE64\" 3))", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.attachments, ParlecIMAP::CountAttachments(c.fetched)) << c.fetched;
  // The ids are sorted, the second 4 and the 0 are dropped, and neighbours are joined: 3, 4, 5
  // become 3:5, and 9 stands alone. A uid of 0 is what a summary holds when the server gave none.
  EXPECT_EQ("3:5,9", ParlecIMAP::UidSet({9, 4, 3, 5, 4, 0}));
  EXPECT_EQ("", ParlecIMAP::UidSet({0}));
}

// Moving and deleting by unique id: MOVE and UID EXPUNGE where the server
// offers them, else a copy, the \\Deleted flag and EXPUNGE.
TEST_F(IMAPTest, MovesAndDeletionsUseWhatTheServerOffers)
{
  // The same calls run against both kinds of server; only the capability line differs, and with it
  // the commands expected.
  for (bool extensions : {false, true}) {
    SCOPED_TRACE(extensions);
    ScriptedServer server(Imap([extensions](const std::string& line) -> std::string {
      if (line == "1 CAPABILITY")
        return std::string("* CAPABILITY IMAP4rev1") + (extensions ? " MOVE UIDPLUS" : "") + "\r\n1 OK done\r\n";
      if (line.rfind("1 SELECT", 0) == 0)
        return "* 3 EXISTS\r\n1 OK [READ-WRITE] done\r\n";
      return "";
    }));
    ParlecIMAP client("acct");
    Open(&client, server.Port());
    // Open has already sent CAPABILITY, and its answer alone sets both flags.
    EXPECT_EQ(extensions, client.has_move);
    EXPECT_EQ(extensions, client.has_uidplus);
    // Nothing selected: nothing goes out.
    EXPECT_FALSE(client.uid_delete({4}));
    int32 exists = 0, recent = 0, unseen = 0;
    ASSERT_TRUE(client.select("INBOX", &exists, &recent, &unseen));
    // Everything up to the SELECT is left out of the comparison below.
    size_t before = server.Received().size();
    EXPECT_TRUE(client.uid_move({7, 5, 6}, "Archive \"old\""));
    EXPECT_TRUE(client.uid_copy({9}, "Archive"));
    EXPECT_TRUE(client.uid_delete({4}));
    // An empty set of ids is refused, and the expected lines show no command for it.
    EXPECT_FALSE(client.uid_copy({}, "Archive"));
    const std::vector<std::string> received = server.Received();
    std::vector<std::string> sent(received.begin() + static_cast<long>(before), received.end());
    std::vector<std::string> wanted;
    // With the extensions, a move is one command and UID EXPUNGE removes only the message named.
    // Without them the copy must come first, so that nothing is marked \Deleted before it exists
    // in the target. The plain expunge then removes every message of the mailbox that carries
    // \Deleted, not only those named.
    if (extensions)
      wanted = {"1 UID MOVE 5:7 \"Archive \\\"old\\\"\"", "1 UID COPY 9 \"Archive\"",
                "1 UID STORE 4 +FLAGS.SILENT (\\Deleted)", "1 UID EXPUNGE 4"};
    else
      wanted = {"1 UID COPY 5:7 \"Archive \\\"old\\\"\"", "1 UID STORE 5:7 +FLAGS.SILENT (\\Deleted)",
                "1 expunge", "1 UID COPY 9 \"Archive\"", "1 UID STORE 4 +FLAGS.SILENT (\\Deleted)", "1 expunge"};
    EXPECT_EQ(wanted, sent);
  }
}
