// What a killed write may leave behind, for the kill tests: the files below
// a real folder whose names are those of temporary files ("name.XXXXXX",
// platform/storage/TemporaryFiles.h) or begin with one of the prefixes a
// test gives (a program's own temporary names). The folder of the lists of
// temporary files in flight is not searched: those lists are no leftovers.
#ifndef PLATFORM_TESTING_TEMPORARY_LEFTOVERS_H
#define PLATFORM_TESTING_TEMPORARY_LEFTOVERS_H

#include <filesystem>
#include <string>
#include <vector>

#include "TemporaryFiles.h"

inline std::vector<std::string> TemporaryLeftovers(const std::string& realFolder,
                                                   const std::vector<std::string>& prefixes = {})
{
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(realFolder, fs::directory_options::skip_permission_denied, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::path& path = walk->path();
    std::string leaf = path.filename().string();
    if (walk->is_directory(error) && leaf == "in-flight") {
      walk.disable_recursion_pending();
      continue;
    }
    bool named = platform_detail::IsTemporaryName(leaf);
    for (const std::string& prefix : prefixes)
      named = named || leaf.compare(0, prefix.size(), prefix) == 0;
    if (named)
      found.push_back(path.string());
  }
  return found;
}

#endif
