// BDirectory: an open folder of the virtual file system. Its entries are
// handed out sorted by name (byte order), without "." and "..", so listings
// come out the same on every machine.
#ifndef PLATFORM_DIRECTORY_H
#define PLATFORM_DIRECTORY_H

#include <string>
#include <vector>

#include "EntryList.h"
#include "Node.h"
#include "StorageDefs.h"

class BFile;

class BDirectory : public BNode, public BEntryList {
public:
  BDirectory();
  BDirectory(const BDirectory& dir);
  BDirectory(const entry_ref* ref);
  BDirectory(const BEntry* entry);
  BDirectory(const char* path);
  BDirectory(const BDirectory* dir, const char* path);
  ~BDirectory() override;

  // B_NOT_A_DIRECTORY for anything but a folder.
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const BEntry* entry);
  status_t SetTo(const char* path);
  status_t SetTo(const BDirectory* dir, const char* path);

  status_t GetEntry(BEntry* entry) const;
  bool IsRootDirectory() const;

  // `path` is relative to this folder, or absolute.
  status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
  bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
  bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
  status_t GetStatFor(const char* path, struct stat* st) const;

  // The entries, one by one in name order; B_ENTRY_NOT_FOUND after the last.
  // The list is read at the first call after opening or Rewind().
  status_t GetNextEntry(BEntry* entry, bool traverse = false) override;
  status_t GetNextRef(entry_ref* ref) override;
  // One entry at a time, with its inode number and its kind (d_type: DT_REG,
  // DT_DIR, DT_LNK, ...) as the link itself has them; 0 after the last.
  int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT32_MAX) override;
  status_t Rewind() override;
  // The number of entries now; leaves the iteration where it is.
  int32 CountEntries() override;

  // Makes a folder (B_FILE_EXISTS when the name is taken) or a file (opened
  // read-write; an existing file is erased unless failIfExists).
  status_t CreateDirectory(const char* path, BDirectory* dir);
  status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);

  BDirectory& operator=(const BDirectory& dir);

  // The virtual path of the folder (empty when not initialised); for the kit.
  const std::string& VirtualPath() const { return fPath; }

private:
  status_t OpenFolder(const std::string& virtualPath);
  // The entries' names in byte order; `mapped` gets the names the name
  // space places here (sorted), whose nodes lie outside the real folder.
  std::vector<std::string> ReadNames(std::vector<std::string>* mapped = nullptr) const;
  // The next listed name still there, and what lstat() said of it.
  bool NextName(std::string* name, struct stat* st);

  std::vector<std::string> fNames;
  std::vector<std::string> fPlaced;
  size_t fNext = 0;
  bool fListed = false;
};

// Makes a folder and every missing folder above it; B_OK when it exists.
status_t create_directory(const char* path, mode_t mode);

#endif
