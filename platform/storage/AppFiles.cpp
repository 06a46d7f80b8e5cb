// The folders of the running program's own files (see AppFiles.h).
#include "AppFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "PathMapping.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The virtual path of a real folder of the installed tree; the program's
// folder when none reaches it (a tree below the real "/boot").
std::string VirtualFolder(const std::string& real) {
  std::string folder;
  if (!PathMapping::ToVirtual(real, &folder)) return PathMapping::AppFolder();
  return folder;
}

}  // namespace

std::string AppFiles::ExecutableFolder() {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  std::string exe(buffer.data(), static_cast<size_t>(length));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string();
  return exe.substr(0, slash);
}

bool AppFiles::InstalledFolders(const std::string& programFolder, std::string* dataFolder,
                                std::string* libFolder) {
  size_t slash = programFolder.rfind('/');
  if (slash == std::string::npos || programFolder.compare(slash + 1, std::string::npos, "bin") != 0)
    return false;
  std::string prefix = programFolder.substr(0, slash);
  if (!IsFolder(prefix + "/lib/vandoral")) return false;
  *dataFolder = prefix + "/share/vandoral";
  *libFolder = prefix + "/lib/vandoral";
  return true;
}

std::string AppFiles::DataFolder() {
  std::string data, lib;
  if (!InstalledFolders(ExecutableFolder(), &data, &lib)) return PathMapping::AppFolder();
  return VirtualFolder(data);
}

std::string AppFiles::LibFolder() {
  std::string data, lib;
  if (!InstalledFolders(ExecutableFolder(), &data, &lib)) return PathMapping::AppFolder();
  return VirtualFolder(lib);
}
