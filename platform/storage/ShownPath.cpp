// Paths shown to the user: real paths, the home folder as "~".
#include "ShownPath.h"

#include "PathMapping.h"

std::string ShownPath(const std::string& virtualPath)
{
  // A name being typed, or a path relative to a folder only the caller
  // knows, shows as it is.
  if (virtualPath.empty() || virtualPath[0] != '/') return virtualPath;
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

std::string PathFromShown(const std::string& shownPath)
{
  std::string real;
  if (shownPath == "~" || shownPath.compare(0, 2, "~/") == 0)
    real = PathMapping::HomeFolder() + shownPath.substr(1);
  else if (!shownPath.empty() && shownPath[0] == '/' && shownPath != "/boot" &&
           shownPath.compare(0, 6, "/boot/") != 0)
    real = shownPath;
  else
    return shownPath;
  std::string path;
  if (!PathMapping::ToVirtual(real, &path)) return shownPath;
  // A folder given with its closing slash keeps it.
  if (path.size() > 1 && real.back() == '/') path += '/';
  return path;
}

std::vector<std::string> ShownFolders(const std::string& virtualFolder)
{
  std::vector<std::string> folders;
  std::string real = PathMapping::ToReal(virtualFolder);
  while (!real.empty()) {
    std::string path;
    folders.push_back(PathMapping::ToVirtual(real, &path) ? path : real);
    if (real == "/") break;
    const size_t slash = real.rfind('/');
    real = slash == 0 || slash == std::string::npos ? "/" : real.substr(0, slash);
  }
  return folders;
}

bool ReallyInFolder(const std::string& virtualFolder, const std::string& name)
{
  const std::string folder = PathMapping::ToReal(virtualFolder);
  std::string entry = PathMapping::ToReal(PathMapping::Normalize(virtualFolder) + "/" + name);
  const size_t slash = entry.rfind('/');
  const std::string parent = slash == std::string::npos || slash == 0 ? "/" : entry.substr(0, slash);
  return parent == folder;
}
