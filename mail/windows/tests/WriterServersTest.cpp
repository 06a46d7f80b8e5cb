// The composer's send and post against real servers started by the test:
// mail handed to the application and delivered to an aiosmtpd, read back by
// Python's email package; news posted to an INN at once and read back with
// nntplib, a refused post left pending, no temporary file left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "File.h"
#include "FileSizeLimit.h"
#include "MailServers.h"
#include "NewsServers.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecSMTP.h"
#include "ParlecWrappers.h"
#include "ShownPath.h"
#include "TransportTest.h"
#include "WriterTestSupport.h"

namespace {

using mail_servers::InnServer;


// Joins the transport fixture with the composer helpers. Each test fills a composer under the
// window's lock, calls envoi_message, waits for liste_fenetres_writer to empty, and then judges
// the result from outside: by the status in the saved file, by the log, or by what the real server
// holds.
class WriterServersTest : public TransportTest, public WriterTestSupport {
protected:
  void SetUp() override
  {
    // The transport fixture comes up first because SetUpWriters is given this object and builds on
    // it. TearDown runs the other way round.
    TransportTest::SetUp();
    SetUpWriters(this);
  }

  void TearDown() override
  {
    TearDownWriters();
    TransportTest::TearDown();
  }

  BApplication* CreateApplication() override { return new RecordingApp; }

  // The message's text as its client writes it on the wire, the stuffed
  // dots undone.
  static std::string WireCopy(const entry_ref& ref)
  {
    const std::string path = "/boot/home/wire";
    {
      // The inner block closes the file before ReadReal opens the same path, so the text read back
      // is complete.
      BFile out(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
      ParlecMail mail(&ref);
      mail.creer_MIME(&out, true);
    }
    std::string text = ReadReal(path);
    std::string plain;
    // Starts true because the first character of the text also begins a line.
    bool line_start = true;
    for (size_t i = 0; i < text.size(); i++) {
      if (line_start && text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.')
        continue;
      plain += text[i];
      line_start = text[i] == '\n';
    }
    std::filesystem::remove(Real(path));
    return plain;
  }

  // Runs a Python script on a file; its standard output.
  static std::string Python(const std::string& script, const std::string& argument)
  {
    // Each call overwrites the same script file. The unnamed stream is closed at the end of its
    // statement, so the interpreter finds the whole script on disk.
    const std::string script_path = Real("/boot/home/check.py");
    std::ofstream(script_path) << script;
    // Standard error is joined to the output, so a Python traceback turns up in the text the
    // caller prints on failure. The argument reaches the shell as it is: a caller must quote what
    // the shell would interpret, as the news test does with the message id.
    std::string command = SmtpServer::Python() + " " + script_path + " " + argument + " 2>&1";
    std::string output;
    // If the command cannot be started the output stays empty, and the callers' searches then
    // fail.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t count;
      while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
      pclose(pipe);
    }
    return output;
  }

  // Opens the file anew through its ref, so the value is the saved one and not the state of a
  // window. These tests expect 3 for a message still pending and 4 for a posted article; 0 remains
  // if get_status sets nothing.
  static int32 Status(const entry_ref& ref)
  {
    ParlecMail mail(&ref);
    int32 status = 0;
    mail.get_status(&status);
    return status;
  }

  // The list is also empty when the private folder cannot be obtained. The names are collected so
  // that a caller could show what was left behind.
  static std::vector<std::string> PrivateTemporaryFiles()
  {
    std::string folder;
    std::vector<std::string> names;
    if (!parlec_private_temp_folder(&folder))
      return names;
    for (auto& item : std::filesystem::directory_iterator(Real(folder)))
      names.push_back(item.path().filename().string());
    return names;
  }
};

TEST_F(WriterServersTest, SentMailReachesTheServerAsWrittenAndReadsBack)
{
  if (!SmtpServer::Available())
    GTEST_SKIP() << "aiosmtpd is not installed (tools/setup installs it)";
  SmtpServer server;
  // The connection below depends on this server's port, which is known once it has started; a
  // failed start ends the test here with the server's log.
  ASSERT_TRUE(server.Start("alice", "Send-s3cret9")) << server.Log();
  ParlecMailAccountData* account = AddAccount("home", 0, server.Port());
  account->name = "Alice Smith";
  std::vector<char> bytes(150000);
  // The fixed seed gives the same bytes on each run. Random bytes are not valid text, so the
  // enclosure arrives intact only if its encoding and decoding are exact.
  std::mt19937 random(78);
  for (char& byte : bytes)
    byte = char(random());
  std::ofstream(Real("/boot/home/data.bin"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  entry_ref attachment = Ref("/boot/home/data.bin");

  ParlecWriter_Window* window = Composer(0);
  Locked(window, [&] {
    window->to_field->SetText("bob@example.net", true);
    window->cc_field->SetText("carol@example.net", true);
    // The literal is split after \x9f because the following "e" is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    window->subject_field->SetText("Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln", false);
    // The second line begins with a dot, which SMTP requires to be doubled in transit; it must
    // come back single.
    SetBody(window, "Hallo Bob,\n.eine Zeile mit Punkt\nsch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f" "e\n");
    window->enclosures_view->enclosures_list->AddRef(&attachment, 0, true);
    EXPECT_TRUE(window->envoi_message(true));
  });
  // The composer closes after a successful send, and the application then gets the saved file's
  // ref on its own thread. Both are waited for, since neither has to be done when envoi_message
  // returns.
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
  ASSERT_TRUE(WaitFor([] { return AppRefs().size() == 1; }));
  const entry_ref saved = AppRefs()[0];
  // Still pending: the composer has only saved the mail and handed it over. The transfer is made
  // below.
  EXPECT_EQ(3, Status(saved));
  // Taken before the transfer, so the later comparison uses the file as the composer left it.
  const std::string wire = WireCopy(saved);

  // What the connections looper's sending thread does with the file.
  ParlecSMTP client("home", nullptr);
  client.charge_parametres();
  ASSERT_TRUE(client.start_connection());
  entry_ref ref = saved;
  // The && chain keeps the protocol order and stops at the first failing step. The result is
  // checked only after erreur and quit, so a failed send still has its error text fetched and its
  // session ended.
  const bool sent = client.hello(0) && client.reset(true) && client.send_now(&ref);
  char error[4096] = "";
  client.erreur(error);
  client.quit();
  EXPECT_TRUE(sent) << error << server.Log();

  std::vector<SmtpServer::Received> received = server.Messages();
  // Fatal, because the next checks index the first message.
  ASSERT_EQ(1u, received.size());
  EXPECT_EQ(wire, received[0].text);
  // The copy recipient must be in the SMTP envelope; its presence in the Cc header alone would not
  // deliver anything to it.
  EXPECT_NE(std::string::npos, received[0].envelope.find("carol@example.net"));
  std::ofstream(Real("/boot/home/received.eml"), std::ios::binary) << received[0].text;
  // A parser independent of the program reads the received bytes. Its default policy decodes the
  // encoded header words, walk() reaches nested parts, and repr keeps a part's text on one line
  // with its line ends written as \n. The enclosure is reported by digest, to be compared with
  // that of the source file.
  const std::string report = Python(R"(
import email, email.policy, hashlib, sys
message = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print('subject', message['subject'])
print('from', message['from'])
print('to', message['to'])
for part in message.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        print('file', part.get_filename(), hashlib.sha256(part.get_payload(decode=True)).hexdigest())
    else:
        print('text', part.get_content_type(), repr(part.get_content()))
)",
                                    Real("/boot/home/received.eml"));
  std::string digest = Python("import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())",
                              Real("/boot/home/data.bin"));
  // Drops the newline that print adds, so the digest can be joined into the expected line.
  digest.pop_back();
  EXPECT_NE(std::string::npos, report.find("subject Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\n")) << report;
  EXPECT_NE(std::string::npos, report.find("from Alice Smith <home@example.org>\n")) << report;
  EXPECT_NE(std::string::npos, report.find("to bob@example.net\n")) << report;
  // The doubled backslashes match the two characters, backslash and n, that repr prints for a line
  // end.
  EXPECT_NE(std::string::npos,
            report.find("text text/plain 'Hallo Bob,\\n.eine Zeile mit Punkt\\nsch\xc3\xb6ne Gr\xc3\xbc\xc3\x9f" "e\\n"))
      << report;
  EXPECT_NE(std::string::npos, report.find("file data.bin " + digest + "\n")) << report;
}

TEST_F(WriterServersTest, NewsIsPostedAtOnceAndARefusedPostStaysPending)
{
  if (!InnServer::Available())
    GTEST_SKIP() << "INN is not installed";
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  AddNewsAccount("inn", "Alice", "alice@example.org", "127.0.0.1", server.Port());

  // The same article goes to a group the server has and to one it does not have, so the group
  // alone decides between status 4 and status 3.
  struct Case {
    const char* group;
    const char* subject;
    int32 status;
  } const cases[] = {{"local.post", "Posted article", 4}, {"no.such.group", "Refused article", 3}};
  for (const Case& c : cases) {
    ParlecWriter_Window* window = Composer(1);
    Locked(window, [&] {
      window->newsgroups_field->SetText(c.group, true);
      window->subject_field->SetText(c.subject, false);
      SetBody(window, "first line\n.dot line\nlast line\n");
      // True in both cases: the return value does not tell whether the server took the article.
      // The status in the saved file does.
      EXPECT_TRUE(window->envoi_message(true));
    });
    EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
    entry_ref saved = Ref(std::string(kOut) + "/" + c.subject);
    EXPECT_EQ(c.status, Status(saved)) << c.group;
    // News is not handed to the application.
    EXPECT_TRUE(AppCodes().empty());
    EXPECT_TRUE(PrivateTemporaryFiles().empty());
    // A refused article has no copy on the server to compare with.
    if (c.status != 4)
      continue;
    Opened opened(std::string(kOut) + "/" + c.subject);
    // The message id is the key by which the server is asked for this very article.
    const std::string id = Get(&ParlecMail::get_message_id, opened.mail);
    const std::string wire = WireCopy(saved);
    // nntplib returns the lines without their ends and with stuffed dots undone, so the script
    // puts CRLF back after each. It writes to the binary stream to leave the bytes unchanged.
    const std::string article = Python(R"(
import nntplib, sys
with nntplib.NNTP('127.0.0.1', int(sys.argv[1])) as server:
    response, info = server.article(sys.argv[2])
    sys.stdout.buffer.write(b'\r\n'.join(info.lines) + b'\r\n')
)",
                                       std::to_string(server.Port()) + " '" + id + "'");
    // The server adds its own header fields; ours and the body are as
    // written.
    const size_t wire_end = wire.find("\r\n\r\n");
    // Both positions mark the CRLF that ends the last header line, so the substrings compared
    // below start with the blank line and hold the whole body.
    const size_t article_end = article.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, article_end) << article << server.Log();
    EXPECT_EQ(wire.substr(wire_end), article.substr(article_end));
    auto lower = [](std::string text) {
      for (char& c : text)
        c = char(tolower((unsigned char)c));
      return text;
    };
    // The two extra characters keep the CRLF of the last header line, without which a search for
    // that line plus its CRLF would fail.
    const std::string article_header = lower(article.substr(0, article_end + 2));
    size_t start = 0;
    // Takes our header line by line, in any order on the server's side. With "A: 1\r\nB:
    // 2\r\n\r\n", wire_end is 10: the lines start at 0 and 6, then start becomes 12 and the loop
    // ends before the body.
    while (start < wire_end) {
      size_t end = wire.find("\r\n", start);
      const std::string line = lower(wire.substr(start, end - start));
      EXPECT_NE(std::string::npos, article_header.find(line + "\r\n")) << line;
      start = end + 2;
    }
  }
  // The failure is in the log, under its account.
  EXPECT_NE(std::string::npos, LogText().find(" : The article \"Refused article\" was not posted")) << LogText();
  // The log is searched for the accepted article's subject too, so a failure line for the wrong
  // article would be caught.
  EXPECT_EQ(std::string::npos, LogText().find("Posted article")) << LogText();
}

// An article whose wire copy does not all reach its temporary file (a full
// disk past the saved text, which holds no encoded enclosure) is not posted
// short: it stays pending in "out", the log says so, and the server has
// nothing.
TEST_F(WriterServersTest, AnArticleNotWrittenWholeIsNotPosted)
{
  if (!InnServer::Available())
    GTEST_SKIP() << "INN is not installed";
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  AddNewsAccount("inn", "Alice", "alice@example.org", "127.0.0.1", server.Port());
  // 64 KiB is four times the limit set below, so the wire copy cannot fit, whatever its encoding
  // adds.
  std::ofstream(Real("/boot/home/big.txt")) << std::string(64 * 1024, 'x');
  entry_ref attachment = Ref("/boot/home/big.txt");
  ParlecWriter_Window* window = Composer(1);
  Locked(window, [&] {
    window->newsgroups_field->SetText("local.post", true);
    window->subject_field->SetText("Cut article", false);
    SetBody(window, "a short text\n");
    window->enclosures_view->enclosures_list->AddRef(&attachment, 0, true);
    // Set after the fields are filled and gone when the lambda returns, so it covers the save and
    // the post but not the log, the waiting or the Python script below.
    FileSizeLimit full(16 * 1024);
    EXPECT_TRUE(window->envoi_message(true));
  });
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
  EXPECT_EQ(3, Status(Ref(std::string(kOut) + "/Cut article")));
  EXPECT_NE(std::string::npos, LogText().find("The article \"Cut article\" was not posted")) << LogText();
  EXPECT_TRUE(PrivateTemporaryFiles().empty());
  // The warning filter comes before the nntplib import because standard error is part of the
  // output: a deprecation warning would break the exact comparison with "0\n". Item 1 of group()'s
  // result is the number of articles.
  const std::string count = Python(R"(
import warnings
warnings.simplefilter('ignore')
import nntplib, sys
with nntplib.NNTP('127.0.0.1', int(sys.argv[1])) as server:
    print(server.group('local.post')[1])
)",
                                   std::to_string(server.Port()));
  EXPECT_EQ("0\n", count) << server.Log();
}


// An article with an enclosure that cannot be read (here a folder, which
// opens but whose reads fail) is not posted: the log line names the
// enclosure by its path as the user knows it.
TEST_F(WriterServersTest, AnArticleWhoseEnclosureCannotBeReadIsNotPostedAndTheLogNamesIt)
{
  if (!InnServer::Available())
    GTEST_SKIP() << "INN is not installed";
  InnServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  AddNewsAccount("inn", "Alice", "alice@example.org", "127.0.0.1", server.Port());
  const std::string folder = "/boot/home/report.pdf";
  ASSERT_TRUE(std::filesystem::create_directory(Real(folder)));
  // The name looks like an ordinary document, and AddRef takes the folder like any other ref; the
  // failure is expected only when the content is read.
  entry_ref attachment = Ref(folder);
  ParlecWriter_Window* window = Composer(1);
  Locked(window, [&] {
    window->newsgroups_field->SetText("local.post", true);
    window->subject_field->SetText("Unread article", false);
    SetBody(window, "a short text\n");
    window->enclosures_view->enclosures_list->AddRef(&attachment, 0, true);
    EXPECT_TRUE(window->envoi_message(true));
  });
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 0; }));
  EXPECT_EQ(3, Status(Ref(std::string(kOut) + "/Unread article")));
  // One copy of the log serves both searches, so they judge the same text.
  const std::string log = LogText();
  EXPECT_NE(std::string::npos, log.find("The article \"Unread article\" was not posted")) << log;
  EXPECT_NE(std::string::npos, log.find("The enclosure \"" + ShownPath(folder) + "\" could not be read")) << log;
  EXPECT_TRUE(PrivateTemporaryFiles().empty());
}

}  // namespace
