// The mail client's String: construction, edits, searches, UTF-8 tests and
// the free text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "CString.h"

namespace {

std::string Bytes(const String& s)
{
  return std::string(s.Text(), s.Length());
}

TEST(CStringTest, ConstructionAndAssignment)
{
  String empty;
  EXPECT_EQ(0u, empty.Length());
  EXPECT_STREQ("", empty.Text());
  EXPECT_EQ(-1, empty.Find("a"));
  EXPECT_EQ(0, empty[0]);
  EXPECT_EQ(0, empty[(uint32)-1]);

  EXPECT_STREQ("-5", String((int32)-5).Text());
  String counted("a\0b", 3);
  EXPECT_EQ(3u, counted.Length());
  EXPECT_EQ(std::string("a\0b", 3), Bytes(counted));

  String self("self");
  self = self;
  EXPECT_STREQ("self", self.Text());
  self = self.Text();
  EXPECT_STREQ("self", self.Text());
  self.Set(nullptr, 0);
  EXPECT_EQ(0u, self.Length());
}

// Empty texts share one block: every way of making one, and every edit and
// clean-up applied to one, leaves a valid empty text, and text given to one
// of them reaches no other.
TEST(CStringTest, EmptyTextsStaySeparateThroughEdits)
{
  struct Case {
    const char* name;
    void (*edit)(String* s);
    const char* expected;
  };
  const Case cases[] = {
      {"nothing", [](String*) {}, ""},
      {"remove", [](String* s) { s->Remove(0); }, ""},
      {"erase nothing", [](String* s) { s->Replace("", 0, 0); }, ""},
      {"keep", [](String* s) { s->Keep(0, 0); }, ""},
      {"reduce", [](String* s) { s->Reduce(0, 0); }, ""},
      {"cut at a byte", [](String* s) { s->nettoyage('x', true); }, ""},
      {"remove bytes", [](String* s) { s->nettoyage('x', false); }, ""},
      {"back clean-up", [](String* s) { s->r_nettoyage('>', true); }, ""},
      {"case", [](String* s) { s->ToUpper(); s->ToLower(); }, ""},
      {"replace byte", [](String* s) { s->Replace('a', 'b'); }, ""},
      {"spaces", [](String* s) { s->nettoyage_espace(false); }, ""},
      {"leading spaces", [](String* s) { s->nettoyage_espace(true); }, ""},
      {"quoted-printable", [](String* s) { s->decode_quoted_printable(false); }, ""},
      {"line ends", [](String* s) { s->nettoyage_crlf(); }, ""},
      {"NULs", [](String* s) { s->clean_NULL(); }, ""},
      {"append", [](String* s) { *s += "x"; }, "x"},
      {"append byte", [](String* s) { *s += 'y'; }, "y"},
      {"insert", [](String* s) { s->Insert("ab", 0); }, "ab"},
      {"pad", [](String* s) { s->Pad(3, '-'); }, "---"},
      {"set then empty", [](String* s) { *s = "abc"; s->Keep(0, (uint32)-1); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    String made[] = {String(), String(""), String("abc", 0), String(nullptr)};
    String moved("abc");
    String taken(std::move(moved));
    String assigned("abc");
    assigned = "";
    for (String* s : {&made[0], &made[1], &made[2], &made[3], &moved, &assigned}) {
      String other;
      c.edit(s);
      EXPECT_STREQ(c.expected, s->Text());
      EXPECT_EQ(strlen(c.expected), s->Length());
      EXPECT_STREQ("", other.Text());
      EXPECT_EQ(0u, other.Length());
    }
    EXPECT_STREQ("abc", taken.Text());
  }
  // A copy of an empty text and a text swapped with one by a move.
  String empty;
  String copy(empty);
  copy += "z";
  EXPECT_STREQ("", empty.Text());
  String full("full");
  full = std::move(empty);
  EXPECT_STREQ("", full.Text());
  full += "again";
  EXPECT_STREQ("again", full.Text());
  EXPECT_STREQ("", String().Text());
}

TEST(CStringTest, ComposeHasNoFixedLimit)
{
  String s;
  s.Compose("item ", 12, nullptr);
  EXPECT_STREQ("item 12", s.Text());
  s.Compose("item ", 12, ".text");
  EXPECT_STREQ("item 12.text", s.Text());
  std::string longPrefix(10000, 'p');
  s.Compose(longPrefix.c_str(), -3, "x");
  EXPECT_EQ(longPrefix + "-3x", s.Text());
}

TEST(CStringTest, Concatenation)
{
  String s("ab");
  s += 'c';
  s += "de";
  s += (int32)12;
  s += s;
  EXPECT_STREQ("abcde12abcde12", s.Text());
  String t = String("x") + "y" + 'z' + (int32)7;
  EXPECT_STREQ("xyz7", t.Text());

  String withNul("a\0b", 3);
  withNul.ajout_char('c');
  EXPECT_EQ(std::string("a\0bc", 4), Bytes(withNul));

  String pad("ab");
  pad.Pad(5, ' ');
  EXPECT_STREQ("ab   ", pad.Text());
  String longer("abcdef");
  longer.Pad(5, ' ');
  EXPECT_STREQ("abcdef", longer.Text());
}

// A block adopted with room takes appended text in place while it fits,
// keeps its room through moves and Release, and grows by a copy beyond it;
// the string's own bytes appended to it stay whole.
TEST(CStringTest, AppendingIntoAnAdoptedBlocksRoom)
{
  char* block = new char[8];
  memcpy(block, "abc", 3);
  String s;
  s.Adopt(block, 3, 6);
  s += "de";
  EXPECT_EQ(block, s.Text());
  EXPECT_STREQ("abcde", s.Text());
  String moved(std::move(s));
  moved += 'f';
  EXPECT_EQ(block, moved.Text());
  moved += "ghij";
  EXPECT_NE(block, moved.Text());
  EXPECT_STREQ("abcdefghij", moved.Text());

  char* roomy = new char[10];
  memcpy(roomy, "xy", 2);
  String t;
  t.Adopt(roomy, 2, 8);
  t += t;
  EXPECT_STREQ("xyxy", t.Text());
  uint32 length = 0, capacity = 0;
  char* back = t.Release(&length, &capacity);
  EXPECT_EQ(4u, length);
  EXPECT_EQ(8u, capacity);
  EXPECT_EQ(0u, t.Length());
  String u;
  u.Adopt(back, length, capacity);
  u += "1234";
  EXPECT_EQ(back, u.Text());
  EXPECT_STREQ("xyxy1234", u.Text());
  u += "5";
  EXPECT_STREQ("xyxy12345", u.Text());
}

TEST(CStringTest, FindChoosesMethodByContent)
{
  String ascii("xABCx");
  EXPECT_EQ(-1, ascii.Find("abc", 0, -1));
  EXPECT_EQ(1, ascii.Findn("abc", 0, -1));
  EXPECT_EQ(1, ascii.Find("ABC", 0, 0));

  String japanese("xABCx\xE3\x81\x82");
  EXPECT_EQ(1, japanese.Find("abc", 0, -1));
  EXPECT_EQ(1, japanese.Findn("abc", 0, -1));

  EXPECT_EQ(-1, ascii.Find("x", 100, 0));  // start beyond the text
  EXPECT_EQ(2, ascii.Findn("", 2, 0));
  EXPECT_EQ(-1, ascii.Findn("", 5, 0));
}

TEST(CStringTest, KanjiSearchStartsOnlyAtCharacters)
{
  // U+3042 U+3044 is E3 81 82 E3 81 84; the bytes 82 E3 81 straddle two
  // characters and must not match.
  const char text[] = "\xE3\x81\x82\xE3\x81\x84";
  EXPECT_EQ(nullptr, kanji_cistrstr(text, "\x82\xE3\x81"));
  EXPECT_EQ(text + 3, kanji_cistrstr(text, "\xE3\x81\x84"));
  const char mixed[] = "ab\xE3\x81\x82" "Cd";
  EXPECT_EQ(mixed + 1, kanji_cistrstr(mixed, "B\xE3\x81\x82" "c"));
  EXPECT_EQ(nullptr, kanji_cistrstr(nullptr, "a"));
  EXPECT_EQ(nullptr, cistrstr("", "a"));
  EXPECT_EQ(nullptr, cistrstr("abc", nullptr));
}

TEST(CStringTest, QuoteAwareCharacterSearch)
{
  String list("\"Doe, John\" <jd@example.org>,x@y.org");
  int32 comma = list.Find(',', '"', 0);
  EXPECT_EQ((int32)list.Find(">", 0, 0) + 1, comma);
  EXPECT_EQ(-1, String("\"a,b").Find(',', '"', 0));
}

TEST(CStringTest, BackwardSearches)
{
  String path("/boot/home/file");
  EXPECT_EQ(10, path.rFind('/', path.Length() - 1));
  EXPECT_EQ(-1, String("nofile").rFind('/', 5));
  EXPECT_EQ(-1, String().rFind('/', 0));
  EXPECT_EQ(3, String("abcabc").rFind('a', 'b', 100));
  EXPECT_EQ(-1, String("a").rFind('a', 'b', 0));
  EXPECT_EQ(1, String("abcb").OffsetOf('b'));
  EXPECT_EQ(3, String("abcb").ROffsetOf('b'));
  EXPECT_EQ(-1, String().ROffsetOf('b'));
}

TEST(CStringTest, Edits)
{
  String s("ab");
  s.Insert('x', 1000);
  EXPECT_STREQ("abx", s.Text());
  s.Insert("12", 1);
  EXPECT_STREQ("a12bx", s.Text());
  s.Remove(0);
  s.Remove(100);
  EXPECT_STREQ("12bx", s.Text());

  String ten("0123456789");
  ten.Replace("X", 8, 5);
  EXPECT_STREQ("01234567X", ten.Text());
  EXPECT_EQ(9u, ten.Length());

  String keep("abcdef");
  keep.Keep(1, 3);
  EXPECT_STREQ("bcd", keep.Text());
  String none("abc");
  none.Keep(0, (uint32)-1);
  EXPECT_STREQ("", none.Text());
  String reduce("abcdef");
  reduce.Reduce(1, 10);
  EXPECT_STREQ("abcdef", reduce.Text());
  reduce.Reduce(1, 2);
  EXPECT_STREQ("adef", reduce.Text());

  String cut("abxcdx");
  cut.nettoyage('x', true);
  EXPECT_STREQ("ab", cut.Text());
  String removeAll("abxcdx");
  removeAll.nettoyage('x', false);
  EXPECT_STREQ("abcd", removeAll.Text());

  String brackets("a>b>");
  brackets.r_nettoyage('>', true);
  EXPECT_STREQ("a>b", brackets.Text());
  String only(">");
  only.r_nettoyage('>', true);
  EXPECT_STREQ(">", only.Text());

  String caseText("Ab1é");
  caseText.ToUpper();
  EXPECT_STREQ("AB1é", caseText.Text());
  // ToLower changes the ASCII letters only: the bytes of "É" (and any other
  // non-ASCII byte) stay, so the list is still valid UTF-8 and valid addresses.
  String recipients("\"Anne \xC3\x89tienne\" <Anne.Dupont@Example.ORG>, Bob <BOB@x.org>");
  recipients.ToLower();
  EXPECT_STREQ("\"anne \xC3\x89tienne\" <anne.dupont@example.org>, bob <bob@x.org>", recipients.Text());
  String latin1("\xC9T\xC9");
  latin1.ToLower();
  EXPECT_STREQ("\xC9t\xC9", latin1.Text());
}

TEST(CStringTest, Utf8ContentTests)
{
  EXPECT_FALSE(String("plain").contient_UTF8_8bit());
  EXPECT_TRUE(String("caf\xC3\xA9").contient_UTF8_8bit());
  EXPECT_TRUE(String("caf\xC3\xA9").contient_UTF8_2bytes());
  EXPECT_FALSE(String("caf\xC3\xA9").contient_UTF8_3bytes());
  EXPECT_TRUE(String("\xE3\x81\x82").contient_UTF8_3bytes());
  // A truncated sequence at the end never reads past the text.
  EXPECT_TRUE(String("a\xE3").contient_UTF8_3bytes());
}

TEST(CStringTest, GlyphWidthStaysInsideTheText)
{
  String s("a\xC3\xA9\xE3\x81\x82");
  EXPECT_EQ(1, s.GlyphWidth(0));
  EXPECT_EQ(2, s.GlyphWidth(1));
  EXPECT_EQ(2, s.GlyphWidth(2));
  EXPECT_EQ(3, s.GlyphWidth(3));
  EXPECT_EQ(3, s.GlyphWidth(4));
  String continuationFirst("\x81" "a");
  EXPECT_EQ(1, continuationFirst.GlyphWidth(0));
  EXPECT_EQ(1, s.GlyphWidth(-4));
  EXPECT_EQ(1, s.GlyphWidth(1000));
}

TEST(CStringTest, FreeHelpers)
{
  EXPECT_EQ(1, utf8_charlength(0x41));
  EXPECT_EQ(1, utf8_charlength(0x85));
  EXPECT_EQ(2, utf8_charlength(0xC3));
  EXPECT_EQ(3, utf8_charlength(0xE3));
  EXPECT_EQ(4, utf8_charlength(0xF0));
  EXPECT_EQ(11, hex('b'));
  EXPECT_EQ(0, hex('G'));
  EXPECT_EQ(15, hex('F'));
  EXPECT_EQ(3, utf8_strlen("a\xC3\xA9" "b", 0, 3));
  EXPECT_EQ(0, utf8_strlen("abc", 2, 1));
  EXPECT_EQ(3, utf8_strlen("abc", 0, 100));
}

// The run of 7-bit bytes is measured in blocks of several bytes: the stop
// (a high byte, or a NUL when asked) is found wherever it falls in or
// across a block, near the text's end and in a tail shorter than a block.
TEST(CStringTest, SevenBitRunStopsAtTheFirstHighByteOrNul)
{
  for (uint32 length : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 127u, 128u, 130u, 200u}) {
    std::string text(length, 'a');
    EXPECT_EQ(length, seven_bit_run(text.data(), length, false)) << length;
    EXPECT_EQ(length, seven_bit_run(text.data(), length, true)) << length;
    for (uint32 stop = 0; stop < length; stop++) {
      for (char odd : {'\x80', '\xFF', '\0'}) {
        std::string marked = text;
        marked[stop] = odd;
        // A second stop later on never hides the first.
        if (stop + 5 < length)
          marked[stop + 5] = '\xC3';
        const bool nul = odd == '\0';
        const uint32 high_stop = nul ? (stop + 5 < length ? stop + 5 : length) : stop;
        EXPECT_EQ(high_stop, seven_bit_run(marked.data(), length, false)) << length << " " << stop;
        EXPECT_EQ(stop, seven_bit_run(marked.data(), length, true)) << length << " " << stop;
      }
    }
  }
}

}  // namespace
