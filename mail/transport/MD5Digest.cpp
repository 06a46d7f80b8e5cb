// MD5 digests over libmd (RFC 1321), and HMAC-MD5 (RFC 2104).
#include "MD5Digest.h"

#include <sys/types.h>

#include <md5.h>
#include <string.h>

// Computes MD5 digests and keyed HMAC-MD5 digests with libmd. MD5Digest hashes a string and prints
// the result through parlec_md5_hex, which writes the high half of each byte first, so 0xA7
// becomes "a7". parlec_hmac_md5 leaves its 16 raw bytes to the caller, who can print them the same
// way.
void parlec_md5_hex(const uint8 digest[16], char out[33])
{
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; i++) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  out[32] = 0;
}

char* MD5Digest(char* text)
{
  // One buffer per thread: the POP3 worker copies the digest at once, and
  // no other thread can overwrite it meanwhile.
  thread_local char ascii_digest[33];
  MD5_CTX context;
  MD5Init(&context);
  // A null text gives the digest of empty input.
  if (text != nullptr)
    MD5Update(&context, reinterpret_cast<const uint8_t*>(text), strlen(text));
  uint8 digest[16];
  MD5Final(digest, &context);
  parlec_md5_hex(digest, ascii_digest);
  return ascii_digest;
}

void parlec_hmac_md5(const char* key, size_t key_length, const char* text, size_t text_length,
                     uint8 digest[16])
{
  uint8 padded[64];
  // The zeros are part of the result: a short key, or the 16-byte digest of a long one, fills just
  // the start of the 64-byte block, and the rest must be zero before the two pads are formed.
  memset(padded, 0, sizeof padded);
  if (key_length > 64) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(key), key_length);
    MD5Final(padded, &context);
  } else if (key_length > 0) {
    memcpy(padded, key, key_length);
  }
  uint8 inner_pad[64], outer_pad[64];
  for (int i = 0; i < 64; i++) {
    inner_pad[i] = padded[i] ^ 0x36;
    outer_pad[i] = padded[i] ^ 0x5c;
  }
  uint8 inner[16];
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, inner_pad, 64);
  MD5Update(&context, reinterpret_cast<const uint8_t*>(text), text_length);
  MD5Final(inner, &context);
  MD5Init(&context);
  MD5Update(&context, outer_pad, 64);
  MD5Update(&context, inner, 16);
  MD5Final(digest, &context);
  memset(padded, 0, sizeof padded);
  memset(inner_pad, 0, sizeof inner_pad);
  memset(outer_pad, 0, sizeof outer_pad);
}
