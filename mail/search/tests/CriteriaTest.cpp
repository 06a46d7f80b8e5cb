// Search criteria: the "SEAR:" message form, duplicates, the case-free
// pattern, and the query predicate that Optimize writes or refuses.
#include <gtest/gtest.h>

#include "Query.h"
#include "String.h"
#include "SearchTest.h"

// Checks a list of search criteria at three stages: stored in a message and read back, turned into
// case-free patterns, and written as a query predicate. The cases build a
// ParlecSearcherDescription, fill it through add_searcher or charge, and compare what comes out
// with literal texts. Predicates are compared as whole strings, so a change in bracketing or term
// order fails here even when the query means the same. Dates are judged against the fixed kNow,
// which keeps relative ones repeatable.
class Criteria : public SearchTest {
protected:
  // Gives "refused" when Optimize returns false, so a refusal shows up as a plain string mismatch
  // in the predicate table.
  static std::string Predicate(ParlecSearcherDescription& d)
  {
    BQuery q;
    if (!d.Optimize(&q, kNow))
      return "refused";
    BString text;
    q.GetPredicate(&text);
    return text.String();
  }
};

TEST_F(Criteria, RoundTripAndShortArrays)
{
  ParlecSearcherDescription d("recherche");
  d.add_searcher(new ParlecSearcher(4, 2, 1, "Offer"));
  d.add_searcher(new ParlecSearcher(9, 0, 0, "4"));
  d.add_searcher(new ParlecSearcher(0, 3, 0, "joe \"x\" [*]"));
  BMessage m;
  d.sauve(&m);
  ParlecSearcherDescription back("other");
  back.charge(&m);
  // The name travels in the message too: charge replaces "other", the name given at construction.
  EXPECT_STREQ("recherche", back.nom.Text());
  ASSERT_EQ(3, back.CountItems());
  for (int32 i = 0; i < 3; i++) {
    EXPECT_EQ(d.SearcherAt(i)->champ, back.SearcherAt(i)->champ);
    EXPECT_EQ(d.SearcherAt(i)->test, back.SearcherAt(i)->test);
    EXPECT_EQ(d.SearcherAt(i)->operateur, back.SearcherAt(i)->operateur);
    EXPECT_STREQ(d.SearcherAt(i)->comparaison.Text(), back.SearcherAt(i)->comparaison.Text());
    // The pattern isn't carried over by the message; comparaison2 is empty until transforme fills
    // it.
    EXPECT_EQ(0u, back.SearcherAt(i)->comparaison2.Length());
  }

  // "SEAR:nb" 3 with two texts: the third criterion keeps the defaults.
  BMessage shorter;
  shorter.AddInt32("SEAR:nb", 3);
  for (int i = 0; i < 3; i++) {
    shorter.AddInt8("SEAR:champ", 4);
    shorter.AddInt8("SEAR:test", 2);
  }
  shorter.AddString("SEAR:comparaison", "a");
  shorter.AddString("SEAR:comparaison", "b");
  ParlecSearcherDescription partial("p");
  partial.charge(&shorter);
  // "SEAR:nb" sets the number of criteria, not the shortest array. Field and test have three
  // values each, so only the third text falls back to its default.
  ASSERT_EQ(3, partial.CountItems());
  EXPECT_STREQ("", partial.SearcherAt(2)->comparaison.Text());
  EXPECT_EQ(4, partial.SearcherAt(2)->champ);
  EXPECT_STREQ("p", partial.nom.Text());

  // No "SEAR:nb": no criterion; a huge count stays bounded.
  BMessage none;
  ParlecSearcherDescription empty("e");
  empty.charge(&none);
  EXPECT_EQ(0, empty.CountItems());
  BMessage huge;
  huge.AddInt32("SEAR:nb", 2000000000);
  empty.charge(&huge);
  EXPECT_LE(empty.CountItems(), 1000);
}

TEST_F(Criteria, DuplicatesAndPattern)
{
  ParlecSearcherDescription d("recherche");
  EXPECT_TRUE(d.add_searcher(4, 0, 0, "x"));
  // Field and text alone make a duplicate: another test and operator don't save this one. The next
  // two pass because the field differs, then the case of the text, which leaves three.
  EXPECT_FALSE(d.add_searcher(4, 2, 1, "x"));
  EXPECT_TRUE(d.add_searcher(0, 2, 0, "x"));
  EXPECT_TRUE(d.add_searcher(4, 2, 0, "X"));
  EXPECT_EQ(3, d.CountItems());

  // An ASCII letter becomes a two-case class, pattern characters get a backslash, and digits,
  // spaces and UTF-8 bytes pass unchanged. So "a*b?" gives [aA]\*[bB]\?.
  struct {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"Joe 2", "[jJ][oO][eE] 2"},
      {"a*b?", "[aA]\\*[bB]\\?"},
      {"[x]\\", "\\[[xX]\\]\\\\"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9[tT]\xc3\xa9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    ParlecSearcher s(0, 2, 0, c.text);
    s.transforme();
    EXPECT_STREQ(c.pattern, s.comparaison2.Text()) << c.text;
  }
}

TEST_F(Criteria, PredicateTexts)
{
  // A criterion's operator joins it to the one after it, 1 being "or". Sizes cover a whole
  // kilobyte: 10 runs from 10 * 1024 = 10240 up to but not including 11 * 1024 = 11264. A calendar
  // day is likewise half-open, 86400 seconds from midnight, while "yesterday" is kNow less 86400,
  // not rounded to a midnight.
  struct {
    std::vector<Criterion> criteria;
    std::string predicate;
  } cases[] = {
      // From contains joe and Subject is not hello.
      {{{0, 2, 0, "joe"}, {4, 1, 0, "hello"}},
       "(((MAIL:from==\"*[jJ][oO][eE]*\")&&(!(MAIL:subject==\"hello\")))&&"
       "(BEOS:TYPE==\"text/x-email\"))"},
      {{{4, 2, 0, "Offer"}},
       "((MAIL:subject==\"*[oO][fF][fF][eE][rR]*\")&&(BEOS:TYPE==\"text/x-email\"))"},
      // Status 4 is Draft (status 7), 0 New (status 1).
      {{{9, 0, 0, "4"}},
       std::string("((MAIL:status==\"") + bemail_status(7, true) +
           "\")&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{9, 0, 0, "0"}},
       std::string("((MAIL:status==\"") + bemail_status(1, true) +
           "\")&&(BEOS:TYPE==\"text/x-email\"))"},
      // A or B and C is A or (B and C).
      {{{0, 2, 1, "a"}, {0, 2, 0, "b"}, {0, 2, 0, "c"}},
       "(((MAIL:from==\"*[aA]*\")||((MAIL:from==\"*[bB]*\")&&(MAIL:from==\"*[cC]*\")))&&"
       "(BEOS:TYPE==\"text/x-email\"))"},
      // Size 10 KB: is, greater than, less than, is not.
      {{{12, 0, 0, "10"}},
       "(((size>=10240)&&(size<11264))&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{12, 18, 0, "10"}}, "((size>=11264)&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{12, 19, 0, "10"}}, "((size<10240)&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{12, 1, 0, "10"}},
       "(((size<10240)||(size>=11264))&&(BEOS:TYPE==\"text/x-email\"))"},
      // Date is 6/15/2026 (UTC): that day; before its start, after the next day.
      {{{7, 0, 0, "6/15/2026"}},
       "(((MAIL:when>=1781481600)&&(MAIL:when<1781568000))&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{7, 10, 0, "6/15/2026"}}, "((MAIL:when<1781481600)&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{7, 11, 0, "6/15/2026"}}, "((MAIL:when>=1781568000)&&(BEOS:TYPE==\"text/x-email\"))"},
      {{{7, 10, 0, "yesterday"}},
       "((MAIL:when<" + std::to_string(kNow - 86400) + ")&&(BEOS:TYPE==\"text/x-email\"))"},
  };
  for (auto& c : cases) {
    ParlecSearcherDescription d("recherche");
    for (const Criterion& criterion : c.criteria)
      d.add_searcher(new ParlecSearcher(criterion.field, criterion.test, criterion.op,
                                        criterion.text));
    EXPECT_EQ(c.predicate, Predicate(d));
  }
}

TEST_F(Criteria, ValuesHoldingQueryCharacters)
{
  // The user's text never changes the query: it stays one quoted value.
  ParlecSearcherDescription d("recherche");
  // Left unescaped, the first quote would close the value and the rest would be read as further
  // query terms.
  d.add_searcher(new ParlecSearcher(4, 2, 0, "a\"||(x==\"*\")&&\\'[?]"));
  std::string predicate = Predicate(d);
  // Stops here on a refusal, since the word "refused" would otherwise be handed to the parser
  // below.
  ASSERT_NE("refused", predicate);
  BQuery check;
  EXPECT_EQ(B_OK, check.SetPredicate(predicate.c_str()));
}

TEST_F(Criteria, OptimizeRefuses)
{
  std::vector<Criterion> refused = {
      {5, 2, 0, "x"},  {6, 0, 0, "x"},  {10, 0, 0, "1"}, {11, 2, 0, "x"}, {13, 18, 0, "3"},
      {14, 0, 0, "1"}, {15, 2, 0, "x"}, {16, 2, 0, "x"}, {4, 8, 0, "x"},  {4, 9, 0, "x"},
      {4, 12, 0, ""},  {4, 13, 0, ""},  {0, 14, 0, "b"}, {0, 15, 0, "b"}, {0, 16, 0, "g"},
      {0, 17, 0, "g"},
      // Cases the index would judge otherwise than the walk.
      {8, 1, 0, "1"}, {8, 0, 0, "2"}, {7, 0, 0, "not a date"}, {9, 0, 0, "9"}, {4, 2, 0, ""},
  };
  for (const Criterion& bad : refused) {
    ParlecSearcherDescription d("recherche");
    // This criterion can be indexed by itself, but it is joined by "or" to the bad one; a query
    // leaving the bad one out would miss its hits. One such criterion therefore refuses the whole
    // list.
    d.add_searcher(new ParlecSearcher(4, 2, 1, "fine"));
    d.add_searcher(new ParlecSearcher(bad.field, bad.test, bad.op, bad.text));
    BQuery q;
    // Set beforehand so that a refusal which had already written part of a predicate would be
    // noticed.
    q.SetPredicate("(MAIL:subject==\"kept\")");
    EXPECT_FALSE(d.Optimize(&q, kNow)) << int(bad.field) << "/" << int(bad.test);
    BString kept;
    q.GetPredicate(&kept);
    EXPECT_STREQ("(MAIL:subject==\"kept\")", kept.String());
  }
  ParlecSearcherDescription empty("recherche");
  BQuery q;
  // With no criteria there is nothing to query for, and that counts as a refusal too.
  EXPECT_FALSE(empty.Optimize(&q, kNow));
}
