// BPath: an absolute path of the virtual file system as a string, with its
// leaf and parent. The path is always kept normalised ("//", "." and ".."
// folded); ".." never climbs above "/".
#ifndef PLATFORM_PATH_H
#define PLATFORM_PATH_H

#include <string>

#include "SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

class BPath {
public:
  BPath();
  BPath(const BPath& path);
  BPath(const entry_ref* ref);
  BPath(const BEntry* entry);
  BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
  BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
  virtual ~BPath();

  status_t InitCheck() const;

  // `leaf` is a relative path appended to `dir`; a relative `dir` is taken
  // from the current folder. The path need not exist. `normalize` is
  // accepted for the platform's signature: paths are always normalised.
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
  status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
  void Unset();

  status_t Append(const char* path, bool normalize = false);

  // NULL while not initialised.
  const char* Path() const;
  // The last component; "" for "/", NULL while not initialised.
  const char* Leaf() const;
  // B_ENTRY_NOT_FOUND for "/".
  status_t GetParent(BPath* path) const;

  bool operator==(const BPath& item) const;
  bool operator==(const char* path) const;
  bool operator!=(const BPath& item) const { return !(*this == item); }
  bool operator!=(const char* path) const { return !(*this == path); }
  BPath& operator=(const BPath& item);
  BPath& operator=(const char* path);

private:
  std::string fPath;
  status_t fStatus;
};

#endif
