// find_directory: the virtual paths of the platform's well-known folders.
// Answers are virtual paths ("/boot/home/config/settings"); the storage kit
// maps them to real folders at each call (PathMapping).
#ifndef PLATFORM_FIND_DIRECTORY_H
#define PLATFORM_FIND_DIRECTORY_H

#include <sys/types.h>

#include "SupportDefs.h"

class BPath;
class BVolume;

typedef enum {
  B_DESKTOP_DIRECTORY = 0,
  B_TRASH_DIRECTORY,

  B_BEOS_DIRECTORY = 1000,
  B_BEOS_SYSTEM_DIRECTORY,
  B_BEOS_ADDONS_DIRECTORY,
  B_BEOS_BOOT_DIRECTORY,
  B_BEOS_FONTS_DIRECTORY,
  B_BEOS_LIB_DIRECTORY,
  B_BEOS_SERVERS_DIRECTORY,
  B_BEOS_APPS_DIRECTORY,
  B_BEOS_BIN_DIRECTORY,
  B_BEOS_ETC_DIRECTORY,
  B_BEOS_DOCUMENTATION_DIRECTORY,
  B_BEOS_PREFERENCES_DIRECTORY,

  B_COMMON_DIRECTORY = 2000,
  B_COMMON_SYSTEM_DIRECTORY,
  B_COMMON_ADDONS_DIRECTORY,
  B_COMMON_BOOT_DIRECTORY,
  B_COMMON_FONTS_DIRECTORY,
  B_COMMON_LIB_DIRECTORY,
  B_COMMON_SERVERS_DIRECTORY,
  B_COMMON_BIN_DIRECTORY,
  B_COMMON_ETC_DIRECTORY,
  B_COMMON_DOCUMENTATION_DIRECTORY,
  B_COMMON_SETTINGS_DIRECTORY,
  B_COMMON_DEVELOP_DIRECTORY,
  B_COMMON_LOG_DIRECTORY,
  B_COMMON_SPOOL_DIRECTORY,
  B_COMMON_TEMP_DIRECTORY,
  B_COMMON_VAR_DIRECTORY,

  B_USER_DIRECTORY = 3000,
  B_USER_CONFIG_DIRECTORY,
  B_USER_ADDONS_DIRECTORY,
  B_USER_BOOT_DIRECTORY,
  B_USER_FONTS_DIRECTORY,
  B_USER_LIB_DIRECTORY,
  B_USER_SETTINGS_DIRECTORY,
  B_USER_DESKBAR_DIRECTORY,

  B_APPS_DIRECTORY = 4000,
  B_PREFERENCES_DIRECTORY,
  B_UTILITIES_DIRECTORY,

  // This layer's own: the folder that holds the running program, mounted in
  // the virtual system at "/boot/apps/<folder name>".
  B_APP_FOLDER_DIRECTORY = 4100
} directory_which;

// Puts the folder's virtual path in `path`; with `createIt` the folder and
// those above it are made when missing. The volume is ignored: the virtual
// system has one. B_BAD_VALUE for an unknown folder.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
                        BVolume* volume = nullptr);
// The same into a caller's buffer of `length` bytes (B_BUFFER_OVERFLOW when
// the path does not fit).
status_t find_directory(directory_which which, dev_t volume, bool createIt, char* returnedPath,
                        int32 length);

#endif
