// The filter engine over message files in scratch folders with a fixed
// clock: the condition tests, one row per edge case; the actions in their
// order; selection of rules, the stop flag, moves seen by later rules, the
// report of a request, after-sending, Stop, and rules edited from another
// thread during a request.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FiltersTest.h"
#include "ParlecMailLooper.h"
#include "Path.h"

namespace {

// Many rows below hang on this exact text: the upper case INVOICE is matched by the lower case
// "invoice" of the rules, the sender is the Ann of the address book tests, and the Message-ID is
// the key the server status test looks up. There is no Date line.
const char* const kInvoice =
    "From: Ann Buyer <ann@shop.example>\r\n"
    "To: me@home.example\r\n"
    "Cc: boss@work.example\r\n"
    "Reply-To: sales@shop.example\r\n"
    "Subject: Your INVOICE 12\r\n"
    "X-Mailer: Mailer 1.0\r\n"
    "Message-ID: <m1@shop.example>\r\n"
    "\r\n"
    "Please pay the invoice.\r\n";

// Each pair is a file name and a content type. The name is pasted unescaped into both the name and
// the filename parameter, so an empty string gives a part whose two names are empty. extra_header
// lands between complete header lines and must therefore end with its own CRLF.
std::string WithAttachments(const std::vector<std::pair<std::string, std::string>>& parts,
                            const std::string& extra_header = "")
{
  std::string text =
      "From: Bob <bob@friends.example>\r\nTo: me@home.example\r\nSubject: files\r\n" + extra_header +
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
      "--XX\r\nContent-Type: text/plain\r\n\r\nsee attached\r\n";
  for (const auto& part : parts)
    text += "--XX\r\nContent-Type: " + part.second + "; name=\"" + part.first +
            "\"\r\nContent-Disposition: attachment; filename=\"" + part.first +
            "\"\r\nContent-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n";
  return text + "--XX--\r\n";
}

// Most tests call execute_test or execute_action directly on the test's own thread; Request is the
// way through the looper's message queue. Either way the messages are real files, and what a test
// checks is read back from them afterwards.
class EngineTest : public FiltersTest {
protected:
  void SetUp() override
  {
    FiltersTest::SetUp();
    // Made once the base fixture is set up and quit before that is torn down, so the looper's
    // thread does not outlive the folders and lists it works on.
    fEngine = new ParlecFiltersLooper;
  }
  void TearDown() override
  {
    fEngine->safe_quit();
    FiltersTest::TearDown();
  }

  // Asks the engine about one condition without any rule, list or request around it. The ref comes
  // by value, so the address given to the engine is that of a private copy and a row's own ref
  // stays as it was.
  bool Holds(int8 field, int8 test, const char* value, entry_ref ref)
  {
    ::Filter condition(field, test, 0, value);
    return fEngine->execute_test(&condition, &ref);
  }

  // Sets the time on the stored message, since kInvoice has no Date header to take one from.
  // Callers pass offsets from kNow, which keeps the date and age rows independent of the real
  // clock.
  entry_ref Dated(const std::string& name, time_t when, const std::string& bytes = kInvoice)
  {
    entry_ref ref = Message("in", name, bytes);
    ParlecMail(&ref).set_when((uint32)when);
    return ref;
  }

  // Runs one 'mare' through the looper and waits for it.
  void Request(BMessage* request)
  {
    // With a null reply handler the send returns as soon as the request is queued, so without the
    // Wait that follows a test would look at files the looper has not touched yet.
    BMessenger(fEngine).SendMessage(request, (BHandler*)nullptr);
    Wait();
  }
  // The looper takes its messages in order, and this send blocks until the ping is answered, so
  // whatever was queued before it has been handled by then. Only the arrival of the reply counts;
  // its content is ignored.
  void Wait()
  {
    BMessage ping('ping');
    BMessage reply;
    BMessenger(fEngine).SendMessage(&ping, &reply);
  }

  // Turns a report into lines that can be compared whole. "refs" and "etat" are parallel lists, so
  // index i pairs a message with its state: a file at .../home/mail/in/invoice with state -1
  // becomes "in/invoice -1".
  static std::vector<std::string> Report(const BMessage& report)
  {
    std::vector<std::string> lines;
    entry_ref ref;
    int32 etat;
    for (int32 i = 0; report.FindRef("refs", i, &ref) == B_OK; i++) {
      report.FindInt32("etat", i, &etat);
      BPath path(&ref);
      std::string where = path.Path() != nullptr ? path.Path() : "";
      where = where.substr(where.find("/mail/") + 6);
      lines.push_back(where + " " + std::to_string(etat));
    }
    return lines;
  }

  ParlecFiltersLooper* fEngine = nullptr;
};

// Every row puts one condition to one message and none changes a message, so rows can be added or
// moved freely. Missing data is not handled alike everywhere: without a Bcc "does not contain"
// holds, but without an enclosure the negated type test fails.
TEST_F(EngineTest, ConditionTestsOverMessages)
{
  // The invoice gets an account, a label and a priority while "plain" gets none, so the rows can
  // set a stored value against its default, such as priority 1 here and 2 there. The inner block
  // ends the ParlecMail object before the rows read the file.
  entry_ref invoice = Message("in", "invoice", kInvoice);
  {
    ParlecMail mail(&invoice);
    mail.set_account("Home");
    mail.set_label(3);
    mail.set_priority(1);
  }
  // Stored with status 7, which the draft row expects to match entry 4. The condition's value is
  // thus a position in the list of statuses and not the stored number.
  entry_ref plain = Message("in", "plain", "From: x@y.example\r\nSubject: ab-ab\r\n\r\nhi\r\n", 7);
  entry_ref upper = Message("in", "upper", "From: x@y.example\r\nSubject: xx-AB\r\n\r\nhi\r\n");
  entry_ref short_one = Message("in", "short", "From: x@y.example\r\nSubject: ab-x\r\n\r\nhi\r\n");
  entry_ref re = Message("in", "re", "From: x@y.example\r\nSubject: Re: hello\r\n\r\nhi\r\n");
  entry_ref bar = Message("in", "bar", "From: x@y.example\r\nSubject: a|b\r\n\r\nhi\r\n");
  entry_ref three = Message("in", "three", WithAttachments({{"a.txt", "text/plain"},
                                                            {"b.gif", "image/gif"},
                                                            {"c.pdf", "application/pdf"}}));
  // Sizes on each side of 10 KB.
  std::string head = "From: x@y.example\r\nSubject: big\r\n\r\n";
  // The padding brings the whole file to 10239 bytes, one short of 10 * 1024, and the next one to
  // exactly 10240. Sizes count in whole kilobytes, so this one is 9: less than 10, greater than 8,
  // but not greater than 9, although it holds nearly 10 KB.
  entry_ref below = Message("in", "below", head + std::string(10239 - head.size(), 'b'));
  entry_ref at = Message("in", "at", head + std::string(10240 - head.size(), 'b'));
  // Dates: earlier today, eight days ago, an hour ahead, none.
  entry_ref today = Dated("today", kNow - 3600);
  // Eight days back is 7 June 2026, a Sunday, which is why "06/07/2026" and "Sun 06-07-2026" both
  // name it: the month comes first. As 8 whole days it also passes "greater than 7" and "is 8".
  entry_ref week = Dated("week", kNow - 8 * 86400);
  // The age of this message is negative, -3600 seconds. It has to count as 0 days; taken as an
  // unsigned difference it would be enormous and an "older than 7" rule would catch mail that has
  // just come.
  entry_ref ahead = Dated("ahead", kNow + 3600);
  // Three days back lies in the same month as 06/01/2026 but on another day, so "is not" holds
  // only if the day is compared as well as the month.
  entry_ref sameMonth = Dated("month", kNow - 3 * 86400);

  // Some rows come in pairs to fix one point. "a|b" matches the subject "a|b" but not "ab-ab",
  // because a bare bar is a plain character in basic syntax. An expression that does not compile,
  // or a date that cannot be read, fails both the test and its negation, so a broken condition
  // never sets off a rule.
  struct Row {
    const char* what;
    int8 field, test;
    const char* value;
    entry_ref ref;
    bool holds;
  } rows[] = {
      {"contains ignores case", kFilterSubject, kTestContains, "invoice", invoice, true},
      {"starts with ignores case", kFilterSubject, kTestStartsWith, "your", invoice, true},
      {"is compares bytes", kFilterSubject, kTestIs, "your invoice 12", invoice, false},
      {"is the same text", kFilterSubject, kTestIs, "Your INVOICE 12", invoice, true},
      {"does not contain", kFilterSubject, kTestNotContains, "receipt", invoice, true},
      {"does not start with", kFilterSubject, kTestNotStartsWith, "your", invoice, false},
      {"ends with", kFilterSubject, kTestEndsWith, "ab", plain, true},
      {"ends with, case", kFilterSubject, kTestEndsWith, "ab", upper, true},
      {"ends with, other end", kFilterSubject, kTestEndsWith, "ab", short_one, false},
      {"ends with, longer value", kFilterSubject, kTestEndsWith, "zzzzzzab-ab", plain, false},
      {"does not end with", kFilterSubject, kTestNotEndsWith, "ab", short_one, true},
      {"regexp", kFilterSubject, kTestMatches, "^Re:", re, true},
      {"regexp negated", kFilterSubject, kTestNotMatches, "^Re:", re, false},
      {"basic syntax bar", kFilterSubject, kTestMatches, "a|b", bar, true},
      {"basic syntax bar, no match", kFilterSubject, kTestMatches, "a|b", plain, false},
      {"a bad expression never matches", kFilterSubject, kTestMatches, "a\\{1", re, false},
      {"nor fails to match", kFilterSubject, kTestNotMatches, "a\\{1", re, false},
      {"from text as stored", kFilterFrom, kTestStartsWith, "Ann Buyer", invoice, true},
      {"to", kFilterTo, kTestIs, "me@home.example", invoice, true},
      {"cc", kFilterCc, kTestContains, "boss@", invoice, true},
      {"reply-to", kFilterReplyTo, kTestEndsWith, "shop.example", invoice, true},
      {"body raw", kFilterBody, kTestContains, "pay the", invoice, true},
      {"account", kFilterAccount, kTestIs, "Home", invoice, true},
      {"account missing, is not", kFilterAccount, kTestIsNot, "Home", plain, true},
      {"any header line", kFilterAnyHeader, kTestStartsWith, "X-Mailer:", invoice, true},
      {"any header line, none", kFilterAnyHeader, kTestStartsWith, "X-Spam:", invoice, false},
      {"bcc missing, does not contain", kFilterBcc, kTestNotContains, "a", invoice, true},
      {"bcc missing, appears", kFilterBcc, kTestAppears, "", invoice, false},
      {"priority appears always", kFilterPriority, kTestAppears, "", plain, true},
      {"priority never missing", kFilterPriority, kTestNotAppears, "", plain, false},
      {"priority is", kFilterPriority, kTestIs, "1", invoice, true},
      {"priority default", kFilterPriority, kTestIs, "2", plain, true},
      {"label is", kFilterLabel, kTestIs, "3", invoice, true},
      {"status draft (entry 4)", kFilterStatus, kTestIs, "4", plain, true},
      {"status new (entry 0)", kFilterStatus, kTestIs, "0", invoice, true},
      {"status outside the list", kFilterStatus, kTestIs, "9", invoice, false},
      {"size less than 10", kFilterSize, kTestLess, "10", below, true},
      {"size at 10 KB", kFilterSize, kTestLess, "10", at, false},
      {"size is 10", kFilterSize, kTestIs, "10", at, true},
      {"size greater", kFilterSize, kTestGreater, "8", below, true},
      {"9 KB and more is not greater than 9", kFilterSize, kTestGreater, "9", below, false},
      {"enclosure count", kFilterEnclosuresCount, kTestIs, "3", three, true},
      {"enclosure count greater", kFilterEnclosuresCount, kTestGreater, "2", three, true},
      {"enclosure type one of three", kFilterEnclosuresType, kTestContains, "image", three, true},
      {"enclosure type none", kFilterEnclosuresType, kTestContains, "video", three, false},
      {"no enclosure, negated test", kFilterEnclosuresType, kTestNotContains, "image", invoice, false},
      {"date is today", kFilterDate, kTestIs, "today", today, true},
      {"date before today", kFilterDate, kTestBefore, "today", today, true},
      {"date is TODAY", kFilterDate, kTestIs, "TODAY", today, true},
      {"date is yesterday", kFilterDate, kTestIs, "yesterday", today, false},
      {"date is a day", kFilterDate, kTestIs, "06/07/2026", week, true},
      {"date with weekday and dashes", kFilterDate, kTestIs, "Sun 06-07-2026", week, true},
      {"date is not, same month", kFilterDate, kTestIsNot, "06/01/2026", sameMonth, true},
      {"date after", kFilterDate, kTestAfter, "06/01/2026", week, true},
      {"unreadable date: is", kFilterDate, kTestIs, "soon", today, false},
      {"unreadable date: is not", kFilterDate, kTestIsNot, "soon", today, false},
      {"unreadable date: before", kFilterDate, kTestBefore, "soon", today, false},
      {"unreadable date: after", kFilterDate, kTestAfter, "soon", today, false},
      {"date appears", kFilterDate, kTestAppears, "", today, true},
      {"age greater than 7", kFilterAge, kTestGreater, "7", week, true},
      {"age is 8", kFilterAge, kTestIs, "8", week, true},
      {"an hour ahead is 0 days old", kFilterAge, kTestIs, "0", ahead, true},
      {"an hour ahead is not old", kFilterAge, kTestGreater, "7", ahead, false},
      {"age not a number is 0", kFilterAge, kTestIs, "soon", today, true},
      {"field out of its table", 20, kTestIs, "", invoice, false},
      {"test out of its table", kFilterSubject, 25, "x", invoice, false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the printed text is
  // what tells one row from another.
  for (const Row& row : rows)
    EXPECT_EQ(row.holds, Holds(row.field, row.test, row.value, row.ref)) << row.what;
}

TEST_F(EngineTest, AddressBookAndGroupTests)
{
  // The folder has to exist before Person puts a file into it, and LoadBook comes after both
  // people are written so that the book holds them.
  std::filesystem::create_directories(Real(std::string(kPeople) + "/Work"));
  // The groups are one comma separated text. VIP stands second in it, so the group test below
  // holds only if the text is taken apart and not compared whole.
  Person("Work", "Ann", "ann@shop.example", "Customers,VIP");
  Person("", "Bob", "bob@friends.example");
  LoadBook();
  entry_ref invoice = Message("in", "invoice", kInvoice);
  EXPECT_TRUE(Holds(kFilterFrom, kTestInBook, "Work", invoice));
  EXPECT_FALSE(Holds(kFilterFrom, kTestNotInBook, "Work", invoice));
  // Ann is filed under Work only. Being known somewhere is not enough: the test asks about the
  // book that is named.
  EXPECT_FALSE(Holds(kFilterFrom, kTestInBook, "Main Address Book", invoice));
  EXPECT_TRUE(Holds(kFilterFrom, kTestInGroup, "VIP", invoice));
  EXPECT_TRUE(Holds(kFilterFrom, kTestNotInGroup, "Friends", invoice));
  // The same book is asked about the To address, which belongs to nobody in it, so the field of
  // the condition decides whose address is looked up.
  EXPECT_FALSE(Holds(kFilterTo, kTestInBook, "Work", invoice));
}

// One rule with nearly every action switched on, because the order between them is what matters:
// some must see the message before it moves and some after.
TEST_F(EngineTest, ActionsChangeTheMessageAndMoveIt)
{
  entry_ref ref = Message("in", "invoice", kInvoice);
  FilterDescription rule("mark and move");
  FilterAction& a = rule.actions;
  a.status = 1;
  // The value is a position in the status list, not the stored number: entry 1 is stored as status
  // 2, as the check after the move shows.
  a.status_v = 1;  // read
  a.priority = 1;
  a.priority_v = 4;
  a.label = 1;
  a.label_v = 5;
  a.signature = 1;
  a.signature_v = "Sig";
  a.account = 1;
  a.account_v = "Work account";
  a.subject = 1;
  a.subject_v = "Paid";
  a.disallow_opened_deskbar = 1;
  a.al_txt_log = 1;
  a.al_txt_log_v = "an invoice came";
  a.archiver = 1;
  a.archiver_d = "Work";
  a.open = 1;
  a.print = 1;
  // Remembered because the status action changes the count of the folder the message leaves. The
  // check below allows for a count that is already 0, which must stay there and not become -1.
  int32 unread_before = liste_hierarchique->Folder(0)->non_lu;
  BMessage collect;
  bool moved = false;
  // Returns the message's new place, or null when it did not move. The caller owns the ref and
  // deletes it at the end of the test.
  entry_ref* place = fEngine->execute_action(&rule, &ref, 1, &moved, &collect, true);
  ASSERT_NE(nullptr, place);
  EXPECT_TRUE(moved);
  std::string where = BPath(place).Path() != nullptr ? BPath(place).Path() : "";
  EXPECT_NE(std::string::npos, where.find("/home/mail/Work/invoice")) << where;
  EXPECT_EQ(std::max(0, unread_before - 1), liste_hierarchique->Folder(0)->non_lu);
  {
    // Opened at the new place, so these checks also show that the changed values travelled with
    // the file.
    ParlecMail mail(place);
    int32 status = 0;
    int8 value = 0;
    String text;
    EXPECT_TRUE(mail.get_status(&status));
    EXPECT_EQ(2, status);
    mail.get_priority(&value);
    EXPECT_EQ(4, value);
    mail.get_label(&value);
    EXPECT_EQ(5, value);
    mail.get_subject(&text);
    EXPECT_STREQ("Paid", text.Text());
    mail.get_account(&text);
    EXPECT_STREQ("Work account", text.Text());
    mail.get_signature(&text);
    EXPECT_STREQ("Sig", text.Text());
    mail.get_disallow_opened_deskbar(&value);
    EXPECT_EQ(1, value);
  }
  // The rule's own text is logged before the line about the move.
  EXPECT_EQ((std::vector<std::string>{"filter : an invoice came", "filter : Mail moved to : Work"}),
            LogLines());
  // The viewer opens the message at its new place.
  std::vector<std::string> record = filters_services_record();
  ASSERT_EQ(2u, record.size());
  // Printing has to use the old path, because it runs while the message still lies in "in".
  // Looking for "print " at position 0 also fixes it as the first of the two services called.
  EXPECT_EQ(0u, record[0].find("print "));
  EXPECT_NE(std::string::npos, record[0].find("/in/invoice"));
  EXPECT_NE(std::string::npos, record[1].find("start_viewer"));
  EXPECT_NE(std::string::npos, record[1].find("/Work/invoice"));
  delete place;
}

TEST_F(EngineTest, MovedSaysWhetherTheRuleFilesTheMessage)
{
  // Whatever the caller set, the answer is true exactly when the rule has
  // "Archive Mail", also when the message already lies in its folder.
  struct Row {
    // Columns: whether the rule files the message, into which folder, what the flag held before
    // the call, and whether a new place comes back. In the two "in" rows the flag is true and the
    // place null, so a caller cannot tell one from the other.
    bool archiver;
    const char* folder;
    bool before;
    bool placed;
  } rows[] = {{false, "", true, false}, {false, "", false, false}, {true, "in", false, false},
              {true, "in", true, false}, {true, "Work", false, true}};
  int n = 0;
  for (const Row& row : rows) {
    // Gives m0 to m4 in row order. The checks after the loop rely on it: m2 was filed into the
    // folder it was already in and must still be there, and m4 is the one that went to Work.
    std::string name = "m" + std::to_string(n++);
    entry_ref ref = Message("in", name, kInvoice);
    FilterDescription rule("file");
    rule.actions.archiver = row.archiver ? 1 : 0;
    rule.actions.archiver_d = row.folder;
    rule.actions.archiver_l = 0;
    rule.actions.label = 1;
    rule.actions.label_v = 3;
    bool moved = row.before;
    BMessage collect;
    entry_ref* place = fEngine->execute_action(&rule, &ref, 1, &moved, &collect, true);
    EXPECT_EQ(row.archiver, moved) << name;
    EXPECT_EQ(row.placed, place != nullptr) << name;
    // Null for four of the five rows, where delete does nothing.
    delete place;
  }
  EXPECT_TRUE(Exists(std::string(kMail) + "/in/m2"));
  EXPECT_TRUE(Exists(std::string(kMail) + "/Work/m4"));
}

// The count moves only when a message crosses between unread, status 1, and anything else. Going
// from 1 to 2 takes one off, from 2 to 1 adds one, and setting the status a message already has
// changes nothing.
TEST_F(EngineTest, StatusActionsMoveTheUnreadCount)
{
  struct Row {
    int8 entry;
    int32 start_status;
    int32 delta;
  } rows[] = {{0, 2, 1}, {1, 1, -1}, {2, 1, -1}, {5, 1, -1}, {1, 2, 0}, {2, 2, 0}, {0, 1, 0}};
  int n = 0;
  for (const Row& row : rows) {
    entry_ref ref = Message("in", "m" + std::to_string(n++), kInvoice, row.start_status);
    FolderData* in = liste_hierarchique->Folder(0);
    // Set afresh for each row, so that one row's change does not carry into the next: a delta of
    // -1 must give exactly 4.
    in->non_lu = 5;
    FilterDescription rule("status");
    rule.actions.status = 1;
    rule.actions.status_v = row.entry;
    // Can stay unset, since execute_action writes its answer whatever the variable held before.
    bool moved;
    fEngine->execute_action(&rule, &ref, 0, &moved, nullptr, false);
    EXPECT_EQ(5 + row.delta, in->non_lu) << (int)row.entry;
    int32 status = 0;
    ParlecMail(&ref).get_status(&status);
    // The expected status comes from the same entry-to-status mapping as the rule's own, so the
    // row names only the entry.
    EXPECT_EQ(filter_action_status(row.entry), status);
  }
  // Never below zero.
  entry_ref last = Message("in", "last", kInvoice, 1);
  // An unread message in a folder whose count is already 0: plain subtraction would give -1.
  liste_hierarchique->Folder(0)->non_lu = 0;
  FilterDescription read("read");
  read.actions.status = 1;
  read.actions.status_v = 1;
  bool moved;
  fEngine->execute_action(&read, &last, 0, &moved, nullptr, false);
  EXPECT_EQ(0, liste_hierarchique->Folder(0)->non_lu);
}

TEST_F(EngineTest, HostileAttachmentNamesStayInTheChosenFolder)
{
  std::string saves = "/boot/home/saved";
  // "inner" is made as a folder because one attachment has that very name, and its bytes must not
  // end up inside it.
  std::filesystem::create_directories(Real(saves + "/inner"));
  entry_ref ref = Message("in", "files", WithAttachments({{"../../escape.txt", "text/plain"},
                                                          {"/boot/home/abs.txt", "text/plain"},
                                                          {"..", "text/plain"},
                                                          {"inner", "text/plain"},
                                                          {"", "text/plain"},
                                                          {"", "text/plain"}}));
  FilterDescription rule("save");
  rule.actions.save_enclosures = 1;
  rule.actions.save_enclosures_v = saves.c_str();
  bool moved;
  fEngine->execute_action(&rule, &ref, 0, &moved, nullptr, false);
  // Two levels up from /boot/home/saved is /boot, where "../../escape.txt" would land if the name
  // were joined as it stands; one level up is /boot/home. Only the last part of the name may be
  // used.
  EXPECT_FALSE(Exists("/boot/escape.txt"));
  EXPECT_FALSE(Exists("/boot/home/escape.txt"));
  EXPECT_FALSE(Exists("/boot/home/abs.txt.1"));
  std::vector<std::string> names = Names(saves);
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "escape.txt"));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "abs.txt"));
  // Counts the names made up for parts whose own name gives nothing usable. Two parts have an
  // empty name, so the made-up names must also differ from each other, or one file would replace
  // the other and the count would be 2.
  int fallback = 0;
  for (const std::string& name : names)
    if (name.compare(0, 5, "file_") == 0)
      fallback++;
  EXPECT_EQ(3, fallback);  // "..", and the two without a name, each its own
  EXPECT_EQ(std::vector<std::string>{}, Names(saves + "/inner"));
  // A folder that is not there saves nothing.
  rule.actions.save_enclosures_v = "/boot/home/nowhere";
  fEngine->execute_action(&rule, &ref, 0, &moved, nullptr, false);
  EXPECT_FALSE(Exists("/boot/home/nowhere"));
}

TEST_F(EngineTest, AddressBookActions)
{
  std::filesystem::create_directories(Real(std::string(kPeople) + "/Work"));
  Person("Work", "Ann", "ann@shop.example");
  LoadBook();
  // Three kinds of sender: one already in the book, one with a bare address and no display name,
  // and a message with no From line at all.
  entry_ref invoice = Message("in", "invoice", kInvoice);
  entry_ref bare = Message("in", "bare", "From: carl@else.example\r\nSubject: hi\r\n\r\nx\r\n");
  entry_ref nobody = Message("in", "nobody", "Subject: hi\r\n\r\nx\r\n");
  FilterDescription add("add");
  add.actions.add_sender_addressbook = 1;
  add.actions.add_sender_addressbook_v = "Work";
  bool moved;
  fEngine->execute_action(&add, &invoice, 0, &moved, nullptr, false);  // already there
  fEngine->execute_action(&add, &bare, 0, &moved, nullptr, false);
  fEngine->execute_action(&add, &nobody, 0, &moved, nullptr, false);
  // Ann is not entered a second time although her header says "Ann Buyer", the message without a
  // sender adds nothing, and the bare address serves as the file name for lack of a better one.
  EXPECT_EQ((std::vector<std::string>{"Ann", "carl@else.example"}), Names(std::string(kPeople) + "/Work"));
  BNode carl((std::string(kPeople) + "/Work/carl@else.example").c_str());
  // Starts empty, so a missing attribute fails the comparison and does not compare leftover bytes.
  char text[64] = "";
  carl.ReadAttr("META:nickname", B_STRING_TYPE, 0, text, sizeof text);
  EXPECT_STREQ("carl@else.example", text);
  int32 index = -1;
  // Looks in the book in memory, without another LoadBook: the action has to update the list as
  // well as write the file.
  liste_adresse->recherche_email("carl@else.example", "Work", &index, true);
  EXPECT_GE(index, 0);

  // Removing reads its book although adding is off, after a save and load.
  FilterDescription remove("remove");
  remove.actions.remove_sender_addressbook = 1;
  // The remove action has no book of its own and reads the one of the add action, whose switch is
  // off here. Saving must therefore keep that value even when the switch is off, or the rule would
  // lose its book at the next load.
  remove.actions.add_sender_addressbook_v = "Work";
  liste_filtres->AddItem(remove);
  liste_filtres->sauve_liste();
  ParlecFiltersList loaded;
  // The temporary that ItemAt returns lives to the end of the whole statement, so the bare pointer
  // stays good for the length of the call.
  fEngine->execute_action(loaded.ItemAt(0).get(), &invoice, 0, &moved, nullptr, false);
  EXPECT_EQ(std::vector<std::string>{"carl@else.example"}, Names(std::string(kPeople) + "/Work"));
  // The two additions left no line; only the removal is logged, with the sender's address and the
  // book.
  EXPECT_EQ(std::vector<std::string>{"filter : ann@shop.example removed from Work"}, LogLines());
}

TEST_F(EngineTest, ServerStatusStaysWithinTheAccount)
{
  // Two records share the Message-ID and differ in account, and the third is known only by its
  // server id. A lookup by Message-ID alone could pick the one of "Other".
  liste_mails->ajouter("<m1@shop.example>", "", "Other", 0);
  liste_mails->ajouter("<m1@shop.example>", "", "Home", 0);
  liste_mails->ajouter("", "U2", "Home", 0);
  entry_ref byId = Message("in", "byid", kInvoice);
  ParlecMail(&byId).set_account("Home");
  entry_ref byUidl = Message("in", "byuidl", kInvoice);
  {
    ParlecMail mail(&byUidl);
    mail.set_account("Home");
    mail.set_UIDL("U9");  // unknown: no fall back to the Message-ID
  }
  FilterDescription rule("server");
  rule.actions.delete_server = 1;
  rule.actions.delete_server_value = 1;
  bool moved;
  // Runs first, while all the records are still 0. The file carries the Message-ID of record 1, so
  // a fall back from the unknown "U9" would show there.
  fEngine->execute_action(&rule, &byUidl, 0, &moved, nullptr, false);
  for (int32 i = 0; i < 3; i++)
    EXPECT_EQ(0, liste_mails->retourne(i)->dele) << i;
  // This message has no server id, so the Message-ID decides, within the account "Home": record 1
  // is marked and record 0 is not.
  fEngine->execute_action(&rule, &byId, 0, &moved, nullptr, false);
  EXPECT_EQ(0, liste_mails->retourne(0)->dele);  // another account's record
  EXPECT_EQ(1, liste_mails->retourne(1)->dele);
}

TEST_F(EngineTest, CopyToAFolderThatIsGoneIsSkipped)
{
  entry_ref ref = Message("in", "invoice", kInvoice);
  FilterDescription rule("copy");
  rule.actions.copier = 1;
  rule.actions.copier_d = "Vanished";
  bool moved;
  BMessage collect;
  // A copy leaves the message where it is, so there is no new place to return, whether the folder
  // exists or not.
  EXPECT_EQ(nullptr, fEngine->execute_action(&rule, &ref, 0, &moved, &collect, false));
  EXPECT_EQ(std::vector<std::string>{"filter : Copy to : Vanished is missing"}, LogLines());
  rule.actions.copier_d = "Work";
  fEngine->execute_action(&rule, &ref, 0, &moved, &collect, false);
  // With a folder that exists, exactly one file arrives and the original stays in "in".
  EXPECT_EQ(1u, Names(std::string(kMail) + "/Work").size());
  EXPECT_TRUE(Exists(std::string(kMail) + "/in/invoice"));
}

TEST_F(EngineTest, AutomaticMessagesCannotLoop)
{
  FilterDescription rule("auto");
  rule.actions.autoreply = 1;
  rule.actions.autoreply_delete_reply = 1;
  rule.actions.autoforward = 1;
  rule.actions.autoforward_to = "me@home.example";
  rule.actions.autoforward_delete_reply = 1;
  // Two messages from one sender on the same day: each is forwarded, but only the first gets a
  // reply. The third carries an Auto-Submitted header, as the engine's own messages do, and sets
  // off neither; otherwise a forward to one's own address would be forwarded again on arrival.
  entry_ref first = Message("in", "first", "From: ann@shop.example\r\nTo: me@home.example\r\n\r\nhi\r\n");
  entry_ref second = Message("in", "second", "From: ann@shop.example\r\nTo: me@home.example\r\n\r\nagain\r\n");
  entry_ref mine = Message("in", "mine",
                           "From: me@home.example\r\nTo: me@home.example\r\n"
                           "Auto-Submitted: auto-generated\r\nSubject: Fwd: x\r\n\r\nfwd\r\n");
  bool moved;
  fEngine->execute_action(&rule, &first, 0, &moved, nullptr, false);
  fEngine->execute_action(&rule, &second, 0, &moved, nullptr, false);  // same sender, same day
  fEngine->execute_action(&rule, &mine, 0, &moved, nullptr, false);
  std::vector<std::string> out = Names(std::string(kMail) + "/out");
  // Two forwards and one reply. A name already taken in "out" gets a number added, so the second
  // forward does not overwrite the first.
  EXPECT_EQ((std::vector<std::string>{"_auto_forward", "_auto_forward_2", "_auto_reply"}), out);
  for (const std::string& name : out) {
    std::string bytes = Read(std::string(kMail) + "/out/" + name);
    bool reply = name.find("reply") != std::string::npos;
    EXPECT_NE(std::string::npos, bytes.find(reply ? "Auto-Submitted: auto-replied" : "Auto-Submitted: auto-generated"))
        << name << "\n" << bytes;
    entry_ref ref = RefOf(std::string(kMail) + "/out/" + name);
    uint32 flags = 0;
    ParlecMail(&ref).get_flags(&flags);
    // Bit 1 is the mark AfterSending looks at: a sent message that has it goes to Deleted Mail
    // even when the preference says Sent Mail.
    EXPECT_EQ(1u, flags & 1) << name;
  }
  // The next day the sender may have a reply again.
  filters_services().now = [] { return kNow + 86400; };
  fEngine->execute_action(&rule, &second, 0, &moved, nullptr, false);
  out = Names(std::string(kMail) + "/out");
  EXPECT_NE(out.end(), std::find(out.begin(), out.end(), "_auto_reply_2"));
}

// Sends whole requests through the looper's queue, so the choice of rules, their order and the
// report are tested together with the actions.
class EngineRequestTest : public EngineTest {
protected:
  // "ref", "affiche" and "manual" are parallel lists with one entry per message, so the three must
  // be added together for their indexes to agree.
  BMessage Mare(const std::vector<entry_ref>& refs, int32 affiche, int32 manual)
  {
    BMessage request(kParlecMailReceived);
    for (const entry_ref& ref : refs) {
      request.AddRef("ref", &ref);
      request.AddInt32("affiche", affiche);
      request.AddInt32("manual", manual);
    }
    return request;
  }
  // A rule with a single condition. The rest stays at its defaults, and the tests lean on them: a
  // new rule runs both by hand and on incoming mail, and it stops the ones after it unless stop is
  // cleared.
  static FilterDescription Rule(const char* name, int8 field, int8 test, const char* value)
  {
    FilterDescription rule(name);
    rule.add_filter(field, test, 0, value);
    return rule;
  }
};

TEST_F(EngineRequestTest, SelectionByRunAndStatus)
{
  // The three rules share one condition and differ in when they run. Each leaves a different
  // trace, a label, a priority or a signature, so the message itself shows which of them ran.
  FilterDescription manual = Rule("manual", kFilterSubject, kTestContains, "invoice");
  manual.incoming = 0;
  manual.stop = 0;
  manual.actions.label = 1;
  manual.actions.label_v = 1;
  FilterDescription incoming = Rule("incoming", kFilterSubject, kTestContains, "invoice");
  incoming.manual = 0;
  incoming.stop = 0;
  incoming.actions.priority = 1;
  // An untouched message has priority 2, so 0 can only come from this rule.
  incoming.actions.priority_v = 0;
  FilterDescription outgoing = Rule("outgoing", kFilterSubject, kTestContains, "invoice");
  outgoing.manual = 0;
  outgoing.incoming = 0;
  outgoing.outgoing = 1;
  outgoing.actions.signature = 1;
  outgoing.actions.signature_v = "out";
  for (auto* rule : {&manual, &incoming, &outgoing})
    liste_filtres->AddItem(*rule);

  // A run by hand uses only the manual rule. Otherwise the status decides: 1 and 2 take the
  // incoming rule, 3 and 4 the outgoing one, and 7, a draft, none at all.
  struct Row {
    int32 status;
    int32 manual;
    bool label, priority, signature;
  } rows[] = {{1, 1, true, false, false}, {1, 0, false, true, false}, {2, 0, false, true, false},
              {3, 0, false, false, true}, {4, 0, false, false, true}, {7, 0, false, false, false}};
  int n = 0;
  for (const Row& row : rows) {
    entry_ref ref = Message("in", "s" + std::to_string(n++), kInvoice, row.status);
    BMessage request = Mare({ref}, 0, row.manual);
    Request(&request);
    ParlecMail mail(&ref);
    int8 value = -1;
    String signature;
    EXPECT_EQ(row.label, mail.get_label(&value) && value == 1) << row.status << "/" << row.manual;
    mail.get_priority(&value);
    EXPECT_EQ(row.priority, value == 0) << row.status << "/" << row.manual;
    EXPECT_EQ(row.signature, mail.get_signature(&signature) && signature == "out")
        << row.status << "/" << row.manual;
  }
}

TEST_F(EngineRequestTest, TheStopFlagAndAMoveSeenByTheNextRule)
{
  FilterDescription move = Rule("move", kFilterSubject, kTestContains, "invoice");
  // Cleared so that the next rule gets its turn. "mark" keeps the default and so ends the run
  // before the third rule.
  move.stop = 0;
  move.actions.archiver = 1;
  move.actions.archiver_d = "Work";
  move.actions.archiver_l = 0;
  FilterDescription mark = Rule("mark", kFilterSubject, kTestContains, "invoice");
  mark.actions.label = 1;
  mark.actions.label_v = 2;
  FilterDescription never = Rule("after stop", kFilterSubject, kTestContains, "invoice");
  never.actions.priority = 1;
  never.actions.priority_v = 4;
  for (auto* rule : {&move, &mark, &never})
    liste_filtres->AddItem(*rule);
  entry_ref ref = Message("in", "invoice", kInvoice);
  BMessage request = Mare({ref}, 1, 0);
  request.AddBool("reception", true);
  Request(&request);
  ASSERT_EQ(1u, fReports.size());
  // A move is reported as two entries: the old place with -1, then the new place with the state
  // the request asked for.
  EXPECT_EQ((std::vector<std::string>{"in/invoice -1", "Work/invoice 1"}), Report(fReports[0]));
  entry_ref moved = RefOf(std::string(kMail) + "/Work/invoice");
  ParlecMail mail(&moved);
  int8 value = -1;
  // The label is on the file in Work, so the second rule was given the new place. With the old ref
  // it would have looked for a file that is no longer there.
  EXPECT_TRUE(mail.get_label(&value));
  EXPECT_EQ(2, value);
  mail.get_priority(&value);
  // 2 is the default priority; the third rule would have made it 4.
  EXPECT_EQ(2, value);  // the third rule never ran
}

TEST_F(EngineRequestTest, FilingWhereTheMessageIsDoesNotHideIt)
{
  FilterDescription here = Rule("file in in", kFilterSubject, kTestContains, "invoice");
  here.actions.archiver = 1;
  here.actions.archiver_d = "in";
  here.actions.archiver_l = 0;
  liste_filtres->AddItem(here);
  entry_ref ref = Message("in", "here", kInvoice);
  BMessage request = Mare({ref}, 1, 0);
  Request(&request);
  EXPECT_TRUE(Exists(std::string(kMail) + "/in/here"));
  ASSERT_EQ(1u, fReports.size());
  // A single entry. The pair used for a move would here name one path twice, first as gone and
  // then as present, and the message could vanish from view.
  EXPECT_EQ(std::vector<std::string>{"in/here 1"}, Report(fReports[0]));
}

TEST_F(EngineRequestTest, TheReportOfARequest)
{
  FilterDescription mark = Rule("mark", kFilterSubject, kTestContains, "invoice");
  mark.actions.label = 1;
  mark.actions.label_v = 2;
  // With no rules at all a message is always reported, with its "affiche" value as the state. With
  // rules, one that matches none is reported only when "affiche" is 1, and the fourth row expects
  // no entry at all.
  struct Row {
    bool rules, match;
    int32 affiche;
    std::vector<std::string> report;
  } rows[] = {
      {false, false, 1, {"in/m 1"}},
      {false, false, 0, {"in/m 0"}},
      {true, false, 1, {"in/m 1"}},
      {true, false, 0, {}},
      {true, true, 1, {"in/m 1"}},
      {true, true, 0, {"in/m 0"}},
  };
  int n = 0;
  for (Row& row : rows) {
    std::string name = "m" + std::to_string(n++);
    // The rows say "m" for whatever name the message gets. The search for "/m " finds the spot and
    // one character is replaced, so "in/m 1" becomes "in/m3 1" in the fourth round.
    for (std::string& line : row.report)
      line.replace(line.find("/m ") + 1, 1, name);
    liste_filtres->MakeEmpty();
    if (row.rules)
      liste_filtres->AddItem(mark);
    fReports.clear();
    entry_ref ref = Message("in", name, row.match ? kInvoice : "From: a@b.example\r\nSubject: x\r\n\r\nx\r\n");
    // Messages with "affiche" 1 go as newly arrived and those with 0 as a run by hand. The mark
    // rule has both switches at their default, so it takes part either way.
    BMessage request = Mare({ref}, row.affiche, row.affiche == 0 ? 1 : 0);
    Request(&request);
    std::vector<std::string> got = fReports.empty() ? std::vector<std::string>() : Report(fReports[0]);
    EXPECT_EQ(row.report, got) << row.rules << row.match << row.affiche;
  }
}

TEST_F(EngineRequestTest, AfterSending)
{
  // Preference 0 moves the sent message to Deleted Mail, 1 to Sent Mail, and 2 leaves it in "out".
  // Flag 1 overrides the preference, and a value outside the choices, 5, reports nothing.
  struct Row {
    int32 preference;
    uint32 flags;
    std::vector<std::string> report;
  } rows[] = {
      {0, 0, {"out/s -1", "Deleted Mail/s 1"}},
      {1, 0, {"out/s -1", "Sent Mail/s 1"}},
      {2, 0, {"out/s 1"}},
      {1, 1, {"out/s -1", "Deleted Mail/s 1"}},
      {5, 0, {}},
  };
  int n = 0;
  for (Row& row : rows) {
    std::string name = "s" + std::to_string(n++);
    for (std::string& line : row.report)
      line.replace(line.find("/s ") + 1, 1, name);
    preferences->after_sending_mails = row.preference;
    fReports.clear();
    entry_ref ref = Message("out", name, "From: me@home.example\r\nSubject: sent\r\n\r\nx\r\n", 4);
    ParlecMail(&ref).set_flags(row.flags);
    BMessage request = Mare({ref}, 1, 0);
    // This flag makes the request one about mail just sent; the rule list is empty, so any move
    // comes from the preference or the message's flag.
    request.AddBool("outgoing_mail", true);
    Request(&request);
    std::vector<std::string> got = fReports.empty() ? std::vector<std::string>() : Report(fReports[0]);
    EXPECT_EQ(row.report, got) << row.preference << "/" << row.flags;
  }
}

// Presses Stop from the 21st question on.
class StopAfter : public ParlecProgressDisplay {
public:
  void Init(const char*, int32, bool, bool) override {}
  void Update(int32 value) override { updates = value; }
  void Close() override {}
  bool EnableStop(bool) override { return true; }
  // Answers no to questions 1 to 20 and yes from then on. One question is asked per message, so
  // exactly 20 are handled.
  bool CheckStop() override { return ++asked > 20; }
  // Atomic because the looper's thread calls the methods while the test's thread reads the values.
  std::atomic<int32> asked{0}, updates{0};
};

TEST_F(EngineRequestTest, StopAfterTwentyOfSixtyReportsTwenty)
{
  std::vector<entry_ref> refs;
  for (int i = 0; i < 60; i++)
    refs.push_back(Message("in", "m" + std::to_string(i), kInvoice));
  // Lives on the stack, which works because Request returns only when the looper is done. The
  // pointer is set back to null before the object goes out of scope.
  StopAfter stop;
  set_progress_display(&stop);
  BMessage request = Mare(refs, 1, 0);
  Request(&request);
  set_progress_display(nullptr);
  ASSERT_EQ(1u, fReports.size());
  // A stopped request still reports what it finished: 20 messages, with the other 40 left out.
  EXPECT_EQ(20u, Report(fReports[0]).size());
  EXPECT_EQ(20, stop.updates.load());
}

TEST_F(EngineRequestTest, RulesEditedFromAnotherThreadDuringRequests)
{
  for (int i = 0; i < 5; i++) {
    FilterDescription rule = Rule(("r" + std::to_string(i)).c_str(), kFilterSubject, kTestContains, "invoice");
    // With stop cleared, the engine walks all five rules for every message, which gives the edits
    // the most chances to fall in the middle of a walk.
    rule.stop = 0;
    rule.actions.label = 1;
    rule.actions.label_v = (int8)i;
    liste_filtres->AddItem(rule);
  }
  std::vector<entry_ref> refs;
  for (int i = 0; i < 30; i++)
    refs.push_back(Message("in", "m" + std::to_string(i), kInvoice));
  // Atomic because the test's thread sets it while the editor reads it in its loop.
  std::atomic<bool> done{false};
  std::thread editor([&] {
    int n = 0;
    while (!done) {
      FilterDescription rule = Rule("edited", kFilterSubject, kTestContains, "invoice");
      rule.stop = 0;
      rule.actions.subject = 1;
      rule.actions.subject_v = ("s" + std::to_string(n)).c_str();
      // Only this thread changes the list, and it holds five rules at the start of every round, so
      // the indexes 0 to 4 are valid here.
      liste_filtres->ReplaceItem(n % 5, rule);
      if (n % 7 == 0) {
        // Every seventh round, from n = 0 on, the list shrinks to four rules and grows back. The
        // engine may be reading at that moment, so it cannot rely on a count or a rule it fetched
        // earlier.
        liste_filtres->RemoveItem(0);
        liste_filtres->AddItem(rule);
      }
      filters_fileto("Work", "Jobs", true);
      n++;
    }
  });
  for (int round = 0; round < 3; round++) {
    BMessage request = Mare(refs, 1, 0);
    Request(&request);
  }
  // Has to come before the join, which would otherwise wait for a loop that never ends.
  done = true;
  editor.join();
  // Replacing keeps the count and each removal is paired with an addition, so five remain however
  // many rounds the editor managed.
  EXPECT_EQ(5, count_filters());
}

}  // namespace

namespace {

TEST_F(EngineRequestTest, ReparseRequestsReadTheFilesAgain)
{
  // Message has already taken in the first version, so the subject stays "Your INVOICE 12" until
  // something reads the file again.
  entry_ref ref = Message("in", "changed", kInvoice);
  // The file changes behind the message's back.
  WriteFile(std::string(kMail) + "/in/changed",
            "From: Ann Buyer <ann@shop.example>\r\nSubject: Corrected\r\n\r\nx\r\n");
  // Only "ref" is needed; this kind of request carries no "affiche" or "manual".
  BMessage request('marp');
  request.AddRef("ref", &ref);
  Request(&request);
  String subject;
  ParlecMail(&ref).get_subject(&subject);
  EXPECT_STREQ("Corrected", subject.Text());
  // A request without a message does nothing.
  BMessage empty(kParlecMailReceived);
  Request(&empty);
  // Covers both requests: reading a file again sends no report either.
  EXPECT_TRUE(fReports.empty());
}

}  // namespace
