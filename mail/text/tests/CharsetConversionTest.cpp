// The mail client's charset tables and converters, UTF-7 and the Japanese
// encoding tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataIO.h"
#include "String.h"
#include "UTFLib.h"

namespace {

// Checks the conversions between UTF-8 and the numbered charsets, then UTF-7 and its modified
// form, single characters on a stream, and the guesses at Japanese encodings. The tables are
// tested for size, order and end marks, and then serve as the reference for what the converters
// must produce. Converters come in two forms: one rewrites a BString in place, the other works on
// buffers whose two lengths are both input and output. Bytes and Make carry byte strings in and
// out of BString by length, so that a NUL inside them counts as data.
std::string Bytes(const BString& s)
{
  return std::string(s.String(), (size_t)s.Length());
}

BString Make(const std::string& bytes)
{
  BString s;
  char* buffer = s.LockBuffer((int32)bytes.size());
  memcpy(buffer, bytes.data(), bytes.size());
  // The buffer may be written only between LockBuffer and this call, which also sets the string's
  // final length.
  s.UnlockBuffer((int32)bytes.size());
  return s;
}

TEST(CharsetConversionTest, TablePairCounts)
{
  struct { uint32 number; uint32 pairs; } expected[] = {
    {0, 256}, {1, 256}, {2, 249}, {3, 256}, {4, 256}, {5, 211}, {6, 250}, {7, 218},
    {8, 256}, {9, 256}, {10, 256}, {14, 256}, {16, 256}, {17, 256}, {18, 256},
    {21, 256}, {22, 256}, {23, 256}, {103, 256}, {104, 13710}, {105, 7445},
  };
  for (const auto& e : expected) {
    const CharsetStructure* table = charset_structure(e.number);
    ASSERT_NE(nullptr, table) << e.number;
    EXPECT_EQ(e.pairs, table->count) << e.number;
    // The arrays hold one entry more than count, an end mark of 0xFFFF in both columns.
    EXPECT_EQ(0xFFFF, table->code[table->count]);
    EXPECT_EQ(0xFFFF, table->unicode[table->count]);
    // Strictly rising codes mean that the table is sorted and no code occurs twice. The Unicode
    // column has no such rule and may repeat a value.
    for (uint32 i = 1; i < table->count; i++)
      ASSERT_LT(table->code[i - 1], table->code[i]) << e.number;
  }
  EXPECT_EQ(nullptr, charset_structure(11));
}

TEST(CharsetConversionTest, TableDeviations)
{
  // The second argument decides what a code without a pair gives: -1 for true, the code itself for
  // false. A pair may also exist and hold U+0000 or U+FFFD, which is a different answer from -1.
  EXPECT_EQ(0x203E, structure_charset_unicode_ISO8859_8.to_unicode(0xAF, true));
  EXPECT_EQ(-1, structure_charset_unicode_ISO8859_8.to_unicode(0xFD, true));
  EXPECT_EQ(-1, structure_charset_unicode_ISO8859_7.to_unicode(0xA4, true));
  EXPECT_EQ(0x2126, structure_charset_unicode_MAC_ROMAN.to_unicode(0xBD, true));
  EXPECT_EQ(0x00A4, structure_charset_unicode_MAC_ROMAN.to_unicode(0xDB, true));
  EXPECT_EQ(0, structure_charset_unicode_MS_1251.to_unicode(0x98, true));
  EXPECT_EQ(0xFFFD, structure_charset_unicode_BIG5.to_unicode(0xA15A, true));
  EXPECT_EQ(0x2225, structure_charset_unicode_GB2312.to_unicode(0x212C, true));
  EXPECT_EQ(0xA1, structure_charset_unicode_ISO8859_6.to_unicode(0xA1, false));
  // U+0000 stands in several Windows pairs: the first one wins.
  EXPECT_EQ(0, structure_charset_unicode_MS_1252.to_charset(0, true));
}

// The UTF-8 form of a 16-bit value.
std::string Utf8(uint32 value)
{
  std::string out;
  if (value < 0x80) {
    out += (char)value;
  } else if (value < 0x800) {
    out += (char)(0xC0 | (value >> 6));
    out += (char)(0x80 | (value & 0x3F));
  } else {
    // U+20AC takes this branch: 2, 02 and 2C are its bit groups, giving E2 82 AC. Surrogates are
    // not filtered here, so the caller has to skip them.
    out += (char)(0xE0 | (value >> 12));
    out += (char)(0x80 | ((value >> 6) & 0x3F));
    out += (char)(0x80 | (value & 0x3F));
  }
  return out;
}

// The converters from UTF-8 answer what the table's first pair says for
// every value, inside runs of ASCII of every length around it, and the
// converters to UTF-8 keep ASCII runs as the table maps them.
TEST(CharsetConversionTest, ConvertersFollowTheTables)
{
  for (uint32 number : {0u, 5u, 6u, 10u, 14u, 103u, 104u, 105u}) {
    const CharsetStructure* table = charset_structure(number);
    ASSERT_NE(nullptr, table);
    bool two = number == 104 || number == 105;
    // Table 105 stores its codes with the high bits clear, while the text carries them set: 0x523B
    // + 0x8080 = 0xD2BB, the bytes D2 BB.
    uint16 offset = number == 105 ? 0x8080 : 0;
    for (uint32 value = 1; value < 0x10000; value++) {
      if (value >= 0xD800 && value < 0xE000)
        continue;
      // From U+3000 up, the single-byte sets are tried on one value in seven, which saves many
      // conversions; the two-byte sets go through them all.
      if (!two && value >= 0x3000 && value % 7 != 0)
        continue;
      // Run lengths go from 0 to 18, so the character under test falls at varying offsets. U+4E00
      // is 19968, which gives 18 letters 'a' on each side.
      std::string ascii(value % 19, 'a' + (char)(value % 26));
      std::string in = ascii + Utf8(value) + ascii;
      std::string expected = ascii;
      // The two-byte sets pass ASCII through without a table lookup, so the expected code is the
      // value itself.
      int32 code = value < 0x80 && two ? (int32)value : table->to_charset((uint16)value, true);
      if (code < 0) {
        expected += '?';
      } else if (two && value >= 0x80) {
        uint16 pair = (uint16)(code + offset);
        expected += (char)(pair >> 8);
        expected += (char)(pair & 0xFF);
      } else {
        expected += (char)code;
      }
      expected += ascii;
      // Single-byte tables map ASCII as well, so both runs are rewritten through the table. With
      // "ab" on each side of a one-byte code, expected has 5 bytes and 'a' stands at 0 and at 5 -
      // 2 + 0 = 3.
      if (!two)
        for (size_t i = 0; i < ascii.size(); i++) {
          int32 a = table->to_charset((uint16)ascii[i], true);
          expected[i] = expected[expected.size() - ascii.size() + i] = a < 0 ? '?' : (char)a;
        }
      std::string out(in.size() * 3, '\0');
      // The lengths go in as bytes available and room, and come back as bytes consumed and
      // written.
      int32 srcLen = (int32)in.size(), dstLen = (int32)out.size();
      UTFLibconvert_from_utf8(number, in.data(), &srcLen, &out[0], &dstLen, '?');
      out.resize((size_t)dstLen);
      ASSERT_EQ(expected, out) << number << " U+" << std::hex << value;
    }
    std::string text;
    // The text counts from 0 to 127 twice and then up to 43, so NULs occur inside it and only the
    // length marks its end.
    for (int i = 0; i < 300; i++)
      text += (char)(i % 128);
    // One byte can become three in UTF-8, so three times the size is always enough room.
    std::string out(text.size() * 3, '\0');
    int32 srcLen = (int32)text.size(), dstLen = (int32)out.size();
    UTFLibconvert_to_utf8(number, text.data(), &srcLen, &out[0], &dstLen, '?');
    out.resize((size_t)dstLen);
    std::string expected;
    for (char c : text)
      expected += two ? std::string(1, c)
                      : Utf8((uint32)table->to_unicode((uint16)(unsigned char)c, false));
    EXPECT_EQ(expected, out) << number;
    // A destination too small for the text stops at a whole character.
    std::string small(7, '\0');
    srcLen = (int32)text.size();
    dstLen = 7;
    UTFLibconvert_from_utf8(number, text.data(), &srcLen, &small[0], &dstLen, '?');
    // The first seven bytes, 0 to 6, become one byte each, so as many are consumed as written.
    EXPECT_EQ(7, dstLen) << number;
    EXPECT_EQ(7, srcLen) << number;
  }
}

TEST(CharsetConversionTest, SingleByteConversions)
{
  // Table 5 has no pair for A1, so the byte stands for U+00A1 and not for the substitute.
  BString arabic = Make("\xA1");
  EXPECT_EQ(0, UTFLibconvert_to_utf8(5, &arabic, 0x01));
  EXPECT_EQ("\xC2\xA1", Bytes(arabic));

  // The literal is split because a hex escape would otherwise take the 'b' as another digit. Table
  // 14 maps 81 to U+0000, which puts a NUL in the middle of the result.
  BString windows = Make("a\x81" "b");
  UTFLibconvert_to_utf8(14, &windows, 0x01);
  EXPECT_EQ(std::string("a\0b", 3), Bytes(windows));

  // The euro sign is three bytes of UTF-8 but one character, so it gives a single substitute here
  // and the byte 80 in table 14.
  BString latin = Make("\xC3\xA9\xE2\x82\xAC");
  UTFLibconvert_from_utf8(0, &latin, 0x01);
  EXPECT_EQ("\xE9\x01", Bytes(latin));
  BString cp1252 = Make("\xC3\xA9\xE2\x82\xAC");
  UTFLibconvert_from_utf8(14, &cp1252, 0x01);
  EXPECT_EQ("\xE9\x80", Bytes(cp1252));

  // Every byte may become three: nothing is cut.
  BString quotes = Make(std::string(500, '\x93'));
  EXPECT_EQ(0, UTFLibconvert_to_utf8(14, &quotes, 0x01));
  EXPECT_EQ(1500, quotes.Length());

  // A number without a table fails and must leave the string untouched.
  BString unknown = Make("abc");
  EXPECT_EQ(-1, UTFLibconvert_to_utf8(99, &unknown, 0x01));
  EXPECT_EQ("abc", Bytes(unknown));
}

TEST(CharsetConversionTest, BufferForms)
{
  char out[16];
  int32 srcLen = 0, dstLen = sizeof out;
  // An empty source is an error in the buffer form, as are a null source and a number it cannot
  // convert.
  EXPECT_EQ(-1, UTFLibconvert_to_utf8(0, "", &srcLen, out, &dstLen, 1));
  srcLen = 1;
  dstLen = sizeof out;
  EXPECT_EQ(-1, UTFLibconvert_to_utf8(0, nullptr, &srcLen, out, &dstLen, 1));
  EXPECT_EQ(-1, UTFLibconvert_to_utf8(106, "a", &srcLen, out, &dstLen, 1));

  // UTF-8 cut inside a three-byte sequence.
  const char cut[] = "a\xE2\x82";
  srcLen = 3;
  dstLen = sizeof out;
  // A cut sequence is no failure: srcLen stops before it, so a caller can put those two bytes in
  // front of the next piece.
  EXPECT_EQ(0, UTFLibconvert_from_utf8(0, cut, &srcLen, out, &dstLen, 1));
  EXPECT_EQ(1, srcLen);
  EXPECT_EQ(1, dstLen);

  // Capacity is never exceeded.
  srcLen = 4;
  dstLen = 5;
  // Each 80 becomes three bytes. The first fits into 5, the second would need 6, so conversion
  // stops after one whole character.
  EXPECT_EQ(0, UTFLibconvert_to_utf8(14, "\x80\x80\x80\x80", &srcLen, out, &dstLen, 1));
  EXPECT_EQ(1, srcLen);
  EXPECT_EQ(3, dstLen);

  // Malformed UTF-8 gives U+FFFD, which Latin-1 lacks.
  srcLen = 2;
  dstLen = sizeof out;
  // Only the C3 is replaced; the 'a' after it is read again as a character of its own.
  UTFLibconvert_from_utf8(0, "\xC3" "a", &srcLen, out, &dstLen, 1);
  EXPECT_EQ(std::string("\x01" "a"), std::string(out, (size_t)dstLen));
}

TEST(CharsetConversionTest, TwoByteSets)
{
  char out[16];
  // Big5 A440 is U+4E00; a lone lead byte at the end stays unconsumed.
  int32 srcLen = 3, dstLen = sizeof out;
  EXPECT_EQ(0, UTFLibconvert_to_utf8(104, "\xA4\x40\xA4", &srcLen, out, &dstLen, 1));
  EXPECT_EQ(2, srcLen);
  EXPECT_EQ("\xE4\xB8\x80", std::string(out, (size_t)dstLen));
  // A pair without an entry becomes the substitute.
  srcLen = 2;
  dstLen = sizeof out;
  // Both bytes of the pair are consumed for one substitute.
  UTFLibconvert_to_utf8(104, "\xA3\xE1", &srcLen, out, &dstLen, 0x01);
  EXPECT_EQ("\x01", std::string(out, (size_t)dstLen));

  BString gb = Make("\xE4\xB8\x80\xE2\x82\xAC");
  UTFLibconvert_from_utf8(105, &gb, 0x01);
  EXPECT_EQ("\xD2\xBB\x01", Bytes(gb));
  // The euro sign is lost on the way out, and its substitute 01 comes back as plain ASCII.
  UTFLibconvert_to_utf8(105, &gb, 0x01);
  EXPECT_EQ("\xE4\xB8\x80\x01", Bytes(gb));
}

TEST(CharsetConversionTest, Utf7)
{
  // A run holds UTF-16 in base64: U+00E9 is 000000 001110 1001(00), hence AOk. The closing '-' is
  // needed only before a character that could continue the run, such as 'a' but not '.'. Beyond
  // U+FFFF a surrogate pair is encoded.
  struct { const char* utf8; const char* utf7; } pairs[] = {
    {"A\xE2\x89\xA2\xCE\x91.", "A+ImIDkQ."},
    {"1 + 1", "1 +- 1"},
    {"\xC3\xA9", "+AOk"},
    {"\xC3\xA9.", "+AOk."},
    {"\xC3\xA9" "a", "+AOk-a"},
    {"\xF0\x9F\x98\x80", "+2D3eAA"},
  };
  for (const auto& p : pairs) {
    BString encoded(p.utf8);
    UTF8_UTF7(&encoded);
    EXPECT_STREQ(p.utf7, encoded.String()) << p.utf8;
    BString decoded(p.utf7);
    UTF7_UTF8(&decoded);
    EXPECT_STREQ(p.utf8, decoded.String()) << p.utf7;
  }
  BString plus("+-");
  UTF7_UTF8(&plus);
  EXPECT_STREQ("+", plus.String());
  // AO carries only 12 bits, too few for a 16-bit unit, so they are dropped; the '!' ends the run
  // and is kept.
  BString broken("+AO!x");
  UTF7_UTF8(&broken);
  EXPECT_STREQ("!x", broken.String());
  // 2D0 holds the high surrogate D83D with no partner, which becomes U+FFFD.
  BString loneSurrogate("+2D0-");
  UTF7_UTF8(&loneSurrogate);
  EXPECT_STREQ("\xEF\xBF\xBD", loneSurrogate.String());
  BString trailingShift("a+");
  UTF7_UTF8(&trailingShift);
  EXPECT_STREQ("a", trailingShift.String());
}

TEST(CharsetConversionTest, ModifiedUtf7)
{
  // Here '&' opens a run in place of '+', so '&' itself has to be written "&-" while '+' stays as
  // it is.
  BString amp("&");
  UTF8_ModifiedUTF7(&amp);
  EXPECT_STREQ("&-", amp.String());
  // The space goes into a run: U+0020 gives ACA, and '-' keeps the 'b' out of it.
  BString space(" b");
  UTF8_ModifiedUTF7(&space);
  EXPECT_STREQ("&ACA-b", space.String());
  BString plus("a+b");
  UTF8_ModifiedUTF7(&plus);
  EXPECT_STREQ("a+b", plus.String());
  BString round("caf\xC3\xA9 & co\n");
  UTF8_ModifiedUTF7(&round);
  ModifiedUTF7_UTF8(&round);
  EXPECT_STREQ("caf\xC3\xA9 & co\n", round.String());
  BString decoded("&ACA-b");
  ModifiedUTF7_UTF8(&decoded);
  EXPECT_STREQ(" b", decoded.String());
}

TEST(CharsetConversionTest, Utf8Stream)
{
  // The length of 6 ends the stream after the lone 80, so the next read gives -1.
  BMemoryIO in("a\xC3\xA9\xC3" "b\x80", 6);
  EXPECT_EQ('a', utf_getc(&in));
  EXPECT_EQ(0xE9, utf_getc(&in));
  EXPECT_EQ(0x80, utf_getc(&in));  // C3 followed by a non-continuation
  EXPECT_EQ('b', utf_getc(&in));   // which is read again
  EXPECT_EQ(0x80, utf_getc(&in));  // continuation byte in lead position
  EXPECT_EQ(-1, utf_getc(&in));
  BMallocIO out;
  utf_putc(0x20AC, &out);
  utf_putc(0x1F600, &out);
  EXPECT_EQ(std::string("\xE2\x82\xAC\xF0\x9F\x98\x80"),
            std::string((const char*)out.Buffer(), out.BufferLength()));
}

// The answer is 1 for a match, 0 for bytes the encoding excludes, and -1 when they settle nothing,
// as with plain ASCII or a character cut short.
TEST(CharsetConversionTest, JapaneseTests)
{
  EXPECT_EQ(1, isSJIS("\x82\xA0", 2));
  // 8E A1 is well formed in both Shift_JIS and EUC-JP, so it cannot decide between them.
  EXPECT_EQ(-1, isSJIS("\x8E\xA1", 2));
  EXPECT_EQ(0, isSJIS("\x80", 1));
  EXPECT_EQ(-1, isSJIS("\x82", 1));
  EXPECT_EQ(0, isSJIS("\xF0\x40", 2));
  EXPECT_EQ(1, isEUCJP("\xF0\xA1", 2));
  EXPECT_EQ(0, isEUCJP("\xA4\x20", 2));
  EXPECT_EQ(-1, isEUCJP("\xA4", 1));
  // 8F opens a three-byte character in EUC-JP, so two bytes are still incomplete.
  EXPECT_EQ(-1, isEUCJP("\x8F\xA1", 2));
  EXPECT_EQ(0, isEUCJP("\xFF", 1));
  EXPECT_EQ(-1, isEUCJP("abc", 3));
}

}  // namespace
