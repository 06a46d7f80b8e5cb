// Quoted-printable, header words, bodies, charset conversion by number and
// URL unescaping.
#include <gtest/gtest.h>

#include <string>

#include "CString.h"
#include "ParlecCharsets.h"

namespace {

// Runs the mail text conversions on literal inputs and compares the resulting bytes. The text side
// is UTF-8: the encode calls turn it into header words or bodies in a chosen charset, the decode
// calls bring it back, and several tests chain the two to check the round trip. Encoding and
// decoding change the String in place, so the object built from the input is also the one
// inspected. Results that may hold a NUL byte pass through this helper, which copies by length
// where a C string comparison would stop early.
std::string WordBytes(const String& s)
{
  return std::string(s.Text(), s.Length());
}

TEST(HeaderWordsTest, QuotedPrintableEncoding)
{
  String s("caf\xC3\xA9 = a_b\tc");
  s.encode_quoted_printable();
  // The underscore is escaped although it is printable, because in a Q header word a bare one
  // means a space. The tab and the spaces stay as they are.
  EXPECT_STREQ("caf=C3=A9 =3D a=5Fb\tc", s.Text());

  String longLine(std::string(100, 'a').c_str());
  longLine.encode_quoted_printable();
  // The soft break counts towards the line: 75 characters plus the "=" make the 76 that
  // quoted-printable allows.
  EXPECT_EQ(std::string(75, 'a') + "=\n" + std::string(25, 'a'), longLine.Text());

  String lines((std::string(70, 'a') + "\n" + std::string(70, 'b')).c_str());
  lines.encode_quoted_printable();
  // A newline in the text restarts the column count. Counted as one run, the 141 characters would
  // need a soft break.
  EXPECT_EQ(std::string::npos, std::string(lines.Text()).find("=\n"));
}

TEST(HeaderWordsTest, QuotedPrintableDecoding)
{
  // The expected values are std::string because "=zz" gives a NUL byte: digits that are not
  // hexadecimal count as zero. An escape cut off by the end of the text stays literal, and a space
  // counts as a zero digit, so "= 9" gives byte 09.
  struct { const char* in; std::string out; } cases[] = {
    {"a=3Db", "a=b"},
    {"a=\r\nb", "ab"},
    {"a=\nb", "ab"},          // our own soft line break before CR LF is added
    {"end=", "end="},
    {"end=4", "end=4"},
    {"=e9=E9", "\xE9\xE9"},
    {"=zz", std::string(1, '\0')},
    {"= 9x", "\x09x"},
  };
  for (const auto& c : cases) {
    String s(c.in);
    s.decode_quoted_printable(true);
    EXPECT_EQ(c.out, WordBytes(s)) << c.in;
  }
  // The literal is split after \x9F because the "e" that follows would be read as another
  // hexadecimal digit. The 200 x's force soft breaks, which decoding must remove while it keeps
  // the real newline.
  std::string original = "Gr\xC3\xBC\xC3\x9F" "e = _ and a long line " + std::string(200, 'x') + "\nnext";
  String text(original.c_str());
  text.encode_quoted_printable();
  text.decode_quoted_printable(false);
  EXPECT_EQ(original, WordBytes(text));
}

// The text as encode_non_ascii leaves it.
std::string EncodeNonAscii(const char* text, uint32 charset, uint32 encoding, signed char useGiven)
{
  String s(text);
  s.encode_non_ascii(charset, encoding, useGiven);
  // The pointer belongs to the local String, so the bytes are copied into the returned std::string
  // before that object goes.
  return s.Text();
}

TEST(HeaderWordsTest, EncodeHeaderWords)
{
  EXPECT_STREQ("Hello world",
               EncodeNonAscii("Hello world", 'iso1', CODING_QUOTED_PRINTABLE, 0).c_str());
  EXPECT_STREQ("=?iso-8859-1?Q?caf=E9_au_lait?=",
               EncodeNonAscii("caf\xC3\xA9 au lait", 'iso1', CODING_QUOTED_PRINTABLE, 0).c_str());
  // Pure ASCII normally goes out bare, but an underscore is enough to make it an encoded word.
  EXPECT_STREQ("=?iso-8859-1?Q?a=5Fb?=",
               EncodeNonAscii("a_b", 'iso1', CODING_QUOTED_PRINTABLE, 0).c_str());
  EXPECT_STREQ("=?utf-8?Q?=E2=82=AC?=",
               EncodeNonAscii("\xE2\x82\xAC", 'utf8', CODING_BASE64, 1).c_str());
  // With CODING_8_BITS and the last argument set, the text is converted to the charset but not
  // wrapped in a word, so E9 stands there raw.
  EXPECT_STREQ("caf\xE9", EncodeNonAscii("caf\xC3\xA9", 'iso1', CODING_8_BITS, 1).c_str());
}

TEST(HeaderWordsTest, JapaneseHeadersGoOutAsIso2022Jp)
{
  // "日本" in UTF-8; labelled iso-2022-jp, so the bytes are ISO-2022-JP.
  String sjis("\xE6\x97\xA5\xE6\x9C\xAC");
  // Zero for the encoding and the last argument leaves the choice to the method, which takes
  // base64 for this charset.
  sjis.encode_non_ascii('sjis', 0, 0);
  // ESC $ B F| K\ ESC ( B in base64.
  EXPECT_STREQ("=?iso-2022-jp?B?GyRCRnxLXBsoQg==?=", sjis.Text());

  String decoded(sjis.Text());
  decoded.decode_non_ascii();
  EXPECT_STREQ("\xE6\x97\xA5\xE6\x9C\xAC", decoded.Text());

  String body("\xE6\x97\xA5\xE6\x9C\xAC\n");
  body.convertUTF_MIME('sjis', CODING_7_BITS);
  // The escape back to ASCII comes before the line end, so the CR LF is not read as part of a
  // two-byte character.
  EXPECT_EQ(std::string("\x1B$BF|K\\\x1B(B\r\n"), WordBytes(body));
}

// Long subjects become several words of at most 75 characters, each
// holding whole characters, folded onto continuation lines; they decode
// back to the same text.
TEST(HeaderWordsTest, LongSubjectsSplitIntoWholeWords)
{
  std::string greek;
  for (int i = 0; i < 40; i++)
    greek += "\xCE\xB1\xCE\xB2 ";
  // The cases cover characters of two, three and four bytes, a single-byte and a two-byte charset,
  // and long ASCII runs without a space to break at. The Greek text also ends in a space, which
  // must survive the round trip.
  struct { std::string text; uint32 charset; } cases[] = {
    {greek, 'utf8'},
    {greek, 'iso7'},
    {std::string(30, 'x') + std::string(20, 'y') + " caf\xC3\xA9 " + std::string(60, 'z'), 'iso1'},
    {[] { std::string s; for (int i = 0; i < 30; i++) s += "\xE6\x97\xA5\xE6\x9C\xAC"; return s; }(), 'sjis'},
    {[] { std::string s; for (int i = 0; i < 30; i++) s += "\xF0\x9F\x98\x80!"; return s; }(), 'utf8'},
  };
  for (const auto& c : cases) {
    String s(c.text.c_str());
    s.encode_non_ascii(c.charset, 0, 0);
    std::string encoded = s.Text();
    size_t lineStart = 0;
    int words = 0;
    for (;;) {
      size_t lineEnd = encoded.find('\n', lineStart);
      // On the last line find gives npos, and substr with that huge count simply takes the rest.
      std::string line = encoded.substr(lineStart, lineEnd - lineStart);
      if (words > 0) {
        ASSERT_EQ(' ', line[0]) << encoded;
        // The folding space is not part of the word, so it goes before the length is measured.
        line.erase(0, 1);
      }
      EXPECT_LE(line.size(), 75u) << line;
      EXPECT_EQ(0u, line.find("=?")) << line;
      words++;
      if (lineEnd == std::string::npos)
        break;
      lineStart = lineEnd + 1;
    }
    EXPECT_GT(words, 1) << encoded;
    // The header reader gets the field unfolded.
    std::string unfolded;
    // Dropping just the newline leaves the folding space between two words. The decoder discards
    // it there, so the spaces of the text itself must have been encoded inside the words.
    for (char ch : encoded)
      if (ch != '\n')
        unfolded += ch;
    String back(unfolded.c_str());
    back.decode_non_ascii();
    EXPECT_EQ(c.text, std::string(back.Text())) << encoded;
  }
}

// Text that the chosen charset cannot hold goes out as UTF-8, labelled so,
// never with markers in place of the characters.
TEST(HeaderWordsTest, TextTheCharsetCannotHoldGoesOutAsUtf8)
{
  String subject("caf\xC3\xA9 \xE2\x82\xAC \xD0\x96");
  subject.encode_non_ascii('iso1', CODING_QUOTED_PRINTABLE, 0);
  // One character outside ISO-8859-1 moves the whole subject to UTF-8: the accented letter goes
  // out as C3 A9 too, not as E9.
  EXPECT_STREQ("=?utf-8?Q?caf=C3=A9_=E2=82=AC_=D0=96?=", subject.Text());

  String body("\xD0\x96 and caf\xC3\xA9\n");
  uint32 charset = 'iso1';
  // The pointer form writes the charset really used back into the variable. A caller must label
  // the body from it afterwards, not from the charset it asked for.
  EXPECT_EQ(CODING_QUOTED_PRINTABLE, body.convertUTF_MIME(&charset, CODING_QUOTED_PRINTABLE));
  EXPECT_EQ('utf8', charset);
  EXPECT_STREQ("=D0=96 and caf=C3=A9\r\n", body.Text());

  String ascii("na\xC3\xAFve\n");
  charset = 'usas';
  ascii.convertUTF_MIME(&charset, CODING_8_BITS);
  EXPECT_EQ('utf8', charset);
  EXPECT_STREQ("na\xC3\xAFve\r\n", ascii.Text());

  String latin("caf\xC3\xA9\n");
  charset = 'iso1';
  latin.convertUTF_MIME(&charset, CODING_8_BITS);
  EXPECT_EQ('iso1', charset);
  EXPECT_STREQ("caf\xE9\r\n", latin.Text());
}

TEST(HeaderWordsTest, DecodeHeaderWords)
{
  // An unknown charset is read as ISO-8859-1. A word that is unterminated or has an encoding other
  // than Q or B stays as literal text, while raw bytes around it are still converted. In the split
  // character, the first word gives E2 82 and the second AC, so the bytes must be joined before
  // the charset conversion.
  struct { const char* in; const char* out; } cases[] = {
    {"=?iso-8859-1?q?a_b?=", "a b"},
    // White space between two words goes; next to plain text it stays.
    {"=?iso-8859-1?Q?caf=E9?= =?utf-8?B?4oKs?=", "caf\xC3\xA9\xE2\x82\xAC"},
    {"=?utf-8?Q?a?= \t =?utf-8?Q?b?= c =?utf-8?Q?d?=", "ab c d"},
    {"x =?utf-8?Q?a?=", "x a"},
    // A character split between two words of one charset comes out whole.
    {"=?utf-8?B?4oI=?= =?utf-8?B?rA==?=", "\xE2\x82\xAC"},
    {"=?windows-1253?Q?=C1?=", "\xCE\x91"},
    {"=?ISO-8859-11?Q?=A1?=", "\xE0\xB8\x81"},
    {"=?x-unknown?Q?=E9?=", "\xC3\xA9"},
    {"before =?iso-8859-1?Q?abc", "before =?iso-8859-1?Q?abc"},
    {"caf\xE9 =?iso-8859-1?Q", "caf\xC3\xA9 =?iso-8859-1?Q"},
    {"=?iso-8859-1?X?abc?= tail", "=?iso-8859-1?X?abc?= tail"},
    {"=?utf-8?B?YWJj?=", "abc"},
    {"=?iso-8859-2?Q?=B1?=", "\xC4\x85"},
    {"=?", "=?"},
    {"=?utf-8?Q?", "=?utf-8?Q?"},
    {"", ""},
  };
  for (const auto& c : cases) {
    String s(c.in);
    s.decode_non_ascii();
    EXPECT_STREQ(c.out, s.Text()) << c.in;
  }
}

TEST(HeaderWordsTest, RawUtf8HeaderTextIsReadAsUtf8)
{
  // Under the ISO-8859-1 reading each high byte becomes a two-byte character of its own: C0 AF
  // turns into C3 80 C2 AF.
  struct { const char* in; const char* out; } cases[] = {
    // UTF-8 without encoded words, as modern mail and news send it.
    {"J\xC3\xB6rg M\xC3\xBCller <j@example.org>", "J\xC3\xB6rg M\xC3\xBCller <j@example.org>"},
    {"Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    // Mixed with an encoded word, before and after it.
    {"M\xC3\xBCller =?iso-8859-1?Q?J=F6rg?= \xC3\xA9t\xC3\xA9", "M\xC3\xBCller J\xC3\xB6rg \xC3\xA9t\xC3\xA9"},
    // WordBytes that are not UTF-8 keep the ISO-8859-1 reading.
    {"J\xF6rg M\xFCller", "J\xC3\xB6rg M\xC3\xBCller"},
    // A lone lead byte, an overlong form and a surrogate are not UTF-8.
    {"a\xC3 b", "a\xC3\x83 b"},
    {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
    {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
  };
  for (const auto& c : cases) {
    String s(c.in);
    s.decode_non_ascii();
    EXPECT_STREQ(c.out, s.Text()) << c.in;
  }
}

TEST(HeaderWordsTest, DecodedWordsCannotInjectHeaderLines)
{
  String q("=?utf-8?Q?evil=0D=0ABcc:_victim@example.org?=");
  q.decode_non_ascii();
  // CR and LF each become a space, so the decoded text stays on a single header line.
  EXPECT_STREQ("evil  Bcc: victim@example.org", q.Text());
  String b("=?utf-8?B?YQ1iCmMAZAll?=");  // "a\rb\nc\0d\te"
  b.decode_non_ascii();
  EXPECT_EQ(std::string::npos, std::string(b.Text()).find_first_of("\r\n\t"));
  // A NUL left in place would end this comparison after "a b c" and fail it.
  EXPECT_STREQ("a b cd e", b.Text());  // the NUL byte is dropped
}

// A long body of 7-bit bytes converts, both ways, as the same text in
// short pieces does: as it stands for the charsets that keep those bytes,
// escaped for those that do not ("+" in UTF-7).
TEST(HeaderWordsTest, ALongSevenBitBodyConvertsAsItsPiecesDo)
{
  std::string piece = "A line of mail + some ~ signs = and ?marks, 1 of many.\n";
  std::string text;
  // The text grows by whole pieces of 55 bytes, to 20020, so the loops below can step through it
  // without cutting a piece.
  while (text.size() < 20000)
    text += piece;
  for (uint32 charset : {'iso1', 'w252', 'koi8', 'utf7', 'jis ', 'sjis', 'euck', 'BIG5'}) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&charset), 4));
    String whole(text.data(), (uint32)text.size());
    // The call may overwrite this variable, so it starts again from the charset of the loop.
    uint32 used = charset;
    whole.convertUTF_MIME(&used, CODING_8_BITS);
    String pieces;
    for (size_t at = 0; at < text.size(); at += piece.size()) {
      String part(text.data() + at, (uint32)piece.size());
      uint32 part_used = charset;
      part.convertUTF_MIME(&part_used, CODING_8_BITS);
      EXPECT_EQ(part_used, used);
      pieces += part;
    }
    EXPECT_EQ(std::string(pieces.Text(), pieces.Length()), std::string(whole.Text(), whole.Length()));

    String back(text.data(), (uint32)text.size());
    // be_charset maps the four-character code to the number that convertASCII_UTF takes.
    back.convertASCII_UTF((uint32)be_charset(charset));
    String back_pieces;
    for (size_t at = 0; at < text.size(); at += piece.size()) {
      String part(text.data() + at, (uint32)piece.size());
      part.convertASCII_UTF((uint32)be_charset(charset));
      back_pieces += part;
    }
    EXPECT_EQ(std::string(back_pieces.Text(), back_pieces.Length()), std::string(back.Text(), back.Length()));
  }
}

TEST(HeaderWordsTest, Bodies)
{
  String ascii("line one\nline two\n");
  // The return value is the encoding really applied. ASCII needs no escapes, so the answer is
  // CODING_8_BITS although quoted-printable was asked for.
  EXPECT_EQ(CODING_8_BITS, ascii.convertUTF_MIME('iso1', CODING_QUOTED_PRINTABLE));
  EXPECT_STREQ("line one\r\nline two\r\n", ascii.Text());

  String accent("caf\xC3\xA9\n");
  EXPECT_EQ(CODING_QUOTED_PRINTABLE, accent.convertUTF_MIME('iso1', CODING_QUOTED_PRINTABLE));
  EXPECT_STREQ("caf=E9\r\n", accent.Text());
  EXPECT_EQ('iso1', accent.convertMIME_UTF('iso1', CODING_QUOTED_PRINTABLE));
  // Decoding leaves the CR LF line ends of the mail in the body, and this call brings them back to
  // a plain newline.
  accent.nettoyage_texte();
  EXPECT_STREQ("caf\xC3\xA9\n", accent.Text());

  String b64("caf\xC3\xA9");
  EXPECT_EQ(CODING_BASE64, b64.convertUTF_MIME('utf8', CODING_BASE64));
  EXPECT_STREQ("Y2Fmw6k=\r\n", b64.Text());
  EXPECT_EQ('utf8', b64.convertMIME_UTF('utf8', CODING_BASE64));
  EXPECT_STREQ("caf\xC3\xA9", b64.Text());

  String deft("\xE9");
  EXPECT_EQ('iso1', deft.convertMIME_UTF('deft', CODING_8_BITS));
  EXPECT_STREQ("\xC3\xA9", deft.Text());
}

TEST(HeaderWordsTest, JapaneseDetectionOnRead)
{
  // "あ" in Shift_JIS (82 A0), EUC-JP (A4 A2) and ISO-2022-JP.
  String sjis("\x82\xA0");
  EXPECT_EQ(255u, sjis.convertASCII_UTF(255));
  EXPECT_STREQ("\xE3\x81\x82", sjis.Text());
  String euc("\xA4\xA2\xA4\xA2");
  EXPECT_EQ(12u, euc.convertASCII_UTF(12));
  EXPECT_STREQ("\xE3\x81\x82\xE3\x81\x82", euc.Text());
  String jis("\x1B$B$\"\x1B(B");
  // The answer is the number of the encoding found in the text: 11 was asked for, and the escape
  // sequences make it 13.
  EXPECT_EQ(13u, jis.convertASCII_UTF(11));
  EXPECT_STREQ("\xE3\x81\x82", jis.Text());
  EXPECT_EQ('sjis', String("\x82\xA0").convertMIME_UTF('sjis', CODING_8_BITS));
}

TEST(HeaderWordsTest, ConversionByNumber)
{
  String marker("\xC3\xA9\xE2\x82\xAC");
  String out;
  marker.convertUTF_ASCII(&out, 0);
  // Number 0 has no euro sign, so the marker byte 01 takes its place; number 14 holds it as 80.
  EXPECT_EQ(std::string("\xE9\x01"), WordBytes(out));
  marker.convertUTF_ASCII(&out, 14);
  EXPECT_EQ(std::string("\xE9\x80"), WordBytes(out));
  String empty;
  // The output still holds two bytes from the call before, so an empty source must clear it.
  empty.convertUTF_ASCII(&out, 0);
  EXPECT_EQ(0u, out.Length());
  String unchanged("x");
  // A number without a conversion copies the text through unchanged.
  unchanged.convertUTF_ASCII(&out, 99);
  EXPECT_STREQ("x", out.Text());

  // A Windows-1252 text of three-byte characters fits whole.
  std::string euros(1000, '\x80');
  String w(euros.c_str());
  w.convertASCII_UTF(14);
  // Each single byte grows to three, so a buffer sized at twice the input would cut this text.
  EXPECT_EQ(3000u, w.Length());

  String korean("\xB0\xA1");
  korean.convertASCII_UTF(20);
  EXPECT_STREQ("\xEA\xB0\x80", korean.Text());
}

TEST(HeaderWordsTest, JisToSjis)
{
  const char jis[] = "a\x1B$B$\"\x1B(Bb";
  int32 length = (int32)strlen(jis);
  // The length goes in as the size of the input and comes back as the size of the result, here
  // from 10 to 4. The caller owns the returned buffer and releases it with free.
  char* sjis = jis_to_sjis(jis, &length);
  ASSERT_NE(nullptr, sjis);
  EXPECT_EQ(std::string("a\x82\xA0" "b"), std::string(sjis, (size_t)length));
  free(sjis);
  int32 zero = 0;
  char* none = jis_to_sjis("", &zero);
  EXPECT_EQ(0, zero);
  free(none);
}

TEST(HeaderWordsTest, UrlUnescaping)
{
  // The text is decoded in a single pass: "%25" gives "%", and the "41" after it is not read again
  // as an escape. Broken escapes stay literal, unlike "=zz" in quoted-printable.
  struct { const char* in; const char* out; } cases[] = {
    {"a%20b%2Fc", "a b/c"}, {"100%", "100%"}, {"%2541", "%41"},
    {"x%4", "x%4"}, {"%zz", "%zz"},
  };
  for (const auto& c : cases) {
    String s(c.in);
    s.convertURL_ASCII();
    EXPECT_STREQ(c.out, s.Text()) << c.in;
  }
}

}  // namespace
