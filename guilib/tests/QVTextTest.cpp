// Tagged text of the drawing context: measuring against the settings'
// fonts, tags for faces, fonts, pens and colours, lines, width limits,
// underline, malformed tags, and the plain one-line drawing of list cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "Font.h"
#include "QVToolKit.h"
#include "String.h"

namespace {

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};

class QVTextTest : public DrawingFixture {
protected:
  void SetUp() override
  {
    DrawingFixture::SetUp();
    // Toolkit windows draw text over what is there, as the container sets
    // up its view; the shared fixture switches to copy mode for patterns.
    fBitmap->Lock();
    fView->SetDrawingMode(B_OP_OVER);
    fBitmap->Unlock();
    fGadget = AddGadget(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
  }

  // A settings font as runs use it: the face's bold and italic bits and
  // whole-pixel advances.
  static BFont RunFont(qv_font number, uint16 face = B_REGULAR_FACE)
  {
    BFont font(qv_preferences->Font(number));
    font.SetFace(face);
    font.SetSpacing(B_BITMAP_SPACING);
    return font;
  }
  static int32 Width(const BFont& font, const char* text)
  {
    return static_cast<int32>(font.StringWidth(text));
  }
  static int32 Width(const char* text) { return Width(RunFont(QV_FONT_NORMAL), text); }
  static int32 Height(qv_font number) { return static_cast<int32>(qv_preferences->Font(number).Size()); }
  static std::string Cut(const BFont& font, const char* text, uint32 mode, float width)
  {
    BString s(text);
    font.TruncateString(&s, mode, width);
    return s.String();
  }

  QVPoint<int32> Measure(const char* text, qv_text_style* style = nullptr, bool tags = true,
                         int32 width = -1, qv_truncate trunc = 0)
  {
    return fGadget->StringSize(text, nullptr, style, width, trunc, tags);
  }

  // Draws on a fresh background; answers how far the platform pen moved.
  int32 Draw(const char* text, QVPoint<int32> at, qv_text_style* style = nullptr,
             int32 width = -1, qv_truncate trunc = 0, int32 len = -1, bool tags = true)
  {
    Clear(fBackground);
    EXPECT_TRUE(fGadget->Lock());
    fView->MovePenTo(BPoint(at.x, at.y));
    fGadget->DrawString(text, len, at, style, width, trunc, tags);
    fGadget->Unlock();
    return static_cast<int32>(fView->PenLocation().x) - at.x;
  }

  bool Ink(int x, int y) const { return !Same(Pixel(x, y), fBackground); }
  bool InkIn(int x0, int y0, int x1, int y1) const
  {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (Ink(x, y)) return true;
    return false;
  }
  std::vector<uint8> Snapshot() const
  {
    const uint8* bits = static_cast<const uint8*>(fBitmap->Bits());
    return std::vector<uint8>(bits, bits + fBitmap->BitsLength());
  }

  QVControl* fGadget = nullptr;
  rgb_color fBackground = kWhite;
};

TEST_F(QVTextTest, PlainTextMeasuresAsTheCurrentFont)
{
  int32 ascent = -5;
  QVPoint<int32> size = fGadget->StringSize("abc", &ascent, nullptr);
  EXPECT_EQ(Width("abc"), size.x);
  EXPECT_EQ(Height(QV_FONT_NORMAL), size.y);
  font_height h;
  RunFont(QV_FONT_NORMAL).GetHeight(&h);
  EXPECT_EQ(static_cast<int32>(0.9f * h.ascent), ascent);

  // A NULL style follows SetFont; a style's font object wins over its number.
  fGadget->SetFont(QV_FONT_LARGE);
  size = Measure("abc");
  EXPECT_EQ(Width(RunFont(QV_FONT_LARGE), "abc"), size.x);
  EXPECT_EQ(Height(QV_FONT_LARGE), size.y);
  BFont fixed(qv_preferences->Font(QV_FONT_FIXED));
  qv_text_style style{QV_FONT_LARGE, 0, QV_PEN_TEXT, qv_color(), &fixed};
  size = Measure("abc", &style);
  EXPECT_EQ(Width(RunFont(QV_FONT_FIXED), "abc"), size.x);
  EXPECT_EQ(Height(QV_FONT_FIXED), size.y);

  // Character sizes ignore the style and tags.
  QVPoint<int32> chars = fGadget->CharSize("<BOLD>w", QV_FONT_SMALL, &style);
  EXPECT_EQ(static_cast<int32>(qv_preferences->Font(QV_FONT_SMALL).StringWidth("<BOLD>w")),
            chars.x);
  EXPECT_EQ(Height(QV_FONT_SMALL), chars.y);
}

TEST_F(QVTextTest, NullAndEmptyTexts)
{
  int32 ascent = 77;
  QVPoint<int32> size = fGadget->StringSize(nullptr, &ascent, nullptr);
  EXPECT_EQ(0, size.x);
  EXPECT_EQ(0, size.y);
  EXPECT_EQ(77, ascent);
  size = fGadget->StringSize("", &ascent, nullptr);
  EXPECT_EQ(0, size.x);
  EXPECT_EQ(Height(QV_FONT_NORMAL), size.y);  // an empty line still has a height
  size = fGadget->StringSize("abc", 0, &ascent, nullptr, -1, 0, true);
  EXPECT_EQ(0, size.x);
  EXPECT_EQ(0, size.y);

  fGadget->SetHighPen(QV_PEN_MARK);
  Draw(nullptr, QVPoint<int32>(2, 15));
  EXPECT_FALSE(InkIn(0, 0, kWidth - 1, kHeight - 1));
  EXPECT_EQ(QV_PEN_MARK, fGadget->HighPen());
}

TEST_F(QVTextTest, ColourTagMeasuresAsTheBareWordAndDrawsOpaqueRed)
{
  char text[64];
  snprintf(text, sizeof text, "<COLOR=FF%02x%02x%02x>%s", 255, 0, 0, "ab");
  EXPECT_EQ(Measure("ab").x, Measure(text).x);
  EXPECT_EQ(Measure("ab").y, Measure(text).y);

  fBackground = kBlack;
  Draw(text, QVPoint<int32>(2, 15));
  int32 reddest = 0;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      rgb_color p = Pixel(x, y);
      ASSERT_EQ(0, p.green) << x << "," << y;
      ASSERT_EQ(0, p.blue) << x << "," << y;
      reddest = std::max<int32>(reddest, p.red);
    }
  EXPECT_GT(reddest, 200);
  EXPECT_TRUE(Same((rgb_color{255, 0, 0, 255}), fView->HighColor()));
  EXPECT_EQ(-1, fGadget->HighPen());
}

TEST_F(QVTextTest, FaceTagsShareOneStack)
{
  const int32 bold = Width(RunFont(QV_FONT_NORMAL, B_BOLD_FACE), "w");
  const int32 italic = Width(RunFont(QV_FONT_NORMAL, B_ITALIC_FACE), "w");
  const int32 both = Width(RunFont(QV_FONT_NORMAL, B_BOLD_FACE | B_ITALIC_FACE), "w");
  const int32 plain = Width("w");
  ASSERT_NE(bold, plain);  // otherwise the cases below would prove nothing

  struct Case {
    const char* text;
    bool tags;
    int32 width;
  } cases[] = {
      {"<BOLD>w</BOLD>", true, bold},
      {"<BOLD>w</BOLD>", false, Width("<BOLD>w</BOLD>")},
      {"<BOLD>w</ITALIC>w", true, bold + plain},  // any closing face tag ends the last push
      {"<ITALIC>w</BOLD>w", true, italic + plain},
      {"<BOLD><ITALIC>w</ITALIC>w</BOLD>w", true, both + bold + plain},
      {"<UNDERLINE>w</UNDERLINE><STRIKEOUT>w</STRIKEOUT>", true, 2 * plain},
      {"</BOLD></FONT></PEN></COLOR>w", true, plain},  // popping empty stacks does nothing
      {"<bold>w", true, Width("<bold>w")},             // tags are upper case
      {"<BOLX>w", true, bold},                         // only the first four are examined
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.width, Measure(c.text, nullptr, c.tags).x) << c.text << " tags " << c.tags;

  qv_text_style boldStyle{QV_FONT_NORMAL, QV_FACE_BOLD, QV_PEN_TEXT, qv_color(), nullptr};
  EXPECT_EQ(bold + bold, Measure("w</BOLD>w", &boldStyle).x);  // the style's face stays
}

TEST_F(QVTextTest, FontTagSelectsTheNumberedFont)
{
  const BFont small = RunFont(QV_FONT_SMALL);
  const BFont large = RunFont(QV_FONT_LARGE);
  QVPoint<int32> size = Measure("a<FONT=3>bbbb</FONT>c");
  EXPECT_EQ(Width("a") + Width(small, "bbbb") + Width("c"), size.x);
  EXPECT_EQ(Height(QV_FONT_NORMAL), size.y);

  // Numbers outside 0 to 4 read font 0; the style's font is the bottom.
  qv_text_style style{QV_FONT_LARGE, 0, QV_PEN_TEXT, qv_color(), nullptr};
  size = Measure("<FONT=9>ab</FONT>ab<FONT=:>ab", &style);
  EXPECT_EQ(Width("ab") + Width(large, "ab") + Width("ab"), size.x);
  EXPECT_EQ(Height(QV_FONT_LARGE), size.y);
}

TEST_F(QVTextTest, PenTagDrawsInThePenUntilItsClosingTag)
{
  fBackground = kBlack;
  qv_text_style style{QV_FONT_NORMAL, 0, QV_PEN_MARK, qv_color(), nullptr};
  const int x0 = 1;
  const int split = x0 + Width("ab");
  const int end = split + Width("cd");
  ASSERT_LT(end, kWidth);
  Draw("<PEN=0F>ab</PEN>cd", QVPoint<int32>(x0, 15), &style);

  const rgb_color shine = PenColor(QV_PEN_SHINE);
  const rgb_color mark = PenColor(QV_PEN_MARK);
  ASSERT_TRUE(shine.red == shine.green && shine.green == shine.blue);
  ASSERT_TRUE(mark.red > 0 && mark.green == 0 && mark.blue == 0);
  bool shineSeen = false, markSeen = false;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      rgb_color p = Pixel(x, y);
      if (!Ink(x, y)) continue;
      if (x < split - 1) {
        ASSERT_TRUE(p.red == p.green && p.green == p.blue) << x << "," << y;
        shineSeen = true;
      } else if (x > split) {
        ASSERT_TRUE(p.green == 0 && p.blue == 0) << x << "," << y;
        markSeen = true;
      }
    }
  EXPECT_TRUE(shineSeen);
  EXPECT_TRUE(markSeen);
  EXPECT_EQ(QV_PEN_MARK, fGadget->HighPen());  // the last run's pen stays set

  // A pen tag without hexadecimal digits pushes pen 0; one digit is read alone.
  Draw("<PEN=zz>ab", QVPoint<int32>(x0, 15), &style);
  EXPECT_EQ(QV_PEN_BG_LOW, fGadget->HighPen());
  Draw("<PEN=Fz>ab", QVPoint<int32>(x0, 15), &style);
  EXPECT_EQ(QV_PEN_SHINE, fGadget->HighPen());
}

TEST_F(QVTextTest, ColourDigitsAndTheClosingTag)
{
  // Fewer digits give a smaller number; the tag still takes 16 characters.
  EXPECT_EQ(Width("gh"), Measure("<COLOR=12>abcdefgh").x);
  fBackground = kBlack;
  Draw("<COLOR=8000FF00>ab", QVPoint<int32>(2, 15));
  EXPECT_TRUE(Same((rgb_color{0, 255, 0, 128}), fView->HighColor()));
  Draw("<COLOR=>abcdefghij", QVPoint<int32>(2, 15));
  EXPECT_TRUE(Same((rgb_color{0, 0, 0, 0}), fView->HighColor()));

  // The closing colour tag pops the colour and the pen pushed with it.
  qv_text_style style{QV_FONT_NORMAL, 0, QV_PEN_SHINE, qv_color(), nullptr};
  Draw("<COLOR=FF0000FF>ab</COLOR>cd", QVPoint<int32>(2, 15), &style);
  EXPECT_EQ(QV_PEN_SHINE, fGadget->HighPen());
}

TEST_F(QVTextTest, LinesStackAndEndAtTheirNewline)
{
  const int32 h = Height(QV_FONT_NORMAL);
  QVPoint<int32> size = Measure("ab\ncd");
  EXPECT_EQ(std::max(Width("ab"), Width("cd")), size.x);
  EXPECT_EQ(2 * h, size.y);
  size = Measure("ab\n");
  EXPECT_EQ(Width("ab"), size.x);
  EXPECT_EQ(2 * h, size.y);
  size = Measure("w\nabcdef\nx");
  EXPECT_EQ(Width("abcdef"), size.x);
  EXPECT_EQ(3 * h, size.y);

  // Character limits: a line ends at its newline, and tags do not count.
  const int32 boldE = Width(RunFont(QV_FONT_NORMAL, B_BOLD_FACE), "\xC3\xA9");
  struct Case {
    const char* text;
    int32 len;
    int32 width;
    int32 lines;
  } cases[] = {
      {"\xC3\xA9\xC3\xA9\nab", 3, Width("\xC3\xA9\xC3\xA9"), 1},
      {"\xC3\xA9\xC3\xA9\nab", 4, std::max(Width("\xC3\xA9\xC3\xA9"), Width("a")), 2},
      {"\xC3\xA9\xC3\xA9\nab", 1, Width("\xC3\xA9"), 1},
      {"<BOLD>\xC3\xA9</BOLD>\nab", 100, std::max(boldE, Width("ab")), 2},
      {"<BOLD>\xC3\xA9</BOLD>\nab", 2, boldE, 1},
  };
  for (const Case& c : cases) {
    size = fGadget->StringSize(c.text, c.len, nullptr, nullptr, -1, 0, true);
    EXPECT_EQ(c.width, size.x) << c.text << " len " << c.len;
    EXPECT_EQ(c.lines * h, size.y) << c.text << " len " << c.len;
  }

  // Drawn, the second line starts at the first line's x, one line lower,
  // and each row shows only its own characters.
  const QVPoint<int32> at(3, 11);
  Draw("\xC3\x84\xC3\x96\ncd", at);
  std::vector<uint8> both = Snapshot();
  EXPECT_FALSE(InkIn(at.x + Width("\xC3\x84\xC3\x96") + 1, 0, kWidth - 1, at.y));
  Clear(fBackground);
  ASSERT_TRUE(fGadget->Lock());
  fGadget->DrawString("\xC3\x84\xC3\x96", at, nullptr);
  fGadget->DrawString("cd", QVPoint<int32>(at.x, at.y + h), nullptr);
  fGadget->Unlock();
  EXPECT_TRUE(both == Snapshot());
}

TEST_F(QVTextTest, WidthLimitsCutEachRunToWhatIsLeft)
{
  const char* text = "abcdefghijklmnopqrstuvwxyz";
  const BFont plain = RunFont(QV_FONT_NORMAL);
  const BFont bold = RunFont(QV_FONT_NORMAL, B_BOLD_FACE);
  for (uint32 mode : {B_TRUNCATE_END, B_TRUNCATE_BEGINNING, B_TRUNCATE_MIDDLE}) {
    std::string cut = Cut(plain, text, mode, 30);
    EXPECT_NE(cut, text);
    EXPECT_EQ(Width(plain, cut.c_str()), Measure(text, nullptr, true, 30, mode).x) << mode;
  }
  const int32 first = Width(bold, Cut(bold, "abcdefgh", B_TRUNCATE_END, 40).c_str());
  const int32 second = Width(plain, Cut(plain, "ijklmnop", B_TRUNCATE_END, 40.0f - first).c_str());
  EXPECT_EQ(first + second, Measure("<BOLD>abcdefgh</BOLD>ijklmnop", nullptr, true, 40).x);
  // Nothing is left for a later run once the limit is reached.
  EXPECT_EQ(Width(plain, Cut(plain, text, B_TRUNCATE_END, 10).c_str()),
            Measure((std::string(text) + "<BOLD>more").c_str(), nullptr, true, 10).x);

  // Drawing moves the pen exactly as far as measuring says, and draws
  // nothing past the limit.
  const char* drawn[] = {"abcdefghijkl", "<BOLD>abcd</BOLD>efghijkl",
                         "<ITALIC>ab</ITALIC><FONT=4>cdefg</FONT>hijkl", "ab<UNDERLINE>cd"};
  for (const char* t : drawn)
    for (int32 limit : {-1, 25, 12, 0}) {
      const int32 advance = Draw(t, QVPoint<int32>(2, 15), nullptr, limit);
      EXPECT_EQ(Measure(t, nullptr, true, limit).x, advance) << t << " limit " << limit;
      if (limit >= 0) {
        EXPECT_FALSE(InkIn(2 + limit + 2, 0, kWidth - 1, kHeight - 1)) << t;
      }
    }
}

TEST_F(QVTextTest, UnderlineAndStrikeoutLines)
{
  const QVPoint<int32> at(3, 14);
  fGadget->SetHighPen(QV_PEN_MARK);
  const rgb_color mark = PenColor(QV_PEN_MARK);
  const int32 advance = Draw("<UNDERLINE>ab</UNDERLINE>", at);
  ASSERT_GT(advance, 0);
  const int penX = at.x + advance;
  for (int x = at.x; x < penX; x++) EXPECT_TRUE(Same(mark, Pixel(x, at.y + 1))) << x;
  EXPECT_FALSE(Ink(at.x - 1, at.y + 1));
  EXPECT_FALSE(Ink(penX, at.y + 1));

  font_height h;
  RunFont(QV_FONT_NORMAL).GetHeight(&h);
  const int strikeY = at.y - static_cast<int>(0.5f * h.ascent);
  Draw("<STRIKEOUT>ab", at);
  for (int x = at.x; x < penX; x++) EXPECT_TRUE(Same(mark, Pixel(x, strikeY))) << x;
  EXPECT_FALSE(Ink(at.x - 1, strikeY));
  EXPECT_FALSE(Ink(penX, strikeY));

  // Empty runs between tags draw no stray line ends.
  Draw("<UNDERLINE><BOLD></BOLD>", at);
  EXPECT_FALSE(InkIn(0, 0, kWidth - 1, kHeight - 1));
}

TEST_F(QVTextTest, TextsEndingInsideTags)
{
  struct Case {
    const char* text;
    const char* measuresAs;
  } cases[] = {
      {"ab<BO", "ab<BO"},              // fewer than four characters: plain text
      {"ab<B", "ab<B"},
      {"ab<BOLD", "ab"},               // the tag's length runs past the end
      {"ab<COLOR=FF0000", "ab"},
      {"ab</COLOR", "ab"},
      {"ab<BOLD\ncd>", "ab\ncd>"},     // nor past its line
      {"ab<COLOR=FF\xC3\xA9", "ab"},   // counted in characters
      {"ab\xC3", "ab"},                // a cut character ends the text
      {"ab\x80xyz", "ab"},             // so does a stray continuation byte
  };
  for (const Case& c : cases) {
    QVPoint<int32> got = Measure(c.text);
    QVPoint<int32> want = Measure(c.measuresAs, nullptr, false);
    EXPECT_EQ(want.x, got.x) << c.text;
    EXPECT_EQ(want.y, got.y) << c.text;
  }
}

TEST_F(QVTextTest, DeepTagNestingIsSafe)
{
  std::string text;
  for (int i = 0; i < 3000; i++) text += "<BOLD><PEN=0F><FONT=3><COLOR=FF00FF00>";
  text += "x";
  for (int i = 0; i < 2999; i++) text += "</COLOR></FONT></PEN></BOLD>";
  text += "x";
  const int32 small = Width(RunFont(QV_FONT_SMALL, B_BOLD_FACE), "x");
  EXPECT_EQ(2 * small, Measure(text.c_str()).x);
  fBackground = kBlack;
  Draw(text.c_str(), QVPoint<int32>(2, 15));
  EXPECT_TRUE(Same((rgb_color{0, 255, 0, 255}), fView->HighColor()));
}

TEST_F(QVTextTest, DrawStringFastDrawsOneCutLine)
{
  BFont font(qv_preferences->Font(QV_FONT_NORMAL));
  qv_color red(255, 0, 0, 255);
  QVPoint<int32> at(2, 15);
  fGadget->SetHighPen(QV_PEN_TEXT);
  fBackground = kBlack;
  Clear(fBackground);
  ASSERT_TRUE(fGadget->Lock());
  fGadget->DrawStringFast("<BOLD>ab\ncd", at, &font, &red, 1000);
  fGadget->Unlock();
  EXPECT_STREQ("<BOLD>ab\ncd", fContainer->CharBuffer());  // no tags, no lines
  EXPECT_EQ(QV_PEN_TEXT, fGadget->HighPen());
  EXPECT_TRUE(Same((rgb_color{255, 0, 0, 255}), fView->HighColor()));
  EXPECT_TRUE(InkIn(0, 0, kWidth - 1, kHeight - 1));

  ASSERT_TRUE(fGadget->Lock());
  fGadget->DrawStringFast("abcdefghijklmnop", at, &font, &red, 30);
  EXPECT_EQ(Cut(font, "abcdefghijklmnop", B_TRUNCATE_END, 30), fContainer->CharBuffer());
  font.SetFlags(B_DISABLE_ANTIALIASING);
  fGadget->DrawStringFast("ab", at, &font, &red, 30);
  EXPECT_EQ(B_OP_OVER, fView->DrawingMode());
  fGadget->Unlock();
}

// Whether `s` is whole UTF-8 characters.
bool WholeCharacters(const char* s)
{
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p != 0;) {
    int n = *p < 0x80 ? 1 : *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC0 ? 2 : 0;
    if (n == 0) return false;
    for (int i = 1; i < n; i++)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += n;
  }
  return true;
}

TEST_F(QVTextTest, DrawStringFastBoundsLongTextsToTheBuffer)
{
  BFont font(qv_preferences->Font(QV_FONT_NORMAL));
  qv_color black(0, 0, 0, 255);
  QVPoint<int32> at(2, 15);
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string longs[] = {
      std::string(3000, 'x'),
      "a" + [] { std::string s; for (int i = 0; i < 1500; i++) s += "\xC3\xA9"; return s; }(),
      "ab" + [] { std::string s; for (int i = 0; i < 1000; i++) s += "\xE2\x82\xAC"; return s; }(),
  };
  ASSERT_TRUE(fGadget->Lock());
  for (const std::string& text : longs) {
    fGadget->DrawStringFast(text.c_str(), at, &font, &black, 1000000);
    const std::string got = fContainer->CharBuffer();
    EXPECT_LE(got.size(), size_t(QVContainer::kCharBufferSize - 1));
    EXPECT_GT(got.size(), size_t(900));
    EXPECT_TRUE(WholeCharacters(got.c_str()));
    // The text is cut, and the cut is marked.
    ASSERT_GE(got.size(), ellipsis.size());
    EXPECT_EQ(ellipsis, got.substr(got.size() - ellipsis.size()));
    EXPECT_EQ(0, text.compare(0, got.size() - ellipsis.size(), got, 0,
                              got.size() - ellipsis.size()));
  }
  // One that just fits the buffer is drawn whole.
  const std::string fits(QVContainer::kCharBufferSize - 4, 'y');
  fGadget->DrawStringFast(fits.c_str(), at, &font, &black, 1000000);
  EXPECT_EQ(fits, fContainer->CharBuffer());
  fGadget->Unlock();
}

}  // namespace
