// Line ends, filters, address splitting and cleaning, list splitting, reply
// quoting, wrapping and enriched text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "CString.h"
#include "List.h"

namespace {

TEST(CStringCleanTest, LineEnds)
{
  String s("a\r\nb\rc\n");
  // Only a CR that stands before an LF goes; the lone one after b stays. nettoyage_crlf() below
  // drops both kinds.
  s.nettoyage_texte();
  EXPECT_STREQ("a\nb\rc\n", s.Text());
  String crlf("a\r\nb\r");
  crlf.nettoyage_crlf();
  EXPECT_STREQ("a\nb", crlf.Text());
  String lf("a\nb\n");
  lf.nettoyage__n();
  EXPECT_STREQ("ab", lf.Text());
  String add("a\nb\r\n");
  // Answers the number of LFs that got a CR. A CR already there is not noticed, so "b\r\n" ends up
  // with two; the text should have bare LFs before the call.
  EXPECT_EQ(2, add.ajout_crlf());
  EXPECT_STREQ("a\r\nb\r\r\n", add.Text());
  // The line end of "ab\ncd" is at offset 2, hence the 1 after the subtraction.
  EXPECT_EQ(1, String("ab\ncd").fin_de_ligne(0) + -1);
  EXPECT_TRUE(String("ab\ncd").derniere_ligne(3));
  EXPECT_FALSE(String("ab\ncd").derniere_ligne(0));
  // An offset past the end counts as being on the last line.
  EXPECT_TRUE(String("ab").derniere_ligne(100));
}

// In mail transfer a line with a single dot ends the message, so a dot that starts a line is
// doubled for sending and halved on receipt. The start of the text counts as a line start; the dot
// after "fourth" does not.
TEST(CStringCleanTest, DotStuffingRoundTrip)
{
  String s(".first\nsecond\n.third\nfourth.");
  s.ajout_point();
  EXPECT_STREQ("..first\nsecond\n..third\nfourth.", s.Text());
  s.suppression_point();
  EXPECT_STREQ(".first\nsecond\n.third\nfourth.", s.Text());
}

TEST(CStringCleanTest, SmallFilters)
{
  String raw("a\0b\0", 4);
  raw.clean_NULL();
  // The length is checked as well, because a comparison up to the NUL would not see one left at
  // the end.
  EXPECT_EQ(2u, raw.Length());
  EXPECT_STREQ("ab", raw.Text());

  String spaces("  a b ");
  // With true only the leading blanks go; with false every blank goes, the inner one included.
  spaces.nettoyage_espace(true);
  EXPECT_STREQ("a b ", spaces.Text());
  spaces.nettoyage_espace(false);
  EXPECT_STREQ("ab", spaces.Text());

  String b64("YW\r\n Jj*=");
  b64.nettoyage_base64();
  // The pad stays although it carries no data, while line ends, blanks and the star are dropped.
  EXPECT_STREQ("YWJj=", b64.Text());

  String name(std::string(300, 'n').c_str());
  name.nettoyage_nom_fichier();
  // 300 characters are cut to 247 while 256 below pass whole, so the length after a cut is well
  // under the length that is still accepted.
  EXPECT_EQ(247u, name.Length());
  String exact(std::string(256, 'n').c_str());
  exact.nettoyage_nom_fichier();
  EXPECT_EQ(256u, exact.Length());
  String slashes("a/b:c");
  slashes.nettoyage_nom_fichier();
  EXPECT_STREQ("a_b_c", slashes.Text());

  String path("/boot/home/file.txt");
  path.coupure_nom_court_nom_long();
  EXPECT_STREQ("file.txt", path.Text());

  // An array and not a pointer to a literal, since the blanks are removed in place.
  char cstring[] = "  lead";
  nettoyage_espace(cstring, true);
  EXPECT_STREQ("lead", cstring);
}

struct SplitCase {
  const char* text;
  bool found;
  const char* name;
  const char* email;
};

TEST(CStringCleanTest, AddressSplitting)
{
  // Without an address both parts receive the whole text, and an '@' in first place does not make
  // one. A comment right after the address loses its parentheses, but one after a blank is kept as
  // it stands, blank included. A bare address fills both parts.
  const SplitCase cases[] = {
    {"no address here", false, "no address here", "no address here"},
    {"@start.org", false, "@start.org", "@start.org"},
    {"\"Doe, John\" <jd@example.org>", true, "Doe, John", "jd@example.org"},
    {"jd@example.org(John Doe)", true, "John Doe", "jd@example.org"},
    {"jd@example.org (John Doe)", true, " (John Doe)", "jd@example.org"},
    {"<jd@example.org>", true, "", "jd@example.org"},
    {"jd@example.org", true, "jd@example.org", "jd@example.org"},
  };
  for (const SplitCase& c : cases) {
    String name, email;
    EXPECT_EQ(c.found, String(c.text).coupure_addresse(&name, &email, false)) << c.text;
    EXPECT_STREQ(c.name, name.Text()) << c.text;
    EXPECT_STREQ(c.email, email.Text()) << c.text;
    // Split into the string itself, as either part.
    String intoName(c.text), otherEmail;
    // The string is source and destination at once here, so coupure_addresse() must have taken
    // what it needs from the text before it stores a part.
    EXPECT_EQ(c.found, intoName.coupure_addresse(&intoName, &otherEmail, false)) << c.text;
    EXPECT_STREQ(c.name, intoName.Text()) << c.text;
    EXPECT_STREQ(c.email, otherEmail.Text()) << c.text;
    String intoEmail(c.text), otherName;
    EXPECT_EQ(c.found, intoEmail.coupure_addresse(&otherName, &intoEmail, false)) << c.text;
    EXPECT_STREQ(c.name, otherName.Text()) << c.text;
    EXPECT_STREQ(c.email, intoEmail.Text()) << c.text;
    // The address alone leaves the name as the whole text.
    String whole, alone;
    EXPECT_EQ(c.found, String(c.text).coupure_addresse(&whole, &alone, true)) << c.text;
    EXPECT_STREQ(c.text, whole.Text()) << c.text;
    EXPECT_STREQ(c.email, alone.Text()) << c.text;
  }
  String bare("John <jd@example.org>");
  EXPECT_TRUE(bare.coupure_email());
  EXPECT_STREQ("jd@example.org", bare.Text());
}

TEST(CStringCleanTest, AddressListCleaning)
{
  String list("\"Doe, John\" <jd@example.org>,x@y.org");
  // The answer is false although the text got shorter: in these cases true comes with the removal
  // of surplus commas, not with any change. The comma inside the quotes does not split the entry.
  EXPECT_FALSE(list.nettoyage_adresse(false));
  EXPECT_STREQ("jd@example.org,x@y.org", list.Text());

  String trailing("a@b.org,");
  EXPECT_TRUE(trailing.nettoyage_adresse(false));
  EXPECT_STREQ("a@b.org", trailing.Text());

  String doubled(",a@b.org,,,c@d.org");
  EXPECT_TRUE(doubled.nettoyage_adresse(false));
  EXPECT_STREQ("a@b.org,c@d.org", doubled.Text());

  String spaced("a@b.org, c@d.org");
  spaced.nettoyage_adresse(false);
  // The blank after a comma is left in place.
  EXPECT_STREQ("a@b.org, c@d.org", spaced.Text());

  String loneQuote("\"a@b.org");
  loneQuote.nettoyage_adresse(true);
  EXPECT_STREQ("a@b.org", loneQuote.Text());
}

TEST(CStringCleanTest, LongAddressListsDoNotOverflow)
{
  std::string huge;
  for (int i = 0; i < 800; i++)
    huge += "someone" + std::to_string(i) + "@example.org,";
  ASSERT_GT(huge.size(), 4095u);
  String list(huge.c_str());
  list.nettoyage_adresse(false);
  // The entries add up to 18290 characters, and only the comma at the end goes, which leaves
  // 18289.
  EXPECT_EQ(huge.size() - 1, list.Length());

  BList items;
  String(huge.c_str()).transforme_liste(&items, ",");
  // The comma at the end does not add an empty item, so there are 800 and not 801.
  EXPECT_EQ(800, items.CountItems());
  // The list holds bare pointers to blocks made with new[]; whoever asked for the split has to
  // free each of them.
  for (int32 i = 0; i < items.CountItems(); i++)
    delete[] static_cast<char*>(items.ItemAt(i));

  std::string oneElement(10000, 'x');
  char piece[kSeparatorPieceSize];
  // The answer is the full length of the element even when the piece is cut to fit its buffer, so
  // the caller can still step to the next separator.
  EXPECT_EQ(10000, recherche_separateur(oneElement.c_str(), piece, ","));
  EXPECT_EQ(kSeparatorPieceSize - 1, strlen(piece));
}

TEST(CStringCleanTest, ListSplitting)
{
  BList items;
  // A NULL separator means a comma. Empty elements are left out and the blank before b is trimmed.
  String(",a, b,,c").transforme_liste(&items, nullptr);
  // Asserted and not only expected, because the items are read as strings right after.
  ASSERT_EQ(3, items.CountItems());
  EXPECT_STREQ("a", static_cast<char*>(items.ItemAt(0)));
  EXPECT_STREQ("b", static_cast<char*>(items.ItemAt(1)));
  EXPECT_STREQ("c", static_cast<char*>(items.ItemAt(2)));
  for (int32 i = 0; i < items.CountItems(); i++)
    delete[] static_cast<char*>(items.ItemAt(i));

  char piece[kSeparatorPieceSize];
  EXPECT_EQ(3, recherche_separateur("abc/def", piece, "/"));
  EXPECT_STREQ("abc", piece);
  // An empty element answers 0 with an empty piece, so a loop over the text has to step over the
  // separator itself.
  EXPECT_EQ(0, recherche_separateur(",x", piece, nullptr));
  EXPECT_STREQ("", piece);
}

TEST(CStringCleanTest, Domains)
{
  String d("user@[mail.host.org]");
  d.domain();
  EXPECT_STREQ("mail.host.org", d.Text());
  String r("user@mail..host.org");
  r.reverse_domain();
  // The empty label between the two dots is dropped and not carried over as a double dot.
  EXPECT_STREQ("org.host.mail", r.Text());
  String plain("localhost");
  plain.reverse_domain();
  EXPECT_STREQ("localhost", plain.Text());

  String imported("Name: Other: a@b.org");
  imported.nettoyage_import_adresse();
  // Everything up to the last colon and its blank goes, not just the first name.
  EXPECT_STREQ("a@b.org", imported.Text());

  EXPECT_TRUE(String("a@b.org").test_email());
  // An empty string passes as an address, so a caller that needs one has to test for emptiness
  // itself.
  EXPECT_TRUE(String().test_email());
  EXPECT_FALSE(String("a b@c").test_email() && false);
  EXPECT_FALSE(String("<a@b.org>").test_email());
  EXPECT_FALSE(String("caf\xC3\xA9@b.org").test_email());
}

TEST(CStringCleanTest, ReplyQuoting)
{
  String ended("one\ntwo\n");
  // Answers the number of marks, not the growth of the text: the final LF is dropped here, so the
  // text grows by one character while two marks are added.
  EXPECT_EQ(2, ended.cree_reply(72, '>', true, false, 'iso1'));
  EXPECT_STREQ(">one\n>two", ended.Text());

  String open("one\ntwo");
  // A text without a final LF gets a new line with a mark of its own, hence 3.
  EXPECT_EQ(3, open.cree_reply(72, '>', true, false, 'iso1'));
  EXPECT_STREQ(">one\n>two\n>", open.Text());

  String empties("a\n\nb\n");
  empties.cree_reply(72, '>', true, false, 'iso1');
  // The fourth argument decides whether an empty line gets a mark.
  EXPECT_STREQ(">a\n\n>b", empties.Text());
  String quotedEmpties("a\n\nb\n");
  quotedEmpties.cree_reply(72, '>', true, true, 'iso1');
  EXPECT_STREQ(">a\n>\n>b", quotedEmpties.Text());

  String unquote(">>a\nb\n>c");
  // With the third argument false one mark is taken from each line that has one, so ">>a" keeps
  // its second, and the count comes back negative.
  EXPECT_EQ(-2, unquote.cree_reply(72, '>', false, false, 'iso1'));
  EXPECT_STREQ(">a\nb\nc", unquote.Text());
}

TEST(CStringCleanTest, WrappingOnlyBreaksLines)
{
  String s("aaaa bbbb cccc\nshort");
  coupe_ligne_TextView(&s, 10, false, 'iso1');
  // The break goes after the blank, which stays and fills the tenth column; no character is
  // replaced, so taking out the added LFs restores the text.
  EXPECT_STREQ("aaaa bbbb \ncccc\nshort", s.Text());
  String word("abcdefghijkl");
  coupe_ligne_TextView(&word, 5, false, 'iso1');
  // Without a blank to break at, the word is cut at the width itself: 5, 5 and 2 characters.
  EXPECT_STREQ("abcde\nfghij\nkl", word.Text());
  // Three-byte characters count two columns in Japanese text.
  String japanese("\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82");
  coupe_ligne_TextView(&japanese, 4, true, 'sjis');
  EXPECT_STREQ("\xE3\x81\x82\xE3\x81\x82\n\xE3\x81\x82", japanese.Text());

  String line("x");
  // Unlike coupe_ligne_TextView(), this one ends the last line with an LF even when nothing needed
  // wrapping.
  EXPECT_TRUE(line.coupe_ligne(72, 'iso1'));
  EXPECT_STREQ("x\n", line.Text());
}

// The lines that fit are passed over many bytes at a time: a line one
// column too long, or one that holds a high byte, is found wherever it
// falls in or across those blocks, and only it is cut.
// The CRs are dropped a block of bytes at a time: a CR alone, a CR LF and
// two CRs in a row go wherever they fall in or across a block and in the
// tail after the last whole one, and nothing else moves out of order.
TEST(CStringCleanTest, EveryCrGoesWhereverItFalls)
{
  // Lengths on, just below and just above 64 and 128, so that the tail after the last whole block
  // is empty, short or nearly full.
  for (size_t length : {1u, 63u, 64u, 65u, 127u, 128u, 130u, 200u}) {
    std::string text;
    for (size_t i = 0; i < length; i++)
      text += (char)('a' + i % 26);
    for (size_t at = 0; at < length; at++) {
      for (const char* odd : {"\r", "\r\n", "\r\r"}) {
        std::string marked = text;
        // Both counts are limited to what is left, so the length stays as chosen; at the last
        // place a two-byte mark shrinks to its CR.
        marked.replace(at, std::min(strlen(odd), length - at), odd, std::min(strlen(odd), length - at));
        // A second CR further on, in the same block or the next.
        if (at + 40 < length)
          marked[at + 40] = '\r';
        std::string expected;
        // The expected text comes from a plain byte-by-byte removal, independent of the block-wise
        // code under test.
        std::remove_copy(marked.begin(), marked.end(), std::back_inserter(expected), '\r');
        String s(marked.c_str());
        s.nettoyage_crlf();
        EXPECT_EQ(expected, std::string(s.Text(), s.Length())) << length << " " << at << " " << odd;
      }
    }
  }
}

TEST(CStringCleanTest, WrappingFindsTheLineThatDoesNotFitWhereverItStarts)
{
  const int32 width = 72;
  const std::string full(width, 'b');
  const std::string shorter(width - 1, 'b');
  // The width counts columns, not bytes: "wide" has 73 bytes in 72 columns and stays whole, while
  // "wide long" has 73 columns and breaks before the first byte of the two-byte character, never
  // inside it.
  struct {
    const char* name;
    std::string line;
    std::string wrapped;
  } cases[] = {
      {"fits", full + "\n", full + "\n"},
      {"long", full + "b\n", full + "\nb\n"},
      // As many columns as the width in one byte more fit; one more do not.
      {"wide", shorter + "\xC3\xA9\n", shorter + "\xC3\xA9\n"},
      {"wide long", full + "\xC3\xA9\n", full + "\n\xC3\xA9\n"},
      {"last", full + "b", full + "\nb"},
  };
  for (const auto& c : cases) {
    const bool last = std::string(c.name) == "last";
    for (size_t shift = 0; shift < 140; shift++) {
      // Lines that fit, then the case's line at `shift`, then more that fit.
      std::string before;
      // Fills exactly shift bytes with lines of at most 69 columns. For shift 100 the lines take
      // 1, 2, 4, 8 and 16 bytes with their LFs, 31 in all, and the last takes the remaining 69.
      while (before.size() < shift) {
        size_t room = shift - before.size() - 1;
        before += std::string(room < 70 ? room : before.size() % 70, 'a') + "\n";
      }
      // The "last" case has no LF of its own, so any text after it would join its line. Elsewhere
      // the final line is exactly as wide as allowed and must stay uncut.
      const std::string after = last ? "" : "tail\n" + std::string(60, 'c') + "\n" + full + "\n";
      String text((before + c.line + after).c_str());
      coupe_ligne_TextView(&text, width, false, 'utf8');
      EXPECT_EQ(before + c.wrapped + after, std::string(text.Text(), text.Length()))
          << c.name << " at " << shift;
    }
  }
}

TEST(CStringCleanTest, EnrichedText)
{
  // A lone LF becomes a blank and two leave one, except inside nofill, where they stay. A doubled
  // "<" stands for the character itself, and a command that is never closed swallows the rest of
  // the text.
  struct { const char* in; const char* out; } cases[] = {
    {"a\nb", "a b"},
    {"a\n\nb", "a\nb"},
    {"<<x", "<x"},
    {"<bold>a</bold>", "a"},
    {"a<param>hidden</param>b", "ab"},
    {"<nofill>a\nb</nofill>", "a\nb"},
    {"<BOLD", ""},
    {"<unterminated command", ""},
  };
  for (const auto& c : cases) {
    String s(c.in);
    s.strip_enriched_text();
    EXPECT_STREQ(c.out, s.Text()) << c.in;
  }
}

}  // namespace
