// The MD5 digests: the test suite of RFC 1321 and the keyed digests of
// RFC 2104.
#include <gtest/gtest.h>

#include <string>

#include "MD5Digest.h"

TEST(MD5DigestTest, GivesTheReferenceDigests)
{
  struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // The APOP example of RFC 1939.
      {"<1896.697170952@dbc.mtview.ca.us>tanstaaf", "c4c9334bac560ecc979e58001b3e22fb"},
  };
  for (const auto& c : cases) {
    // MD5Digest wants a writable pointer and gets no length, so each text is copied and its end is
    // found by the zero byte. For the empty text, &text[0] points at that zero.
    std::string text = c.text;
    EXPECT_STREQ(c.digest, MD5Digest(&text[0])) << c.text;
  }
  char first[] = "a", second[] = "abc";
  char* one = MD5Digest(first);
  char* two = MD5Digest(second);
  // Both calls return the same buffer, so the second digest overwrites the first and `one` now
  // reads as the digest of "abc". A caller must copy a result before the next call.
  EXPECT_EQ(one, two);
  EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", one);
}

TEST(MD5DigestTest, KeyedDigestsFollowTheReferences)
{
  // The 80-byte key is longer than MD5's 64-byte block and is therefore hashed before use; the
  // other two are shorter.
  struct {
    std::string key, text, digest;
  } cases[] = {
      {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
  };
  for (const auto& c : cases) {
    uint8 digest[16];
    parlec_hmac_md5(c.key.data(), c.key.size(), c.text.data(), c.text.size(), digest);
    // 16 bytes give 32 hex digits, and the last place is for the terminating zero.
    char hex[33];
    parlec_md5_hex(digest, hex);
    EXPECT_STREQ(c.digest.c_str(), hex) << c.text;
  }
}
