// Every decoder of outside text, fed random and cut input: each must give a
// defined result without reading or writing outside its buffers (the tests
// run under the address and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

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
  // The seed is fixed, so each run produces the same texts and a failure can be repeated.
  std::mt19937 random(20261213);
  const std::string special = "=?QqBb_:+-&<>\"(),@%\r\n \t\x1B\x90!\x80\xC3\xE3\xFF";
  // Hand-picked starts of encoded forms that break off at once, which random input would seldom
  // produce exactly.
  std::vector<std::string> inputs = {"", "=", "=?", "=?x?", "=?x?Q?", "?=", "%", "+", "&",
                                     "\xE3", "\xC3", ":", "@", "<", "\"", "(This file must be converted with BinHex 4.0)\n:"};
  // 400 texts of 0 to 63 bytes; about half the bytes come from the special set and the rest from
  // the full byte range, NUL included.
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
    // Built from a C string, so the text ends at the first NUL of the input; the calls that pass
    // data and size let the bytes after it through too.
    String word(input.c_str());
    word.decode_non_ascii();
    // Whatever the encoded word contained, the decoded text must hold no byte below 0x20.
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
    // Runs up to and including input.size(), so positions past the end of the text are asked for
    // as well.
    for (uint32 i = 0; i <= input.size(); i++)
      (void)String(input.c_str()).GlyphWidth((int32)i);
  }
}

TEST(MalformedInputTest, CharsetConversions)
{
  const uint32 numbers[] = {0, 1, 5, 6, 7, 10, 11, 12, 13, 14, 16, 17, 18, 20, 23, 103, 104, 105, 106, 107, 255};
  for (const std::string& input : Inputs()) {
    for (uint32 number : numbers) {
      // The conversions change the string in place, so each number and each direction starts from
      // a new copy of the input.
      String in(input.data(), (uint32)input.size());
      in.convertASCII_UTF(number);
      String out(input.data(), (uint32)input.size());
      out.convertUTF_ASCII(number);
    }
    (void)isSJIS(input.data(), (int32)input.size());
    (void)isEUCJP(input.data(), (int32)input.size());
  }
}

TEST(MalformedInputTest, TransferDecoders)
{
  for (const std::string& input : Inputs()) {
    String bytes;
    parlec_decode_base64_buffer(input.c_str(), &bytes);
    DwBinhex binhex;
    // Passes the explicit size, so a NUL inside the input does not shorten what the decoder sees.
    binhex.SetBinhexChars(DwString(input.data(), input.size()));
    (void)binhex.Decode();
    ParlecDate date(input.c_str());
    (void)date.Value();
  }
}

}  // namespace
