// The folder a Parlec list benchmark reads: the one named by
// $PARLEC_BENCH_FOLDER under the root $PARLEC_BENCH_ROOT when both are set,
// else "Bench" under a fresh scratch root the benchmark fills itself.
#ifndef BENCH_PARLEC_BENCH_FOLDER_H
#define BENCH_PARLEC_BENCH_FOLDER_H

#include <stdlib.h>

#include <string>

#include "PathMapping.h"

namespace parlec_bench {

// Maps the root and answers the folder's name; `made` receives the scratch
// root when one was made (empty otherwise), for the caller to fill and remove.
inline std::string UseBenchFolder(const char* prefix, std::string* made)
{
  const char* root = getenv("PARLEC_BENCH_ROOT");
  const char* folder = getenv("PARLEC_BENCH_FOLDER");
  if (root != nullptr && folder != nullptr) {
    PathMapping::SetRootForTesting(root);
    return folder;
  }
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  *made = mkdtemp(pattern.data());
  PathMapping::SetRootForTesting(made->c_str());
  return "Bench";
}

}  // namespace parlec_bench

#endif  // BENCH_PARLEC_BENCH_FOLDER_H
