// A composer filled from a message: the phrase and template codes, the
// subjects, who a reply or follow-up goes to, the body built from the parts,
// a forward's attachments, a reopened draft and a stationery laid over a
// reply.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AdressesList.h"
#include "CloseComposers.h"
#include "ParlecAccounts.h"
#include "ParlecAddressBookStart.h"
#include "ParlecDestString.h"
#include "ParlecEnclosureStringItem.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecMailCodes.h"
#include "ParlecMimeTypesList.h"
#include "ParlecAddOnLists.h"
#include "NodeInfo.h"
#include "ParlecEnclosuresTabGroup.h"
#include "TestEnclosureAddOn.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecMessageOpeners.h"
#include "ParlecTempFiles.h"
#include "ParlecWidgets.h"
#include "ParlecWriterFill.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Preferences.h"
#include "ShellTest.h"
#include "WaitFor.h"

namespace fs = std::filesystem;

namespace {

// Header lines joined by CR LF, an empty line, then the body.
std::string Message(const std::vector<std::string>& header, const std::string& body)
{
  std::string text;
  for (const std::string& line : header)
    text += line + "\r\n";
  return text + "\r\n" + body;
}

// StationeryOverAReply copies this list and overwrites entry 2, so Subject has to stay third. The
// two ids differ so that a test can tell which one a reply put in which field.
const std::vector<std::string> kHello = {
    "From: Ann Lee <ann@ex.com>", "To: me@ex.com", "Subject: hello", "Message-ID: <m1@ex.com>",
    "References: <m0@ex.com>", "MIME-Version: 1.0", "Content-Type: text/plain; charset=us-ascii"};

// Fixture that gives each test folders, one mail account, one news account, a running address book
// and fixed preferences. Paths appear in two forms: Real(path) for the standard library's file
// calls, the plain path for the Be classes such as BEntry and BDirectory.
class WriterFillTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fs::create_directories(Real("/boot/home/mail/in"));
    fs::create_directories(Real("/boot/home/people"));
    fs::create_directories(Real("/boot/home/enclosures"));
    dossier_adresses.SetTo("/boot/home/people");
    dossier_enclosures.SetTo("/boot/home/enclosures");
    // Both account lists are globals that the fixture owns: TearDown deletes them and sets the
    // pointers back to null.
    liste_mail_accounts = new ParlecMailAccountsList;
    liste_news_accounts = new ParlecNewsAccountsList;
    auto* account = new ParlecMailAccountData;
    account->account_name = "Work";
    account->name = "Me";
    account->email = "me@ex.com";
    // "Work" becomes item 0 here, and the news account below becomes item 0 of its own list. The
    // reopening tests fetch their accounts by that index.
    liste_mail_accounts->AddItem(account);
    auto* news = new ParlecNewsAccountData;
    news->account_name = "Usenet";
    news->name = "Me";
    news->email = "me@news.ex";
    liste_news_accounts->AddItem(news);
    parlec_addressbook_start();
    install_writer_window();
    // A common starting point for the preferences. A test that needs another value sets it before
    // opening its composer, because the constructor already reads them to build the fields and the
    // body.
    preferences->alert_reply_sender_all = 1;
    preferences->add_sender_addressbook = 0;
    preferences->include_sender_message = 1;
    preferences->quote_message = 1;
    preferences->include_headers_reply = 0;
    preferences->include_headers_forward = 0;
    preferences->quote_message_forward = 0;
    preferences->forward_enclosures = 0;
    preferences->line_length = 72;
    preferences->quote_empty_lines = 0;
    preferences->quote_empty_lines_forward = 0;
    preferences->defaultstationery = 0;
  }

  void TearDown() override
  {
    // Composers are closed first, while the address book and the account lists they were filled
    // from still exist.
    CloseComposers();
    parlec_addressbook_stop();
    delete liste_news_accounts;
    liste_news_accounts = nullptr;
    delete liste_mail_accounts;
    liste_mail_accounts = nullptr;
    dossier_adresses.Unset();
    dossier_enclosures = BDirectory();
    ShellTest::TearDown();
  }

  // A parsed message file of the inbox; `account` names its account.
  static entry_ref Put(const char* name, const std::string& bytes, const char* account = "Work")
  {
    // Writes the bytes, then parses the file through its entry_ref and tags it with the account.
    // Replies later find their own account by that tag, so a news message has to be put with
    // "Usenet". Using a name twice overwrites the first message.
    std::string path = std::string("/boot/home/mail/in/") + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the message is parsed below.
    std::ofstream(Real(path), std::ios::binary) << bytes;
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    ParlecMail mail(&ref);
    mail.re_parse(true);
    if (account != nullptr)
      mail.set_account(account);
    return ref;
  }

  static void Locked(BWindow* window, const std::function<void()>& step)
  {
    // A failed ASSERT returns from the enclosing function only. Here it skips the step and the
    // Unlock; inside a step it leaves just the lambda, so the window is still unlocked. The test
    // itself runs on in both cases.
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }

  // A reply (mode 1), forward (2) composer of `kind` on `ref`.
  static ParlecWriter_Window* Open(entry_ref ref, signed char mode, signed char reply_all = 0, int8 kind = 0,
                                   long start = -1, long end = -1)
  {
    // The constructor takes these arguments in another order: kind, ref and selection come before
    // mode and reply_all. With start and end at -1 the whole text is taken. Callers don't delete
    // the window; CloseComposers in TearDown deals with those left open.
    return new ParlecWriter_Window(kind, ref, start, end, mode, reply_all, nullptr);
  }

  static std::string Body(ParlecWriter_Window* window)
  {
    // The text is copied while the lock is held, since the pointer from Text() belongs to the
    // view. Callers read the body straight after opening, so it has to be complete when the
    // constructor returns.
    std::string text;
    Locked(window, [&] { text = window->text_view->Text(); });
    return text;
  }
};

TEST_F(WriterFillTest, PhraseCodes)
{
  // The subject holds a code of its own, "%s", to show that a value put in for a code is not
  // scanned again. There is no Date header.
  entry_ref ref = Put("m", Message({"From: Ann Lee <ann@ex.com>", "To: Bo <bo@ex.com>", "Subject: 50%s off"},
                                   "x\r\n"));
  ParlecMail mail(&ref);
  auto* window = new ParlecWriter_Window(0, false);
  // Each phrase produced ends with an empty line, ready for the quoted text. Unknown codes and a
  // lone final '%' disappear here, whereas parlec_replace_codes leaves them in place (see
  // TemplateCodes).
  struct Case {
    long kind;
    const char* pattern;
    const char* phrase;  // null: left as it was
  } const cases[] = {
      {1, "%n wrote:", "Ann Lee wrote:\n\n"},
      {1, "%E/%e to %T", "ann@ex.com/ann@ex.com to bo@ex.com\n\n"},
      {1, "[%S] %x%q.", "[50%s off] .\n\n"},  // the subject's %s is not read again
      {1, "ends %", "ends \n\n"},
      {2, "Fwd of %s", "Fwd of 50%s off\n\n"},
      {3, "%n", nullptr},
      {1, "", nullptr},
  };
  Locked(window, [&] {
    // Kind 2 reads forward_phrase and kind 1 reads reply_phrase. Kind 3 has its pattern stored in
    // reply_phrase as well, but must produce nothing.
    for (const Case& c : cases) {
      (c.kind == 2 ? preferences->forward_phrase : preferences->reply_phrase) = c.pattern;
      // The starting text shows whether genere_phrase wrote at all: with kind 3 or an empty
      // pattern "kept" has to survive, which an empty string could not prove.
      String phrase("kept");
      window->genere_phrase(&mail, c.kind, &phrase);
      EXPECT_STREQ(c.phrase != nullptr ? c.phrase : "kept", phrase.Text()) << c.pattern;
    }
    // The date in the user's format; none for a message without a date.
    preferences->reply_phrase = "On %d:";
    String phrase;
    window->genere_phrase(&mail, 1, &phrase);
    // The expected text calls the same date function, so the check does not depend on the date
    // format in force.
    EXPECT_EQ(std::string("On ") + parlec_message_date(&mail).Text() + ":\n\n", phrase.Text());
  });
}

TEST_F(WriterFillTest, TemplateCodes)
{
  // The message has neither To nor Date, which gives the empty values for %T and %D. Its subject
  // "100% sure" comes out as "100 sure".
  entry_ref ref = Put("m", Message({"From: Ann Lee <ann@ex.com>", "Subject: 100% sure"}, "x\r\n"));
  ParlecMail mail(&ref);
  struct Case {
    const char* text;
    const char* result;
  } const cases[] = {
      {"Dear %N, re %s.", "Dear Ann Lee, re 100 sure."},  // the value's '%' goes
      {"%e%x %\n% 50%", "ann@ex.com%x %\n% 50%"},         // other pairs and a final '%' stay
      {"[%T][%D]", "[][]"},                               // missing values are empty, the scan goes on
  };
  for (const Case& c : cases) {
    // The codes are replaced in place, so each case works on a fresh copy of its text.
    String text(c.text);
    parlec_replace_codes(&text, &mail);
    EXPECT_STREQ(c.result, text.Text()) << c.text;
  }
}

TEST_F(WriterFillTest, SubjectsAndSelections)
{
  // A prefix counts as present only at the very start and in any letter case. So "RE: hello" is
  // left as written, while "about Re:" and "Fwd: Re: hello" still get "Re: " in front.
  struct Subject {
    const char* subject;
    const char* prefix;
    const char* result;
  } const subjects[] = {
      {"RE: hello", "Re:", "RE: hello"},        {"Fwd: Re: hello", "Re:", "Re: Fwd: Re: hello"},
      {"", "Re:", "Re: "},                      {"FWD: x", "Fwd:", "FWD: x"},
      {"Re: x", "Fwd:", "Fwd: Re: x"},          {"about Re:", "Re:", "Re: about Re:"},
  };
  for (const Subject& s : subjects)
    EXPECT_STREQ(s.result, parlec_prefixed_subject(s.subject, s.prefix).Text()) << s.subject;
  // The stationery's subject leads and the reply's follows in brackets. With no reply subject the
  // brackets are left out too.
  EXPECT_STREQ("Holiday (Was Re: Meeting)", parlec_stationery_subject("Holiday", "Re: Meeting").Text());
  EXPECT_STREQ("Holiday", parlec_stationery_subject("Holiday", "").Text());

  // Start is included and end is not: 1 to 3 of "abcdef" keeps "bc". An end past the text is cut
  // to its length, so 4 to 100 keeps "ef". A start past the text, an equal pair or a reversed pair
  // keeps nothing, and -1, -1 keeps everything.
  struct Range {
    long start, end;
    const char* kept;
  } const ranges[] = {{-1, -1, "abcdef"}, {1, 3, "bc"}, {4, 100, "ef"}, {10, 20, ""}, {3, 3, ""}, {5, 2, ""}};
  for (const Range& r : ranges) {
    String part("abcdef");
    parlec_keep_selection(&part, r.start, r.end);
    EXPECT_STREQ(r.kept, part.Text()) << r.start << ".." << r.end;
  }
  // Each '*' becomes one '_', while dots and spaces stay. The second argument is added at the end
  // as it is, leading spaces included.
  EXPECT_STREQ("__.._etc_x  1", parlec_forward_name("**.._etc_x", "  1").Text());
}

TEST_F(WriterFillTest, ReplyToTheSenderQuotesWithThePhrase)
{
  // With 2 the body opens with the phrase. With 1 it opens with a block of header lines, as
  // BodyByPreferences shows.
  preferences->include_headers_reply = 2;
  preferences->reply_phrase = "%n wrote:";
  auto* reply = Open(Put("m", Message(kHello, "line one\r\n\r\nline two\r\n")), 1);
  Locked(reply, [&] {
    EXPECT_STREQ("Re: hello", reply->subject_field->Text());
    EXPECT_STREQ("Re: hello", reply->Title());
    // The original's Message-ID goes to in_reply_to and its References go to references unchanged,
    // so m1 does not appear in the second.
    EXPECT_STREQ("<m1@ex.com>", reply->in_reply_to.Text());
    EXPECT_STREQ("<m0@ex.com>", reply->references.Text());
    // The reply keeps the sender's display name.
    EXPECT_STREQ("Ann Lee <ann@ex.com>", reply->to_field->Text());
    EXPECT_STREQ("", reply->cc_field->Text());
    // The original has no X-Priority header; index 2 is the selection expected in that case.
    EXPECT_EQ(2, reply->priority_cycle->CurrentSelection());
    EXPECT_TRUE(reply->modified);  // the reply constructor marks it
  });
  // The empty line between the two gets no '>' because quote_empty_lines is 0. The last '>' stands
  // on the line that follows the original's final line break.
  EXPECT_EQ("Ann Lee wrote:\n\n>line one\n\n>line two\n>", Body(reply));
}

TEST_F(WriterFillTest, TitlesKeepEveryCharacterOfTheSubject)
{
  // The subject in UTF-8 encoded words and as raw UTF-8; both hold
  // characters outside Latin-1.
  const char* const subject = "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const std::string reply_title = std::string("Re: ") + subject;
  const char* const headers[] = {
      "Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgTcO8bmNoZW4g4oCUIOaXpeacrOiqng==?=",
      "Subject: Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};
  // The number gives each message its own file, so the second Put does not overwrite the one the
  // first composer was opened on.
  int n = 0;
  for (const char* header : headers) {
    auto* reply = Open(Put(("m" + std::to_string(n++)).c_str(),
                           Message({"From: Ann Lee <ann@ex.com>", "To: me@ex.com", header}, "x\r\n")),
                       1);
    Locked(reply, [&] {
      EXPECT_EQ(reply_title, reply->subject_field->Text()) << header;
      EXPECT_EQ(reply_title, reply->Title()) << header;
    });
  }

  // A subject typed in a new message names the window as it stands.
  auto* typed = new ParlecWriter_Window(0, false);
  // The literals are split because a hex escape takes in every hex digit after it. Without the
  // break, the 'f' of "fbericht" here, or the 'e' after \x9F above, would become part of the
  // escape.
  const std::string text = "Pr\xC3\xBC" "fbericht \xE2\x80\x93 Q4 \xE2\x9C\x93";
  Locked(typed, [&] { typed->subject_field->SetText(text.c_str(), true); });
  // The title may follow the field a little later, on the window's own thread, so it is polled.
  // Each try takes the lock and gives it back, which lets that thread run in between.
  EXPECT_TRUE(WaitFor([&] {
    std::string title;
    Locked(typed, [&] { title = typed->Title(); });
    return title == text;
  }));
}

TEST_F(WriterFillTest, ReplyToAllLeavesOutTheUserAndTheReplyAddress)
{
  // Display names stay with their addresses; the bare addresses decide who
  // is left out.
  auto message = Message({"From: Ann Lee <ann@ex.com>", "Reply-To: The List <list@ex.com>",
                          "To: Me Myself <me@ex.com>, Bob Stone <bob@ex.com>",
                          "Cc: \"Hill, Carol\" <carol@ex.com>, list@ex.com", "Subject: hi"},
                         "x\r\n");
  auto* all = Open(Put("all", message), 1, 1);
  Locked(all, [&] {
    EXPECT_STREQ("Bob Stone <bob@ex.com>,The List <list@ex.com>", all->to_field->Text());
    // The quotes have to survive: the comma in "Hill, Carol" would otherwise split the entry into
    // two addresses.
    EXPECT_STREQ("\"Hill, Carol\" <carol@ex.com>", all->cc_field->Text());
  });
  auto* sender = Open(Put("sender", message), 1, 0);
  Locked(sender, [&] {
    EXPECT_STREQ("The List <list@ex.com>", sender->to_field->Text());
    EXPECT_STREQ("", sender->cc_field->Text());
  });
  // Told not to ask, an answer other than 0 or 1 cancels: the window goes
  // without being shown.
  Open(Put("cancel", message), 1, -1);
  // The two composers above stay open and the cancelled one has to leave the list. That can happen
  // after its constructor returns, hence the wait.
  EXPECT_TRUE(WaitFor([] { return liste_fenetres_writer.CountItems() == 2; }));
}

TEST_F(WriterFillTest, FollowUpGoesToAllButTheNewsAccount)
{
  auto* followup = Open(Put("a", Message({"From: Ann <ann@ex.com>", "To: me@news.ex, bob@ex.com",
                                          "Newsgroups: comp.misc", "Followup-To: comp.test", "Subject: q"},
                                         "x\r\n"),
                            "Usenet"),
                        1, -1, 1);
  Locked(followup, [&] {
    EXPECT_STREQ("Re: q", followup->subject_field->Text());
    EXPECT_STREQ("comp.misc", followup->newsgroups_field->Text());
    EXPECT_STREQ("comp.test", followup->followup_field->Text());
    EXPECT_STREQ("bob@ex.com", followup->to_field->Text());
    // The label of the selected entry is compared, not its index, so the check does not depend on
    // the order of the accounts.
    EXPECT_STREQ("Usenet", followup->news_account_cycle->Labels().ItemAt(
                               followup->news_account_cycle->CurrentSelection())->text);
  });
}

TEST_F(WriterFillTest, UnknownSenderJoinsTheAddressBookOnce)
{
  // The same message is answered twice: the first composer adds Ann, and the second has to find
  // her already there.
  preferences->add_sender_addressbook = 1;
  entry_ref ref = Put("m", Message(kHello, "x\r\n"));
  Open(ref, 1);
  Open(ref, 1);
  int32 index = 0;
  ASSERT_NE(nullptr, liste_adresse);
  EXPECT_NE(-1, liste_adresse->recherche_email("ann@ex.com", &index, true));
  // The files are counted as well as looked up, since the lookup would also succeed if the second
  // reply had written another entry. The file is named after the display name, not the address.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Real("/boot/home/people"))) {
    EXPECT_EQ("Ann Lee", entry.path().filename().string());
    files++;
  }
  EXPECT_EQ(1, files);
}

TEST_F(WriterFillTest, BodyByPreferences)
{
  const std::string plain = Message(kHello, "first line\r\nsecond line\r\n");
  // Three text parts in one message show how the parts are joined in the body, and that a
  // selection is applied to each part separately.
  const std::string three =
      Message({"From: a@ex.com", "To: me@ex.com", "Subject: parts", "MIME-Version: 1.0",
               "Content-Type: multipart/mixed; boundary=\"b\""},
              "--b\r\nContent-Type: text/plain\r\n\r\none\r\n--b\r\nContent-Type: text/plain\r\n\r\ntwo\r\n"
              "--b\r\nContent-Type: text/plain\r\n\r\nthree\r\n--b--\r\n");
  const std::string enriched =
      Message({"From: a@ex.com", "To: me@ex.com", "Subject: rich", "MIME-Version: 1.0",
               "Content-Type: text/enriched"},
              "<bold>big</bold> news\r\n");
  // Selection 6 to 10 of "first line" is "line". With three parts, 2 to 50 is cut from each: "one"
  // gives "e", "two" gives "o", "three" gives "ree". Quoted text ends in a lone '>', while
  // unquoted text loses its final line break. The header block appears even when the message text
  // is left out.
  struct Case {
    const char* name;
    const std::string* message;
    int32 include, quote, headers;
    long start, end;
    const char* body;
  } const cases[] = {
      {"quoted", &plain, 1, 1, 0, -1, -1, ">first line\n>second line\n>"},
      {"unquoted", &plain, 1, 0, 0, -1, -1, "first line\nsecond line"},
      {"left out", &plain, 0, 1, 0, -1, -1, ""},
      {"selection", &plain, 1, 1, 0, 6, 10, ">line\n>"},
      {"three parts", &three, 1, 0, 0, -1, -1, "one\ntwo\nthree"},
      {"past a part's end", &three, 1, 0, 0, 2, 50, "e\no\nree"},
      {"enriched stripped", &enriched, 1, 1, 0, -1, -1, ">big news\n>"},
      {"enriched left out", &enriched, 0, 1, 0, -1, -1, ""},
      {"header block", &plain, 0, 0, 1, -1, -1,
       "Subject  :   hello\nFrom     :   Ann Lee <ann@ex.com>\nTo       :   me@ex.com\n\n----------\n\n"},
      {"header block on enriched", &enriched, 1, 0, 1, -1, -1,
       "Subject  :   rich\nFrom     :   a@ex.com\nTo       :   me@ex.com\n\n----------\n\nbig news"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // These are set before Open because the constructor builds the body from them.
    preferences->include_sender_message = c.include;
    preferences->quote_message = c.quote;
    preferences->include_headers_reply = c.headers;
    auto* reply = Open(Put(("m" + std::to_string(n++)).c_str(), *c.message), 1, 0, 0, c.start, c.end);
    EXPECT_EQ(c.body, Body(reply)) << c.name;
  }
}

TEST_F(WriterFillTest, ForwardAttachesEachPartUnderACleanName)
{
  preferences->forward_enclosures = 1;
  preferences->quote_message_forward = 1;
  // The first part is text and goes into the quoted body; the other two become files. One is
  // base64 and the other has a name with path characters, to cover decoding and renaming.
  const std::string message = Message(
      {"From: a@ex.com", "To: me@ex.com", "Subject: Re: files", "X-Priority: 1", "MIME-Version: 1.0",
       "Content-Type: multipart/mixed; boundary=\"b\""},
      "--b\r\nContent-Type: text/plain\r\n\r\nsee\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "QUJD\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"../../*x\"\r\n\r\nplain\r\n--b--\r\n");
  preferences->keep_priority = 1;
  auto* forward = Open(Put("m", message), 2);
  Locked(forward, [&] {
    EXPECT_STREQ("Fwd: Re: files", forward->subject_field->Text());
    EXPECT_STREQ("", forward->to_field->Text());
    // A forward starts a message of its own, so it has neither a recipient nor a link to the
    // original's id.
    EXPECT_STREQ("", forward->in_reply_to.Text());
    ParlecEnclosuresList* list = forward->enclosures_view->enclosures_list;
    // An ASSERT, so that the loop below does not ask for rows that are not there.
    ASSERT_EQ(2, list->CountItems());
    for (int32 i = 0; i < 2; i++)
      EXPECT_EQ(ENCLOSURE_FORWARD, list->RowAt(i)->kind);
  });
  EXPECT_EQ(">see\n>\n", Body(forward));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Real("/boot/home/enclosures")))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order. Once sorted, the name starting with '.' comes before
  // "a.bin", which the indexes below rely on.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ(".._..__x", names[0].substr(0, 8));  // '/' and '*' made '_'
  // Sixteen more characters follow the cleaned name, which is why the checks compare only the
  // start and the total length. With its slashes replaced, the name is a single entry inside the
  // enclosures folder.
  EXPECT_EQ(8u + 16u, names[0].size());
  EXPECT_EQ("a.bin", names[1].substr(0, 5));
  EXPECT_EQ(5u + 16u, names[1].size());
  std::ifstream in(Real("/boot/home/enclosures/" + names[1]));
  // "QUJD" is base64 for "ABC", so the file holds the decoded bytes and not the encoded text.
  EXPECT_EQ("ABC", std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(WriterFillTest, ReopenedDraftRestoresItsFields)
{
  preferences->fielddisplayedreplytomail = 1;
  auto account = static_cast<ParlecMailAccountData*>(liste_mail_accounts->ItemAt(0));
  // The same bare address as in the draft's Reply-To, without the display name.
  account->reply_to = "me@reply.ex";
  const std::string draft = Message({"From: me@ex.com", "To: bob@ex.com", "Cc: carol@ex.com", "Subject: draft",
                                     "Reply-To: Me <me@reply.ex>", "X-Priority: 4"},
                                    "> not a quote\r\n");
  entry_ref ref = Put("draft", draft);
  {
    // The block ends this mail object before a composer opens the same file, with the group
    // already stored.
    ParlecMail mail(&ref);
    mail.set_group_to("Friends", false);
  }
  preferences->include_sender_message = 0;  // a reopened text is whole anyway
  auto* reopened = new ParlecWriter_Window(0, ref, false);
  Locked(reopened, [&] {
    // The group follows the plain addresses in the one field, separated by a comma.
    EXPECT_STREQ("bob@ex.com,Friends", reopened->to_field->Text());
    EXPECT_STREQ("carol@ex.com", reopened->cc_field->Text());
    EXPECT_STREQ("", reopened->reply_to_field->Text());  // the account's own
    EXPECT_STREQ("draft", reopened->subject_field->Text());
    // Unlike a reply, which starts out modified, a reopened draft is unchanged until it is edited.
    EXPECT_FALSE(reopened->modified);
  });
  EXPECT_EQ("> not a quote", Body(reopened));

  // With another default on the account, the same draft's Reply-To is no longer the account's own
  // and has to show, display name included.
  account->reply_to = "other@reply.ex";
  auto* other = new ParlecWriter_Window(0, ref, false);
  Locked(other, [&] { EXPECT_STREQ("Me <me@reply.ex>", other->reply_to_field->Text()); });
}

TEST_F(WriterFillTest, ReopenedArticleRestoresNewsFieldsOnly)
{
  preferences->fielddisplayedreplytonews = 1;
  // The Reply-To is compared with this news account's, not with the mail account's as for a draft.
  auto news = static_cast<ParlecNewsAccountData*>(liste_news_accounts->ItemAt(0));
  news->reply_to = "me@reply.news";
  entry_ref ref = Put("article",
                      Message({"From: me@news.ex", "To: bob@ex.com", "Newsgroups: comp.misc", "Followup-To: poster",
                               "Reply-To: Me <me@reply.news>", "Subject: draft article"},
                              "body\r\n"),
                      "Usenet");
  // Kind 1 opens it as an article, so the To address in the file is left out of to_field.
  auto* reopened = new ParlecWriter_Window(1, ref, false);
  Locked(reopened, [&] {
    EXPECT_STREQ("comp.misc", reopened->newsgroups_field->Text());
    EXPECT_STREQ("poster", reopened->followup_field->Text());
    EXPECT_STREQ("", reopened->to_field->Text());
    EXPECT_STREQ("", reopened->reply_to_field->Text());  // the news account's own
    EXPECT_STREQ("draft article", reopened->Title());
  });
  EXPECT_EQ("body", Body(reopened));
}

TEST_F(WriterFillTest, StationeryOverAReply)
{
  fs::create_directories(Real("/boot/home/stationery"));
  std::ofstream(Real("/boot/home/stationery/holiday"), std::ios::binary)
      << Message({"Subject: Holiday", "Cc: boss@ex.com"}, "Dear %N, about %S (%x):\r\n");
  entry_ref stationery;
  BEntry("/boot/home/stationery/holiday").GetRef(&stationery);
  {
    // The stationery lies outside the inbox and is not written by Put, so it is parsed here before
    // a composer uses it.
    ParlecMail mail(&stationery);
    mail.re_parse(true);
  }
  auto message = kHello;
  message[2] = "Subject: Meeting";
  entry_ref original = Put("m", Message(message, "text\r\n"));
  // The stationery comes first, then the original, with no selection, mode 1 (reply) and the
  // sender only.
  auto* reply = new ParlecWriter_Window(0, stationery, original, -1, -1, 1, 0, nullptr);
  Locked(reply, [&] {
    // "Re:" is put before the original's subject first, and the result is then set in the
    // brackets.
    EXPECT_STREQ("Holiday (Was Re: Meeting)", reply->subject_field->Text());
    EXPECT_STREQ("boss@ex.com", reply->cc_field->Text());
    EXPECT_STREQ("Ann Lee <ann@ex.com>", reply->to_field->Text());
  });
  // The quoted original comes first and the stationery's text below it. The codes are filled from
  // the original: %N is its sender and %S its subject without "Re:". The unknown %x stays.
  EXPECT_EQ(">text\n>\nDear Ann Lee, about Meeting (%x):", Body(reply));

  // Without an original there is nothing to fill the codes from, so they stay in the text as
  // written.
  auto* fresh = new ParlecWriter_Window(0, stationery);
  Locked(fresh, [&] { EXPECT_STREQ("Holiday", fresh->subject_field->Text()); });
  EXPECT_EQ("Dear %N, about %S (%x):", Body(fresh));
}

TEST_F(WriterFillTest, EnclosureTabsForTypesAComposerAddOnShows)
{
  // Both lists are globals that this test creates and has to delete again at its end.
  liste_enclosures_addons = new EnclosureAddOnList;
  liste_mime = new ParlecMimeTypesList;
  // Offered in composers (its kind, 2, is the context it asks for) and
  // only where messages are read (1).
  auto* composer = new TestAddOn("composer", 2, 0);
  auto* viewer_only = new TestAddOn("viewer only", 1, 0);
  liste_enclosures_addons->ajouter(composer);
  liste_enclosures_addons->ajouter(viewer_only);
  struct File {
    const char* name;
    const char* type;
    const char* addon;
  } const files[] = {{"a.png", "image/png", "composer"}, {"b.gif", "image/gif", "viewer only"},
                     {"c.txt", "text/x-notes", nullptr}};
  auto* window = new ParlecWriter_Window(0, false);
  Locked(window, [&] {
    for (const File& f : files) {
      // c.txt gets no record in the type list, which covers a type that nothing has been set up
      // for.
      if (f.addon != nullptr) {
        liste_mime->ajouter(f.type);
        ParlecMimeTypesListItem* record = liste_mime->Record(liste_mime->recherche_type(f.type));
        record->display_mode = 1;
        record->display_addon = f.addon;
      }
      std::string path = std::string("/boot/home/") + f.name;
      std::ofstream(Real(path)) << "data";
      // The type is stored on the file before it is inserted, so that the composer can read it
      // from there.
      BNode node(path.c_str());
      BNodeInfo(&node).SetType(f.type);
      entry_ref ref;
      BEntry(path.c_str()).GetRef(&ref);
      BMessage inse('inse');
      inse.AddRef("refs", &ref);
      inse.AddInt8("select", 0);
      // The handler is called directly with the lock held, so each row is in the list when the
      // call returns and can be counted at once.
      window->enclosures_view->MessageReceived(&inse);
    }
    ASSERT_EQ(3, window->enclosures_view->enclosures_list->CountItems());
    // Twice: the tabs are rebuilt, not added again.
    window->reload();
    window->reload();
    // Three enclosures add one tab, a.png's at index 2. The add-on for b.gif is not offered in
    // composers and c.txt has none. A reload that added without clearing would raise the count.
    ASSERT_EQ(3, window->enclosures_tabs->CountChilds());
    EXPECT_STREQ("a.png", window->enclosures_tabs->ChildAt(2)->Label());
  });
  // This window is closed here and not in TearDown, since the add-on and type lists it uses are
  // deleted just below. Quit needs the lock and gives it up itself, so no Unlock follows.
  window->Lock();
  window->Quit();
  WaitFor([] { return liste_fenetres_writer.CountItems() == 0; });
  delete liste_mime;
  // Set to null so that code run later, TearDown included, does not find a pointer to a deleted
  // list.
  liste_mime = nullptr;
  delete liste_enclosures_addons;
  liste_enclosures_addons = nullptr;
}

}  // namespace
