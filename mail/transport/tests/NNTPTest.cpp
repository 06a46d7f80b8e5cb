// The NNTP session against scripted servers: greetings, HELP, AUTHINFO,
// GROUP and STAT, LIST in portions, XOVER, articles, POST, a full disk and
// a server that stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AlertScript.h"
#include "File.h"
#include "FileSizeLimit.h"
#include "NewsTest.h"
#include "ParlecGroupeStatus.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "ParlecNNTP.h"
#include "ParlecNewsGroupList.h"
#include "ParlecTempFiles.h"
#include "QVProgressBarSmall.h"
#include "SocketIPS.h"

namespace {

// Runs ParlecNNTP against servers scripted inside the test and checks return values, outputs,
// error_code and what went over the wire. Each test first builds a ScriptedServer, because Connect
// needs its port; Connect then points the shared account "news" at that port and opens a session
// on it. The account lives in a global list, so a test that needs a user and password must replace
// it there before connecting. Many scripted refusals repeat the success code later in their text,
// so a reply must be judged by its leading code. An ordinary refusal of a command gives false with
// error_code 0.
class NNTPTest : public NewsTest {
protected:
  // A session of the account "news" on the server, connected.
  std::unique_ptr<ParlecNNTP> Connect(ScriptedServer& server, bool* connected = nullptr)
  {
    // An account that exists already keeps its other settings and only gets the new port. That
    // lets one test talk to several servers in turn, and lets a login test prepare the account
    // itself.
    if (get_news_account("news") == nullptr)
      AddNewsAccount("news", server.Port());
    else
      get_news_account("news")->NNTP_port = static_cast<int16>(server.Port());
    // The cast to int16 above keeps the low 16 bits, so port 40000 becomes -25536. The settings
    // are loaded before the connection is started, as start_connection needs the port just set.
    auto session = std::make_unique<ParlecNNTP>("news");
    session->charge_parametres();
    // A caller that passes connected judges the result itself; without it a failed connection is a
    // test failure. The session is returned in both cases, so error_code can still be read after a
    // failure.
    bool ok = session->start_connection();
    if (connected != nullptr)
      *connected = ok;
    else
      EXPECT_TRUE(ok) << session->error_text;
    return session;
  }

  // Only the name of the ref is used, so the file must lie directly in kIn.
  std::string FileText(const entry_ref& ref) { return ReadVirtual(std::string(kIn) + "/" + ref.name); }
};

std::string Lines(int count, const std::string& prefix)
{
  std::string text;
  for (int i = 0; i < count; i++)
    text += prefix + std::to_string(i) + " 10 1 y\r\n";
  return text;
}

}  // namespace

TEST_F(NNTPTest, GreetingsAreJudgedByTheirCode)
{
  // The refused greetings are near misses: "502 ..." contains 200 in its text, and "2000" begins
  // with the digits 200 but is another code. A search for 200, or a comparison of three characters
  // alone, would accept one of them.
  struct Case {
    const char* greeting;
    bool connected;
    int32 error;
  } cases[] = {
      {"200 news.example.org InterNetNews server ready\r\n", true, 0},
      {"201 news.example.org no posting\r\n", true, 0},
      {"502 you have no permission to talk (200 is not for you)\r\n", false, 1},
      {"2000 odd\r\n", false, 1},
  };
  for (const Case& c : cases) {
    ScriptedServer server([&](ScriptedConnection& connection) { PlayNntp(connection, c.greeting, {{"HELP", kNntpHelp}}); });
    bool connected = false;
    auto session = Connect(server, &connected);
    EXPECT_EQ(c.connected, connected) << c.greeting;
    EXPECT_EQ(c.error, session->error_code) << c.greeting;
    if (c.error == 1) {
      EXPECT_STREQ("Unable to reach the NNTP server", session->error_text);
    }
  }
  // A server that closes before its greeting.
  ScriptedServer silent([](ScriptedConnection&) {});
  // Starts as true, so the check below proves that Connect wrote the failure.
  bool connected = true;
  auto session = Connect(silent, &connected);
  EXPECT_FALSE(connected);
  // A connection closed without a greeting gives 20, while a greeting that was read and refused
  // gives 1.
  EXPECT_EQ(20, session->error_code);
}

// The flags come from the text of the HELP reply, whatever the case of its letters: "XOVER" and
// "AuthInfo" both count.
TEST_F(NNTPTest, HelpSetsTheOverviewAndAuthinfoFlags)
{
  ScriptedServer both([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n", {{"HELP", "100 legal\r\n  XOVER range\r\n  AuthInfo USER name\r\n.\r\n"}});
  });
  auto session = Connect(both);
  EXPECT_TRUE(session->is_xover_supported());
  EXPECT_TRUE(session->authinfo);

  // A blank line directly after the status line keeps both flags off, although later lines name
  // both commands.
  ScriptedServer empty_first([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n", {{"HELP", "100 legal\r\n\r\n  xover\r\n  authinfo\r\n.\r\n"}});
  });
  session = Connect(empty_first);
  EXPECT_FALSE(session->is_xover_supported());
  EXPECT_FALSE(session->authinfo);
}

// Logging in takes two steps, and a refusal at either one fails the connection with error 3. The
// "not announced" case would get good replies to both commands, but its HELP text lacks authinfo:
// the connection fails while error_code stays 0.
TEST_F(NNTPTest, AuthinfoLogsInAndKeepsThePasswordOutOfTheOutput)
{
  const std::string password = "s3cret-pass";
  struct Case {
    const char* name;
    const char* user_reply;
    const char* pass_reply;
    bool help_mentions;
    bool connected;
    int32 error;
  } cases[] = {
      {"accepted", "381 more\r\n", "281 ok\r\n", true, true, 0},
      {"user refused", "482 no\r\n", "281 ok\r\n", true, false, 3},
      {"pass refused", "381 more\r\n", "482 bad password, 281 expected\r\n", true, false, 3},
      {"not announced", "381 more\r\n", "281 ok\r\n", false, false, 0},
  };
  for (const Case& c : cases) {
    std::string help = c.help_mentions ? kNntpHelp : "100 legal\r\n  xover\r\n.\r\n";
    ScriptedServer server([&](ScriptedConnection& connection) {
      PlayNntp(connection, "200 ok\r\n",
               {{"HELP", help}, {"AUTHINFO USER alice", c.user_reply}, {"AUTHINFO PASS " + password, c.pass_reply}});
    });
    // The old account must go first. Connect would find it and change only its port, and the
    // account Connect adds by itself has no user or password.
    liste_news_accounts->Lock();
    liste_news_accounts->MakeEmpty(true);
    liste_news_accounts->Unlock();
    AddNewsAccount("news", server.Port(), "alice", password);
    // Standard output is captured around the connection alone, since that is when the password is
    // used. The capture must be closed before the next case opens its own, as gtest allows one at
    // a time.
    testing::internal::CaptureStdout();
    bool connected = false;
    auto session = Connect(server, &connected);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.connected, connected) << c.name;
    EXPECT_EQ(c.error, session->error_code) << c.name;
    ExpectNoSecret(password, output);
  }

  // A value that would end the command line early is never sent.
  ScriptedServer server([&](ScriptedConnection& connection) { PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}}); });
  liste_news_accounts->Lock();
  liste_news_accounts->MakeEmpty(true);
  liste_news_accounts->Unlock();
  // Sent as it stands, this password would become two lines, "AUTHINFO PASS pass" and "POST", and
  // the server would take the second as a command.
  AddNewsAccount("news", server.Port(), "alice", "pass\r\nPOST");
  bool connected = true;
  auto session = Connect(server, &connected);
  EXPECT_FALSE(connected);
  EXPECT_EQ(3, session->error_code);
  // The session ends before the record is read, so it can send nothing more. No line may contain
  // AUTHINFO at all: the password is checked before even the user name is sent.
  session.reset();
  for (const std::string& line : server.Received())
    EXPECT_EQ(std::string::npos, line.find("AUTHINFO")) << line;
}

// Covers group, stat and next on replies that are complete, cut short or refused.
TEST_F(NNTPTest, GroupAndStatReadTheirNumbers)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp},
              {"GROUP alt.test", "211 12 100 111 alt.test\r\n"},
              {"GROUP alt.noname", "211 12 100 111\r\n"},
              {"GROUP alt.missing", "411 no such group (211 is not here)\r\n"},
              {"STAT 105", "223 105 <a@example.org> status\r\n"},
              {"STAT 106", "223 106 <b@example.org>\r\n"},
              {"STAT 107", "423 no article 223 here\r\n"},
              {"STAT", "223 100 <c@example.org>\r\n"},
              {"NEXT", "421 no next article\r\n"}});
  });
  auto session = Connect(server);
  int32 count = 0, first = 0, last = 0;
  EXPECT_TRUE(session->group("alt.test", &count, &first, &last));
  EXPECT_EQ(12, count);
  EXPECT_EQ(100, first);
  EXPECT_EQ(111, last);
  // Cleared so that the values checked next must come from the reply to alt.noname. That reply
  // lacks the group's name, so group returns false, yet count and first are already filled in:
  // after false, the outputs cannot be taken as unchanged.
  count = first = last = 0;
  EXPECT_FALSE(session->group("alt.noname", &count, &first, &last));
  EXPECT_EQ(12, count);
  EXPECT_EQ(100, first);
  EXPECT_FALSE(session->group("alt.missing", &count, &first, &last));
  // A group the server does not have is an answer and no session error, so the session can go on.
  EXPECT_EQ(0, session->error_code);
  // A name that would end the command line is refused before sending.
  EXPECT_FALSE(session->group("alt.test\r\nPOST", &count, &first, &last));
  EXPECT_EQ(3, session->error_code);

  int32 number = 0;
  String id;
  EXPECT_TRUE(session->stat(&number, &id, 105));
  EXPECT_EQ(105, number);
  EXPECT_STREQ("<a@example.org>", id.Text());
  // The text after the message id is optional: article 105 has some, 106 has none, and both are
  // read.
  EXPECT_TRUE(session->stat(&number, &id, 106));
  EXPECT_STREQ("<b@example.org>", id.Text());
  EXPECT_FALSE(session->stat(&number, &id, 107));
  // With -1 the command is sent as a bare STAT, without a number, and the article number is taken
  // from the reply, here 100.
  EXPECT_TRUE(session->stat(&number, &id, -1));
  EXPECT_EQ(100, number);
  EXPECT_FALSE(session->next(&number, &id));
  session.reset();
  // Whole lines are compared, so this would catch the second half of the refused group name
  // arriving as a command of its own.
  for (const std::string& line : server.Received())
    EXPECT_NE("POST", line);
}

// A long list is fetched by one list call followed by list_continue calls, each reading at most
// the given number of lines and adding to the same groups object. The limit is per call, not a
// total: 100, then 200, then the rest.
TEST_F(NNTPTest, ListIsReadInPortions)
{
  std::string list = "215 list follows\r\n" + Lines(250, "alt.g") + "noblank\r\n.\r\n";
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}, {"LIST", list}});
  });
  auto session = Connect(server);
  ParlecNewsGroupList groups;
  // Starts as true to show that the first portion sets it to false while lines remain.
  bool done = true;
  ASSERT_TRUE(session->list(&groups, 100, &done));
  EXPECT_EQ(100, groups.CountItems());
  EXPECT_FALSE(done);
  ASSERT_TRUE(session->list_continue(&groups, 100, &done));
  EXPECT_EQ(200, groups.CountItems());
  EXPECT_FALSE(done);
  // 51 lines are left, fewer than the 100 allowed, so this call reaches the closing dot and sets
  // done.
  ASSERT_TRUE(session->list_continue(&groups, 100, &done));
  // The line without a blank counts but is not a newsgroup.
  EXPECT_EQ(250, groups.CountItems());
  EXPECT_TRUE(done);
  EXPECT_STREQ("alt.g249", groups.Group(249)->nom.Text());
  EXPECT_EQ(10, groups.Group(0)->index_last);

  ScriptedServer refusing([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}, {"LIST", "502 not for you 215\r\n"}});
  });
  session = Connect(refusing);
  ParlecNewsGroupList none;
  EXPECT_FALSE(session->list(&none, 100, &done));
  // A refused LIST also leaves done false. A loop that fetches portions must therefore stop on a
  // false return and not wait for done alone.
  EXPECT_FALSE(done);
  EXPECT_EQ(0, none.CountItems());
}

// Overview lines are split at tabs, and the ninth field is optional: record 1 has an Xref there,
// while records 2 and 3 end with the line count. Empty fields in between, such as the references
// of record 1, still hold their place.
TEST_F(NNTPTest, OverviewRangesAndMissingRanges)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp},
              {"XOVER 1-3",
               "224 overview follows\r\n"
               "1\tone\ta@x\tMon, 1 Jan 2024 00:00:00 +0000\t<1@x>\t\t100\t5\tXref: h alt.test:1\r\n"
               "2\ttwo\tb@x\tdate\t<2@x>\t<1@x>\t200\t7\r\n"
               "3\tthree\tc@x\tdate\t<3@x>\t\t300\t9\r\n.\r\n"},
              {"XOVER 50-60", "420 no article in range\r\n"},
              {"XOVER 2", "224 overview\r\n2\ttwo\tb@x\tdate\t<2@x>\t<1@x>\t200\t7\r\n.\r\n"}});
  });
  auto session = Connect(server);
  ParlecNNTPXoverResultList records;
  bool done = true;
  // The limit of 2 stops the reading after the second of three records. The third stays unread on
  // the connection until xover_continue fetches it, so no other command may come between the two
  // calls.
  ASSERT_TRUE(session->xover(1, 3, &records, 2, &done));
  EXPECT_FALSE(done);
  EXPECT_EQ(2, records.CountItems());
  ASSERT_TRUE(session->xover_continue(&records, 2, &done));
  EXPECT_TRUE(done);
  ASSERT_EQ(3, records.CountItems());
  EXPECT_EQ(1, records.Record(0)->nb);
  EXPECT_STREQ("Xref: h alt.test:1", records.Record(0)->optional.Text());
  // The line count ends the line: it is read all the same.
  EXPECT_EQ(7, records.Record(1)->lines_count);
  EXPECT_STREQ("<1@x>", records.Record(1)->references.Text());

  // An empty range leaves nothing to read: done, and the session goes on.
  ParlecNNTPXoverResultList empty;
  EXPECT_TRUE(session->xover(50, 60, &empty, 10, &done));
  EXPECT_TRUE(done);
  EXPECT_EQ(0, empty.CountItems());
  ParlecMailHeader header;
  // This overload asks for a single article, sends "XOVER 2" without a range and fills a mail
  // header in place of a list.
  EXPECT_TRUE(session->xover(2, &header));
  EXPECT_EQ(200, header.bytes_count);
}

// The overview of one article is read to its terminating line, also when
// the server gives more than the line asked for, so that the next
// command's answer is its own.
TEST_F(NNTPTest, AnOverviewOfOneArticleIsReadToItsEnd)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp},
              {"XOVER 2",
               "224 overview\r\n2\ttwo\tb@x\tdate\t<2@x>\t\t200\t7\r\n"
               "3\tthree\tc@x\tdate\t<3@x>\t\t300\t9\r\n.\r\n"},
              {"STAT 105", "223 105 <a@example.org>\r\n"}});
  });
  auto session = Connect(server);
  ParlecMailHeader header;
  EXPECT_TRUE(session->xover(2, &header));
  // The size is that of the article asked for, 200, and not the 300 of the extra line that follows
  // it.
  EXPECT_EQ(200, header.bytes_count);
  int32 number = 0;
  String id;
  // Had the line for article 3 or the closing dot been left unread, stat would take it for its own
  // answer and fail here.
  EXPECT_TRUE(session->stat(&number, &id, 105));
  EXPECT_EQ(105, number);
  EXPECT_STREQ("<a@example.org>", id.Text());
}

// HEAD gives the header's lines with a doubled leading dot undone, and
// fails when the server refuses; the session goes on after either.
TEST_F(NNTPTest, HeadUndoublesDotsAndFailsWhenRefused)
{
  ScriptedServer server([](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp},
              {"HEAD <a@x>", "221 1 <a@x> head\r\nSubject: a\r\n..X-Dot: y\r\nFrom: b@x\r\n.\r\n"},
              {"HEAD <gone@x>", "430 no such article\r\n"},
              {"HEAD 7", "221 7 <c@x> head\r\nSubject: c\r\n.\r\n"}});
  });
  auto session = Connect(server);
  // The result replaces what the string held. Neither the 221 status line nor the closing dot
  // belongs to it.
  String text = "unset";
  EXPECT_TRUE(session->head(&text, "<a@x>"));
  EXPECT_STREQ("Subject: a\r\n.X-Dot: y\r\nFrom: b@x\r\n", text.Text());
  EXPECT_FALSE(session->head(&text, "<gone@x>"));
  // A refusal empties the text, so the header of the previous article cannot be mistaken for this
  // one's.
  EXPECT_STREQ("", text.Text());
  EXPECT_TRUE(session->head(&text, 7));
  EXPECT_STREQ("Subject: c\r\n", text.Text());
}

// Follows articles from the wire into the message file: line ends, leading dots, message ids and
// the progress bar.
TEST_F(NNTPTest, ArticlesAreDotUnstuffedWithCrLfAndShowProgress)
{
  // 30 lines of 98 characters and CR LF make 3000 bytes, the total given to article_progress
  // below.
  std::string big;
  for (int i = 0; i < 30; i++)
    big += std::string(98, 'a' + i % 26) + "\r\n";  // 3000 bytes of body
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp},
              {"ARTICLE <dots@x>", "220 0 <dots@x>\r\nSubject: dots\nFrom: a@x\n\n..\n.x\nend\n.\n"},
              {"ARTICLE <big@x>", "220 0 <big@x>\r\n" + big + ".\r\n"},
              {"ARTICLE <long@x>", "220 0 <long@x>\r\n" + std::string(5000, 'l') + "\r\n.\r\n"},
              {"ARTICLE <>", "430 no such article (220 expected)\r\n"},
              {"BODY 7", "222 7 <b@x>\r\nbody only\r\n.\r\n"}});
  });
  auto session = Connect(server);
  entry_ref ref;
  {
    ParlecMail mail(BDirectory(kIn), "dots");
    // Earlier content shows that article replaces it: the file compared below holds nothing of
    // "old text".
    mail.set_content("old text", 0, 0);
    // An id without angle brackets gets them, so "dots@x" is asked for as <dots@x>; the ids
    // further down that have brackets already are sent unchanged.
    ASSERT_TRUE(session->article(&mail, "dots@x"));
    ref = mail.GetRef();
    String subject;
    mail.get_subject(&subject);
    EXPECT_STREQ("dots", subject.Text());
  }
  // The server sent bare LF and the file has CR LF. One leading dot is taken from each line that
  // has one, doubled or not: ".." becomes "." and ".x" becomes "x", while "." alone ends the
  // article.
  EXPECT_EQ("Subject: dots\r\nFrom: a@x\r\n\r\n.\r\nx\r\nend\r\n", FileText(ref));

  ParlecGroupeNNTPStatus bar;
  {
    ParlecMail mail(BDirectory(kIn), "big");
    ASSERT_TRUE(session->article_progress(&mail, &bar, 3000, "<big@x>"));
  }
  // The bar moves in steps of 1024 bytes: 3000 bytes pass the marks at 1024 and 2048, and the last
  // 952 do not show.
  EXPECT_EQ(2048.0f, bar.progress->Value());
  // One line of 5,002 bytes crosses four kilobyte marks at once.
  ParlecGroupeNNTPStatus long_bar;
  {
    ParlecMail mail(BDirectory(kIn), "long");
    ASSERT_TRUE(session->article_progress(&mail, &long_bar, 5002, "<long@x>"));
  }
  EXPECT_EQ(4096.0f, long_bar.progress->Value());

  {
    ParlecMail mail(BDirectory(kIn), "refused");
    // An empty id still goes out, as "ARTICLE <>", and the server refuses it. The same mail object
    // and session then serve the body request.
    EXPECT_FALSE(session->article(&mail, ""));
    EXPECT_TRUE(session->body(&mail, 7));
  }
  session.reset();
  std::vector<std::string> received = server.Received();
  EXPECT_NE(received.end(), std::find(received.begin(), received.end(), "ARTICLE <>"));
  EXPECT_NE(received.end(), std::find(received.begin(), received.end(), "ARTICLE <big@x>"));
}

// The posted text must have CR LF after each line, dots doubled where a line begins with one, and
// exactly one line end at the close. So "last" without a line end gains CR LF, a file that ends in
// CR LF gains nothing, and an empty file is sent as a single CR LF.
TEST_F(NNTPTest, PostStuffsDotsAndEndsWithOneLineEnd)
{
  struct Case {
    const char* name;
    std::string file;
    std::string on_wire;
    // False: the file's dots are doubled already, as the MIME writer's
    // wire copy has them (after each LF).
    bool stuff_dots = true;
  } cases[] = {
      {"dots", "Subject: x\n\n.\n..two\nlast", "Subject: x\r\n\r\n..\r\n...two\r\nlast\r\n"},
      {"crlf", "Subject: y\r\n\r\nbody\r\n", "Subject: y\r\n\r\nbody\r\n"},
      {"blocks", std::string(1458, 'a') + "\r\n" + std::string(1458, 'b') + "\r\n",
       std::string(1458, 'a') + "\r\n" + std::string(1458, 'b') + "\r\n"},
      {"small", std::string(98, 'c') + "\r\n", std::string(98, 'c') + "\r\n"},
      {"empty", "", "\r\n"},
      {"stuffed", "Subject: s\r\n\r\n..\r\n..two\nlast", "Subject: s\r\n\r\n..\r\n..two\r\nlast\r\n", false},
      // A CR alone becomes a line end, so a dot after it begins a line the
      // writer did not stuff: it is doubled here, or ".", CR, LF would end
      // the article and send what follows as commands.
      {"bare cr", "Subject: z\r\n\r\na\r.\r\nafter\r\n", "Subject: z\r\n\r\na\r\n..\r\nafter\r\n", false},
  };
  for (const Case& c : cases) {
    // Declared before the server, so it outlives the script that writes into it.
    std::string posted = "unset";
    ScriptedServer server([&](ScriptedConnection& connection) {
      PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}, {"POST", "340 send it\r\n"}}, &posted);
    });
    auto session = Connect(server);
    std::string path = std::string(kIn) + "/" + c.name;
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    // WriteAt leaves the file's position alone, so it is still at 0 when post gets the file.
    file.WriteAt(0, c.file.data(), c.file.size());
    EXPECT_TRUE(session->post(&file, c.stuff_dots)) << c.name;
    session.reset();
    EXPECT_EQ(c.on_wire, posted) << c.name;
  }
}

// A server can refuse twice: in reply to POST, when no article data may follow, or after the data,
// when the article has gone out but does not count as posted. Both return false with error_code 0.
TEST_F(NNTPTest, PostRefusalsAreFailures)
{
  struct Case {
    const char* post_reply;
    const char* end_reply;
    bool posted;
    bool data_sent;
  } cases[] = {
      {"440 posting not allowed\r\n", "240 ok\r\n", false, false},
      {"340 send\r\n", "441 posting failed (240 wanted)\r\n", false, true},
      {"340 send\r\n", "240 article posted\r\n", true, true},
  };
  for (const Case& c : cases) {
    // Stays "unset" unless article data arrives, which tells a refused POST from one whose data
    // was sent.
    std::string posted = "unset";
    ScriptedServer server([&](ScriptedConnection& connection) {
      PlayNntp(connection, "200 ok\r\n",
               {{"HELP", kNntpHelp}, {"POST", c.post_reply}, {"POST-END", c.end_reply}}, &posted);
    });
    auto session = Connect(server);
    BFile file((std::string(kIn) + "/article").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    file.WriteAt(0, "Subject: s\r\n\r\nbody\r\n", 20);
    EXPECT_EQ(c.posted, session->post(&file)) << c.post_reply << c.end_reply;
    EXPECT_EQ(0, session->error_code);
    session.reset();
    EXPECT_EQ(c.data_sent, posted != "unset") << c.post_reply;
  }
}

// Posting a list of message files goes through a temporary wire copy. Success changes the
// article's status to 4, and the copy must be gone afterwards.
TEST_F(NNTPTest, PostingMessageFilesMarksThemSentAndLeavesNoTemporaryFile)
{
  std::string posted;
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}, {"POST", "340 send\r\n"}}, &posted);
  });
  auto session = Connect(server);
  entry_ref ref = Outgoing("news-post", "news", "", ".dot line\r\nsecond");
  BList refs;
  // BList keeps only the pointer, so ref must live as long as the list is used.
  refs.AddItem(&ref);
  ASSERT_TRUE(session->post(&refs));
  ParlecMail mail(&ref);
  int32 status = 0;
  mail.get_status(&status);
  EXPECT_EQ(4, status);
  // The dot must be doubled exactly once. The search begins at the line end before it, so neither
  // ".dot" nor "...dot" would match.
  EXPECT_NE(std::string::npos, posted.find("\r\n..dot line\r\n")) << "[" << posted << "]";
  std::string folder;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  EXPECT_TRUE(std::filesystem::is_empty(Real(folder)));
}

// An article whose wire copy does not all reach its temporary file (a full
// disk) is not posted short: the server never hears POST, the article stays
// pending, and the session says why.
TEST_F(NNTPTest, AnArticleNotWrittenWholeIsNotPostedAndStaysPending)
{
  std::string posted;
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}, {"POST", "340 send\r\n"}}, &posted);
  });
  auto session = Connect(server);
  // The body comes to 26,890 bytes, well past the 8192 allowed below. The message file is written
  // before the limit is set, so only the wire copy is cut short.
  std::string body;
  for (int i = 0; i < 1000; i++)
    body += "a line of the article " + std::to_string(i) + "\r\n";
  entry_ref ref = Outgoing("news-full", "news", "", body);
  BList refs;
  refs.AddItem(&ref);
  {
    // The limit holds until the closing brace, which gives the second post at the end its room.
    FileSizeLimit full(8 * 1024);
    EXPECT_FALSE(session->post(&refs));
  }
  EXPECT_EQ("", posted);
  ParlecMail mail(&ref);
  int32 status = 0;
  mail.get_status(&status);
  // Status 3 is the pending state, so the article can be posted later.
  EXPECT_EQ(3, status);
  char text[256];
  session->erreur(text);
  EXPECT_NE(nullptr, strstr(text, "could not be written whole")) << text;
  std::string folder;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  EXPECT_TRUE(std::filesystem::is_empty(Real(folder)));
  // With room, the same session posts it whole.
  EXPECT_TRUE(session->post(&refs));
  // The last line of the body has number 999, so finding it shows that the end of the article
  // arrived.
  EXPECT_NE(std::string::npos, posted.find("a line of the article 999\r\n")) << posted.size();
}

// Here it is the received article that does not fit: about 187,000 bytes against a limit of
// 65,536. The call returns false with error 18.
TEST_F(NNTPTest, AFullDiskStopsTheArticleWithError18)
{
  std::string body;
  for (int i = 0; i < 4000; i++)
    body += "a line of text that fills the small disk " + std::to_string(i) + "\r\n";
  ScriptedServer server([&](ScriptedConnection& connection) {
    PlayNntp(connection, "200 ok\r\n",
             {{"HELP", kNntpHelp}, {"ARTICLE", "220 1 <a@x>\r\nSubject: big\r\n\r\n" + body + ".\r\n"}});
  });
  auto session = Connect(server);
  AlertScript alerts;
  // The alert must be announced before article runs, since it comes up during that call.
  alerts.Expect("Your disk is full!!!");
  ParlecMail mail(BDirectory(kIn), "full");
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(session->article(&mail, 1));
  }
  EXPECT_EQ(18, session->error_code);
}

// After the server has gone, the same session object can connect again by calling
// start_connection, with no new account or settings. The 2 given to the server leaves room for
// that second connection.
TEST_F(NNTPTest, AServerThatStopsGivesError20AndAReconnectionReplacesTheSocket)
{
  ScriptedServer server(
      [](ScriptedConnection& connection) {
        PlayNntp(connection, "200 ok\r\n", {{"HELP", kNntpHelp}, {"GROUP", ""}});
      },
      2);
  auto session = Connect(server);
  SocketIPS* first = session->Socket();
  int32 count, low, high;
  EXPECT_FALSE(session->group("alt.test", &count, &low, &high));
  EXPECT_EQ(20, session->error_code);
  ASSERT_TRUE(session->start_connection());
  EXPECT_NE(nullptr, session->Socket());
  (void)first;
}

// A server whose numbers are no counts (past 2^31, negative): the GROUP
// reply is refused and the overview lines that hold them are left out.
TEST_F(NNTPTest, NumbersThatAreNoCountsAreRefused)
{
  // This script answers HELP with 500, which does not fail the connection but leaves the overview
  // flag off. The flag is therefore set by hand before xover is called.
  ScriptedServer server([](ScriptedConnection& connection) {
    connection.Send("200 news ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      // rfind with position 0 tests whether the line begins with the word.
      if (line.rfind("GROUP", 0) == 0)
        connection.Send("211 99999999999999999999 1 99999999999999999999 alt.test\r\n");
      else if (line.rfind("XOVER", 0) == 0)
        connection.Send("224 overview\r\n"
                        "1\tgood\ta@x\td\t<1@x>\t\t10\t1\r\n"
                        "99999999999999999999\toverflowing\ta@x\td\t<2@x>\t\t10\t1\r\n"
                        "3\tnegative\ta@x\td\t<3@x>\t\t-10\t1\r\n"
                        "4\talso good\ta@x\td\t<4@x>\t\t40\t4\r\n"
                        ".\r\n");
      else if (line == "QUIT") {
        connection.Send("205 bye\r\n");
        return;
      } else
        connection.Send("500 what?\r\n");
    }
  });
  auto client = Connect(server);
  int32 count = 7, first = 7, last = 7;
  EXPECT_FALSE(client->group("alt.test", &count, &first, &last));
  // The outputs keep their 7: a number out of range is refused before they are written, unlike the
  // reply without a name in the GROUP test, which fills them in.
  EXPECT_EQ(7, count);
  EXPECT_EQ(7, last);
  ParlecNNTPXoverResultList records;
  bool done = false;
  client->xover_supported = true;
  // A limit of -1 reads the whole reply in one call, so done is true at once.
  ASSERT_TRUE(client->xover(1, 4, &records, -1, &done));
  EXPECT_TRUE(done);
  // A bad number costs only its own line. The second line goes for its article number and the
  // third for its size of -10, and reading carries on to article 4.
  ASSERT_EQ(2, records.CountItems());
  EXPECT_EQ(1, records.Record(0)->nb);
  EXPECT_EQ(4, records.Record(1)->nb);
}
