// Reading the platform's mail settings file.
#include "MailSettings.h"

#include <string.h>

#include <map>
#include <string>

#include "Errors.h"
#include "File.h"

namespace {

// Parses the settings file into a map of keys and values, then copies the wanted ones into the
// caller's fixed-size fields. Nothing is cached: each public call that gets past its null check
// reads the file again. Both getters clear the caller's memory before reading, so a failed call or
// a missing key leaves empty strings.
const char kSettingsPath[] = "/boot/home/config/settings/Mail/mail_settings";

// Lines of "KEY = value"; false when the file cannot be read.
bool read_settings(std::map<std::string, std::string>* values) {
  BFile file(kSettingsPath, B_READ_ONLY);
  if (file.InitCheck() != B_OK) return false;
  std::string text;
  char chunk[1024];
  ssize_t n;
  // Once 65536 bytes are held, the next chunk is read but dropped, which bounds the memory a huge
  // file can take.
  while ((n = file.Read(chunk, sizeof chunk)) > 0 && text.size() < 65536)
    text.append(chunk, size_t(n));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The spaces belong to the separator, so "KEY=value" is skipped. The first match splits: "A =
    // b = c" gives key "A" and value "b = c". A repeated key keeps its last value.
    size_t equal = line.find(" = ");
    if (equal != std::string::npos) (*values)[line.substr(0, equal)] = line.substr(equal + 3);
    start = end + 1;
  }
  return true;
}

void copy_field(const std::map<std::string, std::string>& values, const char* key, char* field,
                size_t size) {
  auto found = values.find(key);
  if (found == values.end()) return;
  // strncpy adds no terminator when the value fills the space, hence the next line: 100 characters
  // into a 32-byte field leave 31 and a zero.
  strncpy(field, found->second.c_str(), size - 1);
  field[size - 1] = '\0';
}

}  // namespace

status_t get_pop_account(mail_pop_account* account, int32 index) {
  if (account == nullptr) return B_BAD_VALUE;
  memset(account, 0, sizeof *account);
  std::map<std::string, std::string> values;
  if (!read_settings(&values)) return B_ENTRY_NOT_FOUND;
  // The file comes before the index: index 1 without a file gives B_ENTRY_NOT_FOUND. An account
  // exists only if POP_HOST is present.
  if (index != 0 || values.find("POP_HOST") == values.end()) return B_BAD_INDEX;
  copy_field(values, "POP_USER", account->pop_name, sizeof account->pop_name);
  copy_field(values, "POP_PASSWORD", account->pop_password, sizeof account->pop_password);
  copy_field(values, "POP_HOST", account->pop_host, sizeof account->pop_host);
  copy_field(values, "REAL_NAME", account->real_name, sizeof account->real_name);
  copy_field(values, "REPLY_TO", account->reply_to, sizeof account->reply_to);
  return B_OK;
}

status_t get_smtp_host(char* buffer) {
  if (buffer == nullptr) return B_BAD_VALUE;
  memset(buffer, 0, B_MAX_HOST_NAME_LENGTH);
  std::map<std::string, std::string> values;
  if (!read_settings(&values)) return B_ENTRY_NOT_FOUND;
  // A file without SMTP_HOST still gives B_OK, with an empty buffer.
  copy_field(values, "SMTP_HOST", buffer, B_MAX_HOST_NAME_LENGTH);
  return B_OK;
}

int32 count_pop_accounts(void) {
  mail_pop_account account;
  return get_pop_account(&account, 0) == B_OK ? 1 : 0;
}
