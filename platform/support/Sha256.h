// SHA-256 of a byte string.
#ifndef PLATFORM_SUPPORT_SHA256_H
#define PLATFORM_SUPPORT_SHA256_H

#include <string>

// The digest as 64 lowercase hex digits.
std::string Sha256Hex(const std::string& bytes);

#endif
