// The MIME writer: local and wire copies against golden files, header
// encoding and folding, recipient lines with groups, enclosures of each
// encoding, dot-stuffing, signatures and the fortune program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "NodeInfo.h"
#include "ParlecCharsets.h"
#include "TypeConstants.h"
#include "WriterTestFolder.h"

namespace {

class MimeWriterTest : public WriterTestFolder {
protected:
  // A message with the usual fields and one text part.
  std::unique_ptr<ParlecMail> Composed(const char* text, uint32 charset = 'iso1')
  {
    auto mail = NewMessage("m");
    mail->set_subject("Hello");
    mail->set_from("Ann Example <ann@example.org>");
    mail->set_to("bob@example.org", false, false);
    mail->set_bcc("secret@example.org", false);
    mail->set_when(1000000000);
    mail->set_message_id("<1@example.org>");
    mail->set_encoding(charset);
    if (text != nullptr)
      mail->add_content_bloc(text, (uint32)strlen(text), kParlecTextBloc, "text/plain", (int32)charset);
    return mail;
  }

  // Writes the local copy and reads the text part back the way the
  // composer does before sending.
  static void Local(ParlecMail* mail)
  {
    mail->creer_MIME(mail->get_bfile(), false);
    mail->re_parse(true);
  }

  static std::string HeaderOf(const std::string& bytes) { return bytes.substr(0, bytes.find("\r\n\r\n") + 2); }

  // A message of `text`, written and read back as Local does, with one
  // enclosure: the file `name` of the type, holding `content`.
  std::unique_ptr<ParlecMail> WithEnclosure(const char* text, const char* name, const char* content,
                                            const char* type)
  {
    std::string file = Write(name, content);
    {
      BNode node(file.c_str());
      BNodeInfo(&node).SetType(type);
    }
    auto mail = Composed(text);
    Local(mail.get());
    mail->set_enclosures(file.c_str(), false);
    mail->set_nb_enclosures(1);
    return mail;
  }
};

TEST_F(MimeWriterTest, SinglePartLocalCopy)
{
  auto mail = Composed("Dear Bob,\n.hidden dot\nbye\n");
  mail->set_priority(2);
  mail->creer_MIME(mail->get_bfile(), false);
  std::string bytes = Bytes(mail.get());
  ExpectGolden("single-part.eml", bytes);
  EXPECT_EQ(std::string::npos, bytes.find("X-Priority"));
  EXPECT_EQ(std::string::npos, bytes.find("secret@"));
  EXPECT_EQ(std::string::npos, bytes.find("..hidden"));  // no stuffing in the local copy
  EXPECT_EQ(0, mail->get_list_bloc()->CountItems());
  int32 length = 0;
  ASSERT_TRUE(mail->get_header(&length));
  EXPECT_EQ((int32)HeaderOf(bytes).size() + 2, length);
}

TEST_F(MimeWriterTest, TextAndFileWireCopy)
{
  auto mail = WithEnclosure("Hi\n.dot line\n", "report.txt", ".starts with a dot\nline\n", "text/plain");
  mail->set_enclosures_encoding(CODING_UUENCODE);
  std::string wire = Wire(mail.get());
  ExpectGolden("text-and-file.eml", wire);
  EXPECT_NE(std::string::npos, wire.find("boundary=\"Parlec_-"));
  EXPECT_NE(std::string::npos, wire.find("\r\n..dot line\r\n"));
  EXPECT_EQ(std::string::npos, wire.find("...dot line"));
  EXPECT_EQ(std::string::npos, wire.find("secret@"));
  EXPECT_NE(std::string::npos, wire.find("--\r\n", wire.size() - 4));
  // Every line that begins with a dot, in the text or the uuencoded lines,
  // is doubled: no single dot begins a line.
  for (size_t at = wire.find("\n."); at != std::string::npos; at = wire.find("\n.", at + 1))
    EXPECT_EQ('.', wire[at + 2]) << at;
}

// A piece of the wire copy without a dot goes on whole; the next piece is
// still stuffed where it begins a line: here a message part, written after
// its part header (no dot in it), that begins with a dot and ends with a
// line of a dot alone, which would otherwise end the message there.
TEST_F(MimeWriterTest, APieceAfterOneWithoutADotIsStuffedAtItsStart)
{
  auto mail = WithEnclosure("Hi\n", "note", ".first line\r\nbody\r\n.\r\n", "message/rfc822");
  std::string wire = Wire(mail.get());
  EXPECT_NE(std::string::npos, wire.find("filename=\"note\"\r\n\r\n..first line\r\nbody\r\n..\r\n")) << wire;
  for (size_t at = wire.find("\n."); at != std::string::npos; at = wire.find("\n.", at + 1))
    EXPECT_EQ('.', wire[at + 2]) << at;
}

// A text several times longer than the writer's output buffer, with lines
// that begin with a dot all through it: the local copy holds it whole with
// CR LF line ends (a line longer than the buffer included), the wire copy
// the same with each of those dots doubled exactly once.
TEST_F(MimeWriterTest, ALargeTextIsWrittenWholeWithItsDotsStuffedOnce)
{
  std::string text;
  for (int i = 0; text.size() < 1200000; i++)
    text += (i % 7 == 0 ? ".dot line " : "line ") + std::to_string(i) + "\n";
  auto with_crlf = [](const std::string& lines, bool stuff) {
    std::string out;
    for (size_t start = 0; start < lines.size();) {
      size_t next = lines.find('\n', start) + 1;
      if (stuff && lines[start] == '.')
        out += '.';
      out.append(lines, start, next - 1 - start);
      out += "\r\n";
      start = next;
    }
    return out;
  };

  std::string local_text = text + std::string(300000, 'x') + "\n.after\n";
  auto local = Composed(local_text.c_str());
  local->creer_MIME(local->get_bfile(), false);
  std::string bytes = Bytes(local.get());
  int32 header = 0;
  ASSERT_TRUE(local->get_header(&header));
  EXPECT_TRUE(bytes.substr((size_t)header) == with_crlf(local_text, false));

  auto mail = Composed(text.c_str());
  Local(mail.get());
  std::string wire = Wire(mail.get());
  size_t body = wire.find("\r\n\r\n");
  ASSERT_NE(std::string::npos, body);
  EXPECT_TRUE(wire.substr(body + 4) == with_crlf(text, true));
}

// A text that does not reach its file (here one that takes no writes, as a
// full disk would leave it short) is answered as such, so that nobody sends
// it as the message; one that does is answered whole.
TEST_F(MimeWriterTest, AWireCopyThatIsNotWrittenIsAnsweredAsSuch)
{
  auto mail = Composed("Hi\n");
  Local(mail.get());
  std::string path = Write("unwritable.eml", "");
  BFile unwritable(path.c_str(), B_READ_ONLY);
  EXPECT_FALSE(mail->creer_MIME(&unwritable, true));
  BFile out(Path("wire.eml").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
  EXPECT_TRUE(mail->creer_MIME(&out, true));
  EXPECT_NE(std::string::npos, Read(Path("wire.eml")).find("\r\n\r\nHi\r\n"));
}

// A wire copy of many buffers is written to its file by a thread of its
// own while the rest is made. A file that takes only part of it (here cut
// by the file-size limit, as a full disk would leave it), wherever the cut
// falls (in the first buffer, a later one, or an enclosure's text written
// from its own block), is answered as not written whole; one not cut is
// answered whole.
TEST_F(MimeWriterTest, ALargeWireCopyCutShortAnywhereIsAnsweredAsSuch)
{
  std::string text;
  while (text.size() < 1000000)
    text += "line " + std::to_string(text.size()) + "\n";
  const std::string enclosure = Write("big.bin", std::string(2 << 20, 'Z'));
  const struct {
    bool enclosed;
    rlim_t limit;
    off_t whole_size;
  } cases[] = {
      {false, 100000, 0},       {false, 600000, 0},         {false, RLIM_INFINITY, 1000000},
      {true, 2500000, 0},       {true, RLIM_INFINITY, 3700000},
  };
  for (const auto& c : cases) {
    auto mail = Composed(text.c_str());
    Local(mail.get());
    if (c.enclosed)
      mail->set_enclosures(enclosure.c_str(), false);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      BFile out(Path("cut.eml").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
      struct rlimit bound = {c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &bound);
      const bool whole = mail->creer_MIME(&out, true);
      off_t size = 0;
      out.GetSize(&size);
      _exit(whole == (c.limit == RLIM_INFINITY) && (!whole || size > c.whole_size) ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.enclosed << " " << c.limit;
  }
}

TEST_F(MimeWriterTest, AnHtmlPartIsSentAsItIsWritten)
{
  // The reader shows the text of a page; the copy that is sent keeps its
  // markup and its lines.
  const char* const page = "<p>one &amp; two</p>\n<p>three</p>\n";
  auto mail = NewMessage("m");
  mail->set_subject("Page");
  mail->set_from("ann@example.org");
  mail->set_to("bob@example.org", false, false);
  mail->set_encoding('iso1');
  mail->add_content_bloc(page, (uint32)strlen(page), kParlecTextBloc, "text/html", 'iso1');
  Local(mail.get());
  String shown;
  uint32 charset = 0xFFFFFFFFu;
  ASSERT_TRUE(mail->get_content_bloc(0, &shown, &charset, false));
  EXPECT_EQ(std::string::npos, std::string(shown.Text()).find("<p>"));
  std::string wire = Wire(mail.get());
  EXPECT_NE(std::string::npos, wire.find("\r\n\r\n<p>one &amp; two</p>\r\n<p>three</p>\r\n")) << wire;
}

TEST_F(MimeWriterTest, SingleEnclosureInTheMessageHeader)
{
  std::string file = Write("data.bin", std::string("\x00\x01\x02\xff", 4));
  auto mail = Composed(nullptr);
  Local(mail.get());
  mail->set_enclosures(file.c_str(), false);
  std::string wire = Wire(mail.get());
  ExpectGolden("single-enclosure.eml", wire);
  EXPECT_NE(std::string::npos,
            wire.find("Mime-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n"
                      "Content-Disposition: Attachment; filename=\"data.bin\"\r\n\r\nAAEC/w=="));
}

TEST_F(MimeWriterTest, UnknownEnclosureEncodingIsWrittenInBase64)
{
  std::string file = Write("a.out", "binary");
  auto mail = Composed("text\n");
  Local(mail.get());
  mail->set_enclosures(file.c_str(), false);
  mail->set_enclosures_encoding(CODING_QUOTED_PRINTABLE);
  std::string wire = Wire(mail.get());
  EXPECT_NE(std::string::npos, wire.find("Content-Transfer-Encoding: base64\r\n"
                                         "Content-Disposition: Attachment; filename=\"a.out\"\r\n\r\nYmluYXJ5"));

  mail->set_enclosures_encoding(CODING_BINHEX);
  wire = Wire(mail.get());
  size_t part = wire.find("Content-Type: application/mac-binhex40; name=\"a.out.hqx\"\r\n\r\n"
                          "(This file must be converted with BinHex 4.0)");
  ASSERT_NE(std::string::npos, part);
  EXPECT_EQ(std::string::npos, wire.find("Content-Transfer-Encoding", part));
  EXPECT_EQ(std::string::npos, wire.find("Content-Disposition", part));
}

TEST_F(MimeWriterTest, LongNonAsciiSubjectIsFoldedBetweenEncodedWords)
{
  std::string subject;
  for (int i = 0; i < 50; i++)
    subject += "\xc3\xa9" "a";  // 100 characters
  auto mail = Composed("x\n");
  mail->set_subject(subject.c_str());
  mail->set_from("J\xc3\xb6rg Sch\xc3\xa4" "fer Long Name For Folding Purposes Indeed <j@example.org>");
  mail->creer_MIME(mail->get_bfile(), false);
  std::string header = HeaderOf(Bytes(mail.get()));
  ExpectGolden("long-subject.eml", Bytes(mail.get()));
  size_t start = header.find("Subject: ");
  size_t end = header.find("\r\nFrom: ");
  std::string value = header.substr(start + 9, end - start - 9);
  std::vector<std::string> words;
  for (size_t at = 0; at < value.size();) {
    size_t fold = value.find("\r\n ", at);
    words.push_back(value.substr(at, fold == std::string::npos ? std::string::npos : fold - at));
    at = fold == std::string::npos ? value.size() : fold + 3;
  }
  ASSERT_GT(words.size(), 1u);
  for (const std::string& word : words) {
    EXPECT_LE(word.size(), 75u) << word;
    EXPECT_EQ(0u, word.find("=?")) << word;
    EXPECT_EQ(word.size() - 2, word.rfind("?=")) << word;
  }
  // The From name is encoded on folded lines too, never with a bare line feed.
  std::string from = header.substr(end + 2, header.find("\r\n", end + 2 + 1) - end - 2);
  EXPECT_EQ(0u, header.find("=?", end) == std::string::npos ? 1u : 0u);
  for (size_t at = header.find('\n'); at != std::string::npos; at = header.find('\n', at + 1))
    EXPECT_EQ('\r', header[at - 1]) << at;

  // A read-back gives the subject stored.
  mail->re_parse(true);
  String read;
  mail->get_subject(&read);
  EXPECT_EQ(subject, read.Text());
}

TEST_F(MimeWriterTest, RecipientsKeepTheirDisplayNames)
{
  auto mail = Composed("x\n");
  mail->set_to("D\xc3\xb6rte Sch\xc3\xa4" "fer <d@example.de>, bare@example.org,\"Lee, Ann\" <ann@lee.org>", false,
               false);
  mail->set_cc("Bob Smith <bob@example.org>", false, false);
  mail->creer_MIME(mail->get_bfile(), false);
  std::string header = HeaderOf(Bytes(mail.get()));
  size_t to = header.find("\r\nTo: ");
  ASSERT_NE(std::string::npos, to) << header;
  std::string line = header.substr(to + 2, header.find("\r\nCc: ") - to - 2);
  // The accented name is one encoded word; a name with a comma stays quoted.
  EXPECT_EQ(0u, line.find("To: =?")) << line;
  EXPECT_NE(std::string::npos, line.find("?= <d@example.de>,bare@example.org,")) << line;
  EXPECT_NE(std::string::npos, line.find("\"Lee, Ann\" <ann@lee.org>")) << line;
  EXPECT_NE(std::string::npos, header.find("\r\nCc: Bob Smith <bob@example.org>\r\n")) << header;
  for (unsigned char c : header)
    EXPECT_LT(c, 0x80) << header;

  // Read back, the names are the ones written; the bare list is the three
  // addresses.
  mail->re_parse(true);
  BList list;
  ASSERT_TRUE(mail->get_named(&list, 1));
  std::vector<std::string> named;
  for (int32 i = 0; i < list.CountItems(); i++) {
    auto* entry = static_cast<String*>(list.ItemAt(i));
    named.push_back(entry->Text());
    delete entry;
  }
  EXPECT_EQ((std::vector<std::string>{"D\xc3\xb6rte Sch\xc3\xa4" "fer <d@example.de>", "bare@example.org",
                                      "\"Lee, Ann\" <ann@lee.org>"}),
            named);
  String bare;
  mail->get_to(&bare, true);
  EXPECT_STREQ("d@example.de,bare@example.org,ann@lee.org", bare.Text());
}

TEST_F(MimeWriterTest, HeaderValuesNeverBreakTheHeader)
{
  auto mail = Composed("x\n");
  mail->set_subject("one\r\nBcc: evil@example.org");
  mail->set_organization(std::string(5000, 'o').c_str());
  mail->set_optional_headers("X-One: 1\n\nX-Two: 2");
  mail->set_priority(0);
  mail->creer_MIME(mail->get_bfile(), false);
  std::string header = HeaderOf(Bytes(mail.get()));
  EXPECT_NE(std::string::npos, header.find("Subject: one  Bcc: evil@example.org\r\n"));
  EXPECT_NE(std::string::npos, header.find("Organization: " + std::string(5000, 'o') + "\r\n"));
  EXPECT_NE(std::string::npos, header.find("X-One: 1\r\nX-Two: 2\r\nX-Priority: 1 (Highest)\r\n"));
  EXPECT_EQ(std::string::npos, header.find("\r\n\r\n"));
}

TEST_F(MimeWriterTest, RecipientLinesFoldAndListGroups)
{
  auto mail = Composed("x\n");
  std::string to;
  for (char c = 'a'; c < 'g'; c++)
    to += std::string(to.empty() ? "" : ",") + std::string(8, c) + "@example.org";  // 20 each
  mail->set_to(to.c_str(), false, false);
  mail->set_cc("", false, false);
  mail->creer_MIME(mail->get_bfile(), false);
  std::string header = HeaderOf(Bytes(mail.get()));
  EXPECT_NE(std::string::npos,
            header.find("To: aaaaaaaa@example.org,bbbbbbbb@example.org,cccccccc@example.org,\r\n"
                        " dddddddd@example.org,eeeeeeee@example.org,ffffffff@example.org\r\n"));

  auto person = [](const std::string& path, const char* groups, const char* email) {
    std::ofstream(Real(path)) << "";
    BNode node(path.c_str());
    node.WriteAttr("META:group", B_STRING_TYPE, 0, groups, strlen(groups) + 1);
    node.WriteAttr("META:email", B_STRING_TYPE, 0, email, strlen(email) + 1);
  };
  std::filesystem::create_directories(Real("/boot/home/people"));
  person("/boot/home/people/ann", "Friends", "ann@x.org");
  person("/boot/home/people/bob", "Work", "bob@x.org");
  auto grouped = Composed("x\n");
  grouped->set_to("", false, false);
  grouped->set_cc("c@x.org", false, false);
  grouped->set_group_cc("Friends,Work", false);
  grouped->creer_MIME(grouped->get_bfile(), false);
  header = HeaderOf(Bytes(grouped.get()));
  EXPECT_EQ(std::string::npos, header.find("\r\nTo:"));
  size_t cc = header.find("Cc: ");
  ASSERT_NE(std::string::npos, cc);
  std::string line = header.substr(cc, header.find("\r\n", cc) - cc);
  EXPECT_EQ(0u, line.find("Cc: c@x.org,"));
  EXPECT_NE(std::string::npos, line.find("ann@x.org"));
  EXPECT_NE(std::string::npos, line.find("bob@x.org"));
  EXPECT_NE(',', line.back());
  EXPECT_EQ(2, (int)std::count(line.begin(), line.end(), ','));
}

TEST_F(MimeWriterTest, NewsArticlesAndPriorities)
{
  auto mail = Composed("x\n");
  mail->set_location(2);
  mail->set_newsgroup("comp.test");
  mail->set_in_reply_to("<0@x>");
  mail->set_priority(4);
  mail->creer_MIME(mail->get_bfile(), false);
  std::string header = HeaderOf(Bytes(mail.get()));
  EXPECT_NE(std::string::npos, header.find("UserAgent: Fornaxil/1.0\r\n"));
  EXPECT_EQ(std::string::npos, header.find("X-Mailer"));
  EXPECT_EQ(std::string::npos, header.find("X-BeOS-Platform"));
  EXPECT_EQ(std::string::npos, header.find("In-Reply-To"));
  EXPECT_NE(std::string::npos, header.find("X-Priority: 5 (Lowest)\r\nNewsgroups: comp.test\r\n"));

  auto reply = Composed("x\n");
  reply->set_in_reply_to("<0@x>");
  reply->creer_MIME(reply->get_bfile(), false);
  header = HeaderOf(Bytes(reply.get()));
  EXPECT_NE(std::string::npos, header.find("In-Reply-To: <0@x>\r\n"));
  EXPECT_NE(std::string::npos, header.find("X-Mailer: Vandoral Parlec 3.0\r\nX-BeOS-Platform: Intel or clone\r\n"));
  EXPECT_NE(std::string::npos, header.find("Date: Sun, 09 Sep 2001 01:46:40 +0000\r\n"));
}

class SignatureTest : public MimeWriterTest {
protected:
  void SetUp() override
  {
    MimeWriterTest::SetUp();
    liste_signatures = new SignaturesList;
  }
};

TEST_F(SignatureTest, NamedRandomAndNone)
{
  liste_signatures->AddItem(new SignatureData("work", "Ann\nExample Ltd", 0, 0));
  liste_signatures->AddItem(new SignatureData("home", "-- \nAnn", 0, 0));
  auto mail = Composed("x\n");
  String text("body");
  mail->set_signature("work");
  mail->ajouter_signature(&text);
  EXPECT_STREQ("body\n-- \nAnn\nExample Ltd", text.Text());
  text = "body";
  mail->set_signature("home");
  mail->ajouter_signature(&text);
  EXPECT_STREQ("body\n-- \nAnn", text.Text());
  text = "body";
  mail->set_signature("None");
  mail->ajouter_signature(&text);
  EXPECT_STREQ("body", text.Text());
  text = "body";
  mail->set_signature("Work");  // names match exactly
  mail->ajouter_signature(&text);
  EXPECT_STREQ("body", text.Text());

  // None marked for the random choice: any of them is taken.
  mail->set_signature("Random");
  for (int i = 0; i < 20; i++) {
    text = "body";
    mail->ajouter_signature(&text);
    EXPECT_TRUE(text == "body\n-- \nAnn\nExample Ltd" || text == "body\n-- \nAnn") << text.Text();
  }
  // One marked: always that one.
  static_cast<SignatureData*>(liste_signatures->ItemAt(1))->include_random = 1;
  for (int i = 0; i < 20; i++) {
    text = "body";
    mail->ajouter_signature(&text);
    EXPECT_STREQ("body\n-- \nAnn", text.Text());
  }
}

TEST_F(SignatureTest, FortuneRunsWithoutAShell)
{
  // A stand-in program; its name holds shell characters that a shell would
  // act on.
  std::string dir = fFolder + "/bin";
  std::filesystem::create_directories(dir);
  std::string program = dir + "/for;tune";
  std::ofstream(program) << "#!/bin/sh\necho 'Wise words.'\n";
  chmod(program.c_str(), 0700);
  preferences->fortune_program = program.c_str();
  liste_signatures->AddItem(new SignatureData("f", "Ann", 1, 1));
  auto mail = Composed("x\n");
  mail->set_signature("f");
  String text("body");
  mail->ajouter_signature(&text);
  EXPECT_STREQ("body\n-- \nAnn\nWise words.\n", text.Text());

  // A missing program ends the signature without a fortune.
  preferences->fortune_program = (dir + "/missing").c_str();
  text = "body";
  mail->ajouter_signature(&text);
  EXPECT_STREQ("body\n-- \nAnn", text.Text());
}

TEST_F(SignatureTest, WireCopyAddsTheAccountSignature)
{
  ParlecMailAccountData* account = AddAccount("Home", "ann@example.org", "", "Ann");
  account->signature_creating = 1;
  liste_signatures->AddItem(new SignatureData("s", "Ann \xc3\xa9", 0, 1));
  auto mail = Composed("plain ascii\n", 'usas');
  mail->set_account("Home");
  mail->set_signature("s");
  Local(mail.get());
  std::string wire = Wire(mail.get());
  // The signature's accent comes out in a charset that holds it, and the
  // header names the encoding of the text as sent.
  EXPECT_NE(std::string::npos, wire.find("-- \r\nAnn "));
  mail->re_parse(true);
  BFile file(Path("wire.eml").c_str(), B_READ_WRITE);
  entry_ref ref = RefOf(Path("wire.eml"));
  ParlecMail read(&ref);
  read.re_parse(true);
  String text;
  uint32 charset = 0xFFFFFFFFu;
  ASSERT_TRUE(read.get_content_bloc(0, &text, &charset, false));
  EXPECT_NE(std::string::npos, std::string(text.Text()).find("Ann \xc3\xa9"));
}

}  // namespace
