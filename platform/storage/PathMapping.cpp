// The virtual file system: normalisation of virtual paths and their mapping
// to real paths under the virtual root or a mounted folder.
#include "PathMapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct MappingState {
  std::mutex lock;
  bool rootChosen = false;
  std::string root;         // real, no trailing "/"
  bool appMounted = false;
  std::vector<std::pair<std::string, std::string>> mounts;  // virtual, real
};

MappingState& State() {
  static MappingState state;
  return state;
}

// Folds "//", "." and ".." of an absolute path; ".." never climbs above "/".
std::string FoldPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

void MakeFolders(const std::string& path) {
  std::string partial;
  size_t i = 1;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    partial = path.substr(0, j);
    if (!partial.empty()) mkdir(partial.c_str(), 0755);
    i = j + 1;
  }
}

// Makes the folder and answers its path with links resolved, so that real
// paths the kernel reports (the current folder) compare with it.
std::string Canonical(const std::string& folder, bool make = true) {
  if (make) MakeFolders(folder);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string result = resolved;
  free(resolved);
  return result;
}

std::string ChooseRoot() {
  const char* env = getenv("VANDORAL_ROOT");
  if (env != nullptr && env[0] != '\0') return env;
  const char* data = getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/vandoral/root";
  const char* home = getenv("HOME");
  std::string base = (home != nullptr && home[0] != '\0') ? home : "/tmp";
  return base + "/.local/share/vandoral/root";
}

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  std::string exe(buffer.data(), static_cast<size_t>(length));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string();
  return exe.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Called with the state locked.
void EnsureChosen(MappingState& state) {
  if (!state.rootChosen) {
    std::string root = ChooseRoot();
    if (root[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof(cwd)) != nullptr) root = std::string(cwd) + "/" + root;
    }
    state.root = Canonical(FoldPath(root));
    if (state.root == "/") state.root.clear();
    state.rootChosen = true;
  }
  if (!state.appMounted) {
    state.appMounted = true;
    std::string folder = ProgramFolder();
    if (!folder.empty())
      state.mounts.emplace_back("/boot/apps/" + LeafOf(folder), folder);
  }
}

// Whether `path` is `prefix` or lies below it (both folded).
bool IsWithin(const std::string& path, const std::string& prefix) {
  if (prefix == "/") return true;
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

}  // namespace

std::string PathMapping::Root() {
  MappingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureChosen(state);
  return state.root.empty() ? "/" : state.root;
}

std::string PathMapping::Normalize(const std::string& virtualPath) {
  if (virtualPath.empty() || virtualPath[0] != '/')
    return FoldPath(CurrentFolder() + "/" + virtualPath);
  return FoldPath(virtualPath);
}

std::string PathMapping::CurrentFolder() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  std::string folder;
  if (!ToVirtual(buffer.data(), &folder)) return "/";
  return folder;
}

status_t PathMapping::ToReal(const char* virtualPath, std::string* realPath) {
  if (virtualPath == nullptr || virtualPath[0] == '\0' || realPath == nullptr)
    return B_BAD_VALUE;
  *realPath = ToReal(std::string(virtualPath));
  return B_OK;
}

std::string PathMapping::ToReal(const std::string& virtualPath) {
  std::string path = Normalize(virtualPath);
  MappingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureChosen(state);
  const std::pair<std::string, std::string>* best = nullptr;
  for (const auto& mount : state.mounts) {
    if (IsWithin(path, mount.first) && (best == nullptr || mount.first.size() > best->first.size()))
      best = &mount;
  }
  if (best != nullptr) return best->second + path.substr(best->first.size());
  if (path == "/") return state.root.empty() ? "/" : state.root;
  return state.root + path;
}

bool PathMapping::ToVirtual(const std::string& realPath, std::string* virtualPath) {
  if (realPath.empty() || realPath[0] != '/') return false;
  std::string path = FoldPath(realPath);
  MappingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureChosen(state);
  const std::pair<std::string, std::string>* best = nullptr;
  for (const auto& mount : state.mounts) {
    if (IsWithin(path, mount.second) && (best == nullptr || mount.second.size() > best->second.size()))
      best = &mount;
  }
  std::string result;
  if (best != nullptr) {
    result = best->first + (best->second == "/" ? path : path.substr(best->second.size()));
  } else if (IsWithin(path, state.root.empty() ? "/" : state.root)) {
    result = path.substr(state.root.size());
  } else {
    return false;
  }
  if (virtualPath != nullptr) *virtualPath = FoldPath(result);
  return true;
}

void PathMapping::Mount(const std::string& virtualFolder, const std::string& realFolder) {
  std::string folder = Normalize(virtualFolder);
  MappingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  EnsureChosen(state);
  for (auto it = state.mounts.begin(); it != state.mounts.end(); ++it) {
    if (it->first == folder) {
      state.mounts.erase(it);
      break;
    }
  }
  if (!realFolder.empty() && realFolder[0] == '/') {
    std::string real = Canonical(FoldPath(realFolder), false);
    state.mounts.emplace_back(folder, real);
  }
}

std::string PathMapping::AppFolder() {
  std::string folder = ProgramFolder();
  if (folder.empty()) return "/boot/apps";
  return "/boot/apps/" + LeafOf(folder);
}

void PathMapping::SetRootForTesting(const char* realRoot) {
  MappingState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.mounts.clear();
  state.appMounted = false;
  if (realRoot == nullptr) {
    state.rootChosen = false;
  } else {
    state.root = Canonical(FoldPath(realRoot));
    if (state.root == "/") state.root.clear();
    state.rootChosen = true;
  }
  EnsureChosen(state);
}
