// BVolumeRoster: the volumes there are. The virtual file system has one, the
// boot volume.
#ifndef PLATFORM_VOLUME_ROSTER_H
#define PLATFORM_VOLUME_ROSTER_H

#include "SupportDefs.h"
#include "Volume.h"

class BVolumeRoster {
public:
  BVolumeRoster();
  virtual ~BVolumeRoster();

  // The volumes one by one; B_BAD_VALUE after the last.
  status_t GetNextVolume(BVolume* volume);
  void Rewind();
  status_t GetBootVolume(BVolume* volume);

private:
  int32 fNext;
};

#endif
