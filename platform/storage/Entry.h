// Entries of the virtual file system: entry_ref, the name of an entry within
// its folder, and BEntry, a handle on one entry that may or may not exist.
#ifndef PLATFORM_ENTRY_H
#define PLATFORM_ENTRY_H

#include <sys/types.h>

#include <string>

#include "Statable.h"
#include "SupportDefs.h"

class BDirectory;
class BPath;

// Names an entry by the device and inode of its folder and its leaf name.
// Linux cannot find a folder from its inode, so a reference made by the layer
// also carries the virtual path of its folder, which is what resolves it.
struct entry_ref {
  entry_ref();
  entry_ref(dev_t dev, ino_t dir, const char* name);
  entry_ref(const entry_ref& other);
  ~entry_ref();

  status_t set_name(const char* name);

  bool operator==(const entry_ref& other) const;
  bool operator!=(const entry_ref& other) const { return !(*this == other); }
  entry_ref& operator=(const entry_ref& other);

  dev_t device;
  ino_t directory;
  char* name;

  // Virtual path of the folder holding the entry; empty in a reference made
  // from device and inode numbers alone, which the layer cannot resolve.
  std::string folder;
};

// Fills `ref` for a virtual path whose folder exists.
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry : public BStatable {
public:
  BEntry();
  BEntry(const BDirectory* dir, const char* path, bool traverse = false);
  BEntry(const entry_ref* ref, bool traverse = false);
  BEntry(const char* path, bool traverse = false);
  BEntry(const BEntry& entry);
  ~BEntry() override;

  // The entry may be missing, but its folder must exist (B_ENTRY_NOT_FOUND
  // otherwise). With `traverse`, a symbolic link is replaced by its target.
  status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
  status_t SetTo(const entry_ref* ref, bool traverse = false);
  status_t SetTo(const char* path, bool traverse = false);
  void Unset();
  status_t InitCheck() const;

  bool Exists() const;
  status_t GetStat(struct stat* st) const override;

  status_t GetPath(BPath* path) const;
  status_t GetRef(entry_ref* ref) const;
  status_t GetName(char* buffer) const;  // buffer of B_FILE_NAME_LENGTH bytes
  status_t GetParent(BEntry* entry) const;
  status_t GetParent(BDirectory* dir) const;

  // Rename within the folder (a relative path) or anywhere (an absolute one).
  // Attributes go with the node (a folder's with everything below it); a
  // clobbered target's are dropped, and Remove() drops the entry's.
  status_t Rename(const char* path, bool clobber = false);
  status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
  status_t Remove();

  bool operator==(const BEntry& item) const;
  bool operator!=(const BEntry& item) const { return !(*this == item); }
  BEntry& operator=(const BEntry& item);

  // The virtual path of the entry (empty when not initialised); for the kit.
  const std::string& VirtualPath() const { return fPath; }

protected:
  status_t SetTimes(const struct timespec times[2]) override;

private:
  friend class BDirectory;  // sets entries it has just listed (SetToListed)

  status_t SetToPath(const std::string& virtualPath, bool traverse);
  // An entry a folder's listing has just seen: its folder is known to be
  // one, so only the lengths are checked.
  status_t SetToListed(const std::string& virtualPath);

  std::string fPath;
  status_t fStatus;
};

#endif
