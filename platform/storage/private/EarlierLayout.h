// The one-time move of a tree of the earlier layout, which kept the virtual
// home folder inside the suite's tree ("<tree>/boot/home"), to where the name
// space now puts it: "config" to the settings folder, everything else to the
// user's home folder. Not for programs: PathMapping calls it at its first use.
#ifndef PLATFORM_STORAGE_EARLIER_LAYOUT_H
#define PLATFORM_STORAGE_EARLIER_LAYOUT_H

#include <string>
#include <utility>
#include <vector>

#include "private/AttributeStore.h"

namespace storage_detail {

struct EarlierLayoutReport {
  size_t moved = 0;  // entries moved or copied into place
  size_t kept = 0;   // entries left because their names were taken
  // Where the entries that were left now are ("<tree>/boot/home.earlier"),
  // empty when nothing was left.
  std::string keptFolder;
  // Nodes copied from another file system: the old identity and the new
  // one, so that the values the index alone held can follow.
  std::vector<std::pair<NodeIdentity, NodeIdentity>> copied;
};

// Moves "<tree>/boot/home" into `home` and its "config" into `config`, both
// real folders. An entry goes where its name is free; a folder whose name is
// taken by a folder is merged into it; an entry whose name is taken by
// anything else stays, and what stays is renamed to "home.earlier" (or
// "home.earlier.N") beside it, so that the move is made once and nothing is
// lost. Renames are used where they can be; across file systems files,
// folders and links are copied (contents, modes, times, the user's extended
// attributes) and then removed.
// Other processes starting at the same moment wait on a lock file in the
// tree.
void MoveEarlierLayout(const std::string& tree, const std::string& home, const std::string& config,
                       EarlierLayoutReport* report);

}  // namespace storage_detail

#endif
