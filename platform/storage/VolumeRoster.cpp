// BVolumeRoster of the single virtual volume.
#include "VolumeRoster.h"

BVolumeRoster::BVolumeRoster() : fNext(0) {}

BVolumeRoster::~BVolumeRoster() = default;

status_t BVolumeRoster::GetNextVolume(BVolume* volume) {
  if (volume == nullptr) return B_BAD_VALUE;
  if (fNext > 0) return B_BAD_VALUE;
  status_t status = GetBootVolume(volume);
  // Only success advances the position, so a failed call can be repeated; after one success fNext
  // is 1 and further calls answer B_BAD_VALUE until Rewind.
  if (status == B_OK) fNext++;
  return status;
}

void BVolumeRoster::Rewind() { fNext = 0; }

status_t BVolumeRoster::GetBootVolume(BVolume* volume) {
  if (volume == nullptr) return B_BAD_VALUE;
  return volume->SetTo(BVolume::BootDevice());
}
