// Built-in pictures the file lists fall back on when an entry has no icon of
// its own: 32x32 (1024 bytes) and 16x16 (256 bytes) images, one byte a pixel
// in the platform's 8-bit colour map.
#ifndef DROVI_FILE_ICONS_H
#define DROVI_FILE_ICONS_H

#include "SupportDefs.h"

extern const uint8 kVolumeIconBitsLarge[1024];
extern const uint8 kVolumeIconBitsMini[256];
extern const uint8 kBeApplicationIconBitsLarge[1024];
extern const uint8 kBeApplicationIconBitsMini[256];
extern const uint8 kGenericFileIconBitsLarge[1024];
extern const uint8 kGenericFileIconBitsMini[256];

#endif
