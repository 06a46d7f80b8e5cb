#include "ParlecCommandLine.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "Entry.h"

namespace {

std::string Lower(std::string text)
{
  for (char& c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The address before "?" goes into `field` (an empty one adds no
// recipient); the query's items fill the fields their keys name.
void AddAddressAndQuery(BMessage* script, const std::string& text, const char* field)
{
  size_t question = text.find('?');
  std::string address = parlec_percent_decode(text.substr(0, question));
  if (!address.empty())
    script->AddString(field, address.c_str());
  if (question == std::string::npos)
    return;
  std::string query = text.substr(question + 1);
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos)
      end = query.size();
    std::string item = query.substr(start, end - start);
    start = end + 1;
    size_t equals = item.find('=');
    if (equals == std::string::npos)
      continue;
    std::string key = Lower(parlec_percent_decode(item.substr(0, equals)));
    std::string value = parlec_percent_decode(item.substr(equals + 1));
    const char* target = nullptr;
    if (key == "subject")
      target = "Parlec:subject";
    else if (key == "body")
      target = "Parlec:text";
    else if (key == "to")
      target = "Parlec:to";
    else if (key == "cc")
      target = "Parlec:cc";
    else if (key == "bcc")
      target = "Parlec:bcc";
    if (target != nullptr)
      script->AddString(target, value.c_str());
  }
}

}  // namespace

std::string parlec_percent_decode(const std::string& text)
{
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      decoded += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool parlec_script_message(int32 argc, const char* const* argv, BMessage* script)
{
  if (argc < 2 || argv == nullptr)
    return false;
  int32 first = 1;
  if (argc > 2 && argv[1] != nullptr && argv[2] != nullptr && std::strcmp(argv[1], "--workspace") == 0 &&
      std::strchr(argv[2], '@') == nullptr && std::strstr(argv[2], "mailto") == nullptr)
    first = 3;
  if (first >= argc)
    return false;
  script->MakeEmpty();
  script->what = 'scrp';
  for (int32 i = first; i < argc; i++) {
    if (argv[i] == nullptr)
      continue;
    std::string argument = argv[i];
    std::string lower = Lower(argument);
    size_t at;
    if ((at = lower.find("mailto:")) != std::string::npos) {
      AddAddressAndQuery(script, argument.erase(at, 7), "Parlec:to");
    } else if ((at = lower.find("bccto:")) != std::string::npos) {
      AddAddressAndQuery(script, argument.erase(at, 6), "Parlec:bcc");
    } else if (lower.find("-subject") != std::string::npos) {
      if (i + 1 < argc && argv[i + 1] != nullptr)
        script->AddString("Parlec:subject", argv[++i]);
    } else if ((at = lower.find("ccto:")) != std::string::npos) {
      AddAddressAndQuery(script, argument.erase(at, 5), "Parlec:cc");
    } else if (lower.find("-body") != std::string::npos) {
      if (i + 1 < argc && argv[i + 1] != nullptr)
        script->AddString("Parlec:text", argv[++i]);
    } else if ((at = lower.find("enclosure:")) != std::string::npos) {
      BEntry entry(argument.erase(at, 10).c_str());
      entry_ref ref;
      if (entry.Exists() && entry.GetRef(&ref) == B_OK)
        script->AddRef("Parlec:enclosure", &ref);
    }
  }
  return true;
}

ParlecDroppedKind parlec_dropped_kind(const char* type)
{
  if (type == nullptr)
    return ParlecDroppedKind::Other;
  for (const char* mail : {"text/x-email", "message/rfc822", "message/delivery-status"})
    if (strcasecmp(type, mail) == 0)
      return ParlecDroppedKind::Mail;
  if (strcasecmp(type, "application/x-person") == 0)
    return ParlecDroppedKind::Person;
  return ParlecDroppedKind::Other;
}
