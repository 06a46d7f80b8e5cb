// Paths shown to the user: real paths, the home folder as "~".
#include "ShownPath.h"

#include "PathMapping.h"

std::string ShownPath(const std::string& virtualPath)
{
  std::string real = PathMapping::ToReal(virtualPath);
  const bool folder = real.size() > 1 && virtualPath.size() > 1 && virtualPath.back() == '/';
  const std::string home = PathMapping::HomeFolder();
  if (real == home)
    real = "~";
  else if (real.compare(0, home.size() + 1, home + "/") == 0)
    real = "~" + real.substr(home.size());
  // A folder given with its closing slash keeps it.
  if (folder && real.back() != '/') real += '/';
  return real;
}

bool ReallyInFolder(const std::string& virtualFolder, const std::string& name)
{
  const std::string folder = PathMapping::ToReal(virtualFolder);
  std::string entry = PathMapping::ToReal(PathMapping::Normalize(virtualFolder) + "/" + name);
  const size_t slash = entry.rfind('/');
  const std::string parent = slash == std::string::npos || slash == 0 ? "/" : entry.substr(0, slash);
  return parent == folder;
}
