// BVolume over the device of the suite's own tree.
#include "Volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>

#include "Directory.h"
#include "PathMapping.h"
#include "StorageDefs.h"

BVolume::BVolume() : fDevice(-1), fStatus(B_NO_INIT) {}

// A constructor cannot return SetTo's result, so a refused device shows only through InitCheck.
BVolume::BVolume(dev_t device) : fDevice(-1), fStatus(B_NO_INIT) { SetTo(device); }

BVolume::BVolume(const BVolume& volume) : fDevice(volume.fDevice), fStatus(volume.fStatus) {}

BVolume::~BVolume() = default;

dev_t BVolume::BootDevice() {
  struct stat st;
  if (stat(PathMapping::Root().c_str(), &st) != 0) return static_cast<dev_t>(-1);
  return st.st_dev;
}

// Unset runs first, so a refused device leaves fDevice at -1 rather than at the volume held
// before.
status_t BVolume::SetTo(dev_t device) {
  Unset();
  // The test for -1 is needed on its own: when stat of the root fails, BootDevice also answers -1,
  // and the two would compare equal.
  if (device == static_cast<dev_t>(-1) || device != BootDevice()) return fStatus = B_BAD_VALUE;
  fDevice = device;
  return fStatus = B_OK;
}

void BVolume::Unset() {
  fDevice = -1;
  fStatus = B_NO_INIT;
}

status_t BVolume::InitCheck() const { return fStatus; }

dev_t BVolume::Device() const { return fDevice; }

status_t BVolume::GetRootDirectory(BDirectory* directory) const {
  if (directory == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  return directory->SetTo("/");
}

status_t BVolume::GetName(char* name) const {
  if (name == nullptr) return B_BAD_VALUE;
  if (fStatus != B_OK) return B_NO_INIT;
  snprintf(name, B_FILE_NAME_LENGTH, "%s", "boot");
  return B_OK;
}

// Failure comes back as B_NO_INIT in the size itself, also when statvfs fails, so check for it
// before using the number.
off_t BVolume::Capacity() const {
  struct statvfs info;
  if (fStatus != B_OK || statvfs(PathMapping::Root().c_str(), &info) != 0) return B_NO_INIT;
  // f_blocks counts units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
  return static_cast<off_t>(info.f_blocks) * static_cast<off_t>(info.f_frsize);
}

off_t BVolume::FreeBytes() const {
  struct statvfs info;
  if (fStatus != B_OK || statvfs(PathMapping::Root().c_str(), &info) != 0) return B_NO_INIT;
  // f_bavail leaves out blocks reserved for privileged processes.
  return static_cast<off_t>(info.f_bavail) * static_cast<off_t>(info.f_frsize);
}

bool BVolume::IsPersistent() const { return fStatus == B_OK; }

// False also covers an unset volume and a failed statvfs, so it does not prove that writing will
// work.
bool BVolume::IsReadOnly() const {
  struct statvfs info;
  if (fStatus != B_OK || statvfs(PathMapping::Root().c_str(), &info) != 0) return false;
  return (info.f_flag & ST_RDONLY) != 0;
}

bool BVolume::KnowsAttr() const { return fStatus == B_OK; }

bool BVolume::KnowsQuery() const { return fStatus == B_OK; }

// Two unset volumes are equal, but an unset one differs from one that refused its device, since
// their statuses differ.
bool BVolume::operator==(const BVolume& volume) const {
  return fStatus == volume.fStatus && fDevice == volume.fDevice;
}

BVolume& BVolume::operator=(const BVolume& volume) {
  fDevice = volume.fDevice;
  fStatus = volume.fStatus;
  return *this;
}
