// The name space: normalisation of virtual paths, the table that maps them to
// real paths (and back), mounts, and the one-time move of the earlier layout.
#include "PathMapping.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "AppFiles.h"
#include "private/AttributeStore.h"
#include "private/EarlierLayout.h"

namespace {

struct Mapping {
  std::string virtualFolder;  // folded
  std::string realFolder;     // folded, links resolved where it existed
};

struct MappingState {
  std::mutex lock;
  bool chosen = false;
  bool selfContained = false;
  std::string root;  // real, no trailing "/"; empty for "/"
  std::string home;
  std::string config;
  std::vector<Mapping> table;  // /boot, /boot/home, /boot/home/config
  bool appMounted = false;
  std::vector<Mapping> mounts;
  // The earlier layout's move: pending from the choice until one thread has
  // made it; the others wait for it, the mover's own calls pass.
  bool movePending = false;
  std::thread::id mover;
  std::condition_variable moveDone;
  // Nonzero once the root is chosen and no move is pending: the stamp of
  // the root as it stands, a new one each time it is chosen again (see
  // Root(std::string*)); the last stamp given, under the lock.
  std::atomic<uint64_t> rootStamp{0};
  uint64_t lastStamp = 0;
};

MappingState& State() {
  static MappingState state;
  return state;
}

// Whether an absolute path is folded already: "/" or names each after one
// "/", none of them "." or "..". Most paths the layer is given are, and
// every path it makes is.
bool IsFolded(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  for (size_t start = 1;;) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    size_t length = end - start;
    if (length == 0) return false;
    if (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.')))
      return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// Folds "//", "." and ".." of an absolute path; ".." never climbs above "/".
std::string FoldPath(const std::string& path) {
  if (IsFolded(path)) return path;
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

void MakeFolders(const std::string& path, mode_t lastMode) {
  size_t i = 1;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string partial = path.substr(0, j);
    if (!partial.empty()) mkdir(partial.c_str(), j == path.size() ? lastMode : 0755);
    i = j + 1;
  }
}

// The folder's path with links resolved, so that real paths the kernel
// reports (the current folder, a link's target) compare with it; made first
// when asked.
std::string Canonical(const std::string& folder, bool make, mode_t mode = 0700) {
  if (make) MakeFolders(folder, mode);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string result = resolved;
  free(resolved);
  return result;
}

std::string AbsoluteFolder(const char* value) {
  std::string folder = value;
  if (folder[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) folder = std::string(cwd) + "/" + folder;
  }
  return FoldPath(folder);
}

// The user's home folder: $HOME, else the password database's.
std::string UserHome() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return FoldPath(home);
  if (struct passwd* entry = getpwuid(getuid()))
    if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return FoldPath(entry->pw_dir);
  return std::string();
}

// An XDG base folder: the variable when it holds an absolute path (the XDG
// base-directory rules ignore relative ones), else its default below the
// home.
std::string XdgFolder(const char* variable, const std::string& home, const char* fallback) {
  const char* value = getenv(variable);
  if (value != nullptr && value[0] == '/') return FoldPath(value);
  return home + fallback;
}

std::string ProgramFolder() { return AppFiles::ExecutableFolder(); }

std::string LeafOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || path == "/") return std::string();
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `path` is `prefix` or lies below it (both folded).
bool IsWithin(const std::string& path, const std::string& prefix) {
  if (prefix == "/") return true;
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

// `path` (within `from`) moved to below `to`.
std::string Rebase(const std::string& path, const std::string& from, const std::string& to) {
  const size_t skip = from == "/" ? 0 : from.size();
  if (to == "/") return skip == path.size() ? "/" : path.substr(skip);
  // Made at its size in one go: every opening of a file maps its path.
  std::string rebased;
  rebased.reserve(to.size() + path.size() - skip);
  rebased.append(to).append(path, skip, std::string::npos);
  return rebased;
}

// Makes the table from the tree, home and settings folders already chosen.
void BuildTable(MappingState& state) {
  std::string boot = state.root + "/boot";
  state.table.clear();
  state.table.push_back({"/boot", boot});
  if (!state.selfContained) {
    state.table.push_back({"/boot/home", state.home});
    state.table.push_back({"/boot/home/config", state.config});
  }
}

// Called with the state locked.
void EnsureChosen(MappingState& state) {
  if (!state.chosen) {
    const char* env = getenv("VANDORAL_ROOT");
    std::string home = UserHome();
    if (env != nullptr && env[0] != '\0') {
      state.selfContained = true;
      state.root = Canonical(AbsoluteFolder(env), true);
    } else if (home.empty() || home == "/") {
      // Without a home of its own the suite keeps everything in its tree.
      state.selfContained = true;
      state.root = Canonical(FoldPath(XdgFolder("XDG_DATA_HOME", "/tmp", "/.local/share") +
                                      "/vandoral/root"),
                             true);
    } else {
      state.selfContained = false;
      state.root = Canonical(XdgFolder("XDG_DATA_HOME", home, "/.local/share") + "/vandoral/root",
                             true);
      state.home = Canonical(home, false);
      state.config =
          Canonical(XdgFolder("XDG_CONFIG_HOME", home, "/.config") + "/vandoral", true);
    }
    if (state.root == "/") state.root.clear();
    if (state.selfContained) {
      state.home = state.root + "/boot/home";
      state.config = state.home + "/config";
    }
    BuildTable(state);
    // "boot" is an entry of "/" (and of its listings) from the start.
    mkdir(state.table.front().realFolder.c_str(), 0755);
    // The earlier layout kept the home folder inside the tree.
    state.movePending = !state.selfContained && IsFolder(state.root + "/boot/home");
    state.chosen = true;
  }
  if (!state.appMounted) {
    state.appMounted = true;
    std::string folder = ProgramFolder();
    if (!folder.empty())
      state.mounts.push_back({"/boot/apps/" + LeafOf(folder), Canonical(folder, false)});
  }
}

// Makes the choice, and the earlier layout's move when it is pending.
// Answers with the state locked.
std::unique_lock<std::mutex> Prepared(MappingState& state) {
  std::unique_lock<std::mutex> guard(state.lock);
  EnsureChosen(state);
  if (!state.movePending || state.mover == std::this_thread::get_id()) return guard;
  if (state.mover != std::thread::id()) {
    state.moveDone.wait(guard, [&state] { return !state.movePending; });
    return guard;
  }
  state.mover = std::this_thread::get_id();
  std::string tree = state.root.empty() ? "/" : state.root;
  std::string home = state.home;
  std::string config = state.config;
  guard.unlock();

  // The move reads and writes real paths only; the attribute store, which
  // asks for Root(), is reached by this thread alone meanwhile.
  storage_detail::EarlierLayoutReport report;
  storage_detail::MoveEarlierLayout(tree, home, config, &report);
  for (const auto& copied : report.copied)
    storage_detail::attribute_store::NodeReplaced(copied.first, copied.second);
  if (report.moved > 0 || !report.keptFolder.empty()) {
    fprintf(stderr,
            "vandoral: moved %zu entries of the earlier layout from %s/boot/home: settings to "
            "%s, the rest to %s\n",
            report.moved, tree.c_str(), config.c_str(), home.c_str());
    if (!report.keptFolder.empty())
      fprintf(stderr,
              "vandoral: %zu entries whose names were taken already are kept in %s\n",
              report.kept, report.keptFolder.c_str());
  }

  guard.lock();
  state.movePending = false;
  state.mover = std::thread::id();
  state.moveDone.notify_all();
  return guard;
}

// The mapping of a virtual path: the deepest mount or table entry holding
// it, else none. Called with the state locked.
const Mapping* MappingFor(const MappingState& state, const std::string& path) {
  const Mapping* best = nullptr;
  for (const std::vector<Mapping>* list : {&state.table, &state.mounts})
    for (const Mapping& mapping : *list)
      if (IsWithin(path, mapping.virtualFolder) &&
          (best == nullptr || mapping.virtualFolder.size() > best->virtualFolder.size()))
        best = &mapping;
  return best;
}

std::string ToRealLocked(const MappingState& state, const std::string& path) {
  const Mapping* mapping = MappingFor(state, path);
  if (mapping == nullptr) return path;
  return Rebase(path, mapping->virtualFolder, mapping->realFolder);
}

}  // namespace

std::string PathMapping::Root() {
  MappingState& state = State();
  auto guard = Prepared(state);
  return state.root.empty() ? "/" : state.root;
}

void PathMapping::Root(std::string* root) {
  // The attribute store asks on every write, into a text of its own that it
  // keeps from call to call and changes in no other way: while the root's
  // stamp is the one that text was filled under, the text holds the root
  // already, and neither the lock nor a copy is needed.
  struct Kept {
    const std::string* text = nullptr;
    uint64_t stamp = 0;
  };
  thread_local Kept kept;
  MappingState& state = State();
  const uint64_t stamp = state.rootStamp.load(std::memory_order_acquire);
  if (stamp != 0 && stamp == kept.stamp && kept.text == root) return;
  auto guard = Prepared(state);
  if (state.root.empty())
    root->assign(1, '/');
  else
    root->assign(state.root);
  kept.text = nullptr;
  if (state.movePending) return;
  if (state.rootStamp.load(std::memory_order_relaxed) == 0)
    state.rootStamp.store(++state.lastStamp, std::memory_order_release);
  kept.text = root;
  kept.stamp = state.rootStamp.load(std::memory_order_relaxed);
}

std::string PathMapping::HomeFolder() {
  MappingState& state = State();
  auto guard = Prepared(state);
  return state.home;
}

std::string PathMapping::ConfigFolder() {
  MappingState& state = State();
  auto guard = Prepared(state);
  return state.config;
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
  MappingState& state = State();
  // A folded path (what the layer passes, having normalised it already)
  // is mapped as it is, without a folded copy first.
  if (IsFolded(virtualPath)) {
    auto guard = Prepared(state);
    return ToRealLocked(state, virtualPath);
  }
  std::string path = Normalize(virtualPath);
  auto guard = Prepared(state);
  return ToRealLocked(state, path);
}

bool PathMapping::ToVirtual(const std::string& realPath, std::string* virtualPath) {
  if (realPath.empty() || realPath[0] != '/') return false;
  std::string path = FoldPath(realPath);
  MappingState& state = State();
  auto guard = Prepared(state);
  // Candidates from the deepest real folder holding the path to the real
  // path itself; the first that leads back to the same real path wins (a
  // real path below the tree's "boot/home" of the earlier layout, say, is
  // reached only through the home folder that holds the tree).
  std::vector<std::string> candidates;
  std::vector<const Mapping*> holding;
  for (const std::vector<Mapping>* list : {&state.table, &state.mounts})
    for (const Mapping& mapping : *list)
      if (IsWithin(path, mapping.realFolder)) holding.push_back(&mapping);
  std::stable_sort(holding.begin(), holding.end(), [](const Mapping* a, const Mapping* b) {
    return a->realFolder.size() > b->realFolder.size();
  });
  for (const Mapping* mapping : holding)
    candidates.push_back(Rebase(path, mapping->realFolder, mapping->virtualFolder));
  candidates.push_back(path);
  for (const std::string& candidate : candidates) {
    if (ToRealLocked(state, candidate) != path) continue;
    if (virtualPath != nullptr) *virtualPath = candidate;
    return true;
  }
  return false;
}

std::vector<std::string> PathMapping::MappedNames(const std::string& virtualFolder) {
  std::string folder = Normalize(virtualFolder);
  MappingState& state = State();
  auto guard = Prepared(state);
  std::vector<std::string> names;
  for (const std::vector<Mapping>* list : {&state.table, &state.mounts})
    for (const Mapping& mapping : *list)
      if (ParentOf(mapping.virtualFolder) == folder) {
        std::string leaf = LeafOf(mapping.virtualFolder);
        if (std::find(names.begin(), names.end(), leaf) == names.end()) names.push_back(leaf);
      }
  std::sort(names.begin(), names.end());
  return names;
}

void PathMapping::Mount(const std::string& virtualFolder, const std::string& realFolder) {
  std::string folder = Normalize(virtualFolder);
  MappingState& state = State();
  auto guard = Prepared(state);
  for (auto it = state.mounts.begin(); it != state.mounts.end(); ++it) {
    if (it->virtualFolder == folder) {
      state.mounts.erase(it);
      break;
    }
  }
  if (!realFolder.empty() && realFolder[0] == '/')
    state.mounts.push_back({folder, Canonical(FoldPath(realFolder), false)});
}

std::string PathMapping::AppFolder() {
  std::string folder = ProgramFolder();
  if (folder.empty()) return "/boot/apps";
  return "/boot/apps/" + LeafOf(folder);
}

void PathMapping::SetRootForTesting(const char* realRoot) {
  // The index takes what was written in the tree being left first.
  storage_detail::attribute_store::Settle();
  MappingState& state = State();
  std::unique_lock<std::mutex> guard(state.lock);
  state.moveDone.wait(guard, [&state] { return !state.movePending || state.mover == std::thread::id(); });
  // Texts filled with the old root no longer hold it.
  state.rootStamp.store(0, std::memory_order_release);
  state.mounts.clear();
  state.appMounted = false;
  state.movePending = false;
  if (realRoot == nullptr) {
    state.chosen = false;
    return;
  }
  state.selfContained = true;
  state.root = Canonical(FoldPath(realRoot), true);
  if (state.root == "/") state.root.clear();
  state.home = state.root + "/boot/home";
  state.config = state.home + "/config";
  BuildTable(state);
  state.chosen = true;
  EnsureChosen(state);
}
