// The platform's text conversions: Japanese and Korean sets both ways,
// substitutes, cut input and the single-byte sets.
#include <gtest/gtest.h>

#include <string>

#include "UTF8.h"

namespace {

// Pins the text conversions to exact bytes. The two helpers convert a whole string from a zero
// state into a 256-byte buffer and expect B_OK, so a test reads as input against output. Tests
// that need a smaller buffer, an error code or a state kept between calls use the converters
// directly.
std::string ToUtf8(uint32 encoding, const std::string& in, char substitute = B_SUBSTITUTE,
                   int32* consumed = nullptr)
{
  char out[256];
  int32 srcLen = (int32)in.size(), dstLen = sizeof out, state = 0;
  EXPECT_EQ(B_OK, convert_to_utf8(encoding, in.data(), &srcLen, out, &dstLen, &state, substitute));
  if (consumed)
    *consumed = srcLen;
  return std::string(out, (size_t)dstLen);
}

std::string FromUtf8(uint32 encoding, const std::string& in, char substitute = B_SUBSTITUTE)
{
  char out[256];
  int32 srcLen = (int32)in.size(), dstLen = sizeof out, state = 0;
  EXPECT_EQ(B_OK, convert_from_utf8(encoding, in.data(), &srcLen, out, &dstLen, &state, substitute));
  return std::string(out, (size_t)dstLen);
}

const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本

TEST(UTF8Test, JapaneseAndKorean)
{
  EXPECT_EQ("\x93\xFA\x96\x7B", FromUtf8(B_SJIS_CONVERSION, kNihon));
  EXPECT_EQ(kNihon, ToUtf8(B_SJIS_CONVERSION, "\x93\xFA\x96\x7B"));
  // These are the JIS codes with the high bit set: 0x46 0x7C becomes 0xC6 0xFC.
  EXPECT_EQ("\xC6\xFC\xCB\xDC", FromUtf8(B_EUC_CONVERSION, kNihon));
  EXPECT_EQ(kNihon, ToUtf8(B_EUC_CONVERSION, "\xC6\xFC\xCB\xDC"));
  // ESC $ B enters two-byte mode, the next four bytes are the two characters, and ESC ( B, written
  // by the closing iconv call, returns to ASCII.
  EXPECT_EQ("a\x1B$BF|K\\\x1B(B", FromUtf8(B_JIS_CONVERSION, "a" + kNihon));
  EXPECT_EQ("a" + kNihon, ToUtf8(B_JIS_CONVERSION, "a\x1B$BF|K\\\x1B(B"));
  EXPECT_EQ("\xB0\xA1", FromUtf8(B_EUC_KR_CONVERSION, "\xEA\xB0\x80"));
  EXPECT_EQ("\xEA\xB0\x80", ToUtf8(B_EUC_KR_CONVERSION, "\xB0\xA1"));
}

TEST(UTF8Test, Substitutes)
{
  // The two source bytes form one character that Shift JIS lacks, so one substitute replaces both.
  // The literal is split because a hex escape would swallow the b as another digit.
  EXPECT_EQ("a\x01" "b", FromUtf8(B_SJIS_CONVERSION, "a\xC3\xA9" "b", 0x01));
  EXPECT_EQ("\x01" "b", FromUtf8(B_ISO1_CONVERSION, "\xE2\x82\xAC" "b", 0x01));
  // 0xFF starts no UTF-8 sequence, so a single byte is skipped and the b survives.
  EXPECT_EQ("\x01" "b", FromUtf8(B_ISO1_CONVERSION, "\xFF" "b", 0x01));
  EXPECT_EQ("\x1A" "b", ToUtf8(B_SJIS_CONVERSION, "\xFF" "b"));
}

TEST(UTF8Test, CutInputStaysUnconsumed)
{
  int32 consumed = -1;
  // 0x93 is the first half of a pair; iconv stops with EINVAL, which ends the conversion without a
  // substitute.
  EXPECT_EQ("a", ToUtf8(B_SJIS_CONVERSION, "a\x93", B_SUBSTITUTE, &consumed));
  EXPECT_EQ(1, consumed);

  char out[2];
  // Two bytes hold one Shift JIS pair, so the second character stays unread: 3 bytes consumed, 2
  // written.
  int32 srcLen = 6, dstLen = sizeof out, state = 0;
  EXPECT_EQ(B_OK, convert_from_utf8(B_SJIS_CONVERSION, kNihon.data(), &srcLen, out, &dstLen, &state));
  EXPECT_EQ(3, srcLen);
  EXPECT_EQ(2, dstLen);
}

TEST(UTF8Test, SingleByteSetsAndErrors)
{
  EXPECT_EQ("\xC3\xA9", ToUtf8(B_ISO1_CONVERSION, "\xE9"));
  EXPECT_EQ("\xE2\x82\xAC", ToUtf8(B_ISO15_CONVERSION, "\xA4"));
  EXPECT_EQ("\xE2\x82\xAC", ToUtf8(B_MS_WINDOWS_CONVERSION, "\x80"));
  EXPECT_EQ("\xD0\x96", ToUtf8(B_KOI8R_CONVERSION, "\xF6"));
  EXPECT_EQ("\x80", FromUtf8(B_MS_WINDOWS_CONVERSION, "\xE2\x82\xAC"));

  char out[4];
  int32 srcLen = 1, dstLen = 4, state = 0;
  // The encoding is looked up before the pointers are checked; 99 lies past the table's 24 names.
  EXPECT_EQ(B_ERROR, convert_to_utf8(99, "a", &srcLen, out, &dstLen, &state));
  EXPECT_EQ(B_BAD_VALUE, convert_to_utf8(B_ISO1_CONVERSION, nullptr, &srcLen, out, &dstLen, &state));
}

}  // namespace

namespace {

TEST(UTF8Test, JisInPiecesKeepsItsMode)
{
  const std::string jis = "a\x1B$BF|K\\\x1B(Bb";
  char out[64];
  int32 state = 0;
  // Six bytes are the a, the three-byte escape and one pair.
  int32 srcLen = 6, dstLen = sizeof out;  // cut after the first pair
  ASSERT_EQ(B_OK, convert_to_utf8(B_JIS_CONVERSION, jis.data(), &srcLen, out, &dstLen, &state));
  std::string result(out, (size_t)dstLen);
  EXPECT_EQ(1, state);
  int32 rest = (int32)jis.size() - srcLen;
  dstLen = sizeof out;
  // A new descriptor starts in ASCII, so the state of 1 is what makes the remaining pair read as
  // two-byte text.
  ASSERT_EQ(B_OK, convert_to_utf8(B_JIS_CONVERSION, jis.data() + srcLen, &rest, out, &dstLen, &state));
  result.append(out, (size_t)dstLen);
  EXPECT_EQ("a" + kNihon + "b", result);
  EXPECT_EQ(0, state);

  // Output that only just fits still returns to ASCII.
  char small[8];
  srcLen = (int32)kNihon.size();
  // Of 8 bytes, 3 are held back for the return to ASCII; the other 5 take the opening escape and
  // one pair.
  dstLen = sizeof small;
  state = 0;
  ASSERT_EQ(B_OK, convert_from_utf8(B_JIS_CONVERSION, kNihon.data(), &srcLen, small, &dstLen, &state));
  std::string written(small, (size_t)dstLen);
  EXPECT_EQ("\x1B(B", written.substr(written.size() - 3));
}

}  // namespace
