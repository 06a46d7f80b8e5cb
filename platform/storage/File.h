// BFile: an open regular file of the virtual file system, read and written as
// a positioned byte stream.
#ifndef PLATFORM_FILE_H
#define PLATFORM_FILE_H

#include "DataIO.h"
#include "Node.h"
#include "StorageDefs.h"

class BFile : public BNode, public BPositionIO {
public:
  BFile();
  BFile(const entry_ref* ref, uint32 openMode);
  BFile(const BEntry* entry, uint32 openMode);
  BFile(const char* path, uint32 openMode);
  BFile(const BDirectory* dir, const char* path, uint32 openMode);
  ~BFile() override;

  // openMode is B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, or-ed with
  // B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS (which implies creating)
  // and B_OPEN_AT_END (the position starts at the end of the file). A folder
  // is refused with B_IS_A_DIRECTORY.
  status_t SetTo(const entry_ref* ref, uint32 openMode);
  status_t SetTo(const BEntry* entry, uint32 openMode);
  status_t SetTo(const char* path, uint32 openMode);
  status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

  bool IsReadable() const;
  bool IsWritable() const;

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;

  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

  // Has the disk start writing the bytes [position, position + size)
  // written so far (size 0: to the end of the file) without waiting for
  // them, so that a Sync after a long file finds little left to write. A
  // file system that cannot start it early is no failure: Sync still
  // writes everything. B_NO_INIT for a file not open, B_BAD_VALUE for a
  // negative position or size.
  status_t StartWriting(off_t position, off_t size);

private:
  status_t OpenFile(const std::string& virtualPath, uint32 openMode);

  uint32 fMode;
};

#endif
