// Virtual paths to real files for the enclosure codecs.
#include "MailFiles.h"

#include "PathMapping.h"

namespace parlec_private {

// Maps virtual paths to real ones through PathMapping and opens or reads files there; a failed
// mapping becomes an empty string, which OpenFile turns into nullptr without calling fopen.
std::string RealPath(const char* virtualPath)
{
  std::string real;
  if (PathMapping::ToReal(virtualPath, &real) != B_OK)
    return std::string();
  return real;
}

FILE* OpenFile(const char* virtualPath, const char* mode)
{
  std::string real = RealPath(virtualPath);
  if (real.empty())
    return nullptr;
  return fopen(real.c_str(), mode);
}

// Appends to contents without clearing it first; after a read error the bytes already appended
// stay there.
bool ReadWholeFile(const char* virtualPath, std::string* contents)
{
  FILE* file = OpenFile(virtualPath, "rb");
  if (file == nullptr)
    return false;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
    contents->append(buffer, n);
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

}  // namespace parlec_private
