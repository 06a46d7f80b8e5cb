// BVolume: a volume of the file system. The virtual file system is one
// volume, the boot volume, whose device is that of the suite's own tree; it
// knows attributes and queries, which cover every file the programs give
// attributes, on whatever real file system it lies.
#ifndef PLATFORM_VOLUME_H
#define PLATFORM_VOLUME_H

#include <sys/types.h>

#include "SupportDefs.h"

class BDirectory;

class BVolume {
public:
  BVolume();
  BVolume(dev_t device);
  BVolume(const BVolume& volume);
  virtual ~BVolume();

  // B_BAD_VALUE for a device that is not the virtual volume's.
  status_t SetTo(dev_t device);
  void Unset();
  status_t InitCheck() const;

  dev_t Device() const;
  status_t GetRootDirectory(BDirectory* directory) const;
  // The volume's name ("boot") into a buffer of B_FILE_NAME_LENGTH bytes.
  status_t GetName(char* name) const;
  off_t Capacity() const;
  off_t FreeBytes() const;

  bool IsPersistent() const;
  bool IsReadOnly() const;
  bool KnowsAttr() const;
  bool KnowsQuery() const;

  bool operator==(const BVolume& volume) const;
  bool operator!=(const BVolume& volume) const { return !(*this == volume); }
  BVolume& operator=(const BVolume& volume);

  // The device of the virtual volume, for the kit.
  static dev_t BootDevice();

private:
  dev_t fDevice;
  status_t fStatus;
};

#endif
