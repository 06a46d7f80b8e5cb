// Every decoder of outside text, fed random and cut input: each must give a
// defined result without reading or writing outside its buffers (the tests
// run under the address and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "CString.h"
#include "ParlecDate.h"
#include "String.h"
#include "UTFLib.h"
#include "binexstring.h"
#include "encode_decode.h"

namespace {

// Random texts biased towards the bytes the decoders treat specially.
std::vector<std::string> Inputs()
{
  std::mt19937 random(20261213);
  const std::string special = "=?QqBb_:+-&<>\"(),@%\r\n \t\x1B\x90!\x80\xC3\xE3\xFF";
  std::vector<std::string> inputs = {"", "=", "=?", "=?x?", "=?x?Q?", "?=", "%", "+", "&",
                                     "\xE3", "\xC3", ":", "@", "<", "\"", "(This file must be converted with BinHex 4.0)\n:"};
  for (int n = 0; n < 400; n++) {
    std::string text;
    size_t length = random() % 64;
    for (size_t i = 0; i < length; i++) {
      if (random() % 2)
        text += special[random() % special.size()];
      else
        text += (char)(random() % 256);
    }
    inputs.push_back(text);
  }
  return inputs;
}

TEST(MalformedInputTest, StringDecoders)
{
  for (const std::string& input : Inputs()) {
    String word(input.c_str());
    word.decode_non_ascii();
    for (uint32 i = 0; i < word.Length(); i++)
      ASSERT_FALSE((unsigned char)word.Text()[i] < 0x20) << input;

    String qp(input.data(), (uint32)input.size());
    qp.decode_quoted_printable(true);
    String url(input.c_str());
    url.convertURL_ASCII();
    String enriched(input.c_str());
    enriched.strip_enriched_text();
    String name, email;
    String(input.c_str()).coupure_addresse(&name, &email, false);
    String list(input.c_str());
    list.nettoyage_adresse(true);
    String quote(input.c_str());
    quote.cree_reply(8, '>', true, true, 'iso1');
    (void)String(input.c_str()).find_charset();
    for (uint32 i = 0; i <= input.size(); i++)
      (void)String(input.c_str()).GlyphWidth((int32)i);
  }
}

// True when the bytes are well-formed UTF-8 (surrogates are not checked).
bool IsUtf8(const String& text)
{
  const unsigned char* p = (const unsigned char*)text.Text();
  uint32 n = text.Length();
  for (uint32 i = 0; i < n;) {
    unsigned char c = p[i];
    uint32 length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > n)
      return false;
    for (uint32 k = 1; k < length; k++)
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
    i += length;
  }
  return true;
}

TEST(MalformedInputTest, CharsetConversions)
{
  // Conversions through our tables write one byte per character (at most a
  // pair in Big5 and GB2312, where a malformed sequence's U+FFFD has a
  // pair), the marker for a character without a pair.
  const uint32 tables[] = {0, 1, 5, 6, 7, 10, 14, 16, 17, 18, 23, 103, 104, 105};
  const uint32 others[] = {11, 12, 13, 20, 106, 107, 255, 201, 209, 210};
  for (const std::string& input : Inputs()) {
    for (uint32 number : tables) {
      String in(input.data(), (uint32)input.size());
      in.convertASCII_UTF(number);
      ASSERT_TRUE(IsUtf8(in)) << number << " " << input;
      String out(input.data(), (uint32)input.size());
      out.convertUTF_ASCII(number);
      size_t most = number == 104 || number == 105 ? 2 * input.size() : input.size();
      ASSERT_LE(out.Length(), most) << "number " << number;
    }
    for (uint32 number : others) {
      String in(input.data(), (uint32)input.size());
      in.convertASCII_UTF(number);
      if (number != 106 && number != 107)
        ASSERT_TRUE(IsUtf8(in)) << number << " " << input;
      String out(input.data(), (uint32)input.size());
      out.convertUTF_ASCII(number);
    }
    int sjis = isSJIS(input.data(), (int32)input.size());
    int euc = isEUCJP(input.data(), (int32)input.size());
    ASSERT_TRUE(sjis >= -1 && sjis <= 1);
    ASSERT_TRUE(euc >= -1 && euc <= 1);
  }
}

TEST(MalformedInputTest, TransferDecoders)
{
  static const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (const std::string& input : Inputs()) {
    // Without padding, every alphabet character gives six bits and every
    // other character nothing.
    String bytes;
    parlec_decode_base64_buffer(input.c_str(), &bytes);
    size_t characters = 0;
    for (char c : std::string(input.c_str()))
      characters += c != 0 && strchr(kAlphabet, c) != nullptr;
    if (input.find('=') == std::string::npos)
      EXPECT_EQ(characters * 6 / 8, bytes.Length()) << input;
    else
      EXPECT_LE(bytes.Length(), characters * 6 / 8) << input;

    // Random text never passes the header and fork checks.
    DwBinhex binhex;
    binhex.SetBinhexChars(DwString(input.data(), input.size()));
    EXPECT_EQ(-1, binhex.Decode()) << input;
    EXPECT_EQ(0u, binhex.DataFork().size());

    ParlecDate date(input.c_str());
    (void)date.Value();
  }
}

}  // namespace
