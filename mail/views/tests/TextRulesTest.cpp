// The text rules of the mail text view on plain strings: quoting levels,
// the link scan and its clash test, the find, the word moves and the
// text/enriched reader and writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParlecTextRules.h"

namespace {

struct LinkCase {
  const char* text;
  std::vector<ParlecLinkRange> links;
};

bool operator==(const ParlecLinkRange& a, const ParlecLinkRange& b)
{
  return a.start == b.start && a.end == b.end && a.kind == b.kind;
}

std::string Show(const std::vector<ParlecLinkRange>& links)
{
  std::string text;
  for (const ParlecLinkRange& link : links)
    text += "[" + std::to_string(link.start) + "," + std::to_string(link.end) + "," +
            std::to_string(link.kind) + "]";
  return text;
}

const rgb_color kBlack = {0, 0, 0, 255};

std::string Read(const char* source, std::vector<ParlecTextViewEnrichedTextStructure>* spans = nullptr)
{
  std::vector<ParlecTextViewEnrichedTextStructure> local;
  String out;
  parlec_read_enriched(source, int32(strlen(source)), kBlack, &out, spans != nullptr ? spans : &local);
  return out.Text();
}

}  // namespace

TEST(QuoteLevels, CountsTheRunOfQuotingCharacters)
{
  struct {
    const char* line;
    const char* quoting;
    int32 level;
  } cases[] = {
      {"> hello", ">", 0},     {">> hello", ">", 1},   {"> > hello", ">", 0},
      {">>>>>>> deep", ">", 6}, {"plain", ">", -1},     {"|> mixed", ">|", 1},
      {"| alone", ">|", 0},    {" > space", "> ", -1}, {"", ">", -1},
      {">>\n>>", ">", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parlec_quote_level(c.line, c.quoting), c.level) << c.line;
  EXPECT_FALSE(parlec_is_quoting_char(' ', "> "));
  EXPECT_TRUE(parlec_is_quoting_char('|', ">|"));
}

TEST(QuoteLevels, FindsTheQuotedLinesOfAText)
{
  const char* text = "\n> one\nplain\n>> two\n>>>>>>> seven";
  auto lines = parlec_find_quoted_lines(text, int32(strlen(text)), ">");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].start, 1);
  EXPECT_EQ(lines[0].end, 6);
  EXPECT_EQ(lines[0].level, 0);
  EXPECT_EQ(lines[1].level, 1);
  EXPECT_EQ(lines[2].end, int32(strlen(text)));
  EXPECT_EQ(lines[2].level, 6);
  // A one-byte text is no last line; a final line feed leaves none either.
  EXPECT_TRUE(parlec_find_quoted_lines(">", 1, ">").empty());
  EXPECT_EQ(parlec_find_quoted_lines("> a\n", 4, ">").size(), 1u);
}

TEST(LinkScan, TableOfTexts)
{
  const LinkCase cases[] = {
      {"http://a.org/x", {{0, 14, 1}}},
      {"see https://a.org now", {{4, 17, 2}}},
      {"end www.a.org.", {{4, 14, 1}}},
      {"(http://a.org)", {{1, 13, 1}}},
      {"x http://a.org(y)", {{2, 14, 1}}},
      {"getftp.site.org here", {{3, 15, 3}}},
      {"ftp://u:p@h.org/d/f.txt", {{0, 23, 3}}},
      {"mailto:someone", {}},
      {"mailto:a@b.org?subject=x", {{0, 24, 4}}},
      {"write to a@b.org", {}},
      {"http://nodot", {}},
      {"HTTP://A.ORG", {{0, 12, 1}}},
      {"file:///tmp/a.txt", {{0, 17, 5}}},
      {"two http://a.org and www.b.org", {{4, 16, 1}, {21, 30, 1}}},
      {"http://www.a.org", {{0, 16, 1}}},
      {"<http://a.org>", {{1, 13, 1}}},
      {"\"www.q.org\"\tftp.x.org", {{1, 10, 1}, {12, 21, 3}}},
  };
  for (const LinkCase& c : cases) {
    auto links = parlec_scan_links(String(c.text));
    EXPECT_EQ(Show(links), Show(c.links)) << c.text;
  }
}

TEST(LinkScan, VerifierConflit)
{
  std::vector<ParlecLinkRange> links = {{10, 20, 1}};
  struct {
    int32 start, end;
    bool free;
  } cases[] = {
      {10, -1, false}, {20, -1, false}, {21, -1, true}, {9, -1, true},  {12, 18, false},
      {5, 15, false},  {15, 25, false}, {0, 5, true},   {25, 30, true}, {5, 25, true},
      {10, 20, false}, {5, 10, true},   {20, 25, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parlec_verifier_conflit(links, c.start, c.end), c.free) << c.start << " " << c.end;
}

TEST(LinkScan, OnePrefixAndRandomBytes)
{
  std::vector<ParlecLinkRange> links;
  parlec_scan_one_prefix(String("www.a.org and WWW.b.org"), "www", 1, false, &links);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].start, 14);
  std::string bytes;
  unsigned seed = 7;
  for (int i = 0; i < 20000; i++) {
    seed = seed * 1103515245 + 12345;
    const char pool[] = "http://www.ftp.mailto:@file:// \n()>\"abc";
    bytes += pool[(seed >> 16) % (sizeof(pool) - 1)];
  }
  auto scanned = parlec_scan_links(String(bytes.c_str()));
  for (size_t i = 0; i < scanned.size(); i++) {
    EXPECT_LT(scanned[i].start, scanned[i].end);
    EXPECT_LE(scanned[i].end, int32(bytes.size()));
    if (i > 0) {
      EXPECT_GT(scanned[i].start, scanned[i - 1].end);
    }
  }
}

TEST(Find, WholeWordsCaseAndStart)
{
  bool found = false;
  String text("cathedral cat Cat");
  EXPECT_EQ(parlec_find_text(text, "cat", -1, false, true, &found), 10);
  EXPECT_TRUE(found);
  EXPECT_EQ(parlec_find_text(text, "cat", 11, false, true, &found), 14);
  EXPECT_EQ(parlec_find_text(text, "cat", 11, true, true, &found), -1);
  EXPECT_FALSE(found);
  EXPECT_EQ(parlec_find_text(text, "cat", -1, false, false, &found), 0);
  EXPECT_EQ(parlec_find_text(String("word\nnext"), "word", -1, false, true, &found), 0);
  EXPECT_EQ(parlec_find_text(text, "dog", 0, false, false, &found), -1);
}

TEST(WordMoves, LeftAndRight)
{
  const char* text = "one two\nthree four";
  const int32 length = int32(strlen(text));
  EXPECT_EQ(parlec_word_left(text, length, 7), 4);
  EXPECT_EQ(parlec_word_left(text, length, 4), 0);
  EXPECT_EQ(parlec_word_left(text, length, 8), 7);  // a line start goes before the line feed
  EXPECT_EQ(parlec_word_left(text, length, 14), 8);
  EXPECT_EQ(parlec_word_left(text, length, 0), 0);
  bool stopped = false;
  EXPECT_EQ(parlec_word_right(text, length, 0, &stopped), 3);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(parlec_word_right(text, length, 3, &stopped), 7);
  EXPECT_EQ(parlec_word_right(text, length, 7, &stopped), 8);
  EXPECT_EQ(parlec_word_right(text, length, 14, &stopped), length);
  EXPECT_FALSE(stopped);
}

TEST(EnrichedReader, TableOfSources)
{
  struct {
    const char* source;
    const char* plain;
  } cases[] = {
      {"one\ntwo", "one two\n"},
      {"one\n\ntwo", "one\ntwo\n"},
      {"one\n\n\ntwo", "one\n\ntwo\n"},
      {"<nofill>a\nb\n</nofill>", "a\nb\n\n"},
      {"a <<b", "a <b\n"},
      {"word\n<bold>x</bold>", "wordx\n"},
      {"<color><param>r<<ed</param>t</color>", "t\n"},
      {"<unknown>plain</unknown>", "plain\n"},
      {"<bold", "\n"},
      {"a<", "a\n"},
      {"", "\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.source), c.plain) << c.source;
}

TEST(EnrichedReader, SpansAndColours)
{
  std::vector<ParlecTextViewEnrichedTextStructure> spans;
  EXPECT_EQ(Read("x <color><param>red</param>hot</color> y", &spans), "x hot y\n");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(spans[0].color);
  EXPECT_EQ(spans[0].debut_nouveau, 2);
  EXPECT_EQ(spans[0].fin_nouveau, 5);
  EXPECT_EQ(spans[0].colour.red, 255);
  EXPECT_EQ(spans[0].colour.alpha, 0);

  spans.clear();
  Read("<color><param>RED</param>t</color>", &spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].colour.red, 0);  // a name in capitals is no name

  rgb_color colour = kBlack;
  EXPECT_TRUE(parlec_enriched_colour("ffff,8000,0000", &colour));
  EXPECT_EQ(colour.red, 255);
  EXPECT_EQ(colour.green, 128);
  EXPECT_EQ(colour.blue, 0);
  EXPECT_EQ(colour.alpha, 255);
  EXPECT_FALSE(parlec_enriched_colour("purple", &colour));

  // An italic inside a bold: one span, bold and italic, over the inner text.
  spans.clear();
  EXPECT_EQ(Read("<bold>aa<italic>bb</italic>cc</bold>", &spans), "aabbcc\n");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(spans[0].bold);
  EXPECT_TRUE(spans[0].italic);
  EXPECT_EQ(spans[0].debut_nouveau, 2);
  EXPECT_EQ(spans[0].fin_nouveau, 4);

  spans.clear();
  Read("<bigger><bigger>big</bigger></bigger>", &spans);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].bigger, 2);

  // A command name is cut to 61 characters.
  std::string longname = "<" + std::string(70, 'b') + ">t";
  spans.clear();
  EXPECT_EQ(Read(longname.c_str(), &spans), "t\n");
}

TEST(EnrichedReader, HugeAndBrokenInputs)
{
  std::string nested;
  for (int i = 0; i < 10000; i++)
    nested += "<bigger>";
  nested += "x";
  std::vector<ParlecTextViewEnrichedTextStructure> spans;
  EXPECT_EQ(Read(nested.c_str(), &spans), "x\n");
  std::string line(1 << 20, 'a');
  EXPECT_EQ(Read(line.c_str()).size(), line.size() + 1);
  const char with_nul[] = "ab\0<bold>cd";
  String out;
  spans.clear();
  parlec_read_enriched(with_nul, int32(sizeof(with_nul) - 1), kBlack, &out, &spans);
  EXPECT_STREQ(out.Text(), "ab\n");
}

TEST(EnrichedWriter, RunsToSource)
{
  const rgb_color quoted = {0, 0, 255, 255};
  std::vector<rgb_color> plain = {kBlack, quoted};
  auto run = [](const char* text, bool differs, float size, const char* style, rgb_color colour) {
    ParlecEnrichedRun r;
    r.text = text;
    r.font_differs = differs;
    r.size_difference = size;
    r.style = style;
    r.colour = colour;
    return r;
  };
  struct {
    ParlecEnrichedRun run;
    const char* source;
  } cases[] = {
      {run("a<b", false, 0, "", kBlack), "a<<b"},
      {run("big", true, 4, "Regular", kBlack), "<bigger><bigger>big</bigger></bigger>"},
      {run("big", true, 3, "Regular", kBlack), "<bigger>big</bigger>"},
      {run("s", true, -2, "Bold", kBlack), "<bold><smaller>s</smaller></bold>"},
      {run("q", false, 0, "", quoted), "q"},
      {run("y", false, 0, "", rgb_color{255, 255, 100, 255}), "<color><param>yellow</param>y</color>"},
      {run("c", false, 0, "", rgb_color{10, 20, 30, 255}), "<color><param>09f6,13ec,1de2</param>c</color>"},
      {run("l\n", true, 0, "bold italic", kBlack), "<bold italic>l\n\n</bold italic>"},
  };
  for (const auto& c : cases) {
    String out;
    parlec_write_enriched({c.run}, plain, &out);
    EXPECT_STREQ(out.Text(), c.source);
  }
}

TEST(EnrichedWriter, RoundTrips)
{
  const rgb_color red = {255, 0, 0, 255};
  std::vector<ParlecEnrichedRun> runs(3);
  runs[0].text = "plain < text\nline two ";
  runs[0].colour = kBlack;
  runs[1].text = "red";
  runs[1].colour = red;
  runs[2].text = " tail\n";
  runs[2].colour = kBlack;
  String source;
  parlec_write_enriched(runs, {kBlack}, &source);
  std::vector<ParlecTextViewEnrichedTextStructure> spans;
  std::string back = Read(source.Text(), &spans);
  EXPECT_EQ(back, "plain < text\nline two red tail\n\n");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(back.substr(size_t(spans[0].debut_nouveau), size_t(spans[0].fin_nouveau - spans[0].debut_nouveau)),
            "red");
}
