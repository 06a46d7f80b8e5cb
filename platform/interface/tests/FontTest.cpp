// BFont: the platform family names map to the DejaVu fonts, widths are the
// fonts' own advances, and truncation cuts where each mode says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Font.h"
#include "String.h"

namespace {

// Unhinted advances of DejaVu 2.37 in font units (2048 an em), as FreeType
// reports them.
const float kEm = 2048.0f;
const float kSansH = 1540, kSansE = 1260, kSansL = 569, kSansO = 1253, kSansW = 2025;
const float kSansSpace = 651, kMono = 1233, kSerifH = 1786, kSansBoldH = 1714;

// A function that returns a value cannot use the fatal ASSERT macros, so a failed name lookup is
// only recorded here; the font still comes back with the asked size and spacing, and the calling
// test goes on.
BFont MakeFont(const char* family, const char* style, float size, uint8 spacing) {
  BFont font;
  EXPECT_EQ(font.SetFamilyAndStyle(family, style), B_OK) << family << " " << style;
  font.SetSize(size);
  font.SetSpacing(spacing);
  return font;
}

}  // namespace

TEST(FontTest, PlatformFamiliesAreListedAndResolve) {
  // One flag for each name, because the loop assumes neither the order of the families nor that
  // these three are the only ones.
  bool seen[3] = {};
  const char* names[3] = {"Swis721 BT", "Courier10 BT", "Dutch801 Rm BT"};
  for (int32 i = 0; i < count_font_families(); i++) {
    font_family family;
    uint32 flags = 0;
    ASSERT_EQ(get_font_family(i, &family, &flags), B_OK);
    for (int k = 0; k < 3; k++)
      if (strcmp(family, names[k]) == 0) {
        seen[k] = true;
        // Only index 1, Courier10 BT, may carry B_IS_FIXED; the two proportional families must
        // come without it.
        EXPECT_EQ((flags & B_IS_FIXED) != 0, k == 1) << family;
      }
  }
  for (int k = 0; k < 3; k++) EXPECT_TRUE(seen[k]) << names[k];

  font_family swiss = "Swis721 BT";
  ASSERT_EQ(count_font_styles(swiss), 4);
  font_style style;
  uint16 face = 0;
  ASSERT_EQ(get_font_style(swiss, 1, &style, &face), B_OK);
  EXPECT_STREQ(style, "Bold");
  EXPECT_EQ(face, B_BOLD_FACE);
  // Four styles take the indices 0 to 3, so 4 is the first one out of range. A bad index gives
  // B_BAD_VALUE, while an unknown family below gives B_NAME_NOT_FOUND.
  EXPECT_EQ(get_font_style(swiss, 4, &style), B_BAD_VALUE);
  font_family unknown = "No Such Family";
  EXPECT_EQ(count_font_styles(unknown), B_NAME_NOT_FOUND);
  EXPECT_EQ(get_font_style(unknown, 0, &style), B_NAME_NOT_FOUND);
}

TEST(FontTest, DefaultFonts) {
  font_family family;
  font_style style;
  be_plain_font->GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ(family, "Swis721 BT");
  EXPECT_STREQ(style, "Roman");
  EXPECT_EQ(be_plain_font->Size(), 10.0f);
  be_bold_font->GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ(style, "Bold");
  be_fixed_font->GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ(family, "Courier10 BT");
  EXPECT_TRUE(BFont() == *be_plain_font);
}

TEST(FontTest, UnknownNamesFailAndKeepTheFont) {
  // Family, style and size all differ from the default font's, so a failed call that reset the
  // font would show in the comparison.
  BFont font = MakeFont("Dutch801 Rm BT", "Bold", 14.0f, B_CHAR_SPACING);
  BFont before(font);
  EXPECT_EQ(font.SetFamilyAndStyle("No Such Family", "Roman"), B_NAME_NOT_FOUND);
  // The family exists and only the style is missing, which catches a setter that changes the
  // family before it has found the style.
  EXPECT_EQ(font.SetFamilyAndStyle("Swis721 BT", "No Such Style"), B_NAME_NOT_FOUND);
  EXPECT_TRUE(font == before);
  EXPECT_EQ(font.Face(), B_BOLD_FACE);
}

TEST(FontTest, WidthsAreTheFontsAdvances) {
  struct Case {
    const char* family;
    const char* style;
    const char* text;
    float units;
  } cases[] = {
      {"Courier10 BT", "Roman", "iW", 2 * kMono},
      {"Dutch801 Rm BT", "Roman", "H", kSerifH},
      {"Swis721 BT", "Bold", "H", kSansBoldH},
  };
  for (const Case& c : cases) {
    BFont font = MakeFont(c.family, c.style, 12.0f, B_CHAR_SPACING);
    EXPECT_FLOAT_EQ(font.StringWidth(c.text), c.units * 12.0f / kEm) << c.family << " " << c.text;
  }
  BFont sans = MakeFont("Swis721 BT", "Roman", 12.0f, B_CHAR_SPACING);
  // The width is the plain sum of the advances, without kerning: 7867 units * 12 / 2048 = 46.10.
  EXPECT_FLOAT_EQ(sans.StringWidth("Hello W"),
                  (kSansH + kSansE + 2 * kSansL + kSansO + kSansSpace + kSansW) * 12.0f / kEm);
  // The second argument stops the measuring after "Hell": 3938 units, or 23.07 pixels.
  EXPECT_FLOAT_EQ(sans.StringWidth("Hello W", 4), (kSansH + kSansE + 2 * kSansL) * 12.0f / kEm);
  EXPECT_FLOAT_EQ(sans.StringWidth("W"), 777600.0f / 65536.0f);  // FreeType at 12 px

  // Bitmap spacing rounds each character to whole pixels.
  sans.SetSpacing(B_BITMAP_SPACING);
  EXPECT_FLOAT_EQ(sans.StringWidth("WW"), 2 * 12.0f);  // 11.87 rounds to 12
  EXPECT_FLOAT_EQ(sans.StringWidth("l"), 3.0f);       // 3.33 rounds to 3

  float escapements[2];
  // Escapements are fractions of the font size, so the factor 12 is absent: H gives 1540 / 2048 =
  // 0.752. They stay unrounded although bitmap spacing is still set.
  sans.GetEscapements("HW", 2, escapements);
  EXPECT_FLOAT_EQ(escapements[0], kSansH / kEm);
  EXPECT_FLOAT_EQ(escapements[1], kSansW / kEm);

  font_height height;
  // Heights scale with the size and are not rounded either: the ascent is 1901 * 12 / 2048 =
  // 11.14. The descent is a positive distance.
  sans.GetHeight(&height);
  EXPECT_FLOAT_EQ(height.ascent, 1901 * 12.0f / kEm);
  EXPECT_FLOAT_EQ(height.descent, 483 * 12.0f / kEm);
  EXPECT_FLOAT_EQ(height.leading, 0.0f);
}

TEST(FontTest, FaceSelectsTheStyle) {
  BFont font = MakeFont("Swis721 BT", "Roman", 12.0f, B_CHAR_SPACING);
  font.SetFace(B_BOLD_FACE | B_ITALIC_FACE);
  font_family family;
  font_style style;
  font.GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ(style, "Bold Italic");
  // Setting a face replaces the earlier one, so both the bold and the italic bit must go.
  font.SetFace(B_REGULAR_FACE);
  font.GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ(style, "Roman");
  EXPECT_EQ(font.Face(), B_REGULAR_FACE);
}

TEST(FontTest, TruncationModes) {
  // Courier10 BT is monospaced: every character, the ellipsis too, is
  // 1233 / 2048 of the size wide, so at size 2048 / 1233 each is 1 pixel.
  BFont mono = MakeFont("Courier10 BT", "Roman", kEm / kMono, B_CHAR_SPACING);
  // The cases below count pixels as characters, so they mean nothing unless this holds.
  ASSERT_FLOAT_EQ(mono.StringWidth("abcdefghij"), 10.0f);
  struct Case {
    uint32 mode;
    float width;
    const char* expected;
  } cases[] = {
      {B_TRUNCATE_END, 6.0f, "abcde\xe2\x80\xa6"},
      {B_TRUNCATE_BEGINNING, 6.0f, "\xe2\x80\xa6" "fghij"},
      {B_TRUNCATE_MIDDLE, 6.0f, "abc\xe2\x80\xa6" "ij"},
      {B_TRUNCATE_SMART, 6.0f, "abc\xe2\x80\xa6" "ij"},
      {B_TRUNCATE_END, 10.0f, "abcdefghij"},   // fits: unchanged
      {B_TRUNCATE_END, 1.0f, "\xe2\x80\xa6"},  // only the ellipsis fits
      {B_TRUNCATE_END, 0.5f, ""},              // not even that
  };
  // Width 6 leaves room for five letters beside the ellipsis. The middle and smart modes split
  // them three before and two after.
  for (const Case& c : cases) {
    const char* in[1] = {"abcdefghij"};
    // Ten letters, three bytes for the ellipsis in UTF-8 and the terminator; the ellipsis is one
    // pixel wide here but three bytes long.
    char buffer[10 + 3 + 1];
    char* out[1] = {buffer};
    mono.GetTruncatedStrings(in, 1, c.mode, c.width, out);
    EXPECT_STREQ(buffer, c.expected) << "mode " << c.mode << " width " << c.width;
    EXPECT_LE(mono.StringWidth(buffer), c.width);
  }
  BString text("abcdefghij");
  mono.TruncateString(&text, B_TRUNCATE_END, 3.0f);
  EXPECT_STREQ(text.String(), "ab\xe2\x80\xa6");
  // Multibyte characters are never cut in half.
  const char* in[1] = {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"};
  char buffer[8 + 3 + 1];
  char* out[1] = {buffer};
  // Three pixels hold two characters and the ellipsis. Each é takes two bytes, so four bytes of
  // the text are kept, not two.
  mono.GetTruncatedStrings(in, 1, B_TRUNCATE_END, 3.0f, out);
  EXPECT_STREQ(buffer, "\xc3\xa9\xc3\xa9\xe2\x80\xa6");
}

TEST(FontTest, NumbersAreCutAtTheirEndInEveryMode) {
  BFont mono = MakeFont("Courier10 BT", "Roman", kEm / kMono, B_CHAR_SPACING);
  const char* ellipsis = "\xe2\x80\xa6";
  struct Case {
    const char* text;
    uint32 mode;
    std::string expected;
  } cases[] = {
      {"114295684 B", B_TRUNCATE_MIDDLE, std::string("11429") + ellipsis},
      {"114295684 B", B_TRUNCATE_BEGINNING, std::string("11429") + ellipsis},
      {"1,234.5 kB/s", B_TRUNCATE_SMART, std::string("1,234") + ellipsis},
      {"-42.125%", B_TRUNCATE_MIDDLE, std::string("-42.1") + ellipsis},
      {"00:12:33.5", B_TRUNCATE_MIDDLE, std::string("00:12") + ellipsis},
      // Texts that only hold numbers keep the mode asked for.
      {"file-2023.tgz", B_TRUNCATE_MIDDLE, std::string("fil") + ellipsis + "gz"},
      {"12 monkeys", B_TRUNCATE_MIDDLE, std::string("12 ") + ellipsis + "ys"},
  };
  for (const Case& c : cases) {
    BString text(c.text);
    // With room for five characters, "114295684 B" becomes "11429" and the ellipsis even in middle
    // mode, where "12 monkeys" keeps its last two letters.
    mono.TruncateString(&text, c.mode, 6.0f);
    EXPECT_EQ(c.expected, text.String()) << c.text << " mode " << c.mode;
  }
}

TEST(FontTest, FamilyAndStyleCodeNamesTheSameFontAgain) {
  // Every installed style has a code of its own that gives it back.
  font_family swiss = "Swis721 BT";
  for (int32 i = 0; i < count_font_styles(swiss); i++) {
    font_style style;
    ASSERT_EQ(get_font_style(swiss, i, &style), B_OK);
    BFont font = MakeFont("Swis721 BT", style, 12.0f, B_CHAR_SPACING);
    const uint32 code = font.FamilyAndStyle();
    EXPECT_EQ(code, font.FamilyAndStyle());
    // Starts from another family, so a call that returned B_OK without changing the font would
    // fail the family check.
    BFont other = MakeFont("Dutch801 Rm BT", "Bold", 12.0f, B_CHAR_SPACING);
    ASSERT_EQ(other.SetFamilyAndStyle(code), B_OK);
    font_family family;
    font_style otherStyle;
    other.GetFamilyAndStyle(&family, &otherStyle);
    EXPECT_STREQ(family, "Swis721 BT");
    EXPECT_STREQ(otherStyle, style);
    EXPECT_EQ(other.Face(), font.Face());
  }
  // Both styles are called Bold, so the codes can differ only through the family.
  EXPECT_NE(MakeFont("Swis721 BT", "Bold", 12.0f, B_CHAR_SPACING).FamilyAndStyle(),
            MakeFont("Dutch801 Rm BT", "Bold", 12.0f, B_CHAR_SPACING).FamilyAndStyle());

  // Codes that name no style leave the font alone.
  BFont font = MakeFont("Courier10 BT", "Bold", 12.0f, B_CHAR_SPACING);
  const BFont before(font);
  // Keeps the upper 16 bits, the family's half of the code, to pair with a style number that does
  // not exist.
  const uint32 family = font.FamilyAndStyle() & 0xffff0000;
  // The last code is one past the last family index: with 5 families it would be 0x50000. The cast
  // keeps the three values one type, which the braced list needs.
  for (uint32 code : {0xffffffffu, family | 0xfffe, uint32(count_font_families()) << 16}) {
    EXPECT_EQ(font.SetFamilyAndStyle(code), B_BAD_VALUE) << std::hex << code;
    // Compared after each code, so that a partial change is pinned to the code that made it.
    EXPECT_TRUE(font == before);
  }
}
