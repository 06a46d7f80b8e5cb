// Messages written from another message: the automatic reply (subjects,
// recipients, quoting, stationery codes, the rules against answering
// automatic and list mail), the automatic forward and redirect with the
// byte copy, and the return receipt.
#include <gtest/gtest.h>

#include <string>

#include "ParlecDataCache.h"
#include "ParlecHierarchieList.h"
#include "WriterTestFolder.h"

namespace {

// Each test gives a source message to a ParlecMail method that derives another message from it,
// then checks the new message's subject, attributes, text, bytes or enclosures, and in places the
// "out" folder. The fixture sets up one account and the folder list; Source supplies the parsed
// original, AddStationery a template, and the small static helpers turn results into strings to
// compare. Stationery has to be in the list, and the date preferences set, before the call that
// uses them.
class DerivedMessagesTest : public WriterTestFolder {
protected:
  void SetUp() override
  {
    // The base fixture is set up first and torn down last, so the folder list made here lives
    // within its lifetime.
    WriterTestFolder::SetUp();
    AddAccount("Home", "own@example.org", "", "Ann Example");
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("in", 0);
    liste_hierarchique->ajouter("out", 0);
  }

  void TearDown() override
  {
    delete liste_hierarchique;
    // Reset so that no later code finds a pointer to the deleted list.
    liste_hierarchique = nullptr;
    WriterTestFolder::TearDown();
  }

  // A received message of the account "Home".
  std::unique_ptr<ParlecMail> Source(const std::string& header, const char* body = "Hello there\r\n")
  {
    // The header passed in must end its last line with CRLF; the CRLF added here is then the blank
    // line that separates header and body.
    auto mail = Parsed("src", header + "\r\n" + body);
    mail->set_account("Home");
    return mail;
  }

  // A stationery message in the list under the name.
  void AddStationery(const char* name, const char* subject, const char* to, const char* text)
  {
    // Made by the first call of a test; further calls add to the same list.
    if (liste_stationery == nullptr)
      liste_stationery = new StationeryList;
    std::filesystem::create_directories(Real("/boot/home/stationery"));
    ParlecMail mail(BDirectory("/boot/home/stationery"), name);
    mail.set_subject(subject);
    if (to != nullptr)
      mail.set_to(to, false, false);
    mail.set_encoding('iso1');
    mail.add_content_bloc(text, (uint32)strlen(text), kParlecTextBloc, "text/plain", 'iso1');
    // The message is written to its file before it is parsed, so the list entry refers to a
    // complete message on disk.
    mail.creer_MIME(mail.get_bfile(), false);
    mail.parse();
    entry_ref ref = mail.GetRef();
    // Added directly rather than by charge_liste, so the entry carries exactly the name the test
    // passes.
    liste_stationery->AddItem(new StationeryData(name, &ref));
  }

  static std::string PathOf(ParlecMail* mail)
  {
    BPath path;
    mail->GetPath(&path);
    // A message without a path gives an empty string, as std::string must not be built from null.
    return path.Path() != nullptr ? path.Path() : "";
  }

  static std::string Attr(ParlecMail* mail, const char* name) { return Text(name, mail); }

  static std::string Subject(ParlecMail* mail)
  {
    String subject;
    mail->get_subject(&subject);
    return subject.Text();
  }

  static std::string Body(ParlecMail* mail)
  {
    // Block 0 is the message's first content block, which in these tests is its text.
    String text;
    uint32 charset = 0xFFFFFFFFu;
    mail->get_content_bloc(0, &text, &charset, false);
    return text.Text();
  }

  static FolderData* Out() { return static_cast<FolderData*>(liste_hierarchique->recherche_item_full("out")); }
};

TEST_F(DerivedMessagesTest, ReplySubjects)
{
  AddStationery("Away", "Away", nullptr, "I am away.");
  struct Case {
    const char* source;
    const char* stationery;
    const char* expected;
  };
  // A subject that starts with "Re:" in any case gets no second one, but a "Re:" further in does
  // not count, so "Fwd: Re: hello" gets the prefix. A stationery's own subject comes first, with
  // the reply subject in brackets after it.
  const Case cases[] = {
      {"RE: hello", nullptr, "RE: hello"},
      {"Fwd: Re: hello", nullptr, "Re: Fwd: Re: hello"},
      {"", nullptr, "Re: "},
      {"hello", "Away", "Away (was Re: hello)"},
      {"hello", "away", "Re: hello"},  // no stationery of that exact name
  };
  for (const Case& c : cases) {
    auto source = Source(std::string("From: bob@example.org\r\nSubject: ") + c.source + "\r\n");
    // Each round takes the same file name, which is why the file is removed at the end of the
    // round.
    auto reply = NewMessage("reply");
    reply->auto_reply(source.get(), 0, c.stationery != nullptr, c.stationery, 0, 0);
    EXPECT_EQ(c.expected, Subject(reply.get())) << c.source;
    { entry_ref r = reply->GetRef(); BEntry(&r).Remove(); }
  }
}

TEST_F(DerivedMessagesTest, ReplyRecipients)
{
  // Mode 0 answers the Reply-To, bare.
  auto source = Source("From: Bob <bob@example.org>\r\nReply-To: Lists <list@example.org>\r\n"
                       "To: a@example.org, own@example.org\r\nSubject: s\r\n");
  auto reply = NewMessage("r0");
  // The Reply-To address wins over From and loses its display name "Lists"; the other recipients
  // are ignored in this mode.
  reply->auto_reply(source.get(), 0, 0, nullptr, 0, 0);
  EXPECT_EQ("list@example.org", Attr(reply.get(), "MAIL:to"));
  // Without a copy recipient the attribute is absent, not empty.
  EXPECT_EQ("<missing>", RawAttr(PathOf(reply.get()), "cc"));

  // Mode 1 drops the account's own address and the sender from the lists
  // and puts the sender last.
  auto all = Source("From: s@example.org\r\nTo: A@example.org, own@example.org, s@example.org\r\n"
                    "Cc: c@example.org\r\nSubject: s\r\n");
  auto reply_all = NewMessage("r1");
  reply_all->auto_reply(all.get(), 1, 0, nullptr, 0, 0);
  // Stored in lower case.
  EXPECT_EQ("a@example.org,s@example.org", Attr(reply_all.get(), "MAIL:to"));
  EXPECT_EQ("c@example.org", Attr(reply_all.get(), "cc"));

  // One To entry and no Cc: the sender alone.
  auto one = Source("From: s@example.org\r\nTo: own@example.org\r\nSubject: s\r\n");
  auto reply_one = NewMessage("r2");
  reply_one->auto_reply(one.get(), 1, 0, nullptr, 0, 0);
  EXPECT_EQ("s@example.org", Attr(reply_one.get(), "MAIL:to"));
}

TEST_F(DerivedMessagesTest, ReplyTextAndStationeryCodes)
{
  auto source = Source("From: Bob Smith <bob@example.org>\r\nTo: ann@example.org\r\n"
                       "Subject: 50% off\r\nDate: Sun, 09 Sep 2001 01:46:40 +0000\r\n",
                       "line one\r\n%s inside\r\n");
  auto empty = NewMessage("e");
  // With the last two arguments 0 the source text is not taken over and the body stays empty.
  empty->auto_reply(source.get(), 0, 0, nullptr, 0, 0);
  EXPECT_EQ("", Body(empty.get()));

  auto plain = NewMessage("p");
  plain->auto_reply(source.get(), 0, 0, nullptr, 1, 0);
  std::string bytes = Bytes(plain.get());
  // The first two line ends close the header; the other two are the empty lines placed before the
  // source text. Without stationery the "%s" in that text is left as it is.
  EXPECT_NE(std::string::npos, bytes.find("\r\n\r\n\r\n\r\nline one\r\n%s inside\r\n"));

  auto quoted = NewMessage("q");
  quoted->auto_reply(source.get(), 0, 0, nullptr, 1, 1);
  // With the last argument 1 every source line gets a ">" in front. The body comes back with bare
  // line feeds, unlike the bytes checked above.
  EXPECT_NE(std::string::npos, Body(quoted.get()).find(">line one\n>%s inside"));

  // Both settings shape what %D inserts: here the time with seconds, followed by the zone.
  preferences->date_format = 5;
  preferences->time_zone = 1;
  AddStationery("Codes", "Codes", "Boss@Example.org",
                "About %s from %N <%E> to %T on %D; %x stays; %");
  auto coded = NewMessage("c");
  coded->auto_reply(source.get(), 0, 1, "Codes", 1, 0);
  std::string body = Body(coded.get());
  // Every code takes its value from the source message. The subject "50% off" goes in without its
  // percent sign, while the unknown %x and the lone % at the end are kept.
  EXPECT_NE(std::string::npos,
            body.find("About 50 off from Bob Smith <bob@example.org> to ann@example.org on "
                      "Sep 09 01:46:40 +0000; %x stays; %"))
      << body;
  // The code inside the quoted source text is replaced too.
  EXPECT_NE(std::string::npos, body.find("50 off inside")) << body;
  // The stationery's own recipient is added after the sender, also in lower case.
  EXPECT_EQ("bob@example.org,boss@example.org", Attr(coded.get(), "MAIL:to"));
}

TEST_F(DerivedMessagesTest, NoAutomaticReplyToAutomaticOrListMail)
{
  // Each header has one reason to refuse: a mark of automatic mail, a Precedence value, a list
  // identifier, a mail system's sender, or no sender at all. The entry with "(weekly)" shows that
  // a comment after the keyword does not hide it.
  const char* refused[] = {
      "From: bob@example.org\r\nAuto-Submitted: auto-replied\r\n",
      "From: bob@example.org\r\nAuto-Submitted: auto-generated (weekly)\r\n",
      "From: bob@example.org\r\nPrecedence: bulk\r\n",
      "From: bob@example.org\r\nPrecedence: list\r\n",
      "From: bob@example.org\r\nPrecedence: junk\r\n",
      "From: bob@example.org\r\nList-Id: <news.example.org>\r\n",
      "From: MAILER-DAEMON@example.org\r\n",
      "Subject: nobody\r\n",
  };
  for (const char* header : refused) {
    auto source = Source(std::string(header) + "Subject: s\r\n");
    auto reply = NewMessage("auto");
    // Taken before the call, because a refused reply loses its file.
    std::string path = PathOf(reply.get());
    reply->auto_reply(source.get(), 0, 0, nullptr, 1, 0);
    EXPECT_FALSE(Exists(path)) << header;
    // Nothing may be queued either; the count stays at 0 through all the rounds.
    EXPECT_EQ(0, Out()->CountItems()) << header;
  }

  // "Auto-Submitted: no" is the standard's value for mail written by a person, so the mere
  // presence of the field must not block the reply.
  auto ordinary = Source("From: bob@example.org\r\nAuto-Submitted: no\r\nSubject: hi\r\n");
  auto reply = NewMessage("auto");
  reply->auto_reply(ordinary.get(), 0, 0, nullptr, 1, 0);
  std::string bytes = Bytes(reply.get());
  EXPECT_NE(std::string::npos, bytes.find("From: own@example.org\r\n"));
  // The reply carries the very mark that the first refused case has, so two automatic repliers do
  // not answer each other without end.
  EXPECT_NE(std::string::npos, bytes.find("Auto-Submitted: auto-replied\r\n"));
  EXPECT_EQ("3", std::to_string([&] { int32 s = 0; reply->get_status(&s); return s; }()));
  // Exactly one entry: the accepted reply, with none left by the refused ones.
  ASSERT_EQ(1, Out()->CountItems());
}

TEST_F(DerivedMessagesTest, ForwardWithAttachments)
{
  // Forwarding saves the source's attachments as files, so their folder has to be set before the
  // call.
  dossier_enclosures.SetTo(MakeFolder("Enclosures").c_str());
  auto source = Source("From: bob@example.org\r\nSubject: Re: news\r\nMime-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n",
                       "--b\r\nContent-Type: text/plain\r\n\r\nsource text\r\n"
                       "--b\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\nAQID\r\n"
                       "--b\r\nContent-Type: application/octet-stream; name=\"two.bin\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\nBAUG\r\n--b--\r\n");
  auto forward = NewMessage("f");
  forward->auto_forward(source.get(), "X@Example.org", "", "", 0, nullptr, 1, 0);
  // The forward prefix goes before an existing "Re:", which is kept.
  EXPECT_EQ("Fwd: Re: news", Subject(forward.get()));
  EXPECT_EQ("x@example.org", Attr(forward.get(), "MAIL:to"));
  // Two empty lines stand before the source text, as in a reply.
  EXPECT_EQ("\n\nsource text", Body(forward.get()));
  EXPECT_EQ(2, forward->compte_forward_enclosures());
  String path, type;
  // Indexes start at 0, so 1 is the second attachment.
  ASSERT_TRUE(forward->get_forward_enclosures(&path, &type, 1));
  // The first 40 characters are 24 of path and name, 3 spaces and 13 of suffix; whatever follows
  // them is not compared.
  EXPECT_EQ("/boot/Enclosures/two.bin   38d7ea4c86240", std::string(path.Text()).substr(0, 40));
  // The saved file holds the decoded bytes, not the base64 text of the part.
  EXPECT_EQ(std::string("\x04\x05\x06"), Read(path.Text()));

  auto bare = NewMessage("g");
  // The seventh argument, 1 above and 0 here, decides whether the attachments come along.
  bare->auto_forward(source.get(), "", "", "", 0, nullptr, 0, 0);
  EXPECT_EQ(0, bare->compte_forward_enclosures());
  // An empty recipient writes no attribute at all.
  EXPECT_EQ("<missing>", RawAttr(PathOf(bare.get()), "MAIL:to"));

  auto fwd = Source("From: bob@example.org\r\nSubject: fwd: news\r\n");
  auto again = NewMessage("h");
  again->auto_forward(fwd.get(), "x@example.org", "", "", 0, nullptr, 0, 0);
  // An existing "fwd:" is recognised without regard to case and gets no second prefix.
  EXPECT_EQ("fwd: news", Subject(again.get()));
}

TEST_F(DerivedMessagesTest, RedirectCarriesAByteCopy)
{
  dossier_redirect.SetTo(MakeFolder("Redirected").c_str());
  // The line with a single dot matters to mail transport, so it shows whether the copy leaves the
  // bytes alone.
  std::string raw = "From: bob@example.org\r\nSubject: news\r\n\r\nbody\r\n.\r\n";
  entry_ref ref = Put("Hello", raw);
  ParlecMail source(&ref);
  source.re_parse(true);
  AddStationery("Notice", "Notice", nullptr, "Passing this on.");
  auto redirect = NewMessage("r");
  redirect->auto_redirect(&source, "x@example.org", "", "y@example.org", 1, "Notice");
  // The source subject stands in the brackets as it is, without the "Re:" a reply would add.
  EXPECT_EQ("Notice (was news)", Subject(redirect.get()));
  EXPECT_EQ("y@example.org", Attr(redirect.get(), "bcc"));
  EXPECT_EQ(1, redirect->compte_redirect_enclosures());
  String path, type;
  ASSERT_TRUE(redirect->get_redirect_enclosures(&path, &type, 0));
  // The copy is named after the source's file "Hello", followed by a suffix like that of a saved
  // attachment.
  EXPECT_EQ("/boot/Redirected/Hello   38d7ea4c86240", std::string(path.Text()));
  // Compares the whole file, header included, so any rewriting of the source would show.
  EXPECT_EQ(raw, Read(path.Text()));
  EXPECT_STREQ("message/rfc822", type.Text());

  // Without stationery: the source subject and an empty text; the wire copy
  // carries the copy as the one enclosure.
  auto plain = NewMessage("s");
  plain->auto_redirect(&source, "x@example.org", "", "", 0, nullptr);
  // A redirect without stationery adds no prefix, unlike a reply or a forward.
  EXPECT_EQ("news", Subject(plain.get()));
  EXPECT_EQ("", Body(plain.get()));
  std::string wire = Wire(plain.get());
  EXPECT_NE(std::string::npos, wire.find("Content-Type: message/rfc822; name=\"Hello\"")) << wire;
}

// A redirected message is a message/rfc822 part that travels as it is, never
// base64 (RFC 2046): 7bit, 8bit with other bytes, binary for lines too long
// for mail. A reader takes the same bytes back out of it, and out of the
// base64 form earlier versions wrote.
TEST_F(DerivedMessagesTest, RedirectedMessageTravelsUnencoded)
{
  dossier_redirect.SetTo(MakeFolder("Redirected").c_str());
  // 1200 characters exceed the 998 that the mail standard allows in a line, which rules out 7bit
  // and 8bit.
  std::string long_line(1200, 'x');
  // raw and extracted differ in the "lf-only" case alone: its bare line feeds come back as CRLF.
  // The byte E9 in "latin" lies outside ASCII and so calls for 8bit.
  struct Case {
    const char* name;
    std::string raw;
    const char* encoding;
    std::string extracted;  // what a reader saves of the part
  } cases[] = {
      {"ascii", "From: bob@example.org\r\nSubject: begin now\r\n\r\nbody\r\n", "7bit",
       "From: bob@example.org\r\nSubject: begin now\r\n\r\nbody\r\n"},
      {"lf-only", "Subject: lf\n\nbinhex body\n", "7bit", "Subject: lf\r\n\r\nbinhex body\r\n"},
      {"latin", "Subject: caf\xE9\r\n\r\ncaf\xE9\r\n", "8bit", "Subject: caf\xE9\r\n\r\ncaf\xE9\r\n"},
      {"long", "Subject: long\r\n\r\n" + long_line + "\r\n", "binary",
       "Subject: long\r\n\r\n" + long_line + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry_ref ref = Put(c.name, c.raw);
    ParlecMail source(&ref);
    source.re_parse(true);
    // Each case has its own file names, so the messages of one round do not meet those of another.
    auto redirect = NewMessage((std::string("r-") + c.name).c_str());
    redirect->auto_redirect(&source, "x@example.org", "", "", 0, nullptr);
    std::string wire = Wire(redirect.get(), (std::string("wire-") + c.name).c_str());
    // The encoding line must follow the type line directly, which ties it to the enclosed message
    // and not to another part.
    EXPECT_NE(std::string::npos, wire.find(std::string("Content-Type: message/rfc822; name=\"") +
                                           c.name + "\"\r\nContent-Transfer-Encoding: " +
                                           c.encoding + "\r\n"))
        << wire;
    // Searches the whole wire copy, so no other part may be in base64 either.
    EXPECT_EQ(std::string::npos, wire.find("base64")) << wire;

    // The wire text is read back as a received message, which closes the circle from source file
    // to saved enclosure.
    auto received = Parsed((std::string("in-") + c.name).c_str(), wire);
    ASSERT_EQ(1, received->compte_mail_enclosures());
    entry_ref folder = RefOf(MakeFolder((std::string("saved-") + c.name).c_str()));
    String path;
    ASSERT_TRUE(received->extract_mail_enclosures(&folder, "fwd.eml", &path, 0));
    EXPECT_EQ(c.extracted, Read(path.Text()));
  }

  // The base64 form of earlier versions still reads.
  auto old = Parsed("old", "Subject: old\r\nMime-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                           "--b\r\nContent-Type: text/plain\r\n\r\nsee below\r\n"
                           "--b\r\nContent-Type: message/rfc822; name=\"fwd\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n\r\n"
                           "U3ViamVjdDogaW5uZXINCg0KaGkNCg==\r\n--b--\r\n");
  ASSERT_EQ(1, old->compte_mail_enclosures());
  entry_ref folder = RefOf(MakeFolder("saved-old"));
  String path;
  ASSERT_TRUE(old->extract_mail_enclosures(&folder, "fwd.eml", &path, 0));
  // The enclosure is decoded on the way out, and its line ends are kept as CRLF.
  EXPECT_EQ("Subject: inner\r\n\r\nhi\r\n", Read(path.Text()));
}

TEST_F(DerivedMessagesTest, ReturnReceipt)
{
  // Chosen before the receipt is written, as its text contains the date: this format gives "Sep 09
  // 01:46", without the seconds.
  preferences->date_format = 4;
  auto source = Source("From: bob@example.org\r\nSubject: Lunch\r\n"
                       "Date: Sun, 09 Sep 2001 01:46:40 +0000\r\n"
                       "Disposition-Notification-To: bob@example.org\r\n");
  auto receipt = NewMessage("rr");
  receipt->return_receipt(source.get());
  EXPECT_EQ("Return Receipt - Lunch", Subject(receipt.get()));
  // The receipt goes to the address that asked for it and comes from the account set by Source.
  EXPECT_EQ("bob@example.org", Attr(receipt.get(), "MAIL:to"));
  EXPECT_EQ("own@example.org", Attr(receipt.get(), "MAIL:from"));
  std::string body = Body(receipt.get());
  // A position of 0 means that the body starts with this text. "Ann Example" is the name given to
  // the account in SetUp.
  EXPECT_EQ(0u, body.find("The message you sent on Sep 09 01:46 regarding \"Lunch\" has been "
                          "displayed by Ann Example\n\nFrom: bob@example.org\nSubject: Lunch\n"))
      << body;
  // Has to stop the test on failure, since the next line takes item 0.
  ASSERT_EQ(1, Out()->CountItems());
  EXPECT_EQ(1, static_cast<ParlecDataCache*>(Out()->ItemAt(0))->comptage_dest);

  // With the zone shown, one space between the date and the zone.
  preferences->time_zone = 1;
  // The same source gives another text now, because the date is formatted when the receipt is
  // written and not when the source is parsed.
  auto zoned = NewMessage("rz");
  zoned->return_receipt(source.get());
  EXPECT_EQ(0u, Body(zoned.get()).find("The message you sent on Sep 09 01:46 +0000 regarding"));

  // No account: no sender of its own and an empty name.
  source->set_account("");
  auto nobody = NewMessage("rn");
  nobody->return_receipt(source.get());
  EXPECT_EQ("<missing>", RawAttr(PathOf(nobody.get()), "MAIL:from"));
  // The empty name leaves the space after "by" in place, directly before the line end.
  EXPECT_NE(std::string::npos, Body(nobody.get()).find("has been displayed by \n\n"));
}

}  // namespace
