// BMimeType: the form check of a MIME type string.
#include "MimeType.h"

#include <cstring>

namespace {

bool is_token_char(char c) {
  if (c <= ' ' || c >= 127) return false;
  return std::strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

}  // namespace

BMimeType::BMimeType() : fStatus(B_NO_INIT) { fType[0] = '\0'; }

BMimeType::BMimeType(const char* type) : fStatus(B_NO_INIT) {
  fType[0] = '\0';
  SetTo(type);
}

BMimeType::~BMimeType() {}

bool BMimeType::IsValid(const char* type) {
  if (type == nullptr) return false;
  size_t length = std::strlen(type);
  if (length == 0 || length >= B_MIME_TYPE_LENGTH) return false;
  const char* slash = std::strchr(type, '/');
  size_t superLength = slash != nullptr ? size_t(slash - type) : length;
  if (superLength == 0) return false;
  for (size_t i = 0; i < superLength; i++)
    if (!is_token_char(type[i])) return false;
  if (slash == nullptr) return true;
  const char* sub = slash + 1;
  if (*sub == '\0') return false;
  for (; *sub != '\0'; sub++)
    if (!is_token_char(*sub)) return false;
  return true;
}

status_t BMimeType::SetTo(const char* type) {
  Unset();
  if (!IsValid(type)) {
    fStatus = B_BAD_VALUE;
    return fStatus;
  }
  std::strcpy(fType, type);
  fStatus = B_OK;
  return fStatus;
}

void BMimeType::Unset() {
  fType[0] = '\0';
  fStatus = B_NO_INIT;
}

status_t BMimeType::InitCheck() const { return fStatus; }

bool BMimeType::IsValid() const { return fStatus == B_OK; }

const char* BMimeType::Type() const { return fStatus == B_OK ? fType : nullptr; }
