// The platform's file pictures, one set for every program until nodes carry
// icons of their own: built-in pictures (32x32, 1024 bytes, and 16x16, 256
// bytes, one byte a pixel in the platform's 8-bit colour map, 255
// transparent) and the look-ups that fill bitmaps with an entry's icons.
#ifndef PLATFORM_TRACKER_ICONS_H
#define PLATFORM_TRACKER_ICONS_H

#include "SupportDefs.h"

class BBitmap;
struct entry_ref;

extern const uint8 kVolumeIconBitsLarge[1024];
extern const uint8 kVolumeIconBitsMini[256];
extern const uint8 kBeApplicationIconBitsLarge[1024];
extern const uint8 kBeApplicationIconBitsMini[256];
extern const uint8 kGenericFileIconBitsLarge[1024];
extern const uint8 kGenericFileIconBitsMini[256];
extern const uint8 kFolderIconBitsLarge[1024];
extern const uint8 kFolderIconBitsMini[256];
extern const uint8 kLinkIconBitsLarge[1024];
extern const uint8 kLinkIconBitsMini[256];

// Fills the given bitmaps (either may be null) with the entry's 32x32 and
// 16x16 icons. B_ERROR when both are null, the entry's error when it cannot
// be read, else B_OK. Folders, files, applications (executable files),
// volume roots and links whose target is missing each have their picture.
status_t GetTrackerIcon(const entry_ref* ref, BBitmap* large, BBitmap* mini);

// Copy one built-in picture into each given bitmap; B_OK.
status_t GetVolumeIcon(BBitmap* large, BBitmap* mini);
status_t GetBeApplicationIcon(BBitmap* large, BBitmap* mini);
status_t GetGenericFileIcon(BBitmap* large, BBitmap* mini);
status_t GetFolderIcon(BBitmap* large, BBitmap* mini);
status_t GetLinkIcon(BBitmap* large, BBitmap* mini);

#endif
