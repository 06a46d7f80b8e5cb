#include "ParlecCommandLine.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>

#include "Entry.h"
#include "Path.h"
#include "PathMapping.h"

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

// The first argument after the program and the start-up's "--workspace N".
int32 FirstArgument(int32 argc, const char* const* argv)
{
  if (argc > 2 && argv[1] != nullptr && argv[2] != nullptr && std::strcmp(argv[1], "--workspace") == 0 &&
      std::strchr(argv[2], '@') == nullptr && std::strstr(argv[2], "mailto") == nullptr)
    return 3;
  return 1;
}

// What an argument (in lower case) is, looked at in this order.
enum class Kind { To, Bcc, Subject, Cc, Body, Enclosure, Other };

Kind KindOf(const std::string& lower)
{
  if (lower.find("mailto:") != std::string::npos)
    return Kind::To;
  if (lower.find("bccto:") != std::string::npos)
    return Kind::Bcc;
  if (lower.find("-subject") != std::string::npos)
    return Kind::Subject;
  if (lower.find("ccto:") != std::string::npos)
    return Kind::Cc;
  if (lower.find("-body") != std::string::npos)
    return Kind::Body;
  if (lower.find("enclosure:") != std::string::npos)
    return Kind::Enclosure;
  return Kind::Other;
}

// The virtual path of the regular file an argument names, or empty.
std::string FileOf(const std::string& argument)
{
  std::string path = argument;
  if (Lower(argument.substr(0, 5)) == "file:") {
    std::string rest = argument.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
      size_t slash = rest.find('/', 2);
      std::string host = Lower(rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
      if (slash == std::string::npos || (!host.empty() && host != "localhost"))
        return std::string();
      rest = rest.substr(slash);
    }
    path = parlec_percent_decode(rest);
    if (path.empty() || path[0] != '/')
      return std::string();
  }
  if (path.empty())
    return std::string();
  // A relative path is taken from the current folder.
  std::string virtualPath = PathMapping::Normalize(path);
  struct stat st;
  if (stat(PathMapping::ToReal(virtualPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::string();
  return virtualPath;
}

}  // namespace

std::vector<std::string> parlec_argument_files(int32 argc, const char* const* argv)
{
  std::vector<std::string> files;
  if (argv == nullptr)
    return files;
  for (int32 i = FirstArgument(argc, argv); i < argc; i++) {
    if (argv[i] == nullptr)
      continue;
    Kind kind = KindOf(Lower(argv[i]));
    if (kind == Kind::Subject || kind == Kind::Body) {
      i++;
      continue;
    }
    if (kind != Kind::Other)
      continue;
    std::string file = FileOf(argv[i]);
    if (!file.empty())
      files.push_back(file);
  }
  return files;
}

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
  int32 first = FirstArgument(argc, argv);
  if (first + int32(parlec_argument_files(argc, argv).size()) >= argc)
    return false;
  script->MakeEmpty();
  script->what = 'scrp';
  for (int32 i = first; i < argc; i++) {
    if (argv[i] == nullptr)
      continue;
    std::string argument = argv[i];
    std::string lower = Lower(argument);
    switch (KindOf(lower)) {
      case Kind::To:
        AddAddressAndQuery(script, argument.erase(lower.find("mailto:"), 7), "Parlec:to");
        break;
      case Kind::Bcc:
        AddAddressAndQuery(script, argument.erase(lower.find("bccto:"), 6), "Parlec:bcc");
        break;
      case Kind::Subject:
        if (i + 1 < argc && argv[i + 1] != nullptr)
          script->AddString("Parlec:subject", argv[++i]);
        break;
      case Kind::Cc:
        AddAddressAndQuery(script, argument.erase(lower.find("ccto:"), 5), "Parlec:cc");
        break;
      case Kind::Body:
        if (i + 1 < argc && argv[i + 1] != nullptr)
          script->AddString("Parlec:text", argv[++i]);
        break;
      case Kind::Enclosure: {
        BEntry entry(argument.erase(lower.find("enclosure:"), 10).c_str());
        entry_ref ref;
        if (entry.Exists() && entry.GetRef(&ref) == B_OK)
          script->AddRef("Parlec:enclosure", &ref);
        break;
      }
      case Kind::Other:
        break;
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

bool parlec_looks_like_message(const entry_ref& ref)
{
  BPath path(&ref);
  if (path.InitCheck() != B_OK)
    return false;
  std::ifstream file(PathMapping::ToReal(path.Path()), std::ios::binary);
  std::string line;
  if (!file || !std::getline(file, line))
    return false;
  if (line.compare(0, 5, "From ") == 0)
    return true;
  size_t colon = line.find(':');
  if (colon == 0 || colon == std::string::npos)
    return false;
  for (size_t i = 0; i < colon; i++) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c <= ' ' || c > '~')
      return false;
  }
  return true;
}
