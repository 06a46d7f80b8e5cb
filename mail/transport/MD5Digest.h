// The MD5 digests of the mail transport: the printable digest of a text
// (the APOP login) and the keyed digest of a challenge (CRAM-MD5), both over
// libmd's MD5.
#ifndef PARLEC_MD5_DIGEST_H
#define PARLEC_MD5_DIGEST_H

#include <stddef.h>

#include "SupportDefs.h"

// The MD5 digest of the NUL-terminated text as 32 lower-case hexadecimal
// digits, in a buffer of the calling thread that its next call overwrites.
char* MD5Digest(char* text);

// HMAC-MD5 of `text` under `key`; a key longer than 64 bytes is replaced by
// its digest first.
void parlec_hmac_md5(const char* key, size_t key_length, const char* text, size_t text_length,
                     uint8 digest[16]);

// The 16 digest bytes as 32 lower-case hexadecimal digits and a NUL.
void parlec_md5_hex(const uint8 digest[16], char out[33]);

#endif
