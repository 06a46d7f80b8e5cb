// The message object and its file: creating under a free name, names made
// valid for Linux, attributes and their types, status and priority words,
// modification times, renaming, moving, writing content and the summary
// record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <set>
#include <string>

#include "File.h"
#include "MessageTestFolder.h"
#include "Node.h"
#include "ParlecDataCache.h"
#include "ParlecHierarchieList.h"
#include "TypeConstants.h"

namespace {

// Adds nothing to the shared folder fixture. The separate name groups these tests and gives
// ParlecMailTreeTest a base to extend.
class ParlecMailTest : public MessageTestFolder {};

// Walks the node's own attribute cursor until it stops returning B_OK. A set is returned so that
// comparisons do not depend on the order in which the file system lists attributes.
std::set<std::string> AttributeNames(const std::string& path)
{
  BNode node(path.c_str());
  std::set<std::string> names;
  char name[B_ATTR_NAME_LENGTH + 1];
  while (node.GetNextAttrName(name) == B_OK)
    names.insert(name);
  return names;
}

// Checks that each lead byte is followed by the right number of continuation bytes, which is what
// fails when a name is cut in the middle of a character. An empty string is valid.
bool ValidUtf8(const std::string& text)
{
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte in lead position, such as 0xA9, matches no pattern and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length test catches a character cut off at the end of the text and also keeps the loop
    // below within bounds.
    if (n == 0 || i + n > text.size())
      return false;
    for (size_t k = 1; k < n; k++)
      if (((unsigned char)text[i + k] & 0xC0) != 0x80)
        return false;
    i += n;
  }
  return true;
}

TEST_F(ParlecMailTest, NewFileHoldsOnlyItsMimeVersionAndType)
{
  std::string name;
  {
    // The inner scope destroys the object before the file is inspected, so the checks cover
    // whatever its destructor leaves behind. The name has to be copied out first.
    ParlecMail mail(InFolder(), "hello");
    ASSERT_EQ(B_OK, mail.erreur());
    name = mail.GetRef().name;
  }
  EXPECT_EQ("hello", name);
  std::string path = InPath(name);
  // The length 4 takes in the terminating zero, which is stored as part of the attribute.
  EXPECT_EQ(std::string("1.0", 4), RawAttr(path, "MAIL:mime"));
  EXPECT_EQ((std::set<std::string>{"MAIL:mime", "BEOS:TYPE"}), AttributeNames(path));
  EXPECT_EQ("text/x-email", RawAttr(path, "BEOS:TYPE").substr(0, 12));
  EXPECT_EQ("", Read(path));
}

TEST_F(ParlecMailTest, TakenNamesGetNumberedSuffixes)
{
  // The colon and the slash each become an underscore, giving "Re_ a_b". The first message takes
  // the bare name, so numbering starts at 2 with the second.
  ParlecMail first(InFolder(), "Re: a/b");
  ParlecMail second(InFolder(), "Re: a/b");
  ParlecMail third(InFolder(), "Re: a/b");
  EXPECT_STREQ("Re_ a_b", first.GetRef().name);
  EXPECT_STREQ("Re_ a_b_2", second.GetRef().name);
  EXPECT_STREQ("Re_ a_b_3", third.GetRef().name);

  // Unnamed messages take the microsecond clock in hexadecimal.
  ParlecMail unnamed(InFolder(), nullptr);
  ASSERT_EQ(B_OK, unnamed.erreur());
  std::string clock = unnamed.GetRef().name;
  // The value differs on each run, so only its minimum length and its alphabet can be checked.
  EXPECT_GE(clock.size(), 16u);
  EXPECT_EQ(std::string::npos, clock.find_first_not_of("0123456789abcdef _"));
}

TEST_F(ParlecMailTest, CandidateNamesFitLinuxWithTheirSuffix)
{
  struct Case {
    std::string base;
    int32 attempt;
    std::string expected;
  };
  // Attempt 1 leaves the cleaned name bare and attempt n adds "_n". Names that are empty or made
  // only of dots turn into "_", so ".." at attempt 3 gives "__3".
  const Case cases[] = {
      {"plain", 1, "plain"},
      {"plain", 2, "plain_2"},
      {"a:b/c", 1, "a_b_c"},
      {"", 1, "_"},
      {".", 1, "_"},
      {"..", 3, "__3"},
      {"tab\there\x7f", 1, "tab_here_"},
      // The number goes before an extension, so the file keeps its kind.
      {"Parlec_tmp.html", 1, "Parlec_tmp.html"},
      {"Parlec_tmp.html", 2, "Parlec_tmp_2.html"},
      {"x.tar.gz", 3, "x.tar_3.gz"},
      // Dots that end no extension: a version, a dot in a subject, a
      // hidden file, a trailing dot.
      {"v1.2", 2, "v1.2_2"},
      {"Re: a.b c", 2, "Re_ a.b c_2"},
      {".profile", 2, ".profile_2"},
      {"name.", 2, "name._2"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.expected.c_str(), ParlecMail::candidate_name(c.base.c_str(), c.attempt).Text())
        << c.base;

  // A long subject of two-byte characters: cut on a character boundary,
  // and the suffix always survives the cut.
  std::string accents;
  // 200 characters of two bytes make 400 bytes, well over the 255 a Linux file name may have.
  for (int i = 0; i < 200; i++)
    accents += "\xc3\xa9";
  // The suffixes "", "_2", "_12" and "_999" leave 255, 253, 252 and 251 bytes for the subject. The
  // odd sizes would split a two-byte character if the cut were made by bytes alone.
  for (int32 attempt : {1, 2, 12, 999}) {
    std::string name = ParlecMail::candidate_name(accents.c_str(), attempt).Text();
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(ValidUtf8(name));
    if (attempt > 1) {
      EXPECT_EQ("_" + std::to_string(attempt), name.substr(name.rfind('_')));
    }
    // A long name with an extension keeps number and extension.
    name = ParlecMail::candidate_name((accents + ".html").c_str(), attempt).Text();
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(ValidUtf8(name));
    // Without a number, the tail must still show a whole character just before the extension, so
    // the cut falls in the base name and not in ".html".
    std::string end = attempt > 1 ? "_" + std::to_string(attempt) + ".html" : "\xc3\xa9.html";
    EXPECT_EQ(end, name.substr(name.size() - end.size()));
  }

  // Two messages with that subject really get two files.
  ParlecMail one(InFolder(), accents.c_str());
  ParlecMail two(InFolder(), accents.c_str());
  ASSERT_EQ(B_OK, one.erreur());
  ASSERT_EQ(B_OK, two.erreur());
  EXPECT_STRNE(one.GetRef().name, two.GetRef().name);
}

TEST_F(ParlecMailTest, CreatingInAMissingFolderStopsWithTheError)
{
  // The BDirectory is opened while the folder exists and the folder is removed afterwards, so the
  // failure appears only when the message file is created.
  MakeFolder("gone");
  BDirectory folder("/boot/gone");
  std::filesystem::remove(Real("/boot/gone"));
  ParlecMail mail(folder, "x");
  EXPECT_NE(B_OK, mail.erreur());
  // B_FILE_EXISTS would mean a taken name, the case in which another number is worth trying. A
  // missing folder must not look like that.
  EXPECT_NE(B_FILE_EXISTS, mail.erreur());
}

TEST_F(ParlecMailTest, OnlyAChangedObjectTouchesFileAndFolder)
{
  entry_ref ref = Put("m", "Subject: x\r\n\r\nbody\r\n");
  // Both times are set back to a moment in 1970, so any later write stands out. This has to follow
  // Put, because creating the file also changes the folder's time.
  struct utimbuf old = {1000000, 1000000};
  utime(Real(InPath("m")).c_str(), &old);
  utime(Real(kIn).c_str(), &old);
  auto mtime = [](const std::string& path) {
    struct stat st;
    stat(Real(path).c_str(), &st);
    return st.st_mtime;
  };
  {
    // Only getters are called here, and the scope ends before the times are read, so a write made
    // by the destructor would be noticed too.
    ParlecMail reader(&ref);
    String subject;
    reader.get_subject(&subject);
    int32 status;
    reader.get_status(&status);
    uint32 encoding;
    reader.get_encoding(&encoding);
  }
  EXPECT_EQ(1000000, mtime(InPath("m")));
  EXPECT_EQ(1000000, mtime(kIn));
  {
    // One setter is enough to mark the object as changed. The times are compared after its
    // destruction, when both file and folder must have moved on from 1970.
    ParlecMail writer(&ref);
    writer.set_account("home");
  }
  EXPECT_GT(mtime(InPath("m")), 1000000);
  EXPECT_GT(mtime(kIn), 1000000);
  EXPECT_NE("<missing>", RawAttr(InPath("m"), "Parlec_St"));
}

TEST_F(ParlecMailTest, StatusWordsAndTheirNumbers)
{
  // Several numbers share one stored word, so a status need not come back as it was set: 6 is
  // written as "Sent" and read as 4.
  entry_ref ref = Put("m", "");
  {
    ParlecMail mail(&ref);
    mail.set_status(6);
  }
  EXPECT_EQ(std::string("Sent", 5), RawAttr(InPath("m"), "MAIL:status"));
  {
    ParlecMail mail(&ref);
    int32 status = 0;
    EXPECT_TRUE(mail.get_status(&status));
    EXPECT_EQ(4, status);
    EXPECT_EQ(0, mail.get_direction());
    mail.set_status(8);
  }
  EXPECT_EQ(std::string("Read", 5), RawAttr(InPath("m"), "MAIL:status"));

  struct Case {
    const char* word;
    bool known;
    int32 number;
  };
  // Matching is case-sensitive, so "read" is unknown. A word need not start the text, but only a
  // limited stretch is searched: "Sent" counts at offset 10 and not at offset 14.
  const Case cases[] = {
      {"Error", true, 5},           {"No Finished", true, 10},    {"Not Finished", false, 0},
      {"Redirected", true, 13},     {"Draft", true, 7},           {"read", false, 0},
      {"0123456789Sent!", true, 4}, {"0123456789abcdSent", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    BNode node(InPath("m").c_str());
    // The word is written through a separate node before the message object is built, so the
    // object meets it as existing file content. The extra byte stores the terminator.
    node.WriteAttr("MAIL:status", B_STRING_TYPE, 0, c.word, strlen(c.word) + 1);
    ParlecMail mail(&ref);
    int32 status = 0;
    EXPECT_EQ(c.known, mail.get_status(&status)) << c.word;
    if (c.known) {
      EXPECT_EQ(c.number, status) << c.word;
    }
  }

  // With true, bemail_status returns a pattern accepting either case of each letter instead of the
  // plain word. Status 10 is "No Finished" in the file but "Not Finished" from ch_status, so the
  // two tables must not be interchanged.
  EXPECT_STREQ("Read", bemail_status(0, false));
  EXPECT_STREQ("[nN][Oo] [fF][iI][nN][iI][sS][hH][eE][dD]", bemail_status(10, true));
  EXPECT_STREQ("Not Finished", ch_status(10));
  EXPECT_STREQ("", ch_status(9));
  EXPECT_STREQ("Retrieve", ch_server_status(2));
}

TEST_F(ParlecMailTest, PriorityWordsAndPatterns)
{
  entry_ref ref = Put("m", "");
  struct Case {
    const char* word;
    int8 priority;
  };
  // The stored digit is one higher than the priority number: "5 (Lowest)" reads as 4. Unlike an
  // unknown status, an unknown word still succeeds and gives the normal priority, 2.
  const Case cases[] = {{"2 (High)", 1},  {"5 (Lowest)", 4}, {"1 (Highest)", 0},
                        {"4 (Low)", 3},   {"3 (Normal)", 2}, {"urgent", 2}};
  for (const Case& c : cases) {
    BNode node(InPath("m").c_str());
    node.WriteAttr("MAIL:priority", B_STRING_TYPE, 0, c.word, strlen(c.word) + 1);
    ParlecMail mail(&ref);
    // Starting at -1, outside the range of results, shows that the getter really assigned a value.
    int8 priority = -1;
    EXPECT_TRUE(mail.get_priority(&priority));
    EXPECT_EQ(c.priority, priority) << c.word;
  }
  // A missing attribute is treated like an unknown word: the call returns true with priority 2.
  // The number 7, which has no word of its own, likewise shares the pattern of 2.
  BNode(InPath("m").c_str()).RemoveAttr("MAIL:priority");
  ParlecMail mail(&ref);
  int8 priority = -1;
  EXPECT_TRUE(mail.get_priority(&priority));
  EXPECT_EQ(2, priority);
  EXPECT_STREQ(bemail_priority(2, true), bemail_priority(7, true));
  EXPECT_STREQ("4 ([lL][oO][wW])", bemail_priority(3, true));
  mail.set_priority(0);
  EXPECT_EQ(std::string("1 (Highest)", 12), RawAttr(InPath("m"), "MAIL:priority"));
}

TEST_F(ParlecMailTest, AttributesKeepTheirTypesAndAppend)
{
  entry_ref ref = Put("m", "");
  ParlecMail mail(&ref);
  // Appending to an attribute that does not exist yet simply creates it. Later, "A" replaces the
  // old value and the appended "B" gives "AB", with no stored terminator left between them.
  mail.set_subject("B", true);
  EXPECT_EQ("B", Text("MAIL:subject", &mail));
  mail.set_subject("A");
  mail.set_subject("B", true);
  EXPECT_EQ("AB", Text("MAIL:subject", &mail));
  mail.set_subject("short");
  EXPECT_EQ(std::string("short", 6), RawAttr(InPath("m"), "MAIL:subject"));

  mail.set_when(1234567u);
  uint32 when = 0;
  EXPECT_TRUE(mail.get_when(&when));
  EXPECT_EQ(1234567u, when);
  // A value written as int8 can be read back as int8, sign included, but a request for int32 is
  // refused rather than widened.
  mail.set("n8", (int8)-3);
  int8 small = 0;
  EXPECT_TRUE(mail.get("n8", &small));
  EXPECT_EQ(-3, small);
  int32 wide = 0;
  EXPECT_FALSE(mail.get("n8", &wide));
  BNode node(InPath("m").c_str());
  attr_info info;
  ASSERT_EQ(B_OK, node.GetAttrInfo("MAIL:when", &info));
  // The time is passed as a plain uint32 but stored with the time type, which other programs see
  // when they inspect the attribute.
  EXPECT_EQ((uint32)B_TIME_TYPE, info.type);

  char buffer[8];
  mail.set_name("abcdefghij");
  // The limit counts characters without the terminator, so a limit of 4 fills five bytes of the
  // buffer and returns 4.
  EXPECT_EQ(4, mail.lecture_chaine("MAIL:name", buffer, 4));
  EXPECT_STREQ("abcd", buffer);
  EXPECT_EQ(B_OK, mail.supprime_attributs("MAIL:name"));
  EXPECT_NE(B_OK, mail.supprime_attributs("MAIL:name"));
  String name("kept");
  // A failed read also empties the caller's string, so "kept" does not survive.
  EXPECT_FALSE(mail.get_name(&name));
  EXPECT_EQ("", std::string(name.Text()));
}

TEST_F(ParlecMailTest, RenamingTakesTheNextFreeName)
{
  Put("Re_x", "taken");
  Put("Re_x_2", "taken too");
  entry_ref ref = Put("old", "content");
  ParlecMail mail(&ref);
  mail.set_subject("kept");
  // "Re:x" is cleaned to "Re_x". That name and "Re_x_2" are taken, so the file ends up as "Re_x_3"
  // and the existing files stay untouched.
  EXPECT_TRUE(mail.rename("Re:x"));
  EXPECT_STREQ("Re_x_3", mail.GetRef().name);
  EXPECT_EQ("content", Read(InPath("Re_x_3")));
  EXPECT_EQ("taken", Read(InPath("Re_x")));
  EXPECT_EQ("kept", Text("MAIL:subject", &mail));
  // The object follows its file: an attribute set after the rename lands on the new name.
  mail.set_subject("after");
  EXPECT_EQ(std::string("after", 6), RawAttr(InPath("Re_x_3"), "MAIL:subject"));
}

TEST_F(ParlecMailTest, ContentIsReplacedWhole)
{
  entry_ref ref = Put("m", "a much longer old content\r\n");
  ParlecMail mail(&ref);
  // The two forms of set_content report in opposite ways: this one returns false on success, while
  // the String form returns true. With a length of 0, the whole text is written.
  EXPECT_FALSE(mail.set_content("new", 0, 0));
  EXPECT_EQ("new", Read(InPath("m")));
  // Two bytes are written at position 1, keeping the "n", and the file ends right after them.
  EXPECT_FALSE(mail.set_content("XY", 2, 1));
  EXPECT_EQ("nXY", Read(InPath("m")));
  // The string is given ten bytes with a zero in the middle, and only the part before the zero
  // reaches the file.
  String text("zero\0after", 10);
  EXPECT_TRUE(mail.set_content(&text, false));
  EXPECT_EQ("zero", Read(InPath("m")));
  String more("+tail");
  EXPECT_TRUE(mail.set_content(&more, true));
  EXPECT_EQ("zero+tail", Read(InPath("m")));
}

// A write the file system cuts short (here by the file-size limit) is
// reported, not only a full device.
TEST_F(ParlecMailTest, ShortWritesAreReported)
{
  entry_ref ref = Put("m", "");
  // The file-size limit applies to a whole process and the hard limit is lowered too, so it is set
  // in a child to leave the other tests unaffected.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default, exceeding the limit kills the process with SIGXFSZ. Ignoring the signal makes
    // the write fail with an error that set_content can report.
    signal(SIGXFSZ, SIG_IGN);
    ParlecMail mail(&ref);
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Only 16 of the 100 bytes fit. Here true means failure, while the String form below must
    // return false for the same condition.
    bool failed = mail.set_content(std::string(100, 'x').c_str(), 0, 0);
    String text(std::string(100, 'y').c_str());
    bool written = mail.set_content(&text, false);
    // _exit leaves without running destructors or the test framework's own shutdown in the child.
    // The exit code carries the result to the parent.
    _exit(failed && !written ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(ParlecMailTest, RemovingTheBodyNeedsAKnownHeader)
{
  const std::string message = "Subject: s\r\n\r\nthe body\r\n";
  entry_ref ref = Put("m", message);
  {
    ParlecMail mail(&ref);
    // No header length has been set on this object, so the call must leave the file complete
    // instead of guessing where the body starts.
    mail.remove_body(false);
  }
  EXPECT_EQ(message, Read(InPath("m")));
  {
    ParlecMail mail(&ref);
    // The header is "Subject: s" with its line end, 12 bytes, plus the empty line of 2, so the
    // body starts at 14. Removing it also resets the content-loaded flag to 0.
    mail.set_header(14);
    mail.remove_body(true);
    int8 loaded = 1;
    EXPECT_TRUE(mail.get_content_loaded(&loaded));
    EXPECT_EQ(0, loaded);
  }
  EXPECT_EQ("Subject: s\r\n\r\n", Read(InPath("m")));
}

// A summary record is filled from one read of every attribute: each kind
// of field (a long text, an address list, a date, a number, a flag, the
// parse cache's counts) comes out as written, and once the record is made
// the object reads its file again, so a later write is seen.
TEST_F(ParlecMailTest, SummaryRecordHoldsEveryFieldAndLaterWritesAreSeen)
{
  const std::string subject(3000, 's');
  entry_ref ref = Put("m", "Subject: " + subject + "\r\nFrom: Ann <ann@x>\r\nTo: a@x, b@x\r\n" +
                               "Message-ID: <id@x>\r\nIn-Reply-To: <parent@x>\r\n\r\nbody\r\n");
  ParlecMail mail(&ref);
  // Parsing supplies the fields found in the message text. The setters after it add values that
  // this text does not contain, such as the account and the number.
  mail.re_parse(true);
  mail.set_status(2);
  mail.set_when(123456);
  mail.set_priority(4);
  mail.set_number(77);
  mail.set_account("acct");
  mail.set_content_loaded(0);
  ParlecDataCache record;
  EXPECT_TRUE(mail.remplit_cache(&record));
  EXPECT_EQ(subject, std::string(record.sujet.Text()));
  EXPECT_NE(std::string::npos, std::string(record.adresse_from.Text()).find("ann@x"));
  // The identifiers are recorded without the angle brackets they have in the header.
  EXPECT_EQ("id@x", std::string(record.message_id.Text()));
  EXPECT_EQ("parent@x", std::string(record.in_reply_to.Text()));
  EXPECT_EQ("acct", std::string(record.account.Text()));
  EXPECT_EQ(2, record.status);
  EXPECT_EQ(123456u, record.date);
  EXPECT_EQ(4, record.priority);
  EXPECT_EQ(77, record.number);
  EXPECT_EQ(2, record.comptage_dest);
  EXPECT_EQ(0, record.content_loaded);

  mail.set_subject("after");
  mail.set_when(99);
  String text;
  EXPECT_TRUE(mail.get_subject(&text));
  EXPECT_EQ("after", std::string(text.Text()));
  // A fresh record is used so that nothing left from the first filling can pass for a newly read
  // value.
  ParlecDataCache again;
  mail.remplit_cache(&again);
  EXPECT_EQ("after", std::string(again.sujet.Text()));
  EXPECT_EQ(99u, again.date);
}

// Adds a folder tree and publishes it through the global liste_hierarchique, by which message
// objects reach the summary records of their folder.
class ParlecMailTreeTest : public ParlecMailTest {
protected:
  void SetUp() override
  {
    ParlecMailTest::SetUp();
    std::filesystem::create_directories(Real("/boot/home/mail/Work"));
    fTree.ajouter("in", 0);
    fTree.ajouter("Work", 0);
    liste_hierarchique = &fTree;
    // No viewer or composer is open to follow a filed message.
    parlec_message_moved = [](const entry_ref&, const entry_ref&, int8) {};
  }
  void TearDown() override
  {
    // The hook and the global pointer are cleared before the base teardown. fTree is a member of
    // the fixture, so a pointer left set would dangle once the test object is destroyed.
    parlec_message_moved.reset();
    liste_hierarchique = nullptr;
    ParlecMailTest::TearDown();
  }
  ParlecHierarchieList fTree;
};

TEST_F(ParlecMailTreeTest, SummaryRecordsFollowStatusAndMoves)
{
  entry_ref ref = Put("m", "Subject: hi\r\nTo: a@x, b@x\r\n\r\nbody\r\n");
  ParlecDataCache* record = new ParlecDataCache;
  {
    ParlecMail mail(&ref);
    mail.re_parse(true);
    mail.set_status(1);
    mail.remplit_cache(record);
  }
  EXPECT_EQ(1, record->sens);
  EXPECT_EQ(1, record->status);
  EXPECT_EQ("hi", std::string(record->sujet.Text()));
  EXPECT_EQ(2, record->comptage_dest);
  FolderData* in = fTree.mail_folder(&ref);
  ASSERT_NE(nullptr, in);
  EXPECT_TRUE(in->ajouter(record));

  {
    // This second object is never given the record. The change gets there through the global tree,
    // which finds the folder and record from the file's reference.
    ParlecMail mail(&ref);
    mail.set_status(4);
    mail.set_priority(4);
  }
  EXPECT_EQ(4, record->status);
  // The direction follows the status: it was 1 with status 1 and becomes 0 with status 4.
  EXPECT_EQ(0, record->sens);
  EXPECT_EQ(4, record->priority);

  BEntry entry(&ref);
  BDirectory work("/boot/home/mail/Work");
  entry_ref moved;
  ASSERT_TRUE(deplace_mail_unique(&entry, &work, &moved, true));
  FolderData* destination = fTree.mail_folder(&moved);
  ASSERT_NE(nullptr, destination);
  EXPECT_EQ(0, in->total);
  EXPECT_EQ(1, destination->total);
  EXPECT_TRUE(destination->modifie);
  // Comparing pointers shows that the same record moved to the other folder and can be found under
  // the new reference, rather than being replaced by a copy.
  EXPECT_EQ(record, destination->recherche_cache(&moved));
  EXPECT_EQ(nullptr, fTree.mail_folder(nullptr));
}

TEST_F(ParlecMailTreeTest, DuplicateCopiesTextFieldsAndAddsARecord)
{
  auto source = Parsed("src", "Subject: copy me\r\nMessage-ID: <id@x>\r\n\r\nbody text\r\n");
  source->set_status(2);
  source->set_account("home");
  ParlecMail copy(InFolder(), "copy");
  ASSERT_TRUE(copy.duplicate(source.get(), true));
  EXPECT_EQ(Read(InPath("src")), Read(InPath("copy")));
  EXPECT_EQ("copy me", Text("MAIL:subject", &copy));
  String account;
  EXPECT_TRUE(copy.get_account(&account));
  EXPECT_EQ("home", std::string(account.Text()));
  entry_ref ref = copy.GetRef();
  FolderData* in = fTree.mail_folder(&ref);
  ASSERT_NE(nullptr, in);
  // The source was never added to the folder's list, so the single record must be the one
  // duplicate made for the copy.
  ASSERT_EQ(1, in->CountItems());
  EXPECT_EQ("id@x", std::string(in->Record(0)->message_id.Text()));
}

TEST_F(ParlecMailTreeTest, SummaryListKeepsOneRecordPerFile)
{
  entry_ref ref = Put("m", "");
  FolderData* in = fTree.mail_folder(&ref);
  ASSERT_NE(nullptr, in);
  ParlecDataCache* first = new ParlecDataCache;
  first->ref = new entry_ref(ref);
  ASSERT_TRUE(in->ajouter(first));
  // This record names the same file but carries a different fichier text. It is refused all the
  // same, and the folder keeps the first record unchanged.
  ParlecDataCache second;
  second.ref = new entry_ref(ref);
  second.fichier = "other";
  EXPECT_FALSE(in->ajouter(&second));
  EXPECT_EQ(1, in->total);
  // The test sets only the reference of this record, so the file name "m" was derived from it. The
  // status 2 and number -1 are the values of a record nobody has filled.
  EXPECT_STREQ("m", first->fichier.Text());
  EXPECT_EQ(2, first->status);
  EXPECT_EQ(-1, first->number);

  // A file with no record, and one outside the mail folder.
  entry_ref unknown = Put("n", "");
  // The file lies in a known folder but has no record there, so the update reports false instead
  // of creating one.
  EXPECT_FALSE(fTree.update_cache_label(&unknown, 3));
  std::ofstream(Real("/boot/outside")) << "";
  entry_ref outside = RefOf("/boot/outside");
  EXPECT_EQ(nullptr, fTree.mail_folder(&outside));
  EXPECT_FALSE(fTree.update_cache_size(&outside, 10));
  EXPECT_TRUE(fTree.update_cache_size(&ref, 10));
  EXPECT_EQ(10, first->size);
  // Removing a record only takes it out of the list and does not free it, so the test deletes it
  // afterwards. A second removal finds nothing and returns false.
  EXPECT_TRUE(in->supprimer(first));
  EXPECT_FALSE(in->supprimer(first));
  EXPECT_EQ(0, in->total);
  delete first;
}

}  // namespace
