// Reading a message's parts as UTF-8 text, the text helpers of the reader
// and writer, the recipient fields with their lists and counts (groups
// counted through a real query), news headers and saving as text.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "File.h"
#include "List.h"
#include "MessageTestFolder.h"
#include "Node.h"
#include "ParlecDataCache.h"
#include "ParlecMail.h"
#include "ParlecMailHeader.h"
#include "TypeConstants.h"

namespace {

// Runs ParlecMail's reading, recipient and news functions on small messages and compares exact
// bytes, so a change of charset, line end or separator shows at once. Parsed gives an object whose
// parts are already found, while Put gives a bare file for tests that fill in fields themselves.
// The static text helpers are called directly on literals. The last two tests make the same
// article in two ways and require equal results, so the quick paths for news cannot drift from the
// full parse.
class ParlecMailPartsTest : public MessageTestFolder {};

// The HTML part comes first and is Latin-1 in quoted-printable; the plain part is ISO-2022-JP with
// its escape sequences. Each needs its own decoding before it is UTF-8.
const char kAlternative[] =
    "From: a@x\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
    "--alt\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
    "<p>caf=E9</p>\r\n"
    "--alt\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n"
    "Content-Transfer-Encoding: 7bit\r\n\r\n"
    "\x1b$B$3$s$K$A$O\x1b(B\r\nline two\r\n"
    "--alt--\r\n";

// Byte B1 is chosen because it means different letters in different charsets: a with ogonek in
// Latin-2, the plus-minus sign in Latin-1.
const char kMixed[] =
    "Subject: mixed\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain; charset=iso-8859-2\r\n\r\n"
    "\xb1 first\r\nsecond\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nAAECAw==\r\n"
    "--b--\r\n";

TEST_F(ParlecMailPartsTest, AlternativeHtmlNeedsPermission)
{
  auto mail = Parsed("m", kAlternative);
  String text;
  // All bits set asks for the part's own charset, and the call writes back the one it used. The
  // variable is set again before each call because any other value would be taken as the charset
  // to decode with.
  uint32 charset = 0xFFFFFFFFu;
  // The last argument allows HTML. Without it the call refuses part 0, although its text could be
  // decoded.
  EXPECT_FALSE(mail->get_content_bloc(0, &text, &charset, false));
  charset = 0xFFFFFFFFu;
  ASSERT_TRUE(mail->get_content_bloc(0, &text, &charset, true));
  EXPECT_STREQ("<p>caf\xc3\xa9</p>", text.Text());
  EXPECT_EQ((uint32)'iso1', charset);

  // The Japanese part decodes, is reported as 'jis ' and holds no CR.
  charset = 0xFFFFFFFFu;
  ASSERT_TRUE(mail->get_content_bloc(1, &text, &charset, false));
  EXPECT_EQ((uint32)'jis ', charset);
  EXPECT_STREQ("\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\nline two", text.Text());

  ParlecMailBloc bloc;
  // The index counts text parts only: HTML is 0, plain is 1, and 2 is past the end. The message
  // has no enclosure, so even index 0 fails there.
  ASSERT_TRUE(mail->get_text_bloc(1, &bloc));
  EXPECT_STREQ("text/plain", bloc.content_type.Text());
  EXPECT_FALSE(mail->get_text_bloc(2, &bloc));
  EXPECT_FALSE(mail->get_enclosure_bloc(0, &bloc));
}

TEST_F(ParlecMailPartsTest, MixedShowsTextAndGivenCharsetWins)
{
  auto mail = Parsed("m", kMixed);
  String text;
  uint32 charset = 0xFFFFFFFFu;
  ASSERT_TRUE(mail->get_content_bloc(0, &text, &charset, false));
  EXPECT_EQ((uint32)'iso2', charset);
  EXPECT_STREQ("\xc4\x85 first\nsecond", text.Text());
  // A charset given by the caller wins over the header's iso-8859-2, so the same byte B1 now comes
  // out as the plus-minus sign.
  charset = 'iso1';
  ASSERT_TRUE(mail->get_content_bloc(0, &text, &charset, false));
  EXPECT_STREQ("\xc2\xb1 first\nsecond", text.Text());
  charset = 0xFFFFFFFFu;
  // Part 1 exists but is an attachment, and part 2 does not exist; both give false rather than
  // text.
  EXPECT_FALSE(mail->get_content_bloc(1, &text, &charset, false));
  EXPECT_FALSE(mail->get_content_bloc(2, &text, &charset, false));

  ParlecMailBloc bloc;
  // Index 0 among the enclosures is part 1 of the whole message.
  ASSERT_TRUE(mail->get_enclosure_bloc(0, &bloc));
  EXPECT_STREQ("data.bin", bloc.file_name.Text());
  EXPECT_EQ((uint32)'ba64', bloc.encoding);

  // Fills the data of text parts with their decoded UTF-8 text. Enclosures keep a null pointer, so
  // code walking the list has to check for it.
  mail->reload_bloc();
  ParlecMailListBloc* parts = mail->get_list_bloc();
  ASSERT_EQ(2, parts->CountItems());
  ASSERT_NE(nullptr, parts->Bloc(0)->data);
  EXPECT_STREQ("\xc4\x85 first\nsecond", parts->Bloc(0)->data);
  EXPECT_EQ(nullptr, parts->Bloc(1)->data);
}

TEST_F(ParlecMailPartsTest, AddedTextPartsNameTheirCharset)
{
  entry_ref ref = Put("m", "");
  ParlecMail mail(&ref);
  mail.add_content_bloc("hello", 5, kParlecTextBloc, "text/plain", 'utf8');
  // Null data with a length of 3 must not be read: the part is added with no data. A charset code
  // that is not known is stored as deft.
  mail.add_content_bloc(nullptr, 3, kParlecTextBloc, "text/plain", 'zzzz');
  ParlecMailListBloc* parts = mail.get_list_bloc();
  ASSERT_EQ(2, parts->CountItems());
  EXPECT_EQ((uint32)'utf8', parts->Bloc(0)->charset);
  EXPECT_EQ(5, parts->Bloc(0)->end);
  EXPECT_STREQ("hello", parts->Bloc(0)->data);
  EXPECT_EQ((uint32)'deft', parts->Bloc(1)->charset);
  EXPECT_EQ(nullptr, parts->Bloc(1)->data);
  EXPECT_STREQ("text/plain; charset=utf-8", parts->Bloc(0)->ch_content_type(-1).Text());
}

TEST_F(ParlecMailPartsTest, HeaderParameters)
{
  struct Case {
    const char* line;
    const char* parameter;
    bool found;
    const char* value;
  };
  // 300 characters cannot fit the 256 byte buffer below. The parameter then counts as not found
  // instead of being cut short.
  const std::string tooLong = "Content-Type: a; name=" + std::string(300, 'n');
  // A quoted value may hold blanks and an unquoted one ends at the semicolon. Parameter names
  // match in either case, and a missing closing quote ends the value at the line end, so it does
  // not run into the next header line.
  const Case cases[] = {
      {"Content-Type: image/gif; name=\"my picture.gif\"", "name=", true, "my picture.gif"},
      {"Content-Type: text/plain; charset=iso-8859-1; format=flowed", "charset=", true,
       "iso-8859-1"},
      {"Content-Type: text/plain; CHARSET=utf-8", "charset=", true, "utf-8"},
      {"Content-Type: text/plain", "charset=", false, ""},
      {"Content-Type: a; name=\"unclosed value\r\nX-Next: y", "name=", true, "unclosed value"},
      {tooLong.c_str(), "name=", false, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that a call which claims success without writing would leave stale
    // behind. When nothing is found the content is not checked.
    char value[256] = "stale";
    EXPECT_EQ(c.found, ParlecMail::get_parameter(c.line, c.parameter, value)) << c.line;
    if (c.found) {
      EXPECT_STREQ(c.value, value) << c.line;
    }
  }
}

TEST_F(ParlecMailPartsTest, LinesBoundariesAndFields)
{
  const char folded[] = "Subject: a\r\n b\r\nTo: c\r\n";
  // Subject: a with its CR LF takes 12 bytes and the folded line, blank included, 4 more: 16 with
  // folding followed, 12 without.
  EXPECT_EQ(16, ParlecMail::linelen(folded, (int32)strlen(folded), true));
  EXPECT_EQ(12, ParlecMail::linelen(folded, (int32)strlen(folded), false));
  // An empty line is 1 byte long even though the next line starts with a blank. If it were treated
  // as folded, the end of a header would be missed and body text read as part of it.
  EXPECT_EQ(1, ParlecMail::linelen("\n x", 3, true));
  EXPECT_EQ(1, ParlecMail::linelen("\n x", 3, false));
  // Without a line end the length is whatever remains, so a caller stepping by this value stops
  // exactly at the end of the text.
  EXPECT_EQ(3, ParlecMail::linelen("abc", 3, true));
  EXPECT_EQ(0, ParlecMail::linelen("abc", 0, true));

  const char body[] = "--b start\nline\n\r--b two\n";
  EXPECT_EQ(body, ParlecMail::find_boundary(body, "--b", (int32)strlen(body)));
  // A boundary counts at the start of the region or after a line end, and a stray CR before it is
  // passed over. The first line has 10 bytes, the second 5 and the CR 1, which puts the match at
  // 16.
  EXPECT_EQ(body + 16, ParlecMail::find_boundary(body + 1, "--b", (int32)strlen(body) - 1));
  // Ten bytes from offset 1 end before the second boundary, so it must not be found although it is
  // there in memory. The next check does the same for a boundary cut off by the end of the region.
  EXPECT_EQ(nullptr, ParlecMail::find_boundary(body + 1, "--b", 10));
  EXPECT_EQ(nullptr, ParlecMail::find_boundary("x\n--", "--b", 4));

  String value;
  // The field name is compared without regard to case and only at the start of the line, which is
  // why X-To below does not pass for To.
  EXPECT_TRUE(ParlecMail::recherche_champ(String("SUBJECT: Hello there"), "Subject:", &value));
  EXPECT_STREQ("Hello there", value.Text());
  EXPECT_TRUE(ParlecMail::recherche_champ(String("Subject:nospace"), "subject:", &value));
  EXPECT_STREQ("Subject:nospace", value.Text());
  EXPECT_TRUE(ParlecMail::recherche_champ(String("To: "), "To:", &value));
  EXPECT_STREQ("", value.Text());
  EXPECT_FALSE(ParlecMail::recherche_champ(String("X-To: a"), "To:", &value));

  char name[256];
  ParlecMail::coupure("/boot/home/mail/out/Re_x", name, false);
  EXPECT_STREQ("Re_x", name);
  ParlecMail::coupure("abcdefghijklmnopqrst", name, true);
  EXPECT_STREQ("abcdefghijklmnopqrst", name);
  // With the last argument true, a name taken from a path loses its tail: 5 of the 20 letters
  // remain. The same name without a slash, just above, stays whole.
  ParlecMail::coupure("/a/abcdefghijklmnopqrst", name, true);
  EXPECT_STREQ("abcde", name);

  String list;
  std::string address(40, 'a');
  EXPECT_FALSE(ParlecMail::calibre_chaine(&list, address.c_str(), 0, 2, 1));
  EXPECT_TRUE(ParlecMail::calibre_chaine(&list, address.c_str(), 1, 2, 1));
  // Two addresses of 40 characters are not left on one line: the second follows a comma, a line
  // end and the blank that marks a folded header line.
  EXPECT_EQ(address + ",\r\n " + address, std::string(list.Text()));

  char clock[64];
  ParlecMail::time_string(clock);
  EXPECT_EQ(0, strncmp(clock, "file_", 5));
}

TEST_F(ParlecMailPartsTest, RecipientsAppendAndCount)
{
  entry_ref ref = Put("m", "");
  ParlecMail mail(&ref);
  // The second argument appends and the third puts a comma in between. The first call adds no
  // comma because the field is still empty; the call with c shows that leaving the comma out joins
  // the texts directly.
  mail.set_to("a@x", true, true);
  mail.set_to("b@x", true, true);
  EXPECT_EQ("a@x,b@x", Text("MAIL:to", &mail));
  mail.set_to("c", true, false);
  EXPECT_EQ("a@x,b@xc", Text("MAIL:to", &mail));
  mail.set_to("one@x,   ,three@x", false, false);
  // The entry made of blanks between the two commas is not counted, so three pieces give 2
  // recipients.
  EXPECT_EQ(2, mail.compte_to());
  // No field has the number 9: the call must store nothing, and the count stays 0.
  mail.set(9, "ignored", false);
  EXPECT_EQ(0, mail.compte(9));

  mail.set(7, " Ann Lee <ann@x>,  Bob Ray <bob@x>", false);
  BList list;
  // With true, blanks inside an entry are kept and only those around it are dropped; with false,
  // further down, all blanks go.
  ASSERT_TRUE(mail.get(&list, 7, true));
  ASSERT_EQ(2, list.CountItems());
  EXPECT_STREQ("Ann Lee <ann@x>", static_cast<String*>(list.ItemAt(0))->Text());
  EXPECT_STREQ("Bob Ray <bob@x>", static_cast<String*>(list.ItemAt(1))->Text());
  // The list holds bare pointers to strings that the caller owns. They are deleted one by one,
  // since MakeEmpty only forgets the pointers.
  for (int32 i = 0; i < list.CountItems(); i++)
    delete static_cast<String*>(list.ItemAt(i));
  list.MakeEmpty();
  ASSERT_TRUE(mail.get(&list, 7, false));
  EXPECT_STREQ("AnnLee<ann@x>", static_cast<String*>(list.ItemAt(0))->Text());
  for (int32 i = 0; i < list.CountItems(); i++)
    delete static_cast<String*>(list.ItemAt(i));
  EXPECT_FALSE(mail.get(&list, 3, false));

  mail.set_cc("Lee <lee@x>,,dee@x", false, false);
  String cc;
  EXPECT_TRUE(mail.get_cc(&cc, true));
  // Names and the empty entry are gone, which leaves the bare addresses, and the stored attribute
  // holds the same reduced text.
  EXPECT_STREQ("lee@x,dee@x", cc.Text());
  EXPECT_EQ("lee@x,dee@x", Text("cc", &mail));
}

TEST_F(ParlecMailPartsTest, GroupsCountTheirMembers)
{
  std::filesystem::create_directories(Real("/boot/home/people"));
  std::filesystem::create_directories(Real("/boot/home/elsewhere"));
  auto person = [](const std::string& path, const char* groups) {
    std::ofstream(Real(path)) << "";
    BNode node(path.c_str());
    // The terminating zero is written as part of the value, hence the length plus one.
    node.WriteAttr("META:group", B_STRING_TYPE, 0, groups, strlen(groups) + 1);
  };
  person("/boot/home/people/ann", "Friends");
  person("/boot/home/people/bob", "Work,Friends");
  person("/boot/home/people/cy", "Old,Friends,Work");
  person("/boot/home/people/dee", "Friendship");
  person("/boot/home/elsewhere/eve", "Friends");
  person("/boot/home/people/odd", "it's");

  entry_ref ref = Put("m", "");
  ParlecMail mail(&ref);
  mail.set_to("a@x, b@x", false, false);
  mail.set_group_to("Friends", false);
  // Two addresses plus three people: ann, bob and cy have Friends as a whole entry, wherever it
  // stands in their list. Friendship does not match, and eve lies outside the people folder.
  EXPECT_EQ(5, mail.compte_global_to());
  mail.set_group_to("Friends,Nobody", false);
  // A group nobody belongs to adds 0, so the total stays 5.
  EXPECT_EQ(5, mail.compte_global_to());
  // The group name ends up inside a query, where the apostrophe must not end the string, and the
  // star in the next case must be taken as a plain character and not as a wildcard.
  mail.set_group_cc("it's", false);
  EXPECT_EQ(1, mail.compte_global_cc());
  mail.set_group_cc("Fri*", false);
  EXPECT_EQ(0, mail.compte_global_cc());
  EXPECT_EQ(0, mail.compte_global(5));
}

TEST_F(ParlecMailPartsTest, NewsHeaderHasOnlyItsFilledLines)
{
  entry_ref ref = Put("m", "old content that goes away");
  ParlecMail mail(&ref);
  ParlecMailHeader header;
  header.subject = "Hello";
  header.from = "a@x";
  header.date = "Mon, 1 Jan 2024 10:00:00 +0000";
  header.message_id = "<1@x>";
  // Replaces the whole old content. An empty group or an empty field gives no line at all, so
  // neither Newsgroups nor References appears here.
  mail.set_header("", &header);
  EXPECT_EQ(
      "Subject: Hello\r\nFrom: a@x\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
      "Message-ID: <1@x>\r\n",
      Read(InPath("m")));
  header.references = "<0@x>";
  mail.set_header("comp.misc", &header);
  // Found at position 0, so the Newsgroups line comes first and Subject follows it directly.
  EXPECT_EQ(0u, Read(InPath("m")).find("Newsgroups: comp.misc\r\nSubject: Hello\r\n"));
}

TEST_F(ParlecMailPartsTest, SavingAsTextGivesHeaderAndTexts)
{
  auto mail = Parsed("m", kMixed);
  entry_ref folder = RefOf("/boot/home/mail");
  // The colon in the requested name becomes an underscore in the file name. The attachment is left
  // out, and all CR LF pairs are written as plain line feeds.
  ASSERT_TRUE(mail->save(folder, "saved: copy"));
  std::string saved = Read("/boot/home/mail/saved_ copy");
  EXPECT_EQ(std::string("Subject: mixed\nMime-Version: 1.0\n"
                        "Content-Type: multipart/mixed; boundary=\"b\"\n\n\n"
                        "\xc4\x85 first\nsecond"),
            saved);
  // Only the 10 characters of text/plain are compared, so a terminating zero stored with the value
  // does not matter.
  EXPECT_EQ("text/plain", RawAttr("/boot/home/mail/saved_ copy", "BEOS:TYPE").substr(0, 10));
}


// Every attribute of a message file, by name, with its type and value.
std::map<std::string, std::pair<type_code, std::string>> Attributes(const std::string& path)
{
  std::vector<BNode::Attribute> read;
  EXPECT_EQ(B_OK, BNode(path.c_str()).ReadAttrs(&read));
  // Sorted by name, so two files compare equal whatever order their attributes are listed in.
  std::map<std::string, std::pair<type_code, std::string>> attributes;
  for (BNode::Attribute& attribute : read)
    attributes[attribute.name] = {attribute.type, attribute.value};
  return attributes;
}

// A new article's header read from the text its writer holds must leave the
// file as a parse of the file leaves it: the same attributes, and the same
// parse cache, for the headers an overview or a HEAD gives.
TEST_F(ParlecMailPartsTest, ANewHeaderReadFromItsTextIsStoredAsAReparseStoresIt)
{
  const char* const kHeaders[] = {
      "Newsgroups: alt.test\r\nSubject: plain\r\nFrom: a@x\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
      "Message-ID: <1@x>\r\nReferences: <0@x>\r\n",
      // Encoded words, a folded subject, a status line the reader skips.
      "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\r\n and more\r\nFrom: =?iso-8859-1?q?J=F6rg?= <j@x>\r\n"
      "Status: RO\r\nMessage-ID: <2@x>\r\n\r\n",
      // A HEAD answer: its empty line ends the header, what follows is not read.
      "From: b@x\r\nSubject: head\r\nX-Other: 1\r\n\r\nSubject: not a header\r\n",
      // No line end at all.
      "Subject: cut"};
  int n = 0;
  for (const char* header : kHeaders) {
    SCOPED_TRACE(header);
    std::string names[2] = {"reparsed" + std::to_string(n), "written" + std::to_string(n)};
    n++;
    // Both ways write the same text and set the same fields, so only the reader differs: way 0
    // parses the file, way 1 the text in memory. Each object is destroyed at the end of its turn,
    // which puts its attributes on disk before they are compared.
    for (int way = 0; way < 2; way++) {
      ParlecMail mail(InFolder(), names[way].c_str());
      mail.set_content(header, 0, 0);
      mail.set_location(2);
      mail.set_content_loaded(0);
      mail.set_status(1);
      mail.set_number(7);
      mail.set_account("news");
      if (way == 0)
        mail.re_parse(true);
      else
        mail.parse_new_header(header, strlen(header));
    }
    auto reparsed = Attributes(InPath(names[0]));
    // Two files without attributes would also compare equal, so an empty result has to fail on its
    // own.
    EXPECT_FALSE(reparsed.empty());
    EXPECT_EQ(reparsed, Attributes(InPath(names[1])));
  }
}

// Every field of a summary record, the reference aside, as text.
std::vector<std::string> RecordFields(const ParlecDataCache& record)
{
  // Numbers become text so that one comparison covers the record and a failure prints every value.
  // A field added to the record must be added here too, or a difference in it goes unnoticed.
  return {record.fichier.Text(), record.sujet.Text(), record.adresse_from.Text(), record.adresse_to.Text(),
          record.account.Text(), record.in_reply_to.Text(), record.message_id.Text(), record.references.Text(),
          std::to_string(record.size), std::to_string(record.date), std::to_string(record.sens),
          std::to_string(record.status), std::to_string(record.enclosures), std::to_string(record.timezoneoffset),
          std::to_string(record.comptage_dest), std::to_string(record.number), std::to_string(record.priority),
          std::to_string(record.label), std::to_string(record.content_loaded)};
}

// An article listed from its overview record alone has the summary record
// that the file the loader used to write for it gives: the list shows and
// threads it the same before and after the file is made.
TEST_F(ParlecMailPartsTest, AnArticleListedFromItsOverviewHasTheRecordItsFileWouldGive)
{
  struct Overview {
    const char* subject;
    const char* from;
    const char* date;
    const char* message_id;
    const char* references;
  };
  const Overview kOverviews[] = {
      {"plain", "a@x", "Mon, 1 Jan 2024 10:00:00 +0000", "<1@x>", "<0@x>"},
      // Encoded words in the subject and sender, a zone east of UTC.
      {"=?utf-8?q?Gr=C3=BC=C3=9Fe?= und =?iso-8859-1?q?mehr?=", "=?iso-8859-1?q?J=F6rg?= <j@x>",
       "Tue, 30 Jul 2024 23:59:59 +0530", "<2@x>", "<0@x> <1@x>"},
      // Raw UTF-8 and Latin-1 text, a leading blank, an id without brackets.
      {" caf\xC3\xA9", "J\xF6rg <j@x>", "Wed, 28 Feb 2024 12:00:00 -0800", "3@x", ""},
      // No date, no id, no subject: the loader's defaults.
      {"", "c@x", "", "", ""},
      // A date that says little.
      {"odd date", "d@x", "yesterday", "<5@x>", ""}};
  int n = 0;
  for (const Overview& overview : kOverviews) {
    SCOPED_TRACE(overview.subject);
    ParlecMailHeader header;
    // Gives each article its own number, from 40 up, so a number that was not carried over would
    // show.
    header.nb = 40 + n;
    header.subject = overview.subject;
    header.from = overview.from;
    header.date = overview.date;
    header.message_id = overview.message_id;
    header.references = overview.references;
    std::string name = "article" + std::to_string(n++);
    ParlecDataCache written;
    {
      ParlecMail mail(InFolder(), name.c_str());
      String text;
      // The third argument receives the header text as written, which parse_new_header then reads
      // without going back to the file.
      mail.set_header("alt.test", &header, &text);
      // These setters give the file the state of a listed article whose body is not loaded. The
      // summary made without a file has to arrive at the same location, status and loaded flag by
      // itself.
      mail.set_location(2);
      mail.set_content_loaded(0);
      mail.set_status(1);
      mail.set_number(header.nb);
      mail.set_newsgroup("alt.test", false);
      mail.set_account("news");
      mail.parse_new_header(text.Text(), text.Length());
      mail.remplit_cache(&written);
    }
    ParlecDataCache listed;
    ParlecMail::summarise_news_header("alt.test", name.c_str(), &header, "news", &listed);
    if (overview.date[0] == 0) {
      // Both take the clock's time for a missing date.
      EXPECT_LE(written.date > listed.date ? written.date - listed.date : listed.date - written.date, 2u);
      // The clock may move on between the two calls, so up to 2 seconds are allowed above. The
      // dates are then made equal, or the comparison of whole records would fail now and then.
      listed.date = written.date;
    }
    EXPECT_EQ(RecordFields(written), RecordFields(listed));
  }
}

}  // namespace
