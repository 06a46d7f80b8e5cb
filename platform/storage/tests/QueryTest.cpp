// Queries on the boot volume: the mail client's date and status predicates,
// the address book's group query, the push form, results that must still
// exist, SQL text as plain data, and malformed predicates.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Query.h"
#include "String.h"
#include "TemporaryRoot.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"

namespace {

using Paths = std::set<std::string>;

// Writes files and attributes through the storage classes below the temporary root and turns a
// predicate into the set of paths it finds. A set drops order and repeats, so a test that cares
// about either collects a vector of its own, as the one on entries gone after the fetch does.
class QueryTest : public TemporaryRootTest {
protected:
  void SetUp() override {
    TemporaryRootTest::SetUp();
    // mkdir makes one level at a time, so a parent must stand before its children in this list. A
    // failed ASSERT here keeps the test body from running.
    for (const char* folder : {"/boot", "/boot/home", "/boot/home/mail", "/boot/home/mail/in",
                               "/boot/home/mail/old", "/boot/home/people"})
      ASSERT_EQ(mkdir(Real(folder).c_str(), 0755), 0);
  }

  // Creates the file if needed and types it through BNodeInfo, which is what the BEOS:TYPE terms
  // of the predicates read; a null type leaves it untyped. A failed ASSERT returns from this
  // helper only: the failure is recorded but the calling test goes on.
  static void Make(const std::string& path, const char* type) {
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK) << path;
    if (type != nullptr) {
      BNodeInfo info(&file);
      ASSERT_EQ(info.SetType(type), B_OK);
    }
  }

  static void SetString(const std::string& path, const char* name, const std::string& value) {
    BNode node(path.c_str());
    // The terminating zero is stored as part of the value, so "New" takes four bytes, and
    // WriteAttr must report that full count.
    ASSERT_EQ(node.WriteAttr(name, B_STRING_TYPE, 0, value.c_str(), value.size() + 1),
              static_cast<ssize_t>(value.size() + 1));
  }

  // The type T of the argument sets how many bytes are stored, whatever the type code says.
  // Callers therefore cast: under B_TIME_TYPE an int32 is written as four bytes and an int64 as
  // eight.
  template <typename T>
  static void SetNumber(const std::string& path, const char* name, type_code type, T value) {
    BNode node(path.c_str());
    ASSERT_EQ(node.WriteAttr(name, type, 0, &value, sizeof(value)),
              static_cast<ssize_t>(sizeof(value)));
  }

  // A message file as the mail client writes one.
  static void Message(const std::string& path, const char* status, int32 when) {
    Make(path, "text/x-email");
    SetString(path, "MAIL:status", status);
    SetNumber(path, "MAIL:when", B_TIME_TYPE, when);
  }

  // Runs a text predicate on the boot volume: the status of Fetch, and the
  // paths found.
  static status_t Run(const std::string& predicate, Paths* found) {
    BQuery query;
    BVolume volume;
    BVolumeRoster roster;
    // EXPECT and not ASSERT, here and below, because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(roster.GetBootVolume(&volume), B_OK);
    query.Clear();
    EXPECT_EQ(query.SetVolume(&volume), B_OK);
    // Even a malformed predicate must be accepted here: its error comes out of Fetch, and the test
    // of malformed predicates relies on getting it as the result of Run.
    EXPECT_EQ(query.SetPredicate(predicate.c_str()), B_OK);
    status_t status = query.Fetch();
    // After a failed Fetch the caller's set is left as it was.
    if (status == B_OK) *found = Walk(&query);
    return status;
  }

  // Needs a query whose Fetch succeeded and uses up its results; the first status other than B_OK
  // ends the walk. The paths come from the refs, so they are virtual ones such as kM1 and not
  // places on the disk.
  static Paths Walk(BQuery* query) {
    Paths found;
    entry_ref ref;
    while (query->GetNextRef(&ref) == B_OK) {
      BPath path(&ref);
      found.insert(path.Path());
    }
    return found;
  }

  // For predicates that must run. A refusal is recorded as a failure, so it cannot pass for the
  // empty set that some tests expect.
  static Paths Find(const std::string& predicate) {
    Paths found;
    EXPECT_EQ(Run(predicate, &found), B_OK) << predicate;
    return found;
  }

  // Five files whose values overlap on purpose. The status "new" comes in three spellings (New,
  // new, NEW) to tell case-free patterns from exact ones; the note shares the attributes but is
  // text/plain, so only a type term keeps it out; the dates are 1000, 2000, 3000, 500 for the note
  // and 100 for m4. Changing a value here changes the expected sets of several tests.
  void MakeMailbox() {
    Message("/boot/home/mail/in/m1", "New", 1000);
    Message("/boot/home/mail/in/m2", "new", 2000);
    Message("/boot/home/mail/in/m3", "Read", 3000);
    Make("/boot/home/mail/in/note", "text/plain");
    SetString("/boot/home/mail/in/note", "MAIL:status", "NEW");
    SetNumber("/boot/home/mail/in/note", "MAIL:when", B_TIME_TYPE, int32(500));
    // A date written as a 64-bit time compares the same way.
    Make("/boot/home/mail/old/m4", "text/x-email");
    SetString("/boot/home/mail/old/m4", "MAIL:status", "Sent");
    SetNumber("/boot/home/mail/old/m4", "MAIL:when", B_TIME_TYPE, int64(100));
  }
};

const char kM1[] = "/boot/home/mail/in/m1";
const char kM2[] = "/boot/home/mail/in/m2";
const char kM3[] = "/boot/home/mail/in/m3";
const char kNote[] = "/boot/home/mail/in/note";
const char kM4[] = "/boot/home/mail/old/m4";

TEST_F(QueryTest, OldMessagePredicateComparesQuotedNumbersNumerically) {
  MakeMailbox();
  // Dates 1000, 2000 and 100 are below 2500, which gives m1, m2 and m4. The note's 500 is too, but
  // its type rules it out; m3 fails on its date alone.
  EXPECT_EQ(Find("((BEOS:TYPE==\"text/x-email\") && (MAIL:when <\"2500\"))"),
            (Paths{kM1, kM2, kM4}));
  EXPECT_EQ(Find("((BEOS:TYPE==\"text/x-email\") && (MAIL:when <\"0\"))"), Paths{});
  // As text "10000" sorts before "2000"; as numbers every date is below it.
  EXPECT_EQ(Find("MAIL:when < \"10000\""), (Paths{kM1, kM2, kM3, kNote, kM4}));

  struct Case {
    const char* predicate;
    Paths expected;
  };
  // The bounds sit on stored dates, so taking < for <= or > for >= would show. The number 1e3 is
  // read as 1000: m1 is not above it, m2 and m3 are.
  const Case cases[] = {
      {"MAIL:when == 2000", {kM2}},
      {"MAIL:when != 2000", {kM1, kM3, kNote, kM4}},
      {"MAIL:when > 2000", {kM3}},
      {"MAIL:when >= 2000", {kM2, kM3}},
      {"MAIL:when <= 500", {kNote, kM4}},
      {"MAIL:when < -1", {}},
      {"MAIL:when > 1e3", {kM2, kM3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.predicate), c.expected) << c.predicate;
}

TEST_F(QueryTest, PatternsMatchCaseFreeAndCaseSensitive) {
  MakeMailbox();
  struct Case {
    const char* predicate;
    Paths expected;
  };
  // A pattern must cover the whole value and letters count by case: "*e*" finds New, new, Read and
  // Sent but not the note's NEW. Ordering is by character code, so the lower-case "new" comes
  // after "R" while "New" and "NEW" come before it. A file without the attribute does not match
  // even "*".
  const Case cases[] = {
      {"MAIL:status == \"[nN][eE][wW]\"", {kM1, kM2, kNote}},
      {"MAIL:status == \"New\"", {kM1}},
      {"MAIL:status == \"N*\"", {kM1, kNote}},
      {"MAIL:status == \"*e*\"", {kM1, kM2, kM3, kM4}},
      {"MAIL:status == \"?ead\"", {kM3}},
      {"MAIL:status == \"[^nN]*\"", {kM3, kM4}},
      {"MAIL:status != \"[nN][eE][wW]\"", {kM3, kM4}},
      {"!(MAIL:status == \"[nN]*\")", {kM3, kM4}},
      {"MAIL:status == \"Read\" || MAIL:when == 1000", {kM1, kM3}},
      {"BEOS:TYPE == \"text/*\" && !(BEOS:TYPE == \"text/x-email\")", {kNote}},
      {"MAIL:status > \"R\"", {kM2, kM3, kM4}},
      {"MAIL:nothing == \"*\"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.predicate), c.expected) << c.predicate;

  // A backslash makes a pattern character plain.
  Make("/boot/home/mail/in/star", "text/x-email");
  SetString("/boot/home/mail/in/star", "MAIL:subject", "a*b");
  SetString(kM1, "MAIL:subject", "axxb");
  EXPECT_EQ(Find("MAIL:subject == \"a*b\""), (Paths{"/boot/home/mail/in/star", kM1}));
  // The C++ literal holds one backslash, so the predicate's text is a\*b and "axxb" no longer
  // matches.
  EXPECT_EQ(Find("MAIL:subject == \"a\\*b\""), Paths{"/boot/home/mail/in/star"});
}

// The address book's group query: single quotes, '*' and an escaped quote in
// the name; "Work" must not match "Workers".
TEST_F(QueryTest, GroupQueryFindsMembersOfOneGroup) {
  // Each value is a comma-separated list, and between them the people have a group standing alone,
  // first, in the middle and last.
  const struct {
    const char* file;
    const char* groups;
  } people[] = {
      {"ann", "Friends,Work"}, {"bob", "Work"},           {"cid", "Workers"},
      {"dee", "Home,Work,Friends"}, {"eve", "O'Brien,Work"}, {"fay", "Friends"},
  };
  for (const auto& person : people) {
    std::string path = std::string("/boot/home/people/") + person.file;
    Make(path, "application/x-person");
    SetString(path, "META:group", person.groups);
  }
  // The first clause asks only that the name occurs somewhere; the other four pin it between
  // commas or the ends of the list. For "Work", cid's "Workers" passes the first clause and fails
  // the four, while dee's "Home,Work,Friends" matches '*,Work,*'. "Wor" occurs in five of the
  // lists but is a whole entry in none.
  auto groupQuery = [](const std::string& name) {
    std::string g;
    for (char c : name) {
      // A bare single quote would end the quoted operand, so O'Brien is sent as O\'Brien.
      if (c == '\'') g += '\\';
      g += c;
    }
    return "((META:group=='*" + g + "*') && ((META:group=='" + g + ",*') || (META:group=='*," +
           g + "') || (META:group=='*," + g + ",*') || (META:group=='" + g + "')))";
  };
  const std::string p = "/boot/home/people/";
  EXPECT_EQ(Find(groupQuery("Work")), (Paths{p + "ann", p + "bob", p + "dee", p + "eve"}));
  EXPECT_EQ(Find(groupQuery("Friends")), (Paths{p + "ann", p + "dee", p + "fay"}));
  EXPECT_EQ(Find(groupQuery("O'Brien")), Paths{p + "eve"});
  EXPECT_EQ(Find(groupQuery("Wor")), Paths{});
}

TEST_F(QueryTest, PushedPredicateReadsBackAndRuns) {
  MakeMailbox();
  SetString(kM1, "MAIL:subject", "Hello Joe");
  SetString(kM2, "MAIL:subject", "joe's \"news\"");
  SetString(kM3, "MAIL:subject", "hello");

  BQuery query;
  // The push form is postfix: an attribute, a value, then the operator that joins them. B_AND
  // comes last and takes the two finished comparisons.
  query.PushAttr("MAIL:subject");
  // The true asks for a case-free match, which turns each letter into a set of its two cases;
  // B_CONTAINS then adds a star at both ends.
  query.PushString("joe", true);
  query.PushOp(B_CONTAINS);
  query.PushAttr("MAIL:when");
  query.PushInt32(2500);
  query.PushOp(B_LT);
  query.PushOp(B_AND);
  // The additional zero byte ends the text for EXPECT_STREQ even if GetPredicate fills the whole
  // length it is given.
  std::vector<char> buffer(query.PredicateLength() + 1, '\0');
  ASSERT_EQ(query.GetPredicate(buffer.data(), query.PredicateLength()), B_OK);
  EXPECT_STREQ(buffer.data(), "((MAIL:subject==\"*[jJ][oO][eE]*\")&&(MAIL:when<2500))");

  // The search wraps the pushed predicate with the mail-type clause.
  std::string final = std::string("(") + buffer.data() + "&&(BEOS:TYPE==\"text/x-email\"))";
  // m1 has "Joe" and m2 "joe", both dated below 2500; m3 fails both terms.
  EXPECT_EQ(Find(final), (Paths{kM1, kM2}));

  struct Case {
    query_op op;
    const char* value;
    bool negate;
    Paths expected;
  };
  // The note and m4 have no subject. B_NE does not find them, because it compares a value that
  // must be there, but B_NOT over a whole comparison does, because the comparison was false for
  // them. Without the case-free flag "Joe" does not match m2's "joe's". The quotes in "news" must
  // survive being placed in a quoted operand.
  const Case cases[] = {
      {B_EQ, "hello", false, {kM3}},
      {B_NE, "hello", false, {kM1, kM2}},
      {B_BEGINS_WITH, "Hello", false, {kM1}},
      {B_ENDS_WITH, "\"news\"", false, {kM2}},
      {B_CONTAINS, "e", true, {kNote, kM4}},
      {B_CONTAINS, "Joe", true, {kM2, kM3, kNote, kM4}},
  };
  BVolume volume;
  ASSERT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BQuery pushed;
    ASSERT_EQ(pushed.SetVolume(&volume), B_OK);
    ASSERT_EQ(pushed.PushAttr("MAIL:subject"), B_OK);
    ASSERT_EQ(pushed.PushString(c.value), B_OK);
    ASSERT_EQ(pushed.PushOp(c.op), B_OK);
    // B_NOT takes one finished expression, so it can only be pushed after the comparison.
    if (c.negate) ASSERT_EQ(pushed.PushOp(B_NOT), B_OK);
    ASSERT_EQ(pushed.Fetch(), B_OK);
    EXPECT_EQ(Walk(&pushed), c.expected);
  }

  BQuery unsigned32;
  ASSERT_EQ(unsigned32.SetVolume(&volume), B_OK);
  unsigned32.PushAttr("MAIL:when");
  // An unsigned constant is compared with dates stored as signed numbers; 1000 itself is not above
  // 1000, so m1 stays out.
  unsigned32.PushUInt32(1000);
  unsigned32.PushOp(B_GT);
  ASSERT_EQ(unsigned32.Fetch(), B_OK);
  EXPECT_EQ(Walk(&unsigned32), (Paths{kM2, kM3}));

  // A stack that is not one expression is refused.
  BQuery broken;
  broken.PushAttr("MAIL:when");
  // B_AND needs two expressions and finds a lone attribute name. From then on the query has no
  // predicate: its length is 0 and reading it fails.
  EXPECT_EQ(broken.PushOp(B_AND), B_BAD_VALUE);
  EXPECT_EQ(broken.PredicateLength(), 0u);
  BString text;
  EXPECT_EQ(broken.GetPredicate(&text), B_BAD_VALUE);
  // Without Clear, the next refusal could come from the earlier failure and not from B_CONTAINS
  // being used on a number.
  broken.Clear();
  broken.PushAttr("MAIL:when");
  broken.PushInt32(1);
  EXPECT_EQ(broken.PushOp(B_CONTAINS), B_BAD_VALUE);
}

TEST_F(QueryTest, ResultsAreOnlyEntriesThatExistAsIndexed) {
  MakeMailbox();
  // Moved through the layer: found at its new place.
  BEntry moved(kM2);
  ASSERT_EQ(moved.Rename("/boot/home/mail/old/m2"), B_OK);
  // Removed or replaced behind the layer's back: not found.
  ASSERT_EQ(unlink(Real(kM3).c_str()), 0);
  // The new file takes over m1's path but is another node without the attributes. A check that the
  // path exists would still report m1, so the result depends on comparing the node too.
  WriteReal("/boot/home/mail/in/m1.new", "other");
  ASSERT_EQ(rename(Real("/boot/home/mail/in/m1.new").c_str(), Real(kM1).c_str()), 0);

  EXPECT_EQ(Find("BEOS:TYPE == \"text/x-email\""), (Paths{"/boot/home/mail/old/m2", kM4}));

  BQuery query;
  BVolume volume;
  ASSERT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
  ASSERT_EQ(query.SetVolume(&volume), B_OK);
  ASSERT_EQ(query.SetPredicate("MAIL:when > 0"), B_OK);
  ASSERT_EQ(query.Fetch(), B_OK);
  BEntry entry;
  ASSERT_EQ(query.GetNextEntry(&entry), B_OK);
  EXPECT_TRUE(entry.Exists());
  // Once fetched, a query is fixed: neither a new predicate nor a second Fetch is accepted.
  EXPECT_EQ(query.SetPredicate("MAIL:when > 1"), B_NOT_ALLOWED);
  EXPECT_EQ(query.Fetch(), B_NOT_ALLOWED);
}

// Results are checked as they are handed out: entries removed, replaced or
// whose folder went after the fetch are skipped, the rest come in path order,
// also after a rewind.
TEST_F(QueryTest, EntriesGoneAfterTheFetchAreSkipped) {
  MakeMailbox();
  ASSERT_EQ(mkdir(Real("/boot/home/mail/gone").c_str(), 0755), 0);
  // In path order "gone" comes before "in" and "old", so m5 is the first result, handed out while
  // its folder still exists.
  Message("/boot/home/mail/gone/m5", "New", 5000);
  Message("/boot/home/mail/in/m6", "New", 6000);

  BQuery query;
  BVolume volume;
  ASSERT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
  ASSERT_EQ(query.SetVolume(&volume), B_OK);
  ASSERT_EQ(query.SetPredicate("BEOS:TYPE == \"text/x-email\""), B_OK);
  ASSERT_EQ(query.Fetch(), B_OK);

  entry_ref first;
  ASSERT_EQ(query.GetNextRef(&first), B_OK);
  EXPECT_EQ(BPath(&first).Path(), std::string("/boot/home/mail/gone/m5"));
  // Behind the layer's back, once the first result was handed out.
  ASSERT_EQ(unlink(Real(kM2).c_str()), 0);
  WriteReal("/boot/home/mail/in/m6.new", "other");
  ASSERT_EQ(rename(Real("/boot/home/mail/in/m6.new").c_str(), Real("/boot/home/mail/in/m6").c_str()),
            0);
  std::vector<std::string> rest;
  entry_ref ref;
  while (query.GetNextRef(&ref) == B_OK) rest.push_back(BPath(&ref).Path());
  EXPECT_EQ(rest, (std::vector<std::string>{kM1, kM3, kM4}));
  // Past the end the query keeps answering B_ENTRY_NOT_FOUND, also when asked again.
  EXPECT_EQ(query.GetNextRef(&ref), B_ENTRY_NOT_FOUND);

  // The file goes first, as rmdir removes only empty folders. m5 has been handed out already, so
  // only the walk after Rewind can show that it is skipped now.
  ASSERT_EQ(unlink(Real("/boot/home/mail/gone/m5").c_str()), 0);
  ASSERT_EQ(rmdir(Real("/boot/home/mail/gone").c_str()), 0);
  ASSERT_EQ(query.Rewind(), B_OK);
  BEntry entry;
  std::vector<std::string> again;
  while (query.GetNextEntry(&entry) == B_OK) {
    BPath path;
    ASSERT_EQ(entry.GetPath(&path), B_OK);
    again.push_back(path.Path());
  }
  EXPECT_EQ(again, (std::vector<std::string>{kM1, kM3, kM4}));
}

// Terms on one attribute within a conjunction are one range of the index,
// and-or groups are lists of nodes: the answers stay those of each term
// alone, also where an attribute holds numbers and texts.
TEST_F(QueryTest, RangesAndGroupsOfTermsAnswerAsTheirTerms) {
  MakeMailbox();
  // A date written as text compares as text with a text, as a number never.
  Make("/boot/home/mail/in/typed", "text/x-email");
  // This date is the text "2500". Against it even an unquoted constant is compared as text,
  // character by character: it lies between 1000 and 3000, but is below 50 and not above 500,
  // since "2" sorts before "5".
  SetString("/boot/home/mail/in/typed", "MAIL:when", "2500");
  const std::string typed = "/boot/home/mail/in/typed";
  struct Case {
    const char* predicate;
    Paths expected;
  };
  // Bounds that cross, or two different values for one attribute, give an empty range and no
  // error. Three bounds must all hold: above 0, below 1000 and at least 200 leaves the note's 500
  // but not m4's 100. The typed file has no status, so a status term drops it.
  const Case cases[] = {
      {"MAIL:when >= 1000 && MAIL:when < 3000", {kM1, kM2, typed}},
      {"MAIL:when > 1000 && MAIL:when <= 3000", {kM2, kM3, typed}},
      {"MAIL:when >= 1000 && MAIL:when < 3000 && BEOS:TYPE == \"text/x-email\"",
       {kM1, kM2, typed}},
      {"MAIL:when < \"3000\" && MAIL:when > \"1000\" && MAIL:when != 2000", {typed}},
      {"MAIL:when > 0 && MAIL:when < 1000 && MAIL:when >= 200", {kNote}},
      {"MAIL:when > 3000 && MAIL:when < 1000", {}},
      {"MAIL:when == 2000 && MAIL:when == 1000", {}},
      {"MAIL:when >= 2000 && MAIL:status == \"[nN]*\"", {kM2}},
      {"(MAIL:status == \"Read\" || (MAIL:status == \"[nN]ew\" && MAIL:when < 1500)) && "
       "BEOS:TYPE == \"text/x-email\"",
       {kM1, kM3}},
      // As text, "2500" is not above "500".
      {"(MAIL:status == \"Read\" || !(MAIL:when > 500)) && BEOS:TYPE == \"text/x-email\"",
       {kM3, kM4, typed}},
      {"MAIL:nothing == 5 || MAIL:status == \"Sent\"", {kM4}},
      {"(MAIL:when < 600 || MAIL:when > 2500) && (MAIL:status == \"[sS]*\" || MAIL:status == \"N*\")",
       {kM4, kNote}},
      {"MAIL:when == 2000 || MAIL:when == \"2500\"", {kM2, typed}},
      // A range or a pattern after a term of one value lists the nodes the
      // others are checked against.
      {"BEOS:TYPE == \"text/x-email\" && MAIL:when > 1500 && MAIL:status == \"[nN]*\"", {kM2}},
      {"BEOS:TYPE == \"text/x-email\" && MAIL:when < 50", {typed}},
      {"BEOS:TYPE == \"text/x-email\" && MAIL:when != 2000", {kM1, kM3, kM4, typed}},
      {"MAIL:status == \"[nN]*\" && BEOS:TYPE == \"text/plain\"", {kNote}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.predicate), c.expected) << c.predicate;
}

// Case-free patterns: letters in either case, other characters (LIKE's own
// wildcards among them) as they are, a letter of one case only as written.
TEST_F(QueryTest, CaseFreePatternsMatchOtherCharactersExactly) {
  // The subjects come in near pairs: b differs from a just where LIKE's '%' and '_' would match
  // any text or character, and e holds the upper-case form of the accented letter in d, two bytes
  // each in UTF-8.
  const struct {
    const char* file;
    const char* subject;
  } messages[] = {
      {"a", "50% OFF_now"}, {"b", "50x offXnow"}, {"c", "Tiered\\Off_"}, {"d", "n\xC3\xA9on Off"},
      {"e", "N\xC3\x89ON"},
  };
  for (const auto& message : messages) {
    std::string path = std::string("/boot/home/mail/in/") + message.file;
    Make(path, "text/x-email");
    SetString(path, "MAIL:subject", message.subject);
  }
  auto in = [](std::initializer_list<const char*> files) {
    Paths paths;
    for (const char* file : files) paths.insert(std::string("/boot/home/mail/in/") + file);
    return paths;
  };
  struct Case {
    const char* predicate;
    Paths expected;
  };
  // If '_' or '%' acted as a wildcard, b would turn up in the first two cases. The '?' stands for
  // one character and not one byte, or "[nN]?[oO][nN]*" would miss d and e. Two backslashes in the
  // predicate's text mean one in the subject.
  const Case cases[] = {
      {"MAIL:subject == \"*[oO][fF][fF]_*\"", in({"a", "c"})},
      {"MAIL:subject == \"*0% [oO]*\"", in({"a"})},
      {"MAIL:subject == \"*[oO][fF][fF]?[nN][oO][wW]\"", in({"a", "b"})},
      {"MAIL:subject == \"*\\\\[oO]*\"", in({"c"})},
      {"MAIL:subject == \"*Off*\"", in({"c", "d"})},
      {"MAIL:subject == \"[nN]\xC3\xA9*\"", in({"d"})},
      {"MAIL:subject == \"[nN]?[oO][nN]*\"", in({"d", "e"})},
      {"MAIL:subject == \"*[oO][fF][fF]\"", in({"d"})},
      {"MAIL:subject == \"*[fF][fF][*]*\"", {}},
      {"MAIL:subject != \"*[oO][fF][fF]*\"", in({"e"})},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.predicate), c.expected) << c.predicate;
}

// A case-free word without wildcards stands for its spellings, each a probe of
// the index: the answers are the pattern's, with plain characters, sets of
// one character, too many spellings and numbers kept apart as before.
TEST_F(QueryTest, CaseFreeWordsFindEverySpellingAndNothingElse) {
  MakeMailbox();
  Make("/boot/home/mail/in/star", "text/x-email");
  SetString("/boot/home/mail/in/star", "MAIL:status", "N*");
  Make("/boot/home/mail/in/long", "text/x-email");
  // Seven letters in either case make 2^7 = 128 spellings, against 8 for "new"; the file must be
  // found however many there are.
  SetString("/boot/home/mail/in/long", "MAIL:status", "PeNdInG");
  Make("/boot/home/mail/in/typed", "text/x-email");
  SetString("/boot/home/mail/in/typed", "MAIL:when", "2500");
  const std::string star = "/boot/home/mail/in/star";
  const std::string pending = "/boot/home/mail/in/long";
  const std::string typed = "/boot/home/mail/in/typed";
  struct Case {
    const char* predicate;
    Paths expected;
  };
  // The spellings cover the whole value, so "[nN][eE]" does not find New. A star that is escaped
  // or alone in a set is plain and matches only the file whose status is "N*". The typed file has
  // no status and so is missing from the != case, though its type fits. "[1]000" finds nothing,
  // because m1's 1000 is a number.
  const Case cases[] = {
      {"MAIL:status == \"[nN]ew\"", {kM1, kM2}},
      {"MAIL:status == \"[nN][eE][wW]\" && MAIL:status != \"new\"", {kM1, kNote}},
      {"MAIL:status == \"[nN]\\*\"", {star}},
      {"MAIL:status == \"[nN][*]\"", {star}},
      {"MAIL:status == \"[nN][eE]\"", {}},
      {"MAIL:status == \"[pP][eE][nN][dD][iI][nN][gG]\"", {pending}},
      {"MAIL:status != \"[rR][eE][aA][dD]\" && BEOS:TYPE == \"text/x-email\"",
       {kM1, kM2, kM4, star, pending}},
      {"(MAIL:status == \"[rR][eE][aA][dD]\" || MAIL:status == \"[sS]ent\") && "
       "BEOS:TYPE == \"text/x-email\"",
       {kM3, kM4}},
      // A text pattern never matches a number, whatever its digits.
      {"MAIL:when == \"[2]500\"", {typed}},
      {"MAIL:when == \"[1]000\"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.predicate), c.expected) << c.predicate;
}

TEST_F(QueryTest, SqlTextInNamesAndValuesIsData) {
  MakeMailbox();
  const std::string hostile = "') OR 1=1 --";
  SetString(kM1, "MAIL:subject", hostile);
  SetString(kM2, "MAIL:subject", "plain");
  // Here the same text serves as an attribute's name, since names are stored beside values.
  SetString(kM3, hostile.c_str(), "x");

  EXPECT_EQ(Find("MAIL:subject == \"') OR 1=1 --\""), Paths{kM1});
  // The same value as in the line before; in single quotes the inner quote needs a backslash.
  EXPECT_EQ(Find("MAIL:subject == '\\') OR 1=1 --'"), Paths{kM1});
  EXPECT_EQ(Find("MAIL:subject == \"\\\" OR 1=1 --\""), Paths{});
  EXPECT_EQ(Find("MAIL:subject == \"x' OR '1'='1\""), Paths{});
  EXPECT_EQ(Find("MAIL:subject == \"\\\"); DROP TABLE attrs; --\""), Paths{});
  SetString(kM4, "x';--", "x");
  // An attribute name stands unquoted in a predicate, so the parser has to take the quote,
  // semicolon and dashes as part of it.
  EXPECT_EQ(Find("x';-- == \"x\""), Paths{kM4});
  EXPECT_EQ(Find("MAIL:subject == \"plain\""), Paths{kM2});
  // All four messages are still found after the queries above, so none of their text changed the
  // index.
  EXPECT_EQ(Find("BEOS:TYPE == \"text/x-email\"").size(), 4u);
}

TEST_F(QueryTest, MalformedPredicatesAreRefused) {
  MakeMailbox();
  // The last entry needs its length of 6, or the string would stop at the zero inside it; Run
  // passes it on as a C string, so the parser sees an operand that is never closed. The entry with
  // 5000 balanced parentheses is well formed and refused for its depth alone, while 50 levels must
  // run further down.
  const std::vector<std::string> bad = {
      "",
      "   ",
      "MAIL:when",
      "MAIL:when ==",
      "== 5",
      "MAIL:status == \"New",
      "MAIL:status == 'New",
      "MAIL:status == \"New\\",
      "(MAIL:when == 5",
      "MAIL:when == 5)",
      "((MAIL:when == 5) && (MAIL:when == 6)",
      "MAIL:when == 5 &&",
      "|| MAIL:when == 5",
      "MAIL:when ~ 5",
      "MAIL:when == 5 MAIL:when == 6",
      "!",
      "()",
      std::string(100000, '('),
      std::string(100000, '!') + "a==1",
      std::string(5000, '(') + "a==1" + std::string(5000, ')'),
      std::string("a==\"\0\"", 6),
  };
  for (const std::string& predicate : bad) {
    Paths found;
    // Only the first 40 characters go into the message, as some of these predicates are 100000
    // long.
    EXPECT_EQ(Run(predicate, &found), B_BAD_VALUE) << predicate.substr(0, 40);
  }

  // Long but reasonable predicates still run.
  std::string chain = "MAIL:when == 1000";
  // The added terms ask for 2000 to 2099, so m2 joins m1 and m3 with 3000 stays out.
  for (int i = 0; i < 100; i++) chain += " || MAIL:when == " + std::to_string(2000 + i);
  EXPECT_EQ(Find(chain), (Paths{kM1, kM2}));
  std::string nested = std::string(50, '(') + "MAIL:when == 1000" + std::string(50, ')');
  EXPECT_EQ(Find(nested), Paths{kM1});
  // An even number of negations cancels out, which leaves m1.
  EXPECT_EQ(Find(std::string(150, '!') + "(MAIL:when == 1000)"), (Paths{kM1}));
  // Alternating operators nest in the statement too: answered or refused
  // with an error, never a crash.
  std::string alternating = "MAIL:when == 1000";
  for (int i = 0; i < 60; i++)
    alternating = "(MAIL:when == " + std::to_string(i) + (i % 2 ? " && " : " || ") + alternating + ")";
  Paths found;
  status_t status = Run(alternating, &found);
  EXPECT_TRUE(status == B_OK || status == B_BAD_VALUE) << status;

  BQuery noVolume;
  ASSERT_EQ(noVolume.SetPredicate("MAIL:when == 1000"), B_OK);
  // Fetch needs both a volume and a predicate and gives the same error when either is absent.
  EXPECT_EQ(noVolume.Fetch(), B_NO_INIT);
  BQuery noPredicate;
  BVolume volume;
  ASSERT_EQ(BVolumeRoster().GetBootVolume(&volume), B_OK);
  ASSERT_EQ(noPredicate.SetVolume(&volume), B_OK);
  EXPECT_EQ(noPredicate.Fetch(), B_NO_INIT);
  entry_ref ref;
  // Asking for results without a successful Fetch gives B_FILE_ERROR, distinct from the
  // B_ENTRY_NOT_FOUND at the end of a list.
  EXPECT_EQ(noPredicate.GetNextRef(&ref), B_FILE_ERROR);
}

TEST_F(QueryTest, BootVolumeIsTheVirtualRoot) {
  BVolumeRoster roster;
  BVolume volume;
  ASSERT_EQ(roster.GetNextVolume(&volume), B_OK);
  // The roster lists one volume and then ends. The failed call must leave the volume as it was,
  // because it is compared with the boot volume and given to a query below.
  EXPECT_EQ(roster.GetNextVolume(&volume), B_BAD_VALUE);
  BVolume boot;
  ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
  EXPECT_EQ(boot, volume);
  EXPECT_TRUE(boot.KnowsQuery());
  EXPECT_TRUE(boot.KnowsAttr());
  struct stat st;
  ASSERT_EQ(stat(fRealRoot.c_str(), &st), 0);
  EXPECT_EQ(boot.Device(), st.st_dev);
  // Only the device that holds the root counts as a volume; another number is refused.
  EXPECT_EQ(BVolume(st.st_dev + 1).InitCheck(), B_BAD_VALUE);
  BQuery query;
  EXPECT_EQ(query.SetVolume(&volume), B_OK);
  BVolume unset;
  EXPECT_EQ(query.SetVolume(&unset), B_BAD_VALUE);
}

}  // namespace
