// The MIME reader: which messages are walked as MIME, the parts it finds
// and their descriptors, the header fields it stores, names in their
// extended and encoded forms, and defined results on malformed input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "File.h"
#include "MessageTestFolder.h"

namespace {

class ParlecMailReaderTest : public MessageTestFolder {
protected:
  struct Part {
    uint32 kind;
    std::string type;
    uint32 charset;
    uint32 encoding;
    std::string name;
    std::string id;
    std::string content;  // the raw bytes of the part, [begin, end)
  };

  std::vector<Part> Parts(ParlecMail* mail, const std::string& bytes)
  {
    std::vector<Part> parts;
    int32 count = mail->compte_content_bloc();
    for (int32 i = 0; i < count; i++) {
      ParlecMailBloc bloc;
      mail->get_bloc(i, &bloc);
      std::string content;
      if (bloc.end > bloc.begin && (size_t)bloc.end <= bytes.size())
        content = bytes.substr((size_t)bloc.begin, (size_t)(bloc.end - bloc.begin));
      parts.push_back({bloc.kind, bloc.content_type.Text(), bloc.charset, bloc.encoding,
                       bloc.file_name.Text(), bloc.content_id.Text(), content});
    }
    return parts;
  }

  std::vector<Part> ParseParts(const std::string& bytes)
  {
    auto mail = Parsed("m" + std::to_string(fCount++), bytes);
    return Parts(mail.get(), bytes);
  }

  int fCount = 0;
};

std::string Lf(std::string text)
{
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

TEST_F(ParlecMailReaderTest, FourRulesDecideMime)
{
  // No version line, but an HTML content type in the header: MIME.
  auto parts = ParseParts("Subject: a\r\nContent-Type: text/html\r\n\r\n<b>x</b>\r\n");
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ("text/html", parts[0].type);
  EXPECT_EQ((uint32)'deft', parts[0].charset);

  // A text/plain header without the version line: a plain message from
  // the header's end to its last line end.
  std::string plain = "Subject: a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nbody\r\nend\r\n";
  parts = ParseParts(plain);
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ("body\r\nend", parts[0].content);
  EXPECT_EQ((uint32)'iso1', parts[0].charset);
  EXPECT_EQ((uint32)'8bit', parts[0].encoding);

  // No content type at all: plain; an HTML body in any case is text/html,
  // and a last line ended by a lone LF keeps its last character.
  parts = ParseParts("Subject: a\n\n<Html><body>hi</body></hTML>\n");
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ("text/html", parts[0].type);
  EXPECT_EQ("<Html><body>hi</body></hTML>", parts[0].content);
  parts = ParseParts("Subject: a\n\nno line end");
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ("no line end", parts[0].content);
}

TEST_F(ParlecMailReaderTest, NestedMultipartsGiveLeavesInFileOrder)
{
  const std::string message =
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
      "preamble\r\n"
      "--outer\r\nContent-Type: multipart/alternative; boundary=\"outer-alt\"\r\n\r\n"
      "--outer-alt\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nplain\r\n"
      "--outer-alt\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<p>html</p>\r\n"
      "--outer-alt--\r\n"
      "--outer\r\nContent-Type: image/png\r\nContent-ID: <pic1@x>\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n"
      "--outer\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=notes.txt\r\n"
      "\r\nsome notes\r\n"
      "--outer--\r\n";
  auto parts = ParseParts(message);
  ASSERT_EQ(4u, parts.size());
  EXPECT_EQ("plain", parts[0].content);
  EXPECT_EQ((uint32)'usas', parts[0].charset);
  EXPECT_EQ("text/html", parts[1].type);
  EXPECT_EQ((uint32)'utf8', parts[1].charset);
  EXPECT_EQ(kParlecEnclosureBloc, parts[2].kind);
  EXPECT_EQ("image/png", parts[2].type);
  EXPECT_EQ("pic1@x", parts[2].id);
  EXPECT_EQ("iVBORw0K", parts[2].content);
  EXPECT_EQ((uint32)'ba64', parts[2].encoding);
  EXPECT_EQ(kParlecEnclosureBloc, parts[3].kind);
  EXPECT_EQ("notes.txt", parts[3].name);
  EXPECT_EQ("some notes", parts[3].content);

  // The same message with only line feeds gives the same parts.
  auto lf = ParseParts(Lf(message));
  ASSERT_EQ(4u, lf.size());
  for (size_t i = 0; i < 4; i++)
    EXPECT_EQ(Lf(parts[i].content), lf[i].content);
}

TEST_F(ParlecMailReaderTest, PartsWithoutCharsetOrIdInheritNothing)
{
  auto parts = ParseParts(
      "Mime-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/plain; charset=koi8-r\n\nfirst\n"
      "--b\nContent-Type: text/plain\n\nsecond\n"
      "--b\nContent-Type: image/gif; name=a.gif\nContent-ID: <a@x>\n\nGIF\n"
      "--b\nContent-Type: image/gif; name=b.gif\n\nGIF\n--b--\n");
  ASSERT_EQ(4u, parts.size());
  EXPECT_EQ((uint32)'koi8', parts[0].charset);
  EXPECT_EQ((uint32)'deft', parts[1].charset);
  EXPECT_EQ("a@x", parts[2].id);
  EXPECT_EQ("", parts[3].id);
}

TEST_F(ParlecMailReaderTest, EnclosuresKeepEveryByteOfTheirBody)
{
  // Odd and even lengths, with CR LF and with LF only.
  for (const char* body : {"abc", "abcd", "a", "line one\nline two"}) {
    for (bool crlf : {true, false}) {
      std::string end = crlf ? "\r\n" : "\n";
      std::string content = body;
      if (crlf)
        for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 2))
          content.replace(at, 1, "\r\n");
      std::string message = "Mime-Version: 1.0" + end +
                             "Content-Type: multipart/mixed; boundary=b" + end + end + "--b" +
                             end + "Content-Type: application/x-thing; name=t" + end +
                             "Content-Transfer-Encoding: 7bit" + end + end + content + end +
                             "--b--" + end;
      auto parts = ParseParts(message);
      ASSERT_EQ(1u, parts.size()) << body;
      EXPECT_EQ(content, parts[0].content) << body << (crlf ? " crlf" : " lf");
    }
  }
}

TEST_F(ParlecMailReaderTest, EncodingsOfEnclosuresAreSniffed)
{
  auto sniff = [this](const std::string& body) {
    auto parts = ParseParts(
        "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
        "--b\r\nContent-Type: application/octet-stream; name=f\r\n"
        "Content-Transfer-Encoding: 7bit\r\n\r\n" + body + "\r\n--b--\r\n");
    return parts.empty() ? 0u : parts[0].encoding;
  };
  EXPECT_EQ(kCodingUuencode, sniff("begin 644 f.bin\r\n#86)C\r\n`\r\nend"));
  EXPECT_EQ(kCodingOther, sniff("-----BEGIN PGP MESSAGE-----\r\nbegin 644 x\r\n"));
  EXPECT_EQ(kCodingBinhex, sniff("(This file must be converted with BinHex 4.0)\r\n:xyz:"));
  EXPECT_EQ(kCodingOther, sniff("plain bytes"));
  auto parts = ParseParts(
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: application/mac-binhex40; name=f\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nxx\r\n--b--\r\n");
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ(kCodingBinhex, parts[0].encoding);
}

TEST_F(ParlecMailReaderTest, NamesInExtendedAndEncodedForms)
{
  struct Case {
    const char* header;
    const char* name;
  };
  const Case cases[] = {
      {"Content-Type: application/pdf; name=\"plain name.pdf\"", "plain name.pdf"},
      {"Content-Type: application/pdf\r\nContent-Disposition: attachment;\r\n"
       " filename*=utf-8''%C3%A9t%C3%A9.pdf",
       "\xc3\xa9t\xc3\xa9.pdf"},
      {"Content-Type: application/pdf\r\nContent-Disposition: attachment;\r\n"
       " filename*0*=iso-8859-1''caf%E9;\r\n filename*1=\" menu.pdf\"",
       "caf\xc3\xa9 menu.pdf"},
      {"Content-Type: application/pdf; name=\"=?UTF-8?B?w6l0w6kucGRm?=\"", "\xc3\xa9t\xc3\xa9.pdf"},
      {"Content-Type: application/pdf; name*=utf-8''ext.pdf; name=\"plain.pdf\"", "plain.pdf"},
      {"Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"first.pdf\";"
       " filename*=utf-8''second.pdf",
       "first.pdf"},
  };
  for (const Case& c : cases) {
    auto parts = ParseParts(std::string("Mime-Version: 1.0\r\n"
                                        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n") +
                            c.header + "\r\n\r\n%PDF\r\n--b--\r\n");
    ASSERT_EQ(1u, parts.size()) << c.header;
    EXPECT_EQ(c.name, parts[0].name) << c.header;
  }
}

TEST_F(ParlecMailReaderTest, HeaderFieldsGoToAttributesAndCache)
{
  auto mail = Parsed("m",
                     "From: =?iso-8859-1?q?Andr=E9?= <a@x>\n"
                     "To: one@x,\n two@x\n"
                     "Cc: c@x\n"
                     "Subject: =?utf-8?q?Caf=C3?=\n =?utf-8?q?=A9_ouvert?= today\n"
                     "Date: Mon, 2 Dec 2024 10:00:00 +0100\n\tignored fold\n"
                     "X-Priority: 3 (Normal)\n"
                     "Message-ID: <m1@x>\n"
                     "In-Reply-To: <m0@x>\n"
                     "References: <a@x>\n <m0@x>\n"
                     "Status: RO\n"
                     "Disposition-Notification-To: Back <back@x>\n"
                     "Newsgroups: comp.misc\n"
                     "Content-Type: multipart/alternative; boundary=z\n\n--z--\n");
  EXPECT_EQ("Andr\xc3\xa9 <a@x>", Text("MAIL:from", mail.get()));
  EXPECT_EQ("one@x, two@x", Text("MAIL:to", mail.get()));
  EXPECT_EQ("c@x", Text("cc", mail.get()));
  EXPECT_EQ("Caf\xc3\xa9 ouvert today", Text("MAIL:subject", mail.get()));
  uint32 when = 0;
  EXPECT_TRUE(mail->get_when(&when));
  int32 offset = 0;
  EXPECT_TRUE(mail->get_timezoneoffset(&offset));
  EXPECT_EQ(-3600, offset);
  int8 priority = -1;
  mail->get_priority(&priority);
  EXPECT_EQ(2, priority);
  String text;
  mail->get_message_id(&text);
  EXPECT_STREQ("<m1@x>", text.Text());
  mail->get_references(&text);
  EXPECT_STREQ("<a@x> <m0@x>", text.Text());
  mail->get_return_receipt_email(&text);
  EXPECT_STREQ("back@x", text.Text());
  int8 receipt = 0;
  EXPECT_TRUE(mail->get_return_receipt(&receipt));
  mail->get_newsgroup(&text);
  EXPECT_STREQ("comp.misc", text.Text());
  int32 type = 0;
  mail->get_type(&type);
  EXPECT_EQ(2, type);
  // re_parse skips "Status:"; a header line read directly takes it.
  int32 status = 0;
  EXPECT_FALSE(mail->get_status(&status));
  mail->parse_header("Status: RO\r\n", 0);
  EXPECT_TRUE(mail->get_status(&status));
  EXPECT_EQ(2, status);
  mail->parse_header("X-Priority: 1 (Highest)", 0);
  mail->get_priority(&priority);
  EXPECT_EQ(0, priority);
  int32 header = 0;
  EXPECT_TRUE(mail->get_header(&header));
}

TEST_F(ParlecMailReaderTest, BrokenStructuresGiveDefinedParts)
{
  // A boundary that never appears: the body is one part.
  auto parts = ParseParts(
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=nothere\r\n\r\n"
      "just text\r\n");
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ("just text", parts[0].content);

  // A missing closing delimiter: the last part runs to the end.
  parts = ParseParts(
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nunclosed\r\n");
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ("unclosed", parts[0].content);

  // A part without a content type gets no descriptor; an epilogue after an
  // empty line becomes a text part without a type of its own (it is not a
  // MIME part), still read as plain text.
  parts = ParseParts(
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nX-Other: 1\r\n\r\nskipped\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nkept\r\n--b--\r\n\r\nepilogue\r\n");
  ASSERT_EQ(2u, parts.size());
  EXPECT_EQ("kept", parts[0].content);
  EXPECT_EQ("epilogue", parts[1].content);
  EXPECT_EQ(kParlecTextBloc, parts[1].kind);
  EXPECT_EQ("", parts[1].type);

  // Multiparts nested too deep are one enclosure.
  std::string deep = "Mime-Version: 1.0\r\n";
  for (int i = 0; i < 40; i++)
    deep += "Content-Type: multipart/mixed; boundary=l" + std::to_string(i) + "\r\n\r\n--l" +
            std::to_string(i) + "\r\n";
  deep += "Content-Type: text/plain\r\n\r\nbottom\r\n";
  parts = ParseParts(deep);
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ(kParlecEnclosureBloc, parts[0].kind);
  EXPECT_EQ("multipart/mixed", parts[0].type);
}

// Malformed input: every result is defined and nothing is read outside the
// region (the buffers are exactly as long as the text, so the sanitizer
// sees any overread).
TEST_F(ParlecMailReaderTest, WalkerStaysInsideMalformedInput)
{
  entry_ref ref = Put("scratch", "");
  ParlecMail mail(&ref);
  auto walk = [&mail](const std::string& text, bool lf_only) {
    std::vector<char> copy(text.begin(), text.end());
    if (copy.empty())
      copy.push_back('x');
    int64 consumed = -1;
    mail.parse_mail(copy.data(), copy.data(), (int64)text.size(), nullptr, &consumed, lf_only);
    EXPECT_GE(consumed, 0);
    EXPECT_LE(consumed, (int64)text.size());
    for (int32 i = 0; i < mail.get_list_bloc()->CountItems(); i++) {
      ParlecMailBloc* bloc = mail.get_list_bloc()->Bloc(i);
      EXPECT_GE(bloc->begin, 0);
      EXPECT_LE(bloc->end, (int32)text.size());
    }
    mail.MakeEmpty();
  };
  const std::string samples[] = {
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: multipart/alternative; boundary=c\r\n\r\n--c\r\n"
      "Content-Type: text/plain; charset=\"utf-8\r\n\r\nx\r\n--c--\r\n--b\r\n"
      "Content-Type: image/gif; name=\"a.gif\"\r\nContent-ID: <i>\r\n"
      "Content-Disposition: inline; filename*0*=utf-8''%C3; filename*1*=%A9\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nR0lG\r\n--b--\r\n",
      "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nx\n--b-",
  };
  for (const std::string& sample : samples) {
    for (size_t cut = 0; cut <= sample.size(); cut++) {
      walk(sample.substr(0, cut), false);
      walk(sample.substr(0, cut), true);
    }
    std::mt19937 random(7);
    for (int round = 0; round < 2000; round++) {
      std::string mutated = sample;
      for (int k = 0; k < 4; k++)
        mutated[random() % mutated.size()] = (char)(random() % 256);
      walk(mutated, random() % 2 == 0);
    }
  }
  std::string nested;
  for (int i = 0; i < 10000; i++)
    nested += "Content-Type: multipart/mixed; boundary=n\r\n\r\n--n\r\n";
  walk(nested, false);
  std::string junk(65536, '\0');
  std::mt19937 random(11);
  for (char& c : junk)
    c = (char)(random() % 256);
  walk(junk, false);
}

TEST_F(ParlecMailReaderTest, WholeFilesWithHugeLinesAndNuls)
{
  std::string huge = "Subject: " + std::string(1 << 20, 'a') + "\r\nTo: " +
                     std::string(1 << 20, ',') + "\r\nContent-Type: text/plain; name=\"" +
                     std::string(1 << 20, 'n') + "\r\nMime-Version: 1.0\r\n\r\nbody\r\n";
  auto parts = ParseParts(huge);
  EXPECT_LE(parts.size(), 1u);

  std::string nuls = std::string("Subject: a\0b\r\nMime-Version: 1.0\r\n", 33) +
                     "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n" +
                     std::string("Content-Type: text/plain\r\n\r\nx\0y\r\n--b--\r\n", 40);
  parts = ParseParts(nuls);
  ASSERT_EQ(1u, parts.size());
  EXPECT_EQ(std::string("x\0y", 3), parts[0].content);
}

// Many folded lines of encoded words: decoded together up to a bound, then
// line by line, so the cost stays linear.
TEST_F(ParlecMailReaderTest, ManyFoldedEncodedWords)
{
  std::string folded = "Subject: start\r\n";
  for (int i = 0; i < 1500; i++)
    folded += " =?utf-8?q?w?=\r\n";
  folded += "\r\nbody\r\n";
  auto parts = ParseParts(folded);
  EXPECT_EQ(1u, parts.size());
}

}  // namespace

// A large message has its header read without its body: the header length
// and the fields are those of the whole file, wherever the empty line falls
// against the reads (a long folded field before the last field crossing
// the first read, an LF end, a body far larger than the header, a file
// without an empty line).
TEST_F(ParlecMailReaderTest, LargeMessagesGiveTheHeaderOfTheWholeFile)
{
  std::string fold = "X-Fold: start\r\n";
  for (int i = 0; i < 800; i++)
    fold += " " + std::string(96, 'f') + "\r\n";
  std::string body;
  while (body.size() < 3 * 1024 * 1024)
    body += "A line of the body, " + std::to_string(body.size()) + "\r\n";
  struct Case {
    std::string header;
    int32 length;  // the expected header length, -1: the whole file
  };
  const std::string small = "Subject: big\r\nTo: a@x\r\n";
  const std::string folded = small + fold + "Cc: c@x\r\n";
  const Case cases[] = {
      {small + "\r\n", (int32)(small.size() + 2)},
      {folded + "\r\n", (int32)(folded.size() + 2)},
      {small + "X-Pad: " + std::string(70000, 'p') + "\n\n", (int32)(small.size() + 70009)},
      {folded, -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string bytes = c.header + body;
    auto mail = Parsed("big" + std::to_string(n++), bytes);
    int32 header = 0;
    EXPECT_TRUE(mail->get_header(&header));
    EXPECT_EQ(c.length < 0 ? (int32)bytes.size() : c.length, header) << n;
    EXPECT_EQ("big", Text("MAIL:subject", mail.get())) << n;
    if (c.header.find("Cc:") != std::string::npos) {
      EXPECT_EQ("c@x", Text("cc", mail.get())) << n;
    }
  }
}
